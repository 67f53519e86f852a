/*
 * Carries one mini game from loading to deletion. Load reads the configuration, gets a level and
 * fills it with the content listed in the configuration directory; Install then adds shadows,
 * camera and saturation to that level, and Start initialises the entities that Update and Render
 * walk. The steps depend on that order, because the later ones work on the m_pBase that Load sets.
 * Games can be nested: g_iMinigameCount numbers them, the game numbered 0 loads the level, and
 * later ones borrow it through g_pCurrentBase. The level is freed when the last game goes.
 */
#include "framework/wg_minigame.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_effectmanager.h"
#include "framework/wg_entity.h"
#include "framework/wg_input.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"

// Set by the constructor and cleared by the destructor; DisplayPause works through it instead of
// through its own object.
WGMiniGame* g_pMiniGame = nullptr;
// The level loaded by the game numbered 0. Later games take it in LoadLevel, so it has to stay
// valid until the last of them is deleted.
kq_tbase* g_pCurrentBase = nullptr;
// Index of the newest living game, not their number: -1 means none, and the first constructor
// raises it to 0.
int g_iMinigameCount = -1;

namespace {

constexpr int MINIGAME_EXT_HOMEALLOWED = 79;
constexpr int MINIGAME_SHADOWRENDER = 19; // "gourmap"
constexpr int MINIGAME_NOSATURATION = -1;
constexpr int MINIGAME_DEFAULTSATURATION = 200;
constexpr float MINIGAME_SATURATIONDEPTH = 10.0f; // in front of the near limit

// "<directory><name>": the per-directory file of a mini game.
kq_string minigame_path(const kq_string& directory, const char* name)
{
    kq_string path(directory);
    path.append(name);
    return path;
}

// A list entry's file: the path, the value of key i and the extension.
kq_string minigame_entry(kq_tfield* field, const char* path, int i, const char* extension)
{
    // The keys of a list are plain decimal numbers. With path "fonts/", i = 3, the value "title"
    // under key "3" and extension ".cfg", the result is "fonts/title.cfg"; a missing value leaves
    // just path and extension.
    kq_string key;
    key.appenddec(i);
    const char* value = WGUtils::GetStringFromField(field, key.getstrbuffer());
    kq_string file(path);
    file.append(value != nullptr ? value : "");
    file.append(extension);
    return file;
}

// Turns a missing value into an empty string, so the callers can copy or append it without a null
// case of their own.
const char* minigame_text(const char* text) { return text != nullptr ? text : ""; }

void minigame_loadingframe(const char* text) { WGLoadingScreen::getsingleton()->DrawLoadingScreen(text); }

} // namespace

WGMiniGame::WGMiniGame(ePlayerConf conf)
{
    m_vCamPos = kq_vector3d(0.0f, -100.0f, 1000.0f);
    m_vSmoothedCamPos = m_vCamPos;
    m_fCamFov = 90.0f;
    g_pMiniGame = this;
    m_PlayerConf = conf;
    m_pBase = nullptr;
    m_pLight = nullptr;
    m_iModelDynamicLightType = 3;
    m_pSaturateScript = nullptr;
    m_iSaturateDisplayAddress = -1;
    m_iPause = 0;
    m_iSaturation = MINIGAME_DEFAULTSATURATION;
    m_pEntityArray = kq_xarraytemplate<WGEntity*>::create();
    m_iLoadSounds = 1;
    // The number is kept for the game's whole life. LoadLevel and Load compare it with 0 to tell
    // the game that loads the level from those that share it.
    m_iMinigameCounter = ++g_iMinigameCount;
}

// Effects, sounds and error messages go with every game, while sprite sets, screens and the level
// wait for the last one. The managers are peeked at, so one that does not exist is skipped.
WGMiniGame::~WGMiniGame()
{
    m_pEntityArray->free();
    m_pEntityArray = nullptr;
    if (WGSubTitle* texts = WGSubTitle::peeksingleton()) texts->DeleteErrorMessages();
    if (WGEffectManager* effects = WGEffectManager::peeksingleton()) effects->DeleteAllEffects();
    if (WGSoundManager* sounds = WGSoundManager::peeksingleton()) sounds->FreeSounds();
    g_pMiniGame = nullptr;
    // The count is tested before it is lowered. With two games alive it is 1, so the first
    // deletion keeps the shared content and lowers it to 0; the second deletion then finds 0 and
    // releases everything.
    if (g_iMinigameCount == 0) {
        if (WGSpriteSetManager* sets = WGSpriteSetManager::peeksingleton()) sets->ReleaseSpriteSets();
        if (WGScreenManager* screens = WGScreenManager::peeksingleton()) screens->DeleteAllScreens();
        // Sprite sets and screens are released first, because the sprite sets were loaded with
        // this level.
        kq_base_free(m_pBase);
        g_pCurrentBase = nullptr;
    }
    m_pBase = nullptr;
    delete m_pCamera;
    m_pCamera = nullptr;
    --g_iMinigameCount;
}

