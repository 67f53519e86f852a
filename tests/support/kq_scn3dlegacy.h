// A test-only writer of "SCEN" chunks in any stored layout, field by field, for the reader's tests
// of old and damaged files. Arrays are stored with compression method 0 unless told otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/files/kq_chunckbytes.h"

// KqLegacyScene::bytes() turns plain values into one nested chunk. It calls model() for each
// object, which calls face(), pointface(), vectors() and keys() for the cells, and array() puts an
// element count before each packed block. Cell sizes and field offsets follow from the version at
// the time of the call, so it has to be set first. Indices, corner ranges and parent links are
// written as given, without being checked against each other, so a test can describe an
// inconsistent scene.
struct KqLegacyFace {
    uint32_t flags = 0;
    int nbchannel = 1;
    int corners = 3;
    int first = 0;
    int render[4] = {};
    uint8_t color[4][4] = {};
    int material[4] = {};
};

// Values are held as floats whatever the version; pointface() converts them to the stored number
// format.
struct KqLegacyPointFace {
    uint32_t point = 0;
    uint8_t color[4] = {};
    float u[2] = {};
    float v[2] = {};
};

// The stored counts come from the vector sizes. The size of points must be a multiple of three,
// because vectors() sizes its buffer by whole points but writes each value.
struct KqLegacyObject {
    std::string name = "obj";
    uint32_t flags = 0;
    int parent = -1;
    std::vector<int> children;
    std::vector<float> points;  // x, y, z per point
    std::vector<KqLegacyFace> faces;
    std::vector<KqLegacyPointFace> pointfaces;
    // keys() reads indices 0 to 6 of each entry, so a shorter one would be read past its end.
    std::vector<std::vector<float>> keys;  // seven floats each
};

class KqLegacyScene {
public:
    int version = 6400;
    // Also used to pack the arrays when writepack is false, so leaving out "PACK" does not change
    // how they are stored.
    int method = 0;
    bool writepack = true;
    bool writeroots = true;
    std::vector<int> roots;
    std::vector<KqLegacyObject> objects;
    std::vector<std::vector<float>> camerakeys;
    // Per material: its picture chunk as the engine writes it, and the PMAT values as stored.
    std::vector<std::pair<std::string, std::vector<int>>> materials;

    std::string bytes() const
    {
        std::string content = chunk("VERS", kq_chunckint(version)) + chunk("NAME", name("scene"));
        if (writepack) content += chunk("PACK", kq_chunckint(method));
        for (const char* tag : {"NANI", "CAMS", "QUTS", "MPHS"}) content += chunk(tag, kq_chunckint(0));
        if (!materials.empty()) {
            // The count is followed, per material, by the picture chunk and then its "PMAT"
            // values, which carry no count of their own.
            std::string list = kq_chunckint(static_cast<int>(materials.size()));
            for (const auto& [picture, pmat] : materials) list += picture + chunk("PMAT", ints(pmat, false));
            content += chunk("MATE", list);
        }
        std::string models;
        for (const KqLegacyObject& object : objects) models += model(object);
        content += chunk("OBJE", kq_chunckint(static_cast<int>(objects.size())) + models);
        if (writeroots) content += chunk("HIER", ints(roots, true));
        if (!camerakeys.empty()) content += array("CANI", camerakeys.size(), keys(camerakeys));
        return chunk("SCEN", content);
    }

    // The size doubles as the layout selector in face(). Only 4096 itself gives 44; for example
    // 4097 gives 68, 5000 gives 48 and 6146 gives 52.
    int facebytes() const { return version == 4096 ? 44 : version < 4948 ? 68 : version < 6146 ? 48 : 52; }
    // 4096 and 4948 to 5976 share 28 bytes but not a layout, which is why pointface() branches on
    // the version instead of this size.
    int pointfacebytes() const { return version == 4096 ? 28 : version < 4948 ? 44 : version < 5977 ? 28 : 44; }

private:
    static std::string chunk(const char* tag, const std::string& payload) { return kq_chunckbytes(tag, payload); }

    std::string name(const std::string& text) const
    {
        return version >= 6227 ? kq_chunckpacked(text) : kq_chunckfield(text);
    }

