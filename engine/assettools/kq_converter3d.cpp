// What both exchange texts share: lines read from a memory copy of the file, text gathered and
// saved whole, and the picture names materials are written under.
#include "engine/assettools/kq_converter3d_internal.h"

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Text is handed to the file in writes of about this size.
constexpr size_t converter3d_writesize = 1 << 16;

} // namespace

bool converter3d_readlines(const char* path, bool (*line)(void* user, char* text), void* user,
                           void (*whole)(void* user, const uint8_t* data, int size))
{
    if (kq_file_getsize(path) <= 0) return false;
    const int before = ptr_tfileglobal.nbmemory;
    kq_filememory_install(path);
    if (ptr_tfileglobal.nbmemory == before) return false;
    // By id, not by name: the path may itself name a memory file, which must stay.
    const int id = ptr_tfileglobal.memory[ptr_tfileglobal.nbmemory - 1].id;
    if (const kq_tfilememory* copy = kq_filememory_find(id); copy && whole) whole(user, copy->data, copy->size);
    char text[KQ_STR_BUFFERSIZE];
    int position = 0;
    for (;;) {
        const kq_tfilememory* copy = kq_filememory_find(id);
        if (!copy || kq_zad_readvirtualrawline(copy->data, copy->size, text, &position) != 0) break;
        if (!line(user, text)) break;
    }
    if (kq_tfilememory* copy = kq_filememory_find(id)) kq_filememory_remove(copy);
    return true;
}

converter3d_text& converter3d_text::integer(int value)
{
    char digits[KQ_STR_BUFFERSIZE];
    kq_str_inttodec(digits, value);
    return put(digits);
}

converter3d_text& converter3d_text::real(float value)
{
    char digits[KQ_STR_BUFFERSIZE];
    kq_str_floattodec(digits, value);
    return put(digits);
}

converter3d_text& converter3d_text::quoted(const char* text)
{
    put('"');
    // A quote inside is doubled, which the field reader takes as one quote character.
    for (const char* c = text; *c; c++) {
        if (*c == '"') put('"');
        put(*c);
    }
    return put('"');
}

void converter3d_text::end()
{
    put('\n');
    if (buffer.size() >= converter3d_writesize) flush();
}

bool converter3d_text::flush()
{
    const int n = static_cast<int>(buffer.size());
    if (n > 0 && kq_file_write(handle, buffer.data(), n) != n) failed = true;
    buffer.clear();
    return !failed;
}

int converter3d_save(kq_tscn3d* scene, const char* path, void (*write)(converter3d_text& out, kq_tscn3d* scene))
{
    if (!scene) return -1;
    int handle = -1;
    kq_file_saveopen(path, &handle);
    if (handle < 0) return -1;
    converter3d_text out(handle);
    write(out, scene);
    const bool complete = out.flush();
    return kq_file_saveclose(handle, path, complete);
}

const char* converter3d_picturename(kq_tscn3d* scene, int material)
{
    const char* name = kq_bitmap_getname(kq_material3d_getbitmap(kq_scn3d_getindexedmaterial3d(scene, material)));
    return name ? name : "";
}
