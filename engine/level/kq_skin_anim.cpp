// Skin animation at run time: animation counters mapped onto the frames of the named animations,
// clamped, looped and tested against the event frame; the cross-fade chosen on a switch; and one
// level placed at an actor, posed (cross-faded while the weight is below 1), its seams closed and
// drawn or left transformed for the caller.
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_skin_internal.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Frames per counter unit of the level-0 scene, 16.16; 0 holds every counter at frame 0.
uint32_t skin_speed(const kq_tskin* skin)
{
    const kq_tscn3d* keyed = skin->scn3d[0];
    if (keyed == nullptr) return 0;
    return static_cast<uint32_t>(keyed->quaternspeed != 0 ? keyed->quaternspeed : keyed->morphspeed);
}

// The counter of a position in 1/256 frames.
uint32_t skin_counter(uint32_t position, uint32_t speed)
{
    return speed != 0 ? (position * 256u) / speed : 0;
}

// Higher types blend faster; the weight a switch starts from by the higher of the two.
float skin_blendweight(int a, int b)
{
    if (a == 3 || b == 3) return 1.0f;
    if (a == 2 || b == 2) return 0.75f;
    if (a == 1 || b == 1) return 0.5f;
    return 0.0f;
}

// The engine draws a mirror image's faces the other way round while it lives.
class skinmirror {
public:
    explicit skinmirror(const kq_teng3dmatrix* matrix) : previous(ptr_teng3d->mirrored)
    {
        if (matrix != nullptr && skin_determinant(*matrix) < 0.0f) ptr_teng3d->mirrored = !previous;
    }
    ~skinmirror() { ptr_teng3d->mirrored = previous; }
    skinmirror(const skinmirror&) = delete;
    skinmirror& operator=(const skinmirror&) = delete;

private:
    static float skin_determinant(const kq_teng3dmatrix& t)
    {
        const float* m = t.m;
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    }
    int previous;
};

// What places a level for kq_skin_process: the world's camera, the actor's position and
// orientation, and for attached modes the object of the other skin it hangs from.
struct skinplace {
    kq_tworld3d* world;
    float x, y, z;
    kq_teng3dmatrix rotation;
    bool screen;                 // relative to the world's camera, else to the origin
    kq_tscn3d* attachscene;      // null when not attached
    kq_tobj3d* attachobj3d;
};

// The scene at the counter, turned by the rotation, its camera where the world's is (screen) or at
// the origin, less the actor's position and the offset.
void skin_place(kq_tscn3d* scene, const skinplace& place, uint32_t counter, const kq_teng3dmatrix& rotation,
                const kq_tobj3dpoint& offset)
{
    const kq_tworld3d* world = place.world;
    scene->count = static_cast<int32_t>(counter);
    scene->cameramatrix = world->cameramatrix;
    scene->scenematrix = rotation;
    const kq_tobj3dpoint camera = place.screen ? kq_tobj3dpoint{world->cameraposx, world->cameraposy, world->cameraposz}
                                               : kq_tobj3dpoint{};
    scene->cameraposx = camera.x - place.x - offset.x;
    scene->cameraposy = camera.y - place.y - offset.y;
    scene->cameraposz = camera.z - place.z - offset.z;
}

// The level at the counter, hung from the attach object when there is one: the other skin's scene
// is placed and evaluated first, so that the object's pose at that counter carries the level.
void skin_placelevel(kq_tscn3d* scene, const skinplace& place, uint32_t counter)
{
    if (place.attachscene == nullptr) {
        skin_place(scene, place, counter, place.rotation, {});
        return;
    }
    skin_place(place.attachscene, place, counter, place.rotation, {});
    kq_scn3d_updatematrix(place.attachscene);
    kq_tobj3dpoint p, offset;
    kq_obj3d_getpos(place.attachobj3d, &p.x, &p.y, &p.z);
    kq_eng3d_transform3d(&place.rotation, p.x, p.y, p.z, &offset.x, &offset.y, &offset.z);
    kq_teng3dmatrix rotation = place.rotation;
    if (place.attachobj3d->nbquatern > 0) kq_eng3d_mulmatrix(&place.attachobj3d->matrix, &place.rotation, &rotation);
    skin_place(scene, place, counter, rotation, offset);
}

void skin_transform(kq_tscn3d* scene, bool screen)
{
    if (screen)
        kq_scn3d_transform2d(scene);
    else
        kq_scn3d_transform3d(scene);
}

// One array of both objects: the linked points averaged into each other, or the source's copied.
void skin_weldarray(kq_tobj3dpoint* source, kq_tobj3dpoint* target, int a, int b, bool average)
{
    kq_tobj3dpoint& s = source[a];
    kq_tobj3dpoint& t = target[b];
    if (average) s = {(s.x + t.x) * 0.5f, (s.y + t.y) * 0.5f, (s.z + t.z) * 0.5f};
    t = s;
}

void skin_weldpass(kq_tscn3d* scene, const kq_tskinweld* welds, int nbweld, bool screen, bool average)
{
    for (int w = 0; w < nbweld; ++w) {
        const kq_tskinweld& weld = welds[w];
        kq_tobj3d* source = kq_scn3d_getindexedobj3d(scene, weld.srcobj3d);
        kq_tobj3d* target = kq_scn3d_getindexedobj3d(scene, weld.dstobj3d);
        if (source == nullptr || target == nullptr || source->pointdst3d == nullptr || target->pointdst3d == nullptr)
            continue;
        const bool normals = source->normaldst != nullptr && target->normaldst != nullptr;
        const int nblink = kq_xarray_getnbcell(weld.vertexlink);
        for (int l = 0; l < nblink; ++l) {
            const auto* link = static_cast<const kq_tskinvertexlink*>(kq_xarray_getcell(weld.vertexlink, l, 0));
            const int a = link->src, b = link->dst;
            // Links are checked when read, but a level's scene may be edited since.
            if (a < 0 || b < 0 || a >= source->nbpointdst || b >= target->nbpointdst) continue;
            if (screen) skin_weldarray(source->pointdst2d, target->pointdst2d, a, b, average);
            skin_weldarray(source->pointdst3d, target->pointdst3d, a, b, average);
            if (normals && a < source->nbnormaldst && b < target->nbnormaldst)
                skin_weldarray(source->normaldst, target->normaldst, a, b, average);
        }
    }
}

