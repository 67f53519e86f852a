// Script functions of the callback registry.
#include "engine/kernel/kq_plugin.h"

#include <cstring>

#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_plugin";

// A handle the registry holds, else null (a foreign one reported).
kq_tplugincallback* plugin_argumentcallback(int index)
{
    void* callback = nullptr;
    kq_zad_getargumentvoid(index, &callback);
    auto* handle = static_cast<kq_tplugincallback*>(callback);
    // A script can pass an arbitrary pointer, so the handle must not be dereferenced until the
    // registry check has accepted it.
    return kq_zad_checkcallback(handle) ? handle : nullptr;
}

// The handle of argument 0, reporting a null one.
kq_tplugincallback* plugin_requiredcallback()
{
    kq_tplugincallback* callback = plugin_argumentcallback(0);
    if (!callback) kq_geltools_error(kq_bindingsource, __LINE__);
    return callback;
}

// The registry's result goes back to the script as a pointer-sized value, which the signature in
// the binding table presents as a kq_tplugincallback handle.
void* plugin_gcallbackinsert(kq_tgelcontainer*, kq_tplugin*)
{
    char name[KQ_PLUGIN_NAMESIZE];
    kq_tpluginfunction function = nullptr;
    kq_zad_getargumentstring(0, name);
    kq_zad_getargumentfunction(1, &function);
    return reinterpret_cast<void*>(kq_plugin_callbackinsert(name, function));
}

// Unlike the run and neighbour functions, this one adds no report of its own for a null handle and
// just returns null. The pointer returned is the handle's own name, not a copy.
void* plugin_gcallbackgetname(kq_tgelcontainer*, kq_tplugin*)
{
    kq_tplugincallback* callback = plugin_argumentcallback(0);
    return callback ? callback->name : nullptr;
}

void* plugin_gcallbackrunlongfunction(kq_tgelcontainer*, kq_tplugin*)
{
    kq_tplugincallback* callback = plugin_requiredcallback();
    // The long given to the script is the int function's result, widened through kq_ptrint to fit
    // the pointer-sized return. A rejected handle gives 0, which looks the same as a callback that
    // returned 0.
    return callback ? reinterpret_cast<void*>(static_cast<kq_ptrint>(kq_plugin_callbackrunintfunction(callback))) : nullptr;
}

// Clearing the registry under a running script would drop the callbacks and the raw allocator
// functions the engine still runs on: refused.
int plugin_ginstallregistry()
{
    // The refusal returns -1 before the registry has been touched.
    if (ptr_tgelthread->gel) return -1;
    kq_plugin_install();
    return 0;
}

void plugin_setfunctionargument(int index, kq_tpluginfunction function)
{
    kq_zad_setargumentvoid(index, reinterpret_cast<void*>(function));
}

// The lookup has two results: the handle is returned, and the function is written into script
// argument 2. Argument 1 is read as a raw pointer and handed to the lookup as its name buffer.
void* plugin_gcallbackgetindexedfunction(kq_tgelcontainer*, kq_tplugin*)
{
    int index = 0;
    void* name = nullptr;
    kq_zad_getargumentint(0, &index);
    kq_zad_getargumentvoid(1, &name);
    kq_tpluginfunction function = nullptr;
    kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(index, static_cast<char*>(name), &function);
    // Written whatever the lookup returned: function starts as null, so a lookup that does not
    // fill it leaves null in the argument.
    plugin_setfunctionargument(2, function);
    return callback;
}

// The last and next lookups write the function into argument 2; the name is read with
// "kq_plugin_callbackgetname".
template <kq_tplugincallback* (*Lookup)(const kq_tplugincallback*, char*, kq_tpluginfunction*)>
void* plugin_gcallbackneighbour(kq_tgelcontainer*, kq_tplugin*)
{
    kq_tplugincallback* callback = plugin_requiredcallback();
    // This return comes before argument 2 is written, so after a rejected handle the script still
    // sees the value it had there.
    if (!callback) return nullptr;
    kq_tpluginfunction function = nullptr;
    // The null stands for the name buffer: script argument 1 is not read here.
    kq_tplugincallback* found = Lookup(callback, nullptr, &function);
    plugin_setfunctionargument(2, function);
    return found;
}

