// Script bindings of the file layer, the memory files and the single compressed files.
#include <cstring>
#include <string>

#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_file_typed.h"
#include "engine/files/kq_packfile.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Gives scripts access to the file layer through three constant tables that pair script names with
// functions, one each for files, memory files and single packed files. Each install function hands
// one table to a gel. From then on a script call goes either straight to the library function or
// through an adapter, here or in kq_file_typed.h, that drops a result, prints a failure, guards a
// null buffer or converts a value.
constexpr char kq_bindingsource[] = "kq_file";

// Runs a function for scripts that expect 0 whatever the function returns.
template <auto F>
struct kq_filevoided;
// The specialization takes the function pointer apart into R and A..., so that call has the
// parameters of F and returns void. The primary template has no body, so an argument that is not a
// plain function pointer does not compile.
template <typename R, typename... A, R (*F)(A...)>
struct kq_filevoided<F> {
    static void call(A... arguments) { F(arguments...); }
};

// The whole-file operations, which scripts call for no result: a failure says on the console which
// file was not saved.
void file_reportunsaved(int result, const char* operation, const char* name)
{
    // Zero also covers the case where nothing was done: copying an empty source returns 0 and
    // prints nothing.
    if (result != 0) kq_chunckform_reportunsaved(operation, name);
}

// The message names the destination even when it was the source that could not be read, since the
// destination is the file left without its new bytes.
void file_copy(const char* source, const char* destination)
{
    file_reportunsaved(kq_file_copy(source, destination), "kq_file_copy", destination);
}

void file_append(const char* source, const char* destination)
{
    file_reportunsaved(kq_file_append(source, destination), "kq_file_append", destination);
}

void file_middle(const char* source, const char* destination, int start, int length)
{
    // A range that does not fit gives 0 and so no message: with a source of 100 bytes, start 90
    // and length 20, the start is past 100 - 20 = 80 and nothing is written.
    file_reportunsaved(kq_file_middle(source, destination, start, length), "kq_file_middle", destination);
}

void file_backup(const char* name)
{
    // The file not saved is the backup, so its name is rebuilt here with the suffix kq_file_backup
    // appends. The temporary string lives until the call returns, which keeps the c_str() pointer
    // valid.
    if (kq_file_backup(name) != 0) kq_chunckform_reportunsaved("kq_file_backup", (std::string(name) + ".bak").c_str());
}

// Transfers of the script's buffer: a null buffer is reported and gives -1.
template <int (*F)(int, void*, int), int Line>
int file_buffercall(int handle, void* buffer, int n)
{
    // The test comes before F, so a null buffer leaves the handle's position alone. Line is the
    // __LINE__ of the table row, which lets the error tell one binding from another.
    if (buffer == nullptr) {
        kq_geltools_error(kq_bindingsource, Line);
        return -1;
    }
    return F(handle, buffer, n);
}

// Creates (or deletes, deepest first) every prefix of the path that ends with '/'.
void file_directoryprefixes(const char* path, bool create)
{
    char prefix[KQ_FILE_STRINGSIZE];
    // At most 511 characters are looked at, so i + 1 is at most 511 and the terminating zero still
    // fits in prefix.
    int length = static_cast<int>(strnlen(path, KQ_FILE_STRINGSIZE - 1));
    for (int step = 0; step < length; step++) {
        // Parents have to exist before their children and go after them, hence the two directions.
        // For "a/b/c" creation makes "a/" then "a/b/", and deletion tries "a/b/" then "a/"; "c" is
        // left out because no '/' follows it.
        int i = create ? step : length - 1 - step;
        if (path[i] != '/') continue;
        std::memcpy(prefix, path, static_cast<size_t>(i + 1));
        prefix[i + 1] = 0;
        // The driver's answer is not looked at, so a prefix that is already there does not stop
        // the deeper ones from being made.
        if (create) kq_driver_createdirectory(prefix);
        else kq_driver_deletedirectory(prefix);
    }
}

void file_createdirectoryrecursive(const char* path)
{
    file_directoryprefixes(path, true);
}

// The parents named in the path are tried as well, not only the last directory.
void file_deletedirectoryrecursive(const char* path)
{
    file_directoryprefixes(path, false);
}

