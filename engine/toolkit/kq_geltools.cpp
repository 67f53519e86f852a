// Script tools: state, the binding installer and loading programs by extension.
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
#include "engine/core/kq_treenode.h"
#include "engine/core/kq_unicode.h"
#include "engine/core/kq_virtualmem.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_crypt.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_localizer.h"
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
#include "engine/level/kq_skin.h"
#include "engine/kernel/kq_profile.h"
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
#include "engine/sound/kq_soundmixer.h"

namespace {

kq_tgeltools geltools_global;

// The engine modules' binding installers in their fixed order (the plug-in module last); a module
// of a later subsystem takes its place here in one line. When two register the same name, the
// later one wins.
int (*const geltools_installers[])(kq_tgel*) = {
    kq_kestrune_ginstall,
    kq_array_ginstall,
    kq_bitmap_ginstall,
    kq_crunch_ginstall,
    kq_crypt_ginstall,
    kq_driver_ginstall,
    kq_dsp_ginstall,
    kq_eng3d_ginstall,
    kq_file_ginstall,
    kq_filechunck_ginstall,
    kq_filememory_ginstall,
    kq_filevirtual_ginstall,
    kq_network_ginstall,
    kq_localizer_ginstall,
    kq_zad_ginstall,
    kq_joystick_ginstall,
    kq_keyboard_ginstall,
    kq_field_ginstall,
    kq_list_ginstall,
    kq_grapheditor_ginstall,
    kq_material3d_ginstall,
    kq_lowmem_ginstall,
    kq_mem_ginstall,
    kq_memarray_ginstall,
    kq_memsecure_ginstall,
    kq_mouse_ginstall,
    kq_obj3d_ginstall,
    kq_octree_ginstall,
    kq_packfile_ginstall,
    kq_screen_ginstall,
    kq_fog_ginstall,
    kq_shadow3d_ginstall,
    kq_soundmixer_ginstall,
    kq_scn3d_ginstall,
    kq_geom_ginstall,
    kq_light_ginstall,
    kq_str_ginstall,
    kq_unicode_ginstall,
    kq_sys_ginstall,
    kq_profile_ginstall,
    kq_render_ginstall,
    kq_virtualmem_ginstall,
    kq_font_ginstall,
    kq_world3d_ginstall,
    kq_skin_ginstall,
    kq_xarray_ginstall,
    kq_hashtable_ginstall,
    kq_treenode_ginstall,
    kq_plugin_ginstall,
};

// A compile starts from no declarations: the script tools do not load the standard precompiled
// header yet.
kq_tgel* geltools_compilesource(const char* name)
{
    if (kq_file_getsize(name) <= 0) return nullptr;
    kq_zad_precompile(kq_winbox_texteditorloadtxt(name));
    return kq_zad_finishprecompilation();
}

} // namespace

kq_tgeltools* const ptr_tgeltools = &geltools_global;

void kq_geltools_install() { geltools_global = kq_tgeltools{}; }

void kq_geltools_uninstall()
{
    kq_mem_deallocdebug(geltools_global.pending, __FILE__, __LINE__);
    geltools_global.pending = nullptr;
    geltools_global.pendingsize = 0;
}

int kq_geltools_ginstall(kq_tgel* target)
{
    if (!target) return 0;
    kq_tgel* program = reinterpret_cast<kq_ptrint>(target) == 1 ? nullptr : target;
    for (int (*installer)(kq_tgel*) : geltools_installers) installer(program);
    return 0;
}

void kq_geltools_registerplugincallback() { kq_geltools_ginstall(reinterpret_cast<kq_tgel*>(kq_ptrint{1})); }

kq_tgel* kq_geltools_compile(const char* name)
{
    kq_tgel* program = geltools_compilesource(name);
    kq_geltools_ginstall(program);
    return program;
}

kq_tgel* kq_geltools_loadgel(const char* name)
{
    char extension[KQ_KESTRUNE_NAMESIZE];
    kq_str_getfileextension(extension, name);
    if (kq_str_cmpcase(extension, "zad") == 0) return kq_geltools_compile(name);
    kq_tgel* program = kq_zad_load(name);
    kq_geltools_ginstall(program);
    return program;
}

void kq_geltools_printint(const char* text, int value)
{
    char line[512 + 16];  // a text of up to 511 characters and the number
    std::snprintf(line, sizeof line, "%s:%d", text != nullptr ? text : "", value);
    kq_winbox_printconsol(line);
}
