// Event boxes in the level editor: inserts, copies and their fields, deletes, and the property window
// driven from the desk (size and radius, angles, shape, the live size view, box files).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/kq_lowdriver_home.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr int BOXX = 305, BOXY = 67;  // the event box window, in units

// Input is scripted ahead: a test queues clicks and keys, calls play(), then calls the editor
// command that opens the window and consumes them.
class KqBaseedEventbox : public KqBaseedPlaceTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs first, so the cursor mode and position set below are the
        // ones the tests see. Inserts and copies are expected at this point.
        KqBaseedPlaceTest::SetUp();
        kq_baseed_setcursormode(1);
        ptr_tbaseed.cursorposx = 300, ptr_tbaseed.cursorposy = -40, ptr_tbaseed.cursorposz = -500;
    }
    // This hides the base's four-argument control, so the call must be qualified; x and y are then
    // given for this window alone.
    void control(int x, int y) { KqBaseedPlaceTest::control(BOXX, BOXY, x, y); }
    void closewindow() { KqBaseedPlaceTest::closewindow(BOXX, BOXY); }
    kq_teventbox* box(int n) const { return kq_base_getindexedeventbox(level, n); }
    // A box of that name at the origin, added to the level; its index.
    int addbox(const char* name)
    {
        kq_teventbox* eventbox = kq_eventbox_new();
        kq_eventbox_setname(eventbox, name);
        kq_base_inserteventbox(level, eventbox);
        // The insert appends, so the new box is the last one and its index is the count less one.
        return kq_base_getnbeventbox(level) - 1;
    }
};

TEST_F(KqBaseedEventbox, InsertsAreNoNameCubesAtThePlacementPoint)
{
    // One close for each of the two inserts below, because an insert opens the property window on
    // its new box.
    closewindow();
    closewindow();
    play();
    kq_baseed_eventboxinsert(level);
    kq_baseed_eventboxinsert(level);
    ASSERT_EQ(kq_base_getnbeventbox(level), 2);
    for (int n : {0, 1}) {
        const kq_teventbox* b = box(n);
        EXPECT_STREQ(b->name, "No_name") << n;
        EXPECT_EQ(b->type, KQ_EVENTBOX_BOX) << n;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b->size[i], 100.0f) << n;
        EXPECT_EQ(b->firstpos[0], 300.0f) << n;
        EXPECT_EQ(b->pos[1], -40.0f) << n;
        EXPECT_EQ(b->firstpos[2], -500.0f) << n;
    }
}

TEST_F(KqBaseedEventbox, ACopyKeepsTheValuesAndHasAFieldOfItsOwn)
{
    addbox("Door");
    kq_teventbox* door = box(0);
    kq_eventbox_settype(door, KQ_EVENTBOX_SPHERE);
    kq_eventbox_setsize(door, 10, 20, 30);
    kq_eventbox_setang(door, 1, 2, 3);
    kq_eventbox_setcollisionid(door, 6);
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "opens", "1", "bool");
    kq_eventbox_setfield(door, field);
    // Index -1 makes the copy ask which box to take; this queued answer picks the first.
    basic_dialogs.choices = {0};
    closewindow();
    play();
    kq_baseed_eventboxcopy(level, -1);
    ASSERT_EQ(kq_base_getnbeventbox(level), 2);
    const kq_teventbox* copy = box(1);
    EXPECT_STREQ(copy->name, "Door");
    EXPECT_EQ(copy->type, KQ_EVENTBOX_SPHERE);
    EXPECT_EQ(copy->size[2], 30.0f);
    EXPECT_EQ(copy->ang[1], 2);
    EXPECT_EQ(copy->collisionid, 6);
    EXPECT_EQ(copy->firstpos[0], 300.0f) << "at the placement point";
    ASSERT_NE(copy->field, nullptr);
    ASSERT_NE(copy->field, field);
    // Changing the copy's key and reading the source's shows that the keys were duplicated, not
    // just the field's address.
    kq_field_setnamedkeyvalue(copy->field, "opens", "0");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(field, "opens"), "1");
}

