// The voice table, the output clock and the captured output.
#include "platform/ax_voice.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ax_mix.h"
#include "platform/os.h"

namespace {

// Output frames mixed at a time while the output is captured.
constexpr uint32_t AXVOICE_BLOCK = 256;
constexpr uint32_t AXVOICE_WAVHEADER = 44;
constexpr uint32_t AXVOICE_CHANNELS = 2;
constexpr uint32_t AXVOICE_FRAMEBYTES = AXVOICE_CHANNELS * sizeof(int16_t);

struct taxvoiceglobal {
    AXVPB voices[AX_MAX_VOICES];
    uint32_t count;  // voices of the running library; 0 while it is not running
    OSTime origin;   // when output frame 0 was played
    uint64_t mixed;  // output frames mixed since
    uint32_t changes;
    bool capturing;
    std::vector<int16_t> capture; // left and right samples
    AXHostOutput output;
};

taxvoiceglobal ax_voiceglobal;

// Output frames that have played from the origin up to `time`.
uint64_t axvoice_framesat(OSTime time)
{
    const OSTime elapsed = time - ax_voiceglobal.origin;
    if (elapsed <= 0) return 0;
    const auto ticks = static_cast<uint64_t>(elapsed);
    const auto clock = static_cast<uint64_t>(OS_TIMER_CLOCK);
    return ticks / clock * AX_OUTPUT_RATE + ticks % clock * AX_OUTPUT_RATE / clock;
}

void axvoice_mix(int32_t* out, uint32_t frames)
{
    taxvoiceglobal& g = ax_voiceglobal;
    for (uint32_t v = 0; v < g.count; ++v)
        if (g.voices[v].acquired) axmix_voice(g.voices[v], out, frames);
}

// The mixed block as 16-bit samples, kept while captured and handed to the live output.
void axvoice_deliver(const int32_t* out, uint32_t frames)
{
    taxvoiceglobal& g = ax_voiceglobal;
    int16_t block[AXVOICE_BLOCK * AXVOICE_CHANNELS];
    const size_t count = static_cast<size_t>(frames) * AXVOICE_CHANNELS;
    for (size_t i = 0; i < count; ++i)
        block[i] = static_cast<int16_t>(std::clamp<int32_t>(out[i], INT16_MIN, INT16_MAX));
    if (g.capturing) g.capture.insert(g.capture.end(), block, block + count);
    if (g.output) g.output(block, frames);
}

// Mixes the output up to the present time; only the voices move on when nobody hears it.
void axvoice_catchup()
{
    taxvoiceglobal& g = ax_voiceglobal;
    if (!g.count) return;
    const uint64_t target = axvoice_framesat(OSGetTime());
    const bool heard = g.capturing || g.output;
    while (g.mixed < target) {
        const uint32_t limit = heard ? AXVOICE_BLOCK : UINT32_MAX;
        const auto frames = static_cast<uint32_t>(std::min<uint64_t>(target - g.mixed, limit));
        if (heard) {
            int32_t out[AXVOICE_BLOCK * AXVOICE_CHANNELS] = {};
            axvoice_mix(out, frames);
            axvoice_deliver(out, frames);
        } else {
            axvoice_mix(nullptr, frames);
        }
        g.mixed += frames;
    }
}

// The voice when it is one of the table's and acquired, else null; the output is mixed up to now.
AXVPB* axvoice_find(const AXVPB* voice)
{
    taxvoiceglobal& g = ax_voiceglobal;
    axvoice_catchup();
    const auto at = reinterpret_cast<uintptr_t>(voice);
    const auto first = reinterpret_cast<uintptr_t>(g.voices);
    if (at < first || at >= first + g.count * sizeof(AXVPB) || (at - first) % sizeof(AXVPB)) return nullptr;
    AXVPB* found = &g.voices[(at - first) / sizeof(AXVPB)];
    return found->acquired ? found : nullptr;
}

// As axvoice_find, counting a change of the voice.
AXVPB* axvoice_change(AXVPB* voice)
{
    AXVPB* found = axvoice_find(voice);
    if (found) ++ax_voiceglobal.changes;
    return found;
}

void axvoice_put(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void axvoice_puttag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// The whole WAV file of the captured output: the canonical 44-byte header, then the samples.
std::vector<uint8_t> axvoice_wav(const std::vector<int16_t>& samples)
{
    const auto data = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes;
    bytes.reserve(AXVOICE_WAVHEADER + data);
    axvoice_puttag(bytes, "RIFF");
    axvoice_put(bytes, AXVOICE_WAVHEADER - 8 + data, 4);
    axvoice_puttag(bytes, "WAVE");
    axvoice_puttag(bytes, "fmt ");
    axvoice_put(bytes, 16, 4);
    axvoice_put(bytes, 1, 2); // integer samples
    axvoice_put(bytes, AXVOICE_CHANNELS, 2);
    axvoice_put(bytes, AX_OUTPUT_RATE, 4);
    axvoice_put(bytes, AX_OUTPUT_RATE * AXVOICE_FRAMEBYTES, 4);
    axvoice_put(bytes, AXVOICE_FRAMEBYTES, 2);
    axvoice_put(bytes, 16, 2);
    axvoice_puttag(bytes, "data");
    axvoice_put(bytes, data, 4);
    for (int16_t sample : samples) axvoice_put(bytes, static_cast<uint16_t>(sample), 2);
    return bytes;
}

// Writes the bytes to a temporary file beside the path, then renames it over the path.
bool axvoice_replacefile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace

void axvoice_open(uint32_t count)
{
    taxvoiceglobal& g = ax_voiceglobal;
    std::fill(std::begin(g.voices), std::end(g.voices), AXVPB{});
    g.count = std::min(count, AX_MAX_VOICES);
    g.origin = OSGetTime();
    g.mixed = 0;
}

// The output up to the quit is mixed (and kept, when captured) before the voices go.
void axvoice_close()
{
    taxvoiceglobal& g = ax_voiceglobal;
    axvoice_catchup();
    std::fill(std::begin(g.voices), std::end(g.voices), AXVPB{});
    g.count = 0;
}

AXVPB* AXAcquireVoice(uint32_t priority)
{
    taxvoiceglobal& g = ax_voiceglobal;
    axvoice_catchup();
    if (priority < AX_PRIORITY_MIN || priority > AX_PRIORITY_MAX) return nullptr;
    for (uint32_t v = 0; v < g.count; ++v) {
        if (g.voices[v].acquired) continue;
        g.voices[v] = AXVPB{};
        g.voices[v].acquired = true;
        ++g.changes;
        return &g.voices[v];
    }
    return nullptr;
}

void AXFreeVoice(AXVPB* voice)
{
    if (AXVPB* found = axvoice_change(voice)) *found = AXVPB{};
}

void AXSetVoiceAddr(AXVPB* voice, const AXVoiceAddr* addr)
{
    if (!addr || !addr->samples || addr->loopstart > addr->end || addr->current > addr->end) return;
    if (addr->format != AX_FORMAT_PCM16 && addr->format != AX_FORMAT_PCM16_STEREO) return;
    if (AXVPB* found = axvoice_change(voice)) {
        found->addr = *addr;
        found->position = static_cast<uint64_t>(addr->current) * AX_RATIO_UNITY;
    }
}

void AXSetVoiceMix(AXVPB* voice, const AXVoiceMix* mix)
{
    if (!mix) return;
    if (AXVPB* found = axvoice_change(voice)) found->mix = *mix;
}

void AXSetVoiceVe(AXVPB* voice, uint16_t volume)
{
    if (AXVPB* found = axvoice_change(voice)) found->volume = volume;
}

void AXSetVoiceSrcType(AXVPB* voice, AXSrcType type)
{
    if (type != AX_SRC_NONE && type != AX_SRC_LINEAR) return;
    if (AXVPB* found = axvoice_change(voice)) found->srctype = type;
}

void AXSetVoiceSrc(AXVPB* voice, uint32_t ratio)
{
    if (AXVPB* found = axvoice_change(voice)) {
        found->ratio = ratio;
        found->position -= found->position % AX_RATIO_UNITY;
    }
}

void AXSetVoiceState(AXVPB* voice, AXVoiceState state)
{
    if (state != AX_VOICE_STOP && state != AX_VOICE_RUN) return;
    if (AXVPB* found = axvoice_change(voice)) found->state = state;
}

AXVoiceState AXGetVoiceState(AXVPB* voice)
{
    const AXVPB* found = axvoice_find(voice);
    return found ? found->state : AX_VOICE_STOP;
}

uint32_t AXHostGetVoiceChanges() { return ax_voiceglobal.changes; }

void AXHostStartCapture()
{
    axvoice_catchup();
    ax_voiceglobal.capture.clear();
    ax_voiceglobal.capturing = true;
}

void AXHostStopCapture()
{
    axvoice_catchup();
    ax_voiceglobal.capturing = false;
}

const int16_t* AXHostGetCapture(uint32_t* frames)
{
    axvoice_catchup();
    const std::vector<int16_t>& capture = ax_voiceglobal.capture;
    if (frames) *frames = static_cast<uint32_t>(capture.size() / AXVOICE_CHANNELS);
    return capture.data();
}

bool AXHostWriteWav(const char* path)
{
    axvoice_catchup();
    const std::vector<int16_t>& capture = ax_voiceglobal.capture;
    if (!path || capture.size() * sizeof(int16_t) > UINT32_MAX - AXVOICE_WAVHEADER) return false;
    return axvoice_replacefile(path, axvoice_wav(capture));
}

AXHostOutput AXHostSetOutput(AXHostOutput output)
{
    axvoice_catchup();
    AXHostOutput previous = ax_voiceglobal.output;
    ax_voiceglobal.output = output;
    return previous;
}

void AXHostMixNow() { axvoice_catchup(); }
