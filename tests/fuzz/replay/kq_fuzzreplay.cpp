// Replays the fuzz targets' inputs without the fuzzer, in the test build: for each target the empty
// input, the seeds its initializer writes into a fresh corpus folder, then every file of its reproducer
// folder, each an input that once made it fail. The reproducers are listed when the run starts, so
// that a file added there is replayed with no change to the build.
//   kq_fuzzreplay <reproducers> <work> [target...]
// replays each target given (every target when none is) in a process of its own, a few at a time,
// its reproducers in <reproducers>/<target>/, its files and its log in <work>/<target>/; it fails
// when any target fails, and shows that target's log. A target that writes no seed fails, and so
// does anything in <reproducers> but a folder named after a target: what is kept there would never
// be replayed.
// Every target is compiled into this one program with its two entry points renamed after it
// (kq_fuzzreplay_initialize_<target>, kq_fuzzreplay_testoneinput_<target>); a target without an
// initializer has none.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#define KQ_FUZZREPLAY_TARGET(name)                                                                                    \
    extern "C" int kq_fuzzreplay_initialize_##name(int*, char***) __attribute__((weak));                            \
    extern "C" int kq_fuzzreplay_testoneinput_##name(const uint8_t*, size_t);
#include "kq_fuzzreplay_targets.h"
#undef KQ_FUZZREPLAY_TARGET

namespace {

namespace fs = std::filesystem;

struct fuzzreplay_target {
    const char* name;
    int (*initialize)(int*, char***);
    int (*testoneinput)(const uint8_t*, size_t);
};

constexpr fuzzreplay_target fuzzreplay_targets[] = {
#define KQ_FUZZREPLAY_TARGET(name) {#name, kq_fuzzreplay_initialize_##name, kq_fuzzreplay_testoneinput_##name},
#include "kq_fuzzreplay_targets.h"
#undef KQ_FUZZREPLAY_TARGET
};

struct fuzzreplay_child {
    pid_t pid;
    const fuzzreplay_target* target;
};

// Targets replayed at once: each is one sanitized process that mostly waits on its start.
constexpr int fuzzreplay_jobs = 3;

const fuzzreplay_target* fuzzreplay_find(const char* name)
{
    for (const fuzzreplay_target& target : fuzzreplay_targets)
        if (std::strcmp(target.name, name) == 0) return &target;
    return nullptr;
}

// The regular files of a folder in name order; none where the folder is missing.
std::vector<fs::path> fuzzreplay_files(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The input in a heap block of exactly its size, as the fuzzer hands it, so that the sanitizers
// see any read past its end.
void fuzzreplay_run(const fuzzreplay_target& target, const fs::path& file)
{
    std::error_code error;
    const size_t size = fs::file_size(file, error);
    const std::unique_ptr<uint8_t[]> input(new uint8_t[error ? 0 : size]);
    std::ifstream in(file, std::ios::binary);
    if (error || !in.read(reinterpret_cast<char*>(input.get()), static_cast<std::streamsize>(size))) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "%s: %s (%zu bytes)\n", target.name, file.c_str(), size);
    target.testoneinput(input.get(), size);
}

// One target's replay, in the process of its own it ends.
[[noreturn]] void fuzzreplay_target_run(const fuzzreplay_target& target, const fs::path& reproducers, const fs::path& work)
{
    // The targets write their seeds, and some their files, where they run: a folder of their own.
    const fs::path seeds = work / "seeds";
    fs::create_directories(seeds);
    fs::current_path(work);
    // The two ways a target learns where its seeds go: the variable, or the corpus folder as its
    // first argument.
    setenv("KQ_FUZZ_SEEDS", seeds.c_str(), 1);
    std::string program = "kq_fuzzreplay", seedsarg = seeds.string();
    char* fuzzerargv[] = {program.data(), seedsarg.data(), nullptr};
    int fuzzerargc = 2;
    char** fuzzerargvp = fuzzerargv;
    if (target.initialize != nullptr) target.initialize(&fuzzerargc, &fuzzerargvp);
    std::vector<fs::path> inputs = fuzzreplay_files(seeds);
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no seed written: its initializer writes none into the corpus folder\n", target.name);
        std::exit(1);
    }

