// Script machine state, class records and the machine's shared services.
#include "engine/script/kq_zad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad_internal.h"

// Keeps the state the script machine shares: loaded classes, their load groups, the variable file
// and the two run stacks, all held in one global container, with the running class and instruction
// in a second global block. Growing arrays go through checked heap wrappers that end the program
// on failure, so the code here uses their results untested. Inserting a class creates the
// registers, sizes the stacks, records the class in a new group and in the class list, then
// resolves the loaded classes again. Error reports read the running instruction for their line and
// switch the machine into step mode.
kq_tgelcontainer ptr_tgelcontainer[1];
kq_tgelthread ptr_tgelthread[1];

// ---- Helpers ----

// The machine's blocks live on the engine heap; a program cannot go on without them.
static void* zad_memcheck(void* block, size_t size)
{
    if (!block) {
        std::fprintf(stderr, "Not enough memory, file: kq_zad, size %zu\n", size);
        std::abort();
    }
    return block;
}

void* kq_zad_memalloc(size_t size)
{
    // A zero size becomes one byte, so a null result can only mean failure to zad_memcheck, which
    // still reports the size the caller asked for.
    const uint32_t bytes = size ? static_cast<uint32_t>(size) : 1;
    return zad_memcheck(kq_mem_clearallocdebug(bytes, __FILE__, __LINE__), size);
}

// May move the block, so pointers into the old one must be fetched again. The growing arrays start
// out null, so their first growth arrives here with a null block.
void* kq_zad_memrealloc(void* block, size_t size)
{
    const uint32_t bytes = size ? static_cast<uint32_t>(size) : 1;
    return zad_memcheck(kq_mem_reallocdebug(block, bytes, __FILE__, __LINE__), size);
}

void kq_zad_memfree(void* block)
{
    if (block) kq_mem_deallocdebug(block, __FILE__, __LINE__);
}

void kq_zad_print(const char* text)
{
    kq_winbox_printconsol(text);
}

void kq_zad_printred(const char* text)
{
    kq_winbox_printcolorconsol(text, KQ_ZAD_RED);
}

void kq_zad_printredline(int line)
{
    char text[KQ_GEL_TEXTSIZE];
    std::snprintf(text, sizeof text, "Line:%d", line);
    kq_zad_printred(text);
}

bool kq_zad_isdebug()
{
    return kq_sys_getdebugmode() != 0;
}

void kq_zad_copytext(char* destination, const char* source)
{
    kq_str_copy(destination, source ? source : "");
}

// Compares without regard to case: "$D12" matches the prefix "$d", and an empty prefix matches any
// text. A text shorter than the prefix fails at its terminator.
bool kq_zad_sameprefix(const char* text, const char* prefix)
{
    for (; *prefix; text++, prefix++)
        if (kq_str_lowerchar(*text) != kq_str_lowerchar(*prefix)) return false;
    return true;
}

static int kq_zad_runningline()
{
    const kq_tgelinstruction* instruction = ptr_tgelthread->instruction;
    return instruction ? instruction->sourceline : 0;
}

// With no class running, the name is null and kq_zad_error leaves it out, while the line reads 0.
void kq_zad_reporterror(const char* message)
{
    kq_zad_error(message, kq_zad_getclassname(ptr_tgelthread->gel), kq_zad_runningline());
    kq_zad_setbreakpoint();
}

// A full stack grows by a quarter, and by at least one cell.
static int32_t kq_zad_growncapacity(int32_t capacity, int extra)
{
    // The quarter is an integer division, so below four cells it adds nothing and the fallback
    // gives the extra cell: 0 becomes 1, 3 becomes 4, 100 becomes 125. With an extra of 64, 0
    // becomes 64, then 144, then 244.
    int32_t grown = capacity + capacity / 4 + extra;
    return grown > capacity ? grown : capacity + 1;
}

