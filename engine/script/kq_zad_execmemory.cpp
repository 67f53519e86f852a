// Direct memory access from scripts: peeks into the result registers, pokes, "addressof" and the
// casts. Addresses are the base operand (a host pointer) plus a byte offset; a null base reads 0
// and ignores writes. Pointer-sized accesses move 8 bytes on this host, "long" ones 4.
#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_internal.h"

namespace {

// Operand 0 is read with the pointer getter, not the int one, so a host address keeps its full
// width.
void* kq_base(const kq_tgelinstruction* instruction)
{
    return reinterpret_cast<void*>(kq_zad_execgetparamvoid(instruction->param));
}

// Operand 1 is a signed count of bytes, not of elements: the third 32-bit word of a block is at
// offset 8, and a negative offset reaches below the base.
int kq_offset(const kq_tgelinstruction* instruction)
{
    return kq_zad_execgetparamint(instruction->param + 1);
}

// Hands back operand 2 itself rather than its value, so that each poke can choose the getter (int,
// float, long or pointer) that suits the width it writes.
const kq_tgelparam* kq_value(const kq_tgelinstruction* instruction)
{
    return instruction->param + 2;
}

// Shared body of the integer peeks: `read` alone decides how many bytes are fetched and how they
// are extended. Its return type is int, so whatever the width in memory, the script receives 32
// bits.
int kq_peekint(const kq_tgelinstruction* instruction, int (*read)(const void*, int))
{
    kq_zad_setresultint(read(kq_base(instruction), kq_offset(instruction)));
    return kq_zad_advance();
}

// The float counterpart. A reader passed here returns float, so a 64-bit value in memory is
// narrowed before it reaches the result register.
int kq_peekfloat(const kq_tgelinstruction* instruction, float (*read)(const void*, int))
{
    kq_zad_setresultfloat(read(kq_base(instruction), kq_offset(instruction)));
    return kq_zad_advance();
}

// Shared body of the integer pokes. The value is converted to int first, whatever the type of
// operand 2, and `write` decides how much of it goes to memory. No result register is set here.
int kq_pokeint(const kq_tgelinstruction* instruction, void (*write)(void*, int, int))
{
    write(kq_base(instruction), kq_offset(instruction), kq_zad_execgetparamint(kq_value(instruction)));
    return kq_zad_advance();
}

int kq_pokefloat(const kq_tgelinstruction* instruction, void (*write)(void*, int, float))
{
    write(kq_base(instruction), kq_offset(instruction), kq_zad_execgetparamfloat(kq_value(instruction)));
    return kq_zad_advance();
}

} // namespace

int kq_zad_execpeekint8(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getint8); }
int kq_zad_execpeekuint8(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getuint8); }
int kq_zad_execpeekint16(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getint16); }
int kq_zad_execpeekuint16(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getuint16); }
int kq_zad_execpeekint32(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getint32); }
// The result is still a signed int, so a stored value above 2147483647 cannot come back as itself.
int kq_zad_execpeekuint32(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getuint32); }
int kq_zad_execpeekint64(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getint64); }
int kq_zad_execpeekuint64(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getuint64); }
int kq_zad_execpeekint(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getint); }
int kq_zad_execpeeklong(kq_tgelinstruction* i) { return kq_peekint(i, kq_sys_getlong); }
int kq_zad_execpeekfloat32(kq_tgelinstruction* i) { return kq_peekfloat(i, kq_sys_getfloat32); }
int kq_zad_execpeekfloat64(kq_tgelinstruction* i) { return kq_peekfloat(i, kq_sys_getfloat64); }
int kq_zad_execpeekfloat(kq_tgelinstruction* i) { return kq_peekfloat(i, kq_sys_getfloat); }

// Cannot go through kq_peekint, whose int result would cut a 64-bit address. The pointer is
// delivered with kq_zad_setresultvoid instead, which takes the full width.
int kq_zad_execpeekvoid(kq_tgelinstruction* instruction)
{
    void* value = kq_sys_getvoid(kq_base(instruction), kq_offset(instruction));
    kq_zad_setresultvoid(reinterpret_cast<kq_ptrint>(value));
    return kq_zad_advance();
}

