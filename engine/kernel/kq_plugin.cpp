/*
 * Keeps a registry of named callbacks, runs them with arguments passed through shared parameter
 * cells, and loads plug-in libraries that use the same registry. All state hangs on one global
 * record: inserting a callback fills the list and, for a well-known name, a hook slot, and
 * deleting clears both, so a hook test can trust the slot alone. A caller sets cells, runs a
 * callback by its result type and may read further results from the cells. Libraries get a table
 * of engine functions and are released before the callbacks are freed.
 */
#include "engine/kernel/kq_plugin.h"

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The named callbacks in list order; each callback lives in a block of its own so that its
// address, the handle, never moves while others come and go.
struct kq_tplugincallbacklist {
    // Entries 0 to count - 1 are in use, in the order of insertion; capacity is the room in the
    // cell array.
    int count;
    int capacity;
    kq_tplugincallback** cell;
};

// Holds the driver's library handles in loading order. Freeing the list does not close them;
// plugin_libraryrelease does that.
struct kq_tpluginlibrarylist {
    int count;
    int capacity;
    void** handle;
};

// Static storage starts zeroed, so even before kq_plugin_install the lists are null and lookups
// find nothing.
kq_tplugin kq_plugin_record;

namespace {

using tpluginlibraryinstall = int (*)(kq_texternplugin* table);
using tpluginlibraryuninstall = kq_texternplugin* (*)();
using tpluginlibraryginstall = int (*)(kq_tgel* program);

// The hook list is expanded here into names and in the header into enum values, so a name's index
// is its hook's number. Module driver with operation sleep gives "kq_driver_sleepcb".
const char* const plugin_hookname[KQ_PLUGIN_NBHOOK] = {
#define KQ_PLUGIN_HOOK(module, operation) "kq_" #module "_" #operation "cb",
#include "engine/kernel/kq_plugin_hooks.h"
};

// A named callback matches when the first characters are equal exactly and the whole names
// equal ignoring the case of A-Z.
bool plugin_namematches(const char* stored, const char* name)
{
    // A callback whose name was removed has a null name and matches nothing. "kq_Test" finds
    // "kq_test", but "Kq_test" does not.
    return stored && stored[0] == name[0] && kq_plugin_equalcase(stored, name);
}

// The registry keeps its lists in host memory: modules register callbacks whether or not the
// engine heap has been started.
void* plugin_realloc(void* block, size_t size)
{
    // A failure ends the process, so callers use the result without testing it. A null block makes
    // this a plain allocation, which is how plugin_alloc uses it.
    void* moved = std::realloc(block, size);
    if (!moved) {
        std::fputs("kq_plugin: out of host memory\n", stderr);
        std::abort();
    }
    return moved;
}

void* plugin_alloc(size_t size) { return plugin_realloc(nullptr, size); }
void plugin_free(void* block) { std::free(block); }

// The registry owns this copy, so the caller's string need not outlive the insert.
char* plugin_copyname(const char* name)
{
    size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(plugin_alloc(size));
    std::memcpy(copy, name, size);
    return copy;
}

// Null until the first insert, so readers must treat a missing list as an empty one; only the
// insert path calls plugin_listcreate.
kq_tplugincallbacklist* plugin_list() { return kq_plugin_record.callbacklist; }

kq_tplugincallbacklist* plugin_listcreate()
{
    if (!kq_plugin_record.callbacklist) {
        auto* list = static_cast<kq_tplugincallbacklist*>(plugin_alloc(sizeof(kq_tplugincallbacklist)));
        *list = kq_tplugincallbacklist{0, 0, nullptr};
        kq_plugin_record.callbacklist = list;
    }
    return kq_plugin_record.callbacklist;
}

kq_tplugincallback* plugin_listappend(kq_tplugincallbacklist* list, const char* name, kq_tpluginfunction function)
{
    if (list->count == list->capacity) {
        // Room grows 16, 32, 64 and so on. Only the array of pointers may move, not the callbacks.
        int capacity = list->capacity ? list->capacity * 2 : 16;
        list->cell = static_cast<kq_tplugincallback**>(plugin_realloc(list->cell, sizeof(kq_tplugincallback*) * capacity));
        list->capacity = capacity;
    }
    auto* callback = static_cast<kq_tplugincallback*>(plugin_alloc(sizeof(kq_tplugincallback)));
    *callback = kq_tplugincallback{plugin_copyname(name), function};
    list->cell[list->count++] = callback;
    return callback;
}

// The handle is only compared, never read through, so one that is not in the list simply gives -1.
int plugin_indexof(const kq_tplugincallback* callback)
{
    const kq_tplugincallbacklist* list = plugin_list();
    for (int i = 0; list && i < list->count; ++i)
        if (list->cell[i] == callback) return i;
    return -1;
}

// Any index is accepted, including -1 and count, so the functions that step through the list can
// run off either end and get null.
kq_tplugincallback* plugin_cellat(int index)
{
    const kq_tplugincallbacklist* list = plugin_list();
    return list && index >= 0 && index < list->count ? list->cell[index] : nullptr;
}

kq_tplugincallback* plugin_output(kq_tplugincallback* callback, char* name, kq_tpluginfunction* function)
{
    if (name) name[0] = 0;
    if (function) *function = nullptr;
    if (!callback) return nullptr;
    if (name && callback->name) {
        // strncpy writes no zero when the name fills the space, hence the explicit one below: a
        // name of 600 characters arrives as its first 511. A removed name leaves an empty text,
        // but the handle is still returned.
        std::strncpy(name, callback->name, KQ_PLUGIN_NAMESIZE - 1);
        name[KQ_PLUGIN_NAMESIZE - 1] = 0;
    }
    if (function) *function = callback->function;
    return callback;
}

// The cell as the 32-bit word the original machine kept; ints and floats share it.
int32_t plugin_word(unsigned n)
{
    // The index is unsigned, so a negative number passed by a caller turns into a huge one and
    // fails the same single test.
    return n < KQ_PLUGIN_NBPARAMETER ? static_cast<int32_t>(kq_plugin_record.parameter[n]) : 0;
}

void plugin_setcell(unsigned n, kq_ptrint value)
{
    // A write outside the 16 cells is dropped without notice, matching the reads, which answer
    // zero or null there.
    if (n < KQ_PLUGIN_NBPARAMETER) kq_plugin_record.parameter[n] = value;
}

template <typename Result>
Result plugin_run(kq_tplugincallback* callback)
{
    // The list is tested before the callback is read: once kq_plugin_callbackfree has run, the
    // blocks behind old handles are gone. The answer is then a zero of the result type.
    if (!plugin_list() || !callback || !callback->function) return Result{};
    // The stored address is cast back to a typed function, so Result must be the type it was
    // registered with; calling through another type is undefined.
    auto function = reinterpret_cast<Result (*)(kq_tgelcontainer*, kq_tplugin*)>(callback->function);
    // While it runs, the script argument accessors read and write the parameter cells.
    bool wason = kq_zad_ispluginargument();
    kq_tgelcontainer* container = kq_zad_pluginargumentbegin();
    Result result = function(container, &kq_plugin_record);
    // Only the outermost run switches the accessors back. If a callback runs another one, the
    // inner run leaves them on the cells, and the outer callback can go on using its arguments.
    if (!wason) kq_zad_pluginargumentend();
    return result;
}

template <typename Export>
Export plugin_libraryexport(void* library, const char* name)
{
    return reinterpret_cast<Export>(kq_driver_getlibrary(library, name));
}

void plugin_libraryappend(void* library)
{
    if (!kq_plugin_record.librarylist) {
        auto* list = static_cast<kq_tpluginlibrarylist*>(plugin_alloc(sizeof(kq_tpluginlibrarylist)));
        *list = kq_tpluginlibrarylist{0, 0, nullptr};
        kq_plugin_record.librarylist = list;
    }
    kq_tpluginlibrarylist* list = kq_plugin_record.librarylist;
    if (list->count == list->capacity) {
        // Room grows 4, 8, 16 and so on.
        list->capacity = list->capacity ? list->capacity * 2 : 4;
        list->handle = static_cast<void**>(plugin_realloc(list->handle, sizeof(void*) * list->capacity));
    }
    list->handle[list->count++] = library;
}

// The pointer is set to null so that the next library loaded starts a fresh list.
void plugin_libraryfreelist()
{
    if (!kq_plugin_record.librarylist) return;
    plugin_free(kq_plugin_record.librarylist->handle);
    plugin_free(kq_plugin_record.librarylist);
    kq_plugin_record.librarylist = nullptr;
}

// The first entry of the library in the list goes; the list goes with its last entry.
void plugin_libraryremove(void* library)
{
    kq_tpluginlibrarylist* list = kq_plugin_record.librarylist;
    for (int i = 0; list && i < list->count; ++i) {
        if (list->handle[i] != library) continue;
        // The ranges overlap, so memmove is required; for the last entry it moves zero bytes.
        // Closing the gap keeps the loading order.
        std::memmove(&list->handle[i], &list->handle[i + 1], sizeof(void*) * (list->count - i - 1));
        if (--list->count == 0) plugin_libraryfreelist();
        // The return must follow at once, as the list may just have been freed and the loop test
        // would read it.
        return;
    }
}

// The library hands its table back before it is closed.
void plugin_libraryrelease(void* library)
{
    // The export is code inside the library, so it has to run before the library is closed. The
    // table it answers is the heap block allocated in kq_plugin_installlibrary and is freed here;
    // a null answer frees nothing.
    if (auto uninstall = plugin_libraryexport<tpluginlibraryuninstall>(library, "kq_externplugin_uninstall")) {
        if (kq_texternplugin* table = uninstall()) kq_mem_deallocdebug(table, __FILE__, __LINE__);
    }
    kq_driver_closelibrary(library);
}

} // namespace

