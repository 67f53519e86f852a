// Reads an entity's animation files in the background, one queue per entity: every file is read
// whole into a buffer by the file layer's asynchronous reads, and the head of the queue, once read,
// is handed to the entity as a memory file of its path. The queue is polled every 5 game
// milliseconds, one hand-over at most per poll.
#pragma once

#include "framework/wg_alloc.h"

struct kq_tfileasync;
class WGEntity;

constexpr int WGANIMLOAD_NAMESIZE = 512;

struct AnimLoadData : public WGHeapObject {
    char sAnimName[WGANIMLOAD_NAMESIZE];
    char sAnimPath[WGANIMLOAD_NAMESIZE];
    int iFileNum;
    int iFileSize;
    kq_tfileasync* pFileAsync;
    void* pBuffer;
};

class WGDynamicAnimationLoader : public WGHeapObject {
public:
    AnimLoadData** m_pAnimLoaders;
    int m_iAnimLoaderCnt;
    int m_iAnimLoaderMax;
    WGEntity* m_pMyEntity;
    float m_fTimeSinceLast;

    explicit WGDynamicAnimationLoader(WGEntity* entity);
    ~WGDynamicAnimationLoader();
    WGDynamicAnimationLoader(const WGDynamicAnimationLoader&) = delete;
    WGDynamicAnimationLoader& operator=(const WGDynamicAnimationLoader&) = delete;

    // 1 when queued or already queued under that name, 0 when the file did not open (it stays
    // queued and is handed over empty at its turn).
    int LoadAnim(const char* path, const char* name);
    void Update();
    void StopAllLoading();
};
