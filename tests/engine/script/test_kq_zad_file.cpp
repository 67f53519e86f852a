// Compiled and packed program files: writing, reading back, sharing, versions and damage.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_console.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_line.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_zadasm.h"
#include "tests/support/kq_zadrun.h"

namespace {

const char* const kq_program = R"(class game
conststring title,"hello"
labeldata table
dataint 4,5
labeldatabyte bytes
databyte 7,8
dim score,int
dim speed,float
label start
  mov score,3
  add score,table.8.int
  mov speed,1.5
  callcfunction host,string::"x",score
  return score
label other
  goto const::start
)";

class KqZadFile : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        use(kq_console_install, kq_console_uninstall);
        use(kq_zad_install, [] {
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    }

    static std::vector<uint8_t> bytes(const char* name)
    {
        const std::string text = kq_memoryfilebytes(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    static void install(const char* name, const std::vector<uint8_t>& data)
    {
        kq_filememory_directinstall(name, data.data(), static_cast<int>(data.size()));
    }

    static std::string console() { return kq_consoletext(); }

    // Saves the listing's class into a memory file and frees every class.
    static std::vector<uint8_t> saved(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_load(listing);
        kq_filememory_directcreate("saved.gex");
        EXPECT_EQ(kq_zad_save(gel, "saved.gex"), 0);
        std::vector<uint8_t> data = bytes("saved.gex");
        kq_filememory_uninstall("saved.gex");
        kq_zad_freeall();
        return data;
    }

    // The offset of the first int32 after a chunk tag's header.
    static size_t field(const std::vector<uint8_t>& data, const char* tag, size_t from = 0)
    {
        for (size_t i = from; i + 8 <= data.size(); i++)
            if (std::memcmp(data.data() + i, tag, 4) == 0) return i + 8;
        ADD_FAILURE() << tag;
        return 0;
    }

    // The offset of operand j of instruction i in the "KYWD" records.
    static size_t operandat(const std::vector<uint8_t>& data, int i, int j)
    {
        size_t at = field(data, "KYWD");
        for (int k = 0; k < i; k++) at += 16 + 28 * kq_le_get32(data.data() + at + 12);
        return at + 16 + 28 * static_cast<size_t>(j);
    }

    // A field outside the bytes (one field() did not find) is a failure, never a write past them.
    static void setint(std::vector<uint8_t>& data, size_t at, int32_t value)
    {
        if (at > data.size() || data.size() - at < 4) {
            ADD_FAILURE() << "no 4 bytes at " << at;
            return;
        }
        kq_le_set32(data.data() + at, static_cast<uint32_t>(value));
    }

    static int host(kq_tgelcontainer*, kq_tplugin*) { return 0; }
};

// Operand record fields, as bytes from the record's start.
constexpr size_t kKind = 4;
constexpr size_t kLong = 16;
constexpr size_t kFieldType = 20;

} // namespace

TEST_F(KqZadFile, AClassWrittenAndReadBackRunsTheSame)
{
    std::vector<uint8_t> data = saved(kq_program);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "GELX");
    install("game.gex", data);
    kq_tgel* gel = kq_zad_load("game.gex");
    ASSERT_NE(gel, nullptr);
    EXPECT_STREQ(gel->name, "game");
    EXPECT_EQ(gel->nbinstruction, 6);
    EXPECT_EQ(kq_zad_getlabeladress(gel, "other"), 5);
    EXPECT_EQ(gel->instruction[1].param[1].fieldtype, KQ_GELFIELD_INT);
    EXPECT_EQ(gel->instruction[1].param[1].fieldoffset, 8);
    EXPECT_EQ(gel->instruction[2].param[1].kind, KQ_GELKIND_DECIMAL);
    EXPECT_EQ(gel->instruction[2].param[1].floatvalue, 1.5f);
    EXPECT_STREQ(reinterpret_cast<const char*>(gel->instruction[3].param[1].longvalue), "x");
    EXPECT_EQ(gel->nbbytedata, 2);
    EXPECT_EQ(gel->bytedata[1], 8);
    EXPECT_EQ(kq_zad_getnamedvariable(gel, "speed"), 385);
    // Saved again, the same bytes.
    kq_filememory_directcreate("again.gex");
    kq_zad_save(gel, "again.gex");
    std::vector<uint8_t> again = bytes("again.gex");
    ASSERT_EQ(again.size(), data.size());
    for (size_t i = 0; i < data.size(); i++) ASSERT_EQ(again[i], data[i]) << "at " << i;
    kq_zad_registerintfunction(gel, "host", host);
    EXPECT_EQ(kq_zad_execute(gel, 0, 0, 0.0f, 0), 0);
    EXPECT_EQ(kq_zad_getvariabledresult(), 8);
    EXPECT_EQ(kq_zad_getvariablefloat(385), 1.5f);

}

