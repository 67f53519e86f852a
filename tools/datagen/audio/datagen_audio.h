// The audio stage: every effect of data/content/sounds.txt and every track of
// data/content/music.txt rendered (the work shared between two threads), saved as a "SOUN" sound
// packed with codec 2 under DATAGEN_SOUNDFOLDER, and entered in the banks its recipe names. It also
// writes a report of each sound's figures (<out>/audio_report.txt) and a picture of every waveform
// (<out>/audio_waveforms.png), and gives the validator its bank check.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/datagen/stage.h"
#include "tools/datagen/validate/datagen_validate.h"

// Sound files are this folder + a bank's file name, as the game reads them.
extern const char* const DATAGEN_SOUNDFOLDER;

// The bank names the game plays in each mini-game directory, besides every "Music"i of Music.cfg
// in the menu's and the rooms' banks.
const std::vector<std::pair<std::string, std::vector<std::string>>>& datagen_audio_bankneeds();

// A rendered sound: interleaved 16-bit samples.
struct datagen_trendered {
    std::string name;
    int rate = 0;
    int stereo = 0;
    bool loop = false;
    std::vector<int16_t> samples;
};

// The figures of the report. A loop's seam step is the largest channel step from its last frame
// to its first; largest step the largest between neighbouring frames inside it.
struct datagen_tfigures {
    float seconds = 0.0f;
    float peak = 0.0f;  // 0..1 of full scale
    float rms = 0.0f;
    int seamstep = 0;
    int largeststep = 0;
};
datagen_tfigures datagen_audio_figures(const int16_t* samples, size_t frames, int rate, int stereo);

// The sound as a "SOUN" file's bytes, packed with codec 2 through the engine's sound writer. False
// when the writer gives nothing.
bool datagen_audio_soun(const datagen_trendered& sound, std::string& bytes);
// Interleaved samples as codec 2 gives them back, through the engine's own encoder and decoder
// (which use no engine state, so any thread may call this).
std::vector<int16_t> datagen_audio_codec(const std::vector<int16_t>& samples, int stereo);

// Every needed name of the folder in its "/Sounds.cfg", with a volume above 0 and files that load
// as sounds; each miss adds a message naming the folder.
void datagen_audio_checkbank(const std::string& folder, const std::vector<std::string>& names, std::vector<std::string>& errors);
// The validator's check of the three banks.
void datagen_audio_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);

bool datagen_audio_run(datagen_tcontext& context);
