// The conversion of a staging record into a scene, its first steps: set-up, materials, empty
// objects, skinning, objects and object parameters. The steps after them are in
// kq_importer3d_output.cpp.
#include <map>
#include <string>
#include <vector>

#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_importer3d_internal.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

// Turns a staged import record into a new scene in six ordered steps, carrying the scene, the
// error flag and one reusable key record in a conversion struct. Materials go first, so that each
// staged channel learns its scene material index. Skinning then rewrites the staged geometry
// itself, cutting weighted meshes into rigid pieces on their bones, before objects are built from
// it. The last step goes back over the built objects by index, so staged objects and scene objects
// have to keep the same order. A progress window follows each step that loops over the record.
constexpr int importer3d_progressmode = 0;
constexpr int importer3d_progressfull = 256;

kq_timporter3dmaterial* importer3d_material(const kq_timporter3d* importer, int index)
{
    return importer3d_cell<kq_timporter3dmaterial>(importer->material, index);
}

kq_timporter3dobject* importer3d_object(const kq_timporter3d* importer, int index)
{
    return importer3d_cell<kq_timporter3dobject>(importer->object, index);
}

// The staged material a face names; null when its index lies outside the materials.
kq_timporter3dmaterial* importer3d_facematerial(const kq_timporter3d* importer, const kq_timporter3dface& face)
{
    if (face.material < 0 || face.material >= importer3d_count(importer->material)) return nullptr;
    return importer3d_material(importer, face.material);
}

// ---- Step 1 ----

void importer3d_setsystemkey(const char* key, const char* value)
{
    // The option goes into the system field, which belongs to no single conversion: it stays there
    // after this conversion ends, until it is set again.
    kq_field_setnamedkeyvalue(kq_sys_getfield(), key, value);
}

// Prepares what the later steps take for granted: the key record, the scene with its name, and at
// least one staged material. Camera keys go straight into the scene here, as they depend on no
// material or object.
void importer3d_setup(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    char level[KQ_STR_BUFFERSIZE];
    kq_str_inttodec(level, importer->optimizationlevel);
    importer3d_setsystemkey("importer_optimizationlevel", level);
    // Skinning and the object keys both refill this one record; importer3d_convertoutput releases
    // it, so it must stay valid through all the steps.
    conversion.key = kq_eng3d_quaternnew();
    conversion.scene = kq_scn3d_new();
    kq_scn3d_setname(conversion.scene, importer->scenename);
    // This has to come before the material step, which would otherwise loop over nothing. The null
    // texture name gives the channel only a render name and opaque white.
    if (importer3d_count(importer->material) == 0) {
        kq_importer3d_materialinsert(importer, "Nullmaterial");
        kq_importer3d_materialinsertchannel(importer, nullptr, "", "gm_nullmaterial", 255, 255, 255, 255);
    }
    // The test guards the table lookup. A number outside the range leaves the key as it stood
    // before, with no default written.
    if (importer->texturecompression >= 0 && importer->texturecompression <= KQ_IMPORTER3D_COMPRESSIONVQ)
        importer3d_setsystemkey("importer_texturecompression", importer3d_compressions[importer->texturecompression]);
    for (int k = 0; k < importer3d_count(importer->camerakey); k++) {
        const auto* key = importer3d_cell<kq_timporter3dcamerakey>(importer->camerakey, k);
        // The current count as the position appends each key, so the staged order is the playing
        // order. Angles are turned into integers on the way.
        kq_scn3d_insertcameraanimangle(conversion.scene, kq_scn3d_getnbcameraanim(conversion.scene), key->x, key->y,
                                       key->z, kq_float_toint(key->angle1), kq_float_toint(key->angle2),
                                       kq_float_toint(key->angle3));
    }
}

// ---- Step 2 ----

// Pictures already handed to the scene, with the index they took: a picture staged in two
// channels or materials is handed over once (a second hand-over would free the picture the scene
// keeps).
struct importer3d_handed {
    std::vector<std::pair<kq_tbitmap*, int>> pictures;

    // Gives the scene index for a picture, comparing pointers and not names. On a repeat the first
    // hand-over's compression stands and the one passed now is ignored.
    int insert(kq_tscn3d* scene, kq_tbitmap* picture, int compression)
    {
        for (const auto& [handed, index] : pictures)
            if (handed == picture) return index;
        const int index = kq_scn3d_insertmaterial3d(scene, picture, compression);
        pictures.emplace_back(picture, index);
        return index;
    }

