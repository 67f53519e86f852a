// The help document writer: text and HTML documents written element by element.
#include "engine/toolkit/kq_help.h"

#include <cstdio>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox_consol.h"

namespace {

// Writes a plain text document and an HTML document side by side: each title, line, picture, rule
// or included file goes to whichever of the two is open, both or neither. This one object holds
// everything they share, so there is at most one open document of each kind. Titles also add index
// entries carrying the current page, kept in memory until the close calls write them out and free
// them. Colours and tags are read at the moment of writing, so they must be set before the
// elements they affect, and the page background before kq_help_htmlopen.
kq_thelp help_global;

// Text lines per page, and what the other elements add to a document's line counter.
constexpr int HELP_PAGELINES = 64;
// Matches what help_titltext writes: rule, title and rule for levels 0 and 1, title and rule for
// levels 2 and 3.
constexpr int HELP_TEXTTITLELINES[4] = {3, 3, 2, 2};
constexpr int HELP_PICTURELINES = 10;
// Index leaders: the length an entry's dots reach, in the text document and per HTML level.
constexpr int HELP_TEXTLEADER = 67;
// Each level loses two characters because help_writehtmlindex indents it by two more blanks.
// Without the level digit, which is not shown, level 0 gives 2 + 63 and level 3 gives 8 + 57, so
// the dots end at column 65 on every level.
constexpr int HELP_HTMLLEADER[4] = {64, 62, 60, 58};
constexpr int HELP_TITLEINDENT = 20;
constexpr int HELP_BREAKAFTER = 160;
constexpr int HELP_TEXTLINE = 254;
constexpr int HELP_HTMLLINE = 80;
constexpr int HELP_PICTURECRUNCH = 6;
constexpr char HELP_NBSP[] = "&nbsp;";
constexpr char HELP_INDENT[] = "&nbsp;&nbsp;&nbsp;&nbsp;";
constexpr char HELP_BLUEOPEN[] = "<font size=\"3\" color=\"#0000ff\">";

// Opaque black stands for "no colour given". The alpha counts here but is not written out, so {0,
// 0, 0, 0} is a real choice that still prints as 000000, even over an element with its own colour.
bool help_isopaqueblack(const kq_thelpcolor& c)
{
    return c.alpha == 255 && c.red == 0 && c.green == 0 && c.blue == 0;
}

// The writer's colour, or the fallback for opaque black.
kq_thelpcolor help_choose(const kq_thelpcolor& given, const kq_thelpcolor& fallback)
{
    return help_isopaqueblack(given) ? fallback : given;
}

void help_put(const kq_thelpdocument& doc, const char* text)
{
    // The length comes from strlen, so the text must not be null and its terminator stays out of
    // the file.
    kq_file_write(doc.handle, text, static_cast<int>(std::strlen(text)));
}

void help_putrepeated(const kq_thelpdocument& doc, const char* unit, int times)
{
    // A count of zero writes nothing, which the titles without indent rely on.
    for (int i = 0; i < times; ++i) help_put(doc, unit);
}

// "#" is written by the callers' literals; this writes the six digits.
void help_putcolor(const kq_thelpdocument& doc, const kq_thelpcolor& c)
{
    char digits[8];
    // The masks keep each part to two digits, so the text is six characters and fits: 255, 128, 0
    // gives ff8000, and 256 wraps to 00.
    std::snprintf(digits, sizeof digits, "%02x%02x%02x", c.red & 255, c.green & 255, c.blue & 255);
    help_put(doc, digits);
}

// `before` + "#rrggbb" + `after`.
void help_putcolored(const kq_thelpdocument& doc, const char* before, const kq_thelpcolor& c, const char* after)
{
    help_put(doc, before);
    help_putcolor(doc, c);
    help_put(doc, after);
}

// The HTML form of one character: & ; < > as entities; a blank as a non-breaking space or itself.
void help_putescaped(const kq_thelpdocument& doc, char c, bool nbsp)
{
    // A one character string, so that an ordinary character can go through help_put like the
    // entities.
    char plain[2] = {c, 0};
    switch (c) {
    case '&': help_put(doc, "&amp;"); break;
    case ';': help_put(doc, "&#59;"); break;
    case '<': help_put(doc, "&lt;"); break;
    case '>': help_put(doc, "&gt;"); break;
    // Browsers fold runs of plain blanks into one, so text whose spacing matters asks for the
    // entity. Titles ask for plain blanks and can wrap.
    case ' ': help_put(doc, nbsp ? HELP_NBSP : " "); break;
    default: help_put(doc, plain);
    }
}

void help_putescapedtext(const kq_thelpdocument& doc, const char* text, bool nbsp)
{
    for (; *text; ++text) help_putescaped(doc, *text, nbsp);
}

// Plain ASCII alone: an accented Latin-1 letter is outside these ranges, so highlighting treats it
// as punctuation.
bool help_isalnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A text's characters as HTML: highlighted punctuation in blue, and, when breaking, a "<br>"
// after a blank or comma met once 160 characters have gone since the start or the last break.
void help_putcharacters(const kq_thelpdocument& doc, const char* text, bool highlight, bool breaking)
{
    int since = 0;
    for (; *text; ++text) {
        const char c = *text;
        if (highlight && !help_isalnum(c)) {
            help_put(doc, HELP_BLUEOPEN);
            help_putescaped(doc, c, true);
            help_put(doc, "</font>");
        } else {
            help_putescaped(doc, c, true);
        }
        // Counts source characters, not the longer entities. A comma at index 159 does not break,
        // one at index 160 does, and the break follows the character. Text with no blank or comma
        // past that point stays in one piece.
        if (breaking && since >= HELP_BREAKAFTER && (c == ' ' || c == ',')) {
            help_put(doc, "<br>");
            since = 0;
        } else {
            ++since;
        }
    }
}

// A text line's count: past the page's last line a new page starts.
void help_countline(kq_thelpdocument& doc)
{
    // Titles and pictures raise the counter without turning the page, so it may already be past
    // the limit here. From 62, a three line text title gives 65; the next line makes 66, which
    // wraps to 2 on a new page. However far the counter ran, one call turns one page.
    if (++doc.line > HELP_PAGELINES - 1) {
        doc.line %= HELP_PAGELINES;
        ++doc.page;
    }
}

char* help_addentry(kq_thelpdocument& doc)
{
    // Inserting at index nbindex appends, so entries keep the order of the titles, which the HTML
    // anchors depend on.
    auto* entry = static_cast<char*>(kq_array_insertcelldebug(&doc.nbindex, reinterpret_cast<void**>(&doc.index),
                                                             sizeof(kq_thelpentry), doc.nbindex, __FILE__, __LINE__));
    entry[0] = 0;
    return entry;
}

// prefix + title + " ." + dots up to `leader` characters + ". " + page, cut at 511 characters.
void help_makeentry(char* entry, const char* prefix, const char* title, int leader, int page)
{
    kq_str_copy(entry, prefix);
    kq_str_append(entry, title);
    // With prefix "0", title "Intro" and leader 64 this makes 8 characters, and 56 dots follow. A
    // title already past the leader gets none of those, yet still ends in " .. " and the page. The
    // blank before the dots is what help_entryname later stops at.
    kq_str_append(entry, " .");
    while (kq_str_getsize(entry) < leader && kq_str_getsize(entry) < KQ_STR_MAXLENGTH) kq_str_append(entry, ".");
    kq_str_append(entry, ". ");
    kq_str_appenddec(entry, page);
}

// Opens a document as a whole-file save, shown on the console.
void help_opendocument(kq_thelpdocument& doc, const char* kind, const char* name)
{
    char line[KQ_STR_BUFFERSIZE];
    std::snprintf(line, sizeof line, "Creating %s document:\"%s\"...", kind, name);
    kq_winbox_printconsol(line);
    kq_winbox_showconsol(-1, -1);
    // The name is kept because completing the save needs it again.
    kq_str_copy(doc.name, name);
    kq_file_saveopen(name, &doc.handle);
    doc.line = 1;
    doc.page = 1;
    // The index is reset without being freed, so any earlier document must have been closed first;
    // both open calls see to that.
    doc.nbindex = 0;
    doc.index = nullptr;
}

// Completes the document's file; a file that could not be written is named on the console.
void help_closedocument(kq_thelpdocument& doc, const char* closer)
{
    // The entries are gone from here on, so whatever lists them has to run before this call.
    kq_array_freedebug(&doc.nbindex, reinterpret_cast<void**>(&doc.index), __FILE__, __LINE__);
    if (kq_file_saveclose(doc.handle, doc.name, true) != 0) kq_chunckform_reportunsaved(closer, doc.name);
    doc.handle = -1;
}

bool help_isopen(uint32_t flag) { return (help_global.flags & flag) != 0; }

// The title's name in an HTML index entry: after the level digit, up to the leader's dots.
void help_entryname(char* name, const char* entry)
{
    // Walks back over the page number to the last dot, then over the dots to the blank before
    // them. For "1Intro ..... 3" it stops at index 6, and the 5 characters from index 1 are
    // "Intro". Dots ending the title itself survive, as that blank shields them.
    int end = kq_str_getsize(entry) - 1;
    while (end > 0 && entry[end] != '.') --end;
    while (end > 0 && entry[end] == '.') --end;
    kq_str_clear(name);
    // With an empty title the blank sits at index 1, and the name stays empty.
    if (end > 1) kq_str_middle(name, entry, 1, end - 1);
}

// The content file's old bytes, then one script line per index entry: written as a whole-file
// save, so that the lines already there stay whatever kind of file it is.
void help_writecontent()
{
    int handle = -1;
    kq_file_saveopen(help_global.content, &handle);
    // The old bytes have to be in place before anything is added. If they cannot be kept, the loop
    // is skipped and the save is closed as incomplete.
    bool complete = handle >= 0 && kq_file_savekeep(handle, help_global.content) == 0;
    for (int i = 0; complete && i < help_global.html.nbindex; ++i) {
        const char* entry = help_global.html.index[i];
        char name[KQ_STR_BUFFERSIZE];
        help_entryname(name, entry);
        char line[3 * KQ_STR_BUFFERSIZE];
        // The first character of the entry is its level digit, and i is the number of the title's
        // anchor in the HTML document. Three buffers' length leaves room for the name, the title
        // and the fixed text.
        std::snprintf(line, sizeof line, "  kq_help_content \"%s\",\"%s\",%c,%d\n", name, help_global.title, entry[0], i);
        const int length = static_cast<int>(std::strlen(line));
        complete = kq_file_write(handle, line, length) == length;
    }
    if (kq_file_saveclose(handle, help_global.content, complete) != 0)
        kq_chunckform_reportunsaved("kq_help_htmlclose", help_global.content);
}

void help_writehtmlindex()
{
    const kq_thelpdocument& doc = help_global.html;
    help_putcolored(doc, "<center><b><i><u><font size=\"4\" color=\"#", help_global.element[KQ_HELP_TITL1].color,
                    "\">\n");
    help_put(doc, "Document index\n");
    // The tt tag opened here is closed by kq_help_htmlclose.
    help_put(doc, "</font></u></i></b></center><br><tt>\n");
    for (int i = 0; i < doc.nbindex; ++i) {
        const char* entry = doc.index[i];
        // The digit at the front is the level: level 0 is indented by 2 blanks, level 3 by 8.
        help_putrepeated(doc, HELP_NBSP, 2 * (entry[0] - '0' + 1));
        char anchor[64];
        // The entry's position is its link target, equal to the anchor number help_titlhtml wrote
        // for the same title.
        std::snprintf(anchor, sizeof anchor, "<a href=\"#%d\">", i);
        help_put(doc, anchor);
        help_putcolored(doc, "<font size=\"3\" color=\"#", help_global.element[KQ_HELP_INDEX].color, "\">");
        // Skips the level digit, which is there for the code and not for the reader.
        help_putescapedtext(doc, entry + 1, true);
        help_put(doc, "</font></a>");
        help_put(doc, "<br>\n");
    }
}

void help_titltext(int level, const char* text)
{
    kq_thelpdocument& doc = help_global.text;
    static const char* const indents[4] = {"  ", "    ", "      ", "        "};
    // The entry is made before the title's lines are counted, so it carries the page current when
    // the title was reached. Here the level shows as leading blanks, as kq_help_textclose prints
    // entries unchanged.
    help_makeentry(help_addentry(doc), indents[level], text, HELP_TEXTLEADER, doc.page);
    const int length = kq_str_getsize(text);
    const char* rule = level == 3 ? "-" : "=";
    const int indent = level == 0 ? HELP_TITLEINDENT : 0;
    // The two upper levels have a rule above the title as well as below, each as long as the
    // title.
    if (level < 2) {
        help_putrepeated(doc, " ", indent);
        help_putrepeated(doc, rule, length);
        help_put(doc, "\n");
    }
    help_putrepeated(doc, " ", indent);
    help_put(doc, text);
    help_put(doc, "\n");
    help_putrepeated(doc, " ", indent);
    help_putrepeated(doc, rule, length);
    help_put(doc, "\n");
    doc.line += HELP_TEXTTITLELINES[level];
}

void help_titlhtml(int level, const char* text, const kq_thelpcolor& given)
{
    static const char* const markup[4] = {"<h1><center><b><i>\n", "<h2><center><b><u>\n", "<h3><b><u>\n",
                                          "<h4><b><u>\n"};
    static const char* const closing[4] = {"</font></i></b></center></h1>\n", "</font></u></b></center></h2>\n",
                                           "</font></u></b></h3>", "</font></u></b></h4>"};
    kq_thelpdocument& doc = help_global.html;
    // Relies on the four title elements having consecutive numbers starting at KQ_HELP_TITL0.
    const kq_thelpelement& element = help_global.element[KQ_HELP_TITL0 + level];
    // An opening tag set by the caller replaces the built-in markup entirely, colour included.
    const bool builtin = element.opentag[0] == 0;
    char anchor[64];
    // Must come before help_addentry: nbindex is still the index the new entry is about to get.
    // Taken afterwards, each index link would be off by one.
    std::snprintf(anchor, sizeof anchor, "<a name=\"%d\"></a>", doc.nbindex);
    help_put(doc, anchor);
    if (builtin) {
        help_put(doc, markup[level]);
        char font[64];
        // Level 0 gets font size 6, level 3 gets size 3.
        std::snprintf(font, sizeof font, "<font size=\"%d\" color=\"#", 6 - level);
        help_putcolored(doc, font, help_choose(given, element.color), "\">");
    }
    const char digit[2] = {static_cast<char>('0' + level), 0};
    help_makeentry(help_addentry(doc), digit, text, HELP_HTMLLEADER[level], doc.page);
    help_put(doc, element.opentag);
    help_putescapedtext(doc, text, false);
    help_put(doc, element.closetag);
    if (builtin) help_put(doc, closing[level]);
    doc.line += 1;
}

void help_linehtml(int kind, const char* text, const kq_thelpcolor& given)
{
    const kq_thelpdocument& doc = help_global.html;
    const kq_thelpelement& element = help_global.element[kind];
    // Blue punctuation is meant for uncoloured text, so both the call's colour and the element's
    // own must be opaque black. Custom tags do not turn it off.
    const bool highlight = (kind == KQ_HELP_PRINT || kind == KQ_HELP_CODES) && help_isopaqueblack(given) &&
                           help_isopaqueblack(element.color);
    const bool builtin = element.opentag[0] == 0;
    if (builtin) {
        // Used in the branches that write a colour; highlighted text outside code has only a size
        // and takes the body's colour.
        const kq_thelpcolor color = help_choose(given, element.color);
        if (kind == KQ_HELP_CODES) {
            help_put(doc, "<tt>");
            help_put(doc, HELP_INDENT);
            help_putcolored(doc, "<font size=\"3\" color=\"#", color, "\">");
        } else if (highlight) {
            help_put(doc, HELP_INDENT);
            help_put(doc, "<font size=\"3\">");
        } else {
            help_put(doc, HELP_INDENT);
            help_putcolored(doc, "<font size=\"3\" color=\"#", color, "\">");
        }
    }
    help_put(doc, element.opentag);
    help_putcharacters(doc, text, highlight, true);
    help_put(doc, element.closetag);
    if (builtin) help_put(doc, kind == KQ_HELP_CODES ? "</font></tt>\n" : "</font>");
    help_put(doc, "<br>\n");
}

// Each open document reads the file's lines itself.
template <typename EachLine> void help_eachfileline(const char* name, EachLine each)
{
    const int size = kq_file_getsize(name);
    // A missing or empty file produces no lines and no message.
    if (size <= 0) return;
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle < 0) return;
    // One buffer serves every line, so the callback has to use the text before it returns.
    char line[KQ_STR_BUFFERSIZE];
    int position = 0;
    while (kq_zad_readrawline(handle, size, line, &position) == 0) each(line);
    kq_file_close(handle);
}

} // namespace

