// The toolkit seen from scripts: its names in registration order, the installer's answer, the
// null-window report, and bound variables the window keeps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// The toolkit's 153 names in registration order, pointer results ":v".
const char* const winbox_allnames = R"(
ginstall install uninstall
getcolor0 getcolor1 getcolor2 getcolor3 getcolor4 insertfont freefont getnamedfont getfontname:v replacefont
getfontsizex getfontsizey getfonttype getfontcellsize getfonttextsize createicon:v getsyntaxcolorfont printfont
printfontextended
inputfont inputfontdynamic printpasswordfont inputpasswordfont
createmenu:v freemenu addmenu getmenu drawmenu rollchildmenu rollmenu menu menudynamic
fileselect
system request installprogress:v progress uninstallprogress screenselect
printconsol printcolorconsol printdirectconsol getconsolnbline getconsolline
consol showconsol showdirectconsol directconsol
addselect getnbselect getselect select listselect freeselect createtreeselect:v addtreeselect getnbtreeselect
gettreeselect treeselect closetreeselect
field:v
selectcolor
windowcreate:v windowdisplay windowrefresh windowtest windowtestdynamic windowgetpixel windowdrawpixel
windowdrawline windowdrawbox windowdrawbitmap windowdrawbitmapblock windowprint windowinput windowprintpassword
windowinputpassword windowkill windowcreatebitmap:v windowcreatetextressource windowcreatecheckboxressource
windowcreateinvcheckboxressource windowcreatebuttonressource windowcreateinvisiblebuttonressource
windowcreateintinputressource windowcreatecharinputressource windowcreatelineressource windowcreatecolorressource
windowcreateboxressource windowcreateblackboxressource windowcreatewhiteboxressource windowcreategroupboxressource
windowcreatehscrollerressource windowcreatevscrollerressource windowcreatesimplebuttonressource
windowcreatecharpasswordinputressource windowgetposxressource windowgetposyressource windowgetsizexressource
windowgetsizeyressource windowgetrealposxressource windowgetrealposyressource windowtestressource windowgetposx
windowgetposy windowsetpos windowgetheadsizex windowgetheadsizey windowgetuserposx windowgetuserposy
modify stringmodify idmodify passwordmodify
texteditornew:v texteditorload:v texteditorloadchunck:v texteditorsave texteditorsavechunck texteditorloadtxt:v
texteditorsavetxt texteditorfree texteditorcreatefrombuffer:v texteditorcrunch texteditorencrypt
texteditordecrypt texteditorcopy:v texteditorcmp texteditorcmpcase texteditorgetname:v texteditorsetname
texteditorinsertline texteditordeleteline texteditorinsertblock texteditordeleteblock texteditorinsertbitmap
texteditordeletebitmap texteditorgetnbbitmap texteditorgetptrbitmap:v texteditorgetline texteditorsetline
texteditorgetnbline texteditordeleteallline texteditorconverttobuffer texteditorgetstartupcursor
texteditorsetstartupcursor
texteditorcreatetreeselect:v texteditor
windoweditor
memoryedit
)";

// Loads small assembled programs, binds the toolkit's functions to them through its installer, and
// checks what a script then sees. The programs are run from their "start" label and leave their
// results in variables, which the tests read and preset by qualified names such as "main::x". The
// interpreter has to be installed before a program is loaded, so SetUp does that after the base
// fixture's own work. One test needs no program and compares the installer's names with the list
// above.
class WinboxScript : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // The tests that run a program don't free it themselves, so the programs are freed
                // here, while the interpreter is still installed.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // Callers ignore this result and look at the script's variables instead.
    static int run(kq_tgel* gel) { return kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0); }
};

TEST_F(WinboxScript, EveryNameIsRegisteredInItsOrder)
{
    // The list leaves out the prefix given here. A function added, removed or moved in the
    // installer needs the same change in the list, and the count has to follow.
    kq_expectnamesinorder(kq_winbox_ginstall, "kq_winbox_", winbox_allnames, 153);
}

