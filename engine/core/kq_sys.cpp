// System services.
#include "engine/core/kq_sys.h"

#include <cstring>
#include <new>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"

namespace {

// The single state behind all the settings in this file, reached from outside through ptr_tsys.
kq_tsys sys_state;

// A fixed shuffle of 0..255 (Fisher-Yates driven by a linear congruential sequence); the four
// seeds give the generator's four tables.
constexpr std::array<uint32_t, 256> makepermutation(uint32_t seed)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) table[i] = i;
    uint32_t s = seed;
    // Each step swaps entry i with one at or below it, so the table still holds every value from 0
    // to 255 once.
    for (uint32_t i = 255; i > 0; --i) {
        s = s * 1664525u + 1013904223u;
        // The lowest bits of such a sequence repeat after few steps, so they are shifted out
        // before the remainder picks a position from 0 to i.
        uint32_t j = (s >> 8) % (i + 1);
        uint32_t t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
    return table;
}

// Reads through memcpy, so the offset, counted in bytes, needs no alignment. A null base reads as
// zero; the range is left to the caller.
template <class T> T peek(const void* base, int offset)
{
    T value{};
    if (base) std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

// The writing counterpart of peek: a null base makes it do nothing.
template <class T> void poke(void* base, int offset, T value)
{
    if (base) std::memcpy(static_cast<char*>(base) + offset, &value, sizeof value);
}

// A fixed16 result keeps its low 16 bits, sign-extended from the 32-bit result's sign.
int reduce16(int32_t value)
{
    // The sign comes from the whole 32-bit value and not from bit 15: 40000 stays 40000, 65536
    // becomes 0 and -1 stays -1.
    uint32_t low = static_cast<uint32_t>(value) & 0xFFFFu;
    return static_cast<int32_t>(value < 0 ? low | 0xFFFF0000u : low);
}

int32_t shiftleft(int32_t value, int bits)
{
    // Shifting as unsigned lets high bits drop out without signed overflow. The count must lie
    // between 0 and 31.
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

// Integer quotient, 0 where the processor would trap.
int32_t quotient(int32_t a, int32_t b)
{
    // Besides a zero divisor, the lowest int divided by -1 is excluded, because its quotient does
    // not fit in 32 bits.
    if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
    return a / b;
}

}  // namespace

kq_tsys* const ptr_tsys = &sys_state;
uint32_t kq_sys_random = 0;
int32_t kq_sys_filetmp = 0;
// The tables are constant expressions, so they are ready before any start-up code runs. Changing a
// seed changes every random sequence drawn from them.
const std::array<uint32_t, 256> kq_sys_randomtable0 = makepermutation(0x6B657374u);
const std::array<uint32_t, 256> kq_sys_randomtable1 = makepermutation(0x72756E65u);
const std::array<uint32_t, 256> kq_sys_randomtable2 = makepermutation(0x2D726E64u);
const std::array<uint32_t, 256> kq_sys_randomtable3 = makepermutation(0x7461626Cu);

namespace {

// Every setting back to a fresh process's but the command line, which the host gives before install.
void sys_clear()
{
    // The command line has to be saved first, because the assignment below overwrites the whole
    // state. The field pointer is merely dropped; nothing is freed here.
    char commandline[sizeof sys_state.commandline];
    std::memcpy(commandline, sys_state.commandline, sizeof commandline);
    sys_state = kq_tsys{};
    std::memcpy(sys_state.commandline, commandline, sizeof commandline);
}

} // namespace

void kq_sys_install()
{
    sys_clear();
    // Must follow the clearing, which would otherwise undo it.
    sys_state.debugmode = 1;
}

// Nothing outlives the module (the log, the field, the flags), so that an engine installed again in
// the same process starts as the first one did.
void kq_sys_uninstall() { sys_clear(); }

char* kq_sys_getcommandline() { return sys_state.commandline; }

void kq_sys_setcommandline(const char* text) { kq_str_copy(sys_state.commandline, text); }

int kq_sys_getdebugmode() { return sys_state.debugmode; }

void kq_sys_setdebugmode(int mode) { sys_state.debugmode = mode; }

kq_tfield* kq_sys_getfield() { return sys_state.field; }

void kq_sys_setfield(kq_tfield* field) { sys_state.field = field; }

int kq_sys_getpack() { return kq_field_getnamedkeyint(sys_state.field, "kestrune_pack", -1); }

// The method is kept in the field as decimal text under the key that kq_sys_getpack reads, not in
// sys_state.
void kq_sys_setpack(int method)
{
    char text[KQ_STR_BUFFERSIZE];
    kq_str_inttodec(text, method);
    kq_field_setnamedkeyvalue(sys_state.field, "kestrune_pack", text);
}

kq_field* kq_sys::getfield()
{
    kq_tfield* field = kq_sys_getfield();
    if (!field) return nullptr;
    // A wrapper already recorded in the field is handed out again, so callers share one object for
    // as long as the field keeps it recorded.
    if (void* owner = kq_field_getparentclass(field)) return static_cast<kq_field*>(owner);
    // The wrapper is constructed in an engine heap block, so its memory belongs to kq_mem and not
    // to the global operator new.
    void* block = kq_mem_clearallocdebug(sizeof(kq_field), "kq_field.h", __LINE__);
    return new (block) kq_field(field);
}

// Deliberately empty body: data passes through unchanged, and kq_sys_forceinvertdata is the
// function that really reverses bytes.
void kq_sys_invertdata(void*, int) {}

void kq_sys_forceinvertdata(void* data, int n)
{
    auto* bytes = static_cast<uint8_t*>(data);
    // Swaps from both ends towards the middle, so 01 02 03 04 becomes 04 03 02 01. An odd middle
    // byte stays, and counts below 2 change nothing.
    for (int i = 0; i < n / 2; ++i) {
        uint8_t t = bytes[i];
        bytes[i] = bytes[n - 1 - i];
        bytes[n - 1 - i] = t;
    }
}

// The seed is the generator's whole state, so equal seeds give equal sequences.
void kq_sys_initrandom(int seed) { kq_sys_random = static_cast<uint32_t>(seed); }

int kq_sys_getrandom()
{
    uint32_t r = kq_sys_random;
    // Each byte of the old state picks an entry from one table, and the four entries are added at
    // four different byte positions: the top byte feeds the lowest position, the low byte the
    // second, and so on. Sums wrap at 32 bits.
    r = r + kq_sys_randomtable0[r >> 24] + 1 + (kq_sys_randomtable1[r & 255] << 8) +
        (kq_sys_randomtable2[(r >> 8) & 255] << 16) + (kq_sys_randomtable3[(r >> 16) & 255] << 24);
    // The result is also the next state, so each draw depends on the one before.
    kq_sys_random = r;
    return static_cast<int32_t>(r);
}

int kq_sys_getsegmentrandom(int a, int b)
{
    // The bounds may come in either order, and both are included in the result.
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    // Counted in 64 bits because b - a + 1 can exceed an int. For 3 and 7 the range is 5, and a
    // draw of 13 gives 3 + 13 % 5 = 6.
    int64_t range = static_cast<int64_t>(b) - a + 1;
    int64_t draw = static_cast<uint32_t>(kq_sys_getrandom()) & 0x7FFFFFFFu;
    return static_cast<int>(a + draw % range);
}

// One table-driven step for one byte. The caller carries the running value from byte to byte and
// chooses the starting value.
uint32_t kq_sys_getcrc(uint32_t crc, uint32_t byte) { return (crc >> 8) ^ kq_sys_crctable[(crc ^ byte) & 255]; }

void kq_sys_forcetimer(float f)
{
    // The integer and the float form are stored together so that both describe the same forced
    // time.
    sys_state.forcedtimer = kq_float_toint(f);
    sys_state.forcedftimer = f;
}

void kq_sys_getfiletmp(char* buffer)
{
    kq_str_copy(buffer, "f");
    // The counter is shared with kq_sys_getnametmp, so a number used for a file is not used for
    // the next name: "f0.tmp" is followed by "n1".
    kq_str_appenddec(buffer, kq_sys_filetmp++);
    kq_str_append(buffer, ".tmp");
}

void kq_sys_getnametmp(char* buffer)
{
    kq_str_copy(buffer, "n");
    kq_str_appenddec(buffer, kq_sys_filetmp++);
}

void kq_sys_enablelog()
{
    // The setting is kept twice: kq_sys_islogenabled reads the flag, while the field carries it as
    // a named key. Both must change together, here and in kq_sys_disablelog.
    sys_state.flags |= KQ_SYS_FLAG_LOG;
    kq_field_setnamedkeyvalue(sys_state.field, "kestrune_logfile", "1");
}

void kq_sys_disablelog()
{
    sys_state.flags &= ~KQ_SYS_FLAG_LOG;
    kq_field_setnamedkeyvalue(sys_state.field, "kestrune_logfile", "0");
}

int kq_sys_islogenabled() { return (sys_state.flags & KQ_SYS_FLAG_LOG) ? 1 : 0; }

void kq_sys_setprogressbar(kq_tgel* program, int label, void (*callback)(char* text))
{
    // Program and callback are independent. Either may be null, and when both are set each launch
    // runs the program first.
    sys_state.progressprogram = program;
    sys_state.progresslabel = label;
    sys_state.progresscallback = callback;
}

void kq_sys_launchprogressbar(const char* text)
{
    // Both receivers take a writable pointer, so they get this copy instead of the caller's text.
    // They share it, so a change made by the program reaches the callback, and the pointer is good
    // only during this call.
    char message[KQ_STR_BUFFERSIZE];
    kq_str_copy(message, text);
    if (sys_state.progressprogram) {
        kq_zad_pushvoid(message);
        kq_zad_execute(sys_state.progressprogram, sys_state.progresslabel, 0, 0.0f, 0);
    }
    if (sys_state.progresscallback) sys_state.progresscallback(message);
}

void kq_sys_assert(const char* message, const char* file, int line)
{
    char text[KQ_STR_BUFFERSIZE];
    char where[KQ_STR_BUFFERSIZE];
    // The location is built in a buffer of its own because text is filled twice below, and both
    // uses need it.
    kq_str_copy(where, "File: ");
    kq_str_append(where, file);
    kq_str_append(where, ", line ");
    kq_str_appenddec(where, line);

    kq_winbox_printdirectconsol("Assertion error", 0);
    kq_winbox_printdirectconsol("---------------", 0);
    kq_str_copy(text, "Message: ");
    kq_str_append(text, message);
    kq_winbox_printdirectconsol(text, 0);
    kq_winbox_printdirectconsol(where, 0);
    // The console report above appears in every mode; without debug mode the assertion ends here
    // and the caller carries on.
    if (sys_state.debugmode == 0) return;

    kq_str_copy(text, "Assertion error: Message: ");
    kq_str_append(text, message);
    kq_str_appendchar(text, ' ');
    kq_str_append(text, where);
    kq_driver_messagebox(text);
    // In console mode the function returns after the message box call, without the prompt and the
    // exit below.
    if (kq_driver_isconsolemode()) return;

    kq_winbox_printdirectconsol("Click to continue or exit program...", 0);
    kq_toolkithooks.console_direct();
    kq_driver_exception();
    kq_driver_exit();
}

// Negative zero is not below zero, so it comes back with its sign.
float kq_sys_fabsolute(float f) { return f < 0.0f ? -f : f; }

// The lowest int is its own absolute value, as on the original processor.
int kq_sys_iabsolute(int i) { return i < 0 ? kq_wrap_neg(i) : i; }

// The signed readers extend the sign and the unsigned ones fill with zeros: a byte 0xFF reads as
// -1 here and as 255 through kq_sys_getuint8.
int kq_sys_getint8(const void* base, int offset) { return peek<int8_t>(base, offset); }
// Only the low 8 bits are stored, so 300 is written as 44.
void kq_sys_setint8(void* base, int offset, int value) { poke(base, offset, static_cast<int8_t>(value)); }
int kq_sys_getuint8(const void* base, int offset) { return peek<uint8_t>(base, offset); }
int kq_sys_getint16(const void* base, int offset) { return peek<int16_t>(base, offset); }
void kq_sys_setint16(void* base, int offset, int value) { poke(base, offset, static_cast<int16_t>(value)); }
int kq_sys_getuint16(const void* base, int offset) { return peek<uint16_t>(base, offset); }
int kq_sys_getint32(const void* base, int offset) { return peek<int32_t>(base, offset); }
void kq_sys_setint32(void* base, int offset, int value) { poke(base, offset, static_cast<int32_t>(value)); }
// All 32 bits are kept, but in an int the upper half of the range shows as negative: 0xFFFFFFFF
// reads as -1.
int kq_sys_getuint32(const void* base, int offset) { return peek<int32_t>(base, offset); }
kq_long kq_sys_getint64(const void* base, int offset) { return peek<kq_long>(base, offset); }
void kq_sys_setint64(void* base, int offset, kq_long value) { poke(base, offset, value); }
kq_long kq_sys_getuint64(const void* base, int offset) { return peek<kq_long>(base, offset); }
int kq_sys_getint(const void* base, int offset) { return peek<int32_t>(base, offset); }
void kq_sys_setint(void* base, int offset, int value) { poke(base, offset, static_cast<int32_t>(value)); }
kq_long kq_sys_getlong(const void* base, int offset) { return peek<kq_long>(base, offset); }
void kq_sys_setlong(void* base, int offset, kq_long value) { poke(base, offset, value); }
void* kq_sys_getvoid(const void* base, int offset) { return peek<void*>(base, offset); }
void kq_sys_setvoid(void* base, int offset, void* value) { poke(base, offset, value); }
float kq_sys_getfloat32(const void* base, int offset) { return peek<float>(base, offset); }
void kq_sys_setfloat32(void* base, int offset, float value) { poke(base, offset, value); }
float kq_sys_getfloat(const void* base, int offset) { return peek<float>(base, offset); }
void kq_sys_setfloat(void* base, int offset, float value) { poke(base, offset, value); }
// Eight bytes are read, but the value is narrowed to float precision on return.
float kq_sys_getfloat64(const void* base, int offset) { return static_cast<float>(peek<double>(base, offset)); }
void kq_sys_setfloat64(void* base, int offset, double value) { poke(base, offset, value); }

// Fixed-point sums and products wrap at 32 bits, as on the original processor.
int kq_sys_fixed16tofixed32(int a) { return shiftleft(a, 2); }
// The two formats have 10 and 12 fraction bits, so two bits are dropped: 1.0 goes from 4096 to
// 1024.
int kq_sys_fixed32tofixed16(int a) { return reduce16(a >> 2); }
int kq_sys_floattofixed16(float f) { return reduce16(kq_float_toint(f * 1024.0f)); }
float kq_sys_fixed16tofloat(int a) { return static_cast<float>(a) * 0.0009765625f; }
// Whole numbers fit up to 63, which gives 64512; 64 gives 65536, whose low 16 bits are 0.
int kq_sys_inttofixed16(int i) { return reduce16(shiftleft(i, 10)); }
// The shift rounds down and not towards zero, so -1, a tiny negative fraction, becomes -1.
int kq_sys_fixed16toint(int a) { return a >> 10; }
int kq_sys_fixed16add(int a, int b) { return reduce16(kq_wrap_add(a, b)); }
int kq_sys_fixed16sub(int a, int b) { return reduce16(kq_wrap_sub(a, b)); }
// Dropping 5 bits from each operand leaves a product with 10 fraction bits: 1.5 times 2.0 is (1536
// >> 5) * (2048 >> 5) = 48 * 64 = 3072, which is 3.0. Positive operands below 32 count as 0.
int kq_sys_fixed16mul(int a, int b) { return reduce16(kq_wrap_mul(a >> 5, b >> 5)); }
// A zero divisor gives 0 through quotient.
int kq_sys_fixed16div(int a, int b) { return reduce16(shiftleft(quotient(a, b), 10)); }
int kq_sys_floattofixed32(float f) { return kq_float_toint(f * 4096.0f); }
float kq_sys_fixed32tofloat(int a) { return static_cast<float>(a) / 4096.0f; }
// Whole numbers from -524288 to 524287 fit; beyond them the high bits are lost.
int kq_sys_inttofixed32(int i) { return shiftleft(i, 12); }
int kq_sys_fixed32toint(int a) { return a >> 12; }
int kq_sys_fixed32add(int a, int b) { return kq_wrap_add(a, b); }
int kq_sys_fixed32sub(int a, int b) { return kq_wrap_sub(a, b); }
// Six bits are dropped from each operand so that 12 remain in the product: 1.5 times 2.0 is 96 *
// 128 = 12288, which is 3.0.
int kq_sys_fixed32mul(int a, int b) { return kq_wrap_mul(a >> 6, b >> 6); }
int kq_sys_fixed32div(int a, int b) { return shiftleft(quotient(a, b), 12); }
