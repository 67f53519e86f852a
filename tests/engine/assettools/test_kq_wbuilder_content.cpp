// The world builder's content commands: the grid from a picture, bank removals, bank reloads,
// the commands that need an enabled world, and the light export.
#include <gtest/gtest.h>

#include "engine/level/kq_base.h"
#include "tests/engine/assettools/kq_wbuilder_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using KqWbuilderContent = KqWbuilderTest;

// Fills an 8-bit picture in memory order, first row first. The caller must give no more than sizex
// * sizey values, as nothing here checks the count. The picture is not freed by the test that
// hands it to the import.
kq_tbitmap* grid8(int sizex, int sizey, std::initializer_list<int> rows)
{
    kq_tbitmap* picture = kq_bitmap_create("grid", sizex, sizey, 8);
    int i = 0;
    for (int value : rows) picture->picture[i++] = static_cast<uint8_t>(value);
    return picture;
}

// Pictures the import refuses change nothing (the heap check at the end sees them freed).
TEST_F(KqWbuilderContent, GridImportRefusesPicturesThatDoNotFit)
{
    struct Case {
        int textures, bits, sizex;
    };
    // Each case breaks one condition and meets the others: one texture where floor and walls need
    // two, 16 bits instead of 8, and a width of 3 for a grid of 2.
    for (const Case& c : {Case{1, 8, 2}, Case{2, 16, 2}, Case{2, 8, 3}}) {
        // Empties the banks too, so that the number of textures starts from zero in each case.
        kq_wbuilder_free();
        newgrid(2, 2);
        for (int t = 0; t < c.textures; ++t) addpicture("t");
        // A mark that an import would overwrite: the picture is filled with 7, so a cell that took
        // a pixel would no longer hold 42.
        cell(1, 1).floorlevel = 42;
        kq_tbitmap* picture = kq_bitmap_create("grid", c.sizex, 2, c.bits);
        // The fill uses the picture's own size because the 16-bit picture takes more bytes than
        // its count of pixels.
        std::memset(picture->picture, 7, static_cast<size_t>(picture->size));
        kq_wbuilder_importbitmap(picture);
        EXPECT_EQ(cell(1, 1).floorlevel, 42);
        EXPECT_EQ(cell(0, 0).flags, 0);
    }
}

TEST_F(KqWbuilderContent, GridImportReadsThePictureBottomUp)
{
    newgrid(2, 2);
    addpicture("floor");
    addpicture("wall");
    // Fills a model slot beforehand, so that the -1 expected below shows the import clearing it.
    cell(0, 0).modelindex[2] = 0;
    // The first row, 0 and 255, lands on y = 1 and the second, 7 and 0, on y = 0. A pixel of 0
    // leaves its cell without flags; 255 makes a closed cell, and 7 an open one with its floor at
    // level 7.
    kq_wbuilder_importbitmap(grid8(2, 2, {0, 255, 7, 0}));
    EXPECT_EQ(cell(0, 1).flags, 0);
    const kq_twbuildercell& wall = cell(1, 1);
    EXPECT_EQ(wall.flags, 67);
    // The floor stands above the ceiling here (1 against 0), which is how a pixel of 255 differs
    // from the open cell below.
    EXPECT_EQ(wall.floorlevel, 1);
    EXPECT_EQ(wall.ceilinglevel, 0);
    const kq_twbuildercell& floor = cell(0, 0);
    EXPECT_EQ(floor.flags, 67);
    EXPECT_EQ(floor.floorlevel, 7);
    EXPECT_EQ(floor.ceilinglevel, 11);
    // Both wall sides take picture 1 and the floor takes picture 0, which is why the import needs
    // two pictures in the bank.
    EXPECT_EQ(floor.floorwalltexture, 1);
    EXPECT_EQ(floor.ceilingwalltexture, 1);
    EXPECT_EQ(floor.floortexture, 0);
    EXPECT_EQ(floor.modelindex[2], -1);
    EXPECT_EQ(floor.collisionid, 1);
    EXPECT_EQ(cell(1, 0).flags, 0);
}

