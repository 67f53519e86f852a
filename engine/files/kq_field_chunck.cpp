// The "FIEL" chunk form of a property tree (readers also take "KINF") and its files.
#include <cstring>
#include <initializer_list>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"

namespace {

// Reads and writes a property tree as nested chunks, and whole files holding one. Loading opens
// the outer chunk, then field_readopen checks version and method and hands over to field_readnode
// for the current layout or to field_readold for packed arrays. Sub-trees recurse from
// field_readnode through field_read, which watches the depth. Saving writes the current layout
// only and calls itself for each key's sub-tree. Start positions are relative to the enclosing
// payload, and a chunk that was opened has to be closed before its parent is used again.
constexpr char kq_fieldchuncksource[] = "kq_field";
constexpr int KQ_FIELD_VERSIONMIN = 256;
constexpr int KQ_FIELD_VERSIONNODE = 2067;
constexpr int KQ_FIELD_MAXDEPTH = 64;           // nested trees deeper than this are not read
constexpr int KQ_FIELD_MAXEXPANSION = 256;      // bytes one packed byte can give at most
constexpr int KQ_FIELD_ERRORCOLOR = 32768;

// A null field with a positive after means that a chunk was found but gave no tree, so the caller
// can still step past it.
struct kq_tfieldread {
    kq_tfield* field;
    int after; // start of the next sibling, relative to the enclosing payload
};

int field_end(int handle)
{
    return kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ)->end;
}

// Reads one int child of the open chunk, searched from its payload's start; false when absent.
bool field_readintchild(int handle, const char* tag, int* value)
{
    if (kq_filechunck_openread(handle, field_end(handle), tag, 0) < 0) return false;
    // Anything but a full four bytes counts as a failed read. The chunk is closed either way, so
    // the parent is the innermost one again.
    bool read = kq_filechunck_readint(handle, value) == 4;
    kq_filechunck_close(handle);
    return read;
}

// Declared ahead because the calls form a ring: field_read, field_readopen, field_readnode, and
// field_read again for a key's sub-tree.
kq_tfieldread field_read(int handle, int end, int start, int depth);

// Reads the next chunk of a tag from *p into buffer; *p moves past it when it is found.
void field_readkeychunk(int handle, const char* tag, void* buffer, int size, int* p)
{
    // A missing chunk leaves buffer and *p as they were, so an incomplete key keeps its zeros
    // there and the next tag is searched from the same place.
    if (kq_filechunck_openread(handle, field_end(handle), tag, *p) < 0) return;
    kq_filechunck_read(handle, buffer, size);
    *p = kq_filechunck_close(handle);
}

bool field_readnode(int handle, int end, kq_tfield* field, int depth)
{
    if (kq_filechunck_openread(handle, field_end(handle), "NODE", 0) < 0) return false;
    int count = 0;
    // Measured before the count is read, so left includes its four bytes: 404 payload bytes give
    // 404 / 40 = 10 keys at most, checked before the array grows.
    int left = field_end(handle) - kq_file_getpos(handle);
    // Every key takes at least its five 8-byte headers.
    bool ok = kq_filechunck_readint(handle, &count) == 4 && count >= 0 && count <= left / 40;
    if (ok && count > 0) {
        kq_array_insertblockdebug(&field->nbkey, reinterpret_cast<void**>(&field->keys), sizeof(kq_tfieldkey), 0, count,
                                  kq_fieldchuncksource, __LINE__);
        std::memset(field->keys, 0, sizeof(kq_tfieldkey) * static_cast<size_t>(count));
    }
    int p = 4;
    for (int i = 0; ok && i < count; i++) {
        kq_tfieldkey& key = field->keys[i];
        field_readkeychunk(handle, "KEY_", key.name, KQ_FIELD_KEYNAMESIZE, &p);
        field_readkeychunk(handle, "VALU", key.value, KQ_FIELD_VALUESIZE, &p);
        field_readkeychunk(handle, "CTRL", key.control, KQ_FIELD_CONTROLSIZE, &p);
        field_readkeychunk(handle, "IDEN", &key.id, 4, &p);
        field_readkeychunk(handle, "COLO", &key.color, 4, &p);
        kq_sys_invertdata(&key.id, 4);
        kq_sys_invertdata(&key.color, 4);
        // A file may fill a text to its last byte; the forced NUL keeps later string calls inside
        // the buffer.
        key.name[KQ_FIELD_KEYNAMESIZE - 1] = 0;
        key.value[KQ_FIELD_VALUESIZE - 1] = 0;
        key.control[KQ_FIELD_CONTROLSIZE - 1] = 0;
        kq_tfieldread sub = field_read(handle, end, p, depth + 1);
        key.field = sub.field;
        // Zero means no sub-tree chunk was found, and p stays where it is. A sub-tree that is too
        // deep or unreadable still moves p on, so the next key is read from behind it.
        if (sub.after > 0) p = sub.after;
    }
    kq_filechunck_close(handle);
    return ok;
}

