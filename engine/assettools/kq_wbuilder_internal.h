// Steps the world builder's files share.
#pragma once

#include <cstdint>

#include "engine/assettools/kq_wbuilder.h"

inline constexpr char kq_wbuildersource[] = "kq_wbuilder";
// Bytes a grid's cells may take at most.
constexpr int64_t KQ_WBUILDER_MAXGRIDBYTES = int64_t{1} << 31;

// Cell (x, z) of the grid.
inline kq_twbuildercell* wbuilder_cell(int x, int z)
{
    return &ptr_twbuilder.cells[x + int64_t{ptr_twbuilder.sizex} * z];
}

// Where slot j of cell (x, z) stands in the level: the cell's corner plus the slot's offset, raised
// an eighth of a cell a floor level.
inline void wbuilder_slotorigin(int x, int z, int j, float* px, float* py, float* pz)
{
    const kq_twbuilder& s = ptr_twbuilder;
    const kq_twbuildercell& cell = *wbuilder_cell(x, z);
    constexpr float levelstep = 0.125f;
    *px = x * s.cellsize + s.posx + cell.offsetx[j];
    *py = s.posy + cell.offsety[j] - cell.floorlevel * s.cellsize * levelstep;
    *pz = z * s.cellsize + s.posz + cell.offsetz[j];
}

kq_twbuilderinstance* wbuilder_instance(int index);
int wbuilder_nbinstance();

// Whether a grid of sizex x sizey cells may be made: each side from 1 to the most the new-world
// dialog offers, checked before the sides are multiplied, and no more cell bytes than
// KQ_WBUILDER_MAXGRIDBYTES.
bool wbuilder_validgrid(int32_t sizex, int32_t sizey);
// A zero-filled grid of sizex x sizey cells; false (and no grid) when the sizes are not valid.
bool wbuilder_allocgrid(int32_t sizex, int32_t sizey);
// Every cell empty: collision id 1, no models.
void wbuilder_clearcells();
void wbuilder_newinstances();
// True when the world is enabled; else says so and gives false.
bool wbuilder_needsenabled();
// Lists the names in bank order and answers the chosen position, -1 when cancelled.
int wbuilder_choose(const char* title, int count, const char* (*name)(int index));
// Names in lists; an empty slot of a short file shows an empty name.
const char* wbuilder_bitmapname(int index);
const char* wbuilder_modelname(int index);
const char* wbuilder_instancename(int index);
const char* wbuilder_lightname(int index);
// Appends a slot to a bank; the new slot's address.
kq_tbitmap** wbuilder_appendbitmap();
kq_tscn3d** wbuilder_appendmodel();
void wbuilder_freelights();
// True when the name starts with the prefix, ignoring case.
bool wbuilder_hasprefix(const char* name, const char* prefix);
// Prints a console line and shows the console at once.
void wbuilder_printshown(const char* line);

// ---- The builder window ----

// Bits of the builder's flags word the window's mode boxes set.
constexpr int32_t KQ_WBUILDER_COPYMODE = 2;
constexpr int32_t KQ_WBUILDER_CEILINGMODE = 4;
constexpr int32_t KQ_WBUILDER_CEILINGWALLMODE = 8;
constexpr int32_t KQ_WBUILDER_FLOORMODE = 16;
constexpr int32_t KQ_WBUILDER_FLOORWALLMODE = 32;
constexpr int32_t KQ_WBUILDER_SHOWSECTORS = 64;
constexpr int32_t KQ_WBUILDER_LEVELMODE = 128;
constexpr int32_t KQ_WBUILDER_SHADEMODE = 256;
constexpr int32_t KQ_WBUILDER_COLLISIONMODE = 512;
constexpr int32_t KQ_WBUILDER_SECTORMODE = 1024;
constexpr int32_t KQ_WBUILDER_PRIMITIVEMODE = 2048;
constexpr int32_t KQ_WBUILDER_MODELMODE = 4096;

// Bits of a cell's flags word besides those of kq_wbuilder.h.
constexpr int32_t KQ_WBUILDER_CELLCEILINGHIDDEN = 4;
constexpr int32_t KQ_WBUILDER_CELLFLOORHIDDEN = 8;
constexpr int32_t KQ_WBUILDER_CELLCEILINGTWOSIDED = 16;
constexpr int32_t KQ_WBUILDER_CELLFLOORTWOSIDED = 32;

// The grid view: 32 x 32 cells of 8 pixels, 4 pixels inside its box.
constexpr int KQ_WBUILDER_VIEWCELLS = 32;
constexpr int KQ_WBUILDER_VIEWCELL = 8;
constexpr int KQ_WBUILDER_VIEWINSET = 4;

// The grid cell (x, z) shown at view column c, row r, when it lies inside the grid.
bool wbuilder_viewcell(int c, int r, int* x, int* z);
// The selected view cell's grid cell, when inside the grid.
kq_twbuildercell* wbuilder_selectedcell();
// A left press at screen pixel (px, py) over the grid view whose box starts at (boxx, boxy):
// selects the view cell there and, in copy mode, copies the cell left onto the one reached.
void wbuilder_gridclick(int boxx, int boxy, int px, int py);
// The attributes the mode bits name, from source to target.
void wbuilder_copycell(const kq_twbuildercell& source, kq_twbuildercell& target, int32_t modes);
// The grid view drawn on the screen over the box at (boxx, boxy), a white dot on the cells whose
// model slot holds a model.
void wbuilder_drawgrid(int boxx, int boxy, int slot);
// Texture button k of the strip starting at first: the bank picture set on every side the mode
// bits name.
void wbuilder_texturebutton(int first, int k);
// "Select model" on slot of the selected cell.
void wbuilder_selectmodel(int slot);

// ---- The instance and light dialogs ----

// The live mode's state: the axis state (even: idle on axis state / 2, odd: dragging it; 6 no
// axis) and the two turn accumulators.
struct kq_twbuilderlive {
    int32_t mask; // move axes: 1 x, 2 y, 4 z
    int32_t state;
    int32_t yaw, pitch;
};
// Starts on the first axis the mask allows, 6 when none.
kq_twbuilderlive wbuilder_livestart(int32_t mask);
// Both buttons down: an idle state starts dragging; the axis dragged (0, 1, 2) or -1.
int wbuilder_livedrag(kq_twbuilderlive& live);
// Neither button down: a drag ends and the state moves on to the next axis the mask allows.
void wbuilder_liverelease(kq_twbuilderlive& live);
// "+" doubles the view speed plus one, "-" halves it.
void wbuilder_livespeedkey(int key);
// The turn accumulators damped, then turning the view.
void wbuilder_liveturn(kq_twbuilderlive& live);

// The level's camera set to the level editor's view, and the view to the level's camera.
void wbuilder_cameratoview(kq_tbase* base);
void wbuilder_viewtocamera(kq_tbase* base);
// The built level installed for drawing through the editor's view (3D engine and sound up,
// every actor displayed), and taken down again with the builder's models.
void wbuilder_installview(kq_tbase* base);
void wbuilder_uninstallview(kq_tbase* base);
// One frame of the built level through the editor's view.
void wbuilder_updateview(kq_tbase* base);
