// The project file: its layout, what reads back, the older layouts, damaged files, and the desktop's
// interactive load and save (the save question, levels, ".bak" copies, writes that fail).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed_basic.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/editor/kq_baseed_project_fixture.h"

namespace {

// Fills the open project held in the global ptr_tbaseed, saves it and loads it back, so that a
// test can compare what went in with what came out. The helpers split that path in two: module()
// and setheader() store the parts, saved() turns the project into bytes, reload() puts a project
// read from bytes in its place, and header(), modulenames() and graphnames() read the result. As
// the state is global, whatever a test set before reload() is gone after it, along with pointers
// into it.
class KqBaseedProject : public KqBaseedProjectTest {
protected:
    // Module n of the project: its name and text, then every stored field.
    int module(const char* name, const char* level, int flags, int x, const std::string& object)
    {
        // The index returned by addbasic addresses the module in ptr_tbaseed.basic. Loading may
        // put the modules in another order, so the index holds only until the next reload().
        const int n = addbasic(name, std::string("' ") + name + "\n");
        kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
        kq_str_copy(basic.level, level);
        kq_str_copy(basic.gexname, (std::string(name) + ".gex").c_str());
        kq_str_copy(basic.location, (std::string("src/") + name).c_str());
        basic.flags = static_cast<uint32_t>(flags);
        basic.cursorx = x;
        // Row and column differ in sign: x = 7 stores 7 and -7. A reader or writer that swapped
        // the two would be noticed.
        basic.cursory = -x;
        setobject(n, object);
        return n;
    }

    static void setheader(const std::string& bytes)
    {
        // Expects that the open project has no header yet, since the pointer is replaced without
        // freeing what it held. The bytes are copied, so the caller's string may go.
        ptr_tbaseed.precompiledheader = kq_mem_allocdebug(static_cast<uint32_t>(bytes.size()), __FILE__, __LINE__);
        std::memcpy(ptr_tbaseed.precompiledheader, bytes.data(), bytes.size());
        ptr_tbaseed.precompiledheadersize = static_cast<uint32_t>(bytes.size());
    }

    static std::string header()
    {
        // A size of zero counts as no header, whatever the pointer holds. Otherwise the size
        // decides the length, so zero bytes inside the header are kept.
        if (ptr_tbaseed.precompiledheadersize == 0) return "";
        return std::string(static_cast<const char*>(ptr_tbaseed.precompiledheader), ptr_tbaseed.precompiledheadersize);
    }

    static std::string saved(const char* name = "game.prj")
    {
        // The project stays open after the save, so a test can go on changing it, or save it again
        // and compare the bytes.
        kq_baseed_saveproject(name);
        return project_file(name);
    }

    // The file's project in place of the open one, which is freed without a question.
    static void reload(const std::string& bytes)
    {
        // Closing first leaves the loader nothing to ask about, so tests that queue no answers can
        // call this freely. The bytes were read by saved() beforehand and do not depend on the
        // project being freed.
        kq_baseed_freeproject();
        writefile("load.prj", bytes);
        kq_baseed_loadproject(nullptr, "load.prj");
    }

    static std::vector<std::string> modulenames()
    {
        std::vector<std::string> names;
        for (int n = 0; n < kq_baseed_getnbbasic(); ++n) names.emplace_back(kq_baseed_basicname(ptr_tbaseed.basic[n]));
        return names;
    }