    // The scene owns what it was handed: no staged slot may keep it, or the record would free it too.
    void release(kq_timporter3d* importer) const
    {
        // The scan covers materials that are not in use as well: conversion skips them, yet one of
        // their slots may share a picture that a used material handed over.
        for (int i = 0; i < importer3d_count(importer->material); i++)
            for (kq_tbitmap*& slot : importer3d_material(importer, i)->bitmap)
                for (const auto& handed : pictures)
                    if (slot == handed.first) slot = nullptr;
    }
};

void importer3d_materialsettings(kq_tmaterial3d* material, const kq_timporter3dmaterial& staged)
{
    kq_material3d_setmipmap(material, staged.mipmap);
    kq_material3d_setfiltering(material, staged.filtering);
    kq_material3d_setcompression(material, staged.compression);
    kq_material3d_setdynamic(material, staged.dynamic);
}

void importer3d_framesettings(kq_tmaterial3d* frame, const kq_timporter3dmaterial& staged)
{
    importer3d_materialsettings(frame, staged);
    kq_material3d_setanimationtypetexture(frame);
    kq_material3d_setanimationspeed(frame, staged.animspeed);
    kq_material3d_setanimationsize(frame, staged.animsizex, staged.animsizey);
}

// The frames of a texture animation: dir/water.tga gives dir/water0.tga, dir/water1.tga, ... until
// one is missing; none at all switches the animation off. Gives the material again, looked up by
// its index since adding frames may move the scene's materials.
kq_tmaterial3d* importer3d_animationframes(kq_tscn3d* scene, kq_tmaterial3d* material, const char* texturefile,
                                           const kq_timporter3dmaterial& staged, const importer3d_progress& progress)
{
    // The index is taken while the pointer is still good, because it is the only way back to the
    // material after an insertion.
    const int index = kq_scn3d_getmaterial3dindex(scene, material);
    kq_material3d_setanimationtypetexture(material);
    char directory[KQ_STR_BUFFERSIZE], name[KQ_STR_BUFFERSIZE], extension[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(directory, texturefile);
    kq_str_getfilename(name, texturefile);
    kq_str_getfileextension(extension, texturefile);
    for (int k = 0;; k++) {
        char frame[KQ_STR_BUFFERSIZE];
        kq_str_copy(frame, directory);
        // Nothing is put between directory and name, so the directory text must bring its own
        // separator. With "dir/", "water", 0 and "tga" the result is "dir/water0.tga".
        kq_str_append(frame, name);
        kq_str_appenddec(frame, k);
        kq_str_append(frame, ".");
        kq_str_append(frame, extension);
        // A frame the scene already holds is not loaded again, but it still gets the settings and
        // counts as a frame, so the search goes on with the next number.
        if (kq_tmaterial3d* found = kq_scn3d_getnamedmaterial3d(scene, frame)) {
            importer3d_framesettings(found, staged);
            continue;
        }
        kq_tbitmap* picture = kq_importer3d_loadbitmap(frame);
        if (!picture) {
            // Numbering must start at 0: with only water1.tga present, the first try fails and the
            // animation is switched off. A failure at a later number just ends the sequence and
            // keeps the frames found so far.
            if (k == 0) kq_material3d_disableanimation(material);
            return material;
        }
        kq_winbox_printconsol(frame);
        progress.refresh();
        const int added = kq_scn3d_insertmaterial3d(scene, picture, 0);
        // Both materials are fetched by index after the insertion, the base one to be returned or
        // used in the next round, the new one to take its settings.
        material = kq_scn3d_getindexedmaterial3d(scene, index);
        importer3d_framesettings(kq_scn3d_getindexedmaterial3d(scene, added), staged);
    }
}

// A slot naming a texture file: the scene material of its bare name, loaded when there is none yet.
void importer3d_texturematerial(importer3d_conversion& conversion, kq_timporter3dmaterial& staged, int slot,
                                const importer3d_progress& progress)
{
    kq_tscn3d* scene = conversion.scene;
    const char* texturefile = staged.texturefile[slot];
    char bare[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(bare, texturefile);
    // The lookup uses the name without directory or extension, so a/wall.tga and b/wall.tga share
    // one scene material: the second file is not loaded, and the second slot's settings replace
    // the first's.
    if (kq_tmaterial3d* existing = kq_scn3d_getnamedmaterial3d(scene, bare)) {
        staged.material3dindex[slot] = kq_scn3d_getmaterial3dindex(scene, existing);
    } else {
        kq_winbox_printconsol(texturefile);
        if (kq_tbitmap* picture = kq_importer3d_loadbitmap(texturefile)) {
            staged.material3dindex[slot] = kq_scn3d_insertmaterial3d(scene, picture, staged.compression);
        } else {
            kq_winbox_printcolorconsol("Warning, texture not found!", kq_bitmap_pixelconvert24to16(255, 0, 0));
            // A texture that is not found does not stop the conversion; the flag is kept for the
            // steps after these.
            conversion.error = 1;
        }
    }
    // Looked up afresh by name because an insertion may have moved the materials; this serves both
    // the slot that found its material and the one that loaded it.
    kq_tmaterial3d* material = kq_scn3d_getnamedmaterial3d(scene, bare);
    importer3d_materialsettings(material, staged);
    if (staged.animblock) kq_material3d_setanimationtypeblock(material);
    if (staged.animscroll) kq_material3d_setanimationtypescroll(material);
    if (staged.animwave) kq_material3d_setanimationtypewave(material);
    if (staged.animtexture && material)
        material = importer3d_animationframes(scene, material, texturefile, staged, progress);
    // Speed and size come after the frames, on the pointer importer3d_animationframes gave back,
    // since the one passed in may no longer be valid.
    kq_material3d_setanimationspeed(material, staged.animspeed);
    kq_material3d_setanimationsize(material, staged.animsizex, staged.animsizey);
}

// Fills material3dindex for the slots of each used material, which the object step later copies
// onto faces. A staged picture takes precedence over a texture file name in the same slot.
void importer3d_convertmaterials(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    kq_winbox_printconsol("");
    const int n = importer3d_count(importer->material);
    const importer3d_progress progress = importer3d_progress::open("Importing materials...", n);
    importer3d_handed handed;
    for (int i = 0; i < n; i++) {
        progress.step(i);
        kq_timporter3dmaterial& staged = *importer3d_material(importer, i);
        if (!staged.used) continue;
        for (int slot = 0; slot < KQ_IMPORTER3D_NBCHANNEL; slot++) {
            if (kq_tbitmap* picture = staged.bitmap[slot]) {
                kq_winbox_printconsol(kq_bitmap_getname(picture));
                staged.material3dindex[slot] = handed.insert(conversion.scene, picture, staged.compression);
            } else if (staged.texturefile[slot][0]) {
                importer3d_texturematerial(conversion, staged, slot, progress);
            }
        }
    }
    // This waits for the end of the loop: a later slot with the same picture must still hold its
    // pointer to be given the index. Pictures that were not handed over stay with the record.
    handed.release(importer);
    progress.close();
}

// ---- Step 3 ----

void importer3d_cleanemptyobjects(kq_timporter3d* importer)
{
    const int n = importer3d_count(importer->object);
    const importer3d_progress progress = importer3d_progress::open("Cleaning empty objects...", n);
    for (int i = 0; i < n; i++) {
        progress.step(i);
        kq_timporter3dobject* object = importer3d_object(importer, i);
        // Only the geometry goes. The object keeps its place in the array, so indexes stay valid,
        // and it can still serve as a parent or as a bone that skinning fills again.
        if (object->empty) importer3d_emptyobject(importer, object);
    }
    progress.close();
}

// ---- Step 4 ----

// The first staged object of that name, ignoring case; -1 for none.
int importer3d_findobject(const kq_timporter3d* importer, const char* name)
{
    // With duplicate names the lowest index wins, so weights cannot reach a later object of the
    // same name.
    for (int i = 0; i < importer3d_count(importer->object); i++)
        if (kq_str_cmpcase(importer3d_object(importer, i)->name, name) == 0) return i;
    return -1;
}

// Pass a: every weight names its bone's index, and each bone loses its own geometry. A weight
// naming no object, or its own mesh (which emptying would destroy while it is read), is deleted.
void importer3d_findbones(kq_timporter3d* importer)
{
    for (int o = 0; o < importer3d_count(importer->object); o++) {
        kq_txarray* vertices = importer3d_object(importer, o)->vertex;
        for (int v = 0; v < importer3d_count(vertices); v++) {
            kq_txarray* weights = importer3d_cell<kq_timporter3dvertex>(vertices, v)->weight;
            for (int w = 0; w < importer3d_count(weights);) {
                auto* weight = importer3d_cell<kq_timporter3dweight>(weights, w);
                weight->boneindex = importer3d_findobject(importer, weight->bone);
                if (weight->boneindex < 0 || weight->boneindex == o) {
                    kq_xarray_deletecelldebug(weights, w, __FILE__, __LINE__);
                    // The index stays put, because the deletion moves the next weight into this
                    // cell; stepping on would skip it.
                    continue;
                }
                // The bone's own shape is dropped before any face is moved, so that afterwards it
                // holds only skinned faces. Emptying it again for each further weight finds
                // nothing left to remove.
                importer3d_emptyobject(importer, importer3d_object(importer, weight->boneindex));
                w++;
            }
        }
    }
}

// The bone of a face: the staged object of highest score (sum of its weights on the three corners
// times their count squared), the first of equal ones; -1 when no score is above 0.
int importer3d_facebone(const kq_timporter3dobject& mesh, const kq_timporter3dface& face)
{
    // The map runs in ascending index order, which together with the strict comparison below makes
    // the lowest index win a tie. Sums and counts are 64 bits wide because the score multiplies
    // them.
    std::map<int, std::pair<int64_t, int64_t>> bones; // index: sum, count
    for (const kq_timporter3dcorner& corner : face.corner) {
        if (corner.vertex < 0 || corner.vertex >= importer3d_count(mesh.vertex)) continue;
        kq_txarray* weights = importer3d_cell<kq_timporter3dvertex>(mesh.vertex, corner.vertex)->weight;
        for (int w = 0; w < importer3d_count(weights); w++) {
            const auto* weight = importer3d_cell<kq_timporter3dweight>(weights, w);
            auto& [sum, count] = bones[weight->boneindex];
            sum += weight->weight;
            count++;
        }
    }
    int best = -1;
    int64_t bestscore = 0;
    for (const auto& [bone, entry] : bones) {
        // Squaring the count favours a bone that holds several corners over one strong corner. One
        // weight of 100 scores 100 x 1 x 1 = 100, while two weights of 20 score 40 x 2 x 2 = 160
        // and win.
        const int64_t score = entry.first * entry.second * entry.second;
        if (score > bestscore) best = bone, bestscore = score;
    }
    return best;
}

// Moves a copy of the face onto its bone: three new bone vertices at the corners' positions in the
// bone's space (undoing the rotation of its first key when pivots are kept).
void importer3d_moveface(importer3d_conversion& conversion, const kq_timporter3dobject& mesh,
                         const kq_timporter3dface& face, kq_timporter3dobject& bone)
{
    kq_teng3dmatrix matrix;
    // Without kept pivots no keys are put on the object later, so there is no first rotation to
    // undo and a plain shift is enough.
    const bool rotate = conversion.importer->pivotcenter && importer3d_count(bone.key) > 0;
    if (rotate) {
        const auto* first = importer3d_cell<kq_teng3dquatern>(bone.key, 0);
        kq_eng3d_quaternsetpos(conversion.key, first->px, first->py, first->pz);
        kq_eng3d_quaternsetang(conversion.key, first->qx, first->qy, first->qz, first->qw);
        kq_eng3d_quaterntomatrix(conversion.key, &matrix);
        // The key's matrix leads from the bone's space outwards; its inverse brings the shifted
        // corner back in, so that playing the first key puts the face where it was modelled.
        kq_eng3d_invertmatrix(&matrix);
    }
    // The mesh and the bone must be different objects: the appends below may move the bone's
    // arrays, while face and its vertices are still being read from the mesh. importer3d_findbones
    // guarantees this by deleting weights that name their own mesh.
    kq_timporter3dface copy = face;
    for (int k = 0; k < 3; k++) {
        const auto* vertex = importer3d_cell<kq_timporter3dvertex>(mesh.vertex, face.corner[k].vertex);
        // Goes from the mesh's pivot to the bone's: a vertex at x 2 in a mesh at 10 lies at 12,
        // which is 7 for a bone at 5.
        float x = vertex->x + mesh.x - bone.x, y = vertex->y + mesh.y - bone.y, z = vertex->z + mesh.z - bone.z;
        if (rotate) kq_eng3d_transform3d(&matrix, x, y, z, &x, &y, &z);
        // The count before the append is the index of the vertex about to be added: on a bone with
        // 6 vertices the corners become 6, 7 and 8. Vertices are not shared between moved faces,
        // and they carry no weights.
        copy.corner[k].vertex = importer3d_count(bone.vertex);
        *importer3d_append<kq_timporter3dvertex>(bone.vertex) = {x, y, z, nullptr};
    }
    for (int c = 0; c < KQ_IMPORTER3D_NBCHANNEL; c++) {
        kq_timporter3d* importer = conversion.importer;
        // The struct copy above took over the mesh's text pointers. The bone's face needs texts of
        // its own, because the mesh's go when the mesh is emptied at the end of skinning.
        copy.render[c] = face.render[c] ? importer3d_newfacetext(importer, face.render[c]) : nullptr;
        copy.texturefile[c] = face.texturefile[c] ? importer3d_newfacetext(importer, face.texturefile[c]) : nullptr;
    }
    *importer3d_append<kq_timporter3dface>(bone.face) = copy;
}

bool importer3d_faceinrange(const kq_timporter3dobject& mesh, const kq_timporter3dface& face)
{
    for (const kq_timporter3dcorner& corner : face.corner)
        if (corner.vertex < 0 || corner.vertex >= importer3d_count(mesh.vertex)) return false;
    return true;
}

// Makes rigid pieces out of weighted meshes in three passes: resolve the bones, copy each face to
// its best bone, then empty the meshes. The number of objects does not change, so the bone indexes
// hold throughout.
void importer3d_convertskinning(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    const int n = importer3d_count(importer->object);
    const importer3d_progress progress = importer3d_progress::open("Processing skining...", n);
    // Shows the window at zero at once, since resolving the bones goes through all weights before
    // the first step is reported.
    kq_winbox_progress(progress.window, progress.title, importer3d_progressmode, 0);
    importer3d_findbones(importer);
    for (int o = 0; o < n; o++) {
        progress.step(o);
        kq_timporter3dobject& mesh = *importer3d_object(importer, o);
        if (!(mesh.flags & KQ_IMPORTER3D_WEIGHTED)) continue;
        for (int f = 0; f < importer3d_count(mesh.face); f++) {
            const kq_timporter3dface& face = *importer3d_cell<kq_timporter3dface>(mesh.face, f);
            const int bone = importer3d_facebone(mesh, face);
            // A face without a scoring bone, or with a corner outside the vertices, is not copied.
            // It disappears with its mesh in the pass below.
            if (bone >= 0 && importer3d_faceinrange(mesh, face))
                importer3d_moveface(conversion, mesh, face, *importer3d_object(importer, bone));
        }
    }
    // Emptying is a pass of its own, after the last face has been copied, as the copies read the
    // mesh's vertices and texts.
    for (int o = 0; o < n; o++) {
        kq_timporter3dobject& mesh = *importer3d_object(importer, o);
        if (!(mesh.flags & KQ_IMPORTER3D_WEIGHTED)) continue;
        importer3d_emptyobject(importer, &mesh);
        // Emptying keeps the keys, so they are deleted separately; otherwise the mesh, now without
        // geometry, would still be given its animation.
        if (mesh.key) kq_xarray_deletealldebug(mesh.key, __FILE__, __LINE__);
    }
    progress.close();
}

// ---- Step 5 ----

// Object and face texture files, each loaded once per conversion: later names take the first
// load's index; a file that does not load is passed over (-1).
struct importer3d_textures {
    std::map<std::string, int> loaded;

    int load(kq_tscn3d* scene, const char* file)
    {
        // The name goes in with -1 before the load is tried, so a file that fails is remembered
        // too and is not tried again for each face that names it.
        const auto [at, added] = loaded.emplace(file, -1);
        if (added)
            if (kq_tbitmap* picture = kq_importer3d_loadbitmap(file))
                at->second = kq_scn3d_insertmaterial3d(scene, picture, 1);
        return at->second;
    }
};

// Channel c of face f takes a render mode and a material when the render name is a known short name.
void importer3d_setrender(kq_tobj3d* object, int f, int c, const char* render, int material)
{
    const int mode = render ? kq_baseed_getrendershortnameindex(render) : -1;
    // An unknown or null name changes nothing, which lets the caller apply material, object and
    // face in turn, each overriding the one before only where it has something to say.
    if (mode < 0) return;
    kq_obj3d_setfacerender(object, f, c, mode);
    kq_obj3d_setfacematerial(object, f, c, material);
    // The channel count follows the last recognised name: with names on channels 0 and 2 the face
    // ends with 3 channels.
    kq_obj3d_setfacenbchannel(object, f, c + 1);
}

void importer3d_setcolor(kq_tobj3d* object, int f, int c, const kq_timporter3dcolor& color)
{
    // Four zeros mean that no colour was given and leave the earlier one standing. Opaque black is
    // still applied, because its alpha is 255.
    if (color.alpha[c] || color.red[c] || color.green[c] || color.blue[c])
        kq_obj3d_setfacecolor(object, f, c, color.alpha[c], color.red[c], color.green[c], color.blue[c]);
}

void importer3d_convertface(importer3d_conversion& conversion, importer3d_textures& textures, kq_tobj3d* object,
                            const kq_timporter3dobject& staged, kq_timporter3dface& face)
{
    const int before = kq_obj3d_getnbface(object);
    kq_obj3d_insertface(object, face.corner[0].vertex, face.corner[1].vertex, face.corner[2].vertex);
    // The insertion gives no result to test, so a refused face is recognised by the unchanged
    // count. When it was accepted, the old count is the new face's index.
    if (kq_obj3d_getnbface(object) == before) return; // corners outside the points
    const int f = before;
    static const kq_timporter3dmaterial nomaterial{};
    const kq_timporter3dmaterial& m =
        importer3d_facematerial(conversion.importer, face) ? *importer3d_facematerial(conversion.importer, face)
                                                           : nomaterial;
    kq_obj3d_setfacenbchannel(object, f, face.nbchannel);
    for (int c = 0; c < KQ_IMPORTER3D_NBCHANNEL; c++) {
        if (c == 0) {
            kq_obj3d_setfacematerial(object, f, 0, m.material3dindex[0]);
            kq_obj3d_setfacenbchannel(object, f, 1);
        }
        // Settings go from general to particular: material, then object, then face, and the last
        // one given wins. For textures this means that a face's own file beats the object's, which
        // beats the material's.
        importer3d_setrender(object, f, c, m.render[c], m.material3dindex[c]);
        importer3d_setrender(object, f, c, staged.render[c], staged.material3dindex[c]);
        importer3d_setrender(object, f, c, face.render[c], m.material3dindex[c]);
        if (staged.texturefile[c][0]) kq_obj3d_setfacematerial(object, f, c, staged.material3dindex[c]);
        if (face.texturefile[c] && face.texturefile[c][0]) {
            const int index = textures.load(conversion.scene, face.texturefile[c]);
            // When the file did not load, the face keeps the material chosen so far.
            if (index >= 0) {
                face.material3dindex[c] = index;
                kq_obj3d_setfacematerial(object, f, c, index);
            }
        }
        importer3d_setcolor(object, f, c, m.color);
        importer3d_setcolor(object, f, c, staged.color);
        importer3d_setcolor(object, f, c, face.color);
    }
    for (int k = 0; k < 3; k++) {
        const kq_timporter3dcorner& corner = face.corner[k];
        for (int c = 0; c < KQ_IMPORTER3D_NBCHANNEL; c++)
            kq_obj3d_setpointfacecoordmap(object, f, c, k, corner.u[c], corner.v[c]);
        kq_obj3d_setpointfacecolor(object, f, k, 255, corner.red, corner.green, corner.blue);
    }
    if (face.twosided) kq_obj3d_setfaceflag(object, f, 1);
    // These two have marker values for "not given", so they are compared with the marker and not
    // with 0, which may be a real channel or group.
    if (face.effectchannel != KQ_IMPORTER3D_NOEFFECTCHANNEL) kq_obj3d_setfaceeffectchannel(object, f, face.effectchannel);
    if (face.smoothinggroup != KQ_IMPORTER3D_NOSMOOTHINGGROUP)
        kq_obj3d_setfacesmoothinggroup(object, f, face.smoothinggroup);
}

// A small hidden tetrahedron keeps an object without faces alive through the scene check.
void importer3d_placeholder(kq_tobj3d* object)
{
    const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0.5f, 1, 0.5f}};
    for (const auto& p : points) kq_obj3d_insertpoint(object, p[0], p[1], p[2]);
    const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
    for (const auto& f : faces) kq_obj3d_insertface(object, f[0], f[1], f[2]);
}

