// Property trees in files: the "FIEL" chunk form (also read under "KINF"), its older layout, and
// whole-file load and save.
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"

namespace {

// Loads and saves property trees as FIEL chunks, on their own or as whole files through the
// kq_chunckform helpers. kq_field_loadchunck opens the chunk and readtree picks readnodes or
// readoldlayout by version; readkey then calls kq_field_loadchunck again for a key's sub-tree. The
// levels of that recursion are counted in ptr_tfieldload, which is back at its former value when a
// load ends. A tree whose own layout cannot be read is freed in readtree, and the caller gets
// null.
constexpr int VERSION_OLDEST = 256;
// First version read from a NODE chunk: 2066 still goes to readoldlayout, 2067 to readnodes.
constexpr int VERSION_NODES = 2067;
// Older files store their key names and values as packed arrays; more keys than this is damage.
constexpr int MAXOLDKEYS = 1 << 16;
// The smallest key a writer stores: its three text fields, id and colour, and an empty sub-tree.
constexpr int KEYRECORD = 3 * KQ_FILECHUNCK_HEADERSIZE + KQ_FIELD_NAMESIZE + KQ_FIELD_VALUESIZE +
                          KQ_FIELD_CONTROLSIZE + 2 * kq_chunckform_intschunk(1) + KQ_FILECHUNCK_HEADERSIZE;
// A text size changed in the header would alter the stored key record; the build stops here
// instead.
static_assert(KEYRECORD == 312);

// Nesting of the tree being read, so that a file cannot nest trees (through keys or graphs)
// deeper than the limit.
struct kq_tfieldloadstate {
    int depth;
};

// One counter serves all loads, so two loads must not run at the same time on different threads.
kq_tfieldloadstate ptr_tfieldload;

// The tree holds its keys behind an untyped pointer. Fetch it again after the array is created and
// do not keep an earlier result.
kq_tfieldkey* keys(kq_tfield* field) { return static_cast<kq_tfieldkey*>(field->key); }

// A fixed text field written whole, the bytes after its NUL as zeros.
template <size_t N> void writefield(int handle, const char* tag, const char (&text)[N])
{
    char field[N] = {};
    std::memcpy(field, text, strnlen(text, N - 1));
    kq_filechunck_openwrite(handle, tag);
    kq_filechunck_write(handle, field, N);
    kq_filechunck_close(handle);
}

template <size_t N> void readfield(int handle, char (&text)[N])
{
    // N comes from the array type, so the byte count follows the field's declared size.
    kq_filechunck_read(handle, text, N);
    text[N - 1] = '\0';
}

// The tags are searched from *position, which moves on as chunks are found, so the order here must
// match the one in kq_field_savechunck.
void readkey(kq_tfieldkey* key, int handle, int end, int* position)
{
    kq_chunckform_readchild(handle, end, "KEY_", position, [&] { readfield(handle, key->name); });
    kq_chunckform_readchild(handle, end, "VALU", position, [&] { readfield(handle, key->value); });
    kq_chunckform_readchild(handle, end, "CTRL", position, [&] { readfield(handle, key->control); });
    kq_chunckform_readchild(handle, end, "IDEN", position, [&] { kq_filechunck_readint(handle, &key->id); });
    kq_chunckform_readchild(handle, end, "COLO", position, [&] {
        int color = 0;
        kq_filechunck_readint(handle, &color);
        // The cast keeps all 32 bits: a stored -1 becomes 4294967295, and saving casts it back.
        key->color = static_cast<uint32_t>(color);
    });
    // The probe with an empty action moves *position past the sub-tree, so its start is kept for
    // kq_field_loadchunck to open it again. The next key is then found even when the sub-tree
    // comes back null, and a key without FIEL prints no console error.
    const int start = *position;
    if (kq_chunckform_readchild(handle, end, "FIEL", position, [] {}))
        key->field = kq_field_loadchunck(handle, end, start);
}

bool readnodes(kq_tfield* tree, int handle, int end)
{
    if (kq_filechunck_openread(handle, end, "NODE", 0) < 0) return false;
    int count = 0;
    kq_filechunck_readint(handle, &count);
    // Checked before the array is created, with 312 bytes as the least a key takes: ten keys need
    // 3120 bytes.
    const bool valid = kq_chunckform_validcount(handle, count, KEYRECORD);
    if (valid) {
        kq_array_createdebug(&tree->nbkey, &tree->key, sizeof(kq_tfieldkey), count, __FILE__, __LINE__);
        int position = 4;
        for (int i = 0; i < count; ++i) readkey(&keys(tree)[i], handle, end, &position);
    }
    const int after = kq_filechunck_close(handle);
    if (!valid) return false;
    // Opened only to see whether it exists; the loader opens it again from the same start. ETXT
    // and GRPH are both searched from the end of NODE, so either can be absent without affecting
    // the other.
    if (kq_filechunck_openread(handle, end, "ETXT", after) >= 0) {
        kq_filechunck_close(handle);
        tree->texteditor = kq_winbox_texteditorloadchunck(handle, end, after);
    }
    if (kq_filechunck_openread(handle, end, "GRPH", after) >= 0) {
        kq_filechunck_close(handle);
        tree->grapheditor = kq_grapheditor_loadchunck(handle, end, after);
    }
    return true;
}

// An older array: an int32 count, then the packed cells of cellsize bytes. Null when absent or
// damaged; otherwise a heap block of count cells and the count.
char* readoldarray(int handle, int end, const char* tag, int method, int cellsize, int* count)
{
    if (kq_filechunck_openread(handle, end, tag, 0) < 0) return nullptr;
    kq_filechunck_readint(handle, count);
    const int packedsize = kq_filechunck_getremaining(handle);
    char* cells = nullptr;
    if (*count <= MAXOLDKEYS && kq_chunckform_validpacked(*count, cellsize, packedsize, method)) {
        const int size = *count * cellsize;
        // An empty array still gets one byte, because null means failure to readoldlayout: a count
        // of 0 must give a tree without keys, not an error.
        cells = static_cast<char*>(kq_mem_clearallocdebug(static_cast<uint32_t>(size > 0 ? size : 1), __FILE__, __LINE__));
        if (size > 0) kq_filechunck_readdata(handle, packedsize, size, cells, method);
    }
    kq_filechunck_close(handle);
    return cells;
}

// Layouts below version 2067 keep only names and values.
bool readoldlayout(kq_tfield* tree, int handle, int end, int method)
{
    int nbname = 0, nbvalue = 0;
    char* names = readoldarray(handle, end, "KEY_", method, KQ_FIELD_NAMESIZE, &nbname);
    if (names == nullptr) return false;
    char* values = readoldarray(handle, end, "VALU", method, KQ_FIELD_VALUESIZE, &nbvalue);
    if (values != nullptr) {
        kq_array_createdebug(&tree->nbkey, &tree->key, sizeof(kq_tfieldkey), nbname, __FILE__, __LINE__);
        for (int i = 0; i < nbname; ++i) {
            std::memcpy(keys(tree)[i].name, names + i * KQ_FIELD_NAMESIZE, KQ_FIELD_NAMESIZE - 1);
            // The names decide how many keys there are; values beyond the last name are ignored.
            if (i < nbvalue) std::memcpy(keys(tree)[i].value, values + i * KQ_FIELD_VALUESIZE, KQ_FIELD_VALUESIZE - 1);
        }
    }
    kq_mem_deallocdebug(names, __FILE__, __LINE__);
    kq_mem_deallocdebug(values, __FILE__, __LINE__);
    return values != nullptr;
}

kq_tfield* readtree(int handle, int end)
{
    int version = 0, method = 0;
    if (!kq_chunckform_readint(handle, end, "VERS", 0, &version) || version < VERSION_OLDEST) return nullptr;
    if (!kq_chunckform_readint(handle, end, "PACK", 0, &method)) return nullptr;
    kq_tfield* tree = kq_field_new();
    if (kq_filechunck_openread(handle, end, "NAME", 0) >= 0) {
        kq_filechunck_readpackedstring(handle, tree->name, sizeof tree->name);
        kq_filechunck_close(handle);
    }
    const bool read = version >= VERSION_NODES ? readnodes(tree, handle, end) : readoldlayout(tree, handle, end, method);
    if (read) return tree;
    kq_field_free(tree);
    return nullptr;
}

}  // namespace

