// Input scripts.
//
// Plain text, one statement a line; "#" starts a comment, blank lines are skipped, words are
// separated by spaces or tabs and compared without regard to case. A frame is 1/60 s of the
// console's clock, counted from when the script is loaded. Every line starts with its frames:
//
//     <n>        frame n            <n>-<m>    frames n to m        <n>-    frame n and every later one
//
// then either the console's buttons, pressed in each of those frames:
//
//     <frames> reset | power ...
//
// or a remote (0 to 3) and what it does in each of those frames:
//
//     <frames> <remote> <item> ...
//
//     connect | disconnect        the remote's connection
//     error <code>                the remote library reports this error code (-128 to 127)
//     buttons <button> ... | none the buttons held: A B 1 2 PLUS MINUS HOME C Z UP DOWN LEFT RIGHT
//     pointer <x> <y> | off       the pointer on the screen, x and y from -1 (left, top) to 1
//     accel <x> <y> <z>           acceleration in g, -8 to 8
//     nunchuk on | off            the nunchuk plugged in or not
//     stick <x> <y>               nunchuk stick, -1 to 1, y up
//     naccel <x> <y> <z>          nunchuk acceleration in g, -8 to 8
//     swing <g>                   the remote swung: acceleration (0, g, 0) in the line's first
//                                 frame, rest (0, 0, 0) in the next, and so on, as the motion
//                                 tables expect of a moving remote (g from -8 to 8)
//
// or the desk, the keyboard and mouse of the engine's own windows:
//
//     <frames> desk <item> ...
//
//     pointer <x> <y>              the pointer at this pixel of the screen (0 to 8191)
//     buttons <button> ... | none  the mouse buttons held: LEFT MIDDLE RIGHT
//     wheel <steps>                the wheel turned by this many steps (-1024 to 1024)
//     keys <code> ...              one frame only: key codes (0 to 139) queued in that frame
//     held <code> ... | none       the key codes (0 to 139) held down
//     type "<text>"                one frame only: the characters (32 to 126) queued in that frame;
//                                  \" stands for a quote and \\ for a backslash
//
// A frame starts from the idle state (connected, nothing held, pointer off, no acceleration, no
// nunchuk); the lines that cover it then apply in the order of the script, each setting only the
// items it names. Numbers are decimal ("-0.25", "3"), never guessed: a line that does not follow
// this form, or a number outside its bounds, refuses the whole script with the line's number.
//
//     0-119 1 disconnect          # remote 1 gone for two seconds
//     30-34 0 buttons A           # A held for five frames
//     40 0 pointer 0.5 -0.25 buttons B
//     300-899 0 swing 1.5         # ten seconds of an exercise's movement
//     600 reset
//     50-59 desk pointer 320 240 buttons left
//     70 desk type "abc" keys 2 13
#include "platform/pad_script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/pad.h"

