// Script tools: the module's own script names, registered after every module installer.
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_geltools.h"

namespace {

// Bindings that answer 0 whatever the C function returns.
void geltools_command(const char* line) { kq_geltools_command(line); }
// Being void, the wrapper hands the script nothing but what kq_geltools_readgel leaves behind the
// two pointers, which are passed on unchanged.
void geltools_readgel(const char* name, int32_t* size, char** text) { kq_geltools_readgel(name, size, text); }
// The debugger's address, for the run loop's slot or a plug-in.
kq_ptrint geltools_debugger() { return reinterpret_cast<kq_ptrint>(&kq_geltools_debugger); }

static constexpr char kq_bindingsource[] = "kq_geltools";
// Rows made with KQ_ZAD_BINDAS spell out the script's name because the function behind it is a
// local wrapper: a script calling kq_geltools_command reaches geltools_command, which drops the
// result. The other rows name the engine function directly. A new tool function stays unknown to
// scripts until it has a row here.
const kq_tzadbinding geltools_bindings[] = {
    KQ_ZAD_BIND(kq_geltools_install),
    KQ_ZAD_BIND(kq_geltools_uninstall),
    KQ_ZAD_BIND(kq_geltools_ginstall),
    KQ_ZAD_BINDAS("kq_geltools_command", geltools_command),
    KQ_ZAD_BIND(kq_geltools_registerplugincallback),
    KQ_ZAD_BIND(kq_geltools_readline),
    KQ_ZAD_BINDAS("kq_geltools_readgel", geltools_readgel),
    KQ_ZAD_BINDLONG(kq_geltools_compile),
    KQ_ZAD_BINDLONG(kq_geltools_loadgel),
    KQ_ZAD_BIND(kq_geltools_setflag),
    KQ_ZAD_BIND(kq_geltools_getnberrorfound),
    KQ_ZAD_BIND(kq_geltools_print),
    KQ_ZAD_BIND(kq_geltools_printint),
    KQ_ZAD_BIND(kq_geltools_printfloat),
    KQ_ZAD_BIND(kq_geltools_printvoid),
    KQ_ZAD_BIND(kq_geltools_includegel),
    KQ_ZAD_BIND(kq_geltools_includegph),
    KQ_ZAD_BIND(kq_geltools_loadstandardprecompiledheader),
    KQ_ZAD_BIND(kq_geltools_precompilegph),
    KQ_ZAD_BIND(kq_geltools_compilegel),
    KQ_ZAD_BIND(kq_geltools_linkgex),
    KQ_ZAD_BIND(kq_geltools_printgexmemory),
    KQ_ZAD_BIND(kq_geltools_packgez),
    KQ_ZAD_BIND(kq_geltools_killfile),
    KQ_ZAD_BIND(kq_geltools_convertbintoc),
    KQ_ZAD_BIND(kq_geltools_convertbintogel),
    KQ_ZAD_BINDAS("kq_geltools_debugger", geltools_debugger),
};

} // namespace

int kq_geltools_scriptginstall(kq_tgel* target)
{
    // The whole table goes to the target in one call, so adding a row above needs no change here.
    kq_zad_registerbindings(target, geltools_bindings);
    // The answer is 0 on every path; it tells the caller nothing about the registration.
    return 0;
}
