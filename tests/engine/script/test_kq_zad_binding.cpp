// The binding interface: registration, argument accessors, results, and the generic binding.
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_stringarray.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"
#include "tests/support/kq_zad_test.h"

namespace {

// What the probe bindings saw during a call.
struct Seen {
    // Return codes of the accessors: 0 for success and -1 for failure. They are kept apart from
    // the values so that a test can check both.
    int results[4];
    int floatresults[4];
    int ints[4];
    float floats[4];
    char text[KQ_GEL_TEXTSIZE];
};
// Bindings have a fixed signature with no room for test data, so they report through this global,
// which the fixture clears before each test.
Seen seen;

int readints(kq_tgelcontainer*, kq_tplugin*)
{
    // Slot i holds argument i - 1, so slot 0 records what the invalid index -1 does.
    for (int i = 0; i < 4; i++) seen.results[i] = kq_zad_getargumentint(i - 1, &seen.ints[i]);
    return 0;
}

int readfloats(kq_tgelcontainer*, kq_tplugin*)
{
    for (int i = 0; i < 4; i++) seen.floatresults[i] = kq_zad_getargumentfloat(i, &seen.floats[i]);
    return 0;
}

int readstringonly(kq_tgelcontainer*, kq_tplugin*)
{
    // Reads the operand as written in the listing, whereas readstring follows a pointer held in a
    // variable.
    seen.results[0] = kq_zad_getargumentstringonly(0, seen.text);
    return 0;
}

int readstring(kq_tgelcontainer*, kq_tplugin*)
{
    seen.results[0] = kq_zad_getargumentstring(0, seen.text);
    return 0;
}

int writeback(kq_tgelcontainer*, kq_tplugin*)
{
    // The types are crossed on purpose: an int goes to a float variable and a float to an int one.
    // Then come a constant and an argument that the call does not have.
    seen.results[0] = kq_zad_setargumentint(0, 7);
    seen.results[1] = kq_zad_setargumentfloat(1, 2.5f);
    seen.results[2] = kq_zad_setargumentint(2, 99);
    seen.results[3] = kq_zad_setargumentint(3, 1);
    return 0;
}

float twopointsevenfive(kq_tgelcontainer*, kq_tplugin*)
{
    // Exact in binary and not whole, so the tests can compare it directly and still see the
    // fraction drop in the integer registers.
    return 2.75f;
}

int minusone(kq_tgelcontainer*, kq_tplugin*)
{
    return -1;
}

void* topbit(kq_tgelcontainer*, kq_tplugin*)
{
    // A number in pointer form that nobody dereferences: negative as a signed value, with 16 in
    // its low 32 bits.
    return reinterpret_cast<void*>(INTPTR_MIN + 16);
}

kq_tgel* nestedclass;

// Runs another label from inside a call, as a host may do.
int runnested(kq_tgelcontainer*, kq_tplugin*)
{
    // The binding returns the nested run's status, 0, and not the 41 that the inner label leaves
    // in $d0.
    return kq_zad_execute(nestedclass, kq_zadasm_label(nestedclass, "inner"), 40, 0.0f, 0);
}

class KqZadBinding : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        seen = Seen{};
    }
};

} // namespace

TEST_F(KqZadBinding, RegisteringBindsEveryOccurrence)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callcfunction hostf,1
  callcfunction other,hostf
  callcfunction hostf,HOSTF
  ret
)");
    EXPECT_EQ(kq_zad_registerintfunction(gel, "hostf", minusone), 0);
    int bound = 0;
    // Walks every parameter of every instruction and ignores case. The listing holds the name once
    // in each of its first two calls and twice in the third, HOSTF included, which makes 4.
    for (int i = 0; i < gel->nbinstruction; i++)
        for (int j = 0; j < gel->instruction[i].nbparam; j++) {
            const kq_tgelparam& param = gel->instruction[i].param[j];
            if (strcasecmp(kq_stringarray_getstring(gel->paramnames, param.textindex), "hostf") != 0) continue;
            // A bound parameter keeps the function's address in longvalue and its return kind in
            // intvalue.
            EXPECT_EQ(param.longvalue, reinterpret_cast<kq_ptrint>(&minusone));
            EXPECT_EQ(param.intvalue, KQ_GEL_INT);
            EXPECT_EQ(param.floatvalue, 0.0f);
            bound++;
        }
    EXPECT_EQ(bound, 4);
    // The name does not occur in the program, so there is nothing to bind and the result is -1.
    EXPECT_EQ(kq_zad_registerfloatfunction(gel, "unused", twopointsevenfive), -1);
    // Registering a name again replaces the earlier function. Labels take no instruction, so the
    // first call is instruction 0.
    EXPECT_EQ(kq_zad_registerintfunction(gel, "hostf", readints), 0);
    EXPECT_EQ(gel->instruction[0].param[0].longvalue, reinterpret_cast<kq_ptrint>(&readints));
}

