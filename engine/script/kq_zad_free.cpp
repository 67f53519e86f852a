// Sharing and releasing classes, class queries, the executed-instruction counter and host pushes.
#include <cstring>

#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

namespace {

// Closes the gap left by one cell of a packed array and lowers the count; the block itself keeps
// its size. The index must lie in 0..count-1. With a count of 5 and index 1, the 3 cells after it
// move down, and the count becomes 4.
template <typename T>
void kq_removeat(int32_t* count, T* cells, int index)
{
    std::memmove(cells + index, cells + index + 1, sizeof(T) * (*count - index - 1));
    (*count)--;
}

// Compares addresses, not contents, and returns the first match, or -1 when the pointer is not
// listed.
template <typename T>
int kq_find(int32_t count, T* const* cells, const T* wanted)
{
    for (int i = 0; i < count; i++)
        if (cells[i] == wanted) return i;
    return -1;
}

// Deletes a variable cell and its name; every later index of every class moves down by one.
void kq_deletevariable(int index)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // The name table and the cell array are parallel, so both must drop the same index or later
    // names would label the wrong cells.
    kq_stringarray_deletestring(state->variablenames, index);
    kq_removeat(&state->nbvariable, state->variables, index);
    for (int c = 0; c < state->nbclass; c++) {
        kq_tgel* gel = state->classes[c];
        for (int k = 0; k < gel->nbvariable; k++)
            if (gel->variable[k] > index) gel->variable[k]--;
    }
}

void kq_freevariables(kq_tgel* gel)
{
    for (int k = 0; k < gel->nbvariable; k++) {
        int index = gel->variable[k];
        kq_deletevariable(index);
        // The class has already left the class list, so kq_deletevariable() does not correct this
        // list and it is done here. With variables 4, 7, 9, deleting 4 leaves 6 and 8 to delete;
        // deleting 6 then turns the 8 into 7.
        for (int later = k + 1; later < gel->nbvariable; later++)
            if (gel->variable[later] > index) gel->variable[later]--;
    }
}

// Removes the class from every load group; a group left empty is deleted.
void kq_leavegroups(const kq_tgel* gel)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // Walks backwards because deleting a group moves the later ones down; going forwards would
    // skip the one that slides into its place.
    for (int g = state->nbgroup - 1; g >= 0; g--) {
        kq_tgelgroup& group = state->groups[g];
        int at = kq_find(group.nbclass, group.classes, gel);
        if (at < 0) continue;
        kq_removeat(&group.nbclass, group.classes, at);
        if (group.nbclass > 0) continue;
        // The member list is freed before the group's cell is removed, since the removal
        // overwrites the cell that holds its pointer.
        kq_zad_memfree(group.classes);
        kq_removeat(&state->nbgroup, state->groups, g);
    }
}

// Takes a class out of the machine and frees it, whatever its reference count: its variables
// leave the variable file, its owner is told.
void kq_release(kq_tgel* gel)
{
    // This must come before kq_freevariables(): a class still in the list would have its variable
    // indices lowered twice, once by kq_deletevariable() and once by its own loop.
    kq_zad_deletecontainer(gel);
    kq_freevariables(gel);
    kq_leavegroups(gel);
    // The owner is called while the record still exists, but the class is by then out of the class
    // list, the variable file and the groups.
    if (gel->owner && gel->deletecallback) gel->deletecallback(gel->owner);
    kq_zad_freerecord(gel);
}

// After the last class the machine gives back all it holds; otherwise every remaining class is
// resolved again.
void kq_afterrelease()
{
    if (ptr_tgelcontainer->nbclass == 0)
        kq_zad_freeifempty();
    else
        kq_zad_resolveall();
}

// A class that is running (or whose caller is) is kept: freeing it would pull the code from
// under the machine.
bool kq_refuserunning(const kq_tgel* gel, const char* message)
{
    if (gel->running == 0) return false;
    kq_zad_error(message, gel->name, 0);
    return true;
}

} // namespace

