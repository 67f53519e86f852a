// The editor scene's tools list and its tools: name, camera keys, frames, scale, mesh clean-up,
// octrees, baked light, face structure, hardware geometry, new boxes and spheres, materials.
#include <iterator>

#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_scn3d_bake.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_baseed_scn3d_internal.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_material3d_edit.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Presents the scene tools as one list and carries out the chosen one. Each table row pairs a text
// with a function taking the scene, and the row's index is the id that leads from the list back to
// the function. Tools typically ask for their values in dialogs first, then change the scene,
// often ending with kq_scn3d_check. The box and sphere tools share tools_shape: the window writes
// straight into its fields while tools_runwindow loops, and the object is built from it once the
// window is closed. Pictures from the paint loader go to a callback that either gives them to the
// scene or frees them.
constexpr int TOOLS_SORTED = 1;
constexpr int TOOLS_WHOLE = -1;         // a field key read whole
constexpr int TOOLS_ALLCHANNELS = 255;  // the colour dialogs' start for a light
constexpr int TOOLS_WINDOWSIZEX = 294;
constexpr int TOOLS_WINDOWSIZEY = 38;
constexpr int TOOLS_NAMESIZE = 64;
constexpr int TOOLS_STARTSIZE = 256;
constexpr int TOOLS_MAXSIZE = 65535;

// Has exactly the signature that tools_entry::run asks for, so the engine call can stand in the
// table.
void tools_optimizeanim(kq_tscn3d* scene) { kq_scn3d_optimizeanim(scene); }

// One line of the tools list: the text shown and the function run with the editor's scene when it
// is chosen.
struct tools_entry {
    const char* text;
    void (*run)(kq_tscn3d*);
};

// The order here is the order in which entries are added to the list. Ids are taken from the
// position at run time, so rows can be moved or added without changing other code.
const tools_entry tools_list[] = {
    {"Set name", kq_baseed_scn3dsetname},
    {"Insert camera", kq_baseed_scn3dinsertcamera},
    {"Delete camera", kq_baseed_scn3ddeletecamera},
    {"Record camera", kq_baseed_scn3drecordcamera},
    {"Kill frame", kq_baseed_scn3dkillframe},
    {"Optimize anim", tools_optimizeanim},
    {"Scale", kq_baseed_scn3dscale},
    {"Weld", kq_baseed_scn3dweld},
    {"Optimize", kq_baseed_scn3doptimizeface},
    {"Insert octree", kq_baseed_scn3dinsertoctree},
    {"Delete octree", kq_baseed_scn3ddeleteoctree},
    {"Add ambient", kq_baseed_scn3daddambient},
    {"Mul ambient", kq_baseed_scn3dmulambient},
    {"Add omni", kq_baseed_scn3daddomni},
    {"Smooth light", kq_baseed_scn3dsmoothlight},
    {"Clear light", kq_baseed_scn3dclearlight},
    {"Trianglify", kq_baseed_scn3dtrianglify},
    {"Ngonify", kq_baseed_scn3dngonify},
    {"Generate geom", kq_baseed_scn3dgenerategeom},
    {"Render", kq_baseed_scn3drender},
    {"Print status", kq_baseed_scn3dprintstatus},
    {"Obj3d select current", kq_baseed_scn3dobj3dselectcurrent},
    {"Obj3d select", kq_baseed_scn3dobj3dselect},
    {"Obj3d unselect", kq_baseed_scn3dobj3dunselect},
    {"Obj3d select hierarchy", kq_baseed_scn3dobj3dselecthierarchy},
    {"Obj3d unselect hierarchy", kq_baseed_scn3dobj3dunselecthierarchy},
    {"Obj3d select all", kq_baseed_scn3dobj3dselectall},
    {"Obj3d select none", kq_baseed_scn3dobj3dselectnone},
    {"Obj3d select invert", kq_baseed_scn3dobj3dselectinvert},
    {"Obj3d select visible", kq_baseed_scn3dobj3dselectvisible},
    {"Obj3d select hided", kq_baseed_scn3dobj3dselecthided},
    {"Obj3d link", kq_baseed_scn3dobj3dlink},
    {"Obj3d delete", kq_baseed_scn3dobj3ddelete},
    {"Obj3d set shader", kq_baseed_scn3dobj3dsetshader},
    {"Obj3d hide", kq_baseed_scn3dobj3dhide},
    {"Obj3d unhide", kq_baseed_scn3dobj3dunhide},
    {"Obj3d facemap", kq_baseed_scn3dobj3dfacemap},
    {"Obj3d cubemap", kq_baseed_scn3dobj3dcubemap},
    {"Obj3d spheremap", kq_baseed_scn3dobj3dspheremap},
    {"Obj3d set collision id", kq_baseed_scn3dobj3dsetcollisionid},
    {"Obj3d create box", kq_baseed_scn3dobj3dcreatebox},
    {"Obj3d create sphere", kq_baseed_scn3dobj3dcreatesphere},
    {"Texture property", kq_baseed_scn3dtextureproperty},
    {"Texture insert", kq_baseed_scn3dtextureinsert},
    {"Texture delete", kq_baseed_scn3dtexturedelete},
    {"Texture replace", kq_baseed_scn3dtexturereplace},
};

