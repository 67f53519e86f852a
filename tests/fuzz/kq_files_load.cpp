// Feeds arbitrary bytes, as a memory file, to every reader of the engine's stored formats: property
// trees, string tables, text documents, node graphs, packs and single compressed files. The first
// byte chooses the reader. Given an empty corpus folder, the target first fills it with a file of
// each, made by the engine's own writers.
#include <cstdint>
#include <cstdlib>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_driver.h"
#include "tests/support/kq_fuzzfiles.h"

namespace {

// These three are the allocator given to kq_driver_start and must stay a matching set: a block
// made by malloc or realloc may only be released through free.
void* fuzzalloc(int size) { return std::malloc(static_cast<size_t>(size)); }
void fuzzdealloc(void* block) { std::free(block); }
void* fuzzrealloc(void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }

// Reads one of the four chunk formats, reader 0 to 3. The loader's result goes straight to the
// free call of its own kind, so a load that gives null passes that null on.
void readfile(int reader, int size)
{
    int handle;
    kq_file_open("fuzz.bin", &handle, 1);
    switch (reader) {
    case 0: kq_field_free(kq_field_loadchunck(handle, size, 0)); break;
    case 1: kq_stringarray_free(kq_stringarray_loadchunck(handle, size, 0)); break;
    case 2: kq_winbox_texteditorfree(kq_winbox_texteditorloadchunck(handle, size, 0)); break;
    case 3: kq_grapheditor_free(kq_grapheditor_loadchunck(handle, size, 0)); break;
    default: break;
    }
    kq_file_close(handle);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr, fuzzalloc, fuzzdealloc, fuzzrealloc, nullptr);
    kq_file_setcachesize(8192);
    kq_filevirtual_install();
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) {
        // The number in each pair is the selector byte and must agree with the data[0] % 7 choice
        // below; otherwise a seed would reach the reader of another format.
        kq_fuzz_writeseeds(corpus, {{0, kq_fuzzfiles_treechunk(true)},
                                    {1, kq_fuzzfiles_tablechunk()},
                                    {2, kq_fuzzfiles_documentchunk(3)},
                                    {3, kq_fuzzfiles_graphchunk()},
                                    {4, kq_fuzzfiles_pack()},
                                    {5, kq_fuzzfiles_appendedpack()},
                                    {6, kq_fuzzfiles_packfile(3)}});
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16) return 0;
    // Values 0 to 3 are the chunk readers, 4 and 5 mount a pack, 6 loads a packed file. A first
    // byte of 13 gives 13 % 7 = 6.
    int reader = data[0] % 7;
    int length = static_cast<int>(size) - 1;
    // The selector is not part of the file, so a one-byte input installs an empty one.
    kq_filememory_directinstall("fuzz.bin", data + 1, length);
    if (reader < 4) {
        readfile(reader, length);
    } else if (reader < 6) {
        // Reader 4 mounts at offset 0; reader 5 passes -1 to use the offset stored in the file.
        kq_tfilevirtual* pack = kq_filevirtual_insert("fuzz.bin", reader == 4 ? 0 : -1);
        if (pack != nullptr) {
            int index = 0;
            if (kq_filevirtual_getnbfilevirtual() > 0) kq_filevirtual_findfile("a", &index);
            kq_filevirtual_delete(pack);
        }
    } else {
        void* buffer = nullptr;
        int unpacked = 0;
        kq_packfile_load("fuzz.bin", nullptr, &buffer, &unpacked);
        // The buffer starts null, so a load that sets nothing ends in a call with null.
        kq_mem_deallocdebug(buffer, "fuzz", __LINE__);
    }
    kq_filememory_uninstall("fuzz.bin");
    return 0;
}
