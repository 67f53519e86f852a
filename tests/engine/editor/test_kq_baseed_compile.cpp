// The build of a level's packed script from the project's modules: which modules are compiled,
// linked or passed over, the precompiled header, errors, the dependency rule with its cycles, and a
// built level installed and run.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/files/kq_packfile.h"
#include "engine/level/kq_base.h"
#include "tests/engine/editor/kq_baseed_basic_fixture.h"
#include "tests/engine/editor/kq_baseed_fixture.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

// Builds a level's packed script from modules set up by each test, then judges the build by what
// it leaves: console lines, module flags, module objects and the bytes held by the level. A test
// adds modules, calls build(), and compares compiled() with the modules it expects to be compiled
// and unpacked() with their objects joined in module order. The template lets the same helpers
// work on the bare editor state and on a level that is installed and run. Console checks depend on
// build() clearing the console before it compiles.
template <class Base>
class BuildFixture : public KqBasicFixture<Base> {
protected:
    // A source compiled by the script tools on their own: the bytes of its compiled program file.
    static std::string program(const std::string& source)
    {
        KqBasicFixture<Base>::writefile("program.zad", source);
        kq_filememory_directcreate("program.gex");
        kq_geltools_setflag(0);
        kq_geltools_includegel("program.zad");
        kq_geltools_compilegel("program.gex");
        // EXPECT is used because a fatal gtest assertion needs a function returning void; the
        // console text goes with the failure, as it holds the script's error.
        EXPECT_EQ(kq_geltools_getnberrorfound(), 0) << kq_consoletext();
        std::string bytes = KqBasicFixture<Base>::readfile("program.gex");
        // Both names are used again by the next call, so they are freed once the bytes are copied
        // out.
        kq_filememory_uninstall("program.zad");
        kq_filememory_uninstall("program.gex");
        return bytes;
    }

    // The modules the last build compiled, by the modules the tools included after "Compiling
    // basic..." (included modules show up after their includer; the header's temporary file is not
    // a module).
    static std::vector<std::string> compiled()
    {
        // Repeats are kept: a module compiled on its own and then included by another is listed
        // twice.
        std::vector<std::string> names;
        bool compiling = false;
        for (const std::string& line : KqBasicFixture<Base>::lines()) {
            // Each marker starts the list afresh, so with two builds on the console the later one
            // counts. Includes printed while the headers are precompiled come before the marker
            // and are skipped.
            if (line == "Compiling basic...") compiling = true, names.clear();
            const std::string prefix = "Including:\"";
            if (!compiling || line.rfind(prefix, 0) != 0) continue;
            // The 11 characters of the prefix and a 4-character tail are cut off: a line of 16
            // characters leaves a name of 16 - 11 - 4 = 1.
            const std::string name = line.substr(prefix.size(), line.size() - prefix.size() - 4);
            if (kq_baseed_getnamedbasic(name.c_str()) != nullptr) names.push_back(name);
        }
        return names;
    }

    // The level's packed script unpacked.
    static std::string unpacked(kq_tbase* base)
    {
        int32_t size = 0;
        void* data = nullptr;
        kq_base_getgez(base, &size, &data);
        // The pack loader reads by file name, so the level's bytes get a name in the file memory
        // while they are loaded.
        kq_filememory_directinstall("level.gez", data, size);
        void* bytes = nullptr;
        int length = 0;
        kq_packfile_load("level.gez", nullptr, &bytes, &length);
        kq_filememory_uninstall("level.gez");
        // The copy goes by length, as a program's bytes may hold zeros, and is made before the
        // loader's buffer is freed below.
        std::string out(static_cast<const char*>(bytes), static_cast<size_t>(length));
        kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
        return out;
    }

    void build(kq_tbase* base)
    {
        KqBasicFixture<Base>::clearconsole();
        kq_baseed_compilebasic(base);
    }
};

using KqBaseedCompile = BuildFixture<KqBaseedTest>;

// A module text that compiles, for tests where just the flags, the order or the presence of an
// object matter.
const char* const good = "label start\nend 0\n";

