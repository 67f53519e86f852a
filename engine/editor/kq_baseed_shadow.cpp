// The level's projected shadows in the editor: insert, delete and the property window. A shadow is
// always addressed through the level and its index: renaming one onto the pair of an earlier shadow
// removes it, and the window then edits whatever shadow has its index.
#include <cstdint>
#include <cstdio>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_rendermode.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/render/kq_rendermode.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Edits the projected shadows of a level through a list, a property window and a delete loop. The
// window works on a baseed_shadowwindow: its controls are tied to the struct's fields, each pass
// writes the values whose controls fired into the shadow, and the loader reads the shadow back
// into the fields. The level therefore holds the real values and the struct only whole-number or
// text copies. The pair of names set here marks a fresh shadow and is also how an insert finds one
// that was never renamed.
constexpr char BASEED_NULLSECTOR[] = "Null_sector";
constexpr char BASEED_NULLOBJ3D[] = "Null_obj3d";
// Upper limit of the three typed angle fields, whose lower limit is 0. The live rotation adds its
// steps to the shadow's own angles and does not consult it.
constexpr int BASEED_SHADOWANGLEMAX = 8191;
// The largest value of a signed 32-bit integer, so the two distance fields take any whole number
// that is not negative.
constexpr int BASEED_SHADOWLODMAX = 2147483647;

// Chooses a shadow, each listed as its sector name, "::" and its object name.
int baseed_chooseshadow(kq_tbase* base, int n, const char* title)
{
    // Room for both names, the "::" and the closing zero. If the name size were 32, the longest
    // label would be 31 + 2 + 31 + 1 = 65 characters in a buffer of 66.
    char label[2 * KQ_SHADOW_NAMESIZE + 2];
    // All entries share the one label buffer, so a returned text holds only until the next entry
    // is asked for. The buffer is captured by reference and lives as long as this call.
    return kq_baseed_choose(n, kq_base_getnbshadow(base),
                            [base, &label](int i) {
                                const kq_tshadow& shadow = base->shadow[i];
                                std::snprintf(label, sizeof label, "%s::%s", shadow.sectorname, shadow.objectname);
                                return static_cast<const char*>(label);
                            },
                            title);
}

// The window's copies of the shadow's values.
struct baseed_shadowwindow {
    kq_tbase* base;
    int n;
    // Holds the window and the changed flag. Asking it whether a control fired also records the
    // answer, which is how baseed_applyshadow knows its result at the end.
    kq_tbaseedpass pass;
    // The window is given the addresses of these buffers and of the numbers below, so the struct
    // must stay where it is until the window's run is over.
    char sectorname[KQ_SHADOW_NAMESIZE];
    char objectname[KQ_SHADOW_NAMESIZE];
    char materialname[KQ_SHADOW_NAMESIZE];
    char render[KQ_STR_BUFFERSIZE];  // the render mode's short name
    int32_t pos[3];
    int32_t ang[3];
    int32_t color[4];  // alpha, red, green, blue
    int32_t lod[2];
    // The axes ticked for the live move and rotation. It belongs to the window, not to the shadow,
    // so the loader leaves it alone and the choice survives a reload.
    int32_t mask;
};

// Refills every copy except the axis mask. Position and distances become whole numbers on the way,
// so the fraction stays in the shadow only and is lost once the typed fields are written back.
void baseed_loadshadow(baseed_shadowwindow& w)
{
    kq_base_getshadowname(w.base, w.n, w.sectorname, w.objectname);
    // A shadow may have no material name; the null then becomes an empty text, so the input field
    // always has a string to show.
    const char* material = kq_base_getshadowmaterialname(w.base, w.n);
    kq_str_copy(w.materialname, material != nullptr ? material : "");
    float p[3] = {};
    kq_base_getshadowpos(w.base, w.n, &p[0], &p[1], &p[2]);
    for (int i = 0; i < 3; ++i) w.pos[i] = kq_baseed_fieldint(p[i]);
    kq_base_getshadowang(w.base, w.n, &w.ang[0], &w.ang[1], &w.ang[2]);
    kq_base_getshadowcolor(w.base, w.n, &w.color[0], &w.color[1], &w.color[2], &w.color[3]);
    kq_baseed_getindexedrendershortname(kq_base_getshadowrender(w.base, w.n), w.render);
    w.lod[0] = kq_baseed_fieldint(kq_base_getshadowdistancelod1(w.base, w.n));
    w.lod[1] = kq_baseed_fieldint(kq_base_getshadowdistancelod2(w.base, w.n));
}

// The entry picked in the tree of the project's and the level's names; false when cancelled.
bool baseed_browsename(char (&name)[KQ_SHADOW_NAMESIZE])
{
    kq_twinboxtree* tree = kq_winbox_texteditorcreatetreeselect(nullptr);
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const bool chosen = kq_winbox_treeselect(tree, "Tree selection", &id, text, -1, -1) >= 0;
    // Closed on both paths, picked or cancelled. The text was put in a local buffer, so it can
    // still be used below.
    kq_winbox_closetreeselect(tree);
    // Copied only after a real pick: a cancel leaves the name in the field as it was.
    if (chosen) kq_str_copy(name, text);
    return chosen;
}