// The strings are copied into members before the field they were read from is freed.
void WGMiniGame::ReadConfiguration()
{
    kq_tfield* field = WGUtils::CreateFieldFromFile(m_sConfigFileName.getstrbuffer());
    const char* level = WGUtils::GetStringFromField(field, "LevelFile");
    // A level name that is already set wins over the configuration's, so a derived game can choose
    // its level before this runs.
    if (m_sLevelFileName.getstrbuffer()[0] == '\0' && level != nullptr && level[0] != '\0') m_sLevelFileName.copy(level);
    m_sScriptsFileName.copy(minigame_text(WGUtils::GetStringFromField(field, "ScriptFile")));
    m_sConfigDirectory.copy(minigame_text(WGUtils::GetStringFromField(field, "Directory")));
    m_fCamFov = WGUtils::GetFloatFromField(field, "Fov", -1);
    m_sLoadingBitmap.copy(minigame_text(WGUtils::GetStringFromField(field, "LoadingBitmap")));
    m_sShadowSpriteName.copy(minigame_text(WGUtils::GetStringFromField(field, "ShadowSprite")));
    // A value of 0 keeps the 200 set by the constructor. Any other value replaces it, including
    // -1, which makes InstallSaturation do nothing.
    if (const int saturation = WGUtils::GetIntFromField(field, "Saturation", -1)) m_iSaturation = saturation;
    m_iAmbiantRed = WGUtils::GetIntFromField(field, "AmbiantRed", -1);
    m_iAmbiantGreen = WGUtils::GetIntFromField(field, "AmbiantGreen", -1);
    m_iAmbiantBlue = WGUtils::GetIntFromField(field, "AmbiantBlue", -1);
    kq_field_free(field);
}

// "<directory><name>_wii" and the level kind the application loads.
void WGMiniGame::NameLevelFile()
{
    if (m_sLevelFileName.getstrbuffer()[0] == '\0') return;
    char directory[KQ_STR_BUFFERSIZE];
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(directory, m_sLevelFileName.getstrbuffer());
    kq_str_getfilename(name, m_sLevelFileName.getstrbuffer());
    // This overwrites the string both parts were taken from, so directory and name must already be
    // in their buffers. A name part "golf" ends as "golf_wii.bse" when everything loads from the
    // base, otherwise as "golf_wii.wld". The suffix is added at each call, so call it once per
    // name.
    m_sLevelFileName.copy(directory);
    m_sLevelFileName.append(name);
    m_sLevelFileName.append("_wii");
    m_sLevelFileName.append(g_pApp->m_iLoadAllFromBase == 1 ? ".bse" : ".wld");
}

// Gives the game its level: a nested game borrows the current one and ignores its own level file
// name, while the first game loads the file and publishes the result in g_pCurrentBase.
void WGMiniGame::LoadLevel()
{
    if (m_iMinigameCounter != 0) {
        m_pBase = g_pCurrentBase;
        return;
    }
    const char* file = m_sLevelFileName.getstrbuffer();
    // Install and uninstall bracket the load and must be given the same name, so m_sLevelFileName
    // may not change in between.
    kq_filememory_install(file);
    m_pBase = kq_base_load(file);
    kq_filememory_uninstall(file);
    // A level that cannot be loaded is replaced by a new one holding an empty world, so the
    // following steps still have a base to work on.
    if (m_pBase == nullptr) {
        m_pBase = kq_base_new();
        kq_base_insertworld3d(m_pBase, kq_world3d_createemptyworld3d());
    }
    g_pCurrentBase = m_pBase;
}