bool kq_plugin_equalcase(const char* a, const char* b)
{
    // Stops at the first difference or at the end of a. For "ab" and "abc" it stops at the zero of
    // a, and the last comparison, zero against c, answers false.
    for (; *a && kq_str_lowerchar(*a) == kq_str_lowerchar(*b); ++a, ++b) {}
    return kq_str_lowerchar(*a) == kq_str_lowerchar(*b);
}

void kq_plugin_install()
{
    // Overwrites the record without freeing anything, so it belongs before the first insert,
    // library or raw memory function is recorded.
    kq_plugin_record = kq_tplugin{};
}

void kq_plugin_uninstall()
{
    // Libraries go first: their uninstall code still holds the table and may call into the
    // registry, for example to delete its own callbacks.
    if (kq_tpluginlibrarylist* list = kq_plugin_record.librarylist) {
        for (int i = 0; i < list->count; ++i) plugin_libraryrelease(list->handle[i]);
        plugin_libraryfreelist();
    }
    kq_plugin_callbackfree();
}

void* kq_plugin_installlibrary(const char* name)
{
    void* library = kq_driver_openlibrary(name);
    if (!library) return nullptr;
    auto install = plugin_libraryexport<tpluginlibraryinstall>(library, "kq_externplugin_install");
    // All three exports are looked up before any is called, so a refused library has nothing to
    // undo and only needs closing.
    bool complete = install && plugin_libraryexport<tpluginlibraryuninstall>(library, "kq_externplugin_uninstall") &&
                    plugin_libraryexport<tpluginlibraryginstall>(library, "kq_externplugin_ginstall");
    if (!complete) {
        char line[KQ_PLUGIN_NAMESIZE];
        kq_str_copy(line, "Plugin library refused, an entry point is missing: ");
        kq_str_append(line, name);
        kq_winbox_printconsol(line);
        kq_driver_closelibrary(library);
        return nullptr;
    }
    // The library finds the engine's script functions by name among the callbacks.
    kq_toolkithooks.geltools_registerplugincallback();
    // Each library gets a table of its own, since the table carries that library's handle. It
    // belongs to the library until its uninstall export hands it back.
    auto* table = static_cast<kq_texternplugin*>(kq_mem_allocdebug(sizeof(kq_texternplugin), __FILE__, __LINE__));
    kq_plugin_fillexternplugin(table, library);
    // The library is listed before its install export runs, so code reached from there already
    // finds it in the list.
    plugin_libraryappend(library);
    install(table);
    return library;
}

