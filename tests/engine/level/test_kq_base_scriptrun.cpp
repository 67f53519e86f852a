// A running level's own script reaches the level, actor, model, skin, path and particle names: every
// install gives its classes the engine's names.
#include <string>

#include <gtest/gtest.h>

#include "engine/level/kq_particle.h"
#include "engine/level/kq_path.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

// The install label is a chain in which each result feeds the next call: level to actor to model
// to skin, and level to path. Integers come back in `$d0` and pointers in `$a0`, so reading the
// wrong register breaks the chain. The manage label uses the actor stored at install, and its last
// call passes 0 as the level on purpose.
const char* const baseclass = R"(class base
dim level,void
dim pass,int
dim actor,void
dim model,void
dim skin,void
dim path,void
dim nbactor,int
dim nbanim,int
dim nbkey,int
dim pool,void
dim x,float
dim y,float
dim z,float
dim managed,int
dim nothing,int
label install
  pop level
  pop pass
  callcfunction kq_base_getnbactor,level
  mov nbactor,$d0
  callcfunction kq_base_getindexedactor,level,0
  mov actor,$a0
  callcfunction kq_actor_getmodel,actor
  mov model,$a0
  callcfunction kq_model_getskin,model
  mov skin,$a0
  callcfunction kq_skin_getnbanim,skin
  mov nbanim,$d0
  callcfunction kq_base_getindexedpath,level,0
  mov path,$a0
  callcfunction kq_path_getnbkey,path
  mov nbkey,$d0
  callcfunction kq_particle_getxarray,level
  mov pool,$a0
  return 0
label manage
  pop pass
  callcfunction kq_actor_setpos,actor,12.5,0.0,-300.0
  callcfunction kq_actor_getpos,actor,x,y,z
  add managed,1
  callcfunction kq_base_getnbmodel,0
  mov nothing,$d0
  return 0
)";

class KqBaseScriptRun : public KqBaseRunTest {};

// The actor, the model and the path have to be in the level before the install, because the script
// looks them up while the install runs.
TEST_F(KqBaseScriptRun, TheLevelsScriptCallsTheEngineAtInstallAndEveryFrame)
{
    addmodel("coach", boxscene({{"Torso", {200, 60, 60}, {0, -40, 0}, {10, 40, 10}}}));
    placeactor("anna", 0, 0, 0, -300);
    kq_tpath* path = kq_path_new();
    kq_path_setname(path, "intro");
    // Both keys go in at position 0, so the second is put at the place of the first. Only their
    // number, 2, matters to the script.
    kq_path_insertkey(path, 0);
    kq_path_insertkey(path, 0);
    kq_base_insertpath(level, path);
    kq_zadasm_load(baseclass);
    // Starts at 9 so that the final 0 can only come from the call made with a null level.
    cell("base::nothing")->value.i = 9;
    install();
    EXPECT_EQ(cell("base::nbactor")->value.i, 1);
    EXPECT_EQ(reinterpret_cast<kq_tactor*>(cell("base::actor")->value.p), &level->actor[0]);
    EXPECT_EQ(reinterpret_cast<kq_tmodel*>(cell("base::model")->value.p), &level->model[0]);
    EXPECT_EQ(reinterpret_cast<kq_tskin*>(cell("base::skin")->value.p), level->model[0].skin);
    EXPECT_EQ(cell("base::nbanim")->value.i, kq_skin_getnbanim(level->model[0].skin));
    EXPECT_EQ(cell("base::nbkey")->value.i, 2);
    EXPECT_EQ(reinterpret_cast<kq_txarray*>(cell("base::pool")->value.p), level->particle);

    // One manage call must run the script once. The new position is checked both in the script's
    // variable and in the actor itself, and 12.5 has an exact float form, so plain equality is
    // enough.
    const std::string printed = kq_printed([&] { kq_base_manage(level); });
    EXPECT_EQ(cell("base::managed")->value.i, 1);
    EXPECT_EQ(cell("base::x")->value.f, 12.5f);
    EXPECT_EQ(level->actor[0].posx, 12.5f);
    EXPECT_NE(printed.find("Error C file:\"kq_base\""), std::string::npos) << printed;
    EXPECT_EQ(cell("base::nothing")->value.i, 0);
}

} // namespace
