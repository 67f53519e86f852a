// State shared by the parts of the graphics stand-in: set-up and copy (gx.cpp), draw state
// (gx_state.cpp), vertices, transform and clipping (gx_transform.cpp), display lists
// (gx_displaylist.cpp), rasterisation (gx_raster.cpp), textures (gx_texture.cpp), the per-pixel
// stages from colour to blending (gx_blend.cpp), the commands from the processor to the unit's
// thread (gx_fifo.cpp) and the raster's bands of rows shared among threads (gx_bands.cpp).
//
// The processor's side of each GX call sends a command (gx_send) that the unit runs, on its own
// thread or at once; the unit's state below belongs to whoever runs the commands. The processor
// reads or writes it, or memory the unit writes, only after gx_sync.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <tuple>
#include <type_traits>

#include "platform/gx.h"

#if defined(__x86_64__)
#include <immintrin.h>
// The functions of the AVX2 paths, called only where the processor's are used (platform/hostcpu.h).
#define GX_WIDE __attribute__((target("avx2")))
#endif

extern GXHostState gx_state;
extern GXHostDrawState gx_draw;
// The processor's: the frame being made will not be looked at (GXHostSkipDrawing), so its
// primitives are not even sent, and the 2D flip's poke and the display copy leave the EFB and the
// external frame buffer as they are.
extern bool gx_drawingskipped;

// ---- The unit's thread (gx_fifo.cpp) ---------------------------------------------------------

// Every command runs at once on the caller's thread (one thread, or none started yet).
extern bool gx_fifoinline;
// Room for a command of `bytes` in the ring, written by the caller and then committed.
uint8_t* gx_fiforeserve(size_t bytes);
void gx_fifocommit(size_t bytes);
// Lets the unit's thread run what has been written so far: after a command that brings it much work
// (a display list's call); the others reach it by the few kilobytes.
void gx_fifoflush();
// Waits until the unit has run every command sent and drawn all their pixels (the processor helps
// it draw meanwhile): the unit's state and the memory it writes are then the processor's to read and
// write until it sends another command.
void gx_sync();
// Marks in the unit's stream of commands, counted from the program's start: the unit reaches a
// mark once every command sent before it has run and drawn all its pixels. Sends one (and lets the
// unit see it), and gives its number.
uint64_t gx_mark();
// Whether the unit has reached the mark, without waiting.
bool gx_reached(uint64_t mark);
// Waits until the unit has reached the mark (the processor helps it draw meanwhile).
void gx_waitfor(uint64_t mark);
// The unit's, before a command that reads the EFB: every pixel of the commands before it drawn.
void gx_pixelsdrawn();
// While frames are not drawn the processor runs every command at once and the unit's threads sleep;
// they draw again after (gx_fifo.cpp).
void gx_unitrest(bool rest);
// The threads KQ_THREADS asks for (its value, or null where it is not set: the cores the process
// may use). A malformed value stops the program.
uint32_t gx_threadsetting(const char* value);
// Starts the unit's threads as KQ_THREADS asks, unless the host has chosen how many.
void gx_unitconfigure();

// A command in the ring: the function that runs it, then its arguments' bytes, to a multiple of 8
// bytes. Its run function runs it and gives its length; a null one sends the reader back to the
// ring's start.
using gxtcommandrun = size_t (*)(const uint8_t* arguments);

template <auto F> struct gxtcommand;
template <class... A, void (*F)(A...)> struct gxtcommand<F> {
    static_assert((std::is_trivially_copyable_v<A> && ...), "a command's arguments are copied as bytes");
    static constexpr size_t bytes = (sizeof(gxtcommandrun) + (sizeof(A) + ... + 0) + 7) & ~size_t{7};

    static size_t run(const uint8_t* at)
    {
        std::tuple<A...> arguments;
        std::apply([&](auto&... argument) { ((std::memcpy(&argument, at, sizeof argument), at += sizeof argument), ...); },
                   arguments);
        std::apply(F, arguments);
        return bytes;
    }

    static void send(A... arguments)
    {
        if (gx_fifoinline) return F(arguments...);
        uint8_t* at = gx_fiforeserve(bytes);
        const gxtcommandrun runner = run;
        std::memcpy(at, &runner, sizeof runner);
        at += sizeof runner;
        ((std::memcpy(at, &arguments, sizeof arguments), at += sizeof arguments), ...);
        gx_fifocommit(bytes);
    }
};

