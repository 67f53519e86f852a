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

const kq_tzadbinding kestrune_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_kestrune_ginstall),
    KQ_ZAD_BINDAS("kq_kestrune_install", kestrune_ginstallengine),
    KQ_ZAD_BINDAS("kq_kestrune_uninstall", kestrune_guninstallengine),
    KQ_ZAD_BIND(kq_kestrune_getname),
    KQ_ZAD_BIND(kq_kestrune_getversion),
    KQ_ZAD_BIND(kq_kestrune_getstartupdirectory),
    KQ_ZAD_BIND(kq_kestrune_getfilebufferpointer),
    KQ_ZAD_BIND(kq_kestrune_getfilebuffersize),
    KQ_ZAD_BIND(kq_kestrune_updateoption),
    KQ_ZAD_BIND(kq_kestrune_installeng3d),
    KQ_ZAD_BIND(kq_kestrune_uninstalleng3d),
};

} // namespace

int kq_kestrune_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kestrune_bindings);
    return 0;
}
