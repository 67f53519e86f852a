// Script tools: the one place that hands a script program the engine's script functions (the
// binding installer, which runs every engine module's installer on it), the build steps of script
// programs (sources with their includes, precompiled headers, compiled, linked and packed program
// files, data listings), their progress lines and the command shell.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/kq_types.h"

struct kq_tgel;

// The module's state, all zero after install.
struct kq_tgeltools {
    uint32_t flags;       // bit 0: compile without loading the standard precompiled header
    int32_t errorcount;   // errors counted since the flags were last set
    uint32_t pendingsize; // bytes of pending source, 0 when none
    char* pending;        // source gathered for the next compile, owned here
    int32_t printcount;   // lines printed since the console window was last shown
};

extern kq_tgeltools* const ptr_tgeltools;

void kq_geltools_install();
// Forgets the pending source.
void kq_geltools_uninstall();

// The binding installer. A null target does nothing; the target 1 makes every engine script
// function a named callback of the callback registry instead; any other target is a program whose
// operands naming a function are bound to it.
int kq_geltools_ginstall(kq_tgel* target);
// Every engine script function becomes a named callback: a plug-in library finds them by name.
void kq_geltools_registerplugincallback();

// One engine module's binding installer, with its name.
struct kq_tgeltoolsinstaller {
    const char* name;
    int (*install)(kq_tgel* target);
};
// The module installers the binding installer runs, in their order.
std::span<const kq_tgeltoolsinstaller> kq_geltools_getinstallers();

// The module's own script names, registered after every module installer.
int kq_geltools_scriptginstall(kq_tgel* target);

// Flag bit 0: compile without loading the standard precompiled header (the caller loaded its own).
constexpr uint32_t KQ_GELTOOLS_NOSTANDARDHEADER = 1;
// Stores the flags and starts a new error count.
void kq_geltools_setflag(uint32_t flags);
int kq_geltools_getnberrorfound();

// Progress lines. Every 8th line the module prints (since its install) shows the console window once.
void kq_geltools_print(const char* text);
// The text, ":" and the value: in decimal, as kq_str_floattodec writes it, and the full pointer.
void kq_geltools_printint(const char* text, int value);
void kq_geltools_printfloat(const char* text, float value);
void kq_geltools_printvoid(const char* text, kq_ptrint value);

// One source line from an open file into text (512 bytes): up to a line feed (dropped), carriage
// returns skipped, at most 511 bytes read per line; the position is read and written back. 0, or
// -1 at the end or on a read error.
int kq_geltools_readline(int handle, int end, char* text, int* position);
// A source file with its include lines resolved (each line ended by a line feed, no terminating
// zero): a new heap block of *size bytes, also returned; null and 0 when there is no text.
char* kq_geltools_readgel(const char* name, int* size, char** text);
// Appends a source file to the pending source.
void kq_geltools_includegel(const char* name);
// Loads a precompiled header into the compiler: the loader's result, 0 for a missing file.
int kq_geltools_includegph(const char* name);
// Adds the standard header's declarations to the compiler, for the next compile.
void kq_geltools_loadstandardprecompiledheader();
// Precompile or compile the pending source into a header file or a compiled program file; both
// consume the pending source whatever their outcome.
void kq_geltools_precompilegph(const char* name);
void kq_geltools_compilegel(const char* name);

// Compiles a source file with the standard header and installs the bindings; null for a missing
// or empty file or after a compile error.
kq_tgel* kq_geltools_compile(const char* name);
// A ".zad" file (any case) is compiled, any other is loaded as a compiled or packed program; the
// bindings are installed into what loads. The program belongs to the caller; null on failure.
kq_tgel* kq_geltools_loadgel(const char* name);

// Appends the source file to the destination file.
void kq_geltools_linkgex(const char* destination, const char* source);
// Prints the memory a compiled program file takes once loaded.
void kq_geltools_printgexmemory(const char* name);
// Packs the source file into a one-entry pack; 0, or -1 for a missing or empty source.
int kq_geltools_packgez(const char* destination, const char* source);
// A file as a C byte array or as script data under that name.
void kq_geltools_convertbintoc(const char* source, const char* destination, const char* name);
void kq_geltools_convertbintogel(const char* source, const char* destination, const char* name);
// Prints the deletion and deletes the file.
void kq_geltools_killfile(const char* name);

// The command shell: runs one command line, or, given an empty one, reads lines until "exit".
int kq_geltools_command(const char* line);
// The console tool's entry: its banner, then the engine's command line, opened by extension or run
// as a command.
int kq_geltools_main();

// The script debugger the run loop consults in debug mode, given the program and the instruction
// about to run: 0 "Trace into", -1 "Trace over", -2 "Run", -3 "Terminate", or (from a plug-in
// callback "kq_geltools_debuggercb" only) the instruction index to run to. A text console lists
// the code and runs on; otherwise the modal "Zad debugger" window asks.
int kq_geltools_debugger(kq_tgel* gel, int index);

// One listing line of the debugger into text (512 bytes): the location padded to 11 characters,
// the keyword to 21, the operands and, when there is one, " ;" and the note (the console form pads
// to 57 before it). False for an index outside the program.
bool kq_geltools_debuggerline(char* text, kq_tgel* gel, int index, bool console);

// One script variable as the debugger's "Registers" list shows it: its name, "=(int)", "=(float)"
// or "=(longvoid)" and the value (pointers with all 16 hexadecimal digits).
void kq_geltools_debuggerregister(char* text, int index);

// The debugger window's listing: the program shown, the program and index stopped at, the first
// listed index and the scroller's maximum (raised by the instructions listed).
struct kq_tgeltoolsdebugview {
    kq_tgel* shown;
    kq_tgel* gel;
    int32_t index;
    int32_t first;
    int32_t maximum;
    int32_t offset; // first character shown
};
constexpr int KQ_GELTOOLS_DEBUGLINES = 31;
constexpr int KQ_GELTOOLS_DEBUGCOLUMNS = 75;
constexpr int KQ_GELTOOLS_DEBUGCURRENT = 0xC400;
// Each listed line cut to the shown columns, with its colour: the current instruction's line
// (of the program stopped in only) KQ_GELTOOLS_DEBUGCURRENT, the others 0.
void kq_geltools_debuggerlist(kq_tgeltoolsdebugview* view, void (*emit)(int line, const char* text, int color, void* user),
                              void* user);
