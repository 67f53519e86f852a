// Filling the runtime's and the toolkit's hooks with the tools.
#include "engine/editor/kq_tools.h"

#include "engine/assettools/kq_converter3d.h"
#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_scn3d_bake.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_benchmark.h"
#include "engine/editor/kq_kestrune_command.h"
#include "engine/editor/kq_kestrune_desktop.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_kestrune_desk.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_toolkit.h"
#include "engine/toolkit/kq_winbox_editor.h"

namespace {

// The modules the engine installs after its renderer, in this order.
void tools_registermodules()
{
    kq_kestrune_registertool(kq_baseed_install, kq_baseed_uninstall);
    kq_kestrune_registertool(kq_wbuilder_install, kq_wbuilder_uninstall);
    kq_kestrune_registertool(kq_groundgenerator_install, kq_groundgenerator_uninstall);
}

void tools_registerdesk()
{
    kq_kestrune_displayhook.function = kq_kestrune_display;
    kq_kestrune_mainhook.function = kq_kestrune_main;
    kq_kestrune_commandhook.function = kq_kestrune_command;
    kq_kestrune_pluginloadhook.function = kq_kestrune_pluginload;
    kq_kestrune_loadgelhook.function = kq_kestrune_loadgel;
    kq_kestrune_rungelhook.function = kq_kestrune_rungel;
    kq_kestrune_extractfilevirtualhook.function = kq_kestrune_extractfilevirtual;
    kq_kestrune_attachfilevirtualhook.function = kq_kestrune_attachfilevirtual;
    kq_kestrune_packfilehook.function = kq_kestrune_packfile;
    kq_kestrune_unpackfilehook.function = kq_kestrune_unpackfile;
    kq_kestrune_benchmarkhook.function = kq_kestrune_benchmark;
}

void tools_registerscriptinstallers()
{
    kq_geltools_baseedhook.function = kq_baseed_ginstall;
    kq_geltools_wbuilderhook.function = kq_wbuilder_ginstall;
    kq_geltools_groundgeneratorhook.function = kq_groundgenerator_ginstall;
    kq_geltools_quillhook.function = kq_quill_ginstall;
    kq_geltools_importer3dhook.function = kq_importer3d_ginstall;
    kq_geltools_converter3dhook.function = kq_converter3d_ginstall;
}

void tools_registereditors()
{
    kq_bitmap_painthook.function = kq_quill_main;
    kq_bitmap_paintloadhook.function = kq_quill_load;
    kq_grapheditor_launchhook.function = kq_grapheditor_launch;
    kq_grapheditor_editorloadhook.function = kq_grapheditor_editorload;
    kq_grapheditor_editorsavehook.function = kq_grapheditor_editorsave;
    kq_grapheditor_editorsaveashook.function = kq_grapheditor_editorsaveas;
    kq_sound_editorhook.function = kq_sound_editor;
    kq_sound_editorloadhook.function = kq_sound_editorload;
    kq_sound_editorsavehook.function = kq_sound_editorsave;
    kq_sound_editorsaveashook.function = kq_sound_editorsaveas;
    kq_scn3d_addomniraytracehook.function = kq_scn3d_addomniraytrace;
    kq_scn3d_addradiosityhook.function = kq_scn3d_addradiosity;
    kq_scn3d_smoothlighthook.function = kq_scn3d_smoothlight;
}

void tools_registerlevelediting()
{
    kq_base_editmodehook.function = kq_baseed_geteditmode;
    kq_winbox_declnbbasichook.function = kq_baseed_getnbbasic;
    kq_winbox_declbasichook.function = kq_baseed_getindexedbasic;
    kq_winbox_declnbfieldhook.function = kq_baseed_getnbfield;
    kq_winbox_declfieldhook.function = kq_baseed_getindexedfield;
    kq_winbox_declnbgrapheditorhook.function = kq_baseed_getnbgrapheditor;
    kq_winbox_declgrapheditorhook.function = kq_baseed_getindexedgrapheditor;
    kq_winbox_decllevelhook.function = kq_baseed_getptrbase;
}

} // namespace

void kq_tools_register()
{
    kq_toolkit_register();
    tools_registermodules();
    tools_registerdesk();
    tools_registerscriptinstallers();
    tools_registereditors();
    tools_registerlevelediting();
}
