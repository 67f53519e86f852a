// Video creation: the CD-Rom size limits and the sound rates offered, a numbered picture sequence
// with its sound converted into the engine's container, and the information printed of a video.
#include <cstring>
#include <utility>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_videostream.h"
#include "tests/engine/assettools/kq_sound_editor_fixture.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/pad.h"
#include "tests/support/kq_consolering.h"

namespace {

int video_consoles = 0;
int video_consolhook(kq_tgelcontainer*, kq_tplugin*)
{
    ++video_consoles;
    return 0;
}

class KqQuillVideo : public KqSoundEditorTest {
protected:
    kq_tplugincallback* consolhook = nullptr;

    void SetUp() override
    {
        KqSoundEditorTest::SetUp();
        video_consoles = 0;
        consolhook = kq_plugin_callbackinsert("kq_winbox_consolcb", video_consolhook);
    }

    // Frames f0.qlx .. f9.qlx of 8 x 6 16-bit pictures, each of its own pattern; their pixels.
    static std::vector<std::vector<uint32_t>> writesequence(const char* base, int frames)
    {
        std::vector<std::vector<uint32_t>> written;
        for (int f = 0; f < frames; ++f) {
            kq_tbitmap* picture = kq_bitmap_create("frame", 8, 6, 16);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    kq_bitmap_drawpixel(picture, x, y, 255, (f * 25) & 255, x * 30, y * 40, 0, 255, 255, 255, 255);
            kq_bitmap_save(picture, (std::string(base) + std::to_string(f) + ".qlx").c_str());
            written.push_back(pixels(picture));
            kq_bitmap_free(picture);
        }
        return written;
    }

    // The sequence f0..f9.qlx with its sound f.wav, a 440 Hz tone of a second at 22050 Hz.
    static std::vector<std::vector<uint32_t>> writesequencewithsound()
    {
        auto pictures = writesequence("f", 10);
        kq_tsound* track = kq_sound_create("f", 22050, 0, 22050);
        kq_sound_generatesinus(track, 440, 8000);
        kq_sound_saveall(track, "f.wav");
        kq_sound_free(track);
        return pictures;
    }

    // The video reads back at 15 frames a second with these pictures and a sound at that rate.
    static void expectvideo(const char* path, const std::vector<std::vector<uint32_t>>& pictures, int frequency)
    {
        kq_tvideostream* video = kq_videostream_new();
        ASSERT_EQ(kq_videostream_open(video, path, KQ_VIDEOSTREAM_READ), 1);
        EXPECT_EQ(kq_videostream_getnbframe(video), static_cast<int>(pictures.size()));
        EXPECT_EQ(kq_videostream_getframepersecond(video), 15);
        ASSERT_NE(kq_videostream_getsound(video), nullptr);
        EXPECT_EQ(kq_sound_getfreq(kq_videostream_getsound(video)), frequency);
        for (size_t f = 0; f < pictures.size(); ++f) {
            kq_videostream_read(video);
            kq_tbitmap* frame = kq_videostream_getbitmap(video);
            ASSERT_EQ(kq_bitmap_getsizex(frame), 8);
            ASSERT_EQ(kq_bitmap_getsizey(frame), 6);
            EXPECT_EQ(pixels(frame), pictures[f]) << "frame " << f;
        }
        kq_videostream_close(video);
        kq_videostream_free(video);
    }

    // Desk lines: a press on the dialog's control in that frame, then, for a text, the two
    // characters there erased, the text typed and Enter, one key a frame.
    static std::string presscontrol(kq_twbwindow* w, const char* name, int frame, const char* text = nullptr)
    {
        const int x = kq_winbox_windowgetrealposxressource(w, name) + kq_winbox_windowgetsizexressource(w, name) / 2;
        const int y = kq_winbox_windowgetrealposyressource(w, name) + kq_winbox_windowgetsizeyressource(w, name) / 2;
        std::string lines = press(frame, x, y);
        if (text)
            lines += std::to_string(frame + 3) + " desk keys 8\n" + std::to_string(frame + 4) + " desk keys 8\n" +
                     std::to_string(frame + 5) + " desk type \"" + text + "\"\n" + std::to_string(frame + 6) +
                     " desk keys 13\n";
        return lines;
    }