namespace {

constexpr float PAD_SCRIPT_MAXACCEL = 8.0f;

struct padtbutton {
    const char* name;
    uint16_t bit;
};

constexpr padtbutton pad_buttons[] = {
    {"A", KPAD_BUTTON_A},         {"B", KPAD_BUTTON_B},       {"1", KPAD_BUTTON_1},
    {"2", KPAD_BUTTON_2},         {"PLUS", KPAD_BUTTON_PLUS}, {"MINUS", KPAD_BUTTON_MINUS},
    {"HOME", KPAD_BUTTON_HOME},   {"C", KPAD_BUTTON_C},       {"Z", KPAD_BUTTON_Z},
    {"UP", KPAD_BUTTON_UP},       {"DOWN", KPAD_BUTTON_DOWN}, {"LEFT", KPAD_BUTTON_LEFT},
    {"RIGHT", KPAD_BUTTON_RIGHT},
};

bool pad_same(std::string_view word, const char* name)
{
    if (word.size() != std::strlen(name)) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char a = word[i];
        char b = name[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

// The end of a quoted word starting at `start`: past its closing quote, else the end of the line.
size_t pad_quoteend(std::string_view line, size_t start)
{
    for (size_t i = start + 1; i < line.size(); ++i) {
        if (line[i] == '\\') ++i;
        else if (line[i] == '"') return i + 1;
    }
    return line.size();
}

// The words of one line, the comment cut off; a quoted text is one word, quotes included, and
// may hold blanks and "#".
std::vector<std::string_view> pad_words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos || line[start] == '#') break;
        size_t end = line[start] == '"' ? pad_quoteend(line, start) : line.find_first_of(" \t\r#", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// Digits with an optional leading minus and, with `fraction`, one decimal point between digits.
bool pad_isdecimal(std::string_view word, bool fraction)
{
    size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
    size_t digits = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) ++digits;
    if (digits == 0) return false;
    if (i < word.size() && fraction && word[i] == '.') {
        size_t decimals = 0;
        for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) ++decimals;
        if (decimals == 0) return false;
    }
    return i == word.size();
}

// The conversion took the whole word and the value fits its type.
bool pad_whole(std::from_chars_result result, const char* end)
{
    return result.ec == std::errc() && result.ptr == end;
}

bool pad_integer(std::string_view word, long low, long high, long& value)
{
    const char* end = word.data() + word.size();
    return pad_isdecimal(word, false) && pad_whole(std::from_chars(word.data(), end, value), end) && value >= low &&
           value <= high;
}

std::string pad_range(std::string_view what, double low, double high)
{
    char text[96];
    std::snprintf(text, sizeof text, " must be a number from %g to %g", low, high);
    return std::string(what) + text;
}

// Reads one line's words in order; the first failure keeps its reason.
class padtreader {
public:
    explicit padtreader(const std::vector<std::string_view>& words) : words_(words) {}

    bool atend() const { return next_ >= words_.size(); }
    std::string_view peek() const { return atend() ? std::string_view() : words_[next_]; }
    std::string_view take() { return atend() ? std::string_view() : words_[next_++]; }
    const std::string& reason() const { return reason_; }

    bool fail(const std::string& reason)
    {
        if (reason_.empty()) reason_ = reason;
        return false;
    }

    // A whole number within [low, high].
    bool integer(std::string_view what, long low, long high, long& value)
    {
        return pad_integer(take(), low, high, value) || fail(pad_range(what, low, high));
    }

    // A decimal number within [low, high].
    bool number(std::string_view what, float low, float high, float& value)
    {
        std::string_view word = take();
        const char* end = word.data() + word.size();
        bool ok = pad_isdecimal(word, true) && pad_whole(std::from_chars(word.data(), end, value), end) &&
                  value >= low && value <= high;
        return ok || fail(pad_range(what, low, high));
    }

