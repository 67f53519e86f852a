// The plain octree build (see kq_octreeref.h), kept as the build was first written.
#include "tests/support/kq_octreeref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_octree_internal.h"

namespace {

constexpr int OCTREE_NBCANDIDATE = 24;
// Grown by the build around every box it asks about, and the least a child must be smaller than its
// parent (length of the half-size difference) to take items away from it.
constexpr float OCTREE_MARGIN = 0.5f;

struct kq_toctreebox {
    float posx, posy, posz;
    float sizex, sizey, sizez;
};

// The owner's answer to one question.
struct kq_toctreeanswer {
    void* item;
    int32_t index;
    float sizex, sizey, sizez;
    float radius;
};

struct kq_toctreebuild {
    kq_toctree* octree;
    kq_toctreeitemfunction ask;
    void* user;
};

float octree_length(float x, float y, float z)
{
    return kq_eng3d_sqrt(x * x + y * y + z * z);
}

kq_toctreebox octree_nodebox(const kq_toctreenode& node)
{
    return {node.posx, node.posy, node.posz, node.sizex, node.sizey, node.sizez};
}

// The first item from `from` wholly inside the box, with the box's half-size and its length given.
kq_toctreeanswer octree_find(const kq_toctreebuild& build, const kq_toctreebox& box, int32_t from)
{
    kq_toctreeanswer answer{nullptr, from, box.sizex, box.sizey, box.sizez,
                            octree_length(box.sizex, box.sizey, box.sizez)};
    answer.item = build.ask(&answer.sizex, &answer.sizey, &answer.sizez, &answer.radius, &answer.index, build.user,
                            KQ_OCTREE_FIND, box.posx, box.posy, box.posz);
    return answer;
}

// The centre or the half-extent of one item's bounding box.
kq_toctreeanswer octree_measure(const kq_toctreebuild& build, const kq_toctreenode& node, int32_t index, int mode)
{
    kq_toctreeanswer answer{nullptr, index, 0.0f, 0.0f, 0.0f, 0.0f};
    answer.item = build.ask(&answer.sizex, &answer.sizey, &answer.sizez, &answer.radius, &answer.index, build.user,
                            mode, node.posx, node.posy, node.posz);
    return answer;
}

// Candidate k (0 to 23) of a box: eight octants, the centred cube, six face-centred cubes, then three
// slabs of half the thickness across each axis.
kq_toctreebox octree_candidate(const kq_toctreebox& box, int k)
{
    const float hx = box.sizex / 2, hy = box.sizey / 2, hz = box.sizez / 2;
    if (k < 8)
        return {box.posx + ((k & 4) ? hx : -hx), box.posy + ((k & 2) ? hy : -hy), box.posz + ((k & 1) ? hz : -hz),
                hx, hy, hz};
    if (k == 8) return {box.posx, box.posy, box.posz, hx, hy, hz};
    if (k < 15) {
        const int face = k - 9;
        const float sign = (face & 1) ? -1.0f : 1.0f;
        return {box.posx + (face / 2 == 0 ? sign * hx : 0.0f), box.posy + (face / 2 == 1 ? sign * hy : 0.0f),
                box.posz + (face / 2 == 2 ? sign * hz : 0.0f), hx, hy, hz};
    }
    const int axis = (k - 15) / 3;
    const float shift = static_cast<float>((k - 15) % 3 - 1);
    kq_toctreebox slab = box;
    if (axis == 0) {
        slab.posx += shift * hx;
        slab.sizex = hx;
    } else if (axis == 1) {
        slab.posy += shift * hy;
        slab.sizey = hy;
    } else {
        slab.posz += shift * hz;
        slab.sizez = hz;
    }
    return slab;
}

// Step 2 of the build: how many times the largest half-size halves before it falls below the
// depth, never more than a file may hold.
int32_t octree_countlevels(float largest, float depth)
{
    int32_t count = 0;
    while (largest >= depth && count < KQ_OCTREE_MAXLEVEL) {
        largest /= 2;
        ++count;
    }
    return count;
}

// The root takes every item of the box; its box shrinks to the largest extent answered.
void octree_fillroot(const kq_toctreebuild& build, const kq_toctreebox& box)
{
    kq_toctreenode* root = kq_octree_appendnode(build.octree);
    root->posx = box.posx;
    root->posy = box.posy;
    root->posz = box.posz;
    const float fullradius = octree_length(box.sizex, box.sizey, box.sizez);
    float extentx = 0.0f, extenty = 0.0f, extentz = 0.0f;
    for (int32_t index = 0;;) {
        const kq_toctreeanswer answer = octree_find(build, box, index);
        if (answer.item == nullptr) break;
        kq_octree_appendlink(&root->nbinclude, &root->include, answer.index, answer.item);
        index = answer.index + 1;
        root->radius = std::max(root->radius, std::min(answer.radius, fullradius));
        extentx = std::max(extentx, answer.sizex);
        extenty = std::max(extenty, answer.sizey);
        extentz = std::max(extentz, answer.sizez);
    }
    root->sizex = std::min(box.sizex, extentx);
    root->sizey = std::min(box.sizey, extenty);
    root->sizez = std::min(box.sizez, extentz);
}

// Calls visit(k, j) for each link k of the child and the position j of the same item in the parent's
// list. A child's items are always a subsequence of its parent's, in the parent's order.
template <typename Visit>
void octree_eachmatch(const kq_toctreenode& parent, const kq_toctreenode& child, Visit visit)
{
    int32_t j = 0;
    for (int32_t k = 0; k < child.nbinclude; ++k) {
        while (j < parent.nbinclude && parent.include[j].index != child.include[k].index) ++j;
        if (j == parent.nbinclude) return;
        visit(k, j++);
    }
}

// The state of one split: the parent, its children first .. first + count - 1 in the node array,
// and for each of the parent's items the children holding it, one bit per child.
struct kq_toctreesplit {
    const kq_toctreebuild* build;
    int32_t parent;
    int32_t first;
    int32_t count;
    uint32_t* holders;

