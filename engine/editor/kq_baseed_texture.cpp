// The level editor's texture editor: a window over the world's textures, eight thumbnails at a time
// with their picture data, the import and export of all textures as picture files of one format,
// the texture memory figures of the target formats, the material editor of a clicked texture; and
// one world texture edited in the paint program.
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/assettools/kq_quill.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_basic.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_material3d_edit.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Runs a polling window loop over the materials of a level's world: one texture_window record
// carries the window, its menu, the scroll position and the leave flag through the static helpers.
// In each pass the menu code from the previous window test is run first, then box clicks are
// handled, then the thumbnails are drawn, and a new test gives the next code. Import and export
// agree on file names because both build them with texture_filename, and both work in the
// directory chosen just before. Single-texture editing stands apart from the loop, but it takes
// over picture data the same way the import of world textures does: merge into the existing
// record, then release the emptied one.
constexpr char texture_title[] = "Texture editor";
constexpr int texture_sizex = 289, texture_sizey = 174; // units of 2 pixels
constexpr int texture_nbbox = 8;
// Box positions and size are in the same 2-pixel units as the window. The column step is 69 units,
// so 64-unit boxes stand 5 units apart; the row step is 87 units, or 174 pixels, which leaves room
// for the text lines ending below the 160-pixel offset.
constexpr int texture_boxx[4] = {2, 71, 140, 209};
constexpr int texture_boxy[2] = {10, 97};
constexpr int texture_boxsize = 64;
// Must stay twice texture_boxsize: 64 units of 2 pixels are the 128 pixels of a thumbnail.
constexpr int texture_thumbsize = 128; // pixels
constexpr int texture_font = 2;
constexpr int texture_namelength = 17;
constexpr int texture_linesy[3] = {136, 148, 160}; // pixels below the box's top
// One row of four boxes, so a step moves the pictures up or down without changing their columns.
constexpr int texture_scrollstep = 4;
// What a picture costs in system memory beyond its data: the record and its palette.
constexpr int texture_recordbytes = 1536;
constexpr int texture_fullfraction = 256;

// The entry is the text shown in the selector. The extension includes its dot, because
// texture_filename appends it as it stands.
struct texture_format {
    const char* entry;
    const char* extension;
};

constexpr texture_format texture_formats[] = {
    {"Qlx - Dorlith Quillora file format", ".qlx"},
    {"Qly - Old Dorlith Quillora 4 file format", ".qly"},
    {"Tga - Targa file format", ".tga"},
    {"Gif - Compuserve file format", ".gif"},
};

// In each row the first string is the menu title and the rest are its entries; unused slots are
// null and end the row. texture_menucommand finds entries by these same strings, so a changed text
// must be changed there too.
constexpr const char* texture_menu[][6] = {
    {"File", "Import all", "Export all", "Statistic", KQ_WINBOX_MENUSEPARATOR, "Exit"},
    {"Plugin", "Load", "Close", "Launch"},
};

// ---- Picture files ------------------------------------------------------------------------------------

// The extension of the format picked in the list (the small selector without a title), null when
// cancelled.
const char* texture_chooseformat(const char* title)
{
    const int count = static_cast<int>(std::size(texture_formats));
    // The ids are the table positions, so the selector's result can index texture_formats directly
    // after the range check.
    for (int i = 0; i < count; ++i) kq_winbox_addselect(i, texture_formats[i].entry, 0);
    int32_t id = 0;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int chosen = title != nullptr ? kq_winbox_select(title, &id, typed, -1, -1, 0)
                                        : kq_winbox_listselect(&id, typed, -1, -1, 0);
    // The entries are released on the cancelled path too, so that they do not show up in the next
    // selector.
    kq_winbox_freeselect();
    return chosen >= 0 && chosen < count ? texture_formats[chosen].extension : nullptr;
}

// The selector leaves the chosen directory current, where the texture files are then read or
// written; a cancelled choice leaves the current one.
void texture_choosedirectory()
{
    char path[KQ_STR_BUFFERSIZE] = {};
    kq_winbox_fileselect("Select directory", "*", path, -1, -1);
}

