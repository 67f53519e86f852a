/*
 * Creates, copies and frees sound records and reads their basic fields. A record owns its sample
 * buffer, a counted array while plain and a bare heap block of packedsize bytes while packed, so
 * copying and freeing branch on the codec type. The size field counts plain bytes in both forms,
 * which lets the frame count be read without decoding.
 */
#include "engine/sound/kq_sound.h"

#include <algorithm>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/sound/kq_sound_internal.h"

kq_tsound* kq_sound_create(const char* name, int frequency, int stereo, int count)
{
    auto* sound = static_cast<kq_tsound*>(kq_mem_clearallocdebug(sizeof(kq_tsound), KQ_SOUND_SOURCE, __LINE__));
    kq_str_copy(sound->name, name ? name : "");
    sound->frequency = std::max(frequency, 1);
    sound->stereo = std::clamp(stereo, 0, 1);
    // A count whose bytes would not fit the size field gets no buffer.
    const int64_t bytes = static_cast<int64_t>(count) * 2 * (1 + sound->stereo);
    // 1000 stereo frames ask for 4000 bytes; a zero or negative count leaves the record without a
    // buffer.
    if (bytes > 0 && bytes <= INT32_MAX)
        kq_array_createdebug(&sound->size, &sound->buffer, 1, static_cast<int32_t>(bytes), KQ_SOUND_SOURCE, __LINE__);
    sound->packedsize = sound->size;
    return sound;
}

kq_tsound* kq_sound_copy(const kq_tsound* sound)
{
    if (!sound) return nullptr;
    auto* copy = static_cast<kq_tsound*>(kq_mem_allocdebug(sizeof(kq_tsound), KQ_SOUND_SOURCE, __LINE__));
    *copy = *sound;
    // The owner belongs to the original alone; with the hook copied, freeing the copy would notify
    // it too.
    copy->parentclass = nullptr;
    copy->deleter = nullptr;
    // The assignment above copied the buffer pointer as well; a buffer of its own must replace it,
    // or both records would free one block.
    if (sound->codectype == KQ_SOUND_PLAIN)
        kq_array_copydebug(&copy->size, &copy->buffer, 1, sound->size, sound->buffer, KQ_SOUND_SOURCE, __LINE__);
    else if (sound->buffer)
        copy->buffer = kq_mem_copyallocdebug(sound->buffer, sound->packedsize, KQ_SOUND_SOURCE, __LINE__);
    return copy;
}

void kq_sound_free(kq_tsound* sound)
{
    if (!sound) return;
    if (sound->codectype == KQ_SOUND_PLAIN)
        kq_array_freedebug(&sound->size, &sound->buffer, KQ_SOUND_SOURCE, __LINE__);
    else
        kq_mem_deallocdebug(sound->buffer, KQ_SOUND_SOURCE, __LINE__);
    // The hook receives the owner, not the record, and runs after the samples are gone.
    if (sound->parentclass && sound->deleter) sound->deleter(sound->parentclass);
    kq_mem_deallocdebug(sound, KQ_SOUND_SOURCE, __LINE__);
}

int kq_sound_getsize(const kq_tsound* sound) { return sound ? sound->size : 0; }
void* kq_sound_getbuffer(const kq_tsound* sound) { return sound ? sound->buffer : nullptr; }
int kq_sound_getfreq(const kq_tsound* sound) { return sound ? sound->frequency : 0; }
int kq_sound_getstereo(const kq_tsound* sound) { return sound ? sound->stereo : 0; }
int kq_sound_getnbsample(const kq_tsound* sound) { return sound ? sound->size >> (sound->stereo + 1) : 0; }

void* kq_sound_getparentclass(const kq_tsound* sound) { return sound ? sound->parentclass : nullptr; }

void kq_sound_setparentclass(kq_tsound* sound, void* parentclass, kq_tparenthook deleter)
{
    if (!sound) return;
    sound->parentclass = parentclass;
    sound->deleter = deleter;
}
