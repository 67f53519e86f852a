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

// A zero-filled grid of sizex x sizey cells; false (and no grid) for sizes below 1 or more cell
// bytes than KQ_WBUILDER_MAXGRIDBYTES.
bool wbuilder_allocgrid(int32_t sizex, int32_t sizey);
// Every cell empty: collision id 1, no models.
void wbuilder_clearcells();
void wbuilder_newinstances();
// True when the world is enabled; else says so and gives false.
bool wbuilder_needsenabled();
// Lists the names in bank order and answers the chosen position, -1 when cancelled.
int wbuilder_choose(const char* title, int count, const char* (*name)(int index));
// Appends a slot to a bank; the new slot's address.
kq_tbitmap** wbuilder_appendbitmap();
kq_tscn3d** wbuilder_appendmodel();
void wbuilder_freelights();
// True when the name starts with the prefix, ignoring case.
bool wbuilder_hasprefix(const char* name, const char* prefix);
// Prints a console line and shows the console at once.
void wbuilder_printshown(const char* line);
