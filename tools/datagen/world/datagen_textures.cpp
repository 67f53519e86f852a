/*
 * Paints a square picture by working out, for each pixel, how far to go from the first colour to
 * the second. shareof() picks the pattern of the kind, and the patterns draw their irregularity
 * from a hash of seed and coordinates. The seed depends on the texture's name, so two textures of
 * one kind can differ while each repeats exactly. A new kind has to be added both to shareof() and
 * to the list in datagen_texture_known(), since shareof() paints an unknown kind as plain.
 */
#include "tools/datagen/world/datagen_textures.h"

#include <cmath>
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tools/datagen/gfx/datagen_paint.h"
#include "tools/datagen/stage.h"

namespace {

// A value in 0..1 of the pixel's hash: the grain of every kind.
float grain(uint32_t seed, int x, int y)
{
    // The unsigned arithmetic wraps, so the result is the same everywhere. Callers that divide x
    // or y first get one value for a whole block of pixels.
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 374761393u) ^ (static_cast<uint32_t>(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

tkqcolor mix(tkqcolor a, tkqcolor b, float t)
{
    auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {channel(a.a, b.a), channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// How far each kind moves from the first colour towards the second at a pixel.
float planks(uint32_t seed, int x, int y, int size)
{
    // Needs a size of at least 8. At size 256 a board is 32 high, and row 1 is shifted by 128 + 51
    // = 179, which puts its end seam at x = 77.
    const int board = size / 8, row = y / board, offset = (row % 2) * size / 2 + row * size / 5;
    if (y % board == 0 || (x + offset) % size == 0) return 1.0f;
    // Away from the seams the share stays at or below 0.37, so boards keep near the first colour.
    const float streak = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.11f + static_cast<float>(row) * 1.7f + grain(seed, row, 0) * 6.0f);
    return 0.15f * streak + 0.1f * grain(seed, x, y) + 0.12f * grain(seed, row, 1);
}

float tiles(uint32_t seed, int x, int y, int size)
{
    const int tile = size / 4;
    if (x % tile < 2 || y % tile < 2) return 1.0f;
    return 0.08f * grain(seed, x, y) + 0.06f * grain(seed, x / tile, y / tile);
}

float water(uint32_t seed, int x, int y, int size)
{
    const float k = 6.2831853f / static_cast<float>(size);
    // Six whole waves down and two whole sways across fit the picture, so the bands meet at its
    // edges when it repeats.
    const float wave = std::sin(static_cast<float>(y) * k * 6 + std::sin(static_cast<float>(x) * k * 2) * 1.5f);
    return 0.35f + 0.3f * wave + 0.15f * grain(seed, x, y);
}

float shareof(const std::string& kind, uint32_t seed, int x, int y, int size)
{
    if (kind == "planks") return planks(seed, x, y, size);
    if (kind == "tiles") return tiles(seed, x, y, size);
    if (kind == "sand") return 0.5f * grain(seed, x, y) + 0.3f * grain(seed, x / 4, y / 4);
    if (kind == "grass") return 0.7f * grain(seed, x, y / 3) + 0.3f * grain(seed, x / 8, y / 8);
    if (kind == "water") return water(seed, x, y, size);
    if (kind == "sky") return static_cast<float>(y) / static_cast<float>(size - 1);
    // Six bands: at size 256 the first covers rows 0 to 42, and row 43 starts the second.
    if (kind == "stripes") return (y * 6 / size) % 2 == 0 ? 0.0f : 1.0f;
    if (kind == "bark") return 0.6f * grain(seed, x / 2, y / 24) + 0.2f * grain(seed, x, y);
    return 0.06f * grain(seed, x, y);  // plain
}

} // namespace

bool datagen_texture_known(const std::string& kind)
{
    for (const char* k : {"plain", "planks", "tiles", "sand", "grass", "water", "sky", "stripes", "bark"})
        if (kind == k) return true;
    return false;
}

kq_tbitmap* datagen_texture_make(const std::string& name, const std::string& kind, int size, tkqcolor first, tkqcolor second)
{
    tkqcanvas canvas(size, size);
    const uint32_t seed = datagen_stage_seed("rooms", name);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float t = shareof(kind, seed, x, y, size);
            // mix() casts to a byte, so a share outside 0 to 1 could wrap a channel; it is clamped
            // here.
            canvas.set(x, y, mix(first, second, t < 0 ? 0 : t > 1 ? 1 : t));
        }
    kq_tbitmap* picture = datagen_paint_picture(canvas, name.c_str());
    kq_bitmap_convert24(picture);  // opaque
    return picture;
}
