// The strip builder: a face list's triangles turned into triangle strips. Two vertices match when
// each of their position, colour and texture components differs by less than the welding size.
//
// Each search takes the first strip in list order that fits, as a scan from the list's start
// would, but only looks at the strips an index holds by a class that matches the vertices it
// matches. Before a triangle comes in no two strips can be joined, so only the strip the triangle
// changed, and after a join the joined strip, can meet another one.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "engine/scene/kq_geom_internal.h"

namespace {

using tbuilder = kq_tgeomstripbuilder;

// The eight components a match compares, in the vertex's order.
static_assert(offsetof(kq_tgeomvertex, v) == offsetof(kq_tgeomvertex, x) + 7 * sizeof(float),
              "the compared components follow one another");
void strip_values(const kq_tgeomvertex& vertex, float* value) { std::memcpy(value, &vertex.x, 8 * sizeof(float)); }

bool strip_matchvalues(const float* p, const float* q, float size)
{
    for (int k = 0; k < 8; ++k)
        if (!(std::fabs(p[k] - q[k]) < size)) return false;
    return true;
}

bool strip_match(const kq_tgeomvertex& p, const kq_tgeomvertex& q, float size)
{
    float a[8], b[8];
    strip_values(p, a);
    strip_values(q, b);
    return strip_matchvalues(a, b, size);
}

bool strip_matchcorners(const tbuilder& builder, int32_t i, int32_t j)
{
    return strip_match(builder.corners[i], builder.corners[j], builder.weldingsize);
}

// ---- Classes of alike corners --------------------------------------------------------------------

// A search for matching classes looks this many welding sizes about a value: past the welding
// size, so that rounding never hides a match.
constexpr double STRIP_REACH = 1.25;
// Cells are four welding sizes wide, so that the values a search reaches lie in at most two cells
// a side (in one only for most positions); values beyond the range, and not-a-numbers, fall into
// its edge cells.
constexpr double STRIP_CELLSIZE = 4.0;
constexpr double STRIP_CELLLIMIT = 4611686018427387904.0; // 2^62
// Past this many classes looked at for one new class, the searches scan the strip list instead.
constexpr int STRIP_CROWD = 512;
constexpr size_t STRIP_MINCELLS = 64;

// The floor of the value in cells, without the library's rounding call: inside the limits the
// truncation is exact and only needs lowering below zero.
int64_t strip_cellof(double value, float size)
{
    const double cell = value / (STRIP_CELLSIZE * double{size});
    if (!(cell >= -STRIP_CELLLIMIT)) return static_cast<int64_t>(-STRIP_CELLLIMIT); // NaN included
    if (cell >= STRIP_CELLLIMIT) return static_cast<int64_t>(STRIP_CELLLIMIT);
    const auto truncated = static_cast<int64_t>(cell);
    return truncated - (cell < static_cast<double>(truncated) ? 1 : 0);
}

// Spreads every bit of the word over the low bits a table's mask keeps.
uint64_t strip_mix(uint64_t h)
{
    h = (h ^ h >> 33) * 0xFF51AFD7ED558CCDu;
    h = (h ^ h >> 33) * 0xC4CEB9FE1A85EC53u;
    return h ^ h >> 33;
}

// The three cell numbers weighed by odd constants and summed, the sum multiplied once more and its
// high half folded onto the low bits a table's mask keeps: cells are looked up five times for
// each new class, and their numbers are small neighbours whose low bits the weights spread.
uint64_t strip_hash(int64_t x, int64_t y, int64_t z)
{
    const uint64_t h = (uint64_t(x) * 0x9E3779B97F4A7C15u + uint64_t(y) * 0xC2B2AE3D27D4EB4Fu +
                        uint64_t(z) * 0x165667B19E3779F9u) *
                       0xFF51AFD7ED558CCDu;
    return h ^ h >> 32;
}

// Tables for as many cells and classes as the last list had, so that they seldom grow.
void strip_resettables(tbuilder& builder)
{
    builder.cells.assign(std::max(STRIP_MINCELLS, std::bit_ceil(2 * size_t(builder.usedcells))), {0, 0, 0, -1});
    builder.usedcells = 0;
    builder.alike.assign(std::max(STRIP_MINCELLS, std::bit_ceil(2 * builder.classes.size())), {-1, 0});
}

// The slot of the cell: its own, or the empty one where it would go.
tbuilder::cell& strip_slot(tbuilder& builder, int64_t x, int64_t y, int64_t z)
{
    const size_t mask = builder.cells.size() - 1;
    for (size_t i = strip_hash(x, y, z) & mask;; i = (i + 1) & mask) {
        tbuilder::cell& cell = builder.cells[i];
        if (cell.head < 0 || (cell.x == x && cell.y == y && cell.z == z)) return cell;
    }
}

void strip_growcells(tbuilder& builder)
{
    if (2 * (size_t(builder.usedcells) + 1) <= builder.cells.size()) return;
    std::vector<tbuilder::cell> old;
    old.swap(builder.cells);
    builder.cells.assign(2 * old.size(), {0, 0, 0, -1});
    for (const tbuilder::cell& cell : old)
        if (cell.head >= 0) strip_slot(builder, cell.x, cell.y, cell.z) = cell;
}

// The hash of the eight components, bit for bit.
uint32_t strip_valuehash(const float* value)
{
    uint64_t word[4];
    std::memcpy(word, value, sizeof word);
    const uint64_t h = strip_mix(word[0] ^ strip_mix(word[1] ^ strip_mix(word[2] ^ strip_mix(word[3]))));
    return uint32_t(h);
}

// The slot of the class alike the values: its own, or the empty one where it would go. The slots
// keep their class's hash, so that a probe reads a class only when the hashes agree.
tbuilder::alikeslot& strip_alikeslot(tbuilder& builder, const float* value, uint32_t hash)
{
    const size_t mask = builder.alike.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        tbuilder::alikeslot& slot = builder.alike[i];
        if (slot.number < 0) return slot;
        if (slot.hash == hash &&
            std::memcmp(builder.classes[slot.number].value, value, sizeof tbuilder::vertexclass::value) == 0)
            return slot;
    }
}

