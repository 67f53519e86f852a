// The binding interface: registering host functions into programs and reading and writing the
// arguments of the call being run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/script/kq_zad_internal.h"

// ---- Registration ----

// Every native function ever registered, in address order: code addresses stay valid while the
// program runs, so the set outlives the machine's installs. The only native code a script may
// hand over as a callback.
static std::vector<kq_tpluginfunction> kq_zad_natives;

static bool kq_zad_addressorder(kq_tpluginfunction a, kq_tpluginfunction b)
{
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

static void kq_zad_addnative(kq_tpluginfunction function)
{
    auto at = std::lower_bound(kq_zad_natives.begin(), kq_zad_natives.end(), function, kq_zad_addressorder);
    if (at == kq_zad_natives.end() || *at != function) kq_zad_natives.insert(at, function);
}

// Binds every operand of the program that names the function; 0 if at least one was bound.
// Without a program the function becomes a named callback of the registry.
template <typename Function>
static int kq_zad_register(kq_tgel* gel, const char* name, int kind, Function function)
{
    kq_zad_addnative(reinterpret_cast<kq_tpluginfunction>(function));
    if (!gel) {
        kq_plugin_callbackinsert(name, function);
        return -1;
    }
    return kq_zad_setnamedoperands(gel, name, kind, 0.0f, reinterpret_cast<kq_ptrint>(function), false) > 0 ? 0 : -1;
}

int kq_zad_setnamedoperands(kq_tgel* gel, const char* name, int32_t i, float f, kq_ptrint l, bool constantsonly)
{
    int changed = 0;
    for (int entry = kq_stringarray_getstringindex(gel->paramnames, name); entry >= 0;
         entry = kq_stringarray_getnextstringindex(gel->paramnames, entry)) {
        int instruction = kq_stringarray_getuservalue(gel->paramnames, entry);
        int operand = kq_stringarray_getuserid(gel->paramnames, entry);
        if (instruction < 0 || instruction >= gel->nbinstruction) continue;
        if (operand < 0 || operand >= gel->instruction[instruction].nbparam) continue;
        kq_tgelparam* param = gel->instruction[instruction].param + operand;
        // A variable reference has no constant to change, and a host function operand is bound by
        // registration alone: changed, it would call whatever address a script wrote into it.
        if (constantsonly && (param->kind >= 0 || param->kind == KQ_GELKIND_CFUNCTION)) continue;
        param->intvalue = i;
        param->floatvalue = f;
        param->longvalue = l;
        // The operand may have changed its form (a variable's type slot): the dispatch follows.
        kq_tgelinstruction* changedinstruction = gel->instruction + instruction;
        if (changedinstruction->dispatch != KQ_GELDISPATCH_EXEC)
            changedinstruction->dispatch = kq_zad_getdispatch(changedinstruction);
        changed++;
    }
    return changed;
}

int kq_zad_registerintfunction(kq_tgel* gel, const char* name, kq_tgelintfunction function)
{
    return kq_zad_register(gel, name, KQ_GEL_INT, function);
}

int kq_zad_registerfloatfunction(kq_tgel* gel, const char* name, kq_tgelfloatfunction function)
{
    return kq_zad_register(gel, name, KQ_GEL_FLOAT, function);
}

int kq_zad_registerlongfunction(kq_tgel* gel, const char* name, kq_tgelvoidfunction function)
{
    return kq_zad_register(gel, name, KQ_GEL_VOID, function);
}

int kq_zad_registervoidfunction(kq_tgel* gel, const char* name, kq_tgelvoidfunction function)
{
    return kq_zad_register(gel, name, KQ_GEL_VOID, function);
}

static kq_tzadbindingobserver kq_zad_bindingobserver;

void kq_zad_setbindingobserver(kq_tzadbindingobserver observer)
{
    kq_zad_bindingobserver = observer;
}

// The tables lent for slots, the latest last. Lent before the engine installs (from a static
// initialiser, in the tests) and kept across its installs: made on first use.
static std::vector<std::span<const kq_tzadbinding>>& kq_zad_lenttables()
{
    static std::vector<std::span<const kq_tzadbinding>> tables;
    return tables;
}

void kq_zad_lendbindings(const kq_tzadbinding* table, size_t count)
{
    std::vector<std::span<const kq_tzadbinding>>& tables = kq_zad_lenttables();
    if (std::none_of(tables.begin(), tables.end(), [table](auto lent) { return lent.data() == table; }))
        tables.emplace_back(table, count);
}

void kq_zad_withdrawbindings(const kq_tzadbinding* table)
{
    std::erase_if(kq_zad_lenttables(), [table](auto lent) { return lent.data() == table; });
}

// What a row registers: for a slot the lent binding of its name, if any.
static const kq_tzadbinding& kq_zad_filled(const kq_tzadbinding& row)
{
    if (!row.slot) return row;
    const std::vector<std::span<const kq_tzadbinding>>& tables = kq_zad_lenttables();
    for (auto lent = tables.rbegin(); lent != tables.rend(); ++lent)
        for (const kq_tzadbinding& binding : *lent)
            if (std::strcmp(binding.name, row.name) == 0) return binding;
    return row;
}

void kq_zad_registerbindings(kq_tgel* gel, const kq_tzadbinding* table, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        // The observer sees the row as its table declares it, whoever fills a slot.
        if (kq_zad_bindingobserver) kq_zad_bindingobserver(table[i]);
        const kq_tzadbinding& binding = kq_zad_filled(table[i]);
        switch (binding.kind) {
        case KQ_ZADBIND_INT: kq_zad_registerintfunction(gel, binding.name, binding.intfunction); break;
        case KQ_ZADBIND_FLOAT:
            kq_zad_registerfloatfunction(gel, binding.name, binding.floatfunction);
            break;
        case KQ_ZADBIND_LONG:
            kq_zad_registerlongfunction(gel, binding.name, binding.voidfunction);
            break;
        default: kq_zad_registervoidfunction(gel, binding.name, binding.voidfunction); break;
        }
    }
}