// An integer dialog at the centre of the screen.
int tools_askint(const char* title, int value, int minimum, int maximum)
{
    // The dialog edits this copy in place, and the limits are passed on to it.
    int32_t v = value;
    kq_winbox_modify(title, &v, minimum, maximum, -1, -1);
    return v;
}

struct tools_colour {
    int32_t alpha, red, green, blue;
};

// All four channels start at the same value. The light tools use only red, green and blue of the
// result.
tools_colour tools_askcolour(int start)
{
    tools_colour c{start, start, start, start};
    kq_winbox_selectcolor(&c.alpha, &c.red, &c.green, &c.blue);
    return c;
}

// The list of the scene's materials by picture name (sorted), the material index as id: the
// chosen index, or -1 when cancelled.
int tools_choosematerial(kq_tscn3d* scene, const char* title)
{
    for (int i = 0; i < kq_scn3d_getnbmaterial3d(scene); ++i) {
        kq_tmaterial3d* material = kq_scn3d_getindexedmaterial3d(scene, i);
        // A material without a picture still gets an entry, with an empty text, so it can be
        // chosen too.
        kq_winbox_addselect(i, material && material->bitmap ? kq_bitmap_getname(material->bitmap) : "", 0);
    }
    int32_t id = 0;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    if (kq_winbox_select(title, &id, typed, -1, -1, TOOLS_SORTED) < 0) return -1;
    // The id is checked against the number of materials before callers use it as an index.
    return id >= 0 && id < kq_scn3d_getnbmaterial3d(scene) ? id : -1;
}

// What the object windows edit; closing them creates the object from it.
struct tools_shape {
    // The window keeps the addresses of these fields, so the shape must outlive it. The sphere
    // uses sizex alone as its size and leaves sizey and sizez unused.
    int32_t sizex = TOOLS_STARTSIZE, sizey = TOOLS_STARTSIZE, sizez = TOOLS_STARTSIZE;
    int32_t segments = 8;
    tools_colour colour{TOOLS_ALLCHANNELS, TOOLS_ALLCHANNELS, TOOLS_ALLCHANNELS, TOOLS_ALLCHANNELS};
    char name[KQ_WINBOX_TEXTSIZE] = {};
    // Index of the scene's material, starting at the first; changed by the "Material" button.
    int material = 0;
    int render = KQ_RENDER_MAP;
};

// The background picture carries the title and has to exist before the window that is created on
// it.
kq_twbwindow* tools_openwindow(const char* title)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, TOOLS_WINDOWSIZEX, TOOLS_WINDOWSIZEY, nullptr,
                                                       kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                       kq_winbox_getcolor3());
    return kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
}

// The name serves both as the resource's key and as its label. All size fields share the row at 14
// and the upper limit TOOLS_MAXSIZE, and typed values land directly in *value.
void tools_sizeinput(kq_twbwindow* w, const char* name, int x, int width, int minimum, int32_t* value)
{
    kq_winbox_windowcreateintinputressource(w, name, name, x, 14, width, minimum, TOOLS_MAXSIZE, value, 0);
}

// Runs the window until it is closed: "Material" and "Render" choose for the new object.
void tools_runwindow(kq_twbwindow* w, kq_tscn3d* scene, tools_shape& shape)
{
    for (;;) {
        // Each pass shows the window, then asks which button was used, so a choice made in a list
        // is stored before the next pass.
        kq_winbox_windowdisplay(w);
        if (kq_winbox_windowtestressource(w, "Material")) {
            const int material = tools_choosematerial(scene, "Select material");
            // Cancelling the list keeps the material chosen before.
            if (material >= 0) shape.material = material;
        }
        if (kq_winbox_windowtestressource(w, "Render")) {
            const int render = kq_baseed_scn3dchooserender();
            // Here a cancel does not keep the earlier choice: the mode becomes 0.
            shape.render = render >= 0 ? render : 0;
        }
        int32_t x = 0, y = 0;
        // A result of -1 means the window was closed. The position is required by the call but not
        // used.
        if (kq_winbox_windowtest(w, &x, &y) == -1) break;
    }
    // Only the window goes away; the shape belongs to the caller, who still needs its values.
    kq_winbox_windowkill(w);
}

