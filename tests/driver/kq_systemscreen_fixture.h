// Fixture of the system screens (Home Menu, reset and power, disc errors, straps): a started
// driver on its 640 x 480 NTSC screen with the frame timer running, the sound voices on with one
// looping voice playing, input scripts, and the program's end caught by the test.
#pragma once

#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/sound/kq_sound.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_programend.h"
#include "tests/support/kq_test_fixture.h"

// The console's clock in milliseconds.
inline int systemscreen_milliseconds() { return static_cast<int>(OSTicksToMilliseconds(OSGetTime())); }

class SystemScreenTest : public KqModuleTest {
protected:
    static constexpr int VOLUME = 200;
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    KqProgramEndCatcher ends;
    int voice = -1;

    void SetUp() override
    {
        *ptr_tjoystick = kq_tjoystick{}; // the pads live in static storage, no install clears them
        VIHostSetTvFormat(VI_NTSC, VI_INTERLACE);
        usedriver();
        kq_screen::setmode(640, 480, 16, -1, "");
        kq_driver_settimer();
        use([] { kq_lowdriver_soundinit(); }, [] { kq_lowdriver_soundreset(); });
        use([this] { loop_ = kq_sound_create("loop", 32000, 0, 32000); }, [this] { kq_sound_free(loop_); });
        voice = kq_lowdriver_soundplay(loop_, VOLUME, 256, 0, KQ_SOUNDVOICE_LOOP);
        ASSERT_EQ(voice, 0);
    }

    void TearDown() override
    {
        KPADHostClearScript();
        KqModuleTest::TearDown();
    }

    static void script(const std::string& text) { kq_test_script(text); }

    // Flips until the script's frame `last` has been read; how the program ended meanwhile.
    static OSHostExitRequest flipto(uint32_t last)
    {
        return KqProgramEndCatcher::run([last] { kq_test_flipto(last); });
    }

private:
    kq_tsound* loop_ = nullptr;
};