    static std::vector<std::string> graphnames()
    {
        std::vector<std::string> names;
        for (int n = 0; n < kq_baseed_getnbgrapheditor(); ++n)
            names.emplace_back(kq_grapheditor_getname(kq_baseed_getindexedgrapheditor(n)));
        return names;
    }
};

TEST_F(KqBaseedProject, ThreeModulesFieldsAndGraphsReadBackWithTheListsInNameOrder)
{
    // The modules go in as Zeta, alpha, Mid and must come back as alpha, Mid, Zeta. A comparison
    // that respected case would give Mid, Zeta, alpha instead, so the names also tell which kind
    // of sort is in use.
    ptr_tbaseed.projectfield = newfield({{"kestrunedir", "../.."}, {"level0", "a.bse"}});
    // The length 9 is given because of the zero byte after "pch": without it the string would end
    // at three characters and the test would lose the part that matters.
    setheader(std::string("pch\0bytes", 9));
    module("Zeta", "level02", 5, 10, "ZZ");
    module("alpha", "", 0, 20, std::string("A\0A", 3));
    module("Mid", "level01", 2, 30, "MMMM");
    addfield({{"baseed_field", "zombie"}, {"life", "3"}});
    addfield({{"baseed_field", "Archer"}});
    addfield({{"speed", "9"}});
    addgraph("roads");
    addgraph("Alleys");

    reload(saved());

    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), (std::vector<std::string>{"kestrunedir=../..", "level0=a.bse"}));
    EXPECT_EQ(header(), std::string("pch\0bytes", 9));
    ASSERT_EQ(modulenames(), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    // Listed in the order after loading, not the order of adding: entry 0 is alpha with flags 0
    // and cursor 20, -20, though it was added second.
    const struct {
        const char* level;
        int flags, x;
        std::string object;
    } expected[] = {{"", 0, 20, std::string("A\0A", 3)}, {"level01", 2, 30, "MMMM"}, {"level02", 5, 10, "ZZ"}};
    for (int n = 0; n < 3; ++n) {
        const kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
        // The remaining expected values are built from the module's own name, so fields that moved
        // to a neighbouring module during the sort would not match.
        const std::string name = modulenames()[n];
        EXPECT_STREQ(basic.level, expected[n].level);
        EXPECT_EQ(basic.gexname, name + ".gex");
        EXPECT_EQ(basic.location, "src/" + name);
        EXPECT_EQ(basic.flags, static_cast<uint32_t>(expected[n].flags));
        EXPECT_EQ(basic.cursorx, expected[n].x);
        EXPECT_EQ(basic.cursory, -expected[n].x);
        EXPECT_EQ(text(n), "' " + name + "\n");
        EXPECT_EQ(object(n), expected[n].object);
    }
    EXPECT_EQ(fieldnames(), (std::vector<std::string>{"Archer", "<none>", "zombie"})) << "a nameless field sorts as \"No name\"";
    EXPECT_EQ(graphnames(), (std::vector<std::string>{"Alleys", "roads"}));

    // Taken after a load, when the lists already stand in name order. The first save was made from
    // lists filled in another order, so this one is the base for the byte comparison.
    const std::string once = saved();
    reload(once);
    EXPECT_EQ(saved(), once) << "save, load, save";
}

// The writer's layout, byte for byte, on a project of one of each part.
TEST_F(KqBaseedProject, TheFileHoldsOnePrjtChunkInTheStoredLayout)
{
    // The compression option is global to the engine, so the old value is put back at the end for
    // the tests that follow.
    const int pack = kq_sys_getpack();
    kq_sys_setpack(0);
    ptr_tbaseed.projectfield = newfield({{"texturedir", "tex/"}});
    setheader("HDR");
    const int n = module("main", "lv", 5, 7, "OBJ");
    kq_tfield* field = addfield({{"baseed_field", "door"}});
    addgraph("roads");
    // Module chunks are written under the compression option 2.
    kq_sys_setpack(2);
    // The text chunk comes from the text editor's own writer, so its inside is not checked here,
    // just its place in the module. It has to be made while the option is 2, or its bytes could
    // differ from those the project save writes.
    const std::string text = project_written([n](int h) { kq_winbox_texteditorsavechunck(ptr_tbaseed.basic[n].text, h); });
    // Back to 0 before the other chunks are built and before saved() runs: the "PACK" chunk
    // expected below holds 0, and the last check wants 0 again after the save.
    kq_sys_setpack(0);
    // One module record in order: level, gex name, location, flags, cursor, text, compiled
    // program. Names are packed and numbers are 32-bit values. The program is its byte count
    // followed by the bytes, here 3 and "OBJ". The record has no chunk of its own around it.
    const std::string module = project_chunk("LEVL", project_packed("lv")) + project_chunk("GEXN", project_packed("main.gex")) +
                               project_chunk("LOCA", project_packed("src/main")) + project_chunk("FLAG", project_i32(5)) +
                               project_chunk("POSI", project_i32(7) + project_i32(-7)) + text +
                               project_chunk("GEXB", project_i32(3) + "OBJ");
    // The parts are nested in one outer chunk, in this order. Each of the three lists starts with
    // its count, here 1, and its records follow inside the same chunk. The header has the same
    // form as the compiled program: a byte count, then the bytes.
    const std::string expected = project_chunk(
        "PRJT",
        project_chunk("VERS", project_i32(6400)) + project_chunk("PACK", project_i32(0)) +
            project_chunk("MFLD", project_written([](int h) { kq_field_savechunck(ptr_tbaseed.projectfield, h); })) +
            project_chunk("PCHD", project_i32(3) + "HDR") + project_chunk("BASI", project_i32(1) + module) +
            project_chunk("FIEL", project_i32(1) + project_written([&](int h) { kq_field_savechunck(field, h); })) +
            project_chunk("GRPH", project_i32(1) + project_written([](int h) {
                              kq_grapheditor_savechunck(kq_baseed_getindexedgrapheditor(0), h);
                          })));
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(kq_sys_getpack(), 0) << "the option is restored after the modules";
    kq_sys_setpack(pack);
}

