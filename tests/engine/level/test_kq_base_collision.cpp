// The level's collision queries: event boxes, the world, actor cylinders and posed skins in their
// order, what each flag takes, the last-collision record, the skin's hidden states, the script forms
// with their flags argument, and the event boxes' reset at start and sectors each frame.
#include <gtest/gtest.h>

#include "engine/script/kq_zad_bind.h"
#include "tests/engine/level/kq_collision_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqBaseCollision = KqCollisionTest;

// Sends moving cylinders and resting spheres through the level's collision queries and checks
// three results: the returned hit, the corrected position with its normal, and the shared
// last-collision record. Tests add event boxes and actors first, then call install(), then put
// actors in place with ready(), and only then query. The stages run one after another on the same
// path, so a later one starts from the end an earlier one left and overwrites the record's type.
// Up is -y and the room's floor lies at y 0.
TEST_F(KqBaseCollision, NothingToTestLeavesThePositionAndAZeroNormal)
{
    install();
    Query q = cylinder({0, -300, 0}, {0, 300, 0}, 10, 0);
    EXPECT_EQ(q.hit, 0);
    EXPECT_EQ(q.at, (KqVec{0, 300, 0}));
    EXPECT_EQ(q.normal, (KqVec{0, 0, 0}));
    q = sphere({0, -5, 0}, 10, 0);
    EXPECT_EQ(q.hit, 0);
    EXPECT_EQ(q.at, (KqVec{0, -5, 0}));
    EXPECT_EQ(q.normal, (KqVec{0, 0, 0}));
}

TEST_F(KqBaseCollision, AnEventBoxAndTheWorldBothClipThePath)
{
    addbox({3000, 0, 0}, {10, 10, 10}, 1);
    addsphere({5, 150, 0}, 50, 1);
    install();
    const Query q = cylinder({0, -300, 0}, {0, 300, 0}, 10, -1);
    EXPECT_EQ(q.hit, 1);
    // The sphere put the end at (-55, 150, 0); the floor then stopped the path above it.
    EXPECT_NEAR(q.at[1], -10.0f, 1e-3f);
    // The x is taken where the path crosses the floor's height, 300 of its 450 units down: -55 *
    // 300 / 450 = -36.7. The radius is then added straight up along the normal, which leaves x
    // alone.
    EXPECT_NEAR(q.at[0], -55.0f * 300 / 450, 0.5f);
    expectnear(q.normal, {0, -1, 0}, "the world's normal");
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 1);
    // The box index survives from the earlier stage although the type now names the world: 1 is
    // the sphere, added after the far box.
    EXPECT_EQ(ptr_teng3dcol3dinfo->eventbox, 1);

    // The level's class asks the same query; the level's free deletes the wrapper.
    kq_base* wrapper = new kq_base(level);
    // The position is both input and output: the path's end goes in and the corrected end comes
    // out.
    Query through{};
    through.at = {0, 300, 0};
    through.hit = wrapper->testcol3dcylinder(1, 0, -300, 0, 10, &through.at[0], &through.at[1], &through.at[2],
                                            &through.normal[0], &through.normal[1], &through.normal[2], -1);
    EXPECT_EQ(through.hit, q.hit);
    EXPECT_EQ(through.at, q.at);
    EXPECT_EQ(through.normal, q.normal);
}

TEST_F(KqBaseCollision, TheLaterOfTwoBoxesIsRecorded)
{
    // The farther box is added first, so the path is cut twice: to 230 - 10 = 220 by this box,
    // then to 80 - 10 = 70 by the second. Flags of 0 still test event boxes.
    addbox({250, -100, 0}, {20, 20, 20}, 1);
    addbox({100, -100, 0}, {20, 20, 20}, 1);
    install();
    const Query q = cylinder({0, -100, 0}, {300, -100, 0}, 10, 0);
    EXPECT_EQ(q.hit, 1);
    expectnear(q.at, {70, -100, 0}, "stopped by the nearer box");
    expectnear(q.normal, {-1, 0, 0}, "normal");
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 2);
    EXPECT_EQ(ptr_teng3dcol3dinfo->eventbox, 1);
    // The centre starts 5 units inside the box's face at x 80 and leaves through that face, to 80
    // less the radius.
    const Query s = sphere({85, -100, 0}, 10, 0);
    EXPECT_EQ(s.hit, 1);
    expectnear(s.at, {70, -100, 0}, "pushed out of the box");
}

