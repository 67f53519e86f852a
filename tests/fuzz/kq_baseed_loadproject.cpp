// Feeds arbitrary bytes, as a project file in a memory file, to the level editor's project reader:
// project field, precompiled header, modules of either name layout, field and graph lists. Whatever
// loads is written back by the project writer, then freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with projects the
// engine's own writer made (one of every part; an empty one).
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.prj";
constexpr char outname[] = "out.prj";
// A packed header may claim 512 times its bytes: inputs stay small enough for the heap.
constexpr size_t maxinput = 1 << 16;

void fullproject()
{
    ptr_tbaseed.projectfield = kq_field_new();
    kq_field_insertkey(ptr_tbaseed.projectfield, "level0", "levels/a.bse", "string");
    ptr_tbaseed.precompiledheader = kq_mem_allocdebug(64, __FILE__, __LINE__);
    std::memset(ptr_tbaseed.precompiledheader, 'h', 64);
    ptr_tbaseed.precompiledheadersize = 64;
    for (const char* name : {"main", "door"}) {
        kq_baseed_insertbasic();
        kq_tbaseedbasic& basic = ptr_tbaseed.basic[ptr_tbaseed.nbbasic - 1];
        kq_winbox_texteditorsetname(basic.text, name);
        kq_winbox_texteditorinsertline(basic.text, "' a line", -1, -1, -1);
        kq_str_copy(basic.level, "a");
        kq_str_copy(basic.gexname, name);
        basic.object = kq_mem_allocdebug(4, __FILE__, __LINE__);
        std::memcpy(basic.object, "GEX0", 4);
        basic.objectsize = 4;
    }
    kq_baseed_insertfield();
    kq_field_insertkey(kq_baseed_getindexedfield(0), "hp", "3", "int");
    kq_baseed_insertgrapheditor();
}

void writeseed(const char* folder, const char* name)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [](const char* file) { kq_baseed_saveproject(file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    fullproject();
    writeseed(folder, "full.prj");
    kq_baseed_freeproject();
    writeseed(folder, "empty.prj");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    kq_baseed_install();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > maxinput) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_baseed_loadproject(nullptr, fuzzname);
    kq_filememory_uninstall(fuzzname);
    kq_fuzz_saved(outname, [](const char* file) { kq_baseed_saveproject(file); });
    kq_baseed_freeproject();
    return 0;
}
