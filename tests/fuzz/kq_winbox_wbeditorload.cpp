// Feeds arbitrary bytes, as a memory file, to the window resource reader. Whatever loads is
// normalised, written again as a whole file and its generated source, and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with resource
// files the editor's own writer made (a design with a control of every type; an empty design).
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.rsc";

void writeseed(const char* folder, const char* name, const kq_twbeditordesign& design)
{
    kq_fuzz_writeseed(folder, name,
                      kq_fuzz_saved(fuzzname, [&](const char* file) { kq_winbox_wbeditorsave(&design, file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_twbeditordesign design{};
    kq_winbox_wbeditorreset(&design);
    writeseed(folder, "empty.rsc", design);
    kq_str_copy(design.windowname, "Every type");
    kq_str_copy(design.ptrwindowname, "window");
    kq_str_copy(design.menuname, "menu");
    design.flags = 5;
    for (uint32_t type = 0; type < KQ_WBEDITOR_NBTYPE; ++type) {
        const int index = kq_winbox_wbeditoraddressource(&design, nullptr);
        kq_twbeditorressource& c = design.ressource[index];
        c.type = type;
        c.x = static_cast<int32_t>(type * 7);
        c.y = static_cast<int32_t>(type * 5);
        std::snprintf(c.field[KQ_WBEDITOR_NAME], KQ_WBEDITOR_TEXTSIZE, "control%u", type);
        kq_winbox_wbeditornormalise(&c);
    }
    writeseed(folder, "types.rsc", design);
    kq_winbox_wbeditorfreeressources(&design);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_twbeditordesign design{};
    kq_winbox_wbeditorreset(&design);
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_winbox_wbeditorload(fuzzname, &design);
    kq_filememory_uninstall(fuzzname);
    for (int i = 0; i < design.nbressource; ++i) kq_winbox_wbeditornormalise(&design.ressource[i]);
    kq_fuzz_saved(fuzzname, [&](const char* file) { kq_winbox_wbeditorsave(&design, file); });
    kq_winbox_wbeditorfreeressources(&design);
    return 0;
}
