// A look at the running game at chosen frames of a run (kq_menurun): while a probe stands, the
// remotes are read through a feed that gives exactly what the script gives and, the first time
// the script's clock reaches each listed frame, calls the probe with that frame. It sees the game
// as the frame's update is about to read the remotes: the flash, the states, the entities.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/pad.h"
#include "platform/pad_script.h"

class KqRunProbe {
public:
    // `frames` in increasing order, on the clock of the run's script.
    KqRunProbe(std::vector<uint32_t> frames, std::function<void(uint32_t frame)> probe)
        : m_frames(std::move(frames)), m_probe(std::move(probe))
    {
        s_current = this;
        m_previous = KPADHostSetFeed(&KqRunProbe::feed);
    }
    ~KqRunProbe()
    {
        KPADHostSetFeed(m_previous);
        s_current = nullptr;
    }
    KqRunProbe(const KqRunProbe&) = delete;
    KqRunProbe& operator=(const KqRunProbe&) = delete;

    // The listed frames the run reached.
    size_t reached() const { return m_next; }

private:
    static inline KqRunProbe* s_current = nullptr;
    std::vector<uint32_t> m_frames;
    std::function<void(uint32_t)> m_probe;
    size_t m_next = 0;
    KPADHostFeed m_previous = nullptr;

    static padtremote feed(int32_t chan, bool)
    {
        const uint32_t frame = KPADHostGetFrame();
        KqRunProbe& probe = *s_current;
        while (probe.m_next < probe.m_frames.size() && probe.m_frames[probe.m_next] <= frame)
            probe.m_probe(probe.m_frames[probe.m_next++]);
        return padscript_remote(KPADHostGetScript(), frame, chan);
    }
};
