// The framework tests' fixture: a host folder as the disc, the driver and the engine started as
// the game starts them, an application whose mini games the test makes, and the disc's files
// (configuration files, a level with its floor and atlas) written by the engine's own writers.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_app.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_texturecache.h"
#include "platform/dvd.h"
#include "platform/os.h"
#include "platform/vi.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

// An application whose next mini game is made by the test.
class KqTestApp : public WGApp {
public:
    std::function<void()> make;
    void CreateMiniGame() override
    {
        if (make) make();
    }
};

// A field file's lines: key("value","") each.
inline std::string kq_fieldtext(std::initializer_list<std::pair<const char*, std::string>> keys)
{
    std::string text;
    for (const auto& [key, value] : keys) text += std::string(key) + "(\"" + value + "\",\"\")\n";
    return text;
}

// A picture of one colour, with a dark disc in the middle for a blob-shadow atlas.
inline kq_tbitmap* kq_blobpicture(const char* name, int side, std::array<uint8_t, 3> ground, bool disc = true)
{
    kq_tbitmap* picture = kq_bitmap_create(name, side, side, 24);
    uint8_t* p = kq_bitmap_getpicture(picture);
    const float r = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x, p += 3) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const bool inside = disc && dx * dx + dy * dy < r * r * 0.6f;
            for (int c = 0; c < 3; ++c) p[c] = inside ? 20 : ground[c];
        }
    return picture;
}

