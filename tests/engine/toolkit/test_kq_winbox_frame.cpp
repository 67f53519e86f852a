// The toolkit as the engine's embedded start installs it: its skin from the resource pack, text
// printed with its fonts and presented as the frame a user sees.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/toolkit/kq_winbox.h"
#include "platform/vi.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

namespace {

using WinboxFrame = KestruneTest;

TEST_F(WinboxFrame, PrintedTextReachesThePresentedFrame)
{
    ASSERT_EQ(install(KQ_KESTRUNE_EMBEDDED), 1);
    ASSERT_TRUE(kq_winbox_ison());
    ASSERT_EQ(ptr_twinboxfont.nbfont, 4);
    kq_screen_setmode(640, 480, 16, -1, "");
    kq_screen_drawbox(0, 0, 640, 480, 255, 255, 255, 255, 0, 255, 255, 255, 255);
    kq_winbox_printfont("x = 12; // n", 16, 16, 1, KQ_WINBOX_SYNTAXNORMAL);
    kq_winbox_printfont("a /* b */ c", 16, 36, 1, KQ_WINBOX_SYNTAXCOMMENT);
    kq_winbox_printfont("s = \"ab\" + 'c'", 16, 56, 2, KQ_WINBOX_SYNTAXNORMAL);
    kq_winbox_printfont("Small font 0123456789", 16, 76, 0, 0x0000);
    const int flags[] = {2, 4, 8, 16, 1};
    const char* names[] = {"Bold (2)", "Outline (4)", "Shadow (8)", "Emboss (16)", "Underline (1)"};
    for (int i = 0; i < 5; ++i)
        kq_winbox_printfontextended(names[i], 16, 100 + 24 * i, 2, 0x4208, -1, -1, flags[i]);
    // The menu bar's titles: white with a black shadow on its dark band.
    kq_screen_drawbox(192, 96, 160, 20, 255, 64, 64, 64, 0, 255, 255, 255, 255);
    kq_winbox_printfontextended("Menu title", 200, 100, 2, 0xFFFF, -1, -1, 8);
    kq_winbox_printfontextended("Bold underlined", 200, 124, 3, 0xF800, -1, -1, 3);
    kq_winbox_printpasswordfont("secret", 200, 148, 1, KQ_WINBOX_SYNTAXNORMAL);

    KqTempDir frames;
    ASSERT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
    kq_screen_flush();
    VIHostSetFrameFolder(nullptr);
    std::vector<std::string> names_;
    for (const auto& entry : std::filesystem::directory_iterator(frames.path())) names_.push_back(entry.path().string());
    ASSERT_EQ(names_.size(), 1u);
    EXPECT_TRUE(kq_matchesgolden(kq_readpng(names_[0]), "toolkit/printed"));
}

// The profiler's overlay writes each element's display string in the toolkit's white, row by row
// over its bars (which are never white).
TEST_F(WinboxFrame, TheProfilerOverlayPrintsItsRows)
{
    ASSERT_EQ(install(KQ_KESTRUNE_EMBEDDED), 1);
    kq_screen_setmode(640, 480, 16, -1, "");
    auto whiterows = [] {
        std::vector<int> rows;
        const auto* pixels = reinterpret_cast<const uint8_t*>(kq_screen_getbuffer());
        for (int row = 0; row < kq_profile_getnbelement(); ++row) {
            int white = 0;
            for (int y = 2 + 12 * row; y < 14 + 12 * row; ++y)
                for (int x = 0; x < 640; ++x) white += kq_le_get16(pixels + 2 * (y * 640 + x)) == 0xFFFF;
            rows.push_back(white > 0 ? 1 : 0);
        }
        return rows;
    };
    kq_screen_drawbox(0, 0, 640, 480, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    kq_profile_disable();
    kq_profile_display2d();
    EXPECT_EQ(whiterows(), std::vector<int>(static_cast<size_t>(kq_profile_getnbelement()), 0)) << "disabled";
    kq_profile_enable();
    kq_profile_display2d();
    EXPECT_EQ(whiterows(), std::vector<int>(static_cast<size_t>(kq_profile_getnbelement()), 1));
}

} // namespace
