// The sound editor's information line, waveform and commands on small sounds, with the dialogs
// answered by hooks.
#include <algorithm>
#include <cstdlib>

#include "engine/assettools/kq_sound_editor_internal.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "platform/pad.h"
#include "tests/engine/assettools/kq_sound_editor_fixture.h"

namespace {

using Samples = std::vector<int16_t>;

// Runs editor commands directly on an editor state, without opening the editor's window. The
// state's sound belongs to the test, and commands may replace it, so read editor.sound again after
// each run.
class KqSoundEditor : public KqSoundEditorTest {
protected:
    kq_tsoundeditor editor{};

    void SetUp() override
    {
        KqSoundEditorTest::SetUp();
        // Frees whatever sound the test leaves in the editor. A test that frees the sound itself
        // must set the pointer to null, or it would be freed twice.
        use([] {}, [this] { kq_sound_free(editor.sound); });
        editor.volume = KQ_SOUNDEDITOR_STARTVOLUME;
        editor.pitch = KQ_SOUNDEDITOR_STARTPITCH;
    }

    // The editor answers true for an entry it knows. The assertion ends this helper but not the
    // calling test.
    void run(const char* title, const char* entry) { ASSERT_TRUE(kq_sound_editorrun(&editor, title, entry)) << entry; }
};

TEST_F(KqSoundEditor, TheInformationLineNamesRateChannelsFramesAndBytes)
{
    char text[KQ_STR_BUFFERSIZE];
    kq_tsound* plain = kq_sound_editordefault();
    kq_sound_editorinfo(text, plain);
    EXPECT_STREQ(text, "Sound: 11050 Hz mono 500 samples 1000 bytes ");
    kq_sound_free(plain);
    // Six values in stereo are three frames: the line counts frames as samples, and bytes as 3
    // frames * 2 channels * 2 bytes = 12.
    kq_tsound* stereo = sound({1, 2, 3, 4, 5, 6}, 1);
    kq_sound_editorinfo(text, stereo);
    EXPECT_STREQ(text, "test: 8000 Hz stereo 3 samples 12 bytes ");
    kq_sound_free(stereo);
}

// Rows of the graph holding green bar pixels in a column, and whether the centre row is black.
struct Column {
    // -1 stands for no green pixel. Top and bottom are the outermost green rows, so a black centre
    // line between them goes unnoticed.
    int top = -1, bottom = -1;
};

// Looks at rows from up to but not including to, and counts only the exact bar colour.
Column greenin(kq_tbitmap* picture, int column, int from, int to)
{
    Column c;
    for (int y = from; y < to; ++y) {
        int32_t a = 0, r = 0, g = 0, b = 0;
        kq_bitmap_getpixel(picture, column, y, &a, &r, &g, &b);
        if (r == 0 && g == 128 && b == 0) {
            if (c.top < 0) c.top = y;
            c.bottom = y;
        }
    }
    return c;
}

TEST_F(KqSoundEditor, WaveformsDrawMonoOnRow66AndStereoOnRows34And98)
{
    // The shift scales a 16-bit value to rows: 6400 >> 9 is 12 for mono, 10240 >> 10 is 10 and
    // -20480 >> 10 is -20 for stereo.
    struct Case {
        Samples values;
        int stereo;
        int centre[2];
        int shift;
    };
    // Frame 0 is silent; frame 1's values open column 1 of 511 * i / frames (frames = 2 puts
    // frame 1 in column 255).
    const Case cases[] = {
        {{0, 6400}, 0, {66, 66}, 9},
        {{0, 0, 10240, -20480}, 1, {34, 98}, 10},
    };
    for (const Case& c : cases) {
        kq_tbitmap* picture = kq_bitmap_create("graph", 520, 140, 32);
        kq_bitmap_drawbox(picture, 0, 0, 520, 140, 255, 255, 255, 255, 0, 255, 255, 255, 255);
        kq_tsound* s = sound(c.values, c.stereo);
        kq_sound_editorwaveform(picture, 0, 0, s);
        for (int channel = 0; channel <= c.stereo; ++channel) {
            // Picks frame 1's value: index 1 in mono, index 2 or 3 for the two stereo channels.
            const int value = c.values[static_cast<size_t>(2 + channel - (c.stereo ? 0 : 1))] >> c.shift;
            const int centre = c.centre[channel];
            // The graph's columns start 2 pixels into the picture.
            const Column bar = greenin(picture, 2 + 255, std::max(0, centre - 32), centre + 32);
            // The bar spans rows centre + low to centre + high - 1; the centre line drawn after it
            // covers its row.
            const int low = std::min(value, 0), high = std::max(value, 0);
            // For mono 12 the bar covers rows 66 to 77, and the centre line takes row 66, leaving
            // 67 to 77. For stereo -20 around row 98 it covers 78 to 97, clear of the line.
            EXPECT_EQ(bar.top, centre + (low == 0 ? 1 : low)) << "channel " << channel;
            EXPECT_EQ(bar.bottom, centre + (high == 0 ? -1 : high - 1)) << "channel " << channel;
            // The colours start at 1, so a read that stores nothing cannot pass for black. No
            // frame falls in column 100, so the line must also run between bars.
            int32_t a = 0, r = 1, g = 1, b = 1;
            kq_bitmap_getpixel(picture, 2 + 100, centre, &a, &r, &g, &b);
            EXPECT_EQ(r + g + b, 0) << "black centre line";
        }
        kq_sound_free(s);
        kq_bitmap_free(picture);
    }
}

// Noise of more and fewer frames than the 511 columns: each column where a frame falls shows a bar
// spanning the values met since the previous bar, up to that first frame; other columns none.
TEST_F(KqSoundEditor, WaveformBarsSpanTheValuesSinceThePreviousBar)
{
    struct Case {
        int frames, stereo;
    };
    // The counts cover about ten frames a column, about two, and fewer frames than columns, which
    // leaves gaps.
    const Case cases[] = {{5000, 0}, {5003, 1}, {1021, 0}, {300, 1}};
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        // Shifting by stereo doubles the count, as a stereo frame holds two values.
        Samples values(static_cast<size_t>(c.frames) << c.stereo);
        for (int16_t& value : values) {
            seed = seed * 1103515245u + 12345u;
            value = static_cast<int16_t>(seed >> 16);
        }
        kq_tbitmap* picture = kq_bitmap_create("graph", 520, 140, 32);
        kq_bitmap_drawbox(picture, 0, 0, 520, 140, 255, 255, 255, 255, 0, 255, 255, 255, 255);
        kq_tsound* s = sound(values, c.stereo);
        kq_sound_editorwaveform(picture, 0, 0, s);
        // Reach is the height of the largest value: 32768 >> 9 = 64 rows in mono, 32 in stereo.
        // The stereo channels thus scan rows 2 to 65 and 66 to 129 and do not see each other's
        // bars.
        const int channels = 1 + c.stereo, shift = c.stereo ? 10 : 9, reach = 1 << (15 - shift);
        for (int channel = 0; channel < channels; ++channel) {
            const int centre = c.stereo ? (channel ? 98 : 34) : 66;
            std::vector<Column> expected(511);
            // Both bounds start from 0, so a bar includes the centre even if its values share one
            // sign. Previous starts at -1 so that frame 0 opens column 0.
            int low = 0, high = 0, previous = -1;
            for (int i = 0; i < c.frames; ++i) {
                const int value = values[static_cast<size_t>(i * channels + channel)] >> shift;
                low = std::min(low, value);
                high = std::max(high, value);
                // With 5000 frames, frame 9 still gives column 0 and frame 10 gives 5110 / 5000 =
                // 1. Column 0 therefore shows frame 0 alone, and column 1 the values of frames 1
                // to 10.
                const int column = 511 * i / c.frames;
                if (column == previous) continue;
                previous = column;
                // The bar's rows centre + low to centre + high - 1, but for the centre line's.
                for (int y = centre + low; y < centre + high; ++y) {
                    // A bar of just the centre row, as with low 0 and high 1, vanishes under the
                    // line, so that column stays at -1.
                    if (y == centre) continue;
                    if (expected[static_cast<size_t>(column)].top < 0) expected[static_cast<size_t>(column)].top = y;
                    expected[static_cast<size_t>(column)].bottom = y;
                }
                // Reset only once a bar is drawn; frames that follow the last bar are gathered but
                // not shown.
                low = high = 0;
            }
            for (int column = 0; column < 511; ++column) {
                const Column bar = greenin(picture, 2 + column, centre - reach, centre + reach);
                ASSERT_EQ(bar.top, expected[static_cast<size_t>(column)].top) << c.frames << " column " << column;
                ASSERT_EQ(bar.bottom, expected[static_cast<size_t>(column)].bottom) << c.frames << " column " << column;
            }
        }
        kq_sound_free(s);
        kq_bitmap_free(picture);
    }
}

