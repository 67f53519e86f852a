// The music: a step sequencer playing six voices (kick, snare, hats, bass, pad, arpeggio) from
// per-track patterns in data/content/music.txt, rendered as 16-bar stereo loops at
// DATAGEN_MUSICRATE whose end joins their start (tails and echoes wrap round to the start).
// Beside the tables' "music" lines the file holds, per track:
//
//   key <music> <root note number> <major|minor>
//   chords <music> <16 scale degrees 1..7>         the chord of each bar
//   pattern <music> <voice> <bar>-<bar> <16 steps>  '.' rest, '-' holds the note before;
//       drums: 'x' a hit, 'o' a soft hit; bass and arpeggio: '0'..'7' the chord tone (root,
//       third, fifth, then an octave up); pad: 'x' the chord
//   bank <folder> <volume>                          every track's entry in that "/Sounds.cfg"
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/audio/datagen_effects.h"

constexpr int DATAGEN_MUSICRATE = 32000;
constexpr int DATAGEN_MUSICBARS = 16;
constexpr int DATAGEN_BARSTEPS = 16;  // four steps a beat

enum datagen_tvoice { DATAGEN_KICK, DATAGEN_SNARE, DATAGEN_HATS, DATAGEN_BASS, DATAGEN_PAD, DATAGEN_ARP, DATAGEN_NBVOICE };
constexpr unsigned DATAGEN_ALLVOICES = (1u << DATAGEN_NBVOICE) - 1;

struct datagen_ttrack {
    std::string music;  // sound-bank name
    int tempo = 0;      // beats a minute
    int root = 0;       // note number of the bass's root
    bool minor = false;
    std::array<int, DATAGEN_MUSICBARS> chords{};  // scale degrees 1..7
    // Per voice and bar, DATAGEN_BARSTEPS step characters.
    std::array<std::array<std::string, DATAGEN_MUSICBARS>, DATAGEN_NBVOICE> steps;
};

struct datagen_tmusicfile {
    std::vector<datagen_ttrack> tracks;
    std::vector<datagen_tbank> banks;
};

// Reads music.txt; every track of a "music" line needs its key and chords. False with
// "<file>:<line>: <reason>".
bool datagen_music_read(const std::string& path, datagen_tmusicfile& music, std::string& error);

// The loop's frames, and the frame where a step (counted from the loop's start) begins.
size_t datagen_music_frames(int tempo);
int64_t datagen_music_steponset(int tempo, int step);

// Interleaved left and right samples of the loop with the voices of the mask, scaled to a peak
// of 0.8 of full scale; the noise of each voice drawn from the seed.
std::vector<int16_t> datagen_music_render(const datagen_ttrack& track, uint32_t seed, unsigned voices = DATAGEN_ALLVOICES);