    kq_toctree* octree() const { return build->octree; }
    kq_toctreenode& parentnode() const { return octree()->node[parent]; }
    kq_toctreenode& child(int c) const { return octree()->node[first + c]; }
};

// Creates a child for each candidate in which the owner finds an item.
int32_t octree_addcandidates(const kq_toctreebuild& build, int32_t parent)
{
    const kq_toctreebox box = octree_nodebox(build.octree->node[parent]);
    const int32_t level = build.octree->node[parent].level + 1;
    int32_t count = 0;
    for (int k = 0; k < OCTREE_NBCANDIDATE; ++k) {
        const kq_toctreebox candidate = octree_candidate(box, k);
        if (octree_find(build, candidate, 0).item == nullptr) continue;
        kq_toctreenode* child = kq_octree_appendnode(build.octree);
        *child = kq_toctreenode{0,  level, candidate.posx, candidate.posy, candidate.posz, candidate.sizex,
                                candidate.sizey, candidate.sizez, 0.0f, 0, nullptr, 0, nullptr};
        kq_toctreenode& at = build.octree->node[parent];
        kq_octree_appendlink(&at.nbchild, &at.child, build.octree->nbnode - 1, nullptr);
        ++count;
    }
    return count;
}

// Each child takes the parent's items that the owner finds inside its box.
void octree_distribute(const kq_toctreesplit& split)
{
    const kq_toctreenode& parent = split.parentnode();
    for (int c = 0; c < split.count; ++c) {
        kq_toctreenode& child = split.child(c);
        const kq_toctreebox box = octree_nodebox(child);
        for (int32_t j = 0; j < parent.nbinclude; ++j) {
            const int32_t index = parent.include[j].index;
            const kq_toctreeanswer answer = octree_find(*split.build, box, index);
            if (answer.item != nullptr && answer.index == index)
                kq_octree_appendlink(&child.nbinclude, &child.include, index, answer.item);
        }
    }
}

// The child's box becomes the bounding box of its items, grown by the margin.
void octree_fit(const kq_toctreebuild& build, kq_toctreenode& node)
{
    if (node.nbinclude == 0) return;
    float minx = 0, miny = 0, minz = 0, maxx = 0, maxy = 0, maxz = 0;
    for (int32_t k = 0; k < node.nbinclude; ++k) {
        const kq_toctreeanswer p = octree_measure(build, node, node.include[k].index, KQ_OCTREE_CENTRE);
        const kq_toctreeanswer e = octree_measure(build, node, node.include[k].index, KQ_OCTREE_EXTENT);
        if (k == 0) {
            minx = maxx = p.sizex;
            miny = maxy = p.sizey;
            minz = maxz = p.sizez;
        }
        minx = std::min(minx, p.sizex - e.sizex);
        miny = std::min(miny, p.sizey - e.sizey);
        minz = std::min(minz, p.sizez - e.sizez);
        maxx = std::max(maxx, p.sizex + e.sizex);
        maxy = std::max(maxy, p.sizey + e.sizey);
        maxz = std::max(maxz, p.sizez + e.sizez);
    }
    node.posx = (minx + maxx) / 2;
    node.posy = (miny + maxy) / 2;
    node.posz = (minz + maxz) / 2;
    node.sizex = (maxx - minx) / 2 + OCTREE_MARGIN;
    node.sizey = (maxy - miny) / 2 + OCTREE_MARGIN;
    node.sizez = (maxz - minz) / 2 + OCTREE_MARGIN;
    node.radius = octree_length(node.sizex, node.sizey, node.sizez);
}

void octree_fitchildren(const kq_toctreesplit& split)
{
    for (int c = 0; c < split.count; ++c) octree_fit(*split.build, split.child(c));
}

void octree_markholders(const kq_toctreesplit& split)
{
    std::fill(split.holders, split.holders + split.parentnode().nbinclude, 0u);
    for (int c = 0; c < split.count; ++c)
        octree_eachmatch(split.parentnode(), split.child(c), [&](int32_t, int32_t j) { split.holders[j] |= 1u << c; });
}

// The children of the mask whose value is the smallest.
template <typename Value>
uint32_t octree_smallest(const kq_toctreesplit& split, uint32_t mask, Value value)
{
    float best = 0.0f;
    uint32_t smallest = 0;
    for (int c = 0; c < split.count; ++c) {
        if ((mask & (1u << c)) == 0) continue;
        const float at = value(c);
        if (smallest == 0 || at < best) {
            best = at;
            smallest = 0;
        }
        if (at == best) smallest |= 1u << c;
    }
    return smallest;
}

// Of the children holding one item, the one with the smallest (radius, radius answered for the
// item); of equals, the first: an item held twice would be visited twice by every walk.
uint32_t octree_bestholders(const kq_toctreesplit& split, uint32_t holders, int32_t index)
{
    const uint32_t smallest = octree_smallest(split, holders, [&](int c) { return split.child(c).radius; });
    if ((smallest & (smallest - 1)) == 0) return smallest;
    const uint32_t best = octree_smallest(split, smallest, [&](int c) {
        return octree_find(*split.build, octree_nodebox(split.child(c)), index).radius;
    });
    return best & (~best + 1);
}

// Keeps in each child only the items whose holder bit it still has.
void octree_dropreleased(const kq_toctreesplit& split)
{
    for (int c = 0; c < split.count; ++c) {
        kq_toctreenode& child = split.child(c);
        int32_t kept = 0;
        octree_eachmatch(split.parentnode(), child, [&](int32_t k, int32_t j) {
            if (split.holders[j] & (1u << c)) child.include[kept++] = child.include[k];
        });
        kq_octree_truncatelinks(&child.nbinclude, &child.include, kept);
    }
}

// An item several children took stays only with the smallest of them.
void octree_removeduplicates(const kq_toctreesplit& split)
{
    const kq_toctreenode& parent = split.parentnode();
    for (int32_t j = 0; j < parent.nbinclude; ++j) {
        const uint32_t holders = split.holders[j];
        if ((holders & (holders - 1)) != 0) split.holders[j] = octree_bestholders(split, holders, parent.include[j].index);
    }
    octree_dropreleased(split);
}

// A child no smaller than its parent gives its items back; the parent gives up every item a
// smaller child holds.
void octree_handdown(const kq_toctreesplit& split)
{
    kq_toctreenode& parent = split.parentnode();
    for (int c = 0; c < split.count; ++c) {
        kq_toctreenode& child = split.child(c);
        const float shrink =
            octree_length(parent.sizex - child.sizex, parent.sizey - child.sizey, parent.sizez - child.sizez);
        if (shrink > OCTREE_MARGIN) continue;
        kq_octree_freelinks(&child.nbinclude, &child.include);
        for (int32_t j = 0; j < parent.nbinclude; ++j) split.holders[j] &= ~(1u << c);
    }
    int32_t kept = 0;
    for (int32_t j = 0; j < parent.nbinclude; ++j)
        if (split.holders[j] == 0) parent.include[kept++] = parent.include[j];
    kq_octree_truncatelinks(&parent.nbinclude, &parent.include, kept);
}

// Every item must still be found in its child's fitted box.
void octree_checkfit(const kq_toctreesplit& split)
{
    for (int c = 0; c < split.count; ++c) {
        const kq_toctreenode& child = split.child(c);
        for (int32_t k = 0; k < child.nbinclude; ++k) {
            const kq_toctreeanswer answer = octree_find(*split.build, octree_nodebox(child), child.include[k].index);
            if (answer.item == nullptr || answer.index != child.include[k].index)
                kq_winbox_printconsol("kq_octree_new() error: Float imprecision detected!");
        }
    }
}

// Removes the children left without items. Every other node of the tree holds items or children, so
// these are the only empty nodes; they sit at the end of the array, after every node of the running
// pass, and only their parent links to them.
void octree_removeemptychildren(const kq_toctreesplit& split)
{
    kq_toctree* octree = split.octree();
    kq_toctreenode& parent = split.parentnode();
    int32_t kept = 0;
    for (int c = 0; c < split.count; ++c) {
        kq_toctreenode& child = split.child(c);
        if (child.nbinclude == 0) {
            kq_octree_freelinks(&child.nbinclude, &child.include);
            continue;
        }
        octree->node[split.first + kept] = child;
        parent.child[kept].index = split.first + kept;
        ++kept;
    }
    kq_octree_truncatelinks(&parent.nbchild, &parent.child, kept);
    kq_array_deleteblockdebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), sizeof(kq_toctreenode),
                              split.first + kept, split.count - kept, __FILE__, __LINE__);
}

