// Actors in the level editor: insert, copy and their names, scattered copies and their overlap
// pass, the field, and the property window driven from the desk.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/level/kq_actor.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"

namespace {

constexpr int SIZEX = 300, SIZEY = 94;  // the actor window, in units


// Gives the actor tests one model to place and short forms of the window helpers with this
// window's size filled in. Tests queue their input first and then call the editor command, which
// consumes it.
class KqBaseedActor : public KqBaseedPlaceTest {
protected:
    int tree = 0;

    void SetUp() override
    {
        KqBaseedPlaceTest::SetUp();
        // The result is an index into level->model, the same number that an actor carries as its
        // modelindex. The base set-up has to run first, since the model goes into its level.
        tree = cylindermodel("Tree", 40.0f);
    }

    std::vector<std::string> names() const
    {
        // The names come in array order, so a comparison checks which actors remain and where new
        // ones were added, not just their count.
        std::vector<std::string> out;
        for (int i = 0; i < level->nbactor; ++i) out.emplace_back(level->actor[i].name);
        return out;
    }
    // An actor of the tree model whose current position is its first one, as the overlap pass reads it.
    void standactor(const char* name, float x, float y, float z)
    {
        // placeactor returns the new actor's index. The first position is set separately because
        // the overlap pass reads that one and not the current position.
        const int n = placeactor(name, tree, x, y, z);
        kq_actor_setfirstpos(&level->actor[n], x, y, z);
    }
    void cursorat(float x, float y, float z)
    {
        // Mode 1 makes the cursor the placement point; in mode 0 the camera takes that role. Both
        // the mode and the position are needed for a test to know where actors will land.
        kq_baseed_setcursormode(1);
        ptr_tbaseed.cursorposx = x, ptr_tbaseed.cursorposy = y, ptr_tbaseed.cursorposz = z;
    }
    // Declaring control here hides the base class's function of that name, so the four-argument
    // form must be called with its class name. The same holds for closewindow below.
    void control(int x, int y) { KqBaseedPlaceTest::control(SIZEX, SIZEY, x, y); }
    void closewindow() { KqBaseedPlaceTest::closewindow(SIZEX, SIZEY); }
};

TEST_F(KqBaseedActor, NoModelsNoListAndNoActor)
{
    // A new level has no models, so there is nothing to choose from: the insert must return before
    // it shows a list.
    kq_tbase* bare = kq_base_new();
    kq_baseed_insertactor(bare);
    EXPECT_EQ(kq_base_getnbactor(bare), 0);
    EXPECT_TRUE(basic_dialogs.titles.empty()) << "no list shown";
    kq_base_free(bare);
    kq_baseed_insertactor(nullptr);
    // This level does have a model but no actors, so index 0 names nothing and the copy must leave
    // the level as it was.
    kq_baseed_copyactor(level, 0);
    EXPECT_EQ(kq_base_getnbactor(level), 0) << "nothing to copy";
}

TEST_F(KqBaseedActor, CopiesAreNamedAfterTheModelAndStandAtThePlacementPoint)
{
    // The names Tree0 to Tree3 are taken, with "tree1" counting as Tree1, so the first copy
    // becomes Tree4 and the second Tree5. The second copies "Oak" and still gets a Tree name,
    // since the name comes from the model and not from the source actor.
    for (const char* name : {"Tree0", "tree1", "Tree2", "Tree3", "Oak"}) placeactor(name, tree, 0, 0, 0);
    cursorat(5, -6, 7);
    // One close is queued for each of the two copies below. The script must be playing before the
    // first copy is called, because the window reads its input while the call runs.
    closewindow();
    closewindow();
    play();
    kq_baseed_copyactor(level, 3);
    kq_baseed_copyactor(level, 4);
    EXPECT_EQ(names(), (std::vector<std::string>{"Tree0", "tree1", "Tree2", "Tree3", "Oak", "Tree4", "Tree5"}))
        << "the model's name and the lowest free number, case ignored";
    // Five actors were placed, at indexes 0 to 4, so 5 is the first copy. The checks mix first and
    // current positions because a copy must set both.
    const kq_tactor& copy = level->actor[5];
    EXPECT_EQ(copy.modelindex, tree);
    EXPECT_EQ(copy.firstposx, 5.0f);
    EXPECT_EQ(copy.posy, -6.0f);
    EXPECT_EQ(copy.firstposz, 7.0f);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{}) << "indexes given: no list";
}

