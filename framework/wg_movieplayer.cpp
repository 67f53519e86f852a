/*
 * Plays the movies of a list file one after the other, each on a cleared screen, with another
 * primary low-memory heap in place for the whole run.
 */
#include "framework/wg_movieplayer.h"

#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/sound/kq_videostream.h"
#include "framework/wg_utils.h"

namespace {

constexpr int MOVIE_EXT_HEAPMEM1 = 56;
constexpr int MOVIE_FULLSCREEN = 4;

void movie_play(const char* name, int inmemory)
{
    kq_screen_clear();
    kq_screen_flush();
    if (inmemory == 1) kq_filememory_install(name);
    kq_quill_viewvideo(name, "", 0, 0, MOVIE_FULLSCREEN);
    if (inmemory == 1) kq_filememory_uninstall(name);
}

} // namespace

// The count is trusted only as far as the file holds keys: the list ends at the first movie
// without a name key.
void WGMoviePlayer::PlayMoviesFromCFG(const char* file)
{
    kq_tfield* field = WGUtils::CreateFieldFromFile(file);
    if (field == nullptr) return;
    // The heap is switched only after the field has been checked, so the early return has nothing
    // to restore.
    kq_tlowmemheap* previous = kq_lowmem_getprimaryheap();
    kq_lowmem_setprimaryheap(static_cast<kq_tlowmemheap*>(kq_driver_extgetvoid(MOVIE_EXT_HEAPMEM1)));
    const int index = kq_field_getkeyindex(field, "MOVIE_COUNT");
    const int count = index >= 0 ? kq_field_getindexedkeyint(field, index, 0) : 0;
    for (int i = 0; i < count; ++i) {
        // Keys are addressed by position after the count. With MOVIE_COUNT at index 0, movie 0
        // uses keys 1 and 2, and movie 1 uses keys 3 and 4.
        const int namekey = index + 1 + 2 * i;
        const char* name = kq_field_getindexedkeyvalue(field, namekey);
        if (name == nullptr) break;
        movie_play(name, kq_field_getindexedkeyint(field, namekey + 1, 0));
    }
    kq_field_free(field);
    kq_lowmem_setprimaryheap(previous);
}
