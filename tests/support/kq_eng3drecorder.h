// A recording 3D back end for tests: registers the driver hooks behind the 3D engine's twelve
// back-end slots, its driver install and uninstall, and the capability query; answers the
// capabilities a test sets and records every back-end call in order.
#pragma once

#include <string>
#include <vector>

struct kq_tplugincallback;

struct KqEng3dCall {
    std::string verb;              // the driver verb: "render3dshader", "sqrt", ...
    std::vector<float> values;     // the number arguments in order
    const void* pointer = nullptr; // the pointer argument (material, geometry)
};

class KqEng3dRecorder {
public:
    // Registers the hooks; the registry must be installed. One recorder at a time.
    KqEng3dRecorder();
    ~KqEng3dRecorder();
    KqEng3dRecorder(const KqEng3dRecorder&) = delete;
    KqEng3dRecorder& operator=(const KqEng3dRecorder&) = delete;

    // What kq_driver_extgetint answers for ids 0 to 9 (1 to 9 are capabilities); 0 above.
    int capability[10] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<KqEng3dCall> calls;

    std::vector<std::string> verbs() const;
    std::vector<KqEng3dCall> of(const std::string& verb) const;

private:
    std::vector<kq_tplugincallback*> hooks_;
};
