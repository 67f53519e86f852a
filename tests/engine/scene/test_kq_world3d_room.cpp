// What the game relies on, end to end: a level's world file written by our writer with a floor, a
// wall, a second sector behind a portal and the level's user chunk, read back through the level's
// reader; its sector scene drawn by the scene display on the graphics stand-in from the camera of a
// camera scene file; and the empty world, which draws nothing.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"
#include "tests/support/kq_eng3dgolden.h"

namespace {

constexpr char levelfile[] = "levels/Room_wii.wld";
constexpr char camerafile[] = "levels/Room_cam.scn";
constexpr int side = 64;

// A 64 x 64 picture of 8 x 8 checks in two colours with a red corner check, so that a turn or a flip
// of the mapping shows.
kq_tbitmap* checkpicture(const char* name, const uint8_t (&a)[3], const uint8_t (&b)[3])
{
    kq_tbitmap* picture = kq_bitmap_create(name, side, side, 24);
    uint8_t* rgb = kq_bitmap_getpicture(picture);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x, rgb += 3) {
            const uint8_t* colour = ((x / 8 + y / 8) % 2 == 0) ? a : b;
            const bool mark = x < 8 && y < 8;
            rgb[0] = mark ? 230 : colour[0], rgb[1] = mark ? 20 : colour[1], rgb[2] = mark ? 20 : colour[2];
        }
    return picture;
}

std::string pixels(kq_tbitmap* picture)
{
    return std::string(reinterpret_cast<char*>(kq_bitmap_getpicture(picture)), size_t(side) * side * 3);
}

// A new object holding one textured quad of these corners, mapped once over the picture; a one-sided
// quad is drawn only from the side its corners turn round clockwise.
void addquad(kq_tscn3d* scene, const char* name, int material, const float (&corners)[4][3], bool doublesided = true)
{
    kq_scn3d_insertobj3d(scene, name, 0, 0, 0);
    const float uv[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (int k = 0; k < 4; ++k) kq_render_whitecorner(corners[k][0], corners[k][1], corners[k][2], uv[k][0], uv[k][1]);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, scene->nbobj3d - 1, 3, 1, material, 255, 255, 255, 255, KQ_RENDER_MAP,
                                   doublesided ? 1 : 0);
}

int addmaterial(kq_tscn3d* scene, kq_tbitmap* picture)
{
    return kq_scn3d_insertmaterial3d(scene, picture, 1);
}

// The level's chunk inside the world's user chunk.
int levelnumber = 0;
int writebase(kq_tworld3d*, int handle)
{
    kq_filechunck_openwrite(handle, "BASE");
    kq_filechunck_writeint(handle, 1964);
    return kq_filechunck_close(handle);
}
int readbase(kq_tworld3d* world, int handle, int limit, int start)
{
    if (kq_filechunck_openread(handle, limit, "BASE", start) < 0) return -1;
    kq_filechunck_readint(handle, &levelnumber);
    kq_filechunck_close(handle);
    kq_world3d_setuserptr(world, &levelnumber);
    return 0;
}

class KqWorld3dRoom : public KqEng3dGoldenTest {
protected:
    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        usetexturelimit();
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        kq_filememory_directcreate(levelfile);
        kq_filememory_directcreate(camerafile);
    }

    void TearDown() override
    {
        kq_filememory_uninstall(levelfile);
        kq_filememory_uninstall(camerafile);
        KqEng3dGoldenTest::TearDown();
    }

    // Installs the scene, draws one frame of it on the cleared window and uninstalls it; the frame.
    static KqPicture frame(kq_tscn3d* scene)
    {
        kq_scn3d_install(scene);
        kq_eng3d_clearscreen();
        kq_eng3d_begin3d();
        kq_scn3d_display(scene);
        kq_eng3d_end3d();
        kq_scn3d_uninstall(scene);
        return kq_efbpicture(0, 0, side, side);
    }
};

