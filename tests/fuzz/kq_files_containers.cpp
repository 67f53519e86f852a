// Feeds arbitrary bytes, as a memory file, to the readers of the file containers: the chunk walk,
// the hashed string table (then used: looked up, every record deleted), pack mounting (at offset
// 0 and from the stored offset, every member then read) and the single compressed file loader.
// Given an empty corpus folder, the target first fills it with such files, made by the engine's own
// writers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "tests/support/kq_fuzzfiles.h"

namespace {

constexpr char fuzzname[] = "fuzz.bin";

int fuzz_open()
{
    int handle = -1;
    kq_file_open(fuzzname, &handle, 1);
    return handle;
}

// Every record looked up by its own text, then deleted from the first: the operations that rely
// on the table's chains and shared texts.
void fuzz_usetable(kq_tstringarray* table)
{
    for (int i = 0; i < kq_stringarray_getnbstring(table); i++) kq_stringarray_getstringindex(table, kq_stringarray_getstring(table, i));
    while (kq_stringarray_getnbstring(table) > 0) kq_stringarray_deletestring(table, 0);
}

void fuzz_stringtable(int size)
{
    int handle = fuzz_open();
    kq_tstringarray* table = kq_stringarray_loadchunck(handle, size, 0);
    if (table != nullptr) fuzz_usetable(table);
    kq_stringarray_free(table);
    kq_file_close(handle);
}

// Walks runs of chunks of a few tags, with a nested look-up, typed and packed-string reads in each.
void fuzz_chunks(int size)
{
    int handle = fuzz_open();
    for (const char* tag : {"SARR", "FVRT", "TEXT", "VERS"}) {
        int start = 0;
        for (int steps = 0; steps < 64 && kq_filechunck_openread(handle, size, tag, start) >= 0; steps++) {
            if (kq_filechunck_openread(handle, size, "VERS", 0) >= 0) kq_filechunck_close(handle);
            int value;
            kq_filechunck_readint(handle, &value);
            char text[512];
            kq_filechunck_readpackedstring(handle, text, sizeof text);
            start = kq_filechunck_close(handle);
        }
    }
    kq_file_close(handle);
}

void fuzz_mount(int offset)
{
    kq_tfilevirtual* pack = kq_filevirtual_insert(fuzzname, offset);
    if (pack == nullptr) return;
    std::vector<uint8_t> member;
    for (int i = 0; i < kq_stringarray_getnbstring(pack->members); i++) {
        int handle = -1;
        kq_file_open(kq_stringarray_getstring(pack->members, i), &handle, 1);
        member.resize(static_cast<size_t>(kq_filevirtual_getfilesize(pack, i)));
        if (handle >= 0) kq_file_read(handle, member.data(), static_cast<int>(member.size()));
        kq_file_close(handle);
    }
    kq_filevirtual_delete(pack);
}

void fuzz_packfile()
{
    void* buffer = nullptr;
    int size = 0;
    kq_packfile_load(fuzzname, nullptr, &buffer, &size);
    kq_mem_deallocdebug(buffer, "fuzz", __LINE__);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_filevirtual_install();
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) {
        kq_fuzz_writeseed(corpus, "table", kq_fuzzfiles_tablechunk());
        kq_fuzz_writeseed(corpus, "document", kq_fuzzfiles_documentchunk(3));
        kq_fuzz_writeseed(corpus, "pack", kq_fuzzfiles_pack());
        kq_fuzz_writeseed(corpus, "appendedpack", kq_fuzzfiles_appendedpack());
        for (int method : {0, 3, 5}) kq_fuzz_writeseed(corpus, "packfile" + std::to_string(method), kq_fuzzfiles_packfile(method));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20) return 0;
    int n = static_cast<int>(size);
    kq_filememory_directinstall(fuzzname, data, n);
    fuzz_stringtable(n);
    fuzz_chunks(n);
    fuzz_mount(0);
    fuzz_mount(-1);
    fuzz_packfile();
    kq_filememory_uninstall(fuzzname);
    if (ptr_tfileglobal.nbhandle != 0 || ptr_tfileglobal.nbchunck != 0) __builtin_trap();
    return 0;
}
