// Animation tracks of a whole scene: appending another scene's tracks, deleting and freeing frames,
// halving the frame rate, the camera keys, and the animation-only copy saved for the skins.
#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// Inserts, merges, deletes and frees keys in the objects' tracks and in the scene's camera array,
// using one frame index for both. Whole-scene edits change the objects first, then the camera
// through the key helpers, and refresh nbmaxanim last, once the tracks have their new lengths.
// Halving the rate repeats the ordinary one-frame deletion, while the export reduces a copy and
// leaves the given scene its meshes and materials.
constexpr char kq_scn3danimsource[] = "kq_scn3d";
constexpr int scn3d_red = 0xF800;  // RGB565 of 255, 0, 0

void scn3d_printred(const char* text) { kq_winbox_printcolorconsol(text, scn3d_red); }

// Key `into` becomes a copy of key `from` when the track is odd and `from` is its last key (the
// last merge has no partner), else the mean of the two.
void scn3d_mergekey(kq_teng3dquatern* keys, int length, int from)
{
    kq_teng3dquatern& into = keys[from - 1];
    const kq_teng3dquatern& next = keys[from];
    // The length is the current one, already shortened by the caller's earlier deletions. A camera
    // track of four keys has three left at k = 2, so key 2, the original key 3, replaces key 1;
    // with six keys, four are left at k = 3 and the mean is taken.
    if ((length & 1) != 0 && from == length - 1) {
        into = next;
        return;
    }
    into.px = (into.px + next.px) * 0.5f, into.py = (into.py + next.py) * 0.5f, into.pz = (into.pz + next.pz) * 0.5f;
    into.qx = (into.qx + next.qx) * 0.5f, into.qy = (into.qy + next.qy) * 0.5f, into.qz = (into.qz + next.qz) * 0.5f;
    into.qw = (into.qw + next.qw) * 0.5f;
}

// The same on every point's vector of a morph array, frame `from` into the frame before it.
void scn3d_mergemorph(kq_tobj3dpoint* cells, int32_t nbcell, int nbpoint, int frames, int from)
{
    // Frames lie one after another, nbpoint cells each, so merging frame 2 of 100 points needs 300
    // cells. A shorter array, such as an empty normal array, is left alone; the product is taken
    // in 64 bits so that it cannot wrap.
    if (static_cast<int64_t>(from + 1) * nbpoint > nbcell) return;
    const bool copy = (frames & 1) != 0 && from == frames - 1;
    for (int p = 0; p < nbpoint; ++p) {
        kq_tobj3dpoint& into = cells[(from - 1) * nbpoint + p];
        const kq_tobj3dpoint& next = cells[from * nbpoint + p];
        if (copy)
            into = next;
        else
            into = {(into.x + next.x) * 0.5f, (into.y + next.y) * 0.5f, (into.z + next.z) * 0.5f};
    }
}

// The objects of the animation scene of that name, ignoring the case of A-Z, inserted at the frame;
// how many matched.
int scn3d_insertobjectanim(kq_tobj3d* object, int frame, kq_tscn3d* animation)
{
    int matches = 0;
    for (int j = 0; j < animation->nbobj3d; ++j) {
        kq_tobj3d* source = &animation->obj3d[j];
        if (kq_str_cmpcase(object->name, source->name) != 0) continue;
        // Counted before the test for keys, so a namesake without animation is reported here and
        // not again as missing by kq_scn3d_insertanim.
        ++matches;
        kq_obj3d_dropoctree(object);
        if (source->nbquatern == 0 && source->nbmorph == 0) {
            scn3d_printred("kq_scn3d_insertanim() error, object have no animation!");
            continue;
        }
        kq_obj3d_insertanim(object, frame, source);
    }
    return matches;
}

