// System services: command line, debug mode, byte order, random numbers, CRC-32 step, temporary
// names, console log switch, forced timer, memory accessors and the fixed-point helpers of scripts.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/kq_types.h"

class kq_field;
struct kq_tfield;
struct kq_tgel;

constexpr uint32_t KQ_SYS_FLAG_LOG = 1u << 1;  // the console log file is enabled

// One global record, fields in the order the engine has always kept them.
struct kq_tsys {
    uint32_t flags;
    int32_t debugmode;            // 0 off, 1 checks and fill patterns, 2 full checks
    char commandline[512];
    int32_t forcedtimer;          // 0: the real frame timer
    float forcedftimer;           // 0.0: the real frame timer
    kq_tfield* field;             // the engine options, or null
    kq_tgel* progressprogram;
    int32_t progresslabel;
    void (*progresscallback)(char* text);
};

extern kq_tsys* const ptr_tsys;

// The random generator's state, 0 at program start and untouched by install.
extern uint32_t kq_sys_random;
// Four fixed permutations of 0 to 255 driving the random generator.
extern const std::array<uint32_t, 256> kq_sys_randomtable0;
extern const std::array<uint32_t, 256> kq_sys_randomtable1;
extern const std::array<uint32_t, 256> kq_sys_randomtable2;
extern const std::array<uint32_t, 256> kq_sys_randomtable3;
// CRC-32 table of the reflected IEEE 802.3 polynomial: entry i is i shifted right eight times,
// each time XOR-ed with the polynomial when the bit shifted out is 1. The buffer CRC builds its
// sliced tables from it.
constexpr std::array<uint32_t, 256> kq_sys_makecrctable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> kq_sys_crctable = kq_sys_makecrctable();
// Running counter of the temporary names, 0 at program start.
extern int32_t kq_sys_filetmp;

void kq_sys_install();
// Registers the module's script bindings into the program.
int kq_sys_ginstall(kq_tgel* gel);
void kq_sys_uninstall();

char* kq_sys_getcommandline();
void kq_sys_setcommandline(const char* text);
int kq_sys_getdebugmode();
void kq_sys_setdebugmode(int mode);
kq_tfield* kq_sys_getfield();
void kq_sys_setfield(kq_tfield* field);
// The compression method of saved files: the key "kestrune_pack" of the system field (0 without
// field or key); setting changes only an existing key.
int kq_sys_getpack();
void kq_sys_setpack(int method);

// Little-endian file data to processor order: nothing to do on this little-endian host.
void kq_sys_invertdata(void* data, int n);
void kq_sys_forceinvertdata(void* data, int n);

void kq_sys_initrandom(int seed);
int kq_sys_getrandom();
int kq_sys_getsegmentrandom(int a, int b);

uint32_t kq_sys_getcrc(uint32_t crc, uint32_t byte);

void kq_sys_forcetimer(float f);

void kq_sys_getfiletmp(char* buffer);
void kq_sys_getnametmp(char* buffer);

void kq_sys_enablelog();
void kq_sys_disablelog();
int kq_sys_islogenabled();

float kq_sys_fabsolute(float f);
int kq_sys_iabsolute(int i);

// The progress display of loaders: a script routine (program and label) and a native callback,
// each optional, run with a short status text.
void kq_sys_setprogressbar(kq_tgel* program, int label, void (*callback)(char* text));
void kq_sys_launchprogressbar(const char* text);

// Prints the assertion report; in debug mode also shows it in a message box and, unless the
// engine runs as a text console, stops the program through the driver's exception and exit.
void kq_sys_assert(const char* message, const char* file, int line);

// Memory accessors: base pointer plus a byte offset (never scaled); a null base reads 0 and
// writes nothing. Any alignment is accepted.
int kq_sys_getint8(const void* base, int offset);
void kq_sys_setint8(void* base, int offset, int value);
int kq_sys_getuint8(const void* base, int offset);
int kq_sys_getint16(const void* base, int offset);
void kq_sys_setint16(void* base, int offset, int value);
int kq_sys_getuint16(const void* base, int offset);
int kq_sys_getint32(const void* base, int offset);
void kq_sys_setint32(void* base, int offset, int value);
int kq_sys_getuint32(const void* base, int offset);
kq_long kq_sys_getint64(const void* base, int offset);
void kq_sys_setint64(void* base, int offset, kq_long value);
kq_long kq_sys_getuint64(const void* base, int offset);
int kq_sys_getint(const void* base, int offset);
void kq_sys_setint(void* base, int offset, int value);
kq_long kq_sys_getlong(const void* base, int offset);
void kq_sys_setlong(void* base, int offset, kq_long value);
// Pointer-sized: 8 bytes on this host.
void* kq_sys_getvoid(const void* base, int offset);
void kq_sys_setvoid(void* base, int offset, void* value);
float kq_sys_getfloat32(const void* base, int offset);
void kq_sys_setfloat32(void* base, int offset, float value);
float kq_sys_getfloat(const void* base, int offset);
void kq_sys_setfloat(void* base, int offset, float value);
float kq_sys_getfloat64(const void* base, int offset);
void kq_sys_setfloat64(void* base, int offset, double value);

// Fixed point of the scripts: fixed16 has 10 fractional bits kept in 16 bits (sign-extended),
// fixed32 has 12. Divisions by 0 and the one overflowing quotient give 0.
int kq_sys_fixed16tofixed32(int a);
int kq_sys_fixed32tofixed16(int a);
int kq_sys_floattofixed16(float f);
float kq_sys_fixed16tofloat(int a);
int kq_sys_inttofixed16(int i);
int kq_sys_fixed16toint(int a);
int kq_sys_fixed16add(int a, int b);
int kq_sys_fixed16sub(int a, int b);
int kq_sys_fixed16mul(int a, int b);
int kq_sys_fixed16div(int a, int b);
int kq_sys_floattofixed32(float f);
float kq_sys_fixed32tofloat(int a);
int kq_sys_inttofixed32(int i);
int kq_sys_fixed32toint(int a);
int kq_sys_fixed32add(int a, int b);
int kq_sys_fixed32sub(int a, int b);
int kq_sys_fixed32mul(int a, int b);
int kq_sys_fixed32div(int a, int b);

// Static forwarders.
class kq_sys {
public:
    static void initrandom(int seed) { kq_sys_initrandom(seed); }
    static int getsegmentrandom(int a, int b) { return kq_sys_getsegmentrandom(a, b); }
    static void forcetimer(float f) { kq_sys_forcetimer(f); }
    static float fabsolute(float f) { return kq_sys_fabsolute(f); }
    // The system field's wrapper object: the field's owner when it has one, else a new wrapper
    // (freed together with the field); null without a field.
    static kq_field* getfield();
    static void setdebugmode(int mode) { kq_sys_setdebugmode(mode); }
    // In parentheses so that the standard assert macro, where included, leaves the name alone.
    static void launchprogressbar(const char* text) { kq_sys_launchprogressbar(text); }
    static void(assert)(const char* message, const char* file, int line) { kq_sys_assert(message, file, line); }
};
