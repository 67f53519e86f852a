// Animation keys (position and rotation per frame) and morph frames (a copy of the points per frame).
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"

namespace {

float obj3d_quaterndistance(const kq_teng3dquatern& a, const kq_teng3dquatern& b, float sign)
{
    // With sign -1 this sums the squares of a - b, with sign +1 those of a + b, which is the
    // squared distance from a to the negated b. No square root is taken, since the caller compares
    // the two results and nothing else.
    const float x = a.qx + sign * b.qx, y = a.qy + sign * b.qy, z = a.qz + sign * b.qz, w = a.qw + sign * b.qw;
    return x * x + y * y + z * z + w * w;
}

// Each key is turned into the hemisphere of the one before it, so that interpolation between
// neighbours takes the shorter way; a turned key carries on to the next pair.
void obj3d_hemisphere(kq_tobj3d* object)
{
    for (int32_t k = 0; k + 1 < object->nbquatern; ++k) {
        const kq_teng3dquatern& a = object->quatern[k];
        kq_teng3dquatern& b = object->quatern[k + 1];
        // q and -q are the same rotation, so negating all four parts changes the sign and not the
        // pose. With a = (0, 0, 0, 1) and b = (0, 0, 0, -1) the distances are 4 and 0, so b is
        // turned; on a tie it stays as it is.
        if (obj3d_quaterndistance(a, b, -1.0f) > obj3d_quaterndistance(a, b, 1.0f))
            b.qx = -b.qx, b.qy = -b.qy, b.qz = -b.qz, b.qw = -b.qw;
    }
}

void obj3d_countframes(kq_tobj3d* object)
{
    // The division drops a remainder: 25 morph points at 10 points per frame count as 2 frames.
    // With no points nbmorph keeps its old value.
    if (object->nbpoint != 0) object->nbmorph = object->nbmorphpoint / object->nbpoint;
}

// Bounds and normals follow a change of the morph frames.
void obj3d_framesedited(kq_tobj3d* object, bool hadnormals)
{
    kq_obj3d_makesphere(object);
    if (hadnormals) kq_obj3d_makenormpts(object);
}

// Frames lie back to back, so with 10 points, point 3 of frame 2 is cell 23. The last test checks
// that cell against the array itself, because nbmorph is a stored count.
bool obj3d_validframe(const kq_tobj3d* object, int frame, int point)
{
    return object != nullptr && frame >= 0 && frame < object->nbmorph && point >= 0 && point < object->nbpoint &&
           frame * object->nbpoint + point < object->nbmorphpoint;
}

}  // namespace

// The result tells the caller whether normals existed before the edit; it is passed on to
// obj3d_framesedited, which rebuilds them afterwards.
bool obj3d_dropnormals(kq_tobj3d* object)
{
    if (object->nbnormal == 0) return false;
    kq_obj3d_deletenormpts(object);
    return true;
}

void kq_obj3d_insertanim(kq_tobj3d* object, int at, kq_tobj3d* source)
{
    if (object == nullptr || source == nullptr) return;
    kq_obj3d_dropoctree(object);
    obj3d_insertcopy(&object->nbquatern, &object->quatern, at, source->nbquatern, source->quatern);
    // A morph frame holds one cell per point, so frames of an object with another point count
    // would not line up; then the rotation keys alone are inserted.
    if (object->nbpoint == source->nbpoint) {
        const int32_t cell = at * object->nbpoint;
        obj3d_insertcopy(&object->nbmorphpoint, &object->morphpoint, cell, source->nbmorphpoint, source->morphpoint);
        obj3d_insertcopy(&object->nbmorphnormal, &object->morphnormal, cell, source->nbmorphnormal,
                         source->morphnormal);
        obj3d_countframes(object);
    }
    if (source->nbmorphpoint > 0) kq_obj3d_makesphere(object);
}

void kq_obj3d_deleteanim(kq_tobj3d* object, int at, int count)
{
    if (object == nullptr) return;
    // Rotation keys are addressed by frame directly, while the morph call below scales the same
    // frame numbers by the point count.
    obj3d_delete(&object->nbquatern, &object->quatern, at, count);
    kq_obj3d_deletemorphanim(object, at, count);
}

void kq_obj3d_freeanim(kq_tobj3d* object)
{
    if (object == nullptr) return;
    kq_obj3d_freequaternanim(object);
    kq_obj3d_freemorphanim(object);
}

void kq_obj3d_insertquaternanim(kq_tobj3d* object, int at, const kq_teng3dquatern* key)
{
    if (object == nullptr || key == nullptr) return;
    kq_obj3d_dropoctree(object);
    kq_teng3dquatern* cell = obj3d_insert(&object->nbquatern, &object->quatern, at);
    if (cell == nullptr) return;
    *cell = *key;
    // Runs over the whole track, since turning one key can turn those after it. A stored key may
    // therefore have the opposite sign of the one passed in.
    obj3d_hemisphere(object);
}

