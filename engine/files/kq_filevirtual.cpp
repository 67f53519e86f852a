/*
 * Opens pack files as directories of named members, builds new packs and extracts or attaches
 * existing ones. kq_filevirtual_insert reads a member table from an "FVRT" chunk or an older
 * directory layout, turns its positions into absolute file offsets and keeps the pack in
 * filevirtual_txarray, where name lookups search. kq_filevirtual_install must run first, as
 * inserting fails without that array. Building goes through one shared state: createopen, then the
 * add calls, then createclose, which writes the member table behind the data. In the table a
 * member's size is the string's user value and its position the user id.
 */
#include "engine/files/kq_filevirtual.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"

// Null outside the time between install and uninstall; the lookups test for that and then report
// no packs.
kq_txarray* filevirtual_txarray = nullptr;

namespace {

constexpr char kq_filevirtualsource[] = "kq_filevirtual";
constexpr int KQ_FILEVIRTUAL_LEGACYSKIP = 80;
// The "FVRT" header takes 8 bytes, "VERS" 8 plus a 4-byte int, and the "FILE" header 8: 8 + 12 + 8
// = 28. Any change to what createopen writes must change this as well.
constexpr int KQ_FILEVIRTUAL_FIRSTOFFSET = 28; // "FVRT", "VERS" and the "FILE" header come first
constexpr int KQ_FILEVIRTUAL_TEXTSIZE = 512;
constexpr int KQ_FILEVIRTUAL_ERRORCOLOR = 0x8000;

// The pack being built: written as a whole-file save, put in place of the target at the close.
struct kq_tfilevirtualmake {
    // Filled by the add calls and saved as the pack's directory at the close.
    kq_tstringarray* members;
    int handle;
    // Where the next member will start, counted from the beginning of the pack and not from the
    // "FILE" payload.
    int nextoffset;
    char path[KQ_FILEVIRTUAL_TEXTSIZE];
};

// There is a single builder state, so one pack can be built at a time.
kq_tfilevirtualmake ptr_tfilevirtualmake = {nullptr, -1, 0, {}};

void filevirtual_printerror(const char* message, const char* name)
{
    kq_winbox_printcolorconsol(message, KQ_FILEVIRTUAL_ERRORCOLOR);
    kq_winbox_printcolorconsol(name, KQ_FILEVIRTUAL_ERRORCOLOR);
}

void filevirtual_printnamed(const char* message, const char* name)
{
    char line[KQ_FILEVIRTUAL_TEXTSIZE];
    kq_str_copy(line, message);
    kq_str_append(line, name);
    kq_winbox_printconsol(line);
}

// Positions made absolute; one that would leave the int range becomes -1, which no member has.
void filevirtual_addtoids(kq_tstringarray* members, int64_t amount)
{
    // The stored positions count from the pack's start, so a pack attached behind 5000 other bytes
    // has its first member moved from 28 to 5028. A position turned into -1 makes
    // filevirtual_membersinside refuse the pack.
    for (int i = 0; i < kq_stringarray_getnbstring(members); i++) {
        const int64_t position = kq_stringarray_getuserid(members, i) + amount;
        kq_stringarray_setuserid(members, i, position >= INT_MIN && position <= INT_MAX ? static_cast<int>(position) : -1);
    }
}

// An "FVRT" pack at offset: its member table, positions made absolute; null when a part is missing.
kq_tstringarray* filevirtual_readfvrt(int handle, int size, int offset)
{
    // The "FVRT" chunk just opened by the caller is the innermost one, and its end is what a
    // search inside it must reach.
    int end = kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ)->end;
    bool complete = true;
    for (const char* tag : {"VERS", "FILE"}) {
        // Each search starts at the first child again, so the two chunks may come in either order.
        // Closing straight away only takes the entry off the stack, leaving "FVRT" as the parent
        // of the next search.
        bool found = kq_filechunck_openread(handle, end, tag, 0) >= 0;
        if (found) kq_filechunck_close(handle);
        complete = complete && found;
    }
    kq_tstringarray* members = complete ? kq_stringarray_loadchunck(handle, size, 0) : nullptr;
    // Closes "FVRT" itself, on the incomplete path too, so no entry of this handle stays on the
    // stack.
    kq_filechunck_close(handle);
    if (members != nullptr) filevirtual_addtoids(members, offset);
    return members;
}

