// The writable host folder: while installed, one folder of the host serves every file and directory
// hook of the driver facade (open, read, write, seek, tell, close, kill, rename, list files and
// directories, create and delete directories, current directory get, set, root and parent), so that
// the editors, tools and tests can write where the console's disc and flash cannot. Names resolve
// inside the folder by hostpath's rules (a leading "/" is the folder itself, ".." may not leave it,
// each part matched ignoring case); a name that would leave it is refused with a console line.
// A whole-file save's new file is made under its exact name, locked and marked as a part from its
// making to its rename, which keeps the target's permission, set-group-ID and sticky bits and its
// group, and refuses a target the user may not write or that other names link to; only a marked
// part that no running save holds is removed as a leftover. A save that keeps its target's bytes
// locks the target from its read to that rename, and an append locks it shared, so that programs
// saving or appending to the same file at once lose nothing. A file past 2 GiB, beyond the
// engine's sizes, is refused. Every refusal and failed write of a save is said on the console.
// Faults can be injected to test the callers' handling of failed writes (a budget spent fails as
// a full disc).
#pragma once

#include <cstdint>

struct kq_tlowdriverhomefaults {
    int64_t budget = -1;       // bytes the writes may still store, all of them together; negative: no limit
    bool failclose = false;    // closes report a failed flush
    bool refuserename = false; // renames fail
};

// Serves the folder (null: the environment variable KQ_HOME, else a "home" folder beside the running
// program, in the build tree), creating it when missing; the plug-in registry must be installed.
// 0 on success, -1 when the folder cannot be made. One at a time: a second install replaces the first.
int kq_lowdriver_homeinstall(const char* folder);
// Gives the hooks back.
void kq_lowdriver_homeuninstall();
// The host path of the folder served ("" when none).
const char* kq_lowdriver_homegetfolder();
kq_tlowdriverhomefaults* kq_lowdriver_homegetfaults();
