// Script functions of the picture module.
#include "engine/image/kq_bitmap.h"

#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_bitmap_internal.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the picture functions callable from scripts: kq_bitmap_ginstall registers one table that
// pairs script names with native functions. Many entries lead straight to a kq_bitmap function,
// while others go through a local wrapper that checks a function pointer, a second picture or a
// block position before passing the call on. The pixel value converters are computed here with
// masks and shifts, mostly in pairs that pack and unpack one layout. The quantization value and
// the DCT block live in the shared ptr_tglobalbitmap, so they carry over from call to call.
constexpr char kq_bindingsource[] = "kq_bitmap";

// A function handed over by a script is used only when it is a native function of the callback
// registry: a number from script data is never called as code.
bool registeredfunction(kq_tpluginfunction function)
{
    // A linear search by address; the name is not needed, so null is passed for it. Callers test
    // for a null function themselves.
    for (int i = 0; i < kq_plugin_callbackgetnbfunction(); ++i) {
        kq_tpluginfunction registered = nullptr;
        kq_plugin_callbackgetindexedfunction(i, nullptr, &registered);
        if (registered == function) return true;
    }
    return false;
}

void kq_gbitmap_setparentclass(kq_tbitmap* picture, void* parent, kq_tparenthook deleter)
{
    // A null deleter is accepted and passed on. An unregistered one drops the whole call, so the
    // parent is not set either.
    if (deleter != nullptr && !registeredfunction(reinterpret_cast<kq_tpluginfunction>(deleter))) return;
    kq_bitmap_setparentclass(picture, parent, deleter);
}

// Plug-in extensions: the registry keeps one function per name, so a new one replaces the last.
int kq_gbitmap_insertextension(const char* name, kq_tpluginfunction function)
{
    // The function must already be in the registry under some name, so a script can only give a
    // known function an extension name. The result is 0 whether or not anything was inserted.
    if (function != nullptr && registeredfunction(function)) kq_plugin_callbackinsert(name, function);
    return 0;
}

// Removes the first entry that matches both function and name. The same function registered under
// another name stays, and no match still returns 0.
int kq_gbitmap_deleteextension(const char* name, kq_tpluginfunction function)
{
    for (int i = 0; i < kq_plugin_callbackgetnbfunction(); ++i) {
        char registeredname[KQ_PLUGIN_NAMESIZE];
        kq_tpluginfunction registered = nullptr;
        kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(i, registeredname, &registered);
        if (registered != function || !kq_plugin_equalcase(registeredname, name)) continue;
        kq_plugin_callbackdelete(callback);
        // Stops at once, because the deletion changes the registry that i is counting through.
        break;
    }
    return 0;
}

// The load and save pairs differ only in the registry name they pass on; insert and delete must
// use the same name for a deletion to find its entry.
int kq_gbitmap_insertloadextension(kq_tpluginfunction function) { return kq_gbitmap_insertextension(kq_bitmapextensionload, function); }
int kq_gbitmap_insertsaveextension(kq_tpluginfunction function) { return kq_gbitmap_insertextension(kq_bitmapextensionsave, function); }
int kq_gbitmap_deleteloadextension(kq_tpluginfunction function) { return kq_gbitmap_deleteextension(kq_bitmapextensionload, function); }
int kq_gbitmap_deletesaveextension(kq_tpluginfunction function) { return kq_gbitmap_deleteextension(kq_bitmapextensionsave, function); }

int kq_gbitmap_getquantization() { return ptr_tglobalbitmap.quantization; }

// Pixel values. w arguments are taken as their low 16 bits; shifts are arithmetic and channels
// outside 0..255 are not masked. The cpu forms hold the same 16-bit values with their bytes
// exchanged.
int low16(int w) { return w & 0xFFFF; }

// Packs 3 bits of red, 3 of green and 2 of blue, from the top down. For 255, 128, 64 the parts are
// 0xE0, 0x10 and 0x01, giving 0xF1.
int kq_gbitmap_pixelconvert24to8(int r, int g, int b) { return (r & 0xE0) | (g & 0xE0) >> 3 | (b & 0xC0) >> 6; }