// The module list is written even when it is empty, as a chunk that holds nothing but the count.
TEST_F(KqBaseedProject, AProjectWithoutModulesWritesTheCountZeroAndReadsNone)
{
    // A field without keys still makes an open project. After the load, the non-null field is what
    // tells an empty project from one that failed to load.
    ptr_tbaseed.projectfield = newfield({});
    const std::string bytes = saved();
    EXPECT_NE(bytes.find(project_chunk("BASI", project_i32(0))), std::string::npos);
    reload(bytes);
    EXPECT_EQ(kq_baseed_getnbbasic(), 0);
    EXPECT_NE(ptr_tbaseed.projectfield, nullptr);
}

// ---- Older layouts ----------------------------------------------------------------------------------

struct OldModule {
    // Written three times, as level, gex name and location, and also given to the text as its
    // name.
    const char* level;
    // Also written as the cursor column, so a test can check the position without a further
    // expected value.
    int flags;
    // False leaves the text chunk out of the module's record.
    bool text;
};

// A project as older engines wrote it: version 0 writes no "VERS"; names raw below 6227.
std::string oldproject(int version, const char* listtag, const std::vector<OldModule>& modules)
{
    std::string list = project_i32(static_cast<int32_t>(modules.size()));
    for (const OldModule& m : modules) {
        // Version 6227 is the first with packed names: 6226 and 0 take the raw branch, 6227 and
        // 6400 the packed one.
        for (const char* tag : {"LEVL", "GEXN", "LOCA"})
            list += project_chunk(tag, version >= 6227 ? project_packed(m.level) : project_raw(m.level));
        list += project_chunk("FLAG", project_i32(m.flags)) + project_chunk("POSI", project_i32(m.flags) + project_i32(1));
        if (m.text) {
            // A document made just for its chunk and freed at once, so no project has to be open
            // while the old file is built.
            kq_twbtexteditor* doc = kq_winbox_texteditornew();
            kq_winbox_texteditorsetname(doc, m.level);
            list += project_written([doc](int h) { kq_winbox_texteditorsavechunck(doc, h); });
            kq_winbox_texteditorfree(doc);
        }
        // The compiled program is present but empty: a count of 0 with no bytes after it.
        list += project_chunk("GEXB", project_i32(0));
    }
    // For version 0 the chunk is left out, not written as 0, so the loader has to manage without a
    // version.
    return project_chunk("PRJT", (version != 0 ? project_chunk("VERS", project_i32(version)) : "") +
                                     project_chunk(listtag, list));
}

