// Picture files: the native "QLXF" chunk in all its versions, the old flat "qly" files of the paint
// program, and loading and saving by file extension with plug-in extensions.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_foreign.h"
#include "engine/image/kq_bitmap_internal.h"
#include "engine/kernel/kq_plugin.h"

namespace {

// Versions of the QLXF chunk: without "VERS" a chunk is of the first one; below the second the
// header is one "HEAD" chunk with a 16-byte name; below the third the palette holds 3-byte
// entries; below the fourth the name is a 512-byte field and the palette the whole block as in
// memory; from it the palette's entries are packed; from the fifth the name is a packed string.
constexpr int VERSION_FIRST = 1280;
constexpr int VERSION_SPLITHEADER = 1282;
constexpr int VERSION_PALETTEBLOCK = 1286;
constexpr int VERSION_COUNTEDNAME = 6225;
constexpr int VERSION_PACKEDNAME = 6227;
constexpr int OLDNAMESIZE = 16;
constexpr int PALETTEMETHOD = 3;
constexpr int RGBPALETTESIZE = KQ_BITMAP_NBCOLOR * 3;
constexpr char EMPTYNAME[] = "Null_picture";
constexpr char DAMAGED[] = "kq_bitmap_loadchunck() error: [QLXF] damaged!";

// The old flat files: a 50-byte text header, 256 R, G, B entries, then the pixels; the writer
// ends the file with a trailer that readers take as pixel data.
constexpr char QLYMAGIC[] = "QUILL ";
constexpr char QLYDEPTH[] = "00FF";
constexpr char QLYTRAILER[] = "X_Brivane_Tolk";
constexpr int QLYHEADERSIZE = 50;
constexpr int QLYDATASTART = QLYHEADERSIZE + RGBPALETTESIZE;
constexpr int QLYWIDTHAT = 6;
constexpr int QLYHEIGHTAT = 11;
constexpr int QLYDEPTHAT = 16;
constexpr int QLYCODEAT = 21;
constexpr int QLYDIGITS = 4;

struct kq_tbitmapreader {
    int handle;
    int end;
    int version;
};

void fillrgbpalette(uint8_t* palette, const uint8_t* rgb, int alpha)
{
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n) kq_bitmap_writeentry(palette, n, alpha, rgb[n * 3], rgb[n * 3 + 1], rgb[n * 3 + 2]);
}

template <size_t N>
bool readname(const kq_tbitmapreader& reader, char (&name)[N])
{
    if (kq_filechunck_openread(reader.handle, reader.end, "NAME", 0) < 0) return false;
    if (reader.version >= VERSION_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, name, N);
    else if (reader.version >= VERSION_COUNTEDNAME)
        kq_chunckform_readcountedtext(reader.handle, name, N);
    else
        kq_filechunck_readstring(reader.handle, name, N);
    kq_filechunck_close(reader.handle);
    return true;
}

bool readoldheader(const kq_tbitmapreader& reader, kq_tbitmap* picture)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "HEAD", 0) < 0) return false;
    kq_filechunck_read(reader.handle, picture->name, OLDNAMESIZE);
    picture->name[OLDNAMESIZE - 1] = 0;
    int32_t fields[6] = {};
    for (int32_t& field : fields) kq_filechunck_readint(reader.handle, &field);
    picture->sizex = fields[1];
    picture->sizey = fields[2];
    picture->bitpixel = fields[3];
    picture->crunch = fields[4];
    picture->size = fields[5];
    kq_filechunck_close(reader.handle);
    return true;
}

// The chunks of the five size fields, in the order they are written.
struct kq_tbitmapsizefield {
    const char* tag;
    int32_t* field;
};

std::array<kq_tbitmapsizefield, 5> sizefields(kq_tbitmap* picture)
{
    return {{{"SIZX", &picture->sizex},
             {"SIZY", &picture->sizey},
             {"BITP", &picture->bitpixel},
             {"PACK", &picture->crunch},
             {"SIZE", &picture->size}}};
}