// The unit runs F with these arguments, in the order of the processor's calls.
template <auto F, class... T> void gx_send(T... arguments) { gxtcommand<F>::send(arguments...); }

#if defined(__x86_64__)
// Whether the processor asks for lines to write (PREFETCHW); where it cannot, a plain prefetch
// stands in. On a cache line of its own: every thread of the unit reads it at every span, and a
// neighbour that one of them writes as often would pass the line to and fro.
struct alignas(64) gxtwriteprefetch {
    bool supported;
};
extern const gxtwriteprefetch gx_writeprefetch;
#endif

// Asks for a cache line this thread is about to write. A line that another thread last read or
// wrote, on another core, then comes already claimed for writing, ahead of the store: otherwise the
// store waits for the line and then for its claim, and the stores and loads behind it wait too:
// between two cache complexes, a two-thread frame took about a tenth longer so.
inline void gx_prefetchwrite(const void* at)
{
#if defined(__x86_64__)
    if (gx_writeprefetch.supported) asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
    else __builtin_prefetch(at);
#else
    __builtin_prefetch(at, 1);
#endif
}

// A writer's lines asked for ahead of it as it goes through a buffer that other threads read: up to
// `bytes` past its position, half of that at a time.
struct gxtwriteahead {
    static constexpr uint64_t bytes = 4096;
    uint64_t fetched = 0; // bytes asked for

    // `position`: the writer's bytes so far, `end` none beyond, `at` a byte's address.
    template <class At> void ask(uint64_t position, uint64_t end, const At& at)
    {
        if (fetched >= position + bytes / 2) return;
        fetched = std::max(fetched, position & ~uint64_t{63});
        for (const uint64_t to = std::min(position + bytes, end); fetched < to; fetched += 64) gx_prefetchwrite(at(fetched));
    }
};

