// The disc's texture cache as the game uses it: the folder of the ".txc" files and which kinds of
// texture they keep. The game installs the 3D engine so that a material's picture shrinks once its
// texture is uploaded; whatever reads a level picture after that (the fonts measuring their glyphs)
// reads it from these files, which the data generator writes with the same settings.
#pragma once

#include "engine/scene/kq_material3d.h"

inline constexpr char WG_TEXTURECACHE_DIRECTORY[] = "textures_wii";
// Slots 0 to 7: 8-bit, blocks, (blocks with alpha), 565, 4444, 1555, (24-bit), 32-bit.
inline constexpr int WG_TEXTURECACHE_MASKS[8] = {1, 1, 0, 1, 1, 1, 0, 1};

inline void wg_texturecache_use()
{
    kq_material3d_setcachedtexturedirectory(WG_TEXTURECACHE_DIRECTORY);
    for (int slot = 0; slot < 8; ++slot) kq_material3d_setcachedtexturedirectorymask(slot, WG_TEXTURECACHE_MASKS[slot]);
}