TEST_F(KqZadBinding, ArgumentsReadByPositionWithConversion)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim x,float
dim y,float
label start
  callcfunction readints,x,y
  callcfunction readfloats,x,y,7
  ret
)");
    kq_zad_registerintfunction(gel, "readints", readints);
    kq_zad_registerintfunction(gel, "readfloats", readfloats);
    kq_zadasm_variable("main::x")->value.f = 2.9f;
    kq_zadasm_variable("main::y")->value.f = -2.9f;
    // A value no accessor would store here, so the zeros found later prove that a bad index inside
    // a run writes 0 as well as returning -1.
    for (int& value : seen.ints) value = 55;
    kq_zad_execute(gel, 0, 0, 0.0f, 0);
    // index -1, 0, 1, 2 of a call with two arguments
    EXPECT_EQ(seen.results[0], -1);
    EXPECT_EQ(seen.ints[0], 0);
    // Conversion cuts toward zero: 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(seen.ints[1], 2);
    EXPECT_EQ(seen.ints[2], -2);
    EXPECT_EQ(seen.results[3], -1);
    EXPECT_EQ(seen.ints[3], 0);
    EXPECT_EQ(seen.floats[0], 2.9f);
    EXPECT_EQ(seen.floats[2], 7.0f);
    EXPECT_EQ(seen.floatresults[2], 0);
    EXPECT_EQ(seen.floatresults[3], -1);
}

TEST_F(KqZadBinding, WithoutARunAccessorsFailAndLeaveTheOutput)
{
    kq_zadasm_load("class main\n  ret\n");
    int value = 55;
    char text[KQ_GEL_TEXTSIZE] = "kept";
    EXPECT_EQ(kq_zad_getargumentint(0, &value), -1);
    // Unlike a bad index during a run, which stores 0, a call outside any run must not touch the
    // output.
    EXPECT_EQ(value, 55);
    EXPECT_EQ(kq_zad_getargumentstring(0, text), -1);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(kq_zad_setargumentint(0, 1), -1);
}

TEST_F(KqZadBinding, WritingBackConvertsAndSparesConstants)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim f,float
dim i,int
label start
  callcfunction writeback,f,i,3
  ret
)");
    kq_zad_registerintfunction(gel, "writeback", writeback);
    kq_zad_execute(gel, 0, 0, 0.0f, 0);
    EXPECT_EQ(floatof("main::f"), 7.0f);
    // The 2.5 written to an int variable is cut to 2, while the 7 written to the float one becomes
    // 7.0.
    EXPECT_EQ(intof("main::i"), 2);
    EXPECT_EQ(seen.results[2], 0); // a constant argument is left unchanged
    // Parameter 0 is the function name, so argument 2 is parameter 3. Writing to it reports
    // success and yet the constant stays 3, so a later run sees the same program.
    EXPECT_EQ(gel->instruction[0].param[3].intvalue, 3);
    EXPECT_EQ(seen.results[3], -1);
}

TEST_F(KqZadBinding, OperandTextDropsTheStringPrefix)
{
    struct Case {
        const char* operand;
        // The prefix is matched in any case and the quotes go with it. A single colon does not
        // make a prefix, so that text comes back whole.
        const char* text;
    } cases[] = {{"string::\"abc\"", "abc"}, {"STRING::abc", "abc"}, {"string:", "string:"}, {"name", "name"}};
    for (const Case& c : cases) {
        std::string listing = std::string("class main\nlabel start\n  callcfunction readstringonly,") + c.operand +
                              "\n  ret\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        kq_zad_registerintfunction(gel, "readstringonly", readstringonly);
        kq_zad_execute(gel, 0, 0, 0.0f, 0);
        EXPECT_EQ(seen.results[0], 0);
        EXPECT_STREQ(seen.text, c.text) << c.operand;
        // Each round loads a class named main again, so the previous one is freed first.
        kq_zad_freeall();
    }
}