// The picture's file: the file part of its name without extension, then the extension.
void texture_filename(char* file, kq_tbitmap* picture, const char* extension)
{
    // Any directory in the picture's name is dropped, so the file is looked up or written in the
    // current directory.
    kq_str_getfilename(file, kq_bitmap_getname(picture));
    kq_str_append(file, extension);
}

// The texture's file loaded (its name printed), or null with the red warning: a file that is there
// but holds no picture is told apart from a missing one.
kq_tbitmap* texture_load(kq_tbitmap* picture, const char* extension)
{
    // On success the caller owns the returned picture and must either hand it to a material or
    // take it over by a merge.
    char file[KQ_STR_BUFFERSIZE];
    texture_filename(file, picture, extension);
    kq_tbitmap* loaded = kq_bitmap_loadall(file);
    if (loaded != nullptr) {
        kq_winbox_printconsol(file);
        return loaded;
    }
    if (kq_winbox_printdamaged("Picture", file)) return nullptr;
    char warning[KQ_STR_BUFFERSIZE] = "Warning, texture not found: ";
    kq_str_append(warning, file);
    kq_baseed_basicwarn(warning);
    return nullptr;
}

// World textures are merged into their existing records, while base textures get the loaded record
// itself. A texture whose file fails to load keeps its present picture, and the import goes on
// with the next one.
void texture_importall(kq_tbase* base, kq_tworld3d* world)
{
    const char* extension = texture_chooseformat(nullptr);
    if (extension == nullptr) return;
    texture_choosedirectory();
    // Taken before the first message, so that kq_winbox_showfailures can tell the rows of this
    // import from older ones.
    const uint32_t before = kq_console_getrowswritten();
    kq_twinboxprogress* progress = kq_winbox_installprogress(-1, -1);
    kq_winbox_printconsol("Importing textures...");
    const char* text = "Importing world3d textures...";
    kq_winbox_progress(progress, text, 0, 0);
    const int count = kq_world3d_getnbmaterial3d(world);
    for (int i = 0; i < count; ++i) {
        kq_tmaterial3d* material = kq_world3d_getindexedmaterial3d(world, i);
        kq_tbitmap* loaded = texture_load(kq_material3d_getbitmap(material), extension);
        if (loaded != nullptr) {
            // The loaded record's data and palette now belong to the material's picture.
            kq_bitmap_merge(kq_material3d_getbitmap(material), loaded);
            // Just the record is released here: kq_bitmap_free would also free the data that the
            // merge has given to the material's picture.
            kq_mem_deallocdebug(loaded, __FILE__, __LINE__);
            kq_material3d_check(material);
        }
        // With 8 textures, i = 3 gives 96 of 256 and the last one, i = 7, gives 224; the call
        // after the loop completes the bar. With no textures the loop body is not entered, so
        // there is no division by zero.
        kq_winbox_progress(progress, text, 0, i * texture_fullfraction / count);
    }
    kq_winbox_progress(progress, text, 0, texture_fullfraction);
    text = "Importing base textures...";
    const int nbbitmap = kq_base_getnbbitmap(base);
    for (int i = 0; i < nbbitmap; ++i) {
        kq_tmaterial3d* material = kq_base_getindexedbitmapmaterial3d(base, i);
        kq_tbitmap* loaded = texture_load(kq_material3d_getbitmap(material), extension);
        if (loaded != nullptr) {
            // The old picture has to be fetched and freed before kq_material3d_setbitmap, after
            // which the material would return the new one. Pointers to the old picture are invalid
            // from here on.
            kq_bitmap_free(kq_material3d_getbitmap(material));
            kq_material3d_setbitmap(material, loaded);
        }
        kq_winbox_progress(progress, text, 0, i * texture_fullfraction / nbbitmap);
    }
    kq_winbox_progress(progress, text, 0, texture_fullfraction);
    kq_winbox_uninstallprogress(progress);
    kq_winbox_showfailures(before);
}

