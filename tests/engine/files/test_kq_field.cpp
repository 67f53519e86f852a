/*
 * Tests an ordered list of named keys, each with a text value, a control that constrains the
 * value, an id, a colour and possibly a nested field. Keys are reached by index or by name, and
 * the tests follow them through inserting, moving, copying, and export to and import from text
 * editor lines. A value passes through its control when it is stored, so many checks compare the
 * stored text with the text given. Ownership matters throughout: the field takes over the editors,
 * nested fields and wrapper attached to it. The last test repeats part of this through script
 * bindings.
 */
#include "engine/files/kq_field.h"

#include "engine/files/kq_grapheditor.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_containers_fixture.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

// Gives each test an empty field in tree. The base class is set up before the field is created and
// torn down after it is freed, so the field never outlives what the base provides.
class KqFieldTest : public KqContainersTest {
protected:
    void SetUp() override
    {
        KqContainersTest::SetUp();
        tree = kq_field_new();
    }

    void TearDown() override
    {
        kq_field_free(tree);
        KqContainersTest::TearDown();
    }

    std::vector<std::string> names(kq_tfield* field) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < kq_field_getnbkey(field); ++i) out.emplace_back(kq_field_getindexedkeyname(field, i));
        return out;
    }

    // Only appends, so a test that has already filled tree must call kq_field_deleteall first to
    // get exactly A, B, C.
    void abc()
    {
        for (const char* name : {"A", "B", "C"}) kq_field_insertkey(tree, name, "", "");
    }

    // A wrapper built as its owners build it: constructed on a cleared engine heap block.
    static kq_field* wrap(kq_tfield* field)
    {
        // The caller does not release the result: freeing the field frees its wrapper as well.
        return new (kq_mem_clearallocdebug(sizeof(kq_field), "kq_field.h", __LINE__)) kq_field(field);
    }

    // Owned by the fixture. A test that frees it early must set it to null, or TearDown would free
    // it a second time.
    kq_tfield* tree = nullptr;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(KqFieldTest, TextsAreCutToTheirFields)
{
    const std::string longname(70, 'n');
    kq_field_insertkey(tree, longname.c_str(), std::string(200, 'v').c_str(), "");
    // The stored name is cut to 63 characters but the name searched for is not, so the full 70
    // characters find nothing. Values keep 127 characters and controls 63.
    EXPECT_EQ(kq_field_getkeyindex(tree, longname.c_str()), -1);
    EXPECT_EQ(kq_field_getkeyindex(tree, longname.substr(0, 63).c_str()), 0);
    EXPECT_EQ(std::string(kq_field_getindexedkeyvalue(tree, 0)), std::string(127, 'v'));
    kq_field_setindexedkeycontrol(tree, 0, std::string(80, 'c').c_str());
    EXPECT_EQ(std::string(kq_field_getindexedkeycontrol(tree, 0)), std::string(63, 'c'));
}

TEST_F(KqFieldTest, NamesMatchIgnoringCaseAndTheFirstWins)
{
    kq_field_insertkey(tree, "render_mode", "1", "");
    // Inserting does not look for duplicates, so there are now two keys whose names differ only in
    // case. Access by name stops at the first, which is why index 1 still holds "2" after the
    // write below.
    kq_field_insertkey(tree, "RENDER_MODE", "2", "");
    EXPECT_EQ(kq_field_getkeyindex(tree, "Render_Mode"), 0);
    kq_field_setnamedkeyint(tree, "RENDER_MODE", 7);
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "render_mode", -1), 7);
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 1), "2");

    // Reading a missing key gives 0 for numbers and null for text. Writing to one is ignored and
    // does not create it, so the count stays at 2.
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "missing", -1), 0);
    EXPECT_EQ(kq_field_getnamedkeyfloat(tree, "missing", -1), 0.0f);
    EXPECT_EQ(kq_field_getnamedkeyvalue(tree, "missing"), nullptr);
    kq_field_setnamedkeyvalue(tree, "missing", "x");
    EXPECT_EQ(kq_field_getnbkey(tree), 2);
}