TEST_F(KqZadBinding, TextReadFollowsAPointerOrFallsBackToTheOperandText)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim p,void
label start
  callcfunction readstring,p
  ret
)");
    kq_zad_registerintfunction(gel, "readstring", readstring);
    kq_zad_execute(gel, 0, 0, 0.0f, 0);
    // The variable p is still null here, so the operand's own name is the text.
    EXPECT_STREQ(seen.text, "p");
    static const char pointed[] = "pointed text";
    // The variable stores only the address, so the text has to stay alive for the run; it is
    // static.
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(pointed);
    kq_zad_execute(gel, 0, 0, 0.0f, 0);
    EXPECT_STREQ(seen.text, "pointed text");
}

TEST_F(KqZadBinding, TextReadNeverFollowsAnIntOrAFloat)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim n,int
label start
  callcfunction readstring,n
  ret
label number
  callcfunction readstring,12345
  ret
)");
    kq_zad_registerintfunction(gel, "readstring", readstring);
    // A non-zero number that would be read as an address if the accessor ignored the variable's
    // type.
    kq_zadasm_variable("main::n")->value.i = 0x1000;
    kq_zad_execute(gel, 0, 0, 0.0f, 0);
    EXPECT_STREQ(seen.text, "n");
    run(gel, "number");
    EXPECT_STREQ(seen.text, "12345");
}

TEST_F(KqZadBinding, ResultsSpreadIntoTheThreeRegisters)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label floatcall
  callcfunction hostfloat
  ret
label intcall
  callcfunction hostint
  ret
label voidcall
  callcfunction hostvoid
  ret
label unbound
  callcfunction nobody
  ret
)");
    kq_zad_registerfloatfunction(gel, "hostfloat", twopointsevenfive);
    kq_zad_registerintfunction(gel, "hostint", minusone);
    kq_zad_registervoidfunction(gel, "hostvoid", topbit);
    EXPECT_EQ(run(gel, "floatcall"), 0);
    // One result fills all three registers, each in its own type: 2.75 gives 2 in $d0, 2.75 in $f0
    // and 2 in $a0.
    EXPECT_EQ(intof("$d0"), 2);
    EXPECT_EQ(floatof("$f0"), 2.75f);
    EXPECT_EQ(voidof("$a0"), 2);
    run(gel, "intcall");
    EXPECT_EQ(floatof("$f0"), -1.0f);
    run(gel, "voidcall");
    EXPECT_EQ(voidof("$a0"), INTPTR_MIN + 16);
    // $d0 has 32 bits and keeps the low half, 16, whereas $f0 is converted from the whole signed
    // value and so is negative.
    EXPECT_EQ(intof("$d0"), 16);
    EXPECT_LT(floatof("$f0"), 0.0f);
    // An unbound name is skipped: the registers keep the run's arguments.
    EXPECT_EQ(kq_zad_execute(gel, kq_zadasm_label(gel, "unbound"), 8, 1.5f, 9), 0);
    // The values 8, 1.5 and 9 were the run's arguments, so a skipped call changes none of the
    // registers.
    EXPECT_EQ(intof("$d0"), 8);
    EXPECT_EQ(floatof("$f0"), 1.5f);
    EXPECT_EQ(voidof("$a0"), 9);
}

TEST_F(KqZadBinding, ANestedRunReturnsToTheInstructionAfterTheCall)
{
    nestedclass = kq_zadasm_load(R"(class main
label start
  callcfunction runnested
  return $d0
label inner
  return 41
)");
    kq_zad_registerintfunction(nestedclass, "runnested", runnested);
    // start calls the binding, which runs inner to its end. Control must then come back to the
    // return after the call, not stop where the nested run stopped.
    EXPECT_EQ(run(nestedclass), 0);
    EXPECT_EQ(intof("$d0"), 0); // the binding's own result replaced the nested run's 41
    // Both runs must have unwound completely: the call stack is empty and no class is marked as
    // running.
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
    EXPECT_EQ(ptr_tgelthread->gel, nullptr);
}

// ---- The generic binding ----

