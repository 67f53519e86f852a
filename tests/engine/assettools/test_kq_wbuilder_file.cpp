// The world builder's state and ".wbr" file: new grids, round trips, old layouts, short banks,
// the editor's save after load, the invariants, and damaged files.
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/engine/assettools/kq_wbuilder_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Writes the low byte first, whatever the host's own order. The value is made unsigned before the
// shift, so negative counts and sides also give their plain bit pattern: 258 gives 02 01 00 00,
// and -2 gives FE FF FF FF.
std::string le32(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// Joins the values with nothing between them, four bytes for each, as the payload of a chunk.
std::string ints(std::initializer_list<int32_t> values)
{
    std::string bytes;
    for (int32_t value : values) bytes += le32(value);
    return bytes;
}

// The stored size counts the tag and the size field as well as the payload: one int makes a chunk
// of size 12. Four characters are read from the tag, so it must have at least four. Chunks nest by
// passing one as the payload of another.
std::string chunk(const char* tag, const std::string& payload)
{
    return std::string(tag, 4) + le32(static_cast<int32_t>(payload.size() + 8)) + payload;
}

// The sides go in unchecked, so that the damaged files below can hold negative or huge ones.
std::string grid(int32_t sizex, int32_t sizey) { return chunk("GRID", ints({sizex, sizey, 0x43800000})); }

using KqWbuilderFile = KqWbuilderTest;

TEST_F(KqWbuilderFile, NewGridOfOneCellComesBackWhole)
{
    newgrid(1, 1);
    ASSERT_EQ(kq_wbuilder_getnbcell(), 1);
    const std::string bytes = savedbytes();
    // Frees the builder first, so that what is checked afterwards can come from the loaded bytes
    // alone.
    kq_wbuilder_free();
    loadbytes(bytes);
    ASSERT_EQ(kq_wbuilder_getnbcell(), 1);
    EXPECT_EQ(ptr_twbuilder.flags, 1);
    EXPECT_EQ(ptr_twbuilder.cellsize, 256.0f);
    EXPECT_EQ(cell(0, 0).collisionid, 1);
    // -1 marks a model slot as empty; 0 would name the first model of the bank.
    for (int slot : cell(0, 0).modelindex) EXPECT_EQ(slot, -1);
    EXPECT_EQ(kq_xarray_getnbcell(ptr_twbuilder.instance), 0);
}

TEST_F(KqWbuilderFile, NewRefusesAGridPastTwoGigabytes)
{
    // 65536 * 65536 is 2^32, which a 32-bit product would wrap to 0. The refused grid must leave
    // the builder empty: no cells, no flag and a count of zero.
    newgrid(65536, 65536);
    EXPECT_EQ(ptr_twbuilder.cells, nullptr);
    EXPECT_EQ(ptr_twbuilder.flags, 0);
    EXPECT_EQ(kq_wbuilder_getnbcell(), 0);
}

// Every stored field, the banks, instances and lights: saving what was loaded gives the same bytes.
TEST_F(KqWbuilderFile, SaveLoadSaveGivesTheSameBytes)
{
    newgrid(3, 2, 128);
    ptr_twbuilder.posx = -5, ptr_twbuilder.posy = 7, ptr_twbuilder.posz = 9;
    // The last cell of a grid with unequal sides, so that exchanging columns and rows would put
    // these values elsewhere.
    kq_twbuildercell& c = cell(2, 1);
    c.flags = 67, c.ceilinglevel = 11, c.floorlevel = 3, c.floortexture = 1, c.ceilingwalltexture = 1;
    c.sector = 4, c.portal = 2, c.portalsize = 9, c.collisionid = 5;
    // Slot 2 is used rather than slot 0, with a different value in each field, so that a shifted
    // slot or two exchanged fields would show.
    c.modelindex[2] = 0, c.offsetx[2] = 10, c.offsety[2] = -20, c.offsetz[2] = 30, c.angley[2] = 2048;
    addpicture("brick");
    addpicture("stone");
    addmodel("crate");
    addinstance("first", 0, 1.5f, 2.5f, 3.5f)->anglez = 100;
    addinstance("second", 0);
    kq_tlight* light = addlight("lamp", 4, 5, 6);
    light->flags = KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_SHADOW;
    light->radius = 300, light->colorr = 10, light->colorg = 20, light->colorb = 30;

    const std::string first = savedbytes();
    kq_wbuilder_free();
    loadbytes(first);
    // Equal bytes show that what was written is also read. A field missing from both the save and
    // the load would still pass, so some values are checked directly below.
    EXPECT_EQ(savedbytes(), first);
    EXPECT_EQ(cell(2, 1).offsety[2], -20);
    EXPECT_EQ(cell(2, 1).portalsize, 9);
    EXPECT_EQ(ptr_twbuilder.posy, 7);
    EXPECT_EQ(instancenames(), (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(ptr_twbuilder.nblight, 1);
    EXPECT_EQ(ptr_twbuilder.light[0].posz, 6.0f);
    EXPECT_EQ(ptr_twbuilder.light[0].colorg, 20);
    EXPECT_STREQ(kq_bitmap_getname(ptr_twbuilder.bitmap[1]), "stone");
    EXPECT_STREQ(kq_scn3d_getname(ptr_twbuilder.model[0]), "crate");
}

// The instance count stored equals the entries that follow it.
TEST_F(KqWbuilderFile, InstanceCountMatchesItsEntries)
{
    newgrid(1, 1);
    addmodel("crate");
    for (const char* name : {"a", "b", "c"}) addinstance(name, 0);
    const std::string bytes = savedbytes();
    const size_t inst = bytes.find("INST");
    ASSERT_NE(inst, std::string::npos);
    int32_t count = 0;
    // The count follows the tag and the size, 8 bytes in. It is copied out because nothing aligns
    // it inside the string.
    std::memcpy(&count, bytes.data() + inst + 8, 4);
    EXPECT_EQ(count, 3);
    size_t names = 0;
    // Counts the names between the instance and light chunks alone, since other parts of the file
    // may hold names too. Starting again one byte further on keeps a name from being counted
    // twice.
    for (size_t at = bytes.find("NAME", inst); at != std::string::npos && at < bytes.find("LIGH"); at = bytes.find("NAME", at + 1))
        ++names;
    EXPECT_EQ(names, 3u);
}

// The flags as an old file stores them, and as they must read once loaded: 0x1000 | 3 becomes 64 |
// 3, while a cell without the old bit keeps its 2.
struct LegacyCase {
    int version;
    int cellflags;
    int expectedflags;
};

// Old files: 89-int cells whose flag 0x1000 becomes the walls flag 64, names in fixed fields before
// 6227 and packed from it on.
TEST_F(KqWbuilderFile, OldLayoutsLoad)
{
    // The versions lie on both sides of 6227, where the way names are stored changes, and 0 is the
    // oldest possible.
    for (const LegacyCase& c : {LegacyCase{6228, 0x1000 | 3, 64 | 3}, LegacyCase{6226, 2, 2}, LegacyCase{0, 0x1001, 65}}) {
        SCOPED_TRACE(c.version);
        KqLegacyBuilder old;
        old.version = c.version;
        old.sizex = 2;
        // The first cell's values come back below as ceiling 11, floor 7 and collision id 3. The
        // second is left at its defaults and must load with collision id 1.
        old.cells = {{c.cellflags, 11, 1, 7, 1, 3, 0}, {}};
        old.instances = {{"crate_one", 0}};
        old.lights = {"lamp"};
        kq_wbuilder_free();
        addpicture("a");
        loadbytes(legacybytes(old));
        ASSERT_EQ(kq_wbuilder_getnbcell(), 2);
        EXPECT_EQ(cell(0, 0).flags, c.expectedflags);
        EXPECT_EQ(cell(0, 0).ceilinglevel, 11);
        EXPECT_EQ(cell(0, 0).floorlevel, 7);
        EXPECT_EQ(cell(0, 0).collisionid, 3);
        EXPECT_EQ(cell(1, 0).collisionid, 1);
        // The bank is empty: the texture indexes fall back to 0, the instance of model 0 goes.
        EXPECT_EQ(cell(0, 0).floortexture, 0);
        EXPECT_EQ(cell(0, 0).modelindex[0], -1);
        EXPECT_TRUE(instancenames().empty());
        ASSERT_EQ(ptr_twbuilder.nblight, 1);
        EXPECT_STREQ(ptr_twbuilder.light[0].name, "lamp");
    }
}

TEST_F(KqWbuilderFile, OldInstanceNamesReadAsFixedFields)
{
    // The last version with names in fixed fields and the first with packed ones; the same name
    // must come out of both.
    for (int version : {6226, 6227}) {
        SCOPED_TRACE(version);
        KqLegacyBuilder old;
        old.version = version;
        old.cells = {{}};
        old.instances = {{"crate_one", 0}};
        // A model bank of one scene, added after the old sections.
        std::string bytes = legacybytes(old);
        kq_wbuilder_free();
        // Builds a world with one model just to save it and cut its model chunk out. Without a
        // bank the instance of model 0 would be dropped on loading, and its name could not be
        // checked.
        newgrid(1, 1);
        addmodel("crate");
        const std::string current = savedbytes();
        const size_t mdel = current.find("MDEL");
        // The size stored after the tag includes the 8 bytes of header, so it is exactly the
        // length to cut from the tag on.
        const std::string bank = current.substr(mdel, static_cast<size_t>(kq_le_get32(current.data() + mdel + 4)));
        bytes.insert(bytes.size(), bank);
        // The outer chunk spans the whole file, so its size, at byte 4, must grow with the bank
        // added at the end; otherwise the bank would lie outside it.
        kq_le_set32(&bytes[4], static_cast<uint32_t>(bytes.size()));
        kq_wbuilder_free();
        loadbytes(bytes);
        EXPECT_EQ(instancenames(), std::vector<std::string>{"crate_one"});
    }
}

// A picture bank of three whose file holds two pictures: the third slot stays empty and the rest
// of the builder keeps working with it.
TEST_F(KqWbuilderFile, ShortPictureBankLeavesTheLastSlotEmpty)
{
    newgrid(1, 1);
    addpicture("a");
    addpicture("b");
    ptr_twbuilder.nbbitmap = 2;
    // The third picture is added so that the count becomes 3, then freed and set to null, which
    // leaves a counted slot with nothing in it.
    addpicture("c");
    kq_bitmap_free(ptr_twbuilder.bitmap[2]);
    ptr_twbuilder.bitmap[2] = nullptr;
    cell(0, 0).floortexture = 2;
    const std::string bytes = savedbytes();
    kq_wbuilder_free();
    loadbytes(bytes);
    ASSERT_EQ(ptr_twbuilder.nbbitmap, 3);
    EXPECT_STREQ(kq_bitmap_getname(ptr_twbuilder.bitmap[0]), "a");
    EXPECT_STREQ(kq_bitmap_getname(ptr_twbuilder.bitmap[1]), "b");
    EXPECT_EQ(ptr_twbuilder.bitmap[2], nullptr);
    // Index 2 is still below the count of 3, so the side keeps it although that slot holds no
    // picture.
    EXPECT_EQ(cell(0, 0).floortexture, 2);
    EXPECT_EQ(savedbytes(), bytes);
}

// Slots a reader could not fill stay empty where they are: the entries after them keep the slots
// that cells and instances name, and a bank of empty slots only keeps its count.
TEST_F(KqWbuilderFile, EmptyBankSlotsKeepTheirPlaces)
{
    // Here the empty slots come before filled ones: picture 1 of three and model 0 of two. A
    // reader that closed the gaps would move "c" to slot 1 and "crate" to slot 0, and the cell and
    // the instance would name the wrong entries.
    newgrid(2, 1);
    addpicture("a");
    addpicture("gone");
    addpicture("c");
    kq_bitmap_free(ptr_twbuilder.bitmap[1]);
    ptr_twbuilder.bitmap[1] = nullptr;
    cell(0, 0).floortexture = 2;
    addmodel("lost");
    addmodel("crate");
    kq_scn3d_free(ptr_twbuilder.model[0]);
    ptr_twbuilder.model[0] = nullptr;
    cell(1, 0).modelindex[0] = 1;
    addinstance("i", 1);
    const std::string bytes = savedbytes();
    kq_wbuilder_free();
    // Nothing may be printed: an empty slot is a normal part of a file, not an error to report.
    EXPECT_EQ(kq_printed([&] { loadbytes(bytes); }), "");
    ASSERT_EQ(ptr_twbuilder.nbbitmap, 3);
    EXPECT_STREQ(kq_bitmap_getname(ptr_twbuilder.bitmap[0]), "a");
    EXPECT_EQ(ptr_twbuilder.bitmap[1], nullptr);
    ASSERT_NE(ptr_twbuilder.bitmap[2], nullptr);
    EXPECT_STREQ(kq_bitmap_getname(ptr_twbuilder.bitmap[2]), "c");
    ASSERT_EQ(ptr_twbuilder.nbmodel, 2);
    EXPECT_EQ(ptr_twbuilder.model[0], nullptr);
    ASSERT_NE(ptr_twbuilder.model[1], nullptr);
    EXPECT_STREQ(ptr_twbuilder.model[1]->name, "crate");
    EXPECT_EQ(cell(0, 0).floortexture, 2);
    EXPECT_EQ(cell(1, 0).modelindex[0], 1);
    EXPECT_EQ(instancenames(), std::vector<std::string>{"i"});
    // Saving must be silent as well. The comparison of the bytes runs inside the capture, so one
    // save serves both checks.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(savedbytes(), bytes); }), "");

    // Nothing but empty slots.
    kq_scn3d_free(ptr_twbuilder.model[1]);
    // Set to null once freed, so that the builder does not keep a pointer to a scene that is gone.
    ptr_twbuilder.model[1] = nullptr;
    const std::string empty = savedbytes();
    kq_wbuilder_free();
    EXPECT_EQ(kq_printed([&] { loadbytes(empty); }), "");
    EXPECT_EQ(ptr_twbuilder.nbmodel, 2);
    // Both models are missing, yet the count is still 2, so index 1 stays inside the bank and is
    // kept.
    EXPECT_EQ(cell(1, 0).modelindex[0], 1);
}

TEST_F(KqWbuilderFile, SaveAfterLoadBacksUpTheLoadedFile)
{
    newgrid(1, 1);
    const std::string before = savedbytes();
    kq_filememory_directinstall("w.wbr", before.data(), static_cast<int>(before.size()));
    // The backup needs a memory file of its own to be written to; the next test leaves it out to
    // make the backup fail.
    kq_filememory_directcreate("w.wbr.bak");
    quill_dialogs.paths = {"w.wbr"};
    kq_wbuilder_editorload();
    // Loading keeps the chosen path, so the save below asks nothing: "wbr" is asked once in the
    // whole test.
    EXPECT_STREQ(ptr_twbuilder.filename, "w.wbr");
    cell(0, 0).floorlevel = 9;
    kq_wbuilder_editorsave();
    EXPECT_EQ(kq_memoryfilebytes("w.wbr.bak"), before);
    // Reads the file into an emptied builder, so that the 9 comes from the file and not from the
    // cell changed above.
    kq_wbuilder_free();
    kq_wbuilder_load("w.wbr");
    EXPECT_EQ(cell(0, 0).floorlevel, 9);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"wbr"});
    kq_filememory_uninstall("w.wbr");
    kq_filememory_uninstall("w.wbr.bak");
}

// A Save whose backup could not be made (the disc takes no ".bak" beside a memory file) asks
// first: "Cancel" keeps the file as it was, "Ok" replaces it.
TEST_F(KqWbuilderFile, SaveWhoseBackupFailedAsksBeforeReplacingTheFile)
{
    newgrid(1, 1);
    const std::string before = savedbytes();
    kq_filememory_directinstall("w.wbr", before.data(), static_cast<int>(before.size()));
    kq_str_copy(ptr_twbuilder.filename, "w.wbr");
    cell(0, 0).floorlevel = 9;
    // The cancel has to come first: once "Ok" has replaced the file with floor level 9, it no
    // longer equals the earlier bytes, and a cancel could not be told from a save.
    for (int answer : {-1, 0}) {
        quill_dialogs = {};
        quill_dialogs.requests = {answer};
        kq_wbuilder_editorsave();
        EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"No backup made, do you want to save anyway?"});
        // The file must equal its old bytes after the cancel and differ from them after "Ok".
        EXPECT_EQ(kq_memoryfilebytes("w.wbr") == before, answer == -1) << answer;
    }
    kq_filememory_uninstall("w.wbr");
}

