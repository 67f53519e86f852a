// Actors seen from scripts: the 126 names in their order, the null reports, the argument orders
// that differ from the procedural ones, and the script-only names.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_player.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqActorScript = KqScriptFixture<KqLevelTest>;

// Pointer and long results ":v", float results ":f".
const char* const allnames = R"(
ginstall getparentclass:v setparentclass getname:v setname getmodelindex setmodelindex getmodelname:v
setmodelname getclass:v setclass getclassname:v setclassname getmodel:v getskin:v getfield:v setfield
createautomat:v getphysic:v getptrautomat:v createplayer:v getuserpointer:v setuserpointer insertcustommatrix
deletecustommatrix getcustommatrix:v getcurrentsector getdisplaystate setdisplayon setdisplayoff link unlink
getnbanim getcurrentanim getanimcount setanimcount resetanimcount randomanimcount setnextanim pauseanim
resumeanim isanimpaused getlastcount getblendanimcount getblendanimnumber getblendanimfactor:f getanimevent
resetanimevent enableblendanim disableblendanim isblendanim enableshadow disableshadow isshadowenabled
getfirstpos setfirstpos getpos setpos resetpos move getfirstang setfirstang getang setang addang interpolang
getheadang setheadang setcameratarget setcamerafollow getcolcylinder setcolcylinder getcolcylinderid
setcolcylinderid forcecollision enablecollision2d disablecollision2d iscollision2d enablecollision3d
disablecollision3d iscollision3d enablecollisionactor disablecollisionactor iscollisionactor testcol2d
testcol3d getcol3dnorm getlastcollision getcolpos setcolpos getcolnorm setcolnorm recalecol2dactor
testcol2dactor testevent testeventbox clonevar getclonedvar:v freeclonedvar pushmessage:v getnbmessage
getnextmessage:v readmessageint readmessagefloat:f readmessagelong:v readmessagevoid:v writemessageint
writemessagefloat writemessagelong writemessagevoid popmessage freemessage playsound updatesound stopsound
getsoundstate getvector3d transformvector2d transformvector3d getcameradistance:f getactordistance2d:f
getactordistance3d:f getactorangdelta computevisibility isvisible checkactorvisible:f
)";

TEST_F(KqActorScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    // The table is compared in order, so a new script function needs its name at the same place in
    // the list, the count raised from 126 and, if it comes last, the final name changed.
    kq_expectnametable(kq_actor_ginstall, "kq_actor_", allnames, 126, "kq_actor_checkactorvisible");
}

// Each label makes the calls for one test. Inputs come from the variables of main, and results are
// copied out of $d0 for integers, $f0 for floats and $a0 for pointers into r, f and p, where the
// test can read them after the run.
const char* const calls = R"(class main
dim b,void
dim a,void
dim t,void
dim x,float
dim y,float
dim z,float
dim r,int
dim f,float
dim p,void
dim near,float
dim far,float
label getpos
  callcfunction kq_actor_getpos,a,x,y,z
  ret
label nbmessage
  callcfunction kq_actor_getnbmessage,a
  mov r,$d0
  ret
label visible
  callcfunction kq_actor_checkactorvisible,a,t,near,far,1024,0.0,0.0,0.0,0,1
  mov f,$f0
  ret
label sound
  callcfunction kq_actor_playsound,b,a,string::"hey.wav",200,300,1.5,2
  ret
label player
  callcfunction kq_actor_createplayer,a
  mov p,$a0
  ret
label clone
  callcfunction kq_actor_clonevar,a
  callcfunction kq_actor_getclonedvar,a
  mov p,$a0
  ret
label unclone
  callcfunction kq_actor_freeclonedvar,a
  callcfunction kq_actor_getclonedvar,a
  mov p,$a0
  ret
)";

// Loads the script above beside a level with two actors. A test sets the script's variables, runs
// one label and checks the text that run() returns, the variables and the actors themselves.
class KqActorCalls : public KqActorScript {
protected:
    kq_tgel* gel = nullptr;

