// The ground generator: a height picture (and optionally a ceiling height picture) turned into a
// terrain scene of 16 x 16-cell tiles, each textured with its own 512 x 512 block of a ground
// picture, optionally with a grid of light markers, then run through the importer. Its four
// pictures and two flags are one module-global document, stored as a "GRND" chunk (".gnd" files).
#pragma once

#include <cstdint>

struct kq_tbitmap;
struct kq_tgel;
struct kq_tscn3d;

// Bits of the flags word.
constexpr int32_t KQ_GROUNDGENERATOR_WORLD = 1;     // kept and saved only
constexpr int32_t KQ_GROUNDGENERATOR_LIGHTNING = 2; // generate light markers

// Grid corners a tile spans along each side, and the scene units between two corners.
constexpr int KQ_GROUNDGENERATOR_TILECELLS = 16;
constexpr int KQ_GROUNDGENERATOR_CELLSIZE = 256;
// A texture picture holds this many pixels per height picture pixel along each side.
constexpr int KQ_GROUNDGENERATOR_TEXTURESCALE = 32;

struct kq_tgroundgenerator {
    kq_tbitmap* height;        // relief, 16..1024 pixels a side (powers of two) through its setter
    kq_tbitmap* ground;        // ground textures
    kq_tbitmap* heightceiling; // ceiling relief
    kq_tbitmap* groundceiling; // ceiling textures
    int32_t flags;
};

// Owns its pictures: the free operation and a successful file load free them.
extern kq_tgroundgenerator ptr_tgroundgenerator;

// Clear the record; no picture is freed.
void kq_groundgenerator_install();
void kq_groundgenerator_uninstall();
// Frees the four pictures; the flags stay.
void kq_groundgenerator_free();

// The setters store what they are given (null clears the slot) without freeing what the slot
// held. The height picture's sides are resized up to a power of two from 16 to 1024, and the
// ground picture follows it; the others are resized to the height picture's size (times 32 for
// the texture pictures) and, without a height picture, are not taken: the caller keeps them.
void kq_groundgenerator_setbitmapheight(kq_tbitmap* picture);
void kq_groundgenerator_setbitmapground(kq_tbitmap* picture);
void kq_groundgenerator_setbitmapheightceiling(kq_tbitmap* picture);
void kq_groundgenerator_setbitmapgroundceiling(kq_tbitmap* picture);
kq_tbitmap* kq_groundgenerator_getbitmapheight();
kq_tbitmap* kq_groundgenerator_getbitmapground();
kq_tbitmap* kq_groundgenerator_getbitmapheightceiling();
kq_tbitmap* kq_groundgenerator_getbitmapgroundceiling();

// Files: the "GRND" chunk between start and end; the result of closing it (0 when none, and when
// the file is damaged, the generator then left empty).
int kq_groundgenerator_loadchunck(int handle, int end, int start);
int kq_groundgenerator_savechunck(int handle);
void kq_groundgenerator_load(const char* filename);
// Replaces the file as a whole; a failed write is printed and keeps the old file.
void kq_groundgenerator_save(const char* filename);

// The terrain scene, the caller's; null (and every picture freed) without a height picture.
kq_tscn3d* kq_groundgenerator_generatescn3d();

// The editor window, until it is closed; its pictures are freed then.
void kq_groundgenerator_launch();

int kq_groundgenerator_ginstall(kq_tgel* program);
