// datagen: makes the game's data from the sources under data/, with the engine's own writers.
//
//   datagen --stage <name> --data <data> --out <out> --generated <folder>
//       runs one stage (or "all" of them in order); products go to <out>/stage, the pack to
//       <out>/Pelvora.dat, the linked blobs to <folder>/linked_data.cpp and .h, what a stage prints
//       to <out>/reports/<stage>.txt (its errors to stderr)
//   datagen --hashes <list> --out <out> --generated <folder>
//       writes the SHA-256 of every output, sorted by path
//   datagen --compare <list> <list>
//       names the first file whose hash differs between two lists; 1 when one does
//   datagen --contact <folder> --data <data> --out <out> --generated <folder>
//       writes PNG contact sheets of the staged fonts and language tables into <folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/kernel/kq_driver.h"
#include "engine/toolkit/kq_toolkit.h"
#include "tools/datagen/gfx/datagen_contact.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/stage.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

// The engine heap holds the largest stage's working set: the pack stage holds the whole tree
// and the pack; three times the staged bytes leaves room.
constexpr uintmax_t DATAGEN_BASEHEAP = 64 * 1024 * 1024;
constexpr uintmax_t DATAGEN_MAXHEAP = 1536u * 1024 * 1024;

int usage()
{
    std::fprintf(stderr, "usage: datagen --stage <name|all> --data <folder> --out <folder> --generated <folder>\n"
                         "       datagen --hashes <list> --out <folder> --generated <folder>\n"
                         "       datagen --compare <list> <list>\n"
                         "       datagen --contact <folder> --data <folder> --out <folder> --generated <folder>\n");
    return 2;
}

uintmax_t stagedbytes(const fs::path& folder)
{
    uintmax_t total = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file(error)) total += entry.file_size(error);
    return total;
}

void startengine(const datagen_tcontext& context)
{
    kq_hostfile_startdriver(static_cast<int>(std::min(DATAGEN_BASEHEAP + 3 * stagedbytes(context.stage()), DATAGEN_MAXHEAP)));
    kq_file_setcachesize(8192);
    kq_filevirtual_install();
}

void stopengine()
{
    kq_filevirtual_uninstall();
    kq_file_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
}

// What a stage prints (every pack member, the engine's warnings) goes to its report, so that a build
// log keeps one line a stage; its errors still reach stderr, with the report named.
bool runreported(const datagen_tstage& stage, datagen_tcontext& context)
{
    const fs::path report = context.out / "reports" / (std::string(stage.name) + ".txt");
    std::error_code made;
    fs::create_directories(report.parent_path(), made);
    std::fflush(stdout);
    const int console = dup(STDOUT_FILENO);
    const int file = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool redirected = console >= 0 && file >= 0 && dup2(file, STDOUT_FILENO) >= 0;
    if (file >= 0) close(file);
    if (!redirected) std::fprintf(stderr, "datagen %s: cannot write %s, reporting here\n", stage.name, report.c_str());
    const bool ok = datagen_stage_run(stage, context);
    std::fflush(stdout);
    if (console >= 0) {
        dup2(console, STDOUT_FILENO);
        close(console);
    }
    if (!ok && redirected) std::fprintf(stderr, "datagen %s: failed; its report: %s\n", stage.name, report.c_str());
    return ok;
}

int runstages(const std::string& which, datagen_tcontext& context)
{
    const datagen_tstage* one = datagen_stage_find(which);
    if (one == nullptr && which != "all") {
        std::fprintf(stderr, "datagen: no stage %s\n", which.c_str());
        return 2;
    }
    startengine(context);
    bool ok = true;
    for (const datagen_tstage& stage : datagen_stage_all())
        if (ok && (one == nullptr || one == &stage)) ok = runreported(stage, context);
    stopengine();
    return ok ? 0 : 1;
}

int writecontact(const fs::path& folder, const datagen_tcontext& context)
{
    startengine(context);
    std::string error;
    const bool ok = datagen_contact_run(context.data, context.stage(), folder, error);
    stopengine();
    if (!ok) std::fprintf(stderr, "datagen: %s\n", error.c_str());
    return ok ? 0 : 1;
}

int writehashes(const fs::path& list, const datagen_tcontext& context)
{
    std::string text, error;
    if (!datagen_hash_list(context.out, context.generated, text, error)) {
        std::fprintf(stderr, "datagen: %s\n", error.c_str());
        return 1;
    }
    if (!kq_hostfile_write(list, text.data(), text.size())) {
        std::fprintf(stderr, "datagen: cannot write %s\n", list.string().c_str());
        return 1;
    }
    return 0;
}

int compare(const fs::path& a, const fs::path& b)
{
    std::string left, right;
    if (!kq_hostfile_read(a, left) || !kq_hostfile_read(b, right)) {
        std::fprintf(stderr, "datagen: cannot read the hash lists\n");
        return 2;
    }
    std::string differs = datagen_hash_compare(left, right);
    if (differs.empty()) return 0;
    std::printf("differs: %s\n", differs.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The levels it loads get their script functions from the script tools' binding installer.
    kq_toolkit_register();
    if (argc == 4 && std::string(argv[1]) == "--compare") return compare(argv[2], argv[3]);
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    if (argc % 2 == 0 || !options.count("--out") || !options.count("--generated")) return usage();
    datagen_tcontext context;
    context.out = options["--out"];
    context.generated = options["--generated"];
    if (options.count("--hashes") && options.size() == 3) return writehashes(options["--hashes"], context);
    if (!options.count("--data") || options.size() != 4) return usage();
    context.data = options["--data"];
    if (options.count("--contact")) return writecontact(options["--contact"], context);
    if (!options.count("--stage")) return usage();
    return runstages(options["--stage"], context);
}