int filevirtual_readbyte(int handle)
{
    int byte = 0;
    // The file's end reads as 0, which ends a name and the directory.
    return kq_file_readuint8(handle, &byte) == 1 ? byte : 0;
}

// A legacy directory at offset + 80: names, sizes and offsets counted from the directory's end.
kq_tstringarray* filevirtual_readlegacy(kq_tfilevirtual* pack, int offset)
{
    kq_tstringarray* members = kq_stringarray_new();
    kq_file_seek(pack->handle, offset + KQ_FILEVIRTUAL_LEGACYSKIP, 0);
    // Holds the skip plus the bytes read so far, and the first byte is read on the next line. For
    // one member named "a": 81, then 82 after its terminator, then 91 after two ints and the
    // closing zero, which is 80 plus the 11 bytes read.
    int counter = KQ_FILEVIRTUAL_LEGACYSKIP + 1;
    int byte = filevirtual_readbyte(pack->handle);
    for (;;) {
        char name[KQ_FILEVIRTUAL_TEXTSIZE];
        int length = 0;
        for (; byte != 0; byte = filevirtual_readbyte(pack->handle), counter++) {
            name[length++] = static_cast<char>(byte);
            // Stops at 511 characters to keep room for the terminator; without this, a directory
            // that lacks the zero byte would write past name.
            if (length == KQ_FILEVIRTUAL_TEXTSIZE - 1) {
                filevirtual_printnamed("kq_filevirtual_insert() error: Terminal character not found:", pack->filename);
                kq_stringarray_free(members);
                return nullptr;
            }
        }
        name[length] = 0;
        int size = 0;
        int position = 0;
        kq_file_readint(pack->handle, &size);
        kq_file_readint(pack->handle, &position);
        // The index is taken from the insert and used for both values, so nothing here depends on
        // where the table puts the string.
        int index = kq_stringarray_insertstring(members, name);
        kq_stringarray_setuservalue(members, index, size);
        kq_stringarray_setuserid(members, index, position);
        // This byte is either the first letter of the next name, which the loop above then starts
        // with, or the zero that ends the directory. The 9 added to the counter is this byte and
        // the two 4-byte ints.
        byte = filevirtual_readbyte(pack->handle);
        counter += 9;
        if (byte == 0) break;
    }
    // Only now is the directory's length known, so the positions can be made absolute only after
    // the last entry.
    filevirtual_addtoids(members, int64_t{counter} + offset);
    return members;
}

// Also used for a pack whose directory failed to load, where members is still null. The deleter
// runs first, while the pack is whole, and the cell goes last because pack points into it.
void filevirtual_release(kq_tfilevirtual* pack)
{
    if (pack->parentclass != nullptr && pack->deleter != nullptr) pack->deleter(pack->parentclass);
    kq_file_close(pack->handle);
    kq_stringarray_free(pack->members);
    kq_mem_deallocdebug(pack->filename, kq_filevirtualsource, __LINE__);
    kq_xarray_deletecurrentcelldebug(filevirtual_txarray, pack, kq_filevirtualsource, __LINE__);
}

// Every member lies inside the pack's file: reads of a member never reach past the file, and
// positions computed from its offset never wrap.
bool filevirtual_membersinside(const kq_tstringarray* members, int filesize)
{
    for (int i = 0; i < kq_stringarray_getnbstring(members); i++) {
        int64_t offset = kq_stringarray_getuserid(members, i);
        int64_t size = kq_stringarray_getuservalue(members, i);
        // In a file of 1000 bytes, offset 900 with size 100 passes and size 101 does not. The sum
        // is in 64 bits, so two large values cannot wrap to a small one.
        if (offset < 0 || size < 0 || offset + size > filesize) return false;
    }
    return true;
}

