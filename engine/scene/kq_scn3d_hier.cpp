// The object hierarchy of a scene: root and child lookups, linking, ancestry, and turning
// parent-relative keys into absolute ones.
#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr char kq_scn3dhiersource[] = "kq_scn3d";

bool scn3d_validobject(const kq_tscn3d* scene, int index)
{
    return scene != nullptr && index >= 0 && index < scene->nbobj3d;
}

// 1 when b is met following a's parents upward. The walk stops after as many steps as there are
// objects, so a damaged hierarchy cannot keep it going.
bool scn3d_isancestor(const kq_tscn3d* scene, int a, int b)
{
    int index = scene->obj3d[a].parent;
    for (int steps = 0; steps < scene->nbobj3d && scn3d_validobject(scene, index); ++steps) {
        if (index == b) return true;
        index = scene->obj3d[index].parent;
    }
    return false;
}

void scn3d_removefirst(int32_t* count, int32_t** list, int32_t value)
{
    for (int i = 0; i < *count; ++i)
        if ((*list)[i] == value) {
            kq_array_deletecelldebug(count, reinterpret_cast<void**>(list), sizeof(int32_t), i, kq_scn3dhiersource,
                                     __LINE__);
            return;
        }
}

void scn3d_append(int32_t* count, int32_t** list, int32_t value)
{
    *static_cast<int32_t*>(kq_array_insertcelldebug(count, reinterpret_cast<void**>(list), sizeof(int32_t), *count,
                                                    kq_scn3dhiersource, __LINE__)) = value;
}

// Key k of the object made absolute from the parent's already absolute keys. Past the parent's
// keys the parent's track repeats (k mod its length, the key the display shows for it); a parent
// without keys leaves the key as it is.
void scn3d_flattenkey(kq_tobj3d* object, kq_tobj3d* parent, int k)
{
    if (parent->nbquatern == 0) return;
    kq_teng3dquatern pk, ok, product;
    kq_obj3d_getindexedquaternanim(parent, k % parent->nbquatern, &pk);
    kq_obj3d_getindexedquaternanim(object, k, &ok);
    kq_teng3dmatrix m;
    kq_eng3d_quaterntomatrix(&pk, &m);
    const float* r = m.m;
    kq_eng3d_mulquatern(&ok, &pk, &product);
    product.px = r[0] * ok.px + r[1] * ok.py + r[2] * ok.pz + pk.px;
    product.py = r[3] * ok.px + r[4] * ok.py + r[5] * ok.pz + pk.py;
    product.pz = r[6] * ok.px + r[7] * ok.py + r[8] * ok.pz + pk.pz;
    kq_obj3d_setindexedquaternanim(object, k, &product);
}

}  // namespace

int kq_scn3d_getnbparentobj3d(kq_tscn3d* scene) { return scene->nbroot; }

int kq_scn3d_getindexedparentobj3d(kq_tscn3d* scene, int index)
{
    if (index < 0 || index >= scene->nbroot) return -1;
    return scene->root[index];
}

kq_tobj3d* kq_scn3d_getnamedobj3d(kq_tscn3d* scene, const char* name)
{
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (kq_str_cmpcase(scene->obj3d[i].name, name) == 0) return &scene->obj3d[i];
    return nullptr;
}

int kq_scn3d_getobj3dparent(kq_tscn3d* scene, int index)
{
    return scn3d_validobject(scene, index) ? scene->obj3d[index].parent : -1;
}

int kq_scn3d_getobj3dnbchild(kq_tscn3d* scene, int index)
{
    if (scene != nullptr && index == -1) return scene->nbroot;
    return scn3d_validobject(scene, index) ? scene->obj3d[index].nbchild : 0;
}

int kq_scn3d_getobj3dchild(kq_tscn3d* scene, int index, int k)
{
    if (scene == nullptr || index < -1 || index >= scene->nbobj3d || k < 0) return -1;
    const int32_t count = index == -1 ? scene->nbroot : scene->obj3d[index].nbchild;
    const int32_t* list = index == -1 ? scene->root : scene->obj3d[index].child;
    return k < count ? list[k] : 0;
}

int kq_scn3d_isparentobj3d(kq_tscn3d* scene, int a, int b)
{
    if (!scn3d_validobject(scene, a) || !scn3d_validobject(scene, b) || a == b) return 0;
    return scn3d_isancestor(scene, a, b) ? 1 : 0;
}

void kq_scn3d_linkobj3d(kq_tscn3d* scene, int child, int parent)
{
    if (!scn3d_validobject(scene, child) || parent < -1 || parent >= scene->nbobj3d || child == parent) return;
    if (parent != -1 && scn3d_isancestor(scene, parent, child)) return;
    kq_scn3d_unlinkobj3d(scene, child);
    if (parent == -1) return;
    scn3d_removefirst(&scene->nbroot, &scene->root, child);
    kq_tobj3d& owner = scene->obj3d[parent];
    scn3d_append(&owner.nbchild, &owner.child, child);
    scene->obj3d[child].parent = parent;
}

void kq_scn3d_unhierarchyquatern(kq_tscn3d* scene)
{
    if (scene == nullptr || scene->nbobj3d == 0) return;
    // Depth first with an explicit stack of object indices; each object is converted once, so
    // a damaged child list cannot loop.
    const uint32_t size = static_cast<uint32_t>(scene->nbobj3d) * sizeof(int32_t);
    auto* stack = static_cast<int32_t*>(kq_mem_allocdebug(size, kq_scn3dhiersource, __LINE__));
    auto* done = static_cast<uint8_t*>(kq_mem_clearallocdebug(static_cast<uint32_t>(scene->nbobj3d),
                                                               kq_scn3dhiersource, __LINE__));
    int top = 0;
    auto pushchildren = [&](int index) {
        const kq_tobj3d& object = scene->obj3d[index];
        for (int c = object.nbchild - 1; c >= 0; --c) {
            const int32_t child = object.child[c];
            if (!scn3d_validobject(scene, child) || done[child]) continue;
            done[child] = 1;
            stack[top++] = child;
        }
    };
    for (int i = 0; i < scene->nbobj3d; ++i) {
        if (scene->obj3d[i].parent != -1 || done[i]) continue;
        done[i] = 1;
        pushchildren(i);
        while (top > 0) {
            const int index = stack[--top];
            kq_tobj3d* object = &scene->obj3d[index];
            if (scn3d_validobject(scene, object->parent))
                for (int k = 0; k < object->nbquatern; ++k)
                    scn3d_flattenkey(object, &scene->obj3d[object->parent], k);
            pushchildren(index);
        }
    }
    kq_mem_deallocdebug(done, kq_scn3dhiersource, __LINE__);
    kq_mem_deallocdebug(stack, kq_scn3dhiersource, __LINE__);
}
