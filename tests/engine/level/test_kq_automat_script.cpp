// Automats, weapons, projectiles and physics seen from scripts: every module's names in their order
// and through the script tools, the null reports, and settings made and read back by a script.
#include <string>

#include <gtest/gtest.h>

#include "engine/level/kq_automat.h"
#include "engine/level/kq_physic.h"
#include "engine/level/kq_player.h"
#include "engine/level/kq_projectile.h"
#include "engine/level/kq_weapon.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqAutomatScript = KqScriptFixture<KqLevelTest>;

// Pointer results ":v", float results ":f".
const char* const automatnames = R"(
ginstall getparentclass:v setparentclass insertfamily freefamily getfamilyflag setfamilyflag new:v free
getptrplayer:v getstate setstate getmessageid setmessageid getptractor:v setptractor isenabled enable disable
sleep unsleep issleeping getang setang looktarget dontlooktarget islookingtarget getdeltaanglook getcrawl
setcrawl getuserpointer:v setuserpointer transformvector2d transformvector3d interpolang getflagagressive
setflagagressive resetflagagressive getfirstlife:f setfirstlife getlife:f setlife getfamily setfamily
gettarget:v settarget getheadheight:f setheadheight getheadstandardheight:f setheadstandardheight
getheadcrawlheight:f setheadcrawlheight getvisibilityradius:f setvisibilityradius getspeedwalk:f setspeedwalk
getspeedwalkdown:f setspeedwalkdown getspeedwalkleft:f setspeedwalkleft getspeedwalkright:f setspeedwalkright
getspeedrun:f setspeedrun getspeedrundown:f setspeedrundown getspeedrunleft:f setspeedrunleft
getspeedrunright:f setspeedrunright getspeedcrawl:f setspeedcrawl getspeedcrawldown:f setspeedcrawldown
getspeedcrawlleft:f setspeedcrawlleft getspeedcrawlright:f setspeedcrawlright getspeedswim:f setspeedswim
getspeedfly:f setspeedfly getrunlimit:f setrunlimit getpower:f setpower getcolcylinder:f setcolcylinder
getcolsphere:f setcolsphere getcolposition:f setcolposition getperpendicularangx setperpendicularangx
getperpendicularangz setperpendicularangz insertweapon deleteweapon freeweapon getnbweapon getindexedweapon:v
getnamedweapon:v getweaponindex getcurrentweapon setcurrentweapon getpathfind:v setpathfind getspeedrot:f
setspeedrot getjumpsize:f setjumpsize getgravity:f setgravity getlastjumplevel:f resetlastjumplevel
getdistancetargetfight:f setdistancetargetfight getdistancetargetdetectmin:f setdistancetargetdetectmin
getdistancetargetdetectmax:f setdistancetargetdetectmax getvisionanglemax setvisionanglemax
getdistancetargetlost:f setdistancetargetlost getfireanglemax setfireanglemax getsoundpitch setsoundpitch
getsoundvolume setsoundvolume getsounddistance:f setsounddistance setsoundsurprise setsoundfight setsoundfire
setsoundtalk setsoundruntalk setsoundhappy setsoundhit setsounddead killlife getnextgroupanim setnextgroupanim
getcurrentgroupanim updategroupanim getgroupanim setgroupanim project resetinertiapos resetjump
)";

// The names stand without their prefix and in the order of registration. The marks tell which
// register a script reads: a pointer comes back in $a0, a float in $f0 and an integer in $d0. No
// weapon function returns a float.
const char* const weaponnames = R"(
ginstall getparentclass:v setparentclass getname:v setname getid setid getuserpointer:v setuserpointer getptractor:v
setptractor getptrautomat:v setptrautomat getactorlink:v setactorlink getnbfirstproj setnbfirstproj getnbproj
setnbproj install uninstall fire enable disable isenabled
)";

// The gravity is the only float result in this list.
const char* const physicnames = R"(
ginstall new:v free getactor:v setactor gettype settype getgravity:f setgravity getparentclass:v setparentclass
manage uninstall
)";