int kq_plugin_uninstalllibrary(void* library)
{
    // Taken off the list first, so that a later kq_plugin_uninstall does not release the same
    // library again.
    plugin_libraryremove(library);
    plugin_libraryrelease(library);
    return 0;
}

void kq_plugin_libraryginstall(kq_tgel* program)
{
    // Without a list the index starts at -1 and the loop does not run.
    for (int i = kq_plugin_record.librarylist ? kq_plugin_record.librarylist->count - 1 : -1; i >= 0; --i) {
        void* library = kq_plugin_record.librarylist->handle[i];
        if (auto ginstall = plugin_libraryexport<tpluginlibraryginstall>(library, "kq_externplugin_ginstall"))
            ginstall(program);
    }
}

void kq_plugin_callbacksetintparameter(unsigned n, int value) { plugin_setcell(n, value); }
void kq_plugin_callbacksetlongparameter(unsigned n, kq_long value) { plugin_setcell(n, value); }
void kq_plugin_callbacksetvoidparameter(unsigned n, void* value) { plugin_setcell(n, reinterpret_cast<kq_ptrint>(value)); }

void kq_plugin_callbacksetfloatparameter(unsigned n, float value)
{
    int32_t bits;
    // The cell receives the float's bit pattern, not a converted number: 1.0 is stored as
    // 0x3F800000, which an int read of that cell returns as 1065353216.
    std::memcpy(&bits, &value, sizeof bits);
    plugin_setcell(n, bits);
}

