// The profiler's overlays over a 3D frame: the compact one drawn straight into the 2D screen inside
// the 3D clip window with the fast debug text, and the full one as translucent quads and the text
// of a 3D font queued in an open 3D frame. Both lock the profiler so that their own drawing is not
// measured.
#include <algorithm>
#include <cstdint>

#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"

namespace {

// Every bar of the 3D overlays is drawn half translucent.
constexpr int PROFILE3D_ALPHA = 128;
// A frame time of this many milliseconds fills the frame-time bar.
constexpr int64_t PROFILE3D_FULLFRAME = 40;
// The compact overlay: boxes 10 pixels high, 2 pixels below the top of their text row.
constexpr int PROFILE3D_BOXTOP = 2;
constexpr int PROFILE3D_BOXHEIGHT = 10;
constexpr int PROFILE3D_TEXTCOLOUR = 0xFFFF;
// The full overlay spans the 3D virtual screen's width.
constexpr int PROFILE3D_FULLWIDTH = 256;

struct tprofile3dcolour {
    int r, g, b;
};
constexpr tprofile3dcolour PROFILE3D_YELLOW = {255, 255, 0};
constexpr tprofile3dcolour PROFILE3D_RED = {255, 0, 0};
constexpr tprofile3dcolour PROFILE3D_GREEN = {0, 255, 0};

struct tprofile3dbar {
    tprofile3dcolour colour;
    int width;
};

// At most two bars on a row: the frame time above 40 ms shows red and yellow.
struct tprofile3drow {
    tprofile3dbar bar[2];
    int nbbar;
    void add(tprofile3dcolour colour, int width) { bar[nbbar++] = {colour, width}; }
};

const kq_tprofileelement& profile3d_element(int index)
{
    return *static_cast<const kq_tprofileelement*>(kq_xarray_getcell(ptr_tprofile->element, index, 0));
}

// part / whole of the full width, truncated.
int profile3d_share(int fullwidth, int64_t part, int64_t whole)
{
    return static_cast<int>(std::clamp<int64_t>(fullwidth * part / whole, INT32_MIN, INT32_MAX));
}

// The bars of row `index` in drawing order: beside the rate the frame time, yellow up to a full bar
// at 40 ms and above that a red bar shrinking with the full yellow one, the red first when
// `redfirst`; on a time element's row its share of the frame.
tprofile3drow profile3d_rowbars(int index, int fullwidth, bool redfirst)
{
    tprofile3drow row{};
    if (index == KQ_PROFILE_FPS) {
        const int64_t frametime = profile3d_element(KQ_PROFILE_TIMER).publishedvalue;
        if (frametime <= PROFILE3D_FULLFRAME) {
            row.add(PROFILE3D_YELLOW, profile3d_share(fullwidth, frametime, PROFILE3D_FULLFRAME));
        } else {
            const int red = profile3d_share(fullwidth, PROFILE3D_FULLFRAME, frametime);
            if (redfirst) row.add(PROFILE3D_RED, red);
            row.add(PROFILE3D_YELLOW, fullwidth);
            if (!redfirst) row.add(PROFILE3D_RED, red);
        }
    }
    const kq_tprofileelement& element = profile3d_element(index);
    const int64_t frame = profile3d_element(KQ_PROFILE_FASTTIMER).publishedvalue;
    if (element.type == KQ_PROFILE_TIME && frame != 0)
        row.add(PROFILE3D_GREEN, profile3d_share(fullwidth, element.publishedvalue, frame));
    return row;
}

// An enabled profiler has its elements, the built-in ones included.
bool profile3d_shown() { return kq_profile_isenabled() && kq_profile_getnbelement() >= KQ_PROFILE_NBBUILTIN; }

kq_tfont* profile3d_font()
{
    for (kq_tfont* font = kq_font_getindexedfont(0); font; font = kq_font_getnextfont(font)) {
        const int type = kq_font_gettype(font);
        if (type == KQ_FONT_FIXED3D || type == KQ_FONT_PROPORTIONAL3D) return font;
    }
    return nullptr;
}

} // namespace

int kq_profile_fastdisplay3d()
{
    if (!profile3d_shown()) return 0;
    kq_profile_lock();
    const int left = kq_eng3d_getclippingxmin();
    const int width = kq_eng3d_getclippingxmax() - left + 1;
    const int top = kq_eng3d_getclippingymin();
    char text[KQ_STR_BUFFERSIZE];
    for (int i = 0; i < kq_profile_getnbelement(); ++i) {
        const int y = top + ptr_teng3d->fastprintline + PROFILE3D_BOXTOP;
        const tprofile3drow row = profile3d_rowbars(i, width, false);
        for (int n = 0; n < row.nbbar; ++n) {
            const tprofile3dbar& bar = row.bar[n];
            kq_screen_drawbox(left, y, bar.width, PROFILE3D_BOXHEIGHT, PROFILE3D_ALPHA, bar.colour.r, bar.colour.g,
                              bar.colour.b, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
        }
        kq_profile_generatedisplaystring(i, text);
        kq_render_fastprint(text, PROFILE3D_TEXTCOLOUR); // moves on to the next text row
    }
    kq_profile_unlock();
    return 0;
}

int kq_profile_display3d()
{
    kq_tfont* font = profile3d_font();
    if (!profile3d_shown() || !font) return 0;
    kq_profile_lock();
    const float rowheight = kq_font_getscreensizey(font);
    const float barheight = rowheight - 1.0f;
    const float depth = kq_driver_getznearlimit();
    char text[KQ_STR_BUFFERSIZE];
    for (int i = 0; i < kq_profile_getnbelement(); ++i) {
        const float y = static_cast<float>(i) * rowheight;
        kq_profile_generatedisplaystring(i, text);
        kq_font_strprint(font, text, 0.0f, y, 255, 255, 255, 255);
        const tprofile3drow row = profile3d_rowbars(i, PROFILE3D_FULLWIDTH, true);
        for (int n = 0; n < row.nbbar; ++n) {
            const tprofile3dbar& bar = row.bar[n];
            kq_render_shader(0, 0, PROFILE3D_ALPHA, bar.colour.r, bar.colour.g, bar.colour.b, KQ_RENDER_FLATTRANS);
            // From the left edge: centred on half its width.
            const float barwidth = static_cast<float>(bar.width);
            kq_render_sprite(barwidth / 2.0f, y + barheight / 2.0f, depth, barwidth, barheight);
        }
    }
    kq_profile_unlock();
    return 0;
}
