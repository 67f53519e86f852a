// Levels seen from scripts: the 155 names in their order, what the installer answers, and the
// bindings that do more than pass their arguments on.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqBaseScript = KqScriptFixture<KqLevelTest>;

// Pointer results ":v", float results ":f".
const char* const allnames = R"(
ginstall new:v load:v loadchunck save savechunck free check merge getparentclass:v setparentclass
insertworld3d getgez setgez importtexture optimizeanim optimizetexture generategeom install uninstall
getinstalledbase:v restart manage startmanage endmanage startdisplay enddisplay flush forcemanageautomat
forcedisplay isinstalled ismanaging loadsequence savesequence getname:v setname getworld3d:v getfield:v
setfield setflagquit lock unlock getlock lockdisplay unlockdisplay getlockdisplay getcamerapos setcamerapos
getcameraang setcameraang getcamerasector movecamera setcameratarget setcamerafollow insertmodel deletemodel
getnbmodel getindexedmodel:v getnamedmodel:v getmodelindex insertactor deleteactor copyactor getnbactor
getindexedactor:v getnamedactor:v getactorindex getprojectilexarray:v insertlight deletelight freelight
getnblight getindexedlight:v getnamedlight:v getlightindex optimizelight scalelight launchimmediatelight
getimmediatelightxarray:v insertshadow deleteshadow freeshadow getnbshadow getshadowname setshadowname
getshadowindex getshadowmaterialname:v setshadowmaterialname getshadowrender setshadowrender getshadowpos
setshadowpos getshadowang setshadowang getshadowcolor setshadowcolor getshadowdistancelod1:f
setshadowdistancelod1 getshadowdistancelod2:f setshadowdistancelod2 insertbitmap deletebitmap freebitmap
getnbbitmap getindexedbitmap:v getnamedbitmap:v getbitmapindex getindexedbitmapmaterial3d:v
getnamedbitmapmaterial3d:v getbitmapmaterial3dindex insertpath deletepath copypath freepath getnbpath
getindexedpath:v getnamedpath:v getpathindex insertpathfind deletepathfind freepathfind getnbpathfind
getindexedpathfind:v getnamedpathfind:v getpathfindindex inserteventbox deleteeventbox freeeventbox
getnbeventbox getindexedeventbox:v getnamedeventbox:v geteventboxindex testcol3dcylinder testcol3dsphere
getdistancelod1:f setdistancelod1 getdistancelod2:f setdistancelod2 getglobalshadowplanecolor
setglobalshadowplanecolor getglobalshadowplanerender setglobalshadowplanerender getglobalshadowplanematerial
setglobalshadowplanematerial getglobalshadowcolor setglobalshadowcolor getglobalshadowcollisionid
setglobalshadowcollisionid getglobalshadowprecision:f setglobalshadowprecision getglobalshadowdistancelod1:f
setglobalshadowdistancelod1 getglobalshadowdistancelod2:f setglobalshadowdistancelod2 printstatus
)";

TEST_F(KqBaseScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    // The list leaves out the `kq_base_` prefix, which is passed separately. A name added to the
    // registry has to be put in its place in the list, and the count changes with it; the last
    // name changes too if the new one goes at the end.
    kq_expectnametable(kq_base_ginstall, "kq_base_", allnames, 155, "kq_base_printstatus");
}

// The answer is not a success code. It is 0 only when the program refers to the last name
// registered, so a program that calls just `kq_base_getnbactor` gets -1 even though that name is a
// registered one. Whoever appends a name to either installer has to change the listing expected to
// answer 0.
TEST_F(KqBaseScript, TheInstallersAnswerWhetherTheProgramNamesTheirLastName)
{
    const struct {
        int (*ginstall)(kq_tgel*);
        const char* listing;
        int expected;
    } cases[] = {
        {kq_base_ginstall, "class a\nlabel s\n  callcfunction kq_base_getnbactor,0\n  ret\n", -1},
        {kq_base_ginstall, "class b\nlabel s\n  callcfunction kq_base_printstatus,0\n  ret\n", 0},
        {kq_actor_ginstall, "class c\nlabel s\n  callcfunction kq_actor_getpos,0\n  ret\n", -1},
        {kq_actor_ginstall, "class d\nlabel s\n  callcfunction kq_actor_checkactorvisible,0\n  ret\n", 0},
    };
    // Each listing declares a class of its own, a to d, so the four programs don't share a class
    // name while they are loaded one after another.
    for (const auto& c : cases) EXPECT_EQ(c.ginstall(kq_zadasm_load(c.listing)), c.expected) << c.listing;
    EXPECT_EQ(kq_base_ginstall(nullptr), -1) << "the registry answers no registration";
    kq_plugin_callbackfree();
}

