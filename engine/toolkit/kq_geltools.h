// Script tools: the one place that hands a script program the engine's script functions (the
// binding installer, which runs every engine module's installer on it), and loading or compiling
// a program by its file extension.
#pragma once

#include <cstdint>
#include <span>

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

// Compiles a source file and installs the bindings; null for a missing or empty file or after a
// compile error.
kq_tgel* kq_geltools_compile(const char* name);
// A ".zad" file (any case) is compiled, any other is loaded as a compiled or packed program; the
// bindings are installed into what loads. The program belongs to the caller; null on failure.
kq_tgel* kq_geltools_loadgel(const char* name);

// Prints one console line: the text, ":" and the value in decimal.
void kq_geltools_printint(const char* text, int value);
