// The writable host folder served through the facade's hooks.
#include "driver/kq_lowdriver_home.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
    std::string name; // the name its console lines give: a save's new file's is its target's
    bool failed;      // a write failed, which the console said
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
    // The files this program appends to (KQ_DRIVER_FILEAPPEND) while it holds them, once an open.
    std::multiset<thomeid> appended;
};

thomeglobal home_global;

const char* home_name(unsigned cell) { return static_cast<const char*>(kq_plugin_callbackgetvoidparameter(cell)); }
thomefile* home_file() { return static_cast<thomefile*>(kq_plugin_callbackgetvoidparameter(0)); }

void home_say(const char* what, const char* name) { kq_winbox_printconsol((std::string(what) + name).c_str()); }

// What a failed operation did to the file: read the bytes a save keeps, write it, or make it new
// (a save's new file, or a file written that was missing) in its folder.
enum class thomeact { keeping, writing, making };

struct thomereason {
    int error;
    const char* line;
};

constexpr thomereason home_reasons[] = {
    {EISDIR, "File refused, a folder has its name: "},
    {EMLINK, "File refused, other names are linked to it: "},
    {EFBIG, "File refused, larger than 2 GiB: "},
    {EDEADLK, "File refused, this program holds it: "},
};

// A write or flush the disc did not take: a full disc by name, anything else in the system's words.
void home_saynotwritten(int error, const char* name)
{
    if (error == ENOSPC || error == EDQUOT) home_say("File not saved, the disc is full: ", name);
    else home_say((std::string("File not saved, ") + std::strerror(error) + ": ").c_str(), name);
}

// The console line of a file refused or not saved, by the errno of the failure.
void home_sayfailed(int error, thomeact act, const char* name)
{
    if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY) {
        home_say(act == thomeact::keeping  ? "File refused, not readable: "
                 : act == thomeact::making ? "File refused, its folder is not writable: "
                                           : "File refused, not writable: ",
                 name);
        return;
    }
    for (const thomereason& reason : home_reasons)
        if (reason.error == error) {
            home_say(reason.line, name);
            return;
        }
    home_saynotwritten(error, name);
}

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

// A save's new file is made under its name as written: its folders are matched ignoring case, but
// never its last part, so that a file whose name differs from it only in case (a user's NOTES.PART
// beside a save of "notes") is no part of the save.
thomename home_lookupexact(const char* name, std::string& path)
{
    std::vector<std::string> parts;
    if (!name) return thomename::missing;
    if (!hostpath_split(home_global.current, name, parts)) return thomename::outside;
    if (parts.empty()) return thomename::missing;
    const std::string last = parts.back();
    parts.pop_back();
    bool refused = false;
    if (!hostpath_resolve(home_global.folder, parts, false, path, &refused))
        return refused ? thomename::notplain : thomename::missing;
    path += "/" + last;
    return thomename::found;
}

bool home_iskind(const std::string& path, bool folder)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

