// Mesh editing: points, faces with their channel settings, and face corners.
#include <algorithm>

#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"

namespace {

// Edits an object's mesh in place: a point list, a face list and one shared corner array, where a
// face's corners are the block starting at its firstpointface. Shared lookups check the indices
// first, so a write with a bad point, face or corner index is dropped, and reads other than face
// colours give a default. Removals close the gap they leave and renumber what lay past it: block
// starts when corners go, point numbers in the corners when points go. Deleting a point therefore
// first deletes the faces using it, then its cells in the morph frames, the normals and the source
// points.
constexpr int OBJ3D_DEFAULTEFFECTCHANNEL = 3;
constexpr int OBJ3D_DEFAULTSMOOTHINGGROUP = 1;
constexpr int OBJ3D_MAXSMOOTHINGGROUP = 65535;
constexpr uint8_t OBJ3D_DEFAULTRENDER = 2;

using tpointarray = kq_tobj3dpoint* kq_tobj3d::*;
using tpointcount = int32_t kq_tobj3d::*;

// The point's cell of one of the per-point arrays, null when the point or the array is too short.
kq_tobj3dpoint* obj3d_pointcell(kq_tobj3d* object, int point, tpointarray array, tpointcount count)
{
    // Two limits apply, because the frame and normal arrays do not grow with the source points.
    // With nbpoint 10 and nbpointdst 8, points 8 and 9 are valid but have no frame cell, so the
    // answer is null.
    if (!obj3d_validpoint(object, point) || object->*array == nullptr || point >= object->*count) return nullptr;
    return &(object->*array)[point];
}

void obj3d_readcell(const kq_tobj3dpoint* cell, float* x, float* y, float* z)
{
    // A null cell reads as zeros, so the getters built on this always fill their three outputs.
    const kq_tobj3dpoint value = cell != nullptr ? *cell : kq_tobj3dpoint{};
    *x = value.x, *y = value.y, *z = value.z;
}

void obj3d_writecell(kq_tobj3dpoint* cell, float x, float y, float z)
{
    if (cell != nullptr) *cell = {x, y, z};
}

bool obj3d_validchannel(int channel)
{
    return channel >= 0 && channel < KQ_OBJ3D_NBCHANNEL;
}

kq_tobj3dface* obj3d_face(kq_tobj3d* object, int face)
{
    return obj3d_validface(object, face) ? &object->face[face] : nullptr;
}

// Corner k of the face, null when either lies outside the object's arrays.
kq_tobj3dpointface* obj3d_corner(kq_tobj3d* object, int face, int corner)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    if (f == nullptr || corner < 0 || corner >= f->nbpointface) return nullptr;
    // The sum is taken in 64 bits because a bad firstpointface near the int32 limit would overflow
    // before the range test could refuse it.
    const int64_t index = static_cast<int64_t>(f->firstpointface) + corner;
    return index >= 0 && index < object->nbpointface ? &object->pointface[index] : nullptr;
}

// The face index is not checked here, so the caller must pass a valid one. Corners that fall
// outside the corner array are skipped and never match.
bool obj3d_faceuses(kq_tobj3d* object, int face, uint32_t point)
{
    for (int k = 0; k < object->face[face].nbpointface; ++k) {
        const kq_tobj3dpointface* corner = obj3d_corner(object, face, k);
        if (corner != nullptr && corner->point == point) return true;
    }
    return false;
}

// Every corner block starting after `after` moves down by `by` cells.
void obj3d_lowerblocks(kq_tobj3d* object, int32_t after, int32_t by)
{
    // The test is strict, so a block starting exactly at `after` stays put; that is the block
    // being cut or removed. Taking 3 corners out at 6 moves the block at 9 to 6 and leaves those
    // at 0, 3 and 6.
    for (int32_t f = 0; f < object->nbface; ++f)
        if (object->face[f].firstpointface > after) object->face[f].firstpointface -= by;
}

void obj3d_writecolor(uint8_t* color, int a, int r, int g, int b)
{
    // The casts keep only the low 8 bits and do not clamp: 256 is stored as 0 and -1 as 255.
    color[0] = static_cast<uint8_t>(a), color[1] = static_cast<uint8_t>(r);
    color[2] = static_cast<uint8_t>(g), color[3] = static_cast<uint8_t>(b);
}