TEST_F(KqBaseedEventbox, DeleteTakesOnlyAnIndexOfTheList)
{
    addbox("A");
    addbox("B");
    // With two boxes, 2 is one past the end and is refused, as is -2. Only -1 opens the selector,
    // and with no choice queued that counts as a cancel.
    for (int n : {2, -2, -1}) kq_baseed_eventboxdelete(level, n);
    EXPECT_EQ(kq_base_getnbeventbox(level), 2);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Select eventbox"});
    // Removing A moves B down to index 0.
    kq_baseed_eventboxdelete(level, 0);
    ASSERT_EQ(kq_base_getnbeventbox(level), 1);
    EXPECT_STREQ(box(0)->name, "B");
}

TEST_F(KqBaseedEventbox, TheWindowWritesSizeAnglesAndShape)
{
    addbox("Gate");
    control(79, 19);  // Sizex
    typed("30", 3);
    control(79, 31);  // Sizey
    typed("40", 3);
    control(79, 43);  // Sizez
    typed("0", 3);
    control(130, 19);  // Angx
    typed("-9000", 1);
    control(259, 29);  // Sphere
    control(259, 29);  // Sphere again
    closewindow();
    play();
    kq_baseed_eventboxproperty(level, 0);
    const kq_teventbox* gate = box(0);
    // The radius is the length of the size vector: sqrt(30 x 30 + 40 x 40 + 0 x 0) = 50.
    EXPECT_EQ(gate->radius, 50.0f);
    EXPECT_EQ(gate->ang[0], -8192) << "the angles take -8192 .. 8192";
    EXPECT_EQ(gate->type, KQ_EVENTBOX_BOX) << "a second click on Sphere";

    // The box starts as a cube again: Sphere makes it a sphere, Cube turns it back, Sphere sets it
    // once more. Had Cube done nothing, the last click would have toggled the sphere off and left
    // a box.
    control(259, 29);
    control(259, 19);  // Cube leaves a box
    control(259, 29);
    closewindow();
    play();
    kq_baseed_eventboxproperty(level, 0);
    EXPECT_EQ(gate->type, KQ_EVENTBOX_SPHERE);
}

TEST_F(KqBaseedEventbox, SessionDragTheSizeOfASphereAndSaveTheBoxToAFile)
{
    KqTempDir root;
    use([&root] { ASSERT_EQ(kq_lowdriver_homeinstall(root.path().c_str()), 0); }, kq_lowdriver_homeuninstall);
    control(259, 29);  // Sphere
    control(25, 55);   // Size
    keys("120");       // x
    drag(30, 0);
    // Escape leaves the live size view; the property window is still open and needs its own close.
    keys("27");
    closewindow();
    play();
    kq_baseed_eventboxinsert(level);
    kq_teventbox* door = box(0);
    // A fresh box is 100 on each axis, so its radius is about 173.2. The drag of 30 adds 30,
    // giving about 203.2, and a sphere spreads that evenly: 203.2 / sqrt(3) is about 117.3 per
    // axis.
    const float radius = std::sqrt(3.0f * 100.0f * 100.0f) + 30.0f;
    EXPECT_NEAR(door->radius, radius, 1e-3f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(door->size[i], radius / std::sqrt(3.0f), 1e-3f) << i;

    basic_dialogs.paths = {"door.evb"};
    // An empty name makes the save ask for a path and take the queued one. The load below is given
    // its name and asks nothing, so one title is recorded in all.
    kq_baseed_eventboxsave(level, 0, "");
    kq_baseed_eventboxload(level, "door.evb");
    ASSERT_EQ(kq_base_getnbeventbox(level), 2) << "appended, not replaced";
    const kq_teventbox* loaded = box(1);
    EXPECT_STREQ(loaded->name, door->name);
    EXPECT_EQ(loaded->type, door->type);
    EXPECT_EQ(loaded->radius, door->radius);
    // The comparison is exact: the file must give the floats back without rounding.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded->firstpos[i], door->firstpos[i]) << i;
        EXPECT_EQ(loaded->size[i], door->size[i]) << i;
        EXPECT_EQ(loaded->ang[i], door->ang[i]) << i;
    }
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Save eventbox"});
}

} // namespace
