// A test-only writer of level trees ("BASE" or "GAME") and key paths ("PT3D") in any stored layout,
// field by field, for the readers' tests of old and damaged files. Models, bitmaps and property
// trees of the current layout are given as whole chunks made by the engine's own writers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/engine/files/kq_chunckbytes.h"

class KqLegacyPath {
public:
    int version = 6400;  // 0 writes no "VERS" chunk
    bool pack = true;    // false writes no "PACK" chunk
    std::string name = "path";
    int speed = 65536;
    std::vector<std::array<float, 7>> keys;  // x, y, z, angles 1..3, the seventh float

    std::string bytes() const
    {
        std::string content;
        if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
        if (pack) content += kq_chunckbytes("PACK", kq_chunckint(0));
        content += kq_chunckbytes("NAME", version >= 6227 ? kq_chunckpacked(name) : kq_chunckfield(name));
        content += kq_chunckbytes("SPED", kq_chunckint(speed));
        content += kq_chunckbytes("NQUT", kq_chunckint(static_cast<int>(keys.size())));
        std::string data;
        for (const auto& k : keys) {
            data += kq_chunckfloats({k[0], k[1], k[2]});
            // Up to 6245 a key held eight floats, the fourth unused.
            if (version <= 6245) data += kq_chunckfloats({-1.0f});
            data += kq_chunckfloats({k[3], k[4], k[5], k[6]});
        }
        content += kq_chunckbytes("QUAT", data);
        return kq_chunckbytes("PT3D", content);
    }
};

struct KqLegacyGroup {
    std::string name;
    std::vector<int> indices;
};

// A model as files below 5975 held it, inline in the model section.
struct KqLegacyInlineModel {
    std::string name = "model";  // empty: no "NAME" chunk
    bool hasflag = false;
    int flag = 0;
    float radius = 0, height = 0;
    std::string skin;                  // a "SKIN" or "WMDL" chunk, or nothing
    bool hasgroups = true;             // false: no "GANI" chunk
    std::vector<KqLegacyGroup> groups;
    std::string tree;                  // a "FIEL" or "KINF" chunk, or nothing
};

struct KqLegacyActor {
    std::string name = "actor";
    std::string classname;
    int model = 0;
    std::array<float, 3> pos{};
    std::array<int, 3> ang{};
    std::string tree = kq_chunckbytes("FIEL", "");  // a "FIEL" or "KINF" chunk
};

struct KqLegacyLight {
    std::string name = "light";
    int flag = 0;
    std::array<float, 3> pos{};
    float radius = 0;
    std::array<int, 3> color{};
    std::string tree = kq_chunckbytes("FIEL", "");
};

struct KqLegacyShadow {
    std::string sector = "sector", object, material;
    bool hasrender = true;
    int render = 0;
    std::array<float, 3> pos{};
    std::array<int, 3> ang{};
    std::array<int, 4> color{};
    float lod1 = 0, lod2 = 0;  // below 6227 one "ZLIM" of lod1
};

class KqLegacyBase {
public:
    int version = 6400;  // 0 writes no "VERS" chunk
    std::string tag = "BASE";
    std::string name = "level";
    std::string tree;                            // a "FIEL" or "KINF" chunk, or nothing
    bool hasmodels = true;
    std::vector<std::string> modelchunks;        // "MDEL" chunks, from 5975
    std::vector<KqLegacyInlineModel> models;     // inline, below 5975
    std::string actortag = "ACTR";
    std::vector<KqLegacyActor> actors;
    std::vector<KqLegacyActor> items;            // an "ITEM" section when not empty
    std::vector<KqLegacyLight> lights;
    std::vector<KqLegacyShadow> shadows;
    std::vector<std::string> bitmaps;            // "MATE" chunks, or "QLXF" below 5640
    std::vector<std::string> paths;              // "PT3D" chunks
    std::string gelx;                            // empty: no "GELX" chunk