void obj3d_readcolor(const uint8_t* color, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    *a = color[0], *r = color[1], *g = color[2], *b = color[3];
}

}  // namespace

// ---- Points ----------------------------------------------------------------------------------------

void kq_obj3d_insertpoint(kq_tobj3d* object, float x, float y, float z)
{
    if (object == nullptr) return;
    // Passing the count as the index appends. Only the source array grows: the normals and frame
    // arrays keep their size, so their getters give zeros for the new point until those arrays are
    // made again.
    kq_tobj3dpoint* point = obj3d_insert(&object->nbpoint, &object->pointsrc, object->nbpoint);
    if (point != nullptr) *point = {x, y, z};
}

void kq_obj3d_deletepoint(kq_tobj3d* object, int point)
{
    if (!obj3d_validpoint(object, point)) return;
    kq_obj3d_dropoctree(object);
    const auto removed = static_cast<uint32_t>(point);
    // After a deletion f is not advanced, because the next face has moved into slot f; stepping on
    // would skip it.
    for (int f = 0; f < object->nbface;) {
        if (obj3d_faceuses(object, f, removed))
            kq_obj3d_deleteface(object, f);
        else
            ++f;
    }
    // The faces using the point are gone by now, so only higher numbers need to change. When point
    // 3 is removed, a corner on point 5 refers to point 4 and a corner on point 2 is untouched.
    for (int32_t i = 0; i < object->nbpointface; ++i)
        if (object->pointface[i].point > removed) --object->pointface[i].point;
    // Taken before the point is removed, since it is the stride between frames in the morph
    // arrays.
    const int32_t count = object->nbpoint;
    // Frames are handled from last to first so that a removal does not shift the cells still to be
    // visited. With 4 points and 2 frames, removing point 1 deletes cell 5, then cell 1.
    for (int32_t frame = object->nbmorph - 1; frame >= 0; --frame) {
        obj3d_delete(&object->nbmorphpoint, &object->morphpoint, frame * count + point);
        obj3d_delete(&object->nbmorphnormal, &object->morphnormal, frame * count + point);
    }
    // The normal goes with its point: readers take normal i for point i.
    obj3d_delete(&object->nbnormal, &object->normalsrc, point);
    obj3d_delete(&object->nbpoint, &object->pointsrc, point);
}

int kq_obj3d_getnbpoint(kq_tobj3d* object)
{
    return object != nullptr ? object->nbpoint : 0;
}

void kq_obj3d_getpointsrc3d(kq_tobj3d* object, int point, float* x, float* y, float* z)
{
    obj3d_readcell(obj3d_pointcell(object, point, &kq_tobj3d::pointsrc, &kq_tobj3d::nbpoint), x, y, z);
}

void kq_obj3d_setpointsrc3d(kq_tobj3d* object, int point, float x, float y, float z)
{
    if (!obj3d_validpoint(object, point)) return;
    // The octree is dropped before the shape changes, as in the deletions. The setters for frame
    // points and normals leave it alone, and normals are not recomputed here.
    kq_obj3d_dropoctree(object);
    obj3d_writecell(&object->pointsrc[point], x, y, z);
}

void kq_obj3d_getpointdst3d(kq_tobj3d* object, int point, float* x, float* y, float* z)
{
    obj3d_readcell(obj3d_pointcell(object, point, &kq_tobj3d::pointdst3d, &kq_tobj3d::nbpointdst), x, y, z);
}

void kq_obj3d_setpointdst3d(kq_tobj3d* object, int point, float x, float y, float z)
{
    obj3d_writecell(obj3d_pointcell(object, point, &kq_tobj3d::pointdst3d, &kq_tobj3d::nbpointdst), x, y, z);
}

void kq_obj3d_getpointdst2d(kq_tobj3d* object, int point, float* x, float* y, float* z)
{
    obj3d_readcell(obj3d_pointcell(object, point, &kq_tobj3d::pointdst2d, &kq_tobj3d::nbpointdst), x, y, z);
}

void kq_obj3d_setpointdst2d(kq_tobj3d* object, int point, float x, float y, float z)
{
    obj3d_writecell(obj3d_pointcell(object, point, &kq_tobj3d::pointdst2d, &kq_tobj3d::nbpointdst), x, y, z);
}

