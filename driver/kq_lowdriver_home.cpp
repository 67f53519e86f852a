// The writable host folder served through the facade's hooks.
#include "driver/kq_lowdriver_home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/hostpath.h"

namespace {

struct thomefile {
    int fd;
    bool written;
};

struct thomeglobal {
    std::string folder;
    std::vector<std::string> current; // the current directory's parts below the folder
    std::vector<std::string> listing; // names of the listing in progress, in name order
    size_t next = 0;
    kq_tlowdriverhomefaults faults;
    std::vector<kq_tplugincallback*> hooks;
};

thomeglobal home_global;

const char* home_name(unsigned cell) { return static_cast<const char*>(kq_plugin_callbackgetvoidparameter(cell)); }
thomefile* home_file() { return static_cast<thomefile*>(kq_plugin_callbackgetvoidparameter(0)); }

// The host path of a name below the current directory; refused with a console line when the name
// would leave the folder or holds a part that is no plain file or folder (a symbolic link).
bool home_resolve(const char* name, bool maybenew, std::string& path)
{
    std::vector<std::string> parts;
    if (!name) return false;
    if (!hostpath_split(home_global.current, name, parts)) {
        kq_winbox_printconsol((std::string("Name refused, outside the home folder: ") + name).c_str());
        return false;
    }
    bool refused = false;
    if (hostpath_resolve(home_global.folder, parts, maybenew, path, &refused)) return true;
    if (refused) kq_winbox_printconsol((std::string("Name refused, not a plain file or folder: ") + name).c_str());
    return false;
}

bool home_iskind(const std::string& path, bool folder)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

// The open flags of each mode of the facade.
int home_openflags(int mode)
{
    if (mode == 1) return O_RDONLY;
    return O_WRONLY | O_CREAT | (mode == KQ_DRIVER_FILECREATE ? O_EXCL : O_TRUNC);
}

void* home_open(kq_tgelcontainer*, kq_tplugin*)
{
    const int mode = kq_plugin_callbackgetintparameter(1);
    const bool reading = mode == 1;
    std::string path;
    kq_plugin_callbacksetintparameter(2, 0);
    if (!home_resolve(home_name(0), !reading, path) || (reading && !home_iskind(path, false))) return nullptr;
    const int fd = hostpath_open(home_global.folder, path, home_openflags(mode), 0644);
    if (fd < 0 && errno == EEXIST) kq_plugin_callbacksetintparameter(2, -1);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    kq_plugin_callbacksetintparameter(2, static_cast<int>(std::min<off_t>(info.st_size, INT32_MAX)));
    return new thomefile{fd, false};
}

int home_read(kq_tgelcontainer*, kq_tplugin*)
{
    const int count = kq_plugin_callbackgetintparameter(2);
    if (!home_file() || count <= 0) return 0;
    const ssize_t got = read(home_file()->fd, kq_plugin_callbackgetvoidparameter(1), static_cast<size_t>(count));
    return static_cast<int>(std::max<ssize_t>(got, 0));
}

int home_readyasync(kq_tgelcontainer*, kq_tplugin*) { return 1; }
int home_stopasync(kq_tgelcontainer*, kq_tplugin*) { return 0; }

int home_write(kq_tgelcontainer*, kq_tplugin*)
{
    int64_t count = kq_plugin_callbackgetintparameter(2);
    thomefile* file = home_file();
    if (!file || count <= 0) return 0;
    int64_t& budget = home_global.faults.budget;
    if (budget >= 0) {
        count = std::min(count, budget);
        budget -= count;
    }
    file->written = true;
    const ssize_t put = write(file->fd, kq_plugin_callbackgetvoidparameter(1), static_cast<size_t>(count));
    return static_cast<int>(std::max<ssize_t>(put, 0));
}

int home_seek(kq_tgelcontainer*, kq_tplugin*)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const int origin = std::clamp(kq_plugin_callbackgetintparameter(2), 0, 2);
    if (!home_file()) return -1;
    return lseek(home_file()->fd, kq_plugin_callbackgetintparameter(1), whence[origin]) < 0 ? -1 : 0;
}