// A variable's value travels as one 32-bit word; a pointer (long) variable comes back signed.
TEST_F(KqZadFile, VariablesKeepTheirValuesAcrossAFile)
{
    kq_zadasm_load("class keep\ndim i,int\ndim f,float\ndim p,void\nlabel start\n  ret\n");
    kq_zadasm_variable("keep::i")->value.i = -7;
    kq_zadasm_variable("keep::f")->value.f = -2.5f;
    kq_zadasm_variable("keep::p")->value.p = -5;
    kq_filememory_directcreate("keep.gex");
    kq_zad_saveall("keep.gex");
    std::vector<uint8_t> data = bytes("keep.gex");
    kq_filememory_uninstall("keep.gex");
    kq_zad_freeall();
    install("keep.gex", data);
    ASSERT_NE(kq_zad_load("keep.gex"), nullptr);
    EXPECT_EQ(kq_zadasm_variable("keep::i")->value.i, -7);
    EXPECT_EQ(kq_zadasm_variable("keep::f")->value.f, -2.5f);
    EXPECT_EQ(kq_zadasm_variable("keep::p")->value.p, -5);
}

TEST_F(KqZadFile, ALinkedFileIsOneGroupAndSharesLoadedClasses)
{
    kq_zadasm_load("class first\nlabel start\n  return 1\n");
    kq_zadasm_load("class second\nlabel start\n  return 2\n");
    kq_filememory_directcreate("linked.gex");
    kq_zad_saveall("linked.gex");
    std::vector<uint8_t> data = bytes("linked.gex");
    kq_zad_freeall();

    install("copy.gex", data);
    kq_tgel* first = kq_zad_load("copy.gex");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "first");
    EXPECT_EQ(kq_zad_getnbclass(), 2);
    EXPECT_EQ(ptr_tgelcontainer->nbgroup, 1);
    EXPECT_EQ(ptr_tgelcontainer->groups[0].nbclass, 2);
    EXPECT_EQ(kq_zad_load("copy.gex"), first);
    EXPECT_EQ(first->refcount, 2);
    EXPECT_EQ(kq_zad_getnamedclass("second")->refcount, 2);
    EXPECT_EQ(kq_zad_getnbclass(), 2);
}

TEST_F(KqZadFile, VersionsOutsideTheRangeAreSkipped)
{
    std::vector<uint8_t> first = saved("class old\n  ret\n");
    std::vector<uint8_t> second = saved("class current\n  ret\n");
    for (int32_t version : {6225, 6401}) {
        std::vector<uint8_t> data = first;
        kq_le_set32(data.data() + field(data, "VERS"), static_cast<uint32_t>(version));
        data.insert(data.end(), second.begin(), second.end());
        install("versions.gex", data);
        kq_tgel* gel = kq_zad_load("versions.gex");
        ASSERT_NE(gel, nullptr);
        EXPECT_STREQ(gel->name, "current");
        EXPECT_NE(console().find("kq_zad_loadchunck() error: wrong version found, class: old"), std::string::npos);
        kq_filememory_uninstall("versions.gex");
        kq_zad_freeall();
    }
}

TEST_F(KqZadFile, AnEmptyClassChunkLoadsNothing)
{
    kq_filememory_directcreate("null.gex");
    kq_zad_save(nullptr, "null.gex");
    EXPECT_EQ(bytes("null.gex").size(), 8u);
    EXPECT_EQ(kq_zad_load("null.gex"), nullptr);
    EXPECT_NE(console().find("!Internal error\n!Line:0\n!kq_zad_loadchunck() error: [VERS] not found!"),
              std::string::npos);
    EXPECT_EQ(kq_zad_getnbclass(), 0);
    EXPECT_EQ(ptr_tgelcontainer->nbgroup, 0);
    EXPECT_EQ(ptr_tgelcontainer->nbvariable, 0);
}

TEST_F(KqZadFile, DamagedCountsDropTheClassWhole)
{
    std::vector<uint8_t> good = saved(kq_program);
    // A field of each chunk made impossible: a label name size, an operand count, a string entry
    // name size, a variable count.
    struct Case {
        const char* tag;
        size_t skip; // bytes from the chunk's content to the field
        uint32_t value;
    } cases[] = {{"LABE", 4, 0x7FFFFFFF}, {"KYWD", 12, 1000000}, {"TABS", 0, 0x10000}, {"NVAR", 0, 99}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data = good;
        size_t at = field(data, c.tag) + c.skip;
        kq_le_set32(data.data() + at, c.value);
        install("damaged.gex", data);
        EXPECT_EQ(kq_zad_load("damaged.gex"), nullptr) << c.tag;
        EXPECT_EQ(kq_zad_getnbclass(), 0) << c.tag;
        EXPECT_EQ(ptr_tgelcontainer->nbvariable, 0) << c.tag;
        kq_filememory_uninstall("damaged.gex");
    }
    EXPECT_NE(console().find("[LABE] damaged!"), std::string::npos);
}

