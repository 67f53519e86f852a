// The worlds seen from scripts: every name in the order of the full list, the null-world
// reports, and the portal and occluder functions offered to scripts only.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_world3d_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Adds the script machine and one world to the base fixture. The machine is installed first, since
// each test assembles a small script into it, and the tests pass the world to the script as a
// pointer put in a variable.
class KqWorld3dScript : public KqWorld3dTest {
protected:
    // Owned by the fixture; a test that frees it must set this back to null, or the undo step in
    // SetUp would free the same world again.
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        KqWorld3dTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
        // The lambdas capture this rather than the pointer, so the undo step frees whatever the
        // member holds by then.
        use([this] { world = kq_world3d_new("w"); }, [this] { kq_world3d_free(world); });
    }

    // Runs the script from a label and returns only what was printed: an empty string means that
    // nothing was reported. Results come back through script variables, read with cell.
    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }

    // Names are written class::variable, as in main::r.
    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
};

// The full list: records, sectors and materials; portals and occluders; display; sectors,
// visibility, collision and lights; the builder; files. Pointer results ":v", float ":f".
const char* const allnames = R"(
ginstall new:v free createemptyworld3d:v insertsector insertoctree deleteoctree getparentclass:v setparentclass
getname:v setname setuserptr getuserptr:v getuserdata setuserdata freeuserdata updatescn3d freescn3d getnbsector
getindexedsector:v getnamedsector:v getsectorindex getsectorscn3d:v getcurrentsector insertmaterial3d
getnbmaterial3d getindexedmaterial3d:v getnamedmaterial3d:v getmaterial3dindex
getnbportal getportalname:v getnamedportal getportallink lockportal unlockportal isportallocked
getsectorlastportalparam getnboccluder getoccludertype getoccluderpos getoccluderradius:f getoccludersize
install uninstall isinstalled installmaterial3d uninstallmaterial3d ismaterial3dinstalled sortmaterial3d
getflagstaticgeom setflagstaticgeom getflagdynamicgeom setflagdynamicgeom installskin uninstallskin startdisplay
enddisplay setcamera getcamera getmatrix:v generategeom
deletesector linksector unlinksector testsector issectorrendered issectorlinked issphereboxvisible
issphereboxsectorvisible issphereboxoccludervisible testcol3dcylinder testcol3dsphere addambient addomni printstatus
build:v converttoscn3d:v check
load:v loadchunck:v save savechunck
)";

TEST_F(KqWorld3dScript, EveryNameIsRegisteredInTheOrderOfTheFullList)
{
    // 82 is the number of names in the list, ginstall included; a function added to the list must
    // raise it.
    kq_expectnamesinorder(kq_world3d_ginstall, "kq_world3d_", allnames, 82);
}

TEST_F(KqWorld3dScript, NullWorldsAndSecondObjectsAreReported)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
dim o,void
dim r,int
dim f,float
label count
  callcfunction kq_world3d_getnbsector,w
  mov r,$d0
  ret
label named
  callcfunction kq_world3d_getnamedportal,w,0,"door"
  mov r,$d0
  ret
label radius
  callcfunction kq_world3d_getoccluderradius,w,0,0
  mov f,$f0
  ret
label index
  callcfunction kq_world3d_getsectorindex,w,o
  ret
label material
  callcfunction kq_world3d_insertmaterial3d,w,o
  ret
label name
  callcfunction kq_world3d_setname,w,"renamed"
  ret
)",
                                      kq_world3d_ginstall);
    // Start values other than 0, so that the zeros expected below can only come from the calls.
    cell("main::r")->value.i = 5;
    cell("main::f")->value.f = 5.0f;
    for (const char* label : {"count", "named", "radius", "index", "material"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_world3d\""), std::string::npos) << label;
    // count and named both store in r and named runs last, so this is the answer of
    // getnamedportal: 0 for a null world, against -1 for a sector or name not found in a real one.
    EXPECT_EQ(cell("main::r")->value.i, 0);
    EXPECT_EQ(cell("main::f")->value.f, 0.0f);
    EXPECT_EQ(run(gel, "name"), "") << "a null world is renamed without a report";
    // The world is now real while o stays null, so the same two labels report their second
    // argument.
    cell("main::w")->value.p = reinterpret_cast<kq_ptrint>(world);
    for (const char* label : {"index", "material"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_world3d\""), std::string::npos) << label << " of null";
    EXPECT_EQ(run(gel, "name"), "");
    EXPECT_STREQ(world->name, "renamed");
}

