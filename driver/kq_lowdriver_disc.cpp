// Disc files: every read is an aligned asynchronous transfer into a temporary buffer, copied to
// the caller when it is collected. At most one read is in flight.
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_driver.h"

namespace {

constexpr int LOWDRIVER_DISCALIGN = 32;
constexpr int LOWDRIVER_READPRIORITY = 2;

kq_tlowdriverfile* lowdriver_file(void* file) { return static_cast<kq_tlowdriverfile*>(file); }

// Reset, power and the disc drive are serviced at every file operation; polling the drive also
// delivers the completion of the read in flight.
void lowdriver_checkdisc()
{
    kq_lowdriver_checkresetshutdown();
    kq_lowdriver_checkdvderror();
}

void lowdriver_readdone(int32_t result, DVDFileInfo*)
{
    ptr_tlowdriverglobal->filereadcallbackresult = result;
    ptr_tlowdriverglobal->filereadcallbackfinished = 1;
}

[[noreturn]] void lowdriver_readerror()
{
    // With a disc-error screen, the screen stays for good.
    if (ptr_tlowdriverglobal->dvderrorcallback) {
        ptr_tlowdriverglobal->dvderrorcallback(-1);
        kq_driver::exit();
    }
    kq_sys::assert("kq_lowdriver::fileisasyncready() read error", __FILE__, __LINE__);
    kq_driver::exit();
}

// Waits for the read in flight when it belongs to the file, so that its position and record
// stay as the read expects them.
void lowdriver_settle(const kq_tlowdriverfile* file)
{
    if (ptr_tlowdriverglobal->filereadcallbackhandle == file) kq_lowdriver_fileasyncstop();
}

// Starts a read and returns the bytes the caller will get.
int lowdriver_startread(kq_tlowdriverfile* file, void* buffer, int size)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    lowdriver_checkdisc();
    if (!file || size <= 0) return 0;
    kq_lowdriver_fileasyncstop();
    if (size > file->size - file->offset) size = file->size - file->offset;
    if (size <= 0) return 0;
    int aligned = file->offset & ~3;
    int length = (size + file->offset - aligned + LOWDRIVER_DISCALIGN - 1) & ~(LOWDRIVER_DISCALIGN - 1);
    void* transfer = kq_lowmem::allocalign(static_cast<unsigned>(length), LOWDRIVER_DISCALIGN);
    // Without memory for the transfer (the heap has reported it) nothing is read.
    if (!transfer) return 0;
    g.filereadcallbackbuffertmp = transfer;
    g.filereadcallbackbufferdst = buffer;
    g.filereadcallbacksize = size;
    g.filereadcallbacknewsize = length;
    g.filereadcallbacknewoffset = aligned;
    g.filereadcallbackfinished = 0;
    g.filereadcallbackhandle = file;
    if (!DVDReadAsyncPrio(&file->dvdfileinfo, g.filereadcallbackbuffertmp, length, aligned, lowdriver_readdone,
                          LOWDRIVER_READPRIORITY))
        lowdriver_readdone(-1, &file->dvdfileinfo);
    return size;
}

} // namespace

// Any mode opens a disc file for reading, as on the console; nothing can be made on the disc.
void* kq_lowdriver_fileopen(const char* name, int mode, int* size)
{
    lowdriver_checkdisc();
    if (mode == KQ_DRIVER_FILECREATE) return nullptr;
    auto* file = static_cast<kq_tlowdriverfile*>(kq_mem::clearalloc(sizeof(kq_tlowdriverfile)));
    if (!file) return nullptr;
    if (!name || !DVDOpen(name, &file->dvdfileinfo)) {
        kq_mem::dealloc(file);
        return nullptr;
    }
    file->size = static_cast<int>(file->dvdfileinfo.length);
    if (size) *size = file->size;
    return file;
}

// Returns the bytes actually copied, fewer than asked at the end of the file.
int kq_lowdriver_fileread(void* file, void* buffer, int size)
{
    int copied = lowdriver_startread(lowdriver_file(file), buffer, size);
    kq_lowdriver_fileasyncstop();
    return copied;
}

int kq_lowdriver_filereadasync(void* file, void* buffer, int size)
{
    return lowdriver_startread(lowdriver_file(file), buffer, size);
}

int kq_lowdriver_fileisasyncready()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    lowdriver_checkdisc();
    kq_tlowdriverfile* file = g.filereadcallbackhandle;
    if (!file) return 1;
    if (!g.filereadcallbackfinished) return 0;
    if (g.filereadcallbackresult != g.filereadcallbacknewsize) lowdriver_readerror();
    auto* source = static_cast<const char*>(g.filereadcallbackbuffertmp) + (file->offset - g.filereadcallbacknewoffset);
    std::memcpy(g.filereadcallbackbufferdst, source, static_cast<size_t>(g.filereadcallbacksize));
    file->offset += g.filereadcallbacksize;
    kq_lowmem::deallocalign(g.filereadcallbackbuffertmp);
    g.filereadcallbackbuffertmp = nullptr;
    g.filereadcallbackbufferdst = nullptr;
    g.filereadcallbackhandle = nullptr;
    return 1;
}

int kq_lowdriver_fileasyncstop()
{
    while (!kq_lowdriver_fileisasyncready()) {}
    return 0;
}

int kq_lowdriver_fileseek(void* handle, int offset, int origin)
{
    kq_tlowdriverfile* file = lowdriver_file(handle);
    if (!file) return 0;
    lowdriver_settle(file);
    int64_t position = origin == 0 ? offset : origin == 1 ? int64_t{file->offset} + offset : int64_t{file->size} - offset;
    file->offset = static_cast<int>(position < 0 ? 0 : position > file->size ? file->size : position);
    return 0;
}

int kq_lowdriver_filetell(void* file)
{
    return file ? lowdriver_file(file)->offset : 0;
}

int kq_lowdriver_fileclose(void* handle)
{
    kq_tlowdriverfile* file = lowdriver_file(handle);
    if (!file) return 0;
    lowdriver_settle(file);
    DVDClose(&file->dvdfileinfo);
    kq_mem::dealloc(file);
    return 0;
}
