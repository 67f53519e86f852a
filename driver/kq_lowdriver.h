// The console low driver: every platform service of the engine, written against the console's
// system libraries (their stand-ins in platform/). The driver facade calls kq_lowdriver_<verb>
// whenever no hook kq_driver_<verb>cb is registered.
#pragma once

#include "engine/core/kq_types.h"
#include "platform/dvd.h"
#include "platform/gx.h"
#include "platform/mem.h"

struct kq_texternplugin;
struct kq_tgel;

constexpr int KQ_LOWDRIVER_NAMESIZE = 512;
constexpr uint32_t KQ_LOWDRIVER_FIFOSIZE = 0x40000;
constexpr uint32_t KQ_LOWDRIVER_AXBUFFERSIZE = 11904;
// Left in the platform heap after start, to serve the driver's own memory operations.
constexpr uint32_t KQ_LOWDRIVER_PLATFORMRESERVE = 65536;

// Bits of kq_tlowdriverglobal::flag.
enum : int {
    KQ_LOWDRIVER_FLAG_RESET = 1,
    KQ_LOWDRIVER_FLAG_POWER = 2,
    KQ_LOWDRIVER_FLAG_HOMEBLOCKED = 4,
    KQ_LOWDRIVER_FLAG_WAITRETRACE = 8,
    KQ_LOWDRIVER_FLAG_REMOTESUSPENDED = 0x10,
    KQ_LOWDRIVER_FLAG_HOMELOADED = 0x20,
    KQ_LOWDRIVER_FLAG_HOMENOSAVE = 0x40,
};

// An open disc file, the handle the driver's open returns.
struct kq_tlowdriverfile {
    DVDFileInfo dvdfileinfo;
    int offset; // position in bytes
    int size;   // file size in bytes
};

// The driver's one state record; each group of fields belongs to one service.
struct kq_tlowdriverglobal {
    kq_texternplugin* externplugin;
    void* externvar[16];
    char executablefilename[KQ_LOWDRIVER_NAMESIZE];
    // frame timer
    int timerenabled;
    int timercount;
    int timeroldcount;
    int timerspeed;
    float ftimerspeed;
    int virtualkeyboardbenable;
    int currentscreenbuffer;
    // memory
    MEMHeapHandle memheaphandle;
    void* heapmem1;
    void* heapmem2;
    void* fifobuffer;
    GXRenderModeObj gxrendermodeobj;
    void* axbuffer;
    int enableresetshutdown;
    int nbsavebannericon;
    int debugmode;
    int flag;
    // The two frame buffers of the display mode, the one shown first at index 0.
    void* framebuffer[2];
    // the one disc read in flight
    int filereadcallbackfinished;
    int filereadcallbackresult;
    kq_tlowdriverfile* filereadcallbackhandle;
    void* filereadcallbackbuffertmp;
    void* filereadcallbackbufferdst;
    int filereadcallbacksize;    // bytes the caller gets
    int filereadcallbacknewsize; // bytes transferred
    int filereadcallbacknewoffset;
    // disc listing in progress
    DVDDir dvddir;
    // flash saves: result of the last operation and the host's callbacks
    int memorycarderror;
    int memorycardextendederror;
    void (*memorycarderrorcallback)();
    void (*clearerrorcallback)();
    // Parameters of the extension operations; pointer-sized, as some carry texts.
    kq_ptrint extparameter[16];
    // The arenas as install found them: the host gives them back at uninstall.
    void* mem1arenalo;
    void* mem2arenalo;
};

extern kq_tlowdriverglobal* const ptr_tlowdriverglobal;

void kq_lowdriver_install();
int kq_lowdriver_start(int startargument, void* user);
int kq_lowdriver_stop(void* user);
void kq_lowdriver_uninstall();
int kq_lowdriver_ginstall(kq_tgel* program);

kq_texternplugin* kq_lowdriver_getexternplugin();
int kq_lowdriver_setexternplugin(kq_texternplugin* table);

void* kq_lowdriver_memalloc(int size);
int kq_lowdriver_memdealloc(void* block);
void* kq_lowdriver_memrealloc(void* block, int size);

