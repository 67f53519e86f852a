// Base types and byte-exact field access shared by every engine module.
#pragma once

#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>

// The script "long" and every 32-bit word of the stored formats: never the host's C long.
using kq_long = int32_t;
using kq_ulong = uint32_t;
// Pointer-kind script values and pointer slots of the script machine and the parameter cells.
using kq_ptrint = intptr_t;

// Float to int, truncating toward zero and saturating: out-of-range casts are undefined in C++.
// NaN gives INT32_MIN, as the original processor's conversion did.
inline int32_t kq_float_toint(double value)
{
    if (std::isnan(value)) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// 32-bit integer arithmetic that wraps as the original processor's did, for the values meant to
// wrap (integers read from text, fixed point, the script's integers, hashes): signed overflow is
// undefined in C++, and the sanitizer builds report any other.
inline int32_t kq_wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t kq_wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t kq_wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t kq_wrap_neg(int32_t a) { return kq_wrap_sub(0, a); }

// Little-endian fields of the engine's files.
inline uint16_t kq_le_get16(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t kq_le_get32(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline void kq_le_set16(void* at, uint16_t value)
{
    auto* b = static_cast<uint8_t*>(at);
    b[0] = static_cast<uint8_t>(value);
    b[1] = static_cast<uint8_t>(value >> 8);
}

inline void kq_le_set32(void* at, uint32_t value)
{
    auto* b = static_cast<uint8_t*>(at);
    b[0] = static_cast<uint8_t>(value);
    b[1] = static_cast<uint8_t>(value >> 8);
    b[2] = static_cast<uint8_t>(value >> 16);
    b[3] = static_cast<uint8_t>(value >> 24);
}

inline float kq_le_getfloat(const void* at)
{
    uint32_t bits = kq_le_get32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void kq_le_setfloat(void* at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    kq_le_set32(at, bits);
}

// Big-endian fields: the game's profile save file keeps the console's byte order.
inline uint16_t kq_be_get16(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t kq_be_get32(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

inline uint64_t kq_be_get64(const void* at)
{
    const auto* b = static_cast<const uint8_t*>(at);
    return static_cast<uint64_t>(kq_be_get32(b)) << 32 | kq_be_get32(b + 4);
}

inline void kq_be_set16(void* at, uint16_t value)
{
    auto* b = static_cast<uint8_t*>(at);
    b[0] = static_cast<uint8_t>(value >> 8);
    b[1] = static_cast<uint8_t>(value);
}

inline void kq_be_set32(void* at, uint32_t value)
{
    auto* b = static_cast<uint8_t*>(at);
    b[0] = static_cast<uint8_t>(value >> 24);
    b[1] = static_cast<uint8_t>(value >> 16);
    b[2] = static_cast<uint8_t>(value >> 8);
    b[3] = static_cast<uint8_t>(value);
}

inline float kq_be_getfloat(const void* at)
{
    uint32_t bits = kq_be_get32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void kq_be_setfloat(void* at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    kq_be_set32(at, bits);
}
