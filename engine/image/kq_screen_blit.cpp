// Picture blits onto the 2D screen: pictures of any depth combined with the screen's pixels by
// the ten draw modes. The mode and the picture's depth are decided once per call; each pair has
// its own pixel loop.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/image/kq_bitmap_internal.h"
#include "engine/image/kq_screen.h"

namespace {

constexpr int BLIT_NBMODE = 10;
constexpr int BLIT_BINARYALPHA = 128;
constexpr int BLIT_SCREENBYTES = 2;

// A factor as every drawing routine takes it: negative is 0, above 192 it is limited to 255 and
// raised by one, so that 255 leaves a channel as it is.
int blit_factor(int factor)
{
    if (factor < 0) return 0;
    return factor <= 192 ? factor : std::min(factor, 255) + 1;
}

int blit_scale(int value, int factor) { return (value * factor) >> 8; }

struct tblitfactors {
    int fa, fr, fg, fb;
};

// The rows and columns of a blit that land on the screen and come from the picture.
struct tblitrun {
    const uint8_t* source; // first pixel drawn
    int sourcepitch;       // bytes of a picture row
    uint8_t* destination;
    int destinationpitch;
    int columns;
    int rows;
};

// One channel of a mode's result; k is the weight of the alpha modes.
template <int mode> int blit_channel(int s, int d, int f, int k)
{
    if constexpr (mode == 0 || mode == 6) return s;
    if constexpr (mode == 1 || mode == 7) return blit_scale(s, f);
    if constexpr (mode == 2) return std::min(255, d + s);
    if constexpr (mode == 3) return std::min(255, d + blit_scale(s, f));
    if constexpr (mode == 4) return std::max(0, d - s);
    if constexpr (mode == 5) return std::max(0, d - blit_scale(s, f));
    if constexpr (mode == 8) return d + ((k * (s - d)) >> 8);
    if constexpr (mode == 9) return d + ((k * (blit_scale(s, f) - d)) >> 8);
}

// Pictures of 16 and 24 bits carry no alpha: they are always drawn, weighted by the factor alone.
template <class tread> constexpr bool blit_hasalpha = !std::is_same_v<tread, kq_tbitmapread565> &&
                                                      !std::is_same_v<tread, kq_tbitmapread24>;

template <int mode, class tread>
void blit_rows(const tblitrun& run, tread read, const tblitfactors& f)
{
    const kq_tbitmapread565 readscreen;
    const kq_tbitmapwrite565 write;
    for (int j = 0; j < run.rows; ++j) {
        const uint8_t* source = run.source + static_cast<ptrdiff_t>(j) * run.sourcepitch;
        uint8_t* destination = run.destination + static_cast<ptrdiff_t>(j) * run.destinationpitch;
        for (int i = 0; i < run.columns; ++i, source += tread::bytes, destination += BLIT_SCREENBYTES) {
            const kq_tbitmapargb s = read(source);
            if constexpr ((mode == 6 || mode == 7) && blit_hasalpha<tread>)
                if (s.a < BLIT_BINARYALPHA) continue;
            int k = 0;
            if constexpr (mode == 8 || mode == 9) {
                k = f.fa;
                if constexpr (blit_hasalpha<tread>) {
                    k = (f.fa * s.a) >> 8;
                    if (k > 192) ++k;
                }
            }
            const kq_tbitmapargb d = readscreen(destination);
            write(destination, {255, kq_bitmap_byte(blit_channel<mode>(s.r, d.r, f.fr, k)),
                                kq_bitmap_byte(blit_channel<mode>(s.g, d.g, f.fg, k)),
                                kq_bitmap_byte(blit_channel<mode>(s.b, d.b, f.fb, k))});
        }
    }
}

// Plain copy of the rows of a 16-bit picture: the screen's own pixel format.
void blit_copyrows(const tblitrun& run)
{
    for (int j = 0; j < run.rows; ++j)
        std::memcpy(run.destination + static_cast<ptrdiff_t>(j) * run.destinationpitch,
                    run.source + static_cast<ptrdiff_t>(j) * run.sourcepitch,
                    static_cast<size_t>(run.columns) * BLIT_SCREENBYTES);
}

template <int mode> void blit_mode(const kq_tbitmap* picture, const tblitrun& run, const tblitfactors& f)
{
    if (mode == 0 && picture->bitpixel == 16) {
        blit_copyrows(run);
        return;
    }
    kq_bitmap_withreader(picture, [&](auto read) { blit_rows<mode>(run, read, f); });
}

template <int... modes>
void blit_dispatch(int mode, const kq_tbitmap* picture, const tblitrun& run, const tblitfactors& f,
                   std::integer_sequence<int, modes...>)
{
    ((mode == modes ? blit_mode<modes>(picture, run, f) : void()), ...);
}

// First and end offsets along one axis: i draws where 0 <= at + i < screen and
// 0 <= from + i < picture, for 0 <= i < count.
bool blit_span(int at, int from, int count, int screen, int picture, int& first, int& end)
{
    first = static_cast<int>(std::max<int64_t>({0, -int64_t{at}, -int64_t{from}}));
    end = static_cast<int>(std::min<int64_t>({count, int64_t{screen} - at, int64_t{picture} - from}));
    return first < end;
}

} // namespace

void kq_screen_drawbitmapblock(int x, int y, int sourcex, int sourcey, int sourcesizex, int sourcesizey,
                               kq_tbitmap* picture, int mode, int fa, int fr, int fg, int fb)
{
    uint16_t* screen = kq_screen_getbuffer();
    if (!picture || !screen || mode < 0 || mode >= BLIT_NBMODE) return;
    if (!kq_bitmap_makeplain(picture)) return;
    if (picture->bitpixel != 8 && picture->bitpixel != 16 && picture->bitpixel != 24 && picture->bitpixel != 32) return;
    const int bytes = picture->bitpixel / 8;
    int i0, i1, j0, j1;
    if (!blit_span(x, sourcex, sourcesizex, kq_screen_getsizex(), picture->sizex, i0, i1)) return;
    if (!blit_span(y, sourcey, sourcesizey, kq_screen_getsizey(), picture->sizey, j0, j1)) return;
    const int screenpitch = kq_screen_getsizex() * BLIT_SCREENBYTES;
    const int picturepitch = picture->sizex * bytes;
    tblitrun run;
    run.source = picture->picture + static_cast<ptrdiff_t>(sourcey + j0) * picturepitch +
                 static_cast<ptrdiff_t>(sourcex + i0) * bytes;
    run.sourcepitch = picturepitch;
    run.destination = reinterpret_cast<uint8_t*>(screen) + static_cast<ptrdiff_t>(y + j0) * screenpitch +
                      static_cast<ptrdiff_t>(x + i0) * BLIT_SCREENBYTES;
    run.destinationpitch = screenpitch;
    run.columns = i1 - i0;
    run.rows = j1 - j0;
    const tblitfactors factors = {blit_factor(fa), blit_factor(fr), blit_factor(fg), blit_factor(fb)};
    blit_dispatch(mode, picture, run, factors, std::make_integer_sequence<int, BLIT_NBMODE>{});
}

void kq_screen_drawbitmap(int x, int y, kq_tbitmap* picture, int mode, int fa, int fr, int fg, int fb)
{
    if (!picture) return;
    kq_screen_drawbitmapblock(x, y, 0, 0, picture->sizex, picture->sizey, picture, mode, fa, fr, fg, fb);
}