// Stored kinds and values that would make numbers, texts or host calls into addresses: numbers
// and texts are taken from their text again, a host call waits for its binding.
TEST_F(KqZadFile, StoredOperandsAreTakenFromTheirTexts)
{
    std::vector<uint8_t> data = saved(R"(class game
dim score,int
dim copy,int
label start
  mov score,3
  callcfunction 4096
  mov copy,score
  return score
)");
    setint(data, operandat(data, 0, 1) + kKind, 100000); // "3" made a variable far past the file, at address 3
    setint(data, operandat(data, 0, 1) + kLong, 3);
    setint(data, operandat(data, 1, 0) + kKind, KQ_GELKIND_CFUNCTION); // a call of address 4096
    setint(data, operandat(data, 1, 0) + kLong, 4096);
    setint(data, operandat(data, 2, 1) + kKind, KQ_GELKIND_STRING); // a text without its prefix
    install("game.gex", data);
    kq_tgel* gel = kq_zad_load("game.gex");
    ASSERT_NE(gel, nullptr);
    const kq_tgelparam& three = gel->instruction[0].param[1];
    EXPECT_EQ(three.kind, KQ_GELKIND_NUMBER);
    EXPECT_EQ(three.longvalue, 3);
    EXPECT_EQ(gel->instruction[1].param[0].longvalue, 0);
    EXPECT_EQ(gel->instruction[2].param[1].kind, kq_zad_getnamedvariable(gel, "score"));
    char address[512], instruction[512], operands[512], source[512];
    EXPECT_EQ(kq_zad_disassemble(gel, 0, address, instruction, operands, source), 0);
    EXPECT_STREQ(operands, "score(0),3(3)");
    EXPECT_EQ(kq_zad_execute(gel, 0, 0, 0.0f, 0), 0);
    EXPECT_EQ(kq_zad_getvariabledresult(), 3);
    EXPECT_EQ(kq_zad_getvariableint(kq_zad_getnamedvariable(gel, "copy")), 3);
}

// Kinds the machine does not have and typed fields on numbers fail the class; a stored stack
// capacity is taken up to the cap.
TEST_F(KqZadFile, OperandsBeyondTheMachineAreRefusedAndStacksCapped)
{
    const char* listing = "class game\nlabel start\n  mov $d0,3\n  return $d0\n";
    std::vector<uint8_t> good = saved(listing);
    size_t three = operandat(good, 0, 1);
    size_t callstack = field(good, "NSTK");
    size_t datastack = field(good, "NSTK", callstack);
    struct Case {
        size_t at;
        int32_t value;
        bool loads;
        int32_t callcapacity, datacapacity; // once loaded
    } cases[] = {{three + kKind, KQ_GELKIND_GELLABEL, true, 256, 256},
                 {three + kKind, KQ_GELKIND_GELLABEL - 1, false, 0, 0},
                 {three + kFieldType, KQ_GELFIELD_INT, false, 0, 0},
                 {three + kFieldType, KQ_GELFIELD_FLOAT64 + 1, true, 256, 256},
                 {callstack, 1 << 16, true, 1 << 16, 256},
                 {callstack, INT32_MAX, true, 1 << 16, 256},
                 {datastack, (1 << 16) + 1, true, 256, 1 << 16},
                 {datastack, -1, false, 0, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data = good;
        setint(data, c.at, c.value);
        install("edited.gex", data);
        kq_tgel* gel = kq_zad_load("edited.gex");
        EXPECT_EQ(gel != nullptr, c.loads) << c.at << " " << c.value;
        EXPECT_EQ(ptr_tgelcontainer->callcapacity, c.callcapacity) << c.at << " " << c.value;
        EXPECT_EQ(ptr_tgelcontainer->datacapacity, c.datacapacity) << c.at << " " << c.value;
        if (gel) {
            EXPECT_EQ(kq_zad_execute(gel, 0, 0, 0.0f, 0), 0);
        }
        kq_filememory_uninstall("edited.gex");
        kq_zad_freeall();
    }
    EXPECT_NE(console().find("[KYWD] damaged!"), std::string::npos);
    EXPECT_NE(console().find("[NSTK] damaged!"), std::string::npos);
}

// Without "KYWT" every operand is without a text; the class saves what its reader takes back.
TEST_F(KqZadFile, AClassWithoutOperandNamesSavesWhatItReadsBack)
{
    std::vector<uint8_t> data = saved("class game\nlabel start\n  mov $d0,3\n  return $d0\n");
    std::memcpy(data.data() + field(data, "KYWT") - 8, "XXXX", 4); // an unknown chunk, ignored
    install("names.gex", data);
    kq_tgel* gel = kq_zad_load("names.gex");
    ASSERT_NE(gel, nullptr) << console();
    EXPECT_EQ(gel->instruction[1].param[0].textindex, KQ_GEL_NOTEXT);
    kq_filememory_directcreate("again.gex");
    ASSERT_EQ(kq_zad_save(gel, "again.gex"), 0);
    std::vector<uint8_t> again = bytes("again.gex");
    kq_zad_freeall();
    install("reloaded.gex", again);
    kq_tgel* reloaded = kq_zad_load("reloaded.gex");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->nbinstruction, 2);
    EXPECT_EQ(reloaded->instruction[0].param[1].textindex, KQ_GEL_NOTEXT);
}

