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

// Index cells are twice the welding size wide; cells beyond the range merge into its edge cells.
constexpr int64_t STRIP_CELLRANGE = int64_t{1} << 20;
constexpr uint64_t STRIP_CELLMASK = 2 * STRIP_CELLRANGE - 1;
// A search looks this many welding sizes about a value: past the welding size, so that rounding
// never hides a match, and at most two cells a side.
constexpr double STRIP_REACH = 1.25;

int64_t strip_cellof(double value, float size)
{
    const double cell = std::floor(value / (2.0 * double{size}));
    if (!(cell >= double(-STRIP_CELLRANGE))) return -STRIP_CELLRANGE; // NaN included
    return cell > double(STRIP_CELLRANGE - 1) ? STRIP_CELLRANGE - 1 : static_cast<int64_t>(cell);
}

uint64_t strip_key(int64_t x, int64_t y, int64_t z)
{
    return (uint64_t(x) & STRIP_CELLMASK) << 42 | (uint64_t(y) & STRIP_CELLMASK) << 21 | (uint64_t(z) & STRIP_CELLMASK);
}

uint64_t strip_keyof(const kq_tgeomvertex& vertex, float size)
{
    return strip_key(strip_cellof(vertex.x, size), strip_cellof(vertex.y, size), strip_cellof(vertex.z, size));
}

// The vertex by which each index holds a strip.
enum class stripindex { start, end, lone };

tbuilder::index& strip_indexof(tbuilder& builder, stripindex kind)
{
    return kind == stripindex::start ? builder.starts : kind == stripindex::end ? builder.ends : builder.lone;
}

// Whether the strip still has the vertex the index holds it by in that cell: entries of strips
// that changed or were joined since are dropped when a search comes by.
bool strip_listed(const tbuilder& builder, stripindex kind, int32_t number, uint64_t key)
{
    const std::deque<kq_tgeomvertex>& v = builder.strips[number].vertices;
    const float size = builder.weldingsize;
    if (v.empty()) return false;
    if (kind == stripindex::start) return strip_keyof(v.front(), size) == key;
    if (kind == stripindex::end) return strip_keyof(v.back(), size) == key;
    return v.size() == 3 && (strip_keyof(v[0], size) == key || strip_keyof(v[1], size) == key ||
                             strip_keyof(v[2], size) == key);
}

void strip_index(tbuilder& builder, stripindex kind, const kq_tgeomvertex& vertex, int32_t number)
{
    std::vector<int32_t>& numbers = strip_indexof(builder, kind)[strip_keyof(vertex, builder.weldingsize)];
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
}

// The first strip in list order that fits, among those the index holds near one of the vertices;
// -1 when none does. Under a welding size of 0 nothing matches.
template <class Fits>
int32_t strip_first(tbuilder& builder, stripindex kind, std::initializer_list<const kq_tgeomvertex*> vertices,
                    Fits fits)
{
    int32_t first = -1;
    const float size = builder.weldingsize;
    if (!(size > 0)) return first;
    tbuilder::index& index = strip_indexof(builder, kind);
    const double reach = STRIP_REACH * double{size};
    for (const kq_tgeomvertex* vertex : vertices) {
        const double x = vertex->x, y = vertex->y, z = vertex->z;
        for (int64_t cx = strip_cellof(x - reach, size); cx <= strip_cellof(x + reach, size); ++cx)
            for (int64_t cy = strip_cellof(y - reach, size); cy <= strip_cellof(y + reach, size); ++cy)
                for (int64_t cz = strip_cellof(z - reach, size); cz <= strip_cellof(z + reach, size); ++cz) {
                    const uint64_t key = strip_key(cx, cy, cz);
                    const auto found = index.find(key);
                    if (found == index.end()) continue;
                    std::vector<int32_t>& numbers = found->second;
                    size_t kept = 0;
                    for (int32_t number : numbers) {
                        if (!strip_listed(builder, kind, number, key)) continue;
                        numbers[kept++] = number;
                        if ((first < 0 || number < first) && fits(number)) first = number;
                    }
                    numbers.resize(kept);
                }
    }
    return first;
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
    strip_index(builder, stripindex::start, vertices.front(), number);
    strip_index(builder, stripindex::end, vertices.back(), number);
}

