// Projected-shadow receivers: one per pair of names, what the setters keep, the answers out of
// range, the refusals on a running level and the names resolved at start; one-frame lights.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/scene/kq_light.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

using KqBaseShadow = KqBaseRunTest;

// Lists the receivers in index order as "sector/object". A receiver without an object name ends in
// the slash, as in "sector_null/", which keeps it distinct from one that names an object.
std::vector<std::string> pairs(kq_tbase* level)
{
    std::vector<std::string> found;
    for (int i = 0; i < kq_base_getnbshadow(level); ++i) {
        char sector[KQ_SHADOW_NAMESIZE], object[KQ_SHADOW_NAMESIZE];
        kq_base_getshadowname(level, i, sector, object);
        found.push_back(std::string(sector) + "/" + object);
    }
    return found;
}

TEST_F(KqBaseShadow, APairOfNamesIsKeptOnceAndTheOlderStays)
{
    kq_base_insertshadow(level, "sector_null", "");
    kq_base_insertshadow(level, "hall", "lamp");
    // Names are compared without regard to case, so this insertion repeats the first pair and is
    // dropped. The spelling that was there first stays.
    kq_base_insertshadow(level, "SECTOR_NULL", "");
    EXPECT_EQ(pairs(level), (std::vector<std::string>{"sector_null/", "hall/lamp"}));
    EXPECT_EQ(kq_base_getshadowindex(level, "Hall", "LAMP"), 1);
    // Both names make up the key: asking for the sector with an empty object does not find the
    // receiver that names a lamp.
    EXPECT_EQ(kq_base_getshadowindex(level, "hall", ""), -1);
    kq_base_insertshadow(level, "yard", "");
    // When a rename makes two receivers alike, the one with the lower index survives. Here index 2
    // takes the pair of index 1 and goes itself; further down index 0 takes the pair of index 2,
    // and the later one goes. A rename can therefore shorten the list and make an index held by
    // the caller invalid.
    kq_base_setshadowname(level, 2, "hall", "lamp");
    EXPECT_EQ(pairs(level), (std::vector<std::string>{"sector_null/", "hall/lamp"})) << "renamed onto an older pair";
    kq_base_insertshadow(level, "yard", "");
    kq_base_setshadowname(level, 0, "yard", "");
    EXPECT_EQ(pairs(level), (std::vector<std::string>{"yard/", "hall/lamp"})) << "renamed onto a later pair";
}

TEST_F(KqBaseShadow, SettersKeepATurnAndAByteAndGettersAnswerZerosOutOfRange)
{
    kq_base_insertshadow(level, "sector_null", "");
    EXPECT_EQ(level->shadow[0].precision, 3.0f);
    EXPECT_EQ(kq_base_getshadowdistancelod1(level, 0), 512.0f);
    EXPECT_EQ(kq_base_getshadowdistancelod2(level, 0), 1024.0f);
    // Angles wrap at 8192: 8193 becomes 1 and -1 becomes 8191. Colours keep their low byte: 300
    // becomes 44, 256 becomes 0 and -1 becomes 255.
    kq_base_setshadowang(level, 0, 8193, -1, 4096);
    kq_base_setshadowcolor(level, 0, 300, 255, 256, -1);
    int x, y, z, a, r, g, b;
    kq_base_getshadowang(level, 0, &x, &y, &z);
    EXPECT_EQ((std::vector<int>{x, y, z}), (std::vector<int>{1, 8191, 4096}));
    kq_base_getshadowcolor(level, 0, &a, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{44, 255, 0, 255}));

    // The indices just below and just above the only receiver. The outputs are preset to 9, since
    // zeros must be written and not merely left there.
    for (int n : {-1, 1}) {
        x = y = z = a = r = g = b = 9;
        float fx = 9, fy = 9, fz = 9;
        kq_base_getshadowang(level, n, &x, &y, &z);
        kq_base_getshadowcolor(level, n, &a, &r, &g, &b);
        kq_base_getshadowpos(level, n, &fx, &fy, &fz);
        EXPECT_EQ((std::vector<int>{x, y, z, a, r, g, b}), std::vector<int>(7, 0)) << n;
        EXPECT_EQ((std::vector<float>{fx, fy, fz}), std::vector<float>(3, 0.0f)) << n;
        EXPECT_EQ(kq_base_getshadowrender(level, n), 0);
        EXPECT_EQ(kq_base_getshadowdistancelod1(level, n), 0.0f);
        EXPECT_EQ(kq_base_getshadowmaterialname(level, n), nullptr);
        char sector[KQ_SHADOW_NAMESIZE] = "untouched";
        kq_base_getshadowname(level, n, sector, sector);
        EXPECT_STREQ(sector, "untouched");
        // The setter and the deletion must ignore a bad index too; the count of 1 after the loop
        // shows that the receiver is still there.
        kq_base_setshadowpos(level, n, 1, 2, 3);
        kq_base_deleteshadow(level, n);
    }
    EXPECT_EQ(kq_base_getnbshadow(level), 1);
    EXPECT_EQ(kq_base_getnbshadow(nullptr), 0);
}