namespace {

struct Record {
    int value;
};

int recordadd(Record* record, int amount, float scale)
{
    // With 3 and 2.5 the product 7.5 is cut to 7, so a record at 10 becomes 17.
    record->value += static_cast<int>(static_cast<float>(amount) * scale);
    return record->value;
}

// The pointer parameters serve as outputs, one each of int, float and pointer type, so every kind
// of write-back is covered. For 47 they become 4, 23.5 and the pointer value 4.
void splitvalue(int value, int* tens, float* half, Record** self)
{
    *tens = value / 10;
    *half = static_cast<float>(value) / 2.0f;
    *self = reinterpret_cast<Record*>(static_cast<kq_ptrint>(*tens));
}

const char* echoname(const char* name)
{
    // Copied into the global, so the pointer returned is still valid when the test compares it
    // after the run.
    std::strcpy(seen.text, name);
    return seen.text;
}

float halfof(int value)
{
    return static_cast<float>(value) / 2.0f;
}

// The null-object report prints this name as its C file, and the tests below search for it.
static constexpr char kq_bindingsource[] = "kq_test";
// The object form stops a null first argument before the function runs, which recordadd needs
// because it dereferences its record at once. The last row gives halfof a second script name.
const kq_tzadbinding testbindings[] = {
    KQ_ZAD_BINDOBJECT(recordadd),
    KQ_ZAD_BIND(splitvalue),
    KQ_ZAD_BIND(echoname),
    KQ_ZAD_BIND(halfof),
    KQ_ZAD_BINDAS("halfalias", halfof),
};

} // namespace

TEST_F(KqZadBinding, GenericBindingReadsCallsAndWritesBack)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim rec,void
dim tens,int
dim half,float
dim self,void
label start
  callcfunction recordadd,rec,3,2.5
  return $d0
label split
  callcfunction splitvalue,47,tens,half,self
  ret
label echo
  callcfunction echoname,somename
  ret
label halving
  callcfunction halfalias,5
  ret
)");
    kq_zad_registerbindings(gel, testbindings);
    Record record{10};
    // The script holds the address of a local, so the record must outlive the run; recordadd
    // changes it in place.
    kq_zadasm_variable("main::rec")->value.p = reinterpret_cast<kq_ptrint>(&record);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(record.value, 17);
    EXPECT_EQ(intof("$d0"), 17);

    run(gel, "split");
    // The three outputs land in the script variables named as arguments, each converted to the
    // variable's type.
    EXPECT_EQ(intof("main::tens"), 4);
    EXPECT_EQ(floatof("main::half"), 23.5f);
    EXPECT_EQ(voidof("main::self"), 4);

    run(gel, "echo");
    // somename is not declared as a variable, so the function receives the operand's text.
    EXPECT_STREQ(seen.text, "somename");
    EXPECT_EQ(voidof("$a0"), reinterpret_cast<kq_ptrint>(seen.text));

    run(gel, "halving");
    EXPECT_EQ(floatof("$f0"), 2.5f);
    // The generic binding spreads its result as the hand-written ones do: 5 / 2 gives 2.5 in $f0
    // and 2 in $d0.
    EXPECT_EQ(intof("$d0"), 2);
}

TEST_F(KqZadBinding, GenericBindingReportsANullObject)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim rec,void
label start
  callcfunction recordadd,rec,3,1.0
  ret
)");
    kq_zad_registerbindings(gel, testbindings);
    // rec is still null. The run starts with 5 in $d0, so the 0 found afterwards shows that the
    // refused call gives a zero result, while the run itself still ends normally.
    EXPECT_EQ(kq_zad_execute(gel, 0, 5, 0.0f, 0), 0);
    std::string printed = console();
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_NE(printed.find("Zad execution error detected:\n"
                           "  Error ZAD namespace:\"main\"\n"
                           "  Error ZAD line:4\n"
                           "  Error C file:\"kq_test\"\n"
                           "  Error C line:"),
              std::string::npos)
        << printed;
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 1);
}

TEST_F(KqZadBinding, NullObjectReportWithoutARun)
{
    kq_geltools_error("kq_zad", 12);
    // With no class running, the namespace is empty and the line is 0, but the report still prints
    // in full.
    EXPECT_EQ(console(), "Zad execution error detected:\n"
                       "  Error ZAD namespace:\"\"\n"
                       "  Error ZAD line:0\n"
                       "  Error C file:\"kq_zad\"\n"
                       "  Error C line:12\n");
}

// ---- Plug-in argument mode ----