int kq_plugin_callbackgetintparameter(unsigned n) { return plugin_word(n); }
kq_long kq_plugin_callbackgetlongparameter(unsigned n) { return plugin_word(n); }

void* kq_plugin_callbackgetvoidparameter(unsigned n)
{
    // Pointers come back from the whole cell, while the int, long and float reads take only its
    // low 32 bits.
    return n < KQ_PLUGIN_NBPARAMETER ? reinterpret_cast<void*>(kq_plugin_record.parameter[n]) : nullptr;
}

float kq_plugin_callbackgetfloatparameter(unsigned n)
{
    int32_t bits = plugin_word(n);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

kq_tplugincallback* kq_plugin_callbackinsert(const char* name, kq_tpluginfunction function)
{
    if (!function || !name) return nullptr;
    kq_tplugincallbacklist* list = plugin_listcreate();
    kq_tplugincallback* callback = nullptr;
    for (int i = 0; i < list->count && !callback; ++i)
        if (plugin_namematches(list->cell[i]->name, name)) callback = list->cell[i];
    // A known name keeps its block and only changes its function, so handles and hook slots given
    // out earlier now run the new code.
    if (callback)
        callback->function = function;
    else
        callback = plugin_listappend(list, name, function);
    // A well-known name points its slot at this callback, replacing what was there; other names
    // leave the slots alone.
    for (int hook = 0; hook < KQ_PLUGIN_NBHOOK; ++hook)
        if (kq_plugin_equalcase(plugin_hookname[hook], name)) kq_plugin_record.hook[hook] = callback;
    return callback;
}

void kq_plugin_callbackdelete(kq_tplugincallback* callback)
{
    kq_tplugincallbacklist* list = plugin_list();
    int index = plugin_indexof(callback);
    // A handle that is not in the list, such as one deleted before, is ignored, so nothing is
    // freed twice.
    if (!list || !callback || index < 0) return;
    plugin_free(callback->name);
    plugin_free(callback);
    std::memmove(&list->cell[index], &list->cell[index + 1], sizeof(*list->cell) * (list->count - index - 1));
    --list->count;
    // Hook tests read the slots without consulting the list, so no slot may keep the address of a
    // freed block.
    for (kq_tplugincallback*& slot : kq_plugin_record.hook)
        if (slot == callback) slot = nullptr;
}

// The callback stays in the list and in its hook slot and can still be run by handle, but no
// longer by name. Inserting the same name later appends a new callback.
void kq_plugin_callbackremovename(kq_tplugincallback* callback)
{
    if (!callback) return;
    plugin_free(callback->name);
    callback->name = nullptr;
}

void kq_plugin_callbackfree()
{
    kq_tplugincallbacklist* list = plugin_list();
    if (!list) return;
    for (int i = 0; i < list->count; ++i) {
        plugin_free(list->cell[i]->name);
        plugin_free(list->cell[i]);
    }
    plugin_free(list->cell);
    plugin_free(list);
    // The raw memory functions stay: the heap still has to give its arenas back through them. So
    // do the loaded libraries: the driver's stop still has to release them.
    kq_tplugin cleared{};
    cleared.librarylist = kq_plugin_record.librarylist;
    cleared.rawalloc = kq_plugin_record.rawalloc;
    cleared.rawdealloc = kq_plugin_record.rawdealloc;
    cleared.rawrealloc = kq_plugin_record.rawrealloc;
    // This also empties the parameter cells and the hook slots, whose callbacks have just been
    // freed.
    kq_plugin_record = cleared;
}

int kq_plugin_callbackgetnbfunction()
{
    return plugin_list() ? plugin_list()->count : 0;
}

// A null handle or a missing list answers 0, which is also the index of the first callback; a
// handle the list does not hold answers -1.
int kq_plugin_callbackgetindex(const kq_tplugincallback* callback)
{
    if (!callback || !plugin_list()) return 0;
    return plugin_indexof(callback);
}

kq_tplugincallback* kq_plugin_callbackgetindexedfunction(int index, char* name, kq_tpluginfunction* function)
{
    return plugin_output(plugin_cellat(index), name, function);
}

// "Last" is the callback before the given one. The first callback and an unknown handle both
// answer null.
kq_tplugincallback* kq_plugin_callbackgetlastfunction(const kq_tplugincallback* callback, char* name,
                                                      kq_tpluginfunction* function)
{
    int index = callback ? plugin_indexof(callback) : -1;
    return plugin_output(index > 0 ? plugin_cellat(index - 1) : nullptr, name, function);
}

kq_tplugincallback* kq_plugin_callbackgetnextfunction(const kq_tplugincallback* callback, char* name,
                                                      kq_tpluginfunction* function)
{
    int index = callback ? plugin_indexof(callback) : -1;
    // The test for -1 matters: without it an unknown handle would step to index 0 and answer the
    // first callback. A full walk starts at index 0 and goes on until null.
    return plugin_output(index >= 0 ? plugin_cellat(index + 1) : nullptr, name, function);
}

kq_tplugincallback* kq_plugin_callbackgetnamedfunction(const char* name)
{
    const kq_tplugincallbacklist* list = plugin_list();
    // The name is tested in the loop condition, so a null name answers null like an unknown one.
    for (int i = 0; name && list && i < list->count; ++i)
        if (plugin_namematches(list->cell[i]->name, name)) return list->cell[i];
    return nullptr;
}

int kq_plugin_callbackrunintfunction(kq_tplugincallback* callback) { return plugin_run<int>(callback); }
float kq_plugin_callbackrunfloatfunction(kq_tplugincallback* callback) { return plugin_run<float>(callback); }
void* kq_plugin_callbackrunvoidfunction(kq_tplugincallback* callback) { return plugin_run<void*>(callback); }

// The initializers are positional and must follow the member order of kq_texternplugin exactly;
// two swapped entries of the same type would still compile.
void kq_plugin_fillexternplugin(kq_texternplugin* table, void* handle)
{
    *table = kq_texternplugin{
        handle,
        kq_zad_getargumentstringonly,
        kq_zad_getargumentstring,
        kq_zad_getargumentint,
        kq_zad_getargumentfloat,
        kq_zad_getargumentvoid,
        kq_zad_setargumentint,
        kq_zad_setargumentfloat,
        kq_zad_setargumentvoid,
        kq_plugin_callbackgetintparameter,
        kq_plugin_callbacksetintparameter,
        kq_plugin_callbackgetfloatparameter,
        kq_plugin_callbacksetfloatparameter,
        kq_plugin_callbackgetvoidparameter,
        kq_plugin_callbacksetvoidparameter,
        kq_plugin_callbackinsert,
        kq_plugin_callbackdelete,
        kq_plugin_callbackfree,
        kq_plugin_callbackgetindexedfunction,
        kq_plugin_callbackgetlastfunction,
        kq_plugin_callbackgetnextfunction,
        kq_plugin_callbackgetnamedfunction,
        kq_plugin_callbackrunintfunction,
        kq_plugin_callbackrunfloatfunction,
        kq_plugin_callbackrunvoidfunction,
    };
}

const char* kq_plugin_gethookname(kq_tpluginhook hook)
{
    // A value outside the enum's range answers an empty text, so the result is never null.
    return hook >= 0 && hook < KQ_PLUGIN_NBHOOK ? plugin_hookname[hook] : "";
}
