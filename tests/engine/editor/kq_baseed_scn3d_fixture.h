// Fixture of the scene tools' tests, over the editor's fixture: a scene of small boxes set as the
// editor's scene, and the toolkit's dialogs answered by hooks (lists by entry text, value editors,
// the colour chooser, the file selector), each recording what it was shown.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/editor/kq_baseed_fixture.h"

// One list as it was shown: its title ("" for the small list selector), flags and entries.
struct Scn3dList {
    std::string title;
    int flags = 0;
    std::vector<std::string> texts;
    std::vector<int> ids;
};

struct Scn3dDialogs {
    std::deque<std::string> picks;   // entry texts the lists choose, in turn (then Cancel)
    std::vector<Scn3dList> lists;
    std::deque<int> values;          // answers of the integer dialogs (then the value offered)
    std::vector<std::string> asked;  // "title value" of every integer, id and text dialog
    std::deque<std::string> paths;   // file selector answers (then none)
    std::string text;                // what the text dialog types (empty: keeps the text)
    int32_t id = 0;                  // what the id dialog answers
    int32_t colour[4] = {-1, -1, -1, -1}; // what the colour dialog answers (-1: keeps the value)
};
inline Scn3dDialogs scn3d_dialogs;

// Answers the filled list: the first entry whose text is the next pick, else Cancel.
inline int scn3d_answerlist(const char* title, int flags, unsigned idcell)
{
    Scn3dList shown{title, flags, {}, {}};
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) {
        shown.texts.emplace_back(kq_winbox_getselectentry(i)->text);
        shown.ids.push_back(kq_winbox_getselectentry(i)->id);
    }
    kq_winbox_freeselect();
    scn3d_dialogs.lists.push_back(shown);
    if (scn3d_dialogs.picks.empty()) return -1;
    const std::string pick = scn3d_dialogs.picks.front();
    scn3d_dialogs.picks.pop_front();
    for (size_t i = 0; i < shown.texts.size(); ++i) {
        if (shown.texts[i] != pick) continue;
        kq_plugin_callbacksetintparameter(idcell, shown.ids[i]);
        return static_cast<int>(i);
    }
    return -1;
}

inline int scn3d_selecthook(kq_tgelcontainer*, kq_tplugin*)
{
    return scn3d_answerlist(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)),
                            kq_plugin_callbackgetintparameter(5), 1);
}

inline int scn3d_listselecthook(kq_tgelcontainer*, kq_tplugin*)
{
    return scn3d_answerlist("", kq_plugin_callbackgetintparameter(4), 0);
}

inline int scn3d_modifyhook(kq_tgelcontainer*, kq_tplugin*)
{
    scn3d_dialogs.asked.push_back(std::string(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))) + " " +
                                  std::to_string(kq_plugin_callbackgetintparameter(1)));
    if (!scn3d_dialogs.values.empty()) {
        kq_plugin_callbacksetintparameter(1, scn3d_dialogs.values.front());
        scn3d_dialogs.values.pop_front();
    }
    return 0;
}

inline int scn3d_idmodifyhook(kq_tgelcontainer*, kq_tplugin*)
{
    scn3d_dialogs.asked.push_back(std::string(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))) + " " +
                                  std::to_string(kq_plugin_callbackgetintparameter(1)));
    kq_plugin_callbacksetintparameter(1, scn3d_dialogs.id);
    return 0;
}

inline int scn3d_stringmodifyhook(kq_tgelcontainer*, kq_tplugin*)
{
    char* text = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    scn3d_dialogs.asked.push_back(std::string(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0))) + " " +
                                  text);
    if (!scn3d_dialogs.text.empty()) kq_str_copy(text, scn3d_dialogs.text.c_str());
    return 0;
}

inline int scn3d_colourhook(kq_tgelcontainer*, kq_tplugin*)
{
    for (unsigned c = 0; c < 4; ++c) {
        auto* value = static_cast<int32_t*>(kq_plugin_callbackgetvoidparameter(c));
        if (scn3d_dialogs.colour[c] >= 0) *value = scn3d_dialogs.colour[c];
    }
    return 0;
}

inline int scn3d_filehook(kq_tgelcontainer*, kq_tplugin*)
{
    char* path = static_cast<char*>(kq_plugin_callbackgetvoidparameter(2));
    path[0] = '\0';
    if (!scn3d_dialogs.paths.empty()) {
        kq_str_copy(path, scn3d_dialogs.paths.front().c_str());
        scn3d_dialogs.paths.pop_front();
    }
    return 0;
}

// A scene of boxes named o0, o1, ... in index order, each 10 units across, the n-th centred at
// (100 n, 0, 0); the editor's scene.
inline kq_tscn3d* scn3d_boxes(int count)
{
    kq_tscn3d* scene = kq_scn3d_new();
    for (int i = 0; i < count; ++i) {
        const std::string name = "o" + std::to_string(i);
        kq_scn3d_createbox(scene, name.c_str(), 0, 2, 255, 255, 255, 255, 100.0f * i, 0.0f, 0.0f, 5.0f, 5.0f, 5.0f);
    }
    return scene;
}

inline std::vector<std::string> scn3d_names(kq_tscn3d* scene)
{
    std::vector<std::string> names;
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i)
        names.emplace_back(kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, i)));
    return names;
}

inline std::vector<int> scn3d_selection()
{
    std::vector<int> cells;
    for (int i = 0; i < kq_xarray_getnbcell(ptr_tbaseed.selection); ++i)
        cells.push_back(kq_xarray_getcellint(ptr_tbaseed.selection, i, 0));
    return cells;
}

inline void scn3d_select(std::initializer_list<int> objects)
{
    kq_xarray_deletealldebug(ptr_tbaseed.selection, __FILE__, __LINE__);
    for (int object : objects) {
        kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__);
        kq_xarray_setcellint(ptr_tbaseed.selection, kq_xarray_getnbcell(ptr_tbaseed.selection) - 1, 0, object);
    }
}

// The editor with a scene of five boxes and every dialog of the scene tools hooked.
class KqScn3dToolsTest : public KqBaseedTest {
protected:
    kq_tscn3d* boxes = nullptr;

    void SetUp() override
    {
        KqBaseedTest::SetUp();
        scn3d_dialogs = {};
        kq_plugin_callbackinsert("kq_winbox_selectcb", scn3d_selecthook);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", scn3d_listselecthook);
        kq_plugin_callbackinsert("kq_winbox_modifycb", scn3d_modifyhook);
        kq_plugin_callbackinsert("kq_winbox_idmodifycb", scn3d_idmodifyhook);
        kq_plugin_callbackinsert("kq_winbox_stringmodifycb", scn3d_stringmodifyhook);
        kq_plugin_callbackinsert("kq_winbox_selectcolorcb", scn3d_colourhook);
        kq_plugin_callbackinsert("kq_winbox_fileselectcb", scn3d_filehook);
        use([] {}, kq_plugin_callbackfree);
        use([this] { boxes = scn3d_boxes(5); },
            [this] {
                kq_baseed_setptrscn3d(nullptr);
                kq_scn3d_free(boxes);
            });
        kq_baseed_setptrscn3d(boxes);
    }

    // The picks of the lists, in turn.
    static void pick(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts) scn3d_dialogs.picks.emplace_back(text);
    }
};
