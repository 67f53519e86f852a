// Fixture of the ground generator's tests: the world builder's fixture (level, toolkit hooks,
// memory files) with the generator's record installed and its pictures freed at the end, and
// pictures of one grey level or painted pixel by pixel.
#pragma once

#include <string>
#include <vector>

#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_groundgenerator_internal.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/assettools/kq_wbuilder_fixture.h"

class KqGroundgeneratorTest : public KqWbuilderTest {
protected:
    void SetUp() override
    {
        KqWbuilderTest::SetUp();
        use(kq_groundgenerator_install, [] {
            kq_groundgenerator_free();
            kq_groundgenerator_uninstall();
        });
    }

public:
    // A 24-bit picture whose pixels all have red, green and blue v.
    static kq_tbitmap* grey(const char* name, int sizex, int sizey, int v)
    {
        kq_tbitmap* picture = kq_bitmap_create(name, sizex, sizey, 24);
        paint(picture, 0, 0, sizex, sizey, v, v, v);
        return picture;
    }

    static void paint(kq_tbitmap* picture, int x, int y, int sizex, int sizey, int r, int g, int b)
    {
        kq_bitmap_drawbox(picture, x, y, sizex, sizey, 255, r, g, b, 0, 255, 255, 255, 255);
    }

protected:
    // The y of every corner at grid corner (x, z) among the faces of the scene's tile objects.
    static std::vector<float> cornerys(kq_tscn3d* scene, int x, int z)
    {
        std::vector<float> ys;
        for (int o = 0; o < scene->nbobj3d; ++o) {
            const kq_tobj3d& object = scene->obj3d[o];
            for (int c = 0; c < object.nbpointface; ++c) {
                const kq_tobj3dpoint& p = object.pointsrc[object.pointface[c].point];
                if (p.x + object.posx == 256.0f * x && p.z + object.posz == 256.0f * z) ys.push_back(p.y + object.posy);
            }
        }
        return ys;
    }

    static const kq_tobj3d& object(kq_tscn3d* scene, const char* name)
    {
        for (int o = 0; o < scene->nbobj3d; ++o)
            if (std::string(scene->obj3d[o].name) == name) return scene->obj3d[o];
        ADD_FAILURE() << "no object " << name;
        return scene->obj3d[0];
    }

    static int nbface(kq_tscn3d* scene)
    {
        int count = 0;
        for (int o = 0; o < scene->nbobj3d; ++o) count += scene->obj3d[o].nbface;
        return count;
    }

    static std::vector<std::string> objectnames(kq_tscn3d* scene)
    {
        std::vector<std::string> names;
        for (int o = 0; o < scene->nbobj3d; ++o) names.emplace_back(scene->obj3d[o].name);
        return names;
    }

    // The scene as built before the importer, freed with the test.
    kq_tscn3d* build()
    {
        kq_tscn3d* built = kq_groundgenerator_buildscn3d(nullptr);
        use([] {}, [built] { kq_scn3d_free(built); });
        return built;
    }

    static std::string savedgrnd()
    {
        kq_filememory_directcreate("g.gnd");
        kq_groundgenerator_save("g.gnd");
        std::string bytes = kq_memoryfilebytes("g.gnd");
        kq_filememory_uninstall("g.gnd");
        return bytes;
    }

    static void loadgrnd(const std::string& bytes)
    {
        kq_filememory_directinstall("in.gnd", bytes.data(), static_cast<int>(bytes.size()));
        kq_groundgenerator_load("in.gnd");
        kq_filememory_uninstall("in.gnd");
    }
};
