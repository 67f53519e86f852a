// The octree build written anew from its rules, step by step in plain containers: every question
// asked through the owner's find mode (each candidate asked from the first item on, each child's
// items found one question per item of its parent), and empty nodes removed one at a time with
// the links renumbered. It shares no code with the engine's build; tests compare the two.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/kq_octree.h"

struct kq_reference_octreelink {
    int32_t index;
    void* item;
};

struct kq_reference_octreenode {
    int32_t level = 0;
    float centre[3] = {};
    float half[3] = {};
    float radius = 0.0f;
    std::vector<int32_t> children;  // positions in the node list
    std::vector<kq_reference_octreelink> items;
};

struct kq_reference_octree {
    int32_t nblevel = 0;
    std::vector<kq_reference_octreenode> nodes;
    std::vector<kq_reference_octreelink> excludes;
};

// The tree kq_octree_new builds from the same owner and box, or none where it builds none.
std::optional<kq_reference_octree> kq_reference_octreenew(kq_toctreeitemfunction item, void* user, float posx,
                                                          float posy, float posz, float sizex, float sizey,
                                                          float sizez, float depth);

// Expects the engine's tree to hold what the reference holds: levels, nodes with their floats bit
// for bit, child links by position, item and exclude links with their items.
void kq_reference_expectsametree(const kq_toctree* engine, const std::optional<kq_reference_octree>& plain);
