// Frame pack methods 6 to 10: one raw 16-bit frame at a time (sizex x sizey pixels of RGB565 in the
// layout of 16-bit pictures, rows from the top, n = sizex x sizey x 2 bytes), for the video stream.
//   6  block-compressed texture data in mode 0, then method 5
//   7  DCT data without alpha, then method 5
//   8  vector-quantised data (2x2 blocks at quantisation level 0, else 4x4), then method 5
//   9  the 8x8 block stream, coded against the previous frame
//   10 the method-9 length as a 32-bit little-endian word, then the method-3 packing of the stream
// The block stream starts with a class byte of four 2-bit codes (first code in bits 7-6); a new class
// byte follows the payload of the block that used the last code. Per block, one code (class 3 takes a
// subclass code too) and its payload; colour words are RGB565 high byte first:
//   0     cp8  offset byte o: the previous frame's 8x8 area at x + (o & 15) - 8, y + (o >> 4) - 8
//   1     cl8  one colour
//   2     cl4  c0, c1, one index byte for the four 4x4 quarters
//   3, 0  cl2  c0, c1, four index bytes for the 2x2 cells
//   3, 1  grd  the four corner colours of a gradient
//   3, 2  cl1  c0, c1 and four index bytes for each quarter
//   3, 3  cl0  a list of up to 16 colours ending after a repeat of the first, then 32 index bytes
// Only whole blocks are coded: the right and bottom margins keep what the output held.
//
// A size of 0 or below (a packer's *size on entry, an unpacker's size) does nothing. Packers' outputs
// must hold kq_crunch_getsize(n) bytes. Decoders never read or write outside their buffers: damaged
// data gives a wrong frame at worst.
#pragma once

#include <cstdint>

#include "engine/image/kq_bitmap.h"

// On return *size is the packed length written at out.
void kq_crunch_pack6(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size);
void kq_crunch_pack7(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size);
void kq_crunch_pack8(const uint16_t* frame, uint8_t* out, int sizex, int sizey, int* size);
// Decode packedsize bytes at *in into n bytes at *out; *in advances by packedsize and *out by n.
void kq_crunch_unpack6(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize);
void kq_crunch_unpack7(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize);
void kq_crunch_unpack8(uint8_t** in, uint8_t** out, int sizex, int sizey, int packedsize);

// Codes frame against previous, the frame the decoder will hold, at a quality level (0 the strictest;
// pictures use the global quantisation level, the video writer 0 to 256).
void kq_crunch_pack9(const uint16_t* frame, const uint16_t* previous, uint8_t* out, int sizex, int sizey, int* size,
                     int quantization);
void kq_crunch_pack10(const uint16_t* frame, const uint16_t* previous, uint8_t* out, int sizex, int sizey, int* size,
                      int quantization);
// Decode one frame from *in against previous (a distinct frame of the same sizes) into *out. size is
// the count of bytes readable at *in (the packed length; a frame's byte size n always covers a whole
// method-9 stream). *in ends after the bytes the frame used and *out advances by n pixels' bytes. A
// method-9 stream that ends early decodes the blocks it holds; a damaged method-10 frame (its length
// word or method-3 data) decodes nothing and leaves both pointers.
void kq_crunch_unpack9(uint8_t** in, const uint16_t* previous, uint16_t** out, int sizex, int sizey, int size);
void kq_crunch_unpack10(uint8_t** in, const uint16_t* previous, uint16_t** out, int sizex, int sizey, int size);
// The same with the caller's work buffer of at least sizex x sizey x 4 + 65536 bytes.
void kq_crunch_fastunpack10(uint8_t* work, uint8_t** in, const uint16_t* previous, uint16_t** out, int sizex,
                            int sizey, int size);

// The encoder's error between two 8x8 24-bit pictures (smoothed luma and chroma compared along each
// pixel row), 0x7FFFFFFF when a row's running difference exceeds the threshold or a picture is null.
int kq_crunch_packgetblock9error(kq_tbitmap* reference, kq_tbitmap* candidate, int threshold);