// A moment's wait in a loop that polls another thread.
inline void gx_pause()
{
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Where threads sleep until what they wait for holds, woken by whoever may have made it hold. They
// poll a little first: the unit's threads hand work to each other many times a frame.
struct gxtsignal {
    static constexpr int spins = 200;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> sleepers{0};

    template <class Ready> void wait(Ready ready)
    {
        for (int spin = 0; spin < spins; ++spin) {
            if (ready()) return;
            gx_pause();
        }
        std::unique_lock lock(mutex);
        sleepers.fetch_add(1, std::memory_order_acq_rel);
        changed.wait(lock, ready);
        sleepers.fetch_sub(1, std::memory_order_relaxed);
    }

    // Call after making what a sleeper waits for hold. Both sides change the count of sleepers:
    // either this sees the sleeper, or the sleeper sees what was made to hold.
    void wake() { wake(false); }
    // Wakes one sleeper, for work that any of them takes.
    void wakeone() { wake(true); }

private:
    void wake(bool one)
    {
        if (sleepers.fetch_add(0, std::memory_order_acq_rel) == 0) return;
        { const std::lock_guard lock(mutex); }
        if (one) changed.notify_one();
        else changed.notify_all();
    }
};

// ---- Bands of rows (gx_bands.cpp) --------------------------------------------------------------
//
// With the unit on threads of its own, what it rasterises is queued as items, each drawn row by
// row in bands of rows by whichever thread takes the band: one thread at a time a band, each band
// in the order of its items, so a pixel sees the primitives over it in the order they were sent.
// Items and what they point to stay until every band has drawn them all.

// Draws an item's rows from `top` to `bottom` (exclusive), all inside the item's own.
using gxtitemdraw = void (*)(const void* item, int top, int bottom);

void gx_bandsstart();
void gx_bandsstop();
// In a forked child, which runs everything at once.
void gx_bandsforked();
// Room for items and records of `bytes` in all: when the queue is full, the unit's thread first waits
// for every item queued to be drawn (gx_bandsfinish).
void gx_bandsreserve(size_t bytes);
// Memory for a record items point to, from the room reserved.
void* gx_bandsalloc(size_t bytes);
// Queues an item of `bytes`, to be written at the address given before the next flush, whose rows
// run from `top` to `bottom`.
void* gx_bandsitem(gxtitemdraw draw, int top, int bottom, size_t bytes);
// Lets the threads draw the items queued so far.
void gx_bandsflush();
// Every item queued drawn (the unit's thread draws with the others meanwhile): the queue is empty
// again, and what its items pointed to goes.
void gx_bandsfinish();
// Whether every item queued is drawn.
bool gx_bandsdrawn();
// Draws the items of one band that waits; false when no band does.
bool gx_bandsstep();
// Counts the queue's rounds: records made in an earlier one are gone.
uint64_t gx_bandsround();
// Sleeps until a band waits to be drawn or `ready` holds: every thread of the unit, and a processor
// waiting for it, waits so. gx_bandswake wakes them all, once `ready` may hold for one of them.
void gx_bandswaitfor(bool (*ready)(const void*), const void* context);
template <class Ready> void gx_bandswait(const Ready& ready)
{
    gx_bandswaitfor([](const void* context) { return (*static_cast<const Ready*>(context))(); }, &ready);
}
void gx_bandswake();
// Work the unit's thread shares with the threads free to help (the raster threads, a processor
// waiting for the unit): `count` pieces, each run once by whichever thread takes it, every one run
// on return. With the unit inline the caller runs them all.
using gxtpiece = void (*)(void* context, uint32_t piece);
void gx_bandsshare(uint32_t count, gxtpiece piece, void* context);

// Largest depth value, the far end of the 24-bit range.
constexpr uint32_t GX_FARTHESTZ = 0xFFFFFF;

// A rectangle of the EFB in pixels.
struct gxtrect {
    uint16_t left;
    uint16_t top;
    uint16_t right; // exclusive
    uint16_t bottom;
};

// The embedded frame buffer. Colours are kept in three planes so that the display copy and the
// 2D flip's poke are plain copies of rows: the top bits of each colour as RGB565 stored low byte
// first (the external frame buffer's own format), the low bits (red 3, green 2, blue 3, from the
// high bit down) and the alpha. The rectangle last cleared is marked uniform until a depth is
// written, so that clearing it or a part of it to the same value again costs nothing: frames without
// 3D pay no depth clear. The colours last cleared are marked the same way until a colour is written
// (a span or a poke), so that the clears of frames nobody looks at, which draw nothing, cost nothing.
// The planes hold the host's largest EFB; only the part of gx_efb's size is in use.
struct gxtframebuffer {
    uint8_t rgb565[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH][2];
    uint8_t lowbits[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH];
    uint8_t alpha[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH];
    uint32_t depth[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH];
    bool depthuniform;
    uint32_t depthvalue;
    gxtrect depthuniformrect;
    bool coloruniform;
    uint32_t colorvalue; // A, R, G, B from the high byte down
    gxtrect coloruniformrect;
    // No depth of a row is nearer than its bound (0 holds for any row): a span nearer than the
    // bound passes a less-or-equal test without reading the row, as 2D drawn over 3D does.
    uint32_t depthnearest[sizeof depth / sizeof depth[0]];
};

extern gxtframebuffer gx_framebuffer;

// The EFB's size in use (GXHostSetEfbSize).
struct gxtefbsize {
    uint16_t width;
    uint16_t height;
};

extern gxtefbsize gx_efb;

// A colour's bytes in the planes: the RGB565 pixel's high and low byte and the low bits; and the
// channels back from them.
inline uint8_t gx_planehigh(uint32_t r, uint32_t g) { return static_cast<uint8_t>((r & 0xF8) | (g >> 5)); }
inline uint8_t gx_planelow(uint32_t g, uint32_t b) { return static_cast<uint8_t>(((g << 3) & 0xE0) | (b >> 3)); }
inline uint8_t gx_planebits(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint8_t>(((r << 5) & 0xE0) | ((g << 3) & 0x18) | (b & 0x07));
}
inline uint8_t gx_planered(uint32_t high, uint32_t bits) { return static_cast<uint8_t>((high & 0xF8) | (bits >> 5)); }
inline uint8_t gx_planegreen(uint32_t high, uint32_t low, uint32_t bits)
{
    return static_cast<uint8_t>(((high << 5) & 0xE0) | ((low >> 3) & 0x1C) | ((bits >> 3) & 0x03));
}
inline uint8_t gx_planeblue(uint32_t low, uint32_t bits) { return static_cast<uint8_t>(((low << 3) & 0xF8) | (bits & 0x07)); }

// The pixel at (x, y), inside the EFB, as A, R, G, B from the high byte down.
inline void gx_framebufferwrite(uint16_t x, uint16_t y, uint32_t argb)
{
    gx_framebuffer.coloruniform = false;
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    gx_framebuffer.rgb565[y][x][0] = gx_planelow(g, b);
    gx_framebuffer.rgb565[y][x][1] = gx_planehigh(r, g);
    gx_framebuffer.lowbits[y][x] = gx_planebits(r, g, b);
    gx_framebuffer.alpha[y][x] = static_cast<uint8_t>(argb >> 24);
}

inline uint32_t gx_framebufferread(uint16_t x, uint16_t y)
{
    const uint32_t low = gx_framebuffer.rgb565[y][x][0], high = gx_framebuffer.rgb565[y][x][1];
    const uint32_t bits = gx_framebuffer.lowbits[y][x];
    return (uint32_t{gx_framebuffer.alpha[y][x]} << 24) | (uint32_t{gx_planered(high, bits)} << 16) |
           (uint32_t{gx_planegreen(high, low, bits)} << 8) | gx_planeblue(low, bits);
}

// Every pixel black with alpha 0, every depth the farthest.
void gx_framebufferreset();

// Draw state resolved for the per-pixel stages whenever the state behind it changes.
struct gxtpixelstate {
    bool alphapass[256]; // the alpha compare's answer for each alpha
    bool alphatest;      // some alpha fails
};

extern gxtpixelstate gx_pixel;

// Back to the state after GXInit.
void gx_drawreset();

// Big-endian words, as the unit reads them from memory.
inline uint16_t gx_get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
inline void gx_set16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}
inline float gx_getfloat(const uint8_t* at)
{
    const uint32_t bits = uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The EFB pixel's colour as an RGB565 value.
inline uint16_t gx_framebufferrgb565(uint16_t x, uint16_t y)
{
    return static_cast<uint16_t>(gx_framebuffer.rgb565[y][x][1] << 8 | gx_framebuffer.rgb565[y][x][0]);
}

// Keeps the rows' depth bounds (gxtframebuffer::depthnearest) when a rectangle's depths are all set
// to z.
void gx_depthfilled(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint32_t z);

// Gives a rectangle of the EFB (right and bottom exclusive, inside the EFB) the copy-clear colour
// and depth, as a clearing copy does.
void gx_framebufferclear(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);

// ---- Vertices and display lists -------------------------------------------------------------

// The vertex commands as the unit runs them, sent by the processor's calls or read from a list.
void gx_begin(GXPrimitive type, GXVtxFmt format, uint16_t count);
void gx_end();
void gx_position(float x, float y, float z);
void gx_positionindex(uint16_t index);
void gx_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void gx_colorindex(uint16_t index);
void gx_texcoord(float s, float t);
void gx_texcoordindex(uint16_t index);

// Vertex commands (a primitive's begin and end, its vertices' attributes) are many and small: the
// processor writes a run of them as records of one command, a batch, each record a byte naming its
// function and then its arguments' bytes, rather than each as a command of its own (a function's
// address and arguments padded to 8 bytes). A vertex then hands the unit's thread half the bytes,
// and the ring is asked for room once a batch.
using gxtrecordrun = const uint8_t* (*)(const uint8_t* arguments);

template <auto F> struct gxtrecord;
template <class... A, void (*F)(A...)> struct gxtrecord<F> {
    static constexpr size_t bytes = 1 + (sizeof(A) + ... + 0);

    // Writes the record, named `name`, at `at`, and gives the end of the record.
    static uint8_t* write(uint8_t* at, uint8_t name, A... arguments)
    {
        *at++ = name;
        ((std::memcpy(at, &arguments, sizeof arguments), at += sizeof arguments), ...);
        return at;
    }

    // Runs the record whose arguments start at `at`, and gives the end of the record.
    static const uint8_t* run(const uint8_t* at)
    {
        std::tuple<A...> arguments;
        std::apply([&](auto&... argument) { ((std::memcpy(&argument, at, sizeof argument), at += sizeof argument), ...); },
                   arguments);
        std::apply(F, arguments);
        return at;
    }
};

// The functions records may name, by the byte that names them.
template <auto... F> struct gxtrecords {
    static constexpr gxtrecordrun runs[] = {gxtrecord<F>::run...};

    template <auto G> static constexpr uint8_t name()
    {
        constexpr bool named[] = {std::is_same_v<gxtrecord<G>, gxtrecord<F>>...};
        for (size_t name = 0; name < sizeof...(F); ++name)
            if (named[name]) return uint8_t(name);
        throw "a record's function is one of the records'";
    }
};
using gxtvertexrecords = gxtrecords<gx_begin, gx_end, gx_position, gx_positionindex, gx_color, gx_colorindex,
                                    gx_texcoord, gx_texcoordindex>;

// The processor's batch open at the ring's end: where its next record goes, and the end of the room
// it has. Records are written there, and the batch is sent whole before any other command and
// before the unit is let see what the processor wrote.
struct gxtbatch {
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
};
extern gxtbatch gx_batch;
// Closes the batch open, if any, and opens one with room for at least `bytes` of records.
void gx_batchopen(size_t bytes);

// The unit runs F with these arguments, in the order of the processor's calls, as a record.
template <auto F, class... T> void gx_sendrecord(T... values)
{
    using record = gxtrecord<F>;
    if (gx_fifoinline) return F(values...);
    constexpr uint8_t name = gxtvertexrecords::name<F>();
    if (size_t(gx_batch.end - gx_batch.next) < record::bytes) gx_batchopen(record::bytes);
    gx_batch.next = record::write(gx_batch.next, name, values...);
}

// The processor's: true while a display list is being recorded; the vertex calls then write their
// bytes with gx_listwrite instead of sending commands.
bool gx_listrecording();
void gx_listwrite(const void* bytes, uint32_t count);
void gx_listwrite16(uint32_t value);
void gx_listwritefloat(float value);
// The opening bytes of a primitive.
void gx_listbegin(GXPrimitive type, GXVtxFmt format, uint16_t count);

// A vertex in clip space with its colour (0..255) and texture coordinate.
struct gxtclipvertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
};

