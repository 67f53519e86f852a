// The strip builder: a face list's triangles turned into triangle strips. Two vertices match when
// each of their position, colour and texture components differs by less than the welding size.
//
// Each search takes the first strip in list order that fits, as a scan from the list's start
// would, but only looks at the strips an index holds near the vertices it matches. Before a
// triangle comes in no two strips can be joined, so only the strip the triangle changed, and
// after a join the joined strip, can meet another one.
#include <algorithm>
#include <cmath>

#include "engine/scene/kq_geom_internal.h"

namespace {

using tbuilder = kq_tgeomstripbuilder;

bool strip_match(const kq_tgeomvertex& p, const kq_tgeomvertex& q, float size)
{
    return std::fabs(p.x - q.x) < size && std::fabs(p.y - q.y) < size && std::fabs(p.z - q.z) < size &&
           std::fabs(p.r - q.r) < size && std::fabs(p.g - q.g) < size && std::fabs(p.b - q.b) < size &&
           std::fabs(p.u - q.u) < size && std::fabs(p.v - q.v) < size;
}

// Index cells are twice the welding size wide, so that matching positions lie in the same cell or
// a neighbouring one on each axis whatever the rounding; cells beyond the range merge into its
// edge cells.
constexpr int64_t STRIP_CELLRANGE = int64_t{1} << 20;
constexpr uint64_t STRIP_CELLMASK = 2 * STRIP_CELLRANGE - 1;

struct stripcell {
    int64_t x, y, z;
};

int64_t strip_cellof(float value, float size)
{
    const double cell = std::floor(double{value} / (2.0 * double{size}));
    if (!(cell >= double(-STRIP_CELLRANGE))) return -STRIP_CELLRANGE; // NaN included
    return cell > double(STRIP_CELLRANGE - 1) ? STRIP_CELLRANGE - 1 : static_cast<int64_t>(cell);
}

stripcell strip_cell(const kq_tgeomvertex& vertex, float size)
{
    return {strip_cellof(vertex.x, size), strip_cellof(vertex.y, size), strip_cellof(vertex.z, size)};
}

uint64_t strip_key(const stripcell& cell)
{
    return (uint64_t(cell.x) & STRIP_CELLMASK) << 42 | (uint64_t(cell.y) & STRIP_CELLMASK) << 21 |
           (uint64_t(cell.z) & STRIP_CELLMASK);
}

void strip_index(const tbuilder& builder, tbuilder::index& index, const kq_tgeomvertex& vertex, int32_t number)
{
    index[strip_key(strip_cell(vertex, builder.weldingsize))].push_back(number);
}

bool strip_inrange(int64_t cell) { return cell >= -STRIP_CELLRANGE && cell < STRIP_CELLRANGE; }

// The numbers the index holds in the cells about each vertex, ascending and each once. They are
// candidates only: a strip keeps its old entries when it changes.
std::vector<int32_t> strip_near(const tbuilder& builder, const tbuilder::index& index,
                                std::initializer_list<const kq_tgeomvertex*> vertices)
{
    std::vector<int32_t> numbers;
    // Nothing matches under a welding size of 0.
    if (!(builder.weldingsize > 0)) return numbers;
    for (const kq_tgeomvertex* vertex : vertices) {
        const stripcell at = strip_cell(*vertex, builder.weldingsize);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const stripcell cell{at.x + dx, at.y + dy, at.z + dz};
                    if (!strip_inrange(cell.x) || !strip_inrange(cell.y) || !strip_inrange(cell.z)) continue;
                    const auto found = index.find(strip_key(cell));
                    if (found != index.end()) numbers.insert(numbers.end(), found->second.begin(), found->second.end());
                }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// The triangle turned q times: (A, B, C) once turned is (B, C, A).
struct striptriangle {
    const kq_tgeomvertex* corner[3];
    const kq_tgeomvertex& a(int q) const { return *corner[q % 3]; }
    const kq_tgeomvertex& b(int q) const { return *corner[(q + 1) % 3]; }
    const kq_tgeomvertex& c(int q) const { return *corner[(q + 2) % 3]; }
};

kq_tgeomvertex strip_flagged(const kq_tgeomvertex& vertex, int32_t flag)
{
    kq_tgeomvertex flagged = vertex;
    flagged.flag = flag;
    return flagged;
}

void strip_indexends(tbuilder& builder, int32_t number)
{
    const std::deque<kq_tgeomvertex>& vertices = builder.strips[number].vertices;
    strip_index(builder, builder.starts, vertices.front(), number);
    strip_index(builder, builder.ends, vertices.back(), number);
}

// A lone triangle (S0, S1, S2) whose edge S0-S1 the new triangle shares the other way round
// becomes the strip A, B, C, S2; false when there is none. Both triangles may be turned.
bool strip_pair(tbuilder& builder, const striptriangle& t, int32_t* changed)
{
    const float size = builder.weldingsize;
    for (int32_t number : strip_near(builder, builder.lone, {t.corner[0], t.corner[1], t.corner[2]})) {
        std::deque<kq_tgeomvertex>& s = builder.strips[number].vertices;
        if (s.size() != 3) continue;
        for (int r = 0; r < 3; ++r) {
            for (int q = 0; q < 3; ++q) {
                if (!strip_match(t.b(q), s[(r + 1) % 3], size) || !strip_match(t.c(q), s[r], size)) continue;
                const kq_tgeomvertex last = strip_flagged(s[(r + 2) % 3], 1);
                s = {strip_flagged(t.a(q), 0), strip_flagged(t.b(q), 1), strip_flagged(t.c(q), 1), last};
                strip_indexends(builder, number);
                *changed = number;
                return true;
            }
        }
    }
    return false;
}

// A strip ending P, L takes the triangle's third corner when the triangle continues it with the
// turn of its next place: B on P and A on L after an even count of triangles less one, A on P and
// B on L otherwise. The last strip in the list is never extended.
bool strip_extend(tbuilder& builder, const striptriangle& t, int32_t* changed)
{
    const float size = builder.weldingsize;
    for (int32_t number : strip_near(builder, builder.ends, {t.corner[0], t.corner[1], t.corner[2]})) {
        std::deque<kq_tgeomvertex>& s = builder.strips[number].vertices;
        if (number == builder.last || s.empty()) continue;
        const kq_tgeomvertex& p = s[s.size() - 2];
        const kq_tgeomvertex& l = s.back();
        const bool even = (s.size() - 3) % 2 == 0;
        for (int q = 0; q < 3; ++q) {
            const bool fits = even ? strip_match(t.b(q), p, size) && strip_match(t.a(q), l, size)
                                   : strip_match(t.a(q), p, size) && strip_match(t.b(q), l, size);
            if (!fits) continue;
            s.push_back(strip_flagged(t.c(q), 1));
            strip_index(builder, builder.ends, s.back(), number);
            *changed = number;
            return true;
        }
    }
    return false;
}

int32_t strip_new(tbuilder& builder, const striptriangle& t)
{
    const auto number = static_cast<int32_t>(builder.strips.size());
    builder.strips.push_back({{strip_flagged(t.a(0), 0), strip_flagged(t.b(0), 1), strip_flagged(t.c(0), 1)}});
    builder.last = number;
    strip_indexends(builder, number);
    for (const kq_tgeomvertex* corner : t.corner) strip_index(builder, builder.lone, *corner, number);
    return number;
}

// Whether s's last two vertices lie on t's first two and s has an even count of triangles less
// one: joined the other way, t's triangles would change their turn and be culled as back faces.
bool strip_meets(const tbuilder& builder, int32_t s, int32_t t)
{
    const std::deque<kq_tgeomvertex>& first = builder.strips[s].vertices;
    const std::deque<kq_tgeomvertex>& second = builder.strips[t].vertices;
    if (s == t || first.empty() || second.empty() || (first.size() - 2) % 2 != 0) return false;
    return strip_match(first[first.size() - 2], second[0], builder.weldingsize) &&
           strip_match(first.back(), second[1], builder.weldingsize);
}

// s followed by t from its third vertex on, in t's place; t keeps its records of the two vertices
// they share.
void strip_merge(tbuilder& builder, int32_t s, int32_t t)
{
    std::deque<kq_tgeomvertex>& first = builder.strips[s].vertices;
    std::deque<kq_tgeomvertex>& second = builder.strips[t].vertices;
    second.front().flag = 1;
    if (first.size() >= second.size()) {
        first.resize(first.size() - 2);
        first.insert(first.end(), second.begin(), second.end());
        second = std::move(first);
    } else {
        second.insert(second.begin(), first.begin(), first.end() - 2);
    }
    first.clear();
    strip_index(builder, builder.starts, second.front(), t);
    while (builder.last >= 0 && builder.strips[builder.last].vertices.empty()) --builder.last;
}

// Joins strips while one ends where another starts, taking the first pair in list order each time.
void strip_join(tbuilder& builder, int32_t changed)
{
    for (;;) {
        const std::deque<kq_tgeomvertex>& m = builder.strips[changed].vertices;
        int32_t before = -1, after = -1;
        for (int32_t s : strip_near(builder, builder.ends, {&m[1]}))
            if (strip_meets(builder, s, changed)) {
                before = s;
                break;
            }
        if (before < 0 || before > changed)
            for (int32_t t : strip_near(builder, builder.starts, {&m[m.size() - 2]}))
                if (strip_meets(builder, changed, t)) {
                    after = t;
                    break;
                }
        if (after >= 0) {
            strip_merge(builder, changed, after);
            changed = after;
        } else if (before >= 0) {
            strip_merge(builder, before, changed);
        } else {
            return;
        }
    }
}

} // namespace

void kq_geom_stripbuilderstart(kq_tgeomstripbuilder* builder, float weldingsize)
{
    builder->weldingsize = weldingsize;
    builder->strips.clear();
    builder->last = -1;
    builder->starts.clear();
    builder->ends.clear();
    builder->lone.clear();
}

void kq_geom_stripbuilderadd(kq_tgeomstripbuilder* builder, const kq_tgeomvertex& a, const kq_tgeomvertex& b,
                             const kq_tgeomvertex& c)
{
    const striptriangle triangle{{&a, &b, &c}};
    int32_t changed = -1;
    if (!strip_pair(*builder, triangle, &changed) && !strip_extend(*builder, triangle, &changed))
        changed = strip_new(*builder, triangle);
    strip_join(*builder, changed);
}

void kq_geom_stripbuilderflush(kq_tgeomstripbuilder* builder, std::vector<kq_tgeomvertex>* triangles,
                               std::vector<kq_tgeomvertex>* strips, bool movelone)
{
    for (const kq_tgeomstripbuilder::strip& strip : builder->strips) {
        std::vector<kq_tgeomvertex>* list = movelone && strip.vertices.size() == 3 ? triangles : strips;
        list->insert(list->end(), strip.vertices.begin(), strip.vertices.end());
    }
    kq_geom_stripbuilderstart(builder, builder->weldingsize);
}
