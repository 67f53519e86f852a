// Names of the disc and the flash memory mapped onto host folders: a name stays inside its root,
// and each part is looked up ignoring the case of A-Z, as the console does.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The parts of `path` taken from `current` (or from the root when it starts with "/"); "." is
// skipped and ".." goes up one part. False when ".." would leave the root.
bool hostpath_split(const std::vector<std::string>& current, const char* path, std::vector<std::string>& parts);

// "/" followed by the parts joined with "/".
std::string hostpath_join(const std::vector<std::string>& parts);

// The host path of the parts below `root`, each part matched to an existing entry ignoring case.
// When `lastmaybenew` is set the last part may be missing and is then used as written.
// False when a part is missing or is not a plain file or folder (a symbolic link, a device...);
// `refused`, when given, tells the second case, and `hostpath` then ends with the part refused.
bool hostpath_resolve(const std::string& root, const std::vector<std::string>& parts, bool lastmaybenew,
                      std::string& hostpath, bool* refused = nullptr);

// Every operation below acts on a host path that hostpath_resolve gave below `root`, through the
// folder holding its last part: that folder is reached from the root one folder at a time, each
// opened relative to the one before, and no part below the root is followed when it is a symbolic
// link. A folder swapped for a link after the path was checked is thus refused (ELOOP or ENOTDIR)
// rather than followed out of the root. The root itself is the user's choice, a link included.
// Each returns -1 with errno set on a failure, as the system call it stands for.

// Opens the path as open(2) does; the descriptor. The last part is not followed either.
int hostpath_open(const std::string& root, const std::string& hostpath, int flags, mode_t mode = 0);
// Opens the folder holding the path's last part (the root itself, for a part of the root); the
// descriptor.
int hostpath_openfolder(const std::string& root, const std::string& hostpath);
// Deletes the path: a plain file, or an empty folder when `folder` is set; anything else (a link
// planted meanwhile) is left alone. 0 once deleted.
int hostpath_remove(const std::string& root, const std::string& hostpath, bool folder);
// Whether the path names the file open as `file`.
bool hostpath_names(const std::string& root, const std::string& hostpath, int file);
// Deletes the path while it names the file open as `file` (ESTALE otherwise); 0 once deleted.
int hostpath_removeopen(const std::string& root, const std::string& hostpath, int file);
// Makes a folder at the path; 0 once made.
int hostpath_makefolder(const std::string& root, const std::string& hostpath);
// Moves `from` to `to`, replacing what `to` names, and flushes both folders to their storage, so
// that the new name stays there through a power cut. 0 once moved and flushed; 1 once moved when a
// folder could then not be flushed (errno set): the move stands, only its surviving a power cut is
// in doubt; -1 when nothing moved.
int hostpath_rename(const std::string& root, const std::string& from, const std::string& to);
// Moves the file open as `file`, named `from` (ESTALE when the name was given to another file), over
// `to` as a whole-file save replaces a file: a file at `to` must be a plain file the user may write
// (the open's error otherwise, EACCES...) with no other name linked to it (EMLINK) and of at most
// `largest` bytes (EFBIG), and the moved file takes its permission bits, set-group-ID and sticky
// bits included (not set-user-ID, which the system drops from a file an ordinary user writes), and
// its group where the user belongs to it; or `mode` when `to` names nothing. Results as
// hostpath_rename's.
int hostpath_replace(const std::string& root, int file, const std::string& from, const std::string& to, mode_t mode,
                     off_t largest);
// For tests: the folder flush of the next move fails (EIO), as a failing disc's would.
void hostpath_hostfailnextflush();

struct hostpath_tentry {
    std::string name;
    bool folder;
};
// The plain files and folders of the folder at the path (the root itself too), in name order;
// links and other entries are left out. False when the folder cannot be read.
bool hostpath_list(const std::string& root, const std::string& hostpath, std::vector<hostpath_tentry>& entries);