TEST_F(KqWbuilderContent, RemovingAModelRenumbersSlotsAndInstances)
{
    newgrid(2, 1);
    for (const char* name : {"m0", "m1", "m2"}) addmodel(name);
    // The slots cover the three cases around the removed model 1: the model itself, whose slot
    // empties to -1, one above it, which drops from 2 to 1, and one below it, which keeps its 0.
    // The three instances repeat them, except that the instance of the removed model is deleted.
    cell(0, 0).modelindex[0] = 1;
    cell(0, 0).modelindex[1] = 2;
    cell(1, 0).modelindex[3] = 0;
    addinstance("of1", 1);
    addinstance("of2", 2);
    addinstance("of0", 0);
    kq_wbuilder_removemodel(1);
    ASSERT_EQ(ptr_twbuilder.nbmodel, 2);
    EXPECT_STREQ(kq_scn3d_getname(ptr_twbuilder.model[1]), "m2");
    EXPECT_EQ(cell(0, 0).modelindex[0], -1);
    EXPECT_EQ(cell(0, 0).modelindex[1], 1);
    EXPECT_EQ(cell(1, 0).modelindex[3], 0);
    EXPECT_EQ(instancenames(), (std::vector<std::string>{"of2", "of0"}));
    // "of2" is now the first instance, and it must follow its model from index 2 to 1.
    EXPECT_EQ(static_cast<kq_twbuilderinstance*>(kq_xarray_getcell(ptr_twbuilder.instance, 0, 0))->modelindex, 1);
}

TEST_F(KqWbuilderContent, RemovingATextureLowersTheIndexesAboveIt)
{
    newgrid(1, 1);
    for (const char* name : {"t0", "t1", "t2", "t3"}) addpicture(name);
    kq_twbuildercell& c = cell(0, 0);
    // With picture 2 removed, 0 and 1 stay, 3 becomes 2, and the side that showed the removed
    // picture itself is lowered as well, from 2 to 1.
    c.ceilingtexture = 1, c.ceilingwalltexture = 2, c.floortexture = 3, c.floorwalltexture = 0;
    kq_wbuilder_removebitmap(2);
    EXPECT_EQ(ptr_twbuilder.nbbitmap, 3);
    EXPECT_STREQ(kq_bitmap_getname(ptr_twbuilder.bitmap[2]), "t3");
    EXPECT_EQ(c.ceilingtexture, 1);
    EXPECT_EQ(c.ceilingwalltexture, 1);
    EXPECT_EQ(c.floortexture, 2);
    EXPECT_EQ(c.floorwalltexture, 0);
}

// Deleting picture 0 leaves its sides with no bank picture (-1), which the check keeps: they must
// not take the picture that moved into slot 0.
TEST_F(KqWbuilderContent, DeletingTheFirstTextureLeavesItsSidesWithoutPicture)
{
    newgrid(1, 1);
    for (const char* name : {"t0", "t1"}) addpicture(name);
    kq_twbuildercell& c = cell(0, 0);
    c.ceilingtexture = 0, c.ceilingwalltexture = 1, c.floortexture = 0, c.floorwalltexture = 0;
    // A single answer: it deletes picture 0, and the next list, finding no answer left, counts as
    // cancelled.
    quill_dialogs.lists = {0};
    kq_wbuilder_bitmapdelete();
    ASSERT_EQ(ptr_twbuilder.nbbitmap, 1);
    // The three sides that showed picture 0 fall to -1, while the ceiling wall follows "t1" from
    // slot 1 to slot 0.
    EXPECT_EQ(std::vector<int>({c.ceilingtexture, c.ceilingwalltexture, c.floortexture, c.floorwalltexture}),
              std::vector<int>({-1, 0, -1, -1}));
}

// The list dialog deletes what is chosen until cancelled, then the invariants are restored.
TEST_F(KqWbuilderContent, ModelDeleteDialogNeedsAnEnabledWorld)
{
    newgrid(1, 1);
    addmodel("m0");
    addmodel("m1");
    ptr_twbuilder.flags = 0;
    kq_wbuilder_modeldelete();
    EXPECT_EQ(ptr_twbuilder.nbmodel, 2);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"World builder must be in edition mode!"});
    ptr_twbuilder.flags = KQ_WBUILDER_ENABLED;
    // Drops the refusal asked above, so that the last check sees the list entries alone.
    quill_dialogs = {};
    quill_dialogs.lists = {0};
    kq_wbuilder_modeldelete();
    ASSERT_EQ(ptr_twbuilder.nbmodel, 1);
    EXPECT_STREQ(kq_scn3d_getname(ptr_twbuilder.model[0]), "m1");
    // The first list offers both models. After the deletion it is offered again with "m1" alone,
    // and is then cancelled for want of an answer.
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>{"m0", "m1", "m1"}));
}