kq_thelp* const ptr_thelp = &help_global;

// Looked at when the HTML document closes, so it can be set or reset at any time before that.
void kq_help_setflagcreateindex() { help_global.flags |= KQ_HELP_CREATEINDEX; }
void kq_help_resetflagcreateindex() { help_global.flags &= ~KQ_HELP_CREATEINDEX; }
void kq_help_setbackgroundcolor(int a, int r, int g, int b) { help_global.background = {a, r, g, b}; }

void kq_help_setcolor(int element, int a, int r, int g, int b)
{
    // An element number out of range is ignored.
    if (element >= 0 && element < KQ_HELP_NBELEMENT) help_global.element[element].color = {a, r, g, b};
}

void kq_help_sethtmltag(int element, const char* opentag, const char* closetag)
{
    if (element < 0 || element >= KQ_HELP_NBELEMENT) return;
    // A null tag is stored as empty, and an empty opening tag brings the built-in markup back.
    kq_str_copy(help_global.element[element].opentag, opentag ? opentag : "");
    kq_str_copy(help_global.element[element].closetag, closetag ? closetag : "");
}

// The picture loaded before is freed first, whatever replaces it.
void kq_help_sethlinecolor(const char* picture, int a, int r, int g, int b)
{
    kq_str_copy(help_global.hlinepicture, picture ? picture : "");
    help_global.hlinecolor = {a, r, g, b};
    kq_bitmap_free(help_global.hlinebitmap);
    // Cleared at once so that the early return below leaves no pointer to the freed picture.
    help_global.hlinebitmap = nullptr;
    // Without a picture name, kq_help_hline draws its line from "=" characters. It goes by the
    // name, not by whether the bitmap loaded.
    if (help_global.hlinepicture[0] == 0) return;
    help_global.hlinebitmap = kq_bitmap_loadall(help_global.hlinepicture);
    if (help_global.hlinebitmap) kq_bitmap_crunch(help_global.hlinebitmap, HELP_PICTURECRUNCH);
}

