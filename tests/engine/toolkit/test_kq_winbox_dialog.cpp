// A dialog written as a script: built from source on the disc by the script tools, its window and
// controls made through the toolkit's bindings, then used through desk lines as a user would.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"

namespace {

// Compiles this script dialog, runs it while desk lines supply the pointer and keys frame by
// frame, then checks the script's variables and the first and last frames shown. The check box and
// the input write through pmask and pcount into mask and count. Each address is copied out of $a0
// at once, because the next addressof puts another one there. The loop displays and tests the
// window until the test answers -1 or the "ok" button has been pressed.
constexpr char kDialog[] = R"(dim w,kq_twbwindow
dim pic,kq_tbitmap
dim nomenu,kq_twinboxmenu
dim nopicture,kq_tbitmap
dim mask,int
dim count,int
dim pmask,void
dim pcount,void
dim px,int
dim py,int
dim r,int
dim pressed,int
dim centre,int
label main
count=3
centre=-1
pic=kq_winbox_windowcreatebitmap(string::"dialog",100,60,nomenu,kq_winbox_getcolor1(),kq_winbox_getcolor2(),kq_winbox_getcolor3())
w=kq_winbox_windowcreate(string::"Script dialog",pic,nomenu,0,centre,centre)
addressof mask
pmask=$a0
addressof count
pcount=$a0
kq_winbox_windowcreatecheckboxressource(w,string::"check",string::"Check",4,4,5,0,pmask,0)
kq_winbox_windowcreateintinputressource(w,string::"count",string::"Count",4,16,4,0,10,pcount,0)
kq_winbox_windowcreatebuttonressource(w,string::"ok",string::"Ok",nopicture,4,30,0,0,0)
do
  kq_winbox_windowdisplay(w)
  r=kq_winbox_windowtest(w,px,py)
  if r,==,-1
    break
  endif
  pressed=kq_winbox_windowtestressource(w,string::"ok")
loopwhile pressed,==,0
kq_winbox_windowkill(w)
end 0
)";

class WinboxDialog : public KestruneTest {
protected:
    KqTempDir frames;

    void SetUp() override
    {
        KestruneTest::SetUp();
        use([] {}, [] { kq_sys_setdebugmode(0); });
        use([] {}, KPADHostClearScript);
    }

    // A press on the centred dialog at content pixel (x, y) in the frame, the pointer there a
    // frame before.
    static std::string press(int frame, int x, int y)
    {
        // Read from the installed skin, so the toolkit must be installed before a press is
        // composed.
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        // The sums repeat the centring on a 640 x 480 screen: x starts at (640 - 202) / 2 = 219
        // plus the border, y at (480 - 140) / 2 + 18 = 188. Content pixel (12, 12) is thus screen
        // row 200. Another screen mode or window size needs other numbers here.
        const std::string at = " desk pointer " + std::to_string(((640 - 202) >> 1) + border + x) + " " +
                               std::to_string(((480 - 122 - 18) >> 1) + 18 + y);
        return std::to_string(frame - 1) + at + "\n" + std::to_string(frame) + at + " buttons left\n";
    }

    // The frames presented while the frame folder was set, in order.
    std::vector<KqPicture> presented() const
    {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(frames.path())) names.push_back(entry.path());
        // Drops the five characters before the number and compares by value, as sorting by text
        // would put frame 10 before frame 9. A directory listing has no order of its own.
        const auto number = [](const std::filesystem::path& p) { return std::stoi(p.stem().string().substr(5)); };
        std::sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return number(a) < number(b); });
        std::vector<KqPicture> pictures;
        for (const auto& name : names) pictures.push_back(kq_readpng(name.string()));
        return pictures;
    }

    // Reads from the loaded program, so it must be called before kq_zad_freelink.
    static int variable(kq_tgel* gel, const char* name)
    {
        const int index = kq_zad_getnamedvariable(gel, name);
        EXPECT_GE(index, 0) << name;
        return kq_zad_getvariableint(index);
    }
};

TEST_F(WinboxDialog, AScriptDialogIsUsedThroughTheDesk)
{
    disc.write("scripts/dialog.zad", kDialog);
    // The size must stay the one the press helper calculates with.
    kq_screen_setmode(640, 480, 16, -1, "");
    ASSERT_EQ(install(KQ_KESTRUNE_EMBEDDED), 1);
    for (const char* output : {"dialog.gex", "dialog.gez"}) kq_filememory_directcreate(output);
    kq_geltools_setflag(0);
    kq_geltools_includegel("scripts/dialog.zad");
    // Each step feeds the next: the source is compiled to the gex, the gex packed into the gez,
    // and the gez loaded.
    kq_geltools_compilegel("dialog.gex");
    EXPECT_EQ(kq_geltools_packgez("dialog.gez", "dialog.gex"), 0);
    // Stops before loading if the tools counted an error, and shows the console text to tell
    // which.
    ASSERT_EQ(kq_geltools_getnberrorfound(), 0) << kq_consoletext();
    kq_tgel* gel = kq_geltools_loadgel("dialog.gez");
    ASSERT_NE(gel, nullptr);

    // The check box, then 25 and Enter typed into the input of 0 .. 10, then the button.
    std::string error;
    // Controls are placed in units of two pixels: the check box at (4, 4) begins at pixel (8, 8),
    // so (12, 12) lies on it, and the button at (4, 30) begins at (8, 60), so (14, 66) does too.
    ASSERT_TRUE(KPADHostLoadScript(press(3, 12, 12) + press(6, 20, 40) + "8 desk keys 8\n9 desk type \"25\"\n" +
                                       "10 desk keys 13\n" + press(13, 14, 66),
                                   error))
        << error;
    // Set only around the run, so that the folder holds the dialog's frames and nothing else.
    ASSERT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
    kq_zad_execute(gel, kq_zad_getlabeladress(gel, "main"), 0, 0.0f, 0);
    VIHostSetFrameFolder(nullptr);
    // The check box was created with the value 5, which ticking it puts into mask.
    EXPECT_EQ(variable(gel, "mask"), 5);
    // The typed 25 is above the input's maximum, so 10 is stored.
    EXPECT_EQ(variable(gel, "count"), 10);
    // The -1 exit leaves the loop before pressed is assigned, so 1 shows that the button ended the
    // dialog.
    EXPECT_EQ(variable(gel, "pressed"), 1);

    const std::vector<KqPicture> pictures = presented();
    // With a single picture, front and back would be the same frame.
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_TRUE(kq_matchesgolden(pictures.front(), "toolkit/dialogopen"));
    EXPECT_TRUE(kq_matchesgolden(pictures.back(), "toolkit/dialogdone"));
    kq_zad_freelink(gel);
}

} // namespace