    bool numbers(std::string_view what, int count, float bound, float* values)
    {
        for (int i = 0; i < count; ++i) {
            if (!number(what, -bound, bound, values[i])) return false;
        }
        return true;
    }

private:
    const std::vector<std::string_view>& words_;
    size_t next_ = 0;
    std::string reason_;
};

// "n", "n-m" or "n-".
bool pad_frames(padtreader& reader, padtscriptline& line)
{
    std::string_view word = reader.take();
    const size_t dash = word.find('-');
    long first = 0;
    long last = 0;
    const std::string_view tail = dash == std::string_view::npos ? word : word.substr(dash + 1);
    bool ok = pad_integer(word.substr(0, dash), 0, PAD_SCRIPT_MAXFRAME, first);
    if (ok && dash == std::string_view::npos) last = first;
    else if (ok && tail.empty()) last = PAD_SCRIPT_MAXFRAME;
    else if (ok) ok = pad_integer(tail, first, PAD_SCRIPT_MAXFRAME, last);
    if (!ok)
        return reader.fail("frames must be n, n-m or n- with 0 <= n <= m <= " + std::to_string(PAD_SCRIPT_MAXFRAME));
    line.first = static_cast<uint32_t>(first);
    line.last = static_cast<uint32_t>(last);
    return true;
}

bool pad_presses(padtreader& reader, padtscriptline& line)
{
    while (!reader.atend()) {
        std::string_view word = reader.take();
        if (pad_same(word, "reset"))
            line.presses |= PAD_SCRIPT_RESET;
        else if (pad_same(word, "power"))
            line.presses |= PAD_SCRIPT_POWER;
        else
            return reader.fail("'" + std::string(word) + "' is not a console button");
    }
    return true;
}

bool pad_onoff(padtreader& reader, const char* item, bool& value)
{
    std::string_view word = reader.take();
    if (pad_same(word, "on")) value = true;
    else if (pad_same(word, "off")) value = false;
    else return reader.fail(std::string(item) + " takes on or off");
    return true;
}

// The bit of a button's name, 0 for any other word.
uint16_t pad_buttonbit(std::string_view word)
{
    for (const padtbutton& button : pad_buttons) {
        if (pad_same(word, button.name)) return button.bit;
    }
    return 0;
}

bool pad_buttonlist(padtreader& reader, uint16_t& buttons)
{
    buttons = 0;
    if (pad_same(reader.peek(), "none")) {
        reader.take();
        return true;
    }
    while (uint16_t bit = pad_buttonbit(reader.peek())) {
        buttons |= bit;
        reader.take();
    }
    return buttons != 0 || reader.fail("buttons takes button names or none");
}

bool pad_pointer(padtreader& reader, padtremote& value, uint32_t& set)
{
    set |= PAD_SCRIPT_SETPOINTER;
    if (pad_same(reader.peek(), "off")) {
        reader.take();
        value.pointer = false;
        return true;
    }
    value.pointer = true;
    set |= PAD_SCRIPT_SETPOINTERPOSITION;
    return reader.number("pointer x", -1.0f, 1.0f, value.pointerx) &&
           reader.number("pointer y", -1.0f, 1.0f, value.pointery);
}

bool pad_item(padtreader& reader, padtscriptline& line)
{
    std::string_view item = reader.take();
    padtremote& value = line.value;
    long code = 0;
    if (pad_same(item, "connect") || pad_same(item, "disconnect")) {
        value.connected = pad_same(item, "connect");
        line.set |= PAD_SCRIPT_SETCONNECTED;
        return true;
    }
    if (pad_same(item, "error")) {
        line.set |= PAD_SCRIPT_SETERROR;
        if (!reader.integer("an error code", INT8_MIN, INT8_MAX, code)) return false;
        value.error = static_cast<int8_t>(code);
        return true;
    }
    if (pad_same(item, "buttons")) {
        line.set |= PAD_SCRIPT_SETBUTTONS;
        return pad_buttonlist(reader, value.buttons);
    }
    if (pad_same(item, "pointer")) return pad_pointer(reader, value, line.set);
    if (pad_same(item, "accel")) {
        line.set |= PAD_SCRIPT_SETACCEL;
        return reader.numbers("acceleration", 3, PAD_SCRIPT_MAXACCEL, value.accel);
    }
    if (pad_same(item, "swing")) {
        line.set |= PAD_SCRIPT_SETSWING;
        return reader.number("a swing", -PAD_SCRIPT_MAXACCEL, PAD_SCRIPT_MAXACCEL, line.swing);
    }
    if (pad_same(item, "nunchuk")) {
        line.set |= PAD_SCRIPT_SETNUNCHUK;
        return pad_onoff(reader, "nunchuk", value.nunchuk);
    }
    if (pad_same(item, "stick")) {
        line.set |= PAD_SCRIPT_SETSTICK;
        return reader.numbers("the stick", 2, 1.0f, value.stick);
    }
    if (pad_same(item, "naccel")) {
        line.set |= PAD_SCRIPT_SETNUNCHUKACCEL;
        return reader.numbers("nunchuk acceleration", 3, PAD_SCRIPT_MAXACCEL, value.nunchukaccel);
    }
    return reader.fail("'" + std::string(item) + "' is not an item of a remote");
}

// The text of a quoted word, unescaped: characters 32 to 126, \" and \\ for a quote and a
// backslash.
bool pad_quoted(std::string_view word, std::vector<uint8_t>& keys)
{
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        char c = word[i];
        if (c == '\\') {
            c = word[++i];
            if (i + 1 >= word.size() || (c != '"' && c != '\\')) return false;
        }
        if (c < 32 || c > 126) return false;
        keys.push_back(static_cast<uint8_t>(c));
    }
    return true;
}