void kq_obj3d_getnormalsrc(kq_tobj3d* object, int point, float* x, float* y, float* z)
{
    obj3d_readcell(obj3d_pointcell(object, point, &kq_tobj3d::normalsrc, &kq_tobj3d::nbnormal), x, y, z);
}

void kq_obj3d_setnormalsrc(kq_tobj3d* object, int point, float x, float y, float z)
{
    obj3d_writecell(obj3d_pointcell(object, point, &kq_tobj3d::normalsrc, &kq_tobj3d::nbnormal), x, y, z);
}

void kq_obj3d_getnormaldst(kq_tobj3d* object, int point, float* x, float* y, float* z)
{
    obj3d_readcell(obj3d_pointcell(object, point, &kq_tobj3d::normaldst, &kq_tobj3d::nbnormaldst), x, y, z);
}

void kq_obj3d_setnormaldst(kq_tobj3d* object, int point, float x, float y, float z)
{
    obj3d_writecell(obj3d_pointcell(object, point, &kq_tobj3d::normaldst, &kq_tobj3d::nbnormaldst), x, y, z);
}

// ---- Faces -----------------------------------------------------------------------------------------

int kq_obj3d_getnbtriangle(kq_tobj3d* object)
{
    int count = 0;
    // A face of n corners counts as a fan of n - 2 triangles, so a triangle and a quad give 1 + 2
    // = 3. The null test sits in the loop condition, which makes a null object answer 0.
    for (int f = 0; object != nullptr && f < object->nbface; ++f) count += object->face[f].nbpointface - 2;
    return count;
}

void kq_obj3d_insertface(kq_tobj3d* object, int a, int b, int c)
{
    // All three points must exist already; otherwise nothing is added. Repeated points are
    // accepted.
    if (!obj3d_validpoint(object, a) || !obj3d_validpoint(object, b) || !obj3d_validpoint(object, c)) return;
    // The new block starts at the current end of the corner array, so this must be read before the
    // corners are inserted.
    const int32_t first = object->nbpointface;
    kq_tobj3dface* face = obj3d_insert(&object->nbface, &object->face, object->nbface);
    if (face == nullptr) return;
    face->nbpointface = 3;
    face->nbchannel = 1;
    face->effectchannel = OBJ3D_DEFAULTEFFECTCHANNEL;
    face->smoothinggroup = OBJ3D_DEFAULTSMOOTHINGGROUP;
    face->firstpointface = first;
    // Every channel gets its defaults although only one is in use, so raising the channel count
    // later finds them set. Flags, materials, mapping coordinates and corner colours keep the
    // zeros of the new cells.
    for (int channel = 0; channel < KQ_OBJ3D_NBCHANNEL; ++channel) {
        face->render[channel] = OBJ3D_DEFAULTRENDER;
        obj3d_writecolor(face->color[channel], 255, 255, 255, 255);
    }
    kq_tobj3dpointface* corners = obj3d_insert(&object->nbpointface, &object->pointface, first, 3);
    if (corners == nullptr) return;
    corners[0].point = static_cast<uint32_t>(a);
    corners[1].point = static_cast<uint32_t>(b);
    corners[2].point = static_cast<uint32_t>(c);
}

void kq_obj3d_deleteface(kq_tobj3d* object, int face)
{
    if (!obj3d_validface(object, face)) return;
    kq_obj3d_dropoctree(object);
    // The record is copied because the block's start and length are needed to update the other
    // faces and the corner array before the face itself goes.
    const kq_tobj3dface removed = object->face[face];
    obj3d_lowerblocks(object, removed.firstpointface, removed.nbpointface);
    obj3d_delete(&object->nbpointface, &object->pointface, removed.firstpointface, removed.nbpointface);
    obj3d_delete(&object->nbface, &object->face, face);
}

