// Where a texel lies in a texture of the graphics unit: tiles stored left to right, then top to
// bottom, texels in rows inside a tile, words big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// Byte offset of texel (x, y) of a texture `width` texels wide whose tiles are tw x th texels of
// `tilebytes` bytes, `texel` bytes a texel.
inline size_t kq_gxtileoffset(int x, int y, int width, int tw, int th, int tilebytes, int texel)
{
    const int tilesx = (width + tw - 1) / tw;
    return (size_t(y / th) * tilesx + x / tw) * tilebytes + size_t((y % th) * tw + x % tw) * texel;
}

// Texel (x, y) of a 16-bit texture (4 x 4 tiles of 32 bytes).
inline uint16_t kq_gxtexel16(const void* buffer, int x, int y, int width)
{
    const auto* at = static_cast<const uint8_t*>(buffer) + kq_gxtileoffset(x, y, width, 4, 4, 32, 2);
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}
