// Driver facade: the only way from the engine, the framework and the game down to the platform.
// Every operation runs the callback registered under its name followed by "cb", handing its
// arguments over in the registry's parameter cells, or else the low driver's operation of the
// same verb.
#pragma once

#include "engine/core/kq_types.h"
#include "engine/kernel/kq_plugin.h"

struct kq_tbitmap;
struct kq_tdrivertransform;
struct kq_texternplugin;
struct kq_tmaterial3d;
struct kq_tscn3d;
struct kq_tsound;

using kq_tdriverstartfunction = int (*)(int startargument, void* user);
using kq_tdriverthreadfunction = void (*)(void* argument);

kq_texternplugin* kq_driver_start(int startargument, const char* commandline, int heapsize,
                                  kq_tdriverstartfunction start, kq_tdriverallocfunction alloc,
                                  kq_tdriverdeallocfunction dealloc, kq_tdriverreallocfunction realloc,
                                  void* user);
int kq_driver_stop(kq_texternplugin* table, void* user);

// The operations the facade shares with the low driver.
#define KQ_DRIVER_OPERATION(facade, result, name, parameters, arguments) result kq_driver_##name parameters;
#include "engine/kernel/kq_driver_operations.h"

// Opens a file: the handle, null on failure; its size in `size`. Mode 1 reads, 0 writes (emptying a
// file of that name). KQ_DRIVER_FILECREATE makes a whole-file save's new file, which is renamed
// over its target or killed once closed: refused, with `size` KQ_DRIVER_FILETAKEN, when the name
// is taken, so that a save never empties a file it did not make. Its name is the target's followed
// by KQ_DRIVER_PARTSUFFIX and, past the first, a number below KQ_DRIVER_PARTCOUNT (a host folder
// removes the parts that earlier saves of the target left behind when the first is made).
// KQ_DRIVER_FILEAPPEND writes after the bytes a file of that name holds (made when missing): its
// position and `size` start at its end, and each write lands at the end, whatever another program
// appended meanwhile; a host folder holds it, shared with other appends, against the saves that
// keep its bytes, until it is closed. KQ_DRIVER_FILEKEEP reads a file whose bytes a save keeps: a
// host folder holds it, against other programs' saves that keep it too and their appends, until
// it is closed, and holds a missing one as an empty file, as they would make it. A failed open
// tells in `size` a name refused by the driver (KQ_DRIVER_FILEREFUSED: the disc follows no
// symbolic link; a file the user may not read; a file past the 2 GiB the engine's sizes reach)
// from a missing one (0).
constexpr int KQ_DRIVER_FILECREATE = 2;
constexpr int KQ_DRIVER_FILEAPPEND = 3;
constexpr int KQ_DRIVER_FILEKEEP = 4;
constexpr int KQ_DRIVER_FILETAKEN = -1;
constexpr int KQ_DRIVER_FILEREFUSED = -2;
// Part names of a whole-file save: the target's name followed by ".part", then ".part1" to ".part99".
constexpr char KQ_DRIVER_PARTSUFFIX[] = ".part";
constexpr int KQ_DRIVER_PARTCOUNT = 100;

// Save data: the bytes are packed (method 0 to 5) into a self-checking record that the platform
// stores whole. Save returns the storage's result (1 saved, 0 no room, -1 error). Load returns 1
// with the data (the caller frees it with kq_mem_deallocdebug), 0 when there is nothing, -1 when
// the storage failed, -2 when the record is damaged; outputs null and 0 except on 1.
constexpr uint32_t KQ_DRIVER_SAVEMAXSIZE = 16u << 20;
// The longest record such a save stores: its 20-byte header and the packer's bound for the largest
// save (kq_crunch_getsize). The platform refuses a longer file before it reads any of it.
constexpr uint32_t KQ_DRIVER_SAVERECORDMAXSIZE = 20 + 2 * KQ_DRIVER_SAVEMAXSIZE + 65536;
int kq_driver_memorycardsave(const char* name, const void* data, int size, int method);

// Always null: no platform serves a connection as server.
void* kq_driver_networkserverconnect(const char* name);

// Raises a platform fault; a registered hook decides instead.
int kq_driver_exception();
// Ends the program, after the hook when one is registered.
[[noreturn]] void kq_driver_exit();

// The facade operation when a callback is registered under the operation's hook name, else the
// low driver's: for callers that keep the operation to call it later.
template <typename Operation>
Operation kq_driver_choose(kq_tpluginhook hook, Operation facade, Operation low)
{
    return kq_plugin_gethook(hook) ? facade : low;
}

class kq_driver {
public:
    static kq_texternplugin* start(int startargument, const char* commandline, int heapsize,
                                   kq_tdriverstartfunction startfunction, kq_tdriverallocfunction alloc,
                                   kq_tdriverdeallocfunction dealloc, kq_tdriverreallocfunction realloc,
                                   void* user)
    {
        return kq_driver_start(startargument, commandline, heapsize, startfunction, alloc, dealloc, realloc, user);
    }
    static int stop(kq_texternplugin* table, void* user) { return kq_driver_stop(table, user); }
    static kq_texternplugin* getexternplugin() { return kq_driver_getexternplugin(); }
    static int setexternplugin(kq_texternplugin* table) { return kq_driver_setexternplugin(table); }
    static float getznearlimit() { return kq_driver_getznearlimit(); }
    static int printconsol(const char* text) { return kq_driver_printconsol(text); }
    static int messagebox(const char* text) { return kq_driver_messagebox(text); }
    static int inkey() { return kq_driver_inkey(); }
    static int getfasttimer() { return kq_driver_getfasttimer(); }
    static int gettimer() { return kq_driver_gettimer(); }
    static float getftimer() { return kq_driver_getftimer(); }
    static int settimer() { return kq_driver_settimer(); }
    static int resettimer() { return kq_driver_resettimer(); }
    static float sqrt(float value) { return kq_driver_sqrt(value); }
    static int memorycardload(const char* name, void** data, int* size) { return kq_driver_memorycardload(name, data, size); }
    static int memorycardsave(const char* name, const void* data, int size, int method)
    {
        return kq_driver_memorycardsave(name, data, size, method);
    }
    [[noreturn]] static void exit() { kq_driver_exit(); }
    static int extrun(int id) { return kq_driver_extrun(id); }
    static int extgetint(int id) { return kq_driver_extgetint(id); }
    static void* extgetvoid(int id) { return kq_driver_extgetvoid(id); }
    static int extsetint(int id, int value) { return kq_driver_extsetint(id, value); }
    static int extsetvoid(int id, void* pointer) { return kq_driver_extsetvoid(id, pointer); }
};
