// Operand access: what an operand is (constant, variable, typed field), its value type, and the
// machine's one set of conversions between int, float and pointer values.
#include <bit>

#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

// Reads, writes and converts script operands. A getter takes a constant's own slot or a variable
// of the wanted type directly; otherwise kq_gel_read builds a typed cell and a kq_zad_cellto
// function converts it. The setters wrap their value in a cell and meet in
// kq_zad_execsetparamcell, which finds the field or variable and converts to the destination's
// type. Operands must be resolved first, because a variable operand is followed through the
// address that resolution put in longvalue.
static_assert(std::endian::native == std::endian::little,
              "value cells keep the int and float in their first 4 bytes");

// A value with its type, as read from a variable or a field, or held by a stack cell.
using kq_tgeltyped = kq_tgelcell;

// A pointer keeps its low 32 bits, so 0x100000005 becomes 5. A type outside the three value types
// gives 0.
int32_t kq_zad_celltoint(const kq_tgelcell& v)
{
    switch (v.type) {
    case KQ_GEL_INT: return v.value.i;
    case KQ_GEL_FLOAT: return kq_float_toint(v.value.f);
    case KQ_GEL_VOID: return static_cast<int32_t>(v.value.p);
    default: return 0;
    }
}

// Integers beyond 24 significant bits are rounded to the nearest float: 16777217 gives
// 16777216.0f.
float kq_zad_celltofloat(const kq_tgelcell& v)
{
    switch (v.type) {
    case KQ_GEL_INT: return static_cast<float>(v.value.i);
    case KQ_GEL_FLOAT: return v.value.f;
    case KQ_GEL_VOID: return static_cast<float>(v.value.p);
    default: return 0.0f;
    }
}

// An int is widened by value, so -1 becomes a word with all its bits set, not 0x00000000FFFFFFFF.
kq_ptrint kq_zad_celltovoid(const kq_tgelcell& v)
{
    switch (v.type) {
    case KQ_GEL_INT: return v.value.i;
    case KQ_GEL_FLOAT: return kq_float_toint(v.value.f);
    case KQ_GEL_VOID: return v.value.p;
    default: return 0;
    }
}

