// The scene record: the unit in which the engine loads, animates and draws 3D content, holding
// its materials and objects by value. Only the fields that the engine reads so far are here; the
// scene module adds the rest in record order.
#pragma once

#include <cstddef>
#include <cstdint>

struct kq_tmaterial3d;
struct kq_tobj3d;
struct kq_tgeom;

constexpr int KQ_SCN3D_NAMESIZE = 512;

struct kq_tscn3d {
    char name[KQ_SCN3D_NAMESIZE];
    int32_t nbmaterial3d;
    kq_tmaterial3d* material3d;
    int32_t nbobj3d;
    kq_tobj3d* obj3d;
    kq_tgeom* geom; // hardware geometry built for the scene, or null
};
static_assert(offsetof(kq_tscn3d, name) == 0);

// Counts and elements of the scene's arrays: 0 or null for a null scene or an index outside the array.
int kq_scn3d_getnbobj3d(const kq_tscn3d* scene);
kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index);
kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index);
// The scene's hardware geometry, null when none.
kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene);
void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry);