TEST_F(KqBaseedCompile, NoModulesStillPacksTheEmptyLinkOutput)
{
    kq_base_setname(level, "room");
    build(level);
    // (the empty lines before the headers leave no row the console keeps)
    const std::vector<std::string> printed = {"Importing autosave basic...", "Precompiling headers...",
                                              "Compiling basic...", "Operations done."};
    EXPECT_EQ(lines(), printed);
    int32_t size = 0;
    void* data = nullptr;
    kq_base_getgez(level, &size, &data);
    // Stops here if the data is too short for a header, since the next checks read straight from
    // its bytes.
    ASSERT_GE(size, KQ_PACKFILE_HEADERSIZE);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 4), "PAKF");
    EXPECT_EQ(kq_le_get32(static_cast<const char*>(data) + 32), 0u) << "an empty program";
}

TEST_F(KqBaseedCompile, EachModuleIsCompiledLinkedOrPassedOver)
{
    kq_base_setname(level, "Room");
    const std::string linkedb = program("label b\nend 0\n"), linkedc = program("label c\nend 0\n");
    constexpr uint32_t compile = KQ_BASEED_BASICCOMPILE, recompile = KQ_BASEED_BASICRECOMPILE;
    const int defs = addbasic("defs", "define VALUE,3\n", KQ_BASEED_BASICPRECOMPILEDHEADER | recompile);
    // VALUE is defined in defs alone and a has no include line, so a compiles only if the
    // precompiled header is applied.
    const int a = addbasic("a", "dim x,int\nlabel start\nx = VALUE\nend 0\n", compile);
    // The text would fail if compiled. With a gex name set, b is linked from its stored object in
    // spite of its compile flag.
    const int b = addbasic("b", "this is no script(\n", compile);
    kq_baseed_basicsetgexname(b, "b.gex");
    setobject(b, linkedb);
    const int c = addbasic("c", "neither(\n");
    setobject(c, linkedc);
    const int d = addbasic("d", good, compile | recompile);
    kq_baseed_basicsetlevel(d, "elsewhere");
    const int e = addbasic("e", good, compile);
    // Level names match without regard to case: ROOM belongs to the level named Room, so e is
    // built.
    kq_baseed_basicsetlevel(e, "ROOM");

    build(level);
    EXPECT_EQ(lines().back(), "Operations done.") << kq_consoletext();
    EXPECT_EQ(compiled(), (std::vector<std::string>{"a", "e"})) << "no object yet";
    // Objects are joined in module order. The header module and the module of another level add
    // nothing.
    EXPECT_EQ(unpacked(level), object(a) + linkedb + linkedc + object(e));
    EXPECT_GT(ptr_tbaseed.precompiledheadersize, 0u);
    EXPECT_EQ(flags(d), compile | recompile) << "another level's module waits for its own build";
    EXPECT_EQ(flags(defs) & recompile, 0u);

    // The cases run in order on the same modules, each starting from the flags and objects the
    // build before it left.
    const struct {
        int changed; // -1: none
        std::vector<std::string> compiled;
    } cases[] = {
        {-1, {}},
        {a, {"a"}},            // the stored header serves
        {defs, {"a", "e"}},    // a changed header recompiles every compiled module
        {c, {}},               // without its compile flag it is only linked
    };
    for (const auto& k : cases) {
        if (k.changed >= 0) kq_baseed_basicsetflagrecompile(k.changed);
        build(level);
        EXPECT_EQ(lines().back(), "Operations done.") << k.changed << kq_consoletext();
        EXPECT_EQ(compiled(), k.compiled) << k.changed;
        EXPECT_EQ(unpacked(level), object(a) + linkedb + linkedc + object(e)) << k.changed;
        // The OR equals the compile flag only if no recompile bit is left on any of the four, c
        // included although it was merely linked. d is left out because its flag is still waiting.
        EXPECT_EQ(flags(a) | flags(b) | flags(c) | flags(e), compile) << k.changed;
    }

    // Without a level the level-bound modules are passed over and keep their flags.
    kq_baseed_recompileallbasic(nullptr);
    EXPECT_EQ(compiled(), std::vector<std::string>{"a"});
    // The AND needs the bit on both. The loop left it clear on e, so the full recompile has set it
    // again before passing e over.
    EXPECT_EQ(flags(d) & flags(e) & recompile, recompile);
}

