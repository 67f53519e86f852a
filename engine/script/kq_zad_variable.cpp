// Variables by index and by name, the result registers, named constants, and the per-object
// copies of a class's own variables.
#include <cstring>
#include <string>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

namespace {

// The range check that the variable access by index goes through. It returns a pointer to the live
// cell, so a write through it changes the variable itself, and null for a negative index or one at
// or past nbvariable.
kq_tgelcell* kq_variable(int index)
{
    return index >= 0 && index < ptr_tgelcontainer->nbvariable ? ptr_tgelcontainer->variables + index : nullptr;
}

// A variable read by its type word; out of range or of another type it reads 0.
kq_tgelcell kq_read(int index)
{
    const kq_tgelcell* cell = kq_variable(index);
    // Type -1 marks that there is no such variable; kq_zad_getindexedvariabletype later turns it
    // into 0.
    return cell ? *cell : kq_tgelcell{-1, {}};
}

// The variable keeps its own type and the incoming value is converted to it, so storing a float in
// an int variable does not make it a float. A bad index gives -1 and stores nothing.
int kq_write(int index, const kq_tgelcell& value)
{
    kq_tgelcell* cell = kq_variable(index);
    if (!cell) return -1;
    kq_zad_storeconverted(&cell->value, cell->type, value);
    return 0;
}

// Every constant operand of the program with that text takes the three values.
int kq_modifyconst(kq_tgel* gel, const char* name, int32_t i, float f, kq_ptrint l)
{
    // The call reports how many operands it changed, so a name that matches no constant operand
    // counts as a failure and gives -1.
    return kq_zad_setnamedoperands(gel, name, i, f, l, true) > 0 ? 0 : -1;
}

// The element of a per-object copy with the current type of its variable.
kq_tgelcell kq_element(const kq_tgel* gel, const void* buffer, int element)
{
    if (element < 0 || element >= gel->nbvariable) return kq_tgelcell{-1, {}};
    // Element numbers are positions in gel->variable, which holds the machine-wide indexes. If
    // gel->variable[2] is 17, element 2 takes its type from variable 17 and its value from the
    // third slot of the buffer. The buffer itself stores no types.
    kq_tgelcell cell{kq_read(gel->variable[element]).type, {}};
    std::memcpy(&cell.value, static_cast<const kq_tgelvalue*>(buffer) + element, sizeof cell.value);
    return cell;
}

// Writes one slot of a copy, converted to the current type of the matching variable. The live
// variable is not changed, and an element out of range is ignored with the result 0.
int kq_setelement(const kq_tgel* gel, void* buffer, int element, const kq_tgelcell& value)
{
    if (element < 0 || element >= gel->nbvariable) return 0;
    kq_tgelvalue stored;
    // The old slot is loaded first, so whatever part of it the conversion does not write goes back
    // unchanged.
    std::memcpy(&stored, static_cast<kq_tgelvalue*>(buffer) + element, sizeof stored);
    kq_zad_storeconverted(&stored, kq_read(gel->variable[element]).type, value);
    std::memcpy(static_cast<kq_tgelvalue*>(buffer) + element, &stored, sizeof stored);
    return 0;
}

// Copies the raw slots back into the live variables without conversion. When pointers is false,
// variables of type KQ_GEL_VOID keep their current value.
void kq_restore(const kq_tgel* gel, const void* buffer, bool pointers)
{
    for (int k = 0; k < gel->nbvariable; k++) {
        kq_tgelcell* cell = kq_variable(gel->variable[k]);
        // A skipped variable still uses up its slot, because the buffer is indexed by k. With
        // three variables of which the second is a pointer, slots 0 and 2 are restored and slot 1
        // is passed over.
        if (!cell || (!pointers && cell->type == KQ_GEL_VOID)) continue;
        std::memcpy(&cell->value, static_cast<const kq_tgelvalue*>(buffer) + k, sizeof cell->value);
    }
}

} // namespace

int kq_zad_getnbvariable()
{
    return ptr_tgelcontainer->nbvariable;
}

// The range is tested before the name table is consulted, so a bad index gives null.
const char* kq_zad_getvariablename(int index)
{
    return kq_variable(index) ? kq_zad_name(ptr_tgelcontainer->variablenames, index) : nullptr;
}

