// The end of a compilation: generated labels, the hand-over to the script machine, failed
// compilations; compiled programs in program files and the compile-or-load entry.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zadcompile_test.h"
#include "tests/support/kq_zadprogram.h"

namespace {

using Lines = std::vector<std::string>;

class KqCompileFinish : public KqCompileTest {
protected:
    static Lines labels(const kq_tgel* gel)
    {
        Lines names;
        for (int i = 0; i < gel->nblabel; i++)
            names.push_back(std::string(kq_zad_name(gel->labelnames, i)) + "@" + std::to_string(gel->label[i].index));
        return names;
    }

    // A memory file holding the text.
    static void install(const char* name, const std::string& text)
    {
        kq_filememory_directinstall(name, text.data(), static_cast<int>(text.size()));
    }

    static std::string memoryfile(const char* name)
    {
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(name, &data, &size);
        return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
    }

    static std::string saved(kq_tgel* gel, const char* name)
    {
        kq_filememory_directcreate(name);
        EXPECT_EQ(kq_zad_save(gel, name), 0);
        return memoryfile(name);
    }
};

// Data of every kind, read back by the program through its own names.
const char* const kq_program = R"(conststring greeting,"hello"
labeldata table
dataint 4,5,-6
labeldatabyte small
databyte 7,300
stringblock texts
first line
second line
endstringblock
label start
peekint table,8
mov $d1,$d0
peekuint8 small,1
mov $d2,$d0
peekint8 greeting,1
mov $d3,$d0
peekint8 texts,513
mov $d4,$d0
gosub const::twice
return $d1
label twice
add $d1,$d1
ret)";

} // namespace

TEST_F(KqCompileFinish, UnusedGeneratedLabelsVanishAndSharedOnesMerge)
{
    char name[KQ_GEL_TEXTSIZE];
    kq_sys_getnametmp(name);
    std::string gel = "n" + std::to_string(std::atoi(name + 1) + 1); // the name the class will get
    ASSERT_EQ(precompile("label label@1\n"
                         "label label@2\n"
                         "label label@3\n"
                         "label mine\n"
                         "goto const::label@3\n"
                         "label label@4\n"
                         "goto const::label@2\n"
                         "label label@5\n"
                         "label label@6\n"
                         "goto label@6\n"
                         "goto label@5\n"
                         "goto const::" + gel + "::label@6"),
              1);
    ASSERT_STREQ(compiling()->name, gel.c_str());
    kq_tgel* finished = kq_zad_finishprecompilation();
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(labels(finished), (Lines{"label@2@0", "mine@0", "label@5@2"}));
    EXPECT_EQ(listing(finished), (Lines{"goto label@2", "goto label@2", "goto label@5", "goto label@5",
                                        "goto " + gel + "::label@5", "end 0"}));
    for (int i = 0; i < 5; i++) EXPECT_EQ(finished->instruction[i].param[0].intvalue, i < 2 ? 0 : 2) << i;
}

// Operands name merged labels without regard to the case of A-Z, plainly or qualified.
TEST_F(KqCompileFinish, MergedLabelsAreRenamedWhateverTheCase)
{
    char name[KQ_GEL_TEXTSIZE];
    kq_sys_getnametmp(name);
    std::string gel = "n" + std::to_string(std::atoi(name + 1) + 1);
    std::string shouted = gel;
    kq_str_ucase(shouted.data());
    ASSERT_EQ(precompile("label label@1\n"
                         "label label@2\n"
                         "goto label@1\n"
                         "goto LABEL@2\n"
                         "goto const::" + shouted + "::Label@2"),
              1);
    kq_tgel* finished = kq_zad_finishprecompilation();
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(labels(finished), (Lines{"label@1@0"}));
    EXPECT_EQ(listing(finished), (Lines{"goto label@1", "goto label@1", "goto " + gel + "::label@1", "end 0"}));
}

// The class's arrays grow geometrically while it is compiled; the machine gets them in the plain
// form (the cells of the count rounded up to 32 at a time), as every other class has them.
TEST_F(KqCompileFinish, AFinishedClassHasPlainArrays)
{
    std::string source;
    for (int i = 0; i < 69; i++) source += "label mine" + std::to_string(i) + "\nmov $d1," + std::to_string(i) + "\n";
    ASSERT_EQ(precompile(source), 1);
    kq_tgel* finished = kq_zad_finishprecompilation();
    ASSERT_NE(finished, nullptr);
    ASSERT_EQ(finished->nbinstruction, 70);
    ASSERT_EQ(finished->nblabel, 69);
    auto plain = [](int count, size_t cell) {
        size_t bytes = static_cast<size_t>(kq_array_getcapacity(count)) * cell;
        return static_cast<uint32_t>((bytes + KQ_LOWMEM_GRANULE - 1) / KQ_LOWMEM_GRANULE * KQ_LOWMEM_GRANULE);
    };
    EXPECT_EQ(kq_lowmem_getsize(finished->instruction), plain(70, sizeof(kq_tgelinstruction)));
    EXPECT_EQ(kq_lowmem_getsize(finished->label), plain(69, sizeof(kq_tgellabel)));
}

