// Skins seen from scripts and from the game: the 50 names in their order, the null-skin reports,
// the counter a script variable carries through an update, the weld accessors offered to scripts,
// and the wrapper class.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/engine/level/kq_skin_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqSkinScript = KqScriptFixture<KqSkinTest>;

// Pointer results ":v", float ":f".
const char* const allnames = R"(
ginstall getparentclass:v setparentclass new:v load:v loadchunck:v save savechunck free copy:v check install
uninstall process getscn3d:v setscn3d freescn3d generatelod freelod makeweld deleteweld getnbweld weldgetsrcobj3d
weldgetdstobj3d weldgetnbvertexlink weldgetsrcvertexlink weldgetdstvertexlink insertanim clonelodanim cloneanim
uncloneanim replaceanim deleteanim optimizeanim initanim updateanim getnbanim getnamedanim getanimname:v setanimname
getanimstart getanimsize getanimevent setanimevent getanimblend setanimblend initanimblend:f getanimblendanim
setanimblendanim initanimblendanim
)";

// Scripts reach skins only by registered name, so a new function needs its entry at the right
// place in allnames and a higher count here. The tests after this one assemble small scripts, set
// their variables through cell(), run a label and read back what the called function left there.
// The last test leaves scripts aside and drives the C++ wrapper class.
TEST_F(KqSkinScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    kq_expectnametable(kq_skin_ginstall, "kq_skin_", allnames, 50, "kq_skin_process");
}

TEST_F(KqSkinScript, NullSkinsAreReportedAndCountersWrittenBack)
{
    // Each label calls one function and stores its result: integers arrive in $d0, floats in $f0
    // and pointers in $a0. The counter c is passed as an argument, yet the update is expected to
    // write to it.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim r,int
dim c,int
dim f,float
label update
  callcfunction kq_skin_updateanim,s,1,19,c
  mov r,$d0
  ret
label blend
  callcfunction kq_skin_initanimblend,s,0,1
  mov f,$f0
  ret
label welds
  callcfunction kq_skin_weldgetnbvertexlink,s,0,0
  mov r,$d0
  ret
label link
  callcfunction kq_skin_weldgetdstvertexlink,s,0,0,1
  mov r,$d0
  ret
label new
  callcfunction kq_skin_new
  mov s,$a0
  ret
)",
                                      kq_skin_ginstall);
    // Preset to 5 so that the zeros checked below must have been written by the calls on the null
    // skin.
    cell("main::r")->value.i = 5;
    cell("main::f")->value.f = 5.0f;
    for (const char* label : {"update", "blend", "welds"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_skin\""), std::string::npos) << label;
    EXPECT_EQ(cell("main::r")->value.i, 0);
    EXPECT_EQ(cell("main::f")->value.f, 0.0f);
    EXPECT_EQ(run(gel, "new"), "") << "a new skin needs no argument";
    // The skin was made by the script, but it goes to keep() like one made in C++.
    kq_tskin* made = keep(reinterpret_cast<kq_tskin*>(cell("main::s")->value.p));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->nbanim, 0);

    kq_tskin* skin = skinof({{"Arm"}, {"Hand", 1.0f}});
    skin->scn3d[0]->quaternspeed = 65536;
    addanim(skin, "stand", 3, -1, 0, 10, 5);
    addanim(skin, "walk", 1, -1, 10, 21, 10);
    // Weld 0 joins object 0 to object 1 by the links 1,0 and 2,3. The script asks for the target
    // of link 1, which is the 3 expected at the end.
    addweld(skin, 0, 0, 1, {{1, 0}, {2, 3}});
    cell("main::s")->value.p = reinterpret_cast<kq_ptrint>(skin);
    // Adding the step to the counter would give 45 + 19 = 64; reading 25 afterwards shows that the
    // wrapped value came back into the script variable.
    cell("main::c")->value.i = 45;
    EXPECT_EQ(run(gel, "update"), "");
    EXPECT_EQ(cell("main::r")->value.i, 6);
    EXPECT_EQ(cell("main::c")->value.i, 25) << "the counter wrapped in the script variable";
    run(gel, "blend");
    EXPECT_EQ(cell("main::f")->value.f, 1.0f);
    run(gel, "welds");
    EXPECT_EQ(cell("main::r")->value.i, 2);
    run(gel, "link");
    EXPECT_EQ(cell("main::r")->value.i, 3);
}

