// Fixture of the 3D engine tests: the driver started, the console ring open, debug mode off (the
// engine's misuse reports then only print), a 640 x 480 screen, the profiler installed, and the
// recording back end standing in for the driver's 3D operations.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_eng3drecorder.h"
#include "tests/support/kq_test_fixture.h"

// A vertex as the back end received it.
struct Drawn {
    float x, y, z, r, g, b, u, v;
    bool operator==(const Drawn&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "(" << d.x << ", " << d.y << ", " << d.z << " | " << d.r << ", " << d.g << ", " << d.b << " | "
               << d.u << ", " << d.v << ")";
}

// The three forms in which the engine hands vertices to its back end, by the driver's answers.
enum class Form { Screen, CameraSpace, DepthBuffer };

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

    // The driver's answers that give the form; the engine is installed afterwards.
    void setform(Form form)
    {
        backend->capability[3] = form == Form::Screen ? 0 : 1;
        backend->capability[2] = form == Form::DepthBuffer ? 1 : 0;
    }

    // The faces the back end drew, each as its vertices (the channel of each pass).
    std::vector<std::vector<Drawn>> faces() const
    {
        std::vector<std::vector<Drawn>> faces;
        for (const KqEng3dCall& call : backend->calls) {
            if (call.verb == "render3dbegin") faces.emplace_back();
            if (call.verb != "render3dvertex") continue;
            const std::vector<float>& f = call.values;
            faces.back().push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
        }
        return faces;
    }

    // Whether the console holds the engine's report of that message.
    static bool reported(const std::string& message)
    {
        return kq_consoletext().find("Message: " + message + "\n") != std::string::npos;
    }
};
