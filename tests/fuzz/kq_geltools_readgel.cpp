// Feeds script sources with their includes to the script tools' source reader. The input is cut at
// its zero bytes into up to four memory files (three sources and a precompiled header, the header
// either the input's part or, when that part is empty, a real one); the disc is an empty folder,
// so include names resolve among these memory files only. Whatever the includes (missing, of
// themselves, in cycles, in any case), the reader gives a text of the size it reports with every
// line ended and no carriage return, and leaves no handle or memory file of its own behind.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/toolkit/kq_geltools.h"
#include "platform/dvd.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr const char* fuzznames[] = {"main.zad", "a.zad", "B.ZAD", "h.gph"};
constexpr size_t FUZZ_MAXINPUT = 1024; // includes multiply the text: keep each run short

std::vector<uint8_t> fuzzheader;

// A header declaring one name, as the compiler writes it.
void fuzz_makeheader()
{
    const char source[] = "define FROMHEADER,1\n";
    kq_zad_precompile(kq_winbox_texteditorcreatefrombuffer(source, sizeof source - 1));
    fuzzheader = kq_fuzz_saved("header.gph", [](const char* name) { kq_zad_saveprecompiledheader(name); });
    kq_zad_finishprecompilation();
    kq_zad_freeall();
}

// Sources that include each other in cycles and in other cases, a header, long lines and returns.
void fuzz_writeseeds(const char* folder)
{
    const std::string seeds[] = {
        std::string("include a.zad\nfirst\0include 'B.ZAD'\nsecond\0include \"MAIN.ZAD\"\r\ninclude h.gph\nthird\0", 83),
        std::string("include missing.zad\ninclude main.zad\n\0\0\0define X,1\n", 51),
        std::string(600, 'x') + "\r\r\nend",
    };
    int n = 0;
    for (const std::string& seed : seeds)
        kq_fuzz_writeseed(folder, "seed" + std::to_string(n++), std::vector<uint8_t>(seed.begin(), seed.end()));
}

void fuzz_check(bool holds)
{
    if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) fuzz_writeseeds(corpus);
    static std::string disc = (std::filesystem::temp_directory_path() / "kqfuzzgelXXXXXX").string();
    if (!mkdtemp(disc.data())) std::abort();
    DVDHostSetRoot(disc.c_str());
    kq_fuzz_startengine();
    kq_zad_install();
    kq_geltools_install();
    fuzz_makeheader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > FUZZ_MAXINPUT) return 0;
    const int memorybefore = ptr_tfileglobal.nbmemory;
    size_t start = 0;
    for (size_t n = 0; n < std::size(fuzznames); ++n) {
        size_t end = start;
        while (end < size && data[end] != 0) ++end;
        const bool header = n == std::size(fuzznames) - 1;
        if (header && end == start)
            kq_filememory_directinstall(fuzznames[n], fuzzheader.data(), static_cast<int>(fuzzheader.size()));
        else
            kq_filememory_directinstall(fuzznames[n], data + start, static_cast<int>(end - start));
        start = end < size ? end + 1 : end;
    }
    int32_t textsize = -1;
    char* text = nullptr;
    char* block = kq_geltools_readgel("main.zad", &textsize, &text);
    fuzz_check(block == text && (block == nullptr) == (textsize == 0) && textsize >= 0);
    if (block != nullptr) {
        fuzz_check(block[textsize - 1] == '\n');
        for (int32_t n = 0; n < textsize; ++n) fuzz_check(block[n] != '\r');
        kq_mem_deallocdebug(block, __FILE__, __LINE__);
    }
    kq_zad_finishprecompilation();
    kq_zad_freeall();
    fuzz_check(ptr_tfileglobal.nbhandle == 0 && ptr_tfileglobal.nbmemory == memorybefore + static_cast<int>(std::size(fuzznames)));
    for (const char* name : fuzznames) kq_filememory_uninstall(name);
    return 0;
}
