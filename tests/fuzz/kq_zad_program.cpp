// Feeds program files to the script machine: the bytes as they come, or as damage done to a few
// programs written by the machine's own writer. Every program that loads is listed, run (every
// label, within a budget of instructions) and saved, and what it saved must load again. Given an
// empty corpus folder, the target first fills it with those programs as they come.
#include <cstdint>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_fuzzseeds.h"
#include "tests/support/kq_zadasm.h"
#include "tests/support/kq_zadrun.h"

namespace {

constexpr char fuzzname[] = "fuzz.gex";
constexpr char againname[] = "again.gex";
constexpr int fuzzbudget = 500; // instructions per run of a label

// Programs that use every part of the file: labels, every kind of operand, the three data kinds,
// variables of each type, loops, subroutines, script functions and calls into another class.
const char* const fuzzprograms[] = {
    R"(class game
conststring title,"hello"
labeldata table
dataint 4,5
datafloat 1.5
labeldatabyte bytes
databyte 7,8
dim score,int
dim speed,float
dim where,void
label start
  mov score,3
  add score,table
  mov speed,1.5
  mul speed,score
  mov where,title
  callcfunction host,string::"x",score
label again
  gosub const::square
  ifgreat score,100000,const::done
  goto const::again
label done
  return score
label square
  mul score,score
  ret
label stack
  push 1
  push 2.5
  pushreg 3
  popreg 3
  get $d1,1
  put score,0
  getstackpointer $d2
  pop speed
  pop score
  pushstring where
  popstring
  end score
)",
    R"(class lib
dim count,int
label entry
  add count,1
  callfunction const::twice,count
  return $d0
label twice
  get $d0,0
  add $d0,$d0
  pop $d3
  ret
)",
    R"(class user
dim self,void
label start
  callgelfunction lib,lib::entry
  mov self,class::lib
  mov $a1,lib::entry
  mov $d1,lib::count
  xchg $d1,$f1
  casttoint $f1
  addressof $d1
  return $d0
)",
};

std::vector<std::vector<uint8_t>> fuzzseeds;

// The loaded classes as one program file, in memory.
std::vector<uint8_t> fuzz_saveall()
{
    kq_filememory_directcreate(againname);
    kq_zad_saveall(againname);
    std::vector<uint8_t> bytes = kq_fuzz_memorybytes(againname);
    kq_filememory_uninstall(againname);
    return bytes;
}

// Each program alone, then all of them in one linked file.
void fuzz_makeseeds()
{
    for (const char* program : fuzzprograms) {
        kq_zadasm_load(program);
        fuzzseeds.push_back(fuzz_saveall());
        kq_zad_freeall();
    }
    for (const char* program : fuzzprograms) kq_zadasm_load(program);
    fuzzseeds.push_back(fuzz_saveall());
    kq_zad_freeall();
}

kq_tgel* fuzz_load(const std::vector<uint8_t>& program)
{
    kq_filememory_directinstall(fuzzname, program.data(), static_cast<int>(program.size()));
    kq_tgel* gel = kq_zad_load(fuzzname);
    kq_filememory_uninstall(fuzzname);
    return gel;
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
    if (fuzz_load(kq_fuzz_damaged(fuzzseeds, data, size))) {
        kq_zadrun_list();
        kq_zadrun_labels(fuzzbudget);
        if (ptr_tgelthread->gel || ptr_tgelcontainer->calltop != 0) __builtin_trap();
        std::vector<uint8_t> saved = fuzz_saveall();
        kq_zad_freeall();
        if (!fuzz_load(saved)) __builtin_trap();
    }
    kq_zad_freeall();
    if (ptr_tgelcontainer->nbvariable != 0 || ptr_tfileglobal.nbhandle != 0 || ptr_tfileglobal.nbchunck != 0)
        __builtin_trap();
    return 0;
}