TEST_F(KqFieldTest, ComponentsReadFieldsOfTheValue)
{
    kq_field_insertkey(tree, "v", "10,20,30", "");
    kq_field_insertkey(tree, "h", "0x1F", "");
    kq_field_insertkey(tree, "f", "1.5,-2.25", "");
    // Component 3 lies past the three parts of "10,20,30" and falls back to the first part, 10,
    // just as component -1 does.
    const int expected[] = {10, 20, 30, 10};
    for (int component = 0; component < 4; ++component)
        EXPECT_EQ(kq_field_getindexedkeyint(tree, 0, component), expected[component]) << component;
    EXPECT_EQ(kq_field_getindexedkeyint(tree, 0, -1), 10);
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "h", -1), 31);
    EXPECT_EQ(kq_field_getnamedkeyfloat(tree, "f", 1), -2.25f);
    // The three keys have indexes 0 to 2, so index 3 is out of range and reads as 0.
    EXPECT_EQ(kq_field_getindexedkeyint(tree, 3, -1), 0);
}

TEST_F(KqFieldTest, ColoursAreClampedAndPacked)
{
    kq_field_insertkey(tree, "c", "", "");
    kq_field_setindexedkeycolor(tree, 0, 300, -5, 128, 255);
    // Starting from 1 tells a component that was written as 0 from one that was never written.
    int32_t c[4] = {1, 1, 1, 1};
    kq_field_getindexedkeycolor(tree, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{255, 0, 128, 255}));
    kq_field_setnamedkeycolor(tree, "C", 1, 2, 3, 4);
    // The first component sits in the highest byte and the fourth in the lowest, so 1, 2, 3, 4
    // pack to 0x01020304.
    EXPECT_EQ(static_cast<const kq_tfieldkey*>(tree->key)[0].color, 0x01020304u);
    // For a missing key the outputs are still written, all as 0; the earlier colour does not
    // survive in c.
    kq_field_getnamedkeycolor(tree, "none", &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(KqFieldTest, KeysMoveAsWholeRecords)
{
    struct Case {
        int from, to;
        Names expected;
    };
    // The target is clamped: 99 becomes the last place and -4 the first. A source that does not
    // exist, such as 5, changes nothing. Moving 0 to the end shifts B and C down by one and puts A
    // behind them.
    for (const Case& c : {Case{0, 99, {"B", "C", "A"}}, Case{2, 0, {"C", "A", "B"}}, Case{0, 0, {"A", "B", "C"}},
                          Case{5, 0, {"A", "B", "C"}}, Case{2, -4, {"C", "A", "B"}}}) {
        kq_field_deleteall(tree);
        abc();
        kq_field_moveindexedkeytopos(tree, c.from, c.to);
        EXPECT_EQ(names(tree), c.expected) << c.from << " " << c.to;
    }
    kq_field_deleteall(tree);
    abc();
    // The id shows that the whole record travels, not just its name: 42 is set at index 0 and
    // found at index 2 after the move.
    kq_field_setindexedkeyid(tree, 0, 42);
    kq_field_moveindexedkeytopos(tree, 0, 2);
    EXPECT_EQ(kq_field_getindexedkeyid(tree, 2), 42);
    // The first key cannot go up nor the last one down, so both calls leave B, C, A as it is.
    kq_field_moveindexedkeyup(tree, 0);
    kq_field_moveindexedkeydown(tree, 2);
    EXPECT_EQ(names(tree), (Names{"B", "C", "A"}));
    // From B, C, A, moving index 2 up gives B, A, C, and moving index 0 down then gives A, B, C.
    kq_field_moveindexedkeyup(tree, 2);
    kq_field_moveindexedkeydown(tree, 0);
    EXPECT_EQ(names(tree), (Names{"A", "B", "C"}));
    kq_field_movenamedkeytopos(tree, "b", 0);
    EXPECT_EQ(names(tree), (Names{"B", "A", "C"}));
}

TEST_F(KqFieldTest, InsertDeleteAndClear)
{
    abc();
    // An index equal to the count, 3, appends, while 5 is refused because only four keys exist by
    // then. With Z in front the order is Z, A, B, C, D, so deleting index 2 removes B; index 9 is
    // ignored.
    kq_field_insertindexedkey(tree, 3, "D", "", "");
    kq_field_insertindexedkey(tree, 5, "never", "", "");
    kq_field_insertindexedkey(tree, 0, "Z", "", "");
    kq_field_deletekey(tree, 9);
    kq_field_deletekey(tree, 2);
    EXPECT_EQ(names(tree), (Names{"Z", "A", "C", "D"}));

    // The nested field and both editors belong to tree from here on. Nothing below frees them,
    // since clearing the keys also drops what is attached; only the name is kept.
    kq_field_setindexedkeyfield(tree, 0, kq_field_new());
    kq_field_settexteditor(tree, kq_winbox_texteditornew());
    kq_field_setgrapheditor(tree, kq_grapheditor_new());
    kq_field_setname(tree, "options");
    kq_field_deleteall(tree);
    EXPECT_EQ(kq_field_getnbkey(tree), 0);
    EXPECT_EQ(kq_field_gettexteditor(tree), nullptr);
    EXPECT_EQ(kq_field_getgrapheditor(tree), nullptr);
    EXPECT_STREQ(kq_field_getname(tree), "options");
    EXPECT_EQ(kq_field_insertkey(nullptr, "x", "", ""), -1);
}

TEST_F(KqFieldTest, CopiesAreDeepAndNameless)
{
    kq_field_setname(tree, "source");
    kq_field_insertkey(tree, "sub", "", "");
    kq_tfield* sub = kq_field_new();
    kq_field_insertkey(sub, "x", "1", "");
    // sub now belongs to tree and goes away with it. The local pointer stays only for comparing
    // with the copy.
    kq_field_setindexedkeyfield(tree, 0, sub);
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    kq_winbox_texteditorinsertline(doc, "line", -1, -1, -1);
    kq_field_settexteditor(tree, doc);
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_setname(graph, "map");
    kq_field_setgrapheditor(tree, graph);
    // tree needs a wrapper of its own here, otherwise the null parent class of the copy would
    // prove nothing.
    wrap(tree);

    kq_tfield* copy = kq_field_copy(tree);
    EXPECT_STREQ(kq_field_getname(copy), "");
    EXPECT_EQ(kq_field_getparentclass(copy), nullptr);
    EXPECT_EQ(kq_winbox_texteditorcmp(kq_field_gettexteditor(copy), doc), 0);
    ASSERT_NE(kq_field_getgrapheditor(copy), graph);
    EXPECT_STREQ(kq_grapheditor_getname(kq_field_getgrapheditor(copy)), "map");
    kq_tfield* copiedsub = kq_field_getnamedkeyfield(copy, "sub");
    ASSERT_NE(copiedsub, sub);
    // Writing through the copy and then reading the original shows that the nested field was
    // duplicated rather than shared.
    kq_field_setnamedkeyvalue(copiedsub, "x", "2");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sub, "x"), "1");
    // tree is still alive and is freed in TearDown, so any part shared between the two would be
    // released twice.
    kq_field_free(copy);
}

