// The octree build: the root takes every item of the box, then each pass splits the nodes of one
// level into up to 24 candidate children, each shrunk to the items it took, and an item moves down
// to the smallest node that holds it.
//
// The owner is asked about one item at a time, so that each question costs it constant time: the
// centre and extent of every item are asked once, and a candidate asks the owner's find mode only
// about the parent's items those boxes do not put plainly outside it. A split keeps, for each of
// the parent's items, the candidates holding it as one bit each, and fits, chooses and hands down
// through those bits: the children's lists are written once, with their final items, and each link
// keeps the item the root's question answered. Nodes grow in the build's own vector and enter the
// tree's counted array at the end; the children and items of a level enter their nodes' counted
// arrays when the level's pass is over, and the next level's links take their place.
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
#include "platform/hostsse.h"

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
// about a node's items read their boxes in order.
struct kq_toctreebuilditem {
    kq_toctreelink link;
    kq_toctreeitembox box;
};

// A node while the tree grows: its record, its children (the nodes a split appends together) and,
// until its own split is over, its items, a range of the item links of its level.
struct kq_toctreebuildnode {
    kq_toctreenode node;
    int32_t firstchild, nbchild;
    size_t firstitem, nbitem;
};

struct kq_toctreebuild {
    kq_toctree* octree;
    kq_toctreeitemfunction ask;
    void* user;
    std::vector<kq_toctreebuildnode> nodes;
    std::vector<kq_toctreebuilditem> items;  // of the nodes of the pass's level
    std::vector<kq_toctreebuilditem> next;   // each split of the pass appends its children's lists
    std::vector<uint32_t> holders;           // per item of the node being split, the candidates holding it
};

float octree_length(float x, float y, float z)
{
    return kq_eng3d_sqrt(x * x + y * y + z * z);
}

kq_toctreebox octree_nodebox(const kq_toctreenode& node)
{
    return {node.posx, node.posy, node.posz, node.sizex, node.sizey, node.sizez};
}