TEST_F(KqZadBinding, PluginModeReadsAndWritesParameterCells)
{
    kq_zadasm_load("class main\n  ret\n");
    kq_plugin_callbacksetintparameter(3, 42);
    kq_plugin_callbacksetfloatparameter(1, 1.25f);
    static const char text[] = "cell text";
    kq_plugin_callbacksetvoidparameter(2, const_cast<char*>(text));
    // From here to the matching end call, an accessor's index means a callback parameter cell and
    // not a script argument. No run is needed, so the class above is loaded but not executed.
    kq_zad_pluginargumentbegin();
    int i = 0;
    float f = 0.0f;
    char buffer[KQ_GEL_TEXTSIZE] = "untouched";
    EXPECT_EQ(kq_zad_getargumentint(3, &i), 0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(kq_zad_getargumentfloat(1, &f), 0);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(kq_zad_getargumentstring(2, buffer), 0);
    EXPECT_STREQ(buffer, "cell text");
    std::strcpy(buffer, "untouched");
    // Operand text belongs to a script call, and here the request fails with -1 and leaves the
    // buffer as it was.
    EXPECT_EQ(kq_zad_getargumentstringonly(5, buffer), -1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(kq_zad_setargumentint(4, -7), 0);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(4), -7);
    kq_zad_pluginargumentend();
    EXPECT_EQ(kq_zad_getargumentint(3, &i), -1); // no run: back to script arguments
}

namespace {

const kq_tzadbinding callbackbindings[] = {
    KQ_ZAD_BIND(halfof),
    KQ_ZAD_BIND(splitvalue),
};

} // namespace

TEST_F(KqZadBinding, WithoutAProgramBindingsBecomeCallbacks)
{
    // The -1 means that no program was bound, not that nothing happened: the function is now in
    // the callback registry under its name.
    EXPECT_EQ(kq_zad_registerintfunction(nullptr, "kq_test_minusone", minusone), -1);
    kq_tplugincallback* callback = kq_plugin_callbackgetnamedfunction("kq_test_minusone");
    ASSERT_NE(callback, nullptr);
    // This -1 is what minusone itself returns.
    EXPECT_EQ(kq_plugin_callbackrunintfunction(callback), -1);

    // A generic binding run as a callback reads and writes the parameter cells (the registry's
    // run switches plug-in argument mode on around it).
    kq_zad_registerbindings(nullptr, callbackbindings);
    kq_plugin_callbacksetintparameter(0, 9);
    EXPECT_EQ(kq_plugin_callbackrunfloatfunction(kq_plugin_callbackgetnamedfunction("halfof")), 4.5f);
    // Inputs and outputs share the cells by argument position: 52 in cell 0 leaves 5 in cell 1 and
    // 26.0 in cell 2.
    kq_plugin_callbacksetintparameter(0, 52);
    kq_plugin_callbackrunintfunction(kq_plugin_callbackgetnamedfunction("splitvalue"));
    // The mode must be off again after the callback, or later accessor calls from scripts would
    // read the cells.
    EXPECT_EQ(kq_zad_ispluginargument(), 0);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(1), 5);
    EXPECT_EQ(kq_plugin_callbackgetfloatparameter(2), 26.0f);
}

// ---- Slots ----

namespace {

int slotcalls;

// The functions a program carrying a tool lends for the slots below.
int slotvalue(int value)
{
    // Counts runs of this function only, which lets a test tell its answers from those of
    // slotvaluetripled or an empty slot.
    ++slotcalls;
    return value * 2;
}

void slotclear(Record* record)
{
    // Has no null check of its own; the object form of the slot and of the lending row keeps a
    // null record away.
    record->value = 0;
}

int slotvaluetripled(kq_tgelcontainer*, kq_tplugin*)
{
    int value = 0;
    kq_zad_getargumentint(0, &value);
    return value * 3;
}

// These rows give a name and a signature but no function, which must come from a table lent under
// the same name.
const kq_tzadbinding slotbindings[] = {
    KQ_ZAD_SLOT("slotvalue", int(int)),
    KQ_ZAD_SLOTOBJECT("slotclear", void(Record*)),
};
constexpr char lendersource[] = "kq_lender";
const kq_tzadbinding lentbindings[] = {
    KQ_ZAD_LEND(lendersource, slotvalue),
    KQ_ZAD_LENDOBJECT(lendersource, slotclear),
};
// Offers the same name through a hand-written binding, to compete with the generic row above.
const kq_tzadbinding laterbindings[] = {KQ_ZAD_HANDINT("slotvalue", slotvaluetripled)};

class KqZadSlot : public KqZadBinding {
protected:
    kq_tgel* gel = nullptr;

