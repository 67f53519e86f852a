// Driver facade: the only way from the engine, the framework and the game down to the platform.
// Every operation runs the callback registered under its name followed by "cb", handing its
// arguments over in the registry's parameter cells, or else the low driver's operation of the
// same verb.
#pragma once

#include "engine/core/kq_types.h"
#include "engine/kernel/kq_plugin.h"

struct kq_texternplugin;
struct kq_tgel;
struct kq_tsound;
struct kq_tdrivertransform;
struct kq_tmaterial3d;
struct kq_tscn3d;
struct kq_tbitmap;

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

// The screen: (re)create the 2D screen buffer for entry `mode` of the screen's mode table, one
// poll of the input without presenting anything, and presenting the 2D screen or the 3D frame.
int kq_driver_screensetmode(int mode);
int kq_driver_readinput();
int kq_driver_screenflush2d();
int kq_driver_screenflush3d();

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
// Opens a file: the handle, null on failure; its size in `size`. Mode 1 reads, 0 writes (emptying a
// file of that name), KQ_DRIVER_FILECREATE writes a new file only: refused, with `size` -1, when the
// name is taken, so that a save never empties a file it did not make.
constexpr int KQ_DRIVER_FILECREATE = 2;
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
// The longest record such a save stores: its 20-byte header and the packer's bound for the largest
// save (kq_crunch_getsize). The platform refuses a longer file before it reads any of it.
constexpr uint32_t KQ_DRIVER_SAVERECORDMAXSIZE = 20 + 2 * KQ_DRIVER_SAVEMAXSIZE + 65536;
int kq_driver_memorycardsave(const char* name, const void* data, int size, int method);
int kq_driver_memorycardload(const char* name, void** data, int* size);

// Libraries and other programs: null or 0 where the platform has none.
void* kq_driver_openlibrary(const char* name);
void* kq_driver_getlibrary(void* library, const char* name);
int kq_driver_closelibrary(void* library);
int kq_driver_execute(const char* name, const char* arguments);
int kq_driver_run(const char* name, const char* arguments);

// Sound voices 0 to 15. Play takes volume 0 to 255, pitch 0 to 8192 (256 the sound's own speed),
// panning -255 to 255 and the play flags, and answers the voice of a held sound, else -1. State:
// 0 free or finished, 1 playing, 2 paused.
int kq_driver_issoundenabled();
int kq_driver_soundinit();
int kq_driver_soundreset();
int kq_driver_soundmixer();
int kq_driver_soundplay(kq_tsound* sound, int volume, int pitch, int panning, int flags);
int kq_driver_soundstop(int voice);
int kq_driver_soundpause(int voice);
int kq_driver_soundresume(int voice);
int kq_driver_soundupdate(int voice, int volume, int pitch, int panning);
int kq_driver_soundgetstate(int voice);
int kq_driver_soundgetpos(int voice);
int kq_driver_soundgetvolume(int voice);
int kq_driver_soundgetpitch(int voice);
int kq_driver_soundgetpanning(int voice);
// Streaming through a double buffer: -1 where the platform has none.
int kq_driver_soundinitdoublebuffer(void* buffer, int frequency, int stereo, int size, int volume, int extra);
int kq_driver_soundwritedoublebuffer(void* buffer, int first, int second);
int kq_driver_soundresetdoublebuffer();

// Network connections: a status of 0 means down; a read or write answers non-zero on success.
int kq_driver_networkinstall();
int kq_driver_networkuninstall();
int kq_driver_networkisenabled();
// Always null: no platform serves a connection as server.
void* kq_driver_networkserverconnect(const char* name);
void* kq_driver_networkclientconnect(const char* address);
int kq_driver_networkdisconnect(void* connection);
int kq_driver_networkgetstatus(void* connection);
int kq_driver_networkread(void* connection, void* buffer, int count);
int kq_driver_networkwrite(void* connection, const void* buffer, int count);

// Batch point transforms of the block the 3D engine core fills.
int kq_driver_rotatepts2d(kq_tdrivertransform* transform);
int kq_driver_rotateblendpts2d(kq_tdrivertransform* transform);
int kq_driver_rotatepts2dfix(kq_tdrivertransform* transform);
int kq_driver_rotateblendpts2dfix(kq_tdrivertransform* transform);
int kq_driver_rotatepts3d(kq_tdrivertransform* transform);
int kq_driver_rotatepts3dfix(kq_tdrivertransform* transform);
int kq_driver_rotateblendpts3d(kq_tdrivertransform* transform);
int kq_driver_rotateblendpts3dfix(kq_tdrivertransform* transform);
int kq_driver_rotatenorm3d(kq_tdrivertransform* transform);
int kq_driver_rotateblendnorm3d(kq_tdrivertransform* transform);
int kq_driver_morph3d(kq_tdrivertransform* transform);

// Hardware 3D back end.
int kq_driver_render3dinstall();
int kq_driver_render3duninstall();
int kq_driver_render3dstart();
int kq_driver_render3dstop();
int kq_driver_render3dshader(kq_tmaterial3d* material, int alpha, int render, int extra);
int kq_driver_render3dbegin(int count);
int kq_driver_render3dvertex(float x, float y, float z, float r, float g, float b, float u, float v);
int kq_driver_render3dend();
int kq_driver_render3dclearscreen();
int kq_driver_render3dsetstaticcamera(float x, float y, float z, int anglex, int angley, int anglez);
int kq_driver_render3daddstaticlight(float x, float y, float z, float size, int r, int g, int b);
void* kq_driver_render3dloadstaticgeom(kq_tscn3d* scene);
int kq_driver_render3dunloadstaticgeom(void* geometry);
int kq_driver_render3ddrawstaticgeom(void* geometry);
void* kq_driver_render3dloaddynamicgeom(kq_tscn3d* scene);
int kq_driver_render3dunloaddynamicgeom(void* geometry);
int kq_driver_render3ddrawdynamicgeom(void* geometry);
// The first three pointers carry a position in and, like the other three, a result out.
int kq_driver_render3dteststaticcol3dcylinder(void* geometry, int mode, float a, float b, float c, float d,
                                              float* x, float* y, float* z, float* nx, float* ny, float* nz);
int kq_driver_render3dteststaticcol3dsphere(void* geometry, int mode, float a, float b, float c, float d,
                                            float* x, float* y, float* z, float* nx, float* ny, float* nz);
int kq_driver_render3dloadmaterial(int count, kq_tmaterial3d* materials);
int kq_driver_render3dunloadmaterial(int count, kq_tmaterial3d* materials);
int kq_driver_render3dgettexturesize(kq_tmaterial3d* material);
int kq_driver_render3dscreencapture(void* buffer, int width, int height);
int kq_driver_render3dupdatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height);
int kq_driver_render3dscreentomaterial(kq_tmaterial3d* material);

// Extension operations by id: the platform services beyond the named operations.
int kq_driver_isextexist(int id);
int kq_driver_extrun(int id);
int kq_driver_extgetint(int id);
float kq_driver_extgetfloat(int id);
void* kq_driver_extgetvoid(int id);
int kq_driver_extsetint(int id, int value);
int kq_driver_extsetfloat(int id, float value);
int kq_driver_extsetvoid(int id, void* pointer);

int kq_driver_threadcreate(kq_tdriverthreadfunction function, void* argument);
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