void kq_help_textopen(const char* name)
{
    // Completes an earlier text document, index included, before its state is overwritten.
    kq_help_textclose();
    help_opendocument(help_global.text, "text", name);
    help_global.flags |= KQ_HELP_TEXTOPEN;
}

void kq_help_textclose()
{
    if (!help_isopen(KQ_HELP_TEXTOPEN)) return;
    kq_thelpdocument& doc = help_global.text;
    help_put(doc, "==============\n");
    help_put(doc, "Document index\n");
    help_put(doc, "==============\n");
    // Has to run before help_closedocument, which frees the entries.
    for (int i = 0; i < doc.nbindex; ++i) {
        help_put(doc, doc.index[i]);
        help_put(doc, "\n");
    }
    help_closedocument(doc, "kq_help_textclose");
    help_global.flags &= ~KQ_HELP_TEXTOPEN;
}

// An empty name turns the content lines off. The name is read at close, so it may be set after the
// document is opened.
void kq_help_htmlsetcontent(const char* name) { kq_str_copy(help_global.content, name ? name : ""); }

void kq_help_htmlopen(const char* name, const char* title)
{
    // Comes before the title is replaced, because closing the earlier document may still write its
    // own title into the content file.
    kq_help_htmlclose();
    kq_str_copy(help_global.title, title ? title : "");
    kq_thelpdocument& doc = help_global.html;
    help_opendocument(doc, "html", name);
    help_put(doc, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n");
    help_put(doc, "<head>\n");
    help_put(doc, "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n");
    help_put(doc, "   <meta name=\"GENERATOR\" content=\"");
    help_put(doc, kq_kestrune_getname());
    help_put(doc, "\">\n");
    help_put(doc, "   <title>");
    help_put(doc, help_global.title[0] ? help_global.title : "Html4.01");
    help_put(doc, "</title>\n");
    help_put(doc, "<STYLE type=\"text/css\">\n");
    // Gives two style rules that differ in alignment: h1 and h2 centred, h3 and h4 to the left.
    // The first letter of the alignment picks the pair.
    for (const char* align : {"center", "left"}) {
        help_put(doc, align[0] == 'c' ? "h1,h2" : "h3,h4");
        help_put(doc, "{font-family:sans-serif;font-style:normal;font-weight:normal;font-size:100%;text-align:");
        help_put(doc, align);
        help_put(doc, ";text-decoration:none;text-transform:none;margin-top:0px;margin-bottom:0px;margin-left:0px;"
                      "margin-right:0px}\n");
    }
    help_put(doc, "</STYLE>\n");
    help_put(doc, "</head>\n");
    // The body tag is built by two calls: the first ends inside the bgcolor value, which the
    // second fills in and closes.
    help_putcolored(doc, "<body text=\"#", help_global.element[KQ_HELP_PRINT].color, "\" bgcolor=\"#");
    help_putcolored(doc, "", help_global.background,
                    "\" topmargin=\"4\" leftmargin=\"4\" link=\"#000000\" vlink=\"#000000\" alink=\"#000000\">\n");
    help_put(doc, "<font face=\"sans-serif\">\n");
    help_global.flags |= KQ_HELP_HTMLOPEN;
}

void kq_help_htmlclose()
{
    if (!help_isopen(KQ_HELP_HTMLOPEN)) return;
    // Both lists read the entries and so come before help_closedocument. The content lines go to a
    // separate file and do not depend on the flag for the index.
    if (help_global.content[0]) help_writecontent();
    if (help_isopen(KQ_HELP_CREATEINDEX)) help_writehtmlindex();
    help_put(help_global.html, "</tt><br><br><br><br>\n");
    help_put(help_global.html, "</html>\n");
    help_closedocument(help_global.html, "kq_help_htmlclose");
    help_global.flags &= ~KQ_HELP_HTMLOPEN;
}

void kq_help_titl(int level, const char* text, int a, int r, int g, int b)
{
    // The level indexes tables of four further down, so this test guards both writers.
    if (level < 0 || level > 3) return;
    if (help_isopen(KQ_HELP_TEXTOPEN)) help_titltext(level, text);
    if (help_isopen(KQ_HELP_HTMLOPEN)) help_titlhtml(level, text, {a, r, g, b});
}

void kq_help_line(int element, const char* text, int a, int r, int g, int b)
{
    if (help_isopen(KQ_HELP_TEXTOPEN)) {
        // The text document takes the line uncut and counts it as one; colour and element matter
        // to the HTML document alone.
        help_put(help_global.text, "    ");
        help_put(help_global.text, text);
        help_put(help_global.text, "\n");
        help_countline(help_global.text);
    }
    if (help_isopen(KQ_HELP_HTMLOPEN)) {
        // The element is used as an index unchecked, so it must be a valid element number whenever
        // an HTML document is open.
        help_linehtml(element, text, {a, r, g, b});
        help_countline(help_global.html);
    }
}

void kq_help_pictr(const char* name)
{
    if (help_isopen(KQ_HELP_TEXTOPEN)) {
        help_put(help_global.text, "[Picture=");
        help_put(help_global.text, name);
        help_put(help_global.text, "]\n");
    }
    if (help_isopen(KQ_HELP_HTMLOPEN)) {
        help_put(help_global.html, "<center><img SRC=\"");
        help_put(help_global.html, name);
        help_put(help_global.html, "\" border=\"0\"></center><br>\n");
        // The HTML document counts a picture as ten lines; the text document's note leaves its
        // count alone. The page turns at the next kq_help_line.
        help_global.html.line += HELP_PICTURELINES;
    }
}

void kq_help_hline(int a, int r, int g, int b)
{
    if (help_isopen(KQ_HELP_TEXTOPEN)) {
        help_putrepeated(help_global.text, "=", HELP_TEXTLINE);
        help_put(help_global.text, "\n");
    }
    if (!help_isopen(KQ_HELP_HTMLOPEN)) return;
    kq_thelpdocument& doc = help_global.html;
    if (help_global.hlinepicture[0]) {
        help_put(doc, "<center><img SRC=\"");
        help_put(doc, help_global.hlinepicture);
        help_put(doc, "\" border=\"0\"></center><br>\n");
    } else {
        // A colour given by the call wins over the one from kq_help_sethlinecolor, unless it is
        // opaque black.
        help_putcolored(doc, "<font size=\"3\" color=\"#", help_choose({a, r, g, b}, help_global.hlinecolor), "\">");
        help_putrepeated(doc, "=", HELP_HTMLLINE);
        help_put(doc, "</font><br>\n");
    }
    doc.line += 1;
}

void kq_help_ifile(const char* name, int a, int r, int g, int b)
{
    if (help_isopen(KQ_HELP_TEXTOPEN))
        help_eachfileline(name, [](const char* line) {
            help_put(help_global.text, "    ");
            help_put(help_global.text, line);
            help_put(help_global.text, "\n");
        });
    if (!help_isopen(KQ_HELP_HTMLOPEN)) return;
    const kq_thelpcolor given = {a, r, g, b};
    const kq_thelpcolor& print = help_global.element[KQ_HELP_PRINT].color;
    const bool highlight = help_isopaqueblack(given) && help_isopaqueblack(print);
    const kq_thelpcolor color = help_choose(given, print);
    help_eachfileline(name, [&](const char* line) {
        const kq_thelpdocument& doc = help_global.html;
        if (!highlight) help_putcolored(doc, "<tt><font size=\"3\" color=\"#", color, "\">");
        help_putcharacters(doc, "    ", highlight, false);
        // Breaking is off, so each line of the file stays one line however long it is.
        help_putcharacters(doc, line, highlight, false);
        if (!highlight) help_put(doc, "</font>");
        help_put(doc, "</tt><br>\n");
    });
}

void kq_help_phtml(const char* text)
{
    if (!help_isopen(KQ_HELP_HTMLOPEN)) return;
    // The text goes in as raw markup, with no escaping and no effect on the line count.
    help_put(help_global.html, text);
    help_put(help_global.html, "\n");
}