// The seams closed on the points just transformed: two averaging passes, then the sources copied.
void skin_weld(kq_tskin* skin, int level, bool screen)
{
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    for (int pass = 0; pass < 3; ++pass)
        skin_weldpass(skin->scn3d[level], skin->weld[level], skin->nbweld[level], screen, pass < 2);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
}

} // namespace

uint32_t kq_skin_initanim(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim == nullptr || skin->scn3d[0] == nullptr) return 0;
    const uint32_t speed = skin_speed(skin);
    return speed != 0 ? (static_cast<uint32_t>(anim->start) << 16) / speed : 0;
}

int kq_skin_updateanim(kq_tskin* skin, int n, uint32_t last, uint32_t* counter)
{
    if (skin == nullptr || skin->nbanim <= 0 || counter == nullptr) return 0;
    const kq_tskinanim* chosen = kq_skin_getanim(skin, n);
    const kq_tskinanim& anim = chosen != nullptr ? *chosen : skin->anim[0];
    const uint32_t speed = skin_speed(skin);
    // Positions in 1/256 frames, compared signed.
    int32_t f = static_cast<int32_t>((*counter * speed) >> 8);
    const auto p = static_cast<int32_t>((last * speed) >> 8);
    // The last frame of a loop is the pose of its first: it loops over size - 1 frames.
    const int32_t start = anim.start * 256, loop = (anim.size - 1) * 256, event = start + anim.event * 256;
    int bits = 0;
    if (f < start) {
        f = start;
    } else if (f >= start + loop) {
        bits = KQ_SKIN_EVENTLOOP;
        f = loop > 0 ? start + (f - start) % loop : start;
        if (f >= event) bits |= KQ_SKIN_EVENTFRAME;
    } else {
        return p < event && f >= event ? KQ_SKIN_EVENTFRAME : 0;
    }
    *counter = skin_counter(static_cast<uint32_t>(f), speed);
    return bits;
}

int kq_skin_initanimblendanim(kq_tskin* skin, int old, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim == nullptr || kq_skin_getanim(skin, old) == nullptr) return n;
    return anim->blendanim != -1 ? anim->blendanim : old;
}

float kq_skin_initanimblend(kq_tskin* skin, int source, int n)
{
    const kq_tskinanim* from = kq_skin_getanim(skin, source);
    const kq_tskinanim* to = kq_skin_getanim(skin, n);
    return from != nullptr && to != nullptr ? skin_blendweight(from->blendtype, to->blendtype) : 0.0f;
}

void kq_skin_process(kq_tskin* skin, kq_tworld3d* world, int level, float x, float y, float z, int ax, int ay, int az,
                     kq_teng3dmatrix* matrix, kq_tskin* attachskin, int attachlevel, kq_tobj3d* attachobj3d,
                     uint32_t counter, uint32_t blendcounter, float weight, int mode)
{
    kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
    if (scene == nullptr || world == nullptr) return;
    // A custom matrix of negative scale mirrors the body: its faces are drawn the other way round.
    const skinmirror mirror(matrix);
    if (mode == KQ_SKIN_DRAWTRANSFORMED) {
        kq_scn3d_displaytransform(scene);
        return;
    }
    const bool attached = mode >= KQ_SKIN_ATTACHORIGIN && mode <= KQ_SKIN_ATTACHDRAW;
    skinplace place{world, x, y, z, {}, mode != KQ_SKIN_ORIGIN && mode != KQ_SKIN_ATTACHORIGIN, nullptr, nullptr};
    if (attached) {
        place.attachscene = kq_skin_getscn3d(attachskin, attachlevel);
        place.attachobj3d = attachobj3d;
        if (place.attachscene == nullptr || attachobj3d == nullptr) return;
    }
    kq_teng3dmatrix rotation;
    kq_eng3d_angletomatrixyzx(&rotation, ax, ay, az);
    place.rotation = rotation;
    if (matrix != nullptr) kq_eng3d_mulmatrix(matrix, &rotation, &place.rotation);
    const bool draw = mode == KQ_SKIN_DRAW || mode == KQ_SKIN_ATTACHDRAW;
    const bool welded = skin->nbweld[level] > 0;
    if (weight >= 1.0f) {
        skin_placelevel(scene, place, counter);
        // The common case: drawn in one pass without keeping the transformed points.
        if (draw && !welded && matrix == nullptr) {
            kq_scn3d_display(scene);
            return;
        }
        skin_transform(scene, place.screen);
    } else {
        // The blend-source pose first, then each point moved towards the pose at the counter.
        skin_placelevel(scene, place, blendcounter);
        skin_transform(scene, place.screen);
        if (attached)
            skin_placelevel(scene, place, counter);
        else
            scene->count = static_cast<int32_t>(counter);
        const int count = static_cast<int32_t>(attached ? counter : blendcounter);
        if (place.screen)
            kq_scn3d_blend2d(scene, count, weight, KQ_SCN3D_BLENDPOINTS);
        else
            kq_scn3d_blend3d(scene, count, weight, KQ_SCN3D_BLENDPOINTS);
    }
    if (welded) skin_weld(skin, level, place.screen);
    if (draw) kq_scn3d_displaytransform(scene);
}