// The script name "kq_plugin_install" leads to the guarded plugin_ginstallregistry, not to the
// engine function of that name. The hand-written entries take their script signature either as
// text or from the C++ function they stand for.
const kq_tzadbinding plugin_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_plugin_ginstall),
    KQ_ZAD_BINDAS("kq_plugin_install", plugin_ginstallregistry),
    KQ_ZAD_BIND(kq_plugin_uninstall),
    KQ_ZAD_BIND(kq_plugin_callbackgetintparameter),
    KQ_ZAD_BIND(kq_plugin_callbacksetintparameter),
    KQ_ZAD_BIND(kq_plugin_callbackgetfloatparameter),
    KQ_ZAD_BIND(kq_plugin_callbacksetfloatparameter),
    KQ_ZAD_BINDLONG(kq_plugin_callbackgetlongparameter),
    KQ_ZAD_BIND(kq_plugin_callbacksetlongparameter),
    KQ_ZAD_BIND(kq_plugin_callbackgetvoidparameter),
    KQ_ZAD_BIND(kq_plugin_callbacksetvoidparameter),
    KQ_ZAD_HANDVOID("kq_plugin_callbackinsert", plugin_gcallbackinsert, "kq_tplugincallback,string,void"),
    KQ_ZAD_BINDOBJECT(kq_plugin_callbackdelete),
    KQ_ZAD_BINDOBJECT(kq_plugin_callbackremovename),
    KQ_ZAD_BIND(kq_plugin_callbackfree),
    KQ_ZAD_BIND(kq_plugin_callbackgetnbfunction),
    KQ_ZAD_HANDVOID("kq_plugin_callbackgetindexedfunction", plugin_gcallbackgetindexedfunction,
                    kq_plugin_callbackgetindexedfunction),
    KQ_ZAD_HANDVOID("kq_plugin_callbackgetlastfunction", plugin_gcallbackneighbour<kq_plugin_callbackgetlastfunction>,
                    kq_plugin_callbackgetlastfunction),
    KQ_ZAD_HANDVOID("kq_plugin_callbackgetnextfunction", plugin_gcallbackneighbour<kq_plugin_callbackgetnextfunction>,
                    kq_plugin_callbackgetnextfunction),
    KQ_ZAD_BIND(kq_plugin_callbackgetnamedfunction),
    KQ_ZAD_HANDVOID("kq_plugin_callbackgetname", plugin_gcallbackgetname, "void,kq_tplugincallback"),
    KQ_ZAD_BIND(kq_plugin_callbackgetindex),
    KQ_ZAD_BINDOBJECT(kq_plugin_callbackrunintfunction),
    KQ_ZAD_BINDOBJECT(kq_plugin_callbackrunfloatfunction),
    KQ_ZAD_HANDLONG("kq_plugin_callbackrunlongfunction", plugin_gcallbackrunlongfunction, "long,kq_tplugincallback"),
    KQ_ZAD_BINDOBJECT(kq_plugin_callbackrunvoidfunction),
    KQ_ZAD_BIND(kq_plugin_installlibrary),
    KQ_ZAD_BIND(kq_plugin_uninstalllibrary),
};

} // namespace

int kq_plugin_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, plugin_bindings);
    // The count is read again on each pass, because a callback run below may itself insert or
    // remove entries.
    for (int i = 0; i < kq_plugin_callbackgetnbfunction(); ++i) {
        kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(i, nullptr, nullptr);
        if (!callback->name || !kq_plugin_equalcase(callback->name, "kq_externplugin_ginstallcb")) continue;
        // Parameter slots belong to no single callback, so slot 0 is set again before each run in
        // case the previous callback changed it.
        kq_plugin_callbacksetvoidparameter(0, program);
        kq_plugin_callbackrunintfunction(callback);
    }
    // Libraries get the program last, after the bindings are registered and the matching callbacks
    // have run.
    kq_plugin_libraryginstall(program);
    return 0;
}
