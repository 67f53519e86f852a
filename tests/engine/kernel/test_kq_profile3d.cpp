// The profiler's overlays over a 3D frame, as a person sees them in the frame the 3D engine's flush
// presents: the compact one where the software rasterizer draws (boxes and the fast debug text in
// the 2D screen), the full one where the driver draws (quads and a 3D font's text). The same
// overlays drawn through their script names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_font.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "engine/image/kq_winbox_font.h"
#include "platform/vi.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_zadasm.h"

namespace {

constexpr char kPack[] = "profile3d_resources.dsk";

class Profile3dTest : public KqEng3dGoldenTest {
protected:
    void SetUp() override
    {
        startscreen();
        use([] {}, [] { kq_sys_forcetimer(0.0f); });
        // The engine's own glyph sheets, from its linked resource pack.
        use(
            [] {
                kq_filevirtual_install();
                kq_filememory_directinstall(kPack, kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
                kq_filevirtual_insert(kPack, 0);
            },
            [] {
                kq_filevirtual_uninstall();
                kq_file_uninstall();
            });
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    static kq_tprofileelement& element(int index)
    {
        return *static_cast<kq_tprofileelement*>(kq_xarray_getcell(ptr_tprofile->element, index, 0));
    }

    // The profiler on, showing a published frame of 1000 ticks at 80 ms (the frame-time bar red
    // over yellow) with a quarter, a half and two eighths of it in time elements.
    static void publish()
    {
        kq_profile_enable();
        const std::pair<int, int> values[] = {
            {KQ_PROFILE_FASTTIMER, 1000}, {KQ_PROFILE_TIMER, 80},       {KQ_PROFILE_FPS, 12},
            {KQ_PROFILE_NBFACEFAN, 345},  {KQ_PROFILE_NBTRIANGLE, 678}, {KQ_PROFILE_TRANSFORM, 250},
            {KQ_PROFILE_RENDER, 500},     {KQ_PROFILE_FLUSH, 125},      {KQ_PROFILE_OTHER, 125},
            {KQ_PROFILE_MEMORY, 4096},
        };
        for (const auto& [index, value] : values) element(index).publishedvalue = value;
        kq_str_copy(element(KQ_PROFILE_CAMPOS).publishedtext, "1.0 2.0 3.0");
    }

    // The top-left width x height pixels of the frame on screen.
    static KqPicture presented(uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> rgb;
        uint32_t framewidth = 0, frameheight = 0;
        EXPECT_TRUE(VIHostReadFrame(rgb, &framewidth, &frameheight));
        KqPicture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
        if (framewidth < width || frameheight < height) {
            ADD_FAILURE() << "frame of " << framewidth << "x" << frameheight;
            return picture;
        }
        for (uint32_t y = 0; y < height; ++y)
            std::copy_n(rgb.begin() + (size_t{y} * framewidth) * 3, size_t{width} * 3,
                        picture.rgb.begin() + size_t{y} * width * 3);
        return picture;
    }

    // Runs the script name alone in a program of the profiler's names.
    static void runscript(const char* name)
    {
        const std::string listing = std::string("class main\nlabel start\n  callcfunction ") + name + "\n  ret\n";
        kq_tgel* gel = kq_zadasm_loadwith(listing.c_str(), kq_profile_ginstall);
        ASSERT_NE(gel, nullptr);
        kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0);
    }
};

// The software rasterizer's engine: a 256 x 272 window holds the compact overlay's 22 rows, its
// text in the toolkit's proportional font (font 2).
class Profile3dCompact : public Profile3dTest {
protected:
    void SetUp() override
    {
        Profile3dTest::SetUp();
        useengine([] { kq_eng3d_install(0, 100); });
        kq_eng3d_setclipping(0, 255, 0, 271, 32767);
        use(
            [] {
                for (int n = 0; n < 3; ++n)
                    kq_winbox_insertfont(kq_bitmap_load("winbox/font_kestruneproportional.qlx"), 8, 12,
                                         KQ_WINBOX_FONTPROPORTIONAL);
            },
            kq_winbox_freefont);
        ASSERT_EQ(ptr_twinboxfont.nbfont, 3);
    }
};

TEST_F(Profile3dCompact, TheFlushDrawsTheCompactOverlayIntoThePresentedFrame)
{
    publish();
    kq_eng3d_flush();
    EXPECT_TRUE(kq_matchesgolden(presented(256, 272), "kernel/profile_compactoverlay"));
    EXPECT_EQ(ptr_teng3d->fastprintline, 0);
    EXPECT_EQ(ptr_tprofile->lock, 0);
}

// Rows follow the fast-print row, and the boxes start at the window's left edge and span its width.
TEST_F(Profile3dCompact, TheScriptNameDrawsAtTheWindowAndTheTextRow)
{
    publish();
    kq_eng3d_setclipping(40, 295, 30, 313, 32767);
    ptr_teng3d->fastprintline = 12;
    runscript("kq_profile_fastdisplay3d");
    EXPECT_EQ(ptr_teng3d->fastprintline, 12 + 12 * KQ_PROFILE_NBBUILTIN);
    const KqPicture drawn = kq_screenpicture(40 + 256, 30 + 12 + 272);
    KqPicture window{256, 272, {}};
    for (uint32_t y = 0; y < 272; ++y) {
        const auto row = drawn.rgb.begin() + ((30 + 12 + y) * drawn.width + 40) * 3;
        window.rgb.insert(window.rgb.end(), row, row + 256 * 3);
    }
    EXPECT_TRUE(kq_matchesgolden(window, "kernel/profile_compactoverlay"));
    const auto above = drawn.rgb.begin() + size_t{30 + 12} * drawn.width * 3;
    EXPECT_TRUE(std::all_of(drawn.rgb.begin(), above, [](uint8_t c) { return c == 0; })) << "above the first row";
}

TEST_F(Profile3dCompact, NothingIsDrawnWhileTheProfilerIsOff)
{
    publish();
    kq_profile_disable();
    kq_eng3d_flush();
    const KqPicture frame = presented(256, 272);
    EXPECT_EQ(frame.rgb, std::vector<uint8_t>(frame.rgb.size(), 0));
}

// The driver's engine drawing the whole 640 x 480 screen, as the kernel installs it, and a 3D font
// of the engine's monospaced glyph sheet, 7 x 11 units of the 256 x 256 virtual screen a character.
class Profile3dFull : public Profile3dTest {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        Profile3dTest::SetUp();
        useengine([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096); });
        ASSERT_EQ(kq_screen_getsizex(), kWidth);
        ASSERT_EQ(kq_screen_getsizey(), kHeight);
        kq_eng3d_setclipping(0, kWidth - 1, 0, kHeight - 1, 32767);
        usetexturelimit();
        use(kq_font_install, [] {
            while (kq_tfont* font = kq_font_getindexedfont(0)) kq_font_free(font);
            kq_font_uninstall();
        });
        use([this] { world = kq_world3d_new("profileworld"); },
            [this] {
                kq_material3d_render3dunloadmaterial(world->nbmaterial, world->material);
                kq_world3d_free(world);
            });
    }

