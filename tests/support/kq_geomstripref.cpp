/*
 * Builds strips by plain search. Each triangle is paired with a lone one, else appended to a
 * strip's tail, else starts a strip; then strips whose ends meet are joined until none do. The
 * output runs the strips together, and flag 0 on a strip's first vertex, 1 on its others, is what
 * separates them.
 */
#include "tests/support/kq_geomstripref.h"

#include <cmath>
#include <cstddef>

namespace {

using stripvector = std::vector<std::vector<kq_tgeomvertex>>;

struct plainbuilder {
    float size;
    stripvector strips; // a joined strip leaves its place empty

    bool match(const kq_tgeomvertex& p, const kq_tgeomvertex& q) const
    {
        // The bound is strict, so with size 0 even identical vertices do not match; flag is not
        // compared.
        return std::fabs(p.x - q.x) < size && std::fabs(p.y - q.y) < size && std::fabs(p.z - q.z) < size &&
               std::fabs(p.r - q.r) < size && std::fabs(p.g - q.g) < size && std::fabs(p.b - q.b) < size &&
               std::fabs(p.u - q.u) < size && std::fabs(p.v - q.v) < size;
    }

    // The last strip in the list that is not empty.
    size_t last() const
    {
        size_t n = strips.size();
        while (n > 0 && strips[n - 1].empty()) --n;
        // With no strip left this wraps to the largest size_t, which equals no index in extend().
        return n - 1;
    }

    static kq_tgeomvertex flagged(kq_tgeomvertex vertex, int32_t flag)
    {
        vertex.flag = flag;
        return vertex;
    }

    bool pair(const kq_tgeomvertex* t)
    {
        for (std::vector<kq_tgeomvertex>& s : strips) {
            if (s.size() != 3) continue;
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 3; ++q) {
                    const kq_tgeomvertex &a = t[q], &b = t[(q + 1) % 3], &c = t[(q + 2) % 3];
                    // Neighbours wound alike run their shared edge in opposite directions; with r
                    // = 0, b lies on s[1], c on s[0], and the strip becomes a, b, c, s[2].
                    if (!match(b, s[(r + 1) % 3]) || !match(c, s[r])) continue;
                    s = {flagged(a, 0), flagged(b, 1), flagged(c, 1), flagged(s[(r + 2) % 3], 1)};
                    return true;
                }
        }
        return false;
    }

    bool extend(const kq_tgeomvertex* t)
    {
        const size_t end = last();
        for (size_t n = 0; n < strips.size(); ++n) {
            std::vector<kq_tgeomvertex>& s = strips[n];
            if (n == end || s.empty()) continue;
            const kq_tgeomvertex &p = s[s.size() - 2], &l = s.back();
            for (int q = 0; q < 3; ++q) {
                const kq_tgeomvertex &a = t[q], &b = t[(q + 1) % 3], &c = t[(q + 2) % 3];
                // Winding alternates along a strip: after v0..v3 the next triangle starts v2, v3,
                // but after v0..v4 it starts v4, v3.
                const bool fits = (s.size() - 3) % 2 == 0 ? match(b, p) && match(a, l) : match(a, p) && match(b, l);
                if (!fits) continue;
                s.push_back(flagged(c, 1));
                return true;
            }
        }
        return false;
    }

    bool meets(size_t s, size_t t) const
    {
        const std::vector<kq_tgeomvertex>&first = strips[s], &second = strips[t];
        // The first strip must hold an even number of triangles, or the second's winding would
        // flip once joined.
        if (s == t || first.empty() || second.empty() || (first.size() - 2) % 2 != 0) return false;
        return match(first[first.size() - 2], second[0]) && match(first.back(), second[1]);
    }

    // One pass over every pair in list order; false when no pair meets.
    bool joinfirst()
    {
        for (size_t s = 0; s < strips.size(); ++s)
            for (size_t t = 0; t < strips.size(); ++t) {
                if (!meets(s, t)) continue;
                std::vector<kq_tgeomvertex>&first = strips[s], &second = strips[t];
                // This vertex no longer starts a strip. Joining 4 and 3 vertices drops the shared
                // two and leaves 5, so 2 + 1 triangles stay 3.
                second[0].flag = 1;
                second.insert(second.begin(), first.begin(), first.end() - 2);
                first.clear();
                return true;
            }
        return false;
    }

    void add(const kq_tgeomvertex* t)
    {
        if (!pair(t) && !extend(t)) strips.push_back({flagged(t[0], 0), flagged(t[1], 1), flagged(t[2], 1)});
        while (joinfirst()) {
        }
    }
};

} // namespace

kq_reference_geomstrips kq_reference_geomstripify(const std::vector<kq_tgeomvertex>& corners, float weldingsize,
                                                  bool movelone)
{
    plainbuilder builder{weldingsize, {}};
    // One or two corners left over at the end are ignored.
    for (size_t k = 0; k + 2 < corners.size(); k += 3) builder.add(&corners[k]);
    kq_reference_geomstrips out;
    for (const std::vector<kq_tgeomvertex>& s : builder.strips) {
        std::vector<kq_tgeomvertex>& list = movelone && s.size() == 3 ? out.triangles : out.strips;
        list.insert(list.end(), s.begin(), s.end());
    }
    return out;
}
