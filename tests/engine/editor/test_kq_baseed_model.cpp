// Models in the level editor: new and delete, the property window driven from the desk, model files
// and the export of one level of detail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/editor/kq_baseed_model_fixture.h"

namespace {

// Runs the editor's model commands on a small level and checks the models, actors and files they
// leave behind. The commands stop for windows and dialogs, so a test stores the answers first:
// dialog answers through pick() and the recorder fields, window input through control(), typed()
// and closewindow(). play() follows the window input, and the command comes last. An index of -1
// or an empty file name makes a command ask, and the recorded titles and lists then show which
// questions came up and in what order.
constexpr int MODELX = 300, MODELY = 60;  // the model window, in units

using KqBaseedModel = KqBaseedModelTest;

TEST_F(KqBaseedModel, NewAppendsANewModelAndOpensItsWindow)
{
    for (const char* name : {"A", "B", "C"}) kq_base_insertmodel(level, name);
    control(MODELX, MODELY, 2, 2);  // Name
    typed("Fourth", 9);
    closewindow(MODELX, MODELY);
    play();
    kq_baseed_newmodel(level);
    ASSERT_EQ(level->nbmodel, 4);
    EXPECT_STREQ(model(3)->name, "Fourth") << "the window was on the new model";
    EXPECT_STREQ(model(2)->name, "C");
}

TEST_F(KqBaseedModel, DeletingFromTheListMarksUsedModelsAndTakesTheirActors)
{
    for (const char* name : {"Tree", "Rock", "Bush"}) kq_base_insertmodel(level, name);
    // The actors use models 1 and 2, so Rock and Bush carry the mark in the list while Tree does
    // not. A pick has to match the whole entry, mark included.
    kq_base_insertactor(level, "stone", 1, 0, 0, 0, 0, 0, 0);
    kq_base_insertactor(level, "shrub", 2, 0, 0, 0, 0, 0, 0);
    pick({"Rock (*)", "Tree"});
    kq_baseed_deletemodel(level, -1);
    ASSERT_EQ(scn3d_dialogs.lists.size(), 3u) << "shown again after each delete until cancelled";
    EXPECT_EQ(scn3d_dialogs.lists[0].title, "Select model to delete");
    EXPECT_EQ(scn3d_dialogs.lists[0].texts, (std::vector<std::string>{"Tree", "Rock (*)", "Bush (*)"}));
    EXPECT_EQ(scn3d_dialogs.lists[1].texts, (std::vector<std::string>{"Tree", "Bush (*)"}));
    EXPECT_EQ(scn3d_dialogs.lists[2].texts, (std::vector<std::string>{"Bush (*)"}));
    ASSERT_EQ(level->nbactor, 1);
    EXPECT_STREQ(level->actor[0].name, "shrub");
    // The shrub started on model 2. Deleting Rock (1) and then Tree (0) moves Bush down twice, and
    // the actor's index has to follow: 2, 1, 0.
    EXPECT_EQ(kq_actor_getmodelindex(&level->actor[0]), 0);
    kq_baseed_deletemodel(level, 5);  // out of range
    kq_baseed_deletemodel(level, 0);
    EXPECT_EQ(level->nbmodel, 0);
    EXPECT_EQ(level->nbactor, 0);
}

TEST_F(KqBaseedModel, TheWindowStoresEachChangeAtOnce)
{
    kq_base_insertmodel(level, "Body");
    kq_tmodel* body = model(0);
    // Two flags are set beforehand to show that switching on a third leaves them alone.
    body->flag = KQ_MODEL_MIRRORCOLCYLINDER | KQ_MODEL_DYNAMICCOLLISION;
    body->dynamiclighttype = 3;
    // Both sizes have a fraction. The window shows the height as a whole number, so entering it
    // again unchanged stores 12.0 for 12.75, while the radius keeps its .5.
    kq_model_setcolcylinder(body, 12.75f, 30.5f);
    control(MODELX, MODELY, 88, 26);  // Envlight
    control(MODELX, MODELY, 169, 36);  // Dynamic geom
    control(MODELX, MODELY, 2, 14);   // Size: shown as 12, entered again
    typed("", 0);
    control(MODELX, MODELY, 169, 14);  // Mass
    typed("300", 3);
    closewindow(MODELX, MODELY);
    play();
    // No pick is stored yet, so the list is cancelled and no window opens. The desk input
    // therefore stays queued for the second call.
    kq_baseed_modelproperty(level, -1);
    EXPECT_EQ(listtitles(), std::vector<std::string>{"Select model"}) << "cancelled: no window";
    scn3d_dialogs.picks = {"Body"};
    kq_baseed_modelproperty(level, -1);
    EXPECT_EQ(body->dynamiclighttype, 1) << "one choice among the five boxes";
    EXPECT_EQ(body->flag, uint32_t{KQ_MODEL_MIRRORCOLCYLINDER | KQ_MODEL_DYNAMICCOLLISION | KQ_MODEL_DYNAMICGEOM});
    EXPECT_EQ(body->cylinderheight, 12.0f);
    EXPECT_EQ(body->cylinderradius, 30.5f) << "the radius was not touched";
    EXPECT_EQ(body->mass, 255) << "the input's range";
}

TEST_F(KqBaseedModel, AModelFileKeepsItsSkinAnimationsAndGroups)
{
    kq_base_insertmodel(level, "Walker");
    writescene(bodyof({"Hip", "Leg"}), "body.scn");
    writescene(bodyof({"Hip", "Leg"}, 4), "step.scn");
    // The skin takes the first path and the animation the second. One more scene request follows
    // with no path left, which is why three "Select scene" titles are expected.
    basic_dialogs.paths = {"body.scn", "step.scn"};
    kq_baseed_insertskin(level, 0);
    // The first text names the animation, the second the group that holds it.
    model_texts = {"Stride", "walk"};
    kq_baseed_insertmodelanim(level, 0);
    scn3d_dialogs.picks = {"Stride"};
    model_texts.clear();
    control(260, 83, 2, 55);  // Half blend
    closewindow(260, 83);
    play();
    kq_baseed_modelanimproperty(level, 0, -1);
    basic_dialogs.paths = {"walker.mdl"};
    kq_baseed_savemodel(level, 0, "");
    // With the model gone from the level, whatever is checked after the load must have come from
    // the file.
    kq_baseed_deletemodel(level, 0);
    // A file name given directly opens no selector, so this failed load adds no title and no
    // model.
    kq_baseed_loadmodel(level, "missing.mdl");
    EXPECT_EQ(level->nbmodel, 0);
    basic_dialogs.paths = {"walker.mdl"};
    kq_baseed_loadmodel(level, "");
    EXPECT_EQ(basic_dialogs.titles,
              (std::vector<std::string>{"Select scene", "Select scene", "Select scene", "Save model", "Load model"}));
    ASSERT_EQ(level->nbmodel, 1);
    kq_tskin* skin = model(0)->skin;
    ASSERT_NE(skin, nullptr);
    const kq_tscn3d* body = kq_skin_getscn3d(skin, 0);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->nbobj3d, 2);
    EXPECT_STREQ(body->obj3d[1].name, "Leg");
    ASSERT_EQ(kq_skin_getnbanim(skin), 1);
    EXPECT_STREQ(kq_skin_getanimname(skin, 0), "Stride");
    EXPECT_EQ(kq_skin_getanimblend(skin, 0), 1);
    ASSERT_EQ(kq_model_getnbgroupanim(model(0)), 1);
    EXPECT_STREQ(kq_model_getgroupanimname(model(0), 0), "walk");
    EXPECT_EQ(kq_model_getgroupanimindexanim(model(0), 0, 0), 0);
}