// One command on a small sound: the dialogs' answers and the sound afterwards.
struct CommandCase {
    // The answers are given in the order the command asks for them: for inserting and deleting,
    // the frame offset and then the number of frames.
    const char* entry;
    Samples before;
    int stereo;
    std::vector<int> values;
    std::vector<float> floats;
    Samples after;
};

TEST_F(KqSoundEditor, EditCommandsChangeTheSamplesAsAsked)
{
    // Volume cuts fractions and clamps: 301 * 2.5 = 752.5 gives 752. An insertion may start at the
    // end but not past it, and a stereo frame adds two zeros. A deletion running over the end is
    // refused whole, not shortened. Normalize with 1.0 scales by 32767 / 1000, so -500 becomes
    // -16383; left unanswered, the result fits twice that gain, with 1000 clamped. Remove silence
    // drops 2048 at the end as silent but keeps -3000.
    const CommandCase cases[] = {
        {"Clear", {100, -200, 3}, 0, {}, {}, {0, 0, 0}},
        {"Volume", {20000, -100, 7}, 0, {}, {2.0f}, {32767, -200, 14}},
        {"Volume", {-20000, 301}, 1, {}, {2.5f}, {-32768, 752}},
        {"Insert samp", {1, 2}, 0, {2, 3}, {}, {1, 2, 0, 0, 0}},
        {"Insert samp", {1, 2, 3, 4}, 1, {1, 1}, {}, {1, 2, 0, 0, 3, 4}},
        {"Insert samp", {1, 2}, 0, {0, 2147483647}, {}, {1, 2}},
        {"Insert samp", {1, 2}, 0, {3, 1}, {}, {1, 2}},
        {"Delete samp", {1, 2, 3}, 0, {3, 1}, {}, {1, 2, 3}},
        {"Delete samp", {1, 2, 3}, 0, {0, 2}, {}, {3}},
        {"Delete samp", {1, 2, 3}, 0, {2, 2}, {}, {1, 2, 3}},
        {"Normalize", {1000, -500}, 0, {}, {}, {32767, -32767}},
        {"Normalize", {1000, -500}, 0, {}, {1.0f}, {32767, -16383}},
        {"Remove silence", {0, 100, 5000, -3000, 2048, 0}, 0, {}, {}, {5000, -3000}},
    };
    for (const CommandCase& c : cases) {
        editor.sound = sound(c.before, c.stereo);
        // Assigning replaces the lists, so an answer one case leaves unused cannot reach the next.
        quill_dialogs.values.assign(c.values.begin(), c.values.end());
        soundeditor_floats.assign(c.floats.begin(), c.floats.end());
        run("Edit", c.entry);
        EXPECT_EQ(samples(editor.sound), c.after) << c.entry;
        kq_sound_free(editor.sound);
        // The fixture frees editor.sound at the end, so the freed pointer must not stay there.
        editor.sound = nullptr;
    }
}