int kq_zad_execpokeint8(kq_tgelinstruction* i) { return kq_pokeint(i, kq_sys_setint8); }
int kq_zad_execpokeint16(kq_tgelinstruction* i) { return kq_pokeint(i, kq_sys_setint16); }
int kq_zad_execpokeint32(kq_tgelinstruction* i) { return kq_pokeint(i, kq_sys_setint32); }
int kq_zad_execpokeint(kq_tgelinstruction* i) { return kq_pokeint(i, kq_sys_setint); }
int kq_zad_execpokefloat32(kq_tgelinstruction* i) { return kq_pokefloat(i, kq_sys_setfloat32); }
int kq_zad_execpokefloat(kq_tgelinstruction* i) { return kq_pokefloat(i, kq_sys_setfloat); }

// The value is read as a long: a constant gives its long slot (a label's address, not its index).
int kq_zad_execpokelong(kq_tgelinstruction* instruction)
{
    kq_sys_setlong(kq_base(instruction), kq_offset(instruction), kq_zad_execgetparamlong(kq_value(instruction)));
    return kq_zad_advance();
}

// The value is read as a pointer and its low 32 bits written as one word.
int kq_zad_execpokeint64(kq_tgelinstruction* instruction)
{
    auto value = static_cast<kq_long>(kq_zad_execgetparamvoid(kq_value(instruction)));
    kq_sys_setint64(kq_base(instruction), kq_offset(instruction), value);
    return kq_zad_advance();
}

// The value passes through float on its way to the 8 bytes, so it carries float precision only:
// 0.1 is stored as about 0.10000000149.
int kq_zad_execpokefloat64(kq_tgelinstruction* instruction)
{
    kq_sys_setfloat64(kq_base(instruction), kq_offset(instruction), kq_zad_execgetparamfloat(kq_value(instruction)));
    return kq_zad_advance();
}

// The pointer getter keeps all 64 bits of the value, so an address written here can be read back
// whole with kq_zad_execpeekvoid.
int kq_zad_execpokevoid(kq_tgelinstruction* instruction)
{
    auto value = reinterpret_cast<void*>(kq_zad_execgetparamvoid(kq_value(instruction)));
    kq_sys_setvoid(kq_base(instruction), kq_offset(instruction), value);
    return kq_zad_advance();
}

// The address of a field (its record plus the offset), of a variable's value word, or what a
// constant stands for.
int kq_zad_execaddressof(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* x = instruction->param;
    // Without a field the long slot is already the answer: the address of the value word for a
    // variable, the constant's own long value otherwise.
    kq_ptrint address = x->longvalue;
    if (kq_zad_hasfield(x)) {
        // A negative kind is a constant, whose long slot is the record's address itself. A
        // variable needs one more step, because its long slot points to the value word and the
        // record's address is the pointer held there. With a variable holding 0x1000 and a field
        // offset of 8, the result is 0x1008. The field itself is not read.
        kq_ptrint base = x->kind < 0 ? x->longvalue : reinterpret_cast<const kq_tgelvalue*>(x->longvalue)->p;
        address = base + x->fieldoffset;
    }
    kq_zad_setresultvoid(address);
    return kq_zad_advance();
}

// In the casts the getter does the conversion and the setter picks the result register, so the
// operand is left unchanged.
int kq_zad_execcasttoint(kq_tgelinstruction* instruction)
{
    kq_zad_setresultint(kq_zad_execgetparamint(instruction->param));
    return kq_zad_advance();
}

int kq_zad_execcasttofloat(kq_tgelinstruction* instruction)
{
    kq_zad_setresultfloat(kq_zad_execgetparamfloat(instruction->param));
    return kq_zad_advance();
}

// A long travels in the pointer result. The long getter is what sets this apart from
// kq_zad_execcasttovoid: a constant gives its long slot.
int kq_zad_execcasttolong(kq_tgelinstruction* instruction)
{
    kq_zad_setresultvoid(kq_zad_execgetparamlong(instruction->param));
    return kq_zad_advance();
}

int kq_zad_execcasttovoid(kq_tgelinstruction* instruction)
{
    kq_zad_setresultvoid(kq_zad_execgetparamvoid(instruction->param));
    return kq_zad_advance();
}
