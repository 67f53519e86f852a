// Steps the script module operations share with the build of a level's packed script.
#pragma once

#include "engine/editor/kq_baseed.h"

// Module texts are kept packed with this compression method.
constexpr int KQ_BASEED_BASICPACK = 2;

using kq_tbaseedprinter = void (*)(const char* text);

// The module's name: its text document's, empty without one.
const char* kq_baseed_basicname(const kq_tbaseedbasic& basic);
// The module at that index, null out of range.
kq_tbaseedbasic* kq_baseed_basicat(int n);
// The import of one module (object from its gex file, text from its location or its name), its
// lines through print, its warnings in red on the console.
void kq_baseed_basicimportwith(kq_tbaseedbasic& basic, kq_tbaseedprinter print);
// The red warning line of the module operations.
void kq_baseed_basicwarn(const char* text);
