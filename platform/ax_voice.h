// AX voices stand-in: the sound processor's voices, mixed in software.
// A voice reads signed 16-bit samples (mono, or interleaved left and right) from memory its owner
// keeps, steps through them at a 16.16 ratio of the output rate, and adds them to the stereo output
// scaled by its volume and its two main sends (0x8000 is unity for both). The mix follows the OS
// clock: every call first mixes the output up to the present time, so a voice set up now starts
// sounding now and a voice that ran past its last frame reads as stopped.
// The output is kept in memory while the host captures it and can be written as a WAV file.
#pragma once

#include <cstdint>

constexpr uint32_t AX_OUTPUT_RATE = 32000;
constexpr uint32_t AX_MAX_VOICES = 64;
constexpr uint32_t AX_PRIORITY_MIN = 1;
constexpr uint32_t AX_PRIORITY_MAX = 31;
constexpr uint16_t AX_GAIN_UNITY = 0x8000;
constexpr uint32_t AX_RATIO_UNITY = 0x10000;

enum AXVoiceState : uint32_t { AX_VOICE_STOP = 0, AX_VOICE_RUN = 1 };
enum AXSampleFormat : uint32_t { AX_FORMAT_PCM16 = 0, AX_FORMAT_PCM16_STEREO = 1 };
// No conversion plays one frame per output frame whatever the ratio.
enum AXSrcType : uint32_t { AX_SRC_NONE = 0, AX_SRC_LINEAR = 1 };

// Where a voice plays: frame indexes into its samples.
struct AXVoiceAddr {
    uint32_t loop; // non-zero: after `end` the voice goes on at `loopstart`
    AXSampleFormat format;
    const int16_t* samples;
    uint32_t loopstart;
    uint32_t end; // the last frame played
    uint32_t current;
};

struct AXVoiceMix {
    uint16_t left;
    uint16_t right;
};

struct AXVPB;

// A free voice, stopped and silent (volume 0, no sends, no conversion), or null when every voice
// is in use or the priority is outside 1..31. This stand-in never takes a voice over.
AXVPB* AXAcquireVoice(uint32_t priority);
// Stops the voice and gives it back.
void AXFreeVoice(AXVPB* voice);
// The calls below ignore a voice that is not acquired; AXSetVoiceAddr also ignores addresses whose
// loop start or current frame lie past the end, and samples that are null.
void AXSetVoiceAddr(AXVPB* voice, const AXVoiceAddr* addr);
void AXSetVoiceMix(AXVPB* voice, const AXVoiceMix* mix);
void AXSetVoiceVe(AXVPB* voice, uint16_t volume);
void AXSetVoiceSrcType(AXVPB* voice, AXSrcType type);
// The step per output frame, 16.16; the fraction between two frames starts again at 0.
void AXSetVoiceSrc(AXVPB* voice, uint32_t ratio);
// A stopped voice keeps its place and goes on from there when it runs again.
void AXSetVoiceState(AXVPB* voice, AXVoiceState state);
AXVoiceState AXGetVoiceState(AXVPB* voice);

// Host controls.
// Calls so far that acquired, freed or changed a voice.
uint32_t AXHostGetVoiceChanges();
// Drops the output kept so far and keeps the output from now on, until the capture stops.
void AXHostStartCapture();
void AXHostStopCapture();
// The output kept, up to the present time: frames of a left and a right sample.
const int16_t* AXHostGetCapture(uint32_t* frames);
// Writes the output kept as a 16-bit stereo WAV file (replaced whole); false when it cannot.
bool AXHostWriteWav(const char* path);
// A live output (a desktop's sound device): while one is set, the output mixed from then on is
// handed to it as well, in order, in blocks of frames of a left and a right sample. Null removes
// it; returns the output replaced.
using AXHostOutput = void (*)(const int16_t* samples, uint32_t frames);
AXHostOutput AXHostSetOutput(AXHostOutput output);
// Mixes the output up to the present time; a live output calls it once a frame, so that silence
// and running voices reach it even while nobody calls the library.
void AXHostMixNow();
