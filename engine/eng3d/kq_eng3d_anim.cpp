// Texture animation of materials: the coordinates of the engine faces made this frame are moved
// from the scene's clock (block frames of a grid, scroll, ripple, wave), never the object's own.
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr float ANIM_FIXEDONE = 65536.0f;
constexpr int ANIM_TEXTURESIDE = 256;
constexpr int ANIM_RIPPLE = 32; // ripple amplitude in texture units
constexpr int ANIM_RIPPLEPHASESHIFT = 13;
constexpr int ANIM_WAVEPHASESHIFT = 12;
constexpr uint32_t ANIM_SCROLLMASK = 0xffffff; // the offset wraps every 256 units

int32_t anim_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// A texture coordinate in the animation's arithmetic. Plain vertices hold it as it is; with a
// screen-coordinate back end it is the 16.16 value of the stored coordinate over z, so that the
// wave angles keep sixteenths of a unit while the block rule still drops the fraction.
template <bool Screen>
struct tanimcoord;

template <>
struct tanimcoord<false> {
    float value;
    tanimcoord(float stored, float) : value(stored) {}
    int whole() const { return kq_float_toint(value); }
    int angle() const { return 16 * whole(); }
    void setwhole(int whole) { value = static_cast<float>(whole); }
    void add(float delta) { value += delta; }
    void addfixed(int32_t delta) { value += static_cast<float>(delta) / ANIM_FIXEDONE; }
    float stored(float) const { return value; }
};

template <>
struct tanimcoord<true> {
    int32_t value;
    tanimcoord(float stored, float z) : value(kq_float_toint(stored / z)) {}
    int whole() const { return value >> 16; }
    int angle() const { return value >> 12; }
    void setwhole(int whole) { value = whole << 16; }
    void add(float delta) { value = anim_add(value, kq_float_toint(delta * ANIM_FIXEDONE)); }
    void addfixed(int32_t delta) { value = anim_add(value, delta); }
    float stored(float z) const { return static_cast<float>(value) * z; }
};

// f(u, v) on channel c of every vertex of the face.
template <bool Screen, typename F>
void anim_eachvertex(kq_teng3dface* face, int c, F f)
{
    kq_teng3dvertex* vertex = face->vertex;
    for (int i = 0; i < face->nbvertex; ++i, vertex = vertex->next) {
        tanimcoord<Screen> u(vertex->u[c], vertex->z), v(vertex->v[c], vertex->z);
        f(u, v);
        vertex->u[c] = u.stored(vertex->z);
        vertex->v[c] = v.stored(vertex->z);
    }
}

// Frame f of a grid of 2^X by 2^Y unit cells, counted along the rows: each coordinate keeps its
// place within its cell and moves into the frame's cell.
template <bool Screen>
void anim_block(kq_teng3dface* face, int c, int x, int y, int32_t s)
{
    if (x == 0) return;
    const int frame = s >> 16, columns = ANIM_TEXTURESIDE >> x, rows = ANIM_TEXTURESIDE >> y;
    const int column = frame & (columns - 1), row = (frame & (columns * rows - 1)) / columns;
    const int cellx = 1 << x, celly = 1 << y;
    anim_eachvertex<Screen>(face, c, [&](tanimcoord<Screen>& u, tanimcoord<Screen>& v) {
        u.setwhole(((u.whole() & (cellx - 1)) + column * cellx) & (ANIM_TEXTURESIDE - 1));
        if (y != 0) v.setwhole(((v.whole() & (celly - 1)) + row * celly) & (ANIM_TEXTURESIDE - 1));
    });
}

// Each step of X or Y doubles the scrolling speed of its coordinate.
template <bool Screen>
void anim_scroll(kq_teng3dface* face, int c, int x, int y, int32_t s)
{
    auto offset = [s](int size) {
        return size == 0 ? 0 : static_cast<int32_t>((static_cast<uint32_t>(s) << (size - 1)) & ANIM_SCROLLMASK);
    };
    const int32_t du = offset(x), dv = offset(y);
    anim_eachvertex<Screen>(face, c, [du, dv](tanimcoord<Screen>& u, tanimcoord<Screen>& v) {
        u.addfixed(du);
        v.addfixed(dv);
    });
}

// Each coordinate swings by up to its amplitude with a phase from its place in the texture. The
// screen form takes the v swing's angle from the already moved u.
template <bool Screen>
void anim_wave(kq_teng3dface* face, int c, float amplitudeu, float amplitudev, int phase)
{
    anim_eachvertex<Screen>(face, c, [=](tanimcoord<Screen>& u, tanimcoord<Screen>& v) {
        const int a = u.angle(), b = v.angle();
        const float du = amplitudeu * kq_eng3d_getfcos(a) * kq_eng3d_getfcos(a + b + phase);
        int av = a;
        if constexpr (Screen) {
            u.add(du);
            av = u.angle();
        }
        const float dv = amplitudev * kq_eng3d_getfcos(b) * kq_eng3d_getfsin(av + b + phase);
        if constexpr (!Screen) u.add(du);
        v.add(dv);
    });
}

template <bool Screen>
void anim_apply(kq_teng3dface* face, const kq_tmaterial3d& material, int32_t s, int c)
{
    const int x = material.blocksizex, y = material.blocksizey;
    switch (material.animationtype) {
    case KQ_MATERIAL3D_ANIMATIONBLOCK: anim_block<Screen>(face, c, x, y, s); break;
    case KQ_MATERIAL3D_ANIMATIONSCROLL:
        if (x != 0 || y != 0)
            anim_scroll<Screen>(face, c, x, y, s);
        else
            anim_wave<Screen>(face, c, ANIM_RIPPLE, ANIM_RIPPLE, s >> ANIM_RIPPLEPHASESHIFT);
        break;
    case KQ_MATERIAL3D_ANIMATIONWAVE:
        anim_wave<Screen>(face, c, static_cast<float>(1 << x), static_cast<float>(1 << y), s >> ANIM_WAVEPHASESHIFT);
        break;
    case KQ_MATERIAL3D_ANIMATIONTEXTURE:
        if (x != 0 || y != 0) anim_scroll<Screen>(face, c, x, y, s);
        break;
    default: break;
    }
}

} // namespace

void kq_eng3d_updatematerialanim(kq_teng3dface* face, const kq_tmaterial3d* material, int clock, int channel)
{
    if (!face || !material || channel < 0 || channel >= KQ_ENG3D_NBCHANNEL) return;
    const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(clock) * static_cast<uint32_t>(material->animationspeed));
    if (ptr_teng3d->flags & (KQ_ENG3D_FLAG_CAMERASPACE | KQ_ENG3D_FLAG_DEPTHBUFFER))
        anim_apply<false>(face, *material, s, channel);
    else
        anim_apply<true>(face, *material, s, channel);
}
