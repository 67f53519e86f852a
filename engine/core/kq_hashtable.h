// Bucket tables: pointers filed under small integer keys (8 or 16 bits), several per key in
// insertion order; any entry may nest a further table of the same key width.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_xarray.h"

constexpr int32_t kq_hashtable_key8 = 0;
constexpr int32_t kq_hashtable_key16 = 1;

struct kq_thashtable {
    void* owner;
    kq_tparenthook parenthook;
    int32_t keywidth;          // kq_hashtable_key8 or kq_hashtable_key16
    kq_txarray** buckets;      // 256 or 65536 buckets, null while empty
};

// One entry of a bucket.
struct kq_thashtablecell {
    void* pointer;
    kq_thashtable* hashtable;  // nested table, null when none
};

kq_thashtable* kq_hashtable_newdebug(int32_t keywidth, const char* file, int32_t line);
void kq_hashtable_free(kq_thashtable* table);
void kq_hashtable_setparentclass(kq_thashtable* table, void* owner, kq_tparenthook hook);
int32_t kq_hashtable_getnbcell(const kq_thashtable* table, int32_t key);
void kq_hashtable_insertcelldebug(kq_thashtable* table, int32_t key, void* value, const char* file, int32_t line);
void kq_hashtable_deletecell(kq_thashtable* table, int32_t key, int32_t position);
void kq_hashtable_deleteallcell(kq_thashtable* table);
// The entry at that position under the key, or null for an absent entry.
kq_thashtablecell* kq_hashtable_getcell(const kq_thashtable* table, int32_t key, int32_t position);
kq_thashtable* kq_hashtable_inserthashtabledebug(kq_thashtable* table, int32_t key, int32_t position,
                                                const char* file, int32_t line);
void kq_hashtable_deletehashtable(kq_thashtable* table, int32_t key, int32_t position);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_hashtable_ginstall(kq_tgel* gel);
