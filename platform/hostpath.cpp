#include "platform/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

bool hostpath_equalcase(const char* a, const char* b)
{
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (; *a && lower(*a) == lower(*b); ++a, ++b) {}
    return lower(*a) == lower(*b);
}

// The entry of `folder` named `name` ignoring case: the exact name first, else the first match in
// name order, so that the choice never depends on the host's listing order.
bool hostpath_findentry(const std::string& folder, const std::string& name, std::string& found)
{
    struct stat info;
    if (lstat((folder + "/" + name).c_str(), &info) == 0) {
        found = name;
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        if (hostpath_equalcase(entry->d_name, name.c_str()) && (!any || std::strcmp(entry->d_name, found.c_str()) < 0)) {
            found = entry->d_name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

bool hostpath_isplain(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

// Closes a descriptor without losing the errno of the failure being reported.
void hostpath_close(int fd)
{
    const int error = errno;
    close(fd);
    errno = error;
}

// The folder holding the last part of `hostpath`, walked down from the root without following a
// link, and that part's name; -1 with errno set.
int hostpath_openparent(const std::string& root, const std::string& hostpath, std::string& name)
{
    if (root.empty() || hostpath.compare(0, root.size(), root) != 0 ||
        (hostpath.size() > root.size() && hostpath[root.size()] != '/')) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> parts;
    if (!hostpath_split({}, hostpath.c_str() + root.size(), parts) || parts.empty()) {
        errno = EINVAL;
        return -1;
    }
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int inner = openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        hostpath_close(folder);
        folder = inner;
    }
    name = parts.back();
    return folder;
}

// Runs `act` on the folder holding the path's last part and that part's name: its result, or -1
// when the folder cannot be reached.
int hostpath_at(const std::string& root, const std::string& hostpath,
                const std::function<int(int folder, const char* name)>& act)
{
    std::string name;
    const int folder = hostpath_openparent(root, hostpath, name);
    if (folder < 0) return -1;
    const int result = act(folder, name.c_str());
    hostpath_close(folder);
    return result;
}

bool hostpath_failnextflush = false;

// The folder flushed to its storage, as a move needs to outlast a power cut.
bool hostpath_flushfolder(int folder)
{
    if (hostpath_failnextflush) {
        hostpath_failnextflush = false;
        errno = EIO;
        return false;
    }
    return fsync(folder) == 0;
}

// Moves the entry and flushes both folders: 0, 1 when moved but not flushed, -1 when not moved.
int hostpath_move(int fromfolder, const char* fromname, int tofolder, const char* toname)
{
    if (renameat(fromfolder, fromname, tofolder, toname) != 0) return -1;
    return hostpath_flushfolder(tofolder) && hostpath_flushfolder(fromfolder) ? 0 : 1;
}

// Whether the folder's entry of that name is the file open as `file`; ESTALE when it is another.
bool hostpath_namesat(int folder, const char* name, int file)
{
    struct stat named;
    struct stat opened;
    if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || fstat(file, &opened) != 0) return false;
    if (named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) return true;
    errno = ESTALE;
    return false;
}

// The mode bits a replaced file keeps: its permission bits, set-group-ID and sticky bits. The
// set-user-ID bit is not kept, as the system drops it from a file that an ordinary user writes: the
// program it was given to is no longer there.
constexpr mode_t HOSTPATH_KEPTBITS = S_ISGID | S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;

// Gives the open file what the folder's entry of that name keeps through its replacement: its kept
// mode bits, and its group where the user belongs to it (else the file stays in the user's); or
// `mode` when there is no entry. False with errno set when the entry may not be replaced: the
// open's error (EACCES...) for a file the user may not write, EMLINK for one with other names,
// EFBIG for one larger than `largest`.
bool hostpath_takeover(int file, int folder, const char* name, mode_t mode, off_t largest)
{
    const int target = openat(folder, name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (target < 0) return errno == ENOENT && fchmod(file, mode) == 0;
    struct stat info;
    const bool known = fstat(target, &info) == 0;
    hostpath_close(target);
    if (!known) return false;
    if (!S_ISREG(info.st_mode) || info.st_nlink > 1 || info.st_size > largest) {
        errno = !S_ISREG(info.st_mode) ? EPERM : info.st_nlink > 1 ? EMLINK : EFBIG;
        return false;
    }
    // Before the mode: a change of group drops the set-group-ID bit.
    if (fchown(file, static_cast<uid_t>(-1), info.st_gid) != 0 && errno != EPERM) return false;
    return fchmod(file, info.st_mode & HOSTPATH_KEPTBITS) == 0;
}

} // namespace

bool hostpath_split(const std::vector<std::string>& current, const char* path, std::vector<std::string>& parts)
{
    parts.clear();
    if (path[0] != '/') parts = current;
    const char* at = path;
    while (*at) {
        const char* end = std::strchr(at, '/');
        size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
        std::string part(at, length);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at += length;
        if (*at == '/') ++at;
    }
    return true;
}

std::string hostpath_join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts) joined += "/" + part;
    return joined.empty() ? "/" : joined;
}

