// Script bindings of the window toolkit and its installer, which registers the toolkit's names in
// their fixed order, the console ring's and the text documents' among them.
#include "engine/core/kq_console.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_memory.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char kq_bindingsource[] = "kq_winbox_script.cpp";

// Bound variables are the script's own variables, read as pointers and kept by the window: they
// are not the binding's by-reference locals, written back once after the call.
int32_t* winbox_bound(void* variable) { return static_cast<int32_t*>(variable); }

// Lets a script run the installer on a program, through a name the installer itself registers. The
// result of kq_winbox_ginstall is dropped: the script receives 0 whether or not the registration
// succeeded.
int kq_gwinbox_ginstall(kq_tgel* program)
{
    kq_winbox_ginstall(program);
    return 0;
}

// Takes a longer argument list than the native call: the four trailing ints are accepted and
// dropped, so whatever a script passes there has no effect.
void kq_gwinbox_windowdrawbitmap(kq_twbwindow* window, int x, int y, kq_tbitmap* picture, int mode, int, int, int,
                                 int)
{
    kq_winbox_windowdrawbitmap(window, x, y, picture, mode);
}

// Works like kq_gwinbox_windowdrawbitmap: the source rectangle and the mode go through and the
// last four ints are dropped. Native code such as progress_column calls
// kq_winbox_windowdrawbitmapblock directly and has no such arguments to give.
void kq_gwinbox_windowdrawbitmapblock(kq_twbwindow* window, int x, int y, int sx, int sy, int sizex, int sizey,
                                      kq_tbitmap* picture, int mode, int, int, int, int)
{
    kq_winbox_windowdrawbitmapblock(window, x, y, sx, sy, sizex, sizey, picture, mode);
}

// Only value is bound: the window keeps the pointer, so the script variable must live as long as
// the window uses it. mask and compare are plain numbers, taken at creation. The void pointer type
// sets a bound variable apart from the int32_t pointers of kq_gwinbox_getselect, which the binding
// writes back after the call.
void kq_gwinbox_windowcreatecheckboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              uint32_t mask, int compare, void* value, int shortcut)
{
    kq_winbox_windowcreatecheckboxressource(window, name, text, x, y, mask, compare, winbox_bound(value), shortcut);
}

// Takes the same arguments in the same order as the plain check box and binds value in the same
// way; only the native call differs.
void kq_gwinbox_windowcreateinvcheckboxressource(kq_twbwindow* window, const char* name, const char* text, int x,
                                                 int y, uint32_t mask, int compare, void* value, int shortcut)
{
    kq_winbox_windowcreateinvcheckboxressource(window, name, text, x, y, mask, compare, winbox_bound(value), shortcut);
}

// minimum and maximum are plain numbers here, unlike in the scroller bindings below, where they
// are bound variables. Only value is tied to the script, so later changes to a variable once
// passed as a limit do not reach this control.
void kq_gwinbox_windowcreateintinputressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int width, int minimum, int maximum, void* value, int shortcut)
{
    kq_winbox_windowcreateintinputressource(window, name, text, x, y, width, minimum, maximum, winbox_bound(value),
                                            shortcut);
}

// Binds four separate script variables, one per channel, and not one packed colour. The window
// keeps all four pointers, so each variable has to outlive its use there. The order alpha, red,
// green, blue must match the native call: the types are equal, so the compiler would not notice a
// swap.
void kq_gwinbox_windowcreatecolorressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                           void* alpha, void* red, void* green, void* blue, int shortcut)
{
    kq_winbox_windowcreatecolorressource(window, name, text, x, y, winbox_bound(alpha), winbox_bound(red),
                                         winbox_bound(green), winbox_bound(blue), shortcut);
}

// Binds four variables: both limits, the value and the inertia. As the window holds pointers to
// the limits, a script can change them after creation; step is a plain number. The bound pointers
// have one type, so a mix-up in their order would still compile.
void kq_gwinbox_windowcreatehscrollerressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                               void* minimum, void* maximum, int step, void* value, void* inertia,
                                               int shortcut)
{
    kq_winbox_windowcreatehscrollerressource(window, name, text, x, y, winbox_bound(minimum), winbox_bound(maximum),
                                             step, winbox_bound(value), winbox_bound(inertia), shortcut);
}