// Reloading from "" looks for each name with its extension in the current directory.
TEST_F(KqWbuilderContent, BankReloadFromTheCurrentDirectory)
{
    newgrid(1, 1);
    addmodel("crate");
    addmodel("barrel");
    // Two objects tell the reloaded model from the one it replaces. The scene's own name, "other",
    // must not reach the bank, where the slot keeps the name "crate".
    kq_tscn3d* replacement = quadscene("other", {{"a", 0, 0, 0}, {"b", 1, 0, 0}});
    kq_filememory_directcreate("crate.scn");
    kq_scn3d_save(replacement, "crate.scn");
    kq_scn3d_free(replacement);
    // The console rows are what is checked; the inner capture keeps ordinary printing out of the
    // test's output.
    const auto rows = consolerows([] { kq_printed([] { kq_wbuilder_importmodel(""); }); });
    kq_filememory_uninstall("crate.scn");
    EXPECT_EQ(kq_scn3d_getnbobj3d(ptr_twbuilder.model[0]), 2);
    EXPECT_STREQ(kq_scn3d_getname(ptr_twbuilder.model[0]), "crate");
    // "barrel.scn" was never made, so that model stays as it was, with its single object.
    EXPECT_EQ(kq_scn3d_getnbobj3d(ptr_twbuilder.model[1]), 1);
    std::vector<std::string> lines;
    for (const auto& row : rows) lines.push_back(row.first);
    EXPECT_EQ(lines, (std::vector<std::string>{"Replaced model: crate.scn", "Warning, file not found: barrel.scn"}));
}

TEST_F(KqWbuilderContent, LightExportNamesLightsInOrder)
{
    newgrid(2, 2, 100);
    ptr_twbuilder.posx = 1000;
    kq_tlight* lamp = addlight("lamp", 1, 2, 3);
    lamp->flags = KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_SHADOW;
    lamp->radius = 77;
    lamp->colorr = 9;
    // Objects whose names begin with "light", in either case, become lights; "body" does not. The
    // number added to a name is the light's place in the level, and the builder's own lights go
    // first: lamp_0, light_a_1, Light_b_2.
    addmodel("lamps", {{"light_a", 10, 20, 30}, {"body", 0, 0, 0}, {"Light_b", 0, 0, 0}});
    kq_twbuildercell& c = cell(1, 1);
    c.modelindex[0] = 0;
    c.floorlevel = 8;
    c.offsetx[0] = 5;
    kq_printed([this] { kq_wbuilder_lightexport(level); });
    ASSERT_EQ(kq_base_getnblight(level), 3);
    const kq_tlight* first = kq_base_getindexedlight(level, 0);
    const kq_tlight* second = kq_base_getindexedlight(level, 1);
    EXPECT_STREQ(first->name, "lamp_0");
    EXPECT_STREQ(second->name, "light_a_1");
    EXPECT_STREQ(kq_base_getindexedlight(level, 2)->name, "Light_b_2");
    EXPECT_EQ(first->flags, KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_SHADOW);
    EXPECT_EQ(first->radius, 77.0f);
    EXPECT_EQ(first->colorr, 9);
    EXPECT_EQ(first->posz, 3.0f);
    EXPECT_EQ(second->flags, static_cast<uint32_t>(KQ_LIGHT_FLAG_ACTOR));
    // Pivot (10, 20, 30) unturned, cell (1, 1) of size 100, floor level 8, offset x 5.
    EXPECT_FLOAT_EQ(second->firstposx, 10 + 100 + 1000 + 5);
    // Height runs towards negative y: 8 floor levels make one cell size, so the light rises by 100
    // from its pivot at 20.
    EXPECT_FLOAT_EQ(second->firstposy, 20 - 100);
    // The row of the cell goes into z: row 1 adds one cell size, 100, to the pivot's 30.
    EXPECT_FLOAT_EQ(second->posz, 30 + 100);
    EXPECT_EQ(second->colorr, 255);
}

} // namespace