// Machine and console services.
int kq_lowdriver_getmachinetype();
const char* kq_lowdriver_getmachinename();
int kq_lowdriver_isconsolemode();
int kq_lowdriver_gethardwareserial(char* serial);
int kq_lowdriver_getdate(int* date, int* time);
int kq_lowdriver_getexecutablefilename(char* name);
int kq_lowdriver_printconsol(const char* text);
int kq_lowdriver_inputconsol(const char* prompt, char* text);
int kq_lowdriver_messagebox(const char* text);
int kq_lowdriver_inkey();
float kq_lowdriver_getznearlimit();
float kq_lowdriver_getzfarlimit();
int kq_lowdriver_installkeyboard();
int kq_lowdriver_uninstallkeyboard();
float kq_lowdriver_sqrt(float value);
float kq_lowdriver_fastsqrt(float value);
int kq_lowdriver_threadcreate(void (*function)(void*), void* argument);
// Ends the program with a processor fault.
[[noreturn]] int kq_lowdriver_exception();
// Ends the program: on the console it idles forever.
[[noreturn]] int kq_lowdriver_exit();
int kq_lowdriver_dspfill(void* destination, int value, int count);
int kq_lowdriver_dspmove(const void* source, void* destination, int count);

// Files, directories and volumes of the disc; names in the disc's form.
int kq_lowdriver_convertnametofilesystem(char* name);
int kq_lowdriver_convertnamefromfilesystem(char* name);
void* kq_lowdriver_fileopen(const char* name, int mode, int* size);
int kq_lowdriver_fileread(void* file, void* buffer, int size);
int kq_lowdriver_filereadasync(void* file, void* buffer, int size);
int kq_lowdriver_fileisasyncready();
int kq_lowdriver_fileasyncstop();
int kq_lowdriver_filewrite(void* file, const void* buffer, int size);
int kq_lowdriver_fileseek(void* file, int offset, int origin);
int kq_lowdriver_filetell(void* file);
int kq_lowdriver_fileclose(void* file);
int kq_lowdriver_filekill(const char* name);
int kq_lowdriver_filerename(const char* from, const char* to);
int kq_lowdriver_getfirstfile(char* name);
int kq_lowdriver_getnextfile(char* name);
int kq_lowdriver_closegetfile();
int kq_lowdriver_getfirstdirectory(char* name);
int kq_lowdriver_getnextdirectory(char* name);
int kq_lowdriver_closegetdirectory();
int kq_lowdriver_getfirstvolume(char* name);
int kq_lowdriver_getnextvolume(char* name);
int kq_lowdriver_closegetvolume();
int kq_lowdriver_getcurrentdirectory(char* name);
int kq_lowdriver_setcurrentdirectory(const char* name);
int kq_lowdriver_setrootdirectory();
int kq_lowdriver_setparentdirectory();
int kq_lowdriver_createdirectory(const char* name);
int kq_lowdriver_deletedirectory(const char* name);
int kq_lowdriver_getcurrentvolume(char* name);
int kq_lowdriver_setcurrentvolume(const char* name);

// Flash saves: 1 done, 0 nothing to load or no room, -1 an error (the result code tells which).
int kq_lowdriver_memorycardload(const char* name, void** buffer, int* size);
int kq_lowdriver_memorycardsave(const char* name, const void* buffer, int size);
int kq_lowdriver_memorycardchecksize(int bytes, int files);
int kq_lowdriver_memorycarddeletesave(const char* name);
// The save banner: title and comment (UTF-16) from extension parameters 0 and 1, the picture
// "wii/savebanner.raw" and the icon frames "wii/saveicon<n>.raw".
int kq_lowdriver_memorycardsavebanner(int force);
int kq_lowdriver_memorycardchecksavebanner();
// Bytes of the banner file with its icon frames.
uint32_t kq_lowdriver_bannersize();

// Programs and libraries: none on the console.
void* kq_lowdriver_openlibrary(const char* name);
void* kq_lowdriver_getlibrary(void* library, const char* name);
int kq_lowdriver_closelibrary(void* library);
int kq_lowdriver_execute(const char* name, const char* arguments);
int kq_lowdriver_run(const char* name, const char* arguments);

// Frame timer.
int kq_lowdriver_settimer();
int kq_lowdriver_resettimer();
int kq_lowdriver_gettimer();
float kq_lowdriver_getftimer();
int kq_lowdriver_getfasttimer();
int kq_lowdriver_sleep(int milliseconds);

// The TV mode template for a TV format and scan mode, and whether start-up waits for that TV set;
// null for a format the console cannot drive.
const GXRenderModeObj* kq_lowdriver_selectmode(uint32_t tvformat, uint32_t scanmode, bool* startupwait);
// Bytes of one frame buffer of the mode: width rounded up to 16 pixels, 2 bytes a pixel.
uint32_t kq_lowdriver_framebuffersize(const GXRenderModeObj* mode);

class kq_lowdriver {
public:
    static int start(int startargument, void* user);
    static int stop(void* user);
    static void* memalloc(int size) { return kq_lowdriver_memalloc(size); }
    static int memdealloc(void* block) { return kq_lowdriver_memdealloc(block); }
    // The remote library's memory, from the engine's MEM2 heap.
    static void* wpadalloc(uint32_t size);
    static uint8_t wpadfree(void* block);
};
