// The level's event boxes in the editor: insert, delete, box files, copies and the property window
// with its live views on the position, the size (a sphere's radius) and the angles. Boxes are
// fetched again by index after every change.
#include <cstdint>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char BASEED_EVENTBOXEXTENSION[] = "evb";
constexpr int BASEED_BOXSIZEMAX = 32767;
constexpr int BASEED_BOXANGLEMAX = 8192;
constexpr const char* BASEED_SIZENAMES[3] = {"Sizex", "Sizey", "Sizez"};

kq_teventbox* baseed_eventbox(kq_tbase* base, int n) { return kq_base_getindexedeventbox(base, n); }

int baseed_chooseeventbox(kq_tbase* base, int n)
{
    return kq_baseed_choose(n, kq_base_getnbeventbox(base), [base](int i) { return baseed_eventbox(base, i)->name; },
                            "Select eventbox");
}

// Appends the box at the placement point and opens its window.
void baseed_placeeventbox(kq_tbase* base, kq_teventbox* eventbox)
{
    kq_base_inserteventbox(base, eventbox);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_baseed_placementpoint(base, &x, &y, &z);
    kq_eventbox_setfirstpos(eventbox, x, y, z);
    kq_baseed_eventboxproperty(base, kq_base_geteventboxindex(base, eventbox));
}

// The window's copies of the box's values.
struct baseed_eventboxwindow {
    kq_tbase* base;
    int n;
    kq_tbaseedpass pass;
    char name[KQ_EVENTBOX_NAMESIZE];
    int32_t pos[3];
    int32_t size[3];
    int32_t ang[3];
    int32_t type;
    int32_t mask;

    kq_teventbox* eventbox() const { return baseed_eventbox(base, n); }
};

void baseed_loadeventbox(baseed_eventboxwindow& w)
{
    kq_teventbox* eventbox = w.eventbox();
    kq_str_copy(w.name, kq_eventbox_getname(eventbox));
    for (int i = 0; i < 3; ++i) {
        w.pos[i] = kq_baseed_fieldint(eventbox->firstpos[i]);
        w.size[i] = kq_baseed_fieldint(eventbox->size[i]);
    }
    kq_eventbox_getang(eventbox, &w.ang[0], &w.ang[1], &w.ang[2]);
    w.type = kq_eventbox_gettype(eventbox);
}

// The box's field replaced by a copy of another box's (the old one freed after, so that a box may
// copy its own).
void baseed_copyeventboxfield(baseed_eventboxwindow& w)
{
    const int source = baseed_chooseeventbox(w.base, -1);
    if (source < 0) return;
    kq_tfield* old = kq_eventbox_getfield(w.eventbox());
    kq_eventbox_setfield(w.eventbox(), kq_field_copy(kq_eventbox_getfield(baseed_eventbox(w.base, source))));
    kq_field_free(old);
}

void baseed_eventboxfield(baseed_eventboxwindow& w)
{
    if (w.pass.fired("Id")) {
        int32_t id = kq_eventbox_getcollisionid(w.eventbox());
        kq_winbox_idmodify("Collision id", &id, -1, -1);
        kq_eventbox_setcollisionid(w.eventbox(), id);
    }
    if (w.pass.fired("Edit field"))
        kq_eventbox_setfield(w.eventbox(), kq_baseed_editobjectfield(kq_eventbox_getfield(w.eventbox()), "Eventbox field"));
    if (w.pass.fired("Copy field")) baseed_copyeventboxfield(w);
}

// A drag on "Size": a box grows along the axis, a sphere's radius by the movement whatever the axis.
void baseed_sizeeventbox(kq_teventbox* eventbox, int axis, int delta)
{
    if (kq_eventbox_gettype(eventbox) == KQ_EVENTBOX_SPHERE) {
        kq_eventbox_setradius(eventbox, kq_eventbox_getradius(eventbox) + static_cast<float>(delta));
        return;
    }
    float s[3] = {};
    kq_eventbox_getsize(eventbox, &s[0], &s[1], &s[2]);
    s[axis] += static_cast<float>(delta);
    kq_eventbox_setsize(eventbox, s[0], s[1], s[2]);
}

void baseed_eventboxlive(baseed_eventboxwindow& w)
{
    kq_tbase* base = w.base;
    const int n = w.n;
    if (w.pass.fired("Move"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            kq_teventbox* eventbox = baseed_eventbox(base, n);
            float p[3] = {};
            kq_eventbox_getfirstpos(eventbox, &p[0], &p[1], &p[2]);
            p[axis] += static_cast<float>(delta);
            kq_eventbox_setfirstpos(eventbox, p[0], p[1], p[2]);
        });
    if (w.pass.fired("Size"))
        kq_baseed_liveedit(base, w.mask,
                           [base, n](int axis, int delta) { baseed_sizeeventbox(baseed_eventbox(base, n), axis, delta); });
    if (w.pass.fired("Rotate"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            kq_teventbox* eventbox = baseed_eventbox(base, n);
            int a[3] = {};
            kq_eventbox_getang(eventbox, &a[0], &a[1], &a[2]);
            a[axis] += delta;
            kq_eventbox_setang(eventbox, a[0], a[1], a[2]);
        });
}

