// The field editor driven by presses: a new tree for none, value edits by control kind, deleting,
// nested child editors and their close, Load then Save, emptied child trees, the engine options
// dialog, and a whole session on a file of the host folder.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver_home.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_tempdir.h"

namespace {
namespace fieldeditor {

using Keys = std::vector<std::string>;

// Dialog answers and what the dialogs were asked.
std::vector<int> requestanswers;
int requests = 0;
int request_answer(kq_tgelcontainer*, kq_tplugin*)
{
    const int answer = requests < static_cast<int>(requestanswers.size()) ? requestanswers[requests] : 0;
    ++requests;
    return answer;
}

std::vector<std::string> fileanswers, filetitles;
int file_answer(kq_tgelcontainer*, kq_tplugin*)
{
    const std::string answer = filetitles.size() < fileanswers.size() ? fileanswers[filetitles.size()] : "";
    filetitles.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(2)), answer.c_str());
    return 0;
}

int selectanswer = -1;
Keys listed;
int select_answer(kq_tgelcontainer*, kq_tplugin*)
{
    listed.clear();
    for (int i = 0; i < kq_winbox_getnbselect(); ++i) listed.emplace_back(kq_winbox_getselectentry(i)->text);
    kq_winbox_freeselect();
    return selectanswer;
}

int32_t chosencolor[4], offeredcolor[4];
int color_answer(kq_tgelcontainer*, kq_tplugin*)
{
    for (unsigned i = 0; i < 4; ++i) {
        auto* channel = static_cast<int32_t*>(kq_plugin_callbackgetvoidparameter(i));
        offeredcolor[i] = *channel;
        *channel = chosencolor[i];
    }
    return 0;
}

KqPicture lastframe;
void keep_frame() { VIHostReadFrame(lastframe.rgb, &lastframe.width, &lastframe.height); }

// The dialog's content in units, as the window is centred.
constexpr int SIZEX = 307, SIZEY = 224;

class WinboxField : public KqWinboxTest {
protected:
    int frame = 10;
    std::string desk;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        requestanswers.clear();
        requests = 0;
        fileanswers.clear();
        filetitles.clear();
        selectanswer = -1;
        listed.clear();
        hook("kq_winbox_requestcb", request_answer);
        hook("kq_winbox_fileselectcb", file_answer);
        hook("kq_winbox_selectcb", select_answer);
        hook("kq_winbox_selectcolorcb", color_answer);
    }

    void next(const std::string& lines)
    {
        frame += 20;
        desk += lines;
    }
    // A press at content pixel (x, y) of the centred dialog.
    void at(int x, int y) { next(press(frame + 20, centredx(SIZEX, x), centredy(SIZEY, y))); }
    // A button at its units, pressed a little inside its corner.
    void button(int x, int y) { at(2 * x + 6, 2 * y + 5); }
    // "Delete current", pressed right of where "Insert new" reaches over it with this skin.
    void deletecurrent() { at(2 * 49 + 60, 2 * 212 + 5); }
    // The name or the value of table row k.
    void name(int k) { at(14, 4 + 2 + 12 * k + 6); }
    void value(int k) { at(4 + 300, 4 + 2 + 12 * k + 6); }
    void closewindow() { next(pressclose(frame + 20, SIZEX, SIZEY)); }
    void typed(const std::string& text)
    {
        next(std::to_string(frame + 5) + " desk keys 8 8 8 8 8 8 type \"" + text + "\"\n" +
             std::to_string(frame + 5 + static_cast<int>(text.size()) + 3) + " desk keys 13\n");
    }

    kq_tfield* run(kq_tfield* field)
    {
        script(desk);
        return kq_winbox_field(field, "Test", nullptr, -1, -1);
    }

    static kq_tfield* tree(const std::vector<std::array<const char*, 3>>& keys)
    {
        kq_tfield* field = kq_field_new();
        for (const auto& k : keys) kq_field_insertkey(field, k[0], k[1], k[2]);
        return field;
    }

    static Keys names(kq_tfield* field)
    {
        Keys out;
        for (int i = 0; i < kq_field_getnbkey(field); ++i) out.emplace_back(kq_field_getindexedkeyname(field, i));
        return out;
    }
};