    // A 3D font's texture coordinates are texels of a 256 x 256 picture: the glyph sheet is copied
    // to the top-left of one.
    static kq_tbitmap* glyphtexture()
    {
        kq_tbitmap* cells = kq_bitmap_load("winbox/font_kestrunemonospaced.qlx");
        kq_tbitmap* texture = kq_bitmap_create("profileglyphs", 256, 256, 32);
        for (int y = 0; cells && y < kq_bitmap_getsizey(cells); ++y)
            for (int x = 0; x < kq_bitmap_getsizex(cells); ++x) {
                int32_t argb[4];
                kq_bitmap_getpixel(cells, x, y, &argb[0], &argb[1], &argb[2], &argb[3]);
                std::copy(argb, argb + 4, kq_bitmap_getpicture(texture) + 4 * (y * 256 + x));
            }
        kq_bitmap_free(cells);
        return texture;
    }

    void usefont3d()
    {
        kq_tbitmap* sheet = glyphtexture();
        kq_tmaterial3d* material = kq_material3d_new();
        kq_material3d_setcompression(material, 0);
        kq_material3d_setbitmap(material, sheet);
        kq_world3d_insertmaterial3d(world, material);
        kq_material3d_render3dloadmaterial(world->nbmaterial, world->material);
        // A 2D font first: the overlay takes the first 3D one.
        ASSERT_NE(kq_font_new("flat", kq_bitmap_load("winbox/font_kestrunemonospaced.qlx"), nullptr, nullptr, 32, 96,
                              8, 12, 0.0f, 0.0f, 16, KQ_FONT_FIXED2D),
                  nullptr);
        ASSERT_NE(kq_font_new("profile", nullptr, world, "profileglyphs", 32, 96, 8, 12, 7.0f, 11.0f, 16,
                              KQ_FONT_FIXED3D),
                  nullptr);
    }
};

// The overlay's own faces are not counted: the flush's frame close publishes no faces.
TEST_F(Profile3dFull, TheFlushDrawsTheFullOverlayUnmeasured)
{
    usefont3d();
    publish();
    kq_sys_forcetimer(300.0f); // the flush's frame close publishes
    kq_eng3d_flush();
    EXPECT_TRUE(kq_matchesgolden(presented(kWidth, kHeight), "kernel/profile_fulloverlay"));
    EXPECT_EQ(element(KQ_PROFILE_NBFACEFAN).publishedvalue, 0);
    EXPECT_EQ(element(KQ_PROFILE_NBTRIANGLE).publishedvalue, 0);
    EXPECT_EQ(ptr_tprofile->lock, 0);
}

TEST_F(Profile3dFull, TheScriptNameDrawsInAnOpenFrame)
{
    usefont3d();
    publish();
    kq_eng3d_clearscreen();
    kq_eng3d_begin3d();
    runscript("kq_profile_display3d");
    kq_eng3d_end3d();
    kq_driver_screenflush3d();
    EXPECT_TRUE(kq_matchesgolden(presented(kWidth, kHeight), "kernel/profile_fulloverlay"));
}

TEST_F(Profile3dFull, WithoutA3dFontNothingIsDrawn)
{
    publish();
    kq_eng3d_clearscreen();
    kq_eng3d_begin3d();
    runscript("kq_profile_display3d");
    kq_eng3d_end3d();
    const KqPicture frame = kq_efbpicture(0, 0, kWidth, kHeight);
    EXPECT_EQ(frame.rgb, std::vector<uint8_t>(frame.rgb.size(), 0));
    EXPECT_EQ(ptr_tprofile->lock, 0);
}

} // namespace
