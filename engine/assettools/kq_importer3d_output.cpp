// The conversion's later steps: lights, hierarchy, merging, scale, morph frames, welding, face maps,
// splitting, light baking, polygon joining, octrees, and the scene and world files.
#include <algorithm>
#include <cstring>

#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_importer3d_internal.h"
#include "engine/assettools/kq_scn3d_bake.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

// The name is the only mark of a light in the scene: the light conversion puts it on, and baking
// and light removal look for it. It must stay in lower case for the comparison that ignores case.
constexpr char importer3d_lightprefix[] = "light_";
// The most radiosity passes the option allows: a file could ask for 2^31, which would never end.
constexpr int importer3d_maxradiosityiteration = 99;

// With ignorecase only the name is lowered, so the prefix has to be given in lower case. A name
// shorter than the prefix fails at its terminator, before anything beyond it is read.
bool importer3d_startswith(const char* name, const char* prefix, bool ignorecase)
{
    for (int i = 0; prefix[i]; i++) {
        const char a = ignorecase ? kq_str_lowerchar(name[i]) : name[i];
        if (!name[i] || a != prefix[i]) return false;
    }
    return true;
}

// Applies to any scene object, so one that was staged or merged under such a name is baked and
// removed as a light as well.
bool importer3d_islight(kq_tobj3d* object) { return importer3d_startswith(object->name, importer3d_lightprefix, true); }

// ---- Step 7 ----

void importer3d_convertlights(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    const int n = importer3d_count(importer->light);
    const importer3d_progress progress = importer3d_progress::open("Importing lights...", n);
    for (int i = 0; i < n; i++) {
        progress.step(i);
        // A staged light isn't read again after this loop. Its colour, position and radius travel
        // on in the sphere made here, and importer3d_bakelights takes them back from the sphere's
        // face colour and bounds.
        const auto* light = importer3d_cell<kq_timporter3dlight>(importer->light, i);
        char name[KQ_STR_BUFFERSIZE];
        // A light staged as "sun" becomes the object "light_sun".
        kq_str_copy(name, importer3d_lightprefix);
        kq_str_append(name, light->name);
        kq_scn3d_createsphere(conversion.scene, name, 4, 0, 2, 0, light->red, light->green, light->blue, light->x,
                              light->y, light->z, light->radius);
        // The sphere only carries the light's data, so it is hidden from view; it stays in the
        // scene until importer3d_finish removes it, if releaselight asks for that.
        kq_obj3d_hide(kq_scn3d_getnamedobj3d(conversion.scene, name));
    }
    progress.close();
    kq_eng3d_quaternfree(conversion.key);
    // Cleared because the conversion lives on through the later steps, which must not find a freed
    // key there.
    conversion.key = nullptr;
}

// ---- Steps 8 to 10 ----

void importer3d_mergescenes(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    // Done before the merge, so it acts on this conversion's own scene and not on the scenes
    // merged in below.
    if (importer->hierarchisedanimation) {
        importer3d_title("Unhierarchy animation...");
        kq_scn3d_unhierarchyquatern(conversion.scene);
    }
    const int n = importer3d_count(importer->mergescene);
    const importer3d_progress progress = importer3d_progress::open("Merging scenes...", n);
    for (int i = 0; i < n; i++) {
        progress.step(i);
        // The cells hold scene pointers, not scenes, hence the extra dereference.
        kq_tscn3d* merged = *importer3d_cell<kq_tscn3d*>(importer->mergescene, i);
        kq_winbox_printconsol(kq_scn3d_getname(merged));
        kq_scn3d_mergescn3d(conversion.scene, merged);
    }
    progress.close();
    // 256 stands for 1.0, so an option of 64 gives 0.25. The size is an engine-wide setting: it
    // must be set before the weld, and importer3d_bakelights measures light radii against it.
    kq_eng3d_setweldingsize(static_cast<float>(importer->weldingsize) / 256.0f);
    // A scale of 0 or less (no option key) would fold every point onto the origin: it means unscaled.
    if (importer->scale > 0 && importer->scale != 256) {
        // Also in 256ths: 512 doubles the scene and 128 halves it. Since the merge is over, the
        // merged scenes are scaled with the rest.
        importer3d_title("Scaling...");
        kq_scn3d_scale(conversion.scene, static_cast<float>(importer->scale) / 256.0f);
    }
}

// ---- Step 11 ----

// The first of the objects named stem + a + number, stem + b + number, stem + c + number.
kq_tobj3d* importer3d_findframe(kq_tscn3d* scene, const char* stem, const char* number)
{
    // Frame numbers may be padded with up to two zeros: for number "7" the names tried are stem7,
    // stem07 and stem007, in that order.
    for (const char* zeros : {"", "0", "00"}) {
        char name[KQ_STR_BUFFERSIZE];
        kq_str_copy(name, stem);
        kq_str_append(name, zeros);
        kq_str_append(name, number);
        if (kq_tobj3d* frame = kq_scn3d_getnamedobj3d(scene, name)) return frame;
    }
    return nullptr;
}

