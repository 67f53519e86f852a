/*
 * Keeps settings in one shared record; getters return the last value the host set.
 */
#include "platform/sc.h"

namespace {

struct tscglobal {
    SCLanguage language = SC_LANG_ENGLISH;
    SCSoundMode soundmode = SC_SOUND_MODE_STEREO;
};

// Constant-initialised, so even other files' static constructors read the defaults.
tscglobal sc_global;

} // namespace

SCLanguage SCGetLanguage() { return sc_global.language; }
SCSoundMode SCGetSoundMode() { return sc_global.soundmode; }
void SCHostSetLanguage(SCLanguage language) { sc_global.language = language; }
void SCHostSetSoundMode(SCSoundMode mode) { sc_global.soundmode = mode; }
