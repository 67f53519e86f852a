// State shared by the parts of the graphics stand-in (set-up, frame buffer and copy).
#pragma once

#include "platform/gx.h"

extern GXHostState gx_state;

// The embedded frame buffer, kept in three planes so that the display copy is a plain copy of
// rows: the top bits of each colour as RGB565 stored low byte first (the external frame buffer's
// own format), the low bits (red 3, green 2, blue 3, from the high bit down) and the alpha.
struct gxtframebuffer {
    uint8_t rgb565[GX_EFB_HEIGHT][GX_EFB_WIDTH][2];
    uint8_t lowbits[GX_EFB_HEIGHT][GX_EFB_WIDTH];
    uint8_t alpha[GX_EFB_HEIGHT][GX_EFB_WIDTH];
};

extern gxtframebuffer gx_framebuffer;

// The pixel at (x, y), inside the EFB, as A, R, G, B from the high byte down.
void gx_framebufferwrite(uint16_t x, uint16_t y, uint32_t argb);
uint32_t gx_framebufferread(uint16_t x, uint16_t y);
// Every pixel black with alpha 0.
void gx_framebufferreset();
