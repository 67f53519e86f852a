// The host processor's vector paths, in three tiers. Every host runs the baseline: SSE2 on x86-64,
// and elsewhere the same operations written portably (platform/hostsse.h). On x86-64 the wider
// paths, AVX2 and AVX-512, are taken where the processor has them; the processor is asked once, at
// start, and KQ_CPU=baseline|avx2|avx512 caps the tier used (an unknown value stops the program at
// start). Every wider path gives the baseline's results, pixel for pixel and bit for bit.
// KQ_CPUINFO, for tests only, names a file in the form of Linux's /proc/cpuinfo: the processor is
// taken to lack every flag that file does not list, so that a test stands in for a machine without
// them (no file can give a flag the processor lacks).
#pragma once

enum hostcpu_ttier { HOSTCPU_TIERBASELINE, HOSTCPU_TIERAVX2, HOSTCPU_TIERAVX512, HOSTCPU_NBTIER };

// The extensions the wider paths are written for, each taken from its tier up where the processor
// has it.
enum hostcpu_tfeature {
    HOSTCPU_PCLMUL,    // carry-less multiplies (AVX2 tier)
    HOSTCPU_AVX2,      // AVX2 (AVX2 tier)
    HOSTCPU_VPCLMUL,   // AVX2 with 256-bit carry-less multiplies (AVX2 tier)
    HOSTCPU_AVX512,    // AVX-512 F, BW and VL (AVX-512 tier)
    HOSTCPU_AVX512VBMI, // those with VBMI and VBMI2 (AVX-512 tier)
    HOSTCPU_NBFEATURE
};

// Whether each feature's paths are taken now; all false until the processor has been asked.
extern bool hostcpu_used[HOSTCPU_NBFEATURE];

inline bool hostcpu_uses(hostcpu_tfeature feature) { return hostcpu_used[feature]; }

// The widest tier in use.
hostcpu_ttier hostcpu_tier();

// Uses the paths up to `tier`, never beyond the processor's nor KQ_CPU's cap, and gives the tier
// now in use (tests compare each tier with the baseline this way). The graphics unit's threads take
// the paths too: change the tier while the unit rests (GXDrawDone).
hostcpu_ttier hostcpu_settier(hostcpu_ttier tier);

// The tier from which `feature`'s paths are taken.
hostcpu_ttier hostcpu_tierof(hostcpu_tfeature feature);

// Why the processor cannot take the paths of `feature`: "the processor lacks one of the flags ...",
// every flag they need, named as /proc/cpuinfo names them; null where it has them all.
const char* hostcpu_lacking(hostcpu_tfeature feature);

// Why the paths of `tier` cannot run in this process (the processor lacks them, or KQ_CPU caps
// them), or null where they can.
const char* hostcpu_unavailable(hostcpu_ttier tier);