// Buttons at their units.
constexpr int INSERTNEW[] = {2, 212}, CHILDFIELD[] = {191, 164}, LOAD[] = {285, 164},
              SAVE[] = {285, 177};

TEST_F(WinboxField, ANullTreeGivesANewTree)
{
    closewindow();
    kq_tfield* empty = run(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(kq_field_getnbkey(empty), 0);
    kq_field_free(empty);

    desk.clear();
    button(INSERTNEW[0], INSERTNEW[1]);
    closewindow();
    kq_tfield* one = run(nullptr);
    EXPECT_EQ(names(one), Keys{"null"});
    kq_field_free(one);
}

// A click selects the row, the next edits its value by the control's kind.
TEST_F(WinboxField, ValuesAreEditedByTheirControlsKind)
{
    struct Case {
        const char* control;
        const char* before;
        int select;
        const char* after;
        Keys listed;
    };
    const Case cases[] = {
        {"bool", "yes", -1, "0", {}},
        {"bool", "0", -1, "1", {}},
        {"list(on,off)", "ON", -1, "off", {}},
        {"list(on,off)", "off", -1, "on", {}},
        {"list(a,b,c)", "a", 2, "c", {"a", "b", "c"}},
        {"list(a,b,c)", "b", -1, "b", {"a", "b", "c"}},
        {"color", "255,10,20,30", -1, "1,2,3,4", {}},
    };
    const int32_t choice[4] = {1, 2, 3, 4};
    std::copy(std::begin(choice), std::end(choice), chosencolor);
    for (const Case& c : cases) {
        desk.clear();
        frame = 10;
        listed.clear();
        selectanswer = c.select;
        kq_tfield* field = tree({{"first", "x", ""}, {"key", "", c.control}});
        // The value as stored, past the field layer's own normalising.
        kq_str_copy(kq_field_getindexedkeyvalue(field, 1), c.before);
        value(1);
        value(1);
        closewindow();
        EXPECT_EQ(run(field), field);
        EXPECT_STREQ(kq_field_getindexedkeyvalue(field, 1), c.after) << c.control << " " << c.before;
        EXPECT_EQ(listed, c.listed) << c.control;
        if (std::string(c.control) == "color") {
            EXPECT_EQ(std::vector<int32_t>(offeredcolor, offeredcolor + 4), (std::vector<int32_t>{255, 10, 20, 30}));
        }
        kq_field_free(field);
    }
}

// "Delete current" selects the key before; on the first key nothing stays selected, so a second
// press deletes nothing.
TEST_F(WinboxField, DeleteCurrentSelectsTheKeyBefore)
{
    struct Case {
        int row;
        Keys after;
    };
    const Case cases[] = {{0, {"b", "c", "d"}}, {2, {"a", "d"}}};
    for (const Case& c : cases) {
        desk.clear();
        frame = 10;
        kq_tfield* field = tree({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}, {"d", "", ""}});
        name(c.row);
        deletecurrent();
        deletecurrent();
        closewindow();
        run(field);
        EXPECT_EQ(names(field), c.after) << c.row;
        kq_field_free(field);
    }
}

// The nested editor closes without a question; the outermost asks at each close, Cancel keeping
// it open.
TEST_F(WinboxField, OnlyTheOutermostEditorAsksBeforeClosing)
{
    kq_tfield* field = tree({{"parent", "", ""}});
    kq_tfield* child = tree({{"inner", "", ""}});
    kq_field_setindexedkeyfield(field, 0, child);
    requestanswers = {-1, 0};
    name(0);
    button(CHILDFIELD[0], CHILDFIELD[1]);
    closewindow();
    closewindow();
    closewindow();
    EXPECT_EQ(run(field), field);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(kq_field_getindexedkeyfield(field, 0), child);
    EXPECT_EQ(ptr_twinbox.fieldeditdepth, 0);
    kq_field_free(field);
}