bool pad_mousebuttons(padtreader& reader, uint8_t& buttons)
{
    static constexpr struct {
        const char* name;
        uint8_t bit;
    } names[] = {{"left", PAD_SCRIPT_LEFT}, {"middle", PAD_SCRIPT_MIDDLE}, {"right", PAD_SCRIPT_RIGHT}};
    buttons = 0;
    if (pad_same(reader.peek(), "none")) {
        reader.take();
        return true;
    }
    for (bool found = true; found;) {
        found = false;
        for (const auto& name : names) {
            if (!pad_same(reader.peek(), name.name)) continue;
            buttons |= name.bit;
            reader.take();
            found = true;
        }
    }
    return buttons != 0 || reader.fail("desk buttons takes left, middle, right or none");
}

bool pad_deskitem(padtreader& reader, padtdeskline& line)
{
    std::string_view item = reader.take();
    padtdesk& value = line.value;
    long a = 0;
    long b = 0;
    const bool oneframe = line.first == line.last;
    if (pad_same(item, "pointer")) {
        line.set |= PAD_SCRIPT_SETDESKPOINTER;
        value.pointer = true;
        if (!reader.integer("desk pointer x", 0, PAD_SCRIPT_MAXPIXEL, a) ||
            !reader.integer("desk pointer y", 0, PAD_SCRIPT_MAXPIXEL, b))
            return false;
        value.x = static_cast<int32_t>(a);
        value.y = static_cast<int32_t>(b);
        return true;
    }
    if (pad_same(item, "buttons")) {
        line.set |= PAD_SCRIPT_SETDESKBUTTONS;
        return pad_mousebuttons(reader, value.buttons);
    }
    if (pad_same(item, "wheel")) {
        line.set |= PAD_SCRIPT_SETDESKWHEEL;
        if (!reader.integer("the wheel", -PAD_SCRIPT_MAXWHEEL, PAD_SCRIPT_MAXWHEEL, a)) return false;
        value.wheel = static_cast<int32_t>(a);
        return true;
    }
    if (pad_same(item, "held")) {
        line.set |= PAD_SCRIPT_SETDESKHELD;
        if (pad_same(reader.peek(), "none")) {
            reader.take();
            return true;
        }
        do {
            if (!reader.integer("a held key code", 0, PAD_SCRIPT_LASTKEY, a)) return false;
            value.held.set(static_cast<size_t>(a));
        } while (pad_isdecimal(reader.peek(), false));
        return true;
    }
    if (pad_same(item, "keys")) {
        if (!oneframe) return reader.fail("desk keys take one frame");
        do {
            if (!reader.integer("a key code", 0, PAD_SCRIPT_LASTKEY, a)) return false;
            line.keys.push_back(static_cast<uint8_t>(a));
        } while (pad_isdecimal(reader.peek(), false));
        return true;
    }
    if (pad_same(item, "type")) {
        if (!oneframe) return reader.fail("desk type takes one frame");
        return pad_quoted(reader.take(), line.keys) ||
               reader.fail("desk type takes a text in quotes of characters 32 to 126");
    }
    return reader.fail("'" + std::string(item) + "' is not an item of the desk");
}

bool pad_deskline(padtreader& reader, padtdeskline& line)
{
    if (reader.atend()) return reader.fail("desk is followed by nothing");
    while (!reader.atend())
        if (!pad_deskitem(reader, line)) return false;
    return true;
}