    std::string bytes() const
    {
        std::string content;
        if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
        content += kq_chunckbytes("NAME", text(name)) + tree;
        if (hasmodels) content += kq_chunckbytes("MDEL", modelsection());
        content += kq_chunckbytes(actortag.c_str(), actorsection(actors));
        if (!items.empty()) content += kq_chunckbytes("ITEM", actorsection(items));
        content += kq_chunckbytes("LIGH", lightsection());
        content += kq_chunckbytes("SHAD", shadowsection());
        content += kq_chunckbytes("BITM", list(bitmaps));
        content += kq_chunckbytes("PT3D", list(paths));
        if (!gelx.empty()) content += kq_chunckbytes("GELX", kq_chunckint(static_cast<int>(gelx.size())) + gelx);
        return kq_chunckbytes(tag.c_str(), content);
    }

private:
    std::string text(const std::string& t) const { return version >= 6227 ? kq_chunckpacked(t) : kq_chunckfield(t); }

    static std::string list(const std::vector<std::string>& chunks)
    {
        std::string payload = kq_chunckint(static_cast<int>(chunks.size()));
        for (const std::string& chunk : chunks) payload += chunk;
        return payload;
    }

    std::string modelsection() const
    {
        if (version >= 5975) return list(modelchunks);
        std::string payload = kq_chunckint(static_cast<int>(models.size()));
        for (const KqLegacyInlineModel& m : models) {
            if (!m.name.empty()) payload += kq_chunckbytes("NAME", text(m.name));
            if (m.hasflag) payload += kq_chunckbytes("FLAG", kq_chunckint(m.flag));
            payload += kq_chunckbytes("CYLD", kq_chunckfloats({m.radius, m.height})) + m.skin;
            if (m.hasgroups && version >= 258) {
                std::string groups = kq_chunckint(static_cast<int>(m.groups.size()));
                for (const KqLegacyGroup& g : m.groups) {
                    groups += version < 2052 ? kq_chunckfield(g.name, 256) : text(g.name);
                    groups += kq_chunckint(static_cast<int>(g.indices.size()));
                    for (int index : g.indices) groups += kq_chunckint(index);
                }
                payload += kq_chunckbytes("GANI", groups);
            }
            payload += m.tree;
        }
        return payload;
    }

    std::string actorsection(const std::vector<KqLegacyActor>& list) const
    {
        std::string payload = kq_chunckint(static_cast<int>(list.size()));
        for (const KqLegacyActor& a : list)
            payload += kq_chunckbytes("NAME", text(a.name)) + kq_chunckbytes("CLAS", text(a.classname)) +
                       kq_chunckbytes("MDEL", kq_chunckint(a.model)) +
                       kq_chunckbytes("POS_", kq_chunckfloats({a.pos[0], a.pos[1], a.pos[2]})) +
                       kq_chunckbytes("ANG_", kq_chunckints({a.ang[0], a.ang[1], a.ang[2]})) + a.tree;
        return payload;
    }

    std::string lightsection() const
    {
        std::string payload = kq_chunckint(static_cast<int>(lights.size()));
        for (const KqLegacyLight& l : lights)
            payload += kq_chunckbytes("NAME", text(l.name)) + kq_chunckbytes("FLAG", kq_chunckint(l.flag)) +
                       kq_chunckbytes("POS_", kq_chunckfloats({l.pos[0], l.pos[1], l.pos[2]})) +
                       kq_chunckbytes("RADS", kq_chunckfloats({l.radius})) +
                       kq_chunckbytes("COLO", kq_chunckints({l.color[0], l.color[1], l.color[2]})) + l.tree;
        return payload;
    }

    std::string shadowsection() const
    {
        std::string payload = kq_chunckint(static_cast<int>(shadows.size()));
        for (const KqLegacyShadow& s : shadows) {
            payload += kq_chunckbytes("SECT", text(s.sector)) + kq_chunckbytes("SOBJ", text(s.object)) +
                       kq_chunckbytes("MATE", text(s.material));
            if (s.hasrender) payload += kq_chunckbytes("REND", kq_chunckint(s.render));
            payload += kq_chunckbytes("SPOS", kq_chunckfloats({s.pos[0], s.pos[1], s.pos[2]})) +
                       kq_chunckbytes("SANG", kq_chunckints({s.ang[0], s.ang[1], s.ang[2]})) +
                       kq_chunckbytes("COLO", kq_chunckints({s.color[0], s.color[1], s.color[2], s.color[3]}));
            payload += version >= 6227 ? kq_chunckbytes("DLOD", kq_chunckfloats({s.lod1, s.lod2}))
                                       : kq_chunckbytes("ZLIM", kq_chunckfloats({s.lod1}));
        }
        return payload;
    }
};