// An array of count fixed texts packed with the tree's method, as the older layout keeps them.
bool field_readpacked(int handle, const char* tag, int width, void** texts, int* count, int method)
{
    *texts = nullptr;
    if (kq_filechunck_openread(handle, field_end(handle), tag, 0) < 0) return false;
    int packed = field_end(handle) - kq_file_getpos(handle) - 4;
    // The sizes are compared in 64 bits before anything is allocated: 10 packed bytes allow at
    // most 2560 unpacked ones.
    bool ok = kq_filechunck_readint(handle, count) == 4 && *count >= 0 && packed >= 0 &&
              static_cast<int64_t>(*count) * width <= static_cast<int64_t>(packed) * KQ_FIELD_MAXEXPANSION;
    if (ok && *count > 0) {
        *texts = kq_mem_clearallocdebug(static_cast<uint32_t>(*count * width), kq_fieldchuncksource, __LINE__);
        ok = kq_filechunck_readdata(handle, packed, *count * width, *texts, method) == 0;
    }
    kq_filechunck_close(handle);
    return ok;
}

bool field_readold(int handle, kq_tfield* field, int method)
{
    void* names = nullptr;
    void* values = nullptr;
    int n = 0;
    int m = 0;
    bool ok = field_readpacked(handle, "KEY_", KQ_FIELD_KEYNAMESIZE, &names, &n, method) &&
              field_readpacked(handle, "VALU", KQ_FIELD_VALUESIZE, &values, &m, method);
    if (ok && n > 0) {
        kq_array_insertblockdebug(&field->nbkey, reinterpret_cast<void**>(&field->keys), sizeof(kq_tfieldkey), 0, n,
                                  kq_fieldchuncksource, __LINE__);
        std::memset(field->keys, 0, sizeof(kq_tfieldkey) * static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            const char* name = static_cast<const char*>(names) + i * KQ_FIELD_KEYNAMESIZE;
            // At most size - 1 bytes go into a zeroed key, so the text stays terminated even when
            // the stored cell is full.
            std::memcpy(field->keys[i].name, name, strnlen(name, KQ_FIELD_KEYNAMESIZE - 1));
            // The two arrays may differ in length: keys beyond the last value keep an empty value,
            // and surplus values are dropped.
            if (i < m) {
                const char* value = static_cast<const char*>(values) + i * KQ_FIELD_VALUESIZE;
                std::memcpy(field->keys[i].value, value, strnlen(value, KQ_FIELD_VALUESIZE - 1));
            }
        }
    }
    // field_readpacked can fail after allocating, so both blocks are released here whatever ok
    // says.
    kq_mem_deallocdebug(names, kq_fieldchuncksource, __LINE__);
    kq_mem_deallocdebug(values, kq_fieldchuncksource, __LINE__);
    return ok;
}

// The tree of the open chunk, or null.
kq_tfield* field_readopen(int handle, int end, int depth)
{
    int version = 0;
    int method = 0;
    if (!field_readintchild(handle, "VERS", &version) || version < KQ_FIELD_VERSIONMIN) return nullptr;
    if (!field_readintchild(handle, "PACK", &method)) return nullptr;
    kq_tfield* field = kq_field_new();
    if (kq_filechunck_openread(handle, field_end(handle), "NAME", 0) >= 0) {
        kq_filechunck_readpackedstring(handle, field->name);
        kq_filechunck_close(handle);
    }
    // Version 2066 takes the packed layout and 2067 the node layout. PACK is required for both,
    // though only field_readold uses it.
    bool ok = version >= KQ_FIELD_VERSIONNODE ? field_readnode(handle, end, field, depth) : field_readold(handle, field, method);
    if (ok) return field;
    kq_field_free(field);
    return nullptr;
}

