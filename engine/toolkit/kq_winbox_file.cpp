// The file selector and the name lists it shows.
#include "engine/toolkit/kq_winbox_file.h"

#include <cstring>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr int FILE_KINDCOLUMN = 60;
// The fixed rows ahead of the files.
enum : int { FILE_ROOTROW, FILE_PARENTROW, FILE_TYPEROW, FILE_FIRSTFILEROW };

using tfileenumerator = int (*)(char* name);

// A name list being built: the block grows by each kept name and its terminator.
struct tfilelist {
    char* names;
    int size, count;
};

void file_keep(tfilelist& list, const char* name)
{
    const int length = kq_str_getsize(name) + 1;
    list.names = static_cast<char*>(kq_lowmem_reallocdebug(list.names, static_cast<uint32_t>(list.size + length),
                                                           __FILE__, __LINE__));
    kq_str_copy(list.names + list.size, name);
    list.size += length;
    ++list.count;
}

// Copies extension n of a type ("axa|obj" names two); false past the last one.
bool file_typeextension(const char* type, int n, char* extension)
{
    for (; n > 0 && *type != 0; ++type)
        if (*type == '|') --n;
    if (n > 0) return false;
    int length = 0;
    for (; type[length] != 0 && type[length] != '|' && length < KQ_WINBOX_PATHSIZE - 1; ++length)
        extension[length] = type[length];
    extension[length] = 0;
    return true;
}

// Whether a file of that extension is of the type: "*" takes every file.
bool file_oftype(const char* type, const char* extension)
{
    if (kq_str_cmp(type, "*") == 0) return true;
    char listed[KQ_WINBOX_PATHSIZE];
    for (int n = 0; file_typeextension(type, n, listed); ++n)
        if (kq_str_cmpcase(listed, extension) == 0) return true;
    return false;
}

// Walks one enumeration, keeping the names whose extension is the type (every name without one).
int file_list(tfileenumerator first, tfileenumerator next, int (*close)(), const char* type, char** out)
{
    *out = nullptr;
    if (!kq_winbox_ison()) return -1;
    tfilelist list{static_cast<char*>(kq_lowmem_clearallocdebug(1, __FILE__, __LINE__)), 0, 0};
    char name[KQ_WINBOX_PATHSIZE] = {};
    for (first(name); name[0] != 0; next(name)) {
        char extension[KQ_WINBOX_PATHSIZE];
        kq_str_getfileextension(extension, name);
        if (!type || file_oftype(type, extension)) file_keep(list, name);
    }
    close();
    *out = list.names;
    return list.count;
}

// The name after the given one in a list.
const char* file_nextname(const char* name) { return name + kq_str_getsize(name) + 1; }

// An entry of the selector: the prefix and name, blanks to the kind column, then the kind.
void file_addrow(const char* prefix, const char* name, const char* suffix, const char* kind, int r, int g, int b)
{
    char text[KQ_WINBOX_SELECTTEXTSIZE];
    kq_str_copy(text, prefix);
    kq_str_append(text, name);
    kq_str_append(text, suffix);
    kq_str_append(text, " ");
    for (int length = kq_str_getsize(text); length < FILE_KINDCOLUMN && length < KQ_WINBOX_SELECTTEXTSIZE - 1;
         ++length)
        kq_str_append(text, " ");
    if (kq_str_getsize(text) + kq_str_getsize(kind) < KQ_WINBOX_SELECTTEXTSIZE) kq_str_append(text, kind);
    kq_winbox_addselect(0, text, kq_bitmap_pixelconvert24to16(r, g, b));
}

struct tfilelists {
    char *files, *directories, *volumes;
    int nbfile, nbdirectory, nbvolume;
};

tfilelists file_fill(const char* type)
{
    tfilelists l{};
    l.nbdirectory = kq_winbox_getdir(&l.directories);
    l.nbfile = kq_winbox_getfile(type, &l.files);
    l.nbvolume = kq_winbox_getvol(&l.volumes);
    file_addrow(" < \\>", "", "", "Root", 0, 0, 0);
    file_addrow(" <..>", "", "", "Parent", 0, 0, 0);
    file_addrow(" [", type, "]", "Type", 0, 128, 0);
    const char* name = l.files;
    for (int i = 0; i < l.nbfile; ++i, name = file_nextname(name)) {
        char size[32] = {};
        const int bytes = kq_file_getsize(name); // a file gone since the listing shows 0
        kq_str_appenddec(size, bytes < 0 ? 0 : bytes / 1024);
        kq_str_append(size, " Ko");
        file_addrow("", name, "", size, 0, 0, 128);
    }
    name = l.directories;
    for (int i = 0; i < l.nbdirectory; ++i, name = file_nextname(name)) file_addrow("|D> ", name, "", "Directory", 128, 128, 0);
    name = l.volumes;
    for (int i = 0; i < l.nbvolume; ++i, name = file_nextname(name)) file_addrow("|V> ", name, "", "Volume", 128, 0, 0);
    return l;
}