// Returns false only when the path or the extension is present but empty, and Load then stops. An
// empty list still returns true.
bool WGMiniGame::LoadSpriteSets()
{
    const kq_string file = minigame_path(m_sConfigDirectory, "/SpriteSets.cfg");
    minigame_loadingframe("Loading SpriteSets...");
    kq_tfield* field = WGUtils::CreateFieldFromFile(file.buffer);
    const char* path = WGUtils::GetStringFromField(field, "SPRITESET_PATH");
    const char* extension = WGUtils::GetStringFromField(field, "SPRITESET_EXT");
    // A null value is not a reason to stop: it counts as an empty string when the file name is
    // built. Only a key with an empty value stops the load.
    const bool stop = (path != nullptr && path[0] == '\0') || (extension != nullptr && extension[0] == '\0');
    if (!stop) {
        WGSpriteSetManager* sets = WGSpriteSetManager::getsingleton();
        for (const int i : WGUtils::GetListIndexes(field, "SPRITESET_COUNT", "", 1)) {
            const kq_string file = minigame_entry(field, minigame_text(path), i, minigame_text(extension));
            // Sets stay loaded until the last game is deleted, so a nested game that lists the
            // same file finds it here and does not load it twice.
            if (sets->GetSpriteSet(file.buffer) == nullptr) sets->LoadSpriteSet(file.buffer, m_pBase);
        }
    }
    kq_field_free(field);
    return !stop;
}

// Each entry names two files through the same key: a description under FONT_PATH, which tells
// whether the bitmap is compressed, and the bitmap itself under BITMAP_PATH.
void WGMiniGame::LoadFonts()
{
    minigame_loadingframe("Loading Fonts...");
    kq_tfield* field = WGUtils::CreateFieldFromFile(minigame_path(m_sConfigDirectory, "/Fonts.cfg").getstrbuffer());
    // Only a message: the load goes on with an empty list.
    if (WGUtils::GetIntFromField(field, "FONT_COUNT", -1) == 0) kq_driver_messagebox("No font defined");
    const char* bitmappath = minigame_text(WGUtils::GetStringFromField(field, "BITMAP_PATH"));
    const char* bitmapext = minigame_text(WGUtils::GetStringFromField(field, "BITMAP_EXT"));
    const char* fontpath = minigame_text(WGUtils::GetStringFromField(field, "FONT_PATH"));
    const char* fontext = minigame_text(WGUtils::GetStringFromField(field, "FONT_EXT"));
    for (const int i : WGUtils::GetListIndexes(field, "FONT_COUNT", "", 1)) {
        const kq_string description = minigame_entry(field, fontpath, i, fontext);
        kq_tfield* font = WGUtils::CreateFieldFromFile(description.buffer);
        const int compressed = WGUtils::GetIntFromField(font, "Compressed", -1);
        kq_field_free(font);
        WGUtils::LoadBitmap(minigame_entry(field, bitmappath, i, bitmapext).buffer, m_pBase, compressed);
    }
    // The path and extension pointers above come from this field and are used in every pass, so it
    // is freed only after the loop.
    kq_field_free(field);
}

// Works like LoadFonts without the description files: the compression argument is 1 for every
// bitmap.
void WGMiniGame::LoadBitmaps()
{
    minigame_loadingframe("Loading Bitmaps...");
    kq_tfield* field = WGUtils::CreateFieldFromFile(minigame_path(m_sConfigDirectory, "/Bitmaps.cfg").getstrbuffer());
    const char* path = minigame_text(WGUtils::GetStringFromField(field, "BITMAP_PATH"));
    const char* extension = minigame_text(WGUtils::GetStringFromField(field, "BITMAP_EXT"));
    for (const int i : WGUtils::GetListIndexes(field, "BITMAP_COUNT", "", 1))
        WGUtils::LoadBitmap(minigame_entry(field, path, i, extension).buffer, m_pBase, 1);
    kq_field_free(field);
}

// The level's packed script program becomes the script file's, when there is one.
void WGMiniGame::LoadScripts()
{
    minigame_loadingframe("Loading Scripts...");
    void* gez = nullptr;
    kq_base_getgez(m_pBase, nullptr, &gez);
    // The old program is taken out before the script file is looked at. A missing, empty or partly
    // read file therefore leaves the level without a program, not with the previous one.
    if (gez != nullptr) {
        kq_mem::dealloc(gez);
        kq_base_setgez(m_pBase, 0, nullptr);
    }
    const char* file = m_sScriptsFileName.getstrbuffer();
    const int size = kq_file_getsize(file);
    if (size <= 0) return;
    int handle = -1;
    kq_file_open(file, &handle, 1);
    if (handle < 0) return;
    void* buffer = kq_mem::alloc(static_cast<unsigned int>(size));
    const int read = kq_file_read(handle, buffer, size);
    kq_file_close(handle);
    // A short read is dropped whole, so the level is never given a partly filled buffer.
    if (read != size) {
        kq_mem::dealloc(buffer);
        return;
    }
    kq_base_setgez(m_pBase, size, buffer);
}

