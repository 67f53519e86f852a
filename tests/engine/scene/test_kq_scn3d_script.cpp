// The scenes seen from scripts: every name in the order of the full list, the null-scene
// reports under the module's name, and the fields offered to scripts only.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

class KqScn3dScript : public KqScn3dEditTest {
protected:
    // The scene fixture comes up first and the script engine on top of it. On the way down loaded
    // scripts are freed before the engine is uninstalled.
    void SetUp() override
    {
        KqScn3dEditTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // Returns whatever the run printed. An empty string therefore means that the call raised no
    // report, which the tests use as their check for success.
    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
};

// The full list, in order; pointer results ":v".
const char* const allnames = R"(
ginstall getparentclass:v setparentclass checkgeom install uninstall new:v load:v loadchunck:v save savechunck free
display updatematrix transform2d blend2d transform3d blend3d displaytransform rebuildnormal check
cleanupfacematerial insertoctree deleteoctree trianglify ngonify sortobj3d getnbparentobj3d
getindexedparentobj3d getnbobj3d getindexedobj3d:v getnamedobj3d:v getobj3dindex getobj3dparent getobj3dnbchild
getobj3dchild isparentobj3d linkobj3d unlinkobj3d unhierarchyquatern mergescn3d copyobj3d explodeobj3d facemap
cubemap spheremap getenvlightcolor setenvlightcolor clearlight addambient addambientdst mulambient mulambientdst
addomni addomnistatic addomnidst addparallelomnidst addomniraytrace addradiosity smoothlight updatenbmaxanim
exportanim optimizeanim copy:v weld scale optimizeface insertanim deleteanim freeanim getnbcameraanim
insertcameraanimarray insertcameraanim insertcameraanimangle getcameraanimangle deletecameraanim
freecameraanim insertobj3d deleteobj3d insertobj3dsimpleface insertobj3dface calculatesphere calculatebox
createbox createsphere getname:v setname getflag setflag getfield:v setfield getmatrix1:v getmatrix2:v
getcameraspeed setcameraspeed getquaternspeed setquaternspeed getmorphspeed setmorphspeed getnbmaxanim getcount
setcount addcount getcameracount setcameracount getquaterncount setquaterncount getmorphcount setmorphcount
getcamera setcamera insertmaterial3d deletematerial3d replacematerial3d purgematerial3d getnbmaterial3d
getindexedmaterial3d:v getnamedmaterial3d:v getmaterial3dindex getgeom:v setgeom getstaticgeomhandle:v
setstaticgeomhandle getdynamicgeomhandle:v setdynamicgeomhandle printstatus testcol3dcylindersrc
testcol3dcylinderdst testcol3dspheresrc testcol3dspheredst
)";

TEST_F(KqScn3dScript, EveryNameIsRegisteredInTheOrderOfTheFullList)
{
    // The names are compared with the prefix put in front, and the total is given apart from the
    // list. A new binding needs its name at the right place in the list and a higher number here.
    kq_expectnamesinorder(kq_scn3d_ginstall, "kq_scn3d_", allnames, 130);
}

// Each label makes one call on the script variables s and o, which the test fills from outside.
// Whole numbers come back in $d0 and are moved to r.
TEST_F(KqScn3dScript, NullScenesAndObjectsAreReported)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim o,void
dim r,int
label count
  callcfunction kq_scn3d_getnbobj3d,s
  mov r,$d0
  ret
label index
  callcfunction kq_scn3d_getobj3dindex,s,o
  mov r,$d0
  ret
label install
  callcfunction kq_scn3d_install,s
  ret
label updatematrix
  callcfunction kq_scn3d_updatematrix,s
  ret
label transform2d
  callcfunction kq_scn3d_transform2d,s
  ret
label transform3d
  callcfunction kq_scn3d_transform3d,s
  ret
)",
                                      kq_scn3d_ginstall);
    // Starting from 5 makes the zero checked below a value the script wrote, not one left from the
    // start.
    kq_zadasm_variable("main::r")->value.i = 5;
    for (const char* label : {"count", "install", "updatematrix", "transform2d", "transform3d", "index"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_scn3d\""), std::string::npos) << label;
    EXPECT_EQ(kq_zadasm_variable("main::r")->value.i, 0);
    // A scene given, the object is reported too.
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    // The scene is valid now but o is still null, so the report can come from the object check
    // alone.
    EXPECT_NE(run(gel, "index").find("Error C file:\"kq_scn3d\""), std::string::npos);
    addtriangle();
    addtriangle();
    // The second object is used because its index, 1, differs from the zero returned for a null
    // argument.
    kq_zadasm_variable("main::o")->value.p = reinterpret_cast<kq_ptrint>(obj(1));
    EXPECT_EQ(run(gel, "index"), "");
    EXPECT_EQ(kq_zadasm_variable("main::r")->value.i, 1);
}