    void SetUp() override
    {
        KqZadBinding::SetUp();
        slotcalls = 0;
        // Lent tables outlast a test, so there is only an undo step here. It withdraws both tables
        // even when a test lends one and then fails.
        use([] {},
            [] {
                kq_zad_withdrawbindings(lentbindings);
                kq_zad_withdrawbindings(laterbindings);
            });
        gel = kq_zadasm_load(R"(class main
dim rec,void
label value
  callcfunction slotvalue,21
  ret
label clear
  callcfunction slotclear,rec
  ret
)");
    }

    // The slots registered now, then one of them called with $d0 at 7 before: what $d0 holds after.
    int call(const char* label)
    {
        // Registers before each run, so the run uses whatever tables are lent at that moment.
        kq_zad_registerbindings(gel, slotbindings);
        // An unbound call would leave this 7 in place, so a 0 afterwards proves that the slot was
        // bound.
        kq_zadasm_variable("$d0")->value.i = 7;
        run(gel, label);
        return intof("$d0");
    }
};

} // namespace

TEST_F(KqZadSlot, ASlotAnswersZeroUntilATableLendsItsName)
{
    EXPECT_EQ(call("value"), 0) << "bound to a function answering zero (an unbound call keeps 7)";
    EXPECT_EQ(gel->instruction[kq_zadasm_label(gel, "value")].param[0].intvalue, KQ_GEL_INT);
    kq_zad_lendbindings(lentbindings);
    // 21 doubled is 42; slotvaluetripled gives 63 for the same argument, so the result shows which
    // table filled the slot.
    EXPECT_EQ(call("value"), 42);
    EXPECT_EQ(slotcalls, 1);
    kq_zad_lendbindings(laterbindings);
    EXPECT_EQ(call("value"), 63) << "the latest table lending the name";
    // This table is already lent. Moving it to the front would bring 42 back, so the 63 shows that
    // the order is unchanged.
    kq_zad_lendbindings(lentbindings);
    EXPECT_EQ(call("value"), 63) << "a table lent again keeps its place";
    kq_zad_withdrawbindings(laterbindings);
    EXPECT_EQ(call("value"), 42);
    kq_zad_withdrawbindings(lentbindings);
    EXPECT_EQ(call("value"), 0);
    // Only the two answers of 42 came from slotvalue; the 63s and the zeros did not run it.
    EXPECT_EQ(slotcalls, 2);
}

TEST_F(KqZadSlot, AnObjectSlotReportsANullObjectWhoeverFillsIt)
{
    Record record{5};
    for (bool lent : {false, true}) {
        if (lent) kq_zad_lendbindings(lentbindings);
        // The console is emptied each round, so the report searched for below belongs to this
        // round and not the one before.
        clearconsole();
        kq_zadasm_variable("main::rec")->value.p = 0;
        // The report stands in for the call both times, and $d0 drops from 7 to 0.
        EXPECT_EQ(call("clear"), 0);
        const std::string printed = console();
        EXPECT_NE(printed.find(lent ? "Error C file:\"kq_lender\"" : "Error C file:\"kq_test\""), std::string::npos)
            << printed;
        kq_zadasm_variable("main::rec")->value.p = reinterpret_cast<kq_ptrint>(&record);
        call("clear");
        // With a valid record, an empty slot does nothing and the 5 stays; the lent function sets
        // it to 0.
        EXPECT_EQ(record.value, lent ? 0 : 5) << "lent " << lent;
    }
}

namespace {

// Holds addresses and not copies, so the test can tell a row of the slot table from a lent row
// with the same name.
std::vector<const kq_tzadbinding*> observedrows;

void observerow(const kq_tzadbinding& row)
{
    observedrows.push_back(&row);
}

} // namespace

