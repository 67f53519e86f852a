// Scenes in files: the "SCEN" chunk as written now and every older layout the reader still
// accepts, the checks a read scene passes before it is handed over, and whole-file load and save
// (".scn" scenes and ".anm" animations).
#include <cstdio>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

constexpr int SCN3D_OLDESTVERSION = 4096;
constexpr int SCN3D_NBPACKMETHOD = 6;
constexpr int SCN3D_DEFAULTPACK = 2;
constexpr int SCN3D_NAMESIZE = 512;
constexpr uint8_t SCN3D_UNKNOWNRENDER = 12;
constexpr int SCN3D_FACEBYTES = 52;
constexpr int SCN3D_POINTFACEBYTES = 44;
constexpr int SCN3D_VECTORBYTES = 12;
// The marks a frame's display leaves on an object (edges its sphere crosses, seen, drawn): they
// hold until the next frame and are not stored, so that a view leaves no trace in a saved file.
constexpr uint32_t SCN3D_FRAMEFLAGS =
    KQ_OBJ3D_CROSSX | KQ_OBJ3D_CROSSY | KQ_OBJ3D_CROSSZ | KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN;
constexpr int SCN3D_KEYBYTES = 28;
constexpr int SCN3D_NBPMAT = 5;
constexpr int SCN3D_NBPROGRESS = 8;
// Channels an old face layout carries at most.
constexpr int SCN3D_OLDNBCHANNEL = 2;

// Versions where the layout or a rule changes.
enum : int {
    SCN3D_V_FLAGS4176 = 4176,         // below: object flags lose 0x04 and 0x80
    SCN3D_V_CHILDLISTS = 4177,        // below: child lists are repaired from the parents
    SCN3D_V_TABLEB = 4615,            // below: render modes through table A
    SCN3D_V_COLOURS = 4688,           // below: face colours are white
    SCN3D_V_PMATSIX = 4870,           // below: PMAT starts with a value that is skipped
    SCN3D_V_SHORTVECTORS = 4945,      // from here: vectors of 12 bytes
    SCN3D_V_FACE48 = 4948,            // from here: 48-byte faces, 28-byte 16-bit point-faces
    SCN3D_V_FLAG5201 = 5201,          // below: object flag 0x40 becomes 0x80
    SCN3D_V_TABLEC = 5456,            // from here: table C
    SCN3D_V_PMATFULL = 5638,          // below: only the material's animation type is kept
    SCN3D_V_RENDERCURRENT = 5976,     // from here: render modes as they are
    SCN3D_V_POINTFACE44 = 5977,       // from here: 44-byte point-faces
    SCN3D_V_FACE52 = 6146,            // from here: 52-byte faces
    SCN3D_V_PACKEDNAMES = 6227,
    SCN3D_V_SPHERESIZES = 6231,       // below: SPHE holds the radius alone and the scene is checked
    SCN3D_V_LODFLAG = 6233,           // below: object flag 0x200 is cleared
    SCN3D_V_SHORTKEYS = 6246,         // from here: 28-byte keys
};

// Render-mode tables of the old numberings; any other old value becomes SCN3D_UNKNOWNRENDER.
constexpr uint8_t SCN3D_TABLEA[] = {2, 3, 4, 7, 8, 9, 12, 13, 14, 18, 18, 19, 20, 21, 25, 25, 23, 19};
constexpr uint8_t SCN3D_TABLEB[] = {2,  3,  4,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                    16, 18, 19, 20, 21, 22, 23, 25, 19, 19, 21, 22, 23, 20};
constexpr uint8_t SCN3D_TABLEC[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19,
                                    20, 21, 22, 23, 25, 19, 20, 21, 22, 23, 20, 19, 20, 21, 22, 23, 20};

struct scn3dreader {
    int handle;
    int end;
    int version;
    int method;  // of every array of the scene
};

void scn3d_report(const char* kind, const char* tag, const char* where)
{
    char line[KQ_CHUNCKFORM_LINESIZE];
    std::snprintf(line, sizeof line, "kq_scn3d_loadchunck() %s: [%s] not found%s!", kind, tag, where);
    kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR);
}

void scn3d_missing(const char* tag) { scn3d_report("error", tag, ""); }
void scn3d_warnmissing(const char* tag) { scn3d_report("warning", tag, ""); }

// A scene of values no scene has: the file is damaged.
void scn3d_refusedamaged(int handle, const char* what)
{
    kq_winbox_printcolorconsol("kq_scn3d_loadchunck() error: damaged scene refused!", KQ_CHUNCKFORM_ERRORCOLOR);
    kq_file_setdamaged(handle, "%s", what);
}

// At most SCN3D_NBPROGRESS calls per list, spread evenly over it.
struct scn3dprogress {
    const char* text;
    int total;
    int calls = 0;

    void step(int index)
    {
        if (calls < SCN3D_NBPROGRESS && int64_t{SCN3D_NBPROGRESS} * index / total >= calls) {
            kq_sys_launchprogressbar(text);
            ++calls;
        }
    }
};

bool scn3d_haschild(int handle, int end, const char* tag)
{
    if (kq_filechunck_openread(handle, end, tag, 0) < 0) return false;
    kq_filechunck_close(handle);
    return true;
}

// A name packed or plain by the version, cut to size - 1 characters.
void scn3d_readname(const scn3dreader& reader, char* name, int size)
{
    char text[SCN3D_NAMESIZE] = {};
    if (reader.version >= SCN3D_V_PACKEDNAMES)
        kq_filechunck_readpackedstring(reader.handle, text, sizeof text);
    else
        kq_filechunck_readstring(reader.handle, text, sizeof text);
    const size_t length = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(name, text, length);
    name[length] = '\0';
}

