/*
 * Holds the table of build stages and runs one stage with the bookkeeping around it.
 * datagen_stage_run deletes what the stage made last time, clears the context, calls the stage,
 * prints its errors and, on success, saves the registered lines under "registry". Those files link
 * the runs: the same stage reads its own to clean up next time, and the pack and blobs stages read
 * the earlier stages' to learn what was made.
 */
#include "tools/datagen/stage.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "tools/datagen/audio/datagen_audio.h"
#include "tools/datagen/body/datagen_animations.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/gfx/datagen_movie.h"
#include "tools/datagen/gfx/datagen_pictures.h"
#include "tools/datagen/pack/datagen_caches.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/datagen/world/datagen_levels.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/datagen/world/datagen_thumbnails.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

// The order counts: datagen_registry_read walks this table and stops at "pack", so a stage whose
// files belong in the pack must stand before it. The name is also the registry's file name.
const std::vector<datagen_tstage> DATAGEN_STAGES = {
    {"tables", datagen_tables_run},
    {"texts", datagen_texts_run},
    {"fonts", datagen_fonts_run},
    {"gui", datagen_gui_run},
    {"pictures", datagen_pictures_run},
    {"movies", datagen_movie_run},
    {"audio", datagen_audio_run},
    {"bodies", datagen_bodies_run},
    {"animations", datagen_animations_runfemale},
    {"maleanimations", datagen_animations_runmale},
    {"rooms", datagen_rooms_run},
    {"levels", datagen_levels_run},
    {"thumbnails", datagen_thumbnails_run},
    {"caches", datagen_caches_run},
    {"pack", datagen_pack_run},
    {"blobs", datagen_blobs_run},
    {"validate", datagen_validate_run},
};

fs::path registrypath(const datagen_tcontext& context, const char* stage)
{
    return context.out / "registry" / (std::string(stage) + ".txt");
}

// The files the stage made last time go, so that a product it no longer makes cannot linger.
void removeearlier(const datagen_tcontext& context, const char* stage)
{
    std::string text;
    // With no registry, as on a first run, or with one that does not parse, nothing is deleted.
    if (!kq_hostfile_read(registrypath(context, stage), text)) return;
    datagen_tregistry earlier;
    std::string error;
    if (!datagen_registry_parse(text, earlier, error)) return;
    std::error_code ignored;
    for (const std::string& member : earlier.files) fs::remove(context.stage() / member, ignored);
    for (const std::string& member : earlier.levelbitmaps) fs::remove(context.stage() / member, ignored);
}

// A stage that registered nothing still gets its file, since datagen_registry_read fails on one it
// cannot read.
bool writeregistry(const datagen_tcontext& context, const char* stage)
{
    std::string text;
    for (const std::string& line : context.registry) text += line + "\n";
    std::error_code made;
    fs::create_directories(context.out / "registry", made);
    return kq_hostfile_write(registrypath(context, stage), text.data(), text.size());
}

// Processor time of the whole process with its threads added up, so a stage's cpu figure can
// exceed its wall figure.
double cpuseconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// One line appended whole, so that stages run side by side do not mix their lines.
void appendtiming(const datagen_tcontext& context, const char* stage, double wall, double cpu)
{
    char line[128];
    // The width 12 is a minimum: "maleanimations" has 14 letters and pushes its columns two places
    // right.
    int length = std::snprintf(line, sizeof line, "%-12s wall %8.3f s  cpu %8.3f s\n", stage, wall, cpu);
    int file = open((context.out / "timing.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (file < 0) return;
    if (write(file, line, static_cast<size_t>(length)) != length) std::fprintf(stderr, "datagen: timing line not written\n");
    close(file);
}

} // namespace

const std::vector<datagen_tstage>& datagen_stage_all()
{
    return DATAGEN_STAGES;
}

// Matches the exact name, case included, and gives null for no match. The pointer leads into the
// constant table, so nobody frees it.
const datagen_tstage* datagen_stage_find(const std::string& name)
{
    for (const datagen_tstage& stage : DATAGEN_STAGES)
        if (name == stage.name) return &stage;
    return nullptr;
}

bool datagen_stage_run(const datagen_tstage& stage, datagen_tcontext& context)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpuseconds();
    std::error_code made;
    fs::create_directories(context.stage(), made);
    // Has to come before the stage runs, or it would delete fresh files, and before writeregistry
    // replaces the list it reads.
    removeearlier(context, stage.name);
    context.registry.clear();
    context.errors.clear();
    // An error left in the context fails the stage even when its function returns true. The
    // registry on disk then stays as it was.
    bool ok = stage.run(context) && context.errors.empty();
    for (const std::string& error : context.errors) std::fprintf(stderr, "datagen %s: %s\n", stage.name, error.c_str());
    if (ok && !writeregistry(context, stage.name)) {
        std::fprintf(stderr, "datagen %s: cannot write its registry\n", stage.name);
        ok = false;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    appendtiming(context, stage.name, wall.count(), cpuseconds() - cpu);
    return ok;
}

uint32_t datagen_stage_seed(const std::string& stage, const std::string& product)
{
    uint32_t hash = 2166136261u;  // FNV-1a
    // The slash keeps pairs apart: "ab" with "c" hashes "ab/c", "a" with "bc" hashes "a/bc". The
    // cast stops bytes of 128 and up from being sign-extended where char is signed, so seeds agree
    // across platforms.
    for (char c : stage + '/' + product) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}
