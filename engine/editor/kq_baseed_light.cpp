// The level's lights in the editor: insert, delete, light files, the property window and the two
// whole-level tools (fewer lights, scaled radii). Lights are fetched again by index after every
// change, since the level's light array moves when it grows or shrinks.
#include <cstdint>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char BASEED_LIGHTFILTER[] = "lgh";
// This is the largest int32_t. The typed radius becomes a float when applied, so above 16777216
// not every whole number can be held exactly.
constexpr int BASEED_RADIUSMAX = 2147483647;

kq_tlight* baseed_light(kq_tbase* base, int n) { return kq_base_getindexedlight(base, n); }

// Turns the caller's n into a usable index through the shared chooser, with the light names as
// list texts. Callers take any negative result as "no light" and stop.
int baseed_chooselight(kq_tbase* base, int n, const char* title)
{
    return kq_baseed_choose(n, kq_base_getnblight(base), [base](int i) { return baseed_light(base, i)->name; },
                            title);
}

// The window's copies of the light's values. The flags are one copy taken at the start, written
// whole by any of their boxes.
struct baseed_lightwindow {
    kq_tbase* base;
    int n;
    kq_twbwindow* window;
    char name[KQ_LIGHT_NAMESIZE];
    int32_t radius;
    int32_t color[4];  // alpha, red, green, blue
    int32_t flags;
    int32_t pos[3];
    int32_t mask;
    bool changed;  // a control fired in this pass

    // Looks the light up on each call. Do not keep the pointer across anything that may insert or
    // delete lights.
    kq_tlight* light() const { return baseed_light(base, n); }
    // Tests one control and adds the result to changed, so a quiet control never clears what an
    // earlier one set. baseed_applylight resets changed at the start of each pass.
    bool fired(const char* control)
    {
        const bool on = kq_winbox_windowtestressource(window, control) != 0;
        changed = changed || on;
        return on;
    }
};

// Each text is both the control's key and its label. The order must match the boxes table in
// baseed_buildlightwindow, where index 2 pairs "Project to world" with KQ_LIGHT_FLAG_WORLD.
constexpr const char* BASEED_FLAGBOXES[] = {"Disabled", "Ambient", "Project to world", "Project to actor",
                                            "Project shadow"};

// The fields loaded again after each pass: the position and the radius.
void baseed_reloadlight(baseed_lightwindow& w)
{
    const kq_tlight* light = w.light();
    w.pos[0] = kq_baseed_fieldint(light->firstposx);
    w.pos[1] = kq_baseed_fieldint(light->firstposy);
    w.pos[2] = kq_baseed_fieldint(light->firstposz);
    w.radius = kq_baseed_fieldint(light->radius);
}

// The full load, done once before the window runs. It takes the whole flags word, so bits without
// a box are also in the copy that is later written back.
void baseed_loadlight(baseed_lightwindow& w)
{
    const kq_tlight* light = w.light();
    kq_str_copy(w.name, light->name);
    w.color[0] = light->colora, w.color[1] = light->colorr, w.color[2] = light->colorg, w.color[3] = light->colorb;
    w.flags = static_cast<int32_t>(light->flags);
    baseed_reloadlight(w);
}

// Component axis of the first and of the current position set to value.
void baseed_setlightaxis(kq_tlight* light, int axis, float value)
{
    // Both positions are read before either is written, and only one component is replaced in
    // each. With axis 1 and value 50, a first position (10, 20, 30) becomes (10, 50, 30) and a
    // current one (12, 25, 30) becomes (12, 50, 30).
    float first[3], now[3];
    kq_light_getfirstpos(light, &first[0], &first[1], &first[2]);
    kq_light_getpos(light, &now[0], &now[1], &now[2]);
    first[axis] = now[axis] = value;
    kq_light_setfirstpos(light, first[0], first[1], first[2]);
    kq_light_setpos(light, now[0], now[1], now[2]);
}

// The field editor on the light's field (a new one for none); what it returns is the light's, even empty.
void baseed_editlightfield(kq_tbase* base, int n)
{
    kq_tfield* field = baseed_light(base, n)->field;
    if (field == nullptr) field = kq_field_new();
    kq_twinboxtree* tree = kq_winbox_texteditorcreatetreeselect(nullptr);
    // The field editor takes the selection tree where its declaration names a document.
    field = kq_winbox_field(field, "Light field", reinterpret_cast<kq_twbtexteditor*>(tree), -1, -1);
    kq_winbox_closetreeselect(tree);
    // The light is looked up again here because the editor has run since the field was read.
    baseed_light(base, n)->field = field;
}

