// Hashed string table: texts stored once in one buffer, each record with two caller integers,
// found again by a CRC hash without regard to the case of A-Z. Records of equal texts are twins
// that share the first one's stored text. Saved as a "SARR" chunk.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_txarray;

constexpr int KQ_STRINGARRAY_NBBUCKET = 1024;
constexpr int KQ_STRINGARRAY_NAMESIZE = 512;

struct kq_tstringrecord {
    int32_t textoffset;
    int32_t previoustwin;
    int32_t nexttwin;
    int32_t crc;
    int32_t previous; // in the bucket
    int32_t next;     // in the bucket
    int32_t uservalue;
    int32_t userid;
};

// A slot of a large table's look-up index: the record a text's look-up answers, and its CRC.
struct kq_tstringfound {
    int32_t index;
    int32_t crc;
};

struct kq_tstringarray {
    char name[KQ_STRINGARRAY_NAMESIZE];
    void* parentclass;
    kq_tparenthook deleter;
    kq_txarray* records; // plain array of kq_tstringrecord
    kq_txarray* text;    // plain array of bytes: every stored text and its NUL
    int32_t buckets[KQ_STRINGARRAY_NBBUCKET];
    // A table grown past a few thousand records also keeps, for each distinct text, the record its
    // look-up answers, in open-addressed slots (-1 empty): the buckets' chains grow with the table.
    // Null below that size and after a deletion or a replacement, until the next insertion.
    // After the slots, in the same block, two bits of a word for each text held, chosen by its CRC
    // (four bits a slot): a text with a bit clear is missing without a read of the slots, which
    // for a large table lie beyond the processor's caches (most look-ups of the compiler's tables
    // ask for texts they lack).
    kq_tstringfound* found;
    int32_t foundmask; // slots - 1
    int32_t foundcount;
};

kq_tstringarray* kq_stringarray_new();
// The same for a table that may reach many thousands of strings one at a time (a script class's
// operand names): its buffers grow geometrically.
kq_tstringarray* kq_stringarray_newgeometric();
void kq_stringarray_free(kq_tstringarray* table);
int kq_stringarray_insertstring(kq_tstringarray* table, const char* text);
// The same for a caller that has hashed the text already: crc is kq_str_getcrccase(text).
int kq_stringarray_insertstringcrc(kq_tstringarray* table, const char* text, int crc);
// What a record's text becomes in a copy: another text, or null to keep its own.
using kq_tstringrename = const char* (*)(const char* text, void* context);
// Appends to `to` the records of `from` at the given indexes (all `count` first ones when null),
// in order, with their user values and ids, each under the text `rename` (if any) gives for it: the same
// table as inserting those texts one by one, with the records' CRCs kept and each text kept
// looked up once.
void kq_stringarray_appendrecords(kq_tstringarray* to, const kq_tstringarray* from, const int* indexes, int count,
                                  kq_tstringrename rename, void* context);
void kq_stringarray_replacestring(kq_tstringarray* table, int index, const char* text);
void kq_stringarray_deletestring(kq_tstringarray* table, int index);
int kq_stringarray_getnbstring(const kq_tstringarray* table);
int kq_stringarray_getstringindex(const kq_tstringarray* table, const char* text);
// The same for a caller that looks one text up in several tables: crc is kq_str_getcrccase(text).
int kq_stringarray_getstringindexcrc(const kq_tstringarray* table, const char* text, int crc);
int kq_stringarray_getnextstringindex(const kq_tstringarray* table, int index);
const char* kq_stringarray_getstring(const kq_tstringarray* table, int index);
int kq_stringarray_getuservalue(const kq_tstringarray* table, int index);
int kq_stringarray_getuserid(const kq_tstringarray* table, int index);
void kq_stringarray_setuservalue(kq_tstringarray* table, int index, int value);
void kq_stringarray_setuserid(kq_tstringarray* table, int index, int value);
// A table read from a "SARR" chunk (searched as kq_filechunck_openread does), or null when it is
// missing or damaged (offsets, links, bucket heads and counts are checked).
kq_tstringarray* kq_stringarray_loadchunck(int handle, int end, int start);
int kq_stringarray_savechunck(const kq_tstringarray* table, int handle);