void importer3d_convertobject(importer3d_conversion& conversion, importer3d_textures& textures,
                              kq_timporter3dobject& staged)
{
    kq_timporter3d* importer = conversion.importer;
    kq_tscn3d* scene = conversion.scene;
    for (int slot = 0; slot < KQ_IMPORTER3D_NBCHANNEL; slot++) {
        if (!staged.texturefile[slot][0]) continue;
        const int index = textures.load(scene, staged.texturefile[slot]);
        if (index >= 0) staged.material3dindex[slot] = index;
    }
    kq_scn3d_insertobj3d(scene, staged.name, staged.x, staged.y, staged.z);
    // The new object is the last one in the scene. Each staged object adds exactly one, in order,
    // so staged object i is scene object i, which the parameter step relies on.
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, kq_scn3d_getnbobj3d(scene) - 1);
    for (int v = 0; v < importer3d_count(staged.vertex); v++) {
        const auto* vertex = importer3d_cell<kq_timporter3dvertex>(staged.vertex, v);
        kq_obj3d_insertpoint(object, vertex->x, vertex->y, vertex->z);
    }
    for (int f = 0; f < importer3d_count(staged.face); f++)
        importer3d_convertface(conversion, textures, object, staged, *importer3d_cell<kq_timporter3dface>(staged.face, f));
    // The test is on the built object and not on the staged faces, so an object whose faces were
    // all refused gets the placeholder too. The hidden mark is only staged here;
    // importer3d_objectsettings applies it.
    if (kq_obj3d_getnbface(object) == 0 && importer->preserveemptyobject) {
        importer3d_placeholder(object);
        staged.hidden = 1;
    }
    // The options exclude each other in this order: centring on all axes beats centring on y
    // alone. With pivotcenter alone the staged pivot stays, and with none of the three it goes to
    // the origin.
    if (importer->xyzcenter)
        kq_obj3d_centerpivot(object);
    else if (importer->ycenter)
        kq_obj3d_centerpivoty(object);
    else if (!importer->pivotcenter)
        kq_obj3d_changepivot(object, 0.0f, 0.0f, 0.0f);
}