// Walks the world's materials and writes one file for each; an existing name is not asked about
// here.
void texture_exportall(kq_tworld3d* world)
{
    const char* extension = texture_chooseformat("Select picture format to export");
    if (extension == nullptr) return;
    texture_choosedirectory();
    for (int i = 0; i < kq_world3d_getnbmaterial3d(world); ++i) {
        kq_tbitmap* picture = kq_material3d_getbitmap(kq_world3d_getindexedmaterial3d(world, i));
        char file[KQ_STR_BUFFERSIZE];
        texture_filename(file, picture, extension);
        kq_bitmap_saveall(picture, file);
    }
}

// ---- Statistic ----------------------------------------------------------------------------------------

// A few large textures pass 2^31 bytes together: the sums are 64-bit.
struct texture_sums {
    // Apart from count, the fields are totals in bytes, one for each way of storing the same
    // pictures.
    int64_t count = 0, system = 0, bits4 = 0, bits8 = 0, bits16 = 0, s3tc = 0, bits32 = 0;
};

void texture_printsum(const char* label, int64_t value)
{
    char line[KQ_STR_BUFFERSIZE];
    kq_str_copy(line, label);
    kq_str_append(line, std::to_string(value).c_str());
    kq_winbox_printconsol(line);
}

void texture_statistic(kq_tworld3d* world)
{
    texture_sums sums;
    sums.count = kq_world3d_getnbmaterial3d(world);
    for (int i = 0; i < sums.count; ++i) {
        kq_tbitmap* picture = kq_material3d_getbitmap(kq_world3d_getindexedmaterial3d(world, i));
        // Widened before the multiplication, so that the product itself is computed in 64 bits.
        const int64_t pixels = int64_t{kq_bitmap_getsizex(picture)} * kq_bitmap_getsizey(picture);
        // The stored size is read before the alpha test below, which may unpack the picture and so
        // change the figure.
        sums.system += int64_t{kq_bitmap_getsize(picture)} + texture_recordbytes;
        sums.bits4 += pixels / 2 + 1024;
        sums.bits8 += pixels + 64;
        sums.bits16 += pixels * 2;
        // S3tc takes one byte a pixel with alpha and half a byte without. A 256 x 256 picture has
        // 65536 pixels: 32768 bytes without alpha, 65536 with it, against 131072 at 16 bits and
        // 262144 at 32 bits.
        sums.s3tc += kq_bitmap_isalphapresent(picture) ? pixels : pixels / 2;
        sums.bits32 += pixels * 4;
    }
    texture_printsum("Number of textures: ", sums.count);
    texture_printsum("Texture size in system memory: ", sums.system);
    texture_printsum("Texture size 4 bits in video memory: ", sums.bits4);
    texture_printsum("Texture size 8 bits in video memory: ", sums.bits8);
    texture_printsum("Texture size 16 bits in video memory: ", sums.bits16);
    texture_printsum("Texture size s3tc in video memory: ", sums.s3tc);
    texture_printsum("Texture size 32 bits in video memory: ", sums.bits32);
    kq_winbox_consol(-1, -1);
}

// ---- Window ---------------------------------------------------------------------------------------------

struct texture_window {
    kq_tbase* base;
    kq_tworld3d* world;
    kq_twinboxmenu* menu;
    kq_twbwindow* window;
    // first is the index of the texture in box 0. The scroller holds the addresses of these four,
    // so the record must stay in place while the window exists.
    int32_t first, target, zero, count;
    bool leave;
};

// Creation, click test and drawing find a box by this name, "Text0" to "Text7", so they must all
// build it here.
void texture_boxname(char* name, int k)
{
    kq_str_copy(name, "Text");
    kq_str_appenddec(name, k);
}