// A script calls a function by its registered name, so each name is compared as written. A
// function added or moved in the module needs the same change here and in the count passed with
// the list.
const char* const playernames = R"(
ginstall getparentclass:v setparentclass new:v free getactor:v setactor getflag getstate setstate enable disable
isenabled setheadangxlimit getkeyup setkeyup getkeydown setkeydown getkeyleft setkeyleft getkeyright setkeyright
getkeyturnx setkeyturnx getkeyturny setkeyturny getkeyrun setkeyrun getkeyjump setkeyjump getkeyfire setkeyfire
getkeycrawl setkeycrawl ressurect
)";

TEST_F(KqAutomatScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    // The number is the length of the list, ginstall included, so a name that is missing at the
    // end or registered in excess shows up as well.
    kq_expectnametable(kq_player_ginstall, "kq_player_", playernames, 35, "kq_player_ressurect");
    kq_expectnametable(kq_automat_ginstall, "kq_automat_", automatnames, 151, "kq_automat_resetjump");
    kq_expectnametable(kq_weapon_ginstall, "kq_weapon_", weaponnames, 25, "kq_weapon_isenabled");
    // Short enough to stand here directly: the install function itself, the pointer result of
    // create, and delete.
    kq_expectnametable(kq_projectile_ginstall, "kq_projectile_", "ginstall create:v delete", 3,
                       "kq_projectile_delete");
    kq_expectnametable(kq_physic_ginstall, "kq_physic_", physicnames, 13, "kq_physic_manage");
}

TEST_F(KqAutomatScript, ScriptsSetAndReadTheRecordAndNullsAreReported)
{
    // The script's variables are the link to the test: a, k and w carry pointers in, or out for w,
    // and f, r and s bring results back. Both modules have to be given to the loader because the
    // labels call functions of each. The labels run one at a time, and the variables keep their
    // values between them.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim a,void
dim k,void
dim w,void
dim f,float
dim r,int
dim s,int
label settings
  callcfunction kq_automat_setspeedwalk,a,2.5
  callcfunction kq_automat_getspeedwalk,a
  mov f,$f0
  callcfunction kq_automat_setcrawl,a,5
  callcfunction kq_automat_setflagagressive,a
  callcfunction kq_automat_getflagagressive,a
  mov r,$d0
  callcfunction kq_automat_setsoundhit,a,string::"ouch.wav"
  callcfunction kq_automat_insertweapon,a,string::"Bow"
  callcfunction kq_automat_getnamedweapon,a,string::"BOW"
  mov w,$a0
  callcfunction kq_automat_setstate,a,15
  callcfunction kq_automat_getstate,a
  mov s,$d0
  ret
label kill
  callcfunction kq_automat_killlife,a,k,300.0,1
  ret
label null
  mov r,9
  callcfunction kq_automat_getlife,a
  mov f,$f0
  callcfunction kq_weapon_getid,w
  mov r,$d0
  ret
)",
                                      kq_automat_ginstall, kq_weapon_ginstall);
    kq_tautomat* automat = kq_automat_new();
    // The cells exist once the script is loaded, and the pointer has to be in place before a label
    // uses it.
    cell("main::a")->value.p = reinterpret_cast<kq_ptrint>(automat);
    // Empty output means that no call reported an error, not even the refused state.
    EXPECT_EQ(run(gel, "settings"), "");
    EXPECT_EQ(cell("main::f")->value.f, 2.5f);
    // The value 5 given to setcrawl only switches the crawl bit on; it is not stored as it is. The
    // comparison is with the whole field, so no other flag, such as the enabled one, may be set on
    // an automat without an actor.
    EXPECT_EQ(automat->flag, uint32_t{KQ_AUTOMAT_CRAWL | KQ_AUTOMAT_AGGRESSIVE});
    // The getter answers with the bit itself, so a script has to test for nonzero and not for 1.
    EXPECT_EQ(cell("main::r")->value.i, 2) << "the masked bit";
    EXPECT_STREQ(automat->soundhit, "ouch.wav");
    // The weapon was inserted as Bow and asked for as BOW, so the lookup ignores case. It answers
    // with the address of the cell inside the automat, not with a copy.
    EXPECT_EQ(cell("main::w")->value.p, reinterpret_cast<kq_ptrint>(&automat->weapon[0]));
    // The number 15 is refused, and the state of a new automat stays.
    EXPECT_EQ(cell("main::s")->value.i, KQ_AUTOMAT_SLEEP) << "no state 15";
    // The variable k has not been filled yet, so the killer is null. The call is reported and
    // leaves the life at its initial 255.
    EXPECT_NE(run(gel, "kill").find("Error C file:\"kq_automat\""), std::string::npos) << "a null killer";
    EXPECT_EQ(automat->life, 255.0f);
    // Any automat will do as the killer, even the victim itself.
    cell("main::k")->value.p = reinterpret_cast<kq_ptrint>(automat);
    EXPECT_EQ(run(gel, "kill"), "");
    // A deadly amount sets the life to -1 and not to 255 - 300 = -45. Had the two last arguments
    // been taken the other way round, an amount of 1 would have left 254.
    EXPECT_EQ(automat->life, -1.0f) << "the amount before the hit flag";
    // This automat was made by hand and belongs to no actor, so the test frees it. The weapon cell
    // goes with it, which is why both a and w are cleared before the script runs again.
    kq_automat_free(automat);
    cell("main::a")->value.p = 0;
    cell("main::w")->value.p = 0;
    const std::string printed = run(gel, "null");
    EXPECT_NE(printed.find("Error C file:\"kq_automat\""), std::string::npos);
    EXPECT_NE(printed.find("Error C file:\"kq_weapon\""), std::string::npos);
    // The variable still held 2.5 from the first label, so 0 shows that the failed call delivered
    // a result of its own.
    EXPECT_EQ(cell("main::f")->value.f, 0.0f);
    // The label puts 9 into r first; the 0 can therefore only come from the failed call.
    EXPECT_EQ(cell("main::r")->value.i, 0);
}