TEST_F(KqBaseCollision, AnActorCylinderPushesWithoutCounting)
{
    placeactor("post", addcollisionmodel("post", KQ_MODEL_CYLINDEROBSTACLE, false), 0, 0, 0);
    placeactor("ghost", addcollisionmodel("ghost", KQ_MODEL_CYLINDEROBSTACLE, false), 0, 0, 0);
    install();
    ready(0, {200, 0, 0});
    ready(1, {-200, 0, 0})->collisionmask = 0;
    // The post's radius of 30 and the query's 10 keep the centre 40 from the axis. The push runs
    // from the axis towards the path's nearest point; when that point lies on the axis there is no
    // direction to take, so the start decides, and failing that +x.
    const struct {
        KqVec s, e, at, normal;
    } cases[] = {
        {{0, -50, 20}, {400, -50, 20}, {200, -50, 40}, {0, 0, 1}},  // away from the axis point
        {{0, -50, 0}, {400, -50, 0}, {160, -50, 0}, {-1, 0, 0}},    // through the axis: towards the start
        {{200, -50, 0}, {200, -50, 0}, {240, -50, 0}, {1, 0, 0}},   // the start on the axis: along +x
    };
    for (const auto& c : cases) {
        *ptr_teng3dcol3dinfo = {};
        const Query q = cylinder(c.s, c.e, 10, KQ_BASE_COLCYLINDER);
        // A push by a cylinder returns 0 even though it moves the end, so a caller has to look at
        // the position, the normal or the record to notice it.
        EXPECT_EQ(q.hit, 0);
        expectnear(q.at, c.at, "end");
        expectnear(q.normal, c.normal, "normal");
        EXPECT_EQ(ptr_teng3dcol3dinfo->type, 3);
        EXPECT_EQ(ptr_teng3dcol3dinfo->actor, 0);
    }
    // The actor of mask 0 is never met.
    const Query q = cylinder({-400, -50, 0}, {0, -50, 0}, 10, -1);
    EXPECT_EQ(q.at, (KqVec{0, -50, 0}));
}

TEST_F(KqBaseCollision, TheFlagsChooseBetweenCylinderAndSkin)
{
    placeactor("both", addcollisionmodel("both", KQ_MODEL_CYLINDEROBSTACLE | KQ_MODEL_DYNAMICCOLLISION, true), 0, 0, 0);
    install();
    ready(0, {0, 0, 0});
    kq_tscn3d* scene = kq_skin_getscn3d(level->model[0].skin, 0);
    kq_tobj3d* cape = kq_scn3d_getnamedobj3d(scene, "Cape");
    // Hidden beforehand so that the later checks can tell a restored state from one that was
    // simply left visible.
    kq_obj3d_hide(cape);

    Query q = cylinder({-200, -50, 0}, {200, -50, 0}, 5, KQ_BASE_COLCYLINDER);
    EXPECT_EQ(q.hit, 0);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 3);
    // The model's cylinder of radius 30 plus the query's 5 stops the path at -35; the torso's face
    // at -20 lets it come as near as -25 below.
    expectnear(q.at, {-35, -50, 0}, "pushed by the cylinder");

    q = cylinder({-200, -50, 0}, {200, -50, 0}, 5, KQ_BASE_COLSKIN);
    EXPECT_EQ(q.hit, 1);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 4);
    EXPECT_EQ(ptr_teng3dcol3dinfo->actor, 0);
    expectnear(q.at, {-25, -50, 0}, "stopped by the torso", 0.01f);
    expectnear(q.normal, {-1, 0, 0}, "the torso's face");
    EXPECT_EQ(kq_obj3d_ishided(cape), 1) << "hidden states come back";
    EXPECT_EQ(kq_obj3d_ishided(kq_scn3d_getnamedobj3d(scene, "Torso")), 0);

    // The cape is taken by mask 2 only: hidden, but tested while the mask asks for it.
    q = cylinder({-200, -50, -30}, {200, -50, -30}, 1, KQ_BASE_COLSKIN, 2);
    EXPECT_EQ(q.hit, 0) << "the actor's own mask is 1";
    level->actor[0].collisionmask = 3;
    // The actor's mask 3 now shares bit 2 with the query, so its skin is tested. The stop at z -36
    // is the cape's face at -35 less the radius of 1.
    q = cylinder({0, -50, -100}, {0, -50, 100}, 1, KQ_BASE_COLSKIN, 2);
    EXPECT_EQ(q.hit, 1);
    expectnear(q.at, {0, -50, -36}, "stopped by the cape", 0.01f);
    EXPECT_EQ(kq_obj3d_ishided(cape), 1);
}

TEST_F(KqBaseCollision, TheSphereQueryTakesSkinsWithTheCylinderFlag)
{
    placeactor("post", addcollisionmodel("post", KQ_MODEL_CYLINDEROBSTACLE, false), 0, 0, 0);
    placeactor("body", addcollisionmodel("body", KQ_MODEL_DYNAMICCOLLISION, true), 0, 0, 0);
    install();
    ready(0, {200, 0, 0});
    ready(1, {-200, 0, 0});
    // Both spheres overlap their actor, yet the skin flag alone moves neither: unlike the cylinder
    // query, this one ignores it.
    EXPECT_EQ(sphere({190, -50, 0}, 5, KQ_BASE_COLSKIN).at, (KqVec{190, -50, 0}));
    EXPECT_EQ(sphere({-178, -50, 0}, 5, KQ_BASE_COLSKIN).at, (KqVec{-178, -50, 0}));
    Query q = sphere({190, -50, 0}, 5, KQ_BASE_COLCYLINDER);
    EXPECT_EQ(q.hit, 0);
    // The centre is 10 from the axis and must be 30 + 5 away, hence 200 - 35 = 165.
    expectnear(q.at, {165, -50, 0}, "off the post's axis");
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 3);
    q = sphere({-178, -50, 0}, 5, KQ_BASE_COLCYLINDER);
    EXPECT_EQ(q.hit, 1);
    expectnear(q.at, {-175, -50, 0}, "off the body's face", 0.01f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 4);
    EXPECT_EQ(ptr_teng3dcol3dinfo->actor, 1);
}

