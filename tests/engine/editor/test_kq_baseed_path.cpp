// Key paths in the level editor: new paths and their names, path files, key lists, subdivision, the
// key window, and a session at the desk drawn into golden frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/kq_lowdriver_home.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_path.h"
#include "tests/engine/editor/kq_baseed_place_fixture.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Checks the key path commands by the keys they leave in the level, from single edits up to a
// session compared with golden frames. addpath() builds the starting path and key() reads a key
// back as one comparable value. Dialog answers go into basic_dialogs and window input is queued
// before play(), then the command runs and uses both. The set-up puts the placement point at a
// fixed cursor; the session switches that off so that the camera's look decides.
constexpr int PATHX = 202, PATHY = 49;  // the path window, in units
constexpr int KEYX = 235, KEYY = 67;    // the key window

// A key as one value: position and three angles. The comparison is exact, floats included, so it
// suits values that are stored unchanged or land on exact numbers.
struct KqKey {
    float x = 0, y = 0, z = 0;
    int a1 = 0, a2 = 0, a3 = 0;
    bool operator==(const KqKey&) const = default;
};

class KqBaseedPath : public KqBaseedPlaceTest {
protected:
    void SetUp() override
    {
        // The cursor is set after the base set-up, so a new key lands at (300, -40, -500) wherever
        // the camera is, unless a test changes the mode.
        KqBaseedPlaceTest::SetUp();
        cursorat(300, -40, -500);
    }
    static void cursorat(float x, float y, float z)
    {
        // The coordinates count for placement only in mode 1, so mode and position are set
        // together.
        kq_baseed_setcursormode(1);
        ptr_tbaseed.cursorposx = x, ptr_tbaseed.cursorposy = y, ptr_tbaseed.cursorposz = z;
    }
    // A path of that name with keys at those points (angles 0), added to the level; its index.
    int addpath(const char* name, const std::vector<KqKey>& keys)
    {
        kq_tpath* path = kq_path_new();
        kq_path_setname(path, name);
        for (size_t i = 0; i < keys.size(); ++i) {
            const KqKey& k = keys[i];
            // A key has to exist before it can be set. Inserting at i, the current number of keys,
            // appends it and keeps the order of the list.
            kq_path_insertkey(path, static_cast<int>(i));
            kq_path_setkey(path, static_cast<int>(i), k.x, k.y, k.z, k.a1, k.a2, k.a3);
        }
        kq_base_insertpath(level, path);
        return kq_base_getpathindex(level, path);
    }
    static KqKey key(kq_tpath* path, int n)
    {
        KqKey k{};
        kq_path_getkey(path, n, &k.x, &k.y, &k.z, &k.a1, &k.a2, &k.a3);
        return k;
    }
    kq_tpath* path(int n) const { return kq_base_getindexedpath(level, n); }
};

TEST_F(KqBaseedPath, InsertsAppendNewPathsAndKeepAPathWithAnEmptyName)
{
    // An empty name must not make this path look like a free slot that the next insert may fill.
    addpath("", {{1, 2, 3}, {4, 5, 6}});
    // A new path's first key takes its angles from the camera and its position from the cursor,
    // which gives {300, -40, -500, 100, 200, 0} below.
    ptr_tbaseed.cameraangx = 100, ptr_tbaseed.cameraangy = 200;
    // Two closes are queued because each of the two inserts opens the path window.
    closewindow(PATHX, PATHY);
    closewindow(PATHX, PATHY);
    play();
    kq_baseed_pathinsert(level);
    kq_baseed_pathinsert(level);
    ASSERT_EQ(kq_base_getnbpath(level), 3);
    EXPECT_STREQ(path(0)->name, "");
    EXPECT_EQ(kq_path_getnbkey(path(0)), 2) << "the empty-named path is kept";
    for (int n : {1, 2}) {
        EXPECT_STREQ(path(n)->name, "New path") << n;
        EXPECT_EQ(kq_path_getanimationspeed(path(n)), 256) << n;
        ASSERT_EQ(kq_path_getnbkey(path(n)), 1) << n;
        EXPECT_EQ(key(path(n), 0), (KqKey{300, -40, -500, 100, 200, 0})) << n;
    }
}

