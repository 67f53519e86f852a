// The file layer: one space of integer handles over platform files (through the driver), members
// of mounted packs and named memory files, with a sliding read cache per driver file, typed
// little-endian reads and writes, whole-file operations and an asynchronous read request.
#pragma once

#include <cstdint>

struct kq_tgel;
struct kq_tfilechunck;

enum {
    KQ_FILE_KINDNONE = 0,
    KQ_FILE_KINDDRIVER = 1,
    KQ_FILE_KINDMEMBER = 2,
    KQ_FILE_KINDMEMORY = 3,
    KQ_FILE_KINDCLOSED = 4,
};

struct kq_tfilehandle {
    int32_t kind;         // KQ_FILE_KIND...
    int32_t status;       // 0 usable, -1 failed until closed
    void* driverfile;     // driver file object (driver file)
    int32_t packhandle;   // handle of the pack's own file (pack member)
    int32_t index;        // memory file's id (memory file); member's index in the pack (pack member);
                          // the number of its part name (driver file of a whole-file save)
    int32_t position;     // 0 to size
    int32_t size;
    int32_t memberoffset; // member's first byte in the pack's file
    int32_t cachesize;
    int32_t cachecursor;  // file position of the next byte the window delivers, -1 without window
    int32_t windowstart;  // file position of the cache buffer's first byte
    uint8_t* cache;       // cachesize bytes, allocated at the first cached read
    int32_t keeping;      // a whole-file save's: the handle reading the target's bytes it keeps,
                          // held until the save is closed; -1 for none
};

// A named byte buffer opened like a file. Handles refer to it by its id, which never changes.
struct kq_tfilememory {
    char* name;
    uint8_t* data;
    int32_t size;
    int32_t capacity; // bytes allocated for data; grows geometrically
    int32_t id;
};

struct kq_tfileglobal {
    int32_t nbhandle;
    kq_tfilehandle* handle; // counted array
    int32_t nbmemory;
    kq_tfilememory* memory; // counted array, in installation order, newest last
    int32_t nbchunck;
    kq_tfilechunck* chunck;
    int32_t cachesize;
    int32_t nextmemoryid;
};

extern kq_tfileglobal ptr_tfileglobal;
// The outcome of the last operation: 0 or -1.
extern int32_t kq_file_error;

// One asynchronous read request; the caller owns it until kq_file_asyncstop frees it.
struct kq_tfileasync {
    int32_t handle;
    int32_t size;
    int32_t done;
    void* buffer;
    int32_t piece;
};

// Closes every handle, removes every memory file and the chunk stack: the state of program start.
void kq_file_uninstall();
void kq_file_setcachesize(int size);
int kq_file_getcachesize();
void kq_file_open(const char* name, int* handle, int mode);
// Opens for reading the file that writes under the name reach: its memory file, else the driver's
// file, never a member of a mounted pack, held as a save that keeps its bytes holds it
// (KQ_DRIVER_FILEKEEP). As kq_file_open otherwise; 0, or when the open failed the driver's answer
// (KQ_DRIVER_FILEREFUSED when something is there that cannot be read, 0 when nothing is).
int kq_file_openwritten(const char* name, int* handle);
// Opens for writing a new driver file under a name that no file of the driver holds yet: -1 in
// *handle when none can be made, `taken` telling that a file of that name is there.
void kq_file_opennew(const char* name, int* handle, bool* taken);
// Opens for writing after the bytes the name's file holds, made when missing: its memory file, else
// the driver's file, never emptied as an open of mode 0 empties it; the position starts at its end,
// and each write lands at the end of the driver's file, whatever another program appended
// meanwhile. As kq_file_open otherwise.
void kq_file_openappend(const char* name, int* handle);
// True when the driver refuses to read the name although something may be there (the disc follows
// no symbolic link; a file the user may not read, or past 2 GiB), so that it is not reported
// missing. Memory files and pack members are never refused.
bool kq_file_isrefused(const char* name);
int kq_file_read(int handle, void* buffer, int n);
int kq_file_readcpu(int handle, void* buffer, int n);
int kq_file_write(int handle, const void* buffer, int n);
int kq_file_writecpu(int handle, void* buffer, int n);
void kq_file_seek(int handle, int offset, int whence);
int kq_file_getpos(int handle);
void kq_file_resetcache(int handle);
// kq_file_error is -1 after it when the handle had failed or the driver could not close the file.
void kq_file_close(int handle);
void kq_file_kill(const char* name);
// The size of the named file: its memory file's, its pack member's, else the driver's file's; 0 for
// an empty name or a file that cannot be opened (kq_file_error -1).
int kq_file_getsize(const char* name);
// As kq_file_getsize, for a file about to be read whole: -1 when the driver refuses to read it
// although something is there (kq_file_isrefused), which is no empty file.
int kq_file_getsourcesize(const char* name);

int kq_file_readuint8(int handle, int* value);
int kq_file_writeint8(int handle, int value);
int kq_file_readint16(int handle, int* value);
int kq_file_readuint16(int handle, int* value);
int kq_file_writeint16(int handle, int value);
int kq_file_readint32(int handle, int* value);
int kq_file_readuint32(int handle, uint32_t* value);
int kq_file_writeint32(int handle, int value);
int kq_file_readint(int handle, int* value);
int kq_file_writeint(int handle, int value);