void WGMiniGame::Load()
{
    // Cleared for the time of the load; Start sets it to 1 again.
    kq_driver_extsetint(MINIGAME_EXT_HOMEALLOWED, 0);
    // This hook runs before the configuration is read, so what a derived game sets here, such as a
    // level name, is seen by ReadConfiguration.
    LoadLoadingScreenData();
    ReadConfiguration();
    NameLevelFile();
    WGLoadingScreen* loading = WGLoadingScreen::getsingleton();
    // A nested game draws its progress texts on the loading screen but does not load a background
    // or start the screen again.
    if (m_iMinigameCounter == 0) {
        loading->LoadBackground(m_sLoadingBitmap);
        loading->StartLoadingScreen();
    }
    kq_string level("Loading level \"");
    level.append(m_sLevelFileName);
    level.append("\"");
    loading->DrawLoadingScreen(level.buffer);
    LoadLevel();
    for (int i = 0; i < kq_base_getnblight(m_pBase); ++i) {
        kq_tlight* light = kq_base_getindexedlight(m_pBase, i);
        kq_light_setactor(light);
        // Every light is made an actor light, but only the first one casts a shadow.
        if (i == 0) kq_light_setshadow(light);
    }
    // Without a configuration directory the load ends here, before the field of view and the
    // camera are set and before any sounds, particles or shadow sprite are loaded.
    if (m_pBase == nullptr || m_sConfigDirectory.getstrbuffer()[0] == '\0') return;
    if (!LoadSpriteSets()) return;
    LoadFonts();
    LoadBitmaps();
    LoadScripts();
    kq_eng3d_setfov(kq_eng3d_degtoang(m_fCamFov));
    kq_base_setcamerapos(m_pBase, m_vCamPos.x, m_vCamPos.y, m_vCamPos.z);
    kq_base_setcameraang(m_pBase, m_iCamOrientX, m_iCamOrientY, m_iCamOrientZ);
    // The constructor sets this flag to 1; a derived game that changes it before this point loads
    // no sounds.
    if (m_iLoadSounds == 1) {
        minigame_loadingframe("Loading Sound...");
        WGSoundManager::getsingleton()->LoadSoundsFromFile(minigame_path(m_sConfigDirectory, "/Sounds.cfg").buffer);
    }
    minigame_loadingframe("Loading particles...");
    WGEffectManager::getsingleton()->LoadParticlesFromFile(minigame_path(m_sConfigDirectory, "/Particles.cfg").buffer, m_pBase);
    minigame_loadingframe("Loading shadow...");
    m_ShadowManager.Load(m_sShadowSpriteName.getstrbuffer());
}

// The projected shadow on the floor and the level's global shadows, in the order they are set.
void WGMiniGame::InstallShadows()
{
    kq_base_setglobalshadowplanematerial(m_pBase, 0);
    kq_base_setglobalshadowcolor(m_pBase, 255, 64, 64, 64);
    kq_base_setglobalshadowplanecolor(m_pBase, 255, 255, 256, 256);
    kq_base_setglobalshadowplanerender(m_pBase, MINIGAME_SHADOWRENDER);
    kq_base_setglobalshadowplanematerial(m_pBase, 2);
    kq_base_setglobalshadowprecision(m_pBase, 3.0f);
    kq_base_setglobalshadowdistancelod1(m_pBase, 0.0f);
    kq_base_setglobalshadowdistancelod2(m_pBase, 1000000.0f);
    kq_base_setglobalshadowplanecolor(m_pBase, 255, 125, 125, 125);
    // Shadow 0 is the one Install gives its material and colour, so Install has to insert a shadow
    // before this method runs.
    kq_base_setshadowpos(m_pBase, 0, 0.0f, -1.0f, 0.0f);
    kq_base_setshadowang(m_pBase, 0, 0, 0, 0);
}

// The optional "saturate" class: its display label runs every frame; it gets the level and the
// depth once.
void WGMiniGame::InstallSaturation()
{
    if (m_iSaturation == MINIGAME_NOSATURATION) return;
    m_pSaturateScript = kq_zad::getnamedclass("saturate");
    if (m_pSaturateScript == nullptr) return;
    // Looked up once and kept, because Render executes this label every frame.
    m_iSaturateDisplayAddress = m_pSaturateScript->getlabeladress("display");
    const int setlevel = m_pSaturateScript->getlabeladress("setlevel");
    // Without a "setlevel" label the script stays in place and Render still runs its display
    // label, but neither level nor depth is handed over.
    if (setlevel == -1) return;
    // Arguments are pushed just before the execute that takes them, so nothing else may push in
    // between.
    kq_zad::pushint(m_iSaturation);
    m_pSaturateScript->execute(setlevel, 0, 0.0f, nullptr);
    // The depth is relative to the near limit: a limit of 2.0 gives 12.0.
    kq_zad::pushfloat(kq_driver_getznearlimit() + MINIGAME_SATURATIONDEPTH);
    m_pSaturateScript->execute(m_pSaturateScript->getlabeladress("setdepth"), 0, 0.0f, nullptr);
}