void obj3d_keepfaces(kq_tobj3d* object, const uint8_t* keep)
{
    kq_obj3d_dropoctree(object);
    // removed[p]: corners removed before corner p; a dropped face's corners go.
    const int32_t nbcorner = object->nbpointface;
    // One extra entry is allocated so that a block start equal to nbcorner, as an empty last face
    // can have, still has a count to look up. The marking below relies on the entries starting at
    // zero.
    auto* removed = static_cast<int32_t*>(
        kq_mem_clearallocdebug(static_cast<uint32_t>(nbcorner + 1) * sizeof(int32_t), kq_obj3dsource, __LINE__));
    for (int32_t f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        // A dropped face whose block does not fit the corner array marks no corners; its record is
        // still removed by the last loop.
        if (keep[f] != 0 || face.firstpointface < 0 || face.firstpointface > nbcorner - face.nbpointface) continue;
        for (int32_t k = 0; k < face.nbpointface; ++k) removed[face.firstpointface + k + 1] = 1;
    }
    int32_t corners = 0;
    // Turns the marks into running counts in place, so each mark is read before its entry is
    // overwritten. Kept corners slide down in order, and the write position never passes the read
    // position. With six corners and the first three dropped, removed becomes 0, 1, 2, 3, 3, 3, 3.
    for (int32_t p = 0; p < nbcorner; ++p) {
        const bool gone = removed[p + 1] != 0;
        removed[p + 1] = removed[p] + (gone ? 1 : 0);
        if (!gone) object->pointface[corners++] = object->pointface[p];
    }
    int32_t faces = 0;
    for (int32_t f = 0; f < object->nbface; ++f) {
        if (keep[f] == 0) continue;
        kq_tobj3dface face = object->face[f];
        // The start falls by the corners removed before it: in that example the second face goes
        // from 3 to 3 - 3 = 0.
        if (face.firstpointface >= 0 && face.firstpointface <= nbcorner) face.firstpointface -= removed[face.firstpointface];
        object->face[faces++] = face;
    }
    kq_mem_deallocdebug(removed, kq_obj3dsource, __LINE__);
    obj3d_delete(&object->nbpointface, &object->pointface, corners, nbcorner - corners);
    obj3d_delete(&object->nbface, &object->face, faces, object->nbface - faces);
}

void obj3d_compactpoints(kq_tobj3d* object)
{
    const int32_t n = object->nbpoint;
    if (n == 0) return;
    auto* place = static_cast<int32_t*>(
        kq_mem_clearallocdebug(static_cast<uint32_t>(n) * sizeof(int32_t), kq_obj3dsource, __LINE__));
    // At first place only marks the points in use with 1; the next loop replaces each mark with
    // the point's new number.
    for (int32_t c = 0; c < object->nbpointface; ++c)
        if (object->pointface[c].point < static_cast<uint32_t>(n)) place[object->pointface[c].point] = 1;
    int32_t kept = 0;
    // Each mark is tested before its entry is overwritten, so the new number 0 is not mistaken for
    // unused. With 4 points of which 1 and 3 are used, they become 0 and 1, and kept ends at 2.
    for (int32_t p = 0; p < n; ++p) {
        if (place[p] == 0) continue;
        object->pointsrc[kept] = object->pointsrc[p];
        place[p] = kept++;
    }
    // A corner past the points falls by the number of points removed.
    for (int32_t c = 0; c < object->nbpointface; ++c) {
        uint32_t& point = object->pointface[c].point;
        point = point < static_cast<uint32_t>(n) ? static_cast<uint32_t>(place[point]) : point - static_cast<uint32_t>(n - kept);
    }
    kq_mem_deallocdebug(place, kq_obj3dsource, __LINE__);
    obj3d_delete(&object->nbpoint, &object->pointsrc, kept, n - kept);
}

int kq_obj3d_getnbface(kq_tobj3d* object)
{
    return object != nullptr ? object->nbface : 0;
}

int kq_obj3d_getfacerender(kq_tobj3d* object, int face, int channel)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr && obj3d_validchannel(channel) ? f->render[channel] : 0;
}

void kq_obj3d_setfacerender(kq_tobj3d* object, int face, int channel, int mode)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    // The mode also indexes kq_render_flag below, so the range test has to come before that
    // lookup.
    if (f == nullptr || !obj3d_validchannel(channel) || mode < 0 || mode > KQ_OBJ3D_MAXRENDER) return;
    f->render[channel] = static_cast<uint8_t>(mode);
    // Only channel 0 decides how the whole face blends. The old blend bits are cleared first so
    // that those of two modes do not add up; the other flags stay.
    if (channel == 0) f->flags = (f->flags & ~KQ_OBJ3DFACE_BLENDED) | kq_render_flag[mode];
}

