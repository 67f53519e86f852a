// Pictures: one plain record per 2D picture (textures, glyph grids, cursors, video frames, script
// pictures) with its pixel data, a 256-entry palette and the pack method of the stored data.
//
// Pixel (x, y) of plain data lies at byte (y * sizex + x) * bitpixel / 8, rows from the top without
// padding:  8 bits  one palette index
//          16 bits  RGB565 stored low byte first
//          24 bits  R, G, B
//          32 bits  A, R, G, B
// The palette block holds 256 entries of A, R, G, B, then the 256 RGB565 copies of their colours,
// low byte first; every palette writer keeps the copies in step.
//
// Every operation accepts a null picture and then does nothing or answers 0 or null. A packed picture
// is unpacked in place on its first pixel access and stays plain afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tgel;

constexpr int KQ_BITMAP_NAMESIZE = 512;
constexpr int KQ_BITMAP_NBCOLOR = 256;
// Bytes of the A, R, G, B entries; the RGB565 copies follow them.
constexpr int KQ_BITMAP_PALETTEENTRIES = KQ_BITMAP_NBCOLOR * 4;
constexpr int KQ_BITMAP_PALETTESIZE = KQ_BITMAP_PALETTEENTRIES + KQ_BITMAP_NBCOLOR * 2;
// The largest plain pixel data a picture may have: 16,384 x 16,384 pixels at 32 bits (1 GiB).
// Sizes are computed in 64 bits and anything larger is refused, so that no size wraps around into a
// small allocation.
constexpr int64_t KQ_BITMAP_MAXDATASIZE = int64_t{16384} * 16384 * 4;
// Pack methods 0 (plain) to 10.
constexpr int KQ_BITMAP_NBCRUNCH = 11;
// Channel bits of the pixel writers' write mask.
constexpr uint32_t KQ_BITMAP_ALLCHANNELS = 15;

struct kq_tbitmap {
    char name[KQ_BITMAP_NAMESIZE]; // file name without directory and extension when made from a path
    void* parentclass;             // the wrapper object registered with the picture, null when none
    kq_tparenthook deleteclass;    // called with parentclass when the picture is freed or merged
    int32_t sizex;                 // width, at least 1
    int32_t sizey;                 // height, at least 1
    int32_t bitpixel;              // 8, 16, 24 or 32
    int32_t crunch;                // pack method of the stored data, 0 (plain) to 10
    int32_t size;                  // bytes of stored data: the plain size or the packed length
    uint8_t* palette;              // KQ_BITMAP_PALETTESIZE bytes, whatever the depth
    uint8_t* picture;              // size bytes
};
static_assert(offsetof(kq_tbitmap, name) == 0);

// The module's one state block.
struct kq_tglobalbitmap {
    uint32_t globalflag;    // channel write mask of the pixel writers: 1 alpha, 2 red, 4 green, 8 blue
    int32_t dctblock[64];   // 8x8 work block of the DCT codec
    int32_t quantization;   // 0..64, read by the lossy pack methods
};

extern kq_tglobalbitmap ptr_tglobalbitmap;

// Module state.
void kq_bitmap_install();
int kq_bitmap_getglobalflag();
void kq_bitmap_setglobalflag(int flag);
// Stores the level clamped to 0..64.
void kq_bitmap_setquantization(int level);

// Life cycle.
// Bits up to 8 give 8, up to 16 give 16, up to 24 give 24, more give 32; sizes below 1 become 1.
// The pixels are 0 and the palette is the colour cube of a new picture. Null when the data would
// exceed KQ_BITMAP_MAXDATASIZE.
kq_tbitmap* kq_bitmap_create(const char* path, int sizex, int sizey, int bits);
// Record, palette and stored data (packed or not) duplicated; the copy has no parent class.
kq_tbitmap* kq_bitmap_copy(kq_tbitmap* picture);
// Moves the second picture into the first: both wrappers are deleted, the first's data and palette
// released, the second's record copied over the first's. The caller releases the second's record
// block, whose data and palette now belong to the first.
void kq_bitmap_merge(kq_tbitmap* first, kq_tbitmap* second);
void kq_bitmap_free(kq_tbitmap* picture);
void* kq_bitmap_getparentclass(kq_tbitmap* picture);
void kq_bitmap_setparentclass(kq_tbitmap* picture, void* parent, kq_tparenthook deleter);

// Fields.
char* kq_bitmap_getname(kq_tbitmap* picture);
void kq_bitmap_setname(kq_tbitmap* picture, const char* text);
int kq_bitmap_getsizex(kq_tbitmap* picture);
int kq_bitmap_getsizey(kq_tbitmap* picture);
int kq_bitmap_getsize(kq_tbitmap* picture);
int kq_bitmap_getbitpixel(kq_tbitmap* picture);
int kq_bitmap_getcrunch(kq_tbitmap* picture);
uint8_t* kq_bitmap_getpicture(kq_tbitmap* picture);
uint8_t* kq_bitmap_getptrpalette(kq_tbitmap* picture);

