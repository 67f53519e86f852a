// The desktop's small tools around one engine service each: loading a script as a program, running
// a label of a chosen script, and the virtual pack and single compressed file tools. Every file is
// chosen with the file selector; a cancelled choice ends a tool without a message.
#pragma once

#include <cstdint>

struct kq_tgel;

// A chosen ".zad" source (any case) compiled, any other file loaded as a compiled or packed
// program, with every script binding installed; null when nothing was loaded (the console window
// shows a compiler's errors).
kq_tgel* kq_kestrune_loadgel();
// Runs the label of a chosen script with the values of the references given (0, 0.0 and none for
// those not given) and writes the script machine's results back into them.
void kq_kestrune_rungel(const char* label, int32_t* intvalue, float* floatvalue, void** voidvalue);
// Extracts every member of a chosen virtual pack into a file of its name.
void kq_kestrune_extractfilevirtual();
// Appends a chosen pack to a chosen target; 0 when a choice was cancelled.
int kq_kestrune_attachfilevirtual();
// Packs a chosen file into a single compressed file with a chosen method.
void kq_kestrune_packfile();
// Restores a single compressed file's bytes under the name stored in it.
void kq_kestrune_unpackfile();

// Lets the user pick a script file and inserts the program it loads as a plug-in; answers 0.
int kq_kestrune_pluginload();
