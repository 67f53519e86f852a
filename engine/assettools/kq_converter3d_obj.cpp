// Wavefront OBJ text: positions, texture coordinates, polygons, groups and material names read
// into a staging record (options, materials and lights may come from an AXA file beside it), and
// any scene written back as OBJ text for other tools.
//
// OBJ (x, y, z) is the engine's (x, -z, y); OBJ texture coordinates count in pictures with v up,
// the engine's in 256ths of the picture with v down.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/assettools/kq_converter3d.h"
#include "engine/assettools/kq_converter3d_internal.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_importer3d_internal.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_line.h"

namespace {

constexpr char obj_genericgroup[] = "generic";
constexpr char obj_genericmaterial[] = "genericmaterial";
// A 511-character line holds at most this many corners ("f 1 2 ...").
constexpr int obj_maxcorner = KQ_STR_BUFFERSIZE / 2;

struct obj_point {
    float x, y, z;
};

struct obj_coord {
    float u, v;
};

// The slashes of a corner are read as this character: the field reader takes "//" for a comment,
// and the line reader leaves no carriage return in a line.
constexpr char obj_cornerseparator = '\r';

// One corner of an "f" line, 0-based; coord is -1 while the file has no texture coordinates.
struct obj_corner {
    int32_t point, coord;
};

// The material a name was found to stand for, by the name's exact text: a file may name one of a
// few materials before every face, and the record's look-up ignores case (hashing and comparing
// the name again each time). A name's material never changes once found: only a "usemtl" inserts
// materials, and none moves. Names of up to 31 characters are kept, one a slot, the last found
// taking the slot.
struct obj_knownmaterial {
    char name[32];
    int material; // -1: the slot is empty
};
constexpr int obj_knownslots = 1024;

// One file being read. Faces go to the record as they are read: a group's object is made at the
// group's first face, and each material name of the file is inserted once, at its first "usemtl".
// The material a "usemtl" names is looked up once for the faces after it (only a "usemtl" inserts
// materials), and the render name every face shares once for the file.
struct obj_reader {
    kq_timporter3d* importer;
    bool ownmaterials; // false when the record came from the AXA file, whose materials stay alone
    kq_txarray* point;
    kq_txarray* coord;
    int material;      // the record's material of the last "usemtl", -1 for none
    std::vector<obj_knownmaterial> known; // obj_knownslots, by a hash of the name
    char* render;      // the faces' render name, the record's shared copy
    char group[KQ_STR_BUFFERSIZE];
    bool groupmade;
    std::vector<int> grouptriangles; // counted first, by run of lines from one "g" line to the next
    size_t groupline;                // the run being read
    bool failed;                     // a triangle could not be staged: reading stops, the file fails
    char field[KQ_STR_BUFFERSIZE];

