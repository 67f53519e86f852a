// The octree build: the root takes every item of the box, then each pass splits the nodes of one
// level into up to 24 candidate children, each shrunk to the items it took, and an item moves down
// to the smallest node that holds it.
//
// The owner is asked about one item at a time, so that each question costs it constant time: the
// centre and extent of every item are asked once, and a candidate asks the owner's find mode only
// about the parent's items those boxes do not put plainly outside it. Nodes and their lists grow
// in the build's own vectors and enter the tree's counted arrays once, at the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// An item's bounding box as the owner states it, asked once per build; unknown when the owner
// answered neither mode for it.
struct kq_toctreeitembox {
    float centrex, centrey, centrez;
    float extentx, extenty, extentz;
    bool known;
};

// An item link while the tree grows, with the item's stated box beside it so that the questions
// about a node's items read their boxes in order, and, in a child, the item's position in its
// parent's list while the parent is split.
struct kq_toctreebuilditem {
    kq_toctreelink link;
    kq_toctreeitembox box;
    int32_t at;
};

// A node while the tree grows: its record without lists, its child indices and its items.
struct kq_toctreebuildnode {
    kq_toctreenode node;
    std::vector<int32_t> children;
    std::vector<kq_toctreebuilditem> include;
};

struct kq_toctreebuild {
    kq_toctree* octree;
    kq_toctreeitemfunction ask;
    void* user;
    std::array<std::vector<kq_toctreebuilditem>, OCTREE_NBCANDIDATE> taken;  // each candidate's items in a split
    std::vector<kq_toctreebuildnode> nodes;
    std::vector<uint32_t> holders;  // per item of the node being split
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

// Asks the centre and the extent of every item of the root once.
void octree_measureitems(kq_toctreebuild& build)
{
    kq_toctreebuildnode& root = build.nodes[0];
    for (kq_toctreebuilditem& item : root.include) {
        const kq_toctreeanswer p = octree_measure(build, root.node, item.link.index, KQ_OCTREE_CENTRE);
        const kq_toctreeanswer e = octree_measure(build, root.node, item.link.index, KQ_OCTREE_EXTENT);
        item.box = {p.sizex, p.sizey, p.sizez, e.sizex, e.sizey, e.sizez, p.item != nullptr || e.item != nullptr};
    }
}

// Whether the item's stated box ends beyond the box's half-size on one axis by more than the
// slack: the owner's find mode measures the same box its own way, with its own rounding.
bool octree_beyond(float centre, float extent, float pos, float size, float slack)
{
    return std::fabs(centre - pos) + extent > size + slack;
}

// Where a candidate lies on each axis of its parent's box: half the size below, at or above the
// centre, or the whole box (the slabs' other axes), as octree_candidate builds it.
enum : uint8_t { OCTREE_LOW, OCTREE_MID, OCTREE_HIGH, OCTREE_WHOLE };

constexpr std::array<uint8_t, 3> octree_places(int k)
{
    if (k < 8)
        return {uint8_t((k & 4) ? OCTREE_HIGH : OCTREE_LOW), uint8_t((k & 2) ? OCTREE_HIGH : OCTREE_LOW),
                uint8_t((k & 1) ? OCTREE_HIGH : OCTREE_LOW)};
    std::array<uint8_t, 3> places{OCTREE_MID, OCTREE_MID, OCTREE_MID};
    if (k == 8) return places;
    if (k < 15) {
        places[static_cast<size_t>((k - 9) / 2)] = ((k - 9) & 1) ? OCTREE_LOW : OCTREE_HIGH;
        return places;
    }
    places = {OCTREE_WHOLE, OCTREE_WHOLE, OCTREE_WHOLE};
    places[static_cast<size_t>((k - 15) / 3)] = static_cast<uint8_t>((k - 15) % 3);
    return places;
}

// For each axis and place, the candidates (one bit each) lying there on that axis.
constexpr std::array<std::array<uint32_t, 4>, 3> OCTREE_PLACED = [] {
    std::array<std::array<uint32_t, 4>, 3> table{};
    for (int k = 0; k < OCTREE_NBCANDIDATE; ++k)
        for (size_t axis = 0; axis < 3; ++axis) table[axis][octree_places(k)[axis]] |= 1u << k;
    return table;
}();

// The candidates whose place on the axis does not put the item's stated box plainly outside.
uint32_t octree_axiscandidates(size_t axis, float centre, float extent, float pos, float size)
{
    const float half = size / 2;
    // Far wider than the rounding of any of the four places' measures.
    const float slack = (std::fabs(centre) + std::fabs(pos) + extent + 2 * size) * (1.0f / 4096.0f);
    const std::array<uint32_t, 4>& placed = OCTREE_PLACED[axis];
    return (octree_beyond(centre, extent, pos - half, half, slack) ? 0u : placed[OCTREE_LOW]) |
           (octree_beyond(centre, extent, pos, half, slack) ? 0u : placed[OCTREE_MID]) |
           (octree_beyond(centre, extent, pos + half, half, slack) ? 0u : placed[OCTREE_HIGH]) |
           (octree_beyond(centre, extent, pos, size, slack) ? 0u : placed[OCTREE_WHOLE]);
}

// The candidates of the box (one bit each) the find mode is asked about for the item: all for an
// item whose box is unknown, else those its stated box does not put plainly outside.
uint32_t octree_maycontain(const kq_toctreebox& box, const kq_toctreeitembox& item)
{
    if (!item.known) return (1u << OCTREE_NBCANDIDATE) - 1;
    return octree_axiscandidates(0, item.centrex, item.extentx, box.posx, box.sizex) &
           octree_axiscandidates(1, item.centrey, item.extenty, box.posy, box.sizey) &
           octree_axiscandidates(2, item.centrez, item.extentz, box.posz, box.sizez);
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
void octree_fillroot(kq_toctreebuild& build, const kq_toctreebox& box)
{
    kq_toctreebuildnode& rootnode = build.nodes.emplace_back();
    kq_toctreenode* root = &rootnode.node;
    root->posx = box.posx;
    root->posy = box.posy;
    root->posz = box.posz;
    const float fullradius = octree_length(box.sizex, box.sizey, box.sizez);
    float extentx = 0.0f, extenty = 0.0f, extentz = 0.0f;
    for (int32_t index = 0;;) {
        const kq_toctreeanswer answer = octree_find(build, box, index);
        if (answer.item == nullptr) break;
        rootnode.include.push_back({{answer.index, answer.item}, {}, 0});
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
// list, which the split keeps whole until its children have their items.
template <typename Visit>
void octree_eachmatch(const kq_toctreebuildnode& child, Visit visit)
{
    for (size_t k = 0; k < child.include.size(); ++k) visit(k, static_cast<size_t>(child.include[k].at));
}

// The state of one split: the parent, its children first .. first + count - 1 in the node array,
// and for each of the parent's items the children holding it, one bit per child.
struct kq_toctreesplit {
    kq_toctreebuild* build;
    int32_t parent;
    int32_t first;
    int32_t count;
    uint32_t* holders;

    kq_toctreebuildnode& parentnode() const { return build->nodes[static_cast<size_t>(parent)]; }
    kq_toctreebuildnode& child(int c) const { return build->nodes[static_cast<size_t>(first + c)]; }
};

// Each candidate's share of the parent's items, those the owner finds inside it, into build.taken.
void octree_gather(kq_toctreebuild& build, int32_t parent, const std::array<kq_toctreebox, OCTREE_NBCANDIDATE>& candidates)
{
    for (std::vector<kq_toctreebuilditem>& taken : build.taken) taken.clear();
    const kq_toctreebox box = octree_nodebox(build.nodes[static_cast<size_t>(parent)].node);
    const std::vector<kq_toctreebuilditem>& items = build.nodes[static_cast<size_t>(parent)].include;
    for (size_t j = 0; j < items.size(); ++j) {
        const kq_toctreebuilditem& item = items[j];
        const int32_t index = item.link.index;
        for (uint32_t maybe = octree_maycontain(box, item.box); maybe != 0; maybe &= maybe - 1) {
            const auto k = static_cast<size_t>(__builtin_ctz(maybe));
            const kq_toctreeanswer answer = octree_find(build, candidates[k], index);
            if (answer.item != nullptr && answer.index == index)
                build.taken[k].push_back({{index, answer.item}, item.box, static_cast<int32_t>(j)});
        }
    }
}

// Creates a child for each candidate holding some of the parent's items, with those items. A
// candidate that holds only other items of the owner would lose them all before the split ends.
int32_t octree_addchildren(kq_toctreebuild& build, int32_t parent)
{
    const kq_toctreebox box = octree_nodebox(build.nodes[static_cast<size_t>(parent)].node);
    const int32_t level = build.nodes[static_cast<size_t>(parent)].node.level + 1;
    std::array<kq_toctreebox, OCTREE_NBCANDIDATE> candidates;
    for (int k = 0; k < OCTREE_NBCANDIDATE; ++k) candidates[static_cast<size_t>(k)] = octree_candidate(box, k);
    octree_gather(build, parent, candidates);
    int32_t count = 0;
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (build.taken[k].empty()) continue;
        const kq_toctreebox& candidate = candidates[k];
        kq_toctreebuildnode& child = build.nodes.emplace_back();
        child.node = kq_toctreenode{0,  level, candidate.posx, candidate.posy, candidate.posz, candidate.sizex,
                                    candidate.sizey, candidate.sizez, 0.0f, 0, nullptr, 0, nullptr};
        child.include = build.taken[k];
        build.nodes[static_cast<size_t>(parent)].children.push_back(static_cast<int32_t>(build.nodes.size()) - 1);
        ++count;
    }
    return count;
}

// The child's box becomes the bounding box of its items, grown by the margin.
void octree_fit(kq_toctreebuildnode& fitted)
{
    if (fitted.include.empty()) return;
    kq_toctreenode& node = fitted.node;
    float minx = 0, miny = 0, minz = 0, maxx = 0, maxy = 0, maxz = 0;
    for (size_t k = 0; k < fitted.include.size(); ++k) {
        const kq_toctreeitembox& item = fitted.include[k].box;
        if (k == 0) {
            minx = maxx = item.centrex;
            miny = maxy = item.centrey;
            minz = maxz = item.centrez;
        }
        minx = std::min(minx, item.centrex - item.extentx);
        miny = std::min(miny, item.centrey - item.extenty);
        minz = std::min(minz, item.centrez - item.extentz);
        maxx = std::max(maxx, item.centrex + item.extentx);
        maxy = std::max(maxy, item.centrey + item.extenty);
        maxz = std::max(maxz, item.centrez + item.extentz);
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
    for (int c = 0; c < split.count; ++c) octree_fit(split.child(c));
}

void octree_markholders(const kq_toctreesplit& split)
{
    std::fill(split.holders, split.holders + split.parentnode().include.size(), 0u);
    for (int c = 0; c < split.count; ++c)
        octree_eachmatch(split.child(c), [&](size_t, size_t j) { split.holders[j] |= 1u << c; });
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
    const uint32_t smallest = octree_smallest(split, holders, [&](int c) { return split.child(c).node.radius; });
    if ((smallest & (smallest - 1)) == 0) return smallest;
    const uint32_t best = octree_smallest(split, smallest, [&](int c) {
        return octree_find(*split.build, octree_nodebox(split.child(c).node), index).radius;
    });
    return best & (~best + 1);
}

// Keeps in each child only the items whose holder bit it still has.
void octree_dropreleased(const kq_toctreesplit& split)
{
    for (int c = 0; c < split.count; ++c) {
        kq_toctreebuildnode& child = split.child(c);
        size_t kept = 0;
        octree_eachmatch(child, [&](size_t k, size_t j) {
            if (split.holders[j] & (1u << c)) child.include[kept++] = child.include[k];
        });
        child.include.resize(kept);
    }
}

// An item several children took stays only with the smallest of them.
void octree_removeduplicates(const kq_toctreesplit& split)
{
    const kq_toctreebuildnode& parent = split.parentnode();
    for (size_t j = 0; j < parent.include.size(); ++j) {
        const uint32_t holders = split.holders[j];
        if ((holders & (holders - 1)) != 0) split.holders[j] = octree_bestholders(split, holders, parent.include[j].link.index);
    }
    octree_dropreleased(split);
}

// A child no smaller than its parent gives its items back; the parent gives up every item a
// smaller child holds.
void octree_handdown(const kq_toctreesplit& split)
{
    kq_toctreebuildnode& parent = split.parentnode();
    const size_t nbitem = parent.include.size();
    for (int c = 0; c < split.count; ++c) {
        kq_toctreebuildnode& child = split.child(c);
        const kq_toctreenode& p = parent.node;
        const kq_toctreenode& n = child.node;
        const float shrink = octree_length(p.sizex - n.sizex, p.sizey - n.sizey, p.sizez - n.sizez);
        if (shrink > OCTREE_MARGIN) continue;
        child.include.clear();
        for (size_t j = 0; j < nbitem; ++j) split.holders[j] &= ~(1u << c);
    }
    size_t kept = 0;
    for (size_t j = 0; j < nbitem; ++j)
        if (split.holders[j] == 0) parent.include[kept++] = parent.include[j];
    parent.include.resize(kept);
}

// Every item must still be found in its child's fitted box.
void octree_checkfit(const kq_toctreesplit& split)
{
    for (int c = 0; c < split.count; ++c) {
        const kq_toctreebuildnode& child = split.child(c);
        for (const kq_toctreebuilditem& item : child.include) {
            const kq_toctreelink& link = item.link;
            const kq_toctreeanswer answer = octree_find(*split.build, octree_nodebox(child.node), link.index);
            if (answer.item == nullptr || answer.index != link.index)
                kq_winbox_printconsol("kq_octree_new() error: Float imprecision detected!");
        }
    }
}

// Removes the children left without items. Every other node of the tree holds items or children, so
// these are the only empty nodes; they sit at the end of the array, after every node of the running
// pass, and only their parent links to them.
void octree_removeemptychildren(const kq_toctreesplit& split)
{
    std::vector<kq_toctreebuildnode>& nodes = split.build->nodes;
    kq_toctreebuildnode& parent = split.parentnode();
    int32_t kept = 0;
    for (int c = 0; c < split.count; ++c) {
        kq_toctreebuildnode& child = split.child(c);
        if (child.include.empty()) continue;
        if (kept != c) nodes[static_cast<size_t>(split.first + kept)] = std::move(child);
        parent.children[static_cast<size_t>(kept)] = split.first + kept;
        ++kept;
    }
    parent.children.resize(static_cast<size_t>(kept));
    nodes.resize(static_cast<size_t>(split.first + kept));
}

void octree_split(kq_toctreebuild& build, int32_t parent)
{
    const auto first = static_cast<int32_t>(build.nodes.size());
    const int32_t count = octree_addchildren(build, parent);
    if (count == 0) return;
    build.holders.resize(build.nodes[static_cast<size_t>(parent)].include.size());
    const kq_toctreesplit split{&build, parent, first, count, build.holders.data()};
    octree_fitchildren(split);
    octree_markholders(split);
    octree_removeduplicates(split);
    octree_fitchildren(split);
    octree_handdown(split);
    octree_checkfit(split);
    octree_removeemptychildren(split);
}

// A counted array holding a copy of the cells; none for no cell.
template <typename Cell>
void octree_storearray(const std::vector<Cell>& cells, int32_t* count, Cell** array)
{
    kq_array_createdebug(count, reinterpret_cast<void**>(array), sizeof(Cell), static_cast<int32_t>(cells.size()),
                         __FILE__, __LINE__);
    if (*count != 0) std::copy(cells.begin(), cells.end(), *array);
}

// The grown nodes into the tree's counted arrays.
void octree_store(const kq_toctreebuild& build)
{
    std::vector<kq_toctreenode> nodes;
    nodes.reserve(build.nodes.size());
    std::vector<kq_toctreelink> links;
    for (const kq_toctreebuildnode& grown : build.nodes) {
        kq_toctreenode& node = nodes.emplace_back(grown.node);
        links.clear();
        for (int32_t child : grown.children) links.push_back({child, nullptr});
        octree_storearray(links, &node.nbchild, &node.child);
        links.clear();
        for (const kq_toctreebuilditem& item : grown.include) links.push_back(item.link);
        octree_storearray(links, &node.nbinclude, &node.include);
    }
    octree_storearray(nodes, &build.octree->nbnode, &build.octree->node);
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

kq_toctree* kq_octree_new(kq_toctreeitemfunction item, void* user, float posx, float posy, float posz, float sizex,
                          float sizey, float sizez, float depth)
{
    if (item == nullptr || !octree_finite({posx, posy, posz, sizex, sizey, sizez, depth})) return nullptr;
    // A depth of 0 or below would never end the count.
    if (depth <= 0.0f) depth = 1.0f;
    const kq_toctreebox box{posx, posy, posz, sizex + OCTREE_MARGIN, sizey + OCTREE_MARGIN, sizez + OCTREE_MARGIN};
    const int32_t nblevel = octree_countlevels(std::max({box.sizex, box.sizey, box.sizez}), depth);
    if (nblevel < 2) return nullptr;

    kq_toctree* octree = kq_octree_alloc();
    octree->nblevel = nblevel;
    kq_toctreebuild build{octree, item, user, {}, {}, {}};
    octree_fillroot(build, box);
    octree_measureitems(build);
    for (int32_t level = 0; level < nblevel; ++level) {
        // Nodes appended by a split have the next level and wait for the next pass.
        for (size_t i = 0; i < build.nodes.size(); ++i)
            if (build.nodes[i].node.level == level) octree_split(build, static_cast<int32_t>(i));
    }
    octree_store(build);
    if (octree->nbnode < 2) {
        kq_octree_free(octree);
        return nullptr;
    }
    kq_octree_linkchildren(octree);
    octree_askexcludes(build);
    if (kq_sys_getdebugmode() != 0) octree_checkredundancy(octree);
    return octree;
}
