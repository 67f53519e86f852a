// Flash saves in the program's home directory. A save is written beside its target (in /tmp)
// and moved over it once complete, so a failed or interrupted save leaves the previous one whole.
#include <cstdio>
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "platform/nand.h"

namespace {

constexpr int FLASH_ALIGN = 32;
constexpr int FLASH_NAMECUT = 8;
constexpr uint32_t FLASH_BANNERBASESIZE = NAND_BANNER_HEADER_SIZE + NAND_BANNER_TEXTURE_SIZE;
constexpr const char* FLASH_BANNER = "banner.bin";

// A file name of the home directory: "banner.bin" as it is, any other save name cut to 8
// characters followed by ".sav"; false for a name that would leave the home directory.
bool flash_filename(const char* name, char* file)
{
    if (!name) return false;
    if (kq_str_cmpcase(name, FLASH_BANNER) == 0) {
        std::strcpy(file, FLASH_BANNER);
        return true;
    }
    char cut[FLASH_NAMECUT + 1] = {};
    std::strncpy(cut, name, FLASH_NAMECUT);
    if (!cut[0] || std::strpbrk(cut, "/\\:") || !std::strcmp(cut, ".") || !std::strcmp(cut, "..")) return false;
    std::snprintf(file, NAND_MAX_PATH, "%s.sav", cut);
    return true;
}

uint32_t flash_blocks(uint32_t bytes)
{
    return (bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE;
}

// Records the result and tells the host: the flash-error callback, halting for good after the
// two errors the console cannot recover from, then the clear-error callback.
void flash_report(int code, int extended)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.memorycarderror = code;
    g.memorycardextendederror = extended;
    if (g.memorycarderrorcallback) {
        bool fatal = extended == NAND_RESULT_CORRUPT || extended == NAND_RESULT_UNKNOWN;
        if (fatal) g.flag |= KQ_LOWDRIVER_FLAG_REMOTESUSPENDED;
        g.memorycarderrorcallback();
        if (fatal) kq_driver::exit();
    }
    if (g.clearerrorcallback) g.clearerrorcallback();
}

// Every operation starts with clean result fields.
void flash_clearresult()
{
    ptr_tlowdriverglobal->memorycarderror = 0;
    ptr_tlowdriverglobal->memorycardextendederror = 0;
}

bool flash_begin()
{
    flash_clearresult();
    char home[NAND_MAX_PATH];
    int32_t result = NANDGetHomeDir(home);
    if (result == NAND_RESULT_OK) result = NANDChangeDir(home);
    if (result == NAND_RESULT_OK) return true;
    flash_report(2, result);
    return false;
}

// The test faults of the debug mode shared by load and save: the platform error they stand for.
int flash_injectedfault()
{
    switch (ptr_tlowdriverglobal->debugmode) {
    case 10: return NAND_RESULT_CORRUPT;
    case 11: return NAND_RESULT_UNKNOWN;
    case 12: return NAND_RESULT_AUTHENTICATION;
    case 13: return NAND_RESULT_ECC_CRIT;
    case 18: return NAND_RESULT_ALLOC_FAILED;
    default: return 0;
    }
}

bool flash_deleted(const char* path)
{
    int32_t result = NANDDelete(path);
    if (result == NAND_RESULT_OK || result == NAND_RESULT_NOEXISTS) return true;
    flash_report(2, result);
    return false;
}

// A 32-byte aligned block for the flash memory's transfers; without memory for it (the heap has
// reported it) the operation's failure is recorded and null is answered.
void* flash_alignedblock(uint32_t size)
{
    void* block = kq_lowmem::allocalign(size ? size : FLASH_ALIGN, FLASH_ALIGN);
    if (!block) flash_report(2, NAND_RESULT_ALLOC_FAILED);
    return block;
}

// Room for a file of its own kind: the banner alone, or a save together with its banner.
int flash_room(bool banner, uint32_t size)
{
    uint32_t bannersize = kq_lowdriver_bannersize();
    if (banner) return kq_lowdriver_memorycardchecksize(static_cast<int>(size), 1);
    uint32_t blocks = flash_blocks(size) + flash_blocks(bannersize);
    return kq_lowdriver_memorycardchecksize(static_cast<int>(blocks * NAND_BLOCK_SIZE), 2);
}

// Writes the file aside in /tmp and moves it into the home directory.
int flash_write(const char* file, const void* data, uint32_t size)
{
    char aside[NAND_MAX_PATH];
    if (std::snprintf(aside, sizeof aside, "/tmp/%s", file) >= static_cast<int>(sizeof aside)) return -1;
    if (!flash_deleted(aside)) return -1;
    void* buffer = flash_alignedblock(size);
    if (!buffer) return -1;
    if (size) std::memcpy(buffer, data, size);
    NANDFileInfo info;
    int32_t result = NANDCreate(aside, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0);
    if (result == NAND_RESULT_OK) result = NANDOpen(aside, &info, NAND_ACCESS_RW);
    if (result != NAND_RESULT_OK) {
        kq_lowmem::deallocalign(buffer);
        flash_report(2, result);
        return -1;
    }
    int32_t written = NANDWrite(&info, buffer, size);
    kq_lowmem::deallocalign(buffer);
    int32_t closed = NANDClose(&info);
    if (written != static_cast<int32_t>(size)) {
        NANDDelete(aside);
        flash_report(3, written < 0 ? written : closed);
        return -1;
    }
    if (closed == NAND_RESULT_OK) closed = NANDMove(aside, ".");
    if (closed != NAND_RESULT_OK) {
        NANDDelete(aside);
        flash_report(2, closed);
        return -1;
    }
    return 1;
}

// Whether the existing save has the new length (then no space check is needed); -1 on a failure.
int flash_samelength(const char* file, uint32_t size)
{
    NANDFileInfo info;
    int32_t result = NANDOpen(file, &info, NAND_ACCESS_RW);
    if (result == NAND_RESULT_NOEXISTS) return 0;
    if (result != NAND_RESULT_OK) {
        flash_report(2, result);
        return -1;
    }
    uint32_t length = 0;
    result = NANDGetLength(&info, &length);
    int32_t closed = NANDClose(&info);
    if (result == NAND_RESULT_OK) result = closed;
    if (result != NAND_RESULT_OK) {
        flash_report(2, result);
        return -1;
    }
    return length == size ? 1 : 0;
}

int flash_iconframes()
{
    int frames = ptr_tlowdriverglobal->nbsavebannericon;
    return frames < 1 ? 1 : frames > static_cast<int>(NAND_BANNER_ICON_MAX) ? static_cast<int>(NAND_BANNER_ICON_MAX) : frames;
}

// Reads a picture of the banner through the engine's files (the data pack or the disc); what
// cannot be read stays blank.
void flash_readpicture(const char* name, uint8_t* destination, int size)
{
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle < 0) return;
    kq_file_read(handle, destination, size);
    kq_file_close(handle);
}