thomeid home_id(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// Locks the open file for this program (`operation`: LOCK_EX for a save that keeps its bytes, from
// their read to its rename, LOCK_SH for an append), waiting while another program holds it the
// other way; 0, or the errno of the failure.
int home_lock(int fd, struct stat& info, int operation)
{
    if (fstat(fd, &info) != 0) return errno;
    // A hold beside one of this program's own that excludes it would wait for itself for ever.
    const thomeid id = home_id(info);
    if (home_global.kept.count(id) || (operation == LOCK_EX && home_global.appended.count(id))) return EDEADLK;
    while (flock(fd, operation) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

bool home_missing(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Closes a descriptor and fails with that errno: -1.
int home_fail(int fd, int error)
{
    close(fd);
    errno = error;
    return -1;
}

// A file whose bytes a save keeps, locked exclusively, or a file appended to, locked shared (both
// until closed), so that no append lands in a file that a save has read and is about to replace.
// When the file is missing its folder is locked the same way instead: of two saves that would make
// it, the second keeps the first's bytes, and an append makes it only once no such save is under
// way, then locks it as it would have found it. The rename that ends another program's hold gives
// the name another file, which is then locked in turn. A save is handed the folder's descriptor
// for a missing file. -1 with errno set.
int home_openheld(const std::string& path, bool appending)
{
    const int flags = appending ? O_WRONLY | O_APPEND | O_NONBLOCK : O_RDONLY | O_NONBLOCK;
    for (;;) {
        int fd = hostpath_open(home_global.folder, path, flags);
        const bool missing = fd < 0 && errno == ENOENT;
        if (missing) fd = hostpath_openfolder(home_global.folder, path);
        if (fd < 0) return -1;
        struct stat info;
        if (const int error = home_lock(fd, info, appending ? LOCK_SH : LOCK_EX); error != 0) return home_fail(fd, error);
        if (missing && appending && home_missing(path)) {
            const int made = hostpath_open(home_global.folder, path, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (made < 0 && errno != EEXIST) return home_fail(fd, errno);
            if (made >= 0) close(made);
        } else if (missing ? home_missing(path) : hostpath_names(home_global.folder, path, fd)) {
            if (!missing && !S_ISREG(info.st_mode)) return home_fail(fd, S_ISDIR(info.st_mode) ? EISDIR : EPERM);
            if (appending) home_global.appended.insert(home_id(info));
            else home_global.kept.insert(home_id(info));
            return fd;
        }
        close(fd);
    }
}

// The mark of a save's new file, an extended attribute that it carries from its making, once locked,
// to its rename: a file that bears it and that no running save holds was left by a save whose
// program ended before the rename. A file system that keeps no such attribute leaves the parts
// unmarked, and a leftover there is passed over like any other file.
constexpr char home_partmark[] = "user.kestrune.savepart";

bool home_markpart(int fd) { return fsetxattr(fd, home_partmark, "", 0, 0) == 0; }

// A part a save left behind (a plain file bearing the mark that no running save holds) is deleted,
// through a handle on that very file; anything else, a user's file of that name first, is left
// alone.
void home_removepart(const std::string& path)
{
    const int fd = hostpath_open(home_global.folder, path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fgetxattr(fd, home_partmark, nullptr, 0) >= 0 &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
        hostpath_removeopen(home_global.folder, path, fd);
    close(fd);
}

// Whether the folder's entry is one of the part names that begin with `first` (the target's name
// followed by the part suffix): `first` itself, or it followed by a number of the part names.
bool home_ispartname(const std::string& entry, const std::string& first)
{
    if (entry.compare(0, first.size(), first) != 0) return false;
    const std::string number = entry.substr(first.size());
    if (number.empty()) return true;
    if (number.size() > 2 || number[0] < '1' || number[0] > '9' ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoi(number) < KQ_DRIVER_PARTCOUNT;
}

// The parts that saves of the target left behind under any of its part names are removed when a
// save makes its first, so that the leftovers of programs ended one after another never pile up.
void home_removeleftovers(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    const std::string first = path.substr(slash + 1);
    std::vector<hostpath_tentry> entries;
    if (!hostpath_list(home_global.folder, folder, entries)) return;
    for (const hostpath_tentry& entry : entries)
        if (!entry.folder && home_ispartname(entry.name, first)) home_removepart(folder + "/" + entry.name);
}

bool home_endswith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// A save's new file, made new (once the parts earlier saves left behind are removed) and locked
// until it is renamed or killed, so that no other save takes it for a leftover, then marked as a
// part; readable by its owner alone until it takes its target's permission bits. `madewith` tells
// those of a file made new.
int home_makepart(const std::string& path, mode_t& madewith)
{
    if (home_endswith(path, KQ_DRIVER_PARTSUFFIX)) home_removeleftovers(path);
    else home_removepart(path);
    const int fd = hostpath_open(home_global.folder, path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return -1;
    struct stat info;
    // The name must still give this very file once it is locked, else something took its place.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !hostpath_names(home_global.folder, path, fd) || fstat(fd, &info) != 0 ||
        fchmod(fd, info.st_mode & S_IRWXU) != 0)
        return home_fail(fd, EEXIST);
    home_markpart(fd);
    madewith = info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    return fd;
}

// The descriptor of the path opened in the facade's mode; -1 with errno set.
int home_openpath(const std::string& path, int mode, mode_t& madewith)
{
    const std::string& folder = home_global.folder;
    switch (mode) {
    case 1: return hostpath_open(folder, path, O_RDONLY | O_NONBLOCK);
    case KQ_DRIVER_FILEKEEP: return home_openheld(path, false);
    case KQ_DRIVER_FILECREATE: return home_makepart(path, madewith);
    // Every write lands at the end, whatever another program appended meanwhile.
    case KQ_DRIVER_FILEAPPEND: return home_openheld(path, true);
    // Emptied only once it is known to be no file refused (home_admit).
    default: return hostpath_open(folder, path, O_WRONLY | O_CREAT, 0644);
    }
}

// The name a file's console lines give: a save's new file is told by its target's.
std::string home_saidname(const char* name, int mode)
{
    const std::string said = name;
    const size_t suffix = said.rfind(KQ_DRIVER_PARTSUFFIX);
    return mode == KQ_DRIVER_FILECREATE && suffix != std::string::npos ? said.substr(0, suffix) : said;
}

// Whether the open writes the file, so that a missing folder is a failure to tell.
bool home_writes(int mode) { return mode == 0 || mode == KQ_DRIVER_FILECREATE || mode == KQ_DRIVER_FILEAPPEND; }

// The facade's answer to an open failed with that errno: the name taken, the file missing, or the
// file refused although something is there (one the user may not read...).
int home_failedanswer(int error)
{
    if (error == EEXIST) return KQ_DRIVER_FILETAKEN;
    return error == ENOENT || error == ENOTDIR ? 0 : KQ_DRIVER_FILEREFUSED;
}

// The answer to an open of the path failed with that errno. Every refusal of a write, or of the
// bytes a save keeps, is said on the console, and so is a write into a folder that is missing.
int home_openfailed(int error, int mode, const std::string& path, const std::string& said)
{
    const int answer = home_failedanswer(error);
    if (answer == 0 && home_writes(mode)) home_say("File not saved, its folder is missing: ", said.c_str());
    if (answer != KQ_DRIVER_FILEREFUSED || mode == 1) return answer;
    const thomeact act = mode == KQ_DRIVER_FILEKEEP ? thomeact::keeping
                         : mode == KQ_DRIVER_FILECREATE || home_missing(path) ? thomeact::making
                                                                               : thomeact::writing;
    home_sayfailed(error, act, said.c_str());
    return answer;
}

// Closes the file and forgets it; false when the close failed.
bool home_release(thomefile* file)
{
    struct stat info;
    if (fstat(file->fd, &info) == 0) {
        const thomeid id = home_id(info);
        if (file->mode == KQ_DRIVER_FILEKEEP) home_global.kept.erase(id);
        const auto appended = home_global.appended.find(id);
        if (file->mode == KQ_DRIVER_FILEAPPEND && appended != home_global.appended.end())
            home_global.appended.erase(appended);
    }
    const bool closed = close(file->fd) == 0;
    delete file;
    return closed;
}

// The size of the file just opened, or -1 when it is refused (said on the console): the engine's
// sizes and positions are 32-bit signed, so that a longer file could be neither read whole nor
// written after. A file a save keeps that is missing has its folder held in its stead, and reads as
// empty. A file opened for writing from its start is emptied only once admitted.
int64_t home_admit(const thomefile& file)
{
    struct stat info;
    if (fstat(file.fd, &info) != 0) return -1;
    if (file.mode == KQ_DRIVER_FILEKEEP && S_ISDIR(info.st_mode)) return 0;
    int error = !S_ISREG(info.st_mode) ? EPERM : info.st_size > INT32_MAX ? EFBIG : 0;
    if (error == 0 && file.mode == 0) error = ftruncate(file.fd, 0) == 0 ? 0 : errno;
    if (error == 0) return file.mode == 0 ? 0 : info.st_size;
    home_sayfailed(error, thomeact::writing, file.name.c_str());
    return -1;
}

void* home_open(kq_tgelcontainer*, kq_tplugin*)
{
    const int mode = kq_plugin_callbackgetintparameter(1);
    const bool reading = mode == 1;
    const char* name = home_name(0);
    const std::string said = name ? home_saidname(name, mode) : std::string();
    std::string path;
    const thomename looked =
        mode == KQ_DRIVER_FILECREATE ? home_lookupexact(name, path) : home_lookup(name, !reading, path);
    home_sayrefused(looked, name);
    if (looked != thomename::found || (reading && !home_iskind(path, false))) {
        // A folder of the name is no file, as on the disc; a name refused is no missing file.
        const bool missing = looked == thomename::missing || looked == thomename::found;
        if (looked == thomename::missing && home_writes(mode)) home_openfailed(ENOENT, mode, path, said);
        kq_plugin_callbacksetintparameter(2, missing ? 0 : KQ_DRIVER_FILEREFUSED);
        return nullptr;
    }
    mode_t madewith = 0;
    const int fd = home_openpath(path, mode, madewith);
    if (fd < 0) {
        kq_plugin_callbacksetintparameter(2, home_openfailed(errno, mode, path, said));
        return nullptr;
    }
    auto* file = new thomefile{fd, mode, false, mode == KQ_DRIVER_FILECREATE ? path : std::string(), madewith, said, false};
    const int64_t size = home_admit(*file);
    if (size < 0) {
        home_release(file);
        kq_plugin_callbacksetintparameter(2, KQ_DRIVER_FILEREFUSED);
        return nullptr;
    }
    kq_plugin_callbacksetintparameter(2, static_cast<int>(size));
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

// One write(2) of the bytes, within the budget of the faults: a budget spent fails as a full disc.
ssize_t home_writesome(int fd, const char* bytes, size_t count)
{
    int64_t& budget = home_global.faults.budget;
    if (budget < 0) return write(fd, bytes, count);
    if (budget == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t put = write(fd, bytes, std::min<size_t>(count, static_cast<size_t>(budget)));
    if (put > 0) budget -= put;
    return put;
}

// Every byte is written, as far as the disc takes them; a write that fails (a full disc...) is
// said once for the file.
int home_write(kq_tgelcontainer*, kq_tplugin*)
{
    const int count = kq_plugin_callbackgetintparameter(2);
    thomefile* file = home_file();
    if (!file || count <= 0) return 0;
    const auto* bytes = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    file->written = true;
    int put = 0;
    while (put < count) {
        const ssize_t step = home_writesome(file->fd, bytes + put, static_cast<size_t>(count - put));
        if (step > 0) put += static_cast<int>(step);
        else if (step == 0 || errno != EINTR) break;
    }
    if (put < count && !file->failed) {
        file->failed = true;
        home_saynotwritten(errno, file->name.c_str());
    }
    return put;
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
// log), whose every line needs no flush of its own; a flush that fails is said. A save's new file
// stays open, and locked, until it is renamed or killed.
int home_close(kq_tgelcontainer*, kq_tplugin*)
{
    thomefile* file = home_file();
    if (!file) return -1;
    const bool flushing = file->written && file->mode != KQ_DRIVER_FILEAPPEND;
    const bool failing = home_global.faults.failclose;
    if (failing) errno = EIO;
    bool flushed = !flushing || (!failing && fsync(file->fd) == 0);
    if (!flushed && !file->failed) home_saynotwritten(errno, file->name.c_str());
    if (file->mode == KQ_DRIVER_FILECREATE) {
        thomefile*& held = home_global.parts[file->part];
        if (held) home_release(held);
        held = file;
    } else {
        flushed = home_release(file) && flushed;
    }
    return flushed && !failing ? 0 : -1;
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
// group, and its refusal of a user who may not write it. A target with other names (hard links) is
// refused as well: a replacement would part it from them, a write in place could leave it cut; so
// is one past 2 GiB, which the engine could not have read. A refused new file stays held, marked
// as a part, for the kill that follows; a moved one bears the mark no more.
int home_rename(kq_tgelcontainer*, kq_tplugin*)
{
    std::string from;
    std::string to;
    const char* target = home_name(1);
    if (home_global.faults.refuserename || !home_resolve(home_name(0), false, from) || !home_resolve(target, true, to))
        return -1;
    auto part = home_global.parts.find(from);
    if (part == home_global.parts.end()) return -1;
    const thomefile& held = *part->second;
    const bool unmarked = fremovexattr(held.fd, home_partmark) == 0 || errno == ENODATA || errno == ENOTSUP;
    const int moved = unmarked ? hostpath_replace(home_global.folder, held.fd, from, to, held.madewith, INT32_MAX) : -1;
    if (moved < 0) {
        const int error = errno;
        if (unmarked) home_markpart(held.fd);
        home_sayfailed(error, thomeact::writing, target);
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
