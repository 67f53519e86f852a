// The data stack (push, pop and random access), register sets, and the text buffers lent to
// scripts by "pushstring".
#include <cstdio>

#include "engine/core/kq_xarray.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_exechot.h"
#include "engine/script/kq_zad_internal.h"

namespace {

// The register set operand: 0 to 127, else reported; the run stops rather than repeating the
// instruction forever.
bool kq_stackregister(const kq_tgelinstruction* instruction, int* set)
{
    *set = kq_zad_execgetparamint(instruction->param);
    // The unsigned comparison rejects negative numbers as well: -1 becomes 4294967295, which is
    // not below the limit.
    if (static_cast<uint32_t>(*set) < KQ_GEL_NBREGISTER) return true;
    char message[64];
    // A long keyword is cut to fit the 64 bytes, ending NUL included.
    std::snprintf(message, sizeof message, "Error: '%s' register index not valid", kq_zad_getkeyword(instruction->opcode));
    kq_zad_reporterror(message);
    return false;
}

// Each set is a run of cells at the front of the container's variables, one per value type: set 2
// starts from 3 * 2 = 6, and the type selects the cell. The registers must therefore stay the
// first variables, as inserting one ahead of them would shift every set.
kq_tgelcell* kq_register(int set, int type)
{
    return ptr_tgelcontainer->variables + 3 * set + type;
}

} // namespace

// This and the next three instructions only forward to their kq_zad_hot functions, so a change of
// behaviour belongs there.
int kq_zad_execpush(kq_tgelinstruction* instruction)
{
    return kq_zad_hotpush(instruction);
}

int kq_zad_execpop(kq_tgelinstruction* instruction)
{
    return kq_zad_hotpop(instruction);
}

int kq_zad_execget(kq_tgelinstruction* instruction)
{
    return kq_zad_hotget(instruction);
}

int kq_zad_execput(kq_tgelinstruction* instruction)
{
    return kq_zad_hotput(instruction);
}

int kq_zad_execgetstackpointer(kq_tgelinstruction* instruction)
{
    // The top is the index of the next free cell, so it equals the number of cells in use: 3 after
    // one "pushreg" on an empty stack.
    kq_zad_execsetparamint(instruction->param, ptr_tgelcontainer->datatop);
    return kq_zad_advance();
}

int kq_zad_execpushreg(kq_tgelinstruction* instruction)
{
    // Room for all three cells is asked for before any is written, and the cell pointers below are
    // taken only afterwards, from the current stack.
    kq_zad_growdatastack("Warning: 'pushreg' stackdata overflow", 3, 3);
    int set;
    if (!kq_stackregister(instruction, &set)) return -1;
    // The pointer register goes last and ends on top; "popreg" relies on this order.
    for (int type = KQ_GEL_INT; type <= KQ_GEL_VOID; type++) {
        kq_tgelcell* cell = ptr_tgelcontainer->datastack + ptr_tgelcontainer->datatop++;
        cell->type = type;
        cell->value = kq_register(set, type)->value;
    }
    return kq_zad_advance();
}

int kq_zad_execpopreg(kq_tgelinstruction* instruction)
{
    // Checked before anything is popped, so a short stack is left as it was.
    if (ptr_tgelcontainer->datatop < 3) {
        kq_zad_reporterror("Error: 'popreg' stackdata empty");
        return -1;
    }
    int set;
    if (!kq_stackregister(instruction, &set)) return -1;
    // Runs backwards to mirror "pushreg": from a top of 3 it reads cells 2, 1 and 0.
    for (int type = KQ_GEL_VOID; type >= KQ_GEL_INT; type--) {
        const kq_tgelcell& cell = ptr_tgelcontainer->datastack[--ptr_tgelcontainer->datatop];
        // A cell of another type is still removed, but its register keeps its old value.
        if (cell.type < KQ_GEL_INT || cell.type > KQ_GEL_VOID) continue;
        kq_tgelvalue* value = &kq_register(set, type)->value;
        // The cell is converted to the register's type, since the three cells may come from
        // ordinary pushes of other types.
        if (type == KQ_GEL_FLOAT)
            kq_zad_valuefloat(value, kq_zad_celltofloat(cell));
        else if (type == KQ_GEL_VOID)
            kq_zad_valuevoid(value, kq_zad_celltovoid(cell));
        else
            kq_zad_valueint(value, kq_zad_celltoint(cell));
    }
    return kq_zad_advance();
}

int kq_zad_execsetreg(kq_tgelinstruction* instruction)
{
    int set;
    if (!kq_stackregister(instruction, &set)) return -1;
    const kq_tgelparam* v = instruction->param + 1;
    // One operand fills the whole set, read afresh through each type's getter.
    kq_zad_valueint(&kq_register(set, KQ_GEL_INT)->value, kq_zad_execgetparamint(v));
    kq_zad_valuefloat(&kq_register(set, KQ_GEL_FLOAT)->value, kq_zad_execgetparamfloat(v));
    kq_zad_valuevoid(&kq_register(set, KQ_GEL_VOID)->value, kq_zad_execgetparamvoid(v));
    return kq_zad_advance();
}

int kq_zad_execpushstring(kq_tgelinstruction* instruction)
{
    // A reference, so that the array created on first use is stored in the thread.
    kq_txarray*& strings = ptr_tgelthread->stringstack;
    if (!strings) strings = kq_xarray_newfreelistdebug(KQ_GEL_TEXTSIZE, "kq_zad", __LINE__);
    // Inserting at position 0 keeps the newest buffer first, which is the one "popstring" deletes.
    void* cell = kq_xarray_insertcelldebug(strings, 0, "kq_zad", __LINE__);
    kq_zad_execsetparamvoid(instruction->param, reinterpret_cast<kq_ptrint>(cell));
    return kq_zad_advance();
}

int kq_zad_execpopstring(kq_tgelinstruction*)
{
    kq_txarray* strings = ptr_tgelthread->stringstack;
    // With no buffer left this does nothing and the run goes on, unlike "popreg".
    if (kq_xarray_getnbcell(strings) > 0) kq_xarray_deletecelldebug(strings, 0, "kq_zad", __LINE__);
    return kq_zad_advance();
}

void kq_zad_freestringstack()
{
    if (!ptr_tgelthread->stringstack) return;
    kq_xarray_freedebug(ptr_tgelthread->stringstack, "kq_zad", __LINE__);
    // Cleared so that a second call returns early and a later "pushstring" creates a new array.
    // Buffer addresses still held by scripts end with the old one.
    ptr_tgelthread->stringstack = nullptr;
}
