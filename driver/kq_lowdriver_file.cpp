// Disc files, directories and volumes: the disc is read-only.
#include "driver/kq_lowdriver.h"

#include <cstring>

namespace {

// The disc's names use "/" alone; a backslash becomes one, and a run of separators collapses
// (backslashes only, or both kinds when `slashestoo`).
void lowdriver_convertname(char* name, bool slashestoo)
{
    if (!name) return;
    int out = 0;
    // The rewrite is done in place, which works because out never passes in. At most
    // KQ_LOWDRIVER_NAMESIZE - 1 characters are read, so a longer name is cut and the final zero
    // still fits.
    for (int in = 0; in < KQ_LOWDRIVER_NAMESIZE - 1 && name[in]; ++in) {
        char c = name[in];
        bool separator = c == '\\' || (slashestoo && c == '/');
        // The test looks at the output, so a backslash after a kept slash is dropped too. For
        // a\\b//c, the result is a/b//c without slashestoo and a/b/c with it.
        if (separator && out > 0 && name[out - 1] == '/') continue;
        name[out++] = c == '\\' ? '/' : c;
    }
    name[out] = 0;
}

// The next entry of the current disc directory of the wanted kind, opening the listing first when
// asked; an empty name when none is left.
int lowdriver_nextentry(char* name, bool first, bool folders)
{
    // One listing serves both files and directories, so starting either kind ends the other, and
    // the two can't be walked at the same time.
    DVDDir& dir = ptr_tlowdriverglobal->dvddir;
    // Emptied before anything can fail, so a failed open looks to the caller like an empty
    // directory.
    if (name) name[0] = 0;
    if (first) {
        if (dir.listing) DVDCloseDir(&dir);
        if (!DVDOpenDir("", &dir)) return 0;
    }
    DVDDirEntry entry;
    while (DVDReadDir(&dir, &entry)) {
        // Entries of the other kind are consumed and skipped, so changing kind in the middle of a
        // listing does not bring them back.
        if (entry.isDir != folders) continue;
        if (name) {
            std::strncpy(name, entry.name, KQ_LOWDRIVER_NAMESIZE - 1);
            // strncpy adds no final zero when the name fills the whole length.
            name[KQ_LOWDRIVER_NAMESIZE - 1] = 0;
        }
        // The return is 0 here and at the end alike: callers must test the name to know whether an
        // entry was found.
        return 0;
    }
    return 0;
}

int lowdriver_closelisting()
{
    DVDDir& dir = ptr_tlowdriverglobal->dvddir;
    // The test lets a close come when no listing is open.
    if (dir.listing) DVDCloseDir(&dir);
    return 0;
}

int lowdriver_emptyname(char* name)
{
    if (name) name[0] = 0;
    return 0;
}

} // namespace

int kq_lowdriver_convertnametofilesystem(char* name)
{
    lowdriver_convertname(name, false);
    return 0;
}

int kq_lowdriver_convertnamefromfilesystem(char* name)
{
    lowdriver_convertname(name, true);
    return 0;
}

// The 0 says that no byte was written.
int kq_lowdriver_filewrite(void*, const void*, int) { return 0; }
int kq_lowdriver_filekill(const char*) { return 0; }
// Nothing on the disc can be replaced.
int kq_lowdriver_filerename(const char*, const char*) { return -1; }

int kq_lowdriver_getfirstfile(char* name) { return lowdriver_nextentry(name, true, false); }
// Continues the open listing, so getfirstfile must come first.
int kq_lowdriver_getnextfile(char* name) { return lowdriver_nextentry(name, false, false); }
int kq_lowdriver_closegetfile() { return lowdriver_closelisting(); }
int kq_lowdriver_getfirstdirectory(char* name) { return lowdriver_nextentry(name, true, true); }
int kq_lowdriver_getnextdirectory(char* name) { return lowdriver_nextentry(name, false, true); }
int kq_lowdriver_closegetdirectory() { return lowdriver_closelisting(); }
// An empty name at the first call ends a volume enumeration at once.
int kq_lowdriver_getfirstvolume(char* name) { return lowdriver_emptyname(name); }
int kq_lowdriver_getnextvolume(char* name) { return lowdriver_emptyname(name); }
int kq_lowdriver_closegetvolume() { return 0; }

int kq_lowdriver_getcurrentdirectory(char* name)
{
    if (name) std::strcpy(name, "/");
    return 0;
}

int kq_lowdriver_setcurrentdirectory(const char* name)
{
    // The result of the change is not passed on, so a 0 does not prove that the directory exists.
    if (name) DVDChangeDir(name);
    return 0;
}

int kq_lowdriver_setrootdirectory()
{
    DVDChangeDir("/");
    return 0;
}

int kq_lowdriver_setparentdirectory()
{
    DVDChangeDir("..");
    return 0;
}

int kq_lowdriver_createdirectory(const char*) { return 0; }
int kq_lowdriver_deletedirectory(const char*) { return 0; }
int kq_lowdriver_getcurrentvolume(char*) { return 0; }
int kq_lowdriver_setcurrentvolume(const char*) { return 0; }

// No library can be loaded: callers get a null handle and must do without it.
void* kq_lowdriver_openlibrary(const char*) { return nullptr; }
void* kq_lowdriver_getlibrary(void*, const char*) { return nullptr; }
int kq_lowdriver_closelibrary(void*) { return 0; }
int kq_lowdriver_execute(const char*, const char*) { return 0; }
int kq_lowdriver_run(const char*, const char*) { return 0; }
