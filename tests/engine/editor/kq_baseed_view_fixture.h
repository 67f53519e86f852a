// The editor view's fixture: the running level's room (one sector, floor at y = 0) on view in the
// level editor, a 640 x 480 screen, the engine options completed as the engine start completes
// them, the toolkit's fonts for the labels, and the software renderer installed as the editor's
// loops install it.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>
#include <utility>

#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox.h"
#include "platform/pad.h"
#include "tests/engine/level/kq_baserun_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

class KqBaseedViewTest : public KqBaseRunTest {
protected:
    static constexpr int width = 640, height = 480;

    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        if (ptr_teng3d->installed) kq_eng3d_uninstall();
        use([] {}, [] {
            while (kq_kestrune_getnbplugin() > 0) kq_kestrune_deleteplugin(0);
        });
        useoptions({});
        kq_screen_setmode(width, height, 16, -1, "");
        use(
            [] {
                kq_mouse_install();
                kq_mouse_resetclipping();
            },
            [] { kq_mouse_uninstall(); });
        use([] { kq_filevirtual_install(); }, kq_filevirtual_uninstall);
        installskin();
        use(kq_baseed_install, kq_baseed_uninstall);
        kq_baseed_setptrbase(level);
    }

    // The options of the engine's table with these values over its defaults ("baseeditor_displayshadow"
    // is not in the table).
    void useoptions(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        kq_tfield* field = usesystemfield({{"render_texturelimit", "2048"}, {"baseeditor_displayshadow", "1"}});
        for (const auto& [key, value] : keys) kq_field_setnamedkeyvalue(field, key, value);
        kq_kestrune_updateoption();
        kq_sys_setdebugmode(0); // as the level's fixture runs
    }

    void setoption(const char* key, const char* value) { kq_field_setnamedkeyvalue(kq_sys_getfield(), key, value); }

    // The skin of the engine's resource pack, whose fonts the labels are printed in.
    void installskin()
    {
        static constexpr char pack[] = "kestrune_filebuffer.dsk";
        kq_filememory_directinstall(pack, kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
        kq_filevirtual_insert(pack, 0);
        use([] { kq_winbox_install(); }, kq_winbox_uninstall);
        kq_filevirtual_delete(kq_filevirtual_getnamedfilevirtual(pack));
        kq_filememory_uninstall(pack);
    }

    // The 3D engine as the editor's loops install it (the software renderer), for the rest of the test.
    void useengine()
    {
        use([] { kq_kestrune_installeng3d(0); }, [] {
            if (ptr_teng3d->installed) kq_eng3d_uninstall();
        });
    }

    // One frame of the view into the screen, between install and uninstall of the view; the step
    // runs on the installed level first, as its scripts would.
    template <typename Step = void (*)()>
    void drawview(kq_tbase* base, Step step = [] {})
    {
        kq_screen_clear();
        kq_baseed_installdisplay(base);
        step();
        kq_baseed_display(base);
        kq_baseed_uninstalldisplay(base);
    }

    // The screen's pixels as 8-bit channels.
    static KqPicture screenpicture()
    {
        KqPicture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
        const uint16_t* pixel = kq_screen_getbuffer();
        for (size_t i = 0; i < size_t{width} * height; ++i) {
            const uint16_t p = pixel[i];
            picture.rgb[3 * i] = static_cast<uint8_t>((p >> 11) << 3);
            picture.rgb[3 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            picture.rgb[3 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
        }
        return picture;
    }

    static uint16_t pixel(int x, int y) { return kq_screen_getbuffer()[y * width + x]; }
};

// The editor's view served by the real driver over a home folder, driven by an input script that
// each test loads (the desk runs).
class KqBaseedDeskTest : public KqBaseedViewTest {
protected:
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;

    void SetUp() override
    {
        KqBaseedViewTest::SetUp();
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
        use([] {}, KPADHostClearScript);
    }
};