namespace {

kq_tgeltyped kq_gel_int(int32_t i)
{
    kq_tgeltyped v{KQ_GEL_INT, {}};
    kq_zad_valueint(&v.value, i);
    return v;
}

kq_tgeltyped kq_gel_float(float f)
{
    kq_tgeltyped v{KQ_GEL_FLOAT, {}};
    kq_zad_valuefloat(&v.value, f);
    return v;
}

kq_tgeltyped kq_gel_void(kq_ptrint p)
{
    kq_tgeltyped v{KQ_GEL_VOID, {}};
    kq_zad_valuevoid(&v.value, p);
    return v;
}

kq_tgelvalue* kq_gel_variable(const kq_tgelparam* param)
{
    // Holds for kind >= 0 only: longvalue is then the address of the variable's value. For a
    // constant it is a plain value or another address.
    return reinterpret_cast<kq_tgelvalue*>(param->longvalue);
}

// A field's record: a constant's long value, or the word stored in the variable whatever its type.
void* kq_gel_fieldbase(const kq_tgelparam* param)
{
    // A variable's word is loaded at each access, so giving the variable another record address
    // redirects its fields without a new resolution.
    return reinterpret_cast<void*>(param->kind < 0 ? param->longvalue : kq_gel_variable(param)->p);
}

// Fields go through the engine's memory accessors: a null record reads 0 and ignores writes.
kq_tgeltyped kq_gel_readfield(const kq_tgelparam* param)
{
    const void* base = kq_gel_fieldbase(param);
    int offset = param->fieldoffset;
    switch (param->fieldtype) {
    case KQ_GELFIELD_FLOAT: return kq_gel_float(kq_sys_getfloat(base, offset));
    case KQ_GELFIELD_FLOAT32: return kq_gel_float(kq_sys_getfloat32(base, offset));
    // Script floats are 32-bit, so a double field loses its extra precision on reading.
    case KQ_GELFIELD_FLOAT64: return kq_gel_float(kq_sys_getfloat64(base, offset));
    case KQ_GELFIELD_LONGVOID: return kq_gel_void(reinterpret_cast<kq_ptrint>(kq_sys_getvoid(base, offset)));
    case KQ_GELFIELD_INT8: return kq_gel_int(kq_sys_getint8(base, offset));
    case KQ_GELFIELD_UINT8: return kq_gel_int(kq_sys_getuint8(base, offset));
    case KQ_GELFIELD_INT16: return kq_gel_int(kq_sys_getint16(base, offset));
    case KQ_GELFIELD_UINT16: return kq_gel_int(kq_sys_getuint16(base, offset));
    case KQ_GELFIELD_INT64:
    // Script ints are 32-bit, so a 64-bit field gives its low half: 0x100000001 reads as 1.
    case KQ_GELFIELD_UINT64: return kq_gel_int(kq_sys_getint64(base, offset));
    // A uint32 with its top bit set reads as negative: 0xFFFFFFFF gives -1.
    default: return kq_gel_int(kq_sys_getint32(base, offset)); // int, int32, uint32
    }
}

void kq_gel_writefield(const kq_tgelparam* param, const kq_tgeltyped& v)
{
    void* base = kq_gel_fieldbase(param);
    int offset = param->fieldoffset;
    switch (param->fieldtype) {
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32: kq_sys_setfloat32(base, offset, kq_zad_celltofloat(v)); break;
    case KQ_GELFIELD_FLOAT64: kq_sys_setfloat64(base, offset, kq_zad_celltofloat(v)); break;
    case KQ_GELFIELD_LONGVOID:
        kq_sys_setvoid(base, offset, reinterpret_cast<void*>(kq_zad_celltovoid(v)));
        break;
    case KQ_GELFIELD_INT8:
    // Signed and unsigned fields share one store because the bits are the same; the sign matters
    // when reading, where the byte 0xFF is -1 or 255.
    case KQ_GELFIELD_UINT8: kq_sys_setint8(base, offset, kq_zad_celltoint(v)); break;
    case KQ_GELFIELD_INT16:
    case KQ_GELFIELD_UINT16: kq_sys_setint16(base, offset, kq_zad_celltoint(v)); break;
    default: kq_sys_setint32(base, offset, kq_zad_celltoint(v)); break;
    }
}

// A variable or a field read with its own type; constants are read slot by slot by the callers.
kq_tgeltyped kq_gel_read(const kq_tgelparam* param)
{
    if (kq_zad_hasfield(param)) return kq_gel_readfield(param);
    // For a variable, intvalue is its type code, copied from its cell at resolution. It is not the
    // variable's value.
    return kq_tgeltyped{param->intvalue, *kq_gel_variable(param)};
}

} // namespace

// Writes into a field or a variable (converted to its type); constants are left unchanged.
void kq_zad_execsetparamcell(const kq_tgelparam* param, const kq_tgelcell& v)
{
    // Rejects unknown types before any destination is touched; the converters would otherwise turn
    // them into a 0 and overwrite the old value.
    if (v.type < KQ_GEL_INT || v.type > KQ_GEL_VOID) return;
    // The field test comes before the constant test, because a constant such as "this" can be the
    // base of a writable field.
    if (kq_zad_hasfield(param)) {
        kq_gel_writefield(param, v);
        return;
    }
    if (param->kind < 0) return;
    kq_zad_storeconverted(kq_gel_variable(param), param->intvalue, v);
}

// The destination keeps its type and an unknown type leaves it untouched: int 3 stored into a
// float gives 3.0f. The conversion is finished before the store, so value may belong to v itself.
void kq_zad_storeconverted(kq_tgelvalue* value, int type, const kq_tgelcell& v)
{
    switch (type) {
    case KQ_GEL_INT: kq_zad_valueint(value, kq_zad_celltoint(v)); break;
    case KQ_GEL_FLOAT: kq_zad_valuefloat(value, kq_zad_celltofloat(v)); break;
    case KQ_GEL_VOID: kq_zad_valuevoid(value, kq_zad_celltovoid(v)); break;
    default: break;
    }
}

