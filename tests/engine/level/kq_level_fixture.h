// The level tests' fixture: a new level (freed at the end, after which every heap block the test
// took must be back), models and actors added by name, wrappers that log their deletion, and model
// chunks written to and read from memory files with the console rows the reader printed.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "tests/engine/level/kq_skin_fixture.h"
#include "tests/support/kq_printed.h"

// What the wrappers' deleter was called with, in order.
inline std::vector<std::string>& kq_deletedwrappers()
{
    static std::vector<std::string> deleted;
    return deleted;
}

// A wrapper is its name; the deleter logs it.
inline void kq_logdeleter(void* wrapper) { kq_deletedwrappers().emplace_back(static_cast<const char*>(wrapper)); }

inline void* kq_wrapper(const char* name) { return const_cast<char*>(name); }

class KqLevelTest : public KqSkinTest {
protected:
    kq_tbase* level = nullptr;

    void SetUp() override
    {
        KqSkinTest::SetUp();
        kq_deletedwrappers().clear();
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([this] { level = kq_base_new(); }, [this] { freelevel(level); });
    }

    // Freed whatever state the test left it in.
    static void freelevel(kq_tbase* base)
    {
        if (base == nullptr) return;
        base->flag &= ~KQ_BASE_INSTALLED;
        if (main_tbase == base) main_tbase = nullptr;
        kq_base_free(base);
    }

    void addmodels(std::initializer_list<const char*> names)
    {
        for (const char* name : names) kq_base_insertmodel(level, name);
    }

    void addactor(const char* name, int model) { kq_base_insertactor(level, name, model, 1, 2, 3, 4, 5, 6); }

    std::vector<int> actormodels() const
    {
        std::vector<int> models;
        for (int i = 0; i < level->nbactor; ++i) models.push_back(level->actor[i].modelindex);
        return models;
    }

    std::vector<std::string> actornames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < level->nbactor; ++i) names.emplace_back(level->actor[i].name);
        return names;
    }

    // The scene as a scene file gives it back, the way the game reads its bodies and animations.
    static kq_tscn3d* throughfile(kq_tscn3d* built)
    {
        kq_filememory_directcreate("s.scn");
        kq_scn3d_save(built, "s.scn");
        kq_scn3d_free(built);
        kq_tscn3d* loaded = kq_scn3d_load("s.scn");
        kq_filememory_uninstall("s.scn");
        return loaded;
    }

    // What the chunk writer puts into a file of its own.
    static std::string written(kq_tmodel* model)
    {
        kq_filememory_directcreate("m.mdl");
        int handle = -1;
        kq_file_open("m.mdl", &handle, 0);
        kq_model_savechunck(model, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("m.mdl");
        kq_filememory_uninstall("m.mdl");
        return bytes;
    }

    // The model file's bytes read into the level, with the console rows printed meanwhile.
    kq_tmodel* read(kq_tbase* base, const std::string& bytes, std::vector<std::pair<std::string, int>>* rows = nullptr)
    {
        kq_filememory_directinstall("in.mdl", bytes.data(), static_cast<int>(bytes.size()));
        kq_tmodel* model = nullptr;
        const auto printed = consolerows([&] { model = kq_model_load(base, "in.mdl"); });
        kq_filememory_uninstall("in.mdl");
        if (rows != nullptr) *rows = printed;
        return model;
    }
};
