// Feeds arbitrary text to the input-script parser. A refused script names its line; an accepted
// one gives, in any frame, remote and desk states within the bounds the format states, and keys
// that are key codes. Given an empty corpus folder, the target first fills it with a script of
// every statement.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pad_script.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

// Every form of frames, the console's buttons, each item of a remote and of the desk.
constexpr std::string_view fuzzscript = R"(# a session
0-119 1 disconnect          # remote 1 gone for two seconds
30-34 0 buttons A 1 PLUS    # held for five frames
40 0 pointer 0.5 -0.25 buttons B
41- 0 pointer off
50 2 error -3
60-90 0 accel 0 -1 0.25
100 0 nunchuk on stick 0.5 -1 naccel 0 0 1
101 0 nunchuk off
300-899 0 swing 1.5
600 reset
50-59 desk pointer 320 240 buttons left right
60 desk wheel -2 held 17 42
61 desk held none buttons none
70 desk type "a \"b\" \\" keys 2 13
900 power
)";

bool fuzz_within(float value, float bound) { return value >= -bound && value <= bound; }

bool fuzz_bounded(const padtremote& state)
{
    bool ok = fuzz_within(state.pointerx, 1.0f) && fuzz_within(state.pointery, 1.0f);
    for (int i = 0; i < 3; ++i)
        ok = ok && fuzz_within(state.accel[i], 8.0f) && fuzz_within(state.nunchukaccel[i], 8.0f);
    return ok && fuzz_within(state.stick[0], 1.0f) && fuzz_within(state.stick[1], 1.0f);
}

bool fuzz_deskbounded(const padtdesk& desk)
{
    return desk.x >= 0 && desk.x <= PAD_SCRIPT_MAXPIXEL && desk.y >= 0 && desk.y <= PAD_SCRIPT_MAXPIXEL &&
           desk.buttons <= (PAD_SCRIPT_LEFT | PAD_SCRIPT_MIDDLE | PAD_SCRIPT_RIGHT) && desk.wheel >= -PAD_SCRIPT_MAXWHEEL &&
           desk.wheel <= PAD_SCRIPT_MAXWHEEL;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv))
        kq_fuzz_writeseed(corpus, "session.txt", std::vector<uint8_t>(fuzzscript.begin(), fuzzscript.end()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    padtscript script;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!padscript_parse(text, script, error)) {
        if (error.rfind("line ", 0) != 0 || !script.lines.empty() || !script.desk.empty()) __builtin_trap();
        return 0;
    }
    for (const padtscriptline& line : script.lines) {
        if (line.first > line.last || line.last > PAD_SCRIPT_MAXFRAME || line.remote < -1 ||
            line.remote >= PAD_SCRIPT_NBREMOTE)
            __builtin_trap();
        for (uint32_t frame : {line.first, line.last}) {
            for (int remote = 0; remote < PAD_SCRIPT_NBREMOTE; ++remote) {
                if (!fuzz_bounded(padscript_remote(script, frame, remote))) __builtin_trap();
            }
        }
    }
    for (const padtdeskline& line : script.desk) {
        if (line.first > line.last || line.last > PAD_SCRIPT_MAXFRAME || (!line.keys.empty() && line.first != line.last))
            __builtin_trap();
        for (uint32_t frame : {line.first, line.last})
            if (!fuzz_deskbounded(padscript_desk(script, frame))) __builtin_trap();
    }
    std::vector<uint8_t> keys;
    padscript_keys(script, -1, PAD_SCRIPT_MAXFRAME, keys);
    for (uint8_t key : keys)
        if (key > PAD_SCRIPT_LASTKEY) __builtin_trap();
    padscript_presses(script, -1, PAD_SCRIPT_MAXFRAME);
    return 0;
}
