// The Home Menu: the console's system menu over the game on a fresh HOME press. The game's sounds
// fade out and pause while it shows, and come back once it closes; its choices return to the
// system menu or restart the program.
#include <algorithm>
#include <iterator>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "platform/hbm.h"
#include "platform/os.h"
#include "platform/vi.h"

namespace {

constexpr int HOMEMENU_ALIGN = 32;
constexpr uint32_t HOMEMENU_WORKSIZE = 0x80000;
constexpr uint32_t HOMEMENU_SOUNDBUFFERSIZE = 0x18700;
constexpr int HOMEMENU_PREPARING = 1;
constexpr int HOMEMENU_SHOWING = 2;
constexpr int HOMEMENU_LANGUAGE = 77;
constexpr int HOMEMENU_WAITRETRACE = 85;
// Milliseconds over which the game's sounds fade out as the menu opens and come back as it closes.
constexpr int HOMEMENU_FADEOUT = 255;
constexpr int HOMEMENU_FADEIN = 256;
constexpr int HOMEMENU_PLAYING = 1;

// Layout archives by console language; the language is also the menu's region.
constexpr const char* homemenu_layouts[] = {
    "hbm/homeBtn.arc",     "hbm/homeBtn_ENG.arc", "hbm/homeBtn_GER.arc", "hbm/homeBtn_FRA.arc",
    "hbm/homeBtn_SPA.arc", "hbm/homeBtn_ITA.arc", "hbm/homeBtn_NED.arc",
};

// A whole file of the game's data in a 32-byte aligned block from the primary heap; null when it
// is missing, empty or cannot be read.
void* homemenu_load(const char* name, uint32_t* size = nullptr)
{
    const int bytes = kq_file_getsize(name);
    if (bytes <= 0) return nullptr;
    void* buffer = kq_lowmem::allocalign(static_cast<unsigned>(bytes), HOMEMENU_ALIGN);
    if (!buffer) return nullptr;
    int handle = -1;
    kq_file_open(name, &handle, 1);
    const bool read = handle >= 0 && kq_file_read(handle, buffer, bytes) == bytes;
    if (handle >= 0) kq_file_close(handle);
    if (!read) {
        kq_lowmem::deallocalign(buffer);
        return nullptr;
    }
    if (size) *size = static_cast<uint32_t>(bytes);
    return buffer;
}

void homemenu_free(void*& buffer)
{
    if (buffer) kq_lowmem::deallocalign(buffer);
    buffer = nullptr;
}

// The menu's four data files; the no-save message table when asked.
void homemenu_loaddata(bool nosave)
{
    HBMDataInfo& info = ptr_tlowdriverglobal->hbmdatainfo;
    const int language = kq_driver_extgetint(HOMEMENU_LANGUAGE);
    info.region = language >= 0 && language < static_cast<int>(std::size(homemenu_layouts)) ? language : 0;
    info.layoutbuffer = homemenu_load(homemenu_layouts[info.region]);
    info.speakerbuffer = homemenu_load("hbm/SpeakerSe.arc");
    info.messagebuffer = homemenu_load(nosave ? "hbm/home_nosave.csv" : "hbm/home.csv");
    info.configsize = 0;
    info.configbuffer = homemenu_load("hbm/config.txt", &info.configsize);
}

void homemenu_freedata()
{
    HBMDataInfo& info = ptr_tlowdriverglobal->hbmdatainfo;
    homemenu_free(info.layoutbuffer);
    homemenu_free(info.speakerbuffer);
    homemenu_free(info.messagebuffer);
    homemenu_free(info.configbuffer);
    info.configsize = 0;
}

// Runs `step` with that engine heap as the primary heap.
template <typename tstep>
void homemenu_inheap(void* heap, tstep step)
{
    kq_tlowmemheap* previous = kq_lowmem::getprimaryheap();
    kq_lowmem::setprimaryheap(heap);
    step();
    kq_lowmem::setprimaryheap(previous);
}

void homemenu_loadsounddata()
{
    homemenu_inheap(ptr_tlowdriverglobal->heapmem1,
                    [] { ptr_tlowdriverglobal->hbmsounddata = homemenu_load("hbm/HomeButtonSe.arc"); });
}

// Animation frames one presented frame counts for: TV sets at 60 frames a second count one.
float homemenu_framedelta()
{
    const VITVFormat format = VIGetTvFormat();
    const bool progressive = VIGetScanMode() == VI_PROGRESSIVE;
    const bool sixty = format == VI_NTSC || format == VI_EURGB60 || (format == VI_PAL && progressive);
    return sixty ? 1.0f : 1.2f;
}

void homemenu_setup()
{
    HBMDataInfo& info = ptr_tlowdriverglobal->hbmdatainfo;
    info.soundcallback = nullptr;
    info.backflag = 0;
    info.cursor = 0;
    info.adjustx = 1.0f;
    info.adjusty = 1.0f;
    info.framedelta = homemenu_framedelta();
    info.allocator = nullptr;
    homemenu_inheap(ptr_tlowdriverglobal->heapmem2,
                    [&info] { info.memory = kq_lowmem::allocalign(HOMEMENU_WORKSIZE, HOMEMENU_ALIGN); });
    info.memorysize = HOMEMENU_WORKSIZE;
}

void homemenu_startsound(bool preloaded)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (!preloaded) homemenu_loadsounddata();
    homemenu_inheap(g.heapmem1,
                    [&g] { g.hbmsoundbuffer = kq_lowmem::allocalign(HOMEMENU_SOUNDBUFFERSIZE, HOMEMENU_ALIGN); });
    HBMCreateSound(g.hbmsounddata, g.hbmsoundbuffer, HOMEMENU_SOUNDBUFFERSIZE);
}