    std::fprintf(stderr, "%s: the empty input\n", target.name);
    const std::unique_ptr<uint8_t[]> empty(new uint8_t[0]);
    target.testoneinput(empty.get(), 0);
    const std::vector<fs::path> kept = fuzzreplay_files(reproducers);
    inputs.insert(inputs.end(), kept.begin(), kept.end());
    for (const fs::path& file : inputs) fuzzreplay_run(target, file);
    std::fprintf(stderr, "%s: %zu inputs replayed, %zu of them reproducers\n", target.name, inputs.size() + 1, kept.size());
    std::exit(0);
}

// Starts a target's replay in a child process, its output into its log; the child's id.
pid_t fuzzreplay_start(const fuzzreplay_target& target, const fs::path& reproducers, const fs::path& work)
{
    const fs::path folder = work / target.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child > 0) return child;
    // Unbuffered, so that the name of the input being read is in the log when a sanitizer ends the
    // process.
    if (std::freopen((folder / "log").c_str(), "w", stderr) == nullptr) _exit(1);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    dup2(fileno(stderr), fileno(stdout));
    fuzzreplay_target_run(target, reproducers / target.name, folder);
}

// Waits for one of the running children and takes it off the list; whether it ran to its end. A
// failed target's log is shown whole.
bool fuzzreplay_wait(std::vector<fuzzreplay_child>& running, const fs::path& work)
{
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    const auto found = std::find_if(running.begin(), running.end(), [&](const fuzzreplay_child& child) { return child.pid == ended; });
    if (found == running.end()) {
        std::perror("waitpid");
        std::exit(1);
    }
    const char* name = found->target->name;
    running.erase(found);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::printf("%s: passed\n", name);
        return true;
    }
    if (WIFEXITED(status)) std::printf("%s: FAILED, exit status %d; its log:\n", name, WEXITSTATUS(status));
    else std::printf("%s: FAILED, signal %d; its log:\n", name, WTERMSIG(status));
    std::ifstream log(work / name / "log");
    std::cout << log.rdbuf() << std::flush;
    return false;
}

// How many entries of the reproducers' folder are not a folder named after a target, each named.
int fuzzreplay_strays(const fs::path& reproducers)
{
    int strays = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(reproducers, error)) {
        if (entry.is_directory() && fuzzreplay_find(entry.path().filename().c_str()) != nullptr) continue;
        std::printf("%s: named after no target, so never replayed\n", entry.path().c_str());
        strays++;
    }
    return strays;
}

// Replays the targets, fuzzreplay_jobs at a time; how many failed.
int fuzzreplay_all(const std::vector<const fuzzreplay_target*>& targets, const fs::path& reproducers, const fs::path& work)
{
    std::vector<fuzzreplay_child> running;
    int failed = 0;
    for (const fuzzreplay_target* target : targets) {
        if (running.size() == fuzzreplay_jobs && !fuzzreplay_wait(running, work)) failed++;
        running.push_back({fuzzreplay_start(*target, reproducers, work), target});
    }
    while (!running.empty())
        if (!fuzzreplay_wait(running, work)) failed++;
    return failed;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const fuzzreplay_target*> targets;
    for (int i = 3; i < argc; i++) targets.push_back(fuzzreplay_find(argv[i]));
    if (argc == 3)
        for (const fuzzreplay_target& target : fuzzreplay_targets) targets.push_back(&target);
    if (argc < 3 || std::count(targets.begin(), targets.end(), nullptr) > 0) {
        std::fprintf(stderr, "usage: %s <reproducers> <work> [target...]\ntargets:", argv[0]);
        for (const fuzzreplay_target& target : fuzzreplay_targets) std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const fs::path reproducers = fs::absolute(argv[1]);
    const int strays = fuzzreplay_strays(reproducers);
    const int failed = fuzzreplay_all(targets, reproducers, fs::absolute(argv[2]));
    std::printf("%zu targets replayed, %d failed\n", targets.size(), failed);
    return failed == 0 && strays == 0 ? 0 : 1;
}
