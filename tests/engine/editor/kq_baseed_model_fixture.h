// Fixture of the model, skin and waypoint graph editing tests, over the placement fixture: lists
// answered by entry text (or by a typed name), text dialogs answered in turn, files in a host
// folder, and the scenes the skins and animations are read from.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "driver/kq_lowdriver_home.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"
#include "tests/engine/editor/kq_baseed_scn3d_fixture.h"
#include "tests/support/kq_tempdir.h"

// What the text dialogs answer, in turn (then they keep the text); "title text" of each is recorded
// in scn3d_dialogs.asked.
inline std::deque<std::string> model_texts;

// A pick "=name" types the name into the list's input line and presses "Select"; a pick that names
// no entry closes the list, which empties the line.
inline int model_selecthook(kq_tgelcontainer* container, kq_tplugin* plugin)
{
    const bool typing = !scn3d_dialogs.picks.empty() && scn3d_dialogs.picks.front().rfind('=', 0) == 0;
    const std::string typed = typing ? scn3d_dialogs.picks.front().substr(1) : "";
    const int chosen = scn3d_selecthook(container, plugin);
    if (chosen < 0) kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(2)), typed.c_str());
    return chosen;
}

inline int model_stringhook(kq_tgelcontainer*, kq_tplugin*)
{
    char* text = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    scn3d_dialogs.asked.push_back(std::string(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))) + " " +
                                  text);
    if (!model_texts.empty()) {
        kq_str_copy(text, model_texts.front().c_str());
        model_texts.pop_front();
    }
    return 0;
}

class KqBaseedModelTest : public KqBaseedPlaceTest {
protected:
    KqTempDir root;

    void SetUp() override
    {
        KqBaseedPlaceTest::SetUp();
        scn3d_dialogs = {};
        model_texts.clear();
        rehook("kq_winbox_selectcb", model_selecthook);
        rehook("kq_winbox_stringmodifycb", model_stringhook);
        rehook("kq_winbox_idmodifycb", scn3d_idmodifyhook);
        use([this] { ASSERT_EQ(kq_lowdriver_homeinstall(root.path().c_str()), 0); }, kq_lowdriver_homeuninstall);
    }

    static void rehook(const char* name, int (*hook)(kq_tgelcontainer*, kq_tplugin*))
    {
        if (kq_tplugincallback* old = kq_plugin_callbackgetnamedfunction(name)) kq_plugin_callbackdelete(old);
        kq_plugin_callbackinsert(name, hook);
    }

    static void pick(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts) scn3d_dialogs.picks.emplace_back(text);
    }
    static std::vector<std::string> listtitles()
    {
        std::vector<std::string> titles;
        for (const Scn3dList& list : scn3d_dialogs.lists) titles.push_back(list.title);
        return titles;
    }

    // Boxes 20 units across named as given, side by side along x; with keys, nbkey of them each.
    static kq_tscn3d* bodyof(std::initializer_list<const char*> names, int nbkey = 0)
    {
        std::vector<KqBox> boxes;
        float x = 0.0f;
        for (const char* name : names) boxes.push_back({name, {200, 120, 40}, {x, -10, 0}, {10, 10, 10}}), x += 30.0f;
        kq_tscn3d* body = boxscene(boxes);
        for (int i = 0; i < body->nbobj3d; ++i)
            for (int k = 0; k < nbkey; ++k) {
                const kq_teng3dquatern key{30.0f * i, -10.0f - k, 0, 0, 0, 0, 1};
                kq_obj3d_insertquaternanim(&body->obj3d[i], k, &key);
            }
        kq_scn3d_updatenbmaxanim(body);
        return body;
    }
    // The scene written to that file of the host folder.
    static void writescene(kq_tscn3d* body, const char* file)
    {
        kq_scn3d_save(body, file);
        kq_scn3d_free(body);
    }

    kq_tmodel* model(int n) const { return &level->model[n]; }
};