// Sizes. Sizes below 1, unchanged sizes and sizes whose data would exceed KQ_BITMAP_MAXDATASIZE
// leave the picture as it is. setsize crops or extends keeping the top-left overlap (new pixels 0);
// changesize resamples by nearest neighbour in 8.8 fixed point. Both return the picture.
kq_tbitmap* kq_bitmap_setsize(kq_tbitmap* picture, int sizex, int sizey);
kq_tbitmap* kq_bitmap_changesize(kq_tbitmap* picture, int sizex, int sizey);

// Pixels. A raw pixel is the pixel's stored bytes read as a little-endian number (24 bits read
// 0xFF, B, G, R from the top); outside the picture reads give 0 and writes are ignored. getpixel
// clamps the coordinates into the picture and decodes the channels (16-bit channels keep zero low
// bits); the outputs are untouched for a picture without pixels of a known depth.
uint32_t kq_bitmap_getrawpixel(kq_tbitmap* picture, int x, int y);
void kq_bitmap_setrawpixel(kq_tbitmap* picture, int x, int y, uint32_t value);
void kq_bitmap_getpixel(kq_tbitmap* picture, int x, int y, int32_t* a, int32_t* r, int32_t* g, int32_t* b);

// Palette. Entries outside 0..255 are ignored; tables are 1024 bytes of A, R, G, B entries.
void kq_bitmap_getpalette(kq_tbitmap* picture, int n, int32_t* a, int32_t* r, int32_t* g, int32_t* b);
void kq_bitmap_setpalette(kq_tbitmap* picture, int n, int a, int r, int g, int b);
void kq_bitmap_setallpalette(kq_tbitmap* picture, const uint8_t* table);
// Rebuilds the RGB565 copies after entries were written through kq_bitmap_getptrpalette.
void kq_bitmap_updatepalette(kq_tbitmap* picture);
// As the setters, but the pixels of an 8-bit picture (unpacked first) move to the entries nearest
// their old colours: squared distance over A, R, G, B, lowest index on ties.
void kq_bitmap_changepalette(kq_tbitmap* picture, int n, int a, int r, int g, int b);
void kq_bitmap_changeallpalette(kq_tbitmap* picture, const uint8_t* table);

// Transparency: 1 when some alpha lies between 0 and 255 or both 0 and 255 occur (8 bits: the
// palette's alphas; 32 bits: the pixels'), else 0. The fast test answers 1 for any 32-bit picture.
int kq_bitmap_isalphapresent(kq_tbitmap* picture);
int kq_bitmap_isalphapresentfast(kq_tbitmap* picture);

// Depth. convert takes 8, 16, 24 or 32 and ignores other values; a picture already at the target
// depth is left as it is (not even unpacked). The palette is kept.
void kq_bitmap_convert(kq_tbitmap* picture, int bits);
// To 8 bits with 256 colours chosen by clustering the pixels in YUV space.
void kq_bitmap_convert8(kq_tbitmap* picture);
void kq_bitmap_convert16(kq_tbitmap* picture);
void kq_bitmap_convert24(kq_tbitmap* picture);
void kq_bitmap_convert32(kq_tbitmap* picture);
// The 16-bit alpha forms ARGB4444 and ARGB1555 (textures): to them from any depth, from them (a
// 16-bit picture holding that form) to 32 bits. Nothing marks which form a 16-bit picture holds.
void kq_bitmap_converttoargb16(kq_tbitmap* picture);
void kq_bitmap_convertfromargb16(kq_tbitmap* picture);
void kq_bitmap_converttoargb15(kq_tbitmap* picture);
void kq_bitmap_convertfromargb15(kq_tbitmap* picture);
// Colour reduction. limitcolor reduces to 8 bits with n colours (below 2 counts as 2, 256 is
// convert8, above 256 does nothing) from a histogram of 16-bit colour keys coarsened until the
// chosen keys hold nearly every pixel; entries n to 255 copy entry 0. dither spreads the error of
// each written pixel against a true-colour reference (read with clamped coordinates) along its row.
// getnbcolor counts the distinct palette entries of an 8-bit picture, else the distinct pixels.
void kq_bitmap_limitcolor(kq_tbitmap* picture, int n);
void kq_bitmap_dither(kq_tbitmap* picture, kq_tbitmap* reference);
int kq_bitmap_getnbcolor(kq_tbitmap* picture);

// Pixel values.
inline int kq_bitmap_pixelconvert24to16(int r, int g, int b) { return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3; }
void kq_bitmap_pixelconvertyuvtorgb(int y, int u, int v, int32_t* r, int32_t* g, int32_t* b);

