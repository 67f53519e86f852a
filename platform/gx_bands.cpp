// The raster on more than one thread. The unit's thread queues what it sets up as items, and the
// EFB's rows are cut into bands: any thread free to draw (a raster thread, the unit's thread when
// it has no command to run, a processor waiting for the unit) takes a band whose items wait and
// draws its rows of them. A band is held by one thread at a time and draws its items in the order
// they were queued, so each pixel meets the primitives over it in the order they were sent, which
// threads draw them and when they do changing nothing.
//
// Items and the records they point to stay in the queue until every band has drawn them all; the
// unit's thread then starts it again from its beginning (a new round), when it has nothing else to
// do or when the queue is full.
#include <memory>
#include <mutex>

#include "platform/gx_internal.h"

namespace {

constexpr int GX_BANDROWS = 16;
constexpr int GX_NBBAND = (GX_HOST_EFB_MAXHEIGHT + GX_BANDROWS - 1) / GX_BANDROWS;
constexpr size_t GX_QUEUEBYTES = size_t{16} << 20;
constexpr uint32_t GX_QUEUEITEMS = uint32_t{1} << 15;
// Items and records start on this, which suits any of their members.
constexpr size_t GX_QUEUEALIGN = 16;
// A reservation's room for the item's header, and its and the records' alignment.
constexpr size_t GX_RESERVESLACK = 4 * GX_QUEUEALIGN;
// The threads are let draw the items queued every so many, besides whenever the unit's thread runs
// out of commands.
constexpr uint32_t GX_FLUSHITEMS = 32;
// The bytes of an item asked for ahead: a triangle's set-up and its header.
constexpr size_t GX_PREFETCHBYTES = 512;

struct gxtitemheader {
    gxtitemdraw draw;
    int32_t top, bottom;
};
static_assert(sizeof(gxtitemheader) % GX_QUEUEALIGN == 0, "an item starts aligned after its header");

// What the threads share of a band, on a cache line of its own.
struct alignas(64) gxtband {
    std::atomic<uint32_t> published{0}; // items the threads may draw
    std::atomic<uint32_t> drawn{0};
    std::atomic<bool> held{false};

    bool waiting() const
    {
        return drawn.load(std::memory_order_acquire) < published.load(std::memory_order_acquire) &&
               !held.load(std::memory_order_relaxed);
    }
};

// Work shared out by the unit's thread (gx_bandsshare): seldom, in large pieces, so taken under a
// lock; whether pieces wait is read without it by every thread looking for work.
struct alignas(64) gxtsharing {
    std::atomic<bool> open{false};
    std::atomic<uint32_t> left{0}; // pieces not yet run
    std::mutex lock;
    gxtpiece piece = nullptr;
    void* context = nullptr;
    uint32_t next = 0, count = 0;
};

struct gxtbands {
    std::unique_ptr<uint8_t[]> queue{new uint8_t[GX_QUEUEBYTES]};
    // Each band's items, as offsets in the queue (left unset until written), and the unit's
    // thread's own counts of them, published or not: apart from the lines the threads write.
    std::unique_ptr<uint32_t[]> items{new uint32_t[size_t{GX_NBBAND} * GX_QUEUEITEMS]};
    // On lines of their own: the unit's thread changes them at every item, and the threads that
    // draw read the queue's addresses above at every item they draw.
    alignas(64) uint32_t queued[GX_NBBAND] = {};
    size_t used = 0;
    gxtwriteahead ahead; // the lines the last round's items were read from, asked for to be written
    uint32_t count = 0;
    uint64_t unpublished = 0; // bands with items queued since the last flush, a bit each
    gxtband band[GX_NBBAND];