int kq_obj3d_getfacenbchannel(kq_tobj3d* object, int face)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr ? f->nbchannel : 0;
}

void kq_obj3d_setfacenbchannel(kq_tobj3d* object, int face, int count)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    if (f == nullptr || count < 1 || count > KQ_OBJ3D_NBCHANNEL) return;
    // The copy below reads channel c - 1, so at least one channel must exist before it starts.
    if (f->nbchannel == 0) f->nbchannel = 1;
    // Each added channel copies the mapping of the one before it, so going from 1 to 3 gives
    // channels 1 and 2 the coordinates of channel 0. Lowering the count runs no copy and leaves
    // the old coordinates stored.
    for (int k = 0; count > f->nbchannel && k < f->nbpointface; ++k) {
        kq_tobj3dpointface* corner = obj3d_corner(object, face, k);
        for (int c = f->nbchannel; corner != nullptr && c < count; ++c) {
            corner->u[c] = corner->u[c - 1];
            corner->v[c] = corner->v[c - 1];
        }
    }
    f->nbchannel = static_cast<uint8_t>(count);
}

int kq_obj3d_getfaceeffectchannel(kq_tobj3d* object, int face)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr ? f->effectchannel : OBJ3D_DEFAULTEFFECTCHANNEL;
}

void kq_obj3d_setfaceeffectchannel(kq_tobj3d* object, int face, int channel)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    // A bad channel is not ignored as in the other setters: it stores the default, 3.
    if (f != nullptr) f->effectchannel = static_cast<uint8_t>(obj3d_validchannel(channel) ? channel : OBJ3D_DEFAULTEFFECTCHANNEL);
}

int kq_obj3d_getfacesmoothinggroup(kq_tobj3d* object, int face)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr ? f->smoothinggroup : OBJ3D_DEFAULTSMOOTHINGGROUP;
}

void kq_obj3d_setfacesmoothinggroup(kq_tobj3d* object, int face, int group)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    if (f == nullptr) return;
    // The upper limit is the largest value the 16-bit field holds. A group of 70000 is stored as
    // the default 1, where a bare cast would have kept 4464.
    const bool valid = group >= 0 && group <= OBJ3D_MAXSMOOTHINGGROUP;
    f->smoothinggroup = static_cast<uint16_t>(valid ? group : OBJ3D_DEFAULTSMOOTHINGGROUP);
}

void kq_obj3d_getfacecolor(kq_tobj3d* object, int face, int channel, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    // With a bad face or channel the four outputs are not written, so the caller's own values
    // remain.
    if (f != nullptr && obj3d_validchannel(channel)) obj3d_readcolor(f->color[channel], a, r, g, b);
}

void kq_obj3d_setfacecolor(kq_tobj3d* object, int face, int channel, int a, int r, int g, int b)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    if (f != nullptr && obj3d_validchannel(channel)) obj3d_writecolor(f->color[channel], a, r, g, b);
}

int kq_obj3d_getfacematerial(kq_tobj3d* object, int face, int channel)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr && obj3d_validchannel(channel) ? f->material[channel] : 0;
}

void kq_obj3d_setfacematerial(kq_tobj3d* object, int face, int channel, int index)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    if (f != nullptr && obj3d_validchannel(channel)) f->material[channel] = index;
}

uint32_t kq_obj3d_getfaceflag(kq_tobj3d* object, int face)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr ? f->flags : 0;
}

void kq_obj3d_setfaceflag(kq_tobj3d* object, int face, uint32_t flags)
{
    kq_tobj3dface* f = obj3d_face(object, face);
    if (f != nullptr) f->flags = flags;
}

void kq_obj3d_getfacecenter(kq_tobj3d* object, int face, float* x, float* y, float* z)
{
    *x = *y = *z = 0.0f;
    const kq_tobj3dface* f = obj3d_face(object, face);
    if (f == nullptr || f->nbpointface == 0) return;
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    // The corner positions come with the pivot already added, so the centre includes it too.
    // Corners at x 0, 3 and 6 with posx 10 give (16 + 13 + 10) / 3 = 13.
    for (int k = f->nbpointface - 1; k >= 0; --k) {
        float px, py, pz;
        kq_obj3d_getpointface(object, face, k, &px, &py, &pz);
        sx += px, sy += py, sz += pz;
    }
    const auto n = static_cast<float>(f->nbpointface);
    *x = sx / n, *y = sy / n, *z = sz / n;
}