void baseed_setshadowpos(const baseed_shadowwindow& w, float x, float y, float z)
{
    kq_base_setshadowpos(w.base, w.n, x, y, z);
}

// The callbacks read the shadow afresh for each step instead of using the window's copies, so
// steps add up and fractions survive: 10.5 moved by -3 becomes 7.5. They capture level and index
// by value.
void baseed_shadowlive(baseed_shadowwindow& w)
{
    kq_tbase* base = w.base;
    const int n = w.n;
    if (w.pass.fired("Move"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            float p[3] = {};
            kq_base_getshadowpos(base, n, &p[0], &p[1], &p[2]);
            p[axis] += static_cast<float>(delta);
            kq_base_setshadowpos(base, n, p[0], p[1], p[2]);
        });
    if (w.pass.fired("Rotate"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            int a[3] = {};
            kq_base_getshadowang(base, n, &a[0], &a[1], &a[2]);
            a[axis] += delta;
            kq_base_setshadowang(base, n, a[0], a[1], a[2]);
        });
}

// "Goto camera", "Find floor", "Cursor cast" and "Locate".
void baseed_shadowplace(baseed_shadowwindow& w)
{
    // A reference, not a copy: the camera position read below is the one that
    // kq_baseed_takecamerapos has just stored.
    const kq_tbaseed& s = ptr_tbaseed;
    if (w.pass.fired("Goto camera")) {
        kq_baseed_takecamerapos(w.base);
        baseed_setshadowpos(w, s.cameraposx, s.cameraposy, s.cameraposz);
    }
    const float fx = static_cast<float>(w.pos[0]), fy = static_cast<float>(w.pos[1]),
                fz = static_cast<float>(w.pos[2]);
    float floory = 0.0f;
    // The order of the two tests matters. The search runs only after a click, and when it finds no
    // floor the shadow stays put instead of dropping to height 0.
    if (w.pass.fired("Find floor") && kq_baseed_findfloor(w.base, fx, fy, fz, &floory))
        baseed_setshadowpos(w, fx, floory, fz);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (w.pass.fired("Cursor cast") && kq_baseed_cursorcast(w.base, &x, &y, &z)) baseed_setshadowpos(w, x, y, z);
    if (w.pass.fired("Locate")) {
        // Read from the shadow, since a button handled above may have moved it after the window's
        // copies were made.
        kq_base_getshadowpos(w.base, w.n, &x, &y, &z);
        kq_baseed_locate(w.base, x, y, z);
    }
}

// What the controls of one pass changed, written into the shadow; true when any control fired.
bool baseed_applyshadow(baseed_shadowwindow& w)
{
    // Must come before the first question to the pass, because each control that fired sets the
    // flag again.
    w.pass.changed = false;
    kq_tbase* base = w.base;
    const int n = w.n;
    const bool browsesector = w.pass.fired("Browsename") && baseed_browsename(w.sectorname);
    const bool browseobject = w.pass.fired("Browseobj3d") && baseed_browsename(w.objectname);
    // Both controls are asked before the results are combined. Written straight into the
    // condition, the second would be skipped whenever the first had fired.
    const bool sector = w.pass.fired("Sectorname"), object = w.pass.fired("Obj3dname");
    // The level takes the names as a pair, so changing one writes both. The writes below go to
    // whatever shadow has index n after this.
    if (sector || object || browsesector || browseobject) kq_base_setshadowname(base, n, w.sectorname, w.objectname);
    const bool browsematerial = w.pass.fired("Browsematerial") && baseed_browsename(w.materialname);
    if (w.pass.fired("Materialname") || browsematerial) kq_base_setshadowmaterialname(base, n, w.materialname);
    if (w.pass.firedany(KQ_BASEED_POSNAMES))
        baseed_setshadowpos(w, static_cast<float>(w.pos[0]), static_cast<float>(w.pos[1]),
                            static_cast<float>(w.pos[2]));
    if (w.pass.firedany(KQ_BASEED_ANGNAMES)) kq_base_setshadowang(base, n, w.ang[0], w.ang[1], w.ang[2]);
    if (w.pass.fired("Color")) kq_base_setshadowcolor(base, n, w.color[0], w.color[1], w.color[2], w.color[3]);
    if (w.pass.fired("Render")) kq_base_setshadowrender(base, n, kq_baseed_getrendershortnameindex(w.render));
    if (w.pass.fired("Select render")) kq_base_setshadowrender(base, n, kq_baseed_selectshortnamedrender());
    if (w.pass.fired("DLod1")) kq_base_setshadowdistancelod1(base, n, static_cast<float>(w.lod[0]));
    if (w.pass.fired("DLod2")) kq_base_setshadowdistancelod2(base, n, static_cast<float>(w.lod[1]));
    // Live edits follow the typed values, so they start from what this pass has just written.
    baseed_shadowlive(w);
    baseed_shadowplace(w);
    return w.pass.changed;
}