TEST_F(KqFieldTest, FreeingATreeFreesItsWrapper)
{
    kq_field* wrapper = wrap(tree);
    EXPECT_EQ(kq_field_getparentclass(tree), wrapper);
    wrapper->setnamedkeyint("missing", 3);
    kq_field_insertkey(tree, "n", "", "int1");
    wrapper->setnamedkeyint("n", 12);
    EXPECT_EQ(wrapper->getnamedkeyint("N", -1), 12);
    kq_field_free(tree);  // the fixture's heap check finds the wrapper gone
    // Keeps TearDown from freeing the same field again.
    tree = nullptr;
}

TEST_F(KqFieldTest, ValuesAreNormalisedByTheirControl)
{
    struct Case {
        const char* control;
        const char* value;
        const char* stored;
    };
    // Text that is no number counts as 0, which is why "true" turns into "0". Missing components
    // are filled with 0 and surplus ones dropped. Limits come in pairs, one pair per component:
    // 20,20 under 0..10 and 100..200 becomes 10,100. The lower limit is applied before the upper,
    // so with 10,5 the value 7 rises to 10 and ends at 5; without limits both are 0. A list keeps
    // the given spelling of a known entry and replaces an unknown one with its first entry. Under
    // string, vector or an empty control the text stays as it is.
    const Case cases[] = {
        {"bool", "1", "1"},
        {"bool", "true", "0"},
        {"int1", "0x10", "16"},
        {"int1", "abc", "0"},
        {"int2", "5", "5,0"},
        {"int2", "7,8,9", "7,8"},
        {"int1limit,0,100", "150", "100"},
        {"int1limit,0,100", "-3", "0"},
        {"int1limit", "42", "0"},
        {"int1limit,10,5", "7", "5"},
        {"int2limit,0,10,100,200", "20,20", "10,100"},
        {"INT3", "1,2", "1,2,0"},
        {"list,low,medium,high", "MEDIUM", "MEDIUM"},
        {"list,low,medium,high", "huge", "low"},
        {"list", "anything", ""},
        {"color", "300,-1,128", "255,0,128,0"},
        {"id", "42", "0x0000002a"},
        {"id", "0x2a", "0x0000002a"},
        {"string", "as is, 1", "as is, 1"},
        {"vector", "anything", "anything"},
        {"", "anything", "anything"},
    };
    for (const Case& c : cases) {
        kq_field_deleteall(tree);
        kq_field_insertkey(tree, "k", c.value, c.control);
        EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 0), c.stored) << c.control << " " << c.value;
    }
    kq_field_deleteall(tree);
    kq_field_insertkey(tree, "k", "12", "");
    kq_field_setindexedkeyname(tree, 0, "renamed");
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 0), "12");
    // Setting a control applies it at once to the value already stored: 12 is cut to the upper
    // limit 5.
    kq_field_setindexedkeycontrol(tree, 0, "int1limit,0,5");
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 0), "5");
}

