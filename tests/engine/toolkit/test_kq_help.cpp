// The help writer: HTML lines and highlighting, line breaking, anchors, index entries and pages,
// the content file, documents opened twice or closed unopened, and a whole manual from a script.
#include "engine/toolkit/kq_help.h"

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "tests/engine/toolkit/kq_geltools_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr char kHtmlHead[] = "<font face=\"sans-serif\">\n";
// Written when the document is closed, so htmlbody finds it only after kq_help_htmlclose.
constexpr char kHtmlTail[] = "</tt><br><br><br><br>\n</html>\n";
constexpr char kBlueOpen[] = "<font size=\"3\" color=\"#0000ff\">";
// Starts a line whose element has no tags of its own; in the cases below, a line with tags goes
// without it.
constexpr char kIndent[] = "&nbsp;&nbsp;&nbsp;&nbsp;";

class HelpTest : public KqGeltoolsTest {
protected:
    void SetUp() override
    {
        KqGeltoolsTest::SetUp();
        // Only the tear-down matters here. Documents are closed and the line picture is freed
        // through its empty name before the structure is reset; a reset first would lose the
        // handles and the picture they belong to.
        use([] {},
            [] {
                kq_help_textclose();
                kq_help_htmlclose();
                kq_help_sethlinecolor("", 0, 0, 0, 0);
                *ptr_thelp = kq_thelp{};
            });
        // Both outputs exist as memory files from the start, which gives the writers a place that
        // accepts their bytes.
        install("help.txt", "");
        install("help.html", "");
    }

    // What the HTML document holds between its head and its end.
    static std::string htmlbody()
    {
        const std::string html = bytes("help.html");
        const size_t start = html.find(kHtmlHead);
        // Searched from the end, so text in the body that resembles the tail cannot cut it short.
        const size_t end = html.rfind(kHtmlTail);
        // A missing head or tail gives a text that no expected body equals, so the comparison
        // fails with a readable message instead of an exception from substr.
        if (start == std::string::npos || end == std::string::npos || end < start) return "(not a whole document)";
        // sizeof counts the closing zero of the array, hence the - 1 in both places.
        return html.substr(start + sizeof kHtmlHead - 1, end - start - (sizeof kHtmlHead - 1));
    }

    // The text document's index lines.
    static std::string textindex()
    {
        const std::string text = bytes("help.txt");
        const std::string head = "==============\nDocument index\n==============\n";
        const size_t at = text.find(head);
        // Returns what follows the heading up to the end of the file, so the index has to be the
        // last part of the document.
        return at == std::string::npos ? "(no index)" : text.substr(at + head.size());
    }

    static int openhandles()
    {
        int open = 0;
        // A slot counts as open when its kind is neither none nor closed; both of those mark a
        // slot that holds no file.
        for (int i = 0; i < ptr_tfileglobal.nbhandle; ++i)
            open += ptr_tfileglobal.handle[i].kind != KQ_FILE_KINDNONE && ptr_tfileglobal.handle[i].kind != KQ_FILE_KINDCLOSED;
        return open;
    }
};