// ---- Face corners ----------------------------------------------------------------------------------

void kq_obj3d_deletefacepoint(kq_tobj3d* object, int face, int corner)
{
    if (obj3d_corner(object, face, corner) == nullptr) return;
    kq_obj3d_dropoctree(object);
    // This pointer stays good through the corner removal, which works on the corner array and not
    // on the face array.
    kq_tobj3dface* f = &object->face[face];
    const int32_t removed = f->firstpointface + corner;
    // The face's own start is at or before the removed corner, so it does not move. Removing
    // corner 1 of a face starting at 3 takes out cell 4, and a block at 6 then starts at 5. The
    // face stays even with fewer than three corners.
    obj3d_lowerblocks(object, removed, 1);
    obj3d_delete(&object->nbpointface, &object->pointface, removed);
    --f->nbpointface;
}

int kq_obj3d_getnbpointface(kq_tobj3d* object, int face)
{
    const kq_tobj3dface* f = obj3d_face(object, face);
    return f != nullptr ? f->nbpointface : 0;
}

void kq_obj3d_getpointface(kq_tobj3d* object, int face, int corner, float* x, float* y, float* z)
{
    const kq_tobj3dpointface* c = obj3d_corner(object, face, corner);
    // The point number is checked again here: one too large for an int turns negative in the cast
    // and is refused like any other bad index.
    const kq_tobj3dpoint* point =
        c != nullptr ? obj3d_pointcell(object, static_cast<int>(c->point), &kq_tobj3d::pointsrc, &kq_tobj3d::nbpoint)
                     : nullptr;
    obj3d_readcell(point, x, y, z);
    // The pivot is added only when a point was found, so a bad corner reads as zeros and not as
    // the pivot position.
    if (point != nullptr) *x += object->posx, *y += object->posy, *z += object->posz;
}

int kq_obj3d_getpointfaceindex(kq_tobj3d* object, int face, int corner)
{
    const kq_tobj3dpointface* c = obj3d_corner(object, face, corner);
    // 0 is also a real point number, so a caller who needs to tell the two apart must check the
    // corner against kq_obj3d_getnbpointface first.
    return c != nullptr ? static_cast<int>(c->point) : 0;
}

void kq_obj3d_getpointfacecoordmap(kq_tobj3d* object, int face, int channel, int corner, float* u, float* v)
{
    const kq_tobj3dpointface* c = obj3d_corner(object, face, corner);
    const bool valid = c != nullptr && obj3d_validchannel(channel);
    *u = valid ? c->u[channel] : 0.0f;
    *v = valid ? c->v[channel] : 0.0f;
}

void kq_obj3d_setpointfacecoordmap(kq_tobj3d* object, int face, int channel, int corner, float u, float v)
{
    kq_tobj3dpointface* c = obj3d_corner(object, face, corner);
    if (c == nullptr || !obj3d_validchannel(channel)) return;
    // Coordinates beyond the limit are stored as the limit, with no wrapping.
    c->u[channel] = std::clamp(u, -KQ_OBJ3D_MAXCOORDMAP, KQ_OBJ3D_MAXCOORDMAP);
    c->v[channel] = std::clamp(v, -KQ_OBJ3D_MAXCOORDMAP, KQ_OBJ3D_MAXCOORDMAP);
}

void kq_obj3d_getpointfacecolor(kq_tobj3d* object, int face, int corner, int32_t* a, int32_t* r, int32_t* g,
                                int32_t* b)
{
    // Stands in for a missing corner, so all four outputs become 0.
    static const uint8_t none[4] = {};
    const kq_tobj3dpointface* c = obj3d_corner(object, face, corner);
    obj3d_readcolor(c != nullptr ? c->color : none, a, r, g, b);
}

void kq_obj3d_setpointfacecolor(kq_tobj3d* object, int face, int corner, int a, int r, int g, int b)
{
    kq_tobj3dpointface* c = obj3d_corner(object, face, corner);
    if (c != nullptr) obj3d_writecolor(c->color, a, r, g, b);
}