kq_tfieldread field_read(int handle, int end, int start, int depth)
{
    if (kq_filechunck_openread(handle, end, "FIEL", start) < 0) return {nullptr, 0};
    // Too deep a nesting is damage: the sub-tree is passed over.
    kq_tfield* field = depth < KQ_FIELD_MAXDEPTH ? field_readopen(handle, end, depth) : nullptr;
    return {field, kq_filechunck_close(handle)};
}

// Writes the whole fixed buffer and not just the text, so size must not exceed what text points
// to.
void field_writetext(int handle, const char* tag, const char* text, int size)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_write(handle, text, size);
    kq_filechunck_close(handle);
}

void field_writeint(int handle, const char* tag, int value)
{
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_writeint(handle, value);
    kq_filechunck_close(handle);
}

// The engine's compression method for saved files: the system field's "kestrune_pack".
int field_savingmethod()
{
    // The -1 is the component argument of kq_field_getnamedkeyint, not a fallback for a missing
    // key.
    return kq_field_getnamedkeyint(kq_sys_getfield(), "kestrune_pack", -1);
}

} // namespace

kq_tfield* kq_field_loadchunck(int handle, int end, int start)
{
    if (kq_filechunck_openread(handle, end, "FIEL", start) < 0 && kq_filechunck_openread(handle, end, "KINF", start) < 0) {
        kq_winbox_printcolorconsol("kq_field_loadchunck() error: [FIEL] not found!", KQ_FIELD_ERRORCOLOR);
        return nullptr;
    }
    kq_tfield* field = field_readopen(handle, end, 0);
    kq_filechunck_close(handle);
    return field;
}

int kq_field_savechunck(const kq_tfield* field, int handle)
{
    kq_filechunck_openwrite(handle, "FIEL");
    // A null tree becomes an empty FIEL chunk. The reader finds no VERS in it and gives null
    // again, while still stepping past it to the next key.
    if (field == nullptr) return kq_filechunck_close(handle);
    field_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    field_writeint(handle, "PACK", field_savingmethod());
    kq_filechunck_openwrite(handle, "NAME");
    kq_filechunck_writepackedstring(handle, field->name);
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "NODE");
    kq_filechunck_writeint(handle, field->nbkey);
    for (int i = 0; i < field->nbkey; i++) {
        const kq_tfieldkey& key = field->keys[i];
        // This order must match field_readnode, which searches each tag from where the previous
        // chunk ended.
        field_writetext(handle, "KEY_", key.name, KQ_FIELD_KEYNAMESIZE);
        field_writetext(handle, "VALU", key.value, KQ_FIELD_VALUESIZE);
        field_writetext(handle, "CTRL", key.control, KQ_FIELD_CONTROLSIZE);
        field_writeint(handle, "IDEN", key.id);
        field_writeint(handle, "COLO", static_cast<int>(key.color));
        kq_field_savechunck(key.field, handle);
    }
    kq_filechunck_close(handle);
    // The text document and graph writers come with their modules; until then a tree has none.
    for (const char* tag : {"ETXT", "GRPH"}) {
        kq_filechunck_openwrite(handle, tag);
        kq_filechunck_close(handle);
    }
    return kq_filechunck_close(handle);
}

kq_tfield* kq_field_load(const char* filename)
{
    int size = kq_file_getsize(filename);
    if (size <= 0) return nullptr;
    int handle;
    kq_file_open(filename, &handle, 1);
    // The open reports failure through the global kq_file_error, so it is tested before any other
    // file call.
    if (kq_file_error != 0) return nullptr;
    kq_tfield* field = kq_field_loadchunck(handle, size, 0);
    kq_file_close(handle);
    return field;
}

void kq_field_save(const kq_tfield* field, const char* filename)
{
    // Tested before kq_file_kill, so saving a null tree leaves an existing file alone.
    if (field == nullptr) return;
    kq_file_kill(filename);
    int handle;
    kq_file_open(filename, &handle, 0);
    if (kq_file_error != 0) return;
    kq_field_savechunck(field, handle);
    kq_file_close(handle);
}
