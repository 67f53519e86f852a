// Fixture of the world builder's tests: a level (with the scene helpers of the level tests), the
// builder installed and freed at the end, the toolkit's dialogs answered through their hooks, and
// builder files kept in memory files.
#pragma once

#include <string>
#include <vector>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_light.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_wbuilderlegacy.h"

// Fills the global ptr_twbuilder record for a test, partly through the builder's own commands with
// queued dialog answers and partly by appending cells straight to its tables. The helpers share
// that one record, so they need the builder that SetUp installs. Instances name their bank model
// by index, so the order of the addmodel calls decides which number addinstance takes. savedbytes
// turns the record into a file's content and loadbytes feeds such content back, both through
// memory files that are removed again before the helper returns.
struct KqWbuilderObject {
    const char* name;
    float x, y, z;
};

class KqWbuilderTest : public KqLevelTest {
protected:
    void SetUp() override
    {
        KqLevelTest::SetUp();
        quill_dialogs = {};
        use([] {
                kq_plugin_callbackinsert("kq_winbox_requestcb", quill_requesthook);
                kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
                kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
                kq_plugin_callbackinsert("kq_winbox_selectcb", quill_listhook);
            },
            kq_plugin_callbackfree);
        use([] {}, kq_winbox_freeselect);
        use(kq_wbuilder_install, kq_wbuilder_free);
    }

    // A new builder of that grid, as the three value editors answer.
    static void newgrid(int sizex, int sizey, int cellsize = 256)
    {
        // quill_modifyhook takes one answer per value editor from the front, so the order here
        // must be width, depth, cell size. Assigning the whole queue also drops answers left over
        // from an earlier step.
        quill_dialogs.values = {sizex, sizey, cellsize};
        kq_wbuilder_new();
    }

    // Cells lie row by row along x: in a grid 4 wide, cell (1, 2) is index 1 + 4 * 2 = 9. The
    // coordinates are not checked against the grid.
    static kq_twbuildercell& cell(int x, int z) { return ptr_twbuilder.cells[x + ptr_twbuilder.sizex * z]; }

    static void addpicture(const char* name, int bits = 32)
    {
        kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, bits);
        // Inserting at index nbbitmap appends. The call gets the addresses of the count and of the
        // table pointer because it updates them, which is why the new cell is then found at
        // nbbitmap - 1.
        kq_array_insertcelldebug(&ptr_twbuilder.nbbitmap, reinterpret_cast<void**>(&ptr_twbuilder.bitmap),
                                 sizeof(kq_tbitmap*), ptr_twbuilder.nbbitmap, "test", __LINE__);
        ptr_twbuilder.bitmap[ptr_twbuilder.nbbitmap - 1] = picture;
    }

    // A bank scene whose objects are unit quads at their pivots.
    void addmodel(const char* name, std::initializer_list<KqWbuilderObject> objects = {{"box", 0, 0, 0}})
    {
        kq_array_insertcelldebug(&ptr_twbuilder.nbmodel, reinterpret_cast<void**>(&ptr_twbuilder.model),
                                 sizeof(kq_tscn3d*), ptr_twbuilder.nbmodel, "test", __LINE__);
        ptr_twbuilder.model[ptr_twbuilder.nbmodel - 1] = quadscene(name, objects);
    }

    kq_tscn3d* quadscene(const char* name, std::initializer_list<KqWbuilderObject> objects, float quady = 0)
    {
        // addmaterial and addface take no scene argument and work on the fixture's member, so the
        // member points to the new scene while it is built and is put back afterwards. An early
        // exit in between would leave the level's own scene replaced.
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        kq_scn3d_setname(scene, name);
        const int material = addmaterial((std::string(name) + "_skin").c_str());
        for (const KqWbuilderObject& object : objects) {
            kq_scn3d_insertobj3d(scene, object.name, object.x, object.y, object.z);
            // The object just inserted is the last one. The corners are relative to its pivot, so
            // quady shifts the quad within the object without moving the pivot.
            addface(scene->nbobj3d - 1, material, KQ_RENDER_MAP,
                    {{0, quady, 0}, {1, quady, 0}, {1, quady + 1, 0}, {0, quady + 1, 0}});
        }
        kq_tscn3d* built = scene;
        scene = own;
        return built;
    }

    static kq_twbuilderinstance* addinstance(const char* name, int model, float x = 0, float y = 0, float z = 0)
    {
        auto* instance = static_cast<kq_twbuilderinstance*>(
            kq_xarray_insertcellenddebug(ptr_twbuilder.instance, "test", __LINE__));
        *instance = {};
        kq_str_copy(instance->name, name);
        // The index is stored unchecked; the model should already be in the bank.
        instance->modelindex = model;
        instance->posx = x, instance->posy = y, instance->posz = z;
        return instance;
    }

    static kq_tlight* addlight(const char* name, float x = 0, float y = 0, float z = 0)
    {
        auto* light = static_cast<kq_tlight*>(kq_array_insertcelldebug(
            &ptr_twbuilder.nblight, reinterpret_cast<void**>(&ptr_twbuilder.light), sizeof(kq_tlight),
            ptr_twbuilder.nblight, "test", __LINE__));
        kq_str_copy(light->name, name);
        // Both the starting and the current position are set, so the light stands at the same
        // place whichever of the two is read.
        light->firstposx = light->posx = x;
        light->firstposy = light->posy = y;
        light->firstposz = light->posz = z;
        return light;
    }

    static std::vector<std::string> instancenames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < kq_xarray_getnbcell(ptr_twbuilder.instance); ++i)
            names.emplace_back(static_cast<kq_twbuilderinstance*>(kq_xarray_getcell(ptr_twbuilder.instance, i, 0))->name);
        return names;
    }

    static std::string savedbytes()
    {
        // The memory file must exist under this name before the save, and its bytes are copied out
        // before it is removed.
        kq_filememory_directcreate("w.wbr");
        kq_wbuilder_save("w.wbr");
        std::string bytes = kq_memoryfilebytes("w.wbr");
        kq_filememory_uninstall("w.wbr");
        return bytes;
    }

    static void loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in.wbr", bytes.data(), static_cast<int>(bytes.size()));
        kq_wbuilder_load("in.wbr");
        kq_filememory_uninstall("in.wbr");
    }

    static std::string legacybytes(const KqLegacyBuilder& builder)
    {
        kq_filememory_directcreate("l.wbr");
        int handle = -1;
        kq_file_open("l.wbr", &handle, 0);
        // The older layout is written through an ordinary file handle, which is closed before the
        // bytes are collected.
        kq_legacywrite(handle, builder);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("l.wbr");
        kq_filememory_uninstall("l.wbr");
        return bytes;
    }
};
