// Fog drawn as stacks of flat, evenly tinted, transparent polygons through the immediate-mode
// interface: screen-wide layers at increasing depth, slices across a box along one axis, and
// nested spherical shells. Density comes from the overlapping layers. Each drawing call leaves the
// channel-0 shader (material 0, render mode 3 "flattrans") and, for the volumes, the camera set.
#pragma once

#include "engine/core/kq_math.h"

struct kq_tgel;

// count layers across the clip window, layer k at depth depth0 + k x depthstep with alpha
// alpha0 + (k + 1) x alphastep; a layer whose alpha passes 255 is drawn at 255 and is the last.
// Nothing for a count or an alpha0 of 0 or less.
void kq_fog_display(int count, int alpha0, int alphastep, int depth0, int depthstep, int r, int g, int b);
// count slices of one alpha across a box centred on the origin of the staged coordinates, the
// camera position given relative to that centre: from the -half face, each a step of
// 2 x half / count along the axis, the +half face left out. Both sides are drawn. Nothing for a
// count or an alpha of 0 or less.
void kq_fog_displayboxx(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float halfx, float halfy,
                        float halfz, int count, int alpha, int r, int g, int b);
void kq_fog_displayboxy(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float halfx, float halfy,
                        float halfz, int count, int alpha, int r, int g, int b);
void kq_fog_displayboxz(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float halfx, float halfy,
                        float halfz, int count, int alpha, int r, int g, int b);
// Shells of one alpha around the origin, radius, radius - radius / layers and so on inward,
// stopping at a radius of 1 or less; each the sphere grid of `segments` rows and columns, both
// sides drawn. Nothing for layers or an alpha of 0 or less.
void kq_fog_displaysphere(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float radius, int layers,
                          int alpha, int segments, int r, int g, int b);

int kq_fog_ginstall(kq_tgel* program);
