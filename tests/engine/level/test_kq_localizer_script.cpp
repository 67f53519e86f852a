// The script names of the localised text table and its subtitles: every name in its order, and
// scripts editing the table's entries within their fields.
#include "engine/level/kq_localizer_subtitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/files/kq_localizer_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Checks the script bindings of the localised text table, first against a list of names and then
// through small assembled programs. The fixture brings up the plug-in layer and the script engine
// on top of the table's own fixture. A program test loads its source, binds the names with
// kq_localizer_ginstall, fills script variables from C++ and runs labels. Effects are read back
// from the table's entries, from the result variables $d0 and $a0, or from what was printed.
// Binding has to come before the first execution.
class KqLocalizerScript : public KqLocalizerTest {
protected:
    void SetUp() override
    {
        KqLocalizerTest::SetUp();
        use(kq_plugin_install, kq_plugin_uninstall);
        use([] { kq_zad_install(); },
            [] {
                // The tests leave their loaded programs behind; they are freed here while the
                // engine is still installed.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

}  // namespace

TEST_F(KqLocalizerScript, EveryNameIsBoundInOrderWithItsResultKind)
{
    // The order counts as well as the set, so a new binding goes in at the place where it is
    // registered. KQ_GEL_VOID marks results that are pointers: texts and the font.
    const std::vector<KqScriptName> names = {
        {"kq_localizer_ginstall", KQ_GEL_INT},
        {"kq_localizer_install", KQ_GEL_INT},    {"kq_localizer_uninstall", KQ_GEL_INT},
        {"kq_localizer_getprefix", KQ_GEL_VOID}, {"kq_localizer_setprefix", KQ_GEL_INT},
        {"kq_localizer_load", KQ_GEL_INT},
        {"kq_localizer_free", KQ_GEL_INT},       {"kq_localizer_getflag", KQ_GEL_INT},
        {"kq_localizer_setflag", KQ_GEL_INT},    {"kq_localizer_getnbid", KQ_GEL_INT},
        {"kq_localizer_getidname", KQ_GEL_VOID}, {"kq_localizer_setidname", KQ_GEL_INT},
        {"kq_localizer_getnamedid", KQ_GEL_INT}, {"kq_localizer_getsound", KQ_GEL_VOID},
        {"kq_localizer_setsound", KQ_GEL_INT},   {"kq_localizer_getunicode", KQ_GEL_VOID},
        {"kq_localizer_setunicode", KQ_GEL_INT}, {"kq_localizer_gettime", KQ_GEL_INT},
        {"kq_localizer_settime", KQ_GEL_INT},
        {"kq_localizer_displaysubtitle", KQ_GEL_INT},      {"kq_localizer_getsubtitlefont", KQ_GEL_VOID},
        {"kq_localizer_setsubtitlefont", KQ_GEL_INT},      {"kq_localizer_getsubtitlepos", KQ_GEL_INT},
        {"kq_localizer_setsubtitlepos", KQ_GEL_INT},       {"kq_localizer_getsubtitlecolor", KQ_GEL_INT},
        {"kq_localizer_setsubtitlecolor", KQ_GEL_INT},     {"kq_localizer_getsubtitlealign", KQ_GEL_INT},
        {"kq_localizer_setsubtitlealign", KQ_GEL_INT},     {"kq_localizer_getsubtitlemaxsize", KQ_GEL_INT},
        {"kq_localizer_setsubtitlemaxsize", KQ_GEL_INT},   {"kq_localizer_newsubtitle", KQ_GEL_INT},
        {"kq_localizer_getcurrentsubtitle", KQ_GEL_INT},   {"kq_localizer_deletecurrentsubtitle", KQ_GEL_INT},
        {"kq_localizer_deleteallactivesubtitle", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_localizer_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_localizer_ginstall), kq_namesof(names));
}

TEST_F(KqLocalizerScript, ScriptsEditEntriesWithinTheirFields)
{
    // The single entry, index 0, holds identifier, sound, text and time. The script overwrites all
    // four.
    append(u"\"ID\",\"s\",\"old\",7");
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim text,void
label edit
  callcfunction kq_localizer_setidname,0,string::"A_VERY_LONG_IDENTIFIER"
  callcfunction kq_localizer_setsound,0,string::"voice/new.snd"
  callcfunction kq_localizer_setunicode,0,text
  callcfunction kq_localizer_settime,0,900
  callcfunction kq_localizer_settime,5,1
  ret
label count
  callcfunction kq_localizer_getnbid
  ret
label badtime
  callcfunction kq_localizer_gettime,3
  ret
label badname
  callcfunction kq_localizer_getidname,-1
  ret
)");
    kq_localizer_ginstall(gel);
    const uint16_t replacement[] = {'n', 0x00E9, 'w', 0};
    // The script receives the text by address, so the array has to outlive the run.
    kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(replacement);
    // The run still returns 0 although its last settime names entry 5, which does not exist.
    EXPECT_EQ(kq_zad_execute(gel, kq_zadasm_label(gel, "edit"), 0, 0.0f, 0), 0);
    // Of the 22 characters given, 15 are kept, followed by the terminating zero.
    EXPECT_STREQ(entry(0).id, "A_VERY_LONG_IDE");
    EXPECT_STREQ(entry(0).sound, "voice/new.snd");
    EXPECT_EQ(text(0), u"n\u00E9w");
    EXPECT_EQ(entry(0).time, 900);
    kq_zad_execute(gel, kq_zadasm_label(gel, "count"), 0, 0.0f, 0);
    // Setting the time of entry 5 added no entries.
    EXPECT_EQ(kq_zadasm_variable("$d0")->value.i, 1);
    kq_zad_execute(gel, kq_zadasm_label(gel, "badtime"), 0, 0.0f, 0);
    // $d0 held 1 from the count before, so this 0 was written by the refused call and is not a
    // leftover.
    EXPECT_EQ(kq_zadasm_variable("$d0")->value.i, 0);
    kq_zad_execute(gel, kq_zadasm_label(gel, "badname"), 0, 0.0f, 0);
    // Pointer results arrive in $a0, and a bad index gives null there.
    EXPECT_EQ(kq_zadasm_variable("$a0")->value.p, 0);
}

// The help writer lives in the toolkit: the table's installer name hands a program its bindings
// through the toolkit's boundary, and reports a null program.
TEST_F(KqLocalizerScript, ItsInstallerNameHandsAProgramTheHelpWritersBindings)
{
    kq_tgel* target = kq_zadasm_load("class target\nlabel start\n  callcfunction kq_help_titl0\n  ret\n");
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim target,void
label give
  callcfunction kq_localizer_ginstall,target
  ret
label givenone
  callcfunction kq_localizer_ginstall,0
  ret
)");
    // Binds only the calling program; target stays unbound until the script hands it over.
    kq_localizer_ginstall(gel);
    kq_zadasm_variable("main::target")->value.p = reinterpret_cast<kq_ptrint>(target);
    // Shows that loading alone binds nothing, so the later non-zero value comes from the script's
    // call.
    ASSERT_EQ(target->instruction[0].param[0].longvalue, 0);
    EXPECT_EQ(kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "give"), 0, 0.0f, 0); }), "");
    EXPECT_NE(target->instruction[0].param[0].longvalue, 0) << "kq_help_titl0 bound";
    EXPECT_NE(kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "givenone"), 0, 0.0f, 0); })
                  .find("Error C file:\"kq_localizer\""),
              std::string::npos);
}
