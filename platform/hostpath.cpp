#include "platform/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    // The root is the user's choice, a link included; below it nothing is followed.
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int inner = openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(folder);
        errno = error;
        folder = inner;
    }
    if (folder < 0) return -1;
    const int fd = openat(folder, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    const int error = errno;
    close(folder);
    errno = error;
    return fd;
}

bool hostpath_syncfolder(const std::string& hostpath)
{
    const size_t slash = hostpath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostpath.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}