void kq_zad_freerecord(kq_tgel* gel)
{
    // Operands are either pooled in one block, freed once, or allocated separately for each
    // instruction. The instruction array goes afterwards because it holds the separate pointers.
    if (gel->parampool)
        kq_zad_memfree(gel->parampool);
    else
        for (int i = 0; i < gel->nbinstruction; i++) kq_zad_memfree(gel->instruction[i].param);
    kq_zad_memfree(gel->instruction);
    kq_zad_memfree(gel->label);
    kq_stringarray_free(gel->labelnames);
    kq_stringarray_free(gel->paramnames);
    kq_zad_memfree(gel->variable);
    kq_zad_memfree(gel->stringentry);
    kq_zad_memfree(gel->stringdata);
    kq_zad_memfree(gel->valueentry);
    kq_zad_memfree(gel->valuecell);
    kq_zad_memfree(gel->byteentry);
    kq_zad_memfree(gel->bytedata);
    kq_stringarray_free(gel->stringentrynames);
    kq_stringarray_free(gel->valueentrynames);
    kq_stringarray_free(gel->byteentrynames);
    kq_winbox_texteditorfree(gel->source);
    kq_zad_memfree(gel);
}

void kq_zad_freevariablefile()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    kq_zad_memfree(state->variables);
    kq_stringarray_free(state->variablenames);
    state->variables = nullptr;
    state->variablenames = nullptr;
    state->nbvariable = 0;
    state->variablecapacity = 0;
}

// Drops one reference. A shared class with a count of 2 falls to 1 and stays; at 0 or below it is
// released. A refused running class keeps its count unchanged.
void kq_zad_free(kq_tgel* gel)
{
    if (!gel || kq_refuserunning(gel, "Error: kq_zad_free() class is running")) return;
    if (--gel->refcount > 0) return;
    kq_release(gel);
    kq_afterrelease();
}

// Drops one reference from every member of the first group that contains the class, except running
// members, which are reported and skipped. A class in no group changes nothing.
void kq_zad_freelink(kq_tgel* gel)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    int g = 0;
    while (g < state->nbgroup && kq_find(state->groups[g].nbclass, state->groups[g].classes, gel) < 0) g++;
    if (g == state->nbgroup) return;
    // The group's member list is taken out first: releasing members edits the group list.
    kq_tgelgroup group = state->groups[g];
    kq_removeat(&state->nbgroup, state->groups, g);
    // The local copy still owns the member array, so kq_leavegroups(), called through
    // kq_release(), cannot shift or free it during this loop.
    for (int i = 0; i < group.nbclass; i++) {
        kq_tgel* member = group.classes[i];
        if (kq_refuserunning(member, "Error: kq_zad_freelink() class is running")) continue;
        if (--member->refcount <= 0) kq_release(member);
    }
    kq_zad_memfree(group.classes);
    kq_afterrelease();
}

void kq_zad_freeall()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // Checks every class before releasing any, so one running class leaves the whole list
    // untouched. After that, reference counts are ignored.
    for (int i = 0; i < state->nbclass; i++)
        if (kq_refuserunning(state->classes[i], "Error: kq_zad_freeall() class is running")) return;
    while (state->nbclass > 0) kq_release(state->classes[state->nbclass - 1]);
    kq_zad_freeifempty();
}

// Does nothing while a class remains. The container itself is kept, with its pointers and counts
// cleared.
void kq_zad_freeifempty()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    if (state->nbclass > 0) return;
    kq_zad_freevariablefile();
    kq_zad_freestacks();
    for (int g = 0; g < state->nbgroup; g++) kq_zad_memfree(state->groups[g].classes);
    kq_zad_memfree(state->groups);
    kq_zad_memfree(state->classes);
    state->groups = nullptr;
    state->nbgroup = 0;
    state->classes = nullptr;
}