// A remote, console or desk line; `isdesk` tells which of the two records it filled.
bool pad_line(const std::vector<std::string_view>& words, padtscriptline& line, padtdeskline& desk, bool& isdesk,
              std::string& reason)
{
    padtreader reader(words);
    line = padtscriptline{};
    line.value = PAD_SCRIPT_IDLE;
    isdesk = false;
    bool ok = pad_frames(reader, line);
    if (ok && reader.atend()) ok = reader.fail("the frames are followed by nothing");
    if (ok && pad_same(reader.peek(), "desk")) {
        reader.take();
        isdesk = true;
        desk = padtdeskline{line.first, line.last, 0, {}, {}};
        ok = pad_deskline(reader, desk);
    } else if (ok && (pad_same(reader.peek(), "reset") || pad_same(reader.peek(), "power"))) {
        line.remote = -1;
        ok = pad_presses(reader, line);
    } else if (ok) {
        long remote = 0;
        ok = reader.integer("a remote", 0, PAD_SCRIPT_NBREMOTE - 1, remote);
        line.remote = static_cast<int>(remote);
        if (ok && reader.atend()) ok = reader.fail("the remote is followed by nothing");
        while (ok && !reader.atend()) ok = pad_item(reader, line);
    }
    reason = reader.reason();
    return ok;
}

void pad_apply(const padtscriptline& line, padtremotespan& span)
{
    padtremote& state = span.state;
    const padtremote& v = line.value;
    if (line.set & PAD_SCRIPT_SETCONNECTED) state.connected = v.connected;
    if (line.set & PAD_SCRIPT_SETERROR) state.error = v.error;
    if (line.set & PAD_SCRIPT_SETBUTTONS) state.buttons = v.buttons;
    if (line.set & PAD_SCRIPT_SETPOINTER) state.pointer = v.pointer;
    if (line.set & PAD_SCRIPT_SETPOINTERPOSITION) {
        state.pointerx = v.pointerx;
        state.pointery = v.pointery;
    }
    // Of a swing and a fixed acceleration, the later in the script's order holds.
    if (line.set & PAD_SCRIPT_SETACCEL) {
        std::memcpy(state.accel, v.accel, sizeof state.accel);
        span.swinging = false;
    }
    if (line.set & PAD_SCRIPT_SETSWING) {
        span.swinging = true;
        span.swing = line.swing;
        span.swingfirst = line.first;
    }
    if (line.set & PAD_SCRIPT_SETNUNCHUK) state.nunchuk = v.nunchuk;
    if (line.set & PAD_SCRIPT_SETSTICK) std::memcpy(state.stick, v.stick, sizeof state.stick);
    if (line.set & PAD_SCRIPT_SETNUNCHUKACCEL)
        std::memcpy(state.nunchukaccel, v.nunchukaccel, sizeof state.nunchukaccel);
}

// One remote's states frame by frame: between two frames where a line of that remote begins or
// ends, the same lines apply, in the order of the script.
std::vector<padtremotespan> pad_spans(const std::vector<padtscriptline>& lines, int remote)
{
    std::vector<size_t> mine;
    std::vector<uint64_t> bounds;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].remote != remote) continue;
        mine.push_back(i);
        bounds.push_back(lines[i].first);
        bounds.push_back(uint64_t{lines[i].last} + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<size_t> bybegin = mine, byend = mine;
    std::sort(bybegin.begin(), bybegin.end(), [&](size_t a, size_t b) { return lines[a].first < lines[b].first; });
    std::sort(byend.begin(), byend.end(), [&](size_t a, size_t b) { return lines[a].last < lines[b].last; });
    std::set<size_t> active; // by index, the script's order
    std::vector<padtremotespan> spans;
    size_t begun = 0, ended = 0;
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
        for (; begun < bybegin.size() && lines[bybegin[begun]].first == bounds[b]; ++begun) active.insert(bybegin[begun]);
        for (; ended < byend.size() && uint64_t{lines[byend[ended]].last} + 1 == bounds[b]; ++ended) active.erase(byend[ended]);
        if (active.empty()) continue;
        padtremotespan span{static_cast<uint32_t>(bounds[b]), static_cast<uint32_t>(bounds[b + 1] - 1), PAD_SCRIPT_IDLE,
                            false, 0.0f, 0};
        for (size_t i : active) pad_apply(lines[i], span);
        spans.push_back(span);
    }
    return spans;
}

