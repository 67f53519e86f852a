// Compression methods 1 to 5 on each kind of input (text, code, binary records, a picture, zeros),
// each beside its peer in the same iterations: method 5 (LZ then Huffman) against zlib's deflate at
// level 6, methods 1 to 4 against lz4. Counters: "speed_vs_peer" is the peer's time over the
// engine's (above 1.0 the engine is faster), "packed" and "peer_packed" the packed sizes as a
// ratio of the unpacked size. The goals: method 5 unpacks at least 1.5x and packs at least 0.6x
// zlib's speed on every kind of input; methods 1 to 4 and the packed sizes have none.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include "engine/files/kq_crunch.h"
#include "tests/engine/files/kq_crunch_corpus.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr size_t KQ_BENCH_PARTSIZE = 512 * 1024;

// The compressor's working memory comes from the engine heap.
const bool kq_bench_heapready = kq_bench_startheap(64 * 1024 * 1024);

const std::vector<kq_tcorpus>& corpus()
{
    static const std::vector<kq_tcorpus> parts = {
        {"text", kq_corpus_text(KQ_BENCH_PARTSIZE)},
        {"code", kq_corpus_code(KQ_BENCH_PARTSIZE)},
        {"binary", kq_corpus_binary(KQ_BENCH_PARTSIZE)},
        {"picture", kq_corpus_picture(KQ_BENCH_PARTSIZE)},
        {"zeros", std::vector<uint8_t>(KQ_BENCH_PARTSIZE, 0)},
    };
    return parts;
}

int intsize(const std::vector<uint8_t>& bytes) { return static_cast<int>(bytes.size()); }

// A compressor on one side of the comparison: packs the input, or unpacks what it packed.
struct tside {
    virtual ~tside() = default;
    virtual void pack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) = 0;
    virtual bool unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) = 0;
};

struct tcrunch : tside {
    int method;
    explicit tcrunch(int m) : method(m) {}
    void pack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) override
    {
        out.resize(static_cast<size_t>(kq_crunch_getsize(intsize(in))));
        int size = intsize(in);
        kq_crunch_pack(in.data(), nullptr, out.data(), 0, &size, method);
        out.resize(static_cast<size_t>(size));
    }
    bool unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) override
    {
        void* source = const_cast<uint8_t*>(packed.data());
        void* destination = out.data();
        return kq_crunch_unpack(&source, intsize(packed), &destination, intsize(out), method) == 0;
    }
};

struct tzlib : tside {
    void pack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) override
    {
        out.resize(compressBound(in.size()));
        uLongf size = out.size();
        compress2(out.data(), &size, in.data(), in.size(), 6);
        out.resize(size);
    }
    bool unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) override
    {
        uLongf size = out.size();
        return uncompress(out.data(), &size, packed.data(), packed.size()) == Z_OK && size == out.size();
    }
};

struct tlz4 : tside {
    void pack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) override
    {
        out.resize(static_cast<size_t>(LZ4_compressBound(intsize(in))));
        int size = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()),
                                        intsize(in), intsize(out));
        out.resize(static_cast<size_t>(size));
    }
    bool unpack(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) override
    {
        return LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(out.data()),
                                   intsize(packed), intsize(out)) == intsize(out);
    }
};

void compare(benchmark::State& state, tside& engine, tside& peer, bool packing)
{
    const kq_tcorpus& part = corpus()[static_cast<size_t>(state.range(1))];
    state.SetLabel(part.name);
    const std::vector<uint8_t>& in = part.bytes;
    std::vector<uint8_t> enginepacked, peerpacked;
    engine.pack(in, enginepacked);
    peer.pack(in, peerpacked);
    std::vector<uint8_t> engineout(in.size()), peerout(in.size());
    bool unpacked = true;
    if (packing) {
        std::vector<uint8_t> scratch;
        kq_bench_pair(state, [&] { engine.pack(in, scratch); }, [&] { peer.pack(in, scratch); });
    } else {
        kq_bench_pair(state, [&] { unpacked &= engine.unpack(enginepacked, engineout); },
                  [&] { unpacked &= peer.unpack(peerpacked, peerout); });
        if (!unpacked || engineout != in || peerout != in) state.SkipWithError("round trip differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * intsize(in));
    state.counters["packed"] = static_cast<double>(enginepacked.size()) / static_cast<double>(in.size());
    state.counters["peer_packed"] = static_cast<double>(peerpacked.size()) / static_cast<double>(in.size());
}

// Arguments: the method, the kind of input.
void BM_crunch_unpack(benchmark::State& state)
{
    tcrunch engine(static_cast<int>(state.range(0)));
    tzlib zlib;
    tlz4 lz4;
    compare(state, engine, state.range(0) == 5 ? static_cast<tside&>(zlib) : lz4, false);
}

void BM_crunch_pack(benchmark::State& state)
{
    tcrunch engine(static_cast<int>(state.range(0)));
    tzlib zlib;
    tlz4 lz4;
    compare(state, engine, state.range(0) == 5 ? static_cast<tside&>(zlib) : lz4, true);
}

// Many equal byte pairs and no long match: the LZ search must stay bounded per byte. Bound: no
// slower than packing the same size of text.
void BM_crunch_pack_pathological(benchmark::State& state)
{
    std::mt19937 random(9);
    std::vector<uint8_t> input;
    while (input.size() < KQ_BENCH_PARTSIZE) input.insert(input.end(), {'a', 'b', static_cast<uint8_t>(random())});
    input.resize(KQ_BENCH_PARTSIZE);
    tcrunch engine(3);
    std::vector<uint8_t> scratch;
    kq_bench_pair(state, [&] { engine.pack(input, scratch); }, [&] { engine.pack(corpus()[0].bytes, scratch); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * intsize(input));
}

void kinds(benchmark::internal::Benchmark* bench)
{
    for (int method = 1; method <= 5; ++method) {
        for (int kind = 0; kind < static_cast<int>(corpus().size()); ++kind) bench->Args({method, kind});
    }
}

} // namespace

BENCHMARK(BM_crunch_unpack)->Apply(kinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_crunch_pack)->Apply(kinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_crunch_pack_pathological)->Unit(benchmark::kMillisecond);
