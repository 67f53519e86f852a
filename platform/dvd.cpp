#include "platform/dvd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/hostpath.h"

namespace {

struct tdvdglobal {
    bool initialised = false;
    std::string root;
    std::vector<std::string> current;
    std::string currentname = "/";
    std::string lastrefused; // the host path last reported refused
    bool openrefused = false; // the last DVDOpen was refused
    int32_t status = DVD_STATE_END;
    uint32_t errorpolls = 0; // polls left before an error status ends
    bool failnextread = false;
    std::vector<DVDFileInfo*> pending;
    std::map<uint32_t, std::vector<DVDDirEntry>> listings;
    uint32_t nextlisting = 1;
};

tdvdglobal dvd_global;

// The disc follows no symbolic link (nor opens a device), nor a file longer than its 32-bit signed
// sizes reach: a name that meets one is refused, and the host is told which part it was and why
// (not again while the next refusal is the same), so that a pack refused is not taken for a
// missing one.
void dvd_reportrefused(const char* path, const std::string& hostpath, const char* why)
{
    if (hostpath == dvd_global.lastrefused) return;
    dvd_global.lastrefused = hostpath;
    std::fprintf(stderr, "disc: %s refused: %s is %s\n", path, hostpath.c_str(), why);
}

const char* dvd_notplain(const std::string& hostpath)
{
    struct stat info;
    const bool link = lstat(hostpath.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    return link ? "a symbolic link (the disc follows none)" : "no plain file or folder";
}

// `refused`, when given, tells a path refused from one that names nothing of the kind asked for.
bool dvd_hostpath(const char* path, bool wantfolder, std::string& hostpath, std::vector<std::string>* parts,
                  bool* refused = nullptr)
{
    std::vector<std::string> split;
    bool notplain = false;
    if (!path || !hostpath_split(dvd_global.current, path, split)) return false;
    if (!hostpath_resolve(dvd_global.root, split, false, hostpath, &notplain)) {
        if (notplain) dvd_reportrefused(path, hostpath, dvd_notplain(hostpath));
        if (refused) *refused = notplain;
        return false;
    }
    struct stat info;
    if (stat(hostpath.c_str(), &info) != 0 || S_ISDIR(info.st_mode) != wantfolder) return false;
    if (parts) *parts = split;
    return true;
}

int32_t dvd_transfer(DVDFileInfo* fileinfo)
{
    if (dvd_global.failnextread) {
        dvd_global.failnextread = false;
        return -1;
    }
    if (fileinfo->readoffset < 0 || fileinfo->readlength < 0 ||
        static_cast<uint32_t>(fileinfo->readoffset) > fileinfo->length)
        return -1;
    auto* buffer = static_cast<char*>(fileinfo->readbuffer);
    ssize_t got = pread(fileinfo->fd, buffer, static_cast<size_t>(fileinfo->readlength), fileinfo->readoffset);
    if (got < 0) return -1;
    std::memset(buffer + got, 0, static_cast<size_t>(fileinfo->readlength - got));
    return fileinfo->readlength;
}

// Completes the reads in flight: carried out, or failed when the drive cannot read any more.
void dvd_completepending(bool failed)
{
    std::vector<DVDFileInfo*> done;
    done.swap(dvd_global.pending);
    for (DVDFileInfo* fileinfo : done) {
        int32_t result = failed ? -1 : dvd_transfer(fileinfo);
        fileinfo->pending = false;
        if (fileinfo->callback) fileinfo->callback(result, fileinfo);
    }
}

// One poll of a drive busy or in error: its time runs out at the last one.
void dvd_pollerror()
{
    if (dvd_global.errorpolls > 0 && --dvd_global.errorpolls > 0) return;
    if (dvd_global.status == DVD_STATE_FATAL_ERROR)
        dvd_completepending(true);
    else
        dvd_global.status = DVD_STATE_END;
}

} // namespace

void DVDInit() { dvd_global.initialised = true; }

bool DVDOpen(const char* path, DVDFileInfo* fileinfo)
{
    std::string hostpath;
    dvd_global.openrefused = false;
    if (!dvd_hostpath(path, false, hostpath, nullptr, &dvd_global.openrefused)) return false;
    int fd = hostpath_open(dvd_global.root, hostpath, O_RDONLY);
    if (fd < 0) {
        // A link planted since the path was checked is refused too (ELOOP).
        dvd_global.openrefused = errno == ELOOP;
        return false;
    }
    struct stat info;
    const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    dvd_global.openrefused = plain && info.st_size > INT32_MAX;
    if (dvd_global.openrefused) dvd_reportrefused(path, hostpath, "larger than the 2 GiB the disc addresses");
    if (!plain || dvd_global.openrefused) {
        close(fd);
        return false;
    }
    *fileinfo = DVDFileInfo{};
    fileinfo->fd = fd;
    fileinfo->length = static_cast<uint32_t>(info.st_size);
    return true;
}

bool DVDClose(DVDFileInfo* fileinfo)
{
    auto& pending = dvd_global.pending;
    pending.erase(std::remove(pending.begin(), pending.end(), fileinfo), pending.end());
    bool closed = close(fileinfo->fd) == 0;
    fileinfo->fd = -1;
    return closed;
}

bool DVDReadAsyncPrio(DVDFileInfo* fileinfo, void* buffer, int32_t length, int32_t offset, DVDCallback callback,
                      int32_t)
{
    if (fileinfo->pending) return false;
    fileinfo->pending = true;
    fileinfo->readbuffer = buffer;
    fileinfo->readlength = length;
    fileinfo->readoffset = offset;
    fileinfo->callback = callback;
    dvd_global.pending.push_back(fileinfo);
    return true;
}

bool DVDChangeDir(const char* path)
{
    std::string hostpath;
    std::vector<std::string> parts;
    if (!dvd_hostpath(path, true, hostpath, &parts)) return false;
    // Keep the names as the disc spells them.
    hostpath_split({}, hostpath.c_str() + dvd_global.root.size(), parts);
    dvd_global.current = parts;
    dvd_global.currentname = hostpath_join(parts);
    return true;
}

bool DVDOpenDir(const char* path, DVDDir* dir)
{
    std::string hostpath;
    if (!dvd_hostpath(path[0] ? path : ".", true, hostpath, nullptr)) return false;
    std::vector<hostpath_tentry> found;
    if (!hostpath_list(dvd_global.root, hostpath, found)) return false;
    std::vector<DVDDirEntry> entries;
    for (const hostpath_tentry& entry : found) {
        if (entry.name.size() >= sizeof(DVDDirEntry::name)) continue;
        DVDDirEntry item{};
        std::memcpy(item.name, entry.name.c_str(), entry.name.size() + 1);
        item.isDir = entry.folder;
        entries.push_back(item);
    }
    uint32_t listing = dvd_global.nextlisting++;
    dvd_global.listings[listing] = std::move(entries);
    *dir = DVDDir{listing, 0};
    return true;
}

bool DVDReadDir(DVDDir* dir, DVDDirEntry* entry)
{
    auto found = dvd_global.listings.find(dir->listing);
    if (found == dvd_global.listings.end() || dir->next >= found->second.size()) return false;
    *entry = found->second[dir->next++];
    return true;
}

bool DVDCloseDir(DVDDir* dir)
{
    bool open = dvd_global.listings.erase(dir->listing) > 0;
    *dir = DVDDir{};
    return open;
}

// An error status is reported to the poll that uses up its time; the drive works again from the next.
int32_t DVDGetDriveStatus()
{
    int32_t status = dvd_global.status;
    if (status == DVD_STATE_END)
        dvd_completepending(false);
    else
        dvd_pollerror();
    return status;
}

bool DVDHostIsInitialised() { return dvd_global.initialised; }

void DVDHostSetRoot(const char* folder)
{
    dvd_global.root = folder ? folder : "";
    dvd_global.current.clear();
    dvd_global.currentname = "/";
    dvd_global.lastrefused.clear();
    dvd_global.openrefused = false;
}

bool DVDHostWasOpenRefused() { return dvd_global.openrefused; }

void DVDHostSetDriveStatus(int32_t status, uint32_t polls)
{
    dvd_global.status = status;
    dvd_global.errorpolls = polls;
}
void DVDHostFailNextRead() { dvd_global.failnextread = true; }
const char* DVDHostGetCurrentDir() { return dvd_global.currentname.c_str(); }
