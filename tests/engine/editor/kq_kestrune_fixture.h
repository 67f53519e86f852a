// The engine desktop's fixture: the editor's view fixture served over a home folder (the room level
// on view), the desktop's state cleared before and taken down after each test, and the dialogs'
// hooks answering from quill_dialogs; the string editor writes the next of `names` and logs its
// title.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_kestrune_desktop.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/editor/kq_kestrune_tree.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"

struct KestruneNames {
    std::deque<std::string> names;   // what the string editor answers, in turn (then the text kept)
    std::vector<std::string> titles; // the string editor's titles
};
inline KestruneNames kestrune_names;

inline int kestrune_stringhook(kq_tgelcontainer*, kq_tplugin*)
{
    kestrune_names.titles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    if (!kestrune_names.names.empty()) {
        kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), kestrune_names.names.front().c_str());
        kestrune_names.names.pop_front();
    }
    return 0;
}

class KqKestruneTest : public KqBaseedDeskTest {
protected:
    void SetUp() override
    {
        KqBaseedDeskTest::SetUp();
        quill_dialogs = {};
        kestrune_names = {};
        use([] {
                kq_plugin_callbackinsert("kq_winbox_requestcb", quill_requesthook);
                kq_plugin_callbackinsert("kq_winbox_selectcb", quill_listhook);
                kq_plugin_callbackinsert("kq_winbox_stringmodifycb", kestrune_stringhook);
            },
            kq_plugin_callbackfree);
        use([] {}, kq_winbox_freeselect);
        use([] { ptr_tkestrune->desktop = {}; },
            [] {
                kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
                kq_winbox_windowkill(desktop.window);
                kq_winbox_freemenu(desktop.menubar);
                desktop = {};
            });
    }

    static kq_tkestrunedesktop& desktop() { return ptr_tkestrune->desktop; }

    static void unfold(std::initializer_list<int> nodes)
    {
        for (int node : nodes) desktop().open[node] = 1;
    }

    // Every line of the tree, as the walk builds them.
    static std::vector<std::string> treelines()
    {
        std::vector<std::string> lines;
        kq_kestrune_walktree(
            [](const kq_tkestruneline& line, void* user) {
                static_cast<std::vector<std::string>*>(user)->emplace_back(line.text);
                return false;
            },
            &lines);
        return lines;
    }

    // The pointer on tree row `row` of the screen (0: the first row shown), `dx` pixels into it,
    // with the left or the right button just pressed.
    static void pointrow(int row, bool right = false, int dx = 4)
    {
        const kq_tkestrunetreearea area = kq_kestrune_treearea();
        kq_mouse_setposx(area.x + dx);
        kq_mouse_setposy(area.y + row * KQ_KESTRUNE_ROWHEIGHT + 6);
        kq_mouse_setleftbutton(right ? 0 : 1);
        kq_mouse_setrightbutton(right ? 1 : 0);
    }

    static void clickrow(int row, bool right = false, int dx = 4)
    {
        pointrow(row, right, dx);
        kq_kestrune_managedesktop();
    }

    // The screen position of a desktop window control, a few pixels inside it.
    static int controlx(const char* name) { return kq_winbox_windowgetrealposxressource(desktop().window, name) + 4; }
    static int controly(const char* name) { return kq_winbox_windowgetrealposyressource(desktop().window, name) + 4; }
};