TEST_F(KqFieldTest, FloatsAreWrittenBack)
{
    kq_field_insertkey(tree, "f", "0.5, junk", "float2");
    kq_field_insertkey(tree, "g", "2.5", "float1limit,0,1");
    // The expected text is built with the engine's own float formatting, so the test does not
    // depend on how many digits it writes. "junk" reads as 0, and 2.5 is cut to 1.
    char expected[KQ_FIELD_TEXTSIZE];
    kq_str_floattodec(expected, 0.5f);
    kq_str_append(expected, ",");
    kq_str_appendfloat(expected, 0.0f);
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 0), expected);
    kq_str_floattodec(expected, 1.0f);
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 1), expected);
}

TEST_F(KqFieldTest, TextFormLinesBecomeKeys)
{
    struct Case {
        const char* line;
        const char* name;
        const char* value;
        const char* control;
    };
    // Quotes protect commas: the quoted colour stays whole, while the bare one is split at its
    // commas into value 255 and control 0, and the rest is lost. Without a comma the blanks in the
    // remainder vanish, giving "1bool". The name ends at the first separator, so in "my key(" the
    // blank wins over the bracket and the rest is no longer read as the quoted form. Controls act
    // during import too: speed 7 is stored as 5.
    const Case cases[] = {
        {R"(speed("7","int1limit,0,5"))", "speed", "5", "int1limit,0,5"},
        {R"(name "Coach")", "name", "Coach", ""},
        {"flag,1,bool", "flag", "1", "bool"},
        {"flag 1 bool", "flag", "1bool", ""},
        {"color 255,0,0,255", "color", "255", "0"},
        {R"(color("255,0,0,255","color"))", "color", "255,0,0,255", "color"},
        {R"(my key("v","c"))", "my", "key(v", "c)"},
    };
    for (const Case& c : cases) {
        kq_twbtexteditor* doc = kq_winbox_texteditornew();
        kq_winbox_texteditorinsertline(doc, c.line, -1, -1, -1);
        // Nothing clears tree between cases, so the count of 1 below also shows that an import
        // replaces the existing keys.
        kq_field_importfromtexteditor(tree, doc);
        // The editor can go before the checks, because the keys hold their own text.
        kq_winbox_texteditorfree(doc);
        ASSERT_EQ(kq_field_getnbkey(tree), 1) << c.line;
        EXPECT_STREQ(kq_field_getindexedkeyname(tree, 0), c.name) << c.line;
        EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 0), c.value) << c.line;
        EXPECT_STREQ(kq_field_getindexedkeycontrol(tree, 0), c.control) << c.line;
    }
    const char text[] = "\n   \n; note\n# note\n// note\n,starts with a comma\nkept 1\n";
    // Empty and blank lines, the three comment styles and a line without a name before its comma
    // yield no key. The size leaves out the terminating zero of the array.
    kq_twbtexteditor* doc = kq_winbox_texteditorcreatefrombuffer(text, sizeof text - 1);
    kq_field_importfromtexteditor(tree, doc);
    kq_winbox_texteditorfree(doc);
    EXPECT_EQ(names(tree), (Names{"kept"}));
}

