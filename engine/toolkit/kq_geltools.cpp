// Script tools: state, the binding installer and the progress lines.
#include "engine/toolkit/kq_geltools.h"

#include <cstdio>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_hashtable.h"
#include "engine/core/kq_list.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_memarray.h"
#include "engine/core/kq_memsecure.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_treenode.h"
#include "engine/core/kq_unicode.h"
#include "engine/core/kq_virtualmem.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_crypt.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_network.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_localizer_subtitle.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_particle.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_physic.h"
#include "engine/level/kq_player.h"
#include "engine/level/kq_projectile.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_weapon.h"
#include "engine/render/kq_fog.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_shadow3d.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_soundmixer.h"
#include "engine/sound/kq_videostream.h"
#include "engine/toolkit/kq_geltools_internal.h"
#include "engine/toolkit/kq_help.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

// Static storage starts zeroed, so the first install finds no pending source to free.
kq_tgeltools geltools_global;

// The name is made from the function's own identifier, so the two can't drift apart.
#define GELTOOLS_INSTALLER(install) {#install, install}
// Tool modules are reached through kq_toolshooks instead of by a direct reference to their
// installer. For baseed this gives the name "kq_baseed_ginstall" and the hook geltools_baseed.
#define GELTOOLS_TOOLINSTALLER(module) {"kq_" #module "_ginstall", KQ_TOOLCALL(kq_toolshooks, geltools_##module)}

