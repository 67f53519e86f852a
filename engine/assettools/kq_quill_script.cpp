// Script bindings of the paint program, in its registration order; the video player, built with
// the video streams, comes last.
#include "engine/assettools/kq_quill.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/sound/kq_videostream.h"

namespace {

// Publishes the paint program's functions to scripts: a constant table pairs each script name with
// a C++ function, and one install function hands that table to the script binder for a given
// program. C++ code calls the install function directly, while scripts reach it through a small
// wrapper that tests the program first. Nothing here keeps state, so what a script call does is
// decided wholly by the function its row names.
constexpr char kq_bindingsource[] = "kq_quill";

// A null program registers nothing.
int quillscript_ginstall(kq_tgel* program) { return program ? kq_quill_ginstall(program) : 0; }

// The first row gives its name as a string because the script name and the function differ: a
// script calling kq_quill_ginstall lands in the wrapper above. A new function needs a row here to
// be registered; kq_quill_showvideo, for one, has none.
const kq_tzadbinding kq_quill_bindings[] = {
    KQ_ZAD_BINDAS("kq_quill_ginstall", quillscript_ginstall),
    KQ_ZAD_BIND(kq_quill_main),
    KQ_ZAD_BIND(kq_quill_displaywindow),
    KQ_ZAD_BIND(kq_quill_display),
    KQ_ZAD_BIND(kq_quill_recordundo),
    KQ_ZAD_BIND(kq_quill_undo),
    KQ_ZAD_BIND(kq_quill_getmousex),
    KQ_ZAD_BIND(kq_quill_getmousey),
    KQ_ZAD_BIND(kq_quill_getbitmap),
    KQ_ZAD_BINDOBJECT(kq_quill_setbitmap),
    KQ_ZAD_BIND(kq_quill_getbrush),
    KQ_ZAD_BINDOBJECT(kq_quill_setbrush),
    KQ_ZAD_BIND(kq_quill_getbrushcolor),
    KQ_ZAD_BIND(kq_quill_setbrushcolor),
    KQ_ZAD_BIND(kq_quill_getprecision),
    KQ_ZAD_BIND(kq_quill_getoldpalette),
    KQ_ZAD_BIND(kq_quill_getlastpalette),
    KQ_ZAD_BIND(kq_quill_getcurrentpalette),
    KQ_ZAD_BIND(kq_quill_newpicture),
    KQ_ZAD_BIND(kq_quill_setsize),
    KQ_ZAD_BIND(kq_quill_changesize),
    KQ_ZAD_BIND(kq_quill_load),
    KQ_ZAD_BINDOBJECT(kq_quill_save),
    KQ_ZAD_BINDOBJECT(kq_quill_saveas),
    KQ_ZAD_BIND(kq_quill_shiftview),
    KQ_ZAD_BIND(kq_quill_shiftpicture),
    KQ_ZAD_BIND(kq_quill_viewpict),
    KQ_ZAD_BIND(kq_quill_drawpoint),
    KQ_ZAD_BIND(kq_quill_drawline),
    KQ_ZAD_BIND(kq_quill_drawsquare),
    KQ_ZAD_BIND(kq_quill_drawbox),
    KQ_ZAD_BIND(kq_quill_drawcurve),
    KQ_ZAD_BIND(kq_quill_drawcircle),
    KQ_ZAD_BIND(kq_quill_drawelipse),
    KQ_ZAD_BIND(kq_quill_drawfill),
    KQ_ZAD_BIND(kq_quill_drawfillh),
    KQ_ZAD_BIND(kq_quill_drawfillv),
    KQ_ZAD_BIND(kq_quill_brushsetsmalltext),
    KQ_ZAD_BIND(kq_quill_brushsettext),
    KQ_ZAD_BIND(kq_quill_brushgetpoint),
    KQ_ZAD_BIND(kq_quill_brushgetcolor),
    KQ_ZAD_BIND(kq_quill_brushcreate),
    KQ_ZAD_BIND(kq_quill_brushcreatesmooth),
    KQ_ZAD_BIND(kq_quill_brushmove),
    KQ_ZAD_BIND(kq_quill_brushcopy),
    KQ_ZAD_BIND(kq_quill_brushmirrorh),
    KQ_ZAD_BIND(kq_quill_brushmirrorv),
    KQ_ZAD_BIND(kq_quill_brushrotate),
    KQ_ZAD_BIND(kq_quill_brushsetsize),
    KQ_ZAD_BIND(kq_quill_brushchangesize),
    KQ_ZAD_BIND(kq_quill_colorsimport),
    KQ_ZAD_BIND(kq_quill_colorsdefault),
    KQ_ZAD_BIND(kq_quill_colorscopy),
    KQ_ZAD_BIND(kq_quill_colorsgradient),
    KQ_ZAD_BIND(kq_quill_colorsscan),
    KQ_ZAD_BIND(kq_quill_colorsmonochrome),
    KQ_ZAD_BIND(kq_quill_colorsadjust),
    KQ_ZAD_BIND(kq_quill_colorscopyblock),
    KQ_ZAD_BIND(kq_quill_colorsreduce),
    KQ_ZAD_BIND(kq_quill_colorsorganize),
    KQ_ZAD_BIND(kq_quill_filtersmooth),
    KQ_ZAD_BIND(kq_quill_filtermonochrome),
    KQ_ZAD_BIND(kq_quill_filteraddcolor),
    KQ_ZAD_BIND(kq_quill_filterreplacecolor),
    KQ_ZAD_BIND(kq_quill_filterrgbtoalpha),
    KQ_ZAD_BIND(kq_quill_filteralphatorgb),
    KQ_ZAD_BIND(kq_quill_createvideo),
    KQ_ZAD_BIND(kq_quill_printvideoinfo),
    KQ_ZAD_BIND(kq_quill_viewvideo),
};

} // namespace

// Does no null test of its own, since that sits in the wrapper the scripts use; a C++ caller
// should pass a real program.
int kq_quill_ginstall(kq_tgel* program)
{
    // The table goes in without a count or an end row, so it has to stay a true array whose size
    // is part of its type.
    kq_zad_registerbindings(program, kq_quill_bindings);
    // The same 0 comes back from the wrapper for a null program, so the result does not tell
    // whether anything was registered.
    return 0;
}
