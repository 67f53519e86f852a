// Skins and animations in the level editor: animations inserted from files into groups, levels of
// detail deleted, the animation window's group and blend buttons, renaming, and group entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/editor/kq_baseed_model_fixture.h"

namespace {

constexpr int ANIMX = 260, ANIMY = 83;  // the animation window, in units

class KqBaseedSkin : public KqBaseedModelTest {
protected:
    kq_tskin* skin = nullptr;

    // A model "Walker" with a skin of two objects and the animations named, 2 frames each.
    void walker(std::initializer_list<const char*> anims)
    {
        kq_base_insertmodel(level, "Walker");
        kq_model_insertskin(level, model(0), bodyof({"Hip", "Leg"}));
        for (const char* name : anims) kq_model_insertanim(model(0), bodyof({"Hip", "Leg"}, 2), name);
        skin = model(0)->skin;
    }
    std::vector<std::vector<int>> groups() const
    {
        std::vector<std::vector<int>> all;
        for (int g = 0; g < model(0)->nbgroupanim; ++g)
            all.emplace_back(model(0)->groupanim[g].index, model(0)->groupanim[g].index + model(0)->groupanim[g].nbindex);
        return all;
    }
};

TEST_F(KqBaseedSkin, InsertAnimationNamesItGroupsItAndAsksForTheNextFile)
{
    walker({});
    writescene(bodyof({"Hip", "Leg"}, 3), "step.scn");
    writescene(bodyof({"Hip", "Leg"}, 2), "turn.anm");
    basic_dialogs.paths = {"step.scn", "turn.anm", "missing.scn"};
    model_texts = {"Stride", "walk", "Turn"};
    pick({"=turning"});  // the second group name is typed in the list of groups
    kq_baseed_insertmodelanim(level, 0);
    EXPECT_EQ(scn3d_dialogs.asked, (std::vector<std::string>{"Animation name step.scn", "Groupanim name Stride",
                                                             "Animation name turn.anm"}));
    ASSERT_EQ(kq_skin_getnbanim(skin), 2);
    EXPECT_STREQ(kq_skin_getanimname(skin, 0), "Stride");
    EXPECT_STREQ(kq_skin_getanimname(skin, 1), "Turn");
    ASSERT_EQ(groups(), (std::vector<std::vector<int>>{{0}, {1}}));
    EXPECT_STREQ(kq_model_getgroupanimname(model(0), 1), "turning");
    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select scene", "Select scene", "Select scene"}))
        << "a file that does not read ends the loop";

    kq_base_insertmodel(level, "Bare");  // no skin: nothing is added and the loop ends
    writescene(bodyof({"Hip"}, 2), "again.scn");
    basic_dialogs.paths = {"again.scn", "again.scn"};
    kq_baseed_insertmodelanim(level, 1);
    EXPECT_EQ(basic_dialogs.paths.size(), 1u);
    EXPECT_EQ(kq_model_getnbanim(model(1)), 0);
}

TEST_F(KqBaseedSkin, DeletingLevelZeroMovesLevelOneDown)
{
    kq_base_insertmodel(level, "Tree");
    kq_model_insertskin(level, model(0), bodyof({"lvod0_Trunk", "lvod0_Crown", "lvod1_Trunk"}));
    skin = model(0)->skin;
    pick({"Skin lod 0"});
    kq_baseed_deleteskinlod(level, 0);
    ASSERT_EQ(scn3d_dialogs.lists.size(), 1u);
    EXPECT_EQ(scn3d_dialogs.lists[0].title, "Select skin lod to delete");
    EXPECT_EQ(scn3d_dialogs.lists[0].texts, (std::vector<std::string>{"Skin lod 0", "Skin lod 1"}));
    EXPECT_EQ(scn3d_names(kq_skin_getscn3d(skin, 0)), std::vector<std::string>{"Trunk"});
    EXPECT_EQ(kq_skin_getscn3d(skin, 1), nullptr);
}

TEST_F(KqBaseedSkin, WeldAndUnweldEveryObject)
{
    kq_base_insertmodel(level, "Pair");
    kq_model_insertskin(level, model(0), boxscene({{"Hip", {200, 120, 40}, {0, -10, 0}, {10, 10, 10}},
                                                   {"Leg", {200, 120, 40}, {20, -10, 0}, {10, 10, 10}}}));
    skin = model(0)->skin;
    kq_baseed_weldmodelobject(level, 0);
    EXPECT_GT(kq_skin_getnbweld(skin, 0), 0) << "the boxes touch";
    kq_baseed_unweldmodelobject(level, 0);
    EXPECT_EQ(kq_skin_getnbweld(skin, 0), 0);
}

TEST_F(KqBaseedSkin, TheWindowsGroupAndBlendButtons)
{
    walker({"Idle", "Run"});
    kq_skin_setanimblendanim(skin, 1, 0);
    model_texts = {"move"};  // no groups yet: "Groupanim" asks a name
    control(ANIMX, ANIMY, 218, 45);  // Groupanim
    control(ANIMX, ANIMY, 2, 2);  // Name
    typed("Sprint", 3);
    closewindow(ANIMX, ANIMY);
    play();
    kq_baseed_modelanimproperty(level, 0, 1);
    EXPECT_EQ(scn3d_dialogs.asked, std::vector<std::string>{"Groupanim name "});
    EXPECT_EQ(groups(), std::vector<std::vector<int>>{{1}});
    EXPECT_STREQ(kq_skin_getanimname(skin, 1), "Sprint") << "renamed when the window closed";

    pick({"", ""});  // both lists closed
    control(ANIMX, ANIMY, 218, 58);  // Blendanim
    control(ANIMX, ANIMY, 218, 45);  // Groupanim: no name, so out of the group shown
    closewindow(ANIMX, ANIMY);
    play();
    kq_baseed_modelanimproperty(level, 0, 1);
    EXPECT_EQ(listtitles(), (std::vector<std::string>{"Select blend anim", "Select groupanim"}));
    EXPECT_EQ(kq_skin_getanimblendanim(skin, 1), -1) << "a cancelled list clears the forced blend";
    EXPECT_TRUE(groups().empty()) << "the group went with its only animation";
    kq_baseed_modelanimproperty(level, 0, 5);  // out of range: no window
    EXPECT_EQ(scn3d_dialogs.lists.size(), 2u);
}

TEST_F(KqBaseedSkin, RenameDeleteAndGroupEntries)
{
    walker({"Idle", "Run", "Jump"});
    pick({"Run"});
    model_texts = {"Dash"};
    kq_baseed_renamemodelanim(level, 0);
    EXPECT_EQ(scn3d_dialogs.asked.back(), "Animation name Run");
    EXPECT_STREQ(kq_skin_getanimname(skin, 1), "Dash");

    model_texts = {"air"};
    pick({"Jump", "=air", "Idle"});
    kq_baseed_insertgroupanim(level, 0);  // no groups: asked
    kq_baseed_insertgroupanim(level, 0);  // typed in the list of groups
    ASSERT_EQ(groups(), (std::vector<std::vector<int>>{{2, 0}}));

    // The group's entries list their animations; removing the last one removes the group.
    pick({"air", "Jump", "air", "Idle"});
    kq_baseed_deletegroupanim(level, 0);
    ASSERT_EQ(scn3d_dialogs.lists.size() >= 4, true);
    const std::vector<Scn3dList>& lists = scn3d_dialogs.lists;
    const Scn3dList& entries = lists[lists.size() - 4];
    EXPECT_EQ(entries.title, "Select anim to delete");
    EXPECT_EQ(entries.ids, (std::vector<int>{2, 0}));
    EXPECT_EQ(lists.back().title, "Select groupanim");
    EXPECT_TRUE(lists.back().texts.empty()) << "the group went with its last animation";
    EXPECT_EQ(model(0)->nbgroupanim, 0);

    pick({"Idle", "Jump"});
    kq_baseed_deletemodelanim(level, 0);
    ASSERT_EQ(kq_skin_getnbanim(skin), 1);
    EXPECT_STREQ(kq_skin_getanimname(skin, 0), "Dash");
}

} // namespace
