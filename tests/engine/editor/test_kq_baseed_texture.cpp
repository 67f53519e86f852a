// The texture editor as a user meets it, headless: its window driven from the desk (menu entries,
// the scroller, clicks on thumbnails, the material dialog closed again) over a level whose world
// holds pictures of the test, the format and file dialogs answered by hooks, the picture files in a
// host folder of the test's own; frames kept as the screen presents them and compared with golden
// pictures.
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/editor/kq_baseed.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

std::map<uint32_t, KqPicture> texture_frames;

void texture_keepframe()
{
    auto kept = texture_frames.find(KPADHostGetFrame());
    if (kept == texture_frames.end()) return;
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (VIHostReadFrame(rgb, &width, &height)) kept->second = KqPicture{width, height, rgb};
}

constexpr int editor_sizex = 289, editor_sizey = 174;
constexpr int material_sizex = 200, material_sizey = 88;
// Menu rows of "File".
constexpr int row_import = 0, row_export = 1, row_statistic = 2, row_exit = 4;

class KqBaseedTexture : public KqQuillTest {
protected:
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;
    kq_tbase* base = nullptr;
    kq_tworld3d* world = nullptr;
    std::string desk;
    uint32_t f = 0;

    void SetUp() override
    {
        KqQuillTest::SetUp();
        use(kq_console_install, kq_console_uninstall);
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
        use(kq_baseed_install, kq_baseed_uninstall);
        use(
            [this] {
                base = kq_base_new();
                world = kq_world3d_new("textures");
                kq_base_insertworld3d(base, world);
            },
            [this] { kq_base_free(base); });
        use([] { VIHostSetPresentHook(texture_keepframe); }, [] { VIHostSetPresentHook(nullptr); });
        texture_frames.clear();
        f = KPADHostGetFrame() + 4;
    }

    // A world texture of that name: a picture whose pixel (x, y) is (r + x, g + y, b).
    void addtexture(const char* name, int size, int r, int g, int b, int bits = 24)
    {
        kq_tbitmap* picture = kq_bitmap_create(name, size, size, bits);
        kq_bitmap_setname(picture, name);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                kq_bitmap_drawpixel(picture, x, y, 255, (r + x) & 255, (g + y) & 255, b, 0, 255, 255, 255, 255);
        kq_tmaterial3d* material = kq_material3d_new();
        kq_material3d_setbitmap(material, picture);
        kq_world3d_insertmaterial3d(world, material);
    }

    kq_tbitmap* texture(int n) { return kq_material3d_getbitmap(kq_world3d_getindexedmaterial3d(world, n)); }

    // A click on content pixel (x, y) of the centred window of that size.
    void click(int x, int y, int sizex = editor_sizex, int sizey = editor_sizey)
    {
        const std::string at =
            " desk pointer " + std::to_string(centredx(sizex, x)) + " " + std::to_string(centredy(sizey, y));
        desk += std::to_string(f) + at + "\n" + std::to_string(f + 1) + at + " buttons left\n" +
                std::to_string(f + 2) + at + "\n";
        f += 3;
    }
    void file(int row)
    {
        click(kq_winbox_menuslotx(0) + 4, 4);
        click(kq_winbox_menuslotx(0) + 14, 18 + row * kq_winbox_getfontsizey(2) + 5);
    }
    // Box k's content pixel at its centre.
    void clickbox(int k) { click(2 * (2 + 69 * (k % 4)) + 64, 2 * (10 + 87 * (k / 4)) + 64); }
    void keepframe(uint32_t frame) { texture_frames[frame] = {}; }

    // Runs the editor over the desk lines written so far.
    void run()
    {
        script(desk);
        desk.clear();
        kq_baseed_textureeditor(base);
        f = KPADHostGetFrame() + 4;
    }

    static std::vector<std::string> consolelines()
    {
        std::vector<std::string> lines;
        const std::string all = kq_consoletext();
        for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(all.substr(start, end - start));
        return lines;
    }

    static std::vector<int> rgbat(kq_tbitmap* picture, int x, int y)
    {
        kq_tbitmap* plain = kq_bitmap_copy(picture);
        kq_bitmap_crunch(plain, 0);
        int32_t a = 0, r = 0, g = 0, b = 0;
        kq_bitmap_getpixel(plain, x, y, &a, &r, &g, &b);
        kq_bitmap_free(plain);
        return {r, g, b};
    }
};

TEST_F(KqBaseedTexture, AWorldWithoutMaterialOpensNoWindow)
{
    click(10, 10);
    script(desk);
    const uint32_t before = KPADHostGetFrame();
    kq_baseed_textureeditor(base);
    kq_baseed_textureeditor(nullptr);
    EXPECT_EQ(KPADHostGetFrame(), before) << "no frame presented";
}

TEST_F(KqBaseedTexture, TheStatisticOfOne256TextureWithoutAlpha)
{
    constexpr int consol_sizex = 298, consol_sizey = 195;
    addtexture("plain", 256, 0, 0, 0);
    file(row_statistic);
    desk += pressclose(static_cast<int>(f + 3), consol_sizex, consol_sizey);
    f += 6;
    file(row_exit);
    const uint32_t scriptend = f;
    run();
    EXPECT_LE(KPADHostGetFrame(), scriptend) << "the console window shown, closed, then the editor left";
    const std::vector<std::string> lines = consolelines();
    ASSERT_GE(lines.size(), 7u);
    const std::vector<std::string> last(lines.end() - 7, lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{
                        "Number of textures: 1",
                        "Texture size in system memory: " + std::to_string(kq_bitmap_getsize(texture(0)) + 1536),
                        "Texture size 4 bits in video memory: 33792",
                        "Texture size 8 bits in video memory: 65600",
                        "Texture size 16 bits in video memory: 131072",
                        "Texture size s3tc in video memory: 32768",
                        "Texture size 32 bits in video memory: 262144",
                    }));
}

