// Members of the 3D engine's class that need more than its header.
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_material3d.h"

int kq_eng3d::updatematerial(kq_material3d* material, kq_tbitmap* picture, int width, int height)
{
    return kq_eng3d_updatematerial(material->getbaseclass(), picture, width, height);
}
