// Fixture of the level command tests: the editor's state with its dialogs answered by hooks (lists,
// list selectors, file names, integer dialogs), a host folder of the test's own for the level files,
// and levels the commands answer freed at the end.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "tests/engine/editor/kq_baseed_basic_fixture.h"
#include "tests/engine/editor/kq_baseed_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

// What the integer dialogs answer in turn (then they leave the value), and their titles.
struct LevelDialogs {
    std::deque<int> values;
    std::vector<std::string> modified;
    std::vector<std::string> listentries;  // entries of the last list selector
};
inline LevelDialogs level_dialogs;

inline int level_modifyhook(kq_tgelcontainer*, kq_tplugin*)
{
    level_dialogs.modified.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    if (!level_dialogs.values.empty()) {
        kq_plugin_callbacksetintparameter(1, level_dialogs.values.front());
        level_dialogs.values.pop_front();
    }
    return 0;
}

inline int level_listselecthook(kq_tgelcontainer*, kq_tplugin*)
{
    level_dialogs.listentries.clear();
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) level_dialogs.listentries.emplace_back(kq_winbox_getselectentry(i)->text);
    kq_winbox_freeselect();
    if (basic_dialogs.choices.empty()) return -1;
    const int chosen = basic_dialogs.choices.front();
    basic_dialogs.choices.pop_front();
    kq_plugin_callbacksetintparameter(0, chosen);
    return chosen;
}

class KqBaseedLevelTest : public KqBasicFixture<KqBaseedTest> {
protected:
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;
    std::vector<kq_tbase*> answered;

    void SetUp() override
    {
        KqBasicFixture<KqBaseedTest>::SetUp();
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
        level_dialogs = {};
        kq_plugin_callbackinsert("kq_winbox_modifycb", level_modifyhook);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", level_listselecthook);
        use([] {}, [this] {
            for (kq_tbase* base : answered) freelevel(base);
            while (kq_baseed_getnbfield() > 0) kq_baseed_deleteindexedfield(0);
        });
    }

    // A level a command answered, freed at the end.
    kq_tbase* keep(kq_tbase* base)
    {
        if (base != nullptr) answered.push_back(base);
        return base;
    }

    // A level of its own, saved under that name.
    static void savelevel(const char* file, std::initializer_list<const char*> models, int gezsize = 0)
    {
        kq_tbase* base = kq_base_new();
        for (const char* model : models) kq_base_insertmodel(base, model);
        if (gezsize > 0) kq_base_setgez(base, gezsize, kq_mem_clearallocdebug(gezsize, __FILE__, __LINE__));
        kq_base_save(base, file);
        kq_base_free(base);
    }

    static std::vector<std::string> modelnames(kq_tbase* base)
    {
        std::vector<std::string> names;
        for (int i = 0; i < kq_base_getnbmodel(base); ++i) names.emplace_back(kq_model_getname(kq_base_getindexedmodel(base, i)));
        return names;
    }
};
