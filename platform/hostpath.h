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
// `refused`, when given, tells the second case.
bool hostpath_resolve(const std::string& root, const std::vector<std::string>& parts, bool lastmaybenew,
                      std::string& hostpath, bool* refused = nullptr);

// Opens a host path that hostpath_resolve gave below `root` as open(2) does, each folder below the
// root opened relative to the one before and no part followed when it is a symbolic link: a link
// planted after the parts were checked is refused (ELOOP) rather than followed out of the root.
// The descriptor, or -1 with errno set.
int hostpath_open(const std::string& root, const std::string& hostpath, int flags, mode_t mode = 0);

// Flushes the folder holding `hostpath` to its storage, so that a file renamed into it stays there
// through a power cut. False when the folder cannot be opened or flushed.
bool hostpath_syncfolder(const std::string& hostpath);