bool filevirtual_validmember(const kq_tfilevirtual* pack, int index)
{
    return pack != nullptr && index >= 0 && index < kq_stringarray_getnbstring(pack->members);
}

// Source names of a directory, sorted ignoring case; empty when the directory cannot be entered.
kq_txarray* filevirtual_listdirectory(const char* directory)
{
    char before[KQ_FILEVIRTUAL_TEXTSIZE];
    char after[KQ_FILEVIRTUAL_TEXTSIZE];
    kq_file_getcurrentdirectory(before);
    kq_file_setcurrentdirectory(directory);
    kq_file_getcurrentdirectory(after);
    kq_txarray* names = kq_xarray_newarraydebug(KQ_FILEVIRTUAL_TEXTSIZE, kq_filevirtualsource, __LINE__);
    // Whether the directory could be entered is judged by the current directory having changed.
    if (kq_str_cmpcase(before, after) != 0) {
        char name[KQ_FILEVIRTUAL_TEXTSIZE];
        for (kq_file_getfirstfile(name); name[0] != 0; kq_file_getnextfile(name)) {
            kq_str_copy(static_cast<char*>(kq_xarray_insertcellenddebug(names, kq_filevirtualsource, __LINE__)), name);
        }
    }
    kq_file_closegetfile();
    // Restored before returning, because the callers open directory plus name, and a relative
    // directory must still resolve from where it was given.
    kq_file_setcurrentdirectory(before);
    // Scratch space for the sort, as large as one cell of the array.
    char swap[KQ_FILEVIRTUAL_TEXTSIZE];
    kq_xarray_sort(names, kq_filevirtual_createadddirectorysort, swap, nullptr);
    return names;
}

using kq_tfilevirtualadd = int (*)(const char* source, const char* member, int method);

// Gives the plain add the same shape as the packing one, so that filevirtual_adddirectory can take
// either; the method is ignored.
int filevirtual_addplain(const char* source, const char* member, int)
{
    return kq_filevirtual_createaddfile(source, member);
}

int filevirtual_adddirectory(const char* directory, const char* packdirectory, int method, int first, int count,
                             kq_tfilevirtualadd add)
{
    first = first < 0 ? 0 : first;
    // Zero or less means all the rest. With 10 names, first 4 and count 0, the count becomes
    // INT_MAX - 4 and is later cut to 6, so entries 4 to 9 are added and first + count cannot
    // overflow.
    count = count <= 0 ? INT_MAX - first : count;
    kq_txarray* names = filevirtual_listdirectory(directory);
    int nbname = kq_xarray_getnbcell(names);
    int result = 0;
    if (nbname == 0) {
        filevirtual_printerror("Error: Directory error found!", directory);
        // The message is printed as part of this test, before a first beyond the last name is
        // turned down.
        result = -1;
    } else if (filevirtual_printnamed("Adding ", directory); first >= nbname) {
        result = -1;
    } else {
        count = count > nbname - first ? nbname - first : count;
        // Stops at the first file that fails and returns its result; the members added before it
        // stay in the pack.
        for (int i = first; i < first + count && result == 0; i++) {
            const char* name = static_cast<const char*>(kq_xarray_getcell(names, i, 0));
            char source[KQ_FILEVIRTUAL_TEXTSIZE];
            char member[KQ_FILEVIRTUAL_TEXTSIZE];
            kq_str_copy(source, directory);
            // The name is joined on directly, so directory must end with its own separator,
            // whereas packdirectory gets one added below.
            kq_str_append(source, name);
            kq_str_copy(member, packdirectory);
            kq_str_appenddirseparator(member);
            kq_str_append(member, name);
            result = add(source, member, method);
        }
    }
    kq_xarray_freedebug(names, kq_filevirtualsource, __LINE__);
    return result;
}