std::string fixture(const std::string& name)
{
    // Binary mode keeps line ends as they are stored, because the manuals are compared byte for
    // byte. An unreadable fixture gives an empty string and fails that comparison.
    std::ifstream in(std::string(KQ_FIXTURES_DIR) + "/toolkit/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Builds the dotted part of an index entry: a blank and a dot are added first, then dots up to the
// length. "  Next" has 6 characters, becomes 8, and 59 more dots bring it to 67. A longer entry
// gets only the blank and the dot.
std::string leader(std::string entry, size_t length)
{
    entry += " .";
    while (entry.size() < length) entry += '.';
    return entry;
}

} // namespace

// How one line of text comes out in HTML, by element, colours and tags.
TEST_F(HelpTest, LinesTakeTheirColourHighlightingAndTags)
{
    struct Case {
        const char* what;
        int element;
        kq_thelpcolor own;
        kq_thelpcolor given;
        const char* opentag;
        const char* text;
        std::string html;
    };
    const std::string blue = kBlueOpen;
    // An alpha of 255 means that no colour is set. A given colour with alpha 0 wins, as in the
    // code case with #102030; otherwise the element's own colour is used. When both are 255, print
    // and code lines are highlighted, with signs such as = ( ; in blue, while the warning is only
    // escaped.
    const Case cases[] = {
        {"own colour unset", KQ_HELP_PRINT, {0, 0, 0, 0}, {255, 0, 0, 0}, "", "x",
         std::string(kIndent) + "<font size=\"3\" color=\"#000000\">x</font><br>\n"},
        {"highlighted", KQ_HELP_PRINT, {255, 0, 0, 0}, {255, 0, 0, 0}, "", "a=b;",
         std::string(kIndent) + "<font size=\"3\">a" + blue + "=</font>b" + blue + "&#59;</font></font><br>\n"},
        {"own colour", KQ_HELP_COMNT, {0, 1, 2, 255}, {255, 0, 0, 0}, "", "a<b",
         std::string(kIndent) + "<font size=\"3\" color=\"#0102ff\">a&lt;b</font><br>\n"},
        {"code in a given colour", KQ_HELP_CODES, {0, 0, 0, 0}, {0, 16, 32, 48}, "", "a b&",
         std::string("<tt>") + kIndent + "<font size=\"3\" color=\"#102030\">a&nbsp;b&amp;</font></tt>\n<br>\n"},
        {"highlighted code", KQ_HELP_CODES, {255, 0, 0, 0}, {255, 0, 0, 0}, "", "f()",
         std::string("<tt>") + kIndent + "<font size=\"3\" color=\"#000000\">f" + blue + "(</font>" + blue +
             ")</font></font></tt>\n<br>\n"},
        {"warning, tags", KQ_HELP_WARNG, {255, 9, 9, 9}, {255, 0, 0, 0}, "<p>", "w>",
         "<p>w&gt;</p><br>\n"},
        {"highlighted with tags", KQ_HELP_PRINT, {255, 0, 0, 0}, {255, 0, 0, 0}, "<p>", "a.",
         "<p>a" + blue + ".</font></p><br>\n"},
    };
    for (const Case& c : cases) {
        *ptr_thelp = kq_thelp{};
        // The element is set up after the reset and before the document opens, so each case starts
        // without colours or tags from the one before.
        kq_help_setcolor(c.element, c.own.alpha, c.own.red, c.own.green, c.own.blue);
        // The closing tag is passed only along with an opening one, since cases with an empty
        // opening tag stand for an element without tags.
        kq_help_sethtmltag(c.element, c.opentag, c.opentag[0] ? "</p>" : "");
        kq_help_htmlopen("help.html", "");
        kq_help_line(c.element, c.text, c.given.alpha, c.given.red, c.given.green, c.given.blue);
        kq_help_htmlclose();
        EXPECT_EQ(htmlbody(), c.html) << c.what;
    }
}

TEST_F(HelpTest, LongLinesBreakAfterABlankOnce160CharactersWent)
{
    std::string text, expected = std::string(kIndent) + "<font size=\"3\" color=\"#000000\">";
    for (int i = 0; i < 300; ++i) {
        // Blanks stand at 9, 19, 29 and so on. The one at 159 has only 159 characters before it,
        // so the break waits for the one at 169. The 130 characters left after it are too few for
        // another.
        const bool blank = i % 10 == 9;
        text += blank ? ' ' : 'a';
        expected += blank ? "&nbsp;" : "a";
        if (i == 169) expected += "<br>"; // the first blank with 160 characters before it
    }
    expected += "</font><br>\n";
    kq_help_htmlopen("help.html", "");
    kq_help_print(text.c_str(), 255, 0, 0, 0);
    kq_help_htmlclose();
    EXPECT_EQ(htmlbody(), expected);
}

TEST_F(HelpTest, TitlesAreNumberedAcrossLevels)
{
    kq_help_htmlopen("help.html", "Guide");
    // One counter numbers the anchors whatever the level: the three top titles take 0 to 2 and the
    // next level goes on with 3.
    for (const char* title : {"One", "Two", "Three & more"}) kq_help_titl0(title, 255, 0, 0, 0);
    // Alpha 0 makes this a given colour, so the title shows #010203 while the three before it stay
    // black.
    kq_help_titl1("Four", 0, 1, 2, 3);
    kq_help_htmlclose();
    const std::string body = htmlbody();
    const std::string expected =
        "<a name=\"0\"></a><h1><center><b><i>\n<font size=\"6\" color=\"#000000\">One</font></i></b></center></h1>\n"
        "<a name=\"1\"></a><h1><center><b><i>\n<font size=\"6\" color=\"#000000\">Two</font></i></b></center></h1>\n"
        "<a name=\"2\"></a><h1><center><b><i>\n<font size=\"6\" color=\"#000000\">Three &amp; more</font></i></b>"
        "</center></h1>\n"
        "<a name=\"3\"></a><h2><center><b><u>\n<font size=\"5\" color=\"#010203\">Four</font></u></b></center></h2>\n";
    EXPECT_EQ(body, expected);
    // The document title goes into the head, which htmlbody cuts off, so the whole file is
    // searched.
    EXPECT_NE(bytes("help.html").find("<title>Guide</title>"), std::string::npos);
}

// Index entries carry the page their title starts on: 64 lines to a page, titles counting too.
TEST_F(HelpTest, TextIndexEntriesCarryTheirPage)
{
    kq_help_textopen("help.txt");
    kq_help_titl2("Setup", 255, 0, 0, 0);
    for (int i = 0; i < 60; ++i) kq_help_print("line", 255, 0, 0, 0);
    kq_help_titl3("Late", 255, 0, 0, 0);
    kq_help_print("line", 255, 0, 0, 0);
    kq_help_titl0("Next", 255, 0, 0, 0);
    kq_help_textclose();
    // Each level sets the entry two blanks further in: two for titl0, six for titl2 and eight for
    // titl3.
    const std::string expected =
        leader("      Setup", 67) + ". 1\n" + leader("        Late", 67) + ". 1\n" + leader("  Next", 67) + ". 2\n";
    EXPECT_EQ(textindex(), expected);
    const std::string text = bytes("help.txt");
    EXPECT_EQ(text.substr(0, 13), "Setup\n=====\n ");
    EXPECT_NE(text.find("Late\n----\n"), std::string::npos);
    // A top title has a line of signs above it as well and is set in by 20 blanks; the lower
    // levels start at the margin and are only underlined.
    EXPECT_NE(text.find(std::string(20, ' ') + "====\n" + std::string(20, ' ') + "Next\n"), std::string::npos);
}

TEST_F(HelpTest, ContentLinesAreAppendedWithOrWithoutTheIndex)
{
    install("content.zad", "  old line\n");
    kq_help_htmlsetcontent("content.zad");
    kq_help_setcolor(KQ_HELP_INDEX, 0, 255, 0, 0);
    // The same document is written twice, first without and then with the index. The flag changes
    // the page only: both passes append the same three lines to the content file.
    for (const bool indexed : {false, true}) {
        if (indexed) kq_help_setflagcreateindex();
        kq_help_htmlopen("help.html", "Manual");
        kq_help_titl0("Intro", 255, 0, 0, 0);
        kq_help_titl2("Set up", 255, 0, 0, 0);
        // An empty title is kept on purpose: it still gets an anchor number and a content line.
        kq_help_titl1("", 255, 0, 0, 0);
        kq_help_htmlclose();
        EXPECT_EQ(htmlbody().find("Document index") != std::string::npos, indexed);
    }
    // After the title and the document's name come the level and the anchor number, so "Set up"
    // ends in 2,1: a titl2 and the second title written.
    const std::string lines = "  kq_help_content \"Intro\",\"Manual\",0,0\n"
                              "  kq_help_content \"Set up\",\"Manual\",2,1\n"
                              "  kq_help_content \"\",\"Manual\",1,2\n";
    EXPECT_EQ(bytes("content.zad"), "  old line\n" + lines + lines);
    const std::string body = htmlbody();
    EXPECT_NE(body.find("<a href=\"#0\"><font size=\"3\" color=\"#ff0000\">Intro&nbsp;...."), std::string::npos);
    // A titl2 entry is set in by six blanks here too, and its link leads to anchor 1.
    EXPECT_NE(body.find("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"#1\">"), std::string::npos);
    EXPECT_NE(body.find(".&nbsp;1</font></a><br>\n"), std::string::npos);
}

// On a host folder, where a file opened for writing starts empty, the content file keeps its lines:
// those of the file written, not of a mounted pack's member that shares its name.
TEST_F(HelpTest, AHostContentFileKeepsItsLines)
{
    KqTempDir home;
    KqHostDriver host(home.path());
    std::ofstream(host.path("content.zad")) << "  old line\n";
    use(kq_filevirtual_install, kq_filevirtual_uninstall);
    install("packed.zad", "  packed line\n");
    kq_filevirtual_createopen("pack.dat");
    // The pack stores packed.zad under the name content.zad, so while it is mounted two files
    // answer to that name. Only the host file has the old line that must survive.
    kq_filevirtual_createaddfile("packed.zad", "content.zad");
    kq_filevirtual_createclose();
    kq_tfilevirtual* pack = kq_filevirtual_insert("pack.dat", 0);
    ASSERT_NE(pack, nullptr);
    kq_help_htmlsetcontent("content.zad");
    kq_help_htmlopen("help.html", "Manual");
    kq_help_titl0("Intro", 255, 0, 0, 0);
    kq_help_htmlclose();
    // The pack is taken off before the result is read, and the host file is then opened directly,
    // past the engine's file layer.
    kq_filevirtual_delete(pack);
    std::stringstream content;
    content << std::ifstream(host.path("content.zad")).rdbuf();
    EXPECT_EQ(content.str(), "  old line\n  kq_help_content \"Intro\",\"Manual\",0,0\n");
}

// A document of a kind already open is completed before the next; closing an unopened kind does
// nothing; no file is left open.
TEST_F(HelpTest, OpeningTwiceCompletesTheFirstDocument)
{
    install("first.txt", "old");
    // Nothing has been opened yet, so these two calls must return without touching a file.
    kq_help_textclose();
    kq_help_htmlclose();
    EXPECT_EQ(bytes("first.txt"), "old");
    kq_help_textopen("first.txt");
    kq_help_print("one", 255, 0, 0, 0);
    // The old bytes are still there while the document is open; the new ones reach the file when
    // it is completed.
    EXPECT_EQ(bytes("first.txt"), "old");
    // Opening the second text document completes first.txt, index heading included. From here on
    // only help.txt receives text.
    kq_help_textopen("help.txt");
    kq_help_htmlopen("help.html", "");
    kq_help_htmlopen("help.html", "");
    // One call writes to each open document, so "two" goes into the text and the HTML alike.
    kq_help_print("two", 255, 0, 0, 0);
    kq_help_textclose();
    kq_help_htmlclose();
    kq_help_textclose();
    EXPECT_EQ(bytes("first.txt"), "    one\n==============\nDocument index\n==============\n");
    EXPECT_EQ(bytes("help.txt"), "    two\n==============\nDocument index\n==============\n");
    EXPECT_EQ(openhandles(), 0);
    // No flag may remain set, or a later call would take a closed document for an open one.
    EXPECT_EQ(ptr_thelp->flags, 0u);
}

// A script writes a manual as text and as HTML with every writer; both files are compared whole.
TEST_F(HelpTest, AScriptWritesAManualInBothForms)
{
    // The sample mixes both kinds of line end with a tab, so the included file exercises each of
    // them in both documents.
    install("sample.txt", "int main()\r\n{\treturn 0; }\n");
    install("content.zad", "");
    // The settings come before the documents are opened. Most writers pass alpha 255 and so leave
    // the colour to those settings, while titl2 and warng take their tags.
    install("manual.zad", R"(label start
kq_help_setflagcreateindex()
kq_help_setbackgroundcolor(255,255,255,240)
kq_help_setprintcolor(255,0,0,0)
kq_help_settitl0color(255,0,0,128)
kq_help_settitl1color(255,0,64,0)
kq_help_settitl2htmltag(string::"<h3>",string::"</h3>")
kq_help_setindexcolor(255,0,0,255)
kq_help_setcomntcolor(255,0,128,0)
kq_help_setcodescolor(255,64,64,64)
kq_help_setwarnghtmltag(string::"<b>",string::"</b>")
kq_help_sethlinecolor(string::"",255,128,128,128)
kq_help_htmlsetcontent(string::"content.zad")
kq_help_textopen(string::"help.txt")
kq_help_htmlopen(string::"help.html",string::"Manual")
kq_help_titl0(string::"Manual",255,0,0,0)
kq_help_titl1(string::"Start",255,0,0,0)
kq_help_print(string::"Press A; then B.",255,0,0,0)
kq_help_comnt(string::"a comment",255,0,0,0)
kq_help_titl2(string::"Code",255,0,0,0)
kq_help_codes(string::"x = 1;",255,0,0,0)
kq_help_warng(string::"Careful",255,255,0,0)
kq_help_hline(255,0,0,0)
kq_help_titl3(string::"More",255,0,0,0)
kq_help_pictr(string::"shot.png")
kq_help_ifile(string::"sample.txt",255,0,0,0)
kq_help_phtml(string::"<hr>")
kq_help_textclose()
kq_help_htmlclose()
end 0
)");
    kq_geltools_setflag(0);
    kq_tgel* gel = kq_geltools_compile("manual.zad");
    ASSERT_NE(gel, nullptr) << console();
    run(gel);
    // The program is released before the files are compared; they are complete by then because the
    // script closes both documents itself.
    kq_zad_free(gel);
    EXPECT_EQ(bytes("help.txt"), fixture("helpmanual.txt"));
    EXPECT_EQ(bytes("help.html"), fixture("helpmanual.html"));
    // The four titles use one level each, in order, so level and anchor number agree on each line.
    EXPECT_EQ(bytes("content.zad"), "  kq_help_content \"Manual\",\"Manual\",0,0\n"
                                    "  kq_help_content \"Start\",\"Manual\",1,1\n"
                                    "  kq_help_content \"Code\",\"Manual\",2,2\n"
                                    "  kq_help_content \"More\",\"Manual\",3,3\n");
    EXPECT_NE(console().find("Creating html document:\"help.html\"..."), std::string::npos);
}

TEST_F(HelpTest, TheScriptNamesAreRegisteredInTheirOrder)
{
    // 39 is the number of names in the list and the last argument is the full name of its final
    // entry, so adding a binding means changing the list, the count and possibly that name.
    kq_expectnametable(kq_help_ginstall, "kq_help_", R"(
setflagcreateindex resetflagcreateindex setbackgroundcolor setprintcolor setprinthtmltag
settitl0color settitl1color settitl2color settitl3color
settitl0htmltag settitl1htmltag settitl2htmltag settitl3htmltag
setindexcolor setindexhtmltag setcomntcolor setcomnthtmltag setcodescolor setcodeshtmltag
setwarngcolor setwarnghtmltag sethlinecolor textopen textclose htmlsetcontent htmlopen htmlclose
titl0 titl1 titl2 titl3 pictr print comnt codes warng hline ifile phtml
)", 39, "kq_help_phtml");
}

// The line picture is kept packed; a new one replaces it and an empty name frees it.
TEST_F(HelpTest, TheLinePictureIsReplacedNotLeaked)
{
    kq_bitmap_install();
    // The memory file has to exist before the picture is saved, as the save needs a place that
    // takes writes.
    kq_filememory_directcreate("line.qly");
    kq_tbitmap* picture = kq_bitmap_create("line", 8, 2, 8);
    kq_bitmap_saveall(picture, "line.qly");
    kq_bitmap_free(picture);
    // Taken after the working picture is freed, so the difference later on is the help writer's
    // copy alone.
    const int32_t before = kq_lowmem_getnbusedblock();
    kq_help_sethlinecolor("line.qly", 255, 1, 2, 3);
    ASSERT_NE(ptr_thelp->hlinebitmap, nullptr);
    EXPECT_NE(ptr_thelp->hlinebitmap->crunch, 0); // kept packed
    const int32_t kept = kq_lowmem_getnbusedblock();
    EXPECT_GT(kept, before);
    kq_help_sethlinecolor("line.qly", 255, 1, 2, 3);
    // Setting the same picture again leaves the block count as it was: the earlier copy was freed
    // when the new one came in.
    EXPECT_EQ(kq_lowmem_getnbusedblock(), kept);
    kq_help_sethlinecolor("", 255, 1, 2, 3);
    EXPECT_EQ(ptr_thelp->hlinebitmap, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);

    kq_help_sethlinecolor("line.qly", 255, 1, 2, 3);
    kq_help_htmlopen("help.html", "");
    kq_help_hline(255, 0, 0, 0);
    kq_help_htmlclose();
    // The page refers to the picture by its file name, so the rule in HTML carries neither the
    // colour nor the pixels.
    EXPECT_EQ(htmlbody(), "<center><img SRC=\"line.qly\" border=\"0\"></center><br>\n");
}

// A document whose file cannot be written is named in one dark-red line at its close.
TEST_F(HelpTest, AnUnwrittenDocumentIsReported)
{
    // Only the name ending in .part exists as a memory file. blocked.txt has none, unlike
    // help.txt, which the set-up creates.
    install("blocked.txt.part", "");
    kq_help_textopen("blocked.txt");
    kq_help_print("lost", 255, 0, 0, 0);
    kq_help_textclose();
    const kq_tconsolering* ring = kq_console_getring();
    EXPECT_EQ(lines().back(), "kq_help_textclose() error: blocked.txt not saved!");
    // The bottom row of the ring holds the latest line, so this is the colour of the message just
    // checked.
    EXPECT_EQ(ring->color[KQ_CONSOLE_ROWS - 1], 0x8000);
    EXPECT_EQ(kq_file_getsize("blocked.txt"), 0);
    // The handle must be given back even though the save failed.
    EXPECT_EQ(openhandles(), 0);
}