// "Goto camera", "Find floor", "Cursor cast" and "Locate".
void baseed_eventboxplace(baseed_eventboxwindow& w)
{
    const kq_tbaseed& s = ptr_tbaseed;
    if (w.pass.fired("Goto camera")) {
        kq_baseed_takecamerapos(w.base);
        kq_eventbox_setfirstpos(w.eventbox(), s.cameraposx, s.cameraposy, s.cameraposz);
    }
    float p[3] = {};
    kq_eventbox_getfirstpos(w.eventbox(), &p[0], &p[1], &p[2]);
    float floory = 0.0f;
    if (w.pass.fired("Find floor") && kq_baseed_findfloor(w.base, p[0], p[1], p[2], &floory))
        kq_eventbox_setfirstpos(w.eventbox(), p[0], floory, p[2]);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (w.pass.fired("Cursor cast") && kq_baseed_cursorcast(w.base, &x, &y, &z))
        kq_eventbox_setfirstpos(w.eventbox(), x, y, z);
    if (w.pass.fired("Locate")) {
        kq_eventbox_getfirstpos(w.eventbox(), &x, &y, &z);
        kq_baseed_locate(w.base, x, y, z);
    }
}

bool baseed_applyeventbox(baseed_eventboxwindow& w)
{
    w.pass.changed = false;
    if (w.pass.fired("Name")) kq_eventbox_setname(w.eventbox(), w.name);
    if (w.pass.firedany(KQ_BASEED_POSNAMES))
        kq_eventbox_setfirstpos(w.eventbox(), static_cast<float>(w.pos[0]), static_cast<float>(w.pos[1]),
                                static_cast<float>(w.pos[2]));
    if (w.pass.firedany(BASEED_SIZENAMES))
        kq_eventbox_setsize(w.eventbox(), static_cast<float>(w.size[0]), static_cast<float>(w.size[1]),
                            static_cast<float>(w.size[2]));
    if (w.pass.firedany(KQ_BASEED_ANGNAMES)) kq_eventbox_setang(w.eventbox(), w.ang[0], w.ang[1], w.ang[2]);
    const bool cube = w.pass.fired("Cube"), sphere = w.pass.fired("Sphere");
    if (cube || sphere) kq_eventbox_settype(w.eventbox(), w.type);
    baseed_eventboxfield(w);
    baseed_eventboxlive(w);
    baseed_eventboxplace(w);
    return w.pass.changed;
}

void baseed_buildeventboxwindow(baseed_eventboxwindow& w)
{
    kq_twbwindow* window = w.pass.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 64, w.name, 0);
    kq_winbox_windowcreatelineressource(window, "Line", "Line", 2, 14, 304, 0);
    kq_baseed_propertyints(window, KQ_BASEED_POSNAMES, 2, 19, 10, KQ_BASEED_POSMIN, KQ_BASEED_POSMAX, w.pos);
    kq_baseed_propertyints(window, BASEED_SIZENAMES, 79, 19, 5, 0, BASEED_BOXSIZEMAX, w.size);
    kq_baseed_propertyints(window, KQ_BASEED_ANGNAMES, 130, 19, 5, -BASEED_BOXANGLEMAX, BASEED_BOXANGLEMAX, w.ang);
    kq_baseed_propertyaxes(window, 197, 19, &w.mask);
    kq_winbox_windowcreatecheckboxressource(window, "Cube", "Cube", 259, 19, 0, KQ_EVENTBOX_BOX, &w.type, 0);
    kq_winbox_windowcreatecheckboxressource(window, "Sphere", "Sphere", 259, 29, 0, KQ_EVENTBOX_SPHERE, &w.type, 0);
    kq_baseed_propertybuttons(window, 42, {{"Id", 244}, {"Edit field", 259}});
    kq_baseed_propertybutton(window, "Copy field", "Copy field", 259, 55);
    kq_baseed_propertybuttons(window, 55,
                              {{"Move", 2}, {"Size", 25}, {"Rotate", 48}, {"Goto camera", 79}, {"Find floor", 130},
                               {"Cursor cast", 177}, {"Locate", 228}});
}

} // namespace

void kq_baseed_eventboxinsert(kq_tbase* base)
{
    if (base != nullptr) baseed_placeeventbox(base, kq_eventbox_new());
}

void kq_baseed_eventboxdelete(kq_tbase* base, int n)
{
    // An index outside the list deletes nothing, whether chosen or passed in.
    n = baseed_chooseeventbox(base, n);
    if (n >= 0) kq_base_deleteeventbox(base, n);
}

void kq_baseed_eventboxload(kq_tbase* base, const char* filename)
{
    char path[KQ_STR_BUFFERSIZE];
    if (base == nullptr || !kq_baseed_filename(filename, "Load eventbox", BASEED_EVENTBOXEXTENSION, path)) return;
    kq_teventbox* loaded = kq_baseed_loaded(kq_eventbox_load(path), "Eventbox", filename, path);
    if (loaded != nullptr) kq_base_inserteventbox(base, loaded);
}

void kq_baseed_eventboxsave(kq_tbase* base, int n, const char* filename)
{
    n = baseed_chooseeventbox(base, n);
    char path[KQ_STR_BUFFERSIZE];
    if (n < 0 || !kq_baseed_filename(filename, "Save eventbox", BASEED_EVENTBOXEXTENSION, path)) return;
    kq_eventbox_save(baseed_eventbox(base, n), path);
}

void kq_baseed_eventboxproperty(kq_tbase* base, int n)
{
    n = baseed_chooseeventbox(base, n);
    if (n < 0) return;
    kq_baseed_takecamera(base);
    baseed_eventboxwindow w{base, n, {kq_baseed_propertywindow("Eventbox property", 305, 67), false}, {}, {}, {}, {},
                            0, 0};
    baseed_buildeventboxwindow(w);
    baseed_loadeventbox(w);
    kq_baseed_propertyrun(w.pass.window, [&w] { return baseed_applyeventbox(w); }, [&w] { baseed_loadeventbox(w); });
}

void kq_baseed_eventboxcopy(kq_tbase* base, int n)
{
    n = baseed_chooseeventbox(base, n);
    if (n >= 0) baseed_placeeventbox(base, kq_eventbox_copy(baseed_eventbox(base, n)));
}