// The second argument of each control is the name baseed_applyshadow asks for. A name changed in
// one place only leaves a control that does nothing.
void baseed_buildshadowwindow(baseed_shadowwindow& w)
{
    kq_twbwindow* window = w.pass.window;
    kq_winbox_windowcreatecharinputressource(window, "Sectorname", "Sectorname", 2, 2, 48, w.sectorname, 0);
    kq_winbox_windowcreatecharinputressource(window, "Obj3dname", "Obj3dname", 2, 15, 48, w.objectname, 0);
    kq_winbox_windowcreatecharinputressource(window, "Materialname", "Materialname", 2, 28, 48, w.materialname, 0);
    kq_baseed_propertybutton(window, "Browsename", "Browse", 250, 2);
    kq_baseed_propertybutton(window, "Browseobj3d", "Browse", 250, 15);
    kq_baseed_propertybutton(window, "Browsematerial", "Browse", 250, 28);
    kq_winbox_windowcreatelineressource(window, "Line", "Line", 2, 41, 278, 0);
    kq_baseed_propertyints(window, KQ_BASEED_POSNAMES, 2, 47, 10, KQ_BASEED_POSMIN, KQ_BASEED_POSMAX, w.pos);
    kq_baseed_propertyints(window, KQ_BASEED_ANGNAMES, 74, 47, 5, 0, BASEED_SHADOWANGLEMAX, w.ang);
    kq_baseed_propertyaxes(window, 145, 47, &w.mask);
    kq_winbox_windowcreatecolorressource(window, "Color", "Color", 203, 47, &w.color[0], &w.color[1], &w.color[2],
                                         &w.color[3], 0);
    kq_winbox_windowcreatecharinputressource(window, "Render", "Render", 203, 59, 4, w.render, 0);
    kq_baseed_propertybutton(window, "Select render", "Select", 248, 58);
    kq_winbox_windowcreateintinputressource(window, "DLod1", "DLod1", 203, 71, 5, 0, BASEED_SHADOWLODMAX, &w.lod[0], 0);
    kq_winbox_windowcreateintinputressource(window, "DLod2", "DLod2", 203, 83, 5, 0, BASEED_SHADOWLODMAX, &w.lod[1], 0);
    kq_winbox_windowcreatelineressource(window, "Line2", "Line2", 1, 95, 278, 0);
    kq_baseed_propertybuttons(window, 100,
                              {{"Move", 1}, {"Rotate", 24}, {"Goto camera", 55}, {"Find floor", 106},
                               {"Cursor cast", 153}, {"Locate", 204}});
}

} // namespace

void kq_baseed_insertshadow(kq_tbase* base)
{
    if (base == nullptr) return;
    // The level keeps one shadow per pair: a second "Null_sector" one would not be added, and the
    // last shadow is then another one, left where it stands.
    const int existing = kq_base_getshadowindex(base, BASEED_NULLSECTOR, BASEED_NULLOBJ3D);
    if (existing >= 0) {
        kq_baseed_shadowproperty(base, existing);
        return;
    }
    kq_base_insertshadow(base, BASEED_NULLSECTOR, BASEED_NULLOBJ3D);
    // A new shadow is last in the list: with three shadows after the insert its index is 2. This
    // holds only because the existing pair was ruled out above.
    const int n = kq_base_getnbshadow(base) - 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_baseed_placementpoint(base, &x, &y, &z);
    kq_base_setshadowpos(base, n, x, y, z);
    kq_baseed_shadowproperty(base, n);
}

// Repeats until the list is cancelled. The choice is made anew after each deletion, so an index
// from before it is never reused.
void kq_baseed_deleteshadow(kq_tbase* base)
{
    for (;;) {
        const int n = baseed_chooseshadow(base, -1, "Select shadow to delete");
        if (n < 0) return;
        kq_base_deleteshadow(base, n);
        for (int i = 0; i < kq_base_getnbactor(base); ++i) kq_actor_setdisplayon(kq_base_getindexedactor(base, i));
    }
}

void kq_baseed_shadowproperty(kq_tbase* base, int n)
{
    n = baseed_chooseshadow(base, n, "Select shadow");
    if (n < 0) return;
    baseed_shadowwindow w{base, n, {kq_baseed_propertywindow("Shadow property", 280, 112), false}, {}, {}, {}, {},
                          {}, {}, {}, {}, 0};
    // Building before loading works because the controls hold addresses: the values filled in next
    // are the ones shown.
    baseed_buildshadowwindow(w);
    baseed_loadshadow(w);
    kq_baseed_propertyrun(w.pass.window, [&w] { return baseed_applyshadow(w); }, [&w] { baseed_loadshadow(w); });
}
