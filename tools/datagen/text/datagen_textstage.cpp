/*
 * Builds the language tables and the credits header, and reads finished tables back through the
 * engine's localizer. Each table is checked and verified from its bytes before it is written, and
 * each problem is added to the context's errors. The localizer is shared state, so both read-back
 * functions install it, load one table and uninstall it again.
 */
#include <filesystem>

#include "engine/files/kq_file.h"
#include "engine/files/kq_localizer.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/kq_hostfile.h"

namespace {

namespace fs = std::filesystem;

// The memory file a table is read back from; never a pack member.
constexpr char DATAGEN_TABLE_MEMORYNAME[] = "datagen_table.txt";

std::u16string utf16of(const std::string& latin1)
{
    std::u16string text;
    // The unsigned char matters: byte 0xE9 must become 0x00E9, and a signed char would widen it to
    // 0xFFE9.
    for (unsigned char c : latin1) text += static_cast<char16_t>(c);
    return text;
}

} // namespace

void datagen_locale_verify(const std::string& bytes, const std::string& language, const std::vector<std::string>& ids,
                           const datagen_ttable* authored, std::vector<std::string>& errors)
{
    kq_localizer_install();
    kq_filememory_directinstall(DATAGEN_TABLE_MEMORYNAME, bytes.data(), static_cast<int>(bytes.size()));
    kq_localizer_load(DATAGEN_TABLE_MEMORYNAME);
    kq_filememory_uninstall(DATAGEN_TABLE_MEMORYNAME);
    for (const std::string& id : ids)
        if (kq_localizer_getnamedid(id.c_str()) < 0) errors.push_back(language + " " + id + ": Can't find string from ID");
    // Without an authored table just the presence of the ids is checked.
    if (authored != nullptr) {
        for (const datagen_tentry& e : authored->entries) {
            const uint16_t* read = kq_localizer_getunicode(kq_localizer_getnamedid(e.id.c_str()));
            // An entry that gives no text is passed over here; the loop above reports the expected
            // ids that are missing.
            if (read != nullptr && std::u16string(reinterpret_cast<const char16_t*>(read)) != utf16of(e.text))
                errors.push_back(language + " " + e.id + ": the reader gives back another text");
        }
    }
    kq_localizer_uninstall();
}

std::vector<std::pair<std::string, std::string>> datagen_locale_readback(const std::string& bytes)
{
    std::vector<std::pair<std::string, std::string>> entries;
    kq_localizer_install();
    kq_filememory_directinstall(DATAGEN_TABLE_MEMORYNAME, bytes.data(), static_cast<int>(bytes.size()));
    kq_localizer_load(DATAGEN_TABLE_MEMORYNAME);
    kq_filememory_uninstall(DATAGEN_TABLE_MEMORYNAME);
    for (int i = 0; const kq_tlocalizerentry* entry = kq_localizer_getentry(i); ++i) {
        std::string text;
        // Keeps the low byte of each unit, which reverses utf16of for characters up to 0xFF.
        for (const uint16_t* c = entry->text; c && *c; ++c) text += static_cast<char>(*c);
        entries.emplace_back(entry->id, text);
    }
    kq_localizer_uninstall();
    return entries;
}

bool datagen_texts_run(datagen_tcontext& context)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readcontent((context.data / "content").string(), tables, error)) {
        context.errors.push_back(error);
        return false;
    }
    std::vector<datagen_ttable> built;
    datagen_locale_build(context.data, tables, built, context.errors);
    std::vector<datagen_tcreditjob> jobs;
    // Loaded even if the build above reported errors, so one run shows the problems of both.
    if (!datagen_credits_load(context.data, jobs, error)) context.errors.push_back(error);
    if (!context.errors.empty()) return false;
    const std::vector<std::string> ids = datagen_locale_expectedids(tables, jobs);
    std::error_code made;
    // The result isn't looked at, since a folder that couldn't be made shows up as a failed write
    // below.
    fs::create_directories(context.stage() / "linked", made);
    for (const datagen_ttable& table : built) {
        datagen_locale_check(table, context.errors);
        const std::string bytes = datagen_locale_tablebytes(table);
        datagen_locale_verify(bytes, table.language, ids, &table, context.errors);
        const std::string member = datagen_locale_member(table.language);
        if (!kq_hostfile_write(context.stage() / member, bytes.data(), bytes.size())) context.errors.push_back("cannot write " + member);
        context.registry.push_back("blob " + datagen_locale_symbol(table.language) + " " + member);
    }
    const std::string header = datagen_credits_header(jobs);
    fs::create_directories(context.generated, made);
    if (!kq_hostfile_write(context.generated / "credits_table.h", header.data(), header.size()))
        context.errors.push_back("cannot write credits_table.h");
    return context.errors.empty();
}