// The floor sector "sector_null": "Orvalis_Plancher" at y = 0.
inline kq_tscn3d* kq_floorscene()
{
    kq_tscn3d* floor = kq_scn3d_new();
    kq_scn3d_setname(floor, "sector_null");
    const int material = kq_scn3d_insertmaterial3d(floor, kq_blobpicture("Orvalis_Plancher", 8, {150, 150, 140}, false), 1);
    kq_scn3d_insertobj3d(floor, "floor", 0, 0, 0);
    const float c[4][3] = {{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 2000}, {-2000, 0, 2000}};
    const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (int k = 0; k < 4; ++k) kq_render_whitecorner(c[k][0], c[k][1], c[k][2], uv[k][0], uv[k][1]);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(floor, 0, 3, 1, material, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
    kq_scn3d_check(floor);
    return floor;
}

// A level file on the disc: a world of the floor sector, and the level pictures given.
inline void kq_writelevel(const KqTempDir& disc, const char* file, const std::vector<kq_tbitmap*>& pictures)
{
    kq_tbase* level = kq_base_new();
    kq_tworld3d* room = kq_world3d_new("Room");
    kq_world3d_insertsector(room, kq_floorscene());
    kq_base_insertworld3d(level, room);
    for (kq_tbitmap* picture : pictures) kq_base_insertbitmap(level, picture);
    kq_filememory_directcreate("level.wld");
    kq_base_save(level, "level.wld");
    disc.write(file, kq_memoryfilebytes("level.wld"));
    kq_filememory_uninstall("level.wld");
    kq_base_free(level);
}

// Writes a level picture's texture cache file where the game looks for it on the disc
// ("textures_wii/<name>.txc"), as the data generator does for the game's font sheets.
inline void kq_writetexturecache(const KqTempDir& disc, kq_tbitmap* picture)
{
    wg_texturecache_use();
    kq_filememory_directcreate("picture.txc");
    kq_material3d_generatetxc(picture, "picture.txc");
    disc.write(std::string(WG_TEXTURECACHE_DIRECTORY) + "/" + kq_bitmap_getname(picture) + ".txc",
               kq_memoryfilebytes("picture.txc"));
    kq_filememory_uninstall("picture.txc");
}

// A language table's bytes: UTF-16 little-endian with its byte-order mark, one "id","","text",0
// line an entry.
inline std::string kq_localetable(std::initializer_list<std::pair<const char*, std::u16string>> entries)
{
    std::u16string text = u"\uFEFF";
    for (const auto& [id, value] : entries)
        text += u"\"" + std::u16string(id, id + std::char_traits<char>::length(id)) + u"\",\"\",\"" + value + u"\",0\r\n";
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A picture's QLXF file bytes, written by the engine; the picture is freed.
inline std::string kq_picturebytes(kq_tbitmap* picture)
{
    kq_filememory_directcreate("picture.qlx");
    kq_bitmap_save(picture, "picture.qlx");
    std::string bytes = kq_memoryfilebytes("picture.qlx");
    kq_filememory_uninstall("picture.qlx");
    kq_bitmap_free(picture);
    return bytes;
}

// A 32-bit picture of one colour (alpha, red, green, blue).
inline kq_tbitmap* kq_flatpicture(const char* name, int sizex, int sizey, std::array<uint8_t, 4> argb)
{
    kq_tbitmap* picture = kq_bitmap_create(name, sizex, sizey, 32);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int i = 0; i < sizex * sizey; ++i, p += 4) std::copy(argb.begin(), argb.end(), p);
    return picture;
}

// The font list keeps the block of its cells once it has held a font: a run that gives the loading
// screen a font makes that block before the application counts the heap.
inline void kq_warmfontlist()
{
    kq_font_free(kq_font_new("Warm", kq_flatpicture("Warm", 4, 4, {0, 0, 0, 0}), nullptr, "", 32, 1, 4, 4, 4.0f, 4.0f,
                             1, KQ_FONT_FIXED2D));
}

// The disc of an end-to-end run's test mini game: "config/Test/Test.cfg" over "levels/Room_wii.wld",
// one sprite set "Atlas" (sprites given as name and "x,y,w,h" on a texture of that size), the font
// and sound lists, no bitmap list, a loading picture and the three disc icons; the level holds the
// pictures given. The files are written by the engine's writers, on a driver of their own.
struct KqMiniGameDisc {
    std::vector<std::pair<std::string, std::string>> sprites;
    int texturesize = 0;
    std::vector<kq_tbitmap*> pictures;
    std::string fonts = kq_fieldtext({{"FONT_COUNT", "0"}});
    std::string sounds = kq_fieldtext({{"NumSounds", "0"}});
    std::string shadowsprite;
    // Any further files, written while the driver runs.
    std::function<void()> extra;
};

inline void kq_writeminigamedisc(const KqTempDir& disc, const std::function<KqMiniGameDisc()>& make)
{
    DVDHostSetRoot(disc.path().c_str());
    kq_driver_start(-1, nullptr, 8u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
    const KqMiniGameDisc content = make();
    disc.write("config/Test/Test.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"},
                                                      {"Directory", "config/Test"},
                                                      {"Fov", "60"},
                                                      {"ShadowSprite", content.shadowsprite},
                                                      {"LoadingBitmap", "bitmaps/loading.qlx"}}));
    disc.write("config/Test/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "1"},
                                                            {"SPRITESET_PATH", "config/Sprites/"},
                                                            {"SPRITESET_EXT", ".cfg"},
                                                            {"1", "Atlas"}}));
    std::string atlas = kq_fieldtext({{"SpriteCount", std::to_string(content.sprites.size())},
                                      {"TextureSize", std::to_string(content.texturesize)},
                                      {"TextureName", "Atlas"}});
    for (size_t i = 0; i < content.sprites.size(); ++i)
        atlas += kq_fieldtext({{("SpriteName" + std::to_string(i)).c_str(), content.sprites[i].first},
                               {("Sprite" + std::to_string(i)).c_str(), content.sprites[i].second}});
    disc.write("config/Sprites/Atlas.cfg", atlas);
    disc.write("config/Test/Fonts.cfg", content.fonts);
    disc.write("config/Test/Bitmaps.cfg", kq_fieldtext({{"BITMAP_COUNT", "0"}}));
    disc.write("config/Test/Sounds.cfg", content.sounds);
    disc.write("bitmaps/loading.qlx", kq_picturebytes(kq_blobpicture("loading", 64, {40, 60, 120})));
    for (int n = 1; n <= 3; ++n)
        disc.write("bitmaps/cd" + std::to_string(n) + ".qlx",
                   kq_picturebytes(kq_blobpicture("cd", 32, {static_cast<uint8_t>(80 * n), 200, 60})));
    kq_writelevel(disc, "levels/Room_wii.wld", content.pictures);
    if (content.extra) content.extra();
    kq_file_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
}

