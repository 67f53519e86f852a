// The scene tests' fixture: a scene on the engine heap whose objects and materials are made through
// the modules' own calls, freed by kq_scn3d_free at the end, after which every heap block the test
// took must be back. The 3D engine record is reset afterwards.
#pragma once

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_lowmem.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"
#include "tests/support/kq_test_fixture.h"

class KqScn3dTest : public KqModuleTest {
protected:
    kq_tscn3d* scene = nullptr;

    void SetUp() override
    {
        usedriver(0x800000);
        const int driverblocks = kq_lowmem_getnbusedblock();
        kq_bitmap_install();
        use([this] { scene = kq_scn3d_new(); },
            [this, driverblocks] {
                kq_scn3d_free(scene);
                *ptr_teng3d = kq_teng3d{};
                EXPECT_EQ(kq_lowmem_getnbusedblock(), driverblocks) << "blocks left on the heap";
            });
    }

    kq_tobj3d* obj(int index) { return kq_scn3d_getindexedobj3d(scene, index); }

    // A new object of these points and triangles (three point indices each); its index.
    int addobject(std::initializer_list<KqPoint> points = {}, std::initializer_list<std::vector<int>> faces = {})
    {
        const int index = scene->nbobj3d;
        auto* o = static_cast<kq_tobj3d*>(kq_array_insertblockdebug(&scene->nbobj3d, reinterpret_cast<void**>(&scene->obj3d),
                                                                    sizeof(kq_tobj3d), index, 1, "test", __LINE__));
        o->parent = -1;
        for (const KqPoint& p : points) kq_obj3d_insertpoint(o, p.x, p.y, p.z);
        for (const std::vector<int>& f : faces) kq_obj3d_insertface(o, f[0], f[1], f[2]);
        return index;
    }

    // A single triangle object.
    int addtriangle() { return addobject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}); }

    // A new material whose 8 x 8 picture has that name; its index.
    int addmaterial(const char* name, int32_t animationtype = KQ_MATERIAL3D_ANIMATIONNONE)
    {
        const int index = scene->nbmaterial;
        auto* m = static_cast<kq_tmaterial3d*>(kq_array_insertblockdebug(&scene->nbmaterial,
                                                                         reinterpret_cast<void**>(&scene->material),
                                                                         sizeof(kq_tmaterial3d), index, 1, "test", __LINE__));
        m->bitmap = kq_bitmap_create(name, 8, 8, 32);
        m->animationtype = animationtype;
        return index;
    }
};
