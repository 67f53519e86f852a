// Fixture of the exchange-text tests: the 3D import fixture, texts installed as memory files,
// staging records and scenes freed when the test ends, and small scenes made with the scene module.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/assettools/kq_converter3d.h"
#include "engine/assettools/kq_converter3d_internal.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"

struct KqCorner {
    float x, y, z;
    float u = 0, v = 0;
    int red = 0, green = 0, blue = 0;
};

class KqConverter3dTest : public KqImporter3dTest {
public:
    std::vector<kq_timporter3d*> records;
    std::vector<kq_tscn3d*> scenes;
    std::vector<std::string> files;

protected:
    void SetUp() override
    {
        KqImporter3dTest::SetUp();
        kq_bitmap_install();
        use([] {}, [this] {
            for (kq_timporter3d* record : records) kq_importer3d_free(record);
            for (kq_tscn3d* scene : scenes) kq_scn3d_free(scene);
            for (const std::string& name : files) kq_filememory_uninstall(name.c_str());
            *ptr_teng3d = kq_teng3d{};
        });
    }

public:
    // The text as a memory file of that name until the test ends.
    void file(const std::string& name, const std::string& text)
    {
        kq_filememory_directinstall(name.c_str(), text.data(), static_cast<int>(text.size()));
        files.push_back(name);
    }
    // A memory file a writer fills, removed when the test ends.
    void target(const std::string& name)
    {
        kq_filememory_directcreate(name.c_str());
        files.push_back(name);
    }
    static std::string read(const std::string& name)
    {
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(name.c_str(), &data, &size);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

    kq_timporter3d* keep(kq_timporter3d* record)
    {
        if (record) records.push_back(record);
        return record;
    }
    kq_tscn3d* keep(kq_tscn3d* scene)
    {
        if (scene) scenes.push_back(scene);
        return scene;
    }
    kq_timporter3d* axa(const std::string& text, const std::string& path = "test.axa")
    {
        file(path, text);
        return keep(kq_converter3d_preimportaxa(path.c_str()));
    }
    kq_timporter3d* obj(const std::string& text, const std::string& path = "test.obj")
    {
        file(path, text);
        return keep(converter3d_preimportobj(path.c_str()));
    }

    // A new scene with one material per picture name (8 x 8 pictures).
    kq_tscn3d* newscene(std::initializer_list<const char*> pictures = {})
    {
        kq_tscn3d* scene = keep(kq_scn3d_new());
        for (const char* name : pictures) kq_scn3d_insertmaterial3d(scene, kq_bitmap_create(name, 8, 8, 32), 0);
        return scene;
    }
    // A one-channel face of new points on the scene's object.
    static void polygon(kq_tscn3d* scene, int object, std::initializer_list<KqCorner> corners, int material, int render,
                     int flag = 0)
    {
        kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
        for (const KqCorner& c : corners) {
            kq_render_vertex(c.x, c.y, c.z, static_cast<float>(c.red), static_cast<float>(c.green),
                             static_cast<float>(c.blue));
            kq_render_mapchannel(c.u, c.v);
        }
        kq_render_abort();
        kq_scn3d_insertobj3dsimpleface(scene, object, 0, 0, material, 200, 10, 20, 30, render, flag);
    }

    // Cells of a record read from a file.
    static kq_timporter3dobject& objectof(kq_timporter3d* record, int index)
    {
        return cell<kq_timporter3dobject>(record->object, index);
    }
    static kq_timporter3dmaterial& materialof(kq_timporter3d* record, int index)
    {
        return cell<kq_timporter3dmaterial>(record->material, index);
    }
    static kq_timporter3dface& faceof(kq_timporter3d* record, int object, int index)
    {
        return cell<kq_timporter3dface>(objectof(record, object).face, index);
    }

    // The staged object's vertex of a face's corner.
    kq_timporter3dvertex& corner(kq_timporter3d* record, int object, int face, int c)
    {
        auto& o = cell<kq_timporter3dobject>(record->object, object);
        return cell<kq_timporter3dvertex>(o.vertex, cell<kq_timporter3dface>(o.face, face).corner[c].vertex);
    }
};
