// Filling the runtime's and the toolkit's hooks and the slots of the binding tables with the tools.
#include "engine/editor/kq_tools.h"

#include "engine/assettools/kq_converter3d.h"
#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_scn3d_bake.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_toolhook.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_benchmark.h"
#include "engine/editor/kq_kestrune_command.h"
#include "engine/editor/kq_kestrune_desktop.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_toolkit.h"
#include "engine/toolkit/kq_winbox_editor.h"

namespace {

// The modules the engine installs after its renderer, in this order.
void tools_registermodules()
{
    // Each call hands over an install with its matching uninstall. Nothing is installed here: the
    // functions are only registered, for the engine to run later.
    kq_kestrune_registertool(kq_baseed_install, kq_baseed_uninstall);
    kq_kestrune_registertool(kq_wbuilder_install, kq_wbuilder_uninstall);
    kq_kestrune_registertool(kq_groundgenerator_install, kq_groundgenerator_uninstall);
}

// The tools' script functions that the runtime's tables list at their places, as slots; each
// reports a null object under the name of the module whose table lists it.
constexpr char tools_kestrune[] = "kq_kestrune";
// The module name groups the entries of tools_bindings: eleven for kq_kestrune, four each for
// kq_grapheditor and kq_sound, three for kq_scn3d.
constexpr char tools_grapheditor[] = "kq_grapheditor";
constexpr char tools_sound[] = "kq_sound";
constexpr char tools_scn3d[] = "kq_scn3d";

// A new script function needs the module name its runtime table uses and the right macro: the save
// and scene entries take KQ_ZAD_LENDOBJECT, the load and launch ones KQ_ZAD_LEND. The array lives
// as long as the program, so views of it stay valid.
const kq_tzadbinding tools_bindings[] = {
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_display),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_main),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_command),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_pluginload),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_loadgel),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_rungel),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_extractfilevirtual),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_attachfilevirtual),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_packfile),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_unpackfile),
    KQ_ZAD_LEND(tools_kestrune, kq_kestrune_benchmark),
    KQ_ZAD_LEND(tools_grapheditor, kq_grapheditor_launch),
    KQ_ZAD_LEND(tools_grapheditor, kq_grapheditor_editorload),
    KQ_ZAD_LENDOBJECT(tools_grapheditor, kq_grapheditor_editorsave),
    KQ_ZAD_LENDOBJECT(tools_grapheditor, kq_grapheditor_editorsaveas),
    KQ_ZAD_LEND(tools_sound, kq_sound_editor),
    KQ_ZAD_LEND(tools_sound, kq_sound_editorload),
    KQ_ZAD_LENDOBJECT(tools_sound, kq_sound_editorsave),
    KQ_ZAD_LENDOBJECT(tools_sound, kq_sound_editorsaveas),
    KQ_ZAD_LENDOBJECT(tools_scn3d, kq_scn3d_addomniraytrace),
    KQ_ZAD_LENDOBJECT(tools_scn3d, kq_scn3d_addradiosity),
    KQ_ZAD_LENDOBJECT(tools_scn3d, kq_scn3d_smoothlight),
};

// Both functions are also lent to scripts through tools_bindings, so changing either signature
// touches the hook and the script slot alike.
void tools_registerdesk()
{
    kq_toolshooks.kestrune_command.function = kq_kestrune_command;
    kq_toolshooks.kestrune_pluginload.function = kq_kestrune_pluginload;
}

// Plain pointer stores, so their order is free, unlike that of tools_registermodules. The first
// three modules are registered there too; quill, importer3d and converter3d get only this script
// installer.
void tools_registerscriptinstallers()
{
    kq_toolshooks.geltools_baseed.function = kq_baseed_ginstall;
    kq_toolshooks.geltools_wbuilder.function = kq_wbuilder_ginstall;
    kq_toolshooks.geltools_groundgenerator.function = kq_groundgenerator_ginstall;
    kq_toolshooks.geltools_quill.function = kq_quill_ginstall;
    kq_toolshooks.geltools_importer3d.function = kq_importer3d_ginstall;
    kq_toolshooks.geltools_converter3d.function = kq_converter3d_ginstall;
}

void tools_registereditors()
{
    // Both paint hooks lead into the quill module, one to its main function and one to its load
    // function.
    kq_toolshooks.bitmap_paint.function = kq_quill_main;
    kq_toolshooks.bitmap_paintload.function = kq_quill_load;
    kq_toolshooks.grapheditor_launch.function = kq_grapheditor_launch;
}

void tools_registerlevelediting()
{
    // The hooks hold functions, not values, so each answer reflects the level editor at the time
    // of the call and not at registration.
    kq_toolshooks.base_editmode.function = kq_baseed_geteditmode;
    // The counts and the indexed getters go in pairs. Both halves of a pair have to describe the
    // same list, because a caller walking from 0 to the count would otherwise ask for entries that
    // do not exist.
    kq_toolshooks.winbox_declnbbasic.function = kq_baseed_getnbbasic;
    kq_toolshooks.winbox_declbasic.function = kq_baseed_getindexedbasic;
    kq_toolshooks.winbox_declnbfield.function = kq_baseed_getnbfield;
    kq_toolshooks.winbox_declfield.function = kq_baseed_getindexedfield;
    kq_toolshooks.winbox_declnbgrapheditor.function = kq_baseed_getnbgrapheditor;
    kq_toolshooks.winbox_declgrapheditor.function = kq_baseed_getindexedgrapheditor;
    kq_toolshooks.winbox_decllevel.function = kq_baseed_getptrbase;
}

} // namespace

// The hook stores simply write the same pointers on a second call; that a repeat changes nothing
// also rests on kq_toolkit_register, kq_kestrune_registertool and kq_zad_lendbindings.
void kq_tools_register()
{
    kq_toolkit_register();
    tools_registermodules();
    tools_registerdesk();
    tools_registerscriptinstallers();
    tools_registereditors();
    tools_registerlevelediting();
    kq_zad_lendbindings(tools_bindings);
}

std::span<const kq_tzadbinding> kq_tools_getbindings()
{
    // The span takes its length from the array, so an added entry is seen here and by
    // kq_zad_lendbindings without further change. The caller does not own it.
    return tools_bindings;
}
