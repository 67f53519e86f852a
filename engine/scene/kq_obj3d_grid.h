// Points in cubic cells a little wider than a distance, for the mesh tools that look for points
// (or face centres, or corners) near one another: everything within the distance of a point lies
// in the 27 cells round it, whatever the rounding of a single-precision distance test, so asking
// those cells and then testing exactly finds what a scan over every point finds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/scene/kq_obj3d.h"

inline bool obj3d_finitepoint(const kq_tobj3dpoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

struct obj3d_pointgrid {
    struct cell {
        int32_t x, y, z;
        bool operator==(const cell&) const = default;
    };
    static uint64_t hashof(const cell& c)
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(c.x)) * 0x9E3779B97F4A7C15ull ^
               static_cast<uint64_t>(static_cast<uint32_t>(c.y)) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(static_cast<uint32_t>(c.z)) * 0x27D4EB2F165667C5ull;
    }

    double cellsize = 1.0;

    // Empties the grid for points within `distance` of one another. The cells are wider by a margin
    // that covers the rounding of a float test of squared distances (a few units in the last place)
    // and of the division below.
    void reset(double distance, size_t expected = 0)
    {
        cellsize = distance * (1.0 + 1.0e-5);
        added.clear();
        added.reserve(expected);
        grouped = false;
    }
    // Far cells are brought to the last cell within 2^30 of the origin on each axis: they share it,
    // which only costs time, while the quotient stays exact enough to keep neighbours adjacent.
    int32_t cellof(float value) const
    {
        constexpr double limit = 1073741824.0;
        return static_cast<int32_t>(std::floor(std::clamp(static_cast<double>(value) / cellsize, -limit, limit)));
    }
    cell cellat(const kq_tobj3dpoint& p) const { return {cellof(p.x), cellof(p.y), cellof(p.z)}; }

    // Points that are no numbers are left out: no distance test passes with them.
    void add(const kq_tobj3dpoint& p, int32_t id)
    {
        if (obj3d_finitepoint(p)) added.push_back({cellat(p), id});
        grouped = false;
    }
    // Calls visit(id) for every point in the 27 cells round p, in the order each cell got them;
    // nothing for a point that is no number.
    template <class Visit>
    void visitnear(const kq_tobj3dpoint& p, Visit visit) const
    {
        if (!obj3d_finitepoint(p)) return;
        group();
        const cell c = cellat(p);
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dz = -1; dz <= 1; ++dz) {
                    const slot* found = find(cell{c.x + dx, c.y + dy, c.z + dz});
                    if (found == nullptr) continue;
                    for (int32_t k = found->begin; k < found->end; ++k) visit(ids[static_cast<size_t>(k)]);
                }
    }

private:
    struct entry {
        cell at;
        int32_t id;
    };
    // An open-addressed table of the cells in use, each naming its run of `ids`.
    struct slot {
        cell at;
        int32_t begin = -1, end = 0;
    };
    std::vector<entry> added;
    // Grouped on the first question after an addition: the ids cell by cell, each cell's in the
    // order added.
    mutable std::vector<slot> slots;
    mutable std::vector<int32_t> ids;
    mutable bool grouped = false;

    size_t home(const cell& c) const { return static_cast<size_t>(hashof(c) >> 20) & (slots.size() - 1); }
    const slot* find(const cell& c) const
    {
        for (size_t i = home(c);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].begin < 0) return nullptr;
            if (slots[i].at == c) return &slots[i];
        }
    }
    void group() const
    {
        if (grouped) return;
        grouped = true;
        size_t size = 16;
        while (size < 2 * added.size()) size *= 2;
        slots.assign(size, slot{});
        std::vector<int32_t> slotof(added.size());
        for (size_t e = 0; e < added.size(); ++e) {
            size_t i = home(added[e].at);
            while (slots[i].begin >= 0 && !(slots[i].at == added[e].at)) i = (i + 1) & (size - 1);
            if (slots[i].begin < 0) slots[i] = {added[e].at, 0, 0};
            ++slots[i].end;
            slotof[e] = static_cast<int32_t>(i);
        }
        int32_t start = 0;
        for (slot& s : slots)
            if (s.begin >= 0) s.begin = start, start += s.end, s.end = s.begin;
        ids.resize(added.size());
        for (size_t e = 0; e < added.size(); ++e) ids[static_cast<size_t>(slots[static_cast<size_t>(slotof[e])].end++)] = added[e].id;
    }
};