void octree_split(const kq_toctreebuild& build, int32_t parent)
{
    const int32_t first = build.octree->nbnode;
    const int32_t count = octree_addcandidates(build, parent);
    if (count == 0) return;
    const int32_t nbitem = build.octree->node[parent].nbinclude;
    auto* holders = static_cast<uint32_t*>(
        kq_mem_allocdebug(static_cast<uint32_t>(std::max(nbitem, 1)) * sizeof(uint32_t), __FILE__, __LINE__));
    const kq_toctreesplit split{&build, parent, first, count, holders};
    octree_distribute(split);
    octree_fitchildren(split);
    octree_markholders(split);
    octree_removeduplicates(split);
    octree_fitchildren(split);
    octree_handdown(split);
    kq_mem_deallocdebug(holders, __FILE__, __LINE__);
    octree_checkfit(split);
    octree_removeemptychildren(split);
}

void octree_askexcludes(const kq_toctreebuild& build)
{
    kq_toctree* octree = build.octree;
    for (int32_t index = 0;;) {
        void* item = build.ask(nullptr, nullptr, nullptr, nullptr, &index, build.user, KQ_OCTREE_FIND, 0.0f, 0.0f, 0.0f);
        if (item == nullptr) break;
        kq_octree_appendlink(&octree->nbexclude, &octree->exclude, index - 1, item);
    }
}

