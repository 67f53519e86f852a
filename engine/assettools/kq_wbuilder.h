// The world builder: a level laid out on a grid of square cells (floor and ceiling sides, sectors,
// portals, up to four placed models a cell), with a texture bank, a model bank, free instances of
// bank models and its own lights; stored as one "WBUI" chunk (".wbr" files) and built into the
// level the level editor shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_str.h"

struct kq_tbase;
struct kq_tbitmap;
struct kq_tgel;
struct kq_tlight;
struct kq_tscn3d;
struct kq_txarray;

// Bits of the builder's flags word.
constexpr int32_t KQ_WBUILDER_ENABLED = 1;

// Bits of a cell's flags word.
constexpr int32_t KQ_WBUILDER_CELLCEILING = 1;
constexpr int32_t KQ_WBUILDER_CELLFLOOR = 2;
constexpr int32_t KQ_WBUILDER_CELLWALLS = 64;

constexpr int KQ_WBUILDER_NBSLOT = 4;
constexpr int KQ_WBUILDER_NAMESIZE = KQ_STR_BUFFERSIZE;

struct kq_twbuildercell {
    int32_t flags;
    int32_t ceilingprimitive, ceilinglevel;
    int32_t ceilingtexture, ceilingmaterial; // the material: run time only, as for the three below
    int32_t ceilingwalltexture, ceilingwallmaterial;
    int32_t floorprimitive, floorlevel; // floor level: eighths of the cell size
    int32_t floortexture, floormaterial;
    int32_t floorwalltexture, floorwallmaterial;
    int32_t sector, portal, portalsize;
    int32_t collisionid;
    int32_t modelindex[KQ_WBUILDER_NBSLOT]; // into the model bank, -1 for an empty slot
    int32_t offsetx[KQ_WBUILDER_NBSLOT], offsety[KQ_WBUILDER_NBSLOT], offsetz[KQ_WBUILDER_NBSLOT];
    int32_t anglex[KQ_WBUILDER_NBSLOT], angley[KQ_WBUILDER_NBSLOT], anglez[KQ_WBUILDER_NBSLOT];
};

struct kq_twbuilderinstance {
    char name[KQ_WBUILDER_NAMESIZE];
    int32_t modelindex; // into the model bank
    int32_t actorindex; // run time: the level actor made for the instance
    float posx, posy, posz;
    int32_t anglex, angley, anglez;
};
static_assert(offsetof(kq_twbuilderinstance, name) == 0);

struct kq_twbuilder {
    int32_t flags;
    int32_t posx, posy, posz; // world position of the grid's origin
    int32_t sizex, sizey;     // cells along x, rows along z
    float cellsize;
    kq_twbuildercell* cells; // cell (x, z) at x + sizex * z
    int32_t nbbitmap;
    kq_tbitmap** bitmap; // owned; a slot a short file left empty is null
    int32_t nbmodel;
    kq_tscn3d** model; // owned; a slot a short file left empty is null
    int32_t firstmodel; // run time: the level index of the first bank model inserted
    int32_t nbinstalledmodel; // run time: how many models the install inserted
    int32_t nblight;
    kq_tlight* light; // held by value, owned
    int32_t selectx, selecty; // run time: grid view cursor
    int32_t viewx, viewy;     // run time: grid view scroll
    char filename[KQ_WBUILDER_NAMESIZE];
    kq_txarray* instance; // kq_twbuilderinstance cells, owned
};

extern kq_twbuilder ptr_twbuilder;

// ---- Lifecycle ----
void kq_wbuilder_install();
void kq_wbuilder_uninstall();
void kq_wbuilder_free();
// Asks the grid's size and cell size. A grid of more cell bytes than 2^31 is refused: the builder
// stays empty.
void kq_wbuilder_new();
// Texture indexes past the bank become 0, model slots outside it -1; instances of no bank model go.
void kq_wbuilder_check();
// The builder's own grid, sized in 64 bits: 0 without cells.
int64_t kq_wbuilder_getnbcell();

// ---- Files ----
void kq_wbuilder_load(const char* filename);
// The load of a file the user named: false, the current world kept, when it holds no builder world.
bool kq_wbuilder_readfile(const char* filename);
// Replaces the file as a whole; a failed write is printed and keeps the old file.
void kq_wbuilder_save(const char* filename);
void kq_wbuilder_loadchunck(int handle, int end, int start);
void kq_wbuilder_savechunck(int handle);
void kq_wbuilder_editorload();
void kq_wbuilder_editorsave();
void kq_wbuilder_editorsaveas();

// ---- Content ----
void kq_wbuilder_bitmapinsert();
void kq_wbuilder_bitmapdelete();
void kq_wbuilder_bitmapedit();
void kq_wbuilder_modelinsert();
void kq_wbuilder_modeldelete();
void kq_wbuilder_modelreplace();
void kq_wbuilder_instancedelete();
void kq_wbuilder_lightdelete();
// Consumes the picture (null: asks for one).
void kq_wbuilder_importbitmap(kq_tbitmap* picture);
void kq_wbuilder_importmodel(const char* directory);
void kq_wbuilder_importtexture(const char* directory);
void kq_wbuilder_importmodeldialog();
void kq_wbuilder_importtexturedialog();
void kq_wbuilder_lightexport(kq_tbase* base);
// The bank edits without their dialogs: remove entry k, renumbering what refers to those above it.
void kq_wbuilder_removebitmap(int index);
void kq_wbuilder_removemodel(int index);

// ---- Content in the level ----
void kq_wbuilder_installdisplay(kq_tbase* base);
void kq_wbuilder_display(kq_tbase* base);
void kq_wbuilder_display2d(kq_tbase* base);
void kq_wbuilder_uninstalldisplay(kq_tbase* base);
void kq_wbuilder_generate(kq_tbase* base);
void kq_wbuilder_ungenerate(kq_tbase* base);

// ---- Window and dialogs ----
// The builder's window on a level with a world, until it is closed or "Exit".
void kq_wbuilder_launch(kq_tbase* base);
// Property windows of the free objects; each needs the builder enabled.
void kq_wbuilder_instanceinsert(kq_tbase* base);
void kq_wbuilder_instanceproperty(kq_tbase* base);
void kq_wbuilder_lightinsert(kq_tbase* base);
void kq_wbuilder_lightproperty(kq_tbase* base);

int kq_wbuilder_ginstall(kq_tgel* program);