bool scn3d_readnamechunk(const scn3dreader& reader, char* name, int size)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "NAME", 0) < 0) return false;
    scn3d_readname(reader, name, size);
    kq_filechunck_close(reader.handle);
    return true;
}

void scn3d_readfloats(int handle, int end, const char* tag, float* const* values, int n)
{
    if (kq_filechunck_openread(handle, end, tag, 0) < 0) return;
    for (int i = 0; i < n; ++i) kq_filechunck_readfloat(handle, values[i]);
    kq_filechunck_close(handle);
}

// ---- Element layouts ---------------------------------------------------------------------------

int scn3d_facebytes(int version)
{
    if (version == SCN3D_OLDESTVERSION) return 44;
    if (version < SCN3D_V_FACE48) return 68;
    return version < SCN3D_V_FACE52 ? 48 : SCN3D_FACEBYTES;
}

int scn3d_pointfacebytes(int version)
{
    if (version == SCN3D_OLDESTVERSION) return 28;
    if (version < SCN3D_V_FACE48) return 44;
    return version < SCN3D_V_POINTFACE44 ? 28 : SCN3D_POINTFACEBYTES;
}

int scn3d_vectorbytes(int version) { return version < SCN3D_V_SHORTVECTORS ? 16 : SCN3D_VECTORBYTES; }
int scn3d_keybytes(int version) { return version < SCN3D_V_SHORTKEYS ? 32 : SCN3D_KEYBYTES; }

uint8_t scn3d_high8(const uint8_t* at) { return static_cast<uint8_t>(kq_le_get32(at) >> 24); }
uint8_t scn3d_bits16(const uint8_t* at) { return static_cast<uint8_t>(kq_le_get32(at) >> 16); }
uint16_t scn3d_high16(const uint8_t* at) { return static_cast<uint16_t>(kq_le_get32(at) >> 16); }

// Reads the fields of faces stored at their offsets: the older layouts differ only in where each
// field sits and how many channels they keep.
struct scn3dfacelayout {
    int nbchannel;       // of render modes, colours and materials
    int channelcount;    // offset of the channel count
    bool channelhigh;    // the channel count is bits 16..23 of a u32 (else the low byte)
    int render;          // offset of the render modes
    bool renderwords;    // one u32 per mode, the mode in its high byte (else one byte each)
    int color;
    int cornercount;
    bool cornerhigh;     // the corner count is the high half of a u32 (else a u16)
    int firstpointface;
    int material;
};

constexpr scn3dfacelayout SCN3D_FACE44 = {SCN3D_OLDNBCHANNEL, 8, true, 12, true, 20, 28, true, 32, 36};
constexpr scn3dfacelayout SCN3D_FACE68 = {KQ_OBJ3D_NBCHANNEL, 8, true, 12, true, 28, 44, true, 48, 52};
constexpr scn3dfacelayout SCN3D_FACE48 = {KQ_OBJ3D_NBCHANNEL, 4, false, 8, false, 12, 6, false, 28, 32};

void scn3d_convertoldface(const scn3dfacelayout& layout, const uint8_t* at, kq_tobj3dface* face)
{
    face->flags = kq_le_get32(at);
    face->nbchannel = layout.channelhigh ? scn3d_bits16(at + layout.channelcount) : at[layout.channelcount];
    face->nbpointface = layout.cornerhigh ? scn3d_high16(at + layout.cornercount) : kq_le_get16(at + layout.cornercount);
    face->effectchannel = 4;
    face->smoothinggroup = 1;
    face->firstpointface = static_cast<int32_t>(kq_le_get32(at + layout.firstpointface));
    for (int c = 0; c < layout.nbchannel; ++c) {
        face->render[c] = layout.renderwords ? scn3d_high8(at + layout.render + 4 * c) : at[layout.render + c];
        std::memcpy(face->color[c], at + layout.color + 4 * c, 4);
        face->material[c] = static_cast<int32_t>(kq_le_get32(at + layout.material + 4 * c));
    }
}

void scn3d_convertface(const uint8_t* at, kq_tobj3dface* face)
{
    face->flags = kq_le_get32(at);
    face->nbpointface = kq_le_get16(at + 4);
    face->nbchannel = at[6];
    face->effectchannel = at[7];
    face->smoothinggroup = kq_le_get16(at + 8);
    std::memcpy(face->render, at + 10, KQ_OBJ3D_NBCHANNEL);
    std::memcpy(face->color, at + 14, sizeof face->color);
    face->firstpointface = static_cast<int32_t>(kq_le_get32(at + 32));
    for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) face->material[c] = static_cast<int32_t>(kq_le_get32(at + 36 + 4 * c));
}

void scn3d_writeface(const kq_tobj3dface& face, uint8_t* at)
{
    std::memset(at, 0, SCN3D_FACEBYTES);
    kq_le_set32(at, face.flags);
    kq_le_set16(at + 4, face.nbpointface);
    at[6] = face.nbchannel;
    at[7] = face.effectchannel;
    kq_le_set16(at + 8, face.smoothinggroup);
    std::memcpy(at + 10, face.render, KQ_OBJ3D_NBCHANNEL);
    std::memcpy(at + 14, face.color, sizeof face.color);
    kq_le_set32(at + 32, static_cast<uint32_t>(face.firstpointface));
    for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) kq_le_set32(at + 36 + 4 * c, static_cast<uint32_t>(face.material[c]));
}

// Old point-faces: two channels of coordinates, 16.16 fixed point in u32 pairs or plain 16-bit
// whole numbers.
struct scn3dpointfacelayout {
    int u;
    int v;
    bool fixed;  // i32 16.16 (else i16 whole numbers)
};

constexpr scn3dpointfacelayout SCN3D_POINTFACE28 = {12, 20, true};
constexpr scn3dpointfacelayout SCN3D_POINTFACE44OLD = {12, 28, true};
constexpr scn3dpointfacelayout SCN3D_POINTFACE16 = {12, 20, false};