// The four receivers cover the outcomes in turn: a whole sector, one object in it, an object that
// does not exist and a sector that does not exist.
TEST_F(KqBaseShadow, StartResolvesTheNamesAndARunningLevelKeepsItsReceivers)
{
    kq_base_insertshadow(level, "sector_null", "");
    kq_base_insertshadow(level, "sector_null", "floor");
    kq_base_insertshadow(level, "sector_null", "missing");
    kq_base_insertshadow(level, "nowhere", "");
    kq_base_setshadowmaterialname(level, 1, "orvalis_plancher");
    install();
    kq_tscn3d* floor = kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(level->world3d, 0));
    // An empty object name resolves to -1, meaning the whole sector. An unknown object gives -1 as
    // well but also clears the scene, so that it is not mistaken for the whole sector. An unknown
    // sector leaves the object index at 0, which means that index says nothing until `scn3d` is
    // known to be set.
    const struct {
        kq_tscn3d* scene;
        int object;
    } resolved[] = {{floor, -1}, {floor, 0}, {nullptr, -1}, {nullptr, 0}};  // the last as inserted
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(level->shadow[i].scn3d, resolved[i].scene) << i;
        EXPECT_EQ(level->shadow[i].obj3dindex, resolved[i].object) << i;
    }
    EXPECT_EQ(level->shadow[1].material,
              kq_world3d_getmaterial3dindex(level->world3d,
                                            kq_world3d_getnamedmaterial3d(level->world3d, "Orvalis_Plancher")));

    // Adding, deleting and freeing all change the array, so all three are tried while the level
    // runs, and the four receivers must remain.
    const std::string printed = kq_printed([&] {
        kq_base_insertshadow(level, "yard", "");
        kq_base_deleteshadow(level, 0);
        kq_base_freeshadow(level);
    });
    EXPECT_NE(printed.find(KQ_BASE_INSTALLEDERROR), std::string::npos);
    EXPECT_EQ(kq_base_getnbshadow(level), 4) << "the renderer walks them";
    kq_base_setshadowpos(level, 0, 0, -1, 0);
    float x, y, z;
    kq_base_getshadowpos(level, 0, &x, &y, &z);
    EXPECT_EQ(y, -1.0f) << "placing a receiver is allowed while the level runs";
}

TEST_F(KqBaseShadow, AFrameLightIsACopyOrMadeOfItsValuesAndOnlyForAStartedLevel)
{
    kq_base_launchimmediatelight(level, nullptr, 0, 1, 2, 3, 4, 5, 6, 7.0f, 8);
    EXPECT_EQ(level->immediatelight, nullptr) << "ignored before the start";
    addlight("lamp", KQ_LIGHT_FLAG_ACTOR, 10, 20, 30, 40);
    install();
    // With a light given, the remaining arguments are ignored: the zeros passed here don't show up
    // in the copy, which keeps the radius of 40.
    kq_base_launchimmediatelight(level, &level->light[0], 0, 0, 0, 0, 0, 0, 0, 0.0f, 0);
    // Without a light the values are used in the order sector, position, colour, radius, flags.
    // Such a light has an empty name.
    kq_base_launchimmediatelight(level, nullptr, 3, 1, 2, 3, 4, 5, 6, 7.0f, 8);
    auto* first = static_cast<kq_tlight*>(kq_xarray_getcellfirst(level->immediatelight, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->currentsector, 3) << "the latest first";
    EXPECT_EQ((std::vector<float>{first->posx, first->posy, first->posz, first->radius}),
              (std::vector<float>{1, 2, 3, 7}));
    EXPECT_EQ((std::vector<int>{first->colorr, first->colorg, first->colorb}), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(first->flags, 8u);
    EXPECT_EQ(first->name[0], '\0');
    auto* copy = static_cast<kq_tlight*>(kq_xarray_getnextcell(level->immediatelight, first));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "lamp");
    EXPECT_EQ(copy->radius, 40.0f);
    // These lights last for one frame, so a caller has to launch them again for every frame. The
    // cell pointers taken above must not be used after this line.
    frame();
    EXPECT_EQ(kq_xarray_getnbcell(level->immediatelight), 0);
}

} // namespace
