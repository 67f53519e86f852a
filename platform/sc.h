// SC stand-in: the console's system settings the driver and the game read.
#pragma once

#include <cstdint>

enum SCLanguage : uint8_t {
    SC_LANG_JAPANESE = 0,
    SC_LANG_ENGLISH = 1,
    SC_LANG_GERMAN = 2,
    SC_LANG_FRENCH = 3,
    SC_LANG_SPANISH = 4,
    SC_LANG_ITALIAN = 5,
    SC_LANG_DUTCH = 6,
};

enum SCSoundMode : uint8_t { SC_SOUND_MODE_MONO = 0, SC_SOUND_MODE_STEREO = 1, SC_SOUND_MODE_SURROUND = 2 };

SCLanguage SCGetLanguage();
SCSoundMode SCGetSoundMode();

// Host controls (English and stereo unless set).
void SCHostSetLanguage(SCLanguage language);
void SCHostSetSoundMode(SCSoundMode mode);
