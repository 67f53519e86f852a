// The scene's material and object arrays: inserting, deleting, replacing and purging materials,
// inserting and deleting objects, and adding a face to an object from the staged polygon.
#include <algorithm>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

constexpr char kq_scn3deditsource[] = "kq_scn3d";

// Adds n cells at the end and returns the first new one. The array pointer is passed by address
// and may change, so earlier pointers into the same array must not be used afterwards.
template <typename T>
T* scn3d_append(int32_t* count, T** data, int32_t n = 1)
{
    return static_cast<T*>(kq_array_insertblockdebug(count, reinterpret_cast<void**>(data), sizeof(T), *count, n,
                                                     kq_scn3deditsource, __LINE__));
}

// Cells above the index move down by one, so any stored index beyond it has to be lowered by the
// caller.
template <typename T>
void scn3d_deletecell(int32_t* count, T** data, int32_t index)
{
    kq_array_deletecelldebug(count, reinterpret_cast<void**>(data), sizeof(T), index, kq_scn3deditsource, __LINE__);
}

bool scn3d_validmaterial(const kq_tscn3d* scene, int index)
{
    return scene != nullptr && index >= 0 && index < scene->nbmaterial;
}

// Gives the material the picture, checked against the texture rules.
void scn3d_setpicture(kq_tmaterial3d* material, kq_tbitmap* picture, int compression)
{
    kq_bitmap_free(material->bitmap);
    // Cleared so that the calls below cannot meet the freed picture.
    material->bitmap = nullptr;
    kq_material3d_setcompression(material, compression);
    kq_material3d_setbitmap(material, picture);
}

// Every face material slot passes through the function.
template <typename Change>
void scn3d_eachfacematerial(kq_tscn3d* scene, Change change)
{
    // The loop covers all the slots of a face, including channels beyond its channel count, so
    // unused slots are renumbered too.
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        for (int f = 0; f < object.nbface; ++f)
            for (int32_t& slot : object.face[f].material) slot = change(slot);
    }
}

// Frees the material's picture and removes its cell; wrappers are already released.
void scn3d_removematerial(kq_tscn3d* scene, int index)
{
    kq_bitmap_free(scene->material[index].bitmap);
    scn3d_deletecell(&scene->nbmaterial, &scene->material, index);
}

// The value's low byte, as a face stores its bytes.
uint8_t scn3d_byte(int value) { return static_cast<uint8_t>(value); }

// The i-th entry of a per-channel array given by a caller; a missing array reads as zeros.
int scn3d_entry(const int* values, int c) { return values != nullptr ? values[c] : 0; }

}  // namespace

void scn3d_releaseobjectwrappers(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        scn3d_runparenthook(&object.parentclass, &object.deleteclass);
    }
}

void scn3d_releasematerialwrappers(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbmaterial; ++i) kq_material3d_releaseparentclass(&scene->material[i]);
}

// Takes ownership of the picture, freeing it when there is no scene. A picture whose name matches
// an existing material's replaces that picture in place, so the faces using the index stay valid.
// The result 0 is also a real index, so it does not by itself signal failure.
int kq_scn3d_insertmaterial3d(kq_tscn3d* scene, kq_tbitmap* picture, int compression)
{
    if (scene == nullptr) {
        kq_bitmap_free(picture);
        return 0;
    }
    if (picture == nullptr) return 0;
    scn3d_releasematerialwrappers(scene);
    for (int i = 0; i < scene->nbmaterial; ++i) {
        kq_tbitmap* old = scene->material[i].bitmap;
        if (old != nullptr && kq_str_cmpcase(kq_bitmap_getname(old), kq_bitmap_getname(picture)) == 0) {
            scn3d_setpicture(&scene->material[i], picture, compression);
            return i;
        }
    }
    // The new cell must start with a null bitmap, because scn3d_setpicture frees whatever the cell
    // holds.
    scn3d_setpicture(scn3d_append(&scene->nbmaterial, &scene->material), picture, compression);
    return scene->nbmaterial - 1;
}

void kq_scn3d_deletematerial3d(kq_tscn3d* scene, int index)
{
    if (!scn3d_validmaterial(scene, index)) return;
    scn3d_releasematerialwrappers(scene);
    scn3d_removematerial(scene, index);
    // Slots at or above the deleted index drop by one, stopping at 0. Deleting material 2 turns
    // slot 5 into 4 and slot 2 into 1; deleting material 0 leaves slot 0 at 0.
    scn3d_eachfacematerial(scene, [index](int32_t slot) { return slot >= index ? std::max(slot - 1, 0) : slot; });
}