kq_tfield* kq_field_loadchunck(int handle, int end, int start)
{
    // Tested before any chunk is opened, so this return leaves nothing to close. readkey has
    // already stepped past the chunk and goes on with the next key.
    if (ptr_tfieldload.depth >= KQ_FIELD_MAXDEPTH) return nullptr;
    if (kq_filechunck_openread(handle, end, "FIEL", start) < 0 &&
        !kq_chunckform_openread(handle, end, "KINF", start, "kq_field_loadchunck() error: [FIEL] not found!"))
        return nullptr;
    ++ptr_tfieldload.depth;
    kq_tfield* tree = readtree(handle, end);
    --ptr_tfieldload.depth;
    kq_filechunck_close(handle);
    return tree;
}

int kq_field_savechunck(kq_tfield* field, int handle)
{
    kq_filechunck_openwrite(handle, "FIEL");
    // The empty chunk stands for no tree: readtree finds no VERS in it and returns null.
    if (field == nullptr) return kq_filechunck_close(handle);
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    // Only readers of the older layout use the stored method.
    kq_chunckform_writeint(handle, "PACK", kq_sys_getpack());
    kq_chunckform_writetext(handle, "NAME", field->name);
    kq_filechunck_openwrite(handle, "NODE");
    kq_filechunck_writeint(handle, field->nbkey);
    for (int32_t i = 0; i < field->nbkey; ++i) {
        const kq_tfieldkey& key = keys(field)[i];
        writefield(handle, "KEY_", key.name);
        writefield(handle, "VALU", key.value);
        writefield(handle, "CTRL", key.control);
        kq_chunckform_writeint(handle, "IDEN", key.id);
        kq_chunckform_writeint(handle, "COLO", static_cast<int>(key.color));
        kq_field_savechunck(key.field, handle);
    }
    kq_filechunck_close(handle);
    // Both follow the closed NODE, which is where readnodes starts looking for them.
    kq_winbox_texteditorsavechunck(field->texteditor, handle);
    kq_grapheditor_savechunck(field->grapheditor, handle);
    return kq_filechunck_close(handle);
}

kq_tfield* kq_field_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_tfield>(filename, kq_field_loadchunck, nullptr);
}

void kq_field_save(kq_tfield* field, const char* filename)
{
    // A null tree stops here and the file is not touched, although the chunk writer could store
    // one.
    if (field != nullptr) kq_chunckform_savereported(field, filename, kq_field_savechunck, "kq_field_save");
}
