// The world builder seen from scripts: its names in their order, every one an int binding, and the
// null levels and pictures reported.
#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "tests/engine/assettools/kq_wbuilder_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Adjacent literals join into one string, so each piece but the last ends in a space; without it
// two names would run together at the join. The prefix "kq_wbuilder_" is not written here but
// handed over beside the list, and 38 is the number of words in it.
constexpr char wbuilder_names[] =
    "ginstall install uninstall free new check load save loadchunck savechunck editorload editorsave editorsaveas "
    "installdisplay display2d uninstalldisplay ungenerate launch display generate importbitmap importmodel "
    "importtexture importmodeldialog importtexturedialog bitmapinsert bitmapdelete bitmapedit modelinsert "
    "modeldelete modelreplace instancedelete lightdelete instanceinsert instanceproperty lightinsert lightproperty "
    "lightexport";

class KqWbuilderScript : public KqWbuilderTest {
protected:
    void SetUp() override
    {
        KqWbuilderTest::SetUp();
        // The teardown frees the loaded classes while the script engine is still installed, then
        // uninstalls it.
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(KqWbuilderScript, TheNamesRegisterInTheirOrder)
{
    kq_expectnamesinorder(kq_wbuilder_ginstall, "kq_wbuilder_", wbuilder_names, 38);
}

TEST_F(KqWbuilderScript, NullLevelsAndPicturesAreReportedAndChangeNothing)
{
    newgrid(1, 1);
    // One class holds all four calls, each behind its own label. The variable r is declared void
    // and never assigned, so it is the null level or picture that each call receives.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim r,void
label installdisplay
  callcfunction kq_wbuilder_installdisplay,r
  ret
label ungenerate
  callcfunction kq_wbuilder_ungenerate,r
  ret
label importbitmap
  callcfunction kq_wbuilder_importbitmap,r
  ret
label lightexport
  callcfunction kq_wbuilder_lightexport,r
  ret
)",
                                      kq_wbuilder_ginstall);
    // The label is streamed into the check, so a failure tells which of the four calls printed no
    // error.
    for (const char* label : {"installdisplay", "ungenerate", "importbitmap", "lightexport"}) {
        const std::string printed = kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
        EXPECT_NE(printed.find("Error C file:\"kq_wbuilder\""), std::string::npos) << label;
    }
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{});
    EXPECT_EQ(kq_wbuilder_getnbcell(), 1);
}

} // namespace
