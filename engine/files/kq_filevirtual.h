// Virtual packs: files holding many members and a directory of their names, mounted so that the
// file layer opens their members by name after the memory files and before the platform. Also the
// pack builder ("FVRT" packs), extraction of a pack's members and appending a pack to a host file.
#pragma once

#include "engine/core/kq_parentclass.h"

struct kq_tgel;
struct kq_tstringarray;
struct kq_txarray;

// One mounted pack; its address is the pack's handle while it stays mounted.
struct kq_tfilevirtual {
    char* filename;
    void* parentclass;
    kq_tparenthook deleter;
    kq_tstringarray* members; // text = member name, user value = size, user id = absolute position
    int handle;               // file handle of the pack, open for reading while mounted
};

extern kq_txarray* filevirtual_txarray;

kq_txarray* kq_filevirtual_install();
void kq_filevirtual_uninstall();
// Mounts the pack at offset (-1: the offset stored in the file's last four bytes); null on failure.
kq_tfilevirtual* kq_filevirtual_insert(const char* name, int offset);
void kq_filevirtual_delete(kq_tfilevirtual* pack);
void* kq_filevirtual_getparentclass(const kq_tfilevirtual* pack);
void kq_filevirtual_setparentclass(kq_tfilevirtual* pack, void* parentclass, kq_tparenthook deleter);
int kq_filevirtual_gethandle(const kq_tfilevirtual* pack);
int kq_filevirtual_getfileoffset(const kq_tfilevirtual* pack, int index);
int kq_filevirtual_getfilesize(const kq_tfilevirtual* pack, int index);
// The first mounted pack, in mounting order, holding the member name (case ignored), with the
// member's index in *index; null and index 0 when no pack holds it.
kq_tfilevirtual* kq_filevirtual_findfile(const char* name, int* index);
kq_tfilevirtual* kq_filevirtual_getnamedfilevirtual(const char* name);
int kq_filevirtual_getnbfilevirtual();
kq_tfilevirtual* kq_filevirtual_getindexedfilevirtual(int index);

// The pack builder: one pack at a time, between createopen and createclose.
void kq_filevirtual_createopen(const char* path);
int kq_filevirtual_createaddfile(const char* source, const char* member);
int kq_filevirtual_createadddirectory(const char* directory, const char* packdirectory, int first, int count);
int kq_filevirtual_createadddirectorysort(void* a, void* b, void* user);
int kq_filevirtual_createaddpackfile(const char* source, const char* member, int method);
int kq_filevirtual_createaddpackdirectory(const char* directory, const char* packdirectory, int method, int first,
                                          int count);
void kq_filevirtual_createclose();

// Writes every member to a file of its name; member names that would leave the current folder
// ("..", absolute names, drive prefixes) are refused. Returns the count of members refused or
// failed, 0 when all were written, -1 when the pack could not be mounted.
int kq_filevirtual_extract(const char* name);
// Appends the pack to the host file, followed by the host's former size (little-endian int): 0, or
// -1 when nothing was attached (either file missing or empty, or a failed read or write, which
// leaves the host as it was).
int kq_filevirtual_attach(const char* pack, const char* host);
// True for a member name that stays inside the folder it is extracted to.
bool kq_filevirtual_issafename(const char* name);

int kq_filevirtual_ginstall(kq_tgel* gel);

// A mounted pack as an object; unmounting the pack frees the object through its parent class.
class kq_filevirtual {
public:
    kq_tfilevirtual* record;

    static kq_filevirtual* insert(char* name, int offset);
    static kq_filevirtual* getnamedfilevirtual(char* name);
    void _delete();
    static void deleteclass(kq_filevirtual* wrapper);
    ~kq_filevirtual() = default;
};