// Pack methods: 1 to 5 the engine's byte packers, 6 to 10 the picture and frame codecs. crunch packs
// in place (method 0 unpacks; a method outside 0..10, one not available, or the picture's own method
// does nothing); decrunch restores plain data (stored methods outside 1..10 are ignored). Damaged
// packed data unpacks to black pixels.
void kq_bitmap_crunch(kq_tbitmap* picture, int method);
void kq_bitmap_decrunch(kq_tbitmap* picture);

// Native picture files: chunk "QLXF", extension "qlx". loadchunck reads the first QLXF chunk from
// start up to end of an open file (inside its innermost open chunk); a damaged one is refused with a
// console report. savechunck writes one QLXF chunk (empty for a null picture), packed pictures as
// packed, and returns the chunk layer's result of closing it.
kq_tbitmap* kq_bitmap_loadchunck(int handle, int end, int start);
int kq_bitmap_savechunck(kq_tbitmap* picture, int handle);
// Every picture file save below replaces the file whole: 0, or -1 with a console line when the file
// was not written (the old one kept whole).
kq_tbitmap* kq_bitmap_load(const char* path);
int kq_bitmap_save(kq_tbitmap* picture, const char* path);
// Old flat picture files of the paint program, extension "qly": always 8 bits.
kq_tbitmap* kq_bitmap_loadqly(const char* path);
int kq_bitmap_saveqly(kq_tbitmap* picture, const char* path);
// Texture cache files, extension "txc", written and read by the material module: loading gives
// the first cached form present, in an order that favours the file's alpha, as a plain picture
// (null for a file with no texture); saving with no cached type chosen chooses all eight, with
// mip-maps, for good.
kq_tbitmap* kq_bitmap_loadtxc(const char* path);
int kq_bitmap_savetxc(kq_tbitmap* picture, const char* path);
// By extension: the readers and writers of the engine, then the plug-ins registered as the
// callbacks "kq_bitmap_extensionload" and "kq_bitmap_extensionsave". Loading falls back to the
// path's other extensions; saving falls back to a QLXF file under the given path.
kq_tbitmap* kq_bitmap_loadall(const char* path);
int kq_bitmap_saveall(kq_tbitmap* picture, const char* path);
// Foreign picture files. Each reader returns a new plain picture named after the path's file name
// (DDS: "kqtc"), or null without a message for a file it does not accept; data cut short by the
// file reads as zeros. IFF: the 8-bit chunky "PBM " form; PCX: version 5, 8 bits, one plane; GIF:
// the first image; TGA: types 1, 2, 9 and 10 at 8, 16, 24 or 32 bits; BMP: uncompressed 8, 16 and 24
// bits, rows bottom-up or (negative height) top-down; DDS: the top level of "dxt1", "dxt3" and
// "dxt5" textures.
kq_tbitmap* kq_bitmap_loadiff(const char* path);
kq_tbitmap* kq_bitmap_loadpcx(const char* path);
kq_tbitmap* kq_bitmap_loadgif(const char* path);
kq_tbitmap* kq_bitmap_loadtga(const char* path);
kq_tbitmap* kq_bitmap_loadbmp(const char* path);
kq_tbitmap* kq_bitmap_loaddds(const char* path);
// The writers work on a copy (GIF: reduced to 8 bits, TGA: at 32 bits) and replace the file whole:
// 0, or -1 with a console line when the file was not written (the old one kept whole).
int kq_bitmap_savegif(kq_tbitmap* picture, const char* path);
int kq_bitmap_savetga(kq_tbitmap* picture, const char* path);

// Drawing in the draw modes 0 to 9 (engine/image/kq_drawmode.h) with a colour a, r, g, b or a source
// picture's pixels and the factors fa, fr, fg, fb, into pictures of 8, 16, 24 or 32 bits (others
// are left alone); both pictures are unpacked first. An 8-bit picture stores the palette entry
// nearest to each result.
// One pixel: the colour is clamped to 0..255, an unknown mode writes it as flat, and the channels
// outside the write mask (kq_bitmap_setglobalflag) keep their values. The only writer that
// honours the mask.
void kq_bitmap_drawpixel(kq_tbitmap* picture, int x, int y, int a, int r, int g, int b, int mode, int fa, int fr, int fg,
                         int fb);
// Lines and boxes use the colour as given and draw nothing in an unknown mode. A line plots n + 1
// points for n its larger extent, stopping short of its second end; a box covers x..x + sizex - 1
// and y..y + sizey - 1, negative sizes reaching left and up.
void kq_bitmap_drawline(kq_tbitmap* picture, float x1, float y1, float x2, float y2, int a, int r, int g, int b,
                        int mode, int fa, int fr, int fg, int fb);