kq_tgelcell kq_zad_cellint(int32_t value)
{
    return kq_gel_int(value);
}

kq_tgelcell kq_zad_cellfloat(float value)
{
    return kq_gel_float(value);
}

kq_tgelcell kq_zad_cellvoid(kq_ptrint value)
{
    return kq_gel_void(value);
}

namespace {

int kq_gel_kindtype(int kind)
{
    switch (kind) {
    case KQ_GELKIND_DECIMAL: return KQ_GEL_FLOAT;
    case KQ_GELKIND_NUMBER:
    case KQ_GELKIND_LABEL:
    case KQ_GELKIND_CLASSLABEL:
    case KQ_GELKIND_GELLABEL: return KQ_GEL_INT;
    // Unlisted kinds are split by number: those below KQ_GELKIND_GELLABEL are ints, the others
    // pointers. The number given to a new kind therefore decides its type.
    default: return kind < KQ_GELKIND_GELLABEL ? KQ_GEL_INT : KQ_GEL_VOID;
    }
}

} // namespace

int kq_zad_execgetparamtypegeneral(const kq_tgelparam* param)
{
    switch (param->fieldtype) {
    case KQ_GELFIELD_NONE: break;
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32:
    case KQ_GELFIELD_FLOAT64: return KQ_GEL_FLOAT;
    case KQ_GELFIELD_LONGVOID: return KQ_GEL_VOID;
    default:
        // An integer field of any width counts as int, as kq_gel_readfield returns it. A field
        // type that kq_zad_hasfield rejects falls back to the operand's own type.
        if (kq_zad_hasfield(param)) return KQ_GEL_INT;
        break;
    }
    return param->kind >= 0 ? param->intvalue : kq_gel_kindtype(param->kind);
}

// The general paths: a constant reads its own slot, a variable of another type or a field converts.
int32_t kq_zad_execgetparamintgeneral(const kq_tgelparam* param)
{
    if (!kq_zad_hasfield(param)) {
        // The kind must be tested before intvalue: it is a constant's value but a variable's type
        // code. Swapped, a constant equal to KQ_GEL_INT would be followed as an address.
        if (param->kind < 0) return param->intvalue;
        if (param->intvalue == KQ_GEL_INT) return kq_gel_variable(param)->i;
    }
    return kq_zad_celltoint(kq_gel_read(param));
}

float kq_zad_execgetparamfloatgeneral(const kq_tgelparam* param)
{
    if (!kq_zad_hasfield(param)) {
        // Resolution filled this slot, from the decimal text for a number, so no conversion is
        // needed here.
        if (param->kind < 0) return param->floatvalue;
        if (param->intvalue == KQ_GEL_FLOAT) return kq_gel_variable(param)->f;
    }
    return kq_zad_celltofloat(kq_gel_read(param));
}

kq_ptrint kq_zad_execgetparamvoidgeneral(const kq_tgelparam* param)
{
    if (!kq_zad_hasfield(param)) {
        // The slots of one constant can differ in meaning: a data entry with index 3 reads as 3
        // through the int getter, but as the entry's address here.
        if (param->kind < 0) return param->longvalue;
        if (param->intvalue == KQ_GEL_VOID) return kq_gel_variable(param)->p;
    }
    return kq_zad_celltovoid(kq_gel_read(param));
}

void kq_zad_execsetparamintgeneral(const kq_tgelparam* param, int32_t value)
{
    kq_zad_execsetparamcell(param, kq_gel_int(value));
}

void kq_zad_execsetparamfloatgeneral(const kq_tgelparam* param, float value)
{
    kq_zad_execsetparamcell(param, kq_gel_float(value));
}

void kq_zad_execsetparamvoid(const kq_tgelparam* param, kq_ptrint value)
{
    kq_zad_execsetparamcell(param, kq_gel_void(value));
}