TEST_F(KqSoundEditor, FrequencyStoresAtLeastOneAndConvertResamples)
{
    // Frequency changes the rate alone and raises 0 to 1, while Convert makes new samples: 4
    // frames at 8000 Hz become 8 at 16000 Hz.
    editor.sound = sound({1, 2, 3, 4});
    quill_dialogs.values = {0};
    run("Edit", "Frequency");
    EXPECT_EQ(editor.sound->frequency, 1);
    EXPECT_EQ(samples(editor.sound), (Samples{1, 2, 3, 4})) << "no resampling";
    // Puts the rate back, so Convert starts from 8000 and the ratio is exactly 2.
    editor.sound->frequency = 8000;
    quill_dialogs.values = {16000, 1};
    run("Edit", "Convert");
    EXPECT_EQ(editor.sound->frequency, 16000);
    EXPECT_EQ(editor.sound->stereo, 1);
    EXPECT_EQ(kq_sound_getnbsample(editor.sound), 8);
    // Each entry is the question with the value it offered, which shows that the dialogs start
    // from the sound's current settings.
    EXPECT_EQ(quill_dialogs.modifies, (std::vector<std::string>{"Set frequency 8000", "Frequency 8000", "Stereo 0"}));
}

TEST_F(KqSoundEditor, TonesAddAWaveOfTheAskedVolume)
{
    for (const char* entry : {"Gen sinus", "Gen square"}) {
        // 800 frames at 8000 Hz last a tenth of a second, which holds 44 periods of 440 Hz.
        editor.sound = kq_sound_create("tone", 8000, 0, 800);
        quill_dialogs.values = {440, 12000};
        run("Edit", entry);
        const Samples s = samples(editor.sound);
        const auto [low, high] = std::minmax_element(s.begin(), s.end());
        EXPECT_GE(*high, 11000) << entry;
        EXPECT_LE(*high, 12000) << entry;
        EXPECT_LE(*low, -11000) << entry;
        // Counts rises from below zero to zero or above, one for each period; the tolerance of 2
        // allows for the ends.
        int crossings = 0;
        for (size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
        EXPECT_NEAR(crossings, 44, 2) << entry << ": 440 Hz over a tenth of a second";
        kq_sound_free(editor.sound);
        editor.sound = nullptr;
    }
}

TEST_F(KqSoundEditor, SmoothingSpreadsAnImpulse)
{
    for (const char* entry : {"Smooth", "Smooth more"}) {
        // A single peak between zeros: smoothing must lower it and raise the neighbours on both
        // sides.
        editor.sound = sound({0, 0, 0, 0, 16000, 0, 0, 0, 0});
        run("Edit", entry);
        const Samples s = samples(editor.sound);
        EXPECT_LT(s[4], 16000) << entry;
        EXPECT_GT(s[3], 0) << entry;
        EXPECT_GT(s[5], 0) << entry;
        kq_sound_free(editor.sound);
        editor.sound = nullptr;
    }
}

// A mono sound of an odd frame count inserted into a stereo one is completed to whole frames, so
// the frames after it keep their channels.
TEST_F(KqSoundEditor, AppendInsertsTheLoadedBytesAtTheOffsetsFrameInWholeFrames)
{
    kq_tsound* loaded = sound({7, 8, 9});
    kq_sound_saveall(loaded, "add.snd");
    kq_sound_free(loaded);
    Samples before;
    // Even entries are positive and odd ones negative, so a swap of left and right after the
    // insertion would show in the signs.
    for (int i = 0; i < 40; ++i) before.push_back(static_cast<int16_t>(i % 2 ? -i : i));
    editor.sound = sound(before, 1);
    quill_dialogs.paths = {"add.snd"};
    quill_dialogs.values = {10};
    run("Edit", "Append sound");
    // Offset 10 counts stereo frames, so 20 values, or 40 bytes, come before the insertion. The
    // three loaded values fill one and a half frames, and a zero completes the second.
    Samples expected(before.begin(), before.begin() + 20);
    expected.insert(expected.end(), {7, 8, 9, 0});
    expected.insert(expected.end(), before.begin() + 20, before.end());
    EXPECT_EQ(samples(editor.sound), expected) << "bytes 40 on hold the loaded samples";
    // The packed size has to follow the new size after the insertion.
    EXPECT_EQ(editor.sound->packedsize, editor.sound->size);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"snd,wav"});

    quill_dialogs.paths = {"missing.snd"};
    run("Edit", "Append sound");
    EXPECT_EQ(samples(editor.sound), expected) << "a file that does not load changes nothing";
}

