// Picture lists of node graphs and text documents: counted arrays of picture pointers that own their
// pictures (an entry may be null), and their "BITM" chunk: a count, then one "QLXF" picture chunk
// per entry, an empty one for a null entry.
#pragma once

#include <cstdint>

struct kq_tbitmap;

// The picture at the index; null out of range.
kq_tbitmap* kq_bitmaplist_get(int32_t count, void* list, int index);
// The index of the first picture of that name (ignoring the case of A-Z), or -1.
int kq_bitmaplist_find(int32_t count, void* list, const char* name);
// The index of the picture, or -1.
int kq_bitmaplist_indexof(int32_t count, void* list, const kq_tbitmap* picture);
// Adds a picture and returns its index: a picture of the same name is freed and replaced in place,
// so that the indexes that name it stay valid.
int kq_bitmaplist_insert(int32_t* count, void** list, kq_tbitmap* picture);
// Takes the entry at a valid index out of the list; its picture is not freed.
void kq_bitmaplist_remove(int32_t* count, void** list, int index);
// Frees every picture and the list.
void kq_bitmaplist_free(int32_t* count, void** list);
// A new list holding copies of the source list's pictures.
void kq_bitmaplist_copy(int32_t* count, void** list, int32_t sourcecount, void* source);
// Writes the "BITM" chunk, each picture first packed in place with the method.
void kq_bitmaplist_savechunck(int handle, int32_t count, void* list, int method);
// Reads the "BITM" chunk among the children of the open chunk into a new list (a picture chunk that
// is missing or damaged leaves a null entry); false when there is none or its count claims more
// pictures than its bytes can hold.
bool kq_bitmaplist_loadchunck(int handle, int end, int32_t* count, void** list);
