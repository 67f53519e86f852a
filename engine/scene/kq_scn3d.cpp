// Scene lookups of objects and materials.
#include "engine/scene/kq_scn3d.h"

#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"

int kq_scn3d_getnbobj3d(kq_tscn3d* scene)
{
    return scene != nullptr ? scene->nbobj3d : 0;
}

kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d) return nullptr;
    return &scene->obj3d[index];
}

int kq_scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object)
{
    if (scene == nullptr || object == nullptr) return 0;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (&scene->obj3d[i] == object) return i;
    return 0;
}

kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr) return nullptr;
    return kq_material3d_arraygetmaterial(scene->nbmaterial, scene->material, index);
}

void* kq_scn3d_updateoctreecallback(int32_t index, void* object)
{
    auto* owner = static_cast<kq_tobj3d*>(object);
    if (owner == nullptr || index < 0 || index >= owner->nbface) return nullptr;
    return &owner->face[index];
}

kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene) { return scene != nullptr ? scene->geom : nullptr; }

void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry)
{
    if (scene != nullptr) scene->geom = geometry;
}
