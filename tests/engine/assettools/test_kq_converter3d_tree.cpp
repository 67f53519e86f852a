// End to end: an OBJ file of a ground and a box standing on it, with the AXA file beside it giving
// options, two textured materials, a lamp and the scene file to write; the written scene reloads,
// the ground under the box stays dark, and drawn on the graphics stand-in it gives the golden frame.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assettools/kq_converter3d.h"
#include "engine/core/kq_console.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_printed.h"

namespace {

// Every file the test puts in memory is listed here, because the teardown removes exactly these
// names.
const std::vector<std::string> treefiles = {"tree.obj", "tree.obj.axa", "tree.scn", "ground.tga", "crate.tga"};

class KqConverter3dTree : public KqEng3dGoldenTest {
protected:
    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        usetexturelimit();
        KqImporter3dTest::completeoptions();
        kq_bitmap_install();
        use(kq_console_install, kq_console_uninstall);
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        // The setup half is empty: the files are installed by the test itself, and only their
        // removal is registered here.
        use([] {}, [] {
            for (const std::string& name : treefiles) kq_filememory_uninstall(name.c_str());
        });
    }

    static void text(const char* name, const std::string& bytes)
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }
    // An 8 x 8 picture of one grey.
    static void picture(const char* name, int grey)
    {
        kq_tbitmap* bitmap = kq_bitmap_create(name, 8, 8, 32);
        // All bytes get the same value, so the four channels of each 32-bit pixel are equal.
        std::fill_n(bitmap->picture, bitmap->size, static_cast<uint8_t>(grey));
        // The memory file has to exist before the picture is saved under its name.
        kq_filememory_directcreate(name);
        kq_bitmap_saveall(bitmap, name);
        kq_bitmap_free(bitmap);
    }
};

// OBJ text, z up: a 20 x 20 ground of 4 x 4 quads and a 4 x 4 x 4 box on its centre.
std::string treeobj()
{
    std::string s = "# tree: a ground and a box\nmtllib tree.mtl\n";
    const auto f = [](float v) { return std::to_string(v); };
    // Five by five points, 5 apart from -10 to 10, numbered row by row from 1 to 25.
    for (int j = 0; j <= 4; j++)
        for (int i = 0; i <= 4; i++) s += "v " + f(-10.0f + 5 * i) + " " + f(-10.0f + 5 * j) + " 0\n";
    // The bits of k choose the corner: bit 0 the x side, bit 1 the height and bit 2 the y side.
    // Corner 5, for example, is 2 2 0.
    for (int k = 0; k < 8; k++)
        s += "v " + f(k & 1 ? 2.0f : -2.0f) + " " + f(k & 4 ? 2.0f : -2.0f) + " " + f(k & 2 ? 4.0f : 0.0f) + "\n";
    s += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\ng ground\nusemtl ground\n";
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            // The number of the quad's first point; the other three follow round its edge as a +
            // 1, a + 6 and a + 5, so the first quad is 1 2 7 6.
            const int a = j * 5 + i + 1;
            s += "f " + std::to_string(a) + "/1 " + std::to_string(a + 1) + "/2 " + std::to_string(a + 6) + "/3 " +
                 std::to_string(a + 5) + "/4\n";
        }
    s += "g box\nusemtl crate\n";
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        s += "f";
        // Box corners come after the 25 ground points, so corner 0 has number 26. The coordinates
        // 1 to 4 go round each side in the same order.
        for (int k = 0; k < 4; k++) s += " " + std::to_string(26 + q[k]) + "/" + std::to_string(k + 1);
        s += "\n";
    }
    return s;
}

// The reader turns the file's z into the engine's negative y, so the box reaches from y 0 to -4
// and the lamp at -15 hangs 11 above its top. The target file line makes the import write the
// scene itself.
constexpr char treeaxa[] = R"(axa_start()
scene()
scene_xyzcenter(0)
scene_ngonify(0)
scene_targetfile("tree.scn")
material("ground")
material_channel("ground.tga","gm",255,255,255,255)
material_twosided(1)
material("crate")
material_channel("crate.tga","gm",255,255,255,255)
material_twosided(1)
light("lamp",0,-15,0,40,255,255,255)
axa_end()
)";

TEST_F(KqConverter3dTree, AnObjFileWithItsAxaFileIsConvertedSavedReadAndDrawn)
{
    text("tree.obj", treeobj());
    text("tree.obj.axa", treeaxa);
    // Created empty beforehand, so that the import has a memory file to write the scene into.
    kq_filememory_directcreate("tree.scn");
    picture("ground.tga", 200);
    picture("crate.tga", 120);
    kq_tscn3d* built = nullptr;
    const std::string printed = kq_printed([&] { built = kq_converter3d_importobj("tree.obj"); });
    ASSERT_NE(built, nullptr) << printed;
    EXPECT_NE(printed.find("Saving target scene...\ntree.scn"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Errors detected"), std::string::npos) << printed;
    // The imported scene is let go before loading, so all checks from here on see only what was
    // saved.
    kq_scn3d_free(built);

    kq_tscn3d* scene = kq_scn3d_load("tree.scn");
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(kq_scn3d_getname(scene), "tree");
    ASSERT_NE(kq_scn3d_getnamedobj3d(scene, "box"), nullptr);
    const std::vector<int> under = kq_objectreds(scene, "ground", 0, 0, false);
    const std::vector<int> open = kq_objectreds(scene, "ground", 10, 10, true);
    ASSERT_FALSE(under.empty());
    ASSERT_FALSE(open.empty());
    // Every pair is compared, so even the brightest value under the box must stay below the
    // darkest one in the open.
    for (int r : under)
        for (int o : open) EXPECT_LT(r, o) << "the ground under the box stays darker";

    kq_scn3d_setcamera(scene, 0, -13, 13, 7168, 0, 0);
    kq_scn3d_install(scene);
    // The screen is cleared first and the scene drawn between begin and end; it is uninstalled
    // only after the drawing has ended and freed last.
    kq_eng3d_clearscreen();
    kq_eng3d_begin3d();
    kq_scn3d_display(scene);
    kq_eng3d_end3d();
    kq_scn3d_uninstall(scene);
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "assettools/tree"));
    kq_scn3d_free(scene);
}

} // namespace