// Looking down the room from above its entrance (y grows downward).
const kq_teng3dquatern roomcamera{0, -120, 40, 7500, 0, 0, 0};

TEST_F(KqWorld3dRoom, ALevelWorldIsWrittenReadAndDrawn)
{
    const uint8_t oak[3] = {150, 100, 50}, pale[3] = {240, 220, 180}, dark[3] = {30, 30, 40}, grey[3] = {90, 90, 100};
    kq_tbitmap* floorpicture = checkpicture("Orvalis_Plancher", oak, pale);
    kq_tbitmap* wallpicture = checkpicture("Shadow", dark, grey);
    const std::string floorpixels = pixels(floorpicture), wallpixels = pixels(wallpicture);
    {
        kq_tscn3d* hall = kq_scn3d_new();
        kq_scn3d_setname(hall, "sector_null");
        const int floor = addmaterial(hall, floorpicture), wall = addmaterial(hall, wallpicture);
        addquad(hall, "floor", floor, {{-100, 0, -50}, {100, 0, -50}, {100, 0, -250}, {-100, 0, -250}});
        addquad(hall, "wall", wall, {{-100, -100, -260}, {100, -100, -260}, {100, 0, -260}, {-100, 0, -260}});
        addquad(hall, "portal_a", wall, {{-20, -60, -259}, {20, -60, -259}, {20, 0, -259}, {-20, 0, -259}});
        kq_obj3d_hide(&hall->obj3d[2]);
        kq_tscn3d* back = kq_scn3d_new();
        kq_scn3d_setname(back, "sector_back");
        addquad(back, "ground", addmaterial(back, checkpicture("Back", grey, pale)),
                {{-50, 0, -400}, {50, 0, -400}, {50, 0, -300}, {-50, 0, -300}});
        kq_tworld3d* world = kq_world3d_new("Room");
        kq_world3d_insertsector(world, hall);
        kq_world3d_insertsector(world, back);
        kq_tworld3dsector* sector = &world->sector[0];
        sector->portal = static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(
            &sector->nbportal, reinterpret_cast<void**>(&sector->portal), sizeof(kq_tworld3dportal), 0, "test", __LINE__));
        *sector->portal = {0, 1, kq_scn3d_getobj3dindex(hall, kq_scn3d_getnamedobj3d(hall, "portal_a"))};
        kq_world3d_insertoctree(world);
        kq_world3d_save(world, levelfile, writebase);
        kq_world3d_free(world);

        kq_tscn3d* cameras = kq_scn3d_new();
        kq_scn3d_setname(cameras, "camera");
        kq_array_copydebug(&cameras->nbcamera, reinterpret_cast<void**>(&cameras->camera), sizeof roomcamera, 1,
                           &roomcamera, "test", __LINE__);
        kq_scn3d_save(cameras, camerafile);
        kq_scn3d_free(cameras);
    }

    kq_tworld3d* level = kq_world3d_load(levelfile, readbase);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(kq_world3d_getuserptr(level), &levelnumber);
    EXPECT_EQ(levelnumber, 1964);
    kq_tworld3dsector* hall = kq_world3d_getnamedsector(level, "SECTOR_NULL");
    EXPECT_EQ(kq_world3d_getsectorindex(level, hall), 0);
    EXPECT_EQ(hall, kq_world3d_getindexedsector(level, 0));
    EXPECT_EQ(kq_world3d_getcurrentsector(level), 0);
    EXPECT_STREQ(kq_world3d_getportalname(level, 0, 0)->name, "portal_a");
    kq_tmaterial3d* floor = kq_world3d_getnamedmaterial3d(level, "orvalis_plancher");
    kq_tmaterial3d* wall = kq_world3d_getnamedmaterial3d(level, "shadow");
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(pixels(floor->bitmap), floorpixels);
    EXPECT_EQ(pixels(wall->bitmap), wallpixels);
    EXPECT_EQ(&level->material[kq_world3d_getmaterial3dindex(level, floor)], floor);
    EXPECT_EQ(&level->material[kq_world3d_getmaterial3dindex(level, wall)], wall);
    kq_tscn3d* scene = kq_world3d_getsectorscn3d(hall);
    for (int m = 0; m < scene->nbmaterial; ++m)
        EXPECT_EQ(scene->material[m].bitmap, kq_world3d_getnamedmaterial3d(level, scene->material[m].bitmap->name)->bitmap);

    kq_tscn3d* cameras = kq_scn3d_load(camerafile);
    ASSERT_NE(cameras, nullptr);
    ASSERT_EQ(cameras->nbcamera, 1);
    const kq_teng3dquatern& key = cameras->camera[0];
    kq_scn3d_setcamera(scene, key.px, key.py, key.pz, kq_float_toint(key.qx), kq_float_toint(key.qy),
                       kq_float_toint(key.qz));
    const KqPicture sceneframe = frame(scene);
    EXPECT_TRUE(kq_matchesgolden(sceneframe, "scene/room"));
    // The level's way, on the presented (cleared) frame buffer: the world and its materials
    // installed, its camera set, one display. The hall has no closed hull, so the camera stands in
    // no sector and both sectors are drawn; the one behind the portal lies out of view, so the
    // frame is the hall's alone.
    kq_world3d_install(level);
    kq_world3d_installmaterial3d(level);
    kq_world3d_setcamera(level, key.px, key.py, key.pz, kq_float_toint(key.qx), kq_float_toint(key.qy),
                         kq_float_toint(key.qz));
    kq_eng3d_flush();
    kq_eng3d_clearscreen();
    kq_world3d_startdisplay(level, 0);
    kq_world3d_enddisplay(level, 1);
    const KqPicture worldframe = kq_efbpicture(0, 0, side, side);
    kq_world3d_uninstallmaterial3d(level);
    kq_world3d_uninstall(level);
    EXPECT_EQ(kq_world3d_getcurrentsector(level), -1);
    EXPECT_EQ(kq_world3d_issectorrendered(level, 1), 2);
    EXPECT_EQ(worldframe.rgb, sceneframe.rgb);
    kq_scn3d_free(cameras);
    kq_world3d_free(level);
}