// The order matters: the window picture is made from the finished menu, the window from that
// picture, and the boxes and scroller are then added to the window.
void texture_open(texture_window& t)
{
    t.menu = kq_winbox_createmenu();
    for (const auto& title : texture_menu)
        for (int i = 1; i < static_cast<int>(std::size(title)) && title[i] != nullptr; ++i)
            kq_winbox_addmenu(t.menu, title[0], title[i]);
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(texture_title, texture_sizex, texture_sizey, t.menu,
                                                       kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                       kq_winbox_getcolor3());
    t.window = kq_winbox_windowcreate(texture_title, picture, t.menu, 0, -1, -1);
    for (int k = 0; k < texture_nbbox; ++k) {
        char name[KQ_STR_BUFFERSIZE];
        texture_boxname(name, k);
        // k % 4 is the column and k / 4 the row: box 5 lies in column 1 of row 1, at 71, 97.
        kq_winbox_windowcreateboxressource(t.window, name, "", texture_boxx[k % 4], texture_boxy[k / 4],
                                           texture_boxsize, texture_boxsize, 0);
    }
    kq_winbox_windowcreatevscrollerressource(t.window, "Name", "", 278, 10, &t.zero, &t.count, texture_scrollstep,
                                             &t.first, &t.target, 0);
}

// Null for a box past the last texture, which callers must test. With first = 4 and count = 10,
// box 5 shows texture 9 and box 6 is empty.
kq_tmaterial3d* texture_shown(texture_window& t, int k)
{
    const int n = t.first + k;
    return n >= 0 && n < t.count ? kq_world3d_getindexedmaterial3d(t.world, n) : nullptr;
}

// The menu entry of the last window test, run.
void texture_menucommand(texture_window& t, int code)
{
    const auto is = [&](const char* title, const char* entry) {
        // The code > 0 test keeps the loop's starting value of -1 from matching an entry.
        return code > 0 && kq_winbox_getmenu(t.menu, title, entry) == code;
    };
    if (is("File", "Import all")) texture_importall(t.base, t.world);
    if (is("File", "Export all")) texture_exportall(t.world);
    if (is("File", "Statistic")) texture_statistic(t.world);
    if (is("File", "Exit")) t.leave = true;
    if (is("Plugin", "Load")) kq_kestrune_pluginload();
    if (is("Plugin", "Close")) kq_kestrune_pluginclose();
    if (is("Plugin", "Launch")) kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr);
}

// One thumbnail in box k: a 16-bit 128 x 128 copy of the picture and three lines of figures.
void texture_drawthumbnail(texture_window& t, int k, kq_tbitmap* picture)
{
    char name[KQ_STR_BUFFERSIZE];
    texture_boxname(name, k);
    const int x = kq_winbox_windowgetposxressource(t.window, name);
    const int y = kq_winbox_windowgetposyressource(t.window, name);
    // Unpacking, conversion and resizing change the picture in place, so they are done on a copy
    // and the world's texture keeps its data.
    kq_tbitmap* thumbnail = kq_bitmap_copy(picture);
    kq_bitmap_crunch(thumbnail, 0);
    kq_bitmap_convert(thumbnail, 16);
    kq_bitmap_changesize(thumbnail, texture_thumbsize, texture_thumbsize);
    kq_winbox_windowdrawbitmap(t.window, x + 2, y + 2, thumbnail, 0);

    // Read before the alpha test, which may leave a packed 32-bit picture unpacked.
    const int stored = kq_bitmap_getsize(picture);
    char lines[3][KQ_STR_BUFFERSIZE];
    kq_str_copy(lines[0], kq_bitmap_getname(picture));
    // Cuts long names to 17 characters; for a shorter name the zero lands beyond the existing end
    // and changes nothing.
    lines[0][texture_namelength] = 0;
    kq_str_copy(lines[1], "");
    // Builds width, height, bits per pixel, packing value and alpha, for example
    // "256*128*8*0*rgb".
    for (int value : {kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture), kq_bitmap_getbitpixel(picture)}) {
        kq_str_appenddec(lines[1], value);
        kq_str_append(lines[1], "*");
    }
    kq_str_appenddec(lines[1], kq_bitmap_getcrunch(picture));
    kq_str_append(lines[1], kq_bitmap_isalphapresent(picture) ? "*argb" : "*rgb");
    kq_str_copy(lines[2], "");
    // Colours are counted in the thumbnail, after its reduction to 16 bits and 128 x 128, so the
    // figure can differ from that of the full picture. The second figure is the stored size plus
    // the record: 65536 stored bytes print as 67072.
    kq_str_appenddec(lines[2], kq_bitmap_getnbcolor(thumbnail));
    kq_str_append(lines[2], "*");
    kq_str_appenddec(lines[2], stored + texture_recordbytes);
    for (int i = 0; i < 3; ++i)
        kq_winbox_windowprint(t.window, lines[i], x, y + texture_linesy[i], texture_font, kq_winbox_getcolor4());
    kq_bitmap_free(thumbnail);
}