TEST_F(KqWbuilderFile, SaveWithoutAFileNameAsksForOne)
{
    newgrid(1, 1);
    // Makes the memory file beforehand, so that the save has a place to write to and its bytes can
    // be read back.
    kq_filememory_directcreate("named.wbr");
    quill_dialogs.paths = {"named.wbr"};
    kq_wbuilder_editorsave();
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"wbr"});
    EXPECT_STREQ(ptr_twbuilder.filename, "named.wbr");
    EXPECT_EQ(kq_memoryfilebytes("named.wbr"), savedbytes());
    kq_filememory_uninstall("named.wbr");
}

TEST_F(KqWbuilderFile, SaveThatCannotWriteSaysSo)
{
    newgrid(1, 1);
    // The folder does not exist, so the file cannot be written. The failure must appear as one
    // console row in the error colour.
    const auto rows = consolerows([] { kq_wbuilder_save("nowhere/w.wbr"); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "kq_wbuilder_save() error: nowhere/w.wbr not saved!");
    EXPECT_EQ(rows[0].second, KQ_CHUNCKFORM_ERRORCOLOR);
}

TEST_F(KqWbuilderFile, CheckKeepsIndexesInsideTheBanks)
{
    newgrid(2, 1);
    for (const char* name : {"a", "b", "c"}) addpicture(name);
    addmodel("m0");
    addmodel("m1");
    // Indexes outside a bank are repaired in two ways: a texture falls back to picture 0, so 5
    // becomes 0 with three pictures, while a model slot is emptied, so 7 becomes -1 with two
    // models.
    cell(0, 0).floortexture = 5;
    cell(1, 0).ceilingwalltexture = 2;
    cell(0, 0).modelindex[1] = 7;
    cell(1, 0).modelindex[3] = 1;
    addinstance("kept", 1);
    // With two models, index 2 is the first one past the end. Instances outside the bank, above or
    // below it, are removed rather than repaired.
    addinstance("gone", 2);
    addinstance("also gone", -3);
    kq_wbuilder_check();
    EXPECT_EQ(cell(0, 0).floortexture, 0);
    EXPECT_EQ(cell(1, 0).ceilingwalltexture, 2);
    EXPECT_EQ(cell(0, 0).modelindex[1], -1);
    EXPECT_EQ(cell(1, 0).modelindex[3], 1);
    EXPECT_EQ(instancenames(), std::vector<std::string>{"kept"});
}

TEST_F(KqWbuilderFile, MissingChunkIsReportedAndKeepsTheWorld)
{
    newgrid(2, 2);
    std::vector<std::pair<std::string, int>> rows;
    // The bytes hold a well-formed chunk with the wrong tag. The 2 by 2 world must survive, so
    // nothing held may be dropped before the right chunk has been found.
    rows = consolerows([] { loadbytes(chunk("NOPE", ints({1}))); });
    EXPECT_EQ(kq_wbuilder_getnbcell(), 4);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "kq_wbuilder_loadchunck() error: [WBUI] not found!");
    EXPECT_EQ(rows[0].second, KQ_CHUNCKFORM_ERRORCOLOR);
}