// A count may only allocate what the bytes in the file can hold, whatever size its chunk states.
// A count of records its chunk cannot hold is damage; so is a class whose chunks claim room for
// them past the file. Neither is read further.
TEST_F(KqZadFile, CountsAreBoundedByTheBytesInTheFile)
{
    std::vector<uint8_t> good = saved(kq_program);
    const char* tags[][2] = {{"NLAB", "LABE"}, {"NKWD", "KYWD"}, {"NTBS", "TABS"}, {"NVAR", "VARB"}};
    auto refused = [](const std::vector<uint8_t>& data, const std::string& line) {
        kq_console_cleartext();
        install("huge.gex", data);
        EXPECT_EQ(kq_zad_load("huge.gex"), nullptr);
        EXPECT_NE(console().find(line), std::string::npos) << console();
        kq_filememory_uninstall("huge.gex");
    };
    for (const auto& [count, records] : tags) {
        SCOPED_TRACE(records);
        std::vector<uint8_t> data = good;
        setint(data, field(data, count), 100000000); // this many records, not present
        refused(data, std::string("huge.gex damaged: [") + records + "] damaged!");
        setint(data, 4, 0x7FFFFF00);                        // the class chunk claims 2 GB ...
        setint(data, field(data, records) - 4, 0x7FFFFF00); // ... and so does the records' chunk
        refused(data, "huge.gex damaged: [GELX] claims 2147483392 bytes");
    }
}

TEST_F(KqZadFile, APackedProgramLoadsLikeTheFileItHolds)
{
    std::vector<uint8_t> data = saved(kq_program);
    kq_filememory_directcreate("game.gez");
    kq_packfile_save("game.gez", "game.gex", data.data(), 3, static_cast<int>(data.size()));
    kq_tgel* gel = kq_zad_load("game.gez");
    ASSERT_NE(gel, nullptr);
    EXPECT_STREQ(gel->name, "game");
    EXPECT_EQ(kq_zad_execute(gel, 0, 0, 0.0f, 0), 0);
    EXPECT_EQ(kq_zad_getvariabledresult(), 8);
    EXPECT_EQ(kq_zad_load("missing.gez"), nullptr);
}

// Damaged copies of a program: each one that loads is listed, every label of it runs (within a
// budget) and gives the machine back in order, and saved again it loads again.
TEST_F(KqZadFile, DamagedProgramsThatLoadAreListedRunAndSavedAgain)
{
    std::vector<uint8_t> good = saved(kq_program);
    // The operand names' table is most of the file (its bucket heads) and its own reader's matter:
    // the damage goes to the program's records around it.
    const size_t names = field(good, "KYWT") - 8;
    const size_t namesend = names + kq_le_get32(good.data() + names + 4);
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> data = good;
        for (int flips = 1 + static_cast<int>(next() % 4); flips > 0; flips--) {
            size_t at = next() % (good.size() - (namesend - names));
            data[at < names ? at : at + (namesend - names)] = static_cast<uint8_t>(next());
        }
        if (round % 3 == 0) data.resize(next() % data.size());
        install("corrupt.gex", data);
        if (kq_zad_load("corrupt.gex")) {
            loaded++;
            int instructions = 0;
            for (int c = 0; c < kq_zad_getnbclass(); c++) instructions += kq_zad_getindexedclass(c)->nbinstruction;
            EXPECT_EQ(kq_zadrun_list(), instructions) << round;
            kq_zadrun_labels(2000);
            EXPECT_EQ(ptr_tgelthread->gel, nullptr) << round;
            EXPECT_EQ(ptr_tgelcontainer->calltop, 0) << round;
            kq_filememory_directcreate("again.gex");
            EXPECT_EQ(kq_zad_saveall("again.gex"), 0);
            std::vector<uint8_t> again = bytes("again.gex");
            kq_filememory_uninstall("again.gex");
            kq_zad_freeall();
            install("again.gex", again);
            EXPECT_NE(kq_zad_load("again.gex"), nullptr) << round;
            kq_filememory_uninstall("again.gex");
        }
        kq_filememory_uninstall("corrupt.gex");
        kq_zad_freeall();
        EXPECT_EQ(ptr_tgelcontainer->nbvariable, 0);
    }
    EXPECT_GE(loaded, 50); // a fifth of the damaged copies load: the checks above ran
}