// Copies one member, read from its own pack, to a file of its name.
int filevirtual_extractmember(const kq_tfilevirtual* pack, int index)
{
    // The name comes from the pack and becomes the path of a file to write, so it is checked
    // before anything is opened.
    const char* name = kq_stringarray_getstring(pack->members, index);
    if (!kq_filevirtual_issafename(name)) {
        filevirtual_printerror("Error: Member name refused:", name);
        return -1;
    }
    int to;
    kq_file_saveopen(name, &to);
    if (to < 0) return -1;
    filevirtual_printnamed("Extracting ", name);
    kq_file_seek(pack->handle, kq_filevirtual_getfileoffset(pack, index), 0);
    int copied = kq_file_transfer(pack->handle, to, kq_filevirtual_getfilesize(pack, index));
    // Called for a failed copy as well, since the save has to be closed either way; the last
    // argument says whether all the bytes arrived.
    return kq_file_saveclose(to, name, copied == 0);
}

} // namespace

kq_txarray* kq_filevirtual_install()
{
    filevirtual_txarray = kq_xarray_newdynamicfreelistdebug(sizeof(kq_tfilevirtual), kq_filevirtualsource, __LINE__);
    return filevirtual_txarray;
}

void kq_filevirtual_uninstall()
{
    kq_xarray_freedebug(filevirtual_txarray, kq_filevirtualsource, __LINE__);
    filevirtual_txarray = nullptr;
}

// Opens a file as a pack at the given offset, or at the one stored in its last four bytes when
// offset is -1. Returns null, with everything released again, when the file, the offset or the
// directory is not usable.
kq_tfilevirtual* kq_filevirtual_insert(const char* name, int offset)
{
    int size = kq_file_getsize(name);
    if (filevirtual_txarray == nullptr || size <= 0) return nullptr;
    int handle;
    kq_file_open(name, &handle, 1);
    if (kq_file_error != 0) return nullptr;
    auto* pack = static_cast<kq_tfilevirtual*>(kq_xarray_insertcellenddebug(filevirtual_txarray, kq_filevirtualsource, __LINE__));
    *pack = {};
    // Set straight after the clearing, so that filevirtual_release can close the file on any of
    // the failures below.
    pack->handle = handle;
    pack->filename = static_cast<char*>(kq_mem_copyallocdebug(name, static_cast<uint32_t>(std::strlen(name)) + 1,
                                                              kq_filevirtualsource, __LINE__));
    if (offset == -1) {
        // Reads the trailer that kq_filevirtual_attach writes, which is the length of the host and
        // so the place where the pack begins.
        kq_file_seek(handle, -4, 2);
        kq_file_readint(handle, &offset);
        kq_file_seek(handle, 0, 0);
    }
    // An offset, stored or given, must leave room for a pack header (and the stored four bytes).
    if (offset < 0 || offset > size - 8) {
        filevirtual_release(pack);
        return nullptr;
    }
    // The handle is new and has no open chunk, so the search runs at top level from offset to the
    // file's end. When it finds nothing, no entry is left behind and the older layout is tried.
    if (kq_filechunck_openread(handle, size, "FVRT", offset) >= 0) {
        pack->members = filevirtual_readfvrt(handle, size, offset);
    } else if (offset + KQ_FILEVIRTUAL_LEGACYSKIP < size) {
        // A legacy directory needs at least its first byte inside the file.
        pack->members = filevirtual_readlegacy(pack, offset);
    }
    // Both layouts pass the same test, and a single member outside the file refuses the whole
    // pack.
    if (pack->members != nullptr && filevirtual_membersinside(pack->members, size)) return pack;
    filevirtual_release(pack);
    return nullptr;
}

void kq_filevirtual_delete(kq_tfilevirtual* pack)
{
    if (pack != nullptr) filevirtual_release(pack);
}

void* kq_filevirtual_getparentclass(const kq_tfilevirtual* pack)
{
    return pack != nullptr ? pack->parentclass : nullptr;
}

// The deleter runs at release, and only if both pointers are set. Setting a new pair replaces the
// old one without calling its deleter.
void kq_filevirtual_setparentclass(kq_tfilevirtual* pack, void* parentclass, kq_tparenthook deleter)
{
    if (pack == nullptr) return;
    pack->parentclass = parentclass;
    pack->deleter = deleter;
}