// Mirrors the horizontal scroller argument for argument, with the same four bound variables and
// step by value.
void kq_gwinbox_windowcreatevscrollerressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                               void* minimum, void* maximum, int step, void* value, void* inertia,
                                               int shortcut)
{
    kq_winbox_windowcreatevscrollerressource(window, name, text, x, y, winbox_bound(minimum), winbox_bound(maximum),
                                             step, winbox_bound(value), winbox_bound(inertia), shortcut);
}

// The list entry's id and colour, zeros out of range. The text argument is not written: a script
// string cannot receive it. The entry itself stays as it is, so later dialogs answer its index.
void kq_gwinbox_getselect(int index, int32_t* id, const char*, int32_t* color)
{
    // The lookup answers null for an index outside the list, and both results are then set to 0
    // rather than left as they were. An entry may itself have id 0, so a script tells the two
    // cases apart by the count from kq_winbox_getnbselect, not by the id.
    const kq_twinboxselect* entry = kq_winbox_getselectentry(index);
    *id = entry ? entry->id : 0;
    *color = entry ? static_cast<int32_t>(entry->color) : 0;
}

// Reads tree->count without a null check, so a valid tree is a precondition. The count is also the
// bound for kq_gwinbox_gettreeselect: indexes run from 0 to count - 1.
int kq_gwinbox_getnbtreeselect(kq_twinboxtree* tree) { return tree->count; }

// The tree entry's id and depth, zeros out of range; the text argument is not written.
void kq_gwinbox_gettreeselect(kq_twinboxtree* tree, int index, int32_t* id, const char*, int32_t* depth)
{
    // Worked out before either read, because tree->entry must not be indexed outside its count.
    // With 4 entries, indexes 0 to 3 are read, while -1 and 4 give 0 for both id and depth.
    const bool inside = index >= 0 && index < tree->count;
    *id = inside ? tree->entry[index].id : 0;
    *depth = inside ? tree->entry[index].depth : 0;
}

// Installation, colours, fonts, printers, input lines and menus.
const kq_tzadbinding winbox_basebindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_winbox_ginstall", kq_gwinbox_ginstall),
    KQ_ZAD_BIND(kq_winbox_install),
    KQ_ZAD_BIND(kq_winbox_uninstall),
    KQ_ZAD_BIND(kq_winbox_getcolor0),
    KQ_ZAD_BIND(kq_winbox_getcolor1),
    KQ_ZAD_BIND(kq_winbox_getcolor2),
    KQ_ZAD_BIND(kq_winbox_getcolor3),
    KQ_ZAD_BIND(kq_winbox_getcolor4),
    KQ_ZAD_BIND(kq_winbox_insertfont),
    KQ_ZAD_BIND(kq_winbox_freefont),
    KQ_ZAD_BIND(kq_winbox_getnamedfont),
    KQ_ZAD_BIND(kq_winbox_getfontname),
    KQ_ZAD_BIND(kq_winbox_replacefont),
    KQ_ZAD_BIND(kq_winbox_getfontsizex),
    KQ_ZAD_BIND(kq_winbox_getfontsizey),
    KQ_ZAD_BIND(kq_winbox_getfonttype),
    KQ_ZAD_BIND(kq_winbox_getfontcellsize),
    KQ_ZAD_BIND(kq_winbox_getfonttextsize),
    KQ_ZAD_BIND(kq_winbox_createicon),
    KQ_ZAD_BIND(kq_winbox_getsyntaxcolorfont),
    KQ_ZAD_BIND(kq_winbox_printfont),
    KQ_ZAD_BIND(kq_winbox_printfontextended),
    KQ_ZAD_BIND(kq_winbox_inputfont),
    KQ_ZAD_BIND(kq_winbox_inputfontdynamic),
    KQ_ZAD_BIND(kq_winbox_printpasswordfont),
    KQ_ZAD_BIND(kq_winbox_inputpasswordfont),
    KQ_ZAD_BIND(kq_winbox_createmenu),
    KQ_ZAD_BIND(kq_winbox_freemenu),
    KQ_ZAD_BIND(kq_winbox_addmenu),
    KQ_ZAD_BIND(kq_winbox_getmenu),
    KQ_ZAD_BIND(kq_winbox_drawmenu),
    KQ_ZAD_BIND(kq_winbox_rollchildmenu),
    KQ_ZAD_BIND(kq_winbox_rollmenu),
    KQ_ZAD_BIND(kq_winbox_menu),
    KQ_ZAD_BIND(kq_winbox_menudynamic),
};