// The group's frames 1, 2, ... become morph frames of its frame 0 and leave the scene.
void importer3d_buildmorph(kq_tscn3d* scene, const char* stem)
{
    kq_winbox_printconsol("Building morph...");
    // The first missing number ends the group: with frames 0, 1, 2 and 4, frame 4 stays an
    // ordinary object.
    for (int n = 1;; n++) {
        char number[KQ_STR_BUFFERSIZE];
        kq_str_inttodec(number, n);
        // Looked up anew on each round, as the deletion below changes the scene.
        kq_tobj3d* first = importer3d_findframe(scene, stem, "0");
        kq_tobj3d* frame = importer3d_findframe(scene, stem, number);
        if (!first || !frame) return;
        kq_winbox_printconsol(kq_obj3d_getname(frame));
        // Inserted at the end of the list, so the morph order follows the frame numbers.
        kq_obj3d_insertmorphanimobj3d(first, kq_obj3d_getnbmorphanim(first), frame);
        // Only after the insertion, which still needs the frame. The index is asked for at this
        // moment because earlier deletions may have moved it.
        kq_scn3d_deleteobj3d(scene, kq_scn3d_getobj3dindex(scene, frame));
    }
}

void importer3d_morphframes(kq_tscn3d* scene)
{
    // The count is read on each round because importer3d_buildmorph deletes objects while this
    // loop runs.
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); i++) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        // Case matters here, unlike in the light prefix.
        if (!importer3d_startswith(object->name, "mrph0_", false) &&
            !importer3d_startswith(object->name, "mrph1_", false) &&
            !importer3d_startswith(object->name, "mrph2_", false))
            continue;
        kq_obj3d_freeanim(object);
        char stem[KQ_STR_BUFFERSIZE];
        kq_str_copy(stem, object->name);
        // Can't be null: each accepted prefix contains an underscore.
        const char* last = strrchr(stem, '_');
        // Cuts after the last underscore, so "mrph0_face_07" gives the stem "mrph0_face_", to
        // which the frame numbers are appended.
        stem[last - stem + 1] = 0;
        // Without a frame 0 there is nothing to hold the morph, and the objects stay as they are.
        if (importer3d_findframe(scene, stem, "0")) importer3d_buildmorph(scene, stem);
    }
    // A separate pass, run once all groups are built: only then is it known which objects ended up
    // with morph frames.
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); i++) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        if (kq_obj3d_getnbmorphanim(object) > 0) kq_obj3d_freequaternanim(object);
    }
}

// ---- Steps 12 to 14 ----

// The scene object made from staged object i: the k-th scene object of its name for the k-th staged
// object of that name (morph frames and objects emptied by the weld shift the indexes); -1 when it
// is gone.
int importer3d_sceneindex(const kq_timporter3d* importer, kq_tscn3d* scene, int i)
{
    const char* name = importer3d_cell<kq_timporter3dobject>(importer->object, i)->name;
    // Scene object names are shorter than staged ones may be, so the staged name is cut to the
    // same length before it is compared.
    char cut[KQ_OBJ3D_NAMESIZE];
    kq_str_middle(cut, name, 0, KQ_OBJ3D_NAMESIZE - 1);
    // The number of earlier staged objects with the same name. For staged "Box", "Ball", "box",
    // object 2 has rank 1 and so maps to the second scene object called "box".
    int rank = 0;
    for (int j = 0; j < i; j++)
        if (kq_str_cmpcase(importer3d_cell<kq_timporter3dobject>(importer->object, j)->name, name) == 0) rank++;
    // The && matters: the rank is counted down only on a name match, so the match found at rank 0
    // is the one returned.
    for (int o = 0; o < kq_scn3d_getnbobj3d(scene); o++)
        if (kq_str_cmpcase(kq_scn3d_getindexedobj3d(scene, o)->name, cut) == 0 && rank-- == 0) return o;
    return -1;
}

bool importer3d_facemapped(const kq_timporter3d* importer, const kq_timporter3dobject& staged)
{
    // One face with a face-mapped material is enough for the whole object. Faces whose material
    // index is negative or past the array are passed over.
    for (int f = 0; f < importer3d_count(staged.face); f++) {
        const int m = importer3d_cell<kq_timporter3dface>(staged.face, f)->material;
        if (m >= 0 && m < importer3d_count(importer->material) &&
            importer3d_cell<kq_timporter3dmaterial>(importer->material, m)->lightflags.facemap)
            return true;
    }
    return false;
}