int home_tell(kq_tgelcontainer*, kq_tplugin*)
{
    if (!home_file()) return -1;
    return static_cast<int>(std::min<off_t>(lseek(home_file()->fd, 0, SEEK_CUR), INT32_MAX));
}

// A written file is flushed to the disc before it is reported closed.
int home_close(kq_tgelcontainer*, kq_tplugin*)
{
    thomefile* file = home_file();
    if (!file) return -1;
    bool flushed = !file->written || fsync(file->fd) == 0;
    flushed = close(file->fd) == 0 && flushed;
    delete file;
    return flushed && !home_global.faults.failclose ? 0 : -1;
}

int home_kill(kq_tgelcontainer*, kq_tplugin*)
{
    std::string path;
    if (!home_resolve(home_name(0), false, path)) return -1;
    return hostpath_remove(home_global.folder, path, false) == 0 ? 0 : -1;
}

int home_rename(kq_tgelcontainer*, kq_tplugin*)
{
    std::string from;
    std::string to;
    if (home_global.faults.refuserename || !home_resolve(home_name(0), false, from) ||
        !home_resolve(home_name(1), true, to))
        return -1;
    return hostpath_rename(home_global.folder, from, to) == 0 ? 0 : -1;
}

// The current directory's entries of one kind, in name order so that listings repeat exactly.
void home_list(bool folders)
{
    home_global.listing.clear();
    home_global.next = 0;
    std::string here;
    std::vector<hostpath_tentry> entries;
    if (!hostpath_resolve(home_global.folder, home_global.current, false, here) ||
        !hostpath_list(home_global.folder, here, entries))
        return;
    for (const hostpath_tentry& entry : entries)
        if (entry.folder == folders && entry.name.size() < KQ_LOWDRIVER_NAMESIZE) home_global.listing.push_back(entry.name);
}

// The next name of the listing into the caller's buffer, empty at the end.
int home_nextname()
{
    char* name = static_cast<char*>(kq_plugin_callbackgetvoidparameter(0));
    if (!name) return 0;
    name[0] = 0;
    if (home_global.next < home_global.listing.size()) {
        const std::string& entry = home_global.listing[home_global.next++];
        std::memcpy(name, entry.c_str(), entry.size() + 1);
    }
    return 0;
}

int home_firstfile(kq_tgelcontainer*, kq_tplugin*)
{
    home_list(false);
    return home_nextname();
}

int home_firstdirectory(kq_tgelcontainer*, kq_tplugin*)
{
    home_list(true);
    return home_nextname();
}

int home_next(kq_tgelcontainer*, kq_tplugin*) { return home_nextname(); }

int home_closelisting(kq_tgelcontainer*, kq_tplugin*)
{
    home_global.listing.clear();
    home_global.next = 0;
    return 0;
}

int home_getcurrent(kq_tgelcontainer*, kq_tplugin*)
{
    char* name = static_cast<char*>(kq_plugin_callbackgetvoidparameter(0));
    if (!name) return 0;
    const std::string joined = hostpath_join(home_global.current);
    std::snprintf(name, KQ_LOWDRIVER_NAMESIZE, "%s", joined.c_str());
    return 0;
}

int home_setcurrent(kq_tgelcontainer*, kq_tplugin*)
{
    std::string path;
    if (!home_resolve(home_name(0), false, path) || !home_iskind(path, true)) return -1;
    // Kept as the folder spells them, so that the current directory reads back as it is on disc.
    std::filesystem::path relative = std::filesystem::path(path).lexically_relative(home_global.folder);
    home_global.current.clear();
    for (const auto& part : relative)
        if (part != ".") home_global.current.push_back(part.string());
    return 0;
}