int kq_zad_getindexedvariabletype(int index)
{
    int type = kq_read(index).type;
    // Relies on the type constants being in order from KQ_GEL_INT to KQ_GEL_VOID; a type outside
    // that span, including the -1 of a missing variable, is reported as 0.
    return type >= KQ_GEL_INT && type <= KQ_GEL_VOID ? type : 0;
}

int kq_zad_getvariableint(int index) { return kq_zad_celltoint(kq_read(index)); }
float kq_zad_getvariablefloat(int index) { return kq_zad_celltofloat(kq_read(index)); }
kq_long kq_zad_getvariablelong(int index) { return kq_zad_celltoint(kq_read(index)); }
void* kq_zad_getvariablevoid(int index) { return reinterpret_cast<void*>(kq_zad_celltovoid(kq_read(index))); }

// The result registers are read from their value words whatever their cells' types.
int kq_zad_getvariabledresult() { return kq_variable(0) ? ptr_tgelcontainer->variables[0].value.i : 0; }
// Variables 0, 1 and 2 serve as the int, float and pointer results. The range test covers a table
// still too short to hold the register, which then reads as zero or null.
float kq_zad_getvariablefresult() { return kq_variable(1) ? ptr_tgelcontainer->variables[1].value.f : 0.0f; }
// There is no separate long register: the long result is the pointer register, variable 2, taken
// as an integer.
kq_long kq_zad_getvariablelresult() { return static_cast<kq_long>(reinterpret_cast<kq_ptrint>(kq_zad_getvariablearesult())); }
void* kq_zad_getvariablearesult()
{
    return kq_variable(2) ? reinterpret_cast<void*>(ptr_tgelcontainer->variables[2].value.p) : nullptr;
}

// Looks for the class's own variable first and then for a plain one. For class Foo and name x it
// tries Foo::x, then x, so a class variable hides a plain one of the same name. name must not be
// null, as it is appended to a std::string.
int kq_zad_getnamedvariable(kq_tgel* gel, const char* name)
{
    if (!gel) return -1;
    std::string full = std::string(gel->name) + "::" + name;
    int index = kq_stringarray_getstringindex(ptr_tgelcontainer->variablenames, full.c_str());
    return index >= 0 ? index : kq_stringarray_getstringindex(ptr_tgelcontainer->variablenames, name);
}

// A result of -1 means the name was not found; 0 means the variable exists but its type is outside
// the known span.
int kq_zad_getvariabletype(kq_tgel* gel, const char* name)
{
    int index = kq_zad_getnamedvariable(gel, name);
    return index < 0 ? -1 : kq_zad_getindexedvariabletype(index);
}

// Each setter wraps its value in a cell tagged with the type it was given, and kq_write converts
// from that to the variable's type. An index out of range gives -1.
int kq_zad_setvariableint(int index, int value) { return kq_write(index, kq_zad_cellint(value)); }
int kq_zad_setvariablefloat(int index, float value) { return kq_write(index, kq_zad_cellfloat(value)); }
int kq_zad_setvariablelong(int index, kq_long value) { return kq_write(index, kq_zad_cellint(value)); }
int kq_zad_setvariablevoid(int index, void* value)
{
    return kq_write(index, kq_zad_cellvoid(reinterpret_cast<kq_ptrint>(value)));
}

// An operand may be held as int, float or pointer-sized integer, so all three forms are supplied:
// 7 is passed as 7, 7.0f and 7.
int kq_zad_modifyconstint(kq_tgel* gel, const char* name, int value)
{
    return gel ? kq_modifyconst(gel, name, value, static_cast<float>(value), value) : -1;
}

int kq_zad_modifyconstfloat(kq_tgel* gel, const char* name, float value)
{
    // One integer conversion feeds both the int and the pointer-sized form, so the two agree.
    int32_t truncated = kq_float_toint(value);
    return gel ? kq_modifyconst(gel, name, truncated, value, truncated) : -1;
}

int kq_zad_modifyconstlong(kq_tgel* gel, const char* name, kq_long value)
{
    return kq_zad_modifyconstint(gel, name, value);
}

int kq_zad_modifyconstvoid(kq_tgel* gel, const char* name, void* value)
{
    // The int form keeps only the low 32 bits: where pointers are 64 bits wide, 0x100000005
    // becomes 5 there, while the pointer-sized form keeps the full value.
    auto pointer = reinterpret_cast<kq_ptrint>(value);
    return gel ? kq_modifyconst(gel, name, static_cast<int32_t>(pointer), static_cast<float>(pointer), pointer) : -1;
}

