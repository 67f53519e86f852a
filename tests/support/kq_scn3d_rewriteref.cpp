// The literal scene rewrites (see the header).
#include "tests/support/kq_scn3d_rewriteref.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

std::vector<int> reference_group(kq_tobj3d* object, int seed, float distance)
{
    float sx, sy, sz;
    kq_obj3d_getfacecenter(object, seed, &sx, &sy, &sz);
    std::vector<int> group;
    for (int f = 0; f < object->nbface; ++f) {
        float x, y, z;
        kq_obj3d_getfacecenter(object, f, &x, &y, &z);
        const float dx = x - sx, dy = y - sy, dz = z - sz;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= distance || f == seed) group.push_back(f);
    }
    return group;
}

bool reference_contains(const std::vector<int>& group, int face)
{
    for (const int f : group)
        if (f == face) return true;
    return false;
}

}  // namespace

void kq_reference_explodeobj3d(kq_tscn3d* scene, int index, float distance)
{
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d || !(distance > 1.0f) || !std::isfinite(distance))
        return;
    kq_obj3d_dropoctree(&scene->obj3d[index]);
    kq_winbox_printconsol("Exploding object...");
    kq_winbox_printconsol(scene->obj3d[index].name);
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, "Exploding object...", 2, 0);
    const int total = scene->obj3d[index].nbface;
    for (int piece = 0;; ++piece) {
        kq_tobj3d* object = &scene->obj3d[index];
        kq_winbox_progress(window, "Exploding object...", 2, total != 0 ? 256 * (total - object->nbface) / total : 0);
        std::vector<int> best;
        for (int seed = 0; seed < object->nbface; ++seed) {
            std::vector<int> group = reference_group(object, seed, distance);
            if (seed == 0 || group.size() > best.size()) best = group;
            if (kq_field_getnamedkeyint(kq_sys_getfield(), "importer_optimizationlevel", 0) != 2) break;
        }
        if (static_cast<int>(best.size()) == object->nbface) {
            kq_obj3d_weld(object);
            kq_obj3d_centerpivot(object);
            break;
        }
        kq_scn3d_copyobj3d(scene, index);
        object = &scene->obj3d[index];
        kq_tobj3d* copy = &scene->obj3d[scene->nbobj3d - 1];
        kq_obj3d_setname(copy, (std::string(object->name) + "_exploded" + std::to_string(piece)).c_str());
        for (int k = static_cast<int>(best.size()) - 1; k >= 0; --k) kq_obj3d_deleteface(object, best[k]);
        for (int f = copy->nbface - 1; f >= 0; --f)
            if (!reference_contains(best, f)) kq_obj3d_deleteface(copy, f);
        kq_obj3d_weld(copy);
        kq_obj3d_centerpivot(copy);
    }
    kq_scn3d_check(scene);
    kq_winbox_progress(window, "Exploding object...", 2, 256);
    kq_winbox_uninstallprogress(window);
}

std::string kq_scn3dmesh(const kq_tscn3d* scene)
{
    std::ostringstream out;
    out.precision(9);
    for (int m = 0; m < scene->nbmaterial; ++m)
        out << "material " << (scene->material[m].bitmap != nullptr ? kq_bitmap_getname(scene->material[m].bitmap) : "-") << "\n";
    out << "roots";
    for (int r = 0; r < scene->nbroot; ++r) out << " " << scene->root[r];
    out << "\n";
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& o = scene->obj3d[i];
        out << "object " << o.name << " at " << o.posx << " " << o.posy << " " << o.posz << " parent " << o.parent
            << " flags " << o.flags << " children";
        for (int c = 0; c < o.nbchild; ++c) out << " " << o.child[c];
        out << "\n points";
        for (int p = 0; p < o.nbpoint; ++p) out << " (" << o.pointsrc[p].x << " " << o.pointsrc[p].y << " " << o.pointsrc[p].z << ")";
        out << "\n";
        for (int f = 0; f < o.nbface; ++f) {
            const kq_tobj3dface& face = o.face[f];
            out << " face " << face.flags << " " << int{face.nbchannel} << " " << int{face.effectchannel} << " "
                << face.smoothinggroup << " first " << face.firstpointface;
            for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c)
                out << " [" << int{face.render[c]} << " " << face.material[c] << " " << int{face.color[c][0]} << " "
                    << int{face.color[c][1]} << " " << int{face.color[c][2]} << " " << int{face.color[c][3]} << "]";
            out << "\n";
            for (int k = 0; k < face.nbpointface; ++k) {
                const kq_tobj3dpointface& corner = o.pointface[face.firstpointface + k];
                out << "  corner " << corner.point << " " << int{corner.color[1]} << " " << int{corner.color[2]} << " "
                    << int{corner.color[3]};
                for (int c = 0; c < face.nbchannel; ++c) out << " " << corner.u[c] << "," << corner.v[c];
                out << "\n";
            }
        }
    }
    return out.str();
}
