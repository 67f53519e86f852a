// Particles seen from scripts: the 44 names in their order and through the script tools, the null
// reports of a level or a particle, and a particle read and changed through its out-parameters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_particle.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Adds a particle pool to the script fixture. The scripts here draw nothing, so there is no
// recording sink and no kq_particle_install.
class KqParticleScript : public KqScriptFixture<KqLevelTest> {
protected:
    void SetUp() override
    {
        KqScriptFixture::SetUp();
        use([this] { level->particle = kq_xarray_newfreelistdebug(sizeof(kq_tparticle), __FILE__, __LINE__); },
            [this] {
                // The pool must be freed and its field cleared before the fixture frees the level.
                kq_xarray_freedebug(level->particle, __FILE__, __LINE__);
                level->particle = nullptr;
                *ptr_tparticleparam = kq_tparticleparam{};
            });
    }
};

// Pointer results ":v", float results ":f".
const char* const particlenames = R"(
ginstall install uninstall setdefaultparam setflag setinstance setpos setang setemitersize setvector setrotation
setglobalcolor setstartcolor setcolor setscale setgravity launch delete deleteall display getxarray:v getflag
getmodel:v getmaterial getrender getcoordmap getpos getang getglobalcolor getcolor getscale getvector getrotation
getground:f getlifecount getmaxspeed:f getstarty:f getgravity getcount changepos changeang changescale
getuserpointer:v setuserpointer
)";

// The order of particlenames is part of what is checked, so a new binding goes in at its place and
// raises the count of 44.
TEST_F(KqParticleScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    kq_expectnametable(kq_particle_ginstall, "kq_particle_", particlenames, 44, "kq_particle_getstarty");
}

// b and p start as null and are filled in one after the other, so each label is run with the
// argument it needs missing and again with it present.
TEST_F(KqParticleScript, NullLevelsAndParticlesAreReportedAndAParticleIsReadAndChanged)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim b,void
dim p,void
dim r,int
dim x,float
dim y,float
dim z,float
label launch
  callcfunction kq_particle_setflag,0,0,1.0
  callcfunction kq_particle_launch,b,2
  mov r,$d0
  ret
label remove
  callcfunction kq_particle_delete,b,p
  ret
label move
  callcfunction kq_particle_changepos,p,4.0,5.0,6.0
  callcfunction kq_particle_getpos,p,x,y,z
  ret
)",
                                      kq_particle_ginstall);
    cell("main::r")->value.i = 5;
    // The log must name the plugin, because the result alone tells too little: a null level gives
    // 0 here, where the direct C++ call gives -1 and 0 means success.
    EXPECT_NE(run(gel, "launch").find("Error C file:\"kq_particle\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, 0);
    EXPECT_NE(run(gel, "move").find("Error C file:\"kq_particle\""), std::string::npos);

    cell("main::b")->value.p = reinterpret_cast<kq_ptrint>(level);
    EXPECT_EQ(run(gel, "launch"), "");
    EXPECT_EQ(kq_xarray_getnbcell(level->particle), 2);
    // The level is valid now but p is still null, so the report is about the particle and the pool
    // keeps both cells.
    EXPECT_NE(run(gel, "remove").find("Error C file:\"kq_particle\""), std::string::npos);
    EXPECT_EQ(kq_xarray_getnbcell(level->particle), 2);

    // Any live cell would do; its address goes into the script variable as an integer.
    cell("main::p")->value.p = reinterpret_cast<kq_ptrint>(kq_xarray_getcellfirst(level->particle, 0));
    EXPECT_EQ(run(gel, "move"), "");
    // The script hands x, y and z to getpos as variables, and the call writes the position into
    // them.
    EXPECT_EQ(cell("main::x")->value.f, 4.0f);
    EXPECT_EQ(cell("main::y")->value.f, 5.0f);
    EXPECT_EQ(cell("main::z")->value.f, 6.0f);
    // The cell is gone after this, while p keeps its old address, so p must not be passed on again
    // without a new value.
    EXPECT_EQ(run(gel, "remove"), "");
    EXPECT_EQ(kq_xarray_getnbcell(level->particle), 1);
}

} // namespace
