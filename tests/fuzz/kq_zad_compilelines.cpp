// Feeds arbitrary text, as the lines of a source document, to the script compiler: declarations,
// directives, expressions and calls alike. No input may crash it, write out of bounds or run on; a
// compilation either hands over a class or reports its error and leaves nothing behind. The first
// byte chooses whether the text is compiled as one document or split into two documents of one
// compilation. Compiler reports go to standard output: run with -close_fd_mask=1 to mute them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"

namespace {

void* fuzzalloc(int size) { return std::malloc(static_cast<size_t>(size)); }
void fuzzdealloc(void* block) { std::free(block); }
void* fuzzrealloc(void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }

kq_twbtexteditor* document(const uint8_t* text, size_t size)
{
    return kq_winbox_texteditorcreatefrombuffer(text, static_cast<int>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr, fuzzalloc, fuzzdealloc, fuzzrealloc, nullptr);
    kq_zad_install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 14) return 0;
    const uint8_t* text = data + 1;
    size_t length = size - 1;
    if (data[0] & 1) {
        const void* split = std::memchr(text, 0, length);
        size_t first = split ? static_cast<size_t>(static_cast<const uint8_t*>(split) - text) : length / 2;
        kq_zad_precompile(document(text, first));
        size_t rest = first < length ? first + 1 : length;
        kq_zad_precompile(document(text + rest, length - rest));
    } else {
        kq_zad_precompile(document(text, length));
    }
    kq_zad_finishprecompilation();
    kq_zad_freeall();
    return 0;
}