// Damaged files load cleanly: a grid whose cells are not all there, or counts past the bytes
// present, read as empty.
TEST_F(KqWbuilderFile, DamagedFilesLoadAsEmpty)
{
    // The 41 ints of one cell in the current layout, against the 89 of old files. A 2 by 1 grid
    // followed by this has one cell too few.
    const std::string cell41(41 * 4, '\0');
    // The sides are chosen for their products: 65536 * 65536 and -65536 * -65536 are both 2^32,
    // which wraps to 0 in 32 bits, and -2 * -3 gives a plausible 6 although both sides are
    // negative. The last three cases give counts that no entries follow.
    const std::string cases[] = {
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(65536, 65536)),
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(65536, 65536) + chunk("BLOC", cell41)),
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(-2, -3) + chunk("BLOC", cell41)),
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(-65536, -65536) + chunk("BLOC", cell41)),
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(2, 1) + chunk("BLOC", cell41)),
        // Sides whose products wrapped past the checks: a grid of 344 bytes for cells far past it.
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(1146316502, 89401061) + chunk("BLOC", std::string(4000, '\0'))),
        chunk("WBUI", chunk("VERS", ints({6400})) + grid(65537, 1) + chunk("BLOC", cell41)),
        chunk("WBUI", chunk("BITM", ints({INT_MAX})) + chunk("MDEL", ints({INT_MAX - 1}))),
        chunk("WBUI", chunk("INST", ints({0x7FFFFFF0})) + chunk("LIGH", ints({-5}))),
        chunk("WBUI", chunk("INST", ints({2})) + chunk("LIGH", ints({3}))),
    };
    for (const std::string& bytes : cases) {
        // Starts each case from an empty builder, so that the zeros below are not upset by what an
        // earlier case left.
        kq_wbuilder_free();
        loadbytes(bytes);
        EXPECT_EQ(kq_wbuilder_getnbcell(), 0);
        EXPECT_EQ(ptr_twbuilder.nbbitmap, 0);
        EXPECT_EQ(ptr_twbuilder.nbmodel, 0);
        EXPECT_EQ(ptr_twbuilder.nblight, 0);
        EXPECT_EQ(kq_xarray_getnbcell(ptr_twbuilder.instance), 0);
    }
}

