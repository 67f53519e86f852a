// The level's pictures in the level editor: pictures loaded one after another from the host folder,
// replaced by name, deleted, and their materials opened in the material editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/kq_lowdriver_home.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr int MATERIALX = 200, MATERIALY = 88;  // the material window, in units

// Gives each test a temporary folder as the host home, so that picture files are written and
// loaded there. The folder is a member and so lasts until after TearDown.
class KqBaseedBitmap : public KqBaseedPlaceTest {
protected:
    KqTempDir root;

    void SetUp() override
    {
        KqBaseedPlaceTest::SetUp();
        use([this] { ASSERT_EQ(kq_lowdriver_homeinstall(root.path().c_str()), 0); }, kq_lowdriver_homeuninstall);
    }
    static void picturefile(const char* file, int size)
    {
        kq_tbitmap* picture = kq_bitmap_create(file, size, size, 24);
        kq_bitmap_saveall(picture, file);
        // Only the file is wanted; the tests load their own picture from it.
        kq_bitmap_free(picture);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < kq_base_getnbbitmap(level); ++i) out.emplace_back(kq_base_getindexedbitmap(level, i)->name);
        return out;
    }
};

// One call keeps asking for files until an answer is empty or a file does not load. Names are
// taken without the extension, and a picture whose name is already listed replaces that entry in
// place.
TEST_F(KqBaseedBitmap, InsertLoadsUntilTheFirstCancelAndReplacesAPictureOfTheSameName)
{
    picturefile("wall.tga", 16);
    picturefile("sky.tga", 16);
    basic_dialogs.paths = {"wall.tga", "sky.tga"};
    kq_baseed_insertbitmap(level);
    EXPECT_EQ(names(), (std::vector<std::string>{"wall", "sky"}));

    picturefile("wall.tga", 32);
    basic_dialogs.paths = {"wall.tga", "", "sky.tga"};
    kq_baseed_insertbitmap(level);
    EXPECT_EQ(names(), (std::vector<std::string>{"wall", "sky"})) << "one entry per name";
    EXPECT_EQ(kq_base_getindexedbitmap(level, 0)->sizex, 32) << "the new picture in the old one's place";
    EXPECT_EQ(basic_dialogs.paths.size(), 1u) << "nothing asked after the cancel";

    basic_dialogs.paths = {"missing.tga", "sky.tga"};
    kq_baseed_insertbitmap(level);
    EXPECT_EQ(basic_dialogs.paths.size(), 1u) << "a file that does not load ends it too";
    // Three questions in the first call (two files and the cancel), two in the second and one in
    // the third make 6.
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>(6, "Load picture"));
}

TEST_F(KqBaseedBitmap, DeleteGoesOnUntilCancelled)
{
    for (const char* name : {"a", "b", "c"}) kq_base_insertbitmap(level, kq_bitmap_create(name, 1, 1, 24));
    kq_baseed_deletebitmap(level);
    EXPECT_EQ(names().size(), 3u);
    // Indices count in the list as it stands at that moment: 2 removes c from a, b, c, then 0
    // removes a from a, b. The third question is cancelled, which with the one in the first call
    // makes 4 titles.
    basic_dialogs.choices = {2, 0};
    kq_baseed_deletebitmap(level);
    EXPECT_EQ(names(), std::vector<std::string>{"b"});
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>(4, "Select bitmap to delete"));
}

TEST_F(KqBaseedBitmap, EditOpensTheMaterialEditorOnlyOnAPictureOfTheList)
{
    kq_base_insertbitmap(level, kq_bitmap_create("a", 1, 1, 24));
    kq_tmaterial3d* material = kq_base_getindexedbitmapmaterial3d(level, 0);
    const int mipmap = kq_material3d_getmipmap(material);
    // The index 1 is refused without a question, while -1 shows the list, so just one title is
    // recorded for the two passes.
    for (int n : {1, -1}) {  // past the end; a cancelled list
        control(MATERIALX, MATERIALY, 2, 47);  // Mipmap, were the editor open
        closewindow(MATERIALX, MATERIALY);
        play();
        kq_baseed_editbitmap(level, n);
        EXPECT_EQ(kq_material3d_getmipmap(material), mipmap) << n;
    }
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Select bitmap"});

    // The same input as in the loop, now with a valid index: the mipmap changes, which shows that
    // the press does hit the control.
    control(MATERIALX, MATERIALY, 2, 47);
    closewindow(MATERIALX, MATERIALY);
    play();
    kq_baseed_editbitmap(level, 0);
    EXPECT_NE(kq_material3d_getmipmap(material), mipmap);
}

} // namespace
