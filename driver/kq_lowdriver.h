// The console low driver: every platform service of the engine, written against the console's
// system libraries (their stand-ins in platform/). The driver facade calls kq_lowdriver_<verb>
// whenever no hook kq_driver_<verb>cb is registered.
#pragma once

#include "driver/kq_lowdriver_sound.h"
#include "engine/core/kq_types.h"
#include "platform/dvd.h"
#include "platform/gx.h"
#include "platform/hbm.h"
#include "platform/mem.h"
#include "platform/pad.h"

struct kq_tbitmap;
struct kq_tdrivertransform;
struct kq_texternplugin;
struct kq_tgel;
struct kq_tlowdrivermaterial;
struct kq_tmaterial3d;
struct kq_tscn3d;
struct kq_tsound;

constexpr int KQ_LOWDRIVER_NAMESIZE = 512;
constexpr uint32_t KQ_LOWDRIVER_FIFOSIZE = 0x40000;
constexpr uint32_t KQ_LOWDRIVER_AXBUFFERSIZE = 11904;
// Left in the platform heap after start, to serve the driver's own memory operations: 64 KB, and
// 256 KB for the engine heap's index of its free blocks (engine/core/kq_lowmem_index.h), which
// grows with the heap's fragmentation, a size class's keys four times over at each step: room for
// some 16000 free blocks of one size with the old keys beside the new.
constexpr uint32_t KQ_LOWDRIVER_PLATFORMRESERVE = (64u + 256u) << 10;
constexpr int KQ_LOWDRIVER_NBREMOTE = WPAD_MAX_CONTROLLERS;
constexpr int KQ_LOWDRIVER_NBSAMPLE = KPAD_MAX_READ_BUFS;

// lastmap and lastbump while no material is known.
inline kq_tmaterial3d* const KQ_LOWDRIVER_NOMATERIAL = reinterpret_cast<kq_tmaterial3d*>(intptr_t{-1});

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
    // sound voices: platform times each voice started (moved on by its pauses) and last paused
    int soundenabled;
    kq_tsoundvoice* soundvoice;
    int64_t soundvoicetimer[KQ_LOWDRIVER_NBSOUNDVOICE];
    int64_t soundvoicepausetimer[KQ_LOWDRIVER_NBSOUNDVOICE];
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
    // remotes: the samples of each remote, newest first; the last accelerations (2 r for remote r,
    // 2 r + 1 for its nunchuk); the smoothed pointer of each remote; what the host requires and
    // the host's callbacks
    KPADStatus kpadstatus[KQ_LOWDRIVER_NBREMOTE][KQ_LOWDRIVER_NBSAMPLE];
    float lastaccelx[2 * KQ_LOWDRIVER_NBREMOTE];
    float lastaccely[2 * KQ_LOWDRIVER_NBREMOTE];
    float lastaccelz[2 * KQ_LOWDRIVER_NBREMOTE];
    int padposx[KQ_LOWDRIVER_NBREMOTE];
    int padposy[KQ_LOWDRIVER_NBREMOTE];
    int paderrorenabled;   // remotes 0 to n - 1 must stay connected
    int padrequirenunchuk; // remotes 0 to n - 1 must carry a nunchuk
    // milliseconds that a connection error and a missing required nunchuk have lasted, per remote
    int paderrorcount[KQ_LOWDRIVER_NBREMOTE];
    int padnunchukcount[KQ_LOWDRIVER_NBREMOTE];
    int paderrorprocessed; // 1 while a remote error is being handled
    void (*readjoystickcallback)();
    void (*paderrorcallback)(int error);
    // 3D back end: the render mode and materials of the current shader (-1 until the frame's first
    // shader), its alpha, and the vertex count and first vertex of the outline being drawn in wire
    // mode; the camera given for static geometry
    int lastrender;
    kq_tmaterial3d* lastmap;
    kq_tmaterial3d* lastbump;
    int render3dalpha;
    int render3dvertex;
    float render3dx0, render3dy0, render3dz0;
    float render3dr0, render3dg0, render3db0;
    float staticgeomcameraposx, staticgeomcameraposy, staticgeomcameraposz;
    int staticgeomcameraangx, staticgeomcameraangy, staticgeomcameraangz;
    // graphics unit: the token of the last draw sync sent, and of the one sent after the last
    // frame's copy to the display
    uint16_t drawsync;
    uint16_t copydrawsync;
    // textures: one record per material of the last uploaded list, and that list
    kq_tlowdrivermaterial* material;
    int nbbackupmaterial3d;
    kq_tmaterial3d* ptrbackupmaterial3d;
    // Home Menu (0 none, 1 preparing, 2 showing) and the disc-error loop (1 while it runs)
    int hbmenabled;
    int dvderrorprocessed;
    // the Home Menu's set-up with its data buffers, its sound data and sound buffer; the host's
    // disc-error screen
    HBMDataInfo hbmdatainfo;
    void* hbmsounddata;
    void* hbmsoundbuffer;
    void (*dvderrorcallback)(int error);
    // Parameters of the extension operations; pointer-sized, as some carry texts.
    kq_ptrint extparameter[16];
    int extparameterpointer; // bit n: parameter n was last given as a pointer
    // The arenas as install found them: the host gives them back at uninstall.
    void* mem1arenalo;
    void* mem2arenalo;
};

extern kq_tlowdriverglobal* const ptr_tlowdriverglobal;

void kq_lowdriver_install();
int kq_lowdriver_start(int startargument, void* user);
// The token of the next draw sync the driver sends, and the sending of it (the unit writes it once
// it has drawn everything sent before).
uint16_t kq_lowdriver_nextdrawsync();
uint16_t kq_lowdriver_senddrawsync();
int kq_lowdriver_stop(void* user);
void kq_lowdriver_uninstall();