void pad_index(padtscript& script)
{
    for (int remote = 0; remote < PAD_SCRIPT_NBREMOTE; ++remote) script.spans[remote] = pad_spans(script.lines, remote);
    for (const padtscriptline& line : script.lines) {
        if (line.remote < 0) script.console.push_back(line);
        script.lastbegin = std::max<int64_t>(script.lastbegin, line.first);
    }
    for (const padtdeskline& line : script.desk) script.lastbegin = std::max<int64_t>(script.lastbegin, line.first);
}

} // namespace

bool padscript_parse(std::string_view text, padtscript& script, std::string& error)
{
    padtscript parsed;
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string_view> words = pad_words(line);
        if (words.empty()) continue;
        padtscriptline parsedline;
        padtdeskline deskline;
        bool isdesk = false;
        std::string reason;
        if (!pad_line(words, parsedline, deskline, isdesk, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        if (isdesk) parsed.desk.push_back(std::move(deskline));
        else parsed.lines.push_back(parsedline);
    }
    pad_index(parsed);
    script = std::move(parsed);
    return true;
}

padtremote padscript_remote(const padtscript& script, uint32_t frame, int remote)
{
    if (remote < 0 || remote >= PAD_SCRIPT_NBREMOTE) return PAD_SCRIPT_IDLE;
    const std::vector<padtremotespan>& spans = script.spans[remote];
    auto after = std::upper_bound(spans.begin(), spans.end(), frame,
                                  [](uint32_t f, const padtremotespan& span) { return f < span.first; });
    if (after == spans.begin() || frame > std::prev(after)->last) return PAD_SCRIPT_IDLE;
    const padtremotespan& span = *std::prev(after);
    padtremote state = span.state;
    if (span.swinging) {
        const bool moving = (frame - span.swingfirst) % 2 == 0;
        state.accel[0] = state.accel[2] = 0.0f;
        state.accel[1] = moving ? span.swing : 0.0f;
    }
    return state;
}

uint32_t padscript_presses(const padtscript& script, int64_t after, uint32_t upto)
{
    uint32_t presses = 0;
    for (const padtscriptline& line : script.console) {
        const int64_t from = std::max<int64_t>(line.first, after + 1);
        if (from <= std::min<int64_t>(line.last, upto)) presses |= line.presses;
    }
    return presses;
}

padtdesk padscript_desk(const padtscript& script, uint32_t frame)
{
    padtdesk state{};
    for (const padtdeskline& line : script.desk) {
        if (frame < line.first || frame > line.last) continue;
        if (line.set & PAD_SCRIPT_SETDESKPOINTER) {
            state.pointer = true;
            state.x = line.value.x;
            state.y = line.value.y;
        }
        if (line.set & PAD_SCRIPT_SETDESKBUTTONS) state.buttons = line.value.buttons;
        if (line.set & PAD_SCRIPT_SETDESKWHEEL) state.wheel = line.value.wheel;
        if (line.set & PAD_SCRIPT_SETDESKHELD) state.held = line.value.held;
    }
    return state;
}

void padscript_keys(const padtscript& script, int64_t after, uint32_t upto, std::vector<uint8_t>& keys)
{
    std::vector<const padtdeskline*> due;
    for (const padtdeskline& line : script.desk)
        if (!line.keys.empty() && line.first > after && line.first <= upto) due.push_back(&line);
    std::stable_sort(due.begin(), due.end(), [](const padtdeskline* a, const padtdeskline* b) { return a->first < b->first; });
    for (const padtdeskline* line : due) keys.insert(keys.end(), line->keys.begin(), line->keys.end());
}

bool padscript_hasafter(const padtscript& script, uint32_t frame) { return script.lastbegin > int64_t{frame}; }