void baseed_lightbuttons(baseed_lightwindow& w)
{
    kq_tbase* base = w.base;
    const int n = w.n;
    // The callback captures base and n rather than a light pointer, and fetches the light at every
    // step. Each step changes one axis: delta -5 on axis 2 takes a z of 40 to 35.
    if (w.fired("Move"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            kq_tlight* light = baseed_light(base, n);
            float p[3];
            kq_light_getfirstpos(light, &p[0], &p[1], &p[2]);
            p[axis] += static_cast<float>(delta);
            kq_light_setfirstpos(light, p[0], p[1], p[2]);
        });
    if (w.fired("Goto camera")) {
        // This must come before the next line, which reads the camera position from ptr_tbaseed.
        kq_baseed_takecamera(base);
        kq_light_setfirstpos(w.light(), ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    }
    // Fetched after "Move" and "Goto camera", so "Locate" aims at the position they have just set.
    const kq_tlight* light = w.light();
    if (w.fired("Locate")) kq_baseed_locate(base, light->firstposx, light->firstposy, light->firstposz);
    if (w.fired("Edit field")) baseed_editlightfield(base, n);
}

// What the controls of one pass changed, written into the light; true when any control fired.
bool baseed_applylight(baseed_lightwindow& w)
{
    // Typed values are applied first and the buttons last, so a coordinate entered in the same
    // pass is already in the light when "Locate" reads it.
    w.changed = false;
    if (w.fired("Name")) kq_light_setname(w.light(), w.name);
    if (w.fired("Radius")) kq_light_setradius(w.light(), static_cast<float>(w.radius));
    if (w.fired("Color")) {
        kq_tlight* light = w.light();
        light->colora = w.color[0], light->colorr = w.color[1], light->colorg = w.color[2], light->colorb = w.color[3];
    }
    bool flags = false;
    // The test stands on the left of || so that every box is tested. The other way round, the
    // first box that fired would keep the later ones from being tested.
    for (const char* box : BASEED_FLAGBOXES) flags = w.fired(box) || flags;
    if (flags) w.light()->flags = static_cast<uint32_t>(w.flags);
    const char* const posnames[] = {"Posx", "Posy", "Posz"};
    for (int i = 0; i < 3; ++i)
        if (w.fired(posnames[i])) baseed_setlightaxis(w.light(), i, static_cast<float>(w.pos[i]));
    baseed_lightbuttons(w);
    return w.changed;
}

// The controls are given the addresses of w's fields, so w must stay in place while the window
// runs. This also lets the window be built before baseed_loadlight fills the values.
void baseed_buildlightwindow(baseed_lightwindow& w)
{
    kq_twbwindow* window = w.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 64, w.name, 0);
    kq_winbox_windowcreatelineressource(window, "Line", "Line", 1, 14, 298, 0);
    kq_winbox_windowcreateintinputressource(window, "Radius", "Radius", 2, 19, 5, 0, BASEED_RADIUSMAX, &w.radius, 0);
    kq_winbox_windowcreatecolorressource(window, "Color", "Color", 74, 19, &w.color[0], &w.color[1], &w.color[2],
                                         &w.color[3], 0);
    const struct {
        int x, y;
        uint32_t bit;
    } boxes[] = {{149, 19, KQ_LIGHT_FLAG_DISABLED}, {149, 29, KQ_LIGHT_FLAG_AMBIENT}, {223, 19, KQ_LIGHT_FLAG_WORLD},
                 {223, 29, KQ_LIGHT_FLAG_ACTOR}, {223, 39, KQ_LIGHT_FLAG_SHADOW}};
    // The count 5 covers both BASEED_FLAGBOXES and boxes. All five boxes share w.flags, each with
    // its own bit.
    for (int i = 0; i < 5; ++i)
        kq_winbox_windowcreatecheckboxressource(window, BASEED_FLAGBOXES[i], BASEED_FLAGBOXES[i], boxes[i].x,
                                                boxes[i].y, boxes[i].bit, 0, &w.flags, 0);
    const char* const posnames[] = {"Posx", "Posy", "Posz"};
    // The rows are 12 apart, so the three fields sit at y 31, 43 and 55.
    for (int i = 0; i < 3; ++i)
        kq_winbox_windowcreateintinputressource(window, posnames[i], posnames[i], 2, 31 + 12 * i, 10,
                                                KQ_BASEED_POSMIN, KQ_BASEED_POSMAX, &w.pos[i], 0);
    kq_baseed_propertyaxes(window, 74, 31, &w.mask);
    kq_baseed_propertybutton(window, "Move", "Move", 149, 59);
    kq_baseed_propertybutton(window, "Goto camera", "Goto camera", 172, 59);
    kq_baseed_propertybutton(window, "Locate", "Locate", 223, 59);
    kq_baseed_propertybutton(window, "Edit field", "Edit field", 254, 59);
}

} // namespace

