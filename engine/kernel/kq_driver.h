// Driver facade: the only way from the engine, the framework and the game down to the platform.
// Every operation runs the callback registered under its name followed by "cb", handing its
// arguments over in the registry's parameter cells, or else the low driver's operation of the
// same verb.
#pragma once

#include "engine/core/kq_types.h"
#include "engine/kernel/kq_plugin.h"

struct kq_texternplugin;
struct kq_tgel;

using kq_tdriverstartfunction = int (*)(int startargument, void* user);
using kq_tdriverthreadfunction = void (*)(void* argument);

// Registers the facade's script functions in the program, then runs the hook or the low driver's
// own script installer.
int kq_driver_ginstall(kq_tgel* program);

kq_texternplugin* kq_driver_start(int startargument, const char* commandline, int heapsize,
                                  kq_tdriverstartfunction start, kq_tdriverallocfunction alloc,
                                  kq_tdriverdeallocfunction dealloc, kq_tdriverreallocfunction realloc,
                                  void* user);
int kq_driver_stop(kq_texternplugin* table, void* user);

kq_texternplugin* kq_driver_getexternplugin();
int kq_driver_setexternplugin(kq_texternplugin* table);

int kq_driver_getmachinetype();
const char* kq_driver_getmachinename();
int kq_driver_gethardwareserial(char* serial);
int kq_driver_getdate(int* date, int* time);
int kq_driver_isconsolemode();
float kq_driver_getznearlimit();
float kq_driver_getzfarlimit();
int kq_driver_getexecutablefilename(char* name);

int kq_driver_printconsol(const char* text);
int kq_driver_inputconsol(const char* prompt, char* text);
int kq_driver_messagebox(const char* text);
int kq_driver_inkey();
int kq_driver_installkeyboard();
int kq_driver_uninstallkeyboard();

int kq_driver_getfasttimer();
int kq_driver_gettimer();
float kq_driver_getftimer();
int kq_driver_settimer();
int kq_driver_resettimer();
int kq_driver_sleep(int milliseconds);

float kq_driver_sqrt(float value);
float kq_driver_fastsqrt(float value);

void* kq_driver_memalloc(int size);
int kq_driver_memdealloc(void* block);
void* kq_driver_memrealloc(void* block, int size);
// Non-zero when the platform did the work; 0 asks the caller to fill or copy the bytes itself.
int kq_driver_dspfill(void* destination, int value, int count);
int kq_driver_dspmove(const void* source, void* destination, int count);

// Files, directories and volumes. Names cross in the engine's form: a name given is converted
// in a copy of its own, a name returned is converted in the caller's buffer (512 bytes).
int kq_driver_convertnametofilesystem(char* name);
int kq_driver_convertnamefromfilesystem(char* name);
// Opens a file (mode 1 read, 0 write): the handle, null on failure; its size in `size`.
void* kq_driver_fileopen(const char* name, int mode, int* size);
int kq_driver_fileread(void* file, void* buffer, int count);
int kq_driver_filereadasync(void* file, void* buffer, int count);
int kq_driver_fileisasyncready();
int kq_driver_fileasyncstop();
int kq_driver_filewrite(void* file, const void* buffer, int count);
// Origin 0 the start, 1 the position, 2 the end.
int kq_driver_fileseek(void* file, int offset, int origin);
int kq_driver_filetell(void* file);
int kq_driver_fileclose(void* file);
int kq_driver_filekill(const char* name);
// Moves a file over another of the same folder, replacing it at once: 0, or -1 when the driver
// cannot. A host whose files can be written serves it with a callback registered under
// "kq_driver_filerenamecb" (pointer cells 0 and 1: the two names; int run).
int kq_driver_filerename(const char* from, const char* to);
int kq_driver_getfirstfile(char* name);
int kq_driver_getnextfile(char* name);
int kq_driver_closegetfile();
int kq_driver_getfirstdirectory(char* name);
int kq_driver_getnextdirectory(char* name);
int kq_driver_closegetdirectory();
int kq_driver_getfirstvolume(char* name);
int kq_driver_getnextvolume(char* name);
int kq_driver_closegetvolume();
int kq_driver_getcurrentdirectory(char* name);
int kq_driver_setcurrentdirectory(const char* name);
int kq_driver_setrootdirectory();
int kq_driver_setparentdirectory();
int kq_driver_createdirectory(const char* name);
int kq_driver_deletedirectory(const char* name);
int kq_driver_getcurrentvolume(char* name);
int kq_driver_setcurrentvolume(const char* name);

// Save data: the bytes are packed (method 0 to 5) into a self-checking record that the platform
// stores whole. Save returns the storage's result (1 saved, 0 no room, -1 error). Load returns 1
// with the data (the caller frees it with kq_mem_deallocdebug), 0 when there is nothing, -1 when
// the storage failed, -2 when the record is damaged; outputs null and 0 except on 1.
constexpr uint32_t KQ_DRIVER_SAVEMAXSIZE = 16u << 20;
int kq_driver_memorycardsave(const char* name, const void* data, int size, int method);
int kq_driver_memorycardload(const char* name, void** data, int* size);

// Libraries and other programs: null or 0 where the platform has none.
void* kq_driver_openlibrary(const char* name);
void* kq_driver_getlibrary(void* library, const char* name);
int kq_driver_closelibrary(void* library);
int kq_driver_execute(const char* name, const char* arguments);
int kq_driver_run(const char* name, const char* arguments);

int kq_driver_threadcreate(kq_tdriverthreadfunction function, void* argument);
// Raises a platform fault; a registered hook decides instead.
int kq_driver_exception();
// Ends the program, after the hook when one is registered.
[[noreturn]] void kq_driver_exit();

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
};