// The frames an end-to-end run presents, while one records them; a run that keeps only some of
// them (a long run) records an empty picture for the others.
inline std::vector<std::vector<uint8_t>>* kq_frameworkframes = nullptr;
inline std::function<bool(size_t)> kq_frameworkkeep;

inline void kq_frameworkpresent()
{
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (kq_frameworkframes == nullptr) return;
    if (kq_frameworkkeep && !kq_frameworkkeep(kq_frameworkframes->size())) {
        kq_frameworkframes->emplace_back();
        return;
    }
    if (VIHostReadFrame(rgb, &width, &height)) kq_frameworkframes->push_back(std::move(rgb));
}

// An end-to-end run of the game's program: the driver and the engine started as the game starts
// them on a 1024 x 768 screen with the console's settings; the application `make` gives plays its
// mini game with every presented frame recorded in `frames`, then it and the engine go. The heap
// blocks the application left, or -1 when the engine did not start.
inline int kq_frameworkprogram(int heapsize, std::vector<std::vector<uint8_t>>& frames,
                               const std::function<WGApp*()>& make)
{
    int left = -1;
    // A headless program starts its clock at 0; the frame timer counts whole milliseconds of it, so
    // a run started later in the process would split the same frames into other lengths.
    OSHostSetTime(0);
    kq_driver_setexternplugin(kq_driver_start(-1, nullptr, heapsize, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (kq_kestrune_install(KQ_KESTRUNE_EMBEDDED) != 0) {
        kq_mem_nofreelist();
        kq_screen_setmode(1024, 768, 16, -1, "");
        kq_driver_extsetint(79, 0);
        kq_driver_extsetint(80, 0);
        kq_driver_extsetint(62, 1);
        kq_warmfontlist();
        const int blocks = kq_lowmem_getnbusedblock();
        WGApp* app = make();
        kq_frameworkframes = &frames;
        const VIHostPresentHook previous = VIHostSetPresentHook(kq_frameworkpresent);
        app->LaunchMiniGame();
        VIHostSetPresentHook(previous);
        kq_frameworkframes = nullptr;
        delete app;
        left = kq_lowmem_getnbusedblock() - blocks;
    }
    kq_plugin_callbackfree();
    kq_kestrune_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return left;
}

class KqFrameworkTest : public KqModuleTest {
protected:
    KqTempDir disc;
    KqTestApp* app = nullptr;

    void SetUp() override
    {
        DVDHostSetRoot(disc.path().c_str());
        usedriver(48u << 20);
        use([] { kq_kestrune_install(KQ_KESTRUNE_EMBEDDED); }, [] { kq_kestrune_uninstall(); });
        use([] { kq_screen_setmode(1024, 768, 16, -1, ""); }, [] {});
    }

    // The application for the rest of the test; the heap must hold no more blocks after it than
    // before it.
    void startapp()
    {
        const int blocks = kq_lowmem_getnbusedblock();
        use([this] { app = new KqTestApp(); },
            [this, blocks] {
                delete app;
                app = nullptr;
                EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "blocks left on the heap";
            });
    }

    void write(const std::string& name, const std::string& text) const { disc.write(name, text); }

    void writelevel(const char* file, const std::vector<kq_tbitmap*>& pictures) const
    {
        kq_writelevel(disc, file, pictures);
    }

    void writepicture(const std::string& name, kq_tbitmap* picture) const { disc.write(name, kq_picturebytes(picture)); }

    // The loading screen's font: opaque white cells of `cell` pixels on a picture of side 256,
    // characters from 32 on.
    void insertfont(int cell = 16)
    {
        const std::string glyphs = kq_picturebytes(kq_flatpicture("Glyphs", 256, 256, {255, 255, 255, 255}));
        const std::string description = kq_fieldtext({{"StartChar", "32"},
                                                      {"NbChar", "96"},
                                                      {"CharSizeX", std::to_string(cell)},
                                                      {"CharSizeY", std::to_string(cell)},
                                                      {"NbCharX", std::to_string(256 / cell)},
                                                      {"Proportional", "0"}});
        WGLoadingScreen::getsingleton()->InsertFont("Loading", 0.0f, glyphs.data(), static_cast<int>(glyphs.size()),
                                                    description.data(), static_cast<int>(description.size()));
    }
};
