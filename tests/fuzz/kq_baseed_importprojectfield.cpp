// Feeds arbitrary bytes, as "project.cfg" in a memory file, to the level editor's import of the
// project's fields into a project holding a project field and two named fields; whatever the
// import made is written back by the export, and the project freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with the export of
// that project.
#include <cstdint>
#include <filesystem>

#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/level/kq_base.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "project.cfg";
// Every line may append a field: inputs stay small enough for the heap.
constexpr size_t maxinput = 1 << 14;

void project()
{
    ptr_tbaseed.base = kq_base_new();
    ptr_tbaseed.projectfield = kq_field_new();
    for (const char* key : {"kestrunedir", "cachedtexturedir", "level0", "world", "model", "skin", "bitmap"})
        kq_field_insertkey(ptr_tbaseed.projectfield, key, "value,all", "string");
    for (const char* name : {"door", "No name"}) {
        kq_baseed_insertfield();
        kq_tfield* field = kq_baseed_getindexedfield(kq_baseed_getnbfield() - 1);
        kq_field_setnamedkeyvalue(field, "baseed_field", name);
        kq_field_insertkey(field, "hp", "3", "int");
    }
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    project();
    kq_fuzz_writeseed(folder, "project.cfg", kq_fuzz_saved(fuzzname, [](const char*) { kq_baseed_exportprojectfield(); }));
    kq_baseed_freeproject();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_baseed_install();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > maxinput) return 0;
    project();
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_baseed_importprojectfield();
    kq_baseed_exportprojectfield();
    while (kq_filememory_findnewest(fuzzname) != nullptr) kq_filememory_uninstall(fuzzname);
    kq_baseed_freeproject();
    return 0;
}
