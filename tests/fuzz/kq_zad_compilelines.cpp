// Feeds arbitrary text, as the lines of a source document, to the script compiler: declarations,
// directives, expressions and calls alike. No input may crash it, write out of bounds or run on; a
// compilation either hands over a class or reports its error and leaves nothing behind. The first
// byte chooses whether the text is compiled as one document or split into two documents of one
// compilation. Compiler reports go to standard output: run with -close_fd_mask=1 to mute them.
// Given an empty corpus folder, the target first fills it with declarations and a program using
// them, as one document and as two.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

void* fuzzalloc(int size) { return std::malloc(static_cast<size_t>(size)); }
void fuzzdealloc(void* block) { std::free(block); }
void* fuzzrealloc(void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }

kq_twbtexteditor* document(const uint8_t* text, size_t size)
{
    return kq_winbox_texteditorcreatefrombuffer(text, static_cast<int>(size));
}

// Declarations of every kind: defines, a type, a class type, constants, external and script
// functions, a template.
constexpr std::string_view fuzzdeclarations = R"(define LIMIT,4
type Point,nothing
dim xpos,int
dim ypos,float
endtype
classtype point,Point
const RATIO,float
declareexternfunction float,point_measure,Point,p,int,n
template twice,v
add v,v
endtemplate)";

// A program of the statements that nest: loops, a select, conditions, calls and a subroutine.
constexpr std::string_view fuzzprogram = R"(dim p,Point
dim i,int
dim j,int
dim f,float
label start
i=0
do
  i+=1
  j=0
  while j,<,3
    j+=1
    select j
    case 1
      twice i
    case 2
      if i,==,2,and,j,==,2
        break
      elseif i,>,LIMIT
        continue
      endif
    default
      f = point::measure(p,j)
    endselect
  wend
loopwhile i,<,LIMIT
for(i,0,<,LIMIT,1)
  p.xpos=i*2
  gosub const::square
next
end p.xpos
label square
  mul i,i
  ret)";

// The declarations and the program as one document (an even first byte), and as two documents of
// one compilation (an odd one, parted by a zero byte).
void fuzz_writeseeds(const char* folder)
{
    std::vector<uint8_t> text(fuzzdeclarations.begin(), fuzzdeclarations.end());
    text.push_back('\n');
    text.insert(text.end(), fuzzprogram.begin(), fuzzprogram.end());
    std::vector<uint8_t> documents = text;
    documents[fuzzdeclarations.size()] = 0;
    kq_fuzz_writeseeds(folder, {{0, text}, {1, documents}});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr, fuzzalloc, fuzzdealloc, fuzzrealloc, nullptr);
    kq_zad_install();
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) fuzz_writeseeds(corpus);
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