void file_free(tfilelists& l)
{
    for (char* names : {l.files, l.directories, l.volumes})
        if (names) kq_lowmem_deallocdebug(names, __FILE__, __LINE__);
}

const char* file_nth(const char* names, int n)
{
    while (n-- > 0) names = file_nextname(names);
    return names;
}

// The type row: the filter's fields in the List selector; a cancelled choice goes back to field 0.
void file_choosetype(const char* filter, char* type)
{
    char field[KQ_WINBOX_PATHSIZE];
    for (int n = 0; kq_zad_getfield(field, filter, n) != -1; ++n) kq_winbox_addselect(0, field, 0);
    if (kq_winbox_listselect(nullptr, type, -1, -1, 0) == -1) kq_zad_getfield(type, filter, 0);
}

// Acts on the selector's answer; true when the path is decided.
bool file_act(int k, const tfilelists& l, const char* filter, char* type, char* path, const char* typed)
{
    if (k == -1) {
        kq_str_copy(path, typed);
        return true;
    }
    if (k == FILE_ROOTROW) kq_file_setrootdirectory();
    else if (k == FILE_PARENTROW) kq_file_setparentdirectory();
    else if (k == FILE_TYPEROW) file_choosetype(filter, type);
    else if (k < FILE_FIRSTFILEROW + l.nbfile) {
        kq_str_copy(path, file_nth(l.files, k - FILE_FIRSTFILEROW));
        return true;
    } else if (k < FILE_FIRSTFILEROW + l.nbfile + l.nbdirectory)
        kq_file_setcurrentdirectory(file_nth(l.directories, k - FILE_FIRSTFILEROW - l.nbfile));
    else if (k < FILE_FIRSTFILEROW + l.nbfile + l.nbdirectory + l.nbvolume)
        kq_file_setcurrentvolume(file_nth(l.volumes, k - FILE_FIRSTFILEROW - l.nbfile - l.nbdirectory));
    return false;
}

// A name typed with an extension of its own stays as typed: a file of another type is the one the
// user asked for, and a reader that refuses it names it. A bare name becomes that name with the
// type's (first) extension.
void file_forcetype(char* path, const char* type)
{
    if (kq_str_cmp(type, "*") == 0 || path[0] == 0) return;
    char directory[KQ_WINBOX_PATHSIZE];
    kq_str_getfiledirectory(directory, path);
    if (std::strchr(path + kq_str_getsize(directory), '.') != nullptr) return;
    char extension[KQ_WINBOX_PATHSIZE];
    file_typeextension(type, 0, extension);
    char name[KQ_WINBOX_PATHSIZE];
    kq_str_getfilename(name, path);
    if (kq_str_getsize(name) + 1 + kq_str_getsize(extension) >= KQ_WINBOX_PATHSIZE) return;
    kq_str_copy(path, name);
    kq_str_append(path, ".");
    kq_str_append(path, extension);
}

} // namespace

int kq_winbox_fileselect(const char* title, const char* filter, char* path, int x, int y)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_fileselectcb)) {
        kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(filter));
        kq_plugin_callbacksetvoidparameter(2, path);
        kq_plugin_callbacksetintparameter(3, x);
        kq_plugin_callbacksetintparameter(4, y);
        kq_plugin_callbackrunintfunction(hook);
        return 0;
    }
    if (!kq_winbox_ison() || !path) return 0;
    path[0] = 0;
    char type[KQ_WINBOX_PATHSIZE] = {};
    kq_zad_getfield(type, filter ? filter : "", 0);
    for (bool done = false; !done;) {
        tfilelists lists = file_fill(type);
        char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
        const int k = kq_winbox_select(title, nullptr, typed, x, y, 1);
        done = file_act(k, lists, filter ? filter : "", type, path, typed);
        file_free(lists);
    }
    file_forcetype(path, type);
    return 0;
}

int kq_winbox_getfile(const char* type, char** list)
{
    return file_list(kq_file_getfirstfile, kq_file_getnextfile, kq_file_closegetfile, type ? type : "*", list);
}

int kq_winbox_getdir(char** list)
{
    return file_list(kq_file_getfirstdirectory, kq_file_getnextdirectory, kq_file_closegetdirectory, nullptr, list);
}

int kq_winbox_getvol(char** list)
{
    return file_list(kq_file_getfirstvolume, kq_file_getnextvolume, kq_file_closegetvolume, nullptr, list);
}