// The expected banner file in a 32-byte aligned block the caller frees; null without memory.
NANDBanner* flash_buildbanner()
{
    auto* banner = static_cast<NANDBanner*>(flash_alignedblock(sizeof(NANDBanner)));
    if (!banner) return nullptr;
    std::memset(banner, 0, sizeof(NANDBanner));
    NANDInitBanner(banner, 16, static_cast<const uint16_t*>(kq_lowdriver_extparameterpointer(0)),
                   static_cast<const uint16_t*>(kq_lowdriver_extparameterpointer(1)));
    flash_readpicture("wii/savebanner.raw", banner->bannertexture, NAND_BANNER_TEXTURE_SIZE);
    uint32_t speed = 0;
    int frames = flash_iconframes();
    for (int n = 0; n < frames; ++n) {
        char name[KQ_LOWDRIVER_NAMESIZE];
        std::snprintf(name, sizeof name, "wii/saveicon%d.raw", n);
        flash_readpicture(name, banner->icontexture[n], NAND_BANNER_ICON_SIZE);
        speed |= 2u << (2 * n);
    }
    // A speed of 0 after the last frame ends the animation.
    if (frames < static_cast<int>(NAND_BANNER_ICON_MAX)) speed &= ~(3u << (2 * (frames - 1)));
    kq_be_set16(banner->iconspeed, static_cast<uint16_t>(speed));
    return banner;
}

} // namespace

uint32_t kq_lowdriver_bannersize()
{
    return FLASH_BANNERBASESIZE + NAND_BANNER_ICON_SIZE * static_cast<uint32_t>(flash_iconframes());
}

int kq_lowdriver_memorycardsavebanner(int force)
{
    if (!force) {
        void* existing = nullptr;
        int size = 0;
        int result = kq_lowdriver_memorycardload(FLASH_BANNER, &existing, &size);
        if (existing) kq_mem::dealloc(existing);
        if (result == 1) return 0;
        if (result == -1 && ptr_tlowdriverglobal->memorycardextendederror != NAND_RESULT_NOEXISTS) return 0;
    }
    NANDBanner* banner = flash_buildbanner();
    if (!banner) return 0;
    kq_lowdriver_memorycardsave(FLASH_BANNER, banner, static_cast<int>(kq_lowdriver_bannersize()));
    kq_lowmem::deallocalign(banner);
    return 0;
}

int kq_lowdriver_memorycardchecksavebanner()
{
    NANDBanner* expected = flash_buildbanner();
    if (!expected) return 0;
    auto size = static_cast<int>(kq_lowdriver_bannersize());
    void* loaded = nullptr;
    int loadedsize = 0;
    int result = kq_lowdriver_memorycardload(FLASH_BANNER, &loaded, &loadedsize);
    bool rewrite = result == -1;
    if (result == 1 && loadedsize > 0) {
        if (ptr_tlowdriverglobal->debugmode == 20 && loadedsize == size) --loadedsize;
        rewrite = loadedsize != size || kq_dsp::getcrc(loaded, size) != kq_dsp::getcrc(expected, size);
    }
    if (loaded) kq_mem::dealloc(loaded);
    kq_lowmem::deallocalign(expected);
    if (rewrite) kq_lowdriver_memorycardsavebanner(1);
    return 0;
}