TEST_F(KqAutomatScript, ScriptsDriveAPlayerAndNullsAreReported)
{
    // One label goes through settings on a live player, the other asks a null one. State 4 is
    // accepted and the following 9 is not, so the read after both shows which one was kept.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim p,void
dim r,int
dim s,int
label keys
  callcfunction kq_player_setkeyup,p,1
  callcfunction kq_player_getkeyup,p
  mov r,$d0
  callcfunction kq_player_setstate,p,4
  callcfunction kq_player_setstate,p,9
  callcfunction kq_player_getstate,p
  mov s,$d0
  callcfunction kq_player_setheadangxlimit,p,-1,8200
  callcfunction kq_player_disable,p
  ret
label null
  mov r,9
  callcfunction kq_player_isenabled,p
  mov r,$d0
  ret
)",
                                      kq_player_ginstall);
    kq_tplayer* player = kq_player_new();
    cell("main::p")->value.p = reinterpret_cast<kq_ptrint>(player);
    EXPECT_EQ(run(gel, "keys"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    EXPECT_EQ(cell("main::s")->value.i, KQ_PLAYER_FIGHT) << "no state 9";
    // Angles wrap at 8192: -1 becomes 8191 and 8200 becomes 8. The lower limit may thus be the
    // larger number, and code that uses the two must not expect them in order.
    EXPECT_EQ(player->headangxmin, 8191);
    EXPECT_EQ(player->headangxmax, 8);
    // The last call of the label switched the player off, and the C side sees the same flag.
    EXPECT_EQ(kq_player_isenabled(player), 0);
    kq_player_free(player);
    // The player is gone, and the variable would still hold its old address.
    cell("main::p")->value.p = 0;
    EXPECT_NE(run(gel, "null").find("Error C file:\"kq_player\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, 0);
}

} // namespace
