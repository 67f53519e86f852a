// Skins installed into a world: the lower levels borrow the level-0 keys, every level scene is listed
// among the world's skins and takes the world's renderer materials, and uninstalled scenes leave the
// list, so that a freed skin is never reached; the two script names of the world.
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/kq_material3d.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/level/kq_skin_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Installs skins into a world that already holds one sector and follows them through the world's
// skin list. The tests keep one order: the world is installed first, then skins are listed, then
// the materials are installed, since the material install reaches level scenes through that list.
// Taking down starts with the skins, so that no listed scene outlives its skin.
class KqSkinInstall : public KqSkinTest {
protected:
    void SetUp() override
    {
        KqSkinTest::SetUp();
        kq_world3d_insertsector(world, sectorscene("room", {"floor"}));
    }

    // A cell stores a scene pointer, so the cell's address is dereferenced once. The index must be
    // below the number of listed scenes.
    kq_tscn3d* listed(int index) { return *static_cast<kq_tscn3d**>(kq_xarray_getcell(world->skin, index, 0)); }
};

TEST_F(KqSkinInstall, InstalledLevelsBorrowTheKeysAndTakeTheWorldsMaterials)
{
    kq_tskin* skin = skinof({{"lvod0_Arm"}, {"lvod1_Arm"}, {"lvod2_Arm"}});
    kq_tobj3d* arm = &skin->scn3d[0]->obj3d[0];
    // Only the arm of level 0 gets keys; whatever the other levels show later must have come from
    // it.
    for (int k = 0; k < 3; ++k) {
        const kq_teng3dquatern key{float(k), 0, 0, 0, 0, 0, 1};
        kq_obj3d_insertquaternanim(arm, k, &key);
    }
    // Brings the scene's nbmaxanim up to the three keys just inserted; the install is expected to
    // pass that number on to the lower levels.
    kq_scn3d_updatenbmaxanim(skin->scn3d[0]);
    kq_world3d_install(world);
    // Set before the install so that the check below can tell flags left alone from flags
    // rewritten.
    for (kq_tscn3d* level : skin->scn3d) level->flags = KQ_SCN3D_SHAREDMATERIAL | KQ_SCN3D_SCENEMATRIX;
    kq_skin_install(world, skin);
    ASSERT_EQ(kq_xarray_getnbcell(world->skin), 3);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        // Each level is inserted at the front, so the order is reversed: level 0 sits at index 2
        // and level 2 at index 0.
        EXPECT_EQ(listed(2 - level), skin->scn3d[level]) << "each listed first";
        EXPECT_EQ(skin->scn3d[level]->flags, KQ_SCN3D_SHAREDMATERIAL | KQ_SCN3D_SCENEMATRIX) << "flags are the caller's";
        // The same pointer on each level means the keys are shared, not copied, so only level 0
        // may free them.
        EXPECT_EQ(skin->scn3d[level]->obj3d[0].quatern, arm->quatern) << level;
        EXPECT_EQ(skin->scn3d[level]->nbmaxanim, 3) << level;
    }
    kq_world3d_installmaterial3d(world);
    const kq_tmaterial3d* shared = kq_world3d_getnamedmaterial3d(world, "skin");
    for (kq_tscn3d* level : skin->scn3d) {
        EXPECT_EQ(level->material[0].handle3dindex, shared->handle3dindex);
        EXPECT_EQ(level->material[0].handle3d, shared->handle3d);
    }
    kq_skin_uninstall(world, skin);
    EXPECT_EQ(kq_xarray_getnbcell(world->skin), 0);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        EXPECT_EQ(skin->scn3d[level]->flags, 0u);
        EXPECT_EQ(skin->scn3d[level]->nbmaxanim, level == 0 ? 3 : 0) << "borrowed keys go back";
    }
    // Level 0 still has its three keys after the others gave back theirs.
    EXPECT_EQ(arm->nbquatern, 3);
    kq_world3d_uninstallmaterial3d(world);
    kq_world3d_uninstall(world);
}

TEST_F(KqSkinInstall, AFreedSkinIsNoLongerReachedByTheMaterialInstall)
{
    // Not handed to keep(), because the test frees this skin itself in the middle of its run.
    kq_tskin* skin = kq_skin_new();
    kq_skin_setscn3d(world, skin, bodyscene({{"Arm"}}));
    kq_world3d_installskin(world, skin, 0);
    EXPECT_EQ(world->skin, nullptr) << "a world not installed lists nothing";
    kq_world3d_uninstallskin(world, skin, 0);
    kq_world3d_install(world);
    // Level 1 is in range but has no scene, and -1 and 3 lie outside the three levels, so only the
    // first call adds an entry.
    for (int level : {0, 1, -1, 3}) kq_world3d_installskin(world, skin, level);
    EXPECT_EQ(kq_xarray_getnbcell(world->skin), 1) << "levels the skin lacks are not installed";
    kq_world3d_uninstallskin(world, skin, 0);
    EXPECT_EQ(kq_xarray_getnbcell(world->skin), 0);
    kq_skin_free(world, skin);
    // Would rewrite the freed scene's materials if it were still listed.
    kq_world3d_installmaterial3d(world);
    kq_world3d_uninstallmaterial3d(world);
    kq_world3d_uninstall(world);
}

TEST_F(KqSkinInstall, TheScriptNamesReportANullSkin)
{
    use([] { kq_zad_install(); },
        [] {
            // Loaded classes are freed while the script engine is still up, then the engine itself
            // goes.
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    kq_tskin* skin = skinof({{"Arm"}});
    kq_world3d_install(world);
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
dim s,void
label install
  callcfunction kq_world3d_installskin,w,s,0
  ret
label uninstall
  callcfunction kq_world3d_uninstallskin,w,s,0
  ret
)",
                                      kq_world3d_ginstall);
    const auto run = [&](const char* label) {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    };
    // Only the world is set for now; s is still null, so both labels must report an error.
    kq_zadasm_variable("main::w")->value.p = reinterpret_cast<kq_ptrint>(world);
    for (const char* label : {"install", "uninstall"})
        EXPECT_NE(run(label).find("Error C file:\"kq_world3d\""), std::string::npos) << label;
    // Script variables carry pointers as integers. With s set as well, the same two labels must
    // print nothing and change the list.
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(skin);
    EXPECT_EQ(run("install"), "");
    EXPECT_EQ(kq_xarray_getnbcell(world->skin), 1);
    EXPECT_EQ(run("uninstall"), "");
    EXPECT_EQ(kq_xarray_getnbcell(world->skin), 0);
    kq_world3d_uninstall(world);
}

} // namespace
