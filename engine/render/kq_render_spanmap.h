// The textured span fillers of the software rasterizer: fourteen render modes (12-25), each on the
// three kinds of prepared texture (8-bit palette, 12-bit ARGB4444, 16-bit RGB565). They are the
// entries of the back end's dispatch; each draws the current triangle of the span buffer.
#pragma once

// The flat-lit 16-bit members draw pieces of sixteen pixels through a 256-bit path of their own
// where the processor's AVX2 paths are used (platform/hostcpu.h): the same pixels and depths.

void kq_render_map8();
void kq_render_map12();
void kq_render_map16();
void kq_render_maptrans8();
void kq_render_maptrans12();
void kq_render_maptrans16();
void kq_render_mapadd8();
void kq_render_mapadd12();
void kq_render_mapadd16();
void kq_render_mapsub8();
void kq_render_mapsub12();
void kq_render_mapsub16();
void kq_render_mapmul8();
void kq_render_mapmul12();
void kq_render_mapmul16();
void kq_render_mapbinary8();
void kq_render_mapbinary12();
void kq_render_mapbinary16(); // the key is ignored: draws as kq_render_map16
void kq_render_mapalpha8();
void kq_render_mapalpha12();
void kq_render_mapalpha16(); // texel alpha is ignored: draws as kq_render_maptrans16
void kq_render_gourmap8();
void kq_render_gourmap12();
void kq_render_gourmap16();
void kq_render_gourmaptrans8();
void kq_render_gourmaptrans12();
void kq_render_gourmaptrans16();
void kq_render_gourmapadd8();
void kq_render_gourmapadd12();
void kq_render_gourmapadd16();
void kq_render_gourmapsub8();
void kq_render_gourmapsub12();
void kq_render_gourmapsub16();
void kq_render_gourmapmul8();
void kq_render_gourmapmul12();
void kq_render_gourmapmul16();
void kq_render_gourmapbinary8();
void kq_render_gourmapbinary12();
void kq_render_gourmapbinary16(); // draws as kq_render_gourmap16
void kq_render_gourmapalpha8();
void kq_render_gourmapalpha12();
void kq_render_gourmapalpha16(); // draws as kq_render_gourmaptrans16
