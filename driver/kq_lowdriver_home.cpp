// The writable host folder served through the facade's hooks.
#include "driver/kq_lowdriver_home.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/hostpath.h"

namespace {

struct thomefile {
    int fd;
    int mode; // the facade's open mode
    bool written;
    std::string part; // a save's new file (KQ_DRIVER_FILECREATE): its host path
    mode_t madewith;  // a save's new file: the permission bits a file made new gets
};

using thomeid = std::pair<dev_t, ino_t>;

struct thomeglobal {
    std::string folder;
    std::vector<std::string> current; // the current directory's parts below the folder
    std::vector<std::string> listing; // names of the listing in progress, in name order
    size_t next = 0;
    kq_tlowdriverhomefaults faults;
    std::vector<kq_tplugincallback*> hooks;
    // The new files of saves closed but not yet renamed or killed, by host path: still open, so that
    // they stay locked.
    std::map<std::string, thomefile*> parts;
    // The files whose bytes a save of this program keeps (KQ_DRIVER_FILEKEEP) while it holds them.
    std::set<thomeid> kept;
};

thomeglobal home_global;

const char* home_name(unsigned cell) { return static_cast<const char*>(kq_plugin_callbackgetvoidparameter(cell)); }
thomefile* home_file() { return static_cast<thomefile*>(kq_plugin_callbackgetvoidparameter(0)); }

void home_say(const char* what, const char* name) { kq_winbox_printconsol((std::string(what) + name).c_str()); }

// What a name below the current directory resolves to.
enum class thomename {
    found,        // the host path (with `maybenew`, maybe of a last part missing)
    missing,
    outside,      // the name would leave the folder
    notplain,     // a folder of it is no plain folder (a symbolic link...)
    lastnotplain, // its last part is no plain file or folder
};

thomename home_lookup(const char* name, bool maybenew, std::string& path)
{
    std::vector<std::string> parts;
    if (!name) return thomename::missing;
    if (!hostpath_split(home_global.current, name, parts)) return thomename::outside;
    bool refused = false;
    if (hostpath_resolve(home_global.folder, parts, maybenew, path, &refused)) return thomename::found;
    if (!refused) return thomename::missing;
    // The path ends with the part refused: the name's last when it has as many parts.
    const std::string refusedpart = path.substr(home_global.folder.size());
    const auto depth = static_cast<size_t>(std::count(refusedpart.begin(), refusedpart.end(), '/'));
    return depth == parts.size() ? thomename::lastnotplain : thomename::notplain;
}

// A console line for a name refused.
void home_sayrefused(thomename looked, const char* name)
{
    if (looked == thomename::outside) home_say("Name refused, outside the home folder: ", name);
    if (looked == thomename::notplain || looked == thomename::lastnotplain)
        home_say("Name refused, not a plain file or folder: ", name);
}

// The host path of a name below the current directory; refused with a console line when the name
// would leave the folder or holds a part that is no plain file or folder (a symbolic link).
bool home_resolve(const char* name, bool maybenew, std::string& path)
{
    const thomename looked = home_lookup(name, maybenew, path);
    home_sayrefused(looked, name);
    return looked == thomename::found;
}

bool home_iskind(const std::string& path, bool folder)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

thomeid home_id(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// Locks the open file for this program's save, waiting while another program's save holds it
// (from its read to its rename); 0, or the errno of the failure.
int home_lockkept(int fd, struct stat& info)
{
    if (fstat(fd, &info) != 0) return errno;
    // A second hold of this program's own would wait for itself for ever.
    if (home_global.kept.count(home_id(info))) return EDEADLK;
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

bool home_missing(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// A file whose bytes a save keeps, locked; when it is missing, its folder is locked instead, so
// that of two saves that would make it, the second keeps the first's bytes. The rename that ends
// another program's hold gives the name another file, which is then locked in turn. -1 with errno
// set.
int home_openkept(const std::string& path)
{
    for (;;) {
        int fd = hostpath_open(home_global.folder, path, O_RDONLY | O_NONBLOCK);
        const bool missing = fd < 0 && errno == ENOENT;
        if (missing) fd = hostpath_openfolder(home_global.folder, path);
        if (fd < 0) return -1;
        struct stat info;
        if (const int error = home_lockkept(fd, info); error != 0) {
            close(fd);
            errno = error;
            return -1;
        }
        if (missing ? home_missing(path) : hostpath_names(home_global.folder, path, fd)) {
            home_global.kept.insert(home_id(info));
            return fd;
        }
        close(fd);
    }
}

// A part a save left behind (a plain file no running save holds: its program ended before the
// rename) is deleted, through a handle on that very file; anything else is left alone.
void home_removepart(const std::string& path)
{
    const int fd = hostpath_open(home_global.folder, path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
        hostpath_removeopen(home_global.folder, path, fd);
    close(fd);
}

// A save's new file, made new (once a part an earlier save left under the name is removed) and
// locked until it is renamed or killed, so that no other save takes it for a leftover; readable by
// its owner alone until it takes its target's permission bits. `madewith` tells those of a file
// made new.
int home_makepart(const std::string& path, mode_t& madewith)
{
    home_removepart(path);
    const int fd = hostpath_open(home_global.folder, path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return -1;
    struct stat info;
    // Another save that took this new file for a leftover before it was locked has the name now.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !hostpath_names(home_global.folder, path, fd) || fstat(fd, &info) != 0 ||
        fchmod(fd, info.st_mode & S_IRWXU) != 0) {
        close(fd);
        errno = EEXIST;
        return -1;
    }
    madewith = info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    return fd;
}

// The descriptor of the path opened in the facade's mode; -1 with errno set.
int home_openpath(const std::string& path, int mode, mode_t& madewith)
{
    const std::string& folder = home_global.folder;
    switch (mode) {
    case 1: return hostpath_open(folder, path, O_RDONLY | O_NONBLOCK);
    case KQ_DRIVER_FILEKEEP: return home_openkept(path);
    case KQ_DRIVER_FILECREATE: return home_makepart(path, madewith);
    // Every write lands at the end, whatever another program appended meanwhile.
    case KQ_DRIVER_FILEAPPEND: return hostpath_open(folder, path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    default: return hostpath_open(folder, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
}

// The facade's answer to an open failed with that errno: the name taken, the file missing, or the
// file refused although something is there (one the user may not read...).
int home_failedanswer(int error)
{
    if (error == EEXIST) return KQ_DRIVER_FILETAKEN;
    return error == ENOENT || error == ENOTDIR ? 0 : KQ_DRIVER_FILEREFUSED;
}

// Closes the file and forgets it; false when the close failed.
bool home_release(thomefile* file)
{
    struct stat info;
    if (file->mode == KQ_DRIVER_FILEKEEP && fstat(file->fd, &info) == 0) home_global.kept.erase(home_id(info));
    const bool closed = close(file->fd) == 0;
    delete file;
    return closed;
}

void* home_open(kq_tgelcontainer*, kq_tplugin*)
{
    const int mode = kq_plugin_callbackgetintparameter(1);
    const bool reading = mode == 1;
    const char* name = home_name(0);
    std::string path;
    const thomename looked = home_lookup(name, !reading, path);
    // A save's new file cannot be made where something is: the name is merely taken.
    const bool taken = mode == KQ_DRIVER_FILECREATE && looked == thomename::lastnotplain;
    if (!taken) home_sayrefused(looked, name);
    if (looked != thomename::found || (reading && !home_iskind(path, false))) {
        // A folder of the name is no file, as on the disc; a name refused is no missing file.
        const bool missing = looked == thomename::missing || looked == thomename::found;
        kq_plugin_callbacksetintparameter(2, taken ? KQ_DRIVER_FILETAKEN : missing ? 0 : KQ_DRIVER_FILEREFUSED);
        return nullptr;
    }
    mode_t madewith = 0;
    const int fd = home_openpath(path, mode, madewith);
    if (fd < 0) {
        kq_plugin_callbacksetintparameter(2, home_failedanswer(errno));
        return nullptr;
    }
    auto* file = new thomefile{fd, mode, false, mode == KQ_DRIVER_FILECREATE ? path : std::string(), madewith};
    struct stat info;
    const bool known = fstat(fd, &info) == 0;
    // A file a save keeps that is missing has its folder held in its stead, and reads as empty.
    const bool absent = known && mode == KQ_DRIVER_FILEKEEP && S_ISDIR(info.st_mode);
    const bool plain = known && S_ISREG(info.st_mode);
    // The engine's sizes and positions are 32-bit signed: a longer file could be neither read whole
    // nor written after.
    const bool addressed = plain && info.st_size <= INT32_MAX;
    if (plain && !addressed) home_say("File refused, larger than 2 GiB: ", name);
    if (!addressed && !absent) {
        home_release(file);
        kq_plugin_callbacksetintparameter(2, KQ_DRIVER_FILEREFUSED);
        return nullptr;
    }
    kq_plugin_callbacksetintparameter(2, absent ? 0 : static_cast<int>(info.st_size));
    return file;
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

// A written file is flushed to the disc before it is reported closed, but for one appended to (a
// log), whose every line needs no flush of its own. A save's new file stays open, and locked,
// until it is renamed or killed.
int home_close(kq_tgelcontainer*, kq_tplugin*)
{
    thomefile* file = home_file();
    if (!file) return -1;
    bool flushed = !file->written || file->mode == KQ_DRIVER_FILEAPPEND || fsync(file->fd) == 0;
    if (file->mode == KQ_DRIVER_FILECREATE) {
        thomefile*& held = home_global.parts[file->part];
        if (held) home_release(held);
        held = file;
    } else {
        flushed = home_release(file) && flushed;
    }
    return flushed && !home_global.faults.failclose ? 0 : -1;
}

// The save's new file held under the path, taken out of the table; null when none is.
thomefile* home_takepart(const std::string& path)
{
    auto found = home_global.parts.find(path);
    if (found == home_global.parts.end()) return nullptr;
    thomefile* part = found->second;
    home_global.parts.erase(found);
    return part;
}

// A save's new file is deleted through its handle, so that nothing else given its name meanwhile is.
int home_kill(kq_tgelcontainer*, kq_tplugin*)
{
    std::string path;
    if (!home_resolve(home_name(0), false, path)) return -1;
    thomefile* part = home_takepart(path);
    const int removed = part ? hostpath_removeopen(home_global.folder, path, part->fd)
                             : hostpath_remove(home_global.folder, path, false);
    if (part) home_release(part);
    return removed == 0 ? 0 : -1;
}

// Only a save's new file is moved, over its target, which keeps what it was: its permission bits,
// and its refusal of a user who may not write it. A target with other names (hard links) is refused
// as well: a replacement would part it from them, a write in place could leave it cut. A refused
// new file stays held for the kill that follows.
int home_rename(kq_tgelcontainer*, kq_tplugin*)
{
    std::string from;
    std::string to;
    const char* target = home_name(1);
    if (home_global.faults.refuserename || !home_resolve(home_name(0), false, from) || !home_resolve(target, true, to))
        return -1;
    auto part = home_global.parts.find(from);
    if (part == home_global.parts.end()) return -1;
    const int moved = hostpath_replace(home_global.folder, part->second->fd, from, to, part->second->madewith);
    if (moved < 0) {
        const int error = errno;
        if (error == EMLINK) home_say("File refused, other names are linked to it: ", target);
        if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY)
            home_say("File refused, not writable: ", target);
        return -1;
    }
    home_release(home_takepart(from));
    // The file is replaced: only its surviving a power cut is in doubt.
    if (moved > 0) home_say("File replaced, but its folder could not be flushed: ", target);
    return 0;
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
    for (const auto& [path, part] : home_global.parts) home_release(part);
    home_global = thomeglobal{};
}

const char* kq_lowdriver_homegetfolder() { return home_global.folder.c_str(); }
kq_tlowdriverhomefaults* kq_lowdriver_homegetfaults() { return &home_global.faults; }