namespace {

kq_twbtexteditor* sourcedocument(const std::vector<const char*>& lines)
{
    kq_twbtexteditor* document = kq_winbox_texteditornew();
    for (const char* line : lines) kq_winbox_texteditorinsertline(document, line, 0, 0, -1);
    return document;
}

} // namespace

TEST_F(KqZadFile, TextDocumentLinesLoseTheirComments)
{
    kq_twbtexteditor* document = sourcedocument({"x = 1 /* two */ + 3", "# note", "a ; b"});
    std::vector<std::string> lines;
    char text[512];
    int index = 0;
    while (kq_zad_readwbtexteditorline(document, text, &index) == 0) lines.push_back(text);
    EXPECT_EQ(lines, (std::vector<std::string>{"x = 1  + 3", "", "a "}));
    EXPECT_EQ(index, 3);
    index = -1;
    EXPECT_EQ(kq_zad_readwbtexteditorline(document, text, &index), -1);
    kq_winbox_texteditorfree(document);
}

// Plain lines are copied whole and the others read unit by unit: both give the commented reading,
// and the measured form returns its length.
TEST_F(KqZadFile, TextDocumentLinesAreMeasuredAsTheyAreRead)
{
    const std::string longest(511, 'k');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mov a,b", "mov a,b"},          {"", ""},
        {"\tx = 1", " x = 1"},           {"a = \"x;y\" ; c", "a = \"x;y\" "},
        {"a / b // c", "a / b "},         {"p#q", "p"},
        {"a\rb", "a"},                   {"s = 'it''s' /* c */ + 1", "s = 'it''s'  + 1"},
        {longest, longest},               {longest.substr(1) + ";", longest.substr(1)},
    };
    std::vector<const char*> lines;
    for (const auto& [line, read] : cases) lines.push_back(line.c_str());
    kq_twbtexteditor* document = sourcedocument(lines);
    char text[512];
    int index = 0;
    for (const auto& [line, read] : cases) {
        EXPECT_EQ(kq_zad_measurewbtexteditorline(document, text, &index), static_cast<int>(read.size())) << line;
        EXPECT_EQ(text, read) << line;
    }
    EXPECT_EQ(kq_zad_measurewbtexteditorline(document, text, &index), -1);
    EXPECT_STREQ(text, "");
    kq_winbox_texteditorfree(document);
}

TEST_F(KqZadFile, AKeptSourceShowsInTheListingAndTravelsWithTheFile)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  mov $d0,5\n  return $d0\n");
    // The assembler counts its own lines: instruction 0 is on text line 3, instruction 1 on 4.
    gel->source = sourcedocument({"class main", "start:", "\td0 = 5", "  return d0"});
    char address[512], instruction[512], operands[512], source[512];
    kq_zad_disassemble(gel, 0, address, instruction, operands, source);
    EXPECT_STREQ(source, "\td0 = 5");
    std::string listing;
    kq_zad_listclass(gel, [](const char* line, void* user) { *static_cast<std::string*>(user) += std::string(line) + "\n"; },
                     &listing);
    EXPECT_EQ(listing, "class main\n\n"
                       "label start" + std::string(46, ' ') + " //start:\n"
                       "  mov                 $d0,5 //d0 = 5\n"
                       "  return              $d0 //return d0\n");

    kq_filememory_directcreate("source.gex");
    kq_zad_save(gel, "source.gex");
    kq_zad_freeall();
    kq_tgel* loaded = kq_zad_load("source.gex");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->source, nullptr);
    EXPECT_EQ(kq_winbox_texteditorgetnbline(loaded->source), 4);
    kq_zad_disassemble(loaded, 1, address, instruction, operands, source);
    EXPECT_STREQ(source, "  return d0");
}