// ---- Arguments ----

// No script runs: the accessors fail without touching their output.
static bool kq_zad_norun()
{
    return ptr_tgelcontainer->nbclass < 1 || !ptr_tgelthread->gel || !ptr_tgelthread->instruction;
}

// Operand index + 1 of the running call, or null when there is no such argument.
static const kq_tgelparam* kq_zad_argument(int index)
{
    const kq_tgelinstruction* call = ptr_tgelthread->instruction;
    if (index < 0 || index >= call->nbparam - 1) return nullptr;
    return call->param + index + 1;
}

static const char* kq_zad_argumenttext(const kq_tgelparam* param)
{
    return kq_zad_name(ptr_tgelthread->gel->paramnames, param->textindex);
}

// In plug-in argument mode the accessors read and write the registry's parameter cells.
static bool kq_zad_plugin()
{
    return ptr_tgelcontainer->pluginargument != 0;
}

static unsigned kq_zad_cell(int index)
{
    return static_cast<unsigned>(index);
}

// Every typed accessor: the registry's parameter cell in plug-in argument mode, else the running
// script's argument. -1 when no script runs (the value untouched) or the argument does not exist
// (the value 0).
template <typename T, T (*CellGet)(unsigned), T (*ParamGet)(const kq_tgelparam*)>
static int kq_zad_getargumentof(int index, T* value)
{
    if (kq_zad_plugin()) {
        *value = CellGet(kq_zad_cell(index));
        return 0;
    }
    if (kq_zad_norun()) return -1;
    const kq_tgelparam* param = kq_zad_argument(index);
    *value = param ? ParamGet(param) : T{};
    return param ? 0 : -1;
}

template <typename T, void (*CellSet)(unsigned, T), void (*ParamSet)(const kq_tgelparam*, T)>
static int kq_zad_setargumentof(int index, T value)
{
    if (kq_zad_plugin()) {
        CellSet(kq_zad_cell(index), value);
        return 0;
    }
    if (kq_zad_norun()) return -1;
    const kq_tgelparam* param = kq_zad_argument(index);
    if (!param) return -1;
    ParamSet(param, value);
    return 0;
}

