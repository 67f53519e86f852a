// A test-only writer of "WRLD" chunks in any stored layout, field by field, for the reader's tests
// of old and damaged worlds. Sector scenes and octrees are given as whole chunks.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/files/kq_chunckbytes.h"

struct KqLegacyOccluder {
    int type = 0;
    std::array<float, 7> values{};  // x, y, z, radius, size x, y, z
};

struct KqLegacySector {
    std::string scene;   // the "SCEN" chunk
    std::string octree;  // the "OTRE" chunk, stored from version 5968 on
    std::vector<std::pair<int, int>> portals;  // target sector, object index
    std::vector<KqLegacyOccluder> occluders;
};

class KqLegacyWorld {
public:
    int version = 6400;  // 0 writes no "VERS" chunk
    std::string name = "world";
    std::vector<KqLegacySector> sectors;  // none: no "SECT" chunk
    std::string user;

    std::string bytes() const
    {
        std::string content;
        if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
        content += kq_chunckbytes("NAME", version >= 6227 ? kq_chunckpacked(name) : kq_chunckfield(name));
        if (!sectors.empty()) {
            std::string list = kq_chunckint(static_cast<int>(sectors.size()));
            for (const KqLegacySector& sector : sectors) list += this->sector(sector);
            content += kq_chunckbytes("SECT", list);
        }
        content += kq_chunckbytes("USER", user);
        return kq_chunckbytes("WRLD", content);
    }

private:
    std::string sector(const KqLegacySector& s) const
    {
        std::string bytes = s.scene;
        if (version >= 5968) bytes += s.octree;
        std::string portals = kq_chunckint(static_cast<int>(s.portals.size()));
        for (const auto& [target, object] : s.portals) portals += kq_chunckints({target, object});
        std::string occluders = kq_chunckint(static_cast<int>(s.occluders.size()));
        for (const KqLegacyOccluder& o : s.occluders) {
            if (version < 6228) {
                occluders += kq_chunckfloats({o.values[0], o.values[1], o.values[2], o.values[3]});
                continue;
            }
            occluders += kq_chunckint(o.type);
            for (float value : o.values) occluders += kq_chunckfloats({value});
        }
        return bytes + kq_chunckbytes("PORT", portals) + kq_chunckbytes("OCDR", occluders);
    }
};