    uint32_t* itemsof(int k) const { return &items[size_t(k) * GX_QUEUEITEMS]; }
    // Where every thread of the unit, and a processor waiting for it, sleeps while no band waits and
    // its own end is not reached. One is woken for items let be drawn, as any of them draws them;
    // all are when every item is drawn, and at the unit's thread's own ends (commands sent or run).
    gxtsignal signal;
    gxtsharing sharing;
};
static_assert(GX_NBBAND <= 64, "a band's unpublished items are a bit of a 64-bit word");

gxtbands* gx_bands;
// Rounds of the queue so far, whichever threads ran them: a record is of the round it was made in.
uint64_t gx_round;

// An item's first lines, most often written by the unit's thread on another core, asked for
// while the item before is drawn, so that the wait for them overlaps its work.
void gx_prefetchitem(const uint8_t* item)
{
    for (size_t line = 0; line < GX_PREFETCHBYTES; line += 64) __builtin_prefetch(item + line);
}

// The band's waiting items drawn by this thread.
void gx_drawband(gxtbands& b, int k)
{
    gxtband& band = b.band[k];
    const uint32_t from = band.drawn.load(std::memory_order_relaxed);
    const uint32_t to = band.published.load(std::memory_order_acquire);
    const int top = k * GX_BANDROWS, bottom = top + GX_BANDROWS;
    const uint32_t* items = b.itemsof(k);
    for (uint32_t i = from; i < to; ++i) {
        if (i + 1 < to) gx_prefetchitem(&b.queue[items[i + 1]]);
        const auto* header = reinterpret_cast<const gxtitemheader*>(&b.queue[items[i]]);
        header->draw(header + 1, std::max(top, int{header->top}), std::min(bottom, int{header->bottom}));
    }
    // Sequentially consistent, as are the loads of gx_alldrawn and gx_bandsdrawn: two threads that
    // finish the last two bands at once each store their own band and then read the other's, and
    // with release and acquire alone both could read the other's as it was, neither wake the
    // unit's thread, and the unit sleep for ever. In one order of all these, the later of the two
    // sees both drawn.
    band.drawn.store(to, std::memory_order_seq_cst);
}

// Runs a piece of the work shared, if one waits; false when none does.
bool gx_sharedstep(gxtbands& b)
{
    gxtsharing& s = b.sharing;
    if (!s.open.load(std::memory_order_acquire)) return false;
    gxtpiece piece;
    void* context;
    uint32_t taken;
    {
        const std::lock_guard hold(s.lock);
        if (s.next == s.count) return false;
        piece = s.piece;
        context = s.context;
        taken = s.next++;
        if (s.next == s.count) s.open.store(false, std::memory_order_relaxed);
    }
    piece(context, taken);
    if (s.left.fetch_sub(1, std::memory_order_acq_rel) == 1) b.signal.wake();
    return true;
}

bool gx_anybandwaits(const gxtbands& b)
{
    return std::any_of(std::begin(b.band), std::end(b.band), [](const gxtband& band) { return band.waiting(); });
}

// Every item let be drawn is.
bool gx_alldrawn(const gxtbands& b)
{
    return std::all_of(std::begin(b.band), std::end(b.band), [](const gxtband& band) {
        return band.drawn.load(std::memory_order_seq_cst) == band.published.load(std::memory_order_acquire);
    });
}

// Every band drawn: the queue starts again from its beginning.
void gx_newround(gxtbands& b)
{
    if (b.count == 0) return;
    for (gxtband& band : b.band) {
        // A thread may have taken the band just before it was all drawn, and finds nothing to do.
        while (band.held.exchange(true, std::memory_order_acquire)) gx_pause();
        band.published.store(0, std::memory_order_relaxed);
        band.drawn.store(0, std::memory_order_relaxed);
        band.held.store(false, std::memory_order_release);
    }
    std::fill(std::begin(b.queued), std::end(b.queued), 0);
    b.used = 0;
    b.ahead = {};
    b.count = 0;
    ++gx_round;
}

} // namespace

// A queue of threads started anew is a new round.
void gx_bandsstart()
{
    gx_bands = new gxtbands;
    ++gx_round;
}

void gx_bandsstop()
{
    delete gx_bands;
    gx_bands = nullptr;
}

// A forked child's copy of its parent's queue: never used (the threads it served did not come
// along), but kept reachable, so that the child's exit does not report it lost (volatile: only
// stored, in a file built optimised).
gxtbands* volatile gx_bandsofparent;

void gx_bandsforked()
{
    gx_bandsofparent = gx_bands;
    gx_bands = nullptr;
}

void gx_bandsreserve(size_t bytes)
{
    const gxtbands& b = *gx_bands;
    if (b.used + bytes + GX_RESERVESLACK > GX_QUEUEBYTES || b.count == GX_QUEUEITEMS) gx_bandsfinish();
}

// A band's item offsets a cache line holds.
constexpr uint32_t GX_LINEOFFSETS = 64 / sizeof(uint32_t);

