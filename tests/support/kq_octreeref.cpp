// The octree build as its rules state it (see kq_octreeref.h), with the engine's decisions where
// the rules leave a case open: a box that is not finite builds nothing, a depth of 0 or below
// counts as 1, the passes stop at the most a file holds, and an item several children take stays
// in one of them only.
#include "tests/support/kq_octreeref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using vec = std::array<float, 3>;

// Grown around the starting box, added to every fitted half-size, and the least a child must be
// smaller than its parent to keep the items it took.
constexpr float MARGIN = 0.5f;

// The length of a vector through the driver's square root, which answers 0 for a sum that is not
// above 0 (a not-a-number sum included).
float lengthof(const vec& v)
{
    const float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

struct region {
    vec centre;
    vec half;
};

struct answer {
    void* item;
    int32_t index;
    vec extent;
    float radius;
};

struct owner {
    kq_toctreeitemfunction ask;
    void* user;

    // Find mode: the first item from `from` wholly inside the region, the region's half-size and
    // its length handed in.
    answer find(const region& r, int32_t from) const
    {
        answer a{nullptr, from, r.half, lengthof(r.half)};
        a.item = ask(&a.extent[0], &a.extent[1], &a.extent[2], &a.radius, &a.index, user, KQ_OCTREE_FIND, r.centre[0],
                     r.centre[1], r.centre[2]);
        return a;
    }

    // Centre or extent mode: the item's centre or half-extents, zero where it answers nothing.
    vec measure(int32_t index, int mode, const vec& at) const
    {
        vec values{};
        float radius = 0.0f;
        ask(&values[0], &values[1], &values[2], &radius, &index, user, mode, at[0], at[1], at[2]);
        return values;
    }

    // The exclusion query answers the next item that belongs to no node and moves the index past it.
    std::vector<kq_reference_octreelink> excludes() const
    {
        std::vector<kq_reference_octreelink> found;
        int32_t index = 0;
        while (void* item = ask(nullptr, nullptr, nullptr, nullptr, &index, user, KQ_OCTREE_FIND, 0.0f, 0.0f, 0.0f))
            found.push_back({index - 1, item});
        return found;
    }
};

region regionof(const kq_reference_octreenode& node)
{
    return {{node.centre[0], node.centre[1], node.centre[2]}, {node.half[0], node.half[1], node.half[2]}};
}

bool holds(const kq_reference_octreenode& node, int32_t index)
{
    return std::any_of(node.items.begin(), node.items.end(), [index](const auto& link) { return link.index == index; });
}

void dropitem(kq_reference_octreenode& node, int32_t index)
{
    std::erase_if(node.items, [index](const auto& link) { return link.index == index; });
}

// The boxes a node's split asks about, in order: the octants (x, then y, then z from low to high),
// the centred cube, the cubes centred on the faces (+x, -x, +y, -y, +z, -z), then three slabs of
// half the thickness across x, across y and across z (low, middle, high), whole on the other axes.
std::vector<region> candidatesof(const region& r)
{
    const vec h{r.half[0] / 2, r.half[1] / 2, r.half[2] / 2};
    std::vector<region> boxes;
    for (int octant = 0; octant < 8; ++octant) {
        region box{r.centre, h};
        for (int axis = 0; axis < 3; ++axis) box.centre[axis] += (octant >> (2 - axis) & 1) ? h[axis] : -h[axis];
        boxes.push_back(box);
    }
    boxes.push_back({r.centre, h});
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f}) {
            region box{r.centre, h};
            box.centre[axis] += sign * h[axis];
            boxes.push_back(box);
        }
    for (int axis = 0; axis < 3; ++axis)
        for (const float shift : {-h[axis], 0.0f, h[axis]}) {
            region slab = r;
            slab.centre[axis] += shift;
            slab.half[axis] = h[axis];
            boxes.push_back(slab);
        }
    return boxes;
}

// The node's box shrinks to the bounding box of its items, grown by the margin on every side.
void fit(const owner& o, kq_reference_octreenode& node)
{
    if (node.items.empty()) return;
    vec low{}, high{};
    bool first = true;
    for (const kq_reference_octreelink& link : node.items) {
        const vec at{node.centre[0], node.centre[1], node.centre[2]};
        const vec centre = o.measure(link.index, KQ_OCTREE_CENTRE, at);
        const vec extent = o.measure(link.index, KQ_OCTREE_EXTENT, at);
        if (first) low = high = centre;
        first = false;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], centre[axis] - extent[axis]);
            high[axis] = std::max(high[axis], centre[axis] + extent[axis]);
        }
    }
    vec half;
    for (int axis = 0; axis < 3; ++axis) {
        node.centre[axis] = (low[axis] + high[axis]) / 2;
        half[axis] = node.half[axis] = (high[axis] - low[axis]) / 2 + MARGIN;
    }
    node.radius = lengthof(half);
}

