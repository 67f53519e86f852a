// The object hierarchy: lookups with their out-of-range answers, links that would close a cycle,
// the root list's order, and the flattening of parent-relative keys.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_scn3d_fixture.h"

namespace {

// Builds small trees out of numbered root objects, changes their links and reads the result back
// through the root list, the child lists and the lookup calls. Each link is stored twice, as the
// child's parent index and as an entry in the parent's child list or the scene's root list, and
// the tests watch that both sides agree and keep their order. The last two tests give the linked
// objects keys and flatten them, which rewrites child keys in place from parent-relative to
// absolute.
class KqScn3dHier : public KqScn3dTest {
protected:
    // n roots named o0, o1, ...
    void addroots(int n)
    {
        // A new object is not in the root list yet; unlinking it appends it there. The name is
        // made from the index that addobject returned, so the lookup by name can be checked
        // against a known object.
        for (int i = 0; i < n; ++i) {
            const int index = addobject();
            kq_obj3d_setname(obj(index), ("o" + std::to_string(index)).c_str());
            kq_scn3d_unlinkobj3d(scene, index);
        }
    }

    // Two pointers select the range constructor, and an empty list with a null pointer gives an
    // empty vector. The copy is taken anew on each call, since linking may move the array.
    std::vector<int> roots() { return {scene->root, scene->root + scene->nbroot}; }
    std::vector<int> children(int i) { return {obj(i)->child, obj(i)->child + obj(i)->nbchild}; }
};

TEST_F(KqScn3dHier, LinksFollowTheOrderOfLinkingAndRefuseCycles)
{
    addroots(6);
    // The arguments are the child and then its new parent. After three links 3 holds 5 and 4, and
    // 5 holds 1; the roots left over keep their order.
    kq_scn3d_linkobj3d(scene, 5, 3);
    kq_scn3d_linkobj3d(scene, 4, 3);
    kq_scn3d_linkobj3d(scene, 1, 5);
    EXPECT_EQ(children(3), (std::vector<int>{5, 4}));
    EXPECT_EQ(roots(), (std::vector<int>{0, 2, 3}));
    kq_scn3d_linkobj3d(scene, 3, 5);  // 5 already lies below 3
    kq_scn3d_linkobj3d(scene, 3, 1);  // and 1 below 5
    kq_scn3d_linkobj3d(scene, 3, 3);
    // Object 6 is one past the last, and -2 is no valid parent either: only -1 stands for the root
    // level. Every refused call must leave the parent, the child lists and the roots as they were.
    kq_scn3d_linkobj3d(scene, 3, 6);
    kq_scn3d_linkobj3d(scene, 6, 3);
    kq_scn3d_linkobj3d(scene, 3, -2);
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 3), -1);
    EXPECT_EQ(roots(), (std::vector<int>{0, 2, 3}));
    // Linking to -1 moves the object to the end of the root list and takes its subtree along.
    kq_scn3d_linkobj3d(scene, 5, -1);
    EXPECT_EQ(roots(), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(children(3), (std::vector<int>{4}));
    EXPECT_EQ(children(5), (std::vector<int>{1})) << "a moved object keeps its children";
    kq_scn3d_linkobj3d(scene, 5, 0);  // moving a subtree out of the root list
    EXPECT_EQ(roots(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(kq_scn3d_getobj3dparent(scene, 5), 0);
}

TEST_F(KqScn3dHier, UnlinkingARootAppendsItOnlyWhenMissing)
{
    addroots(3);
    kq_scn3d_unlinkobj3d(scene, 1);
    EXPECT_EQ(roots(), (std::vector<int>{0, 1, 2}));
    const int lost = addobject();  // a root missing from the list
    kq_scn3d_unlinkobj3d(scene, lost);
    EXPECT_EQ(roots(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(KqScn3dHier, LookupsAnswerOutsideTheirRanges)
{
    addroots(4);
    kq_scn3d_linkobj3d(scene, 2, 1);
    kq_scn3d_linkobj3d(scene, 3, 2);
    struct Case {
        int index, k, child;
    };
    // Index -1 stands for the scene, whose children are the roots 0 and 1. A position past the end
    // answers 0, which is also a valid object, so callers need the count to tell the two apart; a
    // negative position or an invalid object answers -1.
    const Case childcases[] = {{1, 0, 2}, {1, 1, 0}, {1, -1, -1}, {-1, 0, 0}, {-1, 1, 1}, {-1, 2, 0},
                               {-2, 0, -1}, {4, 0, -1}, {3, 0, 0}};
    for (const Case& c : childcases)
        EXPECT_EQ(kq_scn3d_getobj3dchild(scene, c.index, c.k), c.child) << c.index << ", " << c.k;
    EXPECT_EQ(kq_scn3d_getobj3dchild(nullptr, 0, 0), -1);
    const int nbchild[][2] = {{-1, 2}, {1, 1}, {3, 0}, {4, 0}, {-2, 0}};
    for (const auto& [index, count] : nbchild) EXPECT_EQ(kq_scn3d_getobj3dnbchild(scene, index), count) << index;
    EXPECT_EQ(kq_scn3d_getobj3dnbchild(nullptr, -1), 0);
    const int parents[][2] = {{3, 2}, {0, -1}, {4, -1}, {-1, -1}};
    for (const auto& [index, parent] : parents) EXPECT_EQ(kq_scn3d_getobj3dparent(scene, index), parent) << index;
    // The question is whether the second object lies above the first at any distance: 1 is above 3
    // by way of 2. An object is not its own ancestor.
    const int ancestry[][3] = {{3, 1, 1}, {1, 3, 0}, {3, 2, 1}, {3, 3, 0}, {3, 0, 0}, {3, 4, 0}, {-1, 1, 0}};
    for (const auto& [a, b, answer] : ancestry) EXPECT_EQ(kq_scn3d_isparentobj3d(scene, a, b), answer) << a << ", " << b;
    EXPECT_EQ(kq_scn3d_getnbparentobj3d(scene), 2);
    const int rootcases[][2] = {{0, 0}, {1, 1}, {2, -1}, {-1, -1}, {1000000, -1}};
    for (const auto& [i, root] : rootcases) EXPECT_EQ(kq_scn3d_getindexedparentobj3d(scene, i), root) << i;
    // Names match without regard to case, so O2 finds the object named o2.
    EXPECT_EQ(kq_scn3d_getnamedobj3d(scene, "O2"), obj(2));
    EXPECT_EQ(kq_scn3d_getnamedobj3d(scene, "o9"), nullptr);
}

kq_teng3dquatern key(float px, float py, float pz, float qx, float qy, float qz, float qw)
{
    return {px, py, pz, qx, qy, qz, qw};
}

TEST_F(KqScn3dHier, FlatteningTurnsChildKeysByTheirParentsAndLeavesRootsAlone)
{
    addroots(3);
    kq_scn3d_linkobj3d(scene, 1, 0);
    kq_scn3d_linkobj3d(scene, 2, 1);
    // A turn about z by an angle a has qz = sin(a / 2) and qw = cos(a / 2). For a quarter turn
    // both are the square root of one half.
    const float h = std::sqrt(0.5f);
    const kq_teng3dquatern rootkey = key(10, 20, 30, 0, 0, h, h);  // a quarter turn about z
    kq_obj3d_insertquaternanim(obj(0), 0, &rootkey);
    const kq_teng3dquatern childkey = key(1, 0, 0, 0, 0, 0, 1);
    kq_obj3d_insertquaternanim(obj(1), 0, &childkey);
    const kq_teng3dquatern turnedkey = key(1, 0, 0, 0, 0, h, h);
    kq_obj3d_insertquaternanim(obj(2), 0, &turnedkey);
    kq_scn3d_unhierarchyquatern(scene);
    kq_teng3dquatern out;
    kq_obj3d_getindexedquaternanim(obj(0), 0, &out);
    EXPECT_EQ(std::memcmp(&out, &rootkey, sizeof out), 0);
    kq_teng3dmatrix m;
    kq_teng3dquatern turn = rootkey;
    kq_eng3d_quaterntomatrix(&turn, &m);
    kq_obj3d_getindexedquaternanim(obj(1), 0, &out);
    // The child's offset (1, 0, 0) picks m[0], m[3] and m[6] out of the parent's matrix; the
    // parent's position is then added.
    EXPECT_NEAR(out.px, 10 + m.m[0], 1e-5f);
    EXPECT_NEAR(out.py, 20 + m.m[3], 1e-5f);
    EXPECT_NEAR(out.pz, 30 + m.m[6], 1e-5f);
    EXPECT_NEAR(std::fabs(m.m[0]) + std::fabs(m.m[3]), 1.0f, 1e-5f) << "the offset turned a quarter";
    EXPECT_NEAR(out.qz, h, 1e-6f);
    EXPECT_NEAR(out.qw, h, 1e-6f);
    // The grandchild's own quarter turn goes through its parent's new, absolute one: a half turn.
    kq_obj3d_getindexedquaternanim(obj(2), 0, &out);
    // Two quarter turns give qz = 2 x h x h = 1 and qw = h x h - h x h = 0. The sign of qz is
    // ignored, because a quaternion and its negative describe the same rotation.
    EXPECT_NEAR(std::fabs(out.qz), 1.0f, 1e-5f);
    EXPECT_NEAR(out.qw, 0.0f, 1e-5f);
}

TEST_F(KqScn3dHier, KeysPastTheParentsTrackRepeatItAndAParentWithoutKeysChangesNothing)
{
    addroots(3);
    kq_scn3d_linkobj3d(scene, 1, 0);
    kq_scn3d_linkobj3d(scene, 2, 1);
    for (int k = 0; k < 3; ++k) {
        const kq_teng3dquatern parentkey = key(100.0f * (k + 1), 0, 0, 0, 0, 0, 1);
        kq_obj3d_insertquaternanim(obj(0), k, &parentkey);
    }
    for (int k = 0; k < 7; ++k) {
        const kq_teng3dquatern childkey = key(static_cast<float>(k), 0, 0, 0, 0, 0, 1);
        kq_obj3d_insertquaternanim(obj(1), k, &childkey);
    }
    kq_scn3d_unhierarchyquatern(scene);
    for (int k = 0; k < 7; ++k) {
        kq_teng3dquatern out;
        kq_obj3d_getindexedquaternanim(obj(1), k, &out);
        // The parent has three keys, at 100, 200 and 300, and the child's key k uses parent key k
        // % 3. Key 4 therefore becomes 4 + 200 = 204.
        EXPECT_FLOAT_EQ(out.px, static_cast<float>(k) + 100.0f * (k % 3 + 1)) << k;
        EXPECT_FLOAT_EQ(out.qw, 1.0f) << k;
    }
    // Object 2 has no keys; below a keyless parent keys stay.
    kq_scn3d_unlinkobj3d(scene, 2);
    // Object 2 was linked below 0 by way of 1, so it had to be unlinked first; otherwise this link
    // would close a cycle and be refused.
    kq_scn3d_linkobj3d(scene, 0, 2);
    kq_teng3dquatern before;
    kq_obj3d_getindexedquaternanim(obj(0), 1, &before);
    kq_scn3d_unhierarchyquatern(scene);
    kq_teng3dquatern after;
    kq_obj3d_getindexedquaternanim(obj(0), 1, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

}  // namespace
