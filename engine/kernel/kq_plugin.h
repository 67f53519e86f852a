// Callback registry: named callbacks that hosts, plug-ins and scripts register so that the engine
// runs them instead of its own code, 16 parameter cells through which callbacks take their
// arguments and hand back extra results, and one hook slot per well-known name.
#pragma once

#include "engine/core/kq_types.h"

struct kq_tgelcontainer;
struct kq_tplugin;
struct kq_tgel;

// A callback's code address as stored; it is run through the type of the result wanted.
using kq_tpluginfunction = void (*)();
using kq_tpluginintfunction = int (*)(kq_tgelcontainer* container, kq_tplugin* plugin);
using kq_tpluginfloatfunction = float (*)(kq_tgelcontainer* container, kq_tplugin* plugin);
using kq_tpluginvoidfunction = void* (*)(kq_tgelcontainer* container, kq_tplugin* plugin);

// The raw memory functions a host may give to the driver's start.
using kq_tdriverallocfunction = void* (*)(int size);
using kq_tdriverdeallocfunction = void (*)(void* block);
using kq_tdriverreallocfunction = void* (*)(void* block, int size);

// One named callback; its address is its handle and stays valid until it is deleted.
struct kq_tplugincallback {
    char* name; // owned copy, null once the name has been removed
    kq_tpluginfunction function;
};

// A slot for each well-known hook name, kq_hook_<module>_<operation>cb, in the hook list's order.
enum kq_tpluginhook : int {
#define KQ_PLUGIN_HOOK(module, operation) kq_hook_##module##_##operation##cb,
#include "engine/kernel/kq_plugin_hooks.h"
    KQ_PLUGIN_NBHOOK
};
// The console's 189 hooks and the host's file rename.
static_assert(KQ_PLUGIN_NBHOOK == 190);

constexpr int KQ_PLUGIN_NBPARAMETER = 16;
constexpr int KQ_PLUGIN_NAMESIZE = 512;

struct kq_tplugincallbacklist;
struct kq_tpluginlibrarylist;

// The registry's one global block.
struct kq_tplugin {
    // Each cell holds one value, written and read as an int, a long, a pointer or a float.
    kq_ptrint parameter[KQ_PLUGIN_NBPARAMETER];
    kq_tplugincallbacklist* callbacklist; // null while empty
    kq_tpluginlibrarylist* librarylist;   // loaded plug-in libraries in loading order, null while none
    kq_tplugincallback* hook[KQ_PLUGIN_NBHOOK];
    // Given to the driver's start; never touched by insert or delete.
    kq_tdriverallocfunction rawalloc;
    kq_tdriverdeallocfunction rawdealloc;
    kq_tdriverreallocfunction rawrealloc;
};

// The record's address is known where the engine is linked, so that a hook test (every fill and
// move asks one) reads the slot alone, not a pointer to the record first.
extern kq_tplugin kq_plugin_record;
inline kq_tplugin* const ptr_tplugin = &kq_plugin_record;

// The table of engine entry points handed to external code (the host and plug-in libraries), so
// that it needs no link to the engine's symbols.
struct kq_texternplugin {
    void* texternplugin_handle; // the library, null in the host's table
    int (*texternplugin_callbackgelgetargumentstringonly)(int index, char* text);
    int (*texternplugin_callbackgelgetargumentstring)(int index, char* text);
    int (*texternplugin_callbackgelgetargumentint)(int index, int* value);
    int (*texternplugin_callbackgelgetargumentfloat)(int index, float* value);
    int (*texternplugin_callbackgelgetargumentvoid)(int index, void** value);
    int (*texternplugin_callbackgelsetargumentint)(int index, int value);
    int (*texternplugin_callbackgelsetargumentfloat)(int index, float value);
    int (*texternplugin_callbackgelsetargumentvoid)(int index, void* value);
    int (*texternplugin_callbackgetintparameter)(unsigned n);
    void (*texternplugin_callbacksetintparameter)(unsigned n, int value);
    float (*texternplugin_callbackgetfloatparameter)(unsigned n);
    void (*texternplugin_callbacksetfloatparameter)(unsigned n, float value);
    void* (*texternplugin_callbackgetvoidparameter)(unsigned n);
    void (*texternplugin_callbacksetvoidparameter)(unsigned n, void* value);
    kq_tplugincallback* (*texternplugin_callbackinsert)(const char* name, kq_tpluginfunction function);
    void (*texternplugin_callbackdelete)(kq_tplugincallback* callback);
    void (*texternplugin_callbackfree)();
    kq_tplugincallback* (*texternplugin_callbackgetindexedfunction)(int index, char* name, kq_tpluginfunction* function);
    kq_tplugincallback* (*texternplugin_callbackgetlastfunction)(const kq_tplugincallback* callback, char* name,
                                                                 kq_tpluginfunction* function);
    kq_tplugincallback* (*texternplugin_callbackgetnextfunction)(const kq_tplugincallback* callback, char* name,
                                                                 kq_tpluginfunction* function);
    kq_tplugincallback* (*texternplugin_callbackgetnamedfunction)(const char* name);
    int (*texternplugin_callbackrunintfunction)(kq_tplugincallback* callback);
    float (*texternplugin_callbackrunfloatfunction)(kq_tplugincallback* callback);
    void* (*texternplugin_callbackrunvoidfunction)(kq_tplugincallback* callback);
};
static_assert(sizeof(kq_texternplugin) == 25 * sizeof(void*));

