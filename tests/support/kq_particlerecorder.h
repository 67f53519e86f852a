// A recording sink for the particles' drawing: every immediate-mode call and skin evaluation in
// order, with its number arguments and its pointer. Set while the recorder lives; one at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/level/kq_particle.h"

// Numbers are kept as floats in the order of the sink's arguments, so integers are exact only up
// to 16777216; larger counters may be rounded.
struct KqDrawCall {
    std::string verb;              // "camera", "shader", "begin", "vertex", "mapchannel", "end", "skin"
    std::vector<float> values;
    const void* pointer = nullptr; // the camera's matrix, the skin
};

// One list for the whole program, reached through a function because the sink's callbacks capture
// nothing and cannot carry a recorder.
inline std::vector<KqDrawCall>& kq_particledrawcalls()
{
    static std::vector<KqDrawCall> recorded;
    return recorded;
}

// The pointer is stored as an address only, so what it points to may be gone by the time a test
// looks at it.
inline void kq_particlerecord(const char* verb, std::vector<float> values, const void* pointer = nullptr)
{
    kq_particledrawcalls().push_back({verb, std::move(values), pointer});
}

inline constexpr kq_tparticlesink kq_particlerecordingsink = {
    [](float x, float y, float z, const kq_teng3dmatrix* matrix) { kq_particlerecord("camera", {x, y, z}, matrix); },
    [](int channel, int material, int alpha, int r, int g, int b, int render) {
        kq_particlerecord("shader",
                          {float(channel), float(material), float(alpha), float(r), float(g), float(b), float(render)});
    },
    [](int mode) { kq_particlerecord("begin", {float(mode)}); },
    [](float x, float y, float z, float r, float g, float b) { kq_particlerecord("vertex", {x, y, z, r, g, b}); },
    [](float u, float v) { kq_particlerecord("mapchannel", {u, v}); },
    [] { kq_particlerecord("end", {}); },
    [](kq_tskin* skin, kq_tworld3d*, int level, float x, float y, float z, int ax, int ay, int az,
       kq_teng3dmatrix* matrix, kq_tskin* attachskin, int attachlevel, kq_tobj3d* attachobj3d, uint32_t counter,
       uint32_t blendcounter, float weight, int mode) {
        // The matrix, attached skin and attached object are recorded as 1 or 0 for present or
        // null, at positions 7, 8 and 10 of the values; the world is not recorded.
        kq_particlerecord("skin",
                          {float(level), x, y, z, float(ax), float(ay), float(az), float(matrix != nullptr),
                           float(attachskin != nullptr), float(attachlevel), float(attachobj3d != nullptr),
                           float(counter), float(blendcounter), weight, float(mode)},
                          skin);
    },
};

// The destructor unsets the sink but leaves the list, so calls can still be read until the next
// recorder clears it. A second recorder alive at once would empty the first one's list and, on
// ending, stop its recording.
class KqParticleRecorder {
public:
    KqParticleRecorder()
    {
        calls().clear();
        kq_particle_setsink(&kq_particlerecordingsink);
    }
    ~KqParticleRecorder() { kq_particle_setsink(nullptr); }
    KqParticleRecorder(const KqParticleRecorder&) = delete;
    KqParticleRecorder& operator=(const KqParticleRecorder&) = delete;

    static std::vector<KqDrawCall>& calls() { return kq_particledrawcalls(); }

    // Returns copies in drawing order, unaffected by later calls; a verb never recorded gives an
    // empty list.
    static std::vector<KqDrawCall> of(const std::string& verb)
    {
        std::vector<KqDrawCall> found;
        for (const KqDrawCall& call : calls())
            if (call.verb == verb) found.push_back(call);
        return found;
    }
};
