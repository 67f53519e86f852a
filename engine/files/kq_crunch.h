// The engine's general byte compressor, methods 0 to 5:
//   0 copy, 1 run-length, 2 run-length then Huffman, 3 LZ, 4 Huffman, 5 LZ then Huffman.
// A packed block stores neither its method nor its sizes: its owner keeps both beside it and gives
// the exact unpacked size back to unpack. The byte formats are the engine's stored data.
//
// Every decoder takes the packed block's length (sourcesize) and the exact unpacked size n, which is
// also the capacity of the destination. Damaged or hostile data never makes a decoder read or write
// outside those bounds: the decoder returns -1 and leaves both pointers where they were.
#pragma once

#include <cstdint>

struct kq_tgel;
struct kq_tmemarray;

struct kq_tcrunchnode {
    int32_t symbol;           // byte value of a leaf, -1 for an internal node
    int32_t count;            // occurrences (leaf) or sum of the children's counts
    int32_t codelength;       // packer: bits of the leaf's code
    uint64_t code[4];         // packer: the leaf's code, root bit first from the top bit of code[0]
    kq_tcrunchnode* left;     // child reached by bit 0
    kq_tcrunchnode* right;    // child reached by bit 1
    kq_tcrunchnode* parent;   // null at the root
    kq_tcrunchnode* previous; // merge list
    kq_tcrunchnode* next;     // merge list
};

constexpr int KQ_CRUNCH_NBSYMBOL = 256;
// Bits resolved by one look-up of the Huffman decoding table; longer codes walk on bit by bit.
constexpr int KQ_CRUNCH_TABLEBITS = 11;

// Bits of the look-up that decodes the codes short enough for it in one step.
constexpr int KQ_CRUNCH_LEAFBITS = 13;
struct kq_tcrunchtableentry {
    kq_tcrunchnode* node; // the leaf reached, or the internal node after KQ_CRUNCH_TABLEBITS bits
    int32_t nbbit;        // bits the look-up consumes
};

// Working set of the Huffman coder. A decoder leaves it as it found it (pool empty, leaves zeroed),
// so one context serves any number of streams.
struct kq_tcrunchcontext {
    kq_tmemarray* pool; // internal nodes: 256 cells of one node each
    kq_tcrunchnode leaf[KQ_CRUNCH_NBSYMBOL];
    kq_tcrunchtableentry table[1 << KQ_CRUNCH_TABLEBITS];
    // A wider look-up that is small for the cache, for the codes that end within its bits: the
    // symbol times 256 plus the code's length, 0 where the code is longer (a leaf is never the root).
    uint16_t leafcode[1 << KQ_CRUNCH_LEAFBITS];
};

// Size of the destination buffer to provide for packing n bytes with any method: 2n + 65536.
int kq_crunch_getsize(int n);

// Packs *size bytes of source with method 0 to 5 into destination (at least kq_crunch_getsize(*size)
// bytes) and stores the packed size in *size (method 0 copies and leaves it). Reference is unused.
// History is the count of bytes at the start of source that only serve as match history for methods
// 3 and 5. Any other method, or a size of 0 or less, does nothing.
void kq_crunch_pack(const void* source, const void* reference, void* destination, int history, int* size,
                    int method);

// Unpacks exactly n bytes of a block of sourcesize packed bytes. On success both pointers advance,
// the destination by n and the source past the bytes consumed (methods 2, 4 and 5 stop at the byte
// holding the next unread bit), and the result is 0. n below 1 does nothing and returns 0; an unknown
// method or damaged data returns -1.
int kq_crunch_unpack(void** source, int sourcesize, void** destination, int n, int method);

// The most bytes a block of packedsize bytes can unpack to with the method (a run of 128 from two
// bytes, a match of 64 from two, one byte per Huffman bit, and their chains), INT_MAX at most:
// readers refuse a stored unpacked size above it before allocating for it.
int kq_crunch_getunpackedbound(int packedsize, int method);

void kq_crunch_pack1(const void* source, void* destination, int* size);
void kq_crunch_pack2(const void* source, void* destination, int* size);
void kq_crunch_pack3(const void* source, void* destination, int history, int* size);
void kq_crunch_pack4(const void* source, void* destination, int* size);
void kq_crunch_pack5(const void* source, void* destination, int history, int* size);

int kq_crunch_unpack1(void** source, int sourcesize, void** destination, int n);
int kq_crunch_unpack2(void** source, int sourcesize, void** destination, int n);
int kq_crunch_unpack3(void** source, int sourcesize, void** destination, int n);
int kq_crunch_unpack4(void** source, int sourcesize, void** destination, int n);
int kq_crunch_unpack5(void** source, int sourcesize, void** destination, int n);

// A Huffman context a caller may keep for many streams.
kq_tcrunchcontext* kq_crunch_newcontext();
void kq_crunch_freecontext(kq_tcrunchcontext* context);
int kq_crunch_fastunpack4(kq_tcrunchcontext* context, void** source, int sourcesize, void** destination, int n);
int kq_crunch_fastunpack5(kq_tcrunchcontext* context, void** source, int sourcesize, void** destination, int n);

// Builds the tree of the 256 counted leaves linked from *head, taking internal nodes from the pool;
// *head ends as the root. The pairing rule is part of the format: packer and unpacker must agree.
void kq_crunch_pack4_buildtree(kq_tcrunchnode** head, kq_tmemarray* pool);

// Registers the script bindings in a program ("kq_crunch_ginstall", "kq_crunch_getsize",
// "kq_crunch_pack", "kq_crunch_unpack").
int kq_crunch_ginstall(kq_tgel* gel);