void strip_growalike(tbuilder& builder)
{
    if (2 * (builder.classes.size() + 1) <= builder.alike.size()) return;
    std::vector<tbuilder::alikeslot> old;
    old.swap(builder.alike);
    builder.alike.assign(2 * old.size(), {-1, 0});
    for (const tbuilder::alikeslot& slot : old)
        if (slot.number >= 0) strip_alikeslot(builder, builder.classes[slot.number].value, slot.hash) = slot;
}

void strip_link(std::vector<tbuilder::entry>& entries, int32_t* head, int32_t value)
{
    entries.push_back({value, *head});
    *head = static_cast<int32_t>(entries.size() - 1);
}

// Whether the class lies within the welding size of the values on the three axes of position:
// the compact record is read first, the class's other five components only when it does.
bool strip_nearplace(const tbuilder::placed& place, const float* value, float size)
{
    return std::fabs(place.x - value[0]) < size && std::fabs(place.y - value[1]) < size &&
           std::fabs(place.z - value[2]) < size;
}

// Links the new class with every class about its position that it matches, and files it in its
// cell, one of those searched; false when more classes than a crowd lie there.
bool strip_linknear(tbuilder& builder, int32_t number)
{
    const float size = builder.weldingsize;
    const double reach = STRIP_REACH * double{size};
    const float* value = builder.classes[number].value;
    int64_t low[3], high[3], own[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = strip_cellof(value[axis] - reach, size);
        high[axis] = std::min(strip_cellof(value[axis] + reach, size), low[axis] + 1);
        own[axis] = std::clamp(strip_cellof(value[axis], size), low[axis], high[axis]);
    }
    // Grown first, so that the slot found for the class's own cell stays its slot.
    strip_growcells(builder);
    tbuilder::cell* home = nullptr;
    int seen = 0;
    for (int64_t x = low[0]; x <= high[0]; ++x)
        for (int64_t y = low[1]; y <= high[1]; ++y)
            for (int64_t z = low[2]; z <= high[2]; ++z) {
                tbuilder::cell& cell = strip_slot(builder, x, y, z);
                if (x == own[0] && y == own[1] && z == own[2]) home = &cell;
                for (int32_t other = cell.head; other >= 0; other = builder.places[other].nextincell) {
                    if (++seen > STRIP_CROWD) return false;
                    if (!strip_nearplace(builder.places[other], value, size) ||
                        !strip_matchvalues(builder.classes[other].value, value, size))
                        continue;
                    strip_link(builder.nearlinks, &builder.classes[number].near, other);
                    strip_link(builder.nearlinks, &builder.classes[other].near, number);
                }
            }
    if (home->head < 0) {
        *home = {own[0], own[1], own[2], -1};
        ++builder.usedcells;
    }
    builder.places[number].nextincell = home->head;
    home->head = number;
    return true;
}