    const char* text(const char* line, int n)
    {
        kq_zad_getfield(field, line, n);
        return field;
    }
    float real(const char* line, int n) { return kq_str_dectofloat(text(line, n)); }
};

template <typename T>
T* obj_append(kq_txarray* array)
{
    return static_cast<T*>(kq_xarray_insertcellenddebug(array, __FILE__, __LINE__));
}

// An index of the file (1 first, -1 the last read so far) in a list of count > 0 elements, clamped.
int obj_index(int n, int count)
{
    int64_t index = n > 0 ? int64_t{n} - 1 : n < 0 ? int64_t{n} + count : 0;
    return static_cast<int>(std::clamp<int64_t>(index, 0, count - 1));
}

// The text of a corner up to the next slash as a number (0 when empty); at moves past the slash.
int obj_cornervalue(const char*& at)
{
    // Most corners are a few plain digits: up to nine of them are read in place, as the decimal
    // reader reads them (they cannot wrap); any other text takes that reader.
    int plain = 0;
    const char* end = at;
    for (; end - at < 9 && *end >= '0' && *end <= '9'; end++) plain = plain * 10 + (*end - '0');
    if (end != at && (*end == 0 || *end == obj_cornerseparator)) {
        at = *end ? end + 1 : end;
        return plain;
    }
    char digits[KQ_STR_BUFFERSIZE];
    int n = 0;
    for (; *at && *at != obj_cornerseparator; at++) digits[n++] = *at;
    digits[n] = 0;
    if (*at == obj_cornerseparator) at++;
    return kq_str_dectoint(digits);
}

// "vertex/coordinate/normal": the normal is not read.
obj_corner obj_readcorner(const obj_reader& r, const char* text)
{
    const int point = obj_cornervalue(text);
    const int coord = obj_cornervalue(text);
    const int nbcoord = kq_xarray_getnbcell(r.coord);
    return {obj_index(point, kq_xarray_getnbcell(r.point)), nbcoord > 0 ? obj_index(coord, nbcoord) : -1};
}

// One fan triangle, staged as three new vertices at engine positions and one channel.
void obj_stagetriangle(obj_reader& r, const obj_corner* corners)
{
    // The corners' indexes are clamped to the arrays, which are contiguous (geometric).
    const auto* points = static_cast<const obj_point*>(kq_xarray_getptrcell(r.point));
    const auto* coords = static_cast<const obj_coord*>(kq_xarray_getptrcell(r.coord));
    float position[9];
    float map[6] = {};
    for (int c = 0; c < 3; c++) {
        const obj_point& p = points[corners[c].point];
        position[c * 3] = p.x;
        position[c * 3 + 1] = -p.z;
        position[c * 3 + 2] = p.y;
        if (corners[c].coord < 0) continue;
        const obj_coord& t = coords[corners[c].coord];
        map[c * 2] = 256.0f * t.u;
        map[c * 2 + 1] = 256.0f * (1.0f - t.v);
    }
    if (!importer3d_inserttriangle(r.importer, position, r.material, r.render, map)) r.failed = true;
}

// The n - 2 triangles of the fan of a face of n corners; nothing below three corners.
void obj_stageface(obj_reader& r, const obj_corner* corners, int n)
{
    if (n < 3) return;
    if (!r.groupmade) {
        importer3d_endtriangles(r.importer);
        kq_importer3d_objinsert(r.importer, r.group, 0.0f, 0.0f, 0.0f);
        if (r.groupline < r.grouptriangles.size())
            importer3d_reservetriangles(r.importer, r.grouptriangles[r.groupline]);
        r.groupmade = true;
    }
    for (int k = 0; k + 3 <= n && !r.failed; k++) {
        const obj_corner fan[3] = {corners[0], corners[k + 1], corners[k + 2]};
        obj_stagetriangle(r, fan);
    }
}

void obj_cornerseparators(char* line)
{
    for (char* c = line; *c; c++)
        if (*c == '/') *c = obj_cornerseparator;
}

// An "f" line: its corners make a fan; nothing before the first "v".
void obj_readface(obj_reader& r, char* line)
{
    if (kq_xarray_getnbcell(r.point) == 0) return;
    obj_cornerseparators(line);
    obj_corner corners[obj_maxcorner];
    int n = 0;
    while (n < obj_maxcorner && kq_zad_getfield(r.field, line, n + 1) >= 0) {
        corners[n] = obj_readcorner(r, r.field);
        n++;
    }
    obj_stageface(r, corners, n);
}

// The slot of a name in the reader's known materials; null for a name too long to keep.
obj_knownmaterial* obj_knownslot(obj_reader& r, const char* name, size_t& size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (size = 0; name[size] && size < sizeof(obj_knownmaterial::name); size++)
        hash = (hash ^ static_cast<uint8_t>(name[size])) * 16777619u;
    if (size >= sizeof(obj_knownmaterial::name)) return nullptr;
    if (r.known.empty()) r.known.assign(obj_knownslots, obj_knownmaterial{{}, -1});
    return &r.known[hash % obj_knownslots];
}

// A record of the reader's own holds the materials it inserted alone: a name it does not find there
// is new.
void obj_usematerial(obj_reader& r, const char* name)
{
    size_t size = 0;
    obj_knownmaterial* slot = obj_knownslot(r, name, size);
    if (slot && slot->material >= 0 && std::memcmp(slot->name, name, size + 1) == 0) {
        r.material = slot->material;
        return;
    }
    r.material = importer3d_findmaterial(r.importer, name);
    if (r.material < 0 && r.ownmaterials) {
        kq_importer3d_materialinsert(r.importer, name);
        r.material = importer3d_findmaterial(r.importer, name);
    }
    if (!slot || r.material < 0) return;
    std::memcpy(slot->name, name, size + 1);
    slot->material = r.material;
}

// Blanks separate an OBJ line's values: each blank that follows no comma becomes one, so that
// the field reader sees a list.
void obj_separate(char* line)
{
    for (int i = 1; line[i]; i++)
        if (line[i] == ' ' && line[i - 1] != ',') line[i] = ',';
}

// ---- Plain lines ----
//
// Most lines of a file are "v", "vt" and "f" lines of numbers and single blanks (in some files a
// "usemtl" line of one name before every face). Those are cut into their words in one pass, which
// gives the fields the field reader would give one by one (rescanning the line for each); a line
// with any character that reader treats apart (quotes, commas, comments, parentheses) or a blank at
// its start takes the general path.

enum obj_keyword { OBJ_OTHER, OBJ_POINT, OBJ_COORD, OBJ_FACE, OBJ_MATERIAL };

// The keyword of a word, ignoring case as the field reader's comparisons do (ASCII letters only).
obj_keyword obj_keywordof(const char* word)
{
    const auto same = [word](const char* keyword) {
        size_t i = 0;
        for (; keyword[i]; i++)
            if ((word[i] >= 'A' && word[i] <= 'Z' ? word[i] + 32 : word[i]) != keyword[i]) return false;
        return word[i] == 0;
    };
    if (same("v")) return OBJ_POINT;
    if (same("vt")) return OBJ_COORD;
    if (same("f")) return OBJ_FACE;
    if (same("usemtl")) return OBJ_MATERIAL;
    return OBJ_OTHER;
}

bool obj_isplain(char c, bool corners)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '+' || c == '_' || c == ' ' || (corners && c == '/');
}

