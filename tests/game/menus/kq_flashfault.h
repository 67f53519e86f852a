// A flash fault for a window of a menu run's frames: the driver reports every flash operation as
// uncorrectable data while the remote script's frame is within the window, and works again after.
// The remotes play the loaded script unchanged; the window is checked each time the game reads
// them, which it does once a frame. Set it in the run's `prepare`; clear it once the run is over.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/kernel/kq_driver.h"
#include "platform/pad.h"
#include "platform/pad_script.h"

constexpr int KQ_FLASHFAULT_EXT_DEBUGMODE = 86;
// The driver's fault mode in which flash operations fail as uncorrectable data.
constexpr int KQ_FLASHFAULT_ECC = 12;

struct KqFlashFault {
    uint32_t from = 0, until = 0; // script frames, `until` excluded
    // Runs at the window's end, once the fault is off: what the game made of the failed operation.
    std::function<void()> ended;
    bool on = false;
};

inline KqFlashFault& kq_flashfault_window()
{
    static KqFlashFault window;
    return window;
}

inline padtremote kq_flashfault_feed(int32_t chan, bool)
{
    KqFlashFault& window = kq_flashfault_window();
    const uint32_t frame = KPADHostGetFrame();
    const bool on = frame >= window.from && frame < window.until;
    if (on != window.on) {
        window.on = on;
        kq_driver_extsetint(KQ_FLASHFAULT_EXT_DEBUGMODE, on ? KQ_FLASHFAULT_ECC : 0);
        if (!on && window.ended) window.ended();
    }
    return padscript_remote(KPADHostGetScript(), frame, chan);
}

inline void kq_flashfault_set(uint32_t from, uint32_t until, std::function<void()> ended = {})
{
    kq_flashfault_window() = KqFlashFault{from, until, std::move(ended)};
    KPADHostSetFeed(kq_flashfault_feed);
}

inline void kq_flashfault_clear()
{
    KPADHostSetFeed(nullptr);
    kq_flashfault_window() = KqFlashFault{};
}