// A two-sector corridor on the graphics stand-in: a hall (depths 0 to 100) whose door quad, facing
// away from the hall so that its face is culled, is the portal into a second room (100 to 300) with
// a back wall and a panel seen through the door, and a pillar beside it, in the camera's view but out
// of the door's. Each sector's root is a hidden box holding it. Frames from inside the hall, open and
// locked, and from below and behind it, each on a presented (cleared) frame buffer.
TEST_F(KqWorld3dRoom, ACorridorIsDrawnThroughItsDoor)
{
    const uint8_t oak[3] = {150, 100, 50}, pale[3] = {240, 220, 180}, red[3] = {200, 40, 40}, blue[3] = {40, 60, 200};
    kq_tscn3d* hall = kq_scn3d_new();
    kq_scn3d_setname(hall, "hall");
    world3d_insertsectorobj3d(hall, 0, 0, -50, 55);
    const int floor = addmaterial(hall, checkpicture("Floor", oak, pale));
    addquad(hall, "floor", floor, {{-40, 20, -2}, {40, 20, -2}, {40, 20, -100}, {-40, 20, -100}});
    addquad(hall, "door", floor, {{-15, 20, -100}, {15, 20, -100}, {15, -15, -100}, {-15, -15, -100}}, false);
    kq_tscn3d* room = kq_scn3d_new();
    kq_scn3d_setname(room, "room");
    world3d_insertsectorobj3d(room, 0, 0, -205, 100);
    const int back = addmaterial(room, checkpicture("Back", red, pale));
    addquad(room, "back", back, {{-40, -40, -200}, {40, -40, -200}, {40, 20, -200}, {-40, 20, -200}});
    addquad(room, "panel", addmaterial(room, checkpicture("Panel", blue, pale)),
            {{-10, -10, -150}, {10, -10, -150}, {10, 10, -150}, {-10, 10, -150}});
    addquad(room, "pillar", back, {{85, -20, -180}, {95, -20, -180}, {95, 20, -180}, {85, 20, -180}});
    kq_tworld3d* world = kq_world3d_new("corridor");
    for (kq_tscn3d* scene : {hall, room}) {
        kq_scn3d_check(scene);
        kq_world3d_insertsector(world, scene);
    }
    kq_tworld3dsector* sector = &world->sector[0];
    *static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(&sector->nbportal, reinterpret_cast<void**>(&sector->portal),
                                                              sizeof(kq_tworld3dportal), 0, "test", __LINE__)) =
        {0, 1, kq_scn3d_getobj3dindex(hall, kq_scn3d_getnamedobj3d(hall, "door"))};
    kq_world3d_install(world);
    kq_world3d_installmaterial3d(world);
    auto draw = [world](float z, float y = 0) {
        kq_world3d_setcamera(world, 0, y, z, 0, 0, 0);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        kq_world3d_startdisplay(world, 0);
        kq_world3d_enddisplay(world, 1);
        return kq_efbpicture(0, 0, side, side);
    };
    const KqPicture inside = draw(0);
    EXPECT_TRUE(kq_matchesgolden(inside, "world/corridor_inside"));
    EXPECT_EQ(world->currentsector, 0);
    EXPECT_EQ(kq_world3d_issectorrendered(world, 1), 2);
    sector->portal[0].flags = KQ_WORLD3DPORTAL_LOCKED;
    const KqPicture locked = draw(0);
    EXPECT_TRUE(kq_matchesgolden(locked, "world/corridor_locked"));
    EXPECT_EQ(kq_world3d_issectorrendered(world, 1), 0);
    EXPECT_NE(locked.rgb, inside.rgb) << "the room behind the door shows through it";
    sector->portal[0].flags = 0;
    // Below the floor and behind the hall: the flat floor takes any point above it on the way
    // from the origin for the hall's. Both sectors are drawn whole, the pillar too.
    EXPECT_TRUE(kq_matchesgolden(draw(60, 60), "world/corridor_outside"));
    EXPECT_EQ(world->currentsector, -1);
    kq_world3d_uninstallmaterial3d(world);
    kq_world3d_uninstall(world);
    kq_world3d_free(world);
}

