// The window editor's generated source: a C fragment and a script fragment that build the designed
// window, run its event loop and kill it. Lines are assembled whole, however long the fields.
#include <cstring>
#include <string>

#include "engine/core/kq_str.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Stripped from a creator's name to get the name of the script method.
constexpr char WBEDITOR_CREATORPREFIX[] = "kq_winbox_";

// The width counts the equal signs only; a rule of 77 makes a line of 83 characters.
std::string wbeditor_rule(int width)
{
    return "/* " + std::string(width, '=') + " */\n";
}

// The banner text goes out as it stands, so it has to bring its own comment marks.
void wbeditor_banner(std::string& out, int width, const char* banner)
{
    out += wbeditor_rule(width);
    out += banner;
    out += '\n';
    out += wbeditor_rule(width);
    out += '\n';
}

std::string wbeditor_quote(const char* text)
{
    return std::string("\"") + text + "\"";
}

// The variable's name, or the 0 that stands for no menu in both languages. The sections declare
// the menu variable under the same condition, so a name used in the calls is always declared.
std::string wbeditor_menupiece(const kq_twbeditordesign* design)
{
    return design->menuname[0] ? design->menuname : "0";
}

// The entry without a bit must stay first: the piece below skips it when it tests bits and falls
// back on its name.
const kq_twbeditorflagname wbeditor_flagnames[] = {{0, "kq_wbwindow_flagnone"},
                                                   {KQ_WINBOX_NOHEADER, "kq_wbwindow_flagnoheader"},
                                                   {KQ_WINBOX_LOCKPOSX, "kq_wbwindow_flaglockposx"},
                                                   {KQ_WINBOX_LOCKPOSY, "kq_wbwindow_flaglockposy"}};

// Flags with none of the three window bits set have no name of their own: they mean no flag.
std::string wbeditor_flagspiece(int32_t flags)
{
    std::string piece;
    // A test with the value 0 could never be true, so the search starts at the second entry. With
    // the header and y bits set the piece is kq_wbwindow_flagnoheader|kq_wbwindow_flaglockposy;
    // bits outside the table leave no trace in it.
    for (const kq_twbeditorflagname& n : std::span(wbeditor_flagnames).subspan(1)) {
        if (!(flags & n.value)) continue;
        if (!piece.empty()) piece += '|';
        piece += n.name;
    }
    return piece.empty() ? wbeditor_flagnames[0].name : piece;
}

// What follows the name and text of a creator call: [bitmap,] x, y, the used fields, the shortcut.
std::string wbeditor_arguments(const kq_twbeditorressource& control)
{
    std::string args;
    // Both kinds of button take a bitmap argument, and it comes before the position; the loop
    // below starts after that field.
    if (control.type == KQ_WBEDITOR_BUTTON || control.type == KQ_WBEDITOR_INVISIBLEBUTTON)
        args += std::string(control.field[KQ_WBEDITOR_BITMAP]) + ",";
    args += std::to_string(control.x) + "," + std::to_string(control.y);
    // The order of the fields in the record is the order of the arguments, so moving a field also
    // moves it in the generated calls. A control at 10,20 that uses only the two sizes, 80 and 16,
    // with shortcut 0, gives 10,20,80,16,0.
    for (int f = KQ_WBEDITOR_SIZEX; f < KQ_WBEDITOR_SHORTCUT; ++f)
        if (kq_winbox_wbeditoruses(control.type, f)) args += std::string(",") + control.field[f];
    return args + "," + control.field[KQ_WBEDITOR_SHORTCUT];
}

std::string wbeditor_sizes(const kq_twbeditordesign* design)
{
    return std::to_string(design->sizex) + "," + std::to_string(design->sizey);
}

} // namespace