// Returns 0 when there is no level and 1 otherwise. The shadow is inserted and described before
// the level is installed; the global shadow settings, the application's hook and the saturation
// follow.
int WGMiniGame::Install()
{
    minigame_loadingframe("Install...");
    if (m_pBase == nullptr) return 0;
    kq_base_insertshadow(m_pBase, "sector_null", "");
    kq_base_setshadowrender(m_pBase, 0, MINIGAME_SHADOWRENDER);
    kq_base_setshadowmaterialname(m_pBase, 0, "Orvalis_Plancher");
    kq_base_setshadowcolor(m_pBase, 0, 255, 64, 64, 64);
    kq_base_install(m_pBase);
    m_pCamera = new WGCamera();
    kq_field_setnamedkeyint(kq_sys_getfield(), "render_shadow", 1);
    InstallShadows();
    g_pApp->AfterGameInstall();
    InstallSaturation();
    return 1;
}

void WGMiniGame::Start()
{
    WGLoadingScreen::getsingleton()->FreeBackground();
    kq_driver_extsetint(MINIGAME_EXT_HOMEALLOWED, 1);
    if (WGEffectManager* effects = WGEffectManager::peeksingleton()) effects->FlushSpawnParticles();
    // The background is freed and the flag cleared by Load is set again even without a level; only
    // the game speed and the entities depend on one.
    if (m_pBase == nullptr) return;
    g_pApp->ChangeSpeed(1.0f);
    for (int i = 0; i < m_pEntityArray->getnbcell(); ++i) (*m_pEntityArray->getcell(i))->InitActor();
}

// The level stays allocated; freeing it is left to the destructor of the last game.
void WGMiniGame::Uninstall() { kq_base_uninstall(m_pBase); }

// The camera members are written to the level on every call, so move the camera by changing them.
// They are written before the entities run, so a change made by an entity shows at the next call.
void WGMiniGame::Update()
{
    kq_base_setcamerapos(m_pBase, m_vCamPos.x, m_vCamPos.y, m_vCamPos.z);
    kq_base_setcameraang(m_pBase, m_iCamOrientX, m_iCamOrientY, m_iCamOrientZ);
    for (int i = 0; i < m_pEntityArray->getnbcell(); ++i) (*m_pEntityArray->getcell(i))->Update();
}

void WGMiniGame::Render()
{
    // Null when saturation is off or the class was not found, so those cases draw without it.
    if (m_pSaturateScript != nullptr) m_pSaturateScript->execute(m_iSaturateDisplayAddress, 0, 0.0f, nullptr);
    if (WGEffectManager* effects = WGEffectManager::peeksingleton()) effects->Render();
    for (int i = 0; i < m_pEntityArray->getnbcell(); ++i) (*m_pEntityArray->getcell(i))->Render();
}

// Only the value 1 pauses; any other value resumes. Pausing locks the level and sets the speed to
// 0, and resuming undoes both.
void WGMiniGame::DisplayPause(unsigned char show)
{
    WGMiniGame* game = g_pMiniGame;
    if (show == 1) {
        game->m_iPause = 1;
        kq_base_lock(game->m_pBase);
        g_pApp->ChangeSpeed(0.0f);
        return;
    }
    // Steps the input before play resumes, so the press that closed the pause is no longer a fresh
    // one.
    WGInput::getsingleton()->Update();
    game->m_iPause = 0;
    kq_base_unlock(game->m_pBase);
    g_pApp->ChangeSpeed(1.0f);
}

// A missing level, world or material yields 0 as well, so the caller cannot tell a failed search
// from a result of 0.
int WGMiniGame::GetMaterialIndex(const char* name)
{
    if (m_pBase == nullptr) return 0;
    kq_tworld3d* world = kq_base_getworld3d(m_pBase);
    if (world == nullptr) return 0;
    kq_tmaterial3d* material = kq_world3d_getnamedmaterial3d(world, name);
    return material != nullptr ? kq_world3d_getmaterial3dindex(world, material) : 0;
}