// The words after the keyword, cut in place (at most max); false when the line is not plain.
bool obj_plainwords(char* rest, bool corners, char** words, int max, int& count)
{
    for (const char* c = rest; *c; c++)
        if (!obj_isplain(*c, corners)) return false;
    if (corners) obj_cornerseparators(rest);
    count = 0;
    for (char* c = rest; *c && count < max;) {
        if (*c == ' ') {
            *c++ = 0;
            continue;
        }
        words[count++] = c;
        while (*c && *c != ' ') c++;
    }
    return true;
}

// A plain "usemtl" line: after the keyword one blank and one word of plain characters, the name.
bool obj_readplainmaterial(obj_reader& r, const char* rest)
{
    if (rest[0] != ' ' || !rest[1]) return false;
    for (const char* c = rest + 1; *c; c++)
        if (*c == ' ' || !obj_isplain(*c, false)) return false;
    obj_usematerial(r, rest + 1);
    return true;
}

// Reads a plain "v", "vt", "f" or "usemtl" line; false (the line untouched) for any other.
bool obj_readplain(obj_reader& r, char* line)
{
    if (line[0] == ' ') return false;
    char* rest = line;
    while (*rest && *rest != ' ') rest++;
    if (rest - line > 6) return false;
    const char end = *rest;
    *rest = 0;
    const obj_keyword keyword = obj_keywordof(line);
    *rest = end;
    if (keyword == OBJ_OTHER) return false;
    if (keyword == OBJ_MATERIAL) return obj_readplainmaterial(r, rest);
    if (keyword == OBJ_FACE && kq_xarray_getnbcell(r.point) == 0) return true;
    char* words[obj_maxcorner];
    int count = 0;
    if (!obj_plainwords(rest, keyword == OBJ_FACE, words, obj_maxcorner, count)) return false;
    const auto real = [&](int n) { return n < count ? kq_str_dectofloat(words[n]) : kq_str_dectofloat(""); };
    if (keyword == OBJ_POINT) {
        *obj_append<obj_point>(r.point) = {real(0), real(1), real(2)};
    } else if (keyword == OBJ_COORD) {
        *obj_append<obj_coord>(r.coord) = {real(0), real(1)};
    } else {
        obj_corner corners[obj_maxcorner];
        for (int n = 0; n < count; n++) corners[n] = obj_readcorner(r, words[n]);
        obj_stageface(r, corners, count);
    }
    return true;
}

