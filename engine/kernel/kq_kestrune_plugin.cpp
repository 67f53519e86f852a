// Script plug-ins: loaded programs that extend the engine at run time, kept in the kernel's list.
#include "engine/kernel/kq_kestrune.h"

#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_xarray.h"
#include "engine/script/kq_zad.h"

namespace {

// The labels a plug-in announces itself with, looked up in this order.
constexpr const char* PLUGIN_LABELS[] = {"install", "uninstall", "getname", "main"};

kq_txarray*& plugin_list() { return ptr_tkestrune->plugin; }

bool plugin_qualifies(kq_tgel* program)
{
    for (const char* label : PLUGIN_LABELS)
        if (kq_zad_getlabeladress(program, label) < 0) return false;
    return true;
}

// Runs a label with the given values; false when the program lacks it.
bool plugin_run(kq_tgel* program, const char* label, int intvalue = 0, float floatvalue = 0.0f, void* voidvalue = nullptr)
{
    int index = kq_zad_getlabeladress(program, label);
    if (index < 0) return false;
    kq_zad_execute(program, index, intvalue, floatvalue, reinterpret_cast<kq_ptrint>(voidvalue));
    return true;
}

// The text a plug-in's "getname" label leaves as pointer result.
const char* plugin_name(kq_tgel* program)
{
    plugin_run(program, "getname");
    return static_cast<const char*>(kq_zad_getvariablearesult());
}

// Every plug-in's name joins the selection list, its position the plug-in's index.
void plugin_listnames()
{
    for (int i = 0; i < kq_kestrune_getnbplugin(); ++i) {
        const char* name = plugin_name(kq_kestrune_getindexedplugin(i));
        kq_toolkithooks.winbox_addselect(i, name ? name : "", 0);
    }
}

// The answers of the selection lists; a program without the toolkit shows none, as a cancel.
constexpr int PLUGIN_CANCELLED = -1;

int plugin_select(const char* title)
{
    return kq_toolkithooks.winbox_select.function ? kq_toolkithooks.winbox_select(title, nullptr, nullptr, -1, -1, 1) : PLUGIN_CANCELLED;
}

int plugin_listselect()
{
    return kq_toolkithooks.winbox_listselect.function ? kq_toolkithooks.winbox_listselect(nullptr, nullptr, -1, -1, 0) : PLUGIN_CANCELLED;
}

} // namespace

int kq_kestrune_insertplugin(kq_tgel* program)
{
    if (!program) return 0;
    if (!plugin_qualifies(program)) {
        kq_zad_free(program);
        return 0;
    }
    if (!plugin_list()) plugin_list() = kq_xarray_newarraydebug(sizeof(kq_tgel*), __FILE__, __LINE__);
    kq_xarray_insertcellenddebug(plugin_list(), __FILE__, __LINE__);
    kq_xarray_setcellvoid(plugin_list(), kq_kestrune_getnbplugin() - 1, 0, program);
    plugin_run(program, "install");
    return 0;
}

int kq_kestrune_deleteplugin(int index)
{
    kq_tgel* program = kq_kestrune_getindexedplugin(index);
    if (!program) return 0;
    plugin_run(program, "uninstall");
    kq_zad_freelink(program);
    kq_xarray_deletecelldebug(plugin_list(), index, __FILE__, __LINE__);
    if (kq_kestrune_getnbplugin() == 0) {
        kq_xarray_freedebug(plugin_list(), __FILE__, __LINE__);
        plugin_list() = nullptr;
    }
    return 0;
}

int kq_kestrune_getnbplugin() { return kq_xarray_getnbcell(plugin_list()); }

kq_tgel* kq_kestrune_getindexedplugin(int index)
{
    if (index < 0 || index >= kq_kestrune_getnbplugin()) return nullptr;
    return static_cast<kq_tgel*>(kq_xarray_getcellvoid(plugin_list(), index, 0));
}

kq_tgel* kq_kestrune_getnamedplugin(const char* name)
{
    for (int i = 0; name && i < kq_kestrune_getnbplugin(); ++i) {
        kq_tgel* program = kq_kestrune_getindexedplugin(i);
        const char* found = plugin_name(program);
        if (found && kq_str_cmpcase(found, name) == 0) return program;
    }
    return nullptr;
}

// A selection answering no listed plug-in ends the removals, as a cancel does.
int kq_kestrune_pluginclose()
{
    for (;;) {
        plugin_listnames();
        int chosen = plugin_select("Close plugin");
        if (!kq_kestrune_getindexedplugin(chosen)) return 0;
        kq_kestrune_deleteplugin(chosen);
    }
}

int kq_kestrune_pluginlaunch(const char* label, int32_t* intvalue, float* floatvalue, void** voidvalue)
{
    plugin_listnames();
    kq_tgel* program = kq_kestrune_getindexedplugin(plugin_listselect());
    if (!program) return 0;
    if (!plugin_run(program, label && label[0] ? label : "main", intvalue ? *intvalue : 0,
                    floatvalue ? *floatvalue : 0.0f, voidvalue ? *voidvalue : nullptr))
        return 0;
    if (intvalue) *intvalue = kq_zad_getvariabledresult();
    if (floatvalue) *floatvalue = kq_zad_getvariablefresult();
    if (voidvalue) *voidvalue = kq_zad_getvariablearesult();
    return 1;
}
