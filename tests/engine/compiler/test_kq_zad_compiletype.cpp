// Variables, types and their members, templates and the class statement.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;
// A member as (name, type code, size, offset).
using Members = std::vector<std::tuple<std::string, int, int, int>>;

// Looks types, members and variables up by name and returns tuples, numbers and strings, so that a
// whole layout can be compared with a literal. typeindex gives the position that members and size
// then use in state()->types. The helpers read what precompile left behind, so the tests call it
// first.
class KqCompileType : public KqCompileTest {
protected:
    // typenames and types run in parallel, so the position of a name is also that of its type. A
    // negative result means the name is not declared.
    static int typeindex(const char* name) { return kq_stringarray_getstringindex(state()->typenames, name); }

    // A member entry holds the index of its name, not the text, so each name is fetched from
    // membernames.
    static Members members(const char* type)
    {
        Members found;
        int index = typeindex(type);
        EXPECT_GE(index, 0) << type;
        // EXPECT_GE records the failure but goes on, and ASSERT_GE cannot be used in a function
        // that returns a value, so this return is what keeps a negative index out of types.data.
        if (index < 0) return found;
        const kq_tgelarray<kq_tgelmember>& list = state()->types.data[index].members;
        for (int i = 0; i < list.count; i++) {
            const kq_tgelmember& m = list.data[i];
            found.emplace_back(kq_zad_name(state()->membernames, m.nameindex), m.typecode, m.size, m.offset);
        }
        return found;
    }

    // The type must already be declared, because the index goes straight into types.data.
    static int size(const char* type) { return state()->types.data[typeindex(type)].size; }

    // The substitution works in place and may change the length of the text, so it gets a writable
    // copy of the full text size.
    static std::string substituted(const char* text)
    {
        char buffer[KQ_GEL_TEXTSIZE];
        kq_zad_copytext(buffer, text);
        kq_zad_compilecheckalldefine(compiling(), buffer);
        return buffer;
    }

    // Looks in the container's global variables, not in the compilation. The type number is
    // returned as text so that an absent name can give "none".
    static std::string typedvariable(const std::string& name)
    {
        int index = kq_stringarray_getstringindex(ptr_tgelcontainer->variablenames, name.c_str());
        return index < 0 ? "none" : std::to_string(ptr_tgelcontainer->variables[index].type);
    }
};

} // namespace

TEST_F(KqCompileType, MembersFollowOneAnother)
{
    ASSERT_EQ(precompile("type Vec,nothing\n"
                         "dim x,int\n"
                         "dim y,float\n"
                         "dim flag,int8\n"
                         "endtype\n"
                         "type Big,Vec\n"
                         "dim half,2\n"
                         "dim block,16\n"
                         "dim one,1\n"
                         "dim link,Vec\n"
                         "dim name,string\n"
                         "endtype\n"
                         "type Empty,nothing\n"
                         "endtype\n"
                         "typedef Handle"),
              1)
        << console();
    // Offsets are running sums without padding: 4 + 4 + 1 gives a size of 9, not one rounded up to
    // 12.
    EXPECT_EQ(members("Vec"), (Members{{"x", 1, 4, 0}, {"y", 2, 4, 4}, {"flag", 4, 1, 8}}));
    EXPECT_EQ(size("Vec"), 9);
    EXPECT_EQ(substituted("sizeof::Vec"), "9");
    EXPECT_EQ(substituted("sizeof::y"), "4");
    // The parent is embedded whole, 9 bytes at offset 0, so half starts at 9. A number in place of
    // a type is a size in bytes: half takes 2 and block 16. link takes 8 bytes, not the 9 of Vec,
    // and name reserves 512, so the size is 36 + 512 = 548.
    EXPECT_EQ(members("Big"), (Members{{"Big_@parent", 3, 9, 0},
                                       {"half", 7, 2, 9},
                                       {"block", 1, 16, 11},
                                       {"one", 5, 1, 27},
                                       {"link", 14, 8, 28},
                                       {"name", 3, 512, 36}}));
    EXPECT_EQ(substituted("sizeof::Big"), "548");
    EXPECT_EQ(size("Empty"), 8);
    EXPECT_EQ(size("Handle"), 8);
    EXPECT_EQ(members("Handle"), Members{});
    EXPECT_EQ(listing(), (Lines{"end 0"}));
}