// The dropped low bits come back as 0 and are not filled in: 0xF1 gives 224, 128, 64, so a full
// red of 255 returns as 224.
void kq_gbitmap_pixelconvert8to24(int i, int32_t* r, int32_t* g, int32_t* b)
{
    *r = i & 0xE0;
    *g = (i & 0x1C) << 3;
    *b = (i & 3) << 6;
}

// Unpacks 5 bits of red, 6 of green and 5 of blue into the top bits of each channel; 0xFFFF gives
// 248, 252, 248.
void kq_gbitmap_pixelconvert16to24(int w, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *r = (w >> 8) & 0xF8;
    *g = (w >> 3) & 0xFC;
    *b = (w << 3) & 0xF8;
}

// Sets bit 15 and packs 5 bits per channel below it: pure red 255, 0, 0 gives 0xFC00. Blue is only
// shifted, so a value above 255 would run into the green bits.
int kq_gbitmap_pixelconvert24to15(int r, int g, int b) { return 0x8000 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3; }

// Bit 15 is masked away, so values with and without it give the same colour; 0xFC00 gives 248, 0,
// 0.
void kq_gbitmap_pixelconvert15to24(int w, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *r = (w >> 7) & 0xF8;
    *g = (w >> 2) & 0xF8;
    *b = (w << 3) & 0xF8;
}

// Red and the top five green bits move down one place, and blue stays where it is.
int kq_gbitmap_pixelconvert16to15(int w)
{
    w = low16(w);
    // The mask 0xFFC0 drops green's lowest bit, which has no room in the 15-bit form. Pure green
    // 0x07E0 becomes 0x03E0, and 0x83E0 with bit 15 set.
    return 0x8000 | (w & 0xFFC0) >> 1 | (w & 0x1F);
}

// Moves red and green up one place and drops bit 15. Green's lowest bit stays 0, so 0x83E0 returns
// as 0x07C0, not the 0x07E0 it may have come from.
int kq_gbitmap_pixelconvert15to16(int w)
{
    w = low16(w);
    return (w & 0x7FE0) << 1 | (w & 0x1F);
}