TEST_F(KqSoundEditor, MixAddsTheLoadedSoundClamped)
{
    kq_tsound* loaded = sound({100, 30000, -5});
    kq_sound_saveall(loaded, "mix.wav");
    kq_sound_free(loaded);
    editor.sound = sound({1, 10000, 5, 6});
    // The second, empty path is the cancelled selector of the second run.
    quill_dialogs.paths = {"mix.wav", ""};
    run("Edit", "Mix sound");
    // 10000 + 30000 is clamped to 32767, 5 - 5 gives 0, and the fourth sample, past the loaded
    // sound's end, stays as it was. The edited sound keeps its length.
    EXPECT_EQ(samples(editor.sound), (Samples{101, 32767, 0, 6}));
    run("Edit", "Mix sound");
    EXPECT_EQ(samples(editor.sound), (Samples{101, 32767, 0, 6})) << "a cancelled selector changes nothing";
}

TEST_F(KqSoundEditor, NewMakesTheDefaultSoundAndEmptiesThePath)
{
    editor.sound = sound({5, 5});
    kq_str_copy(ptr_tglobalsound.editorpath, "old.snd");
    run("File", "New");
    char text[KQ_STR_BUFFERSIZE];
    kq_sound_editorinfo(text, editor.sound);
    EXPECT_STREQ(text, "Sound: 11050 Hz mono 500 samples 1000 bytes ");
    EXPECT_STREQ(ptr_tglobalsound.editorpath, "");
    // An entry the editor does not know answers false, which is what gives the assertion in run
    // its meaning.
    EXPECT_FALSE(kq_sound_editorrun(&editor, "Edit", "Undo"));
}