void kq_zad_enlargecallstack(const char* warning, int line, const char* classname)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    if (warning && kq_zad_isdebug()) {
        kq_zad_printred(warning);
        kq_zad_printredline(line);
        kq_zad_printred(classname ? classname : "");
    }
    // The new capacity is stored first because the reallocation below computes its size from it.
    state->callcapacity = kq_zad_growncapacity(state->callcapacity, 0);
    state->callstack = static_cast<int32_t*>(
        kq_zad_memrealloc(state->callstack, sizeof(int32_t) * state->callcapacity));
}

void kq_zad_enlargedatastack(const char* warning, int extra)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    if (warning && kq_zad_isdebug()) {
        kq_zad_printred(warning);
        kq_zad_printredline(0);
    }
    state->datacapacity = kq_zad_growncapacity(state->datacapacity, extra);
    state->datastack = static_cast<kq_tgelcell*>(
        kq_zad_memrealloc(state->datastack, sizeof(kq_tgelcell) * state->datacapacity));
}

// ---- Machine state ----

void kq_zad_install()
{
    *ptr_tgelcontainer = kq_tgelcontainer{};
    *ptr_tgelthread = kq_tgelthread{};
}

void kq_zad_uninstall()
{
    kq_zad_compileclose();
}

void* kq_zad_getparentclass(kq_tgel* gel)
{
    return gel ? gel->owner : nullptr;
}

void kq_zad_setparentclass(kq_tgel* gel, void* owner, void (*deletecallback)(void*))
{
    if (!gel) return;
    gel->owner = owner;
    gel->deletecallback = deletecallback;
}

const char* kq_zad_getclassname(kq_tgel* gel)
{
    return gel ? gel->name : nullptr;
}

kq_tgelcontainer* kq_zad_setbreakpoint()
{
    ptr_tgelcontainer->debugmode = 1;
    return ptr_tgelcontainer;
}

void kq_zad_getcurrentclass(char* name, kq_tgel** gel, int* index, int* line)
{
    kq_tgel* running = ptr_tgelthread->gel;
    // Returning here leaves the outputs as the caller set them, so they need a starting value if
    // they are read afterwards.
    if (ptr_tgelcontainer->nbclass < 1 || !running) return;
    if (name) kq_zad_copytext(name, running->name);
    if (gel) *gel = running;
    if (index) *index = ptr_tgelthread->index;
    if (line) *line = kq_zad_runningline();
}

void kq_zad_error(const char* message, const char* extra, int line)
{
    kq_zad_printred(message);
    kq_zad_printredline(line);
    if (extra) kq_zad_printred(extra);
}

// ---- Classes ----

kq_tgel* kq_zad_newclass(const char* name)
{
    // The counts, arrays and flags not set below rely on the allocator handing back cleared
    // memory.
    auto* gel = static_cast<kq_tgel*>(kq_zad_memalloc(sizeof(kq_tgel)));
    kq_zad_copytext(gel->name, name);
    gel->refcount = 1;
    gel->labelnames = kq_stringarray_newgeometric(); // an entry per label compiled
    gel->paramnames = kq_stringarray_newgeometric(); // an entry per operand compiled
    gel->stringentrynames = kq_stringarray_new();
    gel->valueentrynames = kq_stringarray_new();
    gel->byteentrynames = kq_stringarray_new();
    return gel;
}

int kq_zad_insertvariable(const char* name, int type)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    if (!state->variablenames) state->variablenames = kq_stringarray_new();
    if (state->nbvariable >= state->variablecapacity) {
        state->variablecapacity = kq_zad_growncapacity(state->variablecapacity, 64);
        state->variables = static_cast<kq_tgelcell*>(
            kq_zad_memrealloc(state->variables, sizeof(kq_tgelcell) * state->variablecapacity));
    }
    state->variables[state->nbvariable] = kq_tgelcell{type, {}};
    // The empty braces above initialise only the 4-byte first member of the union; this clears all
    // 8 bytes, which a pointer variable reads.
    state->variables[state->nbvariable].value.p = 0;
    kq_stringarray_insertstring(state->variablenames, name);
    return state->nbvariable++;
}