// The file selector and the standard dialogs.
const kq_tzadbinding winbox_dialogbindings[] = {
    KQ_ZAD_BIND(kq_winbox_fileselect),
    KQ_ZAD_BIND(kq_winbox_system),
    KQ_ZAD_BIND(kq_winbox_request),
    KQ_ZAD_BIND(kq_winbox_installprogress),
    KQ_ZAD_BINDOBJECT(kq_winbox_progress),
    KQ_ZAD_BINDOBJECT(kq_winbox_uninstallprogress),
    KQ_ZAD_BIND(kq_winbox_screenselect),
};

// The selection list and trees, then the colour chooser.
const kq_tzadbinding winbox_selectbindings[] = {
    KQ_ZAD_BIND(kq_winbox_addselect),
    KQ_ZAD_BIND(kq_winbox_getnbselect),
    KQ_ZAD_BINDAS("kq_winbox_getselect", kq_gwinbox_getselect),
    KQ_ZAD_BIND(kq_winbox_select),
    KQ_ZAD_BIND(kq_winbox_listselect),
    KQ_ZAD_BIND(kq_winbox_freeselect),
    KQ_ZAD_BIND(kq_winbox_createtreeselect),
    KQ_ZAD_BINDOBJECT(kq_winbox_addtreeselect),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_getnbtreeselect", kq_gwinbox_getnbtreeselect),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_gettreeselect", kq_gwinbox_gettreeselect),
    KQ_ZAD_BINDOBJECT(kq_winbox_treeselect),
    KQ_ZAD_BINDOBJECT(kq_winbox_closetreeselect),
    KQ_ZAD_BIND(kq_winbox_field),
    KQ_ZAD_BIND(kq_winbox_selectcolor),
};

// The value editors.
const kq_tzadbinding winbox_modifybindings[] = {
    KQ_ZAD_BIND(kq_winbox_modify),
    KQ_ZAD_BIND(kq_winbox_stringmodify),
    KQ_ZAD_BIND(kq_winbox_idmodify),
    KQ_ZAD_BIND(kq_winbox_passwordmodify),
};

// The console views.
const kq_tzadbinding winbox_consolbindings[] = {
    KQ_ZAD_BIND(kq_winbox_consol),
    KQ_ZAD_BIND(kq_winbox_showconsol),
    KQ_ZAD_BIND(kq_winbox_showdirectconsol),
    KQ_ZAD_BIND(kq_winbox_directconsol),
};