bool obj_readline(void* user, char* line)
{
    auto& r = *static_cast<obj_reader*>(user);
    if (obj_readplain(r, line)) return !r.failed;
    obj_separate(line);
    char keyword[KQ_STR_BUFFERSIZE];
    kq_zad_getfield(keyword, line, 0);
    if (kq_str_cmpcase(keyword, "v") == 0) {
        *obj_append<obj_point>(r.point) = {r.real(line, 1), r.real(line, 2), r.real(line, 3)};
    } else if (kq_str_cmpcase(keyword, "vt") == 0) {
        *obj_append<obj_coord>(r.coord) = {r.real(line, 1), r.real(line, 2)};
    } else if (kq_str_cmpcase(keyword, "f") == 0) {
        obj_readface(r, line);
    } else if (kq_str_cmpcase(keyword, "g") == 0) {
        kq_str_copy(r.group, r.text(line, 1));
        r.groupmade = false;
        r.groupline++;
    } else if (kq_str_cmpcase(keyword, "usemtl") == 0) {
        obj_usematerial(r, r.text(line, 1));
    }
    return !r.failed;
}

// ---- Counting ----
//
// A first look at the whole text counts the "f" lines after the first "v" line, by run of lines
// between "g" lines, so that each group's object gets room for a triangle a line at once instead
// of growing its arrays triangle by triangle (most files are of triangles; counting the corners
// too cost more than it spared). The count only sizes: room left over is given back when the group
// ends, and triangles beyond it are staged one by one.

bool obj_isblank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void obj_counttriangles(void* user, const uint8_t* data, int size)
{
    auto& r = *static_cast<obj_reader*>(user);
    const char* at = reinterpret_cast<const char*>(data);
    const char* const end = at + size;
    bool points = false;
    int64_t run = 0;
    while (at < end) {
        const auto* found = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        const char* eol = found ? found : end;
        const bool keyword = eol - at >= 1 && (eol - at == 1 || obj_isblank(at[1]));
        const char letter = keyword ? static_cast<char>(at[0] | 0x20) : 0;
        if (letter == 'v') points = true;
        if (letter == 'f' && points) run++;
        if (letter == 'g') {
            r.grouptriangles.push_back(static_cast<int>(std::min<int64_t>(run, INT32_MAX)));
            run = 0;
        }
        at = eol + 1;
    }
    r.grouptriangles.push_back(static_cast<int>(std::min<int64_t>(run, INT32_MAX)));
}

// The record of the AXA file named like the OBJ file with ".axa" appended; null when none.
kq_timporter3d* obj_axarecord(const char* path)
{
    char axa[KQ_STR_BUFFERSIZE];
    kq_str_copy(axa, path);
    kq_str_append(axa, ".axa");
    // A path too long to take the extension must not find a shorter name.
    if (kq_str_getsize(axa) != kq_str_getsize(path) + 4) return nullptr;
    return kq_converter3d_preimportaxa(axa);
}

// A record of its own for an OBJ file without an AXA file, named after the OBJ file.
kq_timporter3d* obj_newrecord(const char* path)
{
    kq_timporter3d* importer = kq_importer3d_new();
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(name, path);
    kq_importer3d_scenesetname(importer, name, path);
    // OBJ text carries no light: with the engine's default black ambient the baking would leave
    // every face black, unseen in the editor's filled view. Without a light of its own the model
    // is lit white, showing the colours it was given.
    if (importer->ambientred == 0 && importer->ambientgreen == 0 && importer->ambientblue == 0)
        kq_importer3d_scenesetambientlight(importer, 255, 255, 255);
    return importer;
}

// ---- Writing ----

void obj_writepoints(converter3d_text& out, kq_tobj3d* object)
{
    float px = 0, py = 0, pz = 0;
    kq_obj3d_getpos(object, &px, &py, &pz);
    for (int p = 0; p < kq_obj3d_getnbpoint(object); p++) {
        float x = 0, y = 0, z = 0;
        kq_obj3d_getpointsrc3d(object, p, &x, &y, &z);
        out.put("v ").real(x + px).put(' ').real(z + pz).put(' ').real(-(y + py)).end();
    }
}

void obj_writecoords(converter3d_text& out, kq_tobj3d* object)
{
    for (int f = 0; f < kq_obj3d_getnbface(object); f++)
        for (int c = 0; c < kq_obj3d_getnbpointface(object, f); c++) {
            float u = 0, v = 0;
            kq_obj3d_getpointfacecoordmap(object, f, 0, c, &u, &v);
            out.put("vt ").real(u / 256.0f).put(' ').real(1.0f - v / 256.0f).end();
        }
}