// The operations the low driver shares with the facade.
#define KQ_DRIVER_OPERATION(facade, result, name, parameters, arguments) result kq_lowdriver_##name parameters;
#include "engine/kernel/kq_driver_operations.h"

// 1 while input may still come: a person at the desktop, or input-script lines still ahead.
int kq_lowdriver_isinputahead();
// Ends the program with a processor fault.
[[noreturn]] int kq_lowdriver_exception();
// Ends the program: on the console it idles forever.
[[noreturn]] int kq_lowdriver_exit();

// Flash saves, and loads (kq_lowdriver_memorycardload): 1 done, 0 nothing to load or no room, -1
// an error (the result code tells which).
int kq_lowdriver_memorycardsave(const char* name, const void* buffer, int size);
int kq_lowdriver_memorycardchecksize(int bytes, int files);
int kq_lowdriver_memorycarddeletesave(const char* name);
// The save banner: title and comment (UTF-16) from extension parameters 0 and 1, the picture
// "wii/savebanner.raw" and the icon frames "wii/saveicon<n>.raw".
int kq_lowdriver_memorycardsavebanner(int force);
int kq_lowdriver_memorycardchecksavebanner();
// Bytes of the banner file with its icon frames.
uint32_t kq_lowdriver_bannersize();

// Extension parameter n when it was last given as a pointer; null when a number was written over it.
const void* kq_lowdriver_extparameterpointer(int n);

// Remotes: reads remote `remote` into its samples and judges it: 1 usable, 0 in error but not to
// be shown now, -1 in error and reported through the remote-error callback.
int kq_lowdriver_checkpaderror(int remote, KPADStatus* samples);

// Reset and power: the console's callbacks only note the press; the check, at every flip and file
// operation, restarts or ends the program (a reset while the Home Menu shows blacks the menu out
// instead), when enableresetshutdown allows.
void kq_lowdriver_resetcallback();
void kq_lowdriver_powercallback();
void kq_lowdriver_checkresetshutdown();
// Sounds paused, rumble off, the screen black, then the console's data manager: the program ends.
[[noreturn]] void kq_lowdriver_returntodatamanager();
// The same, then the console's power-off, whatever the reset and power switch says: what a power
// press does, for a user who has already confirmed leaving.
[[noreturn]] void kq_lowdriver_shutdown();
// The disc-error screen: while the disc cannot be read the game stays here, the host's disc-error
// callback drawing the screen. A fatal drive error ends the program.
void kq_lowdriver_checkdvderror();
// 1 loads the Home Menu's data files ahead of time, 0 frees them.
void kq_lowdriver_preloadhomemenu(int load);
// The Home Menu, on a fresh HOME press, unless one shows, flag 4 blocks it or a disc error is
// being handled.
void kq_lowdriver_homemenu();
// The start-up strap screens "wii/strapa_<language>.qlx" and "wii/strapb_<language>.qlx".
void kq_lowdriver_displaysplashscreen();

// Frames a screen that waits for the player lasts without an answer before it ends the way the
// player most likely would end it: nobody answers a headless run.
constexpr int KQ_LOWDRIVER_PATIENCE = 600;

// The game's sounds around the system screens: what each voice was doing, all paused, then the
// ones that were playing resumed.
struct kq_tlowdriversounds {
    int state[KQ_LOWDRIVER_NBSOUNDVOICE];
    int volume[KQ_LOWDRIVER_NBSOUNDVOICE];
};
void kq_lowdriver_remembersounds(kq_tlowdriversounds* sounds);
void kq_lowdriver_pausesounds();
void kq_lowdriver_resumesounds(const kq_tlowdriversounds* sounds);
// Rumble off on the four remotes (extension 55).
void kq_lowdriver_rumbleoff();

// The TV mode template for a TV format and scan mode, and whether start-up waits for that TV set;
// null for a format the console cannot drive.
const GXRenderModeObj* kq_lowdriver_selectmode(uint32_t tvformat, uint32_t scanmode, bool* startupwait);
// Bytes of one frame buffer of the mode: width rounded up to 16 pixels, 2 bytes a pixel.
uint32_t kq_lowdriver_framebuffersize(const GXRenderModeObj* mode);
// A host screen (VIHostSetScreenMode, a desktop program's window) asks for another size: 1 when
// it does. Following it brings the video mode, the graphics unit's frame and the engine's screen
// mode (its one entry, set at once) to that size and answers 1; 0 when nothing changed. The
// caller follows only where no drawing holds the screen buffer or its size (a desktop between
// its passes).
int kq_lowdriver_hostscreenpending();
int kq_lowdriver_followhostscreen();

class kq_lowdriver {
public:
    static int start(int startargument, void* user);
    static int stop(void* user);
    static int screenflush2d();
    static int screenflush3d();
    // The 3D frame's set-up, and the graphics state of a face's render mode and material.
    static int render3dstart();
    static int render3dshader(kq_tmaterial3d* material, int alpha, int render, int unused);
    // Textures of a material list, a dynamic material refilled from a 16-bit picture, and the
    // frame captured into a 16-bit picture.
    static int render3dloadmaterial(int count, kq_tmaterial3d* materials);
    static int render3dupdatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height);
    static int render3dscreencapture(void* buffer, int width, int height);
    // Frame timer update, then the input reading.
    static int readinput();
    static void updatetimer();
    // One read of the four remotes into the pad and pointer state.
    static void readjoystick();
    static void* memalloc(int size) { return kq_lowdriver_memalloc(size); }
    static int memdealloc(void* block) { return kq_lowdriver_memdealloc(block); }
    // The remote library's memory, from the engine's MEM2 heap.
    static void* wpadalloc(uint32_t size);
    static uint8_t wpadfree(void* block);
};
