// The file layer's read cache: a 10 MB disc file read in small typed reads, beside stdio with an
// 8 KiB buffer reading the same host file; and a 4 MB memory file written in 16-byte writes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/dvd.h"

namespace {

// A multiple of 4, so the typed reads end exactly at the end of the file after 2,621,440 values,
// with no partial one.
constexpr int KQ_BENCH_FILESIZE = 10 * 1024 * 1024;
constexpr int KQ_BENCH_MEMORYSIZE = 4 * 1024 * 1024;

// A disc folder with one 10 MB file, and the engine started over it.
const std::string& benchdisc()
{
    // The lambda runs once, on the first call from whichever benchmark comes first; later calls
    // only return the folder.
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "kq_bench_file").string();
        std::filesystem::create_directories(path);
        std::vector<char> bytes(KQ_BENCH_FILESIZE);
        for (int i = 0; i < KQ_BENCH_FILESIZE; i++) bytes[static_cast<size_t>(i)] = static_cast<char>(i * 31);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the engine is started over the folder.
        std::ofstream(path + "/big.bin", std::ios::binary).write(bytes.data(), KQ_BENCH_FILESIZE);
        DVDHostSetRoot(path.c_str());
        kq_driver_start(-1, nullptr, 16 * 1024 * 1024, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The same 8192 bytes that the stdio benchmark gives its buffer, so both sides read ahead
        // by equal amounts.
        kq_file_setcachesize(8192);
        return path;
    }();
    return folder;
}

void BM_file_smallreads(benchmark::State& state)
{
    // Called for its side effects, ahead of the loop so that writing the file is not timed.
    benchdisc();
    int64_t total = 0;
    for (auto _ : state) {
        int handle;
        kq_file_open("big.bin", &handle, 1);
        int value = 0;
        int sum = 0;
        while (kq_file_readint32(handle, &value) == 4) sum += value;
        kq_file_close(handle);
        // Keeps the sum in use, so the compiler cannot discard the work on the values read.
        benchmark::DoNotOptimize(sum);
        total += KQ_BENCH_FILESIZE;
    }
    state.SetBytesProcessed(total);
}

void BM_stdio_smallreads(benchmark::State& state)
{
    std::string name = benchdisc() + "/big.bin";
    int64_t total = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(name.c_str(), "rb");
        // setvbuf must come after the open and before the first read; with a null buffer the
        // library provides the storage itself.
        std::setvbuf(file, nullptr, _IOFBF, 8192);
        int32_t value = 0;
        int sum = 0;
        while (std::fread(&value, 4, 1, file) == 1) sum += value;
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
        total += KQ_BENCH_FILESIZE;
    }
    state.SetBytesProcessed(total);
}

// Each pass creates the memory file, fills it and removes it again, so growing from empty to 4 MB
// is part of the time and no pass starts with the contents of the last.
void BM_filememory_smallwrites(benchmark::State& state)
{
    benchdisc();
    // Fifteen characters and the terminating zero fill the 16 bytes exactly.
    const char chunk[16] = "0123456789abcde";
    for (auto _ : state) {
        kq_filememory_directcreate("grown.bin");
        int handle;
        kq_file_open("grown.bin", &handle, 0);
        // 4 MB in 16-byte pieces makes 262,144 calls, so the cost of a single call weighs heavily
        // in the result.
        for (int i = 0; i < KQ_BENCH_MEMORYSIZE / 16; i++) kq_file_write(handle, chunk, 16);
        kq_file_close(handle);
        kq_filememory_uninstall("grown.bin");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * KQ_BENCH_MEMORYSIZE);
}

} // namespace

BENCHMARK(BM_file_smallreads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stdio_smallreads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filememory_smallwrites)->Unit(benchmark::kMillisecond);