// Pictures named by paths go to files named by their last component; a file changed on disk comes
// back into its material, a removed one is reported in red, and the level's own pictures are read
// but never written.
TEST_F(KqBaseedTexture, ExportAllThenImportAllByTheFilePartOfEachName)
{
    addtexture("a/b/tex.qlx", 16, 0, 0, 0);
    addtexture("gone", 8, 0, 0, 0);
    kq_base_insertbitmap(base, kq_bitmap_create("own", 8, 8, 24));
    quill_dialogs.lists = {2}; // "Tga - Targa file format"
    file(row_export);
    file(row_exit);
    run();
    ASSERT_TRUE(home.exists("tex.tga"));
    ASSERT_TRUE(home.exists("gone.tga"));
    EXPECT_FALSE(home.exists("own.tga"));
    EXPECT_EQ(quill_dialogs.asked.front(), "Qlx - Dorlith Quillora file format");

    kq_tbitmap* changed = kq_bitmap_create("tex", 16, 16, 24);
    kq_bitmap_drawbox(changed, 0, 0, 16, 16, 255, 10, 200, 30, 0, 255, 255, 255, 255);
    kq_bitmap_saveall(changed, "tex.tga");
    kq_bitmap_free(changed);
    std::filesystem::remove(home.path() + "/gone.tga");
    kq_console_uninstall();
    kq_console_install();
    quill_dialogs.lists = {2};
    file(row_import);
    file(row_exit);
    run();
    EXPECT_EQ(rgbat(texture(0), 5, 5), (std::vector<int>{10, 200, 30}));
    const std::vector<std::string> lines = consolelines();
    EXPECT_EQ(lines, (std::vector<std::string>{"Importing textures...", "tex.tga",
                                               "!Warning, texture not found: gone.tga",
                                               "!Warning, texture not found: own.tga"}));
}

// Ten textures: the scroller's page step shows textures 4 to 9 and two empty boxes; a click on an
// empty box does nothing, a click on a thumbnail opens that texture's material dialog, and "Exit"
// ends the window.
TEST_F(KqBaseedTexture, TheDeskScrollsOpensATexturesMaterialAndExits)
{
    for (int i = 0; i < 10; ++i) {
        const std::string name = "texture_" + std::to_string(i);
        addtexture(name.c_str(), 64, 25 * i, 255 - 25 * i, (i * 80) & 255);
    }
    keepframe(f + 2);
    f += 4;
    click(2 * 278 + 10, 20 + 130); // the scroller's page-down
    f += 4;
    keepframe(f);
    clickbox(7); // empty
    clickbox(5); // texture 9
    f += 6;
    keepframe(f);
    click(2 * 97 + 4, 2 * 47 + 4, material_sizex, material_sizey); // "Dynamic"
    click(2 * 174 + 10, 2 * 75 + 6, material_sizex, material_sizey); // "Close"
    file(row_exit);
    const uint32_t scriptend = f;
    std::vector<uint32_t> flags, before;
    for (int i = 0; i < 10; ++i) before.push_back(kq_world3d_getindexedmaterial3d(world, i)->flags);
    run();
    for (int i = 0; i < 10; ++i) flags.push_back(kq_world3d_getindexedmaterial3d(world, i)->flags);
    EXPECT_NE(flags[9], before[9]) << "the dialog was texture 9's";
    flags[9] = before[9];
    EXPECT_EQ(flags, before) << "and no other texture's";
    EXPECT_LE(KPADHostGetFrame(), scriptend) << "ended by Exit, not for want of input";
    EXPECT_TRUE(kq_matchesgolden(texture_frames.begin()->second, "editor/textureeditor_first"));
    EXPECT_TRUE(kq_matchesgolden(std::next(texture_frames.begin())->second, "editor/textureeditor_scrolled"));
    EXPECT_TRUE(kq_matchesgolden(std::prev(texture_frames.end())->second, "editor/textureeditor_material"));
}

// The paint program reduces the copy's colours (8 bits), then quits: kept on Ok under the picture's
// own name, dropped on Cancel.
TEST_F(KqBaseedTexture, ATextureEditedInThePaintProgramIsKeptOnlyWhenTheUserSaysSo)
{
    constexpr int quill_sizex = 315, quill_sizey = 208, colorsslot = 3, reducerow = 8;
    for (const int answer : {0, -1}) {
        SCOPED_TRACE(answer);
        const char* name = answer == 0 ? "a/b/kept.qlx" : "a/b/dropped.qlx";
        addtexture(name, 16, 0, 0, 0);
        const int n = kq_world3d_getnbmaterial3d(world) - 1;
        click(kq_winbox_menuslotx(colorsslot) + 4, 4, quill_sizex, quill_sizey);
        click(kq_winbox_menuslotx(colorsslot) + 14, 18 + reducerow * kq_winbox_getfontsizey(2) + 5, quill_sizex,
              quill_sizey);
        script(desk);
        desk.clear();
        quill_dialogs = {};
        quill_dialogs.requests = {0, answer}; // quit the paint program, then keep the edit or not
        kq_baseed_edittexture(base, n);
        ptr_tquill = {}; // what the program answered is the editor's
        f = KPADHostGetFrame() + 4;
        EXPECT_EQ(quill_dialogs.asked,
                  (std::vector<std::string>{"Do you want to quit Quillora?", "Do you want to save your modifications?"}));
        EXPECT_EQ(kq_bitmap_getbitpixel(texture(n)), answer == 0 ? 8 : 24);
        EXPECT_STREQ(kq_bitmap_getname(texture(n)), name);
    }
}

} // namespace
