// Sound effects and ambiences from their recipes (data/content/sounds.txt), one "[name]" block
// each, mono at DATAGEN_EFFECTRATE:
//
//   form <seconds> [loop]      the length; a loop's end joins its start
//   bank <folder> <volume>     an entry of that mini-game directory's "/Sounds.cfg" (repeatable)
//   peak <level>               the loudest sample, 0..1 of full scale (0.7 when not given)
//   tone <wave> <f0> <f1> <start> <length> <gain> <attack> <decay> <sustain> <release> [options]
//       wave sine, triangle, saw or square; the pitch glides from f0 to f1 Hz over the length
//   noise <lp|hp|bp> <f0> <f1> <q> <start> <length> <gain> <attack> <decay> <sustain> <release> [options]
//       filtered noise whose cut-off or centre glides from f0 to f1 Hz
//   echo <seconds> <feedback> <mix>   a delay over the whole sound
//
// Options: "fm <rate> <semitones>" (vibrato), "am <rate> <depth>" (tremolo), "lp <frequency>"
// (a tone through a low-pass), "scatter <count> <semitones>" (the layer repeated at seeded random
// times over the sound, each copy's pitch moved within +-semitones and its gain varied; a loop
// wraps the copies round its end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/audio/datagen_synth.h"

constexpr int DATAGEN_EFFECTRATE = 22050;

struct datagen_tlayer {
    bool noise = false;
    datagen_twave wave = DATAGEN_SINE;
    datagen_tfilter filter = DATAGEN_LOWPASS;
    float f0 = 0.0f, f1 = 0.0f, q = 0.7f;
    float start = 0.0f, length = 0.0f, gain = 0.0f;
    datagen_tadsr envelope;
    float fmrate = 0.0f, fmdepth = 0.0f, amrate = 0.0f, amdepth = 0.0f, lowpass = 0.0f;
    int scatter = 0;
    float spread = 0.0f;
};

struct datagen_tbank {
    std::string folder;
    std::string volume;  // as written to the bank
};

struct datagen_teffect {
    std::string name;
    float seconds = 0.0f;
    bool loop = false;
    float peak = 0.7f;
    std::vector<datagen_tbank> banks;
    std::vector<datagen_tlayer> layers;
    float echotime = 0.0f, echofeedback = 0.0f, echomix = 0.0f;
};

// Reads the recipes; false with "<file>:<line>: <reason>".
bool datagen_effects_read(const std::string& path, std::vector<datagen_teffect>& effects, std::string& error);

// The effect's samples at DATAGEN_EFFECTRATE, scaled to its peak; the noise drawn from the seed.
std::vector<int16_t> datagen_effect_render(const datagen_teffect& effect, uint32_t seed);

// Float samples to 16 bits with the loudest one at `peak` of full scale (silence stays silent).
std::vector<int16_t> datagen_audio_toshort(const std::vector<float>& samples, float peak);