// Each playing voice's volume moved by `step`, kept between 0 and `ceiling`.
void homemenu_stepvolumes(int step, const kq_tlowdriversounds& ceiling)
{
    for (int voice = 0; voice < KQ_LOWDRIVER_NBSOUNDVOICE; ++voice) {
        if (kq_driver_soundgetstate(voice) != HOMEMENU_PLAYING) continue;
        const int volume = std::clamp(kq_driver_soundgetvolume(voice) + step, 0, ceiling.volume[voice]);
        kq_driver_soundupdate(voice, volume, kq_driver_soundgetpitch(voice), kq_driver_soundgetpanning(voice));
    }
}

// Over the menu's first 255 ms the playing voices lose the frame time in volume each frame; then
// every voice is paused.
void homemenu_fadeout(int& faded, const kq_tlowdriversounds& sounds)
{
    if (faded >= HOMEMENU_FADEOUT) return;
    const int frame = ptr_tlowdriverglobal->timerspeed;
    homemenu_stepvolumes(-frame, sounds);
    faded += frame;
    if (faded >= HOMEMENU_FADEOUT) kq_lowdriver_pausesounds();
}

// The newest sample of each remote that is there.
HBMControllerData homemenu_controllers()
{
    HBMControllerData data{};
    for (int remote = 0; remote < KQ_LOWDRIVER_NBREMOTE; ++remote) {
        const KPADStatus& sample = ptr_tlowdriverglobal->kpadstatus[remote][0];
        data.remote[remote].devicetype = sample.dev_type;
        data.remote[remote].sample = sample.wpad_err == WPAD_ERR_NO_CONTROLLER ? nullptr : &sample;
    }
    return data;
}

void homemenu_drawframe()
{
    const GXRenderModeObj& mode = ptr_tlowdriverglobal->gxrendermodeobj;
    GXSetViewport(0.0f, 0.0f, mode.fbWidth, mode.efbHeight, 0.0f, 1.0f);
    GXSetScissor(0, 0, mode.fbWidth, mode.efbHeight);
    HBMDraw();
    kq_lowdriver::screenflush3d();
}