// A vertex on screen: position in pixels, depth in units of the 24-bit range, 1 / w, colour and
// texture coordinate.
struct gxtscreenvertex {
    float x, y;
    double z;
    float q;
    float r, g, b, a;
    float s, t;
};

void gx_rastertriangle(const gxtscreenvertex& v0, const gxtscreenvertex& v1, const gxtscreenvertex& v2);
void gx_rasterline(const gxtscreenvertex& v0, const gxtscreenvertex& v1);

// How the colour of a run of pixels varies: one colour, linear on screen, or linear in space
// (divided by the interpolated 1 / w at each pixel).
enum class gxshading : uint8_t { constant, affine, perspective };

// A run of pixels x0 .. x1 - 1 of one row with the values at its first pixel and their steps
// per pixel. Depth is 24-bit with 16 fraction bits. Under perspective shading the colour values
// are colour x q and q is 1 / w; texture coordinates are likewise s x q and t x q when the
// texture's shading is perspective (it is never constant).
struct gxtspan {
    uint16_t y;
    uint16_t x0;
    uint16_t x1;
    gxshading shading;
    gxshading texshading;
    int64_t z;
    int64_t dz;
    float q;
    float dq;
    float c[4]; // r, g, b, a
    float dc[4];
    float st[2]; // s, t
    float dst[2];
};