void kq_bitmap_drawbox(kq_tbitmap* picture, int x, int y, int sizex, int sizey, int a, int r, int g, int b, int mode,
                       int fa, int fr, int fg, int fb);
// Blits: the whole source at x, y; the source block sx, sy, w, h at x, y; the source block sx, sy,
// sw, sh scaled to x, y, w, h (nearest pixel); and the source stamped along a line as a brush,
// centred on points about a quarter of its smaller side apart. Only the pixels that lie in both
// pictures are drawn; an unknown mode draws nothing.
void kq_bitmap_drawbitmap(kq_tbitmap* destination, int x, int y, kq_tbitmap* source, int mode, int fa, int fr, int fg,
                          int fb);
void kq_bitmap_drawbitmapblock(kq_tbitmap* destination, int x, int y, int sx, int sy, int w, int h, kq_tbitmap* source,
                               int mode, int fa, int fr, int fg, int fb);
void kq_bitmap_drawbitmapzoom(kq_tbitmap* destination, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              kq_tbitmap* source, int mode, int fa, int fr, int fg, int fb);
void kq_bitmap_drawbitmapline(kq_tbitmap* destination, float x1, float y1, float x2, float y2, kq_tbitmap* source,
                              int mode, int fa, int fr, int fg, int fb);
// An 8-bit text in the window toolkit's font number font, its first glyph's top-left corner at x,
// y: each glyph cell blitted, the pen advancing by the character's width in the font. Bytes
// outside 32..127 print as '.'. Nothing for an unknown font.
void kq_bitmap_drawtext(kq_tbitmap* destination, int x, int y, const char* text, int font, int mode, int fa, int fr,
                        int fg, int fb);

// Picture effects, in place at any depth. Each reads a decoded copy of the picture (coordinates
// clamped into it) and writes every pixel as kq_bitmap_drawpixel does in mode flat with full
// factors: the channel write mask applies and an 8-bit picture takes the nearest entries.
// The blurs weigh the 3 x 3 and the 5 x 5 neighbourhoods; heighttonormalmap turns the brightness
// sqrt(R^2 + G^2 + B^2) into the slopes R = dx + 127, G = dy + 127, B = 255 - |slope| / 1.42, and
// normaltoheightmap turns B back into the height (B - 192) * 4, both keeping the picture's depth;
// shift moves pixel (x, y) to ((x + dx) mod W, (y + dy) mod H); the turns exchange the sizes.
void kq_bitmap_smooth(kq_tbitmap* picture);
void kq_bitmap_smoothmore(kq_tbitmap* picture);
void kq_bitmap_heighttonormalmap(kq_tbitmap* picture);
void kq_bitmap_normaltoheightmap(kq_tbitmap* picture);
void kq_bitmap_shift(kq_tbitmap* picture, int dx, int dy);
void kq_bitmap_rotateleft(kq_tbitmap* picture);
void kq_bitmap_rotateright(kq_tbitmap* picture);

// Registers the module's script functions into a program (or, with null, as named callbacks).
int kq_bitmap_ginstall(kq_tgel* gel);

// The wrapper object of a picture. It belongs to its record: constructing it registers it as the
// record's parent class, and freeing the record (kq_bitmap_free) deletes it. Wrappers live on the
// engine heap.
class kq_bitmap {
public:
    explicit kq_bitmap(kq_tbitmap* record);
    static void* operator new(size_t size);
    static void operator delete(void* block);
    // Releases a wrapper; null is ignored.
    static void deleteclass(void* wrapper);

    kq_tbitmap* getbaseclass() { return bitmap; }
    // Null when the file does not load, else the loaded picture's new wrapper.
    static kq_bitmap* load(const char* path);
    static kq_bitmap* create(const char* name, int sizex, int sizey, int bits);
    kq_bitmap* copy();
    // Frees the record, and with it this wrapper: the object must not be used afterwards.
    void free() { kq_bitmap_free(bitmap); }
    void crunch(int method) { kq_bitmap_crunch(bitmap, method); }
    int getsizex() { return kq_bitmap_getsizex(bitmap); }
    int getsizey() { return kq_bitmap_getsizey(bitmap); }
    int getsize() { return kq_bitmap_getsize(bitmap); }
    void setsize(int sizex, int sizey) { kq_bitmap_setsize(bitmap, sizex, sizey); }
    void changesize(int sizex, int sizey) { kq_bitmap_changesize(bitmap, sizex, sizey); }
    uint8_t* getpicture() { return kq_bitmap_getpicture(bitmap); }
    void converttoargb16() { kq_bitmap_converttoargb16(bitmap); }

private:
    // Wraps a new record, or gives null for none.
    static kq_bitmap* wrapnew(kq_tbitmap* record);

    kq_tbitmap* bitmap;
};