TEST_F(KqWorld3dScript, PortalsAndOccludersAnswerForAnyIndex)
{
    kq_world3d_insertsector(world, sectorscene("a", {"door"}));
    kq_world3d_insertsector(world, sectorscene("b", {"arch"}));
    addportal(world, 0, 1, 0);
    addportal(world, 0, 7, 0);  // leads nowhere
    // Distinct values show which field each getter reads: 4 comes back as the radius and 5, 6, 7
    // as the size.
    addoccluder(world, 1, KQ_WORLD3DOCCLUDER_BOX, {1, 2, 3, 4, 5, 6, 7});
    world->sector[1].windowx = 8, world->sector[1].windowradius = 9;
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
dim s,int
dim p,int
dim r,int
dim f,float
dim x,float
dim y,float
dim z,float
label named
  callcfunction kq_world3d_getnamedportal,w,s,"DOOR_QUAD"
  mov r,$d0
  ret
label link
  callcfunction kq_world3d_getportallink,w,s,p
  mov r,$d0
  ret
label lock
  callcfunction kq_world3d_lockportal,w,s,p
  callcfunction kq_world3d_isportallocked,w,s,p
  mov r,$d0
  ret
label unlock
  callcfunction kq_world3d_unlockportal,w,s,p
  callcfunction kq_world3d_isportallocked,w,s,p
  mov r,$d0
  ret
label window
  callcfunction kq_world3d_getsectorlastportalparam,w,s,x,y,z,f
  ret
label radius
  callcfunction kq_world3d_getoccluderradius,w,s,p
  mov f,$f0
  ret
label size
  callcfunction kq_world3d_getoccludersize,w,s,p,x,y,z
  ret
)",
                                      kq_world3d_ginstall);
    cell("main::w")->value.p = reinterpret_cast<kq_ptrint>(world);
    // Sets both indices, runs the label and checks that it prints nothing, so bad indices must be
    // answered silently. The returned r has a meaning only for labels that store it; window,
    // radius and size leave the value of an earlier call.
    const auto call = [&](const char* label, int sector, int portal) {
        cell("main::s")->value.i = sector;
        cell("main::p")->value.i = portal;
        EXPECT_EQ(run(gel, label), "") << label;
        return cell("main::r")->value.i;
    };
    EXPECT_EQ(call("named", 0, 0), 0);
    // Sector 1 exists but was given no portal; -1 and 2 lie outside the two sectors.
    for (int sector : {1, -1, 2}) EXPECT_EQ(call("named", sector, 0), -1) << sector;
    EXPECT_EQ(call("link", 0, 1), 7) << "stored as read";
    for (int portal : {2, -1}) EXPECT_EQ(call("link", 0, portal), -1) << portal;
    EXPECT_EQ(call("link", 5, 0), -1);
    EXPECT_EQ(call("lock", 0, 0), 1);
    EXPECT_EQ(world->sector[0].portal[0].flags, KQ_WORLD3DPORTAL_LOCKED);
    EXPECT_EQ(call("unlock", 0, 0), 0);
    // Locking a portal or sector that does not exist is ignored, and the query that follows in the
    // script answers 0.
    EXPECT_EQ(call("lock", 0, 9), 0);
    EXPECT_EQ(call("lock", 9, 0), 0);
    // The variable f is shared: window and radius write it, size does not. After size, the fourth
    // number is therefore still the radius from the call before, 4 for the box and 0 after the
    // missing occluder.
    const auto floats = [&] {
        return std::vector<float>{cell("main::x")->value.f, cell("main::y")->value.f, cell("main::z")->value.f,
                                  cell("main::f")->value.f};
    };
    call("window", 1, 0);
    EXPECT_EQ(floats(), (std::vector<float>{8, 0, 0, 9}));
    call("window", 3, 0);
    // The 8 and 9 of the previous call are overwritten, so a missing sector gives zeros instead of
    // leaving the outputs untouched.
    EXPECT_EQ(floats(), (std::vector<float>{0, 0, 0, 0}));
    call("radius", 1, 0);
    EXPECT_EQ(cell("main::f")->value.f, 4.0f);
    call("size", 1, 0);
    EXPECT_EQ(floats(), (std::vector<float>{5, 6, 7, 4}));
    call("radius", 1, 1);
    EXPECT_EQ(cell("main::f")->value.f, 0.0f);
    // Sector 0 has no occluder, and the 5, 6, 7 left in x, y, z are cleared.
    call("size", 0, 0);
    EXPECT_EQ(floats(), (std::vector<float>{0, 0, 0, 0}));
}

int deletes = 0;
void countdelete(void*) { ++deletes; }

// The same script runs twice, before and after the function is registered. The refused call must
// leave the world without a parent; the accepted one stores the deleter, which freeing the world
// then calls exactly once.
TEST_F(KqWorld3dScript, ADeleterMustBeARegisteredFunction)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim w,void
dim h,void
label wrap
  callcfunction kq_world3d_setparentclass,w,w,h
  ret
)",
                                      kq_world3d_ginstall);
    cell("main::w")->value.p = reinterpret_cast<kq_ptrint>(world);
    cell("main::h")->value.p = reinterpret_cast<kq_ptrint>(countdelete);
    EXPECT_NE(run(gel, "wrap").find("Error: callback refused, not a registered function"), std::string::npos);
    EXPECT_EQ(world->parentclass, nullptr);
    kq_plugin_callbackinsert("world_wrapper", reinterpret_cast<kq_tpluginfunction>(countdelete));
    EXPECT_EQ(run(gel, "wrap"), "");
    EXPECT_EQ(world->deleteclass, countdelete);
    // Counts from here, so that only the call made by the free below is seen.
    deletes = 0;
    kq_world3d_free(world);
    // The world is already gone; null keeps the fixture from freeing it a second time.
    world = nullptr;
    EXPECT_EQ(deletes, 1);
    kq_plugin_callbackfree();
}

} // namespace