int kq_filevirtual_gethandle(const kq_tfilevirtual* pack)
{
    return pack != nullptr ? pack->handle : 0;
}

// The offset is absolute in the pack's file, ready for a seek on its handle. An invalid pack or
// index gives 0.
int kq_filevirtual_getfileoffset(const kq_tfilevirtual* pack, int index)
{
    return filevirtual_validmember(pack, index) ? kq_stringarray_getuserid(pack->members, index) : 0;
}

int kq_filevirtual_getfilesize(const kq_tfilevirtual* pack, int index)
{
    return filevirtual_validmember(pack, index) ? kq_stringarray_getuservalue(pack->members, index) : 0;
}

// The first pack in array order that has the name wins. The index is 0 on a miss as well as for a
// first member, so callers must test the returned pack.
kq_tfilevirtual* kq_filevirtual_findfile(const char* name, int* index)
{
    *index = 0;
    if (filevirtual_txarray == nullptr) return nullptr;
    for (void* cell = kq_xarray_getcellfirst(filevirtual_txarray, 0); cell != nullptr;
         cell = kq_xarray_getnextcell(filevirtual_txarray, cell)) {
        auto* pack = static_cast<kq_tfilevirtual*>(cell);
        int found = kq_stringarray_getstringindex(pack->members, name);
        if (found >= 0) {
            *index = found;
            return pack;
        }
    }
    return nullptr;
}

kq_tfilevirtual* kq_filevirtual_getnamedfilevirtual(const char* name)
{
    if (filevirtual_txarray == nullptr) return nullptr;
    for (void* cell = kq_xarray_getcellfirst(filevirtual_txarray, 0); cell != nullptr;
         cell = kq_xarray_getnextcell(filevirtual_txarray, cell)) {
        auto* pack = static_cast<kq_tfilevirtual*>(cell);
        if (kq_str_cmpcase(pack->filename, name) == 0) return pack;
    }
    return nullptr;
}

int kq_filevirtual_getnbfilevirtual()
{
    return filevirtual_txarray != nullptr ? kq_xarray_getnbcell(filevirtual_txarray) : 0;
}

kq_tfilevirtual* kq_filevirtual_getindexedfilevirtual(int index)
{
    if (index < 0 || index >= kq_filevirtual_getnbfilevirtual()) return nullptr;
    return static_cast<kq_tfilevirtual*>(kq_xarray_getcell(filevirtual_txarray, index, 0));
}

// Leaves "FVRT" and "FILE" open on the chunk stack: the add calls write into "FILE", and
// kq_filevirtual_createclose closes both.
void kq_filevirtual_createopen(const char* path)
{
    kq_winbox_printconsol("Filevirtual builder: packing files into one virtual pack.");
    // Kept because the close needs the path again to put the finished file in place; cut to 511
    // characters plus the terminator.
    kq_str_middle(ptr_tfilevirtualmake.path, path, 0, KQ_FILEVIRTUAL_TEXTSIZE - 1);
    kq_file_saveopen(path, &ptr_tfilevirtualmake.handle);
    ptr_tfilevirtualmake.members = kq_stringarray_new();
    int handle = ptr_tfilevirtualmake.handle;
    kq_filechunck_openwrite(handle, "FVRT");
    kq_filechunck_openwrite(handle, "VERS");
    kq_filechunck_writeint(handle, KQ_FILECHUNCK_ENGINEVERSION);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "FILE");
    ptr_tfilevirtualmake.nextoffset = KQ_FILEVIRTUAL_FIRSTOFFSET;
}