void importer3d_convertobjectlist(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    const int n = importer3d_count(importer->object);
    const importer3d_progress progress = importer3d_progress::open("Importing objects...", n);
    // Shared by all objects of the loop, so a file named by several objects or faces is loaded and
    // inserted once.
    importer3d_textures textures;
    for (int i = 0; i < n; i++) {
        progress.step(i);
        importer3d_convertobject(conversion, textures, *importer3d_object(importer, i));
    }
    progress.close();
    kq_scn3d_cleanupfacematerial(conversion.scene);
}

// ---- Step 6 ----

// The lighting and mapping flags staged objects and materials share, but force normal: the
// mappings cover the whole object.
void importer3d_sharedflags(kq_tobj3d* object, const kq_timporter3dflags& flags)
{
    // Flags are only switched on here, so the object ends up with the union of its own flags and
    // those of its faces' materials.
    if (flags.smoothlight) kq_obj3d_setsmoothlight(object);
    if (flags.simplelight) kq_obj3d_setsimplelight(object);
    if (flags.sprite) kq_obj3d_setsprite(object);
    if (flags.cubemap) kq_obj3d_cubemap(object, -1);
    if (flags.spheremap) kq_obj3d_spheremap(object, -1);
    if (flags.envlight) kq_obj3d_setenvlight(object);
    if (flags.envmap) kq_obj3d_setenvmap(object);
    if (flags.refmap) kq_obj3d_setrefmap(object);
    if (flags.absmap) kq_obj3d_setabsmap(object);
}

