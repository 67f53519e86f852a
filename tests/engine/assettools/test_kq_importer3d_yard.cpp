// End to end: a floor, a box standing on it and a lamp above, staged by a compiled script and
// converted into a scene file and a world file in memory; both read back, the floor under the box
// stays dark, and the read scene drawn on the graphics stand-in gives the golden frame.
#include <string>
#include <vector>

#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_console.h"
#include "engine/files/kq_file.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/assettools/kq_importer3d_compile.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_printed.h"

namespace {

// These must equal the names written as literals in yardscript(), since the script saves under
// those and the test loads under these.
constexpr char scenefile[] = "yard.scn";
constexpr char worldfile[] = "yard.wld";

// Based on the drawing fixture, because the test ends with a picture. What it needs from the
// importer's fixture is borrowed as a static call in SetUp.
class KqImporter3dYard : public KqEng3dGoldenTest {
protected:
    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        usetexturelimit();
        KqImporter3dTest::completeoptions();
        kq_bitmap_install();
        use(kq_console_install, kq_console_uninstall);
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
        // Both files are created in memory before the script runs, as the conversion saves to them
        // by name, and they are dropped again afterwards.
        use(
            [] {
                kq_filememory_directcreate(scenefile);
                kq_filememory_directcreate(worldfile);
            },
            [] {
                kq_filememory_uninstall(scenefile);
                kq_filememory_uninstall(worldfile);
            });
    }
};

// The staging lines of the yard, up being -y: a 20 x 20 floor of 4 x 4 cells split in triangles,
// a 4 x 4 x 4 box on its centre and a white lamp 15 above it.
std::string yardscript()
{
    // The fixed head of the script. Both materials exist before a face names them, and "floor" is
    // inserted last because the vertices appended below go to the latest object.
    std::string s = R"(
dim r,kq_timporter3d
dim s,kq_tscn3d
label start
callcfunction kq_importer3d_new
mov r,$a0
callcfunction kq_importer3d_scenesetname,r,string::"yard",string::""
callcfunction kq_importer3d_scenesettargetfile,r,string::"yard.scn"
callcfunction kq_importer3d_scenesettargetworld3dfile,r,string::"yard.wld"
callcfunction kq_importer3d_scenesetngonify,r,0
callcfunction kq_importer3d_materialinsert,r,string::"ground"
callcfunction kq_importer3d_materialinsertchannel,r,0,string::"",string::"g",255,200,200,200
callcfunction kq_importer3d_materialinsert,r,string::"crate"
callcfunction kq_importer3d_materialinsertchannel,r,0,string::"",string::"g",255,220,140,60
callcfunction kq_importer3d_objinsert,r,string::"floor",0.0,0.0,0.0
)";
    // Appends one call to the script, so the order of the line() calls in this function is the
    // order in which the script runs them.
    const auto line = [&s](const std::string& text) { s += "callcfunction kq_importer3d_" + text + "\n"; };
    // Six decimals are written, so -5 goes in as -5.000000 and reads as a float like the values
    // written by hand.
    const auto f = [](float v) { return std::to_string(v); };
    // Makes 25 vertices with x running fastest, from -10 to 10 in steps of 5. The vertex in column
    // i of row j therefore has index j * 5 + i.
    for (int j = 0; j <= 4; j++)
        for (int i = 0; i <= 4; i++) line("vertexinsert,r," + f(-10.0f + 5 * i) + ",0.0," + f(-10.0f + 5 * j));
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            // For i = 1 and j = 2 the cell's corners are 11, 12, 16 and 17, giving the triangles
            // 11, 12, 16 and 12, 17, 16. They share the diagonal and turn the same way round.
            const int a = j * 5 + i, b = a + 1, c = a + 5, d = a + 6;
            line("faceinsertindexed,r," + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                 ",string::\"ground\"");
            line("faceinsertindexed,r," + std::to_string(b) + "," + std::to_string(d) + "," + std::to_string(c) +
                 ",string::\"ground\"");
        }
    // Applies to the floor, so it has to come before the box is inserted.
    line("objsettwosided,r,1");
    line("objinsert,r,string::\"box\",0.0,0.0,0.0");
    // The bits of k choose the side on x, y and z. For k = 6 the corner is (-2, -4, 2). The box
    // stands on y = 0 and its top is at -4.
    for (int k = 0; k < 8; k++)
        line("vertexinsert,r," + f(k & 1 ? 2.0f : -2.0f) + "," + f(k & 2 ? -4.0f : 0.0f) + "," + f(k & 4 ? 2.0f : -2.0f));
    // Each row walks round one side, which is why the first is 0, 1, 3, 2: plain counting order
    // would cross the square. The indices start at 0 again because the box is a new object.
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each side is cut from its first corner: 0, 1, 3, 2 gives the triangles 0, 1, 3 and 0, 3, 2,
    // so the box has twelve.
    for (const auto& q : quads)
        for (const auto& t : {std::vector<int>{q[0], q[1], q[2]}, std::vector<int>{q[0], q[2], q[3]}})
            line("faceinsertindexed,r," + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," +
                 std::to_string(t[2]) + ",string::\"crate\"");
    line("objsettwosided,r,1");
    // The radius of 40 covers the whole floor: a corner is about 20.6 away from the lamp, so
    // darkness there would not come from distance alone.
    line("lightinsert,r,string::\"lamp\",0.0,-15.0,0.0,40.0,255,255,255");
    // The scene is moved out of $a0 before the record is freed, as $a0 is where a call leaves its
    // result. $a1 then hands it to the test.
    s += R"(callcfunction kq_importer3d_convert,r