// What the standard header declares follows the table, whoever fills its slots.
TEST_F(KqZadSlot, TheObserverSeesTheTablesRowsWhoeverFillsThem)
{
    kq_zad_lendbindings(laterbindings);
    observedrows.clear();
    kq_zad_setbindingobserver(observerow);
    kq_zad_registerbindings(gel, slotbindings);
    // The observer is set only around the one registration, so registrations in later tests do not
    // add to the list.
    kq_zad_setbindingobserver(nullptr);
    ASSERT_EQ(observedrows.size(), 2u);
    EXPECT_EQ(observedrows[0], &slotbindings[0]);
    EXPECT_EQ(observedrows[1], &slotbindings[1]);
    EXPECT_TRUE(observedrows[0]->slot);
    // The signature int(int) is written as the return type followed by the arguments.
    EXPECT_STREQ(observedrows[0]->declaration, "int,int");
    // The observer saw the slot's own row, yet the program was bound to the function of the lent
    // table.
    EXPECT_EQ(gel->instruction[kq_zadasm_label(gel, "value")].param[0].longvalue,
              reinterpret_cast<kq_ptrint>(laterbindings[0].intfunction));
}

// ---- Callbacks handed over by scripts ----

namespace {

int straycalls;
int comparecalls;

// Native code never registered: a script handing it over is refused, so it is never called.
int stray(void*, void*, void*)
{
    straycalls++;
    return 0;
}

int registeredcompare(void*, void*, void*)
{
    comparecalls++;
    return 0;
}

class KqZadCallback : public KqZadBinding {
protected:
    kq_tgel* load(const char* listing)
    {
        // Installs the real host functions, so the scripts below call the same bindings that a
        // program would.
        return kq_zadasm_loadwith(listing, kq_zad_ginstall, kq_xarray_ginstall, kq_array_ginstall, kq_lowmem_ginstall,
                                  kq_sys_ginstall, kq_plugin_ginstall);
    }

    static void setcallback(const void* address)
    {
        kq_zadasm_variable("main::cb")->value.p = reinterpret_cast<kq_ptrint>(address);
    }

    static int refusals(const char* what)
    {
        // Counts over all the console text so far, so a total that does not grow shows that
        // nothing more was refused.
        std::string text = console();
        std::string message = std::string("Error: callback refused, not a ") + what;
        int count = 0;
        for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) count++;
        return count;
    }
};

} // namespace

TEST_F(KqZadCallback, NativeCallbacksMustBeRegisteredFunctions)
{
    kq_tgel* gel = load(R"(class main
dim cb,void
dim array,void
dim temp,void
label sort
  callcfunction kq_xarray_sort,array,cb,temp,0
  ret
label watch
  callcfunction kq_lowmem_setidcallback,cb,5
  ret
label heaperror
  callcfunction kq_lowmem_setcrccallback,cb
  ret
label progress
  callcfunction kq_sys_setprogressbar,0,0,cb
  ret
label insert
  callcfunction kq_plugin_callbackinsert,stray,cb
  ret
)");
    kq_txarray* array = kq_xarray_newarraydebug(4, "test", __LINE__);
    // Two cells are the fewest that make the sort compare anything, so an accepted callback would
    // be called.
    for (int i = 0; i < 2; i++) kq_xarray_insertcellenddebug(array, "test", __LINE__);
    int32_t temp = 0;
    kq_zadasm_variable("main::array")->value.p = reinterpret_cast<kq_ptrint>(array);
    kq_zadasm_variable("main::temp")->value.p = reinterpret_cast<kq_ptrint>(&temp);
    // Saved for two uses: to show that the refused calls changed nothing, and to restore the
    // handler at the end.
    kq_lowmem_errorcallback heaperror = ptr_tlowmem.errorcallback;
    int callbacks = kq_plugin_callbackgetnbfunction();
    const char* labels[] = {"sort", "watch", "heaperror", "progress", "insert"};
    setcallback(reinterpret_cast<const void*>(&stray));
    // A refusal does not stop the script: each run still ends with 0.
    for (const char* label : labels) EXPECT_EQ(run(gel, label), 0) << label;
    // Would call the progress callback if the script had managed to set it.
    kq_sys_launchprogressbar("loading");
    EXPECT_EQ(straycalls, 0);
    EXPECT_EQ(ptr_tlowmem.watchcallback, nullptr);
    EXPECT_EQ(ptr_tlowmem.errorcallback, heaperror);
    EXPECT_EQ(ptr_tsys->progresscallback, nullptr);
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), callbacks);
    EXPECT_EQ(refusals("registered function"), 5);

    // The same calls with a function the host registered go through.
    kq_plugin_callbackinsert("compare", reinterpret_cast<kq_tpluginfunction>(&registeredcompare));
    setcallback(reinterpret_cast<const void*>(&registeredcompare));
    for (const char* label : labels) EXPECT_EQ(run(gel, label), 0) << label;
    // Sorting two cells takes one comparison. The other labels only store the function, so the
    // count stays at 1.
    EXPECT_EQ(comparecalls, 1);
    EXPECT_EQ(reinterpret_cast<const void*>(ptr_tlowmem.watchcallback), reinterpret_cast<const void*>(&registeredcompare));
    // One entry comes from the host's insertion above and the other from the insert label, which
    // now goes through.
    EXPECT_EQ(kq_plugin_callbackgetnbfunction(), callbacks + 2);
    EXPECT_EQ(refusals("registered function"), 5);
    // These settings are global and would keep pointing at this test's function, so they are put
    // back before the next test.
    ptr_tlowmem.watchcallback = nullptr;
    ptr_tlowmem.errorcallback = heaperror;
    kq_sys_setprogressbar(nullptr, 0, nullptr);
    kq_xarray_freedebug(array, "test", __LINE__);
}