// Of the children given, those whose value is the least of the values that are numbers.
template <typename Value> std::vector<int32_t> leastof(const std::vector<int32_t>& children, Value value)
{
    std::vector<int32_t> least;
    float best = 0.0f;
    for (const int32_t child : children) {
        const float v = value(child);
        if (std::isnan(v)) continue;
        if (least.empty() || v < best) {
            least.clear();
            best = v;
        }
        if (v == best) least.push_back(child);
    }
    return least;
}

// The one of the children holding an item that keeps it: of those with the least radius, the one
// with the least radius answered for the item in its box, the first of equals; none, and the
// parent keeps the item, where no radius is a number.
std::optional<int32_t> keeperof(const owner& o, const std::vector<kq_reference_octreenode>& nodes,
                                const std::vector<int32_t>& holders, int32_t index)
{
    std::vector<int32_t> least = leastof(holders, [&](int32_t c) { return nodes[static_cast<size_t>(c)].radius; });
    if (least.size() > 1)
        least = leastof(least, [&](int32_t c) { return o.find(regionof(nodes[static_cast<size_t>(c)]), index).radius; });
    if (least.empty()) return std::nullopt;
    return least.front();
}

// Removes, one at a time, the first node that has neither children nor items, renumbering the
// child links of every node.
void removeemptynodes(std::vector<kq_reference_octreenode>& nodes)
{
    for (;;) {
        const auto empty = std::find_if(nodes.begin(), nodes.end(),
                                        [](const auto& node) { return node.children.empty() && node.items.empty(); });
        if (empty == nodes.end()) return;
        const auto removed = static_cast<int32_t>(empty - nodes.begin());
        nodes.erase(empty);
        for (kq_reference_octreenode& node : nodes) {
            std::erase(node.children, removed);
            for (int32_t& child : node.children)
                if (child > removed) --child;
        }
    }
}

class builder {
public:
    builder(const owner& asked, kq_reference_octree& tree) : o(asked), nodes(tree.nodes) {}

    // The root takes every item of the box; its half-size shrinks to the largest extent answered.
    void fillroot(const region& start)
    {
        kq_reference_octreenode root;
        const float startradius = lengthof(start.half);
        vec largest{};
        for (int32_t from = 0;;) {
            const answer a = o.find(start, from);
            if (a.item == nullptr) break;
            root.items.push_back({a.index, a.item});
            from = a.index + 1;
            root.radius = std::max(root.radius, std::min(a.radius, startradius));
            for (int axis = 0; axis < 3; ++axis) largest[axis] = std::max(largest[axis], a.extent[axis]);
        }
        for (int axis = 0; axis < 3; ++axis) {
            root.centre[axis] = start.centre[axis];
            root.half[axis] = std::min(start.half[axis], largest[axis]);
        }
        nodes.push_back(root);
    }

    void split(int32_t parent)
    {
        const std::vector<int32_t> children = addchildren(parent);
        if (children.empty()) return;
        distribute(parent, children);
        for (const int32_t c : children) fit(o, node(c));
        removeduplicates(parent, children);
        for (const int32_t c : children) fit(o, node(c));
        handdown(parent, children);
        removeemptynodes(nodes);
    }

private:
    kq_reference_octreenode& node(int32_t at) { return nodes[static_cast<size_t>(at)]; }

    // A child for each candidate in which the owner finds any item.
    std::vector<int32_t> addchildren(int32_t parent)
    {
        std::vector<int32_t> children;
        for (const region& candidate : candidatesof(regionof(node(parent)))) {
            if (o.find(candidate, 0).item == nullptr) continue;
            kq_reference_octreenode child;
            child.level = node(parent).level + 1;
            std::copy(candidate.centre.begin(), candidate.centre.end(), child.centre);
            std::copy(candidate.half.begin(), candidate.half.end(), child.half);
            nodes.push_back(child);
            children.push_back(static_cast<int32_t>(nodes.size() - 1));
            node(parent).children.push_back(children.back());
        }
        return children;
    }

    // Each child takes the parent's items found inside it, asked from each item's own index.
    void distribute(int32_t parent, const std::vector<int32_t>& children)
    {
        for (const int32_t c : children)
            for (const kq_reference_octreelink& link : node(parent).items) {
                const answer a = o.find(regionof(node(c)), link.index);
                if (a.item != nullptr && a.index == link.index) node(c).items.push_back({link.index, a.item});
            }
    }