TEST_F(KqBaseedActor, ScatteredCopies)
{
    // Each case holds the answers to the dialogs and the names left afterwards. A request of 0
    // asks for collisions and -1 declines them.
    struct Case {
        const char* what;
        std::deque<int> modified;  // count, radius
        int request;               // 0: collisions
        KqPlacePoint centre;              // the cursor, or the camera in cursor mode 0 when x is 5000
        std::vector<std::string> want;
    };
    // The source stands far off; "Rock" (of a model index naming no model, radius 0) stands on the
    // centre in the last case.
    const Case cases[] = {
        {"count 0", {0}, -1, {0, 0, 0}, {"Tree0"}},
        {"collisions over no floor", {3, 100}, 0, {5000, -500, -300}, {"Tree0"}},
        {"the later of two overlapping copies goes", {2, 1}, -1, {0, 0, 0}, {"Tree0", "Tree1"}},
        {"an actor there before stays", {2, 1}, -1, {0, 0, -900}, {"Tree0", "Rock"}},
    };
    for (const Case& c : cases) {
        while (level->nbactor > 0) kq_base_deleteactor(level, 0);
        // The source stands far from every centre used here, so it cannot overlap a copy and
        // decide which ones are removed.
        standactor("Tree0", 1500, 0, -1500);
        // The value -900 marks the last case. Rock stands exactly on the centre, so both copies,
        // scattered within 1 unit, overlap it and go, while Rock stays because it was there
        // before.
        if (c.centre.z == -900) {
            standactor("Rock", 0, 0, -900);
            level->actor[1].modelindex = 99;
        }
        // An x of 5000 marks the case that takes its centre from the camera. There is no floor
        // under that point, so copies with collisions find nothing to stand on and none is left.
        if (c.centre.x == 5000) {
            kq_baseed_setcursormode(0);
            camera(5000, -500, -300);
        } else {
            cursorat(c.centre.x, c.centre.y, c.centre.z);
        }
        // The answers are used in turn, count before radius. With {2, 1} two copies land within 1
        // unit of the centre and overlap wherever they fall; the later one goes and Tree1 is left.
        place_modified = c.modified;
        basic_dialogs.requests = {c.request};
        kq_baseed_copymultipleactor(level, 0);
        EXPECT_EQ(names(), c.want) << c.what;
    }
    // The titles are not cleared between cases, so these two entries are the earliest prompts and
    // fix the order of the questions.
    EXPECT_EQ(place_modifytitles[0], "Number of instances");
    EXPECT_EQ(place_modifytitles[1], "Duplication radius");
}

TEST_F(KqBaseedActor, ScatteredCopiesWithCollisionsStandOnTheFloor)
{
    kq_model_setcolcylinder(&level->model[tree], 100.0f, 1.0f);
    placeactor("Tree0", tree, 1500, 0, -1500);
    // The centre hangs 200 units above the floor, as negative y points up. Copies left at the
    // height of the cursor would fail the height check below.
    cursorat(0, -200, -500);
    place_modified = {4, 300};
    basic_dialogs.requests = {0};
    kq_baseed_copymultipleactor(level, 0);
    // The source and its four copies: the overlap pass must have removed none of them.
    ASSERT_EQ(level->nbactor, 5);
    for (int i = 1; i < 5; ++i) {
        const kq_tactor& a = level->actor[i];
        EXPECT_NEAR(a.firstposy, 0.0f, 2.0f) << i;
        EXPECT_EQ(a.posy, a.firstposy) << i;
        EXPECT_LE(std::fabs(a.firstposx), 300.0f) << i;
        // The centre lies at z = -500, so adding 500 gives the distance from it. Each axis is
        // checked on its own, which bounds the copies by a square and not by a circle.
        EXPECT_LE(std::fabs(a.firstposz + 500.0f), 300.0f) << i;
        EXPECT_EQ(a.firstangx, 0) << i;
        // The mask keeps the bits outside 0 to 8191, so 8192 or -1 would fail. The copies may turn
        // about y but must stay upright.
        EXPECT_EQ(a.firstangy & ~8191, 0) << i;
    }
}