void importer3d_objectsettings(const kq_timporter3d* importer, kq_tobj3d* object, const kq_timporter3dobject& staged)
{
    // The staged limit is held back only when the optimization level is 0 and the object has a
    // nonzero explode; either condition alone leaves it in force.
    const bool zlimit = importer->optimizationlevel != 0 || staged.explode == 0;
    if (staged.hidden) kq_obj3d_hide(object);
    if (staged.lod) kq_obj3d_setlod(object, staged.lod);
    if (staged.zlimit && zlimit) kq_obj3d_setzlimit(object, staged.zlimit);
    const int nbface = kq_obj3d_getnbface(object);
    for (int f = 0; staged.twosided && f < nbface; f++) kq_obj3d_setfaceflag(object, f, 1);
    for (int f = 0; staged.effectchannel != KQ_IMPORTER3D_NOEFFECTCHANNEL && f < nbface; f++)
        kq_obj3d_setfaceeffectchannel(object, f, staged.effectchannel);
    if (staged.lightflags.forcenormal) kq_obj3d_setforcenormal(object);
    importer3d_sharedflags(object, staged.lightflags);
}

// Runs after importer3d_objectsettings, so a material's nonzero value replaces the object's.
// Several of the settings act on the whole object: one face with a hidden material hides all of
// it, and among several nonzero lod values the last face's stays.
void importer3d_facesettings(const kq_timporter3d* importer, kq_tobj3d* object, const kq_timporter3dobject& staged)
{
    const bool zlimit = importer->optimizationlevel != 0 || staged.explode == 0;
    // The two counts can differ: a placeholder has 4 faces and no staged ones, which gives 0 here.
    // The smaller count keeps j inside both arrays.
    const int nbface = std::min(importer3d_count(staged.face), kq_obj3d_getnbface(object));
    for (int j = 0; j < nbface; j++) {
        const kq_timporter3dmaterial* m =
            importer3d_facematerial(importer, *importer3d_cell<kq_timporter3dface>(staged.face, j));
        if (!m) continue;
        if (m->collisionid) kq_obj3d_setcollisionid(object, static_cast<uint32_t>(m->collisionid));
        if (m->hidden) kq_obj3d_hide(object);
        if (m->lod) kq_obj3d_setlod(object, m->lod);
        if (m->zlimit && zlimit) kq_obj3d_setzlimit(object, m->zlimit);
        if (m->twosided) kq_obj3d_setfaceflag(object, j, 1);
        if (m->effectchannel != KQ_IMPORTER3D_NOEFFECTCHANNEL) kq_obj3d_setfaceeffectchannel(object, j, m->effectchannel);
        importer3d_sharedflags(object, m->lightflags);
        if (m->lightflags.forcenormal || importer->forcenormal) kq_obj3d_setforcenormal(object);
        if (m->smoothinggroup != KQ_IMPORTER3D_NOSMOOTHINGGROUP)
            kq_obj3d_setfacesmoothinggroup(object, j, m->smoothinggroup);
    }
}