// Appends one file's bytes to the open "FILE" chunk and records it under the member name. Missing
// and empty sources are refused alike, as both give a size of zero or less.
int kq_filevirtual_createaddfile(const char* source, const char* member)
{
    filevirtual_printnamed("Adding ", source);
    int size = kq_file_getsize(source);
    if (size <= 0) {
        filevirtual_printerror("Error: File not found:", source);
        return -1;
    }
    int from;
    kq_file_open(source, &from, 1);
    if (kq_file_error != 0) {
        filevirtual_printerror("Error: File not found:", source);
        return -1;
    }
    // A member enters the directory only once all its bytes are in the pack; a copy that came
    // short is written over by the next member, so the directory never points at missing bytes.
    int handle = ptr_tfilevirtualmake.handle;
    int start = kq_file_getpos(handle);
    int result = kq_file_transfer(from, handle, size);
    kq_file_close(from);
    if (result != 0) {
        kq_file_seek(handle, start, 0);
        return -1;
    }
    // The transfer writes through the file layer, which does not count into chunks; without this
    // call the stored sizes of "FILE" and "FVRT" would leave out the member.
    kq_filechunck_update(handle, size);
    int index = kq_stringarray_insertstring(ptr_tfilevirtualmake.members, member);
    kq_stringarray_setuservalue(ptr_tfilevirtualmake.members, index, size);
    // Members of 100 and 50 bytes get the positions 28 and 128, and the next would start at 178.
    kq_stringarray_setuserid(ptr_tfilevirtualmake.members, index, ptr_tfilevirtualmake.nextoffset);
    ptr_tfilevirtualmake.nextoffset += size;
    return 0;
}

// Tells the sort whether a belongs behind b; names that differ only in case count as equal and
// give 0.
int kq_filevirtual_createadddirectorysort(void* a, void* b, void*)
{
    return kq_str_cmpcase(static_cast<const char*>(a), static_cast<const char*>(b)) > 0 ? 1 : 0;
}

int kq_filevirtual_createadddirectory(const char* directory, const char* packdirectory, int first, int count)
{
    return filevirtual_adddirectory(directory, packdirectory, 0, first, count, filevirtual_addplain);
}

// Packs the source into a temporary memory file and adds that file as the member. The whole source
// is held in memory meanwhile.
int kq_filevirtual_createaddpackfile(const char* source, const char* member, int method)
{
    int size = kq_file_getsize(source);
    if (size <= 0) {
        filevirtual_printerror("Error: File not found!", source);
        return -1;
    }
    void* data = kq_mem_allocdebug(static_cast<uint32_t>(size), kq_filevirtualsource, __LINE__);
    int from;
    kq_file_open(source, &from, 1);
    int got = kq_file_error == 0 ? kq_file_read(from, data, size) : 0;
    kq_file_close(from);
    int result = -1;
    // A source that could not be opened or came up short is not packed, and the result stays -1.
    if (got == size) {
        // Created before the save, so that the name leads to memory and the packed bytes need no
        // file on disc.
        kq_filememory_directcreate("compressed.dat");
        kq_packfile_save("compressed.dat", source, data, method, size);
        int packed = kq_file_getsize("compressed.dat");
        char line[KQ_FILEVIRTUAL_TEXTSIZE];
        kq_str_copy(line, "Adding file ");
        kq_str_append(line, source);
        kq_str_append(line, " - Compression: ");
        kq_str_appenddec(line, packed);
        kq_str_append(line, " / ");
        kq_str_appenddec(line, size);
        kq_str_append(line, " - ");
        // 250 packed bytes of 1000 print as 25. The size is above zero here, so the division is
        // defined.
        kq_str_appendfloat(line, 100.0f * static_cast<float>(packed) / static_cast<float>(size));
        kq_str_append(line, " per cent");
        kq_winbox_printconsol(line);
        result = kq_filevirtual_createaddfile("compressed.dat", member);
        // Done whether or not the add worked, so that the next file starts with an empty buffer
        // under this name.
        kq_filememory_uninstall("compressed.dat");
    }
    kq_mem_deallocdebug(data, kq_filevirtualsource, __LINE__);
    return result;
}

int kq_filevirtual_createaddpackdirectory(const char* directory, const char* packdirectory, int method, int first,
                                          int count)
{
    return filevirtual_adddirectory(directory, packdirectory, method, first, count, kq_filevirtual_createaddpackfile);
}

