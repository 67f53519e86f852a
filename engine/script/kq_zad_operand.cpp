// Operand access: what an operand is (constant, variable, typed field), its value type, and the
// machine's one set of conversions between int, float and pointer values.
#include <bit>
#include <cstring>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

static_assert(std::endian::native == std::endian::little,
              "value cells keep the int and float in their first 4 bytes");

namespace {

// A value with its type, as read from a variable or a field.
struct kq_tgeltyped {
    int type;
    kq_tgelvalue value;
};

int32_t kq_gel_toint(const kq_tgeltyped& v)
{
    switch (v.type) {
    case KQ_GEL_INT: return v.value.i;
    case KQ_GEL_FLOAT: return kq_float_toint(v.value.f);
    case KQ_GEL_VOID: return static_cast<int32_t>(v.value.p);
    default: return 0;
    }
}

float kq_gel_tofloat(const kq_tgeltyped& v)
{
    switch (v.type) {
    case KQ_GEL_INT: return static_cast<float>(v.value.i);
    case KQ_GEL_FLOAT: return v.value.f;
    case KQ_GEL_VOID: return static_cast<float>(v.value.p);
    default: return 0.0f;
    }
}

kq_ptrint kq_gel_tovoid(const kq_tgeltyped& v)
{
    switch (v.type) {
    case KQ_GEL_INT: return v.value.i;
    case KQ_GEL_FLOAT: return kq_float_toint(v.value.f);
    case KQ_GEL_VOID: return v.value.p;
    default: return 0;
    }
}

kq_tgeltyped kq_gel_int(int32_t i)
{
    kq_tgeltyped v{KQ_GEL_INT, {}};
    v.value.p = i;
    return v;
}

kq_tgeltyped kq_gel_float(float f)
{
    kq_tgeltyped v{KQ_GEL_FLOAT, {}};
    v.value.p = 0;
    v.value.f = f;
    return v;
}

kq_tgeltyped kq_gel_void(kq_ptrint p)
{
    kq_tgeltyped v{KQ_GEL_VOID, {}};
    v.value.p = p;
    return v;
}

bool kq_gel_hasfield(const kq_tgelparam* param)
{
    return param->fieldtype >= KQ_GELFIELD_INT && param->fieldtype <= KQ_GELFIELD_FLOAT64;
}

kq_tgelvalue* kq_gel_variable(const kq_tgelparam* param)
{
    return reinterpret_cast<kq_tgelvalue*>(param->longvalue);
}

// A field's record: a constant's long value, or the word stored in the variable whatever its type.
uint8_t* kq_gel_fieldaddress(const kq_tgelparam* param)
{
    kq_ptrint base = param->kind < 0 ? param->longvalue : kq_gel_variable(param)->p;
    if (!base) return nullptr;
    return reinterpret_cast<uint8_t*>(base) + param->fieldoffset;
}

template <typename T>
T kq_gel_load(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void kq_gel_store(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

kq_tgeltyped kq_gel_readfield(const kq_tgelparam* param)
{
    const uint8_t* at = kq_gel_fieldaddress(param);
    int type = kq_zad_execgetparamtype(param);
    if (!at) return type == KQ_GEL_FLOAT ? kq_gel_float(0.0f) : kq_gel_int(0);
    switch (param->fieldtype) {
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32: return kq_gel_float(kq_gel_load<float>(at));
    case KQ_GELFIELD_FLOAT64: return kq_gel_float(static_cast<float>(kq_gel_load<double>(at)));
    case KQ_GELFIELD_LONGVOID: return kq_gel_void(kq_gel_load<kq_ptrint>(at));
    case KQ_GELFIELD_INT8: return kq_gel_int(kq_gel_load<int8_t>(at));
    case KQ_GELFIELD_UINT8: return kq_gel_int(kq_gel_load<uint8_t>(at));
    case KQ_GELFIELD_INT16: return kq_gel_int(kq_gel_load<int16_t>(at));
    case KQ_GELFIELD_UINT16: return kq_gel_int(kq_gel_load<uint16_t>(at));
    default: return kq_gel_int(kq_gel_load<int32_t>(at)); // int, int32, uint32, and the 64-bit words
    }
}

void kq_gel_writefield(const kq_tgelparam* param, const kq_tgeltyped& v)
{
    uint8_t* at = kq_gel_fieldaddress(param);
    if (!at) return;
    switch (param->fieldtype) {
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32: kq_gel_store<float>(at, kq_gel_tofloat(v)); break;
    case KQ_GELFIELD_FLOAT64: kq_gel_store<double>(at, kq_gel_tofloat(v)); break;
    case KQ_GELFIELD_LONGVOID: kq_gel_store<kq_ptrint>(at, kq_gel_tovoid(v)); break;
    case KQ_GELFIELD_INT8:
    case KQ_GELFIELD_UINT8: kq_gel_store<uint8_t>(at, static_cast<uint8_t>(kq_gel_toint(v))); break;
    case KQ_GELFIELD_INT16:
    case KQ_GELFIELD_UINT16: kq_gel_store<uint16_t>(at, static_cast<uint16_t>(kq_gel_toint(v))); break;
    default: kq_gel_store<int32_t>(at, kq_gel_toint(v)); break;
    }
}

// A variable or a field read with its own type; constants are read slot by slot by the callers.
kq_tgeltyped kq_gel_read(const kq_tgelparam* param)
{
    if (kq_gel_hasfield(param)) return kq_gel_readfield(param);
    return kq_tgeltyped{param->intvalue, *kq_gel_variable(param)};
}

// Writes into a field or a variable (converted to its type); constants are left unchanged.
void kq_gel_write(const kq_tgelparam* param, const kq_tgeltyped& v)
{
    if (kq_gel_hasfield(param)) {
        kq_gel_writefield(param, v);
        return;
    }
    if (param->kind < 0) return;
    kq_tgelvalue* cell = kq_gel_variable(param);
    switch (param->intvalue) {
    case KQ_GEL_INT: *cell = kq_gel_int(kq_gel_toint(v)).value; break;
    case KQ_GEL_FLOAT: *cell = kq_gel_float(kq_gel_tofloat(v)).value; break;
    case KQ_GEL_VOID: cell->p = kq_gel_tovoid(v); break;
    default: break;
    }
}

int kq_gel_kindtype(int kind)
{
    switch (kind) {
    case KQ_GELKIND_DECIMAL: return KQ_GEL_FLOAT;
    case KQ_GELKIND_NUMBER:
    case KQ_GELKIND_LABEL:
    case KQ_GELKIND_CLASSLABEL:
    case KQ_GELKIND_GELLABEL: return KQ_GEL_INT;
    default: return kind < KQ_GELKIND_GELLABEL ? KQ_GEL_INT : KQ_GEL_VOID;
    }
}

void kq_gel_setcell(kq_tgelcell* cell, const kq_tgeltyped& v)
{
    cell->type = v.type;
    cell->value = v.value;
}

} // namespace

int kq_zad_execgetparamtype(const kq_tgelparam* param)
{
    switch (param->fieldtype) {
    case KQ_GELFIELD_NONE: break;
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32:
    case KQ_GELFIELD_FLOAT64: return KQ_GEL_FLOAT;
    case KQ_GELFIELD_LONGVOID: return KQ_GEL_VOID;
    default:
        if (kq_gel_hasfield(param)) return KQ_GEL_INT;
        break;
    }
    return param->kind >= 0 ? param->intvalue : kq_gel_kindtype(param->kind);
}

int32_t kq_zad_execgetparamint(const kq_tgelparam* param)
{
    if (param->kind < 0 && !kq_gel_hasfield(param)) return param->intvalue;
    return kq_gel_toint(kq_gel_read(param));
}

float kq_zad_execgetparamfloat(const kq_tgelparam* param)
{
    if (param->kind < 0 && !kq_gel_hasfield(param)) return param->floatvalue;
    return kq_gel_tofloat(kq_gel_read(param));
}

kq_ptrint kq_zad_execgetparamvoid(const kq_tgelparam* param)
{
    if (param->kind < 0 && !kq_gel_hasfield(param)) return param->longvalue;
    return kq_gel_tovoid(kq_gel_read(param));
}

kq_long kq_zad_execgetparamlong(const kq_tgelparam* param)
{
    return static_cast<kq_long>(kq_zad_execgetparamvoid(param));
}

void kq_zad_execsetparamint(const kq_tgelparam* param, int32_t value)
{
    kq_gel_write(param, kq_gel_int(value));
}

void kq_zad_execsetparamfloat(const kq_tgelparam* param, float value)
{
    kq_gel_write(param, kq_gel_float(value));
}

void kq_zad_execsetparamvoid(const kq_tgelparam* param, kq_ptrint value)
{
    kq_gel_write(param, kq_gel_void(value));
}

void kq_zad_execsetparamlong(const kq_tgelparam* param, kq_long value)
{
    kq_zad_execsetparamvoid(param, value);
}

// Pointer cells take the full pointer read: the 32-bit long read would cut a host pointer.
void kq_zad_execputstack(kq_tgelcell* cell, const kq_tgelparam* param)
{
    switch (kq_zad_execgetparamtype(param)) {
    case KQ_GEL_INT: kq_gel_setcell(cell, kq_gel_int(kq_zad_execgetparamint(param))); break;
    case KQ_GEL_FLOAT: kq_gel_setcell(cell, kq_gel_float(kq_zad_execgetparamfloat(param))); break;
    default: kq_gel_setcell(cell, kq_gel_void(kq_zad_execgetparamvoid(param))); break;
    }
}

static void kq_zad_setresult(int32_t i, float f, kq_ptrint p)
{
    kq_tgelcell* registers = ptr_tgelcontainer->variables;
    registers[0].value = kq_gel_int(i).value;
    registers[1].value = kq_gel_float(f).value;
    registers[2].value.p = p;
}

void kq_zad_setresultint(int32_t value)
{
    kq_zad_setresult(value, static_cast<float>(value), value);
}

void kq_zad_setresultfloat(float value)
{
    int32_t truncated = kq_float_toint(value);
    kq_zad_setresult(truncated, value, truncated);
}

void kq_zad_setresultvoid(kq_ptrint value)
{
    kq_zad_setresult(static_cast<int32_t>(value), static_cast<float>(value), value);
}
