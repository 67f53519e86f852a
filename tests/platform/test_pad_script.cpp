/*
 * Parses input scripts from text and asks the result what holds at chosen frames. A parsed script
 * keeps remote lines and desk lines apart. State such as buttons, acceleration or the pointer is
 * looked up for a single frame, by laying the lines that cover it over an idle state in script
 * order. Events such as console presses and typed keys are instead collected over a span of
 * frames, so a caller that skips frames loses none. Parsing is all or nothing: an error names its
 * line and leaves the script passed in as it was.
 */
#include "platform/pad_script.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pad.h"

namespace {

// Gives back the parsed script for tests whose text must be valid. It uses EXPECT because the
// ASSERT macros can only stand in a function that returns void, so after a failure the test still
// goes on.
padtscript pad_parsed(const std::string& text)
{
    padtscript script;
    std::string error;
    EXPECT_TRUE(padscript_parse(text, script, error)) << error;
    return script;
}

TEST(PadScriptTest, LinesLayerOnTheIdleStateInTheirOrder)
{
    // The text also mixes what the parser must put up with: comments, a blank line, a carriage
    // return before the newline, tabs between words, and item or button names in either case.
    const padtscript script = pad_parsed(
        "# a comment line, then a blank one\n"
        "\n"
        "0- 0 nunchuk on stick 0.5 -1 naccel 0 -1 0.25   # the whole run\n"
        "10-20 0 buttons A b UP\r\n"
        "15 0 BUTTONS none pointer -1 1 accel 1.5 -2 8\n"
        "16-17 0 pointer off\n"
        "30-39 1 disconnect\n"
        "35 1 connect error -4\n"
        "\t40\t2\terror\t-128\n");
    // Lines for remote 0 already run in frame 5, but remote 1 has none yet, so it stays connected
    // and idle.
    const padtremote idle = padscript_remote(script, 5, 1);
    EXPECT_TRUE(idle.connected);
    EXPECT_EQ(idle.buttons, 0);
    EXPECT_FALSE(idle.pointer);
    EXPECT_FALSE(idle.nunchuk);
    EXPECT_EQ(idle.accel[1], 0.0f);

    // Two lines cover frame 12: the open one gives the nunchuk and its stick, the one for 10-20
    // the buttons. A line changes just the items it names.
    const padtremote held = padscript_remote(script, 12, 0);
    EXPECT_EQ(held.buttons, KPAD_BUTTON_A | KPAD_BUTTON_B | KPAD_BUTTON_UP);
    EXPECT_TRUE(held.nunchuk);
    EXPECT_EQ(held.stick[0], 0.5f);
    EXPECT_EQ(held.stick[1], -1.0f);
    EXPECT_EQ(held.nunchukaccel[2], 0.25f);

    // Frame 15 adds a third line, whose "none" clears the buttons that the line for 10-20 holds.
    const padtremote layered = padscript_remote(script, 15, 0);
    EXPECT_EQ(layered.buttons, 0);
    EXPECT_TRUE(layered.pointer);
    EXPECT_EQ(layered.pointerx, -1.0f);
    EXPECT_EQ(layered.pointery, 1.0f);
    EXPECT_EQ(layered.accel[0], 1.5f);
    EXPECT_EQ(layered.accel[2], 8.0f);
    EXPECT_FALSE(padscript_remote(script, 16, 0).pointer);
    // The last frame of a range belongs to it: 20 still holds the buttons, 21 does not.
    EXPECT_EQ(padscript_remote(script, 21, 0).buttons, 0);
    EXPECT_TRUE(padscript_remote(script, 9999999, 0).nunchuk);

    EXPECT_FALSE(padscript_remote(script, 30, 1).connected);
    // The connect line covers frame 35 alone, so the disconnect for 30-39 shows through again in
    // frame 36.
    const padtremote back = padscript_remote(script, 35, 1);
    EXPECT_TRUE(back.connected);
    EXPECT_EQ(back.error, -4);
    EXPECT_FALSE(padscript_remote(script, 36, 1).connected);
    EXPECT_EQ(padscript_remote(script, 40, 2).error, -128);
    EXPECT_EQ(padscript_remote(script, 40, 3).error, 0);
}

// The script's order decides, not the frames' order: a later line that begins earlier still lies
// over an earlier one where both speak, and each frame sees only its own lines.
TEST(PadScriptTest, LinesOutOfFrameOrderLayerInTheScriptsOrder)
{
    // In frame 22 both button lines apply and B wins, being later in the script although it begins
    // earlier. From frame 26 just the A line is left, until it ends after 30.
    const padtscript script = pad_parsed("20-30 0 buttons A\n10-25 0 buttons B\n24 0 pointer 0 0\n5-8 0 buttons HOME\n");
    const struct {
        uint32_t frame;
        uint16_t buttons;
        bool pointer;
    } cases[] = {{4, 0, false},  {5, KPAD_BUTTON_HOME, false}, {9, 0, false},  {10, KPAD_BUTTON_B, false},
                 {22, KPAD_BUTTON_B, false}, {24, KPAD_BUTTON_B, true}, {25, KPAD_BUTTON_B, false},
                 {26, KPAD_BUTTON_A, false}, {30, KPAD_BUTTON_A, false}, {31, 0, false}};
    for (const auto& c : cases) {
        const padtremote state = padscript_remote(script, c.frame, 0);
        EXPECT_EQ(state.buttons, c.buttons) << "frame " << c.frame;
        EXPECT_EQ(state.pointer, c.pointer) << "frame " << c.frame;
    }
    // The question is whether a line begins after the frame. The latest start is 24, so nothing
    // follows it, even though the A line runs on to frame 30.
    EXPECT_TRUE(padscript_hasafter(script, 23));
    EXPECT_FALSE(padscript_hasafter(script, 24));
}

// A swing moves and rests in turn from its line's first frame, whatever other lines begin inside
// it; an acceleration later in the script lies over it, one earlier lies under it.
TEST(PadScriptTest, SwingAlternatesItsAccelerationWithRest)
{
    // An even distance from the swing's own first frame moves and an odd one rests: 12 - 10 = 2
    // gives 1.5, 13 - 10 = 3 gives 0. The button line beginning at 12 must not restart that count.
    const padtscript script = pad_parsed("10-15 0 swing 1.5\n"
                                         "12-13 0 buttons A\n"
                                         "14 0 accel 0 0 2\n"
                                         "20-21 0 accel 1 1 1\n"
                                         "20- 0 swing -2\n");
    // In frame 14 the swing would give y = 1.5, but the later accel line sets all three axes and
    // leaves y at 0. In frames 20 and 21 the swing is the later line, so it clears the 1 1 1 below
    // it, in its resting frame too. Frame 9999998 lies an even 9999978 frames after 20 and so
    // moves.
    const struct {
        uint32_t frame;
        float y;
        float z;
    } cases[] = {{9, 0.0f, 0.0f},  {10, 1.5f, 0.0f}, {11, 0.0f, 0.0f}, {12, 1.5f, 0.0f}, {13, 0.0f, 0.0f},
                 {14, 0.0f, 2.0f}, {15, 0.0f, 0.0f}, {16, 0.0f, 0.0f}, {20, -2.0f, 0.0f}, {21, 0.0f, 0.0f},
                 {9999998, -2.0f, 0.0f}};
    for (const auto& c : cases) {
        const padtremote state = padscript_remote(script, c.frame, 0);
        EXPECT_EQ(state.accel[0], 0.0f) << "frame " << c.frame;
        EXPECT_EQ(state.accel[1], c.y) << "frame " << c.frame;
        EXPECT_EQ(state.accel[2], c.z) << "frame " << c.frame;
    }
    EXPECT_EQ(padscript_remote(script, 13, 0).buttons, KPAD_BUTTON_A);
    EXPECT_EQ(padscript_remote(script, 15, 0).accel[1], 0.0f);
}

TEST(PadScriptTest, ConsoleButtonsCountOncePerSpan)
{
    const padtscript script = pad_parsed("5 reset\n8-9 power reset\n20- power\n");
    // A span leaves out its first number and includes its second. Starting from -1 therefore takes
    // in frame 0, and spans asked for end to end count no frame twice.
    EXPECT_EQ(padscript_presses(script, -1, 4), 0u);
    EXPECT_EQ(padscript_presses(script, -1, 5), PAD_SCRIPT_RESET);
    EXPECT_EQ(padscript_presses(script, 5, 7), 0u);
    // Frames 8 and 9 both press both buttons, yet the answer is a set of bits, so each button
    // appears once for the span.
    EXPECT_EQ(padscript_presses(script, 7, 9), PAD_SCRIPT_RESET | PAD_SCRIPT_POWER);
    EXPECT_EQ(padscript_presses(script, 9, 19), 0u);
    // The open range from 20 still presses power here, far beyond its first frame.
    EXPECT_EQ(padscript_presses(script, 1000, 1001), PAD_SCRIPT_POWER);
}

// A malformed line refuses the whole script with its number; nothing is guessed.
TEST(PadScriptTest, MalformedLinesAreRefusedWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // An error's full text is given once and its beginning afterwards. Several entries sit just
    // past a limit, such as frame 10000001 or error code 128. Others are number forms that common
    // library parsers accept but a script may not use: .5, 5., 1e0 and nan. The twenty-digit error
    // code is too large for 64 bits and must be refused, not wrapped into range.
    const Case cases[] = {
        {"0 0 buttons A\nx 0 buttons A", "line 2: frames must be n, n-m or n- with 0 <= n <= m <= 10000000"},
        {"5-4 0 connect", "line 1: frames must be"},
        {"-5 0 connect", "line 1: frames must be"},
        {"10000001 0 connect", "line 1: frames must be"},
        {"1+ 0 connect", "line 1: frames must be"},
        {"1", "line 1: the frames are followed by nothing"},
        {"1 4 connect", "line 1: a remote must be a number from 0 to 3"},
        {"1 0", "line 1: the remote is followed by nothing"},
        {"1 0 jump", "line 1: 'jump' is not an item of a remote"},
        {"1 0 buttons", "line 1: buttons takes button names or none"},
        {"1 0 buttons X", "line 1: buttons takes button names or none"},
        {"1 0 pointer 0.5", "line 1: pointer y must be a number from -1 to 1"},
        {"1 0 pointer 1.01 0", "line 1: pointer x must be a number from -1 to 1"},
        {"1 0 pointer .5 0", "line 1: pointer x must be"},
        {"1 0 pointer 5. 0", "line 1: pointer x must be"},
        {"1 0 pointer 1e0 0", "line 1: pointer x must be"},
        {"1 0 pointer nan 0", "line 1: pointer x must be"},
        {"1 0 accel 0 0 9", "line 1: acceleration must be a number from -8 to 8"},
        {"1 0 accel 0 0", "line 1: acceleration must be"},
        {"1 0 stick -1.5 0", "line 1: the stick must be a number from -1 to 1"},
        {"1 0 naccel 1 2 -8.5", "line 1: nunchuk acceleration must be"},
        {"1-9 0 swing 9", "line 1: a swing must be a number from -8 to 8"},
        {"1-9 0 swing", "line 1: a swing must be"},
        {"1 0 error 128", "line 1: an error code must be a number from -128 to 127"},
        {"1 0 error 99999999999999999999", "line 1: an error code must be"},
        {"1 0 nunchuk maybe", "line 1: nunchuk takes on or off"},
        {"1 reset 0", "line 1: '0' is not a console button"},
    };
    for (const Case& c : cases) {
        // Starts with one line already loaded, so that a parse which emptied or extended the
        // script before failing would change the count checked below.
        padtscript script = pad_parsed("1 0 connect");
        std::string error;
        EXPECT_FALSE(padscript_parse(c.text, script, error)) << c.text;
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for a prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_EQ(script.lines.size(), 1u) << "a refused script leaves the previous one";
    }
}

// Held keys last over their frames; a later line of a frame replaces them, "none" lets all go.
TEST(PadScriptTest, DeskHeldKeysLastOverTheirFramesAndLaterLinesReplaceThem)
{
    // Frame 7 holds 13 alone, not 13 besides the earlier three: a held list replaces the whole
    // set. Frame 9 has no line of its own, so the keys of 5-9 are down again.
    const padtscript script = pad_parsed("5-9 desk held 0 27 139\n7 desk held 13\n8 desk held none\n");
    const struct {
        uint32_t frame;
        std::vector<size_t> held;
    } cases[] = {{4, {}}, {5, {0, 27, 139}}, {6, {0, 27, 139}}, {7, {13}}, {8, {}}, {9, {0, 27, 139}}, {10, {}}};
    for (const auto& c : cases) {
        std::vector<size_t> held;
        const padtdesk desk = padscript_desk(script, c.frame);
        // Walks the codes upwards, so the expected lists must be in rising order to compare equal.
        for (size_t code = 0; code < desk.held.size(); ++code)
            if (desk.held[code]) held.push_back(code);
        EXPECT_EQ(held, c.held) << c.frame;
    }
}

TEST(PadScriptTest, DeskLinesPlaceThePointerAndQueueKeysInTheirFrame)
{
    // The # inside the quoted text belongs to the text, while the one after the wheel item starts
    // a comment. Within quotes, a backslash comes before a quote or another backslash.
    const padtscript script = pad_parsed(
        "10-19 desk pointer 320 240 buttons left right\n"
        "12 desk buttons none wheel -3 # released\n"
        "20 desk keys 2 13 type \"a \\\"#\\\\\" keys 139\n"
        "15 0 buttons A\n"
        "20 desk type \"\"\n"
        "18 DESK TYPE \"x\"\n");
    // Only the line for remote 0 counts here; the five desk lines are kept in their own list.
    EXPECT_EQ(script.lines.size(), 1u);
    ASSERT_EQ(script.desk.size(), 5u);
    EXPECT_FALSE(padscript_desk(script, 9).pointer);
    const padtdesk held = padscript_desk(script, 10);
    EXPECT_TRUE(held.pointer);
    EXPECT_EQ(held.x, 320);
    EXPECT_EQ(held.y, 240);
    EXPECT_EQ(held.buttons, PAD_SCRIPT_LEFT | PAD_SCRIPT_RIGHT);
    EXPECT_EQ(held.wheel, 0);
    // Frame 12 lets the buttons go and turns the wheel, but names no pointer, so the position from
    // the line for 10-19 remains.
    const padtdesk released = padscript_desk(script, 12);
    EXPECT_EQ(released.buttons, 0);
    EXPECT_EQ(released.wheel, -3);
    EXPECT_TRUE(released.pointer);

    std::vector<uint8_t> keys;
    // Keys are appended for the frames after the first number up to and including the second, here
    // 0 to 17, where no line types anything.
    padscript_keys(script, -1, 17, keys);
    EXPECT_TRUE(keys.empty());
    // Frame 18 gives x; frame 20 gives codes 2 and 13, the text, then 139, which is 0x8b, in the
    // order of the items on the line. The expected literal is split after \x0d because the a that
    // follows is a hex digit and would be read as part of the escape.
    padscript_keys(script, 17, 20, keys);
    // Frame 18 before frame 20, whatever the order of the lines.
    EXPECT_EQ(std::string(keys.begin(), keys.end()), std::string("x\x02\x0d" "a \"#\\\x8b"));
    // Desk lines count here as remote lines do: the last ones begin in frame 20.
    EXPECT_TRUE(padscript_hasafter(script, 19));
    EXPECT_FALSE(padscript_hasafter(script, 20));
}

TEST(PadScriptTest, MalformedDeskLinesAreRefused)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Typed keys are events of a single frame, so ranges and open ranges are refused for them,
    // while held keys may span frames. Quoted text takes no tab, no byte such as 0xe9 and no \n
    // escape. An escaped quote does not close the text, which leaves that entry unterminated. Once
    // the text is closed, whatever directly follows is read as the next item, hence the complaint
    // about 'b'.
    const Case cases[] = {
        {"1 desk", "line 1: desk is followed by nothing"},
        {"1 desk jump", "line 1: 'jump' is not an item of the desk"},
        {"1 desk pointer -1 0", "line 1: desk pointer x must be a number from 0 to 8191"},
        {"1 desk pointer 0 8192", "line 1: desk pointer y must be a number from 0 to 8191"},
        {"1 desk pointer 0.5 0", "line 1: desk pointer x must be"},
        {"1 desk buttons", "line 1: desk buttons takes left, middle, right or none"},
        {"1 desk buttons A", "line 1: desk buttons takes left, middle, right or none"},
        {"1 desk wheel 1025", "line 1: the wheel must be a number from -1024 to 1024"},
        {"1 desk keys", "line 1: a key code must be a number from 0 to 139"},
        {"1 desk held", "line 1: a held key code must be a number from 0 to 139"},
        {"1 desk held 140", "line 1: a held key code must be"},
        {"1 desk keys 140", "line 1: a key code must be"},
        {"1 desk keys -1", "line 1: a key code must be"},
        {"1-2 desk keys 13", "line 1: desk keys take one frame"},
        {"1- desk type \"a\"", "line 1: desk type takes one frame"},
        {"1 desk type abc", "line 1: desk type takes a text in quotes"},
        {"1 desk type \"abc", "line 1: desk type takes a text in quotes"},
        {"1 desk type \"a\\\"", "line 1: desk type takes a text in quotes"},
        {"1 desk type \"a\\n\"", "line 1: desk type takes a text in quotes"},
        {"1 desk type \"a\tb\"", "line 1: desk type takes a text in quotes"},
        {"1 desk type \"\xe9\"", "line 1: desk type takes a text in quotes"},
        {"1 desk type \"a\"b", "line 1: 'b' is not an item of the desk"},
    };
    for (const Case& c : cases) {
        // The line loaded beforehand is a desk line, since that is the list the refused text would
        // have added to.
        padtscript script = pad_parsed("1 desk keys 13");
        std::string error;
        EXPECT_FALSE(padscript_parse(c.text, script, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_EQ(script.desk.size(), 1u) << "a refused script leaves the previous one";
    }
}

} // namespace
