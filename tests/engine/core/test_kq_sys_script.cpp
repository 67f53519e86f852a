/*
 * Checks the system and memory functions as scripts reach them. Small listings are assembled with
 * both modules bound, their labels are run, and results are read from the script registers or from
 * a C++ buffer that the script shares. The binding test instead compares the registered names,
 * their order and their result kinds with written lists. Other tests cover what a script call
 * adds: error reports, the script's own file and line in an assertion, and a progress routine
 * called back from C++.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

class KqSysScript : public KqZadTest {
protected:
    // Shared with the scripts through main::mem, so a test can check in C++ what a label wrote.
    uint8_t memory[16] = {};

    void SetUp() override
    {
        KqZadTest::SetUp();
        use(kq_sys_install, kq_sys_uninstall);
        use(kq_console_install, kq_console_uninstall);
    }

    // Each listing must declare mem in class main, because its address is filled in here after
    // assembly. Only the system and dsp names are bound; a listing that calls others needs their
    // ginstall too.
    kq_tgel* load(const char* listing)
    {
        kq_tgel* gel = kq_zadasm_loadwith(listing, kq_sys_ginstall, kq_dsp_ginstall);
        kq_zadasm_variable("main::mem")->value.p = reinterpret_cast<kq_ptrint>(memory);
        return gel;
    }
};

}  // namespace

TEST_F(KqSysScript, EveryNameIsBoundInOrderWithItsResultKind)
{
    // The order matters as much as the names, since it is compared with the registration order
    // below. Addresses and the engine's long use the VOID kind, which is why getint64 and getlong
    // have it while getint32 is INT.
    const std::vector<KqScriptName> sysnames = {
        {"kq_sys_ginstall", KQ_GEL_INT},
        {"kq_sys_install", KQ_GEL_INT},
        {"kq_sys_uninstall", KQ_GEL_INT},
        {"kq_sys_getcommandline", KQ_GEL_VOID},
        {"kq_sys_setcommandline", KQ_GEL_INT},
        {"kq_sys_forceinvertdata", KQ_GEL_INT},
        {"kq_sys_invertdata", KQ_GEL_INT},
        {"kq_sys_initrandom", KQ_GEL_INT},
        {"kq_sys_getrandom", KQ_GEL_INT},
        {"kq_sys_getsegmentrandom", KQ_GEL_INT},
        {"kq_sys_forcetimer", KQ_GEL_INT},
        {"kq_sys_getcrc", KQ_GEL_INT},
        {"kq_sys_getfiletmp", KQ_GEL_INT},
        {"kq_sys_getnametmp", KQ_GEL_INT},
        {"kq_sys_enablelog", KQ_GEL_INT},
        {"kq_sys_disablelog", KQ_GEL_INT},
        {"kq_sys_islogenabled", KQ_GEL_INT},
        {"kq_sys_clearlog", KQ_GEL_INT},
        {"kq_sys_getint8", KQ_GEL_INT},
        {"kq_sys_setint8", KQ_GEL_INT},
        {"kq_sys_getuint8", KQ_GEL_INT},
        {"kq_sys_getint16", KQ_GEL_INT},
        {"kq_sys_setint16", KQ_GEL_INT},
        {"kq_sys_getuint16", KQ_GEL_INT},
        {"kq_sys_getint32", KQ_GEL_INT},
        {"kq_sys_setint32", KQ_GEL_INT},
        {"kq_sys_getuint32", KQ_GEL_INT},
        {"kq_sys_getint64", KQ_GEL_VOID},
        {"kq_sys_setint64", KQ_GEL_INT},
        {"kq_sys_getuint64", KQ_GEL_VOID},
        {"kq_sys_getfloat32", KQ_GEL_FLOAT},
        {"kq_sys_setfloat32", KQ_GEL_INT},
        {"kq_sys_getfloat64", KQ_GEL_FLOAT},
        {"kq_sys_setfloat64", KQ_GEL_INT},
        {"kq_sys_getint", KQ_GEL_INT},
        {"kq_sys_setint", KQ_GEL_INT},
        {"kq_sys_getfloat", KQ_GEL_FLOAT},
        {"kq_sys_setfloat", KQ_GEL_INT},
        {"kq_sys_getlong", KQ_GEL_VOID},
        {"kq_sys_setlong", KQ_GEL_INT},
        {"kq_sys_getvoid", KQ_GEL_VOID},
        {"kq_sys_setvoid", KQ_GEL_INT},
        {"kq_sys_fixed16tofixed32", KQ_GEL_INT},
        {"kq_sys_fixed32tofixed16", KQ_GEL_INT},
        {"kq_sys_floattofixed16", KQ_GEL_INT},
        {"kq_sys_fixed16tofloat", KQ_GEL_FLOAT},
        {"kq_sys_inttofixed16", KQ_GEL_INT},
        {"kq_sys_fixed16toint", KQ_GEL_INT},
        {"kq_sys_fixed16add", KQ_GEL_INT},
        {"kq_sys_fixed16sub", KQ_GEL_INT},
        {"kq_sys_fixed16mul", KQ_GEL_INT},
        {"kq_sys_fixed16div", KQ_GEL_INT},
        {"kq_sys_floattofixed32", KQ_GEL_INT},
        {"kq_sys_fixed32tofloat", KQ_GEL_FLOAT},
        {"kq_sys_inttofixed32", KQ_GEL_INT},
        {"kq_sys_fixed32toint", KQ_GEL_INT},
        {"kq_sys_fixed32add", KQ_GEL_INT},
        {"kq_sys_fixed32sub", KQ_GEL_INT},
        {"kq_sys_fixed32mul", KQ_GEL_INT},
        {"kq_sys_fixed32div", KQ_GEL_INT},
        {"kq_sys_getaddress", KQ_GEL_VOID},
        {"kq_sys_fabsolute", KQ_GEL_FLOAT},
        {"kq_sys_iabsolute", KQ_GEL_INT},
        {"kq_sys_getfield", KQ_GEL_VOID},
        {"kq_sys_setfield", KQ_GEL_INT},
        {"kq_sys_getpack", KQ_GEL_INT},
        {"kq_sys_setpack", KQ_GEL_INT},
        {"kq_sys_getdebugmode", KQ_GEL_INT},
        {"kq_sys_setdebugmode", KQ_GEL_INT},
        {"kq_sys_assert", KQ_GEL_INT},
        {"kq_sys_setprogressbar", KQ_GEL_INT},
        {"kq_sys_launchprogressbar", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_sys_ginstall, sysnames), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_sys_ginstall), kq_namesof(sysnames));
    const std::vector<KqScriptName> dspnames = {
        {"kq_dsp_ginstall", KQ_GEL_INT},
        {"kq_dsp_fill", KQ_GEL_INT},
        {"kq_dsp_fill64", KQ_GEL_INT},
        {"kq_dsp_move", KQ_GEL_INT},
        {"kq_dsp_move64", KQ_GEL_INT},
        {"kq_dsp_move8", KQ_GEL_INT},
        {"kq_dsp_move16", KQ_GEL_INT},
        {"kq_dsp_move32", KQ_GEL_INT},
        {"kq_dsp_getcrc", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_dsp_ginstall, dspnames), std::vector<std::string>{});
    // The pixel-buffer names follow these nine.
    std::vector<std::string> dsporder = kq_registeredorder(kq_dsp_ginstall);
    // Only the first nine names are compared. If fewer were registered, resize would pad with
    // empty strings and the comparison would fail.
    dsporder.resize(dspnames.size());
    EXPECT_EQ(dsporder, kq_namesof(dspnames));
}

TEST_F(KqSysScript, AccessorsFixedPointAndAddresses)
{
    kq_tgel* gel = load(R"(class main
dim mem,void
label poke
  callcfunction kq_sys_setint16,mem,3,-2
  callcfunction kq_dsp_fill,mem,7,2
  ret
label peek
  callcfunction kq_sys_getuint16,mem,3
  ret
label long
  callcfunction kq_sys_getint64,mem,3
  ret
label add
  callcfunction kq_sys_fixed16add,24576,24576
  ret
label address
  callcfunction kq_sys_getaddress,mem,5
  ret
label crc
  callcfunction kq_dsp_getcrc,mem,2
  ret
)");
    // The script stores -2 in bytes 3 and 4 and fills the first two bytes with 7, so the two
    // writes do not overlap. The next labels read what this one leaves, so it must run first.
    run(gel, "poke");
    EXPECT_EQ(memory[0], 7);
    EXPECT_EQ(kq_sys_getint16(memory, 3), -2);
    run(gel, "peek");
    // Integer results arrive in $d0, void ones in $a0.
    EXPECT_EQ(intof("$d0"), 0xFFFE);
    run(gel, "long");
    // Four bytes are read from offset 3: FE FF and two zero bytes never written, which makes
    // 0xFFFE without sign extension.
    EXPECT_EQ(voidof("$a0"), 0xFFFE);
    run(gel, "add");
    EXPECT_EQ(intof("$d0"), 49152);
    run(gel, "address");
    EXPECT_EQ(voidof("$a0"), reinterpret_cast<kq_ptrint>(memory + 5));
    run(gel, "crc");
    EXPECT_EQ(intof("$d0"), kq_dsp_getcrc(memory, 2));
}

TEST_F(KqSysScript, ANullBaseIsReportedAndReadsZero)
{
    kq_tgel* gel = load(R"(class main
dim mem,void
label peek
  callcfunction kq_sys_getint32,mem,0
  ret
)");
    // Replaces the buffer address that load has just put there.
    kq_zadasm_variable("main::mem")->value.p = 0;
    const std::string printed = kq_printed([&] { kq_zad_execute(gel, 0, 5, 0.0f, 0); });
    // The script gets the same zero as a C++ caller, but the error is also printed under the
    // module's name.
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_NE(printed.find("  Error C file:\"kq_sys\""), std::string::npos) << printed;
}

TEST_F(KqSysScript, AssertNamesTheScriptAndItsLine)
{
    kq_tgel* gel = load(R"(class main
dim mem,void
label start
  callcfunction kq_sys_assert,string::"too many"
  ret
)");
    // With mode 0 the call returns after printing, so the test can go on to read the report.
    kq_sys_setdebugmode(0);
    run(gel);
    const char* last = kq_console_getring()->text[499];
    // The length is limited to the row's width, so the read stays inside the row even if no
    // terminator is found.
    EXPECT_EQ(std::string(last, strnlen(last, KQ_CONSOLE_COLUMNS)), "File: main.zad, line 4");
}

namespace {

// Last text given to the callback; a string copy, so it outlives the pointer passed in.
std::string sys_progresstext;
void sys_progresscallback(char* text) { sys_progresstext = text; }

}  // namespace

TEST_F(KqSysScript, ProgressBarRunsTheScriptRoutineThenTheCallback)
{
    kq_tgel* gel = load(R"(class main
dim mem,void
dim dst,void
dim text,void
label start
  ret
label display
  pop text
  callcfunction kq_str_copy,dst,text
  ret
)");
    // The routine calls kq_str_copy, which load does not bind.
    kq_str_ginstall(gel);
    char shown[KQ_STR_BUFFERSIZE] = "";
    // The script writes straight into this local buffer, so the test can compare the text without
    // reading script variables.
    kq_zadasm_variable("main::dst")->value.p = reinterpret_cast<kq_ptrint>(shown);
    kq_sys_setprogressbar(gel, kq_zadasm_label(gel, "display"), sys_progresscallback);
    kq_sys_launchprogressbar("Loading level");
    EXPECT_STREQ(shown, "Loading level");
    EXPECT_EQ(sys_progresstext, "Loading level");

    // Clearing both targets also removes the module's reference to this script. The launch that
    // follows must do nothing, so the earlier text stays.
    kq_sys_setprogressbar(nullptr, 0, nullptr);
    kq_sys_launchprogressbar("nobody listens");
    EXPECT_EQ(sys_progresstext, "Loading level");
}