// Each layout is read once as it stands and once more after being saved in the present layout, and
// both readings must give the same modules.
TEST_F(KqBaseedProject, OlderLayoutsReadTheirModules)
{
    // Pairs with version 6226 below, the last one with raw names. The name must come back with its
    // 511 characters uncut, also after being written again as a packed name.
    const std::string longest(511, 'n');
    // In the last case neither module has a text chunk, and the second then reads the level and
    // flags of the first. The expected values are therefore "one" twice and 1 twice, while "two"
    // and 2 do not appear. A change to how the loader steps from module to module shows up here.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> levels;
        std::vector<int> flags;
    } cases[] = {
        {"no VERS: raw names", oldproject(0, "BASI", {{"one", 1, true}, {"two", 2, true}}), {"one", "two"}, {1, 2}},
        {"6227: packed names", oldproject(6227, "BASI", {{"one", 1, true}, {"two", 2, true}}), {"one", "two"}, {1, 2}},
        {"SCPT for BASI", oldproject(6400, "SCPT", {{"one", 1, true}}), {"one"}, {1}},
        {"raw name of 511", oldproject(6226, "BASI", {{longest.c_str(), 1, true}}), {longest}, {1}},
        {"no ETXT: the next module reads the same chunks", oldproject(6400, "BASI", {{"one", 1, false}, {"two", 2, false}}),
         {"one", "one"}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reload(c.bytes);
        for (const char* pass : {"read", "written again and read"}) {
            SCOPED_TRACE(pass);
            std::vector<std::string> levels;
            std::vector<int> flags;
            for (int n = 0; n < kq_baseed_getnbbasic(); ++n) {
                levels.emplace_back(ptr_tbaseed.basic[n].level);
                flags.push_back(static_cast<int>(ptr_tbaseed.basic[n].flags));
                // Holds because oldproject() writes the flags value as the column too.
                EXPECT_EQ(ptr_tbaseed.basic[n].cursorx, static_cast<int>(ptr_tbaseed.basic[n].flags));
            }
            EXPECT_EQ(levels, c.levels);
            EXPECT_EQ(flags, c.flags);
            // Turns the old file into one of the present layout for the second pass. The reload at
            // the end of that pass is not compared further.
            reload(saved());
        }
    }
}

// ---- Damaged files ----------------------------------------------------------------------------------

TEST_F(KqBaseedProject, AFileCutAnywhereLoadsWhatItHoldsAndTheListsHoldNoNull)
{
    ptr_tbaseed.projectfield = newfield({{"a", "1"}});
    // Long enough to give many cuts inside the header, where a partly read one could be left
    // behind.
    setheader(std::string(300, 'h'));
    module("one", "l", 1, 1, "O");
    module("two", "l", 2, 2, "T");
    addfield({{"baseed_field", "f"}});
    addfield({{"baseed_field", "g"}});
    addgraph("r");
    addgraph("s");
    const std::string bytes = saved();
    // Goes through each proper prefix, from one byte up to all but the last. A cut may fall inside
    // a tag, a size, a count or the data, and a list may have announced more entries than the file
    // still holds.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        reload(bytes.substr(0, cut));
        // Counts may be lower than two, but an entry that is counted must exist, since code
        // walking the list by index uses what it gets. The cut is printed to show which prefix
        // failed.
        for (int n = 0; n < kq_baseed_getnbfield(); ++n) ASSERT_NE(kq_baseed_getindexedfield(n), nullptr) << cut;
        for (int n = 0; n < kq_baseed_getnbgrapheditor(); ++n) ASSERT_NE(kq_baseed_getindexedgrapheditor(n), nullptr) << cut;
        ASSERT_LE(kq_baseed_getnbbasic(), 2) << cut;
        // The header is whole or absent, never a shorter piece: for each cut it is either size 0
        // or the 300 bytes.
        ASSERT_TRUE(ptr_tbaseed.precompiledheadersize == 0 || header() == std::string(300, 'h')) << cut;
    }
}

// A project of one module, field and graph, with parts of its layout replaced.
struct Damage {
    // Counts as written in the file. One record follows each of them whatever the number says, so
    // a value other than 1 makes the count disagree with the data.
    int basicount = 1, fieldcount = 1, graphcount = 1;
    // The value of the "PACK" chunk, the method the header is stored with.
    int method = 0;
    // The whole content of the header chunk, size included, so a case can damage the size or make
    // the chunk too short to hold one.
    std::string header = project_i32(3) + "HDR";
    // The size claimed for the compiled program. Its data stays "OBJ", so 3 is right and 4 claims
    // one byte more than the chunk has.
    int objectsize = 3;
    // The tag around the whole project; with another one the loader finds no project at all.
    const char* outer = "PRJT";
};