// Picture loop of the paint program's loader: each picture to the action until none comes or the
// action answers false.
template <typename Action>
void tools_eachpicture(Action take)
{
    // The action takes over each picture: it must store it or free it, since the loop does
    // neither. Answering false stops before another picture is asked for.
    while (kq_tbitmap* picture = kq_quill_load())
        if (!take(picture)) break;
}

} // namespace

void kq_baseed_launchscn3dtools(kq_tscn3d* scene)
{
    const int count = static_cast<int>(std::size(tools_list));
    for (int i = 0; i < count; ++i) kq_winbox_addselect(i, tools_list[i].text, 0);
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
    // A cancelled list or an id outside the table runs nothing, so the table is never indexed out
    // of range.
    if (kq_winbox_listselect(&id, text, -1, -1, 0) < 0 || id < 0 || id >= count) return;
    tools_list[id].run(scene);
}

void kq_baseed_scn3dsetname(kq_tscn3d* scene)
{
    if (!scene) return;
    char name[KQ_WINBOX_TEXTSIZE];
    // The dialog edits a local copy that starts as the present name, and the scene is given the
    // result afterwards.
    kq_str_copy(name, kq_scn3d_getname(scene));
    kq_winbox_stringmodify("Scn3d name", name, -1, -1);
    kq_scn3d_setname(scene, name);
}

void kq_baseed_scn3dinsertcamera(kq_tscn3d* scene)
{
    if (!scene) return;
    char path[KQ_WINBOX_TEXTSIZE] = {};
    kq_winbox_fileselect("Select scene", "scn", path, -1, -1);
    // An empty path means no file was chosen, and nothing is loaded.
    if (path[0] != '\0') {
        if (kq_tscn3d* loaded = kq_baseed_loaded(kq_scn3d_load(path), "Scene", nullptr, path)) {
            kq_scn3d_check(loaded);
            // The keys are added after the existing ones: a scene with 10 camera keys receives
            // them from index 10 on. The loaded scene is only their source and is freed right
            // after.
            kq_scn3d_insertcameraanim(scene, kq_scn3d_getnbcameraanim(scene), loaded);
            kq_scn3d_free(loaded);
        }
    }
    kq_scn3d_check(scene);
}

void kq_baseed_scn3ddeletecamera(kq_tscn3d* scene)
{
    if (scene) kq_scn3d_freecameraanim(scene);
}

void kq_baseed_scn3dkillframe(kq_tscn3d* scene)
{
    if (!scene) return;
    // Frames count from 0, so the last of 100 is 99. Both ends are included in the deletion: first
    // 5 and last 9 remove 9 - 5 + 1 = 5 frames.
    const int last = kq_scn3d_getnbmaxanim(scene) - 1;
    const int first = tools_askint("First frame", 0, 0, last);
    const int until = tools_askint("Last frame", last, 0, last);
    // A last frame typed below the first deletes nothing.
    if (until >= first) kq_scn3d_deleteanim(scene, first, until - first + 1);
}

void kq_baseed_scn3dscale(kq_tscn3d* scene)
{
    if (!scene) return;
    const int percent = tools_askint("Scale factor", 100, 0, 400);
    // The percentage becomes a factor, 50 giving 0.5. At 100 the scene is left untouched instead
    // of being multiplied by 1.
    if (percent != 100) kq_scn3d_scale(scene, static_cast<float>(percent) / 100.0f);
}

