// Tests of the processor's vector paths (platform/hostcpu.h): a test parameterized by a tier runs
// with the paths capped at it, and is skipped, saying why, where that tier cannot run here (the
// processor lacks it, or KQ_CPU caps the paths below it). A test of a tier names it (an instance
// named by kq_tiername, or the test's own name): the check of each machine's skips finds the tests
// that may skip there by their names (tests/skips/skips_machines.sh).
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

inline constexpr const char* kq_tiernames[HOSTCPU_NBTIER] = {"Baseline", "Avx2", "Avx512"};

inline std::string kq_tiername(const ::testing::TestParamInfo<hostcpu_ttier>& info) { return kq_tiernames[info.param]; }

// Whether the running test's full name names the tier.
inline ::testing::AssertionResult kq_namestier(hostcpu_ttier tier)
{
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    if (name.find(kq_tiernames[tier]) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " needs the " << kq_tiernames[tier] << " tier and must name it";
}

// Skips the test where the paths of `tier` cannot run in this process.
#define KQ_REQUIRE_TIER(tier) KQ_REQUIRE_BECAUSE(tier, hostcpu_unavailable(tier))

// Skips the test where the processor lacks a flag of `feature`.
#define KQ_REQUIRE_FEATURE(feature) KQ_REQUIRE_BECAUSE(hostcpu_tierof(feature), hostcpu_lacking(feature))

#define KQ_REQUIRE_BECAUSE(tier, why)                                                                                  \
    do {                                                                                                               \
        EXPECT_TRUE(kq_namestier(tier));                                                                               \
        if (const char* kq_why = (why)) GTEST_SKIP() << kq_why;                                                        \
    } while (0)