// The defaults of Damage give a sound file, and a case names just the part it changes. Text, field
// and graph are made by the engine's own writers from temporary objects, each freed once its bytes
// are taken.
std::string damagedproject(const Damage& d)
{
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    kq_winbox_texteditorsetname(doc, "main");
    const std::string text = project_written([doc](int h) { kq_winbox_texteditorsavechunck(doc, h); });
    kq_winbox_texteditorfree(doc);
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "baseed_field", "door", "");
    const std::string fieldbytes = project_written([field](int h) { kq_field_savechunck(field, h); });
    kq_field_free(field);
    kq_tgrapheditor* graph = kq_grapheditor_new();
    const std::string graphbytes = project_written([graph](int h) { kq_grapheditor_savechunck(graph, h); });
    kq_grapheditor_free(graph);
    // Gex name, location and cursor are left out on purpose of size; the "sound" case shows that
    // such a module still loads.
    const std::string module = project_chunk("LEVL", project_packed("lv")) + project_chunk("FLAG", project_i32(4)) + text +
                               project_chunk("GEXB", project_i32(d.objectsize) + "OBJ");
    return project_chunk(
        d.outer, project_chunk("VERS", project_i32(6400)) + project_chunk("PACK", project_i32(d.method)) +
                     project_chunk("PCHD", d.header) +
                     project_chunk("BASI", project_i32(d.basicount) + module) +
                     project_chunk("FIEL", project_i32(d.fieldcount) + fieldbytes) +
                     project_chunk("GRPH", project_i32(d.graphcount) + graphbytes));
}

// Each case damages one part and then checks all of them, so a refusal that spilled over into a
// neighbouring part would show.
TEST_F(KqBaseedProject, DamagedPartsAreRefusedWithoutTouchingTheRest)
{
    // The largest positive 32-bit number, so it passes a test for negative counts, and multiplying
    // it by the size of an entry goes beyond 32 bits.
    constexpr int huge = 0x7FFFFFFF;
    // A huge count empties its own list and leaves one console line. A count of 3 with one record
    // gives that one record and no line. Damage to the header or the compiled program drops that
    // part silently while the module stays.
    const struct {
        const char* what;
        Damage damage;
        int modules, fields, graphs;
        std::string header;
        int objectsize;
        std::vector<std::string> lines;
    } cases[] = {
        {"sound", {}, 1, 1, 1, "HDR", 3, {}},
        {"module count 2^31-1", {.basicount = huge}, 0, 1, 1, "HDR", 0, {"kq_baseed_loadproject() error: [BASI] damaged!"}},
        {"field count 2^31-1", {.fieldcount = huge}, 1, 0, 1, "HDR", 3, {"kq_baseed_loadproject() error: [FIEL] damaged!"}},
        {"graph count 2^31-1", {.graphcount = huge}, 1, 1, 0, "HDR", 3, {"kq_baseed_loadproject() error: [GRPH] damaged!"}},
        {"field count 3 of 1 chunk", {.fieldcount = 3}, 1, 1, 1, "HDR", 3, {}},
        {"header of 2^31-1 bytes", {.header = project_i32(huge) + "HDR"}, 1, 1, 1, "", 3, {}},
        {"header method 9", {.method = 9}, 1, 1, 1, "", 3, {}},
        {"header chunk below 12 bytes", {.header = "\x01\x02"}, 1, 1, 1, "", 3, {}},
        {"compiled program larger than its chunk", {.objectsize = 4}, 1, 1, 1, "HDR", 0, {}},
        {"no PRJT", {.outer = "PRJX"}, 0, 0, 0, "", 0, {"kq_baseed_loadproject() error: [PRJT] not found!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines compared at the end must come from this load alone.
        clearconsole();
        reload(damagedproject(c.damage));
        EXPECT_EQ(kq_baseed_getnbbasic(), c.modules);
        EXPECT_EQ(kq_baseed_getnbfield(), c.fields);
        EXPECT_EQ(kq_baseed_getnbgrapheditor(), c.graphs);
        EXPECT_EQ(header(), c.header);
        // With the module list refused there is no entry 0 to look at, and the object size in the
        // table is then a mere filler.
        if (c.modules > 0) {
            EXPECT_EQ(ptr_tbaseed.basic[0].objectsize, static_cast<uint32_t>(c.objectsize));
        }
        EXPECT_EQ(project_darkred(), c.lines);
    }
}

// ---- Load, close and the interactive commands -----------------------------------------------------------

TEST_F(KqBaseedProject, ALoadAsksOnceToSaveTheOpenProjectBeforeReadingAndAnswersTheBaseGiven)
{
    ptr_tbaseed.projectfield = newfield({{"new", "1"}});
    const std::string bytes = saved();
    // The two passes differ in the base handed to the loader: the project's own, which closing the
    // project frees, or another one, which it leaves alone.
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "the current base" : "another base");
        writefile("load.prj", bytes);
        kq_baseed_freeproject();
        ptr_tbaseed.projectfield = newfield({{"old", "1"}});
        ptr_tbaseed.base = kq_base_new();
        kq_tbase* given = current ? ptr_tbaseed.base : level;
        project_dialogs = {};
        std::vector<std::string> seen;
        // Runs at the moment the question is put. The old key must still be there, which proves
        // that the question comes before the file replaces the project.
        project_dialogs.asked = [&seen] { seen = keysof(ptr_tbaseed.projectfield); };
        // Answers "Cancel", which declines the save but does not stop the load: the new key is in
        // place afterwards.
        basic_dialogs.requests = {-1};
        // The project's own base is freed by the close, so null comes back instead of a pointer to
        // freed memory. Another base is returned as it was given.
        EXPECT_EQ(kq_baseed_loadproject(given, "load.prj"), current ? nullptr : level);
        EXPECT_EQ(project_dialogs.questions, std::vector<std::string>{"Do you want to save your project and level?"});
        EXPECT_EQ(seen, std::vector<std::string>{"old=1"}) << "asked before the file is read";
        EXPECT_EQ(keysof(ptr_tbaseed.projectfield), std::vector<std::string>{"new=1"});
        EXPECT_EQ(ptr_tbaseed.base, nullptr) << "the close freed the current base";
    }
}

