// Script bindings of the world builder: each returns 0; those given a level or a picture report a
// null one and do nothing.
#include <iterator>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the world builder callable from scripts: a constant table pairs script bindings with
// engine functions, and the install function at the end hands the whole table to the registry of
// the program it is given. The table holds no state of its own, so a script call reaches the same
// builder globals that the editor window works on.
constexpr char kq_bindingsource[] = "kq_wbuilder";

// An entry point called with one pointer, such as kq_wbuilder_generate with its level, goes in
// through KQ_ZAD_BINDOBJECT, while one called with no argument, such as kq_wbuilder_new, goes in
// through KQ_ZAD_BIND.
const kq_tzadbinding kq_wbuilder_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_wbuilder_ginstall),
    KQ_ZAD_BIND(kq_wbuilder_install),
    KQ_ZAD_BIND(kq_wbuilder_uninstall),
    KQ_ZAD_BIND(kq_wbuilder_free),
    KQ_ZAD_BIND(kq_wbuilder_new),
    KQ_ZAD_BIND(kq_wbuilder_check),
    KQ_ZAD_BIND(kq_wbuilder_load),
    KQ_ZAD_BIND(kq_wbuilder_save),
    KQ_ZAD_BIND(kq_wbuilder_loadchunck),
    KQ_ZAD_BIND(kq_wbuilder_savechunck),
    KQ_ZAD_BIND(kq_wbuilder_editorload),
    KQ_ZAD_BIND(kq_wbuilder_editorsave),
    KQ_ZAD_BIND(kq_wbuilder_editorsaveas),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_installdisplay),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_display2d),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_uninstalldisplay),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_ungenerate),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_launch),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_display),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_generate),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_importbitmap),
    KQ_ZAD_BIND(kq_wbuilder_importmodel),
    KQ_ZAD_BIND(kq_wbuilder_importtexture),
    KQ_ZAD_BIND(kq_wbuilder_importmodeldialog),
    KQ_ZAD_BIND(kq_wbuilder_importtexturedialog),
    KQ_ZAD_BIND(kq_wbuilder_bitmapinsert),
    KQ_ZAD_BIND(kq_wbuilder_bitmapdelete),
    KQ_ZAD_BIND(kq_wbuilder_bitmapedit),
    KQ_ZAD_BIND(kq_wbuilder_modelinsert),
    KQ_ZAD_BIND(kq_wbuilder_modeldelete),
    KQ_ZAD_BIND(kq_wbuilder_modelreplace),
    KQ_ZAD_BIND(kq_wbuilder_instancedelete),
    KQ_ZAD_BIND(kq_wbuilder_lightdelete),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_instanceinsert),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_instanceproperty),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_lightinsert),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_lightproperty),
    KQ_ZAD_BINDOBJECT(kq_wbuilder_lightexport),
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(std::size(kq_wbuilder_bindings) == 38);

} // namespace

int kq_wbuilder_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kq_wbuilder_bindings);
    return 0;
}