    void SetUp() override
    {
        KqActorScript::SetUp();
        // The actor functions are registered with the load, so that the callcfunction lines can
        // find them by name.
        gel = kq_zadasm_loadwith(calls, kq_actor_ginstall);
        addmodels({"coach"});
        addactor("anna", 0);
        addactor("bob", 0);
        // b holds the level, a the first actor and t the second. They are set after the last
        // addactor, so the addresses belong to the finished array.
        setpointer("main::b", level);
        setpointer("main::a", &level->actor[0]);
        setpointer("main::t", &level->actor[1]);
    }

    // A script variable keeps a pointer as an integer of pointer size, so it is cast on the way in
    // and back again in pointerof().
    static void setpointer(const char* name, void* pointer) { cell(name)->value.p = reinterpret_cast<kq_ptrint>(pointer); }
    static void* pointerof(const char* name) { return reinterpret_cast<void*>(cell(name)->value.p); }
};

TEST_F(KqActorCalls, ANullActorIsReportedAndLeavesTheOutputsAlone)
{
    setpointer("main::a", nullptr);
    // A value the call would not write, so an output touched in spite of the null actor would
    // show.
    cell("main::x")->value.f = 7.0f;
    EXPECT_NE(run(gel, "getpos").find("Error C file:\"kq_actor\""), std::string::npos);
    EXPECT_EQ(cell("main::x")->value.f, 7.0f);
    EXPECT_NE(run(gel, "nbmessage").find("Error C file:\"kq_actor\""), std::string::npos);
    // The error is reported and the script still gets a result, the same -1 that the C function
    // returns for a null actor.
    EXPECT_EQ(cell("main::r")->value.i, -1);

    setpointer("main::a", &level->actor[0]);
    kq_actor_setpos(&level->actor[0], 4.0f, 5.0f, 6.0f);
    // The same label with a valid actor: an empty text means that no error was reported.
    EXPECT_EQ(run(gel, "getpos"), "");
    EXPECT_EQ(cell("main::x")->value.f, 4.0f);
    EXPECT_EQ(cell("main::z")->value.f, 6.0f);
}

TEST_F(KqActorCalls, VisibilityTakesTheDistancesBeforeTheAngleAndTheModeLast)
{
    // At the origin with yaw 0 the observer looks along -z, so a target at -100 is ahead and one
    // at 100 is behind.
    kq_actor_setpos(&level->actor[0], 0, 0, 0);
    kq_actor_setang(&level->actor[0], 0, 0, 0);
    // The script passes near and far straight after the two actors, then the angle 1024, and ends
    // with mode 1, the field of view alone. In C the angle, mask and mode come before near and
    // far, so a wrapper that kept the C order would fail these cases.
    const struct {
        float targetz, near, far, expected;
    } cases[] = {
        {-100, 200, 500, 0.0f},        // nearer than near
        {-100, 0, 50, 100.0f},         // beyond far: the distance
        {-100, 0, 500, 0.0f},          // ahead, within the field
        {100, 0, 500, 65536.0f},       // behind
    };
    for (const auto& c : cases) {
        kq_actor_setpos(&level->actor[1], 0, 0, c.targetz);
        cell("main::near")->value.f = c.near;
        cell("main::far")->value.f = c.far;
        EXPECT_EQ(run(gel, "visible"), "");
        EXPECT_EQ(cell("main::f")->value.f, c.expected) << c.targetz << " " << c.near << " " << c.far;
    }
}

TEST_F(KqActorCalls, SoundsTakeTheDistanceBeforeTheFlags)
{
    kq_actor_setpos(&level->actor[0], 0, 0, 900);
    // The script's last two arguments are 1.5 and 2, distance and then flags; if they were taken
    // the other way round, the distance would come out as 2.
    EXPECT_EQ(run(gel, "sound"), "");
    const kq_tactor& anna = level->actor[0];
    EXPECT_STREQ(anna.soundname, "hey.wav");
    EXPECT_EQ(anna.soundvolume, 200);
    EXPECT_EQ(anna.soundpitch, 300);
    EXPECT_EQ(anna.sounddistance, 1.5f);
    EXPECT_EQ(anna.soundflag, 2u);
}