// Fills a table with the engine's entry points and the library handle.
void kq_plugin_fillexternplugin(kq_texternplugin* table, void* handle);

void kq_plugin_install();
// Releases every plug-in library, then frees the registry.
void kq_plugin_uninstall();

// Plug-in libraries: opened through the driver, they export "kq_externplugin_install" (given the
// library's own table), "kq_externplugin_uninstall" (handing the table back) and
// "kq_externplugin_ginstall" (called for every program installed). Install answers the library
// handle, null when it cannot be opened or lacks an export.
void* kq_plugin_installlibrary(const char* name);
int kq_plugin_uninstalllibrary(void* library);

void kq_plugin_callbacksetintparameter(unsigned n, int value);
void kq_plugin_callbacksetlongparameter(unsigned n, kq_long value);
void kq_plugin_callbacksetvoidparameter(unsigned n, void* value);
void kq_plugin_callbacksetfloatparameter(unsigned n, float value);
int kq_plugin_callbackgetintparameter(unsigned n);
kq_long kq_plugin_callbackgetlongparameter(unsigned n);
void* kq_plugin_callbackgetvoidparameter(unsigned n);
float kq_plugin_callbackgetfloatparameter(unsigned n);

kq_tplugincallback* kq_plugin_callbackinsert(const char* name, kq_tpluginfunction function);
void kq_plugin_callbackdelete(kq_tplugincallback* callback);
void kq_plugin_callbackremovename(kq_tplugincallback* callback);
void kq_plugin_callbackfree();

int kq_plugin_callbackgetnbfunction();
int kq_plugin_callbackgetindex(const kq_tplugincallback* callback);
// Each copies the callback's name into `name` (512 bytes) and its function into `function`,
// both cleared first; null when there is no such callback.
kq_tplugincallback* kq_plugin_callbackgetindexedfunction(int index, char* name, kq_tpluginfunction* function);
kq_tplugincallback* kq_plugin_callbackgetlastfunction(const kq_tplugincallback* callback, char* name,
                                                      kq_tpluginfunction* function);
kq_tplugincallback* kq_plugin_callbackgetnextfunction(const kq_tplugincallback* callback, char* name,
                                                      kq_tpluginfunction* function);
kq_tplugincallback* kq_plugin_callbackgetnamedfunction(const char* name);

int kq_plugin_callbackrunintfunction(kq_tplugincallback* callback);
float kq_plugin_callbackrunfloatfunction(kq_tplugincallback* callback);
void* kq_plugin_callbackrunvoidfunction(kq_tplugincallback* callback);

// Registers the registry's script functions in the program, then runs every callback named
// "kq_externplugin_ginstallcb" with the program in pointer cell 0.
int kq_plugin_ginstall(kq_tgel* program);
// Hands the program to every plug-in library's "kq_externplugin_ginstall", the last loaded first.
void kq_plugin_libraryginstall(kq_tgel* program);

// Whether two names are equal ignoring the case of A-Z.
bool kq_plugin_equalcase(const char* a, const char* b);

// The callback in a hook slot, null when none is registered.
inline kq_tplugincallback* kq_plugin_gethook(kq_tpluginhook hook) { return ptr_tplugin->hook[hook]; }
// The full name of a hook slot ("kq_driver_sleepcb").
const char* kq_plugin_gethookname(kq_tpluginhook hook);

// Typed registration: the function is stored by its code address and run by result kind.
template <typename Result>
kq_tplugincallback* kq_plugin_callbackinsert(const char* name, Result (*function)(kq_tgelcontainer*, kq_tplugin*))
{
    return kq_plugin_callbackinsert(name, reinterpret_cast<kq_tpluginfunction>(function));
}

class kq_plugin {
public:
    static void* callbackgetvoidparameter(int n) { return kq_plugin_callbackgetvoidparameter(static_cast<unsigned>(n)); }
    template <typename Function>
    static kq_tplugincallback* callbackinsert(const char* name, Function function)
    {
        return kq_plugin_callbackinsert(name, function);
    }
    static void callbackfree() { kq_plugin_callbackfree(); }
};
