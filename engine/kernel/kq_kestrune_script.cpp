// Script functions of the engine kernel.
#include "engine/kernel/kq_kestrune.h"

#include "engine/core/kq_toolhook.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_kestrune";

// Installing or uninstalling the engine under a running script would take the script machine
// away from beneath it: refused while a script runs.
int kestrune_ginstallengine(int startmode)
{
    return ptr_tgelthread->gel ? -1 : kq_kestrune_install(startmode);
}

int kestrune_guninstallengine()
{
    return ptr_tgelthread->gel ? -1 : kq_kestrune_uninstall();
}

// Only a loaded program joins the plug-ins; anything else is reported like a null one.
int kestrune_ginsertplugin(kq_tgel* program)
{
    for (int i = 0; i < kq_zad_getnbclass(); ++i)
        if (kq_zad_getindexedclass(i) == program) return kq_kestrune_insertplugin(program);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

const kq_tzadbinding kestrune_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_kestrune_ginstall),
    KQ_ZAD_BINDAS("kq_kestrune_install", kestrune_ginstallengine),
    KQ_ZAD_BINDAS("kq_kestrune_uninstall", kestrune_guninstallengine),
    KQ_ZAD_BIND(kq_kestrune_getname),
    KQ_ZAD_BIND(kq_kestrune_getversion),
    KQ_ZAD_BIND(kq_kestrune_getstartupdirectory),
    KQ_ZAD_BIND(kq_kestrune_getfilebufferpointer),
    KQ_ZAD_BIND(kq_kestrune_getfilebuffersize),
    KQ_ZAD_BINDAS("kq_kestrune_display", KQ_TOOLCALL(kq_toolshooks, kestrune_display)),
    KQ_ZAD_BINDAS("kq_kestrune_main", KQ_TOOLCALL(kq_toolshooks, kestrune_main)),
    KQ_ZAD_BINDAS("kq_kestrune_command", KQ_TOOLCALL(kq_toolshooks, kestrune_command)),
    KQ_ZAD_BIND(kq_kestrune_updateoption),
    KQ_ZAD_BIND(kq_kestrune_option),
    KQ_ZAD_BINDAS("kq_kestrune_pluginload", KQ_TOOLCALL(kq_toolshooks, kestrune_pluginload)),
    KQ_ZAD_BIND(kq_kestrune_pluginclose),
    KQ_ZAD_BIND(kq_kestrune_pluginlaunch),
    KQ_ZAD_BINDOBJECTAS("kq_kestrune_insertplugin", kestrune_ginsertplugin),
    KQ_ZAD_BIND(kq_kestrune_deleteplugin),
    KQ_ZAD_BIND(kq_kestrune_getnbplugin),
    KQ_ZAD_BIND(kq_kestrune_getindexedplugin),
    KQ_ZAD_BIND(kq_kestrune_getnamedplugin),
    KQ_ZAD_BIND(kq_kestrune_installeng3d),
    KQ_ZAD_BIND(kq_kestrune_uninstalleng3d),
    KQ_ZAD_BINDAS("kq_kestrune_loadgel", KQ_TOOLCALL(kq_toolshooks, kestrune_loadgel)),
    KQ_ZAD_BINDAS("kq_kestrune_rungel", KQ_TOOLCALL(kq_toolshooks, kestrune_rungel)),
    KQ_ZAD_BINDAS("kq_kestrune_extractfilevirtual", KQ_TOOLCALL(kq_toolshooks, kestrune_extractfilevirtual)),
    KQ_ZAD_BINDAS("kq_kestrune_attachfilevirtual", KQ_TOOLCALL(kq_toolshooks, kestrune_attachfilevirtual)),
    KQ_ZAD_BINDAS("kq_kestrune_packfile", KQ_TOOLCALL(kq_toolshooks, kestrune_packfile)),
    KQ_ZAD_BINDAS("kq_kestrune_unpackfile", KQ_TOOLCALL(kq_toolshooks, kestrune_unpackfile)),
    KQ_ZAD_BINDAS("kq_kestrune_benchmark", KQ_TOOLCALL(kq_toolshooks, kestrune_benchmark)),
};

} // namespace

int kq_kestrune_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kestrune_bindings);
    return 0;
}
