// The SSE2 operations of the baseline vector paths: the processor's own on x86-64, where every
// processor has them, and SIMDe's portable forms of the same operations elsewhere (NEON on aarch64),
// which give the same results lane for lane. The wider paths (platform/hostcpu.h) are x86-64 only.
#pragma once

#if defined(__x86_64__)
#include <emmintrin.h>
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
#endif
