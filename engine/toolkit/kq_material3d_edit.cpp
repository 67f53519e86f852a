// The material edit dialog: a material's animation, mip-mapping, filtering, compression and dynamic
// switches in a toolkit window, and its picture opened in the paint program.
#include "engine/toolkit/kq_material3d_edit.h"

#include <algorithm>

#include "engine/core/kq_toolhook.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// The dialog's controls are bound to these; the material gets them back when the dialog ends.
struct tmaterialsettings {
    // Four check boxes share animation, each with its own type, so it holds one choice; the
    // switches below have a field each.
    int32_t animation, speed, sizex, sizey;
    int32_t mipmap, filtering, compression, dynamic;
};

tmaterialsettings material3d_readsettings(const kq_tmaterial3d& m)
{
    // The values land in the fields by position, so this list must keep the order of
    // tmaterialsettings. Two swapped entries would show, and later write back, each other's
    // setting.
    return {m.animationtype,
            m.animationspeed,
            m.blocksizex,
            m.blocksizey,
            kq_material3d_getmipmap(&m),
            kq_material3d_getfiltering(&m),
            kq_material3d_getcompression(&m),
            kq_material3d_isdynamic(&m)};
}

// A check box of the animation group stores its type; the others store 1.
void material3d_checkbox(kq_twbwindow* w, const char* name, int x, int y, int value, int32_t* bound)
{
    kq_winbox_windowcreatecheckboxressource(w, name, name, x, y, 0, value, bound, 0);
}

void material3d_intinput(kq_twbwindow* w, const char* name, int x, int y, int width, int maximum, int32_t* bound)
{
    kq_winbox_windowcreateintinputressource(w, name, name, x, y, width, 0, maximum, bound, 0);
}

// The controls are given the addresses of the fields of s, so s must live until the window is
// killed; kq_material3d_edit holds it as a local for that long. Null means no window was made.
kq_twbwindow* material3d_open(tmaterialsettings& s)
{
    constexpr char title[] = "Material property";
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, 200, 88, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
    if (!w) return nullptr;
    material3d_checkbox(w, "No animation", 2, 2, KQ_MATERIAL3D_ANIMATIONNONE, &s.animation);
    material3d_checkbox(w, "Wave animation", 97, 12, KQ_MATERIAL3D_ANIMATIONWAVE, &s.animation);
    material3d_checkbox(w, "Block animation", 97, 2, KQ_MATERIAL3D_ANIMATIONBLOCK, &s.animation);
    material3d_intinput(w, "Animation speed", 2, 23, 5, KQ_MATERIAL3D_MAXSPEED, &s.speed);
    material3d_intinput(w, "Block size x", 2, 35, 1, KQ_MATERIAL3D_MAXBLOCKSIZE, &s.sizex);
    material3d_intinput(w, "Block size y", 97, 35, 1, KQ_MATERIAL3D_MAXBLOCKSIZE, &s.sizey);
    kq_winbox_windowcreatelineressource(w, "Line 1", "", 2, 68, 198, 0);
    // kq_material3d_edit tests both buttons by these names, so a rename has to be made there too.
    kq_winbox_windowcreatebuttonressource(w, "Edit texture", "Edit texture", nullptr, 2, 75, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Close", "Close", nullptr, 174, 75, 0, 0, 0);
    material3d_checkbox(w, "Mipmap", 2, 47, 1, &s.mipmap);
    material3d_checkbox(w, "Dynamic", 97, 47, 1, &s.dynamic);
    // Belongs to the animation group with the first three boxes, although it is created later: it
    // is bound to the same s.animation.
    material3d_checkbox(w, "Scrolling animation", 2, 12, KQ_MATERIAL3D_ANIMATIONSCROLL, &s.animation);
    material3d_checkbox(w, "Compression", 97, 57, 1, &s.compression);
    material3d_checkbox(w, "Filtering", 2, 57, 1, &s.filtering);
    return w;
}

// The paint program's picture replaces the material's (which stays with whoever else holds it).
void material3d_painttexture(kq_tmaterial3d* material)
{
    kq_tbitmap* painted = kq_toolshooks.bitmap_paint(material->bitmap);
    // Without a painted picture the material keeps the one it has.
    if (!painted) return;
    material->bitmap = painted;
    // The second argument is true while the material's no-compression flag is clear. A change to
    // the dialog's Compression box does not count here yet, because it reaches the material only
    // in material3d_writesettings.
    kq_material3d_checkbitmap(painted, (material->flags & KQ_MATERIAL3D_FLAG_NOCOMPRESSION) == 0);
}

// Runs once, after the dialog's loop, so the material keeps its old settings while the window is
// open. A painted picture, by contrast, replaces the old one at once.
void material3d_writesettings(kq_tmaterial3d* m, const tmaterialsettings& s)
{
    // A texture ring's type matches no box of the group and stays unless one was picked.
    if (s.animation >= KQ_MATERIAL3D_ANIMATIONNONE && s.animation <= KQ_MATERIAL3D_ANIMATIONWAVE)
        m->animationtype = s.animation;
    kq_material3d_setanimationspeed(m, s.speed);
    kq_material3d_setanimationsize(m, s.sizex, s.sizey);
    kq_material3d_setmipmap(m, s.mipmap);
    kq_material3d_setfiltering(m, s.filtering);
    kq_material3d_setcompression(m, s.compression);
    kq_material3d_setdynamic(m, s.dynamic);
}

} // namespace

// Works on a copy of the settings that the controls edit in place, and loops one displayed frame
// at a time until the window is closed. If the window cannot be made, the material is left
// unchanged.
void kq_material3d_edit(kq_tmaterial3d* material)
{
    if (!material) return;
    tmaterialsettings settings = material3d_readsettings(*material);
    kq_twbwindow* w = material3d_open(settings);
    if (!w) return;
    for (;;) {
        kq_winbox_windowdisplay(w);
        // Painting does not end the dialog: the loop goes on, and the button can be used again.
        if (kq_winbox_windowtestressource(w, "Edit texture")) material3d_painttexture(material);
        if (kq_winbox_windowtestressource(w, "Close")) break;
        int32_t x = 0, y = 0;
        // A result of -1 ends the dialog just as the Close button does.
        if (kq_winbox_windowtest(w, &x, &y) == -1) break;
    }
    // Both ways out of the loop lead here, so there is no cancel: whatever the controls hold is
    // written back.
    material3d_writesettings(material, settings);
    kq_winbox_windowkill(w);
}

namespace {

constexpr char material3d_source[] = "kq_material3d";
const kq_tzadbinding material3d_editbindings[] = {KQ_ZAD_LENDOBJECT(material3d_source, kq_material3d_edit)};

} // namespace

void kq_material3d_lendedit(bool lent)
{
    // Both branches name the same table, so what is withdrawn is exactly what was lent.
    if (lent)
        kq_zad_lendbindings(material3d_editbindings);
    else
        kq_zad_withdrawbindings(material3d_editbindings);
}