// Neighbouring triangles of a mesh share corners: a corner is first compared with this many corners
// just before it, in the cache, before its hash is looked up in a table that has long left it.
constexpr int32_t STRIP_RECENT = 6;

// The class of a corner among the recent ones bit for bit alike, -1 when none is.
int32_t strip_recentclass(const tbuilder& builder, int32_t corner)
{
    const float* value = &builder.corners[corner].x;
    for (int32_t other = corner - 1; other >= 0 && other >= corner - STRIP_RECENT; --other)
        if (std::memcmp(&builder.corners[other].x, value, 8 * sizeof(float)) == 0) return builder.classof[other];
    return -1;
}

// Files the corner under its class, made when no corner before was alike; false when the classes
// crowd.
bool strip_classify(tbuilder& builder, int32_t corner)
{
    if (const int32_t recent = strip_recentclass(builder, corner); recent >= 0) {
        builder.classof.push_back(recent);
        return true;
    }
    float value[8];
    strip_values(builder.corners[corner], value);
    const uint32_t hash = strip_valuehash(value);
    strip_growalike(builder);
    tbuilder::alikeslot& slot = strip_alikeslot(builder, value, hash);
    if (slot.number >= 0) {
        builder.classof.push_back(slot.number);
        return true;
    }
    const auto number = static_cast<int32_t>(builder.classes.size());
    slot = {number, hash};
    tbuilder::vertexclass& made = builder.classes.emplace_back();
    std::memcpy(made.value, value, sizeof value);
    made.starts = made.ends = made.lone = made.near = -1;
    builder.places.push_back({value[0], value[1], value[2], -1});
    builder.classof.push_back(number);
    return strip_linknear(builder, number);
}

// ---- Indexes -------------------------------------------------------------------------------------

// The vertex by which each index holds a strip.
enum class stripindex { start, end, lone };

int32_t& strip_head(tbuilder::vertexclass& vertexclass, stripindex kind)
{
    return kind == stripindex::start ? vertexclass.starts : kind == stripindex::end ? vertexclass.ends : vertexclass.lone;
}

void strip_index(tbuilder& builder, stripindex kind, int32_t corner, int32_t number)
{
    if (!builder.matching || builder.crowded) return;
    strip_link(builder.entries, &strip_head(builder.classes[builder.classof[corner]], kind), number);
}

// Whether the strip still has the vertex the index holds it by in that class: entries of strips
// that changed or were joined since are dropped when a search comes by.
bool strip_listed(const tbuilder& builder, stripindex kind, int32_t number, int32_t vertexclass)
{
    if (size_t(number) >= builder.strips.size()) return false;
    const tbuilder::strip& s = builder.strips[number];
    const std::vector<int32_t>& classof = builder.classof;
    if (s.size == 0) return false;
    if (kind == stripindex::start) return classof[s.first] == vertexclass;
    if (kind == stripindex::end) return classof[s.last] == vertexclass;
    return s.size == 3 &&
           (classof[s.first] == vertexclass || classof[s.second] == vertexclass || classof[s.last] == vertexclass);
}

// Offers fits the strips the index holds by the class, keeping in first the lowest that fits.
template <class Fits>
void strip_visit(tbuilder& builder, stripindex kind, int32_t vertexclass, int32_t* first, Fits& fits)
{
    int32_t* at = &strip_head(builder.classes[vertexclass], kind);
    while (*at >= 0) {
        tbuilder::entry& entry = builder.entries[*at];
        if (!strip_listed(builder, kind, entry.value, vertexclass)) {
            *at = entry.next;
            continue;
        }
        if ((*first < 0 || entry.value < *first) && fits(entry.value)) *first = entry.value;
        at = &entry.next;
    }
}

// The first strip in list order that fits, among those the index holds by a class matching one of
// the corners; -1 when none does.
template <class Fits>
int32_t strip_first(tbuilder& builder, stripindex kind, std::initializer_list<int32_t> corners, Fits fits)
{
    int32_t first = -1;
    if (!builder.matching) return first;
    if (builder.crowded) {
        for (int32_t number = 0; number < static_cast<int32_t>(builder.strips.size()); ++number)
            if (fits(number)) return number;
        return first;
    }
    for (int32_t corner : corners) {
        const int32_t vertexclass = builder.classof[corner];
        strip_visit(builder, kind, vertexclass, &first, fits);
        for (int32_t at = builder.classes[vertexclass].near; at >= 0; at = builder.nearlinks[at].next)
            strip_visit(builder, kind, builder.nearlinks[at].value, &first, fits);
    }
    return first;
}