// The 384 registers: for each index k, the int, float and pointer registers $dk, $fk, $ak.
void kq_zad_createregisters()
{
    // Registers must be the first cells of the variable file, since kq_zad_setresult writes cells
    // 0, 1 and 2 as $d0, $f0 and $a0. Register k of a type sits at 3 * k + type, so $a2 is cell 8.
    if (ptr_tgelcontainer->nbvariable > 0) return;
    static const char* const prefixes[3] = {"$d", "$f", "$a"};
    char name[32];
    for (int k = 0; k < KQ_GEL_NBREGISTER; k++)
        for (int type = 0; type < 3; type++) {
            std::snprintf(name, sizeof name, "%s%d", prefixes[type], k);
            kq_zad_insertvariable(name, type);
        }
}

// The stacks take the larger of their capacity and the one a class asks for.
void kq_zad_sizestacks(int callcapacity, int datacapacity)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // Stacks never shrink here: with 100 cells held, a request for 80 changes nothing and one for
    // 200 gives exactly 200.
    if (callcapacity > state->callcapacity) {
        state->callstack = static_cast<int32_t*>(
            kq_zad_memrealloc(state->callstack, sizeof(int32_t) * callcapacity));
        state->callcapacity = callcapacity;
    }
    if (datacapacity > state->datacapacity) {
        state->datastack = static_cast<kq_tgelcell*>(
            kq_zad_memrealloc(state->datastack, sizeof(kq_tgelcell) * datacapacity));
        state->datacapacity = datacapacity;
    }
}

// Adds one cell by reallocating to exactly count + 1, so each append may move the array. The cell
// comes by value, which keeps it valid through that move.
template <typename T>
static void kq_zad_append(int32_t* count, T** cells, T cell)
{
    *cells = static_cast<T*>(kq_zad_memrealloc(*cells, sizeof(T) * (*count + 1)));
    (*cells)[(*count)++] = cell;
}

int kq_zad_newgroup()
{
    kq_zad_append(&ptr_tgelcontainer->nbgroup, &ptr_tgelcontainer->groups, kq_tgelgroup{});
    return ptr_tgelcontainer->nbgroup - 1;
}

void kq_zad_addtogroup(int group, kq_tgel* gel)
{
    // This reference stays valid through the append, which reallocates the group's own class list
    // and not the groups array.
    kq_tgelgroup& members = ptr_tgelcontainer->groups[group];
    kq_zad_append(&members.nbclass, &members.classes, gel);
}

// Frees the group's list but not the class records it points to. Later groups move down one place,
// so after removing group 1, the former group 2 is found at index 1 and any index kept from before
// must be adjusted.
void kq_zad_removegroup(int group)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    kq_zad_memfree(state->groups[group].classes);
    for (int g = group + 1; g < state->nbgroup; g++) state->groups[g - 1] = state->groups[g];
    state->nbgroup--;
}

void kq_zad_appendclass(kq_tgel* gel)
{
    kq_zad_append(&ptr_tgelcontainer->nbclass, &ptr_tgelcontainer->classes, gel);
    kq_zad_compilestockparam(gel);
}

// Resolved variable operands hold the address of their cell, and adding variables can move the
// whole variable file, so classes loaded earlier are passed through again too.
void kq_zad_resolveall()
{
    for (int i = 0; i < ptr_tgelcontainer->nbclass; i++) kq_zad_compilesetreference(ptr_tgelcontainer->classes[i]);
}

void kq_zad_insertclass(kq_tgel* gel, int callcapacity, int datacapacity)
{
    // Comes before resolution, which needs the variable file in place; on later loads it finds
    // variables present and does nothing.
    kq_zad_createregisters();
    kq_zad_sizestacks(callcapacity, datacapacity);
    kq_zad_addtogroup(kq_zad_newgroup(), gel);
    kq_zad_appendclass(gel);
    kq_zad_resolveall();
}