float scn3d_oldcoord(const scn3dpointfacelayout& layout, const uint8_t* at, int index)
{
    if (layout.fixed) return static_cast<float>(static_cast<int32_t>(kq_le_get32(at + 4 * index))) / 65536.0f;
    return static_cast<float>(static_cast<int16_t>(kq_le_get16(at + 2 * index)));
}

void scn3d_convertoldpointface(const scn3dpointfacelayout& layout, const uint8_t* at, kq_tobj3dpointface* pf)
{
    pf->point = kq_le_get32(at);
    std::memcpy(pf->color, at + 4, 4);
    for (int c = 0; c < SCN3D_OLDNBCHANNEL; ++c) {
        pf->u[c] = scn3d_oldcoord(layout, at + layout.u, c);
        pf->v[c] = scn3d_oldcoord(layout, at + layout.v, c);
    }
}

void scn3d_convertpointface(const uint8_t* at, kq_tobj3dpointface* pf)
{
    pf->point = kq_le_get32(at);
    std::memcpy(pf->color, at + 4, 4);
    std::memcpy(pf->colordst, at + 8, 4);
    for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
        pf->u[c] = kq_le_getfloat(at + 12 + 4 * c);
        pf->v[c] = kq_le_getfloat(at + 28 + 4 * c);
    }
}

void scn3d_writepointface(const kq_tobj3dpointface& pf, uint8_t* at)
{
    kq_le_set32(at, pf.point);
    std::memcpy(at + 4, pf.color, 4);
    std::memcpy(at + 8, pf.colordst, 4);
    for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
        kq_le_setfloat(at + 12 + 4 * c, pf.u[c]);
        kq_le_setfloat(at + 28 + 4 * c, pf.v[c]);
    }
}

// Both vector layouts start with x, y, z.
void scn3d_convertvector(const uint8_t* at, kq_tobj3dpoint* point)
{
    point->x = kq_le_getfloat(at);
    point->y = kq_le_getfloat(at + 4);
    point->z = kq_le_getfloat(at + 8);
}

void scn3d_writevector(const kq_tobj3dpoint& point, uint8_t* at)
{
    kq_le_setfloat(at, point.x);
    kq_le_setfloat(at + 4, point.y);
    kq_le_setfloat(at + 8, point.z);
}

// Seven floats; the 32-byte layout has an unused one after x, y, z.
void scn3d_convertkey(const uint8_t* at, int cellbytes, kq_teng3dquatern* key)
{
    float* const fields[] = {&key->px, &key->py, &key->pz, &key->qx, &key->qy, &key->qz, &key->qw};
    for (int f = 0; f < 7; ++f) *fields[f] = kq_le_getfloat(at + 4 * (f < 3 || cellbytes == SCN3D_KEYBYTES ? f : f + 1));
}

void scn3d_writekey(const kq_teng3dquatern& key, uint8_t* at)
{
    const float fields[] = {key.px, key.py, key.pz, key.qx, key.qy, key.qz, key.qw};
    for (int f = 0; f < 7; ++f) kq_le_setfloat(at + 4 * f, fields[f]);
}

// ---- Arrays ------------------------------------------------------------------------------------

// Unpacks count cells of cellbytes each from the packedsize bytes at the position into a counted
// array and converts each cell; false when the count cannot come from those bytes or they do not
// unpack.
template <typename Cell, typename Convert>
bool scn3d_readcells(const scn3dreader& reader, int64_t count, int cellbytes, int packedsize, int32_t* nbcell,
                     Cell** cells, Convert convert)
{
    if (count < 0 || count > INT32_MAX || packedsize < 0 ||
        !kq_chunckform_validpacked(reader.handle, static_cast<int>(count), cellbytes, packedsize, reader.method))
        return false;
    if (count == 0) return true;
    const int size = static_cast<int>(count) * cellbytes;
    auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(size), __FILE__, __LINE__));
    const bool unpacked = kq_filechunck_readdata(reader.handle, packedsize, size, bytes, reader.method) == 0;
    if (unpacked) {
        kq_array_createdebug(nbcell, reinterpret_cast<void**>(cells), sizeof(Cell), static_cast<int32_t>(count),
                             __FILE__, __LINE__);
        for (int32_t i = 0; i < *nbcell; ++i) convert(bytes + static_cast<size_t>(i) * cellbytes, &(*cells)[i]);
    }
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return unpacked;
}

enum class scn3dfound { absent, read, damaged };

// An array chunk: its count, then its packed cells.
template <typename Cell, typename Convert>
scn3dfound scn3d_readarray(const scn3dreader& reader, const char* tag, int cellbytes, int32_t* nbcell, Cell** cells,
                           Convert convert)
{
    if (kq_filechunck_openread(reader.handle, reader.end, tag, 0) < 0) return scn3dfound::absent;
    int count = 0;
    const bool read = kq_filechunck_readint(reader.handle, &count) == 4 &&
                      scn3d_readcells(reader, count, cellbytes, kq_filechunck_getremaining(reader.handle), nbcell,
                                      cells, convert);
    kq_filechunck_close(reader.handle);
    return read ? scn3dfound::read : scn3dfound::damaged;
}

template <typename Cell, typename Write>
void scn3d_writecells(int handle, int32_t count, const Cell* cells, int cellbytes, int method, Write write)
{
    if (count <= 0) return;
    const int size = count * cellbytes;
    auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(static_cast<uint32_t>(size), __FILE__, __LINE__));
    for (int32_t i = 0; i < count; ++i) write(cells[i], bytes + static_cast<size_t>(i) * cellbytes);
    kq_filechunck_writedata(handle, size, bytes, method);
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
}

