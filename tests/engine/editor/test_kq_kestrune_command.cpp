// Documents opened by their extension: which names are taken, the first field as the name, scripts
// loaded from their own directory under the name up to the first dot, and a project left to the
// desktop with an empty command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_kestrune_command.h"
#include "tests/engine/editor/kq_kestrune_fixture.h"

namespace {

std::vector<std::string> command_edited; // first line of each text document the editor was given

int command_editorhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* document = static_cast<kq_twbtexteditor*>(kq_plugin_callbackgetvoidparameter(1));
    char* text = nullptr;
    kq_winbox_texteditorgetline(document, &text, nullptr, nullptr, 0);
    command_edited.emplace_back(text != nullptr ? text : "");
    return 0;
}

std::vector<std::string> consolelines()
{
    std::vector<std::string> lines;
    char row[80];
    int color = 0;
    for (int n = 0; n < 500; ++n) {
        kq_console_getline(n, row, &color);
        if (row[0] != 0) lines.emplace_back(row);
    }
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

class KqKestruneCommand : public KqKestruneTest {
protected:
    void SetUp() override
    {
        KqKestruneTest::SetUp();
        command_edited.clear();
        kq_plugin_callbackinsert("kq_winbox_texteditorcb", command_editorhook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
        kq_console_cleartext();
    }
};

TEST_F(KqKestruneCommand, OnlyListedExtensionsOfExistingFilesAreTaken)
{
    home.write("notes.txt", "lower\n");
    home.write("NOTES2.TXT", "capitals\n");
    home.write("code.Cpp", "mixed\n");
    home.write("pic.tgax", "not a picture\n");
    home.write("plain.bin", "bytes\n");
    home.write("empty.txt", "");
    struct Case {
        const char* line;
        int result;
    };
    for (const Case& c : {Case{"notes.txt", 1}, Case{"NOTES2.TXT", 1}, Case{"code.Cpp more words", 1},
                          Case{"pic.tgax", 0}, Case{"plain.bin", 0}, Case{"empty.txt", 0}, Case{"missing.txt", 0},
                          Case{"", 0}})
        EXPECT_EQ(kq_kestrune_command(c.line), c.result) << c.line;
    EXPECT_EQ(command_edited, (std::vector<std::string>{"lower", "capitals", "mixed"}));
}

// Outside console mode the script is loaded in its directory under the name up to its first dot.
TEST_F(KqKestruneCommand, AScriptRunsFromItsDirectoryUnderItsShortName)
{
    ASSERT_EQ(kq_file_createdirectory("scripts"), 0);
    home.write("scripts/a.zad", "label main\r\nend 1\r\n");
    home.write("scripts/a.b.zad", "label main\r\nthis does not compile(\r\n");
    EXPECT_EQ(kq_kestrune_command("scripts/a.b.zad"), 1);
    const std::vector<std::string> lines = consolelines();
    EXPECT_TRUE(has(lines, "Executing...")) << "a.zad ran";
    EXPECT_TRUE(has(lines, "Operations done."));
    EXPECT_FALSE(has(lines, "Errors found!"));
}

TEST_F(KqKestruneCommand, AScriptWithoutMainStillReports)
{
    home.write("nomain.zad", "label other\r\nend 1\r\n");
    EXPECT_EQ(kq_kestrune_command("nomain.zad"), 1);
    const std::vector<std::string> lines = consolelines();
    EXPECT_TRUE(has(lines, "Executing..."));
    EXPECT_TRUE(has(lines, "Operations done."));
}

// The project is left to the desktop: 0, and an empty command line.
TEST_F(KqKestruneCommand, AProjectReturnsZeroAndClearsTheCommandLine)
{
    home.write("game.prj", "not read here");
    kq_sys_setcommandline("game.prj");
    kq_baseed_setptrbase(nullptr); // no level open: the project's close frees the open one
    use([] {}, [this] { kq_baseed_setptrbase(level); });
    EXPECT_EQ(kq_kestrune_command("game.prj"), 0);
    EXPECT_STREQ(kq_sys_getcommandline(), "");
}

} // namespace