// A tetrahedron of four triangles in place of the object's mesh; names, pivot, hierarchy, field
// and keys stay.
void scn3d_tetrahedron(kq_tobj3d* object)
{
    scn3d_freemesh(object);
    kq_obj3d_insertpoint(object, 0.0f, 0.0f, 0.0f);
    kq_obj3d_insertpoint(object, 1.0f, 0.0f, 0.0f);
    kq_obj3d_insertpoint(object, 1.0f, 0.0f, 1.0f);
    kq_obj3d_insertpoint(object, 0.5f, 1.0f, 0.5f);
    // The two faces at each edge run along it in opposite directions, so all four wind alike. For
    // the base, (1,0,0) x (0,0,1) gives (0,-1,0), away from the apex at y = 1.
    kq_obj3d_insertface(object, 0, 1, 2);
    kq_obj3d_insertface(object, 0, 3, 1);
    kq_obj3d_insertface(object, 1, 3, 2);
    kq_obj3d_insertface(object, 0, 2, 3);
}

}  // namespace

void scn3d_insertcamerakeys(kq_tscn3d* scene, int index, int count, const kq_teng3dquatern* keys)
{
    // An index equal to nbcamera appends. A source without camera keys arrives as count 0 and
    // changes nothing.
    if (count <= 0 || keys == nullptr || index < 0 || index > scene->nbcamera) return;
    kq_array_insertarraydebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera), sizeof(kq_teng3dquatern),
                              index, count, keys, kq_scn3danimsource, __LINE__);
}

void scn3d_deletecamerakeys(kq_tscn3d* scene, int start, int count)
{
    // The range is passed on unclamped: start can lie past the last camera key when the objects
    // have longer tracks than the camera.
    kq_array_deleteblockdebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera), sizeof(kq_teng3dquatern),
                              start, count, kq_scn3danimsource, __LINE__);
}

void kq_scn3d_insertanim(kq_tscn3d* scene, int frame, kq_tscn3d* animation)
{
    if (scene == nullptr || animation == nullptr) return;
    if (animation->nbmaxanim == 0) {
        scn3d_printred("kq_scn3d_insertanim() error, no animation found!");
        return;
    }
    // The animation's camera must have no keys or one per frame; another length is refused before
    // any object is touched.
    if (animation->nbcamera != 0 && animation->nbcamera != animation->nbmaxanim) {
        scn3d_printred("kq_scn3d_insertanim() error, camera animation differ nbmaxanim!");
        return;
    }
    int found = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* object = &scene->obj3d[i];
        const int matches = scn3d_insertobjectanim(object, frame, animation);
        if (matches == 0) {
            scn3d_printred("kq_scn3d_insertanim() warning, animation object not found:");
            scn3d_printred(object->name);
        } else if (matches > 1) {
            scn3d_printred("kq_scn3d_insertanim() warning, multiple object animation found:");
            scn3d_printred(object->name);
        }
        // Counts objects of the scene, not matches, so two sources for one object cannot make up
        // for another object without any.
        if (matches != 0) ++found;
    }
    if (found != scene->nbobj3d) scn3d_printred("kq_scn3d_insertanim() warning, object animation missing.");
    scn3d_insertcamerakeys(scene, frame, animation->nbcamera, animation->camera);
    kq_scn3d_updatenbmaxanim(scene);
}

void kq_scn3d_deleteanim(kq_tscn3d* scene, int start, int n)
{
    if (scene == nullptr || start < 0 || n < 1) return;
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_deleteanim(&scene->obj3d[i], start, n);
    scn3d_deletecamerakeys(scene, start, n);
    kq_scn3d_updatenbmaxanim(scene);
}

void kq_scn3d_freeanim(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_freeanim(&scene->obj3d[i]);
    kq_scn3d_freecameraanim(scene);
    kq_scn3d_updatenbmaxanim(scene);
}

