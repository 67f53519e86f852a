// Fixture of the window toolkit's tests: the driver with a heap, pictures, the pointer and the
// virtual packs installed, a 640 x 480 screen presented through the real low driver (so that the
// input script's desk lines reach the keyboard and the pointer), the skin from the engine's own
// resource pack, and glyph sheets made in the test.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox.h"
#include "platform/pad.h"
#include "tests/support/kq_test_fixture.h"

class KqWinboxTest : public KqModuleTest {
protected:
    static constexpr char kPack[] = "kestrune_filebuffer.dsk";

    void SetUp() override
    {
        usedriver(16u << 20);
        use([] {}, kq_file_uninstall);
        kq_bitmap_install();
        use([] { kq_mouse_install(); }, [] { kq_mouse_uninstall(); });
        use([] { kq_filevirtual_install(); }, kq_filevirtual_uninstall);
        use([] {}, KPADHostClearScript);
        kq_screen_setmode(640, 480, 16, -1, "");
        ASSERT_EQ(kq_screen_getsizex(), 640);
    }

    // Installs the toolkit over the skin of the resource pack, mounted for the install only as the
    // engine mounts it; each name of `missing` is hidden behind an empty memory file.
    int installskin(std::initializer_list<const char*> missing = {})
    {
        for (const char* name : missing) use([name] { kq_filememory_directinstall(name, "", 0); }, [name] { kq_filememory_uninstall(name); });
        kq_filememory_directinstall(kPack, kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
        kq_filevirtual_insert(kPack, 0);
        int result = -1;
        use([&result] { result = kq_winbox_install(); }, kq_winbox_uninstall);
        kq_filevirtual_delete(kq_filevirtual_getnamedfilevirtual(kPack));
        kq_filememory_uninstall(kPack);
        return result;
    }

    // A dialog's hook answered by the test until it ends.
    void hook(const char* name, int (*function)(kq_tgelcontainer*, kq_tplugin*))
    {
        kq_tplugincallback* callback = kq_plugin_callbackinsert(name, function);
        use([] {}, [callback] { kq_plugin_callbackdelete(callback); });
    }

    static void script(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(KPADHostLoadScript(text, error)) << error;
    }

    // A 32-bit sheet of the 96 characters, 16 cells to a row: the glyph of character c fills its
    // cell's columns 0 to inkcolumn(c) with white opaque pixels, none where inkcolumn gives -1.
    template <typename Ink>
    static kq_tbitmap* sheet(int cellx, int celly, Ink inkcolumn)
    {
        kq_tbitmap* picture = kq_bitmap_create("sheet", 16 * cellx, 6 * celly, 32);
        for (int c = KQ_WINBOX_FIRSTCHAR; c <= KQ_WINBOX_LASTCHAR; ++c) {
            const int k = c - KQ_WINBOX_FIRSTCHAR;
            for (int x = 0; x <= inkcolumn(c); ++x)
                for (int y = 0; y < celly; ++y) {
                    uint8_t* at = picture->picture + 4 * ((k / 16 * celly + y) * picture->sizex + k % 16 * cellx + x);
                    std::memset(at, 255, 4);
                }
        }
        return picture;
    }

    // A fixed font whose glyphs fill their whole cell, so that a printed cell shows its colour.
    static int solidfont(int cellx, int celly)
    {
        return kq_winbox_insertfont(sheet(cellx, celly, [cellx](int) { return cellx - 1; }), cellx, celly,
                                    KQ_WINBOX_FONTFIXED);
    }

    // Where a window of sizex x sizey units centred on the screen puts content pixel (x, y), and
    // its close button.
    static int centredx(int sizex, int x)
    {
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        return ((kq_screen_getsizex() - 2 * sizex) >> 1) + border + x;
    }
    static int centredy(int sizey, int y)
    {
        const int header = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]);
        return ((kq_screen_getsizey() - 2 * sizey - header) >> 1) + header + y;
    }
    // Desk lines: the pointer at (x, y) in the frame before, then a left press there.
    static std::string press(int frame, int x, int y)
    {
        const std::string at = " desk pointer " + std::to_string(x) + " " + std::to_string(y);
        return std::to_string(frame - 1) + at + "\n" + std::to_string(frame) + at + " buttons left\n";
    }
    static int closex(int sizex)
    {
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        return centredx(sizex, 2 * sizex + border - 3);
    }
    static int closey(int sizey) { return centredy(sizey, 5 - kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON])); }
    static std::string pressclose(int frame, int sizex, int sizey) { return press(frame, closex(sizex), closey(sizey)); }

    static uint16_t pixel(int x, int y)
    {
        return kq_le_get16(reinterpret_cast<const uint8_t*>(kq_screen_getbuffer()) + 2 * (y * kq_screen_getsizex() + x));
    }

    static std::vector<uint16_t> area(int x, int y, int sizex, int sizey)
    {
        std::vector<uint16_t> pixels;
        for (int j = y; j < y + sizey; ++j)
            for (int i = x; i < x + sizex; ++i) pixels.push_back(pixel(i, j));
        return pixels;
    }

    static void fill(int color)
    {
        kq_screen_drawbox(0, 0, kq_screen_getsizex(), kq_screen_getsizey(), 255, kq_winbox_red(color),
                          kq_winbox_green(color), kq_winbox_blue(color), 0, 255, 255, 255, 255);
    }
};