// Data blocks (method 0 to 5) and packed strings (uint16 length with the NUL, uint16 packed
// length, method-3 bytes) at the handle's position. readdata fills size bytes (zeros when the data
// is missing or damaged, then -1); readpackedstring fills a buffer of `size` bytes and refuses a
// text that does not fit it (empty text, the stored bytes passed over); both return what they
// consumed or 0/-1 as said; the writers the bytes written (a text of at most 511 characters).
int kq_file_readdata(int handle, int packedsize, int size, void* buffer, int method);
int kq_file_writedata(int handle, int size, const void* buffer, int method);
int kq_file_readpackedstring(int handle, char* buffer, int size);
int kq_file_writepackedstring(int handle, const char* text);

// Copies length bytes from one handle's position to another's through a 64 KiB heap buffer;
// 0, or -1 when a read or write came short.
int kq_file_transfer(int source, int destination, int length);

// Whole-file saves. The new bytes are written beside the target, under the target's name followed
// by ".part" (a memory file when the target is one, else a driver file; a driver file of that name
// already there is left alone, but for the parts earlier saves left behind, which the host folder
// removes, and ".part1", ".part2"... to ".part99" is tried), and put in the target's
// place only once complete: the driver file is closed (which flushes it) and renamed over the
// target, the memory file's bytes handed to the target. A save that fails on the way, or that the
// caller closes as incomplete, removes the new bytes and leaves the old file whole.
// saveopen gives the handle to write to, -1 when none can be opened (the console says so when
// every part name is taken). saveclose returns 0 when the target was replaced, else -1;
// kq_file_error tells the same.
void kq_file_saveopen(const char* name, int* handle);
// Writes the bytes the target holds (those kq_file_openwritten reads; none when it is missing) into
// the save just opened, so that what follows is appended to them, and holds the target until the
// save is closed, so that another program's save that keeps it too waits and keeps these bytes as
// well: 0, or -1 when they could not all be copied, or when something is there that cannot be read
// (the save is then to be closed as incomplete).
int kq_file_savekeep(int handle, const char* name);
int kq_file_saveclose(int handle, const char* name, bool complete);

// Whole files by name; each returns 0, or -1 when an open, read or write failed, a source that is
// there cannot be read (kq_file_getsourcesize) included: an empty or missing source does nothing
// and returns 0. Each replaces its destination with a whole-file save: append writes the
// destination's own bytes first.
int kq_file_copy(const char* source, const char* destination);
int kq_file_append(const char* source, const char* destination);
int kq_file_middle(const char* source, const char* destination, int start, int length);
int kq_file_backup(const char* name);

kq_tfileasync* kq_file_asyncstart(int handle, int size, void* buffer, int piece);
int kq_file_asyncread(kq_tfileasync* request);
void kq_file_asyncstop(kq_tfileasync* request);

int kq_file_getfirstfile(char* name);
int kq_file_getnextfile(char* name);
int kq_file_closegetfile();
int kq_file_getfirstdirectory(char* name);
int kq_file_getnextdirectory(char* name);
int kq_file_closegetdirectory();
int kq_file_getfirstvolume(char* name);
int kq_file_getnextvolume(char* name);
int kq_file_closegetvolume();
int kq_file_getcurrentdirectory(char* name);
int kq_file_setcurrentdirectory(const char* name);
int kq_file_setrootdirectory();
int kq_file_setparentdirectory();
int kq_file_createdirectory(const char* name);
int kq_file_deletedirectory(const char* name);
int kq_file_getcurrentvolume(char* name);
int kq_file_setcurrentvolume(const char* name);

int kq_file_ginstall(kq_tgel* gel);

// Memory files.
void kq_filememory_install(const char* name);
void kq_filememory_directinstall(const char* name, const void* buffer, int size);
void kq_filememory_directcreate(const char* name);
void kq_filememory_getbuffer(const char* name, void** data, int* size);
void kq_filememory_uninstall(const char* name);
int kq_filememory_ginstall(kq_tgel* gel);
// The memory file with that id, null once it was uninstalled.
kq_tfilememory* kq_filememory_find(int id);
// The newest memory file of the name (open and kill), or the oldest (getsize, getbuffer).
kq_tfilememory* kq_filememory_findnewest(const char* name);
kq_tfilememory* kq_filememory_findoldest(const char* name);
// Grows the memory file to hold at least size bytes; new bytes are zero.
void kq_filememory_reserve(kq_tfilememory* memory, int size);
// Empties the memory file: data freed, size 0; it stays in the table under its name.
void kq_filememory_empty(kq_tfilememory* memory);
// Removes that very memory file (uninstall removes the oldest of a name).
void kq_filememory_remove(kq_tfilememory* memory);
// The target takes the source's bytes in one step (its own are freed) and the source is removed;
// the target keeps its name and id, so handles on it read the new bytes.
void kq_filememory_replace(kq_tfilememory* target, kq_tfilememory* source);

class kq_file {
public:
    static void open(char* name, int* handle, int mode) { kq_file_open(name, handle, mode); }
    static int read(int handle, void* buffer, int n) { return kq_file_read(handle, buffer, n); }
    static kq_tfileasync* asyncstart(int handle, int size, void* buffer, int piece)
    {
        return kq_file_asyncstart(handle, size, buffer, piece);
    }
    static int asyncread(kq_tfileasync* request) { return kq_file_asyncread(request); }
    static void asyncstop(kq_tfileasync* request) { kq_file_asyncstop(request); }
    static void close(int handle) { kq_file_close(handle); }
    static int getsize(char* name) { return kq_file_getsize(name); }
};

class kq_filememory {
public:
    static void install(char* name) { kq_filememory_install(name); }
    static void directinstall(char* name, void* buffer, int size) { kq_filememory_directinstall(name, buffer, size); }
    static void uninstall(char* name) { kq_filememory_uninstall(name); }
};