// The turns r of the lone triangle S and q of the new one in which the new one shares S's edge
// S0-S1 the other way round: B on S1 and C on S0. False when there are none.
bool strip_pairing(const tbuilder& builder, const striptriangle& t, int32_t number, int* r, int* q)
{
    const std::deque<kq_tgeomvertex>& s = builder.strips[number].vertices;
    if (s.size() != 3) return false;
    for (*r = 0; *r < 3; ++*r)
        for (*q = 0; *q < 3; ++*q)
            if (strip_match(t.b(*q), s[(*r + 1) % 3], builder.weldingsize) &&
                strip_match(t.c(*q), s[*r], builder.weldingsize))
                return true;
    return false;
}

// A lone triangle that the new one pairs with becomes the strip A, B, C, S2; false when there is
// none.
bool strip_pair(tbuilder& builder, const striptriangle& t, int32_t* changed)
{
    int r = 0, q = 0;
    const int32_t number = strip_first(builder, stripindex::lone, {t.corner[0], t.corner[1], t.corner[2]},
                                       [&](int32_t n) { return strip_pairing(builder, t, n, &r, &q); });
    if (number < 0) return false;
    strip_pairing(builder, t, number, &r, &q);
    std::deque<kq_tgeomvertex>& s = builder.strips[number].vertices;
    const kq_tgeomvertex last = strip_flagged(s[(r + 2) % 3], 1);
    s = {strip_flagged(t.a(q), 0), strip_flagged(t.b(q), 1), strip_flagged(t.c(q), 1), last};
    strip_indexends(builder, number);
    *changed = number;
    return true;
}

// The turn q of the new triangle that continues the strip ending P, L with the turn of its next
// place: B on P and A on L after an even count of triangles less one, A on P and B on L otherwise.
// The last strip in the list is never extended.
bool strip_extension(const tbuilder& builder, const striptriangle& t, int32_t number, int* q)
{
    const std::deque<kq_tgeomvertex>& s = builder.strips[number].vertices;
    if (number == builder.last || s.empty()) return false;
    const float size = builder.weldingsize;
    const kq_tgeomvertex& p = s[s.size() - 2];
    const kq_tgeomvertex& l = s.back();
    const bool even = (s.size() - 3) % 2 == 0;
    for (*q = 0; *q < 3; ++*q)
        if (even ? strip_match(t.b(*q), p, size) && strip_match(t.a(*q), l, size)
                 : strip_match(t.a(*q), p, size) && strip_match(t.b(*q), l, size))
            return true;
    return false;
}

bool strip_extend(tbuilder& builder, const striptriangle& t, int32_t* changed)
{
    int q = 0;
    const int32_t number = strip_first(builder, stripindex::end, {t.corner[0], t.corner[1], t.corner[2]},
                                       [&](int32_t n) { return strip_extension(builder, t, n, &q); });
    if (number < 0) return false;
    strip_extension(builder, t, number, &q);
    std::deque<kq_tgeomvertex>& s = builder.strips[number].vertices;
    s.push_back(strip_flagged(t.c(q), 1));
    strip_index(builder, stripindex::end, s.back(), number);
    *changed = number;
    return true;
}

int32_t strip_new(tbuilder& builder, const striptriangle& t)
{
    const auto number = static_cast<int32_t>(builder.strips.size());
    builder.strips.emplace_back().vertices = {strip_flagged(t.a(0), 0), strip_flagged(t.b(0), 1),
                                              strip_flagged(t.c(0), 1)};
    builder.last = number;
    strip_indexends(builder, number);
    for (const kq_tgeomvertex* corner : t.corner) strip_index(builder, stripindex::lone, *corner, number);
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
    strip_index(builder, stripindex::start, second.front(), t);
    while (builder.last >= 0 && builder.strips[builder.last].vertices.empty()) --builder.last;
}

// Joins strips while one ends where another starts, taking the first pair in list order each time.
void strip_join(tbuilder& builder, int32_t changed)
{
    for (;;) {
        const std::deque<kq_tgeomvertex>& m = builder.strips[changed].vertices;
        const int32_t before = strip_first(builder, stripindex::end, {&m[1]},
                                           [&](int32_t s) { return strip_meets(builder, s, changed); });
        int32_t after = -1;
        if (before < 0 || before > changed)
            after = strip_first(builder, stripindex::start, {&m[m.size() - 2]},
                                [&](int32_t t) { return strip_meets(builder, changed, t); });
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