TEST_F(KqBaseedProject, TheInteractiveLoadOffersTheLevelsUpToTheFirstNumberMissing)
{
    savelevel("a.bse", {"knight"});
    // There is no "level1", so the search ends after "level0" and "c.bse" is not offered.
    ptr_tbaseed.projectfield = newfield({{"level0", "a.bse"}, {"level2", "c.bse"}});
    saved("game.prj");
    kq_baseed_freeproject();
    // One path for each of the two loads below. No choice is queued for the first, so its level
    // list counts as cancelled.
    basic_dialogs.paths = {"game.prj", "game.prj"};
    EXPECT_EQ(kq_baseed_loadprojectfile(nullptr), nullptr) << "the list cancelled";
    EXPECT_EQ(basic_dialogs.entries, std::vector<std::string>{"a.bse"});
    // Cancelling the level list still leaves the project open, with its file name set.
    EXPECT_STREQ(ptr_tbaseed.projectfilename, "game.prj");
    EXPECT_NE(ptr_tbaseed.projectfield, nullptr);

    // Picks entry 0, "a.bse". The -1 declines to save the project that the first load left open.
    basic_dialogs.choices = {0};
    basic_dialogs.requests = {-1};
    kq_tbase* base = kq_baseed_loadprojectfile(nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, ptr_tbaseed.base);
    EXPECT_EQ(modelnames(base), std::vector<std::string>{"knight"});
    EXPECT_STREQ(ptr_tbaseed.basefilename, "a.bse");
}

// Every Save of the desktop that backs a file up before it replaces it (the project file, the
// project's level, a level, a scene, a world) asks first when the backup could not be made (here
// a folder has the backup's name): "Cancel" keeps the file as it was, "Ok" replaces it.
TEST_F(KqBaseedProject, ASaveWhoseBackupFailedAsksBeforeReplacingTheFile)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_createbox(scene, "box", 0, 2, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 4.0f);
    kq_tscn3d* sectors = kq_scn3d_new();
    kq_scn3d_createbox(sectors, "sector_a", 0, 2, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 4.0f);
    kq_tworld3d* world = kq_world3d_build("w", sectors);
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"game.prj", [] { kq_baseed_saveprojectfile(); }},
        {"p.bse",
         [this] {
             // Saving the project also saves its level. The project goes to another file, whose
             // backup is not blocked, so the one question seen is about the level.
             kq_str_copy(ptr_tbaseed.projectfilename, "other.prj");
             // The fixture's level is lent to the project for this save and taken back after it,
             // because closing the project frees its base and the next entry still saves this
             // level.
             ptr_tbaseed.base = level;
             kq_baseed_saveprojectfile();
             ptr_tbaseed.base = nullptr;
         }},
        {"a.bse", [this] { kq_baseed_savebase(level); }},
        {"s.scn", [scene] { kq_baseed_savescn3d(scene); }},
        {"w.wld", [world] { kq_baseed_saveworld3d(world); }},
    };
    const std::string question = "No backup made, do you want to save anyway?";
    home.write("other.prj", "old bytes");
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        // Each save reads its own one of these names, so setting all four lets the loop treat the
        // entries alike.
        for (char* file : {ptr_tbaseed.projectfilename, ptr_tbaseed.basefilename, ptr_tbaseed.scn3dfilename,
                           ptr_tbaseed.world3dfilename})
            kq_str_copy(file, name);
        home.write(name, "old bytes");
        // A folder under the backup's name stands in the way of the backup, while the file itself
        // can still be written.
        std::filesystem::create_directory(home.path() + "/" + name + ".bak");
        // "Cancel" has to come first: once "Ok" has replaced the file, the old bytes are gone and
        // nothing could show that a cancel keeps them.
        for (int answer : {-1, 0}) {
            project_dialogs.questions.clear();
            basic_dialogs.requests = {answer};
            save();
            EXPECT_EQ(project_dialogs.questions, std::vector<std::string>{question});
            EXPECT_EQ(home.read(name) == "old bytes", answer == -1) << answer;
        }
    }
    kq_world3d_free(world);
    kq_scn3d_free(scene);
}

