// Weapons run the labels of their actor's class; projectiles live in the running level's pool, each
// with its own copy of its class's variables around every label, until the level removes them.
#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_projectile.h"
#include "engine/level/kq_weapon.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

// The weapon's actor's class: what each label was handed. No "weapon_enable" label.
const char* const gun = R"(class gun
dim self,void
dim shots,int
dim x,float
dim y,float
dim z,float
dim ax,int
dim ay,int
dim az,int
dim disables,int
dim uninstalls,int
label weapon_install
  pop self
  return 0
label weapon_fire
  pop az
  pop ay
  pop ax
  pop z
  pop y
  pop x
  add shots,1
  return 0
label weapon_disable
  add disables,1
  return 0
label weapon_uninstall
  add uninstalls,1
  return 0
)";

// A class whose objects may be projectiles: it counts its manage runs.
const char* const bullet = R"(class bullet
dim self,void
dim count,int
dim pass,int
label base::classprojectile
  return 0
label install
  pop self
  mov count,0
  return 0
label manage
  pop pass
  add count,1
  return 0
label uninstall
  mov count,-1
  return 0
)";

// More variables than the projectile cells hold; it counts its uninstall runs.
const char* const rocket = R"(class rocket
dim self,void
dim a,int
dim b,int
dim c,int
dim uninstalls,int
label install
  pop self
  mov a,7
  return 0
label uninstall
  add uninstalls,1
  return 0
)";

// Sets up a running level with one actor of class gun, an automat steered for that actor and a
// weapon tied to it. Weapon calls run labels of the actor's class, and their effects are read from
// the class variables through intof(). Projectiles are made by shoot() and advance once for each
// frame(); countof() reads the copy of the variables that belongs to one projectile. SetUp()
// leaves the weapon itself uninstalled, so each test decides when its labels are looked up.
class KqWeapon : public KqBaseRunTest {
protected:
    kq_tautomat* automat = nullptr;
    kq_tweapon* weapon = nullptr;

    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        // This is model 0, the one shoot() asks for and the only valid index in these tests.
        addmodel("coach", boxscene({{"Torso", {200, 60, 60}, {0, -40, 0}, {10, 40, 10}}}));
        placeactor("gunner", 0, 0, 0, 0);
        // The actor names its class before the script holding it is loaded; install() comes after
        // both.
        kq_actor_setclassname(&level->actor[0], "gun");
        kq_zadasm_load(gun);
        kq_zadasm_load(bullet);
        kq_zadasm_load(rocket);
        install();
        automat = kq_automat_new();
        kq_automat_setptractor(automat, &level->actor[0]);
        weapon = kq_automat_insertweapon(automat, "Gun");
        weapon->actor = &level->actor[0];
    }

    static int intof(const char* name) { return cell(name)->value.i; }

    // Searches the loaded classes one by one and gives nullptr for an unknown name, which shoot()
    // would take as a projectile without a class.
    static kq_tgel* classnamed(const char* name)
    {
        for (int i = 0; i < kq_zad_getnbclass(); ++i)
            if (std::string(kq_zad_getclassname(kq_zad_getindexedclass(i))) == name) return kq_zad_getindexedclass(i);
        return nullptr;
    }

    kq_tactor* shoot(kq_tgel* gel, float x)
    {
        // Without a class the three label addresses are -1, which stands for no label. The last
        // six arguments are position and then angles, whereas kq_weapon_fire() takes the angles
        // first.
        const auto label = [gel](const char* name) { return gel != nullptr ? kq_zad_getlabeladress(gel, name) : -1; };
        return kq_projectile_create(0, gel, label("install"), label("uninstall"), label("manage"), x, -50, 0, 1, 2, 3);
    }

    // Reads the projectile's own block, while intof("bullet::count") reads the variable of the
    // class. The projectile must have a block, so this does not suit those made without a class or
    // from rocket.
    static int countof(kq_tactor* projectile)
    {
        return kq_zad_getclonedvarint(projectile->gelclass, projectile->clonedvar,
                                      kq_zad_getnamedclonedvar(projectile->gelclass, "count"));
    }

    // Counts projectiles marked for deletion as well, until the next frame removes them.
    int nbprojectile() const { return kq_xarray_getnbcell(level->projectile); }
};