// Takes ownership of the picture, which is freed when the index is out of range. The array keeps
// its size and place, so no wrappers are released and no face slot changes.
void kq_scn3d_replacematerial3d(kq_tscn3d* scene, kq_tbitmap* picture, int index)
{
    if (picture == nullptr) return;
    if (!scn3d_validmaterial(scene, index)) {
        kq_bitmap_free(picture);
        return;
    }
    kq_tmaterial3d* material = &scene->material[index];
    kq_bitmap_free(material->bitmap);
    material->bitmap = picture;
    kq_material3d_check(material);
}

void kq_scn3d_purgematerial3d(kq_tscn3d* scene)
{
    if (scene == nullptr || scene->nbmaterial == 0) return;
    scn3d_releasematerialwrappers(scene);
    const int count = scene->nbmaterial;
    // One pass marks what the faces use; then each material's new index is its old one less the
    // unused ones before it. A removed material has no face, so no face slot needs the clamp of
    // a single deletion.
    auto* newindex = static_cast<int32_t*>(kq_mem_clearallocdebug(static_cast<uint32_t>(count) * sizeof(int32_t),
                                                                   kq_scn3deditsource, __LINE__));
    // Materials with an animated texture are kept even when no face refers to them.
    for (int i = 0; i < count; ++i)
        if (scene->material[i].animationtype == KQ_MATERIAL3D_ANIMATIONTEXTURE) newindex[i] = 1;
    // This pass only reads: each slot is returned as it was, and values outside the array mark
    // nothing.
    scn3d_eachfacematerial(scene, [&](int32_t slot) {
        if (slot >= 0 && slot < count) newindex[slot] = 1;
        return slot;
    });
    int kept = 0;
    // The marks become new indices in place. With five materials of which 0, 2 and 4 are used, the
    // table ends as 0, -1, 1, -1, 2, with kept at 3.
    for (int i = 0; i < count; ++i) {
        if (newindex[i] == 0) {
            kq_bitmap_free(scene->material[i].bitmap);
            newindex[i] = -1;
            continue;
        }
        // kept never exceeds i, so a copy cannot overwrite a material still to be examined.
        scene->material[kept] = scene->material[i];
        newindex[i] = kept++;
    }
    const int removed = count - kept;
    if (removed != 0) {
        // The tail cells are leftovers whose pictures were either freed or moved to lower cells,
        // so the block is cut off without freeing any bitmap again.
        kq_array_deleteblockdebug(&scene->nbmaterial, reinterpret_cast<void**>(&scene->material),
                                  sizeof(kq_tmaterial3d), kept, removed, kq_scn3deditsource, __LINE__);
        // Slots past the array fall by every removal, as deletions one by one would lower them.
        scn3d_eachfacematerial(scene, [&](int32_t slot) {
            // Negative slots stay as they are. With five materials and two removed, slot 4 takes
            // its table entry 2, and slot 7 becomes 5.
            if (slot < 0) return slot;
            return slot < count ? newindex[slot] : slot - removed;
        });
    }
    kq_mem_deallocdebug(newindex, kq_scn3deditsource, __LINE__);
}

int kq_scn3d_getnbmaterial3d(kq_tscn3d* scene) { return scene != nullptr ? scene->nbmaterial : 0; }

// The scene must not be null. Returns the first material whose picture has the name, or null; the
// pointer holds only until the material array is next resized.
kq_tmaterial3d* kq_scn3d_getnamedmaterial3d(kq_tscn3d* scene, const char* name)
{
    for (int i = 0; i < scene->nbmaterial; ++i) {
        kq_tbitmap* picture = scene->material[i].bitmap;
        if (picture != nullptr && kq_str_cmpcase(kq_bitmap_getname(picture), name) == 0) return &scene->material[i];
    }
    return nullptr;
}

int kq_scn3d_getmaterial3dindex(kq_tscn3d* scene, kq_tmaterial3d* material)
{
    if (scene == nullptr) return 0;
    return kq_material3d_arraygetmaterialindex(scene->nbmaterial, scene->material, material);
}

