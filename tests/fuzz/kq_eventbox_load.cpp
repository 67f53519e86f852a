// Feeds arbitrary bytes, as a memory file, to the event-box chunk reader (every stored layout, the
// property tree). Whatever loads is copied, tested as a trigger and as a solid, saved, and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with event boxes
// the engine's own writer made (a turned box with a tree; a sphere; an empty chunk).
#include <cstdint>
#include <filesystem>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/level/kq_eventbox.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.evb";

void writeseed(const char* folder, const char* name, kq_teventbox* box)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [&](const char* file) { kq_eventbox_save(box, file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_teventbox* box = kq_eventbox_new();
    kq_eventbox_setname(box, "door");
    kq_eventbox_setfirstpos(box, 10, -20, 30);
    kq_eventbox_setang(box, 100, 2048, 7);
    kq_eventbox_setcollisionid(box, 1);
    kq_eventbox_enable(box);
    box->field = kq_field_new();
    kq_field_insertkey(box->field, "Sound", "door.wav", "");
    writeseed(folder, "box.evb", box);
    kq_eventbox_settype(box, KQ_EVENTBOX_SPHERE);
    kq_eventbox_setradius(box, 40);
    writeseed(folder, "sphere.evb", box);
    kq_eventbox_free(box);
    kq_fuzz_writeseed(folder, "empty.evb",
                      kq_fuzz_saved(fuzzname, [](const char* file) {
                          int handle = -1;
                          kq_file_open(file, &handle, 0);
                          kq_eventbox_savechunck(nullptr, handle);
                          kq_file_close(handle);
                      }));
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
    kq_teventbox* box = kq_fuzz_loadchunck(fuzzname, data, size, kq_eventbox_loadchunck);
    if (box == nullptr) return 0;
    kq_teventbox* copy = kq_eventbox_copy(box);
    kq_eventbox_setpos(copy, copy->firstpos[0], copy->firstpos[1], copy->firstpos[2]);
    kq_eventbox_test(copy, static_cast<int>(size % 5) - 1, -50, 0, 0, 50, 10, 20);
    float x = 40, y = 5, z = -3, nx, ny, nz;
    kq_eventbox_testcol3dcylinder(copy, -1, -60, 0, 0, 8, &x, &y, &z, &nx, &ny, &nz);
    kq_eventbox_testcol3dsphere(copy, -1, 3, 4, 5, 8, &x, &y, &z, &nx, &ny, &nz);
    kq_fuzz_saved(fuzzname, [&](const char* file) { kq_eventbox_save(box, file); });
    kq_eventbox_free(copy);
    kq_eventbox_free(box);
    return 0;
}