static void* kq_zad_execgetparampointer(const kq_tgelparam* param)
{
    return reinterpret_cast<void*>(kq_zad_execgetparamvoid(param));
}

static void kq_zad_execsetparampointer(const kq_tgelparam* param, void* value)
{
    kq_zad_execsetparamvoid(param, reinterpret_cast<kq_ptrint>(value));
}

int kq_zad_getargumentint(int index, int* value)
{
    return kq_zad_getargumentof<int, kq_plugin_callbackgetintparameter, kq_zad_execgetparamint>(index, value);
}

int kq_zad_getargumentfloat(int index, float* value)
{
    return kq_zad_getargumentof<float, kq_plugin_callbackgetfloatparameter, kq_zad_execgetparamfloat>(index, value);
}

int kq_zad_getargumentlong(int index, kq_long* value)
{
    return kq_zad_getargumentof<kq_long, kq_plugin_callbackgetlongparameter, kq_zad_execgetparamlong>(index, value);
}

int kq_zad_getargumentvoid(int index, void** value)
{
    return kq_zad_getargumentof<void*, kq_plugin_callbackgetvoidparameter, kq_zad_execgetparampointer>(index, value);
}

// A text handed through a parameter cell: the pointer cell, -1 and the buffer untouched when null.
static int kq_zad_plugintext(int index, char* string)
{
    const auto* text = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(kq_zad_cell(index)));
    if (!text) return -1;
    kq_zad_copytext(string, text);
    return 0;
}

// Text accessors: the text behind a parameter cell in plug-in argument mode, else the one Text
// takes from the running script's argument; -1 (and an empty text for a missing argument) otherwise.
template <const char* (*Text)(const kq_tgelparam*)>
static int kq_zad_getargumenttextof(int index, char* string)
{
    if (kq_zad_plugin()) return kq_zad_plugintext(index, string);
    if (kq_zad_norun()) return -1;
    const kq_tgelparam* param = kq_zad_argument(index);
    if (!param) {
        string[0] = 0;
        return -1;
    }
    kq_zad_copytext(string, Text(param));
    return 0;
}

// Only a pointer-kind value is taken for the address of a text: an int or a float is not one.
static const char* kq_zad_textoraddress(const kq_tgelparam* param)
{
    kq_ptrint address = kq_zad_execgetparamtype(param) == KQ_GEL_VOID ? kq_zad_execgetparamvoid(param) : 0;
    return address ? reinterpret_cast<const char*>(address) : kq_zad_argumenttext(param);
}

// The operand's own text, without the "string::" prefix of a text constant.
static const char* kq_zad_literaltext(const kq_tgelparam* param)
{
    const char* text = kq_zad_argumenttext(param);
    return std::strlen(text) >= 8 && kq_zad_sameprefix(text, "string::") ? text + 8 : text;
}

int kq_zad_getargumentstring(int index, char* string)
{
    return kq_zad_getargumenttextof<kq_zad_textoraddress>(index, string);
}

int kq_zad_getargumentstringonly(int index, char* string)
{
    return kq_zad_getargumenttextof<kq_zad_literaltext>(index, string);
}

int kq_zad_setargumentint(int index, int value)
{
    return kq_zad_setargumentof<int, kq_plugin_callbacksetintparameter, kq_zad_execsetparamint>(index, value);
}

int kq_zad_setargumentfloat(int index, float value)
{
    return kq_zad_setargumentof<float, kq_plugin_callbacksetfloatparameter, kq_zad_execsetparamfloat>(index, value);
}

int kq_zad_setargumentlong(int index, kq_long value)
{
    return kq_zad_setargumentof<kq_long, kq_plugin_callbacksetlongparameter, kq_zad_execsetparamlong>(index, value);
}

int kq_zad_setargumentvoid(int index, void* value)
{
    return kq_zad_setargumentof<void*, kq_plugin_callbacksetvoidparameter, kq_zad_execsetparampointer>(index, value);
}

int kq_zad_setargument(int index, const kq_tgelvalue* value)
{
    if (kq_zad_norun()) return -1;
    const kq_tgelparam* param = kq_zad_argument(index);
    if (!param) return -1;
    if (param->kind >= 0) std::memcpy(reinterpret_cast<void*>(param->longvalue), value, sizeof *value);
    return 0;
}