template <typename Cell, typename Write>
void scn3d_writearray(int handle, const char* tag, int32_t count, const Cell* cells, int cellbytes, int method,
                      Write write)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, count);
    scn3d_writecells(handle, count, cells, cellbytes, method, write);
    kq_filechunck_close(handle);
}

// ---- Reading ------------------------------------------------------------------------------------

void scn3d_readmaterialvalues(const scn3dreader& reader, kq_tmaterial3d* material)
{
    int32_t values[SCN3D_NBPMAT + 1] = {};
    const int skipped = reader.version < SCN3D_V_PMATSIX ? 1 : 0;
    for (int i = 0; i < SCN3D_NBPMAT + skipped; ++i) kq_filechunck_readint(reader.handle, &values[i]);
    const int32_t* pmat = values + skipped;
    material->animationtype = pmat[0];
    if (reader.version < SCN3D_V_PMATFULL) return;
    material->flags = static_cast<uint32_t>(pmat[1]);
    kq_material3d_setanimationspeed(material, pmat[2]);
    kq_material3d_setanimationsize(material, pmat[3], pmat[4]);
}

// One material: its picture from the position, then PMAT after it; the position moves past both.
bool scn3d_readmaterial(const scn3dreader& reader, int* position, kq_tmaterial3d* material)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "QLXF", *position) < 0) {
        scn3d_report("error", "QLXF", " in [MATE]");
        return false;
    }
    const int afterpicture = kq_filechunck_close(reader.handle);
    material->bitmap = kq_bitmap_loadchunck(reader.handle, reader.end, *position);
    if (material->bitmap == nullptr) return false;
    *position = afterpicture;
    if (!kq_chunckform_readchild(reader.handle, reader.end, "PMAT", position,
                                 [&] { scn3d_readmaterialvalues(reader, material); }))
        scn3d_report("warning", "PMAT", " in [MATE]");
    return true;
}

bool scn3d_readmaterials(const scn3dreader& reader, kq_tscn3d* scene)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "MATE", 0) < 0) return true;
    int count = 0;
    bool read = kq_filechunck_readint(reader.handle, &count) == 4 &&
                kq_chunckform_validcount(reader.handle, count, KQ_FILECHUNCK_HEADERSIZE);
    if (read) {
        kq_array_createdebug(&scene->nbmaterial, reinterpret_cast<void**>(&scene->material), sizeof(kq_tmaterial3d),
                             count, __FILE__, __LINE__);
        scn3dprogress progress{"Loading material3d...", count};
        int position = 4;
        for (int m = 0; read && m < count; ++m) {
            progress.step(m);
            read = scn3d_readmaterial(reader, &position, &scene->material[m]);
        }
    }
    kq_filechunck_close(reader.handle);
    return read;
}

uint32_t scn3d_convertobjectflags(int version, uint32_t flags)
{
    if (version < SCN3D_V_FLAGS4176) flags &= ~(KQ_OBJ3D_FORCENORMAL | KQ_OBJ3D_SMOOTHLIGHT);
    if (version < SCN3D_V_FLAG5201 && (flags & KQ_OBJ3D_ABSMAP) != 0)
        flags = (flags & ~KQ_OBJ3D_ABSMAP) | KQ_OBJ3D_SMOOTHLIGHT;
    if (version < SCN3D_V_LODFLAG) flags &= ~KQ_OBJ3D_LOD;
    return flags;
}

bool scn3d_readflags(const scn3dreader& reader, kq_tobj3d* object)
{
    int flags = 0;
    if (!kq_chunckform_readint(reader.handle, reader.end, "FLAG", 0, &flags)) return false;
    object->flags = scn3d_convertobjectflags(reader.version, static_cast<uint32_t>(flags));
    return true;
}

// The parent, then the child list; false when the list cannot fit the chunk.
bool scn3d_readobjecthier(const scn3dreader& reader, kq_tobj3d* object)
{
    object->parent = -1;
    if (kq_filechunck_openread(reader.handle, reader.end, "HIER", 0) < 0) {
        scn3d_warnmissing("HIER");
        return true;
    }
    int parent = -1, count = 0;
    kq_filechunck_readint(reader.handle, &parent);
    kq_filechunck_readint(reader.handle, &count);
    object->parent = parent;
    const bool read = kq_chunckform_validcount(reader.handle, count, 4);
    if (read) {
        kq_array_createdebug(&object->nbchild, reinterpret_cast<void**>(&object->child), sizeof(int32_t), count,
                             __FILE__, __LINE__);
        for (int c = 0; c < count; ++c) kq_filechunck_readint(reader.handle, &object->child[c]);
    }
    kq_filechunck_close(reader.handle);
    return read;
}

bool scn3d_readplacement(const scn3dreader& reader, kq_tobj3d* object)
{
    int collision = 0;
    if (!kq_chunckform_readint(reader.handle, reader.end, "COLL", 0, &collision)) scn3d_warnmissing("COLL");
    object->collisionid = static_cast<uint32_t>(collision);
    float zlimit = 0.0f;
    float* const zfield[] = {&zlimit};
    scn3d_readfloats(reader.handle, reader.end, "ZLIM", zfield, 1);
    object->zlimit = kq_float_toint(zlimit);
    const struct {
        const char* tag;
        float* values[4];
        int count;
    } required[] = {
        {"BARI", {&object->posx, &object->posy, &object->posz}, 3},
        {"CENT", {&object->spherex, &object->spherey, &object->spherez}, 3},
        {"SPHE", {&object->sphere, &object->sizex, &object->sizey, &object->sizez},
         reader.version < SCN3D_V_SPHERESIZES ? 1 : 4},
    };
    for (const auto& field : required) {
        if (!scn3d_haschild(reader.handle, reader.end, field.tag)) {
            scn3d_missing(field.tag);
            return false;
        }
        scn3d_readfloats(reader.handle, reader.end, field.tag, field.values, field.count);
    }
    if (reader.version < SCN3D_V_SPHERESIZES) object->sizex = object->sizey = object->sizez = object->sphere;
    return true;
}

