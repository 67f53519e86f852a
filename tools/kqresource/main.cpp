// kqresource: draws the engine's resource pack and writes it as a C++ source that the programs
// carrying the pack link.
//
//   kqresource <source.cpp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"
#include "tools/kq_hostfile.h"
#include "tools/kq_hostsource.h"
#include "tools/kqresource/kqresource.h"

namespace {

// 64 MiB, 67,108,864 bytes, passed to kq_hostfile_startdriver. The largest skin picture, the 640
// by 480 start-up picture, takes 1,228,800 bytes of pixels while it is held at 32 bits.
constexpr int KQRESOURCE_HEAP = 64 * 1024 * 1024;
constexpr char KQRESOURCE_PACK[] = "kqresource.pack";
// LZ then Huffman: the pictures stay packed in the pack and unpack on their first pixel access.
constexpr int KQRESOURCE_PACKMETHOD = 5;

// The members in the order the pack lists them.
const char* const KQRESOURCE_MEMBERS[] = {
    "winbox/logokestrune.qlx",
    "winbox/font_kestrunelow.qlx",
    "winbox/font_kestrunebold.qlx",
    "winbox/font_kestrunemonospaced.qlx",
    "winbox/font_kestruneproportional.qlx",
    "winbox/icons.qlx",
    "winbox/mainmenu.qlx",
    "winbox/submenuselect.qlx",
    "winbox/winbackground.qlx",
    "winbox/winbutton.qlx",
    "winbox/winborderleft.qlx",
    "winbox/winborderright.qlx",
    "winbox/winborderbottom.qlx",
    "winbox/button.qlx",
    "winbox/hscroller.qlx",
    "winbox/hcursor.qlx",
    "winbox/vscroller.qlx",
    "winbox/vcursor.qlx",
    "winbox/colorpck.qlx",
    "winbox/checkbox.qlx",
    "winbox/cursor.qlx",
    "winbox/progressbar.qlx",
    "splashscreen.qlx",
};

// Packs alpha into the lowest byte, then red, green and blue upwards. Alpha 255, red 240, green
// 176, blue 48 gives 0x30B0F0FF. palettedpicture takes the bytes apart in this same order, so the
// two must change together.
uint32_t rawargb(tkqcolor c)
{
    return uint32_t{c.a} | uint32_t{c.r} << 8 | uint32_t{c.g} << 16 | uint32_t{c.b} << 24;
}

// An 8-bit picture whose palette holds exactly the canvas's colours; null when they are too many.
kq_tbitmap* palettedpicture(const tkqpicture& drawn)
{
    // The first pass only collects the distinct colours, with 0 as a placeholder entry. Counting
    // them before the bitmap is created means the null return has nothing to free.
    std::map<uint32_t, int> index;
    for (tkqcolor c : drawn.canvas.pixel) index.emplace(rawargb(c), 0);
    if (index.size() > KQ_BITMAP_NBCOLOR) return nullptr;
    kq_tbitmap* picture = kq_bitmap_create(drawn.member.c_str(), drawn.canvas.sizex, drawn.canvas.sizey, 8);
    int n = 0;
    // The map iterates by rising key, so palette entries are numbered by packed value, blue
    // weighing most, and not by where a colour first appears. The same canvas therefore always
    // gives the same palette.
    for (auto& [argb, entry] : index) {
        entry = n;
        kq_bitmap_setpalette(picture, n++, argb & 0xFF, argb >> 8 & 0xFF, argb >> 16 & 0xFF, argb >> 24);
    }
    // Each pixel's colour was entered in the first pass, so this lookup never adds an entry.
    for (int y = 0; y < drawn.canvas.sizey; ++y)
        for (int x = 0; x < drawn.canvas.sizex; ++x)
            kq_bitmap_setrawpixel(picture, x, y, index[rawargb(drawn.canvas.pixel[size_t(y) * drawn.canvas.sizex + x])]);
    return picture;
}

kq_tbitmap* truecolourpicture(const tkqpicture& drawn)
{
    kq_tbitmap* picture = kq_bitmap_create(drawn.member.c_str(), drawn.canvas.sizex, drawn.canvas.sizey, 32);
    for (int y = 0; y < drawn.canvas.sizey; ++y)
        for (int x = 0; x < drawn.canvas.sizex; ++x)
            kq_bitmap_setrawpixel(picture, x, y, rawargb(drawn.canvas.pixel[size_t(y) * drawn.canvas.sizex + x]));
    // The pixels are written as 32-bit values first, so the conversion to the picture's own depth
    // has to follow the loop.
    kq_bitmap_convert(picture, drawn.bits);
    return picture;
}

// The picture in the native format, packed, as a memory file of its member name.
bool store(const tkqpicture& drawn)
{
    // The bitmap made here belongs to this function, which frees it after saving. Success is
    // judged by the size of the memory file.
    kq_tbitmap* picture = drawn.bits == 8 ? palettedpicture(drawn) : truecolourpicture(drawn);
    if (!picture) return false;
    kq_bitmap_crunch(picture, KQRESOURCE_PACKMETHOD);
    kq_filememory_directcreate(drawn.member.c_str());
    kq_bitmap_save(picture, drawn.member.c_str());
    kq_bitmap_free(picture);
    return kq_file_getsize(drawn.member.c_str()) > 0;
}

// The pictures packed in the listed order; false when one is missing or failed.
bool buildpack()
{
    std::map<std::string, const tkqpicture*> byname;
    std::vector<tkqpicture> fonts = kqresource_fonts();
    std::vector<tkqpicture> skin = kqresource_skin();
    // The map points into the two vectors, which must stay alive and unresized until the loop
    // below ends. If a name occurs in both, the skin's picture replaces the font's.
    for (const std::vector<tkqpicture>* set : {&fonts, &skin})
        for (const tkqpicture& drawn : *set) byname[drawn.member] = &drawn;
    kq_filememory_directcreate(KQRESOURCE_PACK);
    kq_filevirtual_createopen(KQRESOURCE_PACK);
    // Catches a drawn picture that is not listed: 24 names against the 23 listed make the result
    // false even if each listed one is stored.
    bool complete = byname.size() == std::size(KQRESOURCE_MEMBERS);
    for (const char* member : KQRESOURCE_MEMBERS) {
        auto found = byname.find(member);
        bool stored = found != byname.end() && store(*found->second);
        // A failure does not end the loop, so one run reports each member that could not be
        // stored.
        if (!stored || kq_filevirtual_createaddfile(member, member) != 0) {
            std::fprintf(stderr, "kqresource: cannot store %s\n", member);
            complete = false;
        }
        kq_filememory_uninstall(member);
    }
    kq_filevirtual_createclose();
    return complete;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kqresource <source.cpp>\n");
        return 2;
    }
    if (!kqresource_glyphsvalid()) {
        std::fprintf(stderr, "kqresource: a glyph row has the wrong length\n");
        return 1;
    }
    // Both checks above return before the driver starts and so need no teardown. From here on
    // failures leave result at 1 and fall through to the shutdown calls.
    kq_hostfile_startdriver(KQRESOURCE_HEAP);
    kq_bitmap_install();
    int result = 1;
    if (buildpack()) {
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(KQRESOURCE_PACK, &data, &size);
        // The source text is built from the pack's own buffer, so the pack may be uninstalled only
        // after this.
        std::string source = kq_hostsource_bytes("The engine's resource pack, drawn by tools/kqresource at build time.",
                                                 "kq_kestrune_filebuffer", "kq_kestrune_filebuffersize",
                                                 static_cast<const unsigned char*>(data), size);
        if (kq_hostfile_write(argv[1], source.data(), source.size()))
            result = 0;
        else
            std::fprintf(stderr, "kqresource: cannot write %s\n", argv[1]);
    }
    kq_filememory_uninstall(KQRESOURCE_PACK);
    kq_file_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return result;
}
