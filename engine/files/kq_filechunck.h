// The chunk layer: nested chunks (4-byte tag, int32 size including the 8-byte header, payload)
// over file handles, with one stack of open chunks shared by all handles.
#pragma once

#include <cstdint>

#include "engine/kernel/kq_kestrune.h"

struct kq_tgel;

enum {
    KQ_FILECHUNCK_READ = 1,
    KQ_FILECHUNCK_WRITE = 2,
};

constexpr int KQ_FILECHUNCK_HEADERSIZE = 8;
// The engine version every writer stores in its "VERS" chunk.
constexpr int KQ_FILECHUNCK_ENGINEVERSION = kq_kestrune_getversion();
constexpr int KQ_FILECHUNCK_STRINGSIZE = 512;

struct kq_tfilechunck {
    int32_t flags;   // KQ_FILECHUNCK_READ or KQ_FILECHUNCK_WRITE
    int32_t start;   // absolute position of the chunk's tag
    int32_t end;     // start + size, never past the parent's end nor the file's (reading)
    int32_t written; // bytes counted into the chunk so far, header included (writing)
    int32_t handle;
};

// The position of the chunk's tag, or -1. A header that does not lie whole before the limit and in
// the file, or whose size is below 8, is no chunk: the search ends there and pushes nothing. A
// chunk whose size runs past its parent (at top level the end given) or past the file is opened
// with its end clamped, and the file marked damaged (kq_file_setdamaged); so is a sibling passed
// over inside a chunk (at top level the search may pass over bytes that are no chunks).
int kq_filechunck_openread(int handle, int end, const char* tag, int start);
void kq_filechunck_openwrite(int handle, const char* tag);
int kq_filechunck_close(int handle);
void kq_filechunck_seek(int handle, int offset, int whence);
// Reads return the count actually read and zero the rest of the destination.
int kq_filechunck_read(int handle, void* buffer, int n);
// Fills buffer with unpacked size bytes; zeros when the packed bytes are missing or damaged.
// Returns 0, or -1 when the data could not be read or unpacked.
int kq_filechunck_readdata(int handle, int packedsize, int size, void* buffer, int method);
int kq_filechunck_readint(int handle, int* value);
int kq_filechunck_readfloat(int handle, float* value);
// A 512-byte field into a buffer of `size` bytes, cut to fit and always terminated; the whole field
// is consumed. Returns the field's bytes read.
int kq_filechunck_readstring(int handle, char* buffer, int size);
// A packed string into a buffer of `size` bytes; one that does not fit is skipped and gives an
// empty text.
int kq_filechunck_readpackedstring(int handle, char* buffer, int size);
int kq_filechunck_write(int handle, const void* buffer, int n);
int kq_filechunck_writedata(int handle, int n, const void* buffer, int method);
int kq_filechunck_writeint(int handle, int value);
int kq_filechunck_writefloat(int handle, float value);
int kq_filechunck_writeint8(int handle, int value);
int kq_filechunck_writepackedstring(int handle, const char* text);
void kq_filechunck_update(int handle, int n);
// The handle's innermost entry with one of the flags (oldest: its outermost), or null.
kq_tfilechunck* kq_filechunck_getinnermost(int handle, int flags);
kq_tfilechunck* kq_filechunck_getoutermost(int handle);
// Bytes from the handle's position to the end of its innermost chunk open for reading (that end
// being clamped to the parent and the file, these bytes are really there): counts read inside a
// chunk are bounded by this before anything is allocated for them. 0 with no chunk.
int kq_filechunck_getremaining(int handle);
// Drops every entry of the handle from the stack (the file layer's close calls it).
void kq_filechunck_discard(int handle);
int kq_filechunck_ginstall(kq_tgel* gel);