void* gx_bandsalloc(size_t bytes)
{
    gxtbands& b = *gx_bands;
    void* at = &b.queue[b.used];
    b.used += (bytes + GX_QUEUEALIGN - 1) & ~(GX_QUEUEALIGN - 1);
    b.ahead.ask(b.used, GX_QUEUEBYTES, [&](uint64_t offset) { return &b.queue[offset]; });
    return at;
}

void* gx_bandsitem(gxtitemdraw draw, int top, int bottom, size_t bytes)
{
    gxtbands& b = *gx_bands;
    // The items before this one are written by now.
    if (b.count % GX_FLUSHITEMS == 0) gx_bandsflush();
    auto* header = static_cast<gxtitemheader*>(gx_bandsalloc(sizeof(gxtitemheader) + bytes));
    *header = {draw, top, bottom};
    const auto offset = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(header) - b.queue.get());
    for (int k = top / GX_BANDROWS; k * GX_BANDROWS < bottom; ++k) {
        // The band's next line of offsets, which the threads that drew it last round read.
        if (b.queued[k] % GX_LINEOFFSETS == 0 && b.queued[k] + GX_LINEOFFSETS < GX_QUEUEITEMS)
            gx_prefetchwrite(&b.itemsof(k)[b.queued[k] + GX_LINEOFFSETS]);
        b.itemsof(k)[b.queued[k]++] = offset;
        b.unpublished |= uint64_t{1} << k;
    }
    ++b.count;
    return header + 1;
}

void gx_bandsflush()
{
    gxtbands& b = *gx_bands;
    if (!b.unpublished) return;
    for (uint64_t bits = b.unpublished; bits; bits &= bits - 1) {
        const int k = __builtin_ctzll(bits);
        b.band[k].published.store(b.queued[k], std::memory_order_release);
    }
    b.unpublished = 0;
    b.signal.wakeone();
}

bool gx_bandsdrawn()
{
    const gxtbands& b = *gx_bands;
    for (int k = 0; k < GX_NBBAND; ++k)
        if (b.band[k].drawn.load(std::memory_order_seq_cst) != b.queued[k]) return false;
    return true;
}

void gx_bandsfinish()
{
    gxtbands& b = *gx_bands;
    gx_bandsflush();
    while (!gx_bandsdrawn())
        if (!gx_bandsstep()) gx_bandswait([] { return gx_bandsdrawn(); });
    gx_newround(b);
}

bool gx_bandsstep()
{
    gxtbands& b = *gx_bands;
    // Work shared out holds the unit's commands up: it goes first.
    if (gx_sharedstep(b)) return true;
    // Each thread goes round the bands from where it last drew.
    thread_local int next = 0;
    for (int i = 0; i < GX_NBBAND; ++i) {
        const int k = (next + i) % GX_NBBAND;
        gxtband& band = b.band[k];
        if (!band.waiting() || band.held.exchange(true, std::memory_order_acquire)) continue;
        // One more thread for the bands left waiting, if one sleeps: they draw beside this one.
        if (gx_anybandwaits(b)) b.signal.wakeone();
        gx_drawband(b, k);
        band.held.store(false, std::memory_order_release);
        next = k + 1;
        if (gx_alldrawn(b)) b.signal.wake();
        return true;
    }
    return false;
}

uint64_t gx_bandsround() { return gx_round; }

void gx_bandswaitfor(bool (*ready)(const void*), const void* context)
{
    gxtbands& b = *gx_bands;
    b.signal.wait([&] {
        return ready(context) || gx_anybandwaits(b) || b.sharing.open.load(std::memory_order_acquire);
    });
}

void gx_bandswake() { gx_bands->signal.wake(); }

void gx_bandsshare(uint32_t count, gxtpiece piece, void* context)
{
    if (gx_fifoinline || count < 2) {
        for (uint32_t i = 0; i < count; ++i) piece(context, i);
        return;
    }
    gxtbands& b = *gx_bands;
    gxtsharing& s = b.sharing;
    {
        const std::lock_guard hold(s.lock);
        s.piece = piece;
        s.context = context;
        s.next = 0;
        s.count = count;
        s.left.store(count, std::memory_order_relaxed);
        s.open.store(true, std::memory_order_release);
    }
    b.signal.wake();
    auto finished = [&] { return s.left.load(std::memory_order_acquire) == 0; };
    while (!finished())
        if (!gx_bandsstep()) gx_bandswait(finished);
}