TEST_F(KqActorCalls, CreatingAPlayerGivesTheActorAnAutomatOnceAndDrivesIt)
{
    EXPECT_EQ(run(gel, "player"), "");
    kq_tactor& anna = level->actor[0];
    // Stops the test here if there is no automat, since the next lines use it.
    ASSERT_NE(anna.automat, nullptr);
    auto* player = static_cast<kq_tplayer*>(pointerof("main::p"));
    // The connection must hold both ways: the automat knows its player, and the player drives this
    // actor.
    EXPECT_EQ(kq_automat_getptrplayer(anna.automat), player);
    EXPECT_EQ(kq_player_getactor(player), &anna);
    kq_tautomat* automat = anna.automat;
    // The second call finds the automat and player of the first and returns them, so calling it
    // again does not give the actor a new pair.
    EXPECT_EQ(run(gel, "player"), "");
    EXPECT_EQ(anna.automat, automat);
    EXPECT_EQ(pointerof("main::p"), player);
    // The running level's stop frees what scripts attached; this level never runs.
    kq_automat_free(automat);
    // The automat is freed, so the actor must not carry the old pointer into the teardown.
    anna.automat = nullptr;
}

TEST_F(KqActorCalls, ClonedVariablesNeedAClassAndAreNeverAProjectilesPoolCell)
{
    kq_tactor& anna = level->actor[0];
    EXPECT_EQ(run(gel, "clone"), "");
    EXPECT_EQ(pointerof("main::p"), nullptr) << "no class: no block";

    // The size of the block comes from the class, so without one there is nothing to clone.
    anna.gelclass = gel;
    const int size = kq_zad_getsizeclonedvar(gel);
    ASSERT_GT(size, 0);
    // The second round clones for an actor that already holds a block, and must again give a
    // zeroed one.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(run(gel, "clone"), "");
        const auto* block = static_cast<const uint8_t*>(pointerof("main::p"));
        ASSERT_NE(block, nullptr);
        // The block is all zero exactly when the number of zero bytes equals its size.
        EXPECT_EQ(std::count(block, block + size, 0), size) << "zero-filled; the first block is not lost";
    }
    EXPECT_EQ(run(gel, "unclone"), "");
    EXPECT_EQ(pointerof("main::p"), nullptr);
    // The actor goes back to having no class before the test turns to the projectile.
    anna.gelclass = nullptr;

    // A projectile's block is a cell of the running level's pool: neither replaced nor freed.
    kq_txarray* pool = kq_xarray_newfreelistdebug(sizeof(kq_tactor), __FILE__, __LINE__);
    auto* projectile = static_cast<kq_tactor*>(kq_xarray_insertcellenddebug(pool, __FILE__, __LINE__));
    *projectile = kq_tactor{};
    // An ordinary local variable takes the place of the block, so its address alone tells whether
    // the functions kept it. It did not come from the allocator and must not be freed.
    int poolcell = 0;
    projectile->gelclass = gel;
    projectile->clonedvar = &poolcell;
    // The actor counts as a projectile because it is a cell of the installed level's projectile
    // pool, so both this field and main_tbase have to be set.
    level->projectile = pool;
    main_tbase = level;
    setpointer("main::a", projectile);
    EXPECT_EQ(run(gel, "clone"), "");
    EXPECT_EQ(pointerof("main::p"), &poolcell);
    // Freeing leaves the pointer where it was, unlike the ordinary actor above, which ended with
    // null.
    EXPECT_EQ(run(gel, "unclone"), "");
    EXPECT_EQ(pointerof("main::p"), &poolcell);
    main_tbase = nullptr;
    // The level lets go of the pool before the pool is freed, so that no later step finds it
    // through the level.
    level->projectile = nullptr;
    kq_xarray_freedebug(pool, __FILE__, __LINE__);
}

} // namespace