TEST_F(KqBaseedModel, ExportListsTheLevelsPresentAndWritesTheOneChosen)
{
    kq_base_insertmodel(level, "Tree");
    // The number in the prefix selects the level of detail and the prefix is dropped from the
    // stored name: lvod1_Trunk becomes Trunk at level 1.
    kq_model_insertskin(level, model(0), bodyof({"lvod0_Trunk", "lvod0_Crown", "lvod1_Trunk"}));
    ASSERT_NE(kq_skin_getscn3d(model(0)->skin, 1), nullptr);
    pick({"Lod 1"});
    basic_dialogs.paths = {"far.scn"};
    kq_baseed_exportmodel(level, 0, -1, "");
    ASSERT_EQ(scn3d_dialogs.lists.size(), 1u);
    EXPECT_EQ(scn3d_dialogs.lists[0].title, "Select lod");
    EXPECT_EQ(scn3d_dialogs.lists[0].texts, (std::vector<std::string>{"Lod 0", "Lod 1"}));
    // Level 2 is passed directly, so the list cannot keep it out. The command has to notice the
    // absent scene itself and write no file.
    kq_baseed_exportmodel(level, 0, 2, "none.scn");  // no scene at that level
    kq_tscn3d* far = kq_scn3d_load("far.scn");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(scn3d_names(far), std::vector<std::string>{"Trunk"});
    kq_scn3d_free(far);
    EXPECT_EQ(kq_scn3d_load("none.scn"), nullptr);
}

} // namespace