// Numbers of the file's "v" and "vt" lines before the object's own, and the material last named.
struct obj_written {
    int points = 0;
    int corners = 0;
    bool named = false;
    int material = 0;
};

void obj_writefaces(converter3d_text& out, kq_tscn3d* scene, kq_tobj3d* object, obj_written& written)
{
    out.put("g ").put(kq_obj3d_getname(object)).end();
    for (int f = 0; f < kq_obj3d_getnbface(object); f++) {
        const int material = kq_obj3d_getfacematerial(object, f, 0);
        if (!written.named || material != written.material) {
            out.put("usemtl ").put(converter3d_picturename(scene, material)).end();
            written.named = true;
            written.material = material;
        }
        const int n = kq_obj3d_getnbpointface(object, f);
        for (int k = 0; k + 3 <= n; k++) {
            out.put("f");
            for (int c : {0, k + 1, k + 2}) {
                out.put(' ').integer(kq_obj3d_getpointfaceindex(object, f, c) + written.points + 1);
                out.put('/').integer(written.corners + c + 1);
            }
            out.end();
        }
        written.corners += n;
    }
    written.points += kq_obj3d_getnbpoint(object);
}

void obj_write(converter3d_text& out, kq_tscn3d* scene)
{
    out.put("# Wavefront OBJ text written by kq_converter3d").end();
    out.put("# from a scene of the engine").end();
    const char* engine = kq_kestrune_getname();
    out.put('#').put(engine ? engine : "").end();
    out.end();
    for (int m = 0; m < kq_scn3d_getnbmaterial3d(scene); m++)
        out.put("mtllib ").put(converter3d_picturename(scene, m)).put(".mtl").end();
    const int nbobject = kq_scn3d_getnbobj3d(scene);
    for (int o = 0; o < nbobject; o++) {
        out.end();
        obj_writepoints(out, kq_scn3d_getindexedobj3d(scene, o));
    }
    for (int o = 0; o < nbobject; o++) {
        out.end();
        obj_writecoords(out, kq_scn3d_getindexedobj3d(scene, o));
    }
    obj_written written;
    for (int o = 0; o < nbobject; o++) {
        out.end();
        obj_writefaces(out, scene, kq_scn3d_getindexedobj3d(scene, o), written);
    }
}

} // namespace

kq_timporter3d* converter3d_preimportobj(const char* path)
{
    if (kq_file_getsize(path) <= 0) return nullptr;
    obj_reader reader{};
    reader.importer = obj_axarecord(path);
    reader.ownmaterials = reader.importer == nullptr;
    if (reader.ownmaterials) reader.importer = obj_newrecord(path);
    reader.point = kq_xarray_newgeometricarraydebug(sizeof(obj_point), __FILE__, __LINE__);
    reader.coord = kq_xarray_newgeometricarraydebug(sizeof(obj_coord), __FILE__, __LINE__);
    kq_str_copy(reader.group, obj_genericgroup);
    char render[KQ_STR_BUFFERSIZE];
    importer3d_rendername(render, "gm", nullptr);
    reader.render = importer3d_sharedrender(reader.importer, render);
    obj_usematerial(reader, obj_genericmaterial);
    const bool read = converter3d_readlines(path, obj_readline, &reader, obj_counttriangles);
    importer3d_endtriangles(reader.importer);
    kq_xarray_freedebug(reader.point, __FILE__, __LINE__);
    kq_xarray_freedebug(reader.coord, __FILE__, __LINE__);
    if (read && !reader.failed) return reader.importer;
    kq_importer3d_free(reader.importer);
    return nullptr;
}

kq_tscn3d* kq_converter3d_importobj(const char* path)
{
    kq_timporter3d* importer = converter3d_preimportobj(path);
    if (!importer) return nullptr;
    kq_tscn3d* scene = kq_importer3d_convert(importer);
    kq_importer3d_free(importer);
    return scene;
}

int kq_converter3d_exportobj(kq_tscn3d* scene, const char* path) { return converter3d_save(scene, path, obj_write); }
