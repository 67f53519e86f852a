// Feeds precompiled header files to the compiler: the bytes as they come, or as damage done to a few
// headers written by the compiler itself. A header that loads is saved again, and what it saved
// must load again into an empty compilation, where a source using its names is compiled. Given an
// empty corpus folder, the target first fills it with those headers as they come.
#include <cstdint>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.gph";
constexpr char againname[] = "again.gph";

// Header sources declaring every kind of entry, the second on top of the first.
const char* const fuzzsources[] = {
    R"(define SPEED,12
define NAME,"hero"
type Point,nothing
dim xpos,int
dim ypos,float
endtype
type Segment,Point
dim link,Segment
endtype
classtype point,Point
dim origin,Point
const LIMIT,float
const CORNER,Point
declareexternfunction float,point_measure,Point,p,int,n
declaregelfunction nothing,draw,Segment,s
template twice,v
add v,v
endtemplate
template swap,$a,$b
mov $d9,$a
endtemplate)",
    R"(define DEPTH,3
type Line,nothing
dim from,Point
dim to,Line
endtype
classtype line,Line
dim edge,Line
declarefunction int,length,Line,l,Point,p)",
};

// A source naming what the headers declare.
const char* const fuzzuser = "dim p,Point\ndim f,float\nmov $d1,SPEED+DEPTH\ntwice $d1\nf = point::measure(p,3)\n"
                             "p->measure(4)\nmov $f1,p.ypos\nmov $d2,sizeof::Segment\n";

std::vector<std::vector<uint8_t>> fuzzseeds;

kq_twbtexteditor* fuzz_document(const char* text)
{
    return kq_winbox_texteditorcreatefrombuffer(text, static_cast<int>(__builtin_strlen(text)));
}

std::vector<uint8_t> fuzz_saveheader()
{
    kq_filememory_directcreate(againname);
    kq_zad_saveprecompiledheader(againname);
    std::vector<uint8_t> bytes = kq_fuzz_memorybytes(againname);
    kq_filememory_uninstall(againname);
    return bytes;
}

bool fuzz_loadheader(const std::vector<uint8_t>& header)
{
    kq_filememory_directinstall(fuzzname, header.data(), static_cast<int>(header.size()));
    int loaded = kq_zad_loadprecompiledheader(fuzzname);
    kq_filememory_uninstall(fuzzname);
    return loaded != 0;
}

void fuzz_finish()
{
    kq_zad_finishprecompilation();
    kq_zad_freeall();
}

// The first header alone, the second one written on top of it, and both loaded and saved as one.
void fuzz_makeseeds()
{
    kq_zad_precompile(fuzz_document(fuzzsources[0]));
    fuzzseeds.push_back(fuzz_saveheader());
    kq_zad_precompile(fuzz_document(fuzzsources[1]));
    fuzzseeds.push_back(fuzz_saveheader());
    fuzz_finish();
    fuzz_loadheader(fuzzseeds[0]);
    fuzz_loadheader(fuzzseeds[1]);
    fuzzseeds.push_back(fuzz_saveheader());
    fuzz_finish();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_zad_install();
    fuzz_makeseeds();
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) kq_fuzz_writedamageseeds(corpus, fuzzseeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16) return 0;
    if (fuzz_loadheader(kq_fuzz_damaged(fuzzseeds, data, size))) {
        std::vector<uint8_t> saved = fuzz_saveheader();
        fuzz_finish();
        if (!fuzz_loadheader(saved)) __builtin_trap();
        kq_zad_precompile(fuzz_document(fuzzuser));
    }
    fuzz_finish();
    if (ptr_tgelcontainer->compiler || ptr_tfileglobal.nbhandle != 0 || ptr_tfileglobal.nbchunck != 0) __builtin_trap();
    return 0;
}