// Every item index of the tree, excludes included, must be unique.
void octree_checkredundancy(const kq_toctree* octree)
{
    int32_t total = octree->nbexclude;
    for (int32_t i = 0; i < octree->nbnode; ++i) total += octree->node[i].nbinclude;
    if (total < 2) return;
    auto* indices = static_cast<int32_t*>(
        kq_mem_allocdebug(static_cast<uint32_t>(total) * sizeof(int32_t), __FILE__, __LINE__));
    int32_t n = 0;
    for (int32_t i = 0; i < octree->nbnode; ++i)
        for (int32_t k = 0; k < octree->node[i].nbinclude; ++k) indices[n++] = octree->node[i].include[k].index;
    for (int32_t k = 0; k < octree->nbexclude; ++k) indices[n++] = octree->exclude[k].index;
    std::sort(indices, indices + n);
    if (std::adjacent_find(indices, indices + n) != indices + n)
        kq_sys_assert("Internal error, octree redondancies error!", __FILE__, __LINE__);
    kq_mem_deallocdebug(indices, __FILE__, __LINE__);
}

bool octree_finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

kq_toctree* kq_reference_octreenew(kq_toctreeitemfunction item, void* user, float posx, float posy, float posz,
                                   float sizex, float sizey, float sizez, float depth)
{
    if (item == nullptr || !octree_finite({posx, posy, posz, sizex, sizey, sizez, depth})) return nullptr;
    // A depth of 0 or below would never end the count.
    if (depth <= 0.0f) depth = 1.0f;
    const kq_toctreebox box{posx, posy, posz, sizex + OCTREE_MARGIN, sizey + OCTREE_MARGIN, sizez + OCTREE_MARGIN};
    const int32_t nblevel = octree_countlevels(std::max({box.sizex, box.sizey, box.sizez}), depth);
    if (nblevel < 2) return nullptr;

    kq_toctree* octree = kq_octree_alloc();
    octree->nblevel = nblevel;
    const kq_toctreebuild build{octree, item, user};
    octree_fillroot(build, box);
    for (int32_t level = 0; level < nblevel; ++level) {
        // Nodes appended by a split have the next level and wait for the next pass.
        for (int32_t i = 0; i < octree->nbnode; ++i)
            if (octree->node[i].level == level) octree_split(build, i);
    }
    if (octree->nbnode < 2) {
        kq_octree_free(octree);
        return nullptr;
    }
    kq_octree_linkchildren(octree);
    octree_askexcludes(build);
    if (kq_sys_getdebugmode() != 0) octree_checkredundancy(octree);
    return octree;
}

