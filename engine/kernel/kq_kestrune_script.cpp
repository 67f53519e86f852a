// Script functions of the engine kernel.
#include "engine/kernel/kq_kestrune.h"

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
    // The slots are the engine desktop's functions, filled by a program that carries it.
    KQ_ZAD_SLOT("kq_kestrune_display", int(int)),
    KQ_ZAD_SLOT("kq_kestrune_main", int()),
    KQ_ZAD_SLOT("kq_kestrune_command", int(const char*)),
    KQ_ZAD_BIND(kq_kestrune_updateoption),
    KQ_ZAD_BIND(kq_kestrune_option),
    KQ_ZAD_SLOT("kq_kestrune_pluginload", int()),
    KQ_ZAD_BIND(kq_kestrune_pluginclose),
    KQ_ZAD_BIND(kq_kestrune_pluginlaunch),
    KQ_ZAD_BINDOBJECTAS("kq_kestrune_insertplugin", kestrune_ginsertplugin),
    KQ_ZAD_BIND(kq_kestrune_deleteplugin),
    KQ_ZAD_BIND(kq_kestrune_getnbplugin),
    KQ_ZAD_BIND(kq_kestrune_getindexedplugin),
    KQ_ZAD_BIND(kq_kestrune_getnamedplugin),
    KQ_ZAD_BIND(kq_kestrune_installeng3d),
    KQ_ZAD_BIND(kq_kestrune_uninstalleng3d),
    KQ_ZAD_SLOT("kq_kestrune_loadgel", kq_tgel*()),
    KQ_ZAD_SLOT("kq_kestrune_rungel", void(const char*, int32_t*, float*, void**)),
    KQ_ZAD_SLOT("kq_kestrune_extractfilevirtual", void()),
    KQ_ZAD_SLOT("kq_kestrune_attachfilevirtual", int()),
    KQ_ZAD_SLOT("kq_kestrune_packfile", void()),
    KQ_ZAD_SLOT("kq_kestrune_unpackfile", void()),
    KQ_ZAD_SLOT("kq_kestrune_benchmark", void()),
};

} // namespace

int kq_kestrune_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kestrune_bindings);
    return 0;
}