// ---- Per-object copies ----

int kq_zad_getsizeclonedvar(kq_tgel* gel)
{
    // One raw value per variable and nothing else, so a class with 5 variables and 8-byte values
    // needs 40 bytes. The buffer given to the clone and restore functions must be at least this
    // large.
    return gel ? gel->nbvariable * static_cast<int>(sizeof(kq_tgelvalue)) : 0;
}

int kq_zad_getnbclonedvar(kq_tgel* gel)
{
    return gel ? gel->nbvariable : 0;
}

// Saves the values in the order of gel->variable, which the restore and element functions rely on.
// A slot whose variable index is out of range is left as it was in the buffer.
void kq_zad_clonevar(kq_tgel* gel, void* buffer)
{
    if (!gel) return;
    for (int k = 0; k < gel->nbvariable; k++) {
        const kq_tgelcell* cell = kq_variable(gel->variable[k]);
        if (cell) std::memcpy(static_cast<kq_tgelvalue*>(buffer) + k, &cell->value, sizeof cell->value);
    }
}

void kq_zad_restoreclonedvar(kq_tgel* gel, const void* buffer)
{
    if (gel) kq_restore(gel, buffer, true);
}

// Used with a copy whose pointers should not replace the current ones: int and float variables
// return to their saved values, pointer variables stay as they are.
int kq_zad_restorenovoidclonedvar(kq_tgel* gel, const void* buffer)
{
    if (gel) kq_restore(gel, buffer, false);
    return 0;
}

// Returns a position within the copy, not a variable index. If Foo::x is variable 17 and
// gel->variable holds 12 and 17, the result is 1. Unlike kq_zad_getnamedvariable it does not fall
// back to the plain name.
int kq_zad_getnamedclonedvar(kq_tgel* gel, const char* name)
{
    if (!gel) return -1;
    std::string full = std::string(gel->name) + "::" + name;
    int index = kq_stringarray_getstringindex(ptr_tgelcontainer->variablenames, full.c_str());
    // An unknown name leaves index negative, which ends the loop before its first pass and leads
    // to the -1 below.
    for (int k = 0; index >= 0 && k < gel->nbvariable; k++)
        if (gel->variable[k] == index) return k;
    return -1;
}

// Reads one slot of the copy by the type its variable has now, then converts it. A null class
// gives 0 before the buffer is touched.
int kq_zad_getclonedvarint(kq_tgel* gel, const void* buffer, int element)
{
    return gel ? kq_zad_celltoint(kq_element(gel, buffer, element)) : 0;
}

float kq_zad_getclonedvarfloat(kq_tgel* gel, const void* buffer, int element)
{
    return gel ? kq_zad_celltofloat(kq_element(gel, buffer, element)) : 0.0f;
}

kq_long kq_zad_getclonedvarlong(kq_tgel* gel, const void* buffer, int element)
{
    return kq_zad_getclonedvarint(gel, buffer, element);
}

void* kq_zad_getclonedvarvoid(kq_tgel* gel, const void* buffer, int element)
{
    return gel ? reinterpret_cast<void*>(kq_zad_celltovoid(kq_element(gel, buffer, element))) : nullptr;
}

// The result is 0 for a stored value, a null class and an element out of range alike, so it cannot
// serve as a check; compare the element with kq_zad_getnbclonedvar beforehand.
int kq_zad_setclonedvarint(kq_tgel* gel, void* buffer, int element, int value)
{
    return gel ? kq_setelement(gel, buffer, element, kq_zad_cellint(value)) : 0;
}

int kq_zad_setclonedvarfloat(kq_tgel* gel, void* buffer, int element, float value)
{
    return gel ? kq_setelement(gel, buffer, element, kq_zad_cellfloat(value)) : 0;
}

int kq_zad_setclonedvarlong(kq_tgel* gel, void* buffer, int element, kq_long value)
{
    return kq_zad_setclonedvarint(gel, buffer, element, value);
}

// The pointer travels as an integer inside the cell and is converted like the other types, so the
// slot's variable type decides what is finally stored.
int kq_zad_setclonedvarvoid(kq_tgel* gel, void* buffer, int element, void* value)
{
    return gel ? kq_setelement(gel, buffer, element, kq_zad_cellvoid(reinterpret_cast<kq_ptrint>(value))) : 0;
}