    // With counted false the values stand alone, for payloads whose count is absent or already
    // among the values.
    static std::string ints(const std::vector<int>& values, bool counted)
    {
        std::string bytes = counted ? kq_chunckint(static_cast<int>(values.size())) : "";
        for (int value : values) bytes += kq_chunckint(value);
        return bytes;
    }

    // The count is in elements, not bytes, and stays outside the packed block.
    std::string array(const char* tag, size_t count, const std::string& cells) const
    {
        return chunk(tag, kq_chunckint(static_cast<int>(count)) + kq_chunckpack(cells, method));
    }

    // These setters write in place and never grow the string, so the cell must already have its
    // full size.
    static void put32(std::string& bytes, size_t at, uint32_t value) { kq_le_set32(bytes.data() + at, value); }
    static void put16(std::string& bytes, size_t at, uint16_t value) { kq_le_set16(bytes.data() + at, value); }
    static void putfloat(std::string& bytes, size_t at, float value) { kq_le_setfloat(bytes.data() + at, value); }

    std::string vectors(const std::vector<float>& values) const
    {
        // The wider cell leaves four zero bytes after z. The y of the second point (i = 4) lands
        // at byte 20 with 16-byte cells and at byte 16 with 12-byte cells.
        const size_t cell = version < 4945 ? 16 : 12;
        std::string bytes(values.size() / 3 * cell, '\0');
        for (size_t i = 0; i < values.size(); ++i) putfloat(bytes, i / 3 * cell + i % 3 * 4, values[i]);
        return bytes;
    }

    std::string keys(const std::vector<std::vector<float>>& list) const
    {
        // A 32-byte key has a zero gap at bytes 12 to 15, so its fourth float goes to byte 16; in
        // a 28-byte key it goes to byte 12.
        const size_t cell = version < 6246 ? 32 : 28;
        std::string bytes(list.size() * cell, '\0');
        for (size_t k = 0; k < list.size(); ++k)
            for (size_t f = 0; f < 7; ++f) putfloat(bytes, k * cell + 4 * (f < 3 || cell == 28 ? f : f + 1), list[k][f]);
        return bytes;
    }

    // Faces in the version's layout.
    std::string face(const KqLegacyFace& f) const
    {
        // Zero filling matters: bytes that no branch below sets are stored as 0.
        std::string b(static_cast<size_t>(facebytes()), '\0');
        put32(b, 0, f.flags);
        const int kind = facebytes();
        if (kind == 52) {
            // Corners come before the channel count here, the reverse of the 48-byte layout, and
            // the channel count is a single byte. Bytes 7 to 9 get fixed values that KqLegacyFace
            // cannot change.
            put16(b, 4, static_cast<uint16_t>(f.corners));
            b[6] = static_cast<char>(f.nbchannel);
            b[7] = 1;
            put16(b, 8, 3);
            for (int c = 0; c < 4; ++c) {
                b[10 + c] = static_cast<char>(f.render[c]);
                // The colours end at byte 29, so bytes 30 and 31 stay zero before the first corner
                // at 32.
                for (int k = 0; k < 4; ++k) b[14 + 4 * c + k] = static_cast<char>(f.color[c][k]);
                put32(b, 36 + 4 * c, static_cast<uint32_t>(f.material[c]));
            }
            put32(b, 32, static_cast<uint32_t>(f.first));
        } else if (kind == 48) {
            put16(b, 4, static_cast<uint16_t>(f.nbchannel));
            put16(b, 6, static_cast<uint16_t>(f.corners));
            for (int c = 0; c < 4; ++c) {
                b[8 + c] = static_cast<char>(f.render[c]);
                for (int k = 0; k < 4; ++k) b[12 + 4 * c + k] = static_cast<char>(f.color[c][k]);
                put32(b, 32 + 4 * c, static_cast<uint32_t>(f.material[c]));
            }
            put32(b, 28, static_cast<uint32_t>(f.first));
        } else {
            // The 44-byte layout has room for two channels, so entries 2 and 3 of render, color
            // and material are dropped. The offsets shift by the 8 bytes of render and 8 of colour
            // this saves: corners at 28 instead of 44.
            const int channels = kind == 68 ? 4 : 2;
            const size_t colors = kind == 68 ? 28 : 20, corners = kind == 68 ? 44 : 28, first = kind == 68 ? 48 : 32;
            // The channel count sits in the upper half of its word, as the corner count does
            // below, and render in the top byte. Three corners are stored as 0x00030000.
            put32(b, 8, static_cast<uint32_t>(f.nbchannel) << 16);
            for (int c = 0; c < channels; ++c) {
                put32(b, 12 + 4 * static_cast<size_t>(c), static_cast<uint32_t>(f.render[c]) << 24);
                for (int k = 0; k < 4; ++k) b[colors + 4 * c + k] = static_cast<char>(f.color[c][k]);
                put32(b, first + 4 + 4 * static_cast<size_t>(c), static_cast<uint32_t>(f.material[c]));
            }
            put32(b, corners, static_cast<uint32_t>(f.corners) << 16);
            put32(b, first, static_cast<uint32_t>(f.first));
        }
        return b;
    }

