// The editor scene's object selection: the lists that build it, the current object that follows it,
// the hierarchy lists, linking, deleting and the operations on the selected objects.
#include <gtest/gtest.h>

#include "tests/engine/editor/kq_baseed_scn3d_fixture.h"

namespace {

using Scn3dSelect = KqScn3dToolsTest;
using Texts = std::vector<std::string>;
using Indexes = std::vector<int>;

// Names queued with pick answer the lists in turn, and the list returns until it finds no answer.
// The current object starts as 0, outside the selection, so it moves to 3 with the first pick and
// stays there when o1 joins.
TEST_F(Scn3dSelect, SelectingMakesTheFirstSelectedObjectCurrent)
{
    ptr_tbaseed.currentobj3d = 0;
    pick({"o3", "o1"});
    kq_baseed_scn3dobj3dselect(boxes);
    // The selection keeps the order of picking, 3 before 1, and not the order of the scene.
    EXPECT_EQ(scn3d_selection(), (Indexes{3, 1}));
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 3);
    ASSERT_EQ(scn3d_dialogs.lists.size(), 3u) << "the third list is cancelled";
    EXPECT_EQ(scn3d_dialogs.lists[1].title, "Select object");
    EXPECT_EQ(scn3d_dialogs.lists[1].flags, 1) << "sorted";
    EXPECT_EQ(scn3d_dialogs.lists[1].texts, (Texts{"o0", "o1", "o2", "o4"})) << "only the unselected";
    EXPECT_EQ(scn3d_dialogs.lists[2].texts, (Texts{"o0", "o2", "o4"}));

    // A current object inside the selection stays; unselecting it hands over to the first left.
    pick({"o3"});
    // The ids of this list are places in the selection: 0 stands for object 3 and 1 for object 1.
    // Reading them as object indexes would unselect the wrong object.
    kq_baseed_scn3dobj3dunselect(boxes);
    EXPECT_EQ(scn3d_selection(), Indexes{1});
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 1);
    EXPECT_EQ(scn3d_dialogs.lists[3].title, "Unselect object");
    EXPECT_EQ(scn3d_dialogs.lists[3].ids, (Indexes{0, 1})) << "positions in the selection";
}

// Each tool replaces the selection rather than adding to it. The current object stays if the new
// selection holds it or is empty, and otherwise becomes the first selected: inverting {4, 0} gives
// {1, 2, 3}, and current 0 becomes 1.
TEST_F(Scn3dSelect, WholeSelectionsFollowIndexOrder)
{
    // Objects 1 and 4 stay hidden for all the cases; the other tools must select without regard to
    // that.
    kq_obj3d_hide(kq_scn3d_getindexedobj3d(boxes, 1));
    kq_obj3d_hide(kq_scn3d_getindexedobj3d(boxes, 4));
    struct Case {
        const char* what;
        void (*tool)(kq_tscn3d*);
        std::initializer_list<int> before;
        int current;
        Indexes after;
        int currentafter;
    };
    const Case cases[] = {
        {"all", kq_baseed_scn3dobj3dselectall, {3}, 2, {0, 1, 2, 3, 4}, 2},
        {"none", kq_baseed_scn3dobj3dselectnone, {3, 1}, 3, {}, 3},
        {"invert", kq_baseed_scn3dobj3dselectinvert, {4, 0}, 0, {1, 2, 3}, 1},
        {"visible", kq_baseed_scn3dobj3dselectvisible, {1}, 2, {0, 2, 3}, 2},
        {"hided", kq_baseed_scn3dobj3dselecthided, {}, 2, {1, 4}, 1},
    };
    for (const Case& c : cases) {
        scn3d_select(c.before);
        ptr_tbaseed.currentobj3d = c.current;
        c.tool(boxes);
        EXPECT_EQ(scn3d_selection(), c.after) << c.what;
        EXPECT_EQ(ptr_tbaseed.currentobj3d, c.currentafter) << c.what;
    }
}

TEST_F(Scn3dSelect, DeletingTheSelectionDeletesThoseObjectsAndSkipsMissingOnes)
{
    // The indexes are out of order and 9 names nothing. Deleting object 1 moves o3 down to index
    // 2, so a plain walk through this selection would hit the wrong objects.
    scn3d_select({1, 3, 2, 9});
    ptr_tbaseed.currentobj3d = 4;
    kq_baseed_scn3dobj3ddelete(boxes);
    EXPECT_EQ(scn3d_names(boxes), (Texts{"o0", "o4"}));
    EXPECT_EQ(scn3d_selection(), Indexes{});
    // Two objects are left, so index 4 no longer names one and the current object falls back to 0.
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 0);

    // Index 1 is now o4, the second of the two objects left.
    ptr_tbaseed.currentobj3d = 1;
    kq_baseed_scn3dobj3ddelete(boxes);
    EXPECT_EQ(scn3d_names(boxes), Texts{"o0"}) << "no selection: the current object";
    ptr_tbaseed.currentobj3d = 5;
    kq_baseed_scn3dobj3ddelete(boxes);
    EXPECT_EQ(scn3d_names(boxes), Texts{"o0"}) << "a current index without object";
}