// A depth as a span holds it: kept inside the depth range (NaN as the nearest), with 16 fraction
// bits, rounded to nearest with halves away from zero. Inline rather than llround, a library call
// made twice a span: the fraction v - trunc(v) of a value under 2^40 is exact, so the rounding is too.
inline int64_t gx_spandepthfixed(double depth)
{
    const double v = std::min(std::max(0.0, depth), double(GX_FARTHESTZ)) * 65536.0;
    const auto whole = static_cast<int64_t>(v);
    return whole + int64_t{v - double(whole) >= 0.5};
}

// The colours of a span's pixels, one row of bytes per channel r, g, b, a.
struct gxtspancolors {
    uint8_t c[4][GX_HOST_EFB_MAXWIDTH];
};

// The blends the per-pixel stages tell apart.
enum class gxblend : uint8_t { replace, alpha, add, subtract, general };

// Texture map 0 as the per-pixel stages sample it: its decoded texels (r, g, b, a in rows `stride`
// bytes apart, with a border of one texel all round, gx_texture.cpp), size, wrap modes and filter.
struct gxtsampler {
    const uint8_t* origin; // texel (0, 0)
    size_t stride;
    int width, height;
    int wrapmaskx, wrapmasky; // size - 1 for a power of two, else -1
    GXTexWrapMode wraps, wrapt;
    bool wrapsbymask; // each axis clamps or repeats a power of two: the 8-lane bilinear path serves it
    GXTexFilter filter;
    bool opaque; // every texel read so far is opaque
};