TEST_F(KqCompileType, MemberOperandsReachIntoTheRecordTheVariableHolds)
{
    // hero holds an address, so it must point at storage before a member is touched. The nine
    // bytes there match Vec's 4 + 4 + 1.
    ASSERT_EQ(precompile("type Vec,nothing\n"
                         "dim x,int\n"
                         "dim y,float\n"
                         "dim flag,uint8\n"
                         "endtype\n"
                         "dim hero,Vec\n"
                         "labeldatabyte storage\n"
                         "databyte 0,0,0,0,0,0,0,0,0\n"
                         "label start\n"
                         "mov hero,storage\n"
                         "mov hero.x,-7\n"
                         "mov hero.y,2.5\n"
                         "mov hero.flag,300\n"
                         "mov $d1,hero.x\n"
                         "mov $f1,hero.y\n"
                         "mov $d2,hero.flag\n"
                         "end 0"),
              1)
        << console();
    // Instruction 2 is the store to hero.y, because labels and data add no instructions; y lies at
    // 4, just past the int x.
    const kq_tgelparam& y = compiling()->instruction[2].param[0];
    EXPECT_EQ(y.fieldtype, KQ_GELFIELD_FLOAT);
    EXPECT_EQ(y.fieldoffset, 4);
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    run(gel);
    EXPECT_EQ(intof("$d1"), -7);
    EXPECT_EQ(floatof("$f1"), 2.5f);
    // The uint8 field keeps the low byte: 300 - 256 = 44.
    EXPECT_EQ(intof("$d2"), 44);
}

TEST_F(KqCompileType, GlobalVariablesAreNamedByTheClass)
{
    ASSERT_EQ(precompile("class hero\n"
                         "type Vec,nothing\n"
                         "endtype\n"
                         "dim count,int\n"
                         "dim speed,float\n"
                         "dim handle,void\n"
                         "dim where,Vec\n"
                         "conststring motto,\"go\"\n"
                         "dim name,string"),
              1)
        << console();
    EXPECT_EQ(typedvariable("hero::count"), "0");
    EXPECT_EQ(typedvariable("hero::speed"), "1");
    EXPECT_EQ(typedvariable("hero::handle"), "2");
    EXPECT_EQ(typedvariable("hero::where"), "3");
    const kq_tgel* gel = compiling();
    // Strings are not variables: count, speed, handle and where make 4, while motto and name go to
    // the string data.
    ASSERT_EQ(gel->nbvariable, 4);
    EXPECT_STREQ(kq_zad_getvariablename(gel->variable[3]), "hero::where");
    int name = kq_stringarray_getstringindex(gel->stringentrynames, "name");
    ASSERT_GE(name, 0);
    EXPECT_EQ(gel->stringentry[name], 3);
    // "go" and its zero fill bytes 0 to 2, so name starts at 3 with 512 zero bytes. The explicit
    // length is needed because a plain literal would end at the embedded zero.
    EXPECT_EQ(std::string(gel->stringdata, gel->nbstringdata), std::string("go\0", 3) + std::string(512, '\0'));
}

TEST_F(KqCompileType, TemplatesKeepTheirBodyNestedTemplatesIncluded)
{
    ASSERT_EQ(precompile("template outer,a\n"
                         "mov $d1,a   ; the body is kept as read\n"
                         "template inner,b\n"
                         "mov $d2,b\n"
                         "endtemplate\n"
                         "endtemplate\n"
                         "template tick,nothing\n"
                         "endtemplate\n"
                         "mov $d3,1"),
              1)
        << console();
    // inner is not counted: while outer is open it is just text in outer's body, and its
    // endtemplate is stored there instead of closing outer.
    ASSERT_EQ(state()->templates.count, 2);
    const kq_tgeltemplate& outer = state()->templates.data[0];
    Lines lines;
    for (int i = 0; i < outer.lines.count; i++) lines.push_back(outer.lines.data[i].text);
    EXPECT_EQ(lines, (Lines{"template outer", "mov $d1,a   ", "template inner,b", "mov $d2,b", "endtemplate"}));
    EXPECT_EQ(outer.nbparam, 1);
    EXPECT_STREQ(outer.text.text, "template outer,a");
    EXPECT_EQ(state()->templates.data[1].nbparam, 0);
    EXPECT_EQ(kq_stringarray_getstringindex(state()->templatenames, "tick"), 1);
    EXPECT_EQ(listing(), (Lines{"mov $d3,1", "end 0"}));
    EXPECT_EQ(state()->line, 10); // the body's lines are counted
}

