// Fixture of the 3D import tests: the engine driver and heap, the console, the engine's option keys
// at their defaults in the system field, and one staging record made by the module; when the test
// ends the record is freed and every heap block it took must be back.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_test_fixture.h"

class KqImporter3dTest : public KqModuleTest {
public:
    kq_timporter3d* importer = nullptr;

protected:
    void SetUp() override
    {
        usedriver(16u << 20);
        use([] {}, kq_file_uninstall);
        use(kq_console_install, kq_console_uninstall);
        use(kq_profile_install, kq_profile_uninstall);
        use(
            [] {
                kq_sys_setfield(kq_field_new());
                completeoptions();
            },
            [] {
                kq_field_free(kq_sys_getfield());
                kq_sys_setfield(nullptr);
            });
        const int blocks = kq_lowmem_getnbusedblock();
        use([this] { importer = kq_importer3d_new(); },
            [this, blocks] {
                kq_importer3d_free(importer);
                EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "blocks left on the heap";
            });
    }

public:
    // The option keys completed with their defaults; the debug mode the options set is left off,
    // so that the heap's end-of-test report stays quiet.
    static void completeoptions()
    {
        kq_kestrune_updateoption();
        kq_sys_setdebugmode(0);
    }

    // A record made anew after the option keys changed; the fixture frees it.
    void renew()
    {
        kq_importer3d_free(importer);
        importer = kq_importer3d_new();
    }

    template <typename T>
    static T& cell(kq_txarray* array, int index)
    {
        return *static_cast<T*>(kq_xarray_getcell(array, index, 0));
    }

    kq_timporter3dmaterial& material(int index) { return cell<kq_timporter3dmaterial>(importer->material, index); }
    kq_timporter3dobject& object(int index) { return cell<kq_timporter3dobject>(importer->object, index); }
    kq_timporter3dface& face(int object, int index) { return cell<kq_timporter3dface>(this->object(object).face, index); }
    kq_timporter3dvertex& vertex(int object, int index)
    {
        return cell<kq_timporter3dvertex>(this->object(object).vertex, index);
    }

    static int count(kq_txarray* array) { return kq_xarray_getnbcell(array); }
};

// Red of each corner of the named object at these scene positions (a ring: |x| or |z| equal to
// them): how the lights baked into a ground read under and around what stands on it.
inline std::vector<int> kq_objectreds(kq_tscn3d* scene, const char* name, float x, float z, bool ring)
{
    std::vector<int> reds;
    kq_tobj3d* object = kq_scn3d_getnamedobj3d(scene, name);
    for (int f = 0; object && f < object->nbface; f++)
        for (int k = 0; k < kq_obj3d_getnbpointface(object, f); k++) {
            float px, py, pz;
            kq_obj3d_getpointface(object, f, k, &px, &py, &pz);
            const bool at = ring ? (std::abs(px) == x || std::abs(pz) == z) : (px == x && pz == z);
            int32_t a, r, g, b;
            kq_obj3d_getpointfacecolor(object, f, k, &a, &r, &g, &b);
            if (at) reds.push_back(r);
        }
    return reds;
}