TEST_F(KqSoundEditor, OutputSettingsAreAskedInTurn)
{
    editor.sound = sound({0});
    quill_dialogs.values = {100, 512, -30};
    run("Edit", "Output");
    EXPECT_EQ(editor.volume, 100);
    EXPECT_EQ(editor.pitch, 512);
    EXPECT_EQ(editor.panning, -30);
    // The offered values are the start volume and pitch set by the fixture and the panning of the
    // zeroed editor. Panning takes negative values.
    EXPECT_EQ(quill_dialogs.modifies, (std::vector<std::string>{"Volume 255", "Pitch 256", "Panning 0"}));
}

TEST_F(KqSoundEditor, LoopPlaysUntilEscapeAndLeavesNoSoundOutput)
{
    editor.sound = kq_sound_create("tone", 11050, 1, 1105); // a tenth of a second
    kq_sound_generatesinus(editor.sound, 440, 12000);
    const uint32_t start = KPADHostGetFrame();
    // The key has to be scripted before the command runs, because Loop does not return until
    // Escape arrives.
    script(std::to_string(start + 30) + " desk keys 27\n");
    run("Edit", "Loop");
    EXPECT_GE(KPADHostGetFrame(), start + 30) << "looped past the sound's length until Escape";
    EXPECT_LT(KPADHostGetFrame(), start + 40);
    // The output made for playing must be gone once the command returns.
    EXPECT_EQ(ptr_tglobalsound.cache, nullptr);

    // Without samples the voice has nothing to mark.
    kq_sound_deletesample(editor.sound, 1105, 0);
    ASSERT_EQ(editor.sound->size, 0);
    // Play on an empty sound has to return by itself, since no further key is scripted.
    run("Edit", "Play");
    EXPECT_LT(KPADHostGetFrame(), start + 50);
}

TEST_F(KqSoundEditor, APlaylistPlaysEachFileAndEndsOnOneThatDoesNotLoad)
{
    kq_tsound* listed = sound({300, -300, 300});
    kq_sound_saveall(listed, "a.wav");
    kq_sound_free(listed);
    editor.sound = sound({1});
    run("Playlst", "Run");
    EXPECT_EQ(samples(editor.sound), Samples{1}) << "nothing without a playlist";
    editor.playlist = kq_winbox_texteditornew();
    use([] {}, [this] { kq_winbox_texteditorfree(editor.playlist); });
    kq_winbox_texteditorinsertline(editor.playlist, "a.wav", 0, 0, 0);
    // The first question is cancelled by -1 and the second accepted by 0. The first run, without a
    // playlist, uses up no answer because it returns before asking.
    quill_dialogs.requests = {-1, 0};
    run("Playlst", "Run");
    EXPECT_EQ(samples(editor.sound), Samples{1}) << "cancelled";
    run("Playlst", "Run");
    EXPECT_EQ(samples(editor.sound), (Samples{300, -300, 300})) << "the last sound played stays";
    kq_winbox_texteditorinsertline(editor.playlist, "missing.wav", 0, 0, 1);
    run("Playlst", "Run");
    char text[KQ_STR_BUFFERSIZE];
    kq_sound_editorinfo(text, editor.sound);
    EXPECT_STREQ(text, "Sound: 11050 Hz mono 500 samples 1000 bytes ");
    // Four runs but three questions: the run without a playlist did not ask.
    EXPECT_EQ(quill_dialogs.asked,
              std::vector<std::string>(3, "Warning, this will delete the current sound, do you want to run playlist?"));
}

TEST_F(KqSoundEditor, QuittingFreesTheCallersSoundAndAnswersNull)
{
    // The editor takes over this sound and frees it on quitting, so the test must neither free nor
    // read it afterwards.
    kq_tsound* given = sound({1, 2, 3});
    // The editor's window closes at once; the question answers Ok.
    script(pressclose(static_cast<int>(KPADHostGetFrame() + 4), 267, 163));
    EXPECT_EQ(kq_sound_editor(given), nullptr);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"Do you want to quit sound editor?"});
}

} // namespace