void importer3d_weldandsplit(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    kq_tscn3d* scene = conversion.scene;
    // Level 0 turns off welding and splitting alone; the face mapping between them runs at every
    // level.
    const bool optimized = importer->optimizationlevel != 0;
    if ((importer->welding || importer->ngonify) && optimized) {
        importer3d_title("Welding...");
        kq_scn3d_weld(scene);
    }
    const int n = importer3d_count(importer->object);
    for (int i = 0; i < n; i++) {
        const kq_timporter3dobject& staged = *importer3d_cell<kq_timporter3dobject>(importer->object, i);
        // Asked for per object, because the staged index is no longer the scene index after the
        // morph and weld steps. A vanished object is skipped.
        const int o = importer3d_sceneindex(importer, scene, i);
        if (o < 0) continue;
        if (staged.lightflags.facemap) kq_obj3d_facemap(kq_scn3d_getindexedobj3d(scene, o), -1);
        if (importer3d_facemapped(importer, staged)) kq_obj3d_facemap(kq_scn3d_getindexedobj3d(scene, o), -1);
    }
    // From the last staged object to the first, so that the objects a split adds come after the
    // split of later ones and not before the lookups they depend on.
    for (int i = n - 1; optimized && i >= 0; i--) {
        const int explode = importer3d_cell<kq_timporter3dobject>(importer->object, i)->explode;
        const int o = explode ? importer3d_sceneindex(importer, scene, i) : -1;
        if (o >= 0) kq_scn3d_explodeobj3d(scene, o, static_cast<float>(explode));
    }
}

// ---- Steps 15 to 17 ----

void importer3d_bakelights(importer3d_conversion& conversion)
{
    const kq_timporter3d* importer = conversion.importer;
    kq_tscn3d* scene = conversion.scene;
    importer3d_title("Checking...");
    // The light steps below work on the scene's normals, so these are brought up to date first.
    kq_scn3d_rebuildnormal(scene);
    kq_scn3d_check(scene);
    // A working octree for the baking alone: it is deleted at the end of this function, and
    // importer3d_finish builds the lasting one if the option asks for it.
    kq_scn3d_insertoctree(scene);
    importer3d_title("Rendering lights...");
    kq_scn3d_addambient(scene, importer->ambientred, importer->ambientgreen, importer->ambientblue);
    kq_scn3d_transformbakeframe(scene);
    // At level 0 each light is added as flat ambient light; at level 1 as an omni light; at level
    // 2 as a ray-traced omni if lightraytracing is set, else as a plain one. Smoothing needs a
    // level other than 0, radiosity needs level 2.
    const int level = importer->optimizationlevel;
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); i++) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        if (!importer3d_islight(object)) continue;
        char line[KQ_STR_BUFFERSIZE] = "Adding omni: ";
        kq_str_append(line, object->name);
        kq_winbox_printconsol(line);
        // The light is rebuilt from its sphere: the bounding radius is its reach, and the object's
        // position plus the sphere's offset is its centre.
        const float radius = object->sphere;
        const float x = object->posdstx + object->spheredstx, y = object->posdsty + object->spheredsty,
                    z = object->posdstz + object->spheredstz;
        int32_t alpha, red, green, blue;
        kq_obj3d_getfacecolor(object, 0, 0, &alpha, &red, &green, &blue);
        // Lights no larger than two welding sizes add nothing: with a welding size of 1.0 the
        // radius must be above 2.0. Written as a negation so that a radius that isn't a number is
        // rejected too.
        if (!(radius > 2.0f * kq_eng3d_getweldingsize())) continue;
        if (level == 0)
            kq_scn3d_addambient(scene, red, green, blue);
        else if (importer->lightraytracing && level == 2)
            kq_scn3d_addomniraytrace(scene, red, green, blue, x, y, z, radius);
        else
            kq_scn3d_addomni(scene, red, green, blue, x, y, z, radius);
    }
    if (importer->smoothlight && level != 0) kq_scn3d_smoothlight(scene);
    // The clamp turns the -1 of an unset option into 0 passes and 500 into 99. The attenuation is
    // in 256ths, so 128 is passed as 0.5.
    if (importer->lightradiosity && level == 2)
        kq_scn3d_addradiosity(scene, std::clamp(importer->radiosityiteration, 0, importer3d_maxradiosityiteration),
                              static_cast<float>(importer->radiosityradius),
                              static_cast<float>(importer->radiosityattenuation) / 256.0f,
                              importer->fastradiosity ? 0 : 1);
    kq_winbox_printconsol("Removing octree...");
    // Must go before importer3d_finish joins polygons, since joining changes the faces the octree
    // was made for.
    kq_scn3d_deleteoctree(scene);
}

// ---- Steps 18 to 24 ----

