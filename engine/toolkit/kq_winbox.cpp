// The toolkit's state, skin, install and uninstall, its colours and the skin's icons.
#include "engine/toolkit/kq_winbox.h"

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_material3d_edit.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "engine/toolkit/kq_winbox_select.h"

kq_twinboxstate ptr_twinbox;

namespace {

constexpr int WINBOX_CURSORDRAWMODE = 8;
constexpr int WINBOX_MENUTITLESPERPAGE = 2;

struct twinboxskinfile {
    const char* name;
    bool unpacked; // unpacked at once: the window frame pictures are read pixel by pixel
};

// In slot order.
constexpr twinboxskinfile winbox_skinfiles[KQ_WINBOX_NBSKIN] = {
    {"winbox/logokestrune.qlx", true},     {"winbox/winbackground.qlx", false},
    {"winbox/mainmenu.qlx", false},        {"winbox/submenuselect.qlx", false},
    {"winbox/icons.qlx", false},           {"winbox/winbutton.qlx", true},
    {"winbox/winborderleft.qlx", true},    {"winbox/winborderright.qlx", true},
    {"winbox/winborderbottom.qlx", true},  {"winbox/button.qlx", false},
    {"winbox/hscroller.qlx", false},       {"winbox/hcursor.qlx", false},
    {"winbox/vscroller.qlx", false},       {"winbox/vcursor.qlx", false},
    {"winbox/colorpck.qlx", false},        {"winbox/progressbar.qlx", false},
    {"winbox/checkbox.qlx", false},
};

constexpr char WINBOX_CURSORFILE[] = "winbox/cursor.qlx";

struct twinboxfontfile {
    const char* name;
    int sizex, sizey, type;
};

constexpr twinboxfontfile winbox_fontfiles[] = {
    {"winbox/font_kestrunelow.qlx", 4, 6, KQ_WINBOX_FONTFIXED},
    {"winbox/font_kestrunemonospaced.qlx", 8, 12, KQ_WINBOX_FONTFIXED},
    {"winbox/font_kestruneproportional.qlx", 8, 12, KQ_WINBOX_FONTPROPORTIONAL},
    {"winbox/font_kestrunebold.qlx", 8, 12, KQ_WINBOX_FONTFIXED},
};

constexpr int32_t winbox_defaultcolors[KQ_WINBOX_NBCOLOR] = {0x0000, 0x4208, 0x8410, 0xC618, 0xFFFF};

kq_tbitmap* winbox_loadskin(const twinboxskinfile& file)
{
    kq_tbitmap* picture = kq_bitmap_load(file.name);
    if (picture && file.unpacked) kq_bitmap_crunch(picture, 0);
    return picture;
}

void winbox_setcolor(kq_twinboxcolor& color, int32_t packed)
{
    color = {packed, 255, kq_winbox_red(packed), kq_winbox_green(packed), kq_winbox_blue(packed)};
}

// The windows that the runtime shows through its hooks, the loaders' console and progress windows,
// and the material dialog that its script name runs.
void winbox_setruntimewindows(bool installed)
{
    kq_toolkithooks.console_window.function = installed ? kq_winbox_consol : nullptr;
    kq_toolkithooks.console_showwindow.function = installed ? kq_winbox_showconsol : nullptr;
    kq_winbox_setprogresswindow(installed);
    kq_material3d_lendedit(installed);
}

} // namespace

int kq_winbox_install()
{
    kq_twinboxstate& w = ptr_twinbox;
    w = kq_twinboxstate{};
    kq_file_getcurrentvolume(w.savedvolume);
    kq_file_getcurrentdirectory(w.saveddirectory);
    w.menutitlesperpage = WINBOX_MENUTITLESPERPAGE;
    kq_console_install();
    winbox_setruntimewindows(true);
    w.skin[KQ_WINBOX_LOGO] = winbox_loadskin(winbox_skinfiles[KQ_WINBOX_LOGO]);
    if (!kq_winbox_ison()) return -1;
    for (int slot = KQ_WINBOX_LOGO + 1; slot < KQ_WINBOX_NBSKIN; ++slot) w.skin[slot] = winbox_loadskin(winbox_skinfiles[slot]);
    w.cursor = kq_bitmap_load(WINBOX_CURSORFILE);
    kq_mouse_setcursorbitmap(w.cursor, WINBOX_CURSORDRAWMODE);
    for (const twinboxfontfile& font : winbox_fontfiles) {
        kq_tbitmap* sheet = kq_bitmap_load(font.name);
        if (kq_winbox_insertfont(sheet, font.sizex, font.sizey, font.type) < 0) kq_bitmap_free(sheet);
    }
    for (int n = 0; n < KQ_WINBOX_NBCOLOR; ++n) winbox_setcolor(w.color[n], winbox_defaultcolors[n]);
    return 0;
}

// The pointer keeps its pictures as the caller's: only the cursor install handed over is freed,
// and the pointer goes back to its arrow only while it still shows that one (a script may have
// set its own since). Fonts inserted while the toolkit was off go too: they live on a heap that
// may not outlast the engine.
void kq_winbox_uninstall()
{
    kq_twinboxstate& w = ptr_twinbox;
    kq_winbox_freefont();
    winbox_setruntimewindows(false);
    w.postedquestion = nullptr;
    if (!kq_winbox_ison()) return;
    kq_array_freedebug(&w.nbclipboard, &w.clipboard, __FILE__, __LINE__);
    kq_winbox_uninstallselect();
    if (kq_mouse_getcursorbitmap() == w.cursor) kq_mouse_setcursorbitmap(nullptr, WINBOX_CURSORDRAWMODE);
    kq_bitmap_free(w.cursor);
    w.cursor = nullptr;
    kq_file_setcurrentvolume(w.savedvolume);
    kq_file_setcurrentdirectory(w.saveddirectory);
    for (kq_tbitmap*& picture : w.skin) {
        kq_bitmap_free(picture);
        picture = nullptr;
    }
    kq_console_uninstall();
}

int kq_winbox_getcolor0() { return ptr_twinbox.color[0].packed; }
int kq_winbox_getcolor1() { return ptr_twinbox.color[1].packed; }
int kq_winbox_getcolor2() { return ptr_twinbox.color[2].packed; }
int kq_winbox_getcolor3() { return ptr_twinbox.color[3].packed; }
int kq_winbox_getcolor4() { return ptr_twinbox.color[4].packed; }

kq_tbitmap* kq_winbox_createicon(int icon)
{
    kq_tbitmap* sheet = kq_bitmap_copy(ptr_twinbox.skin[KQ_WINBOX_ICONS]);
    if (!sheet) return nullptr;
    kq_bitmap_crunch(sheet, 0);
    kq_tbitmap* picture = kq_bitmap_create("Icon", KQ_WINBOX_ICONSIZE, KQ_WINBOX_ICONSIZE, 16);
    kq_bitmap_drawbitmapblock(picture, 0, 0, icon % KQ_WINBOX_ICONSPERROW * KQ_WINBOX_ICONSIZE,
                              icon / KQ_WINBOX_ICONSPERROW * KQ_WINBOX_ICONSIZE, KQ_WINBOX_ICONSIZE,
                              KQ_WINBOX_ICONSIZE, sheet, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_free(sheet);
    return picture;
}
