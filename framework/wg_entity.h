// The framework's 3D character or prop: one actor of the running mini game's level, drawn with a
// skinned model shared by every entity of the same model name, built from a small configuration
// field file and driven by named animations with begin, during and end callbacks, chained one after
// another, added at once or in the background, with a blob shadow drawn under it. The entity keeps
// the actor's and the model's names and looks their handles up again, since the level's cells move.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"
#include "framework/wg_shadow.h"

struct kq_tactor;
struct kq_tmodel;
struct kq_tobj3d;
struct kq_tscn3d;
struct AnimLoadData;
class WGDynamicAnimationLoader;
class WGEntity;

using WGAnimCallback = void (*)(WGEntity* entity, char* name, void* data);

struct animCallback : public WGHeapObject {
    kq_string sAnimName;
    WGAnimCallback pBeginAnimCallback;
    void* pBeginAnimCallbackUserData;
    WGAnimCallback pDuringAnimCallback;
    void* pDuringAnimCallbackUserData;
    WGAnimCallback pEndAnimCallback;
    void* pEndAnimCallbackUserData;
};

// A model shared between entities: the number of further entities sharing it now, and of
// entities ever built on it after the first (which numbers their actors).
struct modelInstance : public WGHeapObject {
    kq_string sName;
    int iSharing;
    int iCreated;
};

class WGEntity : public WGHeapObject {
public:
    kq_vector3d m_vPosition;
    int m_iRotationX;
    int m_iRotationY;
    int m_iRotationZ;
    kq_string m_sConfigFile;
    kq_string m_sName;
    kq_string m_sModelFileName;
    kq_string m_sModelName;
    int m_iNbAnims;
    int m_bStopAnim;
    int m_iStopAnimCount;
    int m_iActiveCollision;
    kq_tmodel* m_pModel;
    kq_tactor* m_pActor;
    int m_iActorIndex;
    int m_iModelIndex;
    int m_iAnimIndex;
    int m_iMdlFile;
    // Point into the entity's own copies of the names given.
    char* m_sCurrentAnimPlayed;
    char* m_sNextAnimToPlay;
    int m_bHasShadows;
    float m_fShadowSize;
    WGShadowManager::_eProjectionMode m_eShadowProjectionMode;
    float m_fShadowHeightForFixedProjectionMode;
    float m_fMaxProjectionHeightForDynamicProjectionMode;
    char* m_pShadowBonesName;
    kq_tobj3d* m_pShadowObj;
    float m_fTimeFactor;
    float m_fOptimizeAnimFactor;
    kq_xarraytemplate<animCallback*>* m_pAnimCallbackArray;
    animCallback* m_pCurrentAnimCallback;
    WGDynamicAnimationLoader* m_pDynamicAnimLoader;

    static char* m_pClassName;
    static kq_xarraytemplate<modelInstance*>* m_pModelArray;

    WGEntity(const char* configFile, const char* unused, int index);
    virtual ~WGEntity();
    WGEntity(const WGEntity&) = delete;
    WGEntity& operator=(const WGEntity&) = delete;

    virtual void RenderShadow();
    virtual void Update();
    virtual void UpdateAnim();
    virtual void Render();
    virtual void InitActor();
    virtual void InitModel();
    virtual void Init(kq_vector3d position, int angleX, int angleY, int angleZ);
    virtual int AnimExists(const char* name);
    virtual int PlayAnim(const char* name, const char* next);
    virtual void StopAnim();
    virtual void PlayAnimAfterCurrentEnds(const char* name);
    virtual void SetTimeFactor(float factor);
    virtual void SetShadowProperties(int hasShadow, float size, WGShadowManager::_eProjectionMode mode,
                                     float fixedHeight, float maxDynamicHeight);
    virtual void OnAnimationLoaded(AnimLoadData* data);

    void SetOptimizeAnimFactor(float factor) { m_fOptimizeAnimFactor = factor; }
    int GetCurrentFrame();
    void SetAnimFrame(const char* name, float frame);
    void SetBeginAnimCallback(const char* name, WGAnimCallback callback, void* data);
    void SetDuringAnimCallback(const char* name, WGAnimCallback callback, void* data);
    void SetEndAnimCallback(const char* name, WGAnimCallback callback, void* data);
    void ClearAllAnimCallbacks();
    int InsertAnimation(const char* path, const char* name);
    int LoadAnimation(const char* path, const char* name);
    void DeleteAnimation(const char* name);
    void StopAllAnimationLoading();
    void InvertNormals();

private:
    kq_string m_sCurrentAnimCopy;
    kq_string m_sNextAnimCopy;

    void Construct(int index);
    bool MakeModel();
    void ConfigureModel();
    void LightModel();
    void SetAnimSpeed();
    int SceneSpeed();
    void AddAnimation(kq_tscn3d* scene, const char* name);
    animCallback* FindCallback(const char* name);
    animCallback* CallbackRecord(const char* name);
    void Release();
};
