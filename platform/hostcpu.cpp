#include "platform/hostcpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool hostcpu_used[HOSTCPU_NBFEATURE];

namespace {

constexpr const char* kHostcpuNames[HOSTCPU_NBTIER] = {"baseline", "avx2", "avx512"};
constexpr hostcpu_ttier kHostcpuFeatureTier[HOSTCPU_NBFEATURE] = {HOSTCPU_TIERAVX2, HOSTCPU_TIERAVX2, HOSTCPU_TIERAVX2,
                                                                  HOSTCPU_TIERAVX512, HOSTCPU_TIERAVX512};
constexpr const char* kHostcpuLacking[HOSTCPU_NBTIER] = {nullptr, "the processor has no AVX2",
                                                         "the processor has no AVX-512 (F, BW and VL)"};
constexpr const char* kHostcpuCapped[HOSTCPU_NBTIER] = {"KQ_CPU=baseline caps the paths at the baseline",
                                                        "KQ_CPU=avx2 caps the paths at AVX2", nullptr};

struct hostcpu_tstate {
    bool has[HOSTCPU_NBFEATURE]; // the processor's extensions
    hostcpu_ttier widest;        // the processor's widest tier
    hostcpu_ttier cap;           // KQ_CPU's
    hostcpu_ttier tier;          // in use
};

void hostcpu_ask(bool* has)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    has[HOSTCPU_PCLMUL] = __builtin_cpu_supports("pclmul");
    has[HOSTCPU_AVX2] = __builtin_cpu_supports("avx2");
    has[HOSTCPU_VPCLMUL] = has[HOSTCPU_AVX2] && has[HOSTCPU_PCLMUL] && __builtin_cpu_supports("vpclmulqdq");
    has[HOSTCPU_AVX512] = has[HOSTCPU_AVX2] && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl");
    has[HOSTCPU_AVX512VBMI] =
        has[HOSTCPU_AVX512] && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#else
    (void)has;
#endif
}

hostcpu_ttier hostcpu_cap()
{
    const char* value = std::getenv("KQ_CPU");
    if (value == nullptr || *value == '\0') return HOSTCPU_TIERAVX512;
    for (int tier = 0; tier < HOSTCPU_NBTIER; ++tier)
        if (std::strcmp(value, kHostcpuNames[tier]) == 0) return static_cast<hostcpu_ttier>(tier);
    std::fprintf(stderr, "processor: KQ_CPU=%s is none of baseline, avx2, avx512\n", value);
    std::exit(EXIT_FAILURE);
}

void hostcpu_use(hostcpu_tstate& state, hostcpu_ttier tier)
{
    state.tier = std::min({tier, state.widest, state.cap});
    for (int feature = 0; feature < HOSTCPU_NBFEATURE; ++feature)
        hostcpu_used[feature] = state.has[feature] && kHostcpuFeatureTier[feature] <= state.tier;
}

// Every path the processor has up to the cap.
hostcpu_tstate hostcpu_start()
{
    hostcpu_tstate state{};
    hostcpu_ask(state.has);
    state.widest = state.has[HOSTCPU_AVX512] ? HOSTCPU_TIERAVX512
                   : state.has[HOSTCPU_AVX2] ? HOSTCPU_TIERAVX2
                                             : HOSTCPU_TIERBASELINE;
    state.cap = hostcpu_cap();
    hostcpu_use(state, HOSTCPU_TIERAVX512);
    return state;
}

hostcpu_tstate hostcpu = hostcpu_start();

} // namespace

hostcpu_ttier hostcpu_tier() { return hostcpu.tier; }

hostcpu_ttier hostcpu_settier(hostcpu_ttier tier)
{
    hostcpu_use(hostcpu, tier);
    return hostcpu.tier;
}

const char* hostcpu_unavailable(hostcpu_ttier tier)
{
    if (tier > hostcpu.widest) return kHostcpuLacking[tier];
    if (tier > hostcpu.cap) return kHostcpuCapped[hostcpu.cap];
    return nullptr;
}