// The setters store the pointers as they are given. Passing the scene itself as the dynamic handle
// makes it differ from the static one, so mixing up the two would show.
TEST_F(KqScn3dScript, ScriptOnlyFieldsAreReadAndWritten)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim h,void
dim r,void
label sethandles
  callcfunction kq_scn3d_setstaticgeomhandle,s,h
  callcfunction kq_scn3d_setdynamicgeomhandle,s,s
  callcfunction kq_scn3d_setfield,s,h
  ret
label getstatic
  callcfunction kq_scn3d_getstaticgeomhandle,s
  mov r,$a0
  ret
label getdynamic
  callcfunction kq_scn3d_getdynamicgeomhandle,s
  mov r,$a0
  ret
label getmatrix2
  callcfunction kq_scn3d_getmatrix2,s
  mov r,$a0
  ret
)",
                                      kq_scn3d_ginstall);
    // Only its address matters; it stands for a handle and is never read as one.
    static int handle;
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    kq_zadasm_variable("main::h")->value.p = reinterpret_cast<kq_ptrint>(&handle);
    EXPECT_EQ(run(gel, "sethandles"), "");
    EXPECT_EQ(scene->staticgeomhandle, &handle);
    EXPECT_EQ(scene->dynamicgeomhandle, scene);
    EXPECT_EQ(static_cast<void*>(scene->field), &handle);
    // The pointer leads to a plain int, so it is cleared before anything can treat it as a field.
    scene->field = nullptr;
    // The matrix is expected as the address of the scene's own member, so a script that writes
    // through it changes the scene.
    const std::pair<const char*, const void*> reads[] = {
        {"getstatic", &handle}, {"getdynamic", scene}, {"getmatrix2", &scene->scenematrix}};
    for (const auto& [label, expected] : reads) {
        EXPECT_EQ(run(gel, label), "") << label;
        EXPECT_EQ(kq_zadasm_variable("main::r")->value.p, reinterpret_cast<kq_ptrint>(expected)) << label;
    }
}

// Four of these bindings stay silent on a null scene, unlike those tested above, and the one that
// inserts a face takes its arguments in an order of its own.
TEST_F(KqScn3dScript, BindingsThatDifferFromTheirFunctions)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim p,void
dim m,void
dim r,int
dim g,int
dim o,int
label parents
  callcfunction kq_scn3d_getnbparentobj3d,s
  mov r,$d0
  ret
label parent
  callcfunction kq_scn3d_getindexedparentobj3d,s,o
  mov r,$d0
  ret
label purge
  callcfunction kq_scn3d_purgematerial3d,s
  ret
label simpleface
  callcfunction kq_scn3d_insertobj3dsimpleface,s,o,o,o,o,o,o,o,o,o,o
  ret
label picture
  callcfunction kq_scn3d_insertmaterial3d,s,p,o
  mov r,$d0
  ret
label face
  callcfunction kq_scn3d_insertobj3dface,s,g,o,g,o,m,m,m,m,m,m,o
  ret
)",
                                      kq_scn3d_ginstall);
    kq_zadasm_variable("main::r")->value.i = 5;
    // r goes from 5 to 0 although nothing is reported: the calls with a result still return zero.
    for (const char* label : {"parents", "parent", "purge", "simpleface"}) EXPECT_EQ(run(gel, label), "") << label;
    EXPECT_EQ(kq_zadasm_variable("main::r")->value.i, 0);
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    EXPECT_NE(run(gel, "picture").find("Error C file:\"kq_scn3d\""), std::string::npos) << "a null picture";
    // Two unlinked objects are two roots, so root 1 is object 1 at the end of the test.
    kq_scn3d_insertobj3d(scene, "a", 0, 0, 0);
    kq_scn3d_insertobj3d(scene, "b", 0, 0, 0);
    // Smoothing group 3 first, then object 0, channel count 3, effect channel 0.
    static int values[4] = {1, 2, 3, 4};
    kq_zadasm_variable("main::m")->value.p = reinterpret_cast<kq_ptrint>(values);
    kq_zadasm_variable("main::g")->value.i = 3;
    kq_zadasm_variable("main::o")->value.i = 0;
    // The corners are not among the script's arguments, so they have to be staged before the label
    // runs.
    stage({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(run(gel, "face"), "");
    ASSERT_EQ(obj(0)->nbface, 1);
    EXPECT_EQ(obj(0)->face[0].smoothinggroup, 3);
    EXPECT_EQ(obj(0)->face[0].nbchannel, 3);
    EXPECT_EQ(obj(0)->face[0].material[3], 4);
    // o served as object index and effect channel in the face call, so it changes only after that;
    // here it is the position in the list of roots.
    kq_zadasm_variable("main::o")->value.i = 1;
    EXPECT_EQ(run(gel, "parent"), "");
    EXPECT_EQ(kq_zadasm_variable("main::r")->value.i, 1);
}

}  // namespace