// ---- Strips --------------------------------------------------------------------------------------

// The triangle's corners turned q times: (A, B, C) once turned is (B, C, A).
struct striptriangle {
    int32_t corner[3];
    int32_t a(int q) const { return corner[q % 3]; }
    int32_t b(int q) const { return corner[(q + 1) % 3]; }
    int32_t c(int q) const { return corner[(q + 2) % 3]; }
};

int32_t strip_newlink(tbuilder& builder, int32_t corner)
{
    builder.links.push_back({corner, -1});
    return static_cast<int32_t>(builder.links.size() - 1);
}

// The strip a, b, c in a chain of its own.
tbuilder::strip strip_three(tbuilder& builder, int32_t a, int32_t b, int32_t c)
{
    const int32_t la = strip_newlink(builder, a), lb = strip_newlink(builder, b), lc = strip_newlink(builder, c);
    builder.links[la].next = lb;
    builder.links[lb].next = lc;
    return {3, a, b, b, c, la, la, lb, lc};
}

// Appends the corner to the strip's chain.
void strip_append(tbuilder& builder, tbuilder::strip& s, int32_t corner)
{
    const int32_t added = strip_newlink(builder, corner);
    builder.links[s.tail].next = added;
    s.cut = s.before;
    s.before = s.tail;
    s.tail = added;
    s.prev = s.last;
    s.last = corner;
    ++s.size;
}

// The turns r of the lone triangle S and q of the new one in which the new one shares S's edge
// S0-S1 the other way round: B on S1 and C on S0. False when there are none.
bool strip_pairing(const tbuilder& builder, const striptriangle& t, int32_t number, int* r, int* q)
{
    const tbuilder::strip& strip = builder.strips[number];
    if (strip.size != 3) return false;
    const int32_t s[3] = {strip.first, strip.second, strip.last};
    for (*r = 0; *r < 3; ++*r)
        for (*q = 0; *q < 3; ++*q)
            if (strip_matchcorners(builder, t.b(*q), s[(*r + 1) % 3]) && strip_matchcorners(builder, t.c(*q), s[*r]))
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
    const tbuilder::strip old = builder.strips[number];
    const int32_t s[3] = {old.first, old.second, old.last};
    tbuilder::strip paired = strip_three(builder, t.a(q), t.b(q), t.c(q));
    strip_append(builder, paired, s[(r + 2) % 3]);
    builder.strips[number] = paired;
    strip_index(builder, stripindex::start, paired.first, number);
    strip_index(builder, stripindex::end, paired.last, number);
    *changed = number;
    return true;
}

// The turn q of the new triangle that continues the strip ending P, L with the turn of its next
// place: B on P and A on L after an even count of triangles less one, A on P and B on L otherwise.
// The last strip in the list is never extended.
bool strip_extension(const tbuilder& builder, const striptriangle& t, int32_t number, int* q)
{
    const tbuilder::strip& s = builder.strips[number];
    if (size_t(number) + 1 == builder.strips.size() || s.size == 0) return false;
    const bool even = (s.size - 3) % 2 == 0;
    for (*q = 0; *q < 3; ++*q)
        if (even ? strip_matchcorners(builder, t.b(*q), s.prev) && strip_matchcorners(builder, t.a(*q), s.last)
                 : strip_matchcorners(builder, t.a(*q), s.prev) && strip_matchcorners(builder, t.b(*q), s.last))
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
    strip_append(builder, builder.strips[number], t.c(q));
    strip_index(builder, stripindex::end, t.c(q), number);
    *changed = number;
    return true;
}

int32_t strip_new(tbuilder& builder, const striptriangle& t)
{
    const auto number = static_cast<int32_t>(builder.strips.size());
    builder.strips.push_back(strip_three(builder, t.corner[0], t.corner[1], t.corner[2]));
    strip_index(builder, stripindex::start, t.corner[0], number);
    strip_index(builder, stripindex::end, t.corner[2], number);
    for (int32_t corner : t.corner) strip_index(builder, stripindex::lone, corner, number);
    return number;
}

// Whether s's last two vertices lie on t's first two and s has an even count of triangles less
// one: joined the other way, t's triangles would change their turn and be culled as back faces.
bool strip_meets(const tbuilder& builder, int32_t s, int32_t t)
{
    const tbuilder::strip& first = builder.strips[s];
    const tbuilder::strip& second = builder.strips[t];
    if (s == t || first.size == 0 || second.size == 0 || (first.size - 2) % 2 != 0) return false;
    return strip_matchcorners(builder, first.prev, second.first) && strip_matchcorners(builder, first.last, second.second);
}