// A level change between the sectors of a two-sector world: the first sector's scene installed,
// drawn and uninstalled (its textures freed), then the second's, whose material gets no texture
// (the texture limit now 0). Its quad is drawn in its white corners alone: nothing of the freed
// texture is read again, which AddressSanitizer would see.
TEST_F(KqWorld3dRoom, ASectorDrawnAfterAnotherIsUninstalledTakesNoTextureOfIt)
{
    const uint8_t oak[3] = {150, 100, 50}, pale[3] = {240, 220, 180};
    kq_tworld3d* world = kq_world3d_new("levels");
    kq_tscn3d* sectors[2];
    for (int k = 0; k < 2; ++k) {
        sectors[k] = kq_scn3d_new();
        kq_scn3d_setname(sectors[k], k == 0 ? "first" : "second");
        addquad(sectors[k], "wall", addmaterial(sectors[k], checkpicture(k == 0 ? "First" : "Second", oak, pale)),
                {{-40, -40, -100}, {40, -40, -100}, {40, 40, -100}, {-40, 40, -100}});
        kq_scn3d_check(sectors[k]);
        kq_world3d_insertsector(world, sectors[k]);
        kq_scn3d_setcamera(sectors[k], 0, 0, 0, 0, 0, 0);
    }
    auto centre = [](const KqPicture& picture) {
        std::string rgb;
        for (int y = 24; y < 40; ++y)
            for (int x = 24; x < 40; ++x) rgb.append(reinterpret_cast<const char*>(&picture.rgb[size_t(y * side + x) * 3]), 3);
        return rgb;
    };
    EXPECT_NE(centre(frame(sectors[0])), std::string(16 * 16 * 3, '\xFF')) << "the first sector's texture shows";
    kq_field_setnamedkeyint(kq_sys_getfield(), "render_texturelimit", 0);
    EXPECT_EQ(centre(frame(sectors[1])), std::string(16 * 16 * 3, '\xFF'));
    kq_world3d_free(world);
}