void kq_baseed_scn3dweld(kq_tscn3d* scene)
{
    if (!scene) return;
    kq_scn3d_weld(scene);
    // Welding changes which faces share a vertex, so normals are rebuilt after it, not before.
    kq_scn3d_rebuildnormal(scene);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3doptimizeface(kq_tscn3d* scene)
{
    // The upper limit is the largest 32-bit signed integer, so the dialog sets no practical
    // ceiling on the face count.
    if (scene) kq_scn3d_optimizeface(scene, tools_askint("Number of faces", 1000, 1, 2147483647));
}

void kq_baseed_scn3dinsertoctree(kq_tscn3d* scene)
{
    if (scene) kq_scn3d_insertoctree(scene);
}

void kq_baseed_scn3ddeleteoctree(kq_tscn3d* scene)
{
    if (scene) kq_scn3d_deleteoctree(scene);
}

void kq_baseed_scn3daddambient(kq_tscn3d* scene)
{
    if (!scene) return;
    // The channels start at 256, one above the 255 that the omni light's dialog starts with.
    const tools_colour c = tools_askcolour(TOOLS_ALLCHANNELS + 1);
    kq_scn3d_addambient(scene, c.red, c.green, c.blue);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dmulambient(kq_tscn3d* scene)
{
    if (!scene) return;
    const tools_colour c = tools_askcolour(TOOLS_ALLCHANNELS + 1);
    // The channels become factors: 255 gives 1 and leaves that channel's light as it is, 128 gives
    // about 0.5. Left at the starting 256, a factor is about 1.004.
    kq_scn3d_mulambient(scene, static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
                        static_cast<float>(c.blue) / 255.0f);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3daddomni(kq_tscn3d* scene)
{
    if (!scene) return;
    const float range = static_cast<float>(tools_askint("Light range", 4096, 1, 655350));
    const tools_colour c = tools_askcolour(TOOLS_ALLCHANNELS);
    // The three animation positions go back to 0 before the camera is read and the scene
    // transformed, so the light is computed for the start of the animation.
    kq_scn3d_setcameracount(scene, 0);
    kq_scn3d_setquaterncount(scene, 0);
    kq_scn3d_setmorphcount(scene, 0);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // The light is placed where the camera stands. This must be read before the next call moves
    // the camera to the origin, or every light would be placed at zero.
    kq_scn3d_getcamera(scene, &x, &y, &z);
    kq_scn3d_setcamera(scene, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    // With the camera at the origin and its angles at zero, the transform adds no view offset or
    // rotation before the light is added.
    kq_scn3d_transform3d(scene);
    // A non-zero importer_lightraytracing in the system field selects ray tracing, which is
    // followed by a smoothing pass; otherwise the plain omni light is added without one.
    if (kq_field_getnamedkeyint(kq_sys_getfield(), "importer_lightraytracing", TOOLS_WHOLE) != 0) {
        kq_scn3d_addomniraytrace(scene, c.red, c.green, c.blue, x, y, z, range);
        kq_scn3d_smoothlight(scene);
    } else {
        kq_scn3d_addomni(scene, c.red, c.green, c.blue, x, y, z, range);
    }
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dsmoothlight(kq_tscn3d* scene)
{
    if (!scene) return;
    kq_scn3d_smoothlight(scene);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dclearlight(kq_tscn3d* scene)
{
    if (scene) kq_scn3d_clearlight(scene);
}

void kq_baseed_scn3dtrianglify(kq_tscn3d* scene)
{
    if (!scene) return;
    kq_scn3d_trianglify(scene);
    // Splitting the faces changes the mesh the normals were computed for, so they are rebuilt
    // before the check.
    kq_scn3d_rebuildnormal(scene);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dngonify(kq_tscn3d* scene)
{
    if (!scene) return;
    kq_scn3d_ngonify(scene, 2);
    // The faces are merged first and the normals rebuilt from the result, as in the opposite tool.
    kq_scn3d_rebuildnormal(scene);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dgenerategeom(kq_tscn3d* scene)
{
    if (!scene) return;
    const int mode = kq_baseed_choosegeommode();
    // The cancel is handled before anything is freed, so the present geometry survives it. "None"
    // is mode 0, not a cancel, and still goes through the rebuild.
    if (mode < 0) return;
    kq_geom_free(kq_scn3d_getgeom(scene));
    // Cleared at once, so that the scene does not hold a pointer to freed geometry while
    // kq_scn3d_checkgeom runs and the new one is built.
    kq_scn3d_setgeom(scene, nullptr);
    kq_scn3d_checkgeom(scene);
    kq_scn3d_setgeom(scene, kq_geom_new(scene, mode));
}

void kq_baseed_scn3dprintstatus(kq_tscn3d* scene)
{
    if (!scene) return;
    kq_scn3d_printstatus(scene);
    kq_winbox_consol(-1, -1);
}

void kq_baseed_scn3dobj3dcreatebox(kq_tscn3d* scene)
{
    if (!scene) return;
    // Declared before the window because the window's fields write into it until tools_runwindow
    // has killed the window.
    tools_shape s;
    kq_str_copy(s.name, "Box");
    kq_twbwindow* w = tools_openwindow("Create box");
    tools_sizeinput(w, "Size x", 2, 5, 1, &s.sizex);
    tools_sizeinput(w, "Size y", 83, 5, 1, &s.sizey);
    tools_sizeinput(w, "Size z", 168, 5, 1, &s.sizez);
    kq_winbox_windowcreatecolorressource(w, "Color", "Color", 246, 14, &s.colour.alpha, &s.colour.red,
                                         &s.colour.green, &s.colour.blue, 0);
    kq_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, TOOLS_NAMESIZE, s.name, 0);
    kq_winbox_windowcreatebuttonressource(w, "Material", "Material", nullptr, 2, 26, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Render", "Render", nullptr, 82, 26, 0, 0, 0);
    tools_runwindow(w, scene, s);
    // Closing the window is what creates the box; there is no way out of the window that skips
    // this. The box is placed at the editor camera's position.
    kq_scn3d_createbox(scene, s.name, s.material, s.render, s.colour.alpha, s.colour.red, s.colour.green,
                       s.colour.blue, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz,
                       static_cast<float>(s.sizex), static_cast<float>(s.sizey), static_cast<float>(s.sizez));
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dobj3dcreatesphere(kq_tscn3d* scene)
{
    if (!scene) return;
    tools_shape s;
    kq_str_copy(s.name, "Sphere");
    kq_twbwindow* w = tools_openwindow("Create sphere");
    tools_sizeinput(w, "Size", 2, 5, 1, &s.sizex);
    kq_winbox_windowcreatecolorressource(w, "Color", "Color", 246, 14, &s.colour.alpha, &s.colour.red,
                                         &s.colour.green, &s.colour.blue, 0);
    kq_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, TOOLS_NAMESIZE, s.name, 0);
    // The segment count is held between 3 and 256, starting from the 8 set in tools_shape.
    kq_winbox_windowcreateintinputressource(w, "segment", "segment", 83, 14, 3, 3, 256, &s.segments, 0);
    kq_winbox_windowcreatebuttonressource(w, "Material", "Material", nullptr, 2, 26, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Render", "Render", nullptr, 83, 26, 0, 0, 0);
    tools_runwindow(w, scene, s);
    // As with the box, closing the window creates the object at the camera's position; only sizex
    // is passed on as the size.
    kq_scn3d_createsphere(scene, s.name, s.segments, s.material, s.render, s.colour.alpha, s.colour.red,
                          s.colour.green, s.colour.blue, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy,
                          ptr_tbaseed.cameraposz, static_cast<float>(s.sizex));
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dtextureproperty(kq_tscn3d* scene)
{
    if (!scene) return;
    const int material = tools_choosematerial(scene, "Select material");
    // The index was already checked by tools_choosematerial, so only a cancel has to be caught.
    if (material >= 0) kq_material3d_edit(kq_scn3d_getindexedmaterial3d(scene, material));
}

void kq_baseed_scn3dtextureinsert(kq_tscn3d* scene)
{
    if (!scene) return;
    tools_eachpicture([scene](kq_tbitmap* picture) {
        kq_bitmap_crunch(picture, 0);
        // The picture passes to the scene here and is not freed by this tool. Answering true keeps
        // asking for pictures until the loader returns none.
        kq_scn3d_insertmaterial3d(scene, picture, 1);
        return true;
    });
}

void kq_baseed_scn3dtexturedelete(kq_tscn3d* scene)
{
    if (!scene) return;
    // The list is refilled after each deletion because the indices may have changed. The loop ends
    // on a cancel or when no material is left, so an empty list is never shown.
    while (kq_scn3d_getnbmaterial3d(scene) > 0) {
        const int material = tools_choosematerial(scene, "Select texture to delete");
        if (material < 0) break;
        kq_scn3d_deletematerial3d(scene, material);
    }
    // One check after the whole series is enough, and it also runs when nothing was deleted.
    kq_scn3d_check(scene);
}

void kq_baseed_scn3dtexturereplace(kq_tscn3d* scene)
{
    if (!scene) return;
    tools_eachpicture([scene](kq_tbitmap* picture) {
        // With no material to replace, the picture is freed and the loop stops, as further
        // pictures would have no place either.
        if (kq_scn3d_getnbmaterial3d(scene) == 0) {
            kq_bitmap_free(picture);
            return false;
        }
        const int material = tools_choosematerial(scene, "Select texture to replace");
        // A picture no material takes is not kept.
        if (material < 0)
            kq_bitmap_free(picture);
        else
            kq_scn3d_replacematerial3d(scene, picture, material);
        // A cancel drops only this picture; the loader is asked for the next one.
        return true;
    });
}