// While a class is compiled its operands come from one block that grows and moves them, a call's
// list growing a cell at a time at its end; the machine gets them in one block of their count,
// each instruction's after the previous one's.
TEST_F(KqCompileFinish, AFinishedClassHasItsOperandsInOneBlock)
{
    std::string source = "label f\n";
    Lines expected;
    for (int i = 0; i < 300; i++) {
        const std::string n = std::to_string(i);
        source += "mov $d1," + n + "\ncallfunction f,$d1," + n + "\n";
        expected.insert(expected.end(), {"mov $d1," + n, "callfunction f,$d1," + n});
    }
    expected.push_back("end 0");
    ASSERT_EQ(precompile(source), 1) << console();
    EXPECT_EQ(listing(), expected);
    kq_tgel* finished = kq_zad_finishprecompilation();
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(listing(finished), expected);
    size_t total = 0;
    for (int i = 0; i < finished->nbinstruction; i++) {
        ASSERT_EQ(finished->instruction[i].param, finished->parampool + total) << i;
        total += static_cast<size_t>(finished->instruction[i].nbparam);
    }
    EXPECT_EQ(total, 300u * 5 + 1);
    const size_t bytes = total * sizeof(kq_tgelparam);
    EXPECT_EQ(kq_lowmem_getsize(finished->parampool), (bytes + KQ_LOWMEM_GRANULE - 1) / KQ_LOWMEM_GRANULE * KQ_LOWMEM_GRANULE);
}

TEST_F(KqCompileFinish, AFinishedClassIsLoadedResolvedAndRuns)
{
    ASSERT_EQ(precompile(kq_program), 1);
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    EXPECT_EQ(kq_zad_compilestate(), nullptr);
    EXPECT_EQ(ptr_tgelcontainer->compiling, nullptr);
    EXPECT_EQ(kq_zad_getnamedclass(gel->name), gel);
    ASSERT_EQ(ptr_tgelcontainer->nbgroup, 1);
    EXPECT_EQ(ptr_tgelcontainer->groups[0].nbclass, 1);
    EXPECT_EQ(ptr_tgelcontainer->groups[0].classes[0], gel);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d1"), 10);
    EXPECT_EQ(intof("$d2"), 44);
    EXPECT_EQ(intof("$d3"), 'e');
    EXPECT_EQ(intof("$d4"), 'e');
    EXPECT_EQ(intof("$d0"), 10);
    EXPECT_EQ(console(), "");
}