bool readheader(const kq_tbitmapreader& reader, kq_tbitmap* picture)
{
    if (reader.version < VERSION_SPLITHEADER) return readoldheader(reader, picture);
    if (!readname(reader, picture->name)) return false;
    for (const kq_tbitmapsizefield& field : sizefields(picture))
        if (!kq_chunckform_readint(reader.handle, reader.end, field.tag, 0, field.field)) return false;
    return true;
}

// Sizes, depth and stored bytes a picture can have; others mark the file damaged.
bool validheader(int handle, const kq_tbitmap* picture)
{
    const int bits = picture->bitpixel;
    if ((bits == 8 || bits == 16 || bits == 24 || bits == 32) && kq_bitmap_fits(picture->sizex, picture->sizey, bits) &&
        kq_bitmap_validstored(picture))
        return true;
    kq_file_setdamaged(handle, "a picture of %d x %d at %d bits in %d bytes packed by %d", picture->sizex, picture->sizey,
                       bits, picture->size, picture->crunch);
    return false;
}

// The palette of an 8-bit picture in the form of its version; false when the chunk cannot hold it.
bool readpalette(const kq_tbitmapreader& reader, kq_tbitmap* picture)
{
    uint8_t* palette = picture->palette;
    const int payload = kq_filechunck_getremaining(reader.handle);
    if (reader.version < VERSION_PALETTEBLOCK) {
        uint8_t rgb[RGBPALETTESIZE];
        if (!kq_chunckform_present(reader.handle, "PALE", RGBPALETTESIZE, payload)) return false;
        kq_filechunck_read(reader.handle, rgb, RGBPALETTESIZE);
        fillrgbpalette(palette, rgb, 0);
        return true;
    }
    if (reader.version < VERSION_COUNTEDNAME) {
        if (!kq_chunckform_present(reader.handle, "PALE", KQ_BITMAP_PALETTESIZE, payload)) return false;
        kq_filechunck_read(reader.handle, palette, KQ_BITMAP_PALETTESIZE);
        return true;
    }
    if (kq_filechunck_readdata(reader.handle, payload, KQ_BITMAP_PALETTEENTRIES, palette, PALETTEMETHOD) != 0) return false;
    kq_bitmap_rebuildcopies(palette);
    return true;
}

enum class kq_tbitmapread { ok, missing, damaged };

kq_tbitmapread readchild(const kq_tbitmapreader& reader, const char* tag, bool (*read)(const kq_tbitmapreader&, kq_tbitmap*),
                         kq_tbitmap* picture)
{
    if (kq_filechunck_openread(reader.handle, reader.end, tag, 0) < 0) return kq_tbitmapread::missing;
    const bool whole = read(reader, picture);
    kq_filechunck_close(reader.handle);
    return whole ? kq_tbitmapread::ok : kq_tbitmapread::damaged;
}

bool readpixels(const kq_tbitmapreader& reader, kq_tbitmap* picture)
{
    if (!kq_chunckform_present(reader.handle, "SIZE", picture->size, kq_filechunck_getremaining(reader.handle)))
        return false;
    picture->picture = kq_bitmap_newdata(picture->size);
    return kq_filechunck_read(reader.handle, picture->picture, picture->size) == picture->size;
}

// The fields, the palette and the pixels of an open QLXF chunk.
kq_tbitmapread readpicture(const kq_tbitmapreader& reader, kq_tbitmap* picture)
{
    if (!readheader(reader, picture)) return kq_tbitmapread::missing;
    if (picture->name[0] == 0) kq_str_copy(picture->name, EMPTYNAME);
    if (!validheader(reader.handle, picture)) return kq_tbitmapread::damaged;
    if (picture->bitpixel == 8) {
        const kq_tbitmapread palette = readchild(reader, "PALE", readpalette, picture);
        if (palette != kq_tbitmapread::ok) return palette;
    }
    return readchild(reader, "PICT", readpixels, picture);
}