bool hostpath_resolve(const std::string& root, const std::vector<std::string>& parts, bool lastmaybenew,
                      std::string& hostpath, bool* refused)
{
    if (refused) *refused = false;
    if (root.empty()) return false;
    hostpath = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string found;
        if (hostpath_findentry(hostpath, parts[i], found)) {
            hostpath += "/" + found;
            if (!hostpath_isplain(hostpath)) {
                if (refused) *refused = true;
                return false;
            }
        } else if (lastmaybenew && i + 1 == parts.size()) {
            hostpath += "/" + parts[i];
        } else {
            return false;
        }
    }
    return true;
}

int hostpath_open(const std::string& root, const std::string& hostpath, int flags, mode_t mode)
{
    return hostpath_at(root, hostpath, [flags, mode](int folder, const char* name) {
        return openat(folder, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    });
}

int hostpath_remove(const std::string& root, const std::string& hostpath, bool folder)
{
    return hostpath_at(root, hostpath, [folder](int at, const char* name) {
        struct stat info;
        if (fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
            errno = folder ? ENOTDIR : S_ISDIR(info.st_mode) ? EISDIR : EPERM;
            return -1;
        }
        return unlinkat(at, name, folder ? AT_REMOVEDIR : 0);
    });
}

int hostpath_makefolder(const std::string& root, const std::string& hostpath)
{
    return hostpath_at(root, hostpath, [](int folder, const char* name) { return mkdirat(folder, name, 0755); });
}

int hostpath_openfolder(const std::string& root, const std::string& hostpath)
{
    std::string name;
    return hostpath_openparent(root, hostpath, name);
}

bool hostpath_names(const std::string& root, const std::string& hostpath, int file)
{
    return hostpath_at(root, hostpath, [file](int folder, const char* name) {
        return hostpath_namesat(folder, name, file) ? 0 : -1;
    }) == 0;
}

int hostpath_removeopen(const std::string& root, const std::string& hostpath, int file)
{
    return hostpath_at(root, hostpath, [file](int folder, const char* name) {
        return hostpath_namesat(folder, name, file) ? unlinkat(folder, name, 0) : -1;
    });
}

int hostpath_rename(const std::string& root, const std::string& from, const std::string& to)
{
    return hostpath_at(root, from, [&](int fromfolder, const char* fromname) {
        return hostpath_at(root, to, [&](int tofolder, const char* toname) {
            return hostpath_move(fromfolder, fromname, tofolder, toname);
        });
    });
}

int hostpath_replace(const std::string& root, int file, const std::string& from, const std::string& to, mode_t mode,
                     off_t largest)
{
    return hostpath_at(root, from, [&](int fromfolder, const char* fromname) {
        return hostpath_at(root, to, [&](int tofolder, const char* toname) {
            if (!hostpath_namesat(fromfolder, fromname, file) || !hostpath_takeover(file, tofolder, toname, mode, largest))
                return -1;
            return hostpath_move(fromfolder, fromname, tofolder, toname);
        });
    });
}

void hostpath_hostfailnextflush() { hostpath_failnextflush = true; }

bool hostpath_list(const std::string& root, const std::string& hostpath, std::vector<hostpath_tentry>& entries)
{
    entries.clear();
    const int fd = hostpath == root ? open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                    : hostpath_open(root, hostpath, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        hostpath_close(fd);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat info;
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..") ||
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) entries.push_back({entry->d_name, S_ISDIR(info.st_mode)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const hostpath_tentry& a, const hostpath_tentry& b) { return a.name < b.name; });
    return true;
}