// The installer answers what its last registration did, whatever the names before it found.
TEST_F(WinboxScript, TheInstallerAnswersItsLastRegistration)
{
    struct Case {
        const char* declared;
        int result;
    };
    // Each program declares a single function, so the other registrations find nothing to bind.
    // Only memoryedit, the last name in the list, gives 0; windoweditor, just before it, already
    // gives -1.
    const Case cases[] = {{"kq_winbox_windowcreate", -1}, {"kq_winbox_windoweditor", -1}, {"kq_winbox_memoryedit", 0}};
    for (const Case& c : cases) {
        const std::string listing = std::string("class main\nlabel start\n  callcfunction ") + c.declared + "\n  ret\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        EXPECT_EQ(kq_winbox_ginstall(gel), c.result) << c.declared;
        // The call is the program's first instruction and its first parameter holds the bound
        // address. It is set even where the installer answered -1, so that answer doesn't mean
        // that nothing was bound.
        EXPECT_NE(gel->instruction[0].param[0].longvalue, 0) << c.declared << " is bound";
        kq_zad_free(gel);
    }
    EXPECT_EQ(kq_winbox_ginstall(nullptr), -1);
}

TEST_F(WinboxScript, ANullWindowIsReportedAndTheCoordinatesStay)
{
    // The program never assigns w, so the call gets a null window. The integer result comes back
    // in $d0 and is copied to r.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
dim x,int
dim y,int
dim r,int
label start
  callcfunction kq_winbox_windowtest,w,x,y
  mov r,$d0
  ret
)",
                                      kq_winbox_ginstall);
    kq_zadasm_variable("main::x")->value.i = 5;
    kq_zadasm_variable("main::y")->value.i = 7;
    // The 99 makes the later 0 meaningful: it can only come from the call's result, not from a
    // variable left untouched.
    kq_zadasm_variable("main::r")->value.i = 99;
    const std::string printed = kq_printed([&] { run(gel); });
    EXPECT_NE(printed.find("kq_winbox_script.cpp"), std::string::npos) << printed;
    EXPECT_EQ(kq_zadasm_variable("main::r")->value.i, 0);
    EXPECT_EQ(kq_zadasm_variable("main::x")->value.i, 5);
    EXPECT_EQ(kq_zadasm_variable("main::y")->value.i, 7);
}

// A check box made from a script keeps the script's variable itself, and its ninth argument.
TEST_F(WinboxScript, ACheckBoxKeepsTheScriptVariableAndItsShortcut)
{
    ASSERT_EQ(installskin(), 0);
    // Pointer results arrive in $a0, which the next call or addressof overwrites, so pic and w are
    // saved at once. The address of v stays in $a0 and is passed straight on as the eighth
    // argument, with the shortcut 77 as the ninth.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
dim pic,void
dim v,int
label start
  callcfunction kq_winbox_windowcreatebitmap,string::"content",60,40,0,0,0,0
  mov pic,$a0
  callcfunction kq_winbox_windowcreate,string::"Boxes",pic,0,0,10,10
  mov w,$a0
  addressof v
  callcfunction kq_winbox_windowcreateinvcheckboxressource,w,string::"box",string::"Box",4,4,1,0,$a0,77
  ret
)",
                                      kq_winbox_ginstall);
    run(gel);
    auto* window = reinterpret_cast<kq_twbwindow*>(kq_zadasm_variable("main::w")->value.p);
    // A failed creation must stop the test here, since the lines below read through the pointer.
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->nbressource, 1);
    EXPECT_EQ(window->ressource[0].shortcut, 77);
    // Addresses are compared, not values: a private copy of v would hold the same number and still
    // fail.
    EXPECT_EQ(window->ressource[0].value, &kq_zadasm_variable("main::v")->value.i);
    // The check box points into the script's variable, so the window is killed while the program
    // still exists; the teardown frees the program later.
    kq_winbox_windowkill(window);
}

} // namespace
