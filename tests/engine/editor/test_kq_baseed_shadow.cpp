// Projected shadows in the level editor: the insert and its one "Null_sector" pair, the delete list,
// and the property window driven from the desk (names, render mode, angles, the floor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/level/kq_base.h"
#include "engine/render/kq_rendermode.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"

namespace {

constexpr int SHADOWX = 280, SHADOWY = 112;  // the shadow window, in units

// The short control and closewindow hide the base class functions of the same names and fill in
// the shadow window's size. A test here that drives a window of another size has to name the base
// class to reach the longer forms.
class KqBaseedShadow : public KqBaseedPlaceTest {
protected:
    void SetUp() override
    {
        KqBaseedPlaceTest::SetUp();
        kq_baseed_setcursormode(1);
        // Insert takes the new shadow's position from this cursor; three different values make
        // swapped axes show up.
        ptr_tbaseed.cursorposx = 300, ptr_tbaseed.cursorposy = -40, ptr_tbaseed.cursorposz = -500;
    }
    void control(int x, int y) { KqBaseedPlaceTest::control(SHADOWX, SHADOWY, x, y); }
    void closewindow() { KqBaseedPlaceTest::closewindow(SHADOWX, SHADOWY); }
    // The result has the form of the delete list's entries, such as "Hall::Floor". The index is
    // not checked, so tests assert nbshadow before calling this.
    std::string pair(int n) const
    {
        return std::string(level->shadow[n].sectorname) + "::" + level->shadow[n].objectname;
    }
};

TEST_F(KqBaseedShadow, InsertPlacesOneNullShadowAndASecondInsertOpensItWithoutMovingIt)
{
    // Input is queued ahead of the calls that use it: one close for each of the two inserts below.
    closewindow();
    closewindow();
    play();
    kq_baseed_insertshadow(level);
    ASSERT_EQ(level->nbshadow, 1);
    const kq_tshadow& shadow = level->shadow[0];
    EXPECT_EQ(pair(0), "Null_sector::Null_obj3d");
    EXPECT_EQ(shadow.pos[0], 300.0f);
    EXPECT_EQ(shadow.pos[1], -40.0f);
    EXPECT_EQ(shadow.pos[2], -500.0f);
    EXPECT_EQ(shadow.distancelod1, 512.0f);
    EXPECT_EQ(shadow.distancelod2, 1024.0f);

    // With the cursor now at x 0, a second insert that moved the shadow would leave 0 there
    // instead of 300.
    ptr_tbaseed.cursorposx = 0;
    kq_baseed_insertshadow(level);
    ASSERT_EQ(level->nbshadow, 1) << "the level keeps one shadow of the pair";
    EXPECT_EQ(level->shadow[0].pos[0], 300.0f) << "the existing shadow stays where it is";
}

TEST_F(KqBaseedShadow, DeleteListsSectorAndObjectAndGoesOnUntilCancelled)
{
    kq_base_insertshadow(level, "Hall", "Floor");
    kq_base_insertshadow(level, "Yard", "Wall");
    kq_base_insertshadow(level, "Attic", "Beam");
    kq_baseed_deleteshadow(level);
    EXPECT_EQ(level->nbshadow, 3) << "the first list cancelled";
    // Sorting keeps the check independent of the order in which the list shows its entries.
    std::vector<std::string> entries = basic_dialogs.entries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Attic::Beam", "Hall::Floor", "Yard::Wall"}));

    // Counted in insertion order, 1 removes Yard::Wall and 0 then removes Hall::Floor. No third
    // choice is queued, so the next list is cancelled and Attic::Beam stays.
    basic_dialogs.choices = {1, 0};
    kq_baseed_deleteshadow(level);
    ASSERT_EQ(level->nbshadow, 1);
    EXPECT_EQ(pair(0), "Attic::Beam");
    // Titles add up over both calls: one list from the cancelled call, then two with a choice and
    // one cancelled.
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>(4, "Select shadow to delete"));
}

TEST_F(KqBaseedShadow, TheRenderFieldStoresTypedNamesAndTheListStoresZeroWhenCancelled)
{
    kq_base_insertshadow(level, "Hall", "Floor");
    kq_base_setshadowrender(level, 0, 3);
    char name3[512], name0[512];
    kq_baseed_getindexedrendershortname(3, name3);
    kq_baseed_getindexedrendershortname(0, name0);
    control(203, 59);  // Render
    // The second argument is the length of the text already in the field, which has to be erased
    // before the new text counts; here that is the short name of mode 3.
    typed("xx", static_cast<int>(std::strlen(name3)));
    closewindow();
    play();
    kq_baseed_shadowproperty(level, 0);
    EXPECT_EQ(level->shadow[0].render, -1) << "not a short name";

    control(248, 58);  // Select render, cancelled
    control(203, 59);  // Render entered again as shown
    // Nothing is erased or typed, so leaving the field converts whatever it shows. Had it kept
    // "xx", the result would be -1 again.
    typed("", 0);
    closewindow();
    play();
    kq_baseed_shadowproperty(level, 0);
    EXPECT_EQ(level->shadow[0].render, 0) << "the field shows the stored mode after each pass";
    // An empty name for mode 0 would let a blank field pass the check above.
    EXPECT_STRNE(name0, "");
}

TEST_F(KqBaseedShadow, TheWindowWritesPositionAnglesAndFloorAndFollowsARenamedShadow)
{
    kq_base_insertshadow(level, "Hall", "Floor");
    kq_base_insertshadow(level, "Yard", "Wall");
    kq_base_setshadowpos(level, 1, 100.5f, -300.0f, -100.0f);
    control(74, 47);   // Angx
    typed("8191", 1);
    control(2, 71);    // Posz
    // Four characters are erased because the field shows "-100".
    typed("-120", 4);
    control(106, 100); // Find floor
    closewindow();
    play();
    kq_baseed_shadowproperty(level, 1);
    // This reference is for the first pass only; the second removes a shadow, so later checks
    // index the array again.
    const kq_tshadow& yard = level->shadow[1];
    EXPECT_EQ(yard.ang[0], 8191);
    EXPECT_EQ(yard.pos[0], 100.0f) << "set from the three whole fields";
    EXPECT_NEAR(yard.pos[1], 0.0f, 2.0f) << "on the floor";
    EXPECT_EQ(yard.pos[2], -120.0f);

    control(2, 2);   // Sectorname
    // Names match whatever their case: "hall" and "FLOOR" equal the first shadow's pair, which
    // keeps its own spelling. The pairs become equal only once the object name is entered too.
    typed("hall", 4);
    control(2, 15);  // Obj3dname: now the pair of the first shadow
    typed("FLOOR", 4);
    control(2, 47);  // Posx, written to no shadow
    typed("77", 3);
    closewindow();
    play();
    kq_baseed_shadowproperty(level, 1);
    ASSERT_EQ(level->nbshadow, 1) << "the later of two equal pairs goes";
    EXPECT_EQ(pair(0), "Hall::Floor");
    // The typed 77 did not land on the surviving shadow.
    EXPECT_EQ(level->shadow[0].pos[0], 0.0f);
}

// With no shadows, index 0 is already out of range, just as -1 is. No desk input is queued, as no
// window should open to need it.
TEST_F(KqBaseedShadow, NoLevelOrNoShadowOpensNothing)
{
    kq_baseed_insertshadow(nullptr);
    kq_baseed_shadowproperty(level, -1);
    kq_baseed_shadowproperty(level, 0);
    EXPECT_EQ(level->nbshadow, 0);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{}) << "no list for no shadow";
}

} // namespace