void writepicture(kq_tbitmap* picture, int handle)
{
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", picture->name);
    for (const kq_tbitmapsizefield& field : sizefields(picture)) kq_chunckform_writeint(handle, field.tag, *field.field);
    if (picture->bitpixel == 8) {
        kq_filechunck_openwrite(handle, "PALE");
        kq_filechunck_writedata(handle, KQ_BITMAP_PALETTEENTRIES, picture->palette, PALETTEMETHOD);
        kq_filechunck_close(handle);
    }
    kq_filechunck_openwrite(handle, "PICT");
    kq_filechunck_write(handle, picture->picture, picture->size);
    kq_filechunck_close(handle);
}

bool sametext(const char* field, const char* text)
{
    char copy[8] = {};
    std::memcpy(copy, field, std::strlen(text));
    return kq_str_cmpcase(copy, text) == 0;
}

// Four hexadecimal digits at the field (the parser stops at the first that is not one), plus one.
int qlysize(const char* field)
{
    char number[2 + QLYDIGITS + 1] = "0x";
    std::memcpy(number + 2, field, QLYDIGITS);
    return kq_str_dectoint(number) + 1;
}

// The header of a qly file into the picture; false when it is not one.
bool readqlyheader(const char* header, kq_tbitmap* picture)
{
    if (!sametext(header, QLYMAGIC) || !sametext(header + QLYDEPTHAT, QLYDEPTH)) return false;
    picture->sizex = qlysize(header + QLYWIDTHAT);
    picture->sizey = qlysize(header + QLYHEIGHTAT);
    picture->bitpixel = 8;
    picture->crunch = sametext(header + QLYCODEAT, "FC") ? 1 : 0;
    return true;
}

// The pixels and palette of an open qly file of that size; false when they are not all there.
bool readqly(int handle, int filesize, kq_tbitmap* picture)
{
    char header[QLYHEADERSIZE];
    uint8_t rgb[RGBPALETTESIZE];
    if (kq_file_read(handle, header, QLYHEADERSIZE) != QLYHEADERSIZE || !readqlyheader(header, picture)) return false;
    if (!kq_chunckform_present(handle, "colour table", QLYDATASTART, filesize)) return false;
    picture->size = filesize - QLYDATASTART;
    if (!validheader(handle, picture)) return false;
    kq_file_read(handle, rgb, RGBPALETTESIZE);
    fillrgbpalette(picture->palette, rgb, 255);
    picture->picture = kq_bitmap_newdata(picture->size);
    return kq_file_read(handle, picture->picture, picture->size) == picture->size;
}

// Four digits of a size less one: the last four of its eight lower-case hexadecimal digits.
void writeqlydigits(char* at, int size)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<uint32_t>(size - 1));
    std::memcpy(at, digits + 8 - QLYDIGITS, QLYDIGITS);
}

void writeqly(kq_tbitmapwriter& out, const kq_tbitmap* picture)
{
    char header[QLYHEADERSIZE + 1];
    std::snprintf(header, sizeof header, "%sxxxx*xxxx %s NC 00000000%17s\x1A", QLYMAGIC, QLYDEPTH, "");
    writeqlydigits(header + QLYWIDTHAT, picture->sizex);
    writeqlydigits(header + QLYHEIGHTAT, picture->sizey);
    uint8_t rgb[RGBPALETTESIZE];
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n) std::memcpy(rgb + n * 3, picture->palette + n * 4 + 1, 3);
    out.write(reinterpret_cast<const uint8_t*>(header), QLYHEADERSIZE);
    out.write(rgb, RGBPALETTESIZE);
    out.write(picture->picture, picture->size);
    out.write(reinterpret_cast<const uint8_t*>(QLYTRAILER), static_cast<int>(std::strlen(QLYTRAILER)));
}

// The engine's readers and writers by extension. Readers are also the fallbacks of loadall, tried
// in this order; only a native file keeps its stored name then.
struct kq_tbitmapreaderformat {
    const char* extension;
    kq_tbitmap* (*load)(const char* path);
};