    std::string pointface(const KqLegacyPointFace& p) const
    {
        std::string b(static_cast<size_t>(pointfacebytes()), '\0');
        // Point and colour have the same place in all versions; bytes 8 to 11 stay zero.
        put32(b, 0, p.point);
        for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<char>(p.color[k]);
        if (version >= 5977) {
            // u and v each have 16 bytes, of which the first two floats are filled and the rest
            // stay zero.
            for (int c = 0; c < 2; ++c) putfloat(b, 12 + 4 * c, p.u[c]), putfloat(b, 28 + 4 * c, p.v[c]);
        } else if (version >= 4948) {
            // The cast to 16 bits drops the fraction, so 1.5 is stored as 1. Tests of these
            // versions give u and v in stored units, not scaled as in the branch below.
            for (int c = 0; c < 2; ++c)
                put16(b, 12 + 2 * c, static_cast<uint16_t>(static_cast<int16_t>(p.u[c]))),
                    put16(b, 20 + 2 * c, static_cast<uint16_t>(static_cast<int16_t>(p.v[c])));
        } else {
            // Older versions store 16.16 fixed point: 0.5 becomes 32768. In the 28-byte cell v
            // follows the two u values directly at 20; the 44-byte cell leaves a gap up to 28.
            const size_t v = version == 4096 ? 20 : 28;
            for (int c = 0; c < 2; ++c)
                put32(b, 12 + 4 * c, static_cast<uint32_t>(static_cast<int32_t>(p.u[c] * 65536))),
                    put32(b, v + 4 * c, static_cast<uint32_t>(static_cast<int32_t>(p.v[c] * 65536)));
        }
        return b;
    }

    std::string model(const KqLegacyObject& o) const
    {
        std::string faces, pointfaces;
        for (const KqLegacyFace& f : o.faces) faces += face(f);
        for (const KqLegacyPointFace& p : o.pointfaces) pointfaces += pointface(p);
        // The child count is already the second value, so ints() is called uncounted. Parent -1
        // with children 4 and 5 gives -1, 2, 4, 5.
        std::vector<int> hier = {o.parent, static_cast<int>(o.children.size())};
        hier.insert(hier.end(), o.children.begin(), o.children.end());
        // The three arrays are written even when empty, with a count of 0, whereas "QUAT" is left
        // out when there are no keys.
        std::string content = chunk("NAME", name(o.name)) + chunk("FLAG", kq_chunckint(static_cast<int>(o.flags))) +
                              chunk("HIER", ints(hier, false)) + chunk("COLL", kq_chunckint(0)) +
                              chunk("BARI", kq_chunckfloats({0, 0, 0})) + chunk("CENT", kq_chunckfloats({0, 0, 0})) +
                              chunk("SPHE", version < 6231 ? kq_chunckfloats({1}) : kq_chunckfloats({1, 1, 1, 1})) +
                              array("VERT", o.points.size() / 3, vectors(o.points)) +
                              array("FACE", o.faces.size(), faces) + array("PFCS", o.pointfaces.size(), pointfaces);
        if (!o.keys.empty()) content += array("QUAT", o.keys.size(), keys(o.keys));
        return chunk("MODL", content);
    }
};
