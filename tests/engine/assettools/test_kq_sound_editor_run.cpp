// The sound editor as a user meets it, headless: the desk lengthens the default sound, adds a
// 440 Hz sine, plays it, saves it as "s.snd" at level 0 and quits; the mixed output, the saved
// file and the frame with the waveform and the play mark are checked.
#include <map>

#include "engine/toolkit/kq_winbox.h"
#include "engine/image/kq_winbox_font.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/ax_voice.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/assettools/kq_sound_editor_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

std::map<uint32_t, KqPicture> soundeditor_frames;

void soundeditor_keepframe()
{
    auto kept = soundeditor_frames.find(KPADHostGetFrame());
    if (kept == soundeditor_frames.end()) return;
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (VIHostReadFrame(rgb, &width, &height)) kept->second = KqPicture{width, height, rgb};
}

constexpr int editor_sizex = 267, editor_sizey = 163;

class KqSoundEditorRun : public KqSoundEditorTest {
protected:
    std::string desk;
    uint32_t f = 0;

    void SetUp() override
    {
        KqSoundEditorTest::SetUp();
        use([] { VIHostSetPresentHook(soundeditor_keepframe); }, [] { VIHostSetPresentHook(nullptr); });
        soundeditor_frames.clear();
        f = KPADHostGetFrame() + 4;
    }

    // A click on content pixel (x, y) of the centred editor window.
    void click(int x, int y)
    {
        const std::string at = " desk pointer " + std::to_string(centredx(editor_sizex, x)) + " " +
                               std::to_string(centredy(editor_sizey, y));
        desk += std::to_string(f) + at + "\n" + std::to_string(f + 1) + at + " buttons left\n" +
                std::to_string(f + 2) + at + "\n";
        f += 3;
    }
    // A menu entry: the title in that slot of the bar, then its row in the drop-down.
    void menu(int slot, int row)
    {
        click(kq_winbox_menuslotx(slot) + 4, 4);
        click(kq_winbox_menuslotx(slot) + 14, 18 + row * kq_winbox_getfontsizey(2) + 5);
    }
};

// Rising zero crossings of the left channel a second, over the frames that are not silent.
double leftfrequency(const int16_t* frames, uint32_t count, int rate)
{
    uint32_t first = 0, last = 0, crossings = 0;
    for (uint32_t i = 1; i < count; ++i) {
        if (frames[2 * i] == 0) continue;
        if (first == 0) first = i;
        last = i;
        crossings += frames[2 * (i - 1)] < 0 && frames[2 * i] >= 0;
    }
    return last > first ? crossings * static_cast<double>(rate) / (last - first) : 0.0;
}

TEST_F(KqSoundEditorRun, ASineAddedPlayedAndSavedReloadsWithTheSameSamples)
{
    // Every command, Play included, is chosen from the menu.
    const int editrow = 1, playrow = 1, insertrow = 8, sinusrow = 10, filerow = 0, saverow = 2;
    quill_dialogs.values = {0, 10550, 440, 12000}; // Insert samp's offset and size, Gen sinus's
    quill_dialogs.paths = {"s.snd"};
    quill_dialogs.lists = {0};
    menu(editrow, insertrow);
    menu(editrow, sinusrow);
    menu(editrow, playrow); // one second of sound, about 60 frames
    const uint32_t playing = f + 20;
    soundeditor_frames[playing] = {};
    f += 120;
    menu(filerow, saverow);
    desk += KqWinboxTest::pressclose(static_cast<int>(f + 5), editor_sizex, editor_sizey);
    script(desk);

    AXHostStartCapture();
    EXPECT_EQ(kq_sound_editor(nullptr), nullptr);
    AXHostStopCapture();

    uint32_t frames = 0;
    const int16_t* output = AXHostGetCapture(&frames);
    EXPECT_NEAR(leftfrequency(output, frames, 32000), 440.0, 10.0) << "the mixed output holds the tone";
    ASSERT_TRUE(AXHostWriteWav(host->path("out.wav").c_str()));

    kq_tsound* expected = kq_sound_create("Sound", 11050, 0, 11050);
    kq_sound_generatesinus(expected, 440, 12000);
    kq_tsound* saved = kq_sound_load("s.snd");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->codectype, 0);
    EXPECT_EQ(samples(saved), samples(expected));
    kq_sound_free(saved);
    kq_sound_free(expected);
    EXPECT_EQ(quill_dialogs.asked.back(), "Do you want to quit sound editor?");
    EXPECT_TRUE(kq_matchesgolden(soundeditor_frames[playing], "assettools/soundeditor_playing"));
}

// What the editor says of its sound at each quit question, all cancelled but the last.
std::vector<bool> soundeditor_unsavedseen;
int soundeditor_unsavedprobe(kq_tgelcontainer*, kq_tplugin*)
{
    soundeditor_unsavedseen.push_back(kq_sound_editorisunsaved());
    return soundeditor_unsavedseen.size() < 3 ? -1 : 0;
}

// The sound holds unsaved work without a file, none once saved (packed by its level, and drawn
// plain again), and some again once changed; nothing is said once the editor has ended.
TEST_F(KqSoundEditorRun, TheSoundIsUnsavedUntilSavedAndAgainOnceChanged)
{
    kq_plugin_callbackinsert("kq_winbox_requestcb", soundeditor_unsavedprobe);
    soundeditor_unsavedseen.clear();
    quill_dialogs.paths = {"s.snd"};
    quill_dialogs.lists = {2}; // "Crunch level 2 (4 bits adpcm)"
    quill_dialogs.values = {440, 12000}; // Gen sinus
    const auto close = [this] {
        desk += KqWinboxTest::pressclose(static_cast<int>(f + 2), editor_sizex, editor_sizey);
        f += 5;
    };
    close();
    menu(0, 2); // File "Save"
    close();
    menu(1, 10); // Edit "Gen sinus"
    close();
    script(desk);
    EXPECT_EQ(kq_sound_editor(nullptr), nullptr);
    EXPECT_EQ(soundeditor_unsavedseen, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(kq_sound_editorisunsaved());
}

// "New", once answered, shows the sound it makes: the window then is the window of an editor
// opened on that sound, its waveform and information line those of the default sound (the right
// part of the window's content, clear of the pointer on the menu).
TEST_F(KqSoundEditorRun, NewShowsTheNewSound)
{
    const auto shown = [this](kq_tsound* given, bool renew) {
        desk.clear();
        f = KPADHostGetFrame() + 4;
        if (renew) menu(0, 0); // File "New", its question answered Ok
        const uint32_t look = f + 10;
        soundeditor_frames = {{look, {}}};
        desk += KqWinboxTest::pressclose(static_cast<int>(look + 5), editor_sizex, editor_sizey);
        script(desk);
        kq_sound_editor(given);
        const KqPicture& frame = soundeditor_frames[look];
        std::vector<uint8_t> right;
        for (int y = centredy(editor_sizey, 20); y < centredy(editor_sizey, 320) && frame.width > 0; ++y)
            right.insert(right.end(), frame.at(centredx(editor_sizex, 270), y), frame.at(centredx(editor_sizex, 520), y));
        return right;
    };
    kq_tsound* tone = kq_sound_create("Tone", 11050, 0, 2000);
    kq_sound_generatesinus(tone, 440, 20000);
    const std::vector<uint8_t> renewed = shown(tone, true);
    const std::vector<uint8_t> fresh = shown(nullptr, false);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(renewed, fresh);
    EXPECT_EQ(quill_dialogs.asked.front(), "Sound not saved\nDo you want to discard it?");
}

} // namespace