TEST_F(KqFieldTest, ExportThenImportKeepsNamesControlsAndOrder)
{
    kq_field_insertkey(tree, "speed", "1.5", "float1limit,0,10");
    kq_field_insertkey(tree, "size", "3,4", "int2");
    kq_field_insertkey(tree, "mode", "High", "list,low,high");
    // The id is not part of the exported line, so the imported key has id 0 further down.
    kq_field_setindexedkeyid(tree, 0, 9);
    kq_twbtexteditor* doc = kq_field_exporttotexteditor(tree);
    char* line = nullptr;
    kq_winbox_texteditorgetline(doc, &line, nullptr, nullptr, 0);
    // The number is taken from the stored value, because the control has already rewritten "1.5"
    // in the engine's float format.
    EXPECT_EQ(std::string(line), "speed(\"" + std::string(kq_field_getindexedkeyvalue(tree, 0)) + "\",\"float1limit,0,10\")");

    kq_tfield* back = kq_field_new();
    kq_field_importfromtexteditor(back, doc);
    // The exported editor belongs to the caller, who has to free it.
    kq_winbox_texteditorfree(doc);
    ASSERT_EQ(names(back), (Names{"speed", "size", "mode"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(kq_field_getindexedkeyvalue(back, i), kq_field_getindexedkeyvalue(tree, i));
        EXPECT_STREQ(kq_field_getindexedkeycontrol(back, i), kq_field_getindexedkeycontrol(tree, i));
    }
    EXPECT_EQ(kq_field_getindexedkeyid(back, 0), 0);
    kq_field_free(back);
    EXPECT_EQ(kq_field_exporttotexteditor(nullptr), nullptr);
}

namespace {

using KqFieldScript = KqContainersTestOn<KqZadTest>;

}  // namespace

TEST_F(KqFieldScript, BindingsWorkOnScriptTrees)
{
    // The names are grouped by the return type each binding is expected to have: pointers as
    // KQ_GEL_VOID, then floats, then integers. A new binding belongs in the list that matches its
    // result.
    const std::vector<const char*> pointers = {
        "kq_field_getparentclass",     "kq_field_new",
        "kq_field_load",               "kq_field_loadchunck",
        "kq_field_exporttotexteditor", "kq_field_getname",
        "kq_field_copy",               "kq_field_getindexedkeyname",
        "kq_field_getindexedkeyvalue", "kq_field_getindexedkeycontrol",
        "kq_field_getindexedkeyfield", "kq_field_getnamedkeyvalue",
        "kq_field_getnamedkeycontrol", "kq_field_getnamedkeyfield",
        "kq_field_gettexteditor",      "kq_field_getgrapheditor"};
    const std::vector<const char*> floats = {"kq_field_getindexedkeyfloat", "kq_field_getnamedkeyfloat"};
    const std::vector<const char*> ints = {
        "kq_field_ginstall", "kq_field_setparentclass", "kq_field_save", "kq_field_savechunck", "kq_field_free", "kq_field_importfromtexteditor",
        "kq_field_setname", "kq_field_deleteall", "kq_field_insertkey", "kq_field_insertindexedkey",
        "kq_field_deletekey", "kq_field_renamekey", "kq_field_getnbkey", "kq_field_setindexedkeyname",
        "kq_field_getkeyindex", "kq_field_setindexedkeyvalue", "kq_field_getindexedkeyint",
        "kq_field_setindexedkeyint", "kq_field_setindexedkeyfloat", "kq_field_setindexedkeycontrol",
        "kq_field_getindexedkeyid", "kq_field_setindexedkeyid", "kq_field_getindexedkeycolor",
        "kq_field_setindexedkeycolor", "kq_field_setindexedkeyfield", "kq_field_moveindexedkeyup",
        "kq_field_moveindexedkeydown", "kq_field_moveindexedkeytopos", "kq_field_setnamedkeyname",
        "kq_field_setnamedkeyvalue", "kq_field_getnamedkeyint", "kq_field_setnamedkeyint",
        "kq_field_setnamedkeyfloat", "kq_field_setnamedkeycontrol", "kq_field_getnamedkeyid",
        "kq_field_setnamedkeyid", "kq_field_getnamedkeycolor", "kq_field_setnamedkeycolor",
        "kq_field_setnamedkeyfield", "kq_field_movenamedkeyup", "kq_field_movenamedkeydown",
        "kq_field_movenamedkeytopos", "kq_field_settexteditor", "kq_field_setgrapheditor", "kq_field_controlkey", "kq_field_controlallkey"};
    std::vector<KqScriptName> names;
    for (const char* name : pointers) names.push_back({name, KQ_GEL_VOID});
    for (const char* name : floats) names.push_back({name, KQ_GEL_FLOAT});
    for (const char* name : ints) names.push_back({name, KQ_GEL_INT});
    EXPECT_EQ(kq_unboundnames(kq_field_ginstall, names), std::vector<std::string>{});

    // In build, the pointer returned by kq_field_new arrives in $a0 and must be saved in tree
    // before further calls use it. Renaming through "SPEED" relies on names matching without
    // regard to case. The float getter comes last so that its result is still in $f0 when the
    // label returns.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim tree,void
dim c0,int
dim c1,int
dim c2,int
dim c3,int
label build
  callcfunction kq_field_new
  mov tree,$a0
  callcfunction kq_field_insertkey,tree,string::"speed",string::"",string::"float1limit,0,10"
  callcfunction kq_field_setnamedkeyfloat,tree,string::"speed",12.5
  callcfunction kq_field_setnamedkeyname,tree,string::"SPEED",string::"pace"
  callcfunction kq_field_setindexedkeycolor,tree,0,1,2,3,400
  callcfunction kq_field_getnamedkeycolor,tree,string::"pace",c0,c1,c2,c3
  callcfunction kq_field_getnamedkeyfloat,tree,string::"pace",-1
  ret
label free
  callcfunction kq_field_free,tree
  ret
label nulltree
  callcfunction kq_field_getnbkey,0
  ret
)");
    kq_field_ginstall(gel);
    run(gel, "build");
    // The limit in the control cuts 12.5 to 10, and the value survives the renaming to "pace". The
    // fourth colour component is clamped from 400 to 255.
    EXPECT_EQ(floatof("$f0"), 10.0f);
    EXPECT_EQ(intof("main::c3"), 255);
    EXPECT_EQ(intof("main::c1"), 2);
    // The script created this field, so the script has to free it; the fixture used here has no
    // field of its own.
    run(gel, "free");
    // The label passes 0 instead of tree, so the field just freed is not touched, and the binding
    // reports the null.
    EXPECT_NE(kq_printed([&] { run(gel, "nulltree"); }).find("Error C file:\"kq_field\""), std::string::npos);
}