// o1 has the children o2 and o4, o2 the child o3; o0 stays a root.
class Scn3dHierarchy : public Scn3dSelect {
protected:
    // The link call takes the child first and the parent second. The parents are then -1, -1, 1,
    // 2, 1 for o0 to o4.
    void SetUp() override
    {
        Scn3dSelect::SetUp();
        kq_scn3d_linkobj3d(boxes, 2, 1);
        kq_scn3d_linkobj3d(boxes, 4, 1);
        kq_scn3d_linkobj3d(boxes, 3, 2);
    }

    // One entry per object in index order, with -1 for a root.
    std::vector<int> parents() const
    {
        std::vector<int> parent;
        for (int i = 0; i < kq_scn3d_getnbobj3d(boxes); ++i) parent.push_back(kq_scn3d_getobj3dparent(boxes, i));
        return parent;
    }
};

TEST_F(Scn3dHierarchy, SelectingARootBringsItsDescendantsInIndexOrder)
{
    pick({"o1"});
    kq_baseed_scn3dobj3dselecthierarchy(boxes);
    EXPECT_EQ(scn3d_selection(), (Indexes{1, 2, 3, 4}));
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 1);
    // Two spaces stand for each level below a root. The list has to stay unsorted, as sorting the
    // texts would tear children from their parents.
    EXPECT_EQ(scn3d_dialogs.lists[0].texts, (Texts{"o0", "o1", "  o2", "    o3", "  o4"}));
    EXPECT_EQ(scn3d_dialogs.lists[0].flags, 0) << "unsorted";
    EXPECT_EQ(scn3d_dialogs.lists[1].texts, Texts{"o0"});
}

// The parents o1 and o2 are not selected and so not listed, yet their children keep the indent of
// their real depth: o3 still has four spaces. Picks must repeat that indent to match.
TEST_F(Scn3dHierarchy, UnselectListsSelectedChildrenAtTheirPlaceUnderUnlistedParents)
{
    scn3d_select({3, 0, 4});
    pick({"  o4"});
    kq_baseed_scn3dobj3dunselecthierarchy(boxes);
    EXPECT_EQ(scn3d_dialogs.lists[0].texts, (Texts{"o0", "    o3", "  o4"}));
    EXPECT_EQ(scn3d_dialogs.lists[0].title, "Unselect object");
    EXPECT_EQ(scn3d_selection(), (Indexes{3, 0}));

    // Unselecting a parent takes its selected descendants with it.
    scn3d_select({2, 3, 0});
    ptr_tbaseed.currentobj3d = 3;
    pick({"  o2"});
    // Picking o2 also removes its child 3, which was the current object. Object 0 is the only one
    // left and takes over.
    kq_baseed_scn3dobj3dunselecthierarchy(boxes);
    EXPECT_EQ(scn3d_selection(), Indexes{0});
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 0);
}

// o3 lies below o1 through o2, so making it the parent of o1 would close a loop. The parent list
// opens with the scene itself, id -1, and choosing that turns an object into a root.
TEST_F(Scn3dHierarchy, LinkingRefusesADescendantAsParent)
{
    kq_scn3d_setname(boxes, "Room");
    const std::vector<int> before = parents();
    // In the parent list every object sits one level below the scene's name, which gives o3 six
    // spaces where the first list shows four.
    pick({"o1", "      o3"});
    kq_baseed_scn3dobj3dlink(boxes);
    EXPECT_EQ(parents(), before);
    ASSERT_GE(scn3d_dialogs.lists.size(), 2u);
    EXPECT_EQ(scn3d_dialogs.lists[1].title, "Select parent object to link");
    EXPECT_EQ(scn3d_dialogs.lists[1].texts[0], "Room");
    EXPECT_EQ(scn3d_dialogs.lists[1].ids[0], -1);
    EXPECT_EQ(scn3d_dialogs.lists[1].texts[1], "  o0") << "one level deeper";

    pick({"  o4", "  o0", "  o2", "Room"});
    kq_baseed_scn3dobj3dlink(boxes);
    // o4 now hangs under o0 and o2 has become a root. o3 was not touched and went along with its
    // parent, index 2.
    EXPECT_EQ(parents(), (Indexes{-1, -1, -1, 2, 0}));
}