// Windows and their controls.
const kq_tzadbinding winbox_windowbindings[] = {
    KQ_ZAD_BIND(kq_winbox_windowcreate),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowdisplay),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowrefresh),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowtest),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowtestdynamic),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetpixel),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowdrawpixel),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowdrawline),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowdrawbox),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowdrawbitmap", kq_gwinbox_windowdrawbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowdrawbitmapblock", kq_gwinbox_windowdrawbitmapblock),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowprint),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowinput),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowprintpassword),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowinputpassword),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowkill),
    KQ_ZAD_BIND(kq_winbox_windowcreatebitmap),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatetextressource),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowcreatecheckboxressource", kq_gwinbox_windowcreatecheckboxressource),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowcreateinvcheckboxressource", kq_gwinbox_windowcreateinvcheckboxressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatebuttonressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreateinvisiblebuttonressource),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowcreateintinputressource", kq_gwinbox_windowcreateintinputressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatecharinputressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatelineressource),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowcreatecolorressource", kq_gwinbox_windowcreatecolorressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreateboxressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreateblackboxressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatewhiteboxressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreategroupboxressource),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowcreatehscrollerressource", kq_gwinbox_windowcreatehscrollerressource),
    KQ_ZAD_BINDOBJECTAS("kq_winbox_windowcreatevscrollerressource", kq_gwinbox_windowcreatevscrollerressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatesimplebuttonressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowcreatecharpasswordinputressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetposxressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetposyressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetsizexressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetsizeyressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetrealposxressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetrealposyressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowtestressource),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetposx),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetposy),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowsetpos),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetheadsizex),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetheadsizey),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetuserposx),
    KQ_ZAD_BINDOBJECT(kq_winbox_windowgetuserposy),
};

// The text editor and its declaration tree.
const kq_tzadbinding winbox_editorbindings[] = {
    KQ_ZAD_BIND(kq_winbox_texteditorcreatetreeselect),
    KQ_ZAD_BIND(kq_winbox_texteditor),
};

// Supplies the return value for the script: the native editor is called as a plain statement, and
// the script gets 0 once it has returned.
int kq_gwinbox_windoweditor()
{
    kq_winbox_windoweditor();
    return 0;
}

// The window editor.
const kq_tzadbinding winbox_windoweditorrow = KQ_ZAD_BINDAS("kq_winbox_windoweditor", kq_gwinbox_windoweditor);

// The memory editor.
const kq_tzadbinding winbox_memoryeditrow = KQ_ZAD_BIND(kq_winbox_memoryedit);

// The last row registered, once more: the table registration answers nothing, the installer
// answers what its last registration did.
const kq_tzadbinding& winbox_lastrow = winbox_memoryeditrow;

// Registers one row by hand and passes on the registrar's answer. The row's kind must agree with
// the function field that is filled, since kind alone selects which pointer is read.
int winbox_registeragain(kq_tgel* program, const kq_tzadbinding& row)
{
    switch (row.kind) {
    case KQ_ZADBIND_INT: return kq_zad_registerintfunction(program, row.name, row.intfunction);
    case KQ_ZADBIND_FLOAT: return kq_zad_registerfloatfunction(program, row.name, row.floatfunction);
    // Long rows have their function in voidfunction, the field the default branch reads too; only
    // the registrar called differs.
    case KQ_ZADBIND_LONG: return kq_zad_registerlongfunction(program, row.name, row.voidfunction);
    default: return kq_zad_registervoidfunction(program, row.name, row.voidfunction);
    }
}

} // namespace

// Registers the toolkit into program and answers the result of the last registration, or -1 for a
// null program. The order of the calls is fixed, so inserting a table or row shifts the position
// of the names after it.
int kq_winbox_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, winbox_basebindings);
    kq_zad_registerbindings(program, winbox_dialogbindings);
    // The console ring's names go in between the dialogs and the console views; whatever this call
    // answers is not used.
    kq_console_ginstall(program);
    kq_zad_registerbindings(program, winbox_consolbindings);
    kq_zad_registerbindings(program, winbox_selectbindings);
    kq_zad_registerbindings(program, winbox_windowbindings);
    kq_zad_registerbindings(program, winbox_modifybindings);
    kq_winbox_texteditorginstall(program);
    kq_zad_registerbindings(program, winbox_editorbindings);
    // A single row is no array, so it is passed by address with a count of 1.
    kq_zad_registerbindings(program, &winbox_windoweditorrow, 1);
    // Has to stay the last registration, or winbox_lastrow has to follow, because the return value
    // below comes from registering that row a second time.
    kq_zad_registerbindings(program, &winbox_memoryeditrow, 1);
    // Without a program every registration answers -1 and the registry keeps each name once.
    return program ? winbox_registeragain(program, winbox_lastrow) : -1;
}
