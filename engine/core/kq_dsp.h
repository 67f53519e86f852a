// Memory fill, move and CRC: the engine's raw memory primitives.
#pragma once

#include <cstdint>

struct kq_tgel;

// Sets n bytes to the low byte of value; n <= 0 does nothing.
void kq_dsp_fill(void* destination, int value, int n);
void kq_dsp_fill64(void* destination, int value, int n);
// Copies n bytes; the source comes first. Overlapping ranges are safe when the destination lies
// below the source.
void kq_dsp_move(const void* source, void* destination, int n);
// Forward copies by bytes, 16-bit words and 32-bit words (each falls back to the narrower one
// when the alignments of the two addresses do not allow its width).
void kq_dsp_move8(const void* source, void* destination, int n);
void kq_dsp_move16(const void* source, void* destination, int n);
void kq_dsp_move32(const void* source, void* destination, int n);
// CRC-32 step of the system services over n bytes, from 0 and without a final inversion.
int kq_dsp_getcrc(const void* data, int n);
// The same over a record of 64 bytes (eight 8-byte words), such as a heap block header.
int kq_dsp_getcrc64(const void* record);
// What that CRC changes by (XOR) when 8-byte word `word` (0 to 7, little-endian) of the record
// changes by XOR `change`: the CRC is linear, so one word's change is folded in without reading
// the rest of the record.
int kq_dsp_getcrc64change(int word, uint64_t change);

// Registers the module's script bindings into the program.
int kq_dsp_ginstall(kq_tgel* gel);

class kq_dsp {
public:
    static void fill(void* destination, int value, int n) { kq_dsp_fill(destination, value, n); }
    static void move(const void* source, void* destination, int n) { kq_dsp_move(source, destination, n); }
    static int getcrc(const void* data, int n) { return kq_dsp_getcrc(data, n); }
};
