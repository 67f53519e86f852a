#include "game/PVMain.h"

#include <string>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "framework/wg_date.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_wiierror.h"
#include "game/PVApplication.h"
#include "game/PVException.h"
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
#include "game/menus/PVMenuStateCredits.h"

const char* const g_sLanguageTableCodes[PV_NBLANGUAGETABLE] = {"fr", "en", "ge", "it", "du", "pt", "sp"};

namespace {

constexpr int MAIN_HEAPSIZE = 1048576;
constexpr uint32_t MAIN_WATCHEDBLOCK = 266244;
constexpr const char* MAIN_PACK = "Pelvora.dat";
constexpr const char* MAIN_INSTALLCALLBACK = "kq_externplugin_ginstallcb";

// Driver extension options.
constexpr int MAIN_EXT_REMOTESINUSE = 61;
constexpr int MAIN_EXT_NUNCHUKREQUIRED = 62;
constexpr int MAIN_EXT_HOMEALLOWED = 79;
constexpr int MAIN_EXT_HOMETEXT = 80;
constexpr int MAIN_EXT_HOMEPRELOAD = 81;

// The 2D screen the game draws on.
constexpr int MAIN_SCREENX = 1024;
constexpr int MAIN_SCREENY = 768;
constexpr int MAIN_SCREENBITS = 16;

// The loading screen: four animated images, black text in the linked font, the icon near the
// screen's middle.
constexpr int MAIN_LOADINGIMAGES = 4;
constexpr const char* MAIN_LOADINGFONT = "Font_FrutigerLinotype";
const kq_vector2d MAIN_LOADINGICON(256.0f, 208.0f);

void* main_getlanguage(kq_tgelcontainer*, kq_tplugin*) { return WGApp::GetLanguage(); }

void main_prepareloadingscreen(const PVLinkedData& data)
{
    WGLoadingScreen* loading = WGLoadingScreen::getsingleton();
    loading->m_iNbLoadingBitmaps = MAIN_LOADINGIMAGES;
    loading->SetColor(0, 0, 0, 255);
    loading->InsertFont(MAIN_LOADINGFONT, 0.0f, data.fontpicture.bytes, data.fontpicture.size,
                        data.fontdescription.bytes, data.fontdescription.size);
    loading->m_vLoadingIconPosition = MAIN_LOADINGICON;
}

// Each manager reads its own tables as it is made.
void main_makemanagers()
{
    PVProfileManager::getsingleton();
    PVTipsManager::getsingleton();
    PVWiiRemotes::getsingleton();
    PVExerciseTipsManager::getsingleton();
    PVMusicManager::getsingleton();
    PVExerciseManager::getsingleton();
    PVMealManager::getsingleton();
    PVIDGeterLOL::getsingleton();
    PVSportsRoomManager::getsingleton();
}

// What ended the last run when it failed, for the caller's report.
std::string main_problem;

// Mini games one after another until one sets the exit code.
void main_run(PVApplication* application)
{
    while (application->m_eExitCode == EXIT_CODE_NONE) application->LaunchMiniGame();
}

// The application was made by `new` (it names itself the instance); the others by their singleton.
void main_deletesingletons()
{
    PVExerciseManager::deletesingleton();
    PVMealManager::deletesingleton();
    PVProfileManager::deletesingleton();
    PVSessionManager::deletesingleton();
    delete PVApplication::peeksingleton();
    PVIDGeterLOL::deletesingleton();
    PVSportsRoomManager::deletesingleton();
    PVMusicManager::deletesingleton();
    PVTipsManager::deletesingleton();
    WGDate::deletesingleton();
    PVWiiRemotes::deletesingleton();
    PVExerciseTipsManager::deletesingleton();
}

// What keeps a pack that could not be mounted from the game.
const char* main_packproblem(int size)
{
    if (size > 0) return " is damaged: not a data pack";
    if (kq_file_isrefused(MAIN_PACK))
        return " is refused: a symbolic link, a special file or a file past 2 GiB (the disc reads plain files "
               "of up to 2 GiB only)";
    return " is missing";
}

// The data pack mounted; false, with the problem, when it is missing, refused or no pack.
bool main_mountpack()
{
    const int size = kq_file_getsize(MAIN_PACK);
    if (kq_filevirtual_insert(MAIN_PACK, 0) != nullptr) return true;
    main_problem = std::string(MAIN_PACK) + main_packproblem(size);
    return false;
}

// Made, shown and run once the pack is mounted: the game's exception ends them, and the program.
// Before the mini games run, what fails is the data the managers read.
int main_play(PVApplication* application)
{
    bool started = false;
    try {
        kq_driver_extsetint(MAIN_EXT_HOMEPRELOAD, 1);
        WGWiiError::getsingleton()->LoadAnimatedIcon();
        main_makemanagers();
        kq_driver_extsetint(MAIN_EXT_REMOTESINUSE, 1);
        application->NintendoRecommandations();
        application->PlayVideos();
        started = true;
        main_run(application);
        return PVMAIN_ENDED;
    } catch (const PVException& exception) {
        exception.Report();
        main_problem = started ? std::string("the game failed: ") + exception.m_sMessage
                               : std::string(MAIN_PACK) + " is damaged: " + exception.m_sMessage;
        return started ? PVMAIN_FAILED : PVMAIN_NODATA;
    }
}

// Everything between the engine's install and its teardown.
int main_game(const PVLinkedData& data, PVApplicationMaker make)
{
    kq_mem_nofreelist();
    kq_screen_setmode(MAIN_SCREENX, MAIN_SCREENY, MAIN_SCREENBITS, -1, "");
    kq_plugin_callbackinsert(MAIN_INSTALLCALLBACK, registerCfunctions_callback);
    for (int slot = 0; slot < PV_NBLANGUAGETABLE; ++slot)
        WGSubTitle::SetLanguageDatas(slot, g_sLanguageTableCodes[slot], data.tables[slot].bytes,
                                     data.tables[slot].size);
    PVMenuStateCredits::s_pCredits = data.credits;
    kq_driver_extsetint(MAIN_EXT_HOMEALLOWED, 0);
    kq_driver_extsetint(MAIN_EXT_HOMETEXT, 0);
    kq_driver_extsetint(MAIN_EXT_NUNCHUKREQUIRED, 1);
    PVApplication* application = make ? make() : new PVApplication();
    main_prepareloadingscreen(data);
    const int end = main_mountpack() ? main_play(application) : PVMAIN_NODATA;
    main_deletesingletons();
    return end;
}

} // namespace

void leak_callback(kq_tlowmemblock*) {}

int registerCfunctions_callback(kq_tgelcontainer*, kq_tplugin*)
{
    auto* program = static_cast<kq_tgel*>(kq_plugin_callbackgetvoidparameter(0));
    kq_zad_registervoidfunction(program, "getlanguage", main_getlanguage);
    return 0;
}

int PVMain(const PVLinkedData& data, PVApplicationMaker make)
{
    kq_driver_setexternplugin(kq_driver_start(-1, nullptr, MAIN_HEAPSIZE, nullptr, nullptr, nullptr, nullptr, nullptr));
    kq_lowmem_setidcallback(leak_callback, MAIN_WATCHEDBLOCK);
    main_problem.clear();
    int end = PVMAIN_FAILED;
    if (kq_kestrune_install(KQ_KESTRUNE_EMBEDDED) != 0)
        end = main_game(data, make);
    else
        main_problem = "the engine could not start";
    if (kq_tfilevirtual* pack = kq_filevirtual_getnamedfilevirtual(MAIN_PACK)) kq_filevirtual_delete(pack);
    kq_plugin_callbackfree();
    kq_kestrune_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return end;
}

const char* PVMainGetProblem() { return main_problem.c_str(); }