// A whole file cut short at every byte still loads without a fault, and what it holds stays
// inside its banks.
TEST_F(KqWbuilderFile, FileCutAnywhereLoadsCleanly)
{
    newgrid(2, 1);
    addmodel("crate");
    // The cell and the instance both name model 0, so a cut that loses the model bank leaves them
    // pointing past it unless the load repairs them.
    cell(1, 0).modelindex[0] = 0;
    addinstance("i", 0);
    addlight("lamp");
    const std::string whole = savedbytes();
    // Runs from no bytes at all to one byte short of the whole file, so that cuts fall inside
    // tags, sizes and payloads alike.
    for (size_t size = 0; size < whole.size(); ++size) {
        kq_wbuilder_free();
        kq_printed([&] { loadbytes(whole.substr(0, size)); });
        const int64_t cells = kq_wbuilder_getnbcell();
        // The grid is all or nothing: both cells, or none when the cut falls before their end.
        EXPECT_TRUE(cells == 0 || cells == 2) << size;
        // An empty slot, -1, passes this check. When the bank was cut away its count is 0, so the
        // slot that named model 0 must have been emptied.
        for (int64_t i = 0; i < cells; ++i)
            for (int slot : ptr_twbuilder.cells[i].modelindex) EXPECT_LT(slot, ptr_twbuilder.nbmodel);
    }
}

} // namespace