// Each label is an entry point that the test runs by name. The test writes the arguments into the
// class variables beforehand and reads the results from them afterwards. `r` takes the integer
// result out of `$d0`, while c0 to c3, `s` and `o` are passed as outputs. The index 7 is out of
// range, as the test inserts no shadows at all.
const char* const lookups = R"(class main
dim b,void
dim a,void
dim r,int
dim c0,int
dim c1,int
dim c2,int
dim c3,int
dim s,void
dim o,void
label actorindex
  callcfunction kq_base_getactorindex,b,a
  mov r,$d0
  ret
label color
  callcfunction kq_base_getshadowcolor,b,7,c0,c1,c2,c3
  ret
label names
  callcfunction kq_base_getshadowname,b,7,s,o
  ret
label count
  callcfunction kq_base_getnbmodel,b
  mov r,$d0
  ret
)";

TEST_F(KqBaseScript, LookupsAndOutputsOfMissingThingsAnswerAsScriptsExpect)
{
    // The installer is passed along with the listing so that the `kq_base_` calls in it are bound
    // to the engine's functions when the program runs.
    kq_tgel* gel = kq_zadasm_loadwith(lookups, kq_base_ginstall);
    addmodels({"coach"});
    addactor("anna", 0);
    // A valid actor that is not in the level's array. It separates "not found" from "no pointer
    // given", which are answered differently.
    kq_tactor foreign{};
    // Pointer variables are stored as integers wide enough for an address, hence the cast. A null
    // pointer goes through the same way and arrives in the script as 0.
    const auto setpointer = [&](const char* name, void* pointer) {
        cell(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    };
    setpointer("main::b", level);
    // An actor of the level answers its index, a stranger answers -1 in silence, and null answers
    // 0 with an error report. The number alone therefore can't tell a null actor from the first
    // one; only the printed error does.
    const struct {
        kq_tactor* actor;
        int expected;
        bool reported;
    } cases[] = {{&level->actor[0], 0, false}, {&foreign, -1, false}, {nullptr, 0, true}};
    for (const auto& c : cases) {
        setpointer("main::a", c.actor);
        // 9 is none of the expected answers, so a call that never stored its result can't pass by
        // accident, nor can a value left over from the round before.
        cell("main::r")->value.i = 9;
        const std::string printed = run(gel, "actorindex");
        EXPECT_EQ(cell("main::r")->value.i, c.expected);
        EXPECT_EQ(printed.find("Error C file:\"kq_base\"") != std::string::npos, c.reported) << printed;
    }

    // An index out of range must write zeros to all four outputs. They start at 5 so that an
    // output left untouched is noticed.
    for (const char* out : {"main::c0", "main::c1", "main::c2", "main::c3"}) cell(out)->value.i = 5;
    EXPECT_EQ(run(gel, "color"), "");
    for (const char* out : {"main::c0", "main::c1", "main::c2", "main::c3"}) EXPECT_EQ(cell(out)->value.i, 0) << out;

    // The name lookup behaves the other way round from the colour lookup: out of range it writes
    // nothing, and the buffers keep their text. They have the full name size because that is how
    // much room the function may use.
    char sector[KQ_SHADOW_NAMESIZE] = "kept", object[KQ_SHADOW_NAMESIZE] = "also";
    setpointer("main::s", sector);
    setpointer("main::o", object);
    EXPECT_EQ(run(gel, "names"), "");
    EXPECT_STREQ(sector, "kept");
    EXPECT_STREQ(object, "also");

    // The same entry is run with a level and then without one. The first run counts the single
    // model; the second must report the error and replace the 9 in `r` by 0, so a script that goes
    // on after the error reads an empty level.
    EXPECT_EQ(run(gel, "count"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    setpointer("main::b", nullptr);
    cell("main::r")->value.i = 9;
    EXPECT_NE(run(gel, "count").find("Error C file:\"kq_base\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, 0);
}

} // namespace
