#include "platform/hostcpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

bool hostcpu_used[HOSTCPU_NBFEATURE];

namespace {

// The processor flags the wider paths are compiled for, named as Linux's /proc/cpuinfo names them:
// a skip for a lacking tier names them so, and CI checks them there (.ci/skips).
enum hostcpu_tflag {
    HOSTCPU_FLAGPCLMULQDQ,
    HOSTCPU_FLAGAVX2,
    HOSTCPU_FLAGVPCLMULQDQ,
    HOSTCPU_FLAGAVX512F,
    HOSTCPU_FLAGAVX512BW,
    HOSTCPU_FLAGAVX512VL,
    HOSTCPU_FLAGAVX512VBMI,
    HOSTCPU_FLAGAVX512VBMI2,
    HOSTCPU_NBFLAG
};

constexpr const char* kHostcpuFlagNames[HOSTCPU_NBFLAG] = {"pclmulqdq", "avx2",     "vpclmulqdq", "avx512f",
                                                           "avx512bw",  "avx512vl", "avx512vbmi", "avx512_vbmi2"};

constexpr unsigned hostcpu_flags(std::initializer_list<hostcpu_tflag> flags)
{
    unsigned mask = 0;
    for (hostcpu_tflag flag : flags) mask |= 1u << flag;
    return mask;
}

constexpr unsigned kHostcpuAvx2Flags = hostcpu_flags({HOSTCPU_FLAGAVX2});
constexpr unsigned kHostcpuAvx512Flags =
    kHostcpuAvx2Flags | hostcpu_flags({HOSTCPU_FLAGAVX512F, HOSTCPU_FLAGAVX512BW, HOSTCPU_FLAGAVX512VL});

// Every flag each feature's paths need.
constexpr unsigned kHostcpuFeatureFlags[HOSTCPU_NBFEATURE] = {
    hostcpu_flags({HOSTCPU_FLAGPCLMULQDQ}),
    kHostcpuAvx2Flags,
    kHostcpuAvx2Flags | hostcpu_flags({HOSTCPU_FLAGPCLMULQDQ, HOSTCPU_FLAGVPCLMULQDQ}),
    kHostcpuAvx512Flags,
    kHostcpuAvx512Flags | hostcpu_flags({HOSTCPU_FLAGAVX512VBMI, HOSTCPU_FLAGAVX512VBMI2}),
};
constexpr hostcpu_ttier kHostcpuFeatureTier[HOSTCPU_NBFEATURE] = {HOSTCPU_TIERAVX2, HOSTCPU_TIERAVX2, HOSTCPU_TIERAVX2,
                                                                  HOSTCPU_TIERAVX512, HOSTCPU_TIERAVX512};
// The feature whose paths make each tier (none for the baseline).
constexpr hostcpu_tfeature kHostcpuTierFeature[HOSTCPU_NBTIER] = {HOSTCPU_NBFEATURE, HOSTCPU_AVX2, HOSTCPU_AVX512};

constexpr const char* kHostcpuNames[HOSTCPU_NBTIER] = {"baseline", "avx2", "avx512"};
constexpr const char* kHostcpuCapped[HOSTCPU_NBTIER] = {"KQ_CPU=baseline caps the paths at the baseline",
                                                        "KQ_CPU=avx2 caps the paths at AVX2", nullptr};

struct hostcpu_tstate {
    bool has[HOSTCPU_NBFEATURE];               // the processor's extensions
    std::string lacking[HOSTCPU_NBFEATURE];    // why it cannot take each feature's paths, "" where it can
    hostcpu_ttier widest;                      // the processor's widest tier
    hostcpu_ttier cap;                         // KQ_CPU's
    hostcpu_ttier tier;                        // in use
};

// The flags the processor has, as it answers (the operating system's support included).
unsigned hostcpu_ask()
{
    unsigned flags = 0;
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool answers[HOSTCPU_NBFLAG] = {
        __builtin_cpu_supports("pclmul") != 0,   __builtin_cpu_supports("avx2") != 0,
        __builtin_cpu_supports("vpclmulqdq") != 0, __builtin_cpu_supports("avx512f") != 0,
        __builtin_cpu_supports("avx512bw") != 0, __builtin_cpu_supports("avx512vl") != 0,
        __builtin_cpu_supports("avx512vbmi") != 0, __builtin_cpu_supports("avx512vbmi2") != 0,
    };
    for (int flag = 0; flag < HOSTCPU_NBFLAG; ++flag)
        if (answers[flag]) flags |= 1u << flag;
#endif
    return flags;
}

// The flags a file in /proc/cpuinfo's form lists on its "flags" (x86) or "Features" (ARM) lines.
unsigned hostcpu_listed(const char* path)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "processor: cannot read KQ_CPUINFO=%s\n", path);
        std::exit(EXIT_FAILURE);
    }
    unsigned flags = 0;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, file) >= 0) {
        const std::string_view text(line);
        const size_t colon = text.find(':');
        const std::string_view key = text.substr(0, text.find_first_of(" \t:"));
        if (colon == std::string_view::npos || (key != "flags" && key != "Features")) continue;
        for (size_t at = colon + 1; at < text.size();) {
            const size_t start = text.find_first_not_of(" \t\n", at);
            if (start == std::string_view::npos) break;
            at = std::min(text.find_first_of(" \t\n", start), text.size());
            for (int flag = 0; flag < HOSTCPU_NBFLAG; ++flag)
                if (text.substr(start, at - start) == kHostcpuFlagNames[flag]) flags |= 1u << flag;
        }
    }
    std::free(line);
    std::fclose(file);
    return flags;
}

// The processor's flags, less those missing from KQ_CPUINFO's file where it names one: tests stand
// in for a machine without them. A file cannot give a flag the processor lacks.
unsigned hostcpu_flagsheld()
{
    const unsigned flags = hostcpu_ask();
    const char* cpuinfo = std::getenv("KQ_CPUINFO");
    return cpuinfo == nullptr || *cpuinfo == '\0' ? flags : flags & hostcpu_listed(cpuinfo);
}

// "the processor lacks one of the flags avx2 avx512f ...": every flag the paths need, so that the
// skip holds wherever one of them is missing.
std::string hostcpu_lackingreason(unsigned needed)
{
    std::string reason = "the processor lacks one of the flags";
    for (int flag = 0; flag < HOSTCPU_NBFLAG; ++flag)
        if (needed & 1u << flag) reason.append(" ").append(kHostcpuFlagNames[flag]);
    return reason;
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
    const unsigned flags = hostcpu_flagsheld();
    for (int feature = 0; feature < HOSTCPU_NBFEATURE; ++feature) {
        state.has[feature] = (flags & kHostcpuFeatureFlags[feature]) == kHostcpuFeatureFlags[feature];
        if (!state.has[feature]) state.lacking[feature] = hostcpu_lackingreason(kHostcpuFeatureFlags[feature]);
    }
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

hostcpu_ttier hostcpu_tierof(hostcpu_tfeature feature) { return kHostcpuFeatureTier[feature]; }

const char* hostcpu_lacking(hostcpu_tfeature feature)
{
    return hostcpu.has[feature] ? nullptr : hostcpu.lacking[feature].c_str();
}

const char* hostcpu_unavailable(hostcpu_ttier tier)
{
    if (tier > hostcpu.widest) return hostcpu_lacking(kHostcpuTierFeature[tier]);
    if (tier > hostcpu.cap) return kHostcpuCapped[hostcpu.cap];
    return nullptr;
}