bool scn3d_readfaces(const scn3dreader& reader, kq_tobj3d* object)
{
    const int facebytes = scn3d_facebytes(reader.version);
    const scn3dfacelayout& old = facebytes == 44 ? SCN3D_FACE44 : facebytes == 68 ? SCN3D_FACE68 : SCN3D_FACE48;
    const scn3dfound found = scn3d_readarray(reader, "FACE", facebytes, &object->nbface, &object->face,
                                             [&](const uint8_t* at, kq_tobj3dface* face) {
                                                 if (facebytes == SCN3D_FACEBYTES)
                                                     scn3d_convertface(at, face);
                                                 else
                                                     scn3d_convertoldface(old, at, face);
                                             });
    if (found == scn3dfound::absent) scn3d_missing("FACE");
    return found == scn3dfound::read;
}

bool scn3d_readpointfaces(const scn3dreader& reader, kq_tobj3d* object)
{
    const int cellbytes = scn3d_pointfacebytes(reader.version);
    const scn3dpointfacelayout& old = reader.version == SCN3D_OLDESTVERSION ? SCN3D_POINTFACE28
                                      : reader.version < SCN3D_V_FACE48    ? SCN3D_POINTFACE44OLD
                                                                           : SCN3D_POINTFACE16;
    const bool current = reader.version >= SCN3D_V_POINTFACE44;
    const scn3dfound found = scn3d_readarray(reader, "PFCS", cellbytes, &object->nbpointface, &object->pointface,
                                             [&](const uint8_t* at, kq_tobj3dpointface* pf) {
                                                 if (current)
                                                     scn3d_convertpointface(at, pf);
                                                 else
                                                     scn3d_convertoldpointface(old, at, pf);
                                             });
    if (found == scn3dfound::absent) scn3d_missing("PFCS");
    return found == scn3dfound::read;
}

// MRPH holds its frame count and the packed points; MPHN only the packed normals.
bool scn3d_readmorph(const scn3dreader& reader, kq_tobj3d* object)
{
    const int vectorbytes = scn3d_vectorbytes(reader.version);
    if (kq_filechunck_openread(reader.handle, reader.end, "MRPH", 0) < 0) return true;
    int frames = 0;
    bool read = kq_filechunck_readint(reader.handle, &frames) == 4 && frames >= 0;
    object->nbmorph = read ? frames : 0;
    read = read && scn3d_readcells(reader, int64_t{frames} * object->nbpoint, vectorbytes,
                                   kq_filechunck_getremaining(reader.handle), &object->nbmorphpoint,
                                   &object->morphpoint, scn3d_convertvector);
    kq_filechunck_close(reader.handle);
    if (!read || object->nbnormal == 0 || object->nbmorph == 0) return read;
    if (kq_filechunck_openread(reader.handle, reader.end, "MPHN", 0) < 0) return true;
    read = scn3d_readcells(reader, int64_t{frames} * object->nbnormal, vectorbytes,
                           kq_filechunck_getremaining(reader.handle), &object->nbmorphnormal, &object->morphnormal,
                           scn3d_convertvector);
    kq_filechunck_close(reader.handle);
    return read;
}

bool scn3d_readgeometry(const scn3dreader& reader, kq_tobj3d* object)
{
    const int vectorbytes = scn3d_vectorbytes(reader.version);
    const int keybytes = scn3d_keybytes(reader.version);
    return scn3d_readarray(reader, "VERT", vectorbytes, &object->nbpoint, &object->pointsrc, scn3d_convertvector) !=
               scn3dfound::damaged &&
           scn3d_readarray(reader, "NPTS", vectorbytes, &object->nbnormal, &object->normalsrc, scn3d_convertvector) !=
               scn3dfound::damaged &&
           scn3d_readfaces(reader, object) && scn3d_readpointfaces(reader, object) &&
           scn3d_readarray(reader, "QUAT", keybytes, &object->nbquatern, &object->quatern,
                           [&](const uint8_t* at, kq_teng3dquatern* key) { scn3d_convertkey(at, keybytes, key); }) !=
               scn3dfound::damaged &&
           scn3d_readmorph(reader, object);
}

void scn3d_readattachments(const scn3dreader& reader, kq_tobj3d* object)
{
    // Their readers report a missing chunk: an absent one is no fault here.
    if (scn3d_haschild(reader.handle, reader.end, "OTRE")) {
        kq_toctree* octree = kq_octree_loadchunck(reader.handle, reader.end, 0);
        if (octree != nullptr) {
            object->octree = *octree;
            kq_mem_deallocdebug(octree, __FILE__, __LINE__);
        }
    }
    if (scn3d_haschild(reader.handle, reader.end, "FIEL"))
        object->field = kq_field_loadchunck(reader.handle, reader.end, 0);
}

// The content of an open MODL chunk.
bool scn3d_readobjectcontent(const scn3dreader& reader, kq_tobj3d* object)
{
    if (!scn3d_readnamechunk(reader, object->name, KQ_OBJ3D_NAMESIZE)) {
        scn3d_missing("NAME");
        return false;
    }
    if (!scn3d_readflags(reader, object)) {
        scn3d_missing("FLAG");
        return false;
    }
    if (!scn3d_readobjecthier(reader, object) || !scn3d_readplacement(reader, object) ||
        !scn3d_readgeometry(reader, object))
        return false;
    scn3d_readattachments(reader, object);
    return true;
}

