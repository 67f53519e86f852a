// The literal scene operations (see the header).
#include "tests/support/kq_scn3d_reference.h"

#include <utility>

#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

bool reference_used(kq_tscn3d* scene, int index)
{
    if (scene->material[index].animationtype == KQ_MATERIAL3D_ANIMATIONTEXTURE) return true;
    for (int i = 0; i < scene->nbobj3d; ++i)
        for (int f = 0; f < scene->obj3d[i].nbface; ++f)
            for (int32_t slot : scene->obj3d[i].face[f].material)
                if (slot == index) return true;
    return false;
}

// The second test runs only when the first failed, so a value just changed from i to j is not
// turned back.
void reference_swapreference(int32_t* value, int i, int j)
{
    if (*value == i)
        *value = j;
    else if (*value == j)
        *value = i;
}

// An object without faces has no key: it is neither after another nor has one after it, so the
// sort leaves it in its slot. Equal keys are not exchanged either.
bool reference_after(const kq_tobj3d& a, const kq_tobj3d& b)
{
    if (a.nbface == 0 || b.nbface == 0) return false;
    const kq_tobj3dface &fa = a.face[0], &fb = b.face[0];
    return fa.material[0] > fb.material[0] || (fa.material[0] == fb.material[0] && fa.render[0] > fb.render[0]);
}

}  // namespace

void kq_reference_purgematerial3d(kq_tscn3d* scene)
{
    // The index moves on only past a kept material.
    for (int i = 0; i < scene->nbmaterial;) {
        if (reference_used(scene, i))
            ++i;
        else
            kq_scn3d_deletematerial3d(scene, i);
    }
}

void kq_reference_sortobj3d(kq_tscn3d* scene)
{
    // The faces come first because face 0 supplies the object's sort key.
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_sortface(&scene->obj3d[i]);
    for (int i = 0; i + 1 < scene->nbobj3d; ++i)
        for (int j = i + 1; j < scene->nbobj3d; ++j) {
            if (!reference_after(scene->obj3d[i], scene->obj3d[j])) continue;
            // Links are indices, so they must follow the exchange: with i = 0 and j = 3, a parent
            // of 3 becomes 0 and a parent of 0 becomes 3.
            for (int r = 0; r < scene->nbroot; ++r) reference_swapreference(&scene->root[r], i, j);
            for (int o = 0; o < scene->nbobj3d; ++o) {
                kq_tobj3d& object = scene->obj3d[o];
                reference_swapreference(&object.parent, i, j);
                for (int c = 0; c < object.nbchild; ++c) reference_swapreference(&object.child[c], i, j);
            }
            std::swap(scene->obj3d[i], scene->obj3d[j]);
        }
    // Run once the order is final, since the swaps moved objects between slots.
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_makepointer(&scene->obj3d[i], scene);
}
