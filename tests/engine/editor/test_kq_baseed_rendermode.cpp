// The render modes' script names, which the level editor registers among its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/kq_baseed_rendermode.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Checks the render mode functions that scripts can call: that their names are registered, in
// which order, and that a call from a small script program returns its results. SetUp brings up
// the driver before the script system, and the cleanup frees the loaded programs before it
// uninstalls that system.
class RenderModeScript : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver(4u << 20);
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

// Wraps the registration in a function that returns an int, the form in which both the name checks
// and the script loader take it.
int registermodes(kq_tgel* program)
{
    kq_rendermode_registerbindings(program);
    return 0;
}

TEST_F(RenderModeScript, NamesAreBoundAndWriteIntoTheScriptsText)
{
    // The order counts here, because the list is also compared with the order of registration.
    const std::vector<KqScriptName> names = {
        {"kq_baseed_getrendershortnameindex", KQ_GEL_INT},
        {"kq_baseed_getindexedrendershortname", KQ_GEL_INT},
        {"kq_baseed_selectshortnamedrender", KQ_GEL_INT},
        {"kq_baseed_getrendernameindex", KQ_GEL_INT},
        {"kq_baseed_getindexedrendername", KQ_GEL_INT},
        {"kq_baseed_selectnamedrender", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(registermodes, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(registermodes), kq_namesof(names));

    // Index 21 must write "gma" into the caller's buffer and return 0, and the name "MapAlpha"
    // must give index 18.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim text,void
dim index,int
dim written,int
label start
  callcfunction kq_baseed_getindexedrendershortname,21,text
  mov written,$d0
  callcfunction kq_baseed_getrendernameindex,string::"MapAlpha"
  mov index,$d0
  ret
)",
                                      registermodes);
    // The buffer and the variable "written" start with values the call must replace, so a call
    // that did nothing would leave "stale" and 7.
    char text[512] = "stale";
    kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(text);
    kq_zadasm_variable("main::written")->value.i = 7;
    kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0); });
    EXPECT_STREQ(text, "gma");
    EXPECT_EQ(kq_zadasm_variable("main::written")->value.i, 0);
    EXPECT_EQ(kq_zadasm_variable("main::index")->value.i, 18);
}

} // namespace