TEST_F(KqBaseedActor, AFieldLeftEmptyGoesAndAFilledOneStays)
{
    // The actor starts without a field, so the command makes one for the editor to fill. If it
    // comes back without keys it is removed again and the actor's pointer returns to null.
    placeactor("Tree0", tree, 0, 0, 0);
    kq_baseed_actoreditfield(level, 0);
    ASSERT_EQ(place_fieldsgiven.size(), 1u);
    EXPECT_NE(place_fieldsgiven[0], nullptr) << "the editor gets a field";
    EXPECT_EQ(place_fieldtitles[0], "Actor field");
    EXPECT_EQ(level->actor[0].field, nullptr) << "left empty";
    place_fieldedit = [](kq_tfield* field) { kq_field_insertkey(field, "speed", "3", ""); };
    kq_baseed_actoreditfield(level, 0);
    ASSERT_NE(level->actor[0].field, nullptr);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(level->actor[0].field, "speed"), "3");
}

TEST_F(KqBaseedActor, TheWindowWritesTypedValuesClassesAndFields)
{
    placeactor("Tree0", tree, 10, 0, 20);
    placeactor("Oak", tree, 0, 0, 0);
    // The actor starts with a class so that the empty name at the end shows the closed list
    // clearing it, not leaving it alone.
    kq_actor_setclassname(&level->actor[0], "walker");
    level->actor[1].field = kq_field_new();
    kq_field_insertkey(level->actor[1].field, "leaves", "green", "");
    kq_tfield* project = kq_field_new();
    kq_field_insertkey(project, "baseed_field", "Props", "");
    kq_field_insertkey(project, "mass", "5", "float");
    kq_tfield* fields[] = {project};
    // The state points at an array on this test's stack. It must be reset to null and 0 after the
    // window closes, before the array and the project field go away.
    ptr_tbaseed.field = fields, ptr_tbaseed.nbfield = 1;

    // The choices are used in the order in which the buttons are pressed below, so moving a
    // control line means moving its choice too.
    basic_dialogs.choices = {-1, 1, 0};  // the class list closed, then "Oak", then the project field
    control(2, 43);                      // Posx
    typed("250", 3);
    control(74, 55);                     // Angy
    typed("9000", 1);
    control(247, 43);                    // Classselect
    control(254, 69);                    // Copy field
    control(246, 82);                    // Import field
    closewindow();
    play();
    // This call runs the window until the queued script closes it; the edits can be checked only
    // after it returns.
    kq_baseed_actorproperty(level, 0);
    ptr_tbaseed.field = nullptr, ptr_tbaseed.nbfield = 0;
    kq_field_free(project);

    const kq_tactor& a = level->actor[0];
    EXPECT_EQ(a.firstposx, 250.0f);
    EXPECT_EQ(a.posx, 250.0f);
    EXPECT_EQ(a.firstposz, 20.0f) << "only that coordinate";
    // The typed 9000 lies above the top of the range, so both the first and the current angle
    // become 8191. The angle does not wrap around.
    EXPECT_EQ(a.firstangy, 8191) << "clamped to the range";
    EXPECT_EQ(a.angy, 8191);
    EXPECT_STREQ(a.classname, "") << "the class list closed without a choice";
    ASSERT_NE(a.field, nullptr);
    // The copy from Oak brought the key "leaves"; the import then left the project field's own two
    // keys. Merging would have given three.
    EXPECT_EQ(kq_field_getnbkey(a.field), 2) << "the imported keys replaced the copied ones";
    EXPECT_STREQ(kq_field_getnamedkeyvalue(a.field, "mass"), "5");
    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select class", "Select actor", "Select field"}));
}

