// Models seen from scripts: the 53 names in their order and through the script tools, the null
// reports, the group lookups' two answers for a missing name, and the cylinder written back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqModelScript = KqScriptFixture<KqLevelTest>;

// Pointer results ":v".
const char* const modelnames = R"(
ginstall getparentclass:v setparentclass load:v loadchunck:v save savechunck getfield:v setfield insertskin
insertskinlod deleteskin setcustomskin getcustomskin:v insertanim cloneanim uncloneanim replaceanim deleteanim
insertweld deleteweld getdynamiclighttype setdynamiclighttype setflagmirrorcolcylinder unsetflagmirrorcolcylinder
getflagmirrorcolcylinder setflagdynamiccollision unsetflagdynamiccollision getflagdynamiccollision
getflagnostaticgeom setflagnostaticgeom getflagdynamicgeom setflagdynamicgeom getmass setmass getname:v setname
getskin:v autocol3dcylinder getcolcylinder setcolcylinder insertgroupanim deletegroupanim freegroupanim
getnbgroupanim getindexedgroupanim:v getnamedgroupanim getgroupanimindex getgroupanimname:v getgroupanimnbanim
getgroupanimindexanim getrandomgroupanim checkgroupanim
)";

// The comparison goes by position, so modelnames has to keep the order in which kq_model_ginstall
// registers its functions. The count stands apart from the list: a new binding needs its name at
// the right place and a higher number here.
TEST_F(KqModelScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    kq_expectnametable(kq_model_ginstall, "kq_model_", modelnames, 53, "kq_model_getrandomgroupanim");
}

// One loaded script is run twice, first with m still null and then with a real model that has no
// group "idle". The two lookups give -1 and 0 in both runs, so a caller can tell the cases apart
// by the logged report and not by the result.
TEST_F(KqModelScript, NullModelsAreReportedAndMissingGroupsAnsweredTwoWays)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim m,void
dim r,int
dim s,int
dim h,float
dim w,float
label named
  callcfunction kq_model_getnamedgroupanim,m,string::"idle"
  mov r,$d0
  callcfunction kq_model_getgroupanimindex,m,string::"idle"
  mov s,$d0
  ret
label cylinder
  callcfunction kq_model_getcolcylinder,m,h,w
  ret
)",
                                      kq_model_ginstall);
    // 5 is neither of the two answers, so the -1 and 0 below prove that the script stored a result
    // even after the null report.
    cell("main::r")->value.i = 5;
    cell("main::s")->value.i = 5;
    EXPECT_NE(run(gel, "named").find("Error C file:\"kq_model\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, -1);
    EXPECT_EQ(cell("main::s")->value.i, 0);

    addmodels({"coach"});
    kq_tmodel* model = &level->model[0];
    // Both numbers are exact in binary floating point, which lets the values read back be compared
    // with EXPECT_EQ.
    kq_model_setcolcylinder(model, 170.5f, 20.5f);
    // A script variable of type void holds the address as an integer.
    cell("main::m")->value.p = reinterpret_cast<kq_ptrint>(model);
    // An empty log: a name that is not found is an ordinary answer, not an error.
    EXPECT_EQ(run(gel, "named"), "");
    EXPECT_EQ(cell("main::r")->value.i, -1);
    EXPECT_EQ(cell("main::s")->value.i, 0);
    EXPECT_EQ(run(gel, "cylinder"), "");
    EXPECT_EQ(cell("main::h")->value.f, 170.5f);
    EXPECT_EQ(cell("main::w")->value.f, 20.5f);
}

} // namespace