TEST_F(KqSkinScript, WeldAccessorsAnswerZeroOutOfRange)
{
    kq_tskin* skin = skinof({{"Arm"}, {"Hand", 1.0f}});
    // Source 1, target 0 and one link 3,2. The values differ enough for a lost answer to show in
    // the sum below.
    addweld(skin, 0, 1, 0, {{3, 2}});
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim l,int
dim w,int
dim k,int
dim r,int
label read
  callcfunction kq_skin_weldgetsrcobj3d,s,l,w
  mov r,$d0
  callcfunction kq_skin_weldgetdstobj3d,s,l,w
  add r,$d0
  callcfunction kq_skin_weldgetsrcvertexlink,s,l,w,k
  add r,$d0
  callcfunction kq_skin_weldgetnbvertexlink,s,l,w
  add r,$d0
  callcfunction kq_skin_getnbweld,s,l
  add r,$d0
  ret
)",
                                      kq_skin_ginstall);
    cell("main::s")->value.p = reinterpret_cast<kq_ptrint>(skin);
    // The label adds up source object, target object, source vertex, number of links and number of
    // welds. A valid request gives 1 + 0 + 3 + 1 + 1 = 6; a link index of 1 loses only the 3. With
    // a weld index of 1 or -1 just the weld count of 1 is left, and a level that is out of range
    // or has no welds gives 0.
    const struct {
        int level, weld, link, sum;
    } cases[] = {{0, 0, 0, 1 + 0 + 3 + 1 + 1}, {0, 0, 1, 1 + 0 + 0 + 1 + 1}, {0, 1, 0, 1}, {-1, 0, 0, 0}, {3, 0, 0, 0},
                 {1, 0, 0, 0}, {0, -1, 0, 1}};
    for (const auto& c : cases) {
        cell("main::l")->value.i = c.level, cell("main::w")->value.i = c.weld, cell("main::k")->value.i = c.link;
        // Requests out of range answer 0 without printing, unlike calls on a null skin, which
        // report an error.
        EXPECT_EQ(run(gel, "read"), "");
        EXPECT_EQ(cell("main::r")->value.i, c.sum) << c.level << " " << c.weld << " " << c.link;
    }
}

TEST_F(KqSkinScript, TheWrapperForwardsAndGoesWithItsSkin)
{
    // Not handed to keep(): the test frees the skin at its end to see the wrappers go with it.
    kq_tskin* skin = kq_skin_new();
    kq_skin_setscn3d(world, skin, bodyscene({{"lvod0_Arm"}, {"lvod1_Arm"}, {"lvod2_Arm"}}));
    addanim(skin, "stand", 0, -1, 0, 10, 5);
    addanim(skin, "Walk", 0, -1, 10, 20, 7);
    // The constructor enters the wrapper as the skin's parent class. The test never deletes it,
    // because freeing the skin does.
    kq_skin* wrapper = new kq_skin(skin);
    EXPECT_EQ(kq_skin_getparentclass(skin), wrapper);
    EXPECT_EQ(wrapper->getbaseclass(), skin);
    kq_scn3d* level = wrapper->getscn3d(1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getbaseclass(), skin->scn3d[1]);
    EXPECT_EQ(wrapper->getscn3d(1), level) << "made once";
    EXPECT_EQ(wrapper->getscn3d(3), nullptr);
    EXPECT_EQ(wrapper->getnbanim(), 2);
    // The animation is stored as Walk, so the lookup by name ignores case, while getanimname()
    // returns the stored spelling.
    EXPECT_EQ(wrapper->getnamedanim("walk"), 1);
    EXPECT_STREQ(wrapper->getanimname(1), "Walk");
    EXPECT_EQ(wrapper->getanimstart(1), 10);
    EXPECT_EQ(wrapper->getanimsize(1), 20);
    // The three keys are moved, not copied: level 0's arm takes over count and pointer, then the
    // donor's fields are cleared. Without the clearing, freeing the donor scene would also free
    // keys the skin now uses.
    kq_tscn3d* keys = bodyscene({{"Arm"}}, 3);
    skin->scn3d[0]->obj3d[0].nbquatern = keys->obj3d[0].nbquatern;
    skin->scn3d[0]->obj3d[0].quatern = keys->obj3d[0].quatern;
    keys->obj3d[0].nbquatern = 0;
    keys->obj3d[0].quatern = nullptr;
    kq_scn3d_free(keys);
    wrapper->clonelodanim();
    // Equal pointers show that the lower level borrows the keys of level 0 instead of getting its
    // own.
    EXPECT_EQ(skin->scn3d[2]->obj3d[0].quatern, skin->scn3d[0]->obj3d[0].quatern);
    // The fixture's heap check finds the wrappers if the free leaves them.
    kq_skin_free(world, skin);
}

} // namespace
