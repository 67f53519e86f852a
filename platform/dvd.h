// DVD stand-in: the disc drive over a read-only host folder (the disc root). Reads are
// asynchronous: a read started now is carried out, and its completion callback run, at the next
// poll of the drive status. Reads may run past the end of a file up to its padded end, which
// reads as zeros, as the console's sector-padded disc files do.
#pragma once

#include <cstdint>

struct DVDFileInfo;
using DVDCallback = void (*)(int32_t result, DVDFileInfo* fileinfo);

struct DVDFileInfo {
    uint32_t length;
    // Host side: the open file and the read in flight.
    int fd;
    bool pending;
    void* readbuffer;
    int32_t readlength;
    int32_t readoffset;
    DVDCallback callback;
};

struct DVDDir {
    uint32_t listing; // 0 when closed
    uint32_t next;
};

struct DVDDirEntry {
    char name[256];
    bool isDir;
};

enum : int32_t {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,
    DVD_STATE_BUSY = 1,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_RETRY = 11,
};

void DVDInit();
bool DVDOpen(const char* path, DVDFileInfo* fileinfo);
bool DVDClose(DVDFileInfo* fileinfo);
bool DVDReadAsyncPrio(DVDFileInfo* fileinfo, void* buffer, int32_t length, int32_t offset, DVDCallback callback,
                      int32_t priority);
bool DVDChangeDir(const char* path);
bool DVDOpenDir(const char* path, DVDDir* dir);
// Entries in name order; false when none is left.
bool DVDReadDir(DVDDir* dir, DVDDirEntry* entry);
bool DVDCloseDir(DVDDir* dir);
// Polls the drive: completes the reads in flight while the drive works (status end or busy).
int32_t DVDGetDriveStatus();

// Host controls.
bool DVDHostIsInitialised();
void DVDHostSetRoot(const char* folder);
// Polls an error status lasts unless the host says otherwise: ten seconds of frames.
constexpr uint32_t DVD_HOST_ERRORPOLLS = 600;
// Sets the drive status. Nobody is there to fix the drive in a headless run, so an error never
// lasts: a drive that is busy (its reads wait), reports no disc, a wrong disc or a retry is back
// (status end) after `polls` polls of its status, as if the player had put things right; a drive in fatal error stays so,
// and the reads in flight fail (result -1) at that poll instead.
void DVDHostSetDriveStatus(int32_t status, uint32_t polls = DVD_HOST_ERRORPOLLS);
// The next read to complete fails (result -1).
void DVDHostFailNextRead();
// True when the last DVDOpen failed because its path meets a symbolic link or an entry that is no
// plain file or folder, which the disc refuses (and has said so on standard error), rather than
// because nothing of that name is there.
bool DVDHostWasOpenRefused();
// The current directory as a disc path ("/" or "/a/b").
const char* DVDHostGetCurrentDir();