mov s,$a0
callcfunction kq_importer3d_free,r
mov $a1,s
end 0
)";
    return s;
}

TEST_F(KqImporter3dYard, AScriptedYardIsConvertedSavedReadAndDrawn)
{
    kq_tgel* gel = kq_importer3d_compile(yardscript());
    ASSERT_NE(gel, nullptr);
    const std::string printed =
        kq_printed([&] { kq_zad_execute(gel, kq_zad_getlabeladress(gel, "start"), 0, 0.0f, 0); });
    auto* built = reinterpret_cast<kq_tscn3d*>(kq_zadasm_variable("$a1")->value.p);
    // The script's own output is added to the failure, since it is the best clue to why no scene
    // came back.
    ASSERT_NE(built, nullptr) << printed;
    EXPECT_NE(printed.find("Saving target scene...\nyard.scn"), std::string::npos);
    EXPECT_NE(printed.find("Saving target world3d...\nyard.wld"), std::string::npos);
    // The built scene goes before anything is loaded, so all later checks rest on what the two
    // files hold.
    kq_scn3d_free(built);

    kq_tworld3d* world = kq_world3d_load(worldfile, nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_GE(kq_world3d_getnbsector(world), 1);
    kq_world3d_free(world);

    kq_tscn3d* scene = kq_scn3d_load(scenefile);
    ASSERT_NE(scene, nullptr);
    // The lamp must not turn up in the saved scene as an object of its own.
    EXPECT_EQ(kq_scn3d_getnamedobj3d(scene, "light_lamp"), nullptr);
    // Takes the red values of the floor at its middle, where the box stands, and towards the
    // corner at (10, 10). Red is enough, as the floor is grey and the lamp white.
    const std::vector<int> under = kq_objectreds(scene, "floor", 0, 0, false);
    const std::vector<int> open = kq_objectreds(scene, "floor", 10, 10, true);
    // With an empty list the loops below would compare nothing and pass.
    ASSERT_FALSE(under.empty());
    ASSERT_FALSE(open.empty());
    // Comparing all pairs means that even the brightest value under the box must be below the
    // dimmest one in the open.
    for (int r : under)
        for (int o : open) EXPECT_LT(r, o) << "the floor under the box stays darker";

    // With -y as up, a camera at y = -13 and z = 13 sees the yard from above and to one side.
    kq_scn3d_setcamera(scene, 0, -13, 13, 7168, 0, 0);
    kq_scn3d_install(scene);
    kq_eng3d_clearscreen();
    kq_eng3d_begin3d();
    kq_scn3d_display(scene);
    kq_eng3d_end3d();
    kq_scn3d_uninstall(scene);
    // The picture is taken only after the 3D pass has ended, and compares the 64 x 64 area at the
    // top left.
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "assettools/yard"));
    kq_scn3d_free(scene);
}

} // namespace
