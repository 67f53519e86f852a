// Hand-built chunk bytes for the tests of old and damaged files.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/kq_types.h"
#include "engine/files/kq_crunch.h"

constexpr int kq_chunckstringmethod = 3;  // packed strings use compression method 3

inline std::string kq_chunckbytes(const char* tag, const std::string& payload)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), tag, 4);
    kq_le_set32(bytes.data() + 4, static_cast<uint32_t>(payload.size() + 8));
    return bytes + payload;
}

inline std::string kq_chunckint(int value)
{
    std::string bytes(4, '\0');
    kq_le_set32(bytes.data(), static_cast<uint32_t>(value));
    return bytes;
}

inline std::string kq_chunckints(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values) bytes += kq_chunckint(value);
    return bytes;
}

inline std::string kq_chunckfloats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values) {
        std::string field(4, '\0');
        kq_le_setfloat(field.data(), value);
        bytes += field;
    }
    return bytes;
}

// A text in a fixed field of size bytes.
inline std::string kq_chunckfield(const std::string& text, size_t size = 512)
{
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// Bytes packed with a compression method, as a packed stream is stored.
inline std::string kq_chunckpack(const std::string& bytes, int method)
{
    std::string packed(static_cast<size_t>(kq_crunch_getsize(static_cast<int>(bytes.size()))), '\0');
    int packedsize = static_cast<int>(bytes.size());
    kq_crunch_pack(bytes.data(), nullptr, packed.data(), 0, &packedsize, method);
    return packed.substr(0, static_cast<size_t>(packedsize));
}

// A packed string as the chunk layer writes it: length with the NUL, packed length, then the
// text and its NUL packed with the strings' method.
inline std::string kq_chunckpacked(const std::string& text)
{
    const std::string packed = kq_chunckpack(std::string(text.c_str(), text.size() + 1), kq_chunckstringmethod);
    std::string bytes(4, '\0');
    kq_le_set16(bytes.data(), static_cast<uint16_t>(text.size() + 1));
    kq_le_set16(bytes.data() + 2, static_cast<uint16_t>(packed.size()));
    return bytes + packed;
}

// The chunks lying one after another in bytes, as (tag, payload) pairs, with the offset of each
// chunk's tag from the start of bytes plus base; a cut chunk ends the list.
struct KqChunck {
    std::string tag;
    std::string payload;
    size_t offset;
};

inline std::vector<KqChunck> kq_chunckchildren(const std::string& bytes, size_t base = 0)
{
    std::vector<KqChunck> list;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = kq_le_get32(bytes.data() + at + 4);
        if (size < 8 || size > bytes.size() - at) break;
        list.push_back({bytes.substr(at, 4), bytes.substr(at + 8, size - 8), base + at});
        at += size;
    }
    return list;
}