int importer3d_countfaces(kq_tscn3d* scene)
{
    int count = 0;
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); i++) count += kq_obj3d_getnbface(kq_scn3d_getindexedobj3d(scene, i));
    return count;
}

void importer3d_joinpolygons(const kq_timporter3d* importer, kq_tscn3d* scene)
{
    // Joining needs level 2, while welding, which ngonify also switches on, needs only a level
    // other than 0.
    if (importer->ngonify == 0 || importer->optimizationlevel != 2) return;
    const int before = importer3d_countfaces(scene);
    // The option is one above the engine's mode: 1 gives mode 0 and 2 gives mode 1. Another value
    // joins nothing, yet the count is still printed.
    if (importer->ngonify == 1 || importer->ngonify == 2) kq_scn3d_ngonify(scene, importer->ngonify - 1);
    // The new count comes first: 1200 faces joined into 900 print as "Total faces: 900 / 1200".
    char line[KQ_STR_BUFFERSIZE] = "Total faces: ";
    kq_str_appenddec(line, importer3d_countfaces(scene));
    kq_str_append(line, " / ");
    kq_str_appenddec(line, before);
    kq_winbox_printconsol(line);
}

void importer3d_finish(importer3d_conversion& conversion)
{
    kq_timporter3d* importer = conversion.importer;
    kq_tscn3d* scene = conversion.scene;
    importer3d_joinpolygons(importer, scene);
    kq_scn3d_check(scene);
    // After the joining, so that the octree is made from the final polygons.
    if (importer->octree) {
        kq_winbox_printconsol("Creating octree...");
        kq_scn3d_insertoctree(scene);
    }
    if (importer->releaselight) {
        importer3d_title("Removing lights...");
        // The index stays put after a deletion, since the next object moves into the freed place;
        // stepping on would skip it.
        for (int i = 0; i < kq_scn3d_getnbobj3d(scene);) {
            if (importer3d_islight(kq_scn3d_getindexedobj3d(scene, i)))
                kq_scn3d_deleteobj3d(scene, i);
            else
                i++;
        }
    }
    if (importer->releasefirstframe) kq_scn3d_deleteanim(scene, 0, 1);
    kq_scn3d_setcameraspeed(scene, importer->cameraspeed);
    kq_scn3d_setquaternspeed(scene, importer->quaternspeed);
    kq_scn3d_setmorphspeed(scene, importer->morphspeed);
    // The scene gets its own copy, so scenefield stays with the importer.
    kq_scn3d_setfield(scene, kq_field_copy(importer->scenefield));
    importer3d_title("Checking...");
    // Repeated because joining and light removal have changed the scene since the last check.
    kq_scn3d_rebuildnormal(scene);
    kq_scn3d_check(scene);
    // Kept for the end, when no step that walks the scene by index remains.
    kq_scn3d_sortobj3d(scene);
}

// ---- Steps 25 to 27 ----

void importer3d_save(const importer3d_conversion& conversion)
{
    const kq_timporter3d* importer = conversion.importer;
    kq_tscn3d* scene = conversion.scene;
    // An empty name means that this output isn't wanted; the scene and the world are saved
    // independently of each other.
    if (importer->targetfile[0]) {
        kq_winbox_printconsol("Saving target scene...");
        kq_winbox_printconsol(importer->targetfile);
        kq_scn3d_save(scene, importer->targetfile);
    }
    if (importer->targetworld3dfile[0]) {
        kq_winbox_printconsol("Saving target world3d...");
        kq_winbox_printconsol(importer->targetworld3dfile);
        // The build owns the copy, and frees it when no world results.
        if (kq_tworld3d* world = kq_world3d_build(kq_scn3d_getname(scene), kq_scn3d_copy(scene))) {
            kq_world3d_save(world, importer->targetworld3dfile, nullptr);
            kq_world3d_free(world);
        }
    }
    // Tested after the saving, so errors gathered during the conversion don't keep the files from
    // being written; they only hold the console open for the user.
    if (conversion.error) {
        kq_winbox_printcolorconsol("Errors detected, check message log then press close to continue...",
                                   kq_bitmap_pixelconvert24to16(255, 0, 0));
        kq_winbox_consol(-1, -1);
    }
}

} // namespace

// The order is binding. Lights must be in the scene before merging and scaling so they scale with
// it; morph frames are gathered before the weld; baking needs the light spheres that
// importer3d_finish may delete; saving comes last. All steps work on the same conversion.scene.
void importer3d_convertoutput(importer3d_conversion& conversion)
{
    importer3d_convertlights(conversion);
    importer3d_mergescenes(conversion);
    importer3d_morphframes(conversion.scene);
    importer3d_weldandsplit(conversion);
    importer3d_bakelights(conversion);
    importer3d_finish(conversion);
    importer3d_save(conversion);
}