// The first item from `from` wholly inside the box, with the box's half-size and its length (the
// caller's, computed once per box) given.
kq_toctreeanswer octree_find(const kq_toctreebuild& build, const kq_toctreebox& box, float length, int32_t from)
{
    kq_toctreeanswer answer{nullptr, from, box.sizex, box.sizey, box.sizez, length};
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
    const kq_toctreebuildnode& root = build.nodes[0];
    for (kq_toctreebuilditem& item : build.items) {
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
    // 2^-16 of the magnitudes: over a hundred roundings of any of the four places' measures, while
    // few items lie that near a side and are asked about for nothing (each such question makes the
    // owner look on for another item).
    const float slack = (std::fabs(centre) + std::fabs(pos) + extent + 2 * size) * (1.0f / 65536.0f);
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
        const kq_toctreeanswer answer = octree_find(build, box, fullradius, index);
        if (answer.item == nullptr) break;
        build.items.push_back({{answer.index, answer.item}, {}});
        ++rootnode.nbitem;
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

// The bounding boxes of the candidates' items, grown item by item in the parent's order, one
// register of x, y and z each for the lowest and the highest values. The lanes' minimum and maximum
// keep their second operand on equal values and on NaN, as std::min and std::max keep their first:
// the boxes are those of the scalar form to the bit.
struct kq_toctreefits {
    __m128 low[OCTREE_NBCANDIDATE], high[OCTREE_NBCANDIDATE];
    uint32_t started = 0;

    void add(uint32_t mask, const kq_toctreeitembox& item)
    {
        if (mask == 0) return;
        // Lane 3 of each holds another of the item's values: it is never read back.
        const __m128 centre = _mm_loadu_ps(&item.centrex);
        const __m128 fromz = _mm_loadu_ps(&item.centrez);
        const __m128 extent = _mm_shuffle_ps(fromz, fromz, _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 lowest = _mm_sub_ps(centre, extent), highest = _mm_add_ps(centre, extent);
        for (; mask != 0; mask &= mask - 1) {
            const auto k = static_cast<size_t>(__builtin_ctz(mask));
            if ((started & (1u << k)) == 0) {
                low[k] = high[k] = centre;
                started |= 1u << k;
            }
            low[k] = _mm_min_ps(lowest, low[k]);
            high[k] = _mm_max_ps(highest, high[k]);
        }
    }
};

// One candidate of a split: its box and the length of its half-size, then, once fitted, the
// bounding box of its items grown by the margin and its length, the node's radius.
struct kq_toctreecandidate {
    kq_toctreebox box;
    float radius;
};

// The state of one split: the parent's items, for each of them the candidates holding it (one bit
// each, bit k for candidate k), and the 24 candidates.
struct kq_toctreesplit {
    kq_toctreebuild* build;
    size_t firstitem, nbitem;
    uint32_t* holders;
    std::array<kq_toctreecandidate, OCTREE_NBCANDIDATE> candidates;

    // The parent's item j, among the links of its level (a split appends to the next level's).
    const kq_toctreebuilditem& item(size_t j) const { return build->items[firstitem + j]; }
};

template <typename Visit>
void octree_eachbit(uint32_t mask, Visit visit)
{
    for (; mask != 0; mask &= mask - 1) visit(static_cast<size_t>(__builtin_ctz(mask)));
}

// Marks for each of the parent's items the candidates the owner finds it inside; gives every
// candidate holding some item, one bit each. A candidate that holds only other items of the owner
// would lose them all before the split ends.
uint32_t octree_gather(kq_toctreesplit& split, const kq_toctreebox& box, kq_toctreefits& fits)
{
    for (size_t j = 0; j < split.nbitem; ++j) {
        const kq_toctreebuilditem& item = split.item(j);
        const int32_t index = item.link.index;
        uint32_t holders = 0;
        octree_eachbit(octree_maycontain(box, item.box), [&](size_t k) {
            const kq_toctreecandidate& candidate = split.candidates[k];
            const kq_toctreeanswer answer = octree_find(*split.build, candidate.box, candidate.radius, index);
            if (answer.item != nullptr && answer.index == index) holders |= 1u << k;
        });
        split.holders[j] = holders;
        fits.add(holders, item.box);
    }
    return fits.started;
}

// Candidate k fitted to the bounding box of its items, grown by the margin.
kq_toctreecandidate octree_fitted(const kq_toctreefits& fits, size_t k)
{
    float low[4], high[4];
    _mm_storeu_ps(low, fits.low[k]);
    _mm_storeu_ps(high, fits.high[k]);
    const kq_toctreebox box{(low[0] + high[0]) / 2,
                            (low[1] + high[1]) / 2,
                            (low[2] + high[2]) / 2,
                            (high[0] - low[0]) / 2 + OCTREE_MARGIN,
                            (high[1] - low[1]) / 2 + OCTREE_MARGIN,
                            (high[2] - low[2]) / 2 + OCTREE_MARGIN};
    return {box, octree_length(box.sizex, box.sizey, box.sizez)};
}

// Fits each candidate holding items to their bounding box, grown by the margin.
void octree_fit(kq_toctreesplit& split, const kq_toctreefits& fits)
{
    octree_eachbit(fits.started, [&](size_t k) { split.candidates[k] = octree_fitted(fits, k); });
}

// The candidates of the mask whose value is the smallest, taken in candidate order.
template <typename Value>
uint32_t octree_smallest(uint32_t mask, Value value)
{
    float best = 0.0f;
    uint32_t smallest = 0;
    octree_eachbit(mask, [&](size_t k) {
        const float at = value(k);
        if (smallest == 0 || at < best) {
            best = at;
            smallest = 0;
        }
        if (at == best) smallest |= 1u << k;
    });
    return smallest;
}

bool octree_samebox(const kq_toctreebox& a, const kq_toctreebox& b)
{
    return a.posx == b.posx && a.posy == b.posy && a.posz == b.posz && a.sizex == b.sizex && a.sizey == b.sizey &&
           a.sizez == b.sizez;
}

// Whether the node holds one item and has the very box a candidate fitted to that item gets: every
// candidate holding the item would then be no smaller than the node and give it back, so the split
// makes no child whatever the owner answers, and its questions are not asked. Not for sizes that
// are not finite: their difference with themselves is no number, and such a child stays.
bool octree_fittedtoitem(const kq_toctreebuild& build, const kq_toctreebuildnode& node, const kq_toctreebox& box)
{
    if (node.nbitem != 1) return false;
    kq_toctreefits fits;
    fits.add(1u, build.items[node.firstitem].box);
    const kq_toctreebox fitted = octree_fitted(fits, 0).box;
    return octree_samebox(box, fitted) && std::isfinite(box.sizex) && std::isfinite(box.sizey) &&
           std::isfinite(box.sizez);
}

// The candidates of smallest radius among a set of holders, remembered by set for one split: the
// parent's items fall into few sets, and each is chosen once instead of once per item.
struct kq_toctreesmallest {
    static constexpr size_t SIZE = 64;
    std::array<uint32_t, SIZE> holders{};  // 0 for an empty entry: a set asked about has two members
    std::array<uint32_t, SIZE> smallest{};
};

// Of the candidates holding one item, the one with the smallest (radius, radius answered for the
// item); of equals, the first: an item held twice would be visited twice by every walk. Candidates
// fitted to the very same box get the same answer, so the owner is asked once for them all; an
// answer that is not a number equals none, not even itself, and the item then stays with none.
uint32_t octree_bestholder(const kq_toctreesplit& split, kq_toctreesmallest& known, uint32_t holders, int32_t index)
{
    const size_t entry = (holders * 0x9E3779B1u) >> 26;
    if (known.holders[entry] != holders) {
        known.holders[entry] = holders;
        known.smallest[entry] = octree_smallest(holders, [&](size_t k) { return split.candidates[k].radius; });
    }
    const uint32_t smallest = known.smallest[entry];
    const uint32_t first = smallest & (~smallest + 1);
    if (smallest == first) return first;
    const auto at = static_cast<size_t>(__builtin_ctz(first));
    const kq_toctreebox& firstbox = split.candidates[at].box;
    bool alike = true;
    octree_eachbit(smallest, [&](size_t k) { alike = alike && octree_samebox(split.candidates[k].box, firstbox); });
    if (alike) {
        const float answered = octree_find(*split.build, firstbox, split.candidates[at].radius, index).radius;
        return std::isnan(answered) ? 0u : first;
    }
    const uint32_t best = octree_smallest(smallest, [&](size_t k) {
        return octree_find(*split.build, split.candidates[k].box, split.candidates[k].radius, index).radius;
    });
    return best & (~best + 1);
}

// An item several candidates took stays only with the smallest of them; the candidates' boxes
// grow again with the items they keep.
void octree_removeduplicates(const kq_toctreesplit& split, kq_toctreefits& fits)
{
    kq_toctreesmallest known;
    for (size_t j = 0; j < split.nbitem; ++j) {
        const kq_toctreebuilditem& item = split.item(j);
        uint32_t& holders = split.holders[j];
        if ((holders & (holders - 1)) != 0) holders = octree_bestholder(split, known, holders, item.link.index);
        fits.add(holders, item.box);
    }
}

// A candidate no smaller than its parent gives its items back: they stay with the parent, which
// gives up every item a smaller one holds. Gives the candidates that keep their items.
uint32_t octree_handdown(const kq_toctreesplit& split, const kq_toctreenode& parent, uint32_t holding)
{
    uint32_t givers = 0;
    octree_eachbit(holding, [&](size_t k) {
        const kq_toctreebox& child = split.candidates[k].box;
        const float shrink = octree_length(parent.sizex - child.sizex, parent.sizey - child.sizey,
                                           parent.sizez - child.sizez);
        if (shrink <= OCTREE_MARGIN) givers |= 1u << k;
    });
    if (givers != 0)
        for (size_t j = 0; j < split.nbitem; ++j) split.holders[j] &= ~givers;
    return holding & ~givers;
}

// Appends a child node for each candidate of the mask, in candidate order, with its items: each
// item has one holder at most, so that the children's lists, appended together, take one pass.
void octree_addchildren(const kq_toctreesplit& split, int32_t parent, uint32_t children)
{
    kq_toctreebuild& build = *split.build;
    const int32_t level = build.nodes[static_cast<size_t>(parent)].node.level + 1;
    std::array<size_t, OCTREE_NBCANDIDATE> counts{};
    for (size_t j = 0; j < split.nbitem; ++j) octree_eachbit(split.holders[j], [&](size_t k) { ++counts[k]; });
    build.nodes[static_cast<size_t>(parent)].firstchild = static_cast<int32_t>(build.nodes.size());
    build.nodes[static_cast<size_t>(parent)].nbchild = __builtin_popcount(children);
    std::array<size_t, OCTREE_NBCANDIDATE> next{};
    size_t end = build.next.size();
    octree_eachbit(children, [&](size_t k) {
        const kq_toctreecandidate& candidate = split.candidates[k];
        const kq_toctreebox& box = candidate.box;
        build.nodes.push_back({kq_toctreenode{0, level, box.posx, box.posy, box.posz, box.sizex, box.sizey, box.sizez,
                                              candidate.radius, 0, nullptr, 0, nullptr},
                               0, 0, end, counts[k]});
        next[k] = end;
        end += counts[k];
    });
    build.next.resize(end);
    for (size_t j = 0; j < split.nbitem; ++j)
        octree_eachbit(split.holders[j], [&](size_t k) { build.next[next[k]++] = split.item(j); });
}

// Every item must still be found in its child's fitted box.
void octree_checkfit(const kq_toctreebuild& build, const kq_toctreebuildnode& parent)
{
    for (int32_t c = 0; c < parent.nbchild; ++c) {
        const kq_toctreebuildnode& child = build.nodes[static_cast<size_t>(parent.firstchild + c)];
        for (size_t j = 0; j < child.nbitem; ++j) {
            const int32_t index = build.next[child.firstitem + j].link.index;
            const kq_toctreeanswer answer = octree_find(build, octree_nodebox(child.node), child.node.radius, index);
            if (answer.item == nullptr || answer.index != index)
                kq_winbox_printconsol("kq_octree_new() error: Float imprecision detected!");
        }
    }
}

// The parent keeps the items no child holds.
void octree_keepreturned(const kq_toctreesplit& split, kq_toctreebuildnode& parent)
{
    size_t kept = 0;
    for (size_t j = 0; j < split.nbitem; ++j)
        if (split.holders[j] == 0) split.build->items[split.firstitem + kept++] = split.item(j);
    parent.nbitem = kept;
}

// The 24 candidates of the box with their lengths: the cubes share one half-size, and so do the
// slabs across one axis.
void octree_candidates(kq_toctreesplit& split, const kq_toctreebox& box)
{
    std::array<float, 4> lengths{};
    for (int k = 0; k < OCTREE_NBCANDIDATE; ++k) {
        const kq_toctreebox candidate = octree_candidate(box, k);
        const auto shape = static_cast<size_t>(k < 15 ? 0 : 1 + (k - 15) / 3);
        if (k == 0 || (k >= 15 && (k - 15) % 3 == 0))
            lengths[shape] = octree_length(candidate.sizex, candidate.sizey, candidate.sizez);
        split.candidates[static_cast<size_t>(k)] = {candidate, lengths[shape]};
    }
}

void octree_split(kq_toctreebuild& build, int32_t parent)
{
    const kq_toctreebuildnode grown = build.nodes[static_cast<size_t>(parent)];
    const kq_toctreebox box = octree_nodebox(grown.node);
    if (octree_fittedtoitem(build, grown, box)) return;
    build.holders.resize(grown.nbitem);
    kq_toctreesplit split{&build, grown.firstitem, grown.nbitem, build.holders.data(), {}};
    octree_candidates(split, box);
    kq_toctreefits taken;
    if (octree_gather(split, box, taken) == 0) return;
    octree_fit(split, taken);
    kq_toctreefits kept;
    octree_removeduplicates(split, kept);
    octree_fit(split, kept);
    octree_addchildren(split, parent, octree_handdown(split, grown.node, kept.started));
    octree_checkfit(build, build.nodes[static_cast<size_t>(parent)]);
    octree_keepreturned(split, build.nodes[static_cast<size_t>(parent)]);
}

// A counted array holding a copy of the cells; none for no cell.
template <typename Cell>
void octree_storearray(const Cell* cells, size_t n, int32_t* count, Cell** array)
{
    kq_array_createdebug(count, reinterpret_cast<void**>(array), sizeof(Cell), static_cast<int32_t>(n), __FILE__,
                         __LINE__);
    if (*count != 0) std::copy(cells, cells + n, *array);
}

// The nodes of a finished level take their children and their items into their counted arrays,
// side by side in node order as a walk reads them, so that the next level's links can take the
// place of these.
void octree_storelevel(kq_toctreebuild& build, size_t first, size_t end)
{
    std::vector<kq_toctreelink> links;
    for (size_t i = first; i < end; ++i) {
        kq_toctreebuildnode& grown = build.nodes[i];
        links.clear();
        for (int32_t c = 0; c < grown.nbchild; ++c) links.push_back({grown.firstchild + c, nullptr});
        octree_storearray(links.data(), links.size(), &grown.node.nbchild, &grown.node.child);
        links.clear();
        for (size_t j = 0; j < grown.nbitem; ++j) links.push_back(build.items[grown.firstitem + j].link);
        octree_storearray(links.data(), links.size(), &grown.node.nbinclude, &grown.node.include);
    }
    std::swap(build.items, build.next);
    build.next.clear();
}

// The grown nodes into the tree's counted array.
void octree_store(const kq_toctreebuild& build)
{
    kq_toctree* octree = build.octree;
    kq_array_createdebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), sizeof(kq_toctreenode),
                         static_cast<int32_t>(build.nodes.size()), __FILE__, __LINE__);
    for (int32_t i = 0; i < octree->nbnode; ++i) octree->node[i] = build.nodes[static_cast<size_t>(i)].node;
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
    kq_toctreebuild build{octree, item, user, {}, {}, {}, {}};
    octree_fillroot(build, box);
    octree_measureitems(build);
    // Room for the nodes most trees make (about one and a third per item): fresh pages are touched
    // only as nodes fill them, instead of each grown copy of the array being faulted in and filled.
    build.nodes.reserve(2 * build.items.size() + 1);
    build.next.reserve(build.items.size());
    // The nodes of one level lie together: those a pass appends have the next level and wait for
    // the next pass.
    size_t first = 0, end = build.nodes.size();
    for (int32_t level = 0; level < nblevel; ++level) {
        for (size_t i = first; i < end; ++i) octree_split(build, static_cast<int32_t>(i));
        octree_storelevel(build, first, end);
        first = end;
        end = build.nodes.size();
    }
    octree_storelevel(build, first, end);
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