TEST_F(KqBaseedPath, ALoadedPathReplacesTheOneOfItsNameInPlace)
{
    KqTempDir root;
    // Path files go below a temporary home directory, and the second function undoes the
    // installation afterwards. A failing ASSERT inside the lambda leaves only the lambda, not the
    // test.
    use([&root] { ASSERT_EQ(kq_lowdriver_homeinstall(root.path().c_str()), 0); }, kq_lowdriver_homeuninstall);
    addpath("Route", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    addpath("Other", {{5, 5, 5}});
    basic_dialogs.choices = {0};
    basic_dialogs.paths = {"route.pth"};
    kq_baseed_pathsave(level, -1, "");
    // Emptying the path in the level makes the reload visible: three keys afterwards can only come
    // from the file. It also shows that the two failed loads change nothing.
    kq_path_deleteall(path(0));
    kq_baseed_pathload(level, "missing.pth");
    kq_baseed_pathload(level, "");  // the selector cancelled
    EXPECT_EQ(kq_path_getnbkey(path(0)), 0);
    kq_baseed_pathload(level, "route.pth");
    ASSERT_EQ(kq_base_getnbpath(level), 2);
    EXPECT_STREQ(path(0)->name, "Route");
    EXPECT_EQ(kq_path_getnbkey(path(0)), 3);
    EXPECT_EQ(key(path(0), 2).x, 20.0f);
    EXPECT_STREQ(path(1)->name, "Other");
    // "Load path" appears once, as just the call with an empty file name opens the selector.
    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select path", "Save path", "Load path"}));
}

TEST_F(KqBaseedPath, KeyDeletionRefusesAOneKeyPathButEmptiesALongerOne)
{
    addpath("One", {{0, 0, 0}});
    addpath("Three", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // The one-key path asks nothing, so all three choices go to the second path. Taking 2, 1, 0
    // keeps each index valid while the list shrinks from three keys to none.
    basic_dialogs.choices = {2, 1, 0};
    kq_baseed_pathdeletekey(level, 0);
    EXPECT_EQ(kq_path_getnbkey(path(0)), 1);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{}) << "no key list for one key";
    kq_baseed_pathdeletekey(level, 1);
    EXPECT_EQ(kq_path_getnbkey(path(1)), 0);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>(3, "Select path key to delete"));
    EXPECT_EQ(basic_dialogs.listflags, std::vector<int>(3, 0)) << "key lists keep key order";
}

TEST_F(KqBaseedPath, KeyLastAppendsAKeyAtThePlacementPoint)
{
    addpath("Four", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // The first choice answers the path list, the second the key list. "Key last" stands behind
    // the four keys, so its index is 4, the key count.
    basic_dialogs.choices = {0, 4};
    closewindow(KEYX, KEYY);
    play();
    kq_baseed_pathinsertkey(level, -1);
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"Key 0", "Key 1", "Key 2", "Key 3", "Key last"}));
    ASSERT_EQ(kq_path_getnbkey(path(0)), 5);
    EXPECT_EQ(key(path(0), 4).x, 300.0f);
    EXPECT_EQ(key(path(0), 3).x, 3.0f);
}

