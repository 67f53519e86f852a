// Names of the disc and the flash memory mapped onto host folders: a name stays inside its root,
// and each part is looked up ignoring the case of A-Z, as the console does.
#pragma once

#include <string>
#include <vector>

// The parts of `path` taken from `current` (or from the root when it starts with "/"); "." is
// skipped and ".." goes up one part. False when ".." would leave the root.
bool hostpath_split(const std::vector<std::string>& current, const char* path, std::vector<std::string>& parts);

// "/" followed by the parts joined with "/".
std::string hostpath_join(const std::vector<std::string>& parts);

// The host path of the parts below `root`, each part matched to an existing entry ignoring case.
// When `lastmaybenew` is set the last part may be missing and is then used as written.
// False when a part is missing or is not a plain file or folder.
bool hostpath_resolve(const std::string& root, const std::vector<std::string>& parts, bool lastmaybenew,
                      std::string& hostpath);