int home_setroot(kq_tgelcontainer*, kq_tplugin*)
{
    home_global.current.clear();
    return 0;
}

int home_setparent(kq_tgelcontainer*, kq_tplugin*)
{
    if (!home_global.current.empty()) home_global.current.pop_back();
    return 0;
}

int home_createdirectory(kq_tgelcontainer*, kq_tplugin*)
{
    std::string path;
    if (!home_resolve(home_name(0), true, path)) return -1;
    return hostpath_makefolder(home_global.folder, path) == 0 ? 0 : -1;
}

int home_deletedirectory(kq_tgelcontainer*, kq_tplugin*)
{
    std::string path;
    if (!home_resolve(home_name(0), false, path)) return -1;
    return hostpath_remove(home_global.folder, path, true) == 0 ? 0 : -1;
}

// The folder beside the running program: the build tree holds the programs.
std::string home_defaultfolder()
{
    if (const char* home = std::getenv("KQ_HOME"); home && *home) return home;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("home") : (program.parent_path() / "home").string();
}

} // namespace

int kq_lowdriver_homeinstall(const char* folder)
{
    kq_lowdriver_homeuninstall();
    std::error_code error;
    const std::string chosen = folder ? folder : home_defaultfolder();
    std::filesystem::create_directories(chosen, error);
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(chosen, error);
    if (error || !home_iskind(absolute.string(), true)) return -1;
    home_global.folder = absolute.string();
    home_global.current.clear();
    home_global.faults = kq_tlowdriverhomefaults{};
    using hook = std::pair<const char*, kq_tpluginfunction>;
    auto as = [](auto function) { return reinterpret_cast<kq_tpluginfunction>(function); };
    const hook hooks[] = {
        {"kq_driver_fileopencb", as(home_open)},
        {"kq_driver_filereadcb", as(home_read)},
        {"kq_driver_filereadasynccb", as(home_read)},
        {"kq_driver_fileisasyncreadycb", as(home_readyasync)},
        {"kq_driver_fileasyncstopcb", as(home_stopasync)},
        {"kq_driver_filewritecb", as(home_write)},
        {"kq_driver_fileseekcb", as(home_seek)},
        {"kq_driver_filetellcb", as(home_tell)},
        {"kq_driver_fileclosecb", as(home_close)},
        {"kq_driver_filekillcb", as(home_kill)},
        {"kq_driver_filerenamecb", as(home_rename)},
        {"kq_driver_getfirstfilecb", as(home_firstfile)},
        {"kq_driver_getnextfilecb", as(home_next)},
        {"kq_driver_closegetfilecb", as(home_closelisting)},
        {"kq_driver_getfirstdirectorycb", as(home_firstdirectory)},
        {"kq_driver_getnextdirectorycb", as(home_next)},
        {"kq_driver_closegetdirectorycb", as(home_closelisting)},
        {"kq_driver_getcurrentdirectorycb", as(home_getcurrent)},
        {"kq_driver_setcurrentdirectorycb", as(home_setcurrent)},
        {"kq_driver_setrootdirectorycb", as(home_setroot)},
        {"kq_driver_setparentdirectorycb", as(home_setparent)},
        {"kq_driver_createdirectorycb", as(home_createdirectory)},
        {"kq_driver_deletedirectorycb", as(home_deletedirectory)},
    };
    for (const auto& [name, function] : hooks) home_global.hooks.push_back(kq_plugin_callbackinsert(name, function));
    return 0;
}

void kq_lowdriver_homeuninstall()
{
    for (kq_tplugincallback* hook : home_global.hooks) kq_plugin_callbackdelete(hook);
    home_global = thomeglobal{};
}

const char* kq_lowdriver_homegetfolder() { return home_global.folder.c_str(); }
kq_tlowdriverhomefaults* kq_lowdriver_homegetfaults() { return &home_global.faults; }