void kq_filevirtual_createclose()
{
    int handle = ptr_tfilevirtualmake.handle;
    // The first close ends "FILE", the member table is then written next to it, and the second
    // close ends "FVRT", whose size so includes the table. filevirtual_readfvrt looks for the
    // table inside "FVRT", so this order matters.
    kq_filechunck_close(handle);
    kq_stringarray_savechunck(ptr_tfilevirtualmake.members, handle);
    kq_filechunck_close(handle);
    if (kq_file_saveclose(handle, ptr_tfilevirtualmake.path, true) != 0)
        kq_chunckform_reportunsaved("kq_filevirtual_createclose", ptr_tfilevirtualmake.path);
    // Taken right after the save and put back at the end, because freeing and printing could
    // change it and the caller reads the save's outcome from it.
    const int32_t saved = kq_file_error;
    kq_stringarray_free(ptr_tfilevirtualmake.members);
    ptr_tfilevirtualmake = {nullptr, -1, 0, {}};
    kq_winbox_printconsol("Filevirtual builder terminated.");
    kq_file_error = saved;
}

// Accepts relative names that do not climb: an empty name, a leading slash of either kind, a colon
// anywhere or a ".." part is refused.
bool kq_filevirtual_issafename(const char* name)
{
    if (name == nullptr || name[0] == 0 || name[0] == '/' || name[0] == '\\') return false;
    if (std::strchr(name, ':') != nullptr) return false;
    for (const char* part = name; *part != 0;) {
        size_t length = std::strcspn(part, "/\\");
        // Only a part that is exactly ".." counts: "a/../b" is refused, while "a/..b" has a part
        // of three characters and passes.
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        part += length;
        if (*part != 0) part++;
    }
    return true;
}

// Returns -1 when the pack cannot be opened, otherwise the number of members that failed, so 0
// means all were written. One failure does not stop the rest.
int kq_filevirtual_extract(const char* name)
{
    if (name == nullptr || name[0] == 0) return -1;
    char extension[KQ_FILEVIRTUAL_TEXTSIZE];
    kq_str_getfileextension(extension, name);
    // A file with the extension "dat" is taken as a bare pack starting at 0; in others the pack's
    // offset is read from the trailer.
    kq_tfilevirtual* pack = kq_filevirtual_insert(name, kq_str_cmpcase(extension, "dat") == 0 ? 0 : -1);
    if (pack == nullptr) return -1;
    int failed = 0;
    for (int i = 0; i < kq_stringarray_getnbstring(pack->members); i++) {
        if (filevirtual_extractmember(pack, i) != 0) failed++;
    }
    kq_filevirtual_delete(pack);
    return failed;
}

// The host is replaced whole by its bytes, the pack and the trailer, so that a failure on the way
// leaves it as it was; the trailer names the host bytes actually kept. A host that is there and
// cannot be read goes to the save, which refuses it and says why.
int kq_filevirtual_attach(const char* pack, const char* host)
{
    const int packsize = kq_file_getsourcesize(pack);
    const int hostsize = kq_file_getsourcesize(host);
    int from = -1;
    // The pack stays unopened when it is empty or the host has size 0, and the negative handle
    // then leads to the failure below.
    if (packsize > 0 && hostsize != 0) kq_file_open(pack, &from, 1);
    if (from < 0) {
        kq_file_error = -1;
        return -1;
    }
    int to;
    kq_file_saveopen(host, &to);
    bool complete = to >= 0 && kq_file_savekeep(to, host) == 0;
    // After the host's bytes are copied, the position is their count, and so also the offset of
    // the pack that follows.
    const int kept = complete ? kq_file_getpos(to) : 0;
    // The order of the tests is the order in the file. A host of 5000 bytes and a pack of 2000
    // give 7004 bytes ending in the int 5000, which kq_filevirtual_insert reads back as the
    // offset.
    complete = complete && kept > 0 && kq_file_transfer(from, to, packsize) == 0 && kq_file_writeint(to, kept) == 4;
    kq_file_close(from);
    // An opened save is closed even when incomplete, with the flag telling which; its result is
    // then the result of the attach.
    if (to >= 0) return kq_file_saveclose(to, host, complete);
    kq_file_error = -1;
    return -1;
}
