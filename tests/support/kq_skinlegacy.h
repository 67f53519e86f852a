// A test-only writer of "SKIN" chunks in any stored layout, field by field, for the reader's tests
// of old and damaged skins. Level scenes are given as whole chunks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/engine/files/kq_chunckbytes.h"

// KqLegacySkin::bytes() nests the scene chunks, one weld chunk per list and an optional animation
// chunk in an outer chunk. weldlist() and anim() choose the fields and their order from the
// version, and version 0 takes the oldest layouts of both. Scene chunks are copied unchanged, so
// their own version can differ from the skin's.
struct KqLegacyWeld {
    int source = 0;
    int target = 0;
    std::vector<std::pair<int, int>> links;  // source vertex, target vertex
};

// Versions below 5640 store neither blend field, and 5640 stores blendtype alone, so values set
// here may not reach the bytes.
struct KqLegacyAnim {
    std::string name;
    int blendtype = 0;
    int blendanim = -1;
    int start = 0;
    int size = 0;
    int event = 0;
};

class KqLegacySkin {
public:
    int version = 6400;  // 0 writes no "VERS" chunk
    // The outer chunk's tag, changeable so that a test can write one under another name.
    std::string tag = "SKIN";
    std::vector<std::string> scenes;                // the "SCEN" chunks
    // The number of lists is not tied to the number of scenes.
    std::vector<std::vector<KqLegacyWeld>> welds;   // one "WELD" chunk each
    std::vector<KqLegacyAnim> anims;                // none: no "ANIM" chunk

    std::string bytes() const
    {
        std::string content;
        if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
        content += kq_chunckbytes("PACK", kq_chunckint(0));
        for (const std::string& scene : scenes) content += scene;
        for (const std::vector<KqLegacyWeld>& list : welds) content += kq_chunckbytes("WELD", weldlist(list));
        if (!anims.empty()) {
            std::string payload = kq_chunckint(static_cast<int>(anims.size()));
            for (const KqLegacyAnim& anim : anims) payload += this->anim(anim);
            content += kq_chunckbytes("ANIM", payload);
        }
        return kq_chunckbytes(tag.c_str(), content);
    }

private:
    // Fills the extra slot of the older weld layouts with a conspicuous value, so that a reader
    // taking the wrong slot does not get a plausible number.
    static constexpr int unused = 0x5a5a5a5a;

    std::string weldlist(const std::vector<KqLegacyWeld>& list) const
    {
        std::string payload = kq_chunckint(static_cast<int>(list.size()));
        for (const KqLegacyWeld& weld : list) {
            const int links = static_cast<int>(weld.links.size());
            // With source 0, target 1 and two links, the header is 2, 0, 1 from 6244; 2, 0, 1,
            // filler from 6240; and filler, 0, 2, 1 before that.
            if (version >= 6244)
                payload += kq_chunckints({links, weld.source, weld.target});
            else if (version >= 6240)
                payload += kq_chunckints({links, weld.source, weld.target, unused});
            else
                payload += kq_chunckints({unused, weld.source, links, weld.target});
            for (const auto& [source, target] : weld.links) payload += kq_chunckints({source, target});
        }
        return payload;
    }

    std::string anim(const KqLegacyAnim& a) const
    {
        // The oldest layout has a 256-byte name field, so the name is cut to fit it, and no blend
        // values.
        if (version < 2052) return kq_chunckfield(a.name.substr(0, 256), 256) + kq_chunckints({a.start, a.size, a.event});
        std::string bytes = version >= 6227 ? kq_chunckpacked(a.name) : kq_chunckfield(a.name);
        if (version >= 5640) bytes += kq_chunckint(a.blendtype);
        if (version >= 5641) bytes += kq_chunckint(a.blendanim);
        return bytes + kq_chunckints({a.start, a.size, a.event});
    }
};