// Appends to what is already in out. Names from the design go in as bare identifiers, only the
// texts are quoted, so the window, bitmap and menu names have to be valid C names for the fragment
// to compile.
void kq_winbox_wbeditorcsection(const kq_twbeditordesign* design, std::string& out)
{
    const std::string w = design->ptrwindowname;
    const std::string b = design->bitmapname;
    const std::string title = wbeditor_quote(design->windowname);
    const std::string menu = wbeditor_menupiece(design);
    wbeditor_banner(out, 77, "/* C source of the window */");
    out += "  kq_twbwindow *" + w + ";\n";
    if (design->menuname[0]) out += std::string("  kq_twinboxmenu *") + design->menuname + ";\n";
    out += "  kq_tbitmap *" + b + ";\n";
    out += "  kq_int x,y;\n\n";
    // The picture comes first because the window takes it over; the size is the design's own, and
    // the picture call turns it into pixels.
    out += "  " + b + "=kq_winbox_windowcreatebitmap(" + title + "," + wbeditor_sizes(design) + "," + menu +
           ",kq_winbox_getcolor1(),kq_winbox_getcolor2(),kq_winbox_getcolor3());\n";
    out += "  " + w + "=kq_winbox_windowcreate(" + title + "," + b + "," + menu + "," +
           wbeditor_flagspiece(design->flags) + ",-1,-1);\n\n";
    for (int i = 0; i < design->nbressource; ++i) {
        const kq_twbeditorressource& c = design->ressource[i];
        // A type without a creator has no call to write, and the other controls still get theirs.
        const char* creator = kq_winbox_wbeditorcreatorname(c.type);
        if (!creator) continue;
        out += std::string("  ") + creator + "(" + w + "," + wbeditor_quote(c.field[KQ_WBEDITOR_NAME]) + "," +
               wbeditor_quote(c.field[KQ_WBEDITOR_TEXTFIELD]) + "," + wbeditor_arguments(c) + ");\n";
    }
    // From here on comes the event loop: keys are read, each control is tested, then the window is
    // drawn, once per turn.
    out += "\n  x=-1;\n  y=-1;\n  do\n  {\n    kq_keyboard_inkey();\n";
    // The empty braces are the place for the reaction to each control, which is found by its name.
    for (int i = 0; i < design->nbressource; ++i)
        out += "    if(kq_winbox_windowtestressource(" + w + "," +
               wbeditor_quote(design->ressource[i].field[KQ_WBEDITOR_NAME]) + ")!=0)\n    {\n    }\n";
    out += "    kq_winbox_windowdisplay(" + w + ");\n";
    out += "  }while(kq_winbox_windowtest(" + w + ",&x,&y)!=-1);\n\n";
    // Killing the window also frees its picture and menu, so the fragment has no calls for those.
    out += "  kq_winbox_windowkill(" + w + ");\n\n";
}

// The table is static, so the span stays valid for the whole run; it includes the entry for no
// flag.
std::span<const kq_twbeditorflagname> kq_winbox_wbeditorflagnames() { return wbeditor_flagnames; }

// Follows the C section step by step, so a change to the one normally belongs in the other. Here
// the controls, the tests, the display and the kill are methods called on the window variable, and
// statements end with the line.
void kq_winbox_wbeditorscriptsection(const kq_twbeditordesign* design, std::string& out)
{
    const std::string w = design->ptrwindowname;
    const std::string b = design->bitmapname;
    // Each text literal in the script carries the string:: mark in front of its quotes.
    const std::string title = "string::" + wbeditor_quote(design->windowname);
    const std::string menu = wbeditor_menupiece(design);
    wbeditor_banner(out, 79, "/* Script source of the window */");
    out += "  dim " + w + ",kq_twbwindow:useclass " + w + ",kq_winbox\n";
    if (design->menuname[0]) out += std::string("  dim ") + design->menuname + ",kq_twinboxmenu\n";
    out += "  dim " + b + ",kq_tbitmap\n";
    out += "  dim x,int\n  dim y,int\n\n"; // the compiler takes no declaration without its type
    out += "  " + b + "=kq_winbox::windowcreatebitmap(" + title + "," + wbeditor_sizes(design) + "," + menu +
           ",kq_winbox::getcolor1(),kq_winbox::getcolor2(),kq_winbox::getcolor3())\n";
    out += "  " + w + "=kq_winbox::windowcreate(" + title + "," + b + "," + menu + "," +
           wbeditor_flagspiece(design->flags) + ",-1,-1)\n\n";
    for (int i = 0; i < design->nbressource; ++i) {
        const kq_twbeditorressource& c = design->ressource[i];
        const char* creator = kq_winbox_wbeditorcreatorname(c.type);
        if (!creator) continue;
        // Moves past the ten characters of the prefix: kq_winbox_windowcreatetextressource becomes
        // windowcreatetextressource. This relies on every creator name starting with that prefix.
        out += "  " + w + "->" + (creator + std::strlen(WBEDITOR_CREATORPREFIX)) + "(string::" +
               wbeditor_quote(c.field[KQ_WBEDITOR_NAME]) + ",string::" +
               wbeditor_quote(c.field[KQ_WBEDITOR_TEXTFIELD]) + "," + wbeditor_arguments(c) + ")\n";
    }
    out += "\n  x=-1\n  y=-1\n  do\n    kq_keyboard::inkey()\n";
    // A script condition is written as value, operator and value parted by commas, and endif
    // closes it.
    for (int i = 0; i < design->nbressource; ++i)
        out += "    if(" + w + "->windowtestressource(string::" +
               wbeditor_quote(design->ressource[i].field[KQ_WBEDITOR_NAME]) + "),!=,0)\n    endif\n";
    out += "    " + w + "->windowdisplay()\n";
    // The script passes x and y by name, where the C loop passes their addresses.
    out += "  loopwhile(" + w + "->windowtest(x,y),!=,-1)\n\n";
    out += "  " + w + "->windowkill()\n";
}