// The menu's frames until it ends; the button that ended it.
int homemenu_run(const kq_tlowdriversounds& sounds)
{
    int faded = 0;
    for (;;) {
        homemenu_fadeout(faded, sounds);
        const HBMControllerData controllers = homemenu_controllers();
        HBMUpdateSound();
        if (HBMCalc(&controllers) >= 0) return HBMGetSelectBtnNum();
        homemenu_drawframe();
    }
}

// Where the menu's answer leaves the program; nothing for a menu that only closes.
void homemenu_follow(int button)
{
    if (button == HBM_SELECT_BTN1) {
        OSReturnToMenu();
        OSHostEndProgram();
    }
    if (button == HBM_SELECT_BTN2 || button == HBM_SELECT_BTN3) {
        OSRestart(0);
        OSHostEndProgram();
    }
}

// Back to the game: the menu's memory freed, a black screen while the sounds that were playing
// come back over 256 ms, then the game's drawing set-up.
void homemenu_close(const kq_tlowdriversounds& sounds, bool preloaded, int waitretrace)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    HBMDelete();
    HBMDeleteSound();
    // The menu is gone: a reset from here on restarts at once.
    g.hbmenabled = HOMEMENU_PREPARING;
    if (!preloaded) {
        homemenu_freedata();
        homemenu_free(g.hbmsounddata);
    }
    homemenu_free(g.hbmsoundbuffer);
    homemenu_free(g.hbmdatainfo.memory);
    kq_screen::clear();
    kq_lowdriver_resumesounds(&sounds);
    for (int elapsed = 0; elapsed < HOMEMENU_FADEIN; elapsed += g.timerspeed) {
        homemenu_stepvolumes(g.timerspeed, sounds);
        kq_screen::flush();
    }
    for (int voice = 0; voice < KQ_LOWDRIVER_NBSOUNDVOICE; ++voice)
        kq_driver_soundupdate(voice, sounds.volume[voice], kq_driver_soundgetpitch(voice),
                              kq_driver_soundgetpanning(voice));
    kq_driver_extsetint(HOMEMENU_WAITRETRACE, waitretrace);
    kq_lowdriver_render3dstart();
    GXSetZMode(true, GX_LEQUAL, true);
    GXSetColorUpdate(true);
    g.hbmenabled = 0;
}

} // namespace

void kq_lowdriver_preloadhomemenu(int load)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    const bool loaded = g.flag & KQ_LOWDRIVER_FLAG_HOMELOADED;
    if (load && !loaded) {
        homemenu_loaddata(g.flag & KQ_LOWDRIVER_FLAG_HOMENOSAVE);
        homemenu_loadsounddata();
        g.flag |= KQ_LOWDRIVER_FLAG_HOMELOADED;
    } else if (!load && loaded) {
        homemenu_freedata();
        homemenu_free(g.hbmsounddata);
        g.flag &= ~KQ_LOWDRIVER_FLAG_HOMELOADED;
    }
}

void kq_lowdriver_homemenu()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (g.hbmenabled || (g.flag & KQ_LOWDRIVER_FLAG_HOMEBLOCKED) || g.dvderrorprocessed) return;
    g.hbmenabled = HOMEMENU_PREPARING;
    const int waitretrace = kq_driver_extgetint(HOMEMENU_WAITRETRACE);
    kq_driver_extsetint(HOMEMENU_WAITRETRACE, 1);
    kq_tlowdriversounds sounds;
    kq_lowdriver_remembersounds(&sounds);
    kq_lowdriver_rumbleoff();

    const bool preloaded = g.flag & KQ_LOWDRIVER_FLAG_HOMELOADED;
    if (!preloaded) homemenu_loaddata(false);
    homemenu_setup();
    HBMCreate(&g.hbmdatainfo);
    HBMInit();
    HBMSetAdjustFlag(true);
    homemenu_startsound(preloaded);
    GXSetZMode(true, GX_LEQUAL, true);
    g.hbmenabled = HOMEMENU_SHOWING;

    homemenu_follow(homemenu_run(sounds));
    homemenu_close(sounds, preloaded, waitretrace);
}
