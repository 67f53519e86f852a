/*
 * Streams animation files for one entity: each request becomes a heap record that owns its open
 * file, its pending read and its buffer. LoadAnim appends the record and starts the read, while
 * Update finishes only the record at index 0, so hand-overs follow the order of requests. The
 * entity can use the data only during its OnAnimationLoaded call, after which the record is
 * released. StopAllLoading, which the destructor also runs, drops whatever is still queued without
 * telling the entity.
 */
#include "framework/wg_animloader.h"

#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_entity.h"

namespace {

constexpr int ANIMLOAD_GROWTH = 10;
constexpr int ANIMLOAD_BLOCK = 4096;
constexpr float ANIMLOAD_POLLMS = 5.0f;

void animload_copyname(char* dst, const char* src)
{
    std::strncpy(dst, src != nullptr ? src : "", WGANIMLOAD_NAMESIZE - 1);
    dst[WGANIMLOAD_NAMESIZE - 1] = '\0';
}

unsigned int animload_bytes(int count) { return static_cast<unsigned int>(sizeof(AnimLoadData*)) * static_cast<unsigned int>(count); }

// The read stopped (a pending one is brought to its end first), the file closed, the buffer and
// the record freed.
void animload_release(AnimLoadData* record)
{
    kq_file_asyncstop(record->pFileAsync);
    if (record->iFileNum >= 0) kq_file_close(record->iFileNum);
    if (record->pBuffer != nullptr) kq_mem::dealloc(record->pBuffer);
    delete record;
}

} // namespace

WGDynamicAnimationLoader::WGDynamicAnimationLoader(WGEntity* entity)
{
    m_iAnimLoaderMax = ANIMLOAD_GROWTH;
    m_pAnimLoaders = static_cast<AnimLoadData**>(kq_mem::clearalloc(animload_bytes(m_iAnimLoaderMax)));
    m_iAnimLoaderCnt = 0;
    m_pMyEntity = entity;
    m_fTimeSinceLast = 0.0f;
}

WGDynamicAnimationLoader::~WGDynamicAnimationLoader()
{
    StopAllLoading();
    kq_mem::dealloc(m_pAnimLoaders);
}

int WGDynamicAnimationLoader::LoadAnim(const char* path, const char* name)
{
    for (int i = 0; i < m_iAnimLoaderCnt; ++i)
        if (std::strcmp(m_pAnimLoaders[i]->sAnimName, name != nullptr ? name : "") == 0) return 1;
    // Grows while one cell is still spare: with room for 10, the request that finds 9 queued
    // enlarges the array to 20.
    if (m_iAnimLoaderCnt + 1 >= m_iAnimLoaderMax) {
        m_iAnimLoaderMax += ANIMLOAD_GROWTH;
        m_pAnimLoaders = static_cast<AnimLoadData**>(kq_mem::realloc(m_pAnimLoaders, animload_bytes(m_iAnimLoaderMax)));
    }
    auto* record = new AnimLoadData();
    animload_copyname(record->sAnimName, name);
    animload_copyname(record->sAnimPath, path);
    m_pAnimLoaders[m_iAnimLoaderCnt++] = record;
    record->iFileNum = -1;
    kq_file_open(record->sAnimPath, &record->iFileNum, 1);
    if (record->iFileNum < 0) {
        kq_driver_printconsol("Error loading animation");
        return 0;
    }
    record->iFileSize = kq_file_getsize(record->sAnimPath);
    if (record->iFileSize < 0) record->iFileSize = 0;
    record->pBuffer = kq_mem::alloc(static_cast<unsigned int>(record->iFileSize));
    record->pFileAsync = kq_file_asyncstart(record->iFileNum, record->iFileSize, record->pBuffer, ANIMLOAD_BLOCK);
    return 1;
}

void WGDynamicAnimationLoader::Update()
{
    // The call that polls adds no time of its own: with 2 ms frames the sum goes 2, 4, 6 over
    // three calls and the fourth polls.
    if (m_fTimeSinceLast < ANIMLOAD_POLLMS) {
        m_fTimeSinceLast += wg_app_gameframetime();
        return;
    }
    m_fTimeSinceLast = 0.0f;
    if (m_iAnimLoaderCnt == 0) return;
    AnimLoadData* head = m_pAnimLoaders[0];
    if (kq_file_asyncread(head->pFileAsync) != 0) return;
    kq_file_asyncstop(head->pFileAsync);
    // Cleared, like the file number below, so that animload_release does not end the same read or
    // close the same file twice.
    head->pFileAsync = nullptr;
    if (head->iFileNum >= 0) kq_file_close(head->iFileNum);
    head->iFileNum = -1;
    kq_filememory_directinstall(head->sAnimPath, head->pBuffer, head->iFileSize);
    // The head is still queued here: a LoadAnim of the same name from the callback answers 1 and
    // queues nothing, while StopAllLoading would free the record used below.
    m_pMyEntity->OnAnimationLoaded(head);
    kq_filememory_uninstall(head->sAnimPath);
    animload_release(head);
    --m_iAnimLoaderCnt;
    std::memmove(m_pAnimLoaders, m_pAnimLoaders + 1, animload_bytes(m_iAnimLoaderCnt));
    m_pAnimLoaders[m_iAnimLoaderCnt] = nullptr;
}

void WGDynamicAnimationLoader::StopAllLoading()
{
    while (m_iAnimLoaderCnt > 0) {
        --m_iAnimLoaderCnt;
        animload_release(m_pAnimLoaders[m_iAnimLoaderCnt]);
        m_pAnimLoaders[m_iAnimLoaderCnt] = nullptr;
    }
}
