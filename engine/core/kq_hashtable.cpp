/*
 * Files pointers under small keys through an array of buckets, each an xarray created by the first
 * insert under its key and freed once its last entry is deleted, so a null bucket means no
 * entries. Single-key access goes through kq_hashtable_bucket, which rejects a null table or an
 * out-of-range key, and its callers turn that into a zero count, a null or no action. A table owns
 * its nested tables and frees them recursively with their entries, but the stored pointers are
 * left to the caller.
 */
#include "engine/core/kq_hashtable.h"

#include "engine/core/kq_mem.h"

namespace {

constexpr const char* kq_hashtable_file = "kq_hashtable.cpp";

int32_t kq_hashtable_getnbbucket(const kq_thashtable* table)
{
    return table->keywidth == kq_hashtable_key16 ? 65536 : 256;
}

kq_txarray** kq_hashtable_bucket(const kq_thashtable* table, int32_t key)
{
    // An 8-bit table accepts keys 0 to 255, so key 256 gives null here, and an insert under it
    // drops the value without a report.
    if (!table || key < 0 || key >= kq_hashtable_getnbbucket(table)) return nullptr;
    return &table->buckets[key];
}

// Frees the nested tables of a bucket's entries, then the bucket itself.
void kq_hashtable_freebucket(kq_txarray** bucket)
{
    for (auto* cell = static_cast<kq_thashtablecell*>(kq_xarray_getcellfirst(*bucket, 0)); cell;
         cell = static_cast<kq_thashtablecell*>(kq_xarray_getnextcell(*bucket, cell))) {
        kq_hashtable_free(cell->hashtable);
    }
    kq_xarray_freedebug(*bucket, kq_hashtable_file, __LINE__);
    *bucket = nullptr;
}

}  // namespace

kq_thashtable* kq_hashtable_newdebug(int32_t keywidth, const char* file, int32_t line)
{
    auto* table = static_cast<kq_thashtable*>(kq_mem_clearallocdebug(sizeof(kq_thashtable), file, line));
    // A width other than kq_hashtable_key16 becomes kq_hashtable_key8, so later code has just two
    // cases.
    table->keywidth = keywidth == kq_hashtable_key16 ? kq_hashtable_key16 : kq_hashtable_key8;
    // keywidth must be set first, as the bucket count is read from it. With 8-byte pointers the
    // array takes 256 * 8 = 2048 bytes for 8-bit keys and 65536 * 8 = 524288 for 16-bit ones, even
    // while the table is empty.
    const uint32_t bytes = static_cast<uint32_t>(sizeof(kq_txarray*)) * kq_hashtable_getnbbucket(table);
    table->buckets = static_cast<kq_txarray**>(kq_mem_clearallocdebug(bytes, file, line));
    return table;
}

void kq_hashtable_free(kq_thashtable* table)
{
    if (!table) return;
    kq_hashtable_deleteallcell(table);
    kq_mem_deallocdebug(table->buckets, kq_hashtable_file, __LINE__);
    // The hook runs once the entries and the bucket array are gone but while the table itself
    // still exists; it receives the owner, not the table.
    if (table->owner && table->parenthook) table->parenthook(table->owner);
    kq_mem_deallocdebug(table, kq_hashtable_file, __LINE__);
}

void kq_hashtable_setparentclass(kq_thashtable* table, void* owner, kq_tparenthook hook)
{
    if (!table) return;
    table->owner = owner;
    table->parenthook = hook;
}

int32_t kq_hashtable_getnbcell(const kq_thashtable* table, int32_t key)
{
    kq_txarray** bucket = kq_hashtable_bucket(table, key);
    return bucket ? kq_xarray_getnbcell(*bucket) : 0;
}

void kq_hashtable_insertcelldebug(kq_thashtable* table, int32_t key, void* value, const char* file, int32_t line)
{
    kq_txarray** bucket = kq_hashtable_bucket(table, key);
    if (!bucket) return;
    if (!*bucket) *bucket = kq_xarray_newarraydebug(sizeof(kq_thashtablecell), file, line);
    auto* cell = static_cast<kq_thashtablecell*>(kq_xarray_insertcellenddebug(*bucket, file, line));
    cell->pointer = value;
}

kq_thashtablecell* kq_hashtable_getcell(const kq_thashtable* table, int32_t key, int32_t position)
{
    kq_txarray** bucket = kq_hashtable_bucket(table, key);
    return bucket ? static_cast<kq_thashtablecell*>(kq_xarray_getcell(*bucket, position, 0)) : nullptr;
}

void kq_hashtable_deletecell(kq_thashtable* table, int32_t key, int32_t position)
{
    kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
    if (!cell) return;
    kq_hashtable_free(cell->hashtable);
    // No null test is needed: finding the cell proved the key in range.
    kq_txarray** bucket = kq_hashtable_bucket(table, key);
    kq_xarray_deletecelldebug(*bucket, position, kq_hashtable_file, __LINE__);
    if (kq_xarray_getnbcell(*bucket) == 0) kq_hashtable_freebucket(bucket);
}

void kq_hashtable_deleteallcell(kq_thashtable* table)
{
    if (!table) return;
    const int32_t nbbucket = kq_hashtable_getnbbucket(table);
    for (int32_t key = 0; key < nbbucket; key++) {
        if (table->buckets[key]) kq_hashtable_freebucket(&table->buckets[key]);
    }
}

// An earlier nested table of the entry is not freed: the caller keeps whatever it held.
kq_thashtable* kq_hashtable_inserthashtabledebug(kq_thashtable* table, int32_t key, int32_t position,
                                                const char* file, int32_t line)
{
    kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
    if (!cell) return nullptr;
    cell->hashtable = kq_hashtable_newdebug(table->keywidth, file, line);
    return cell->hashtable;
}

void kq_hashtable_deletehashtable(kq_thashtable* table, int32_t key, int32_t position)
{
    kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
    if (!cell) return;
    kq_hashtable_free(cell->hashtable);
    cell->hashtable = nullptr;
}
