// Render modes: the 26 ways a face channel's colour, vertex colours and texture combine with what
// is already drawn, their long and short names, and the per-mode drawing flags that tell the 3D
// engine's face queue whether a face is drawn at once or sorted back to front.
#pragma once

#include <cstdint>

enum kq_rendermode : int {
    KQ_RENDER_NULL,
    KQ_RENDER_WIRE,
    KQ_RENDER_FLAT,
    KQ_RENDER_FLATTRANS,
    KQ_RENDER_FLATADD,
    KQ_RENDER_FLATSUB,
    KQ_RENDER_FLATMUL,
    KQ_RENDER_GOUR,
    KQ_RENDER_GOURTRANS,
    KQ_RENDER_GOURADD,
    KQ_RENDER_GOURSUB,
    KQ_RENDER_GOURMUL,
    KQ_RENDER_MAP,
    KQ_RENDER_MAPTRANS,
    KQ_RENDER_MAPADD,
    KQ_RENDER_MAPSUB,
    KQ_RENDER_MAPMUL,
    KQ_RENDER_MAPBINARY,
    KQ_RENDER_MAPALPHA,
    KQ_RENDER_GOURMAP,
    KQ_RENDER_GOURMAPTRANS,
    KQ_RENDER_GOURMAPADD,
    KQ_RENDER_GOURMAPSUB,
    KQ_RENDER_GOURMAPMUL,
    KQ_RENDER_GOURMAPBINARY,
    KQ_RENDER_GOURMAPALPHA,
    KQ_RENDER_NBMODE
};

// Bit of kq_render_flag (and of a face's flags word): the mode blends with what lies behind it,
// so its faces are drawn back to front. "null" and "wire" count as blended.
constexpr uint32_t KQ_RENDER_BLENDED = 2;

// The drawing flags of each render mode. A mode outside 0..25 must never index it.
inline constexpr uint32_t kq_render_flag[KQ_RENDER_NBMODE] = {
    KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, 0, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED,
    KQ_RENDER_BLENDED, 0, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED,
    0, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, 0,
    KQ_RENDER_BLENDED, 0, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED, KQ_RENDER_BLENDED,
    0, KQ_RENDER_BLENDED,
};


constexpr bool kq_render_isvalidmode(int render) { return render >= 0 && render < KQ_RENDER_NBMODE; }
// The gour and gourmap families light each vertex with its own colour.
constexpr bool kq_render_isgouraud(int render)
{
    return (render >= KQ_RENDER_GOUR && render <= KQ_RENDER_GOURMUL) ||
           (render >= KQ_RENDER_GOURMAP && render <= KQ_RENDER_GOURMAPALPHA);
}

// The mode whose name equals `name`, ignoring the case of A-Z; -1 for none and for a null name.
int kq_baseed_getrendershortnameindex(const char* name);
int kq_baseed_getrendernameindex(const char* name);
// Writes the name of mode n into out (512 bytes), the empty string for n outside 0..25.
void kq_baseed_getindexedrendershortname(int n, char* out);
void kq_baseed_getindexedrendername(int n, char* out);

class kq_baseed {
public:
    static int getrendershortnameindex(char* name) { return kq_baseed_getrendershortnameindex(name); }
};