void importer3d_objectkeys(importer3d_conversion& conversion, kq_tobj3d* object, const kq_timporter3dobject& staged)
{
    // Keys are used only when the staged pivots are kept, the same condition under which skinning
    // undoes the first key's rotation.
    if (!conversion.importer->pivotcenter) return;
    for (int k = 0; k < importer3d_count(staged.key); k++) {
        const auto* key = importer3d_cell<kq_teng3dquatern>(staged.key, k);
        kq_eng3d_quaternsetpos(conversion.key, key->px, key->py, key->pz);
        kq_eng3d_quaternsetang(conversion.key, key->qx, key->qy, key->qz, key->qw);
        kq_obj3d_insertquaternanim(object, kq_obj3d_getnbquaternanim(object), conversion.key);
    }
}

void importer3d_applyparameters(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    kq_tscn3d* scene = conversion.scene;
    const int n = importer3d_count(importer->object);
    kq_winbox_printconsol("Applying object parameters...");
    const importer3d_progress progress{kq_winbox_installprogress(-1, -1), "Applying objects parameters...", n};
    for (int i = 0; i < n; i++) {
        progress.step(i);
        const kq_timporter3dobject& staged = *importer3d_object(importer, i);
        // Parents are linked only now, when all objects are in the scene, so a child may be staged
        // before its parent. A name that matches no object leaves the child unlinked.
        if (staged.parent[0])
            if (kq_tobj3d* parent = kq_scn3d_getnamedobj3d(scene, staged.parent))
                kq_scn3d_linkobj3d(scene, i, kq_scn3d_getobj3dindex(scene, parent));
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        kq_obj3d_setcollisionid(object, static_cast<uint32_t>(staged.collisionid));
        importer3d_objectsettings(importer, object, staged);
        importer3d_facesettings(importer, object, staged);
        importer3d_objectkeys(conversion, object, staged);
    }
    progress.close();
}

} // namespace