    static kq_tquillvideo dialog(const char* input, const char* output)
    {
        kq_tquillvideo v{};
        v.crunch = 10;
        v.quantization = 1;
        v.framepersecond = 15;
        v.sizelimit = 26;
        kq_str_copy(v.input, input);
        kq_str_copy(v.output, output);
        return v;
    }
};

TEST(KqQuillVideoValues, CdRomButtonsShareTheDriveRateAmongTheFrames)
{
    struct Case {
        int rate, framepersecond, limit;
    };
    const Case cases[] = {{200, 15, 13}, {1200, 15, 80}, {100, 1, 100}, {800, 0, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(kq_quill_videosizelimit(26, c.rate, c.framepersecond), c.limit) << c.rate << " / " << c.framepersecond;
}

TEST(KqQuillVideoValues, SoundRatesSnapDownToThoseOffered)
{
    const int cases[][2] = {{12000, 11025}, {50000, 44100}, {7999, 0}, {8000, 8000}, {11024, 8000},
                            {16000, 16000}, {22049, 16000}, {22050, 22050}, {44099, 22050}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(kq_quill_videofrequency(c[0]), c[1]) << c[0];
}

TEST_F(KqQuillVideo, ASequenceWithItsSoundBecomesAVideoOfTheSameFrames)
{
    const auto pictures = writesequencewithsound();
    kq_tquillvideo v = dialog("f0.qlx", "out.vid");
    v.crunch = 0;
    v.sizex = 320; // without "Size y" the input's size stays
    ASSERT_TRUE(kq_quill_videoconvert(&v));
    EXPECT_EQ(video_consoles, 1);
    EXPECT_EQ(kq_consolelastrows(1), std::vector<std::string>{"Press Ok to finish."});

    expectvideo("out.vid", pictures, 22050);
}

// The whole dialog as a user meets it: the pack method, input and output typed in, "Generate",
// the console closed, then "Abort".
TEST_F(KqQuillVideo, TheDialogTurnsASequenceIntoAVideoDrivenByTheDesk)
{
    const auto pictures = writesequencewithsound();
    kq_plugin_callbackdelete(consolhook); // the console is the real window, closed by the desk
    // The dialog always opens centred: its controls' places, from a window made the same way.
    kq_tquillvideo placed = dialog("", "");
    kq_twbwindow* w = kq_quill_videowindow(&placed);
    int frame = static_cast<int>(KPADHostGetFrame()) + 3;
    std::string desk;
    const std::pair<const char*, const char*> typed[] = {
        {"Crunch", "0"}, {"Inputentry", "f0.qlx"}, {"Outputentry", "out.vid"}};
    for (const auto& [control, text] : typed) {
        desk += presscontrol(w, control, frame, text);
        frame += 10 + static_cast<int>(std::strlen(text)); // the desk types one key a frame
    }
    desk += presscontrol(w, "Generate", frame);
    // Ten frames written take about a dozen frames of progress; the console then waits.
    constexpr int conversionframes = 60;
    desk += pressclose(frame + conversionframes, 298, 195);
    desk += presscontrol(w, "Abort", frame + conversionframes + 10);
    kq_winbox_windowkill(w);
    script(desk);

    kq_quill_createvideo();
    EXPECT_LT(KPADHostGetFrame(), static_cast<uint32_t>(frame + conversionframes + 20))
        << "the console closed and the dialog ended by the desk, not by the wait running out";
    EXPECT_EQ(kq_consolelastrows(1), std::vector<std::string>{"Press Ok to finish."});
    expectvideo("out.vid", pictures, 22050);
}

// The dialog's controls, pressed and typed into one at a time: each step waits for the window's
// press, then runs one pass over the controls.
TEST_F(KqQuillVideo, TheDialogsControlsSetLimitsRatesAndKeepTheBoundsInOrder)
{
    kq_tquillvideo v = dialog("", "");
    v.startframe = 2;
    v.endframe = 4;
    kq_twbwindow* w = kq_quill_videowindow(&v);
    const auto step = [&](const char* name, const char* digits = nullptr) {
        script(presscontrol(w, name, static_cast<int>(KPADHostGetFrame()) + 3, digits));
        kq_winbox_windowdisplay(w);
        int32_t px = 0, py = 0;
        kq_winbox_windowtest(w, &px, &py);
        return kq_quill_videocontrols(&v, w);
    };
    EXPECT_TRUE(step("CD-Rom  2x"));
    EXPECT_EQ(v.sizelimit, 13);
    EXPECT_TRUE(step("CD-Rom 12x"));
    EXPECT_EQ(v.sizelimit, 80);
    EXPECT_TRUE(step("Unlimited "));
    EXPECT_EQ(v.sizelimit, 0);
    EXPECT_TRUE(step("Start frame", "9"));
    EXPECT_EQ(v.startframe, 4) << "pulled down to the end";
    EXPECT_TRUE(step("End frame", "1"));
    EXPECT_EQ(v.endframe, 4) << "raised to the start";
    EXPECT_TRUE(step("Sound frequency", "12000"));
    EXPECT_EQ(v.frequency, 11025);
    EXPECT_FALSE(step("Abort"));
    kq_winbox_windowkill(w);
}

// An input that does not open is shown on the console, naming it.
TEST_F(KqQuillVideo, UnopenableStreamsWriteNothing)
{
    writesequence("g", 2);
    kq_tquillvideo missing = dialog("none0.qlx", "a.vid");
    EXPECT_TRUE(kq_quill_videoconvert(&missing)) << "a missing input: the dialog goes on";
    EXPECT_FALSE(home.exists("a.vid"));
    EXPECT_EQ(video_consoles, 1);
    EXPECT_EQ(kq_consolerow(KQ_CONSOLE_ROWS - 1), "Video not loaded: none0.qlx");
    kq_tquillvideo avi = dialog("g0.qlx", "b.avi");
    EXPECT_FALSE(kq_quill_videoconvert(&avi)) << "an output that cannot open ends the dialog";
    EXPECT_FALSE(home.exists("b.avi"));
    EXPECT_EQ(video_consoles, 1);
}

TEST_F(KqQuillVideo, InformationOfASequenceWithoutSoundShowsNoSound)
{
    writesequence("h", 3);
    quill_dialogs.paths = {"h0.qlx", ""};
    kq_quill_printvideoinfo();
    EXPECT_EQ(kq_consolelastrows(9),
              (std::vector<std::string>{"", "Video informations:", "Name: h0", "Nbframe: 3", "Framepersecond: 15",
                                        "Sizex: 8", "Sizey: 6", "Frequency: 0", "Stereo: 0"}));
    EXPECT_EQ(video_consoles, 1);
    kq_quill_printvideoinfo();
    EXPECT_EQ(video_consoles, 1) << "a cancelled selector prints nothing";
    EXPECT_EQ(quill_dialogs.asked[0], "vid,avi,qlx,qly,tga,bmp,dds,gif,iff,lbm,pcx");
}

} // namespace