TEST_F(KqBaseedCompile, AnErrorStopsTheLoopAndKeepsTheLevelsScript)
{
    constexpr uint32_t changed = KQ_BASEED_BASICCOMPILE | KQ_BASEED_BASICRECOMPILE;
    const int a = addbasic("a", good, changed);
    const int b = addbasic("b", "this is no script(\n", changed);
    const int c = addbasic("c", good, changed);
    // Stands for the script of an earlier build. Its bytes stay unset, as just the pointer and the
    // size are compared afterwards.
    void* old = kq_mem_allocdebug(3, __FILE__, __LINE__);
    kq_base_setgez(level, 3, old);

    build(level);
    EXPECT_EQ(lines().back(), "Errors found.");
    EXPECT_EQ(compiled(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(flags(a), uint32_t{KQ_BASEED_BASICCOMPILE});
    EXPECT_FALSE(object(a).empty());
    // The AND holds both bits only if neither module lost one: b failed, and c was not reached.
    EXPECT_EQ(flags(b) & flags(c), changed);
    EXPECT_EQ(ptr_tbaseed.basic[c].object, nullptr);
    int32_t size = 0;
    void* data = nullptr;
    kq_base_getgez(level, &size, &data);
    // The same pointer shows that the failed build did not even swap the script for an equal copy.
    EXPECT_EQ(data, old);
    EXPECT_EQ(size, 3);
}

TEST_F(KqBaseedCompile, AnObjectThatIsNoProgramIsRefused)
{
    // Plain text, a bare tag with four bytes after it, and a real program with one byte too many:
    // the last shows that the length must fit exactly.
    for (const std::string& junk : {std::string("not a program"), std::string("GELX\xff\xff\xff\x7f", 8), program(good) + "x"}) {
        const int n = addbasic("junk", good);
        setobject(n, junk);
        build(level);
        EXPECT_EQ(lines().back(), "Errors found.");
        EXPECT_NE(kq_consoletext().find("Error, object of \"junk\" is not a compiled program!"), std::string::npos);
        EXPECT_EQ(level->gez, nullptr);
        // Removed so that the next round meets one bad object and not two.
        kq_baseed_deletebasic(n);
    }
}

TEST_F(KqBaseedCompile, IncludesThatComeRoundEndAndRebuildBoth)
{
    // Each text includes the other, so following the includes from either one comes back to its
    // start. The second include differs in blanks, case and quotes.
    const int a = addbasic("a", "include \"b\"\nlabel la\nend 0\n", KQ_BASEED_BASICCOMPILE);
    const int b = addbasic("b", "  INCLUDE 'A'\nlabel lb\nend 0\n", KQ_BASEED_BASICCOMPILE);
    const int lone = addbasic("lone", good, KQ_BASEED_BASICCOMPILE);
    EXPECT_EQ(kq_baseed_compilebasicdependency("A"), 0);
    EXPECT_EQ(kq_baseed_compilebasicdependency("nothing"), 0);
    kq_baseed_basicsetflagrecompile(b);
    // a was not flagged itself; the answer is 1 because it includes b, and a is flagged on the
    // way.
    EXPECT_EQ(kq_baseed_compilebasicdependency("a"), 1);
    EXPECT_EQ(flags(a) & flags(b), uint32_t{KQ_BASEED_BASICCOMPILE | KQ_BASEED_BASICRECOMPILE});
    EXPECT_EQ(flags(lone), uint32_t{KQ_BASEED_BASICCOMPILE});
    EXPECT_EQ(kq_baseed_getindexedbasic(a)->pack, 2) << "reading the lines keeps the text packed";

    // A module without an object is compiled anyway, so all three get one. With the flag of a
    // cleared, its rebuild can come from its include of b alone.
    for (int n : {a, b, lone}) setobject(n, program(good));
    kq_baseed_basicresetflagrecompile(a);
    build(level);
    const std::vector<std::string> printed = compiled();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "lone"), 0);
    EXPECT_EQ(flags(a) | flags(b), uint32_t{KQ_BASEED_BASICCOMPILE});
    EXPECT_EQ(printed.front(), "a");
    // b may be listed as an include of a as well as for itself, so its presence is checked and not
    // its count or place.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "b"), printed.end());
}