void texture_draw(texture_window& t)
{
    // The window goes first, since the thumbnails and their text are drawn over it.
    kq_winbox_windowdisplay(t.window);
    for (int k = 0; k < texture_nbbox; ++k) {
        kq_tmaterial3d* material = texture_shown(t, k);
        if (material != nullptr) texture_drawthumbnail(t, k, kq_material3d_getbitmap(material));
    }
}

} // namespace

// Returns without opening a window when there is no level, no world or no texture. Otherwise it
// runs until Exit is chosen or the window test returns -1, and both ways reach the kill after the
// loop.
void kq_baseed_textureeditor(kq_tbase* base)
{
    kq_tworld3d* world = base != nullptr ? kq_base_getworld3d(base) : nullptr;
    if (world == nullptr || kq_world3d_getnbmaterial3d(world) == 0) return;
    texture_window t{base, world, nullptr, nullptr, 0, 0, 0, 0, false};
    texture_open(t);
    int code = -1;
    for (;;) {
        // Refreshed in each pass, because both the scroller and texture_shown take their upper
        // limit from it.
        t.count = kq_world3d_getnbmaterial3d(world);
        texture_menucommand(t, code);
        if (t.leave) break;
        for (int k = 0; k < texture_nbbox; ++k) {
            char name[KQ_STR_BUFFERSIZE];
            texture_boxname(name, k);
            kq_tmaterial3d* material = texture_shown(t, k);
            // The click is tested before the material, so a click on an empty box is still polled
            // but opens nothing.
            if (kq_winbox_windowtestressource(t.window, name) && material != nullptr) kq_material3d_edit(material);
        }
        texture_draw(t);
        int32_t x = -1, y = -1;
        code = kq_winbox_windowtest(t.window, &x, &y);
        if (code == -1) break;
    }
    kq_winbox_windowkill(t.window);
}

void kq_baseed_edittexture(kq_tbase* base, int n)
{
    kq_tworld3d* world = base != nullptr ? kq_base_getworld3d(base) : nullptr;
    if (world == nullptr) return;
    // A negative result means that no texture was chosen; otherwise n indexes the world's
    // materials. The lambda supplies the name for list entry i.
    n = kq_baseed_choose(n, kq_world3d_getnbmaterial3d(world),
                         [world](int i) {
                             return kq_bitmap_getname(kq_material3d_getbitmap(kq_world3d_getindexedmaterial3d(world, i)));
                         },
                         "Select texture");
    if (n < 0) return;
    kq_tbitmap* picture = kq_material3d_getbitmap(kq_world3d_getindexedmaterial3d(world, n));
    char name[KQ_STR_BUFFERSIZE];
    // Kept in a buffer of its own, because the merge below takes over the edited record and the
    // texture must still be found under its old name.
    kq_str_copy(name, kq_bitmap_getname(picture));
    // The paint program works on a copy, so the world's texture is untouched until the merge. A
    // null result ends the edit with no change.
    kq_tbitmap* edited = kq_quill_main(kq_bitmap_copy(picture));
    if (edited == nullptr) return;
    // Zero is the answer that saves; any other answer frees the edited picture whole, data
    // included.
    if (kq_winbox_request("Do you want to save your modifications?", -1, -1) != 0) {
        kq_bitmap_free(edited);
        return;
    }
    // Merging keeps the picture's address, so the material needs no new pointer. The name is put
    // back afterwards, and then just the emptied record is released, as its data now belongs to
    // the picture.
    kq_bitmap_merge(picture, edited);
    kq_bitmap_setname(picture, name);
    kq_mem_deallocdebug(edited, __FILE__, __LINE__);
}