// ---- A session at the desk -------------------------------------------------------------------------

class KqBaseedActorSession : public KqBaseedActor {
protected:
    void SetUp() override
    {
        KqBaseedActor::SetUp();
        // The model needs a visible skin here because the session's frames are compared with
        // stored pictures.
        kq_model_insertskin(level, &level->model[tree], boxscene({{"Trunk", {120, 80, 40}, {0, -60, 0}, {20, 60, 20}}}));
        // Above and in front of the floor, looking down on it; the level's camera the same.
        camera(0, -700, 700, -700);
        // A null level stands for the editor's own camera. Starting both cameras alike lets the
        // test tie a later difference to the session's input.
        kq_baseed_setcamera(level, kq_baseed_getcamera(nullptr));
        cursorat(300, 0, -500);
        keepframes();
    }
};

TEST_F(KqBaseedActorSession, InsertNameMoveFloorAndCursor)
{
    // The single choice picks model 0, the tree added by the set-up. All input up to closewindow
    // is queued before kq_baseed_insertactor starts, which then uses it up in one window session.
    basic_dialogs.choices = {0};  // the model
    control(2, 2);
    typed("Sam", 5);
    control(2, 83);  // Move
    keys("120");     // x
    drag(40, 0);     // from where the press left the pointer, so that the view does not turn
    next(at(frame + 10, pointerx, pointery) + " wheel 1\n");
    keys("27");
    closewindow();
    play();
    kq_baseed_insertactor(level);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Select model"});
    ASSERT_EQ(level->nbactor, 1);
    // The reference points into the level's actor array and is read again after each later
    // session. No actor is added or removed after this line, so it stays valid.
    const kq_tactor& sam = level->actor[0];
    EXPECT_STREQ(sam.name, "Sam");
    // The actor starts at the cursor's x of 300 and the drag adds 40 pixels at one unit each,
    // giving 340. The z of -500 must not change.
    EXPECT_EQ(sam.firstposx, 340.0f) << "dragged 40 pixels along x";
    EXPECT_EQ(sam.posx, 340.0f);
    EXPECT_EQ(sam.firstposz, -500.0f);
    EXPECT_NE(sam.flag & KQ_ACTOR_DISPLAY, 0u) << "displayed after the window";
    const kq_tbaseedcamera editor = kq_baseed_getcamera(nullptr), base = kq_baseed_getcamera(level);
    // The camera began at z = 700 looking towards smaller z, so any value below 700 means that it
    // moved forward.
    EXPECT_LT(editor.posz, 700.0f) << "the wheel flew the camera ahead";
    EXPECT_EQ(base.posz, editor.posz) << "the level's camera takes the editor camera";
    EXPECT_EQ(base.angx, editor.angx);
    EXPECT_TRUE(kq_matchesgolden(place_liveframe, "editor/actorlive"));
    EXPECT_TRUE(kq_matchesgolden(place_lastframe, "editor/actorwindow"));

    // Typing -300 lifts the actor 300 units above the floor first, so that "Find floor" has a
    // height to correct. The x of 340 must survive both steps.
    control(2, 55);  // Posy
    typed("-300", 1);
    control(107, 83);  // Find floor
    closewindow();
    play();
    kq_baseed_actorproperty(level, 0);
    EXPECT_NEAR(sam.firstposy, 0.0f, 2.0f) << "on the floor";
    EXPECT_EQ(sam.posy, sam.firstposy);
    EXPECT_EQ(sam.firstposx, 340.0f);

    control(190, 83);  // Cursor cast, right of where "Find floor" reaches
    closewindow();
    play();
    kq_baseed_actorproperty(level, 0);
    // The cursor still stands where the set-up put it, so x goes back from 340 to 300.
    EXPECT_EQ(sam.firstposx, 300.0f) << "at the cursor";
    EXPECT_EQ(sam.posz, -500.0f);
}

} // namespace