// A running level's fixture with the editor's state, installed before the modules are made so that
// they are freed before it goes.
class KqBaseedRunTest : public KqBaseRunTest {
protected:
    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        use(kq_baseed_install, kq_baseed_uninstall);
    }
};

// A built level installed as the game installs it.
using KqBaseedBuiltLevel = BuildFixture<KqBaseedRunTest>;

TEST_F(KqBaseedBuiltLevel, TheLevelRunsItsModuleAndOnlyChangedModulesAreRebuilt)
{
    kq_base_setname(level, "Harbour");
    constexpr uint32_t compile = KQ_BASEED_BASICCOMPILE;
    addbasic("defs", "define GREETING,37\n", KQ_BASEED_BASICPRECOMPILEDHEADER);
    const int lib = addbasic("lib", "define LIBVALUE,5\nlabel libstart\nend 0\n", compile);
    // GREETING comes from the precompiled header and LIBVALUE from the include, so the printed sum
    // is 37 + 5 = 42 and needs both.
    const int main = addbasic("main", "include \"lib\"\nclass base\nlabel preinstall\n"
                                      "kq_geltools_printint(string::\"preinstall\",GREETING+LIBVALUE)\nend 0\n",
                              compile);
    kq_baseed_basicsetlevel(main, "harbour");
    // Flagged and not compilable: the build succeeds only if this module of another level is
    // passed over.
    const int other = addbasic("other", "this is no script(\n", compile | KQ_BASEED_BASICRECOMPILE);
    kq_baseed_basicsetlevel(other, "Lighthouse");
    const int imported = addbasic("extra", "", compile);
    kq_baseed_basicsetgexname(imported, "extra.gex");
    // The object is read from this file, so the module's empty text is not compiled.
    writefile("extra.gex", program("class extra\nlabel start\nend 0\n"));
    kq_baseed_basicimport(imported);

    build(level);
    ASSERT_EQ(lines().back(), "Operations done.") << kq_consoletext();
    // lib is listed first for itself and again after main, which includes it.
    EXPECT_EQ(compiled(), (std::vector<std::string>{"lib", "main", "lib"}));
    kq_baseed_seteditmode(KQ_BASEED_EDITOFF);
    // Cleared so that the line looked for can come from the install alone.
    clearconsole();
    kq_base_install(level);
    EXPECT_NE(kq_consoletext().find("preinstall:42\n"), std::string::npos) << kq_consoletext();
    kq_base_uninstall(level);

    const std::string edited = "define LIBVALUE,6\nlabel libstart\nend 0\n";
    kq_twbtexteditor* old = kq_baseed_getindexedbasic(lib);
    kq_twbtexteditor* doc = kq_winbox_texteditorcreatefrombuffer(edited.data(), static_cast<int>(edited.size()));
    // main includes the module by this name, so the new document must carry it.
    kq_winbox_texteditorsetname(doc, "lib");
    kq_baseed_setindexedbasic(lib, doc);
    // The old document is freed after the slot holds the new one, so the editor does not point at
    // freed text in between.
    kq_winbox_texteditorfree(old);
    // Only lib is flagged. main must be rebuilt through its include, or it would still print 42
    // where 37 + 6 = 43 is expected.
    kq_baseed_basicsetflagrecompile(lib);
    build(level);
    EXPECT_EQ(compiled(), (std::vector<std::string>{"lib", "main", "lib"})) << "the includer follows, nothing else";
    clearconsole();
    kq_base_install(level);
    EXPECT_NE(kq_consoletext().find("preinstall:43\n"), std::string::npos) << kq_consoletext();
}

} // namespace