    void removeduplicates(int32_t parent, const std::vector<int32_t>& children)
    {
        for (const kq_reference_octreelink& link : node(parent).items) {
            std::vector<int32_t> holders;
            for (const int32_t c : children)
                if (holds(node(c), link.index)) holders.push_back(c);
            if (holders.size() < 2) continue;
            const std::optional<int32_t> keeper = keeperof(o, nodes, holders, link.index);
            for (const int32_t c : holders)
                if (c != keeper) dropitem(node(c), link.index);
        }
    }

    // A child no smaller than its parent gives its items back; the parent gives up those a smaller
    // child holds.
    void handdown(int32_t parent, const std::vector<int32_t>& children)
    {
        for (const int32_t c : children) {
            const vec shrink{node(parent).half[0] - node(c).half[0], node(parent).half[1] - node(c).half[1],
                             node(parent).half[2] - node(c).half[2]};
            if (lengthof(shrink) <= MARGIN) {
                node(c).items.clear();
                continue;
            }
            for (const kq_reference_octreelink& link : node(c).items) dropitem(node(parent), link.index);
        }
    }

    const owner& o;
    std::vector<kq_reference_octreenode>& nodes;
};

int32_t passesfor(float largest, float depth)
{
    int32_t passes = 0;
    for (; largest >= depth && passes < KQ_OCTREE_MAXLEVEL; ++passes) largest /= 2;
    return passes;
}

void expectsamelinks(const kq_toctreelink* links, int32_t count, const std::vector<kq_reference_octreelink>& plain)
{
    ASSERT_EQ(count, static_cast<int32_t>(plain.size()));
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(links[k].index, plain[k].index) << "link " << k;
        EXPECT_EQ(links[k].pointer, plain[k].item) << "link " << k;
    }
}

}  // namespace

std::optional<kq_reference_octree> kq_reference_octreenew(kq_toctreeitemfunction item, void* user, float posx,
                                                          float posy, float posz, float sizex, float sizey,
                                                          float sizez, float depth)
{
    const float given[] = {posx, posy, posz, sizex, sizey, sizez, depth};
    if (item == nullptr || !std::all_of(std::begin(given), std::end(given), [](float v) { return std::isfinite(v); }))
        return std::nullopt;
    const region start{{posx, posy, posz}, {sizex + MARGIN, sizey + MARGIN, sizez + MARGIN}};
    kq_reference_octree tree;
    tree.nblevel = passesfor(std::max({start.half[0], start.half[1], start.half[2]}), depth > 0.0f ? depth : 1.0f);
    if (tree.nblevel < 2) return std::nullopt;
    const owner o{item, user};
    builder build(o, tree);
    build.fillroot(start);
    for (int32_t level = 0; level < tree.nblevel; ++level)
        for (size_t at = 0; at < tree.nodes.size(); ++at)
            if (tree.nodes[at].level == level) build.split(static_cast<int32_t>(at));
    if (tree.nodes.size() < 2) return std::nullopt;
    tree.excludes = o.excludes();
    return tree;
}

void kq_reference_expectsametree(const kq_toctree* engine, const std::optional<kq_reference_octree>& plain)
{
    ASSERT_EQ(engine == nullptr, !plain.has_value());
    if (engine == nullptr) return;
    ASSERT_EQ(engine->nblevel, plain->nblevel);
    ASSERT_EQ(engine->nbnode, static_cast<int32_t>(plain->nodes.size()));
    expectsamelinks(engine->exclude, engine->nbexclude, plain->excludes);
    for (size_t i = 0; i < plain->nodes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "node " << i);
        const kq_toctreenode& e = engine->node[i];
        const kq_reference_octreenode& p = plain->nodes[i];
        const float enginefloats[] = {e.posx, e.posy, e.posz, e.sizex, e.sizey, e.sizez, e.radius};
        const float plainfloats[] = {p.centre[0], p.centre[1], p.centre[2], p.half[0], p.half[1], p.half[2], p.radius};
        EXPECT_EQ(std::memcmp(enginefloats, plainfloats, sizeof enginefloats), 0);
        EXPECT_EQ(e.level, p.level);
        ASSERT_EQ(e.nbchild, static_cast<int32_t>(p.children.size()));
        for (size_t k = 0; k < p.children.size(); ++k) EXPECT_EQ(e.child[k].index, p.children[k]) << "child " << k;
        expectsamelinks(e.include, e.nbinclude, p.items);
    }
}
