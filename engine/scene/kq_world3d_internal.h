// Helpers shared by the world module's files.
#pragma once

#include "engine/scene/kq_world3d.h"

constexpr char kq_world3dsource[] = "kq_world3d";

// The sector of that index, null outside the world.
kq_tworld3dsector* world3d_sector(kq_tworld3d* world, int sector);
// The portal of those indexes, null outside the arrays.
kq_tworld3dportal* world3d_portal(kq_tworld3d* world, int sector, int portal);
// The portal of those indexes when it leads to a sector of the world through an object of its own
// sector's scene, else null: stored indexes are kept as read, but such a portal is never followed
// and answers nothing.
kq_tworld3dportal* world3d_validportal(kq_tworld3d* world, int sector, int portal);
// Releases the sector's octree, scene (its pictures are the world's), portals and occluders; the
// record stays.
void world3d_freesector(kq_tworld3d* world, kq_tworld3dsector* sector);
// The occluder of those indexes, null outside the arrays.
kq_tworld3doccluder* world3d_occluder(kq_tworld3d* world, int sector, int occluder);

// A hidden object "sector_null" at (x, y, z) enclosed by a welded, planar-mapped cube of that half
// size whose faces are untextured and black: the sector of a world that has no other.
void world3d_insertsectorobj3d(kq_tscn3d* scene, float x, float y, float z, float half);

// Drops the sector's octree and its objects' face octrees and builds them again (which sorts the
// scene's objects).
void world3d_rebuildoctree(kq_tworld3dsector* sector);
// A scene the check left without materials got a placeholder picture: adopt gives it to the world's
// list.
void world3d_adoptpictures(kq_tworld3d* world, kq_tscn3d* scene);
// The scene check on a sector scene: purge, check, adopt.
void world3d_checkscene(kq_tworld3d* world, kq_tscn3d* scene);
// The sector scene checked (and sorted), its portals kept on their objects through the removals
// and moves (a portal whose object went aims at -1) and its octree rebuilt when objects went.
void world3d_cleansector(kq_tworld3d* world, kq_tworld3dsector* sector, bool sort);
