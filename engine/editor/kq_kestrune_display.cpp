// The engine desktop's drawing: the menu bar and the level view on request, the project tree in the
// desktop window on every call. The whole tree is walked each time so that the row count stays
// exact for the scroller and the mouse actions; only the rows in view are printed.
#include "engine/editor/kq_kestrune_display.h"

#include <algorithm>
#include <cstring>

#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_tree.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr int KESTRUNE_TREEFONT = 1;
// The view mode that shows the level alone, without the tree.
constexpr int KESTRUNE_VIEWONLY = 2;

// The level drawn once into the view area: the 3D engine and sound are the frame's own.
void kestrune_displaylevel()
{
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_tbase* base = kq_baseed_getptrbase();
    kq_baseed_installdisplay(base);
    kq_baseed_display(base);
    kq_baseed_uninstalldisplay(base);
    kq_sound_reset();
    kq_kestrune_uninstalleng3d();
}

struct kestrunedraw {
    kq_tkestrunetreearea area;
    int firstrow, firstcolumn, columns;
};

bool kestrune_drawline(const kq_tkestruneline& line, void* user)
{
    const kestrunedraw& draw = *static_cast<const kestrunedraw*>(user);
    const int shown = line.row - draw.firstrow;
    if (shown < 0 || shown >= draw.area.rows) return false;
    char text[KQ_KESTRUNE_LINESIZE] = {};
    const size_t length = std::strlen(line.text);
    if (draw.firstcolumn >= 0 && length > static_cast<size_t>(draw.firstcolumn)) {
        const size_t kept = std::min(length - static_cast<size_t>(draw.firstcolumn), static_cast<size_t>(draw.columns));
        std::memcpy(text, line.text + draw.firstcolumn, kept);
    }
    const int color = line.node >= 0 ? 0 : kq_bitmap_pixelconvert24to16(0, 64, 128);
    kq_winbox_printfont(text, draw.area.x, draw.area.y + shown * KQ_KESTRUNE_ROWHEIGHT, KESTRUNE_TREEFONT, color);
    return false;
}

bool kestrune_countline(const kq_tkestruneline&, void*) { return false; }

void kestrune_displaytree()
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    // The window's scroller reads the row count: counted first, it shows the tree drawn now, not
    // the one drawn before (none at all on a first drawing).
    desktop.rowcount = kq_kestrune_walktree(kestrune_countline, nullptr);
    kq_winbox_windowdisplay(desktop.window);
    kestrunedraw draw{kq_kestrune_treearea(), desktop.firstrow, desktop.firstcolumn, kq_kestrune_treecolumns()};
    kq_kestrune_walktree(kestrune_drawline, &draw);
}

} // namespace

int kq_kestrune_viewmode() { return kq_field_getindexedkeyint(kq_sys_getfield(), ptr_tbaseed.viewmodekey, 0); }

int kq_kestrune_displayall()
{
    // The desk drawn anew starts from a clear screen: where neither the bar, the window nor the view
    // draws (the gutter beside the window, the strip below it), the last whole-screen view or editor
    // would stay. A live edit's frames keep the screen, with its property window, as it is.
    kq_screen_clear();
    return kq_kestrune_display(1);
}

int kq_kestrune_display(int full)
{
    if (full != 0) kq_winbox_drawmenu(ptr_tkestrune->desktop.menubar);
    if (kq_kestrune_viewmode() != KESTRUNE_VIEWONLY) kestrune_displaytree();
    if (full != 0) kestrune_displaylevel();
    return 0;
}