// Keeps the top 4 bits of A, R, G, B in that order: 255, 128, 64, 32 gives 0xF842. Blue is not
// masked, so it must stay within 0..255 to keep out of green.
int kq_gbitmap_pixelconvert32to16(int a, int r, int g, int b) { return (a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4; }

// Each channel returns as a multiple of 16: 0xF842 gives 240, 128, 64, 32, so full alpha comes
// back as 240.
void kq_gbitmap_pixelconvert16to32(int w, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *a = (w >> 8) & 0xF0;
    *r = (w >> 4) & 0xF0;
    *g = w & 0xF0;
    *b = (w << 4) & 0xF0;
}

// Alpha shrinks to bit 15, which for 0..255 is set from 128 upwards; 127 counts as transparent.
int kq_gbitmap_pixelconvert32to15(int a, int r, int g, int b) { return (a & 0x80) << 8 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3; }

// Alpha comes back as 0 or 128, never 255.
void kq_gbitmap_pixelconvert15to32(int w, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *a = (w >> 8) & 0x80;
    // The colour bits lie as in the form without alpha, and that function ignores bit 15.
    kq_gbitmap_pixelconvert15to24(w, r, g, b);
}

// Uses the same routine as the colour reduction, so scripts get the YUV values that the clustering
// works with.
void kq_gbitmap_pixelconvertrgbtoyuv(int r, int g, int b, int32_t* y, int32_t* u, int32_t* v) { kq_bitmap_rgbtoyuv(r, g, b, y, u, v); }

// Luma gets 4 bits, U and V 2 each: 255, 128, 128 gives 0xF0, 0x08 and 0x02, together 0xFA.
int kq_gbitmap_pixelconvertyuv24to8(int y, int u, int v) { return (y & 0xF0) | (u & 0xC0) >> 4 | (v & 0xC0) >> 6; }

// Dropped bits return as 0, so 0xFA gives 240, 128, 128.
void kq_gbitmap_pixelconvertyuv8to24(int i, int32_t* y, int32_t* u, int32_t* v)
{
    *y = i & 0xF0;
    *u = (i & 0x0C) << 4;
    *v = (i & 3) << 6;
}

// Y takes the high byte, and the top 4 bits of U and V share the low one. Y is not masked, so a
// value above 255 would reach past 16 bits.
int kq_gbitmap_pixelconvertyuv24to16(int y, int u, int v) { return y << 8 | (u & 0xF0) | (v & 0xF0) >> 4; }

void kq_gbitmap_pixelconvertyuv16to24(int w, int32_t* y, int32_t* u, int32_t* v)
{
    w = low16(w);
    *y = (w & 0xF000) >> 8;
    *u = w & 0xF0;
    *v = (w & 0x0F) << 4;
}

// Green is split by the byte exchange: its upper three bits end the low byte after red, and its
// next three start the high byte before blue. Pure red gives 0x00F8, where the plain form has
// 0xF800.
int kq_gbitmap_pixelconvert24to16cpu(int r, int g, int b) { return (b & 0xF8) << 5 | (g & 0x1C) << 11 | (r & 0xF8) | (g & 0xE0) >> 5; }

// Joins green again from bits 2..0, its upper part, and bits 15..13, its lower part.
void kq_gbitmap_pixelconvert16to24cpu(int w, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *r = w & 0xF8;
    *g = (w & 7) << 5 | ((w >> 8) & 0xE0) >> 3;
    *b = ((w >> 8) & 0x1F) << 3;
}

// The low byte holds the set top bit, red and green's upper two bits; the high byte holds green's
// next three bits and blue. Pure red gives 0x00FC, the exchanged 0xFC00.
int kq_gbitmap_pixelconvert24to15cpu(int r, int g, int b)
{
    // Green's upper part is only shifted, so a green above 255 would run into the red bits.
    return (b & 0xF8) << 5 | (g & 0x38) << 10 | (r & 0xF8) >> 1 | g >> 6 | 0x80;
}

// Bit 7, the exchanged top bit, is ignored. Green's upper two bits come from the low byte and its
// next three from the high byte.
void kq_gbitmap_pixelconvert15to24cpu(int w, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *r = (w & 0x7C) << 1;
    *g = (w & 3) << 6 | ((w >> 8) & 0xE0) >> 2;
    *b = ((w >> 8) & 0x1F) << 3;
}

// With 4 bits per channel no channel straddles the two bytes: A and R form the low byte, G and B
// the high one. The channels 255, 128, 64, 32 give 0x42F8, the exchanged 0xF842.
int kq_gbitmap_pixelconvert32to16cpu(int a, int r, int g, int b) { return (g & 0xF0) << 8 | (b & 0xF0) << 4 | (a & 0xF0) | r >> 4; }

// Returns the top 4 bits of each channel with zeros below, as the plain form does: 0x42F8 gives
// 240, 128, 64, 32.
void kq_gbitmap_pixelconvert16to32cpu(int w, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    w = low16(w);
    *a = w & 0xF0;
    *r = (w << 4) & 0xF0;
    *g = (w >> 8) & 0xF0;
    *b = (w >> 4) & 0xF0;
}

// The layout of kq_gbitmap_pixelconvert24to15cpu, except that bit 7 follows the top bit of alpha
// instead of being set for every pixel.
int kq_gbitmap_pixelconvert32to15cpu(int a, int r, int g, int b)
{
    return (b & 0xF8) << 5 | (g & 0x38) << 10 | (g & 0xC0) >> 6 | (a & 0x80) | (r & 0xF8) >> 1;
}

void kq_gbitmap_pixelconvert15to32cpu(int w, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    // After the byte exchange the alpha bit sits in bit 7, already at the weight of 128, so it
    // needs no shift.
    w = low16(w);
    *a = w & 0x80;
    // That function does not read bit 7, so the alpha bit cannot leak into red.
    kq_gbitmap_pixelconvert15to24cpu(w, r, g, b);
}

// U and V share the high byte and Y fills the low one unmasked, so a Y above 255 would run into
// the V bits.
int kq_gbitmap_pixelconvertyuv24to16cpu(int y, int u, int v) { return (u & 0xF0) << 8 | (v & 0xF0) << 4 | y; }

// Y comes back with all 8 bits; U and V come back as multiples of 16.
void kq_gbitmap_pixelconvertyuv16to24cpu(int w, int32_t* y, int32_t* u, int32_t* v)
{
    w = low16(w);
    *y = w & 0xFF;
    *u = (w & 0xF000) >> 8;
    *v = (w & 0x0F00) >> 4;
}

// The block blits report a null source too, after the destination.
void kq_gbitmap_drawbitmap(kq_tbitmap* destination, int x, int y, kq_tbitmap* source, int mode, int fa, int fr, int fg,
                           int fb)
{
    // Returns before the blit, so a null source leaves the destination as it was.
    if (source == nullptr) return kq_geltools_error(kq_bindingsource, __LINE__);
    kq_bitmap_drawbitmap(destination, x, y, source, mode, fa, fr, fg, fb);
}

void kq_gbitmap_drawbitmapblock(kq_tbitmap* destination, int x, int y, int sx, int sy, int w, int h,
                                kq_tbitmap* source, int mode, int fa, int fr, int fg, int fb)
{
    // The same test as for the whole-picture blit, made before any of the block's coordinates are
    // used.
    if (source == nullptr) return kq_geltools_error(kq_bindingsource, __LINE__);
    kq_bitmap_drawbitmapblock(destination, x, y, sx, sy, w, h, source, mode, fa, fr, fg, fb);
}
// Dithering reports a null reference too, after the picture.
void kq_gbitmap_dither(kq_tbitmap* picture, kq_tbitmap* reference)
{
    // Without a reference the picture is left undithered.
    if (reference == nullptr) return kq_geltools_error(kq_bindingsource, __LINE__);
    kq_bitmap_dither(picture, reference);
}

// The DCT work block by column u and row v; positions outside 0..7 read 0 and are not written.
bool dctposition(int u, int v) { return u >= 0 && u < 8 && v >= 0 && v < 8; }

// Rows of eight lie one after another: column 3 of row 2 is element 3 + 8 * 2 = 19. A result of 0
// can mean a stored 0 or a position outside the block.
int kq_gbitmap_readdctblock(int u, int v) { return dctposition(u, v) ? ptr_tglobalbitmap.dctblock[u + 8 * v] : 0; }

void kq_gbitmap_writedctblock(int u, int v, int value)
{
    // The test keeps the index within 0..63. Without it a column of 8 would land in the next row,
    // and larger positions would fall outside the 64 values.
    if (dctposition(u, v)) ptr_tglobalbitmap.dctblock[u + 8 * v] = value;
}

// Hands out the shared block itself, not a copy: values stored through the pointer show up in
// kq_gbitmap_readdctblock, and the holder must keep to the same 64 positions.
int32_t* kq_gbitmap_getdctbuffer() { return ptr_tglobalbitmap.dctblock; }

// The names scripts use. The forms ending in AS spell the name out because the function behind it
// is called something else: a wrapper here, or kq_bitmap_exchangerows behind kq_bitmap_hflip. When
// a function has a wrapper, its entry must name the wrapper, or scripts would bypass the checks. A
// new wrapper becomes callable through this table only once it has an entry.
const kq_tzadbinding kq_bitmap_bindings[] = {
    // Record and module state.
    KQ_ZAD_BINDOBJECT(kq_bitmap_ginstall),
    KQ_ZAD_BIND(kq_bitmap_install),
    KQ_ZAD_BIND(kq_bitmap_getglobalflag),
    KQ_ZAD_BIND(kq_bitmap_setglobalflag),
    KQ_ZAD_BIND(kq_bitmap_setquantization),
    KQ_ZAD_BINDAS("kq_bitmap_getquantization", kq_gbitmap_getquantization),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_setparentclass", kq_gbitmap_setparentclass),
    KQ_ZAD_BIND(kq_bitmap_create),
    KQ_ZAD_BINDOBJECT(kq_bitmap_copy),
    KQ_ZAD_BINDOBJECT(kq_bitmap_merge),
    KQ_ZAD_BIND(kq_bitmap_free),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getname),
    KQ_ZAD_BINDOBJECT(kq_bitmap_setname),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getsizex, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getsizey, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getsize, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getbitpixel, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getcrunch, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getpicture),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getptrpalette),
    KQ_ZAD_BINDINTOBJECTOR(kq_bitmap_setsize, -1),
    KQ_ZAD_BINDINTOBJECTOR(kq_bitmap_changesize, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getrawpixel, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_setrawpixel, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getpixel, -1),
    // Files.
    KQ_ZAD_BIND(kq_bitmap_loadchunck),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_savechunck, -1),
    KQ_ZAD_BIND(kq_bitmap_load),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_save, -1),
    KQ_ZAD_BIND(kq_bitmap_loadqly),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_saveqly, -1),
    KQ_ZAD_BIND(kq_bitmap_loadtxc),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_savetxc, -1),
    KQ_ZAD_BIND(kq_bitmap_loadall),
    KQ_ZAD_BIND(kq_bitmap_saveall),
    KQ_ZAD_BINDAS("kq_bitmap_insertloadextension", kq_gbitmap_insertloadextension),
    KQ_ZAD_BINDAS("kq_bitmap_insertsaveextension", kq_gbitmap_insertsaveextension),
    KQ_ZAD_BINDAS("kq_bitmap_deleteloadextension", kq_gbitmap_deleteloadextension),
    KQ_ZAD_BINDAS("kq_bitmap_deletesaveextension", kq_gbitmap_deletesaveextension),
    KQ_ZAD_BIND(kq_bitmap_loadiff),
    KQ_ZAD_BIND(kq_bitmap_loadpcx),
    KQ_ZAD_BIND(kq_bitmap_loadgif),
    KQ_ZAD_BIND(kq_bitmap_loadtga),
    KQ_ZAD_BIND(kq_bitmap_loadbmp),
    KQ_ZAD_BIND(kq_bitmap_loaddds),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_savegif, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_savetga, -1),
    // Pack methods.
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_crunch, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_decrunch),
    // Palettes, transparency and depth.
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_getpalette, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_setpalette),
    KQ_ZAD_BINDOBJECT(kq_bitmap_setallpalette),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_updatepalette, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_changepalette),
    KQ_ZAD_BINDOBJECT(kq_bitmap_changeallpalette),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_isalphapresent, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_isalphapresentfast, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convert),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convert8),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convert16),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convert24),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convert32),
    KQ_ZAD_BINDOBJECT(kq_bitmap_converttoargb16),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convertfromargb16),
    KQ_ZAD_BINDOBJECT(kq_bitmap_converttoargb15),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convertfromargb15),
    // Colour reduction.
    KQ_ZAD_BINDOBJECT(kq_bitmap_limitcolor),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_dither", kq_gbitmap_dither),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getnbcolor),
    // Effects.
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_smooth, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_smoothmore, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_heighttonormalmap, -1),
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_normaltoheightmap, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_shift),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_hflip", kq_bitmap_exchangerows),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_vflip", kq_bitmap_exchangecolumns),
    KQ_ZAD_BINDOBJECT(kq_bitmap_rotateleft),
    KQ_ZAD_BINDOBJECT(kq_bitmap_rotateright),
    // Pixel values.
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert24to8", kq_gbitmap_pixelconvert24to8),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert8to24", kq_gbitmap_pixelconvert8to24),
    KQ_ZAD_BIND(kq_bitmap_pixelconvert24to16),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert16to24", kq_gbitmap_pixelconvert16to24),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert24to15", kq_gbitmap_pixelconvert24to15),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert15to24", kq_gbitmap_pixelconvert15to24),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert16to15", kq_gbitmap_pixelconvert16to15),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert15to16", kq_gbitmap_pixelconvert15to16),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert32to16", kq_gbitmap_pixelconvert32to16),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert16to32", kq_gbitmap_pixelconvert16to32),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert32to15", kq_gbitmap_pixelconvert32to15),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert15to32", kq_gbitmap_pixelconvert15to32),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertrgbtoyuv", kq_gbitmap_pixelconvertrgbtoyuv),
    KQ_ZAD_BIND(kq_bitmap_pixelconvertyuvtorgb),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertyuv24to8", kq_gbitmap_pixelconvertyuv24to8),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertyuv8to24", kq_gbitmap_pixelconvertyuv8to24),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertyuv24to16", kq_gbitmap_pixelconvertyuv24to16),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertyuv16to24", kq_gbitmap_pixelconvertyuv16to24),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert24to16cpu", kq_gbitmap_pixelconvert24to16cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert16to24cpu", kq_gbitmap_pixelconvert16to24cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert24to15cpu", kq_gbitmap_pixelconvert24to15cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert15to24cpu", kq_gbitmap_pixelconvert15to24cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert32to16cpu", kq_gbitmap_pixelconvert32to16cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert16to32cpu", kq_gbitmap_pixelconvert16to32cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert32to15cpu", kq_gbitmap_pixelconvert32to15cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvert15to32cpu", kq_gbitmap_pixelconvert15to32cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertyuv24to16cpu", kq_gbitmap_pixelconvertyuv24to16cpu),
    KQ_ZAD_BINDAS("kq_bitmap_pixelconvertyuv16to24cpu", kq_gbitmap_pixelconvertyuv16to24cpu),
    // Drawing.
    KQ_ZAD_BINDOBJECTOR(kq_bitmap_drawpixel, -1),
    KQ_ZAD_BINDOBJECT(kq_bitmap_drawline),
    KQ_ZAD_BINDOBJECT(kq_bitmap_drawbox),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_drawbitmap", kq_gbitmap_drawbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_drawbitmapblock", kq_gbitmap_drawbitmapblock),
    KQ_ZAD_BINDOBJECT(kq_bitmap_drawbitmapzoom),
    KQ_ZAD_BINDOBJECT(kq_bitmap_drawbitmapline),
    KQ_ZAD_BINDOBJECT(kq_bitmap_drawtext),
    // Block-compressed textures.
    KQ_ZAD_BINDOBJECT(kq_bitmap_getkqtcsize),
    KQ_ZAD_BINDOBJECT(kq_bitmap_converttokqtc),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convertfromkqtc),
    // DCT codec.
    KQ_ZAD_BIND(kq_bitmap_blockconverttodct),
    KQ_ZAD_BIND(kq_bitmap_blockconvertfromdct),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getdctsize),
    KQ_ZAD_BINDOBJECT(kq_bitmap_converttodct),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convertfromdct),
    KQ_ZAD_BINDAS("kq_bitmap_readdctblock", kq_gbitmap_readdctblock),
    KQ_ZAD_BINDAS("kq_bitmap_writedctblock", kq_gbitmap_writedctblock),
    KQ_ZAD_BINDAS("kq_bitmap_getdctbuffer", kq_gbitmap_getdctbuffer),
    // Vector quantisation.
    KQ_ZAD_BINDOBJECT(kq_bitmap_getvqsize),
    KQ_ZAD_BINDOBJECT(kq_bitmap_converttovq),
    KQ_ZAD_BINDOBJECT(kq_bitmap_convertfromvq),
    KQ_ZAD_BIND(kq_bitmap_newvqtable),
    KQ_ZAD_BINDOBJECT(kq_bitmap_freevqtable),
    KQ_ZAD_BINDOBJECT(kq_bitmap_addvqblock),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getvqcolor),
    KQ_ZAD_BINDOBJECT(kq_bitmap_setvqcolor),
    KQ_ZAD_BINDOBJECT(kq_bitmap_getvqindex),
    KQ_ZAD_BINDOBJECT(kq_bitmap_generatevq),
    KQ_ZAD_BINDOBJECTAS("kq_bitmap_getvqnbblock", kq_bitmap_getvqnbblock),
};

} // namespace

// Registers the whole table with the given gel in one call. The table has static storage, so it
// outlives the call, and the result is 0 in every case.
int kq_bitmap_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_bitmap_bindings);
    return 0;
}