// Unlinks the class without freeing it. When the list is then empty the stacks go too; entries
// still on them are reported first, but do not prevent it.
void kq_zad_deletecontainer(kq_tgel* gel)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    int at = kq_find(state->nbclass, state->classes, gel);
    if (at >= 0) kq_removeat(&state->nbclass, state->classes, at);
    if (state->nbclass > 0) return;
    if (state->datatop > 0) kq_zad_error("Error: kq_zad_deletecontainer() stackdata not empty", "No classes", 0);
    if (state->calltop > 0) kq_zad_error("Error: kq_zad_deletecontainer() stack not empty", "No classes", 0);
    kq_zad_freestacks();
}

void kq_zad_freestacks()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    kq_zad_memfree(state->callstack);
    kq_zad_memfree(state->datastack);
    // Pointers, capacities and tops are cleared together, so the next push sees a full stack (0 +
    // 1 > 0) and enlarges it before writing.
    state->callstack = nullptr;
    state->callcapacity = state->calltop = 0;
    state->datastack = nullptr;
    state->datacapacity = state->datatop = 0;
}

int kq_zad_getnbclass()
{
    return ptr_tgelcontainer->nbclass;
}

// Indices follow the current list: releasing a class moves the later ones down by one. An index
// out of range gives null.
kq_tgel* kq_zad_getindexedclass(int index)
{
    return index >= 0 && index < ptr_tgelcontainer->nbclass ? ptr_tgelcontainer->classes[index] : nullptr;
}

// Ignores the case of A-Z and returns the first class in list order that matches, or null.
kq_tgel* kq_zad_getnamedclass(const char* name)
{
    for (int i = 0; i < ptr_tgelcontainer->nbclass; i++)
        if (kq_zad_sametext(ptr_tgelcontainer->classes[i]->name, name)) return ptr_tgelcontainer->classes[i];
    return nullptr;
}

int kq_zad_getlabeladress(kq_tgel* gel, const char* name)
{
    if (!gel) return -1;
    int entry = kq_stringarray_getstringindex(gel->labelnames, name);
    // The name's position in the name table selects the label record, so it is also checked
    // against the label count. A null class or unknown name gives -1.
    return entry >= 0 && entry < gel->nblabel ? gel->label[entry].index : -1;
}

kq_tgelcontainer* kq_zad_resetnbexecutedinstruction()
{
    ptr_tgelcontainer->nbexecuted = 0;
    return ptr_tgelcontainer;
}

uint32_t kq_zad_getnbexecutedinstruction()
{
    return ptr_tgelcontainer->nbexecuted;
}

// ---- Host push ----

static int kq_zad_push(int type, kq_tgelvalue value, const char* warning)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    if (state->nbclass < 1) return -1;
    // With a capacity of 8, a top of 7 still fits (7 + 1 = 8), while a top of 8 enlarges the stack
    // first. The cell's address is taken afterwards because enlarging may move the block.
    kq_zad_growdatastack(warning, 1, 0);
    kq_tgelcell* cell = state->datastack + state->datatop++;
    cell->type = type;
    cell->value = value;
    return 0;
}

int kq_zad_pushint(int value)
{
    kq_tgelvalue cell;
    kq_zad_valueint(&cell, value);
    return kq_zad_push(KQ_GEL_INT, cell, "Warning: kq_zad_pushint() stackdata overflow");
}

int kq_zad_pushfloat(float value)
{
    kq_tgelvalue cell;
    kq_zad_valuefloat(&cell, value);
    return kq_zad_push(KQ_GEL_FLOAT, cell, "Warning: kq_zad_pushfloat() stackdata overflow");
}

// Stores the address as an integer; the data it points to is not copied here.
int kq_zad_pushvoid(void* value)
{
    kq_tgelvalue cell;
    kq_zad_valuevoid(&cell, reinterpret_cast<kq_ptrint>(value));
    return kq_zad_push(KQ_GEL_VOID, cell, "Warning: kq_zad_pushvoid() stackdata overflow");
}
