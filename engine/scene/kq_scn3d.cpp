#include "engine/scene/kq_scn3d.h"

#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"

int kq_scn3d_getnbobj3d(const kq_tscn3d* scene) { return scene ? scene->nbobj3d : 0; }

kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index)
{
    return scene && index >= 0 && index < scene->nbobj3d ? &scene->obj3d[index] : nullptr;
}

kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index)
{
    return scene ? kq_material3d_arraygetmaterial(scene->nbmaterial3d, scene->material3d, index) : nullptr;
}

kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene) { return scene ? scene->geom : nullptr; }

void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry)
{
    if (scene) scene->geom = geometry;
}
