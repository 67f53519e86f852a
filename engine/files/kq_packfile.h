// Single compressed file: one buffer packed with a method 0 to 5 behind a 36-byte header
// ("PAKF", total size, 16-byte name, method, packed size, unpacked size).
#pragma once

struct kq_tgel;

constexpr int KQ_PACKFILE_HEADERSIZE = 36;
constexpr int KQ_PACKFILE_NAMESIZE = 16;

// Loads the file: *buffer becomes a new heap block of the unpacked data and *size its size; both
// stay null and 0 when the file is missing, not such a file, or damaged. name (may be null)
// receives the stored name (16 bytes).
void kq_packfile_load(const char* filename, char* name, void** buffer, int* size);
// Replaces the named file with a single compressed file of size bytes of data.
void kq_packfile_save(const char* filename, const char* name, const void* data, int method, int size);
int kq_packfile_ginstall(kq_tgel* gel);
