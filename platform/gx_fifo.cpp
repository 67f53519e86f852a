// The graphics unit beside the processor, as on the console: with more than one thread the
// processor's GX calls are written as commands into a ring, the unit's graphics FIFO, and the unit's
// thread runs them in order while the processor goes on with its own work; the processor waits for
// the unit only where the console's does (gx_sync). The unit's thread rasterises what it set up by
// bands of rows (gx_bands.cpp), helped there by the raster threads and by a processor that waits.
//
// Commands are the same functions whichever thread runs them, in the same order, and each pixel is
// written by one thread at a time in the order of the primitives: frames are the same whatever the
// number of threads. One thread (KQ_THREADS=1) runs every command at once on the processor's.
#include <sched.h>
#include <pthread.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gx.h"
#include "platform/gx_internal.h"

bool gx_fifoinline = true;
gxtbatch gx_batch;

#if defined(__x86_64__)
const gxtwriteprefetch gx_writeprefetch = [] {
    unsigned eax, ebx, ecx, edx;
    return gxtwriteprefetch{__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & bit_PRFCHW) != 0};
}();
#endif

namespace {

// The ring's bytes, and how many the processor writes before it lets the unit see them, and the
// unit runs before it lets the processor write over them: the two never take turns command by
// command over the same cache lines.
constexpr size_t GX_FIFOBYTES = size_t{1} << 20;
constexpr size_t GX_FLUSHBYTES = 4096;
constexpr uint32_t GX_MAXTHREADS = 64;

// The ring and the threads, while they run. A forked child has only the thread that forked: it
// runs every command at once, and leaves these alone.
struct gxtunit {
    std::unique_ptr<uint8_t[]> ring = std::make_unique<uint8_t[]>(GX_FIFOBYTES);
    // The processor's own: bytes written, bytes the unit has been told of, and the bytes it may
    // write up to without asking the unit for room. On a line of their own, apart from the ring's
    // address, which the unit's thread reads at every command.
    alignas(64) uint64_t write = 0;
    gxtwriteahead ahead; // the lines the unit read last time round, asked for to be written
    uint64_t flushed = 0;
    uint64_t room = GX_FIFOBYTES;
    // The unit's thread's own: bytes run. On a line of its own: the two threads each change their
    // count at every command, and on one line would pass it to and fro at every command.
    alignas(64) uint64_t position = 0;
    // Shared: bytes told of, bytes run (room for the processor), and bytes run with all their
    // pixels drawn.
    alignas(64) std::atomic<uint64_t> written{0};
    alignas(64) std::atomic<uint64_t> read{0};
    alignas(64) std::atomic<uint64_t> done{0};
    std::atomic<bool> stopping{false};
    std::thread unit;
    std::vector<std::thread> rasters;
};

gxtunit* gx_unit;
// A forked child's copy of its parent's unit, kept as gx_bandsofparent is.
gxtunit* volatile gx_unitofparent;
uint32_t gx_threads = 1;
bool gx_threadschosen; // by the setting, or by the host
bool gx_forked;
// Marks sent (the processor's) and reached (the unit's, whichever thread runs it).
uint64_t gx_markssent;
std::atomic<uint64_t> gx_marksreached{0};
// The processor's seconds so far waiting for the unit.
double gx_unitwaitseconds;

// The processor waits until `ready`, drawing the unit's bands meanwhile.
template <class Ready> void gx_waituntil(const Ready& ready)
{
    if (ready()) return;
    const auto start = std::chrono::steady_clock::now();
    while (!ready())
        if (!gx_bandsstep()) gx_bandswait(ready);
    gx_unitwaitseconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

uint32_t gx_threadsetting(const char* value)
{
    if (!value) {
        cpu_set_t cores;
        return sched_getaffinity(0, sizeof cores, &cores) == 0 ? uint32_t(std::max(1, CPU_COUNT(&cores))) : 1;
    }
    char* end = nullptr;
    const unsigned long threads = std::strtoul(value, &end, 10);
    if (*value < '1' || *value > '9' || *end != '\0' || threads > GX_MAXTHREADS) {
        std::fprintf(stderr, "KQ_THREADS=%s is not a number of threads from 1 to %u\n", value, GX_MAXTHREADS);
        std::exit(EXIT_FAILURE);
    }
    return uint32_t(threads);
}

namespace {

// Runs the commands the processor has written up to `end`.
void gx_runcommands(gxtunit& u, uint64_t end)
{
    while (u.position < end) {
        const uint8_t* at = &u.ring[u.position % GX_FIFOBYTES];
        gxtcommandrun run;
        std::memcpy(&run, at, sizeof run);
        // A null run function sends the unit back to the ring's start.
        u.position += run ? run(at + sizeof run) : GX_FIFOBYTES - u.position % GX_FIFOBYTES;
        if (u.position - u.read.load(std::memory_order_relaxed) >= GX_FLUSHBYTES)
            u.read.store(u.position, std::memory_order_release);
    }
    u.read.store(u.position, std::memory_order_release);
    gx_bandsflush();
    gx_bandswake(); // a processor may wait for room
}

// The unit's thread: it runs commands while there are any, draws while bands wait, and is done
// once every pixel is drawn.
void gx_unitloop(gxtunit& u)
{
    auto sent = [&] { return u.written.load(std::memory_order_acquire) != u.position; };
    for (;;) {
        const uint64_t end = u.written.load(std::memory_order_acquire);
        if (u.position != end) {
            gx_runcommands(u, end);
            continue;
        }
        gx_bandsflush();
        if (!gx_bandsdrawn()) {
            if (!gx_bandsstep()) gx_bandswait([&] { return sent() || gx_bandsdrawn(); });
            continue;
        }
        gx_bandsfinish();
        u.done.store(u.position, std::memory_order_release);
        gx_bandswake();
        gx_bandswait([&] { return sent() || u.stopping.load(); });
        if (u.stopping.load() && !sent()) return;
    }
}

// A raster thread's: it draws while bands wait.
void gx_rasterloop(gxtunit& u)
{
    auto stopping = [&] { return u.stopping.load(); };
    while (!stopping())
        if (!gx_bandsstep()) gx_bandswait(stopping);
}

// Every command before the next runs on the processor's thread at once.
void gx_unitstop()
{
    if (!gx_unit) return;
    gx_sync();
    gx_unit->stopping.store(true);
    gx_bandswake();
    gx_unit->unit.join();
    for (std::thread& raster : gx_unit->rasters) raster.join();
    delete gx_unit;
    gx_unit = nullptr;
    gx_fifoinline = true;
    gx_bandsstop();
}

// The unit beside the processor on one thread, and `rasters` threads that rasterise beside it.
void gx_unitstart(uint32_t rasters)
{
    gx_bandsstart();
    gx_unit = new gxtunit;
    gx_fifoinline = false;
    gx_unit->unit = std::thread(gx_unitloop, std::ref(*gx_unit));
    for (uint32_t i = 0; i < rasters; ++i) gx_unit->rasters.emplace_back(gx_rasterloop, std::ref(*gx_unit));
}

void gx_unitexit()
{
    if (!gx_forked) gx_unitstop();
}

// A fork waits for the unit: the child, which has no thread of the unit, goes on from a unit at
// rest and runs every command at once.
void gx_forkprepare() { gx_sync(); }
void gx_forkchild()
{
    gx_forked = true;
    gx_unitofparent = gx_unit;
    gx_unit = nullptr;
    gx_fifoinline = true;
    gx_bandsforked();
}

void gx_usethreads(uint32_t threads)
{
    static const bool hooked = [] {
        pthread_atfork(gx_forkprepare, nullptr, gx_forkchild);
        std::atexit(gx_unitexit);
        return true;
    }();
    (void)hooked;
    gx_threadschosen = true;
    gx_unitstop();
    gx_threads = std::clamp<uint32_t>(threads, 1, GX_MAXTHREADS);
    gx_unitrest(gx_drawingskipped);
}

// A batch: its records' bytes, then the records, padded to a multiple of 8 bytes.
constexpr size_t GX_BATCHHEADER = sizeof(gxtcommandrun) + sizeof(uint32_t);
// The room a batch asks for: records of about seventy vertices.
constexpr size_t GX_BATCHBYTES = 2048;

size_t gx_batchlength(uint32_t records) { return (GX_BATCHHEADER + records + 7) & ~size_t{7}; }

size_t gx_runbatch(const uint8_t* at)
{
    uint32_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    const uint8_t* record = at + sizeof bytes;
    const uint8_t* const end = record + bytes;
    while (record < end) record = gxtvertexrecords::runs[*record](record + 1);
    return gx_batchlength(bytes);
}

// The batch open, if any, becomes a command: it starts at the write position.
void gx_batchclose(gxtunit& u)
{
    if (!gx_batch.next) return;
    uint8_t* const header = &u.ring[u.write % GX_FIFOBYTES];
    const auto records = uint32_t(gx_batch.next - header - GX_BATCHHEADER);
    const gxtcommandrun run = gx_runbatch;
    std::memcpy(header, &run, sizeof run);
    std::memcpy(header + sizeof run, &records, sizeof records);
    gx_batch = {};
    gx_fifocommit(gx_batchlength(records));
}

void gx_fifoflushto(gxtunit& u)
{
    gx_batchclose(u);
    if (u.flushed == u.write) return;
    u.flushed = u.write;
    u.written.store(u.write, std::memory_order_release);
    gx_bandswake();
}

} // namespace

// Room for `bytes` at the write position, which never runs past the ring's end: a command that
// would is written from its start, after a null run function. A full ring waits for the unit, which
// tells of the room it made once it has run what the ring held.
uint8_t* gx_fiforeserve(size_t bytes)
{
    gxtunit& u = *gx_unit;
    gx_batchclose(u);
    const size_t offset = u.write % GX_FIFOBYTES;
    const size_t skip = offset + bytes > GX_FIFOBYTES ? GX_FIFOBYTES - offset : 0;
    if (u.write + skip + bytes > u.room) {
        gx_fifoflushto(u);
        const uint64_t needed = u.write + skip + bytes - GX_FIFOBYTES;
        gx_waituntil([&] { return u.read.load(std::memory_order_acquire) >= needed; });
        u.room = u.read.load(std::memory_order_acquire) + GX_FIFOBYTES;
    }
    if (skip) {
        std::memset(&u.ring[offset], 0, sizeof(gxtcommandrun));
        u.write += skip;
    }
    u.ahead.ask(u.write + bytes, UINT64_MAX, [&](uint64_t count) { return &u.ring[count % GX_FIFOBYTES]; });
    return &u.ring[u.write % GX_FIFOBYTES];
}

void gx_batchopen(size_t bytes)
{
    const size_t room = std::max(bytes, GX_BATCHBYTES);
    uint8_t* const records = gx_fiforeserve(GX_BATCHHEADER + room) + GX_BATCHHEADER;
    gx_batch = {records, records + room};
}

void gx_fifocommit(size_t bytes)
{
    gxtunit& u = *gx_unit;
    u.write += bytes;
    if (u.write - u.flushed >= GX_FLUSHBYTES) gx_fifoflushto(u);
}

void gx_fifoflush()
{
    if (!gx_fifoinline) gx_fifoflushto(*gx_unit);
}

void gx_sync()
{
    if (gx_fifoinline) return;
    gxtunit& u = *gx_unit;
    gx_fifoflushto(u);
    gx_waituntil([&] { return u.done.load(std::memory_order_acquire) == u.write; });
}

bool gx_reached(uint64_t mark) { return gx_fifoinline || gx_marksreached.load(std::memory_order_acquire) >= mark; }

namespace {

void gx_reachmark(uint64_t mark)
{
    gx_pixelsdrawn();
    gx_marksreached.store(mark, std::memory_order_release);
    if (!gx_fifoinline) gx_bandswake();
}

} // namespace

uint64_t gx_mark()
{
    gx_send<gx_reachmark>(++gx_markssent);
    gx_fifoflush();
    return gx_markssent;
}

void gx_waitfor(uint64_t mark)
{
    gx_waituntil([mark] { return gx_reached(mark); });
}

void gx_pixelsdrawn()
{
    if (!gx_fifoinline) gx_bandsfinish();
}

void gx_unitconfigure()
{
    if (!gx_threadschosen) gx_usethreads(gx_threadsetting(std::getenv("KQ_THREADS")));
}

// Frames nobody looks at send the unit no primitive, only state and the frame's syncs: while they
// last, the processor runs those commands at once, rather than hand the unit a few of them and wait
// for it several times a frame (a headless run that keeps one frame in hundreds spent a third of its
// time so). The unit's threads sleep meanwhile, keeping their ring and queue: stopping them cost
// every drawn frame after a rest new threads and fresh pages for the ring and the queue.
void gx_unitrest(bool rest)
{
    if (rest) {
        gx_sync();
        gx_fifoinline = true;
    } else if (gx_unit) {
        gx_fifoinline = false;
    } else if (gx_threadschosen && gx_threads > 1 && !gx_forked) {
        gx_unitstart(gx_threads - 2);
    }
}

void GXHostSetThreads(uint32_t threads) { gx_usethreads(threads); }
uint32_t GXHostGetThreads() { return gx_threads; }
double GXHostGetUnitWaitSeconds() { return gx_unitwaitseconds; }