// A row uses KQ_ZAD_BINDAS where the script name and the bound function differ. The int64 and long
// names share the 32-bit functions, and the float64 ones move 8 bytes but give scripts a float.
// Null buffers differ by row: the file_buffercall rows give -1, the string and data rows 0. The
// readdata row gives 0 even when unpacking fails.
const kq_tzadbinding kq_file_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_file_ginstall),
    KQ_ZAD_BIND(kq_file_getcachesize),
    KQ_ZAD_BIND(kq_file_setcachesize),
    KQ_ZAD_BIND(kq_file_open),
    KQ_ZAD_BINDAS("kq_file_read", (file_buffercall<kq_file_read, __LINE__>)),
    KQ_ZAD_BINDAS("kq_file_readcpu", (file_buffercall<kq_file_readcpu, __LINE__>)),
    KQ_ZAD_BIND(kq_file_asyncstart),
    KQ_ZAD_BINDOBJECT(kq_file_asyncread),
    KQ_ZAD_BINDOBJECT(kq_file_asyncstop),
    KQ_ZAD_BINDAS("kq_file_write", (file_buffercall<kq_filetyped_write, __LINE__>)),
    KQ_ZAD_BINDAS("kq_file_writecpu", (file_buffercall<kq_file_writecpu, __LINE__>)),
    KQ_ZAD_BINDAS("kq_file_readdata", kq_filetyped_readdata<kq_file_readdata>),
    KQ_ZAD_BINDAS("kq_file_writedata", kq_filetyped_writedata<kq_file_writedata>),
    KQ_ZAD_BINDAS("kq_file_readint8", kq_filetyped_readint8),
    KQ_ZAD_BIND(kq_file_writeint8),
    KQ_ZAD_BIND(kq_file_readuint8),
    KQ_ZAD_BIND(kq_file_readint16),
    KQ_ZAD_BIND(kq_file_writeint16),
    KQ_ZAD_BIND(kq_file_readuint16),
    KQ_ZAD_BIND(kq_file_readint32),
    KQ_ZAD_BIND(kq_file_writeint32),
    KQ_ZAD_BIND(kq_file_readuint32),
    KQ_ZAD_BINDAS("kq_file_readint64", kq_file_readint32),
    KQ_ZAD_BINDAS("kq_file_writeint64", kq_file_writeint32),
    KQ_ZAD_BINDAS("kq_file_readuint64", kq_file_readuint32),
    KQ_ZAD_BINDAS("kq_file_readfloat32", kq_filetyped_readfloat),
    KQ_ZAD_BINDAS("kq_file_writefloat32", kq_filetyped_writefloat),
    KQ_ZAD_BINDAS("kq_file_readfloat64", kq_filetyped_readfloat64),
    KQ_ZAD_BINDAS("kq_file_writefloat64", kq_filetyped_writefloat64),
    KQ_ZAD_BIND(kq_file_readint),
    KQ_ZAD_BIND(kq_file_writeint),
    KQ_ZAD_BINDAS("kq_file_readfloat", kq_filetyped_readfloat),
    KQ_ZAD_BINDAS("kq_file_writefloat", kq_filetyped_writefloat),
    KQ_ZAD_BINDAS("kq_file_readlong", kq_file_readint32),
    KQ_ZAD_BINDAS("kq_file_writelong", kq_file_writeint32),
    KQ_ZAD_BINDAS("kq_file_readvoid", kq_filetyped_readvoid),
    KQ_ZAD_BINDAS("kq_file_writevoid", kq_filetyped_writevoid),
    KQ_ZAD_BINDAS("kq_file_readstring", kq_filetyped_readstring),
    KQ_ZAD_BINDAS("kq_file_writestring", kq_filetyped_writestring),
    KQ_ZAD_BINDAS("kq_file_readpackedstring", kq_filetyped_readtext<kq_file_readpackedstring>),
    KQ_ZAD_BIND(kq_file_writepackedstring),
    KQ_ZAD_BIND(kq_file_seek),
    KQ_ZAD_BIND(kq_file_getpos),
    KQ_ZAD_BIND(kq_file_resetcache),
    KQ_ZAD_BIND(kq_file_close),
    KQ_ZAD_BIND(kq_file_kill),
    KQ_ZAD_BIND(kq_file_getsize),
    KQ_ZAD_BINDAS("kq_file_copy", file_copy),
    KQ_ZAD_BINDAS("kq_file_append", file_append),
    KQ_ZAD_BINDAS("kq_file_middle", file_middle),
    KQ_ZAD_BINDAS("kq_file_backup", file_backup),
    KQ_ZAD_BINDAS("kq_file_getfirstfile", kq_filevoided<&kq_file_getfirstfile>::call),
    KQ_ZAD_BINDAS("kq_file_getnextfile", kq_filevoided<&kq_file_getnextfile>::call),
    KQ_ZAD_BINDAS("kq_file_closegetfile", kq_filevoided<&kq_file_closegetfile>::call),
    KQ_ZAD_BINDAS("kq_file_getfirstdirectory", kq_filevoided<&kq_file_getfirstdirectory>::call),
    KQ_ZAD_BINDAS("kq_file_getnextdirectory", kq_filevoided<&kq_file_getnextdirectory>::call),
    KQ_ZAD_BINDAS("kq_file_closegetdirectory", kq_filevoided<&kq_file_closegetdirectory>::call),
    KQ_ZAD_BINDAS("kq_file_getfirstvolume", kq_filevoided<&kq_file_getfirstvolume>::call),
    KQ_ZAD_BINDAS("kq_file_getnextvolume", kq_filevoided<&kq_file_getnextvolume>::call),
    KQ_ZAD_BINDAS("kq_file_closegetvolume", kq_filevoided<&kq_file_closegetvolume>::call),
    KQ_ZAD_BINDAS("kq_file_getcurrentdirectory", kq_filevoided<&kq_file_getcurrentdirectory>::call),
    KQ_ZAD_BIND(kq_file_setcurrentdirectory),
    KQ_ZAD_BINDAS("kq_file_setrootdirectory", kq_filevoided<&kq_file_setrootdirectory>::call),
    KQ_ZAD_BINDAS("kq_file_setparentdirectory", kq_filevoided<&kq_file_setparentdirectory>::call),
    KQ_ZAD_BINDAS("kq_file_createdirectory", kq_filevoided<&kq_file_createdirectory>::call),
    KQ_ZAD_BINDAS("kq_file_deletedirectory", kq_filevoided<&kq_file_deletedirectory>::call),
    KQ_ZAD_BINDAS("kq_file_createdirectoryrecursive", file_createdirectoryrecursive),
    KQ_ZAD_BINDAS("kq_file_deletedirectoryrecursive", file_deletedirectoryrecursive),
    KQ_ZAD_BINDAS("kq_file_getcurrentvolume", kq_filevoided<&kq_file_getcurrentvolume>::call),
    KQ_ZAD_BIND(kq_file_setcurrentvolume),
};

const kq_tzadbinding kq_filememory_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_filememory_ginstall),
    KQ_CONTAINER_BINDALLOCATING(kq_filememory_install),
    KQ_CONTAINER_BINDALLOCATING(kq_filememory_directinstall),
    KQ_CONTAINER_BINDALLOCATING(kq_filememory_directcreate),
    KQ_ZAD_BIND(kq_filememory_getbuffer),
    KQ_ZAD_BIND(kq_filememory_uninstall),
};

const kq_tzadbinding kq_packfile_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_packfile_ginstall),
    KQ_CONTAINER_BINDALLOCATING(kq_packfile_load),
    KQ_ZAD_BIND(kq_packfile_save),
};

} // namespace

// Registers the file table only; memory files and packed files need their own install calls on the
// same gel.
int kq_file_ginstall(kq_tgel* gel)
{
    // The table goes over without a count and has no closing row, so its length can only come from
    // the array type: pass the array itself, not a pointer to its first row.
    kq_zad_registerbindings(gel, kq_file_bindings);
    return 0;
}

int kq_filememory_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_filememory_bindings);
    return 0;
}

// Like the other two installers, it answers 0 whatever the registration did.
int kq_packfile_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_packfile_bindings);
    return 0;
}