void kq_obj3d_deletequaternanim(kq_tobj3d* object, int at)
{
    if (object != nullptr) obj3d_delete(&object->nbquatern, &object->quatern, at);
}

void kq_obj3d_freequaternanim(kq_tobj3d* object)
{
    if (object != nullptr) obj3d_free(&object->nbquatern, &object->quatern);
}

int kq_obj3d_getnbquaternanim(kq_tobj3d* object)
{
    return object != nullptr ? object->nbquatern : 0;
}

void kq_obj3d_getindexedquaternanim(kq_tobj3d* object, int at, kq_teng3dquatern* key)
{
    if (key == nullptr) return;
    // A null object or an index out of range yields a value-initialised key, so *key is written
    // either way.
    const bool valid = object != nullptr && at >= 0 && at < object->nbquatern;
    *key = valid ? object->quatern[at] : kq_teng3dquatern{};
}

void kq_obj3d_setindexedquaternanim(kq_tobj3d* object, int at, const kq_teng3dquatern* key)
{
    if (object == nullptr || key == nullptr || at < 0 || at >= object->nbquatern) return;
    object->quatern[at] = *key;
    obj3d_hemisphere(object);
}

void kq_obj3d_insertmorphanim(kq_tobj3d* object, int at)
{
    // A position equal to nbmorph is accepted and appends a frame.
    if (object == nullptr || object->nbpoint <= 0 || at < 0 || at > object->nbmorph) return;
    kq_obj3d_dropoctree(object);
    const bool hadnormals = obj3d_dropnormals(object);
    // With 10 points, a frame at position 2 starts at cell 20 and takes 10 cells.
    obj3d_insert(&object->nbmorphpoint, &object->morphpoint, at * object->nbpoint, object->nbpoint);
    obj3d_countframes(object);
    obj3d_framesedited(object, hadnormals);
}

int kq_obj3d_insertmorphanimobj3d(kq_tobj3d* object, int at, kq_tobj3d* source)
{
    if (object == nullptr || source == nullptr) return -1;
    if (object->nbpoint > 0 && source->nbpoint != object->nbpoint) return -1;
    kq_obj3d_dropoctree(object);
    const bool hadnormals = obj3d_dropnormals(object);
    const int32_t count = object->nbpoint, cell = at * count;
    // The new frame comes from the source's base points, not from its morph frames.
    obj3d_insertcopy(&object->nbmorphpoint, &object->morphpoint, cell, count, source->pointsrc);
    if (source->nbnormal >= count)
        obj3d_insertcopy(&object->nbmorphnormal, &object->morphnormal, cell, count, source->normalsrc);
    obj3d_countframes(object);
    obj3d_framesedited(object, hadnormals);
    return 0;
}

void kq_obj3d_deletemorphanim(kq_tobj3d* object, int at, int count)
{
    if (object == nullptr) return;
    // Turns frames into cells: with 10 points, 2 frames from frame 1 are 20 cells from cell 10, in
    // both arrays.
    const int32_t first = at * object->nbpoint, cells = count * object->nbpoint;
    obj3d_delete(&object->nbmorphnormal, &object->morphnormal, first, cells);
    obj3d_delete(&object->nbmorphpoint, &object->morphpoint, first, cells);
    obj3d_countframes(object);
}

void kq_obj3d_freemorphanim(kq_tobj3d* object)
{
    if (object == nullptr) return;
    obj3d_free(&object->nbmorphpoint, &object->morphpoint);
    obj3d_free(&object->nbmorphnormal, &object->morphnormal);
    // Cleared directly, because obj3d_countframes would leave the old count on an object without
    // points.
    object->nbmorph = 0;
}

int kq_obj3d_getnbmorphanim(kq_tobj3d* object)
{
    return object != nullptr ? object->nbmorph : 0;
}

void kq_obj3d_getindexedmorphanim(kq_tobj3d* object, int frame, int point, float* x, float* y, float* z)
{
    // An invalid frame or point gives a value-initialised point. The three output pointers are
    // written without a test, so none may be null.
    const kq_tobj3dpoint value =
        obj3d_validframe(object, frame, point) ? object->morphpoint[frame * object->nbpoint + point] : kq_tobj3dpoint{};
    *x = value.x, *y = value.y, *z = value.z;
}

void kq_obj3d_setindexedmorphanim(kq_tobj3d* object, int frame, int point, float x, float y, float z)
{
    if (!obj3d_validframe(object, frame, point)) return;
    const bool hadnormals = obj3d_dropnormals(object);
    object->morphpoint[frame * object->nbpoint + point] = {x, y, z};
    // The bounds, and the normals if there were any, are rebuilt on every call, so setting a frame
    // point by point repeats that work for each point.
    obj3d_framesedited(object, hadnormals);
}