// The engine modules' binding installers in their fixed order (the plug-in module last); a module
// of a later subsystem takes its place here in one line. When two register the same name, the
// later one wins.
const kq_tgeltoolsinstaller geltools_installers[] = {
    GELTOOLS_INSTALLER(kq_kestrune_ginstall),
    GELTOOLS_INSTALLER(kq_array_ginstall),
    GELTOOLS_INSTALLER(kq_bitmap_ginstall),
    GELTOOLS_INSTALLER(kq_crunch_ginstall),
    GELTOOLS_INSTALLER(kq_crypt_ginstall),
    GELTOOLS_INSTALLER(kq_driver_ginstall),
    GELTOOLS_INSTALLER(kq_dsp_ginstall),
    GELTOOLS_INSTALLER(kq_eng3d_ginstall),
    GELTOOLS_INSTALLER(kq_file_ginstall),
    GELTOOLS_INSTALLER(kq_filechunck_ginstall),
    GELTOOLS_INSTALLER(kq_filememory_ginstall),
    GELTOOLS_INSTALLER(kq_filevirtual_ginstall),
    GELTOOLS_INSTALLER(kq_network_ginstall),
    GELTOOLS_INSTALLER(kq_base_ginstall),
    GELTOOLS_INSTALLER(kq_actor_ginstall),
    GELTOOLS_INSTALLER(kq_physic_ginstall),
    GELTOOLS_INSTALLER(kq_automat_ginstall),
    GELTOOLS_INSTALLER(kq_model_ginstall),
    GELTOOLS_INSTALLER(kq_player_ginstall),
    GELTOOLS_INSTALLER(kq_localizer_ginstall),
    GELTOOLS_INSTALLER(kq_projectile_ginstall),
    GELTOOLS_INSTALLER(kq_eventbox_ginstall),
    GELTOOLS_INSTALLER(kq_light_ginstall),
    GELTOOLS_INSTALLER(kq_particle_ginstall),
    GELTOOLS_INSTALLER(kq_videostream_ginstall),
    GELTOOLS_INSTALLER(kq_weapon_ginstall),
    GELTOOLS_TOOLINSTALLER(baseed),
    GELTOOLS_TOOLINSTALLER(wbuilder),
    GELTOOLS_TOOLINSTALLER(groundgenerator),
    GELTOOLS_INSTALLER(kq_zad_ginstall),
    GELTOOLS_INSTALLER(kq_help_ginstall),
    GELTOOLS_INSTALLER(kq_joystick_ginstall),
    GELTOOLS_INSTALLER(kq_keyboard_ginstall),
    GELTOOLS_INSTALLER(kq_field_ginstall),
    GELTOOLS_INSTALLER(kq_list_ginstall),
    GELTOOLS_TOOLINSTALLER(quill),
    GELTOOLS_INSTALLER(kq_grapheditor_ginstall),
    GELTOOLS_INSTALLER(kq_material3d_ginstall),
    GELTOOLS_INSTALLER(kq_lowmem_ginstall),
    GELTOOLS_INSTALLER(kq_mem_ginstall),
    GELTOOLS_INSTALLER(kq_memarray_ginstall),
    GELTOOLS_INSTALLER(kq_memsecure_ginstall),
    GELTOOLS_INSTALLER(kq_mouse_ginstall),
    GELTOOLS_INSTALLER(kq_obj3d_ginstall),
    GELTOOLS_INSTALLER(kq_octree_ginstall),
    GELTOOLS_INSTALLER(kq_packfile_ginstall),
    GELTOOLS_INSTALLER(kq_path_ginstall),
    GELTOOLS_INSTALLER(kq_pathfind_ginstall),
    GELTOOLS_INSTALLER(kq_screen_ginstall),
    GELTOOLS_INSTALLER(kq_fog_ginstall),
    GELTOOLS_INSTALLER(kq_shadow3d_ginstall),
    GELTOOLS_INSTALLER(kq_sound_ginstall),
    GELTOOLS_INSTALLER(kq_soundmixer_ginstall),
    GELTOOLS_INSTALLER(kq_scn3d_ginstall),
    GELTOOLS_INSTALLER(kq_geom_ginstall),
    GELTOOLS_INSTALLER(kq_str_ginstall),
    GELTOOLS_INSTALLER(kq_unicode_ginstall),
    GELTOOLS_INSTALLER(kq_sys_ginstall),
    GELTOOLS_INSTALLER(kq_profile_ginstall),
    GELTOOLS_INSTALLER(kq_render_ginstall),
    GELTOOLS_INSTALLER(kq_virtualmem_ginstall),
    GELTOOLS_INSTALLER(kq_font_ginstall),
    GELTOOLS_INSTALLER(kq_winbox_ginstall),
    GELTOOLS_INSTALLER(kq_world3d_ginstall),
    GELTOOLS_INSTALLER(kq_skin_ginstall),
    GELTOOLS_INSTALLER(kq_xarray_ginstall),
    GELTOOLS_INSTALLER(kq_hashtable_ginstall),
    GELTOOLS_INSTALLER(kq_treenode_ginstall),
    GELTOOLS_TOOLINSTALLER(importer3d),
    GELTOOLS_TOOLINSTALLER(converter3d),
    GELTOOLS_INSTALLER(kq_plugin_ginstall),
};

#undef GELTOOLS_INSTALLER
#undef GELTOOLS_TOOLINSTALLER

// Every this many counted lines the console window shows once.
constexpr int GELTOOLS_LINESPERSHOW = 8;

// The text, ":" and the value, cut to a console line.
void geltools_printvalue(const char* text, const char* value)
{
    // A null text prints as an empty one, so the line starts with the colon. The value has to be a
    // real string; the callers here pass a local buffer.
    kq_geltools_printformat("%s:%s", text != nullptr ? text : "", value);
}

} // namespace

// The pointer itself is constant, so other modules can hold on to it; install and uninstall change
// only what it points at.
kq_tgeltools* const ptr_tgeltools = &geltools_global;

// A view of the static table, valid for the whole run of the program and in the order the
// installers are run.
std::span<const kq_tgeltoolsinstaller> kq_geltools_getinstallers() { return geltools_installers; }

void kq_geltools_install()
{
    // Has to come before the reset below, which would otherwise overwrite the only pointer to
    // pending source left from an earlier install.
    kq_geltools_uninstall();
    // This also restarts the line count, so the console window next shows at the 8th line after
    // the install.
    geltools_global = kq_tgeltools{};
    // The script container has to exist by now, since the hook is stored in it.
    ptr_tgelcontainer->debugger = kq_geltools_debugger;
}

