// The world tests' fixture: sector scenes built the way the tools build them, each object a quad
// on one material of an 8 x 8 picture, and the console rows a world operation printed.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"

class KqWorld3dTest : public KqScn3dEditTest {
protected:
    // A scene of that name with, per picture name, a material and an object "<picture>_quad" at
    // x = 10 times its index holding one quad on it.
    kq_tscn3d* sectorscene(const char* name, std::initializer_list<const char*> pictures)
    {
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        kq_scn3d_setname(scene, name);
        for (const char* picture : pictures) {
            const int material = addmaterial(picture);
            const int object = addquadobject(material, KQ_RENDER_MAP, 10.0f * material);
            kq_obj3d_setname(obj(object), (std::string(picture) + "_quad").c_str());
        }
        kq_tscn3d* built = scene;
        scene = own;
        return built;
    }

    // Appends a portal to the sector.
    static void addportal(kq_tworld3d* world, int sector, int target, int object)
    {
        kq_tworld3dsector* s = &world->sector[sector];
        auto* portal = static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(
            &s->nbportal, reinterpret_cast<void**>(&s->portal), sizeof(kq_tworld3dportal), s->nbportal, "test", __LINE__));
        *portal = {0, target, object};
    }

    // Appends an occluder of the type and position x, y, z, radius, size x, y, z to the sector.
    static void addoccluder(kq_tworld3d* world, int sector, int type, std::array<float, 7> values)
    {
        kq_tworld3dsector* s = &world->sector[sector];
        if (s->occluder == nullptr) s->occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), "test", __LINE__);
        auto* o = static_cast<kq_tworld3doccluder*>(kq_xarray_insertcellenddebug(s->occluder, "test", __LINE__));
        *o = kq_tworld3doccluder{};
        o->type = type;
        std::tie(o->posx, o->posy, o->posz, o->radius, o->sizex, o->sizey, o->sizez) =
            std::tie(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    }

    // World files kept in memory files: the file layer must be installed (kq_file_setcachesize).
    static std::string savedbytes(kq_tworld3d* world, kq_tworld3dwriter writer = nullptr)
    {
        kq_filememory_directcreate("w.wld");
        kq_world3d_save(world, "w.wld", writer);
        std::string bytes = kq_memoryfilebytes("w.wld");
        kq_filememory_uninstall("w.wld");
        return bytes;
    }

    static kq_tworld3d* loadbytes(const std::string& bytes, kq_tworld3dreader reader = nullptr,
                                  const char* name = "in.wld")
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
        kq_tworld3d* loaded = kq_world3d_load(name, reader);
        kq_filememory_uninstall(name);
        return loaded;
    }

    // The console rows printed by the step, each with its colour (the ring is opened for it).
    template <typename Step>
    static std::vector<std::pair<std::string, int>> consolerows(Step step)
    {
        kq_console_install();
        step();
        std::vector<std::pair<std::string, int>> rows;
        const kq_tconsolering* ring = kq_console_getring();
        for (int row = 0; row < KQ_CONSOLE_ROWS; ++row)
            if (!kq_consolerow(row).empty()) rows.emplace_back(kq_consolerow(row), ring->color[row]);
        kq_console_uninstall();
        return rows;
    }
};
