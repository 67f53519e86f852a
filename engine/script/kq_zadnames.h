// Name tables of script programs: ordered entries of text with a user value and a user id, looked
// up without case, entries of equal text chained in order.
// The script machine keeps every name list of a program (labels, operands, data entries) and the
// variable names in these tables.
#pragma once

#include <cstdint>

struct kq_tgelnames;

kq_tgelnames* kq_gelnames_new();
void kq_gelnames_free(kq_tgelnames* table);
int kq_gelnames_getnb(const kq_tgelnames* table);
// Appends an entry and returns its index.
int kq_gelnames_insert(kq_tgelnames* table, const char* text);
// Removes an entry; later entries move down by one.
void kq_gelnames_delete(kq_tgelnames* table, int index);
// The entry's text, "" for a bad index or table.
const char* kq_gelnames_get(const kq_tgelnames* table, int index);
// The first entry equal to the text ignoring case, then the next one of the chain; -1 when none.
int kq_gelnames_find(const kq_tgelnames* table, const char* text);
int kq_gelnames_findnext(const kq_tgelnames* table, int index);
int32_t kq_gelnames_getuservalue(const kq_tgelnames* table, int index);
void kq_gelnames_setuservalue(kq_tgelnames* table, int index, int32_t value);
int32_t kq_gelnames_getuserid(const kq_tgelnames* table, int index);
void kq_gelnames_setuserid(kq_tgelnames* table, int index, int32_t id);
