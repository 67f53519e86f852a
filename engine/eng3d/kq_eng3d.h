// The 3D engine core's one state record, ptr_teng3d, and its getters. The record holds what the
// render back ends read of the engine: the flag word, the clipping window, the far limit and the
// field of view; the rest of the engine's state joins it in the same order.
#pragma once

#include <cstdint>

#include "engine/core/kq_math.h"

// Bits of kq_teng3d::flags.
enum : uint32_t {
    KQ_ENG3D_FLAG_WIREFRAME = 0x2, // every face drawn in render mode 1 (wire)
};

struct kq_teng3d {
    uint32_t flags;
    // Clipping window in screen pixels, bounds inclusive.
    int clipxmin;
    int clipxmax;
    int clipymin;
    int clipymax;
    int farlimit; // faces at this depth or beyond are not drawn
    int fov;      // field of view, engine angle (8192 steps a turn)
};

extern kq_teng3d* const ptr_teng3d;

int kq_eng3d_getflag();
int kq_eng3d_getclippingxmin();
int kq_eng3d_getclippingxmax();
int kq_eng3d_getclippingymin();
int kq_eng3d_getclippingymax();
int kq_eng3d_getclippingzmax();
int kq_eng3d_getfov();

class kq_eng3d {
public:
    static int getflag() { return kq_eng3d_getflag(); }
    static int getclippingxmin() { return kq_eng3d_getclippingxmin(); }
    static int getclippingxmax() { return kq_eng3d_getclippingxmax(); }
    static int getclippingymin() { return kq_eng3d_getclippingymin(); }
    static int getclippingymax() { return kq_eng3d_getclippingymax(); }
};