void kq_geltools_uninstall()
{
    // Only this module's own debugger is taken out; one that something else has put in its place
    // stays.
    if (ptr_tgelcontainer->debugger == kq_geltools_debugger) ptr_tgelcontainer->debugger = nullptr;
    kq_mem_deallocdebug(geltools_global.pending, __FILE__, __LINE__);
    // Cleared together with the size, so a repeated uninstall can't free the block twice and a
    // later look at the state finds nothing pending.
    geltools_global.pending = nullptr;
    geltools_global.pendingsize = 0;
}

// Runs the whole table on one target, then adds this module's own script names. The installers'
// results are not looked at, and the return value is 0 in every case.
int kq_geltools_ginstall(kq_tgel* target)
{
    // Tested on the original argument, because null gets another meaning in the next step.
    if (!target) return 0;
    // The module installers know the callback registry as a null target, while callers ask for it
    // with 1. So 0 has already returned, 1 becomes null here, and any other value goes through as
    // a program.
    kq_tgel* program = reinterpret_cast<kq_ptrint>(target) == 1 ? nullptr : target;
    // The table order decides between equal names, so moving an entry can change which function a
    // script gets.
    for (const kq_tgeltoolsinstaller& installer : geltools_installers) installer.install(program);
    // Comes last, so a name registered here wins over the same name from a module.
    kq_geltools_scriptginstall(program);
    return 0;
}

// The value 1 is a marker and not an address: kq_geltools_ginstall swaps it for null before
// anything could read through it.
void kq_geltools_registerplugincallback() { kq_geltools_ginstall(reinterpret_cast<kq_tgel*>(kq_ptrint{1})); }

// Replaces the whole set of flags and doesn't add to it, so a caller has to pass every bit it
// wants to keep.
void kq_geltools_setflag(uint32_t flags)
{
    geltools_global.flags = flags;
    geltools_global.errorcount = 0;
}

// The count runs on over several build steps until kq_geltools_setflag clears it, so set the flags
// before the steps whose errors belong together.
int kq_geltools_getnberrorfound() { return geltools_global.errorcount; }

// The text reaches the console at once; only showing the window is held back.
void kq_geltools_print(const char* text)
{
    kq_winbox_printconsol(text);
    if (++geltools_global.printcount < GELTOOLS_LINESPERSHOW) return;
    geltools_global.printcount = 0;
    kq_winbox_showconsol(-1, -1);
}

void kq_geltools_printint(const char* text, int value)
{
    char number[KQ_STR_BUFFERSIZE];
    kq_str_inttodec(number, value);
    // A text of "Size" and the value 12 print as "Size:12".
    geltools_printvalue(text, number);
}

void kq_geltools_printfloat(const char* text, float value)
{
    char number[KQ_STR_BUFFERSIZE];
    // The digits and their form are left to the engine's own writer, so floats look the same here
    // as elsewhere in the engine.
    kq_str_floattodec(number, value);
    geltools_printvalue(text, number);
}

// The whole 64-bit pointer: the engine's decimal writer takes 32-bit values.
void kq_geltools_printvoid(const char* text, kq_ptrint value)
{
    // Enough for any 64-bit value: a sign, 19 digits and the terminating zero take 21 bytes.
    char number[32];
    // The cast matches the argument to %jd, which expects an intmax_t. The number is signed, so a
    // pointer value with its top bit set prints as negative.
    std::snprintf(number, sizeof number, "%jd", static_cast<intmax_t>(value));
    geltools_printvalue(text, number);
}

// Reports the failed save and also counts it as an error: after kq_geltools_setflag and one such
// report, kq_geltools_getnberrorfound gives 1.
void kq_geltools_reportunsaved(const char* step, const char* name)
{
    kq_chunckform_reportunsaved(step, name);
    ++geltools_global.errorcount;
}
