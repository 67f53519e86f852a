// Tests of the processor's vector paths (platform/hostcpu.h): a test parameterized by a tier runs
// with the paths capped at it, and is skipped, saying why, where that tier cannot run here (the
// processor lacks it, or KQ_CPU caps the paths below it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gx.h"
#include "platform/hostcpu.h"

// The paths capped at a tier while in scope; every path the process may use afterwards. The tier
// changes while the graphics unit rests: its threads take the paths too.
class KqCpuTier {
public:
    explicit KqCpuTier(hostcpu_ttier tier)
    {
        GXDrawDone();
        hostcpu_settier(tier);
    }
    ~KqCpuTier()
    {
        GXDrawDone();
        hostcpu_settier(HOSTCPU_TIERAVX512);
    }
    KqCpuTier(const KqCpuTier&) = delete;
    KqCpuTier& operator=(const KqCpuTier&) = delete;
};

// The tiers above the baseline, each compared with it in a test of its own.
inline const auto kq_widetiers = ::testing::Values(HOSTCPU_TIERAVX2, HOSTCPU_TIERAVX512);

inline std::string kq_tiername(const ::testing::TestParamInfo<hostcpu_ttier>& info)
{
    static const char* const names[HOSTCPU_NBTIER] = {"Baseline", "Avx2", "Avx512"};
    return names[info.param];
}

// Skips the test where the paths of `tier` cannot run in this process.
#define KQ_REQUIRE_TIER(tier)                                                                                          \
    do {                                                                                                               \
        if (const char* kq_why = hostcpu_unavailable(tier)) GTEST_SKIP() << kq_why;                                    \
    } while (0)
