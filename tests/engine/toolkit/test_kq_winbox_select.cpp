// The toolkit's selection list and the hooks that replace its dialogs.
#include "engine/toolkit/kq_winbox_select.h"

#include <string>

#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_zad_test.h"

namespace {

class WinboxSelectTest : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use([] {}, kq_winbox_freeselect);
    }
};

// What a selection hook was handed, and the id it gives back.
std::string hooktitle, hooktext;
int hookx, hooky, hookflags;

int select_hook(kq_tgelcontainer*, kq_tplugin*)
{
    hooktitle = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    hooktext = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(2));
    hookx = kq_plugin_callbackgetintparameter(3);
    hooky = kq_plugin_callbackgetintparameter(4);
    hookflags = kq_plugin_callbackgetintparameter(5);
    kq_plugin_callbacksetintparameter(1, 77);
    return 2;
}

int listselect_hook(kq_tgelcontainer*, kq_tplugin*)
{
    hookx = kq_plugin_callbackgetintparameter(2);
    hooky = kq_plugin_callbackgetintparameter(3);
    hookflags = kq_plugin_callbackgetintparameter(4);
    kq_plugin_callbacksetintparameter(0, 55);
    return 1;
}

TEST_F(WinboxSelectTest, HooksAnswerForTheDialogsAndLeaveTheListAlone)
{
    for (const char* text : {"b", "A", "c"}) kq_winbox_addselect(10, text, 0);
    ASSERT_EQ(kq_winbox_getnbselect(), 3);

    kq_plugin_callbackinsert("kq_winbox_selectcb", select_hook);
    kq_plugin_callbackinsert("kq_winbox_listselectcb", listselect_hook);
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = "typed";
    EXPECT_EQ(kq_winbox_select("Pick", &id, text, 3, 4, 1), 2);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(hooktitle + "/" + hooktext, "Pick/typed");
    EXPECT_EQ(std::to_string(hookx) + "," + std::to_string(hooky) + "," + std::to_string(hookflags), "3,4,1");
    EXPECT_EQ(kq_winbox_listselect(&id, text, 5, 6, 0), 1);
    EXPECT_EQ(id, 55);
    EXPECT_EQ(std::to_string(hookx) + "," + std::to_string(hooky) + "," + std::to_string(hookflags), "5,6,0");
    EXPECT_EQ(kq_winbox_getnbselect(), 3);

    kq_plugin_callbackfree();
    id = 9;
    EXPECT_EQ(kq_winbox_select("Pick", &id, nullptr, -1, -1, 0), -1);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

std::string addedtext;
int addedid;
int addselect_hook(kq_tgelcontainer*, kq_tplugin*)
{
    addedid = kq_plugin_callbackgetintparameter(0);
    addedtext = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    return 0;
}

TEST_F(WinboxSelectTest, TheAddHookTakesTheEntryInsteadOfTheList)
{
    kq_plugin_callbackinsert("kq_winbox_addselectcb", addselect_hook);
    kq_winbox_addselect(12, "entry", 0x1F);
    EXPECT_EQ(addedid, 12);
    EXPECT_EQ(addedtext, "entry");
    EXPECT_EQ(kq_winbox_getnbselect(), 0);
}

} // namespace