bool scn3d_readobjects(const scn3dreader& reader, kq_tscn3d* scene)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "OBJE", 0) < 0) {
        scn3d_warnmissing("OBJE");
        return true;
    }
    int count = 0;
    bool read = kq_filechunck_readint(reader.handle, &count) == 4 &&
                kq_chunckform_validcount(reader.handle, count, KQ_FILECHUNCK_HEADERSIZE);
    if (read) {
        kq_array_createdebug(&scene->nbobj3d, reinterpret_cast<void**>(&scene->obj3d), sizeof(kq_tobj3d), count,
                             __FILE__, __LINE__);
        for (int i = 0; i < count; ++i) scene->obj3d[i].parent = -1;
        scn3dprogress progress{"Loading obj3d...", count};
        int position = 4;
        for (int i = 0; read && i < count; ++i) {
            progress.step(i);
            kq_tobj3d* object = &scene->obj3d[i];
            if (kq_filechunck_openread(reader.handle, reader.end, "MODL", position) < 0) {
                scn3d_report("error", "MODL", " in [OBJE]");
                kq_chunckform_missingentry(reader.handle, "OBJE", i, count);
                read = false;
                break;
            }
            read = scn3d_readobjectcontent(reader, object);
            position = kq_filechunck_close(reader.handle);
        }
    }
    kq_filechunck_close(reader.handle);
    return read;
}

bool scn3d_readroots(const scn3dreader& reader, kq_tscn3d* scene, bool* found)
{
    *found = kq_filechunck_openread(reader.handle, reader.end, "HIER", 0) >= 0;
    if (!*found) {
        scn3d_warnmissing("HIER");
        return true;
    }
    int count = 0;
    const bool read = kq_filechunck_readint(reader.handle, &count) == 4 &&
                      kq_chunckform_validcount(reader.handle, count, 4);
    if (read) {
        kq_array_createdebug(&scene->nbroot, reinterpret_cast<void**>(&scene->root), sizeof(int32_t), count,
                             __FILE__, __LINE__);
        for (int r = 0; r < count; ++r) kq_filechunck_readint(reader.handle, &scene->root[r]);
    }
    kq_filechunck_close(reader.handle);
    return read;
}

void scn3d_readsettings(const scn3dreader& reader, kq_tscn3d* scene)
{
    const struct {
        const char* tag;
        int32_t* value;
    } settings[] = {{"NANI", &scene->nbmaxanim},
                    {"CAMS", &scene->cameraspeed},
                    {"QUTS", &scene->quaternspeed},
                    {"MPHS", &scene->morphspeed}};
    for (const auto& setting : settings) {
        int value = 0;
        if (!kq_chunckform_readint(reader.handle, reader.end, setting.tag, 0, &value)) scn3d_warnmissing(setting.tag);
        *setting.value = value;
    }
}

// ---- Checks of a read scene -----------------------------------------------------------------------

bool scn3d_validindex(int64_t index, int32_t count) { return index >= 0 && index < count; }

// Every corner block inside the corner array, every corner on a point, normals and morph frames
// matching the points; channel counts brought into 1..4.
bool scn3d_validmesh(kq_tobj3d* object)
{
    for (int32_t f = 0; f < object->nbface; ++f) {
        kq_tobj3dface& face = object->face[f];
        if (face.firstpointface < 0 || int64_t{face.firstpointface} + face.nbpointface > object->nbpointface)
            return false;
        if (face.nbchannel == 0) face.nbchannel = 1;
        if (face.nbchannel > KQ_OBJ3D_NBCHANNEL) face.nbchannel = KQ_OBJ3D_NBCHANNEL;
    }
    for (int32_t p = 0; p < object->nbpointface; ++p)
        if (!scn3d_validindex(object->pointface[p].point, object->nbpoint)) return false;
    if (object->nbnormal != 0 && object->nbnormal != object->nbpoint) return false;
    return object->nbmorphpoint == int64_t{object->nbmorph} * object->nbpoint &&
           (object->nbmorphnormal == 0 || object->nbmorphnormal == int64_t{object->nbmorph} * object->nbnormal);
}

bool scn3d_validindices(const kq_tscn3d* scene)
{
    for (int32_t i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& object = scene->obj3d[i];
        if (object.parent != -1 && !scn3d_validindex(object.parent, scene->nbobj3d)) return false;
        for (int32_t c = 0; c < object.nbchild; ++c)
            if (!scn3d_validindex(object.child[c], scene->nbobj3d)) return false;
    }
    for (int32_t r = 0; r < scene->nbroot; ++r)
        if (!scn3d_validindex(scene->root[r], scene->nbobj3d)) return false;
    return true;
}

// Old files kept parents without their child lists: each child joins its parent's list.
void scn3d_repairchildlists(kq_tscn3d* scene)
{
    for (int32_t i = 0; i < scene->nbobj3d; ++i) {
        const int32_t parent = scene->obj3d[i].parent;
        if (parent == -1) continue;
        kq_tobj3d& owner = scene->obj3d[parent];
        bool listed = false;
        for (int32_t c = 0; c < owner.nbchild && !listed; ++c) listed = owner.child[c] == i;
        if (!listed)
            *static_cast<int32_t*>(kq_array_insertcelldebug(&owner.nbchild, reinterpret_cast<void**>(&owner.child),
                                                            sizeof(int32_t), owner.nbchild, __FILE__, __LINE__)) = i;
    }
}

// Child lists name only their own children and no chain of parents closes on itself: the hierarchy
// walks and deletions would not end otherwise.
bool scn3d_validhierarchy(const kq_tscn3d* scene)
{
    const int32_t count = scene->nbobj3d;
    for (int32_t i = 0; i < count; ++i) {
        const kq_tobj3d& object = scene->obj3d[i];
        for (int32_t c = 0; c < object.nbchild; ++c)
            if (scene->obj3d[object.child[c]].parent != i) return false;
        int32_t ancestor = object.parent;
        for (int32_t steps = 0; ancestor != -1; ++steps) {
            if (steps >= count) return false;
            ancestor = scene->obj3d[ancestor].parent;
        }
    }
    return true;
}