struct kq_tbitmapwriterformat {
    const char* extension;
    int (*save)(kq_tbitmap* picture, const char* path);
};

const kq_tbitmapreaderformat kq_bitmap_readers[] = {
    {"qlx", kq_bitmap_load},
    {"qly", kq_bitmap_loadqly},
    {"txc", kq_bitmap_loadtxc},
    {"iff", kq_bitmap_loadiff},
    {"lbm", kq_bitmap_loadiff},
    {"pcx", kq_bitmap_loadpcx},
    {"tga", kq_bitmap_loadtga},
    {"gif", kq_bitmap_loadgif},
    {"bmp", kq_bitmap_loadbmp},
    {"dds", kq_bitmap_loaddds},
};
constexpr int NATIVEREADER = 0;

const kq_tbitmapwriterformat kq_bitmap_writers[] = {
    {"tga", kq_bitmap_savetga},
    {"gif", kq_bitmap_savegif},
    {"qly", kq_bitmap_saveqly},
    {"txc", kq_bitmap_savetxc},
    {"qlx", kq_bitmap_save},
};

template <class Format, size_t N> const Format* formatof(const Format (&formats)[N], const char* extension)
{
    for (const Format& format : formats)
        if (kq_str_cmpcase(format.extension, extension) == 0) return &format;
    return nullptr;
}

// Walks the registry's callbacks of that name, asking each for its extension (written by run into
// a 512-byte buffer) until visit accepts one; run and visit set the parameter cells they need.
template <class Ask, class Visit> bool walkextensions(const char* callbackname, Ask ask, Visit visit)
{
    const int count = kq_plugin_callbackgetnbfunction();
    for (int i = 0; i < count; ++i) {
        char name[KQ_PLUGIN_NAMESIZE];
        kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(i, name, nullptr);
        if (callback == nullptr || !kq_plugin_equalcase(name, callbackname)) continue;
        char extension[KQ_STR_BUFFERSIZE] = {};
        ask(callback, extension);
        extension[KQ_STR_MAXLENGTH] = 0;
        if (visit(callback, extension)) return true;
    }
    return false;
}

kq_tbitmap* loadbyplugin(const char* path, const char* extension)
{
    kq_tbitmap* picture = nullptr;
    walkextensions(
        kq_bitmapextensionload,
        [](kq_tplugincallback* callback, char* buffer) {
            kq_plugin_callbacksetvoidparameter(0, nullptr);
            kq_plugin_callbacksetvoidparameter(1, buffer);
            kq_plugin_callbackrunvoidfunction(callback);
        },
        [&](kq_tplugincallback* callback, const char* handled) {
            if (kq_str_cmpcase(handled, extension) != 0) return false;
            kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(path));
            kq_plugin_callbacksetvoidparameter(1, nullptr);
            picture = static_cast<kq_tbitmap*>(kq_plugin_callbackrunvoidfunction(callback));
            return picture != nullptr;
        });
    return picture;
}

bool savebyplugin(kq_tbitmap* picture, const char* path, const char* extension)
{
    return walkextensions(
        kq_bitmapextensionsave,
        [](kq_tplugincallback* callback, char* buffer) {
            kq_plugin_callbacksetvoidparameter(0, nullptr);
            kq_plugin_callbacksetvoidparameter(1, nullptr);
            kq_plugin_callbacksetvoidparameter(2, buffer);
            kq_plugin_callbackrunintfunction(callback);
        },
        [&](kq_tplugincallback* callback, const char* handled) {
            if (kq_str_cmpcase(handled, extension) != 0) return false;
            kq_plugin_callbacksetvoidparameter(0, picture);
            kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(path));
            kq_plugin_callbacksetvoidparameter(2, nullptr);
            kq_plugin_callbackrunintfunction(callback);
            return true;
        });
}