void kq_scn3d_insertobj3d(kq_tscn3d* scene, const char* name, float x, float y, float z)
{
    if (scene == nullptr) return;
    // Done before the append, while the wrappers can still be reached through the array's present
    // place.
    scn3d_releaseobjectwrappers(scene);
    kq_tobj3d* object = scn3d_append(&scene->nbobj3d, &scene->obj3d);
    kq_obj3d_setname(object, name);
    object->posx = x, object->posy = y, object->posz = z;
    kq_obj3d_makepointer(object, scene);
    // Zero would name object 0 as the parent, so -1 is stored before the unlink call looks at the
    // new object.
    object->parent = -1;
    kq_scn3d_unlinkobj3d(scene, scene->nbobj3d - 1);
}

// Children are handed to the deleted object's parent, then the object leaves the hierarchy and the
// root list. Only after that are the remaining indices lowered and the cell removed, since the
// link calls need the old numbering.
void kq_scn3d_deleteobj3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d) return;
    kq_obj3d_dropoctree(&scene->obj3d[index]);
    // The last child is taken each time and everything is read afresh, because linking changes the
    // child list being walked.
    while (scene->obj3d[index].nbchild > 0) {
        const kq_tobj3d& object = scene->obj3d[index];
        const int32_t last = object.child[object.nbchild - 1];
        const int32_t before = object.nbchild;
        kq_scn3d_linkobj3d(scene, last, object.parent);
        // A damaged entry the link cannot move is dropped.
        kq_tobj3d& owner = scene->obj3d[index];
        // If the count did not fall, removing the entry by hand guarantees that the loop ends.
        if (owner.nbchild == before) scn3d_deletecell(&owner.nbchild, &owner.child, before - 1);
    }
    kq_scn3d_unlinkobj3d(scene, index);
    for (int r = 0; r < scene->nbroot;) {
        if (scene->root[r] == index) {
            // The next root slides into position r, so r is not advanced after a removal.
            scn3d_deletecell(&scene->nbroot, &scene->root, r);
            continue;
        }
        if (scene->root[r] > index) --scene->root[r];
        ++r;
    }
    scn3d_releaseobjectwrappers(scene);
    // Stored links above the deleted index follow the coming shift: when object 3 goes, a parent
    // or child index of 5 becomes 4 and one of 2 stays. A parent of -1 is never above the index,
    // so it is untouched.
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        if (object.parent > index) --object.parent;
        for (int c = 0; c < object.nbchild; ++c)
            if (object.child[c] > index) --object.child[c];
    }
    // What the object owns is freed while its cell still exists; afterwards the cell holds the
    // next object.
    scn3d_freeobject(&scene->obj3d[index]);
    scn3d_deletecell(&scene->nbobj3d, &scene->obj3d, index);
}