// The tool writes the chosen mode into the last channel of each face, which on a face with a
// single channel is channel 0.
TEST_F(Scn3dSelect, SetShaderChangesTheLastChannelOfTheTargetsOnly)
{
    kq_tobj3d* o2 = kq_scn3d_getindexedobj3d(boxes, 2);
    kq_obj3d_setfacenbchannel(o2, 0, 3);
    // All three channels of face 0 start at 2, so a write to the wrong channel would show. The
    // chosen "gourmap" is mode 19.
    for (int channel = 0; channel < 3; ++channel) kq_obj3d_setfacerender(o2, 0, channel, 2);
    scn3d_select({2});
    pick({"gourmap"});
    kq_baseed_scn3dobj3dsetshader(boxes);
    EXPECT_EQ(kq_obj3d_getfacerender(o2, 0, 0), 2);
    EXPECT_EQ(kq_obj3d_getfacerender(o2, 0, 1), 2);
    EXPECT_EQ(kq_obj3d_getfacerender(o2, 0, 2), 19);
    EXPECT_EQ(kq_obj3d_getfacerender(o2, 1, 0), 19) << "a one-channel face";
    EXPECT_EQ(kq_obj3d_getfacerender(kq_scn3d_getindexedobj3d(boxes, 1), 0, 0), 2) << "not a target";
    EXPECT_EQ(scn3d_dialogs.lists[0].texts.size(), 26u);

    // The queued answer is used up, so this list is cancelled and the modes stay.
    kq_baseed_scn3dobj3dsetshader(boxes);
    EXPECT_EQ(kq_obj3d_getfacerender(o2, 0, 2), 19) << "cancelled";
}

// With no selection an operation works on the current object; as soon as there is a selection it
// works on that alone, even if the current object is outside it.
TEST_F(Scn3dSelect, OperationsActOnTheSelectionOrTheCurrentObject)
{
    auto hidden = [this] {
        Indexes out;
        for (int i = 0; i < kq_scn3d_getnbobj3d(boxes); ++i)
            if (kq_obj3d_ishided(kq_scn3d_getindexedobj3d(boxes, i))) out.push_back(i);
        return out;
    };
    ptr_tbaseed.currentobj3d = 2;
    kq_baseed_scn3dobj3dhide(boxes);
    EXPECT_EQ(hidden(), Indexes{2});
    scn3d_select({4, 0, 7});
    kq_baseed_scn3dobj3dhide(boxes);
    // Object 2 is still hidden from the step before; this call added 0 and 4. The unhide that
    // follows undoes just those two.
    EXPECT_EQ(hidden(), (Indexes{0, 2, 4})) << "index 7 names no object";
    kq_baseed_scn3dobj3dunhide(boxes);
    EXPECT_EQ(hidden(), Indexes{2});

    // Object 2 is current but not selected. Its id 5 is what the dialog starts from, yet the
    // answer 12 goes to objects 0 and 4 only.
    kq_obj3d_setcollisionid(kq_scn3d_getindexedobj3d(boxes, 2), 5);
    scn3d_dialogs.id = 12;
    kq_baseed_scn3dobj3dsetcollisionid(boxes);
    EXPECT_EQ(scn3d_dialogs.asked, Texts{"Collision id 5"}) << "starts from the current object";
    for (int i : {0, 4}) EXPECT_EQ(kq_obj3d_getcollisionid(kq_scn3d_getindexedobj3d(boxes, i)), 12u);
    EXPECT_EQ(kq_obj3d_getcollisionid(kq_scn3d_getindexedobj3d(boxes, 2)), 5u);
    EXPECT_EQ(scn3d_selection(), (Indexes{4, 0, 7})) << "the selection stays";
}

TEST_F(Scn3dSelect, AnEmptySceneOrNoSceneChangesNothing)
{
    kq_tscn3d* empty = kq_scn3d_new();
    // The selection names an object the empty scene does not have, so each tool meets an index
    // without object.
    scn3d_select({0});
    kq_baseed_scn3dobj3ddelete(empty);
    kq_baseed_scn3dobj3dhide(empty);
    kq_baseed_scn3dobj3dsetcollisionid(empty);
    EXPECT_EQ(kq_scn3d_getnbobj3d(empty), 0);
    kq_scn3d_free(empty);
    pick({"o1"});
    // No list may open for a null scene, even though an answer is waiting.
    kq_baseed_scn3dobj3dselect(nullptr);
    kq_baseed_scn3dobj3ddelete(nullptr);
    EXPECT_TRUE(scn3d_dialogs.lists.empty());
    EXPECT_EQ(kq_scn3d_getnbobj3d(boxes), 5);
}

} // namespace
