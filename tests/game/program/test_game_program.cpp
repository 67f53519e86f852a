// The game's program end to end, in process, on the generated pack and the linked blobs: start-up,
// the straps, the start-up movie (seen and heard) and the first loading screen, then a test state
// of the menu disconnects the remote, takes the disc out during a read, and sets the exit code; the
// program takes everything down.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_date.h"
#include "framework/wg_minigame.h"
#include "framework/wg_texturecache.h"
#include "game/PVApplication.h"
#include "game/PVExerciseManager.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVMealManager.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/PVTipsManager.h"
#include "game/PVWiiRemotes.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "game/PVMenu.h"
#include "game/PVState.h"
#include "platform/ax_voice.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "engine/kernel/kq_driver.h"
#include "platform/vi.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_tempdir.h"

namespace {

// The frames compared with goldens, counted from the program's first presented frame: each strap
// at full light, the start-up movie with its logo grown, the loading screen of the menu mini game with the disc icon turning, the error
// screen of the disconnected remote, and the missing-disc screen before and after the disc is back.
struct ProgramGolden {
    uint32_t frame;
    const char* name;
};
constexpr ProgramGolden PROGRAM_GOLDENS[] = {
    {100, "game/program_strap_health"},
    {400, "game/program_strap_wriststrap"},
    {1340, "game/program_movie"}, // the movie's 80th picture
    {kq_pastmovie(1300), "game/program_loading"},
    {kq_pastmovie(1850), "game/program_remote_error"},
    {kq_pastmovie(2250), "game/program_disc_error"},
    {kq_pastmovie(2500), "game/program_disc_icon"}};
// The start-up movie's pictures, heard from the first to the last.
constexpr uint32_t PROGRAM_MOVIEFROM = 1261, PROGRAM_MOVIEUNTIL = PROGRAM_MOVIEFROM + KQ_STARTMOVIE_PICTURES - 1;
// The test state's steps, in frames of the menu.
constexpr int PROGRAM_DISCONNECTAT = 2;
constexpr int PROGRAM_REMOVEDISCAT = 400;
constexpr int PROGRAM_EXITAT = 410;
constexpr uint32_t PROGRAM_NODISCPOLLS = 60;
// The icon turns for 8000 ms once the disc is back: 480 frames at 60 Hz.
constexpr int PROGRAM_DISCBACKFRAMES = 480;
constexpr int PROGRAM_NBMANAGER = 9;

// What the run saw.
struct ProgramRecord {
    uint32_t firstframe = 0;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> frames; // kept frames, by number from the first
    // Seen by the test state once the menu runs.
    // What extension options 62 (nunchuk required), 61 (remotes in use) and 81 (Home Menu preload)
    // left in the driver.
    int options[3] = {};
    int managers[PROGRAM_NBMANAGER] = {};   // heap order of each manager's block, most recent first
    std::string printed;
    std::vector<std::string> uncached; // installed menu textures without a readable cache file on the disc
    bool leftsingletons = true;
    int discerrorframes = 0; // frames presented while the read waited for the disc
    int moviepeak = -1;      // the loudest sample heard while the movie's pictures showed
};

ProgramRecord* program_record = nullptr;

// The sound output kept from the movie's first picture to its last.
void program_listen(uint32_t frame)
{
    if (frame == PROGRAM_MOVIEFROM) AXHostStartCapture();
    if (frame != PROGRAM_MOVIEUNTIL) return;
    AXHostMixNow();
    uint32_t frames = 0;
    const int16_t* samples = AXHostGetCapture(&frames);
    int& peak = program_record->moviepeak;
    peak = 0;
    for (uint32_t i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    AXHostStopCapture();
}

void program_present()
{
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    const uint32_t presented = VIHostGetState().flushcount - 1;
    if (program_record) program_listen(presented - program_record->firstframe);
    if (!program_record || !VIHostIsFrameSelected(presented) || !VIHostReadFrame(rgb, &width, &height)) return;
    program_record->frames.emplace_back(presented - program_record->firstframe, std::move(rgb));
}

// The position of a block in the heap's list of blocks in use (most recent first), -1 when absent.
int program_blockorder(const void* block)
{
    for (int n = 0; n < kq_lowmem_getnbusedblock(); ++n)
        if (kq_lowmem_getblock(n) == block) return n;
    return -1;
}

// Stands in for the menus: notes what the start-up left, then after some frames ends the program
// as the mini games' quit does, with the heap's leak report on.
class ProgramExitState : public PVState {
public:
    void InitState() override
    {
        ProgramRecord& r = *program_record;
        const kq_tlowdriverglobal& driver = *ptr_tlowdriverglobal;
        r.options[0] = driver.padrequirenunchuk;
        r.options[1] = driver.paderrorenabled;
        r.options[2] = (driver.flag & KQ_LOWDRIVER_FLAG_HOMELOADED) ? 1 : 0;
        const void* made[PROGRAM_NBMANAGER] = {
            PVProfileManager::peeksingleton(), PVTipsManager::peeksingleton(),   PVWiiRemotes::peeksingleton(),
            PVExerciseTipsManager::peeksingleton(), PVMusicManager::peeksingleton(), PVExerciseManager::peeksingleton(),
            PVMealManager::peeksingleton(),     PVIDGeterLOL::peeksingleton(),   PVSportsRoomManager::peeksingleton()};
        for (int i = 0; i < PROGRAM_NBMANAGER; ++i) r.managers[i] = made[i] ? program_blockorder(made[i]) : -1;
        const kq_tworld3d* world = kq_base_getworld3d(g_pMiniGame->m_pBase);
        for (int i = 0; i < world->nbmaterial; ++i) {
            const std::string name = world->material[i].bitmap->name;
            int32_t alpha = 0, side = 0;
            if (!kq_material3d_getinfotxc((std::string(WG_TEXTURECACHE_DIRECTORY) + "/" + name + ".txc").c_str(), &alpha, &side))
                r.uncached.push_back(name);
        }
    }
    void UpdateState() override
    {
        ++m_iFrames;
        if (m_iFrames == PROGRAM_DISCONNECTAT) disconnectremote();
        if (m_iFrames == PROGRAM_REMOVEDISCAT) removedisc();
        if (m_iFrames < PROGRAM_EXITAT) return;
        kq_sys_setdebugmode(1);
        PVApplication::Running()->m_eExitCode = EXIT_CODE_GROOVY;
        kq_base_setflagquit(g_pMiniGame->m_pBase, 0);
    }
    void EndState() override {}

private:
    int m_iFrames = 0;

    // Remote 0 gone for five seconds: after two the driver reports it, and the game's error screen
    // shows until it is back.
    static void disconnectremote()
    {
        std::string error;
        EXPECT_TRUE(KPADHostLoadScript("0-299 0 disconnect\n", error)) << error;
    }

    // The disc taken out while the game reads: the missing-disc screen for the drive's
    // PROGRAM_NODISCPOLLS polls, then, with the disc back, the turning icon before the read ends.
    static void removedisc()
    {
        void* pack = kq_driver_fileopen("Pelvora.dat", 1, nullptr);
        char bytes[4];
        const uint32_t before = VIHostGetState().flushcount;
        DVDHostSetDriveStatus(DVD_STATE_NO_DISK, PROGRAM_NODISCPOLLS);
        EXPECT_EQ(kq_driver_fileread(pack, bytes, 4), 4);
        kq_driver_fileclose(pack);
        program_record->discerrorframes = static_cast<int>(VIHostGetState().flushcount - before);
    }
};

// The game's application, which hands the running menu the test state.
class ProgramApp : public PVApplication {
public:
    void Update() override
    {
        PVApplication::Update();
        if (m_bHanded) return;
        m_bHanded = true;
        static_cast<PVMenu*>(g_pMiniGame)->ChangeState(new ProgramExitState());
    }

private:
    bool m_bHanded = false;
};

bool program_singletonsleft()
{
    return PVApplication::peeksingleton() || PVProfileManager::peeksingleton() || PVTipsManager::peeksingleton() ||
           PVWiiRemotes::peeksingleton() || PVExerciseTipsManager::peeksingleton() || PVMusicManager::peeksingleton() ||
           PVExerciseManager::peeksingleton() || PVMealManager::peeksingleton() || PVIDGeterLOL::peeksingleton() ||
           PVSportsRoomManager::peeksingleton() || PVSessionManager::peeksingleton() || WGDate::peeksingleton();
}

// One run of the program, shared by the tests: about 2900 frames, only the golden ones drawn.
class GameProgramTest : public ::testing::Test {
protected:
    static inline ProgramRecord* s_record = nullptr;

    static void SetUpTestSuite()
    {
        static ProgramRecord record;
        static KqTempDir flash;
        s_record = &record;
        record.firstframe = VIHostGetState().flushcount;
        std::string kept;
        for (const ProgramGolden& golden : PROGRAM_GOLDENS)
            kept += (kept.empty() ? "" : ",") + std::to_string(record.firstframe + golden.frame);
        ASSERT_TRUE(VIHostSetFrameSelection(kept.c_str()));
        DVDHostSetRoot(KQ_DATA_OUT);
        ASSERT_TRUE(NANDHostSetRoot(flash.path().c_str()));
        OSHostSetTime(0);
        program_record = &record;
        const VIHostPresentHook previous = VIHostSetPresentHook(program_present);
        record.printed = kq_printed([] { PVMain(pv_linkeddata(), []() -> PVApplication* { return new ProgramApp(); }); });
        VIHostSetPresentHook(previous);
        VIHostSetFrameSelection(nullptr);
        KPADHostClearScript();
        kq_sys_setdebugmode(0);
        program_record = nullptr;
        record.leftsingletons = program_singletonsleft();
    }

    const ProgramRecord& record() const { return *s_record; }
};

TEST_F(GameProgramTest, StartUpLeavesTheDriverOptionsAndMakesTheManagersInOrder)
{
    // Start-up asks for a nunchuk before it makes the application, whose construction takes the
    // requirement back: the game plays with the remote alone.
    EXPECT_EQ(record().options[0], 0) << "nunchuk required";
    EXPECT_EQ(record().options[1], 1) << "remotes in use";
    EXPECT_EQ(record().options[2], 1) << "Home Menu preload";
    // Made in order, so each later one is nearer the head of the heap's list.
    for (int i = 0; i < PROGRAM_NBMANAGER; ++i) {
        EXPECT_GE(record().managers[i], 0) << "manager " << i << " not made";
        if (i > 0) {
            EXPECT_LT(record().managers[i], record().managers[i - 1]) << "manager " << i << " made before " << i - 1;
        }
    }
}

TEST_F(GameProgramTest, TheExitCodeEndsTheRunAndTheTeardownLeavesNothing)
{
    EXPECT_FALSE(record().leftsingletons);
    EXPECT_EQ(record().printed.find("Memory block still allocated"), std::string::npos) << record().printed;
}

// The disc is read-only: every texture the menu uploads (its level's, its models') is read from its
// cache file in the pack, so a start neither converts a picture nor tries to write a cache file.
TEST_F(GameProgramTest, EveryTextureOfTheMenuIsReadFromTheDiscsCache)
{
    EXPECT_EQ(record().uncached, std::vector<std::string>{});
    EXPECT_EQ(record().printed.find("Saving TXC:"), std::string::npos) << record().printed;
    EXPECT_EQ(record().printed.find("not saved!"), std::string::npos) << record().printed;
}

TEST_F(GameProgramTest, TheMissingDiscWaitsOutItsPollsThenTheIconsTime)
{
    EXPECT_EQ(record().discerrorframes, static_cast<int>(PROGRAM_NODISCPOLLS) + PROGRAM_DISCBACKFRAMES);
}

// The movie plays its chime, the sound file beside it, as its pictures show.
TEST_F(GameProgramTest, TheStartUpMovieIsHeard)
{
    EXPECT_GT(record().moviepeak, 4000);
}

TEST_F(GameProgramTest, StartUpAndErrorScreensMatchGoldens)
{
    const VIHostState& vi = VIHostGetState();
    ASSERT_EQ(record().frames.size(), std::size(PROGRAM_GOLDENS));
    for (size_t g = 0; g < std::size(PROGRAM_GOLDENS); ++g) {
        ASSERT_EQ(record().frames[g].first, PROGRAM_GOLDENS[g].frame);
        const KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, record().frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, PROGRAM_GOLDENS[g].name)) << PROGRAM_GOLDENS[g].name;
    }
}

} // namespace