// Every field of two trees, item links with their pointers, child links by index, floats bit for
// bit: the same tree gives the same file.
void kq_reference_expectsametree(const kq_toctree* a, const kq_toctree* b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr) return;
    auto samelinks = [](int32_t n, const kq_toctreelink* x, int32_t m, const kq_toctreelink* y, bool items = true) {
        if (n != m) return false;
        for (int32_t k = 0; k < n; ++k)
            if (x[k].index != y[k].index || (items && x[k].pointer != y[k].pointer)) return false;
        return true;
    };
    ASSERT_EQ(a->nblevel, b->nblevel);
    ASSERT_EQ(a->nbnode, b->nbnode);
    EXPECT_TRUE(samelinks(a->nbexclude, a->exclude, b->nbexclude, b->exclude));
    for (int32_t i = 0; i < a->nbnode; ++i) {
        SCOPED_TRACE(i);
        const kq_toctreenode& x = a->node[i];
        const kq_toctreenode& y = b->node[i];
        const float fx[] = {x.posx, x.posy, x.posz, x.sizex, x.sizey, x.sizez, x.radius};
        const float fy[] = {y.posx, y.posy, y.posz, y.sizex, y.sizey, y.sizez, y.radius};
        EXPECT_EQ(std::memcmp(fx, fy, sizeof fx), 0);
        EXPECT_EQ(x.level, y.level);
        EXPECT_TRUE(samelinks(x.nbchild, x.child, y.nbchild, y.child, false));
        EXPECT_TRUE(samelinks(x.nbinclude, x.include, y.nbinclude, y.include));
    }
}
