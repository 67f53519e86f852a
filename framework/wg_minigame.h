// The base of every mini game: one level of the engine and what the framework loads for it from
// its configuration file and content directory, the ground-shadow settings, the pause display
// and the release of its content when it is deleted.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"
#include "framework/wg_shadow.h"

struct kq_tbase;
struct kq_tlight;
struct kq_tfield;
class kq_zad;
class WGCamera;
class WGEntity;

enum ePlayerConf { SOLO = 0, MULTI = 1 };

class WGMiniGame : public WGHeapObject {
public:
    kq_tbase* m_pBase;
    kq_tlight* m_pLight;
    int m_iModelDynamicLightType;
    kq_string m_sLevelFileName;
    kq_string m_sScriptsFileName;
    kq_string m_sConfigFileName;
    kq_string m_sShadowSpriteName;
    kq_string m_sConfigDirectory;
    kq_string m_sLoadingBitmap;
    kq_vector3d m_vCamPos;
    kq_vector3d m_vSmoothedCamPos;
    int m_iCamOrientX;
    int m_iCamOrientY;
    int m_iCamOrientZ;
    int m_iSmoothedCamY;
    float m_fCamFov;
    float m_fTestPowerShoot;
    float m_fTestEffect;
    WGShadowManager m_ShadowManager;
    ePlayerConf m_PlayerConf;
    int m_iPause;
    WGCamera* m_pCamera;
    kq_zad* m_pSaturateScript;
    int m_iSaturateDisplayAddress;
    int m_iSaturation;
    int m_iAmbiantRed;
    int m_iAmbiantGreen;
    int m_iAmbiantBlue;
    int m_iLoadSounds;
    kq_xarraytemplate<WGEntity*>* m_pEntityArray;
    int m_iMinigameCounter;

    explicit WGMiniGame(ePlayerConf conf);
    virtual ~WGMiniGame();
    WGMiniGame(const WGMiniGame&) = delete;
    WGMiniGame& operator=(const WGMiniGame&) = delete;

    virtual void Load();
    virtual int Install();
    virtual void Start();
    virtual void Uninstall();
    virtual void Update();
    virtual void Render();
    virtual int IsGameFinished() { return 0; }
    virtual void SetEndGameHUDVisible(unsigned char) {}
    virtual void DisplayPause(unsigned char show);
    virtual void LoadLoadingScreenData() {}
    virtual void DrawLoadingScreenData() {}

    int GetMaterialIndex(const char* name);
    // The configuration file's keys, the first step of Load after its hook.
    void ReadConfiguration();

private:
    void NameLevelFile();
    void LoadLevel();
    // Each false when the load stops there.
    bool LoadSpriteSets();
    void LoadFonts();
    void LoadBitmaps();
    void LoadScripts();
    void InstallShadows();
    void InstallSaturation();
};

extern WGMiniGame* g_pMiniGame;
extern kq_tbase* g_pCurrentBase;
extern int g_iMinigameCount;