TEST_F(KqCompileType, ClassNamesTheProgramAndItsSelf)
{
    ASSERT_EQ(precompile("class hero\nmov $a1,hero::self"), 1) << console();
    EXPECT_STREQ(compiling()->name, "hero");
    EXPECT_EQ(listing(), (Lines{"mov $a1,this", "end 0"}));
    // The class has to be finished before the next compilation finds it in memory. HERO against
    // hero shows that the names are compared without regard to case.
    ASSERT_NE(kq_zad_finishprecompilation(), nullptr);
    EXPECT_EQ(precompile("class HERO"), 0);
    EXPECT_EQ(console(), report("Error: 'class', an other class with same name allready in memory.", 1, "class HERO"));
}

TEST_F(KqCompileType, Errors)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // In each source the last line is the one refused; the lines before it set up the state.
    // Member names are shared by all types, which is why x in B clashes with x in A.
    const Case cases[] = {
        {"dim x", "Error: 'dim', invalid argument."},
        {"dim x,int,1", "Error: 'dim', invalid argument."},
        {"dim x,bool", "Error: 'dim', invalid argument 2, must be a valid type."},
        {"dim x,int\ndim x,float", "Error: 'dim', name error."},
        {"type A,nothing\ndim mov,int", "Error: 'dim', name error."},
        {"dim s,string\ndim s,string", "Error: 'dim', name error."},
        {"type A,nothing\ndim x,int\nendtype\ntype B,nothing\ndim x,int", "Error: 'dim', name error."},
        {"type A,nothing\ndim x,bool", "Error: 'dim', invalid argument 2, must be a valid type."},
        {"typedef", "Error: 'typedef', invalid argument"},
        {"type A,nothing\ntypedef B", "Error: 'typedef', can not be used in an other 'type'."},
        {"typedef mov", "Error: 'typedef', type_name error"},
        {"typedef A\ntypedef A", "Error: 'typedef', type_name error"},
        {"type A", "Error: 'type', invalid argument"},
        {"type A,nothing\ntype B,nothing", "Error: 'type', can not be used in an other 'type'."},
        {"type goto,nothing", "Error: 'type', type_name error"},
        {"type A,Nope", "Error: 'type', inherited_name error"},
        {"endtype x", "Error: 'endtype', invalid argument"},
        {"endtype", "Error: 'endtype', used without 'type'."},
        {"template t", "Error: 'template', invalid argument"},
        {"endtemplate", "Error: 'endtemplate', 'template' instruction missing"},
        {"class", "Error: 'class', invalid argument"},
        {"class hero\nclass hero", "Error: 'class', class allready defined."},
    };
    for (const Case& c : cases) expectrefused(c.source, c.message);
}

// The template's own line is reported when the document ends inside its body.
TEST_F(KqCompileType, TemplatesMustBeClosedByABareEndTemplate)
{
    EXPECT_EQ(precompile("mov $d1,1\ntemplate t,a\nmov $d1,a"), 0);
    std::string missing = report("Error: 'template', 'endtemplate' instruction missing", 2, "template t,a");
    EXPECT_EQ(console().substr(0, missing.size()), missing);
    discardcompilation();
    // The prefix comparison below needs an empty console, or the first report would stand before
    // the second.
    clearconsole();
    EXPECT_EQ(precompile("template t,a\nendtemplate x"), 0);
    std::string operands = report("Error: 'endtemplate', invalid argument", 2, "endtemplate x");
    EXPECT_EQ(console().substr(0, operands.size()), operands);
}

TEST_F(KqCompileType, ATypeLeftOpenFailsTheCompilation)
{
    // precompile accepts the open type; the check comes when the compilation is finished, so the
    // line reported is 3, one past the two lines read.
    ASSERT_EQ(precompile("type A,nothing\ndim x,int"), 1);
    EXPECT_EQ(kq_zad_finishprecompilation(), nullptr);
    EXPECT_EQ(console(), "!Error: 'type' used without 'endtype'\n!Line:3\n");
}
