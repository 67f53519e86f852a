#include "platform/hostpath.h"

#include <dirent.h>
#include <sys/stat.h>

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
                      std::string& hostpath)
{
    if (root.empty()) return false;
    hostpath = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string found;
        if (hostpath_findentry(hostpath, parts[i], found)) {
            hostpath += "/" + found;
            if (!hostpath_isplain(hostpath)) return false;
        } else if (lastmaybenew && i + 1 == parts.size()) {
            hostpath += "/" + parts[i];
        } else {
            return false;
        }
    }
    return true;
}