uint8_t scn3d_renumber(int version, uint8_t render)
{
    const uint8_t* table = SCN3D_TABLEC;
    size_t size = sizeof SCN3D_TABLEC;
    if (version < SCN3D_V_TABLEB) {
        table = SCN3D_TABLEA;
        size = sizeof SCN3D_TABLEA;
    } else if (version < SCN3D_V_TABLEC) {
        table = SCN3D_TABLEB;
        size = sizeof SCN3D_TABLEB;
    } else if (version >= SCN3D_V_RENDERCURRENT) {
        return render <= KQ_OBJ3D_MAXRENDER ? render : SCN3D_UNKNOWNRENDER;
    }
    return render < size ? table[render] : SCN3D_UNKNOWNRENDER;
}

void scn3d_convertfaces(int version, kq_tscn3d* scene)
{
    for (int32_t i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        for (int32_t f = 0; f < object.nbface; ++f) {
            kq_tobj3dface& face = object.face[f];
            for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
                face.render[c] = scn3d_renumber(version, face.render[c]);
                if (version < SCN3D_V_COLOURS) std::memset(&face.color[c][1], 255, 3);
            }
        }
    }
}

// The checks and repairs after reading, in order; false refuses the scene.
bool scn3d_finish(int version, bool hasroots, kq_tscn3d* scene)
{
    for (int32_t i = 0; i < scene->nbobj3d; ++i)
        if (!scn3d_validmesh(&scene->obj3d[i])) return false;
    if (!scn3d_validindices(scene)) return false;
    if (version < SCN3D_V_CHILDLISTS) scn3d_repairchildlists(scene);
    if (!scn3d_validhierarchy(scene)) return false;
    if (!hasroots)
        for (int32_t i = 0; i < scene->nbobj3d; ++i) kq_scn3d_unlinkobj3d(scene, i);
    scn3d_convertfaces(version, scene);
    if (version < SCN3D_V_SPHERESIZES) kq_scn3d_check(scene);
    return true;
}

// The content of an open SCEN chunk of that version.
kq_tscn3d* scn3d_readscene(scn3dreader reader)
{
    kq_tscn3d* scene = kq_scn3d_new();
    if (!scn3d_readnamechunk(reader, scene->name, SCN3D_NAMESIZE)) {
        kq_winbox_printcolorconsol("kq_scn3d_loadchunck() error: obsolete version found!", KQ_CHUNCKFORM_ERRORCOLOR);
        kq_scn3d_free(scene);
        return nullptr;
    }
    if (!kq_chunckform_readint(reader.handle, reader.end, "PACK", 0, &reader.method)) {
        scn3d_warnmissing("PACK");
        reader.method = SCN3D_DEFAULTPACK;
    }
    scn3d_readsettings(reader, scene);
    bool hasroots = false;
    const bool knownmethod = reader.method >= 0 && reader.method < SCN3D_NBPACKMETHOD;
    if (!knownmethod) scn3d_refusedamaged(reader.handle, "[PACK] no method packs with");
    bool read = knownmethod && scn3d_readmaterials(reader, scene) && scn3d_readobjects(reader, scene);
    for (int32_t i = 0; read && i < scene->nbobj3d; ++i) kq_obj3d_makepointer(&scene->obj3d[i], scene);
    read = read && scn3d_readroots(reader, scene, &hasroots) &&
           scn3d_readarray(reader, "CANI", scn3d_keybytes(reader.version), &scene->nbcamera, &scene->camera,
                           [&](const uint8_t* at, kq_teng3dquatern* key) {
                               scn3d_convertkey(at, scn3d_keybytes(reader.version), key);
                           }) != scn3dfound::damaged;
    if (read) {
        kq_sys_launchprogressbar("Loading geom...");
        if (scn3d_haschild(reader.handle, reader.end, "GEOM"))
            scene->geom = kq_geom_loadchunck(reader.handle, reader.end, 0);
        read = scn3d_finish(reader.version, hasroots, scene);
        if (!read) scn3d_refusedamaged(reader.handle, "objects whose indexes lead nowhere");
    }
    if (read) return scene;
    kq_scn3d_free(scene);
    return nullptr;
}

// ---- Writing ------------------------------------------------------------------------------------

void scn3d_writefloats(int handle, const char* tag, std::initializer_list<float> values)
{
    kq_filechunck_openwrite(handle, tag);
    for (float value : values) kq_filechunck_writefloat(handle, value);
    kq_filechunck_close(handle);
}

void scn3d_writematerials(const kq_tscn3d* scene, int handle)
{
    if (scene->nbmaterial == 0) return;
    kq_filechunck_openwrite(handle, "MATE");
    kq_filechunck_writeint(handle, scene->nbmaterial);
    for (int32_t m = 0; m < scene->nbmaterial; ++m) {
        const kq_tmaterial3d& material = scene->material[m];
        kq_bitmap_savechunck(material.bitmap, handle);
        const int32_t values[SCN3D_NBPMAT] = {material.animationtype, static_cast<int32_t>(material.flags),
                                              material.animationspeed, material.blocksizex, material.blocksizey};
        kq_chunckform_writeints(handle, "PMAT", values, SCN3D_NBPMAT);
    }
    kq_filechunck_close(handle);
}

void scn3d_writemorph(const kq_tobj3d& object, int handle, int method)
{
    if (object.nbmorph == 0) return;
    kq_filechunck_openwrite(handle, "MRPH");
    kq_filechunck_writeint(handle, object.nbmorph);
    scn3d_writecells(handle, object.nbmorphpoint, object.morphpoint, SCN3D_VECTORBYTES, method, scn3d_writevector);
    kq_filechunck_close(handle);
    if (object.nbnormal == 0) return;
    kq_filechunck_openwrite(handle, "MPHN");
    scn3d_writecells(handle, object.nbmorphnormal, object.morphnormal, SCN3D_VECTORBYTES, method, scn3d_writevector);
    kq_filechunck_close(handle);
}