// The path's other files of the same name, in the readers' order (the path itself was read already).
kq_tbitmap* loadsibling(const char* path)
{
    char base[KQ_STR_BUFFERSIZE];
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(base, path);
    kq_str_getfilename(name, path);
    kq_str_append(base, name);
    for (const kq_tbitmapreaderformat& reader : kq_bitmap_readers) {
        char sibling[KQ_STR_BUFFERSIZE];
        kq_str_copy(sibling, base);
        kq_str_append(sibling, ".");
        kq_str_append(sibling, reader.extension);
        if (kq_str_cmp(sibling, path) == 0) continue;
        kq_tbitmap* picture = reader.load(sibling);
        if (picture == nullptr) continue;
        if (&reader != &kq_bitmap_readers[NATIVEREADER]) kq_str_copy(picture->name, name);
        return picture;
    }
    return nullptr;
}

} // namespace

kq_tbitmap* kq_bitmap_loadchunck(int handle, int end, int start)
{
    if (kq_filechunck_openread(handle, end, "QLXF", start) < 0) return nullptr;
    kq_tbitmapreader reader{handle, end, VERSION_FIRST};
    kq_chunckform_readint(handle, end, "VERS", 0, &reader.version);
    kq_tbitmap* picture = kq_bitmap_newrecord();
    kq_tbitmapread result = readpicture(reader, picture);
    if (result == kq_tbitmapread::ok && kq_file_isdamaged(handle)) result = kq_tbitmapread::damaged;
    kq_filechunck_close(handle);
    if (result == kq_tbitmapread::ok) return picture;
    if (result == kq_tbitmapread::damaged) kq_winbox_printcolorconsol(DAMAGED, KQ_CHUNCKFORM_ERRORCOLOR);
    kq_bitmap_free(picture);
    return nullptr;
}

int kq_bitmap_savechunck(kq_tbitmap* picture, int handle)
{
    kq_filechunck_openwrite(handle, "QLXF");
    if (picture != nullptr) writepicture(picture, handle);
    return kq_filechunck_close(handle);
}

kq_tbitmap* kq_bitmap_load(const char* path)
{
    return kq_chunckform_loadfile<kq_tbitmap>(path, kq_bitmap_loadchunck, nullptr);
}

int kq_bitmap_save(kq_tbitmap* picture, const char* path)
{
    if (picture == nullptr) return -1;
    if (kq_chunckform_savefile(picture, path, kq_bitmap_savechunck) == 0) return 0;
    kq_chunckform_reportunsaved("kq_bitmap_save", path);
    return -1;
}

kq_tbitmap* kq_bitmap_loadqly(const char* path)
{
    int handle = -1;
    kq_file_open(path, &handle, 1);
    if (handle < 0 || kq_file_error != 0) return nullptr;
    kq_tbitmap* picture = kq_bitmap_newrecord();
    kq_str_getfilename(picture->name, path);
    const bool read = readqly(handle, ptr_tfileglobal.handle[handle].size, picture);
    kq_file_close(handle);
    if (read) return picture;
    kq_bitmap_free(picture);
    return nullptr;
}

int kq_bitmap_saveqly(kq_tbitmap* picture, const char* path)
{
    return kq_bitmap_writewhole(picture, path, 8, "kq_bitmap_saveqly", writeqly);
}

kq_tbitmap* kq_bitmap_loadall(const char* path)
{
    if (path == nullptr) return nullptr;
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    const kq_tbitmapreaderformat* reader = formatof(kq_bitmap_readers, extension);
    kq_tbitmap* picture = reader != nullptr ? reader->load(path) : loadbyplugin(path, extension);
    return picture != nullptr ? picture : loadsibling(path);
}

int kq_bitmap_saveall(kq_tbitmap* picture, const char* path)
{
    if (picture == nullptr || path == nullptr) return -1;
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    if (const kq_tbitmapwriterformat* writer = formatof(kq_bitmap_writers, extension))
        return writer->save(picture, path);
    return savebyplugin(picture, path, extension) ? 0 : kq_bitmap_save(picture, path);
}
