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

// The well-known hook names in slot order: module, then operation (the name is
// "kq_" module "_" operation "cb").
#define KQ_PLUGIN_HOOKS(X) \
    X(winbox, system) \
    X(winbox, request) \
    X(winbox, installprogress) \
    X(winbox, progress) \
    X(winbox, uninstallprogress) \
    X(winbox, isconsol) \
    X(winbox, showconsol) \
    X(winbox, consol) \
    X(winbox, addselect) \
    X(winbox, select) \
    X(winbox, listselect) \
    X(winbox, createtreeselect) \
    X(winbox, addtreeselect) \
    X(winbox, treeselect) \
    X(winbox, closetreeselect) \
    X(winbox, field) \
    X(winbox, fileselect) \
    X(winbox, selectcolor) \
    X(winbox, modify) \
    X(winbox, floatmodify) \
    X(winbox, stringmodify) \
    X(winbox, idmodify) \
    X(winbox, passwordmodify) \
    X(winbox, texteditor) \
    X(geltools, debugger) \
    X(base, preinstall) \
    X(base, postuninstall) \
    X(base, install) \
    X(base, uninstall) \
    X(base, manage) \
    X(base, display2d) \
    X(base, display3dbegin) \
    X(base, display3dend) \
    X(base, display3dactorbegin) \
    X(base, display3dactorend) \
    X(world3d, testcol3dcylinder) \
    X(world3d, testcol3dsphere) \
    X(skin, initanim) \
    X(skin, updateanim) \
    X(skin, getnbanim) \
    X(skin, getanimname) \
    X(skin, setanimname) \
    X(driver, ginstall) \
    X(driver, start) \
    X(driver, stop) \
    X(driver, setexternplugin) \
    X(driver, getexternplugin) \
    X(driver, getmachinetype) \
    X(driver, getmachinename) \
    X(driver, gethardwareserial) \
    X(driver, getdate) \
    X(driver, isconsolemode) \
    X(driver, getznearlimit) \
    X(driver, getzfarlimit) \
    X(driver, screensetmode) \
    X(driver, readinput) \
    X(driver, screenflush2d) \
    X(driver, screenflush3d) \
    X(driver, getexecutablefilename) \
    X(driver, printconsol) \
    X(driver, inputconsol) \
    X(driver, messagebox) \
    X(driver, inkey) \
    X(driver, installkeyboard) \
    X(driver, uninstallkeyboard) \
    X(driver, getfasttimer) \
    X(driver, gettimer) \
    X(driver, getftimer) \
    X(driver, settimer) \
    X(driver, resettimer) \
    X(driver, sleep) \
    X(driver, sqrt) \
    X(driver, fastsqrt) \
    X(driver, memalloc) \
    X(driver, memdealloc) \
    X(driver, memrealloc) \
    X(driver, convertnametofilesystem) \
    X(driver, convertnamefromfilesystem) \
    X(driver, fileopen) \
    X(driver, fileread) \
    X(driver, fileisasyncready) \
    X(driver, filereadasync) \
    X(driver, fileasyncstop) \
    X(driver, filewrite) \
    X(driver, fileseek) \
    X(driver, filetell) \
    X(driver, fileclose) \
    X(driver, filekill) \
    X(driver, getfirstfile) \
    X(driver, getnextfile) \
    X(driver, closegetfile) \
    X(driver, getfirstdirectory) \
    X(driver, getnextdirectory) \
    X(driver, closegetdirectory) \
    X(driver, getfirstvolume) \
    X(driver, getnextvolume) \
    X(driver, closegetvolume) \
    X(driver, getcurrentdirectory) \
    X(driver, setcurrentdirectory) \
    X(driver, setrootdirectory) \
    X(driver, setparentdirectory) \
    X(driver, createdirectory) \
    X(driver, deletedirectory) \
    X(driver, getcurrentvolume) \
    X(driver, setcurrentvolume) \
    X(driver, memorycardload) \
    X(driver, memorycardsave) \
    X(driver, openlibrary) \
    X(driver, getlibrary) \
    X(driver, closelibrary) \
    X(driver, execute) \
    X(driver, run) \
    X(driver, exception) \
    X(driver, exit) \
    X(driver, issoundenabled) \
    X(driver, soundinit) \
    X(driver, soundreset) \
    X(driver, soundplay) \
    X(driver, soundstop) \
    X(driver, soundupdate) \
    X(driver, soundpause) \
    X(driver, soundresume) \
    X(driver, soundmixer) \
    X(driver, soundgetstate) \
    X(driver, soundgetpos) \
    X(driver, soundgetvolume) \
    X(driver, soundgetpitch) \
    X(driver, soundgetpanning) \
    X(driver, soundinitdoublebuffer) \
    X(driver, soundwritedoublebuffer) \
    X(driver, soundresetdoublebuffer) \
    X(driver, threadcreate) \
    X(driver, networkinstall) \
    X(driver, networkuninstall) \
    X(driver, networkisenabled) \
    X(driver, networkserverconnect) \
    X(driver, networkclientconnect) \
    X(driver, networkdisconnect) \
    X(driver, networkread) \
    X(driver, networkwrite) \
    X(driver, networkgetstatus) \
    X(driver, dspfill) \
    X(driver, dspmove) \
    X(driver, rotatepts2d) \
    X(driver, rotateblendpts2d) \
    X(driver, rotatepts2dfix) \
    X(driver, rotateblendpts2dfix) \
    X(driver, rotatepts3d) \
    X(driver, rotatepts3dfix) \
    X(driver, rotateblendpts3d) \
    X(driver, rotateblendpts3dfix) \
    X(driver, rotatenorm3d) \
    X(driver, rotateblendnorm3d) \
    X(driver, morph3d) \
    X(driver, render3dinstall) \
    X(driver, render3duninstall) \
    X(driver, render3dstart) \
    X(driver, render3dstop) \
    X(driver, render3dshader) \
    X(driver, render3dbegin) \
    X(driver, render3dvertex) \
    X(driver, render3dend) \
    X(driver, render3dclearscreen) \
    X(driver, render3dsetstaticcamera) \
    X(driver, render3daddstaticlight) \
    X(driver, render3dloadstaticgeom) \
    X(driver, render3dunloadstaticgeom) \
    X(driver, render3ddrawstaticgeom) \
    X(driver, render3dloaddynamicgeom) \
    X(driver, render3dunloaddynamicgeom) \
    X(driver, render3ddrawdynamicgeom) \
    X(driver, render3dteststaticcol3dcylinder) \
    X(driver, render3dteststaticcol3dsphere) \
    X(driver, render3dloadmaterial) \
    X(driver, render3dunloadmaterial) \
    X(driver, render3dgettexturesize) \
    X(driver, render3dscreencapture) \
    X(driver, render3dupdatematerial) \
    X(driver, render3dscreentomaterial) \
    X(driver, isextexist) \
    X(driver, extrun) \
    X(driver, extgetint) \
    X(driver, extgetfloat) \
    X(driver, extgetlong) \
    X(driver, extgetvoid) \
    X(driver, extsetint) \
    X(driver, extsetfloat) \
    X(driver, extsetlong) \
    X(driver, extsetvoid)


enum kq_tpluginhook : int {
#define KQ_PLUGIN_HOOKENUM(module, operation) kq_hook_##module##_##operation##cb,
    KQ_PLUGIN_HOOKS(KQ_PLUGIN_HOOKENUM)
#undef KQ_PLUGIN_HOOKENUM
    KQ_PLUGIN_NBHOOK
};
static_assert(KQ_PLUGIN_NBHOOK == 189);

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