void scn3d_writeobject(kq_tobj3d& object, int handle, int method)
{
    kq_filechunck_openwrite(handle, "MODL");
    kq_chunckform_writetext(handle, "NAME", object.name);
    kq_chunckform_writeint(handle, "PACK", method);
    kq_chunckform_writeint(handle, "FLAG", static_cast<int>(object.flags & ~SCN3D_FRAMEFLAGS));
    kq_filechunck_openwrite(handle, "HIER");
    kq_filechunck_writeint(handle, object.parent);
    kq_filechunck_writeint(handle, object.nbchild);
    for (int32_t c = 0; c < object.nbchild; ++c) kq_filechunck_writeint(handle, object.child[c]);
    kq_filechunck_close(handle);
    kq_chunckform_writeint(handle, "COLL", static_cast<int>(object.collisionid));
    scn3d_writefloats(handle, "ZLIM", {static_cast<float>(object.zlimit)});
    scn3d_writefloats(handle, "BARI", {object.posx, object.posy, object.posz});
    scn3d_writefloats(handle, "CENT", {object.spherex, object.spherey, object.spherez});
    scn3d_writefloats(handle, "SPHE", {object.sphere, object.sizex, object.sizey, object.sizez});
    scn3d_writearray(handle, "VERT", object.nbpoint, object.pointsrc, SCN3D_VECTORBYTES, method, scn3d_writevector);
    if (object.nbnormal != 0)
        scn3d_writearray(handle, "NPTS", object.nbnormal, object.normalsrc, SCN3D_VECTORBYTES, method,
                         scn3d_writevector);
    scn3d_writearray(handle, "FACE", object.nbface, object.face, SCN3D_FACEBYTES, method, scn3d_writeface);
    scn3d_writearray(handle, "PFCS", object.nbpointface, object.pointface, SCN3D_POINTFACEBYTES, method,
                     scn3d_writepointface);
    if (object.nbquatern != 0)
        scn3d_writearray(handle, "QUAT", object.nbquatern, object.quatern, SCN3D_KEYBYTES, method, scn3d_writekey);
    scn3d_writemorph(object, handle, method);
    kq_octree_savechunck(&object.octree, handle);
    kq_field_savechunck(object.field, handle);
    kq_filechunck_close(handle);
}

void scn3d_writecontent(kq_tscn3d* scene, int handle)
{
    const int method = kq_sys_getpack();
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", scene->name);
    kq_chunckform_writeint(handle, "PACK", method);
    kq_chunckform_writeint(handle, "NANI", scene->nbmaxanim);
    kq_chunckform_writeint(handle, "CAMS", scene->cameraspeed);
    kq_chunckform_writeint(handle, "QUTS", scene->quaternspeed);
    kq_chunckform_writeint(handle, "MPHS", scene->morphspeed);
    scn3d_writematerials(scene, handle);
    kq_filechunck_openwrite(handle, "OBJE");
    kq_filechunck_writeint(handle, scene->nbobj3d);
    for (int32_t i = 0; i < scene->nbobj3d; ++i) scn3d_writeobject(scene->obj3d[i], handle, method);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "HIER");
    kq_filechunck_writeint(handle, scene->nbroot);
    for (int32_t r = 0; r < scene->nbroot; ++r) kq_filechunck_writeint(handle, scene->root[r]);
    kq_filechunck_close(handle);
    if (scene->nbcamera != 0)
        scn3d_writearray(handle, "CANI", scene->nbcamera, scene->camera, SCN3D_KEYBYTES, method, scn3d_writekey);
    kq_geom_savechunck(scene->geom, handle);
}

int scn3d_savechunckforfile(kq_tscn3d* scene, int handle)
{
    kq_scn3d_savechunck(scene, handle);
    return 0;
}

}  // namespace

kq_tscn3d* kq_scn3d_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "SCEN", start, "kq_scn3d_loadchunck() error: [SCEN] not found!"))
        return nullptr;
    scn3dreader reader{handle, end, 0, SCN3D_DEFAULTPACK};
    kq_tscn3d* scene = nullptr;
    if (kq_chunckform_readint(handle, end, "VERS", 0, &reader.version)) {
        if (reader.version >= SCN3D_OLDESTVERSION)
            scene = scn3d_readscene(reader);
        else
            kq_winbox_printcolorconsol("kq_scn3d_loadchunck() error: obsolete version found!", KQ_CHUNCKFORM_ERRORCOLOR);
    }
    kq_filechunck_close(handle);
    return kq_chunckform_undamaged(handle, scene, kq_scn3d_free);
}

void kq_scn3d_savechunck(kq_tscn3d* scene, int handle)
{
    kq_filechunck_openwrite(handle, "SCEN");
    if (scene != nullptr) {
        kq_scn3d_check(scene);
        scn3d_writecontent(scene, handle);
    }
    kq_filechunck_close(handle);
}

kq_tscn3d* kq_scn3d_load(const char* filename)
{
    kq_tscn3d* scene = kq_chunckform_loadfile<kq_tscn3d>(filename, kq_scn3d_loadchunck, nullptr);
    if (scene != nullptr && scene->name[0] == '\0') {
        char name[KQ_STR_BUFFERSIZE];
        kq_str_getfilename(name, filename);
        const size_t length = strnlen(name, SCN3D_NAMESIZE - 1);
        std::memcpy(scene->name, name, length);
        scene->name[length] = '\0';
    }
    return scene;
}

void kq_scn3d_save(kq_tscn3d* scene, const char* filename)
{
    if (kq_chunckform_savefile(scene, filename, scn3d_savechunckforfile) != 0)
        kq_chunckform_reportunsaved("kq_scn3d_save", filename);
}
