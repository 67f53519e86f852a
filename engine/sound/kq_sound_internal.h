// Steps of the sound module shared between its codec and file halves.
#pragma once

#include "engine/sound/kq_sound.h"

// The source name of the module's allocations.
constexpr char KQ_SOUND_SOURCE[] = "kq_sound";

// Stored before this version, codec streams were packed with compression method 2.
constexpr int KQ_SOUND_VERSIONMETHOD5 = 5201;

// Makes a packed sound plain: its stream unpacks with the method to `unpacked` bytes, which are
// decoded into a new sample array; a stream that does not unpack leaves the samples silent.
void kq_sound_decodepacked(kq_tsound* sound, int method, int unpacked);
// Whether the packed stream of a sound stored at that version can describe all of its samples:
// a damaged size must not make a reader allocate more than the stream could fill.
bool kq_sound_packedfits(const kq_tsound* sound, int version);