TEST_F(KqBaseedPath, SubdivisionAddsOneKeyPerPairAtLeastTwiceTheDistanceApart)
{
    const struct {
        float apart;
        int calls, keys;
    } cases[] = {{100, 1, 3}, {99, 1, 2}, {400, 1, 3}, {400, 2, 5}};
    // The limit is 100, twice a distance of 50. A pass adds at most one key per pair: 400 apart
    // gives 3 keys after one pass, and the two halves of 200 are split again by the second, giving
    // 5.
    for (const auto& c : cases) {
        addpath("P", {{0, 0, 0, 8000}, {c.apart, 0, 0, 100}});
        for (int i = 0; i < c.calls; ++i) kq_baseed_pathtessellate(level, 0);
        EXPECT_EQ(kq_path_getnbkey(path(0)), c.keys) << c.apart << " " << c.calls;
        if (c.keys == 3) {
            // Position and angle are plain averages: (8000 + 100) / 2 = 4050, with no shorter way
            // round for the angle.
            EXPECT_EQ(key(path(0), 1), (KqKey{c.apart / 2, 0, 0, 4050, 0, 0})) << c.apart;
        }
        // Emptying the level makes the next case's path index 0 again.
        kq_base_freepath(level);
    }
    // The four cases make 1 + 1 + 1 + 2 = 5 calls, and each asks for the distance once.
    EXPECT_EQ(place_modifytitles, std::vector<std::string>(5, "Distance max"));
}

TEST_F(KqBaseedPath, TypingOneCoordinateSetsTheWholeKeyFromTheFields)
{
    // The fields show whole numbers with the fraction cut off, so 8.9 returns as 8, not 9. Storing
    // x writes y and z back as well, and they lose their fractions although nobody typed in them.
    addpath("P", {{3.7f, 5.2f, 8.9f, 10, 20, 30}});
    control(KEYX, KEYY, 2, 19);  // Posx
    typed("10", 1);
    closewindow(KEYX, KEYY);
    play();
    kq_baseed_pathkeyproperty(level, 0, 0);
    EXPECT_EQ(key(path(0), 0), (KqKey{10, 5, 8, 10, 20, 30}));
}

// ---- A session at the desk -------------------------------------------------------------------------

TEST_F(KqBaseedPath, SessionInsertMoveAKeyAndDropThePathOntoTheFloor)
{
    keepframes();
    // Undoes the cursor mode of the set-up, so the new key is placed where the camera looks.
    kq_baseed_setcursormode(0);
    camera(0, -700, 700, -700);  // above and in front of the floor, looking down on it
    kq_baseed_setcamera(level, kq_baseed_getcamera(nullptr));
    closewindow(PATHX, PATHY);
    play();
    kq_baseed_pathinsert(level);
    ASSERT_EQ(kq_base_getnbpath(level), 1);
    const KqKey first = key(path(0), 0);
    EXPECT_NEAR(first.y, 0.0f, 2.0f) << "where the camera looks at the floor";
    EXPECT_LT(first.z, 700.0f);

    // The path has one key, so index 1 is the entry behind it.
    basic_dialogs.choices = {1};  // "Key last"
    control(KEYX, KEYY, 2, 31);   // Posy: lifted off the floor
    typed("-250", 5);
    control(KEYX, KEYY, 2, 55);   // Move
    // 120 is the character code of x and 27 is Escape. Escape ends the live view only, and the key
    // window still needs its own close.
    keys("120");                  // x
    drag(60, 0);
    keys("27");
    closewindow(KEYX, KEYY);
    play();
    kq_baseed_pathinsertkey(level, 0);
    ASSERT_EQ(kq_path_getnbkey(path(0)), 2);
    const KqKey moved = key(path(0), 1);
    // Typing Posy stored the whole key from its fields, which cut the fraction from x. The drag
    // then adds 60 to that whole number, hence the cast to int and back.
    EXPECT_EQ(moved.x, static_cast<float>(static_cast<int>(first.x)) + 60.0f) << "dragged 60 pixels along x";
    EXPECT_EQ(moved.y, -250.0f);
    EXPECT_TRUE(kq_matchesgolden(place_liveframe, "editor/pathlive"));
    EXPECT_TRUE(kq_matchesgolden(place_lastframe, "editor/pathkeywindow"));

    // The second key was left at y -250, so the command has to reach beyond the first key for both
    // to end on the floor.
    control(PATHX, PATHY, 75, 37);  // Find floor
    closewindow(PATHX, PATHY);
    play();
    kq_baseed_pathproperty(level, 0);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(key(path(0), k).y, 0.0f, 2.0f) << "key " << k << " on the floor";
    EXPECT_EQ(key(path(0), 1).x, moved.x) << "x and z stay";
}

} // namespace