TEST_F(KqBaseCollision, AnActorWithoutSkinSceneIsSkipped)
{
    placeactor("bare", addcollisionmodel("bare", KQ_MODEL_DYNAMICCOLLISION, false), 0, 0, 0);
    install();
    ready(0, {0, 0, 0});
    // The model asks for skin collision but its fresh skin holds no scene, so the query has to
    // pass over the actor instead of reading one.
    level->model[0].skin = kq_skin_new();
    const Query q = cylinder({-200, -50, 0}, {200, -50, 0}, 5, -1);
    EXPECT_EQ(q.hit, 0);
    EXPECT_EQ(q.at, (KqVec{200, -50, 0}));
}

// The script below calls the queries by these names, so a row and its call must agree in spelling.
const kq_tzadbinding queries[] = {
    KQ_ZAD_HANDINT("kq_base_testcol3dcylinder", kq_gbase_testcol3dcylinder),
    KQ_ZAD_HANDINT("kq_base_testcol3dsphere", kq_gbase_testcol3dsphere),
};

int installqueries(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, queries);
    return 0;
}

// The argument that carries the flags in is also an output, so a call destroys them. In both calls
// that argument is the variable a: it receives the normal's x in move and the centre's x in push.
TEST_F(KqBaseCollision, ScriptsGiveTheFlagsInTheArgumentThatReceivesTheNormalsX)
{
    placeactor("post", addcollisionmodel("post", KQ_MODEL_CYLINDEROBSTACLE, false), 0, 0, 0);
    install();
    ready(0, {0, 0, 0});
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim b,void
dim r,int
dim x,float
dim y,float
dim z,float
dim a,float
dim ny,float
dim nz,float
label move
  callcfunction kq_base_testcol3dcylinder,b,1,0.0,-300.0,0.0,10.0,x,y,z,a,ny,nz
  mov r,$d0
  ret
label push
  callcfunction kq_base_testcol3dsphere,b,1,7.0,-5.0,0.0,10.0,a,y,z,x,ny,nz
  mov r,$d0
  ret
)",
                                      installqueries);
    // The cell b is still null here. The preset 5 shows that the refused call really returns 0 and
    // does not leave the old result standing.
    cell("main::r")->value.i = 5;
    EXPECT_NE(run(gel, "move").find("Error C file:\"kq_base\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, 0);

    cell("main::b")->value.p = reinterpret_cast<kq_ptrint>(level);
    cell("main::y")->value.f = 300.0f;
    cell("main::a")->value.f = 1.0f;  // the world only: the post on the path is not met
    EXPECT_EQ(run(gel, "move"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    EXPECT_NEAR(cell("main::y")->value.f, -10.0f, 1e-3f);
    EXPECT_EQ(cell("main::x")->value.f, 0.0f);
    EXPECT_EQ(cell("main::a")->value.f, 0.0f) << "the normal's x";
    EXPECT_EQ(cell("main::ny")->value.f, -1.0f);

    // Set again because move left the normal's x, 0, in this cell, and flags of 0 would leave the
    // world untested.
    cell("main::a")->value.f = 1.0f;
    EXPECT_EQ(run(gel, "push"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    EXPECT_EQ(cell("main::a")->value.f, 7.0f) << "the centre's x";
    EXPECT_NEAR(cell("main::y")->value.f, -10.0f, 1e-3f);
}

TEST_F(KqBaseCollision, TheStartResetsTheBoxesAndEachFrameFindsTheirSectors)
{
    kq_teventbox* near = addbox({0, -50, 0}, {10, 10, 10}, 0);
    // Position, enabled state and sector are all spoiled before the start, so each check after
    // install() can pass only through the reset.
    kq_eventbox_setpos(near, 1, 2, 3);
    kq_eventbox_disable(near);
    near->currentsector = 7;
    install();
    EXPECT_EQ((KqVec{near->pos[0], near->pos[1], near->pos[2]}), (KqVec{0, -50, 0}));
    EXPECT_EQ(kq_eventbox_isenabled(near), 1);
    EXPECT_EQ(near->currentsector, -1);
    // The start leaves the sector at -1, meaning not yet found; the frame looks it up from the
    // box's position.
    frame();
    EXPECT_EQ(near->currentsector, 0) << "the room's one sector";
}

} // namespace