// The state a primitive's pixels are drawn with, resolved when it is set up: a record that the
// threads drawing its bands share, made again only when the state behind it changes.
struct gxtfragment {
    uint32_t zfunction; // GX_ALWAYS without the depth compare
    bool zwrite;
    bool zbeforetexture;
    bool colorupdate;
    bool alphatest; // some alpha fails the compare
    bool texturing;
    gxblend blend;
    GXBlendFactor blendsrc;
    GXBlendFactor blenddst;
    gxtsampler sampler;
    bool alphapass[256];
};

// The record the next primitive is drawn with (call once its texels are reached, gx_texturereach).
const gxtfragment* gx_fragment();
// Something the record is made from has changed.
void gx_fragmentchanged();

// Runs the pixels of the span through colour, texture, alpha compare, depth and blending into
// the EFB.
void gx_fragmentspan(const gxtspan& span, const gxtfragment& fragment);
// Asks for the EFB memory that the span drawn with the record will read, ahead of drawing it.
void gx_spanprefetch(const gxtspan& span, const gxtfragment& fragment);

// ---- Textures -------------------------------------------------------------------------------

// Texture map 0 as the next primitive samples it when the TEV stage modulates by a texture loaded
// there, its texels as read so far (see gx_texturereach); null otherwise.
const gxtsampler* gx_texturing();
// A write over the bytes from `start` on, by the processor (flushed) or by the unit: kept textures
// whose buffer it touches read their bytes again at their next use.
void gx_texturewritten(const void* start, size_t bytes);
// The processor's flush of its writes over those bytes (DCFlushRange): the unit hears of them after
// every command sent before.
void gx_flushed(const void* start, size_t bytes);
// Reads the texels of map 0 that a primitive whose corners' texture coordinates lie from `low` to
// `high` (s, then t) samples, where not read since the load (call only while gx_texturing(), before
// its spans are drawn). Texels once read stay where they are while queued items may sample them.
void gx_texturereach(const float low[2], const float high[2]);
// Multiplies the span's colours by the sampler's texels. With `pass` (a byte per pixel and three
// zeros past the end), groups of four pixels that all failed may be skipped: their colours are
// never written.
void gx_spantexture(const gxtspan& span, int count, const uint8_t* pass, gxtspancolors& colors,
                    const gxtsampler& sampler);
// Back to no texture loaded, at GXInit.
void gx_texturereset();