TEST_F(KqBaseedProject, SavingTwiceKeepsThePreviousFileAsBak)
{
    ptr_tbaseed.projectfield = newfield({{"version", "1"}});
    // One path is enough: the first save has no file name and asks for one, the second reuses it.
    basic_dialogs.paths = {"game.prj"};
    kq_baseed_saveprojectfile();
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Save project"}) << "no file yet: saved as";
    const std::string first = project_file("game.prj");
    ASSERT_NE(first, "<none>");
    // Changes the content between the saves, so that the backup and the new file can be told
    // apart.
    kq_field_setnamedkeyvalue(ptr_tbaseed.projectfield, "version", "2");
    kq_baseed_saveprojectfile();
    EXPECT_EQ(project_file("game.prj.bak"), first);
    reload(project_file("game.prj"));
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), std::vector<std::string>{"version=2"});
}

// The fault fails the backup first (its question answered "Ok": save anyway), then the save.
TEST_F(KqBaseedProject, AFailedSaveAsksToRetryAndCancelKeepsTheOldFile)
{
    ptr_tbaseed.projectfield = newfield({{"version", "1"}});
    kq_str_copy(ptr_tbaseed.projectfilename, "game.prj");
    const std::string old = saved("game.prj");
    // Makes the bytes to be saved differ from those on disc; otherwise an unwanted replacement
    // would look like a kept file.
    kq_field_setnamedkeyvalue(ptr_tbaseed.projectfield, "version", "2");
    const char* const nobackup = "No backup made, do you want to save anyway?";
    const char* const question = "Project is read only, do you want to retry?";
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "disc full" : "rename refused");
        project_dialogs = {};
        // In turn: save without a backup, retry once, give up. The retry fails as well, so the
        // same question appears twice.
        basic_dialogs.requests = {0, 0, -1};
        clearconsole();
        // A budget of 0 makes the writes fail, and -1 takes the limit away again. The refused
        // rename fails at another step, yet the old file must survive in both cases.
        if (full)
            host->budget = 0;
        else
            host->refuserename = true;
        kq_baseed_saveprojectfile();
        host->budget = -1;
        host->refuserename = false;
        EXPECT_EQ(project_dialogs.questions, (std::vector<std::string>{nobackup, question, question}));
        EXPECT_EQ(project_file("game.prj"), old);
        const std::vector<std::string> red = project_darkred();
        ASSERT_FALSE(red.empty());
        // Other failures may be reported before it, so just the last line is compared.
        EXPECT_EQ(red.back(), "kq_baseed_saveproject() error: game.prj not saved!");
    }

    project_dialogs = {};
    host->budget = 0;
    // The disc has room again as soon as the retry question is put, after the first attempt has
    // failed. No answers are queued here, and the questions are then taken as answered "Ok".
    project_dialogs.asked = [this, question] {
        if (project_dialogs.questions.back() == question) host->budget = -1;
    };
    kq_baseed_saveprojectfile();
    EXPECT_EQ(project_dialogs.questions, (std::vector<std::string>{nobackup, question}))
        << "Ok retried and the write went through";
    reload(project_file("game.prj"));
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), std::vector<std::string>{"version=2"});
}

} // namespace