// A script label handed over is an instruction index holding a label of a loaded class.
TEST_F(KqZadCallback, ScriptCallbacksMustBeLabelsOfLoadedClasses)
{
    kq_tgel* gel = load(R"(class main
dim data,void
dim temp,void
dim at,int
label sort
  callcfunction kq_array_sort,2,data,4,this,at,temp,0
  ret
label compare
  return 1
label progress
  callcfunction kq_sys_setprogressbar,this,at,0
  ret
)");
    int32_t data[2] = {1, 2};
    int32_t temp = 0;
    kq_zadasm_variable("main::data")->value.p = reinterpret_cast<kq_ptrint>(data);
    kq_zadasm_variable("main::temp")->value.p = reinterpret_cast<kq_ptrint>(&temp);
    kq_zadasm_variable("main::at")->value.i = 1; // the "ret" after the sort: no label
    // Both labels hand over index 1, a real instruction but not a label, so the sort leaves the
    // data as it is and no progress program is set.
    run(gel, "sort");
    run(gel, "progress");
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(ptr_tsys->progressprogram, nullptr);
    EXPECT_EQ(refusals("script label"), 2);
    // Instructions 0 and 1 are the sort call and its ret, so compare is index 2, the value
    // expected for progresslabel below.
    kq_zadasm_variable("main::at")->value.i = kq_zadasm_label(gel, "compare");
    run(gel, "sort");
    run(gel, "progress");
    // The label returns 1 for any pair, which the sort takes as a reason to swap, so 1, 2 becomes
    // 2, 1.
    EXPECT_EQ(data[0], 2); // the compare label ran and swapped the cells
    EXPECT_EQ(ptr_tsys->progressprogram, gel);
    EXPECT_EQ(ptr_tsys->progresslabel, 2);
    // Drops the stored class before the fixture frees it, so the progress bar is not left with a
    // dangling pointer.
    kq_sys_setprogressbar(nullptr, 0, nullptr);
}

// Registry handles from scripts are ones the registry holds; a constant never rebinds a host call.
TEST_F(KqZadCallback, HandlesAndHostCallsCannotBeForged)
{
    kq_tgel* gel = load(R"(class main
dim handle,void
label run
  callcfunction kq_plugin_callbackrunintfunction,handle
  ret
label rebind
  callcfunction kq_zad_modifyconstvoid,this,kq_zad_getnbclass,4096
  callcfunction kq_zad_getnbclass
  ret
)");
    kq_plugin_callbackinsert("compare", reinterpret_cast<kq_tpluginfunction>(&registeredcompare));
    // A callback record with the right layout but built on the stack. What counts is whether the
    // registry holds it, so the handle must be refused and stray must not run.
    kq_tplugincallback forged{nullptr, reinterpret_cast<kq_tpluginfunction>(&stray)};
    kq_zadasm_variable("main::handle")->value.p = reinterpret_cast<kq_ptrint>(&forged);
    run(gel, "run");
    EXPECT_EQ(straycalls, 0);
    EXPECT_EQ(refusals("registered callback"), 1);
    // The first instruction tries to change the constant behind the name kq_zad_getnbclass to
    // 4096. If that reached the host call, the second instruction would jump to that address.
    EXPECT_EQ(run(gel, "rebind"), 0);
    EXPECT_EQ(intof("$d0"), 1); // the binding still answers: one class loaded
}
