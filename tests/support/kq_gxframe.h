// A frame of the graphics unit as the unit tests draw it: in pixels, y downwards.
#pragma once

#include <cstdint>

#include "platform/gx.h"
#include "platform/mtx.h"

// The unit started anew on a width x height frame, orthographic in pixels, positions and colours
// sent directly, nothing culled.
inline void kq_gxpixelframe(uint16_t width, uint16_t height)
{
    GXInit(nullptr, 0);
    GXSetViewport(0, 0, width, height, 0, 1);
    GXSetScissor(0, 0, width, height);
    Mtx44 projection;
    C_MTXOrtho(projection, 0, height, 0, width, 0, 1);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetCullMode(GX_CULL_NONE);
}