importer3d_progress importer3d_progress::open(const char* title, int64_t n)
{
    kq_winbox_printconsol(title);
    return {kq_winbox_installprogress(-1, -1), title, n};
}

void importer3d_progress::step(int64_t i) const
{
    // With n = 512, elements 0 and 1 both give 0 and element 2 gives 1, so the window is redrawn
    // at every second element. With n = 3 the values are 0, 85 and 170. A count of 0 must not
    // reach this division; the callers' loops then take no step.
    const auto shown = static_cast<int>(i * importer3d_progressfull / n);
    if (shown != static_cast<int>((i - 1) * importer3d_progressfull / n)) {
        value = shown;
        kq_winbox_progress(window, title, importer3d_progressmode, shown);
    }
}

void importer3d_progress::refresh() const
{
    kq_winbox_progress(window, title, importer3d_progressmode, value);
}

void importer3d_progress::close() const
{
    // Full is shown explicitly because the last step stops short of it: with n = 3 it showed 170.
    // The window must not be used after this call.
    kq_winbox_progress(window, title, importer3d_progressmode, importer3d_progressfull);
    kq_winbox_uninstallprogress(window);
}

void importer3d_title(const char* title)
{
    kq_winbox_printconsol(title);
    kq_winbox_showconsol(-1, -1);
}

// The order matters. Cleaning comes before skinning because a bone marked empty would otherwise
// lose the faces moved onto it; objects come after both because they are built from the staged
// arrays as these leave them.
void importer3d_convertobjects(importer3d_conversion& conversion)
{
    importer3d_setup(conversion);
    importer3d_convertmaterials(conversion);
    importer3d_cleanemptyobjects(conversion.importer);
    importer3d_convertskinning(conversion);
    importer3d_convertobjectlist(conversion);
    importer3d_applyparameters(conversion);
}

// Gives null for a null record. The conversion changes the record: pictures are handed to the
// scene and weighted meshes are emptied, so a second run on it would not build the same scene.
kq_tscn3d* kq_importer3d_convert(kq_timporter3d* importer)
{
    if (!importer) return nullptr;
    importer3d_conversion conversion = {importer, nullptr, 0, nullptr};
    importer3d_convertobjects(conversion);
    importer3d_convertoutput(conversion);
    return conversion.scene;
}