TEST_F(KqWeapon, NothingRunsBeforeTheLabelsAreLookedUp)
{
    kq_weapon_disable(weapon);
    kq_weapon_fire(weapon, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(intof("gun::shots"), 0);
    EXPECT_EQ(intof("gun::disables"), 0);
    // The disable call before the install did not even change the state: the weapon still counts
    // as enabled.
    EXPECT_EQ(kq_weapon_isenabled(weapon), 1);
}

TEST_F(KqWeapon, AnInstalledWeaponFiresAndSwitchesThroughItsActorsClass)
{
    kq_weapon_install(weapon);
    // The install label pops the weapon as its argument, so self holding it proves that the label
    // ran.
    EXPECT_EQ(cell("gun::self")->value.p, reinterpret_cast<kq_ptrint>(weapon));
    EXPECT_GE(weapon->labelfire, 0);
    EXPECT_EQ(weapon->labelenable, -1) << "the class has none";
    // The script pops the last argument first, so the six values arrive as az, ay, ax, z, y, x.
    // Distinct numbers would reveal a swap.
    kq_weapon_fire(weapon, 1, 2, 3, 4.5f, 5.5f, 6.5f);
    EXPECT_EQ(intof("gun::shots"), 1);
    EXPECT_EQ(std::vector<float>({cell("gun::x")->value.f, cell("gun::y")->value.f, cell("gun::z")->value.f}),
              (std::vector<float>{4.5f, 5.5f, 6.5f}));
    EXPECT_EQ(std::vector<int>({intof("gun::ax"), intof("gun::ay"), intof("gun::az")}), (std::vector<int>{1, 2, 3}));
    kq_weapon_disable(weapon);
    kq_weapon_disable(weapon);
    EXPECT_EQ(intof("gun::disables"), 1) << "disabling a disabled weapon runs nothing";
    kq_weapon_fire(weapon, 1, 2, 3, 0, 0, 0);
    EXPECT_EQ(intof("gun::shots"), 1) << "a disabled weapon does not fire";
    // The class has no enable label, yet the weapon must become enabled again: the state does not
    // depend on the label being there.
    kq_weapon_enable(weapon);
    EXPECT_EQ(kq_weapon_isenabled(weapon), 1);
    kq_weapon_uninstall(weapon);
    EXPECT_EQ(intof("gun::uninstalls"), 1);
    weapon->actor = nullptr;
    kq_weapon_fire(weapon, 1, 2, 3, 0, 0, 0);
    EXPECT_EQ(intof("gun::shots"), 1) << "no actor: nothing";
}

TEST_F(KqWeapon, ProjectilesKeepTheirOwnVariablesAcrossFramesUntilRemoved)
{
    kq_tgel* gel = classnamed("bullet");
    ASSERT_NE(gel, nullptr);
    kq_tactor* first = shoot(gel, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flag, uint32_t{KQ_ACTOR_DISPLAY | KQ_ACTOR_BLENDANIM});
    EXPECT_EQ(first->posx, 10.0f);
    EXPECT_EQ(first->angz, 3);
    EXPECT_EQ(first->model, &level->model[0]);
    ASSERT_NE(first->clonedvar, nullptr);
    // The install label stored self in the class variable, and that value has to be found in the
    // block of this projectile.
    EXPECT_EQ(kq_zad_getclonedvarvoid(gel, first->clonedvar, kq_zad_getnamedclonedvar(gel, "self")), first);
    for (int i = 0; i < 3; ++i) frame();
    kq_tactor* second = shoot(gel, 20);
    frame();
    // The first projectile ran in all four frames and the second only in the last one. With shared
    // variables, the install of the second would have reset the count of the first.
    EXPECT_EQ(countof(first), 4);
    EXPECT_EQ(countof(second), 1);
    kq_projectile_delete(first);
    // Deleting runs the uninstall label at once. It works on the class variables, where the -1 it
    // wrote is still readable afterwards.
    EXPECT_EQ(intof("bullet::count"), -1) << "the uninstall label ran with its variables";
    EXPECT_EQ(nbprojectile(), 2) << "marked, removed by the next manage pass";
    frame();
    EXPECT_EQ(nbprojectile(), 1);
    EXPECT_EQ(countof(second), 2);
}

TEST_F(KqWeapon, ProjectilesWithoutClassOrWithAClassTooLargeForTheCellsGetNoBlock)
{
    kq_tactor* plain = shoot(nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->clonedvar, nullptr);
    EXPECT_EQ(plain->flag & KQ_ACTOR_DISPLAY, uint32_t{KQ_ACTOR_DISPLAY});
    // Rocket has five variables against bullet's three. It gets no block, so its labels work
    // directly on the class variables, and the 7 set by install can be read there.
    kq_tactor* large = shoot(classnamed("rocket"), 0);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->clonedvar, nullptr);
    EXPECT_EQ(intof("rocket::a"), 7) << "its install label still ran";
    // With no uninstall label to run, deleting just sets the flag; the frame below takes the
    // projectile out and leaves the large one.
    kq_projectile_delete(plain);
    EXPECT_EQ(plain->flag & KQ_ACTOR_PROJECTILEDELETE, uint32_t{KQ_ACTOR_PROJECTILEDELETE});
    frame();
    EXPECT_EQ(nbprojectile(), 1);
}

TEST_F(KqWeapon, ABadModelOrNoRunningLevelMakesNoProjectile)
{
    // The level has a single model, so 1 is just past the end and -1 just before the start.
    EXPECT_EQ(kq_projectile_create(1, nullptr, -1, -1, -1, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(kq_projectile_create(-1, nullptr, -1, -1, -1, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(nbprojectile(), 0);
    // Model 0 was valid up to here, so the null below comes from the level no longer running.
    kq_base_uninstall(level);
    EXPECT_EQ(kq_projectile_create(0, nullptr, -1, -1, -1, 0, 0, 0, 0, 0, 0), nullptr);
}

TEST_F(KqWeapon, TheStopUninstallsEachRemainingProjectileOnce)
{
    // Deleted at once: its uninstall label has run, but no frame follows, so it is still in the
    // pool when the level stops. Rocket has no block of its own, so the runs of both projectiles
    // add up in the one class variable.
    kq_projectile_delete(shoot(classnamed("rocket"), 0));
    shoot(classnamed("rocket"), 0);
    EXPECT_EQ(intof("rocket::uninstalls"), 1);
    kq_base_uninstall(level);
    // One run from the delete and one from the stop make 2; uninstalling the marked projectile a
    // second time would give 3.
    EXPECT_EQ(intof("rocket::uninstalls"), 2) << "the marked one is not uninstalled again";
}

} // namespace
