// Fixture of the 3D engine tests: the driver started, the console ring open, debug mode off (the
// engine's misuse reports then only print), a 640 x 480 screen, the profiler installed, and the
// recording back end standing in for the driver's 3D operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_eng3drecorder.h"
#include "tests/support/kq_test_fixture.h"

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

class Eng3dTest : public KqModuleTest {
protected:
    std::optional<KqEng3dRecorder> backend;

    void SetUp() override
    {
        usedriver(16u << 20);
        use(kq_console_install, kq_console_uninstall);
        use(kq_profile_install, kq_profile_uninstall);
        kq_sys_setdebugmode(0);
        kq_screen_setmode(kScreenWidth, kScreenHeight, 16, -1, "");
        use([this] { backend.emplace(); }, [this] { backend.reset(); });
    }

    // Installs the engine for the rest of the test; its result.
    int install(uint32_t flags, int facebudget = 4096)
    {
        int result = -1;
        use([&result, flags, facebudget] { result = kq_eng3d_install(flags, facebudget); },
            [] {
                if (ptr_teng3d->installed) kq_eng3d_uninstall();
                *ptr_teng3d = kq_teng3d{};
            });
        return result;
    }

    // Whether the console holds the engine's report of that message.
    static bool reported(const std::string& message)
    {
        return kq_consoletext().find("Message: " + message + "\n") != std::string::npos;
    }
};
