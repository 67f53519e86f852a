// Feeds arbitrary text to the input-script parser. A refused script names its line; an accepted
// one gives, in any frame, remote and desk states within the bounds the format states, and keys
// that are key codes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pad_script.h"

namespace {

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