int kq_scn3d_optimizeanim(kq_tscn3d* scene)
{
    if (scene == nullptr) return 0;
    const auto halve = [](int32_t* speed) { *speed = static_cast<int32_t>(static_cast<uint32_t>(*speed) >> 1); };
    halve(&scene->cameraspeed);
    halve(&scene->quaternspeed);
    halve(&scene->morphspeed);
    // Read once, because kq_scn3d_deleteanim refreshes nbmaxanim inside the loop. Below three
    // frames no key is removed and 0 is returned, with the speeds already halved.
    const int n = scene->nbmaxanim;
    if (n < 3) return 0;
    // Each step deletes frame k, which moves the next pair down to k and k + 1, so k advances by
    // one. Six camera keys end as the means of 0 and 1, 2 and 3, 4 and 5; an object's six end as
    // key 0 and the last two of those means.
    for (int k = 1; k <= n >> 1; ++k) {
        if (k < scene->nbcamera) scn3d_mergekey(scene->camera, scene->nbcamera, k);
        // Objects keep their first key: the first step only drops key 1.
        for (int i = 0; k != 1 && i < scene->nbobj3d; ++i) {
            kq_tobj3d& object = scene->obj3d[i];
            if (k < object.nbquatern) scn3d_mergekey(object.quatern, object.nbquatern, k);
            if (k < object.nbmorph) {
                scn3d_mergemorph(object.morphpoint, object.nbmorphpoint, object.nbpoint, object.nbmorph, k);
                scn3d_mergemorph(object.morphnormal, object.nbmorphnormal, object.nbpoint, object.nbmorph, k);
            }
        }
        // Must follow the merges, which still read frame k.
        kq_scn3d_deleteanim(scene, k, 1);
    }
    return 1;
}

void kq_scn3d_exportanim(kq_tscn3d* scene, const char* filename)
{
    if (scene == nullptr) return;
    kq_tscn3d* copy = kq_scn3d_copy(scene);
    for (int i = 0; i < copy->nbobj3d; ++i) scn3d_tetrahedron(&copy->obj3d[i]);
    for (int m = 0; m < copy->nbmaterial; ++m) {
        // The bitmaps go before the material array because its records hold their pointers.
        kq_bitmap_free(copy->material[m].bitmap);
        copy->material[m].bitmap = nullptr;
    }
    kq_array_freedebug(&copy->nbmaterial, reinterpret_cast<void**>(&copy->material), kq_scn3danimsource, __LINE__);
    kq_scn3d_save(copy, filename);
    kq_scn3d_free(copy);
}

// The scene must not be null here, as it is read untested.
int kq_scn3d_getnbcameraanim(kq_tscn3d* scene) { return scene->nbcamera; }

void kq_scn3d_insertcameraanim(kq_tscn3d* scene, int index, kq_tscn3d* source)
{
    if (scene == nullptr || source == nullptr || index < 0 || index > scene->nbcamera) return;
    scn3d_insertcamerakeys(scene, index, source->nbcamera, source->camera);
    kq_scn3d_updatenbmaxanim(scene);
}

void kq_scn3d_insertcameraanimangle(kq_tscn3d* scene, int index, float x, float y, float z, int anglex, int angley,
                                    int anglez)
{
    if (scene == nullptr) return;
    // A camera key made this way holds plain angles in qx, qy and qz with qw at 0, not a
    // quaternion; kq_scn3d_getcameraanimangle reads them back from the same fields.
    const kq_teng3dquatern key{x, y, z, static_cast<float>(anglex), static_cast<float>(angley),
                               static_cast<float>(anglez), 0.0f};
    scn3d_insertcamerakeys(scene, index, 1, &key);
}

void kq_scn3d_getcameraanimangle(kq_tscn3d* scene, int index, float* x, float* y, float* z, int32_t* anglex,
                                 int32_t* angley, int32_t* anglez)
{
    // A null scene or an index outside 0 to nbcamera - 1 gives zeros. All six outputs are written
    // on both paths, so each pointer must be valid.
    if (scene == nullptr || index < 0 || index >= scene->nbcamera) {
        *x = *y = *z = 0.0f;
        *anglex = *angley = *anglez = 0;
        return;
    }
    const kq_teng3dquatern& key = scene->camera[index];
    *x = key.px, *y = key.py, *z = key.pz;
    *anglex = kq_float_toint(key.qx), *angley = kq_float_toint(key.qy), *anglez = kq_float_toint(key.qz);
}

void kq_scn3d_freecameraanim(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    kq_array_freedebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera), kq_scn3danimsource, __LINE__);
}