// s followed by t from its third vertex on, in t's place; t keeps its records of the two vertices
// they share. Joined strips at the list's end leave it, so that its last strip is its last place.
void strip_merge(tbuilder& builder, int32_t s, int32_t t)
{
    tbuilder::strip& first = builder.strips[s];
    tbuilder::strip& second = builder.strips[t];
    builder.links[first.cut].next = second.head;
    second.head = first.head;
    second.first = first.first;
    second.second = first.second;
    second.size += first.size - 2;
    first.size = 0;
    strip_index(builder, stripindex::start, second.first, t);
    while (!builder.strips.empty() && builder.strips.back().size == 0) builder.strips.pop_back();
}

// Joins strips while one ends where another starts, taking the first pair in list order each time.
void strip_join(tbuilder& builder, int32_t changed)
{
    for (;;) {
        const tbuilder::strip& m = builder.strips[changed];
        const int32_t second = m.second, prev = m.prev;
        const int32_t before = strip_first(builder, stripindex::end, {second},
                                           [&](int32_t s) { return strip_meets(builder, s, changed); });
        int32_t after = -1;
        if (before < 0 || before > changed)
            after = strip_first(builder, stripindex::start, {prev},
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

// Writes the strip's vertices from out on, the first flagged as a primitive's start.
kq_tgeomvertex* strip_write(const tbuilder& builder, const tbuilder::strip& s, kq_tgeomvertex* out)
{
    int32_t at = s.head;
    for (int32_t k = 0; k < s.size; ++k, at = builder.links[at].next) {
        *out = builder.corners[builder.links[at].corner];
        (out++)->flag = k == 0 ? 0 : 1;
    }
    return out;
}

} // namespace

void kq_geom_stripbuilderstart(kq_tgeomstripbuilder* builder, float weldingsize)
{
    builder->weldingsize = weldingsize;
    // Nothing matches under a welding size of 0; nor under an infinite one, which would weld every
    // finite vertex into one and draw triangles the mesh does not have.
    builder->matching = weldingsize > 0 && weldingsize < std::numeric_limits<float>::infinity();
    builder->crowded = false;
    builder->corners.clear();
    builder->classof.clear();
    builder->strips.clear();
    builder->links.clear();
    strip_resettables(*builder);
    builder->classes.clear();
    builder->places.clear();
    builder->entries.clear();
    builder->nearlinks.clear();
}

void kq_geom_stripbuilderadd(kq_tgeomstripbuilder* builder, const kq_tgeomvertex& a, const kq_tgeomvertex& b,
                             const kq_tgeomvertex& c)
{
    const auto first = static_cast<int32_t>(builder->corners.size());
    builder->corners.insert(builder->corners.end(), {a, b, c});
    for (int32_t k = 0; k < 3 && builder->matching && !builder->crowded; ++k)
        builder->crowded = !strip_classify(*builder, first + k);
    const striptriangle triangle{{first, first + 1, first + 2}};
    int32_t changed = -1;
    if (!strip_pair(*builder, triangle, &changed) && !strip_extend(*builder, triangle, &changed))
        changed = strip_new(*builder, triangle);
    strip_join(*builder, changed);
}

void kq_geom_stripbuilderflush(kq_tgeomstripbuilder* builder, std::vector<kq_tgeomvertex>* triangles,
                               std::vector<kq_tgeomvertex>* strips, bool movelone)
{
    size_t lone = 0, total = 0;
    for (const kq_tgeomstripbuilder::strip& s : builder->strips) {
        total += size_t(s.size);
        lone += s.size == 3 ? 3 : 0;
    }
    if (!movelone) lone = 0;
    size_t triangleat = triangles->size(), stripat = strips->size();
    triangles->resize(triangleat + lone);
    strips->resize(stripat + total - lone);
    kq_tgeomvertex* toward = triangles->data() + triangleat;
    kq_tgeomvertex* stripward = strips->data() + stripat;
    for (const kq_tgeomstripbuilder::strip& s : builder->strips) {
        if (movelone && s.size == 3)
            toward = strip_write(*builder, s, toward);
        else
            stripward = strip_write(*builder, s, stripward);
    }
    kq_geom_stripbuilderstart(builder, builder->weldingsize);
}