int kq_zad_getargumenttype(int index)
{
    if (kq_zad_norun()) return -1;
    const kq_tgelparam* param = kq_zad_argument(index);
    return param ? kq_zad_execgetparamtype(param) : -1;
}

// A constant hands over its whole long value (a host pointer fills both words).
int kq_zad_getargument(int index, kq_tgelvalue* value)
{
    if (kq_zad_norun()) return -1;
    const kq_tgelparam* param = kq_zad_argument(index);
    if (!param) return -1;
    if (param->kind >= 0)
        std::memcpy(value, reinterpret_cast<const void*>(param->longvalue), sizeof *value);
    else
        value->p = param->longvalue;
    return 0;
}

kq_tgelcontainer* kq_zad_pluginargumentbegin()
{
    ptr_tgelcontainer->pluginargument = 1;
    return ptr_tgelcontainer;
}

kq_tgelcontainer* kq_zad_pluginargumentend()
{
    ptr_tgelcontainer->pluginargument = 0;
    return ptr_tgelcontainer;
}

int kq_zad_ispluginargument()
{
    return ptr_tgelcontainer->pluginargument;
}

// ---- Null-object report ----

void kq_geltools_error(const char* file, int line)
{
    char name[KQ_GEL_TEXTSIZE] = "";
    int scriptline = 0;
    kq_zad_getcurrentclass(name, nullptr, nullptr, &scriptline);
    char text[3 * KQ_GEL_TEXTSIZE];
    kq_zad_print("Zad execution error detected:");
    std::snprintf(text, sizeof text, "  Error ZAD namespace:\"%s\"", name);
    kq_zad_print(text);
    std::snprintf(text, sizeof text, "  Error ZAD line:%d", scriptline);
    kq_zad_print(text);
    std::snprintf(text, sizeof text, "  Error C file:\"%s\"", file ? file : "");
    kq_zad_print(text);
    std::snprintf(text, sizeof text, "  Error C line:%d", line);
    kq_zad_print(text);
    kq_zad_setbreakpoint();
}

// ---- Callbacks handed over by scripts ----

static bool kq_zad_refuse(const char* message)
{
    kq_zad_reporterror(message);
    return false;
}

static bool kq_zad_inregistry(kq_tpluginfunction function)
{
    kq_tpluginfunction registered = nullptr;
    for (int i = 0; kq_plugin_callbackgetindexedfunction(i, nullptr, &registered); i++)
        if (registered == function) return true;
    return false;
}

bool kq_zad_checkfunction(kq_tpluginfunction function)
{
    if (!function || std::binary_search(kq_zad_natives.begin(), kq_zad_natives.end(), function, kq_zad_addressorder) ||
        kq_zad_inregistry(function))
        return true;
    return kq_zad_refuse("Error: callback refused, not a registered function");
}

bool kq_zad_checkcallback(const kq_tplugincallback* callback)
{
    if (!callback) return true;
    for (int i = 0; const kq_tplugincallback* held = kq_plugin_callbackgetindexedfunction(i, nullptr, nullptr); i++)
        if (held == callback) return true;
    return kq_zad_refuse("Error: callback refused, not a registered callback");
}

bool kq_zad_checklabel(const kq_tgel* gel, int index)
{
    if (!gel) return true;
    const kq_tgelcontainer* state = ptr_tgelcontainer;
    for (int c = 0; c < state->nbclass; c++) {
        if (state->classes[c] != gel) continue;
        for (int l = 0; l < gel->nblabel; l++)
            if (gel->label[l].index == index) return true;
    }
    return kq_zad_refuse("Error: callback refused, not a script label");
}

int kq_zad_getargumentfunction(int index, kq_tpluginfunction* function)
{
    void* address = nullptr;
    int result = kq_zad_getargumentvoid(index, &address);
    *function = reinterpret_cast<kq_tpluginfunction>(address);
    if (result == 0 && kq_zad_checkfunction(*function)) return 0;
    *function = nullptr;
    return -1;
}
