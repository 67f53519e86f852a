/*
 * Mounts the built pack in the engine's file layer, runs a fixed table of checks against it and
 * writes their findings as a sorted report. datagen_validate_run drives it: registry, mount,
 * datagen_validate_all, unmount, then validate.txt. The checks share one signature and append to
 * an errors list, and since several read through the engine by member name, the pack must stay
 * mounted until the last one returns. The "error" prefix given to a finding is what later
 * separates failures from the summary line.
 */
#include "tools/datagen/validate/datagen_validate.h"

#include <algorithm>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "platform/dvd.h"
#include "tools/datagen/audio/datagen_audio.h"
#include "tools/datagen/body/datagen_animations.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/gfx/datagen_movie.h"
#include "tools/datagen/gfx/datagen_pictures.h"
#include "tools/datagen/pack/datagen_caches.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_budget.h"
#include "tools/datagen/validate/datagen_textfit.h"
#include "tools/datagen/world/datagen_levels.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

// Every registered file opens from the pack by its member name with its staged bytes.
void checkmembers(const datagen_tvalidation& v, std::vector<std::string>& errors)
{
    for (const std::string& member : v.registry.files) {
        std::string staged, packed;
        // The chain gives at most one error per member, and bytes are compared only when both
        // reads succeeded.
        if (!kq_hostfile_read(v.stage / member, staged)) errors.push_back(member + ": not staged");
        else if (!datagen_validate_readfile(member.c_str(), packed)) errors.push_back(member + ": does not open from the pack");
        else if (packed != staged) errors.push_back(member + ": the pack's bytes differ from the staged file");
    }
}

// The tables as the game reads them, against the rules the game needs.
void checktables(const datagen_tvalidation&, std::vector<std::string>& errors)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readfields(datagen_field_load, tables, error)) errors.push_back(error);
    else datagen_tables_check(tables, false, errors);
}

// Each mini-game directory's lists read as fields, with their count key.
void checklists(const datagen_tvalidation& v, std::vector<std::string>& errors)
{
    const std::pair<const char*, const char*> lists[] = {{"SpriteSets", "SPRITESET_COUNT"}, {"Fonts", "FONT_COUNT"}, {"Bitmaps", "BITMAP_COUNT"},
                                                         {"Sounds", "NumSounds"}, {"Particles", "PARTICLES_COUNT"}};
    for (const std::string& folder : v.registry.folders) {
        for (const auto& [list, count] : lists) {
            const std::string name = folder + "/" + list + ".cfg";
            kq_tfield* field = datagen_field_load(name.c_str());
            // The key has to be present, but its value is not looked at, so a count of 0 passes.
            // The null test comes first to keep the lookup off a list that did not load.
            if (field == nullptr || kq_field_getkeyindex(field, count) < 0) errors.push_back(name + ": missing, or without " + count);
            kq_field_free(field);
        }
    }
}

// Rows run from top to bottom, and a stage name may repeat: it merely labels the errors. Because
// the report is sorted, moving a row does not change the order of its lines.
const std::vector<datagen_tcheck> DATAGEN_CHECKS = {
    {"tables", checktables},
    {"pack", checkmembers},
    {"pack", checklists},
    {"texts", datagen_validate_texts},
    {"texts", datagen_validate_textfit},
    {"audio", datagen_audio_validate},
    {"gui", datagen_gui_validate},
    {"pictures", datagen_pictures_validate},
    {"movies", datagen_movie_validate},
    {"bodies", datagen_bodies_validate},
    {"animations", datagen_animations_validate},
    {"levels", datagen_levels_validate},
    {"levels", datagen_budget_validate},
    {"caches", datagen_caches_validate},
};

} // namespace

const std::vector<datagen_tcheck>& datagen_validate_checks()
{
    return DATAGEN_CHECKS;
}

kq_tfilevirtual* datagen_validate_mount(const fs::path& pack, std::string& error)
{
    std::error_code failed;
    // The file name must match too, since the mount below uses DATAGEN_PACK_NAME relative to the
    // pack's directory; another name there would make it open a different file. The error_code
    // overload reports a failed lookup as false instead of throwing.
    if (!fs::is_regular_file(pack, failed) || pack.filename() != DATAGEN_PACK_NAME) {
        error = "no pack " + pack.string();
        return nullptr;
    }
    // The root has to be set before the insert, which looks the pack up by its bare name. It stays
    // set after the pack is unmounted.
    DVDHostSetRoot(pack.parent_path().c_str());
    kq_tfilevirtual* mounted = kq_filevirtual_insert(DATAGEN_PACK_NAME, 0);
    if (mounted == nullptr) error = pack.string() + " does not mount as a pack";
    return mounted;
}

// Succeeds only for a complete read. A size of 0 or less counts as failure, so an empty file is
// reported as not opening. On a failure before the read, bytes keeps its old content; after a
// short read it has the full size but must not be used.
bool datagen_validate_readfile(const char* name, std::string& bytes)
{
    int size = kq_file_getsize(name);
    int handle = -1;
    if (size <= 0) return false;
    kq_file_open(name, &handle, 1);  // for reading
    // The handle starts at -1 and the open call's result is not used, so a handle still negative
    // is how a failed open shows.
    if (handle < 0) return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    bool ok = kq_file_read(handle, bytes.data(), size) == size;
    kq_file_close(handle);
    return ok;
}

std::vector<std::string> datagen_validate_all(const datagen_tvalidation& validation)
{
    std::vector<std::string> report;
    for (const datagen_tcheck& check : DATAGEN_CHECKS) {
        // A fresh list for each check, so that its errors can be given that check's stage name.
        std::vector<std::string> errors;
        check.run(validation, errors);
        for (const std::string& error : errors) report.push_back(std::string("error ") + check.stage + ": " + error);
    }
    report.push_back("checked " + std::to_string(validation.registry.files.size()) + " files");
    // "checked" sorts before "error", which puts the summary on the first line. The sort also
    // makes the report independent of the order in which the checks ran.
    std::sort(report.begin(), report.end());
    return report;
}

bool datagen_validate_run(datagen_tcontext& context)
{
    datagen_tvalidation validation;
    validation.stage = context.stage();
    validation.data = context.data;
    std::string error;
    if (!datagen_registry_read(context.out, "validate", validation.registry, error)) {
        context.errors.push_back(error);
        return false;
    }
    kq_tfilevirtual* mounted = datagen_validate_mount(context.out / DATAGEN_PACK_NAME, error);
    if (mounted == nullptr) {
        context.errors.push_back(error);
        return false;
    }
    std::vector<std::string> report = datagen_validate_all(validation);
    // Safe to unmount at this point because the report is made of plain strings and no check runs
    // after it.
    kq_filevirtual_delete(mounted);
    std::string text;
    for (const std::string& line : report) {
        text += line + "\n";
        // Every report line goes into the text, but the summary line lacks the prefix and is not
        // counted as an error.
        if (line.rfind("error", 0) == 0) context.errors.push_back(line);
    }
    if (!kq_hostfile_write(context.out / "validate.txt", text.data(), text.size())) context.errors.push_back("cannot write validate.txt");
    // Looks at the whole list of the context, so errors that were in it before this call also make
    // the result false.
    return context.errors.empty();
}