int kq_lowdriver_memorycardload(const char* name, void** buffer, int* size)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    *buffer = nullptr;
    *size = 0;
    if (int fault = flash_injectedfault()) {
        flash_report(2, fault);
        return -1;
    }
    if (g.debugmode == 17) return 0;
    if (g.debugmode == 19) {
        *buffer = kq_mem::clearalloc(4);
        *size = 4;
        return 1;
    }
    char file[NAND_MAX_PATH];
    if (!flash_begin()) return -1;
    if (!flash_filename(name, file)) {
        flash_report(2, NAND_RESULT_INVALID);
        return -1;
    }
    NANDFileInfo info;
    int32_t result = NANDOpen(file, &info, NAND_ACCESS_READ);
    if (result != NAND_RESULT_OK) {
        flash_report(result == NAND_RESULT_NOEXISTS ? 1 : 2, result);
        return result == NAND_RESULT_NOEXISTS ? 0 : -1;
    }
    uint32_t length = 0;
    if ((result = NANDGetLength(&info, &length)) != NAND_RESULT_OK || length == 0) {
        int32_t closed = NANDClose(&info);
        flash_report(2, result != NAND_RESULT_OK ? result : closed);
        return result != NAND_RESULT_OK ? -1 : 0;
    }
    // Longer than any save: no save of ours, and no reason to take that much memory for it.
    if (length > KQ_DRIVER_SAVERECORDMAXSIZE) {
        NANDClose(&info);
        flash_report(2, NAND_RESULT_INVALID);
        return -1;
    }
    uint32_t capacity = (length + FLASH_ALIGN - 1) & ~static_cast<uint32_t>(FLASH_ALIGN - 1);
    void* aligned = flash_alignedblock(capacity);
    if (!aligned) {
        NANDClose(&info);
        return -1;
    }
    int32_t got = NANDRead(&info, aligned, capacity);
    int32_t closed = NANDClose(&info);
    if (got < static_cast<int32_t>(length) || closed != NAND_RESULT_OK) {
        kq_lowmem::deallocalign(aligned);
        if (got < static_cast<int32_t>(length))
            flash_report(1, got < 0 ? got : closed);
        else
            flash_report(2, closed);
        return -1;
    }
    *buffer = kq_mem::alloc(length);
    if (*buffer) std::memcpy(*buffer, aligned, length);
    kq_lowmem::deallocalign(aligned);
    if (!*buffer) {
        flash_report(2, NAND_RESULT_ALLOC_FAILED);
        return -1;
    }
    *size = static_cast<int>(length);
    return 1;
}

int kq_lowdriver_memorycardsave(const char* name, const void* buffer, int size)
{
    if (int fault = flash_injectedfault()) {
        flash_report(2, fault);
        return -1;
    }
    char file[NAND_MAX_PATH];
    if (!flash_begin()) return -1;
    if (!flash_filename(name, file) || size < 0 || (size > 0 && !buffer)) {
        flash_report(2, NAND_RESULT_INVALID);
        return -1;
    }
    bool banner = std::strcmp(file, FLASH_BANNER) == 0;
    int same = banner ? 0 : flash_samelength(file, static_cast<uint32_t>(size));
    if (same < 0) return -1;
    if (!same && !flash_room(banner, static_cast<uint32_t>(size)))
        return ptr_tlowdriverglobal->memorycarderror == 2 ? -1 : 0;
    if (flash_write(file, buffer, static_cast<uint32_t>(size)) != 1) return -1;
    ptr_tlowdriverglobal->memorycarderror = 0;
    return 1;
}

int kq_lowdriver_memorycardchecksize(int bytes, int files)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    flash_clearresult();
    uint32_t answer = 0;
    int32_t result = NANDCheck(flash_blocks(static_cast<uint32_t>(bytes)), static_cast<uint32_t>(files), &answer);
    if (g.debugmode == 14) answer |= 5;
    if (g.debugmode == 15) answer |= 10;
    if (g.debugmode == 16) answer |= 15;
    if (result != NAND_RESULT_OK) {
        flash_report(2, result);
        return 0;
    }
    if (answer & (NAND_CHECK_HOME_NOSPACE | NAND_CHECK_SYS_NOSPACE)) {
        flash_report(3, 0);
        return 0;
    }
    if (answer & (NAND_CHECK_HOME_NOINODE | NAND_CHECK_SYS_NOINODE)) {
        flash_report(4, 0);
        return 0;
    }
    return 1;
}

int kq_lowdriver_memorycarddeletesave(const char* name)
{
    char file[NAND_MAX_PATH];
    if (!flash_begin()) return 0;
    if (!flash_filename(name, file)) {
        flash_report(2, NAND_RESULT_INVALID);
        return 0;
    }
    flash_deleted(file);
    return 0;
}