// The sector scenes share the world's texture handles: uninstalling the world's materials takes
// theirs too, so that the world drawn again binds no freed texture (AddressSanitizer would see it)
// and its quad shows its white corners alone.
TEST_F(KqWorld3dRoom, AWorldDrawnAfterItsMaterialsAreUninstalledIsUntextured)
{
    const uint8_t oak[3] = {150, 100, 50}, pale[3] = {240, 220, 180};
    kq_tscn3d* hall = kq_scn3d_new();
    kq_scn3d_setname(hall, "hall");
    addquad(hall, "wall", addmaterial(hall, checkpicture("Wall", oak, pale)),
            {{-40, -40, -100}, {40, -40, -100}, {40, 40, -100}, {-40, 40, -100}});
    kq_scn3d_check(hall);
    kq_tworld3d* world = kq_world3d_new("hall");
    kq_world3d_insertsector(world, hall);
    kq_world3d_install(world);
    kq_world3d_installmaterial3d(world);
    auto centre = [world] {
        kq_world3d_setcamera(world, 0, 0, 0, 0, 0, 0);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        kq_world3d_startdisplay(world, 0);
        kq_world3d_enddisplay(world, 1);
        const KqPicture picture = kq_efbpicture(0, 0, side, side);
        return std::string(reinterpret_cast<const char*>(&picture.rgb[size_t(32 * side + 32) * 3]), 3);
    };
    EXPECT_NE(hall->material[0].handle3d, nullptr);
    EXPECT_NE(centre(), std::string(3, '\xFF')) << "the texture shows";
    kq_world3d_uninstallmaterial3d(world);
    EXPECT_EQ(hall->material[0].handle3d, nullptr);
    EXPECT_EQ(centre(), std::string(3, '\xFF'));
    kq_world3d_uninstall(world);
    kq_world3d_free(world);
}

TEST_F(KqWorld3dRoom, TheEmptyWorldDrawsTheBackgroundOnly)
{
    // A frame presented clears colour and depth; a blue window then shows whatever is drawn on it,
    // the cube's black faces included.
    kq_eng3d_flush();
    for (uint16_t y = 0; y < side; ++y)
        for (uint16_t x = 0; x < side; ++x) GXPokeARGB(x, y, 0xff285aa0);
    const KqPicture background = kq_efbpicture(0, 0, side, side);
    kq_tworld3d* world = kq_world3d_createemptyworld3d();
    kq_tscn3d* scene = kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(world, 0));
    // From inside the cube, and from outside facing one of its sides.
    const kq_teng3dquatern outside{0, 0, 60000, 0, 0, 0, 0};
    for (const kq_teng3dquatern& camera : {roomcamera, kq_teng3dquatern{}, outside}) {
        kq_scn3d_setcamera(scene, camera.px, camera.py, camera.pz, int(camera.qx), int(camera.qy), int(camera.qz));
        EXPECT_EQ(frame(scene).rgb, background.rgb) << camera.pz;
    }
    kq_obj3d_unhide(&scene->obj3d[0]);
    EXPECT_NE(frame(scene).rgb, background.rgb) << "the side of a cube that is not hidden";
    kq_world3d_free(world);
}

} // namespace
