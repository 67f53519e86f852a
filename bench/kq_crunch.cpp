// Compression methods 1 to 5 on a mixed corpus (text, code, binary records, a picture, zeros),
// beside zlib (deflate levels 6 and 9) and lz4 measured in the same run. Each row gives the
// throughput over the unpacked bytes and the packed size as a ratio of the unpacked size.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include "engine/files/kq_crunch.h"
#include "tests/engine/files/kq_crunch_corpus.h"
#include "tests/support/kq_benchheap.h"

namespace {

constexpr size_t KQ_BENCH_PARTSIZE = 512 * 1024;

// The compressor's working memory comes from the engine heap, large enough to pack the whole
// corpus at once.
const bool kq_bench_heapready = kq_bench_startheap(256 * 1024 * 1024);

const std::vector<uint8_t>& mixedcorpus()
{
    static const std::vector<uint8_t> corpus = [] {
        std::vector<uint8_t> all;
        for (auto part : {kq_corpus_text(KQ_BENCH_PARTSIZE), kq_corpus_code(KQ_BENCH_PARTSIZE),
                          kq_corpus_binary(KQ_BENCH_PARTSIZE), kq_corpus_picture(KQ_BENCH_PARTSIZE),
                          std::vector<uint8_t>(KQ_BENCH_PARTSIZE, 0)}) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }();
    return corpus;
}

int corpussize()
{
    return static_cast<int>(mixedcorpus().size());
}

std::vector<uint8_t> crunchpack(int method)
{
    std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(corpussize())));
    int size = corpussize();
    kq_crunch_pack(mixedcorpus().data(), nullptr, packed.data(), 0, &size, method);
    packed.resize(static_cast<size_t>(size));
    return packed;
}

void report(benchmark::State& state, size_t packedsize)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * corpussize());
    state.counters["ratio"] = static_cast<double>(packedsize) / corpussize();
}

void BM_crunch_pack(benchmark::State& state)
{
    int method = static_cast<int>(state.range(0));
    std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(corpussize())));
    int size = 0;
    for (auto _ : state) {
        size = corpussize();
        kq_crunch_pack(mixedcorpus().data(), nullptr, packed.data(), 0, &size, method);
        benchmark::DoNotOptimize(packed.data());
    }
    report(state, static_cast<size_t>(size));
}

void BM_crunch_unpack(benchmark::State& state)
{
    int method = static_cast<int>(state.range(0));
    std::vector<uint8_t> packed = crunchpack(method);
    std::vector<uint8_t> out(mixedcorpus().size());
    for (auto _ : state) {
        void* source = packed.data();
        void* destination = out.data();
        if (kq_crunch_unpack(&source, static_cast<int>(packed.size()), &destination, corpussize(), method) != 0) {
            state.SkipWithError("unpack failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (out != mixedcorpus()) state.SkipWithError("round trip differs");
    report(state, packed.size());
}

// Many equal byte pairs and no long match: the LZ search must stay bounded per byte.
void BM_crunch_pack_pathological(benchmark::State& state)
{
    std::mt19937 random(9);
    std::vector<uint8_t> input;
    while (input.size() < (1u << 20)) input.insert(input.end(), {'a', 'b', static_cast<uint8_t>(random())});
    std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(static_cast<int>(input.size()))));
    for (auto _ : state) {
        int size = static_cast<int>(input.size());
        kq_crunch_pack3(input.data(), packed.data(), 0, &size);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

void BM_zlib_pack(benchmark::State& state)
{
    int level = static_cast<int>(state.range(0));
    std::vector<uint8_t> packed(compressBound(mixedcorpus().size()));
    uLongf size = 0;
    for (auto _ : state) {
        size = packed.size();
        compress2(packed.data(), &size, mixedcorpus().data(), mixedcorpus().size(), level);
        benchmark::DoNotOptimize(packed.data());
    }
    report(state, size);
}

void BM_zlib_unpack(benchmark::State& state)
{
    int level = static_cast<int>(state.range(0));
    std::vector<uint8_t> packed(compressBound(mixedcorpus().size()));
    uLongf size = packed.size();
    compress2(packed.data(), &size, mixedcorpus().data(), mixedcorpus().size(), level);
    std::vector<uint8_t> out(mixedcorpus().size());
    for (auto _ : state) {
        uLongf outsize = out.size();
        uncompress(out.data(), &outsize, packed.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, size);
}

void BM_lz4_pack(benchmark::State& state)
{
    std::vector<uint8_t> packed(static_cast<size_t>(LZ4_compressBound(corpussize())));
    int size = 0;
    for (auto _ : state) {
        size = LZ4_compress_default(reinterpret_cast<const char*>(mixedcorpus().data()),
                                    reinterpret_cast<char*>(packed.data()), corpussize(), static_cast<int>(packed.size()));
        benchmark::DoNotOptimize(packed.data());
    }
    report(state, static_cast<size_t>(size));
}

void BM_lz4_unpack(benchmark::State& state)
{
    std::vector<uint8_t> packed(static_cast<size_t>(LZ4_compressBound(corpussize())));
    int size = LZ4_compress_default(reinterpret_cast<const char*>(mixedcorpus().data()),
                                    reinterpret_cast<char*>(packed.data()), corpussize(), static_cast<int>(packed.size()));
    std::vector<uint8_t> out(mixedcorpus().size());
    for (auto _ : state) {
        LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(out.data()), size,
                            corpussize());
        benchmark::DoNotOptimize(out.data());
    }
    report(state, static_cast<size_t>(size));
}

} // namespace

BENCHMARK(BM_crunch_pack)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_crunch_unpack)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_crunch_pack_pathological)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_pack)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_unpack)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lz4_pack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lz4_unpack)->Unit(benchmark::kMillisecond);