void kq_baseed_insertlight(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_base_insertlight(base, "No_name");
    // The new light is taken to be the last one, so the count is read after the insertion: with
    // four lights before, it is now 5 and n is 4.
    const int n = kq_base_getnblight(base) - 1;
    kq_light_setfirstpos(baseed_light(base, n), ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy,
                         ptr_tbaseed.cameraposz);
    kq_baseed_lightproperty(base, n);
}

void kq_baseed_deletelight(kq_tbase* base)
{
    // Deletes one light per turn until the choice comes back negative. The list is built anew each
    // time, because a deletion changes the count and may shift the indices.
    for (;;) {
        const int n = baseed_chooselight(base, -1, "Select light to delete");
        if (n < 0) return;
        kq_base_deletelight(base, n);
    }
}

void kq_baseed_loadlight(kq_tbase* base, const char* filename)
{
    char path[KQ_STR_BUFFERSIZE];
    if (base == nullptr || !kq_baseed_filename(filename, "Load light", BASEED_LIGHTFILTER, path)) return;
    kq_tlight* loaded = kq_baseed_loaded(kq_light_load(path), "Light", filename, path);
    // Checked before anything is inserted, so a failed load leaves no blank light in the level.
    if (loaded == nullptr) return;
    kq_base_insertlight(base, "");
    // The loaded light is merged into the blank one just added at the end. It stays a separate
    // object, which is why it is freed afterwards.
    kq_light_merge(baseed_light(base, kq_base_getnblight(base) - 1), loaded);
    kq_light_free(loaded);
}

void kq_baseed_savelight(kq_tbase* base, int n, const char* filename)
{
    n = baseed_chooselight(base, n, "Select light");
    char path[KQ_STR_BUFFERSIZE];
    // The light is chosen before the file name is asked for; without a light the name is never
    // requested, and path is used only when the call succeeds.
    if (n < 0 || !kq_baseed_filename(filename, "Save light", BASEED_LIGHTFILTER, path)) return;
    kq_light_save(baseed_light(base, n), path);
}

void kq_baseed_lightproperty(kq_tbase* base, int n)
{
    n = baseed_chooselight(base, n, "Select light");
    if (n < 0) return;
    // Paired with kq_baseed_givecamera at the end. The early return stands before this call, so
    // the pair is never left half done.
    kq_baseed_takecamera(base);
    baseed_lightwindow w{base, n, kq_baseed_propertywindow("Light property", 300, 71), {}, 0, {}, 0, {}, 0, false};
    baseed_buildlightwindow(w);
    baseed_loadlight(w);
    // The first callback writes the controls into the light and reports whether any fired; the
    // second refreshes the position and radius fields. Both refer to the local w, which has to
    // outlive the run.
    kq_baseed_propertyrun(w.window, [&w] { return baseed_applylight(w); }, [&w] { baseed_reloadlight(w); });
    kq_baseed_givecamera(base);
}

void kq_baseed_optimizelight(kq_tbase* base)
{
    if (base == nullptr) return;
    // Starting values, edited in place by the two dialogs. The attenuation is typed as a whole
    // number from 1 to 8 and passed on as a float.
    int32_t maximum = 10, attenuation = 2;
    kq_winbox_modify("Max lights", &maximum, 1, 65536, -1, -1);
    kq_winbox_modify("Attenuation", &attenuation, 1, 8, -1, -1);
    kq_base_optimizelight(base, maximum, static_cast<float>(attenuation));
}

void kq_baseed_scalelight(kq_tbase* base)
{
    if (base == nullptr) return;
    // A percentage: 100 gives a factor of 1.0, 250 gives 2.5 and the minimum of 1 gives 0.01.
    // Dividing by 100.0 keeps the fraction that an integer division would drop.
    int32_t factor = 100;
    kq_winbox_modify("Scale factor", &factor, 1, 100000, -1, -1);
    kq_base_scalelight(base, static_cast<float>(factor / 100.0));
}