// Appends the staged polygon as one face with its own points and corners, and returns false with
// nothing changed when the input is refused. The caller must then run kq_obj3d_makepointer, as
// kq_scn3d_insertobj3dface does.
bool scn3d_appendstagedface(kq_tscn3d* scene, int index, int nbchannel, int effectchannel, int smoothinggroup,
                            const int* materials, const int* alphas, const int* reds, const int* greens,
                            const int* blues, const int* renders, int flag)
{
    const kq_teng3d& engine = *ptr_teng3d;
    const int staged = engine.nbstagedvertex;
    // A face needs at least three staged vertices, and every check comes before the first change
    // to the object.
    if (scene == nullptr || staged <= 2 || index < 0 || index >= scene->nbobj3d) return false;
    kq_tobj3d* object = &scene->obj3d[index];
    // The tree was built for the old set of faces, so it goes before the face array grows.
    kq_obj3d_dropoctree(object);
    // The old count is the index of the first new point. With 8 points present and 4 staged, the
    // corners refer to points 8 to 11.
    const int32_t firstpoint = object->nbpoint;
    kq_tobj3dpoint* points = scn3d_append(&object->nbpoint, &object->pointsrc, staged);
    for (int k = 0; k < staged; ++k) {
        const kq_teng3dvertex& vertex = engine.clipbufferb[k];
        points[k] = {vertex.x, vertex.y, vertex.z};
    }
    const int32_t firstcorner = object->nbpointface;
    kq_tobj3dface* face = scn3d_append(&object->nbface, &object->face);
    face->flags = flag != 0 ? KQ_OBJ3DFACE_DOUBLESIDED : 0u;
    for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
        // Only the low byte is kept here and in the colours below, without clamping: 256 is stored
        // as 0 and -1 as 255.
        face->render[c] = scn3d_byte(scn3d_entry(renders, c));
        face->color[c][KQ_ENG3D_ALPHA] = scn3d_byte(scn3d_entry(alphas, c));
        face->color[c][KQ_ENG3D_RED] = scn3d_byte(scn3d_entry(reds, c));
        face->color[c][KQ_ENG3D_GREEN] = scn3d_byte(scn3d_entry(greens, c));
        face->color[c][KQ_ENG3D_BLUE] = scn3d_byte(scn3d_entry(blues, c));
        // Materials are stored at full width and not checked against the material count; with no
        // array given, every channel uses material 0.
        face->material[c] = scn3d_entry(materials, c);
    }
    // The face pipeline indexes four-entry arrays with the channel count.
    face->nbchannel = static_cast<uint8_t>(std::clamp(nbchannel, 1, KQ_OBJ3D_NBCHANNEL));
    face->effectchannel = scn3d_byte(effectchannel);
    face->smoothinggroup = static_cast<uint16_t>(smoothinggroup);
    // The corner count is held in 16 bits.
    face->nbpointface = static_cast<uint16_t>(staged);
    face->firstpointface = firstcorner;
    // Corners live in an array of their own, so growing it leaves the face pointer valid. The new
    // block starts at the firstcorner index already stored in the face.
    kq_tobj3dpointface* corners = scn3d_append(&object->nbpointface, &object->pointface, staged);
    for (int k = 0; k < staged; ++k) {
        const kq_teng3dvertex& vertex = engine.clipbufferb[k];
        kq_tobj3dpointface& corner = corners[k];
        // Each staged vertex gets a new point, even where its position equals an existing one.
        corner.point = static_cast<uint32_t>(firstpoint + k);
        // The source and working colours start out equal.
        corner.color[KQ_ENG3D_RED] = corner.colordst[KQ_ENG3D_RED] = scn3d_byte(kq_float_toint(vertex.r));
        corner.color[KQ_ENG3D_GREEN] = corner.colordst[KQ_ENG3D_GREEN] = scn3d_byte(kq_float_toint(vertex.g));
        corner.color[KQ_ENG3D_BLUE] = corner.colordst[KQ_ENG3D_BLUE] = scn3d_byte(kq_float_toint(vertex.b));
        // Coordinates are copied for all channels, whatever channel count the face was given.
        for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
            corner.u[c] = vertex.u[c];
            corner.v[c] = vertex.v[c];
        }
    }
    return true;
}

void kq_scn3d_insertobj3dface(kq_tscn3d* scene, int index, int nbchannel, int effectchannel, int smoothinggroup,
                              const int* materials, const int* alphas, const int* reds, const int* greens,
                              const int* blues, const int* renders, int flag)
{
    // The pointer set-up runs only after a successful append, when the index is known to be valid
    // and the object's arrays may have moved.
    if (scn3d_appendstagedface(scene, index, nbchannel, effectchannel, smoothinggroup, materials, alphas, reds, greens,
                               blues, renders, flag))
        kq_obj3d_makepointer(&scene->obj3d[index], scene);
}

void kq_scn3d_insertobj3dsimpleface(kq_tscn3d* scene, int index, int effectchannel, int smoothinggroup, int material,
                                    int alpha, int red, int green, int blue, int render, int flag)
{
    // Four entries each, the unused channels zero: the face reads all four.
    const int materials[KQ_OBJ3D_NBCHANNEL] = {material}, alphas[KQ_OBJ3D_NBCHANNEL] = {alpha};
    const int reds[KQ_OBJ3D_NBCHANNEL] = {red}, greens[KQ_OBJ3D_NBCHANNEL] = {green};
    const int blues[KQ_OBJ3D_NBCHANNEL] = {blue}, renders[KQ_OBJ3D_NBCHANNEL] = {render};
    // The channel count is 1, so only the first entry of each array carries a caller's value.
    kq_scn3d_insertobj3dface(scene, index, 1, effectchannel, smoothinggroup, materials, alphas, reds, greens, blues,
                             renders, flag);
}
