/*
 * Carries out flash memory calls on host files below one root folder. A path is split against the
 * current folder, resolved to a host path, and handed to the hostpath operations, whose errno
 * becomes a NAND result. The root, the current folder and the figures used for testing shortages
 * are shared in one global, so NANDHostSetRoot comes before any use of files. An open file is just
 * a host descriptor with its access bits.
 */
#include "platform/nand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/hostpath.h"

namespace {

constexpr const char* NAND_HOME = "/title/00010000/6b657374/data";

struct tnandglobal {
    std::string root;
    // Parts of the current folder below the root; empty means the root itself.
    std::vector<std::string> current;
    // Plain figures that NANDCheck compares with; creating, writing or deleting files does not
    // change them.
    uint32_t freeblocks = 2048;
    uint32_t freefiles = 64;
    // A flag of its own, because 0 is a valid limit.
    bool limitwrite = false;
    uint32_t writelimit = 0;
};

tnandglobal nand_global;

bool nand_parts(const char* path, std::vector<std::string>& parts)
{
    return path && path[0] && hostpath_split(nand_global.current, path, parts);
}

// The root itself is refused as invalid, so on success the path has a last part, which NANDMove
// relies on. A link or device counts as not existing.
int32_t nand_resolve(const char* path, bool maybenew, std::string& hostpath)
{
    std::vector<std::string> parts;
    if (!nand_parts(path, parts) || parts.empty()) return NAND_RESULT_INVALID;
    return hostpath_resolve(nand_global.root, parts, maybenew, hostpath) ? NAND_RESULT_OK : NAND_RESULT_NOEXISTS;
}

// Reads errno, so it must run before another call can overwrite it.
int32_t nand_fromerrno()
{
    return errno == ENOENT ? NAND_RESULT_NOEXISTS : errno == ENOSPC ? NAND_RESULT_ECC_CRIT : NAND_RESULT_ACCESS;
}

// The root, then each folder of `below` inside it, made where missing.
bool nand_makefolders(const std::string& root, const char* below)
{
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) return false;
    std::vector<std::string> parts;
    hostpath_split({}, below, parts);
    std::string path = root;
    for (const std::string& part : parts) {
        path += "/" + part;
        // Only one folder is made per call, hence the path growing part by part; folders left from
        // an earlier run are accepted.
        if (hostpath_makefolder(root, path) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Stores the high byte first, so 0x0041 becomes 00 41. Stopping at 31 units leaves the 32nd as
// terminator, provided the destination was zeroed; a null text writes nothing.
void nand_copyunits(uint8_t* destination, const uint16_t* text)
{
    for (int i = 0; text && i < 31 && text[i]; ++i) {
        destination[2 * i] = static_cast<uint8_t>(text[i] >> 8);
        destination[2 * i + 1] = static_cast<uint8_t>(text[i]);
    }
}

} // namespace

int32_t NANDGetHomeDir(char path[NAND_MAX_PATH])
{
    if (nand_global.root.empty()) return NAND_RESULT_ACCESS;
    std::snprintf(path, NAND_MAX_PATH, "%s", NAND_HOME);
    return NAND_RESULT_OK;
}

int32_t NANDChangeDir(const char* path)
{
    std::vector<std::string> parts;
    std::string hostpath;
    if (!nand_parts(path, parts)) return NAND_RESULT_INVALID;
    if (!hostpath_resolve(nand_global.root, parts, false, hostpath)) return NAND_RESULT_NOEXISTS;
    struct stat info;
    if (stat(hostpath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return NAND_RESULT_NOEXISTS;
    // Taken from the resolved path with the root cut off, so the current folder holds the names as
    // the host spells them. It changes only once all checks have passed.
    hostpath_split({}, hostpath.c_str() + nand_global.root.size(), nand_global.current);
    return NAND_RESULT_OK;
}

int32_t NANDOpen(const char* path, NANDFileInfo* info, uint8_t access)
{
    std::string hostpath;
    int32_t result = nand_resolve(path, false, hostpath);
    if (result != NAND_RESULT_OK) return result;
    // Without O_TRUNC, opening for writing keeps the old contents, and a shorter write leaves the
    // old tail in place.
    int flags = access == NAND_ACCESS_READ ? O_RDONLY : access == NAND_ACCESS_WRITE ? O_WRONLY : O_RDWR;
    int fd = hostpath_open(nand_global.root, hostpath, flags);
    // A folder opened for writing fails here with EISDIR; opened for reading it succeeds and is
    // caught by the file type check below. Both give the same result.
    if (fd < 0) return errno == EISDIR ? NAND_RESULT_NOEXISTS : nand_fromerrno();
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return NAND_RESULT_NOEXISTS;
    }
    *info = NANDFileInfo{fd, access};
    return NAND_RESULT_OK;
}

int32_t NANDClose(NANDFileInfo* info)
{
    int32_t result = NAND_RESULT_OK;
    // Written data is flushed before success is reported. The descriptor is closed even if that
    // fails, and the first error is the one returned.
    if (info->access & NAND_ACCESS_WRITE && fsync(info->fd) != 0) result = nand_fromerrno();
    if (close(info->fd) != 0 && result == NAND_RESULT_OK) result = nand_fromerrno();
    info->fd = -1;
    return result;
}

int32_t NANDRead(NANDFileInfo* info, void* buffer, uint32_t length)
{
    if (!(info->access & NAND_ACCESS_READ)) return NAND_RESULT_ACCESS;
    ssize_t got = read(info->fd, buffer, length);
    return got < 0 ? nand_fromerrno() : static_cast<int32_t>(got);
}

int32_t NANDWrite(NANDFileInfo* info, const void* buffer, uint32_t length)
{
    if (!(info->access & NAND_ACCESS_WRITE)) return NAND_RESULT_ACCESS;
    if (nand_global.limitwrite) {
        // Spent by this write even when it is shorter than the limit. With a limit of 100, a write
        // of 300 stores 100 and the next one is unrestricted.
        nand_global.limitwrite = false;
        if (nand_global.writelimit < length) length = nand_global.writelimit;
    }
    ssize_t put = write(info->fd, buffer, length);
    return put < 0 ? nand_fromerrno() : static_cast<int32_t>(put);
}

int32_t NANDGetLength(NANDFileInfo* info, uint32_t* length)
{
    struct stat status;
    if (fstat(info->fd, &status) != 0) return nand_fromerrno();
    // The console's lengths are 32 bits: a longer host file is none the flash memory could hold.
    if (static_cast<uint64_t>(status.st_size) > UINT32_MAX) return NAND_RESULT_INVALID;
    *length = static_cast<uint32_t>(status.st_size);
    return NAND_RESULT_OK;
}

int32_t NANDCreate(const char* path, uint8_t, uint8_t)
{
    std::string hostpath;
    int32_t result = nand_resolve(path, true, hostpath);
    if (result != NAND_RESULT_OK) return result;
    // O_EXCL makes an existing name fail, since resolving accepts it. The new file is left empty
    // and closed, to be opened with NANDOpen.
    int fd = hostpath_open(nand_global.root, hostpath, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return errno == EEXIST ? NAND_RESULT_EXISTS : nand_fromerrno();
    close(fd);
    return NAND_RESULT_OK;
}

int32_t NANDDelete(const char* path)
{
    std::string hostpath;
    int32_t result = nand_resolve(path, false, hostpath);
    if (result != NAND_RESULT_OK) return result;
    return hostpath_remove(nand_global.root, hostpath, false) == 0 ? NAND_RESULT_OK : nand_fromerrno();
}

int32_t NANDMove(const char* path, const char* folder)
{
    std::string source, target;
    int32_t result = nand_resolve(path, false, source);
    if (result != NAND_RESULT_OK) return result;
    std::vector<std::string> sourceparts, targetparts;
    nand_parts(path, sourceparts);
    if (!nand_parts(folder, targetparts)) return NAND_RESULT_INVALID;
    // The file keeps the name the caller wrote: "/tmp/a.bin" moved to "/title" becomes
    // "/title/a.bin". Resolving then finds a file already there under that name in any case, so it
    // is replaced rather than doubled.
    targetparts.push_back(sourceparts.back());
    if (!hostpath_resolve(nand_global.root, targetparts, true, target)) return NAND_RESULT_NOEXISTS;
    const int moved = hostpath_rename(nand_global.root, source, target);
    if (moved < 0) return nand_fromerrno();
    // The file is in its place: only its surviving a power cut is in doubt, which the host is told.
    if (moved > 0) std::fprintf(stderr, "nand: %s moved, but its folder could not be flushed\n", path);
    return NAND_RESULT_OK;
}

int32_t NANDCheck(uint32_t blocks, uint32_t files, uint32_t* answer)
{
    if (nand_global.root.empty()) return NAND_RESULT_ACCESS;
    *answer = 0;
    // An exact fit passes. Both bits can be set: with 2048 blocks and 64 files free, asking for
    // 2049 and 65 answers 3.
    if (blocks > nand_global.freeblocks) *answer |= NAND_CHECK_HOME_NOSPACE;
    if (files > nand_global.freefiles) *answer |= NAND_CHECK_HOME_NOINODE;
    return NAND_RESULT_OK;
}

void NANDInitBanner(NANDBanner* banner, uint32_t flag, const uint16_t* title, const uint16_t* comment)
{
    // Clears only the header, so pictures already loaded survive, but the icon speed must be set
    // after this call.
    std::memset(banner, 0, NAND_BANNER_HEADER_SIZE);
    std::memcpy(banner->signature, "WIBN", 4);
    for (int i = 0; i < 4; ++i) banner->flag[i] = static_cast<uint8_t>(flag >> (24 - 8 * i));
    nand_copyunits(banner->comment[0], title);
    nand_copyunits(banner->comment[1], comment);
}

bool NANDHostSetRoot(const char* folder)
{
    nand_global.root = folder ? folder : "";
    // The old parts belonged to the previous root and might not exist below the new one.
    nand_global.current.clear();
    // A null or empty folder means no flash memory: NANDGetHomeDir and NANDCheck then return
    // NAND_RESULT_ACCESS.
    if (nand_global.root.empty()) return true;
    return nand_makefolders(nand_global.root, NAND_HOME) && nand_makefolders(nand_global.root, "/tmp");
}

// The pointer is valid only until the root is set again.
const char* NANDHostGetRoot() { return nand_global.root.c_str(); }

void NANDHostSetFree(uint32_t blocks, uint32_t files)
{
    nand_global.freeblocks = blocks;
    nand_global.freefiles = files;
}

void NANDHostLimitNextWrite(uint32_t bytes)
{
    nand_global.limitwrite = true;
    nand_global.writelimit = bytes;
}