// A child tree emptied in its editor (opened from the row's marker) is dropped from its key.
TEST_F(WinboxField, AnEmptiedChildTreeDisappears)
{
    kq_tfield* field = tree({{"parent", "", ""}});
    kq_field_setindexedkeyfield(field, 0, tree({{"inner", "", ""}}));
    at(2 * 287 + 4, 2 * 4 + 4);
    name(0);
    deletecurrent();
    closewindow();
    closewindow();
    run(field);
    EXPECT_EQ(kq_field_getindexedkeyfield(field, 0), nullptr);
    kq_field_free(field);
}

// "Save" after "Load" writes the loaded file without asking; the loaded tree is the one returned.
TEST_F(WinboxField, SaveAfterLoadWritesTheLoadedFile)
{
    kq_filememory_directcreate("keys.fld");
    kq_tfield* stored = tree({{"stored", "1", ""}});
    kq_field_save(stored, "keys.fld");
    kq_field_free(stored);
    fileanswers = {"keys.fld"};
    button(LOAD[0], LOAD[1]);
    button(INSERTNEW[0], INSERTNEW[1]);
    button(SAVE[0], SAVE[1]);
    closewindow();
    kq_tfield* loaded = run(tree({{"old", "", ""}}));
    EXPECT_EQ(names(loaded), (Keys{"stored", "null"}));
    EXPECT_EQ(filetitles, Keys{"Load field"});
    kq_tfield* reread = kq_field_load("keys.fld");
    EXPECT_EQ(names(reread), (Keys{"stored", "null"}));
    kq_field_free(reread);
    kq_field_free(loaded);
}

// The engine options open on the system field; the edit is kept there.
TEST_F(WinboxField, TheEngineOptionsDialogEditsTheSystemField)
{
    kq_kestrune_updateoption();
    use([] {}, [] {
        kq_field_free(kq_sys_getfield());
        kq_sys_setfield(nullptr);
        // Debug mode off before the driver stops, which lists its own blocks otherwise.
        kq_sys_setdebugmode(0);
    });
    const int row = kq_field_getkeyindex(kq_sys_getfield(), "kestrune_viewmode");
    ASSERT_LT(row, 26);
    selectanswer = 2;
    name(row);
    value(row);
    closewindow();
    script(desk);
    EXPECT_EQ(kq_kestrune_option(), 0);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(kq_sys_getfield(), "kestrune_viewmode"), "2");
    EXPECT_EQ(listed, (Keys{"0", "1", "2"}));
}

// A whole session on a file of the host folder: a switch toggled, a list value picked, a key
// inserted and renamed, the file saved and read back.
TEST_F(WinboxField, ASessionEditsAndSavesAFileOfTheHostFolder)
{
    KqTempDir root;
    use([&root] { ASSERT_EQ(kq_lowdriver_homeinstall(root.path().c_str()), 0); }, kq_lowdriver_homeuninstall);
    kq_tfield* original = tree({{"enabled", "0", "bool"}, {"mode", "fast", "list(fast,slow,off)"}});
    kq_field_save(original, "session.fld");
    kq_field_free(original);
    fileanswers = {"session.fld"};
    selectanswer = 2;
    button(LOAD[0], LOAD[1]);
    value(0);
    value(0);
    value(1);
    value(1);
    button(INSERTNEW[0], INSERTNEW[1]);
    name(2);
    typed("speed");
    button(SAVE[0], SAVE[1]);
    next("");
    closewindow();
    VIHostSetPresentHook(keep_frame);
    kq_tfield* edited = run(nullptr);
    VIHostSetPresentHook(nullptr);
    kq_field_free(edited);
    kq_tfield* reread = kq_field_load("session.fld");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(names(reread), (Keys{"enabled", "mode", "speed"}));
    EXPECT_STREQ(kq_field_getnamedkeyvalue(reread, "enabled"), "1");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(reread, "mode"), "off");
    kq_field_free(reread);
    EXPECT_TRUE(kq_matchesgolden(lastframe, "toolkit/fieldsession"));
}

} // namespace fieldeditor
} // namespace