TEST_F(KqCompileFinish, AFailedCompilationLeavesNothingBehind)
{
    int before = kq_lowmem_getnbusedblock();
    define("SPEED", "12");
    EXPECT_EQ(precompile("label start\nmov $d1,SPEED\nmov $d2,nothing"), 0);
    EXPECT_EQ(kq_zad_finishprecompilation(), nullptr);
    EXPECT_EQ(kq_zad_getnbclass(), 0);
    EXPECT_EQ(ptr_tgelcontainer->nbgroup, 0);
    EXPECT_EQ(kq_zad_compilestate(), nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
}

// A compilation never finished (stopped by an error part way, or simply left open) is ended by the
// script machine's uninstall: the class being compiled, the registers and stacks it asked for and
// every definition go with it, once.
TEST_F(KqCompileFinish, TheMachinesUninstallFreesACompilationLeftOpen)
{
    const struct {
        const char* source;
        int compiled;
    } cases[] = {
        {"dim speed,int\nlabel start\nmov speed,SPEED\nmov $d2,nothing\nmov $d3,2", 0},
        {"type Vec,nothing\ndim x,int\nendtype\ndim at,Vec\nlabel start\nmov $d1,SPEED", 1},
    };
    for (const auto& c : cases) {
        const int before = kq_lowmem_getnbusedblock();
        define("SPEED", "12");
        EXPECT_EQ(precompile(c.source), c.compiled) << c.source;
        ASSERT_NE(compiling(), nullptr);
        kq_zad_uninstall();
        EXPECT_EQ(compiling(), nullptr);
        EXPECT_EQ(kq_zad_compilestate(), nullptr);
        EXPECT_EQ(kq_lowmem_getnbusedblock(), before) << c.source;
        kq_zad_install();
    }
}

TEST_F(KqCompileFinish, AnOpenTypeFailsTheCompilation)
{
    ASSERT_EQ(precompile("mov $d1,1"), 1);
    state()->currenttype = 0;
    clearconsole();
    EXPECT_EQ(kq_zad_finishprecompilation(), nullptr);
    EXPECT_EQ(console(), "!Error: 'type' used without 'endtype'\n!Line:2\n");
    EXPECT_EQ(kq_zad_getnbclass(), 0);
}

TEST_F(KqCompileFinish, FinishingWithoutACompilation)
{
    EXPECT_EQ(kq_zad_finishprecompilation(), nullptr);
    EXPECT_EQ(kq_zad_compilestate(), nullptr);
    EXPECT_EQ(kq_zad_precompile(nullptr), 0);
    EXPECT_EQ(kq_zad_finishprecompilation(), nullptr);
    EXPECT_EQ(kq_zad_compilestate(), nullptr);
}

TEST_F(KqCompileFinish, ASavedProgramReloadsByteIdenticalAndRunsTheSame)
{
    ASSERT_EQ(precompile(kq_program), 1);
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    std::string first = saved(gel, "first.gex");
    run(gel);
    int32_t result = intof("$d0");
    kq_zad_free(gel);

    kq_tgel* reloaded = kq_zad_load("first.gex");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(saved(reloaded, "second.gex"), first);
    EXPECT_EQ(run(reloaded), 0);
    EXPECT_EQ(intof("$d0"), result);
    EXPECT_EQ(intof("$d4"), 'e');
    kq_filememory_uninstall("first.gex");
    kq_filememory_uninstall("second.gex");
}

// A generated program of every common statement, large enough for the compiler's name tables to
// keep their look-up indexes, compiles to the program file it always did: its size and the FNV-1a
// hash of its bytes are pinned.
TEST_F(KqCompileFinish, AGeneratedProgramCompilesToThePinnedFile)
{
    ASSERT_EQ(precompile(kq_zadprogram_source(20, 100)), 1) << console();
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    kq_str_copy(gel->name, "pinned"); // the class's own name counts the process's temporary names
    const std::string image = saved(gel, "pinned.gex");
    uint64_t hash = 14695981039346656037ull;
    for (char byte : image) hash = (hash ^ static_cast<uint8_t>(byte)) * 1099511628211ull;
    EXPECT_EQ(image.size(), 764295u);
    EXPECT_EQ(hash, 0x13b792f731ff925dull);
    kq_filememory_uninstall("pinned.gex");
}

TEST_F(KqCompileFinish, CompileLoadsACompiledFileAndCompilesASource)
{
    install("game.zad", "label start\nmov $d1,7\nreturn $d1\n");
    kq_tgel* compiled = kq_zad_compile("game.zad");
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(run(compiled), 0);
    EXPECT_EQ(intof("$d0"), 7);
    std::string program = saved(compiled, "game.gex");
    kq_zad_free(compiled);

    kq_tgel* loaded = kq_zad_compile("game.gex");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(saved(loaded, "again.gex"), program);
    EXPECT_EQ(kq_zad_compile("missing.zad"), nullptr);
    install("empty.zad", "");
    EXPECT_EQ(kq_zad_compile("empty.zad"), nullptr);
    install("broken.zad", "fly");
    EXPECT_EQ(kq_zad_compile("broken.zad"), nullptr);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
    for (const char* name : {"game.zad", "game.gex", "again.gex", "empty.zad", "broken.zad"})
        kq_filememory_uninstall(name);
}

TEST_F(KqCompileFinish, ScriptsCompileThroughTheMachinesBindings)
{
    EXPECT_EQ(kq_unboundnames(kq_zad_ginstall, {{"kq_zad_precompile", KQ_GEL_INT},
                                                {"kq_zad_finishprecompilation", KQ_GEL_VOID},
                                                {"kq_zad_compile", KQ_GEL_VOID}}),
              std::vector<std::string>{});
    install("inner.zad", "label start\nreturn 5\n");
    kq_tgel* outer = kq_zadasm_loadwith(R"(class outer
label start
  callcfunction kq_zad_compile,string::"inner.zad"
  return $a0
)",
                                        kq_zad_ginstall);
    int classes = kq_zad_getnbclass();
    EXPECT_EQ(run(outer), 0);
    auto* inner = reinterpret_cast<kq_tgel*>(voidof("$a0"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(kq_zad_getnbclass(), classes + 1);
    EXPECT_EQ(run(inner), 0);
    EXPECT_EQ(intof("$d0"), 5);
    kq_filememory_uninstall("inner.zad");
}
