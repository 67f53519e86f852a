// Particles: the parameters, launching with the engine generator's spread, the per-frame motion,
// fades, bounces and expiry, the billboards and model particles as a recording sink sees them, and
// the pool's limits (no pool, another level's particle or model, the cap).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/level/kq_particle.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_particlerecorder.h"

namespace {

// Shared by SetUp and the spread test, which seeds again with it to replay the numbers the launch
// has drawn.
constexpr int kSeed = 1234;

// The cells are sized for kq_tparticle. Whoever hangs the pool on a level must free it with
// kq_xarray_freedebug and clear the field.
kq_txarray* newpool() { return kq_xarray_newfreelistdebug(sizeof(kq_tparticle), __FILE__, __LINE__); }

// Gives each test a level with an empty pool, the recording sink, default parameters and a seeded
// generator. The launch parameters and the forced timers are globals, so the cleanup puts them
// back for the next test.
class KqParticleTest : public KqLevelTest {
protected:
    KqParticleRecorder recorder;

    void SetUp() override
    {
        // The base fixture comes first because it makes the level on which the pool is hung.
        KqLevelTest::SetUp();
        use(
            [this] {
                level->particle = newpool();
                kq_particle_install();
            },
            [this] {
                // The cleanup undoes the setup backwards: the particle module is uninstalled while
                // the pool still exists, then the pool is freed.
                kq_particle_uninstall();
                kq_xarray_freedebug(level->particle, __FILE__, __LINE__);
                level->particle = nullptr;
                *ptr_tparticleparam = kq_tparticleparam{};
                // The forced clock is global too and would otherwise go on driving later tests
                // with the last frame's time.
                ptr_tsys->forcedtimer = 0;
                ptr_tsys->forcedftimer = 0.0f;
            });
        kq_particle_setdefaultparam();
        // Nothing draws from the generator between this and a test's first launch, so that launch
        // sees the sequence from its start.
        kq_sys_initrandom(kSeed);
    }

    // One frame of t milliseconds, with only its own drawing recorded.
    void frame(int t)
    {
        // The time is forced in both its integer and its float form, and the two must agree. A
        // call stands for t milliseconds elapsed, not for an absolute time: two calls with 1000
        // age a particle by 2000.
        ptr_tsys->forcedtimer = t;
        ptr_tsys->forcedftimer = static_cast<float>(t);
        KqParticleRecorder::calls().clear();
        kq_particle_display(level);
    }

    // Walks the live cells from the first to the last and returns pointers into the pool, so an
    // entry is stale once its particle is deleted or expires.
    std::vector<kq_tparticle*> particles() const
    {
        std::vector<kq_tparticle*> all;
        for (void* c = kq_xarray_getcellfirst(level->particle, 0); c; c = kq_xarray_getnextcell(level->particle, c))
            all.push_back(static_cast<kq_tparticle*>(c));
        return all;
    }

    // EXPECT is used because ASSERT cannot leave a function that returns a value. With an empty
    // pool the result is null, and callers check it before they go on.
    kq_tparticle* only()
    {
        const std::vector<kq_tparticle*> all = particles();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }

    // A still particle at a point, facing nowhere in particular: no spread, no motion.
    static void still(uint32_t flags, int life, float x, float y, float z)
    {
        // The vector is left alone: its default is zero, which gives no start velocity. A test
        // that wants motion sets a vector afterwards.
        kq_particle_setflag(flags, life, 1.0f);
        kq_particle_setpos(x, y, z, -1);
        kq_particle_setemitersize(0, 0, 0);
    }
};

// The colour and scale setters work out their steps per millisecond at once, from the life set
// before them. kq_particle_setflag therefore has to come first, as it does in both halves here.
TEST_F(KqParticleTest, SettersClampTheLifeNormaliseTheVectorAndStepOverTheLifeInForce)
{
    // A negative life becomes 0, and with life 0 the steps are 0 instead of a division by zero.
    kq_particle_setflag(0, -5, 1.0f);
    EXPECT_EQ(ptr_tparticleparam->life, 0);
    kq_particle_setcolor(255, 100, 100, 100, 0, 0, 0, 0);
    kq_particle_setscale(255, 0);
    EXPECT_EQ(ptr_tparticleparam->alphastep, 0.0f);
    EXPECT_EQ(ptr_tparticleparam->rstep, 0.0f);
    EXPECT_EQ(ptr_tparticleparam->scalestep, 0.0f);

    kq_particle_setflag(0, 1000, 1.0f);
    kq_particle_setcolor(200, 100, 50, 0, 100, 200, 50, 0);
    // Alpha goes from 200 to 100 in 1000 ms, so -100 / 1000 = -0.1. Red goes from 100 to 200,
    // which gives 0.1, and green stays at 50.
    EXPECT_FLOAT_EQ(ptr_tparticleparam->alphastep, -0.1f);
    EXPECT_FLOAT_EQ(ptr_tparticleparam->rstep, 0.1f);
    EXPECT_EQ(ptr_tparticleparam->gstep, 0.0f);

    // The length is 5, so the stored vector is 3/5, 0, 4/5.
    kq_particle_setvector(3, 0, 4);
    EXPECT_FLOAT_EQ(ptr_tparticleparam->vectorx, 0.6f);
    EXPECT_FLOAT_EQ(ptr_tparticleparam->vectorz, 0.8f);
    // A vector of length 0 cannot be normalised and is kept as zeros.
    kq_particle_setvector(0, 0, 0);
    EXPECT_EQ(ptr_tparticleparam->vectorx, 0.0f);
    EXPECT_EQ(ptr_tparticleparam->vectory, 0.0f);
    EXPECT_EQ(ptr_tparticleparam->vectorz, 0.0f);

    // The first time is for alpha, the second for the colour. 500 ms start at 0 and climb by 1/500
    // per millisecond, while 0 ms mean full strength from the start with no step.
    kq_particle_setstartcolor(500, 0);
    EXPECT_EQ(ptr_tparticleparam->alphafade, 0.0f);
    EXPECT_FLOAT_EQ(ptr_tparticleparam->alphafadestep, 1.0f / 500);
    EXPECT_EQ(ptr_tparticleparam->colorfade, 1.0f);
    EXPECT_EQ(ptr_tparticleparam->colorfadestep, 0.0f);
}

// Uses the parameters of kq_particle_setdefaultparam except for the position: a life of 2000 ms
// and an alpha that falls from 255 to 0.
TEST_F(KqParticleTest, ADefaultParticleStartsNearTheEmitterFadesAndExpiresAfterItsLife)
{
    kq_particle_setpos(1000, 2000, 3000, -1);
    ASSERT_EQ(kq_particle_launch(level, 1), 0);
    kq_tparticle* p = only();
    ASSERT_NE(p, nullptr);
    EXPECT_LE(std::fabs(p->posx - 1000), 50.0f);
    EXPECT_LE(std::fabs(p->posy - 2000), 50.0f);
    EXPECT_LE(std::fabs(p->posz - 3000), 50.0f);
    EXPECT_EQ(p->alpha, 255.0f);
    // -255 / 2000 = -0.1275 per millisecond, so 1000 ms take off 127.5.
    EXPECT_FLOAT_EQ(p->alphastep, -0.1275f);
    EXPECT_EQ(p->life, 2000);

    frame(1000);
    EXPECT_FLOAT_EQ(p->alpha, 127.5f);
    frame(1000);
    ASSERT_EQ(particles().size(), 1u); // age 2000 has not passed the life
    EXPECT_NEAR(p->alpha, 0.0f, 1e-3f);
    // Age 2001 is past the life of 2000, so the particle goes. It is removed before it is drawn,
    // since this frame opens no quad.
    frame(1);
    EXPECT_TRUE(particles().empty());
    EXPECT_TRUE(KqParticleRecorder::of("begin").empty());
}

// The end alpha and end scale are 0, so a step other than 0 would show after such long frames.
// Life 0 turns off both the stepping and the expiry, yet the age goes on counting: 5 x 100000 =
// 500000.
TEST_F(KqParticleTest, WithLifeZeroNothingStepsAndNothingExpires)
{
    kq_particle_setflag(0, 0, 0.01f);
    kq_particle_setcolor(255, 255, 255, 255, 0, 0, 0, 0);
    kq_particle_setscale(255, 0);
    kq_particle_launch(level, 3);
    for (int i = 0; i < 5; ++i) frame(100000);
    ASSERT_EQ(particles().size(), 3u);
    for (kq_tparticle* p : particles()) {
        EXPECT_EQ(p->alpha, 255.0f);
        EXPECT_EQ(p->scale, 255.0f);
        EXPECT_EQ(p->count, 500000);
    }
}

// The fade works on the alpha handed to the shader and leaves the vertex colour alone.
TEST_F(KqParticleTest, AStartColourFadesTheDrawnAlphaInWhileTheColourIsFullFromTheStart)
{
    still(0, 0, 0, 0, 0);
    // Start and end colours are equal, so the change seen below can come from the start fade
    // alone.
    kq_particle_setcolor(255, 200, 100, 50, 255, 200, 100, 50);
    kq_particle_setstartcolor(500, 0);
    kq_particle_launch(level, 1);
    // Each frame adds 125 / 500 = 0.25 of the fade. 255 x 0.25 = 63.75 is cut to 63, then 127.5 to
    // 127 and 191.25 to 191. The fifth frame shows that the fade stops at full strength.
    const std::vector<float> expected = {63, 127, 191, 255, 255};
    for (float alpha : expected) {
        frame(125);
        const std::vector<KqDrawCall> shader = KqParticleRecorder::of("shader");
        ASSERT_EQ(shader.size(), 1u);
        EXPECT_EQ(shader[0].values[2], alpha);
        // The first three values of a vertex are its position, the rest its colour.
        for (const KqDrawCall& corner : KqParticleRecorder::of("vertex"))
            EXPECT_EQ(std::vector<float>(corner.values.begin() + 3, corner.values.end()),
                      (std::vector<float>{200, 100, 50}));
    }
}

// Height grows downwards here: the particle falls from 0 towards a floor at 100 and must not go
// beyond it.
TEST_F(KqParticleTest, ABouncingBallisticParticleStopsOnTheFloorAndStartsAgainFromIt)
{
    still(KQ_PARTICLE_BOUNCE | KQ_PARTICLE_BALLISTIC, 0, 0, 0, 0);
    kq_particle_setvector(1, 0, 1);
    // The launch speed is 0, so gravity alone moves the particle vertically. The last argument is
    // the height of the floor.
    kq_particle_setgravity(0, 0.001f, 100);
    kq_particle_launch(level, 1);
    kq_tparticle* p = only();
    ASSERT_NE(p, nullptr);
    const float speed = p->speedx;
    // (1, 0, 1) is normalised before use, so each of the two axes gets 1 / sqrt(2), the same as
    // sqrt(0.5).
    EXPECT_FLOAT_EQ(speed, std::sqrt(0.5f));
    int frames = 0;
    // The horizontal speed changes at the bounce and not before, which makes it the sign that the
    // floor was reached. The limit of 100 frames keeps a particle that never lands from hanging
    // the test.
    while (p->speedx == speed && frames < 100) {
        EXPECT_LE(p->posy, 100.0f);
        frame(50);
        ++frames;
    }
    ASSERT_LT(frames, 100);
    // The bounce puts the particle exactly on the floor, makes that height the start of the next
    // arc and sets the arc's time back to 0. The horizontal speeds are divided by 1.2.
    EXPECT_EQ(p->posy, 100.0f);
    EXPECT_EQ(p->starty, 100.0f);
    EXPECT_EQ(p->ballistictime, 0);
    EXPECT_FLOAT_EQ(p->speedx, speed / 1.2f);
    EXPECT_FLOAT_EQ(p->speedz, speed / 1.2f);
    // The new arc's time runs again, while a launch speed of 0 lifts nothing off the floor.
    frame(50);
    EXPECT_EQ(p->posy, 100.0f);
    EXPECT_EQ(p->ballistictime, 50);
}

TEST_F(KqParticleTest, AZeroVectorGivesNoStartVelocityUnlessItIsRandom)
{
    kq_particle_setflag(0, 0, 1.0f);
    kq_particle_launch(level, 1);
    kq_tparticle* p = only();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<float>({p->speedx, p->speedy, p->speedz}), std::vector<float>(3, 0.0f));
    // Empties the pool so that the loop below sees just the 20 new particles. The zero vector
    // stays in force.
    kq_particle_deleteall(level);

    kq_particle_setflag(KQ_PARTICLE_RANDOMSPEED, 0, 1.0f);
    kq_particle_launch(level, 20);
    int moving = 0;
    for (kq_tparticle* q : particles()) {
        // The comparisons are joined before the addition, so a particle counts once however many
        // axes move.
        moving += q->speedx != 0 || q->speedy != 0 || q->speedz != 0;
        // The random part lies between -256/255 and 255/255 and is halved, so at speed 1 it
        // reaches about 0.502. The limit leaves room for rounding.
        for (float v : {q->speedx, q->speedy, q->speedz}) EXPECT_LE(std::fabs(v), 0.51f);
    }
    // A particle stands still only if all three of its draws give exactly 256, so more than 15 of
    // 20 must move.
    EXPECT_GT(moving, 15);
}

// The spread as the engine generator gives it with the seed, drawn in the launch's order.
TEST_F(KqParticleTest, TheLaunchSpreadFollowsTheGeneratorInItsOrder)
{
    const uint32_t flags = KQ_PARTICLE_RANDOMSPEED | KQ_PARTICLE_BALLISTIC | KQ_PARTICLE_RANDOMANGLE |
                           KQ_PARTICLE_RANDOMSCALE | KQ_PARTICLE_RANDOMROTATION;
    kq_particle_setflag(flags, 0, 2.0f);
    kq_particle_setpos(10, 20, 30, -1);
    kq_particle_setemitersize(40, 50, 60);
    kq_particle_setvector(1, 0, 0);
    kq_particle_setgravity(3, 0.5f, 0);
    kq_particle_launch(level, 1);
    kq_tparticle* p = only();
    ASSERT_NE(p, nullptr);

    // Starts the sequence over. From here the draws must follow the launch one for one, since a
    // missing, extra or swapped draw shifts the values after it.
    kq_sys_initrandom(kSeed);
    // 17 bits, 0 to 131071, are mapped to a range from -1 up to just below 1. A draw of 98304
    // gives 0.5, which would put x at 10 + 40 x 0.5 = 30.
    auto box = [] { return ((kq_sys_getrandom() & 131071) - 65536) / 65536.0f; };
    // Initialisers in one declaration run from left to right, so x, y and z take the draws in that
    // order.
    const float x = 10 + 40 * box(), y = 20 + 50 * box(), z = 30 + 60 * box();
    EXPECT_EQ(std::vector<float>({p->posx, p->posy, p->posz}), std::vector<float>({x, y, z}));
    // 9 bits give -256 to 255, or about -1 to 1, which is added to the axis, halved and multiplied
    // by the speed of 2. A draw of 256 on axis 1 gives (1 + 0) x 0.5 x 2 = 1.
    auto spread = [](float axis) { return (axis + ((kq_sys_getrandom() & 511) - 256) / 255.0f) * 0.5f * 2.0f; };
    const float vx = spread(1), vy = spread(0), vz = spread(0);
    EXPECT_EQ(std::vector<float>({p->speedx, p->speedy, p->speedz}), std::vector<float>({vx, 0.0f, vz}));
    (void)vy; // drawn, then the ballistic flag keeps y still
    // One draw serves both the launch speed and the gravity. With r = 0.5 the speed is 3 x 0.5 =
    // 1.5 and the gravity 0.5 x 1.5 = 0.75.
    const float r = (kq_sys_getrandom() & 65535) / 65535.0f;
    EXPECT_EQ(p->starty, y);
    EXPECT_FLOAT_EQ(p->launchspeed, 3 * r);
    EXPECT_FLOAT_EQ(p->gravity, 0.5f * (1 + r));
    // The comparison makes one draw per axis, in the order x, y, z. The mask keeps the angle
    // within a turn of 8192.
    for (float angle : {p->angx, p->angy, p->angz}) EXPECT_EQ(angle, float(kq_sys_getrandom() & 8191));
    for (float rotation : {p->rotationx, p->rotationy, p->rotationz}) {
        EXPECT_EQ(rotation, float((kq_sys_getrandom() & 7) - 4));
        EXPECT_TRUE(rotation >= -4 && rotation <= 3);
    }
    // The scale is drawn last. Its random byte takes a share between 0 and 1 of the default scale
    // of 255.
    EXPECT_FLOAT_EQ(p->scale, 255.0f * (kq_sys_getrandom() & 255) / 255.0f);
}

// Every argument has its own value where it matters, so that two swapped fields would show in the
// recorded calls.
TEST_F(KqParticleTest, ABillboardIsAQuadOfItsSizeColoursAndTextureCorners)
{
    still(0, 0, 10, 20, 30);
    kq_particle_setinstance(nullptr, 7, 12, 16, 32, 64, 100);
    kq_particle_setglobalcolor(10, 20, 30);
    kq_particle_setcolor(200, 250, 200, 100, 200, 250, 200, 100);
    // Alpha has no fade-in and is drawn at its full 200, while the colour needs 1024 ms.
    kq_particle_setstartcolor(0, 1024);
    kq_particle_setscale(127.5f, 127.5f);
    level->cameraposx = 1;
    level->cameraposy = 2;
    level->cameraposz = 3;
    kq_particle_launch(level, 1);
    frame(512);

    const std::vector<KqDrawCall>& calls = KqParticleRecorder::calls();
    // Camera, shader and begin, then a vertex and a texture corner for each of the four corners,
    // then end: 3 + 4 x 2 + 1 = 12.
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls[0].verb, "camera");
    EXPECT_EQ(calls[0].values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(calls[0].pointer, kq_world3d_getmatrix(level->world3d));
    EXPECT_EQ(calls[1].values, (std::vector<float>{0, 7, 200, 10, 20, 30, 12}));
    EXPECT_EQ(calls[2].verb, "begin");
    EXPECT_EQ(calls[2].values, std::vector<float>{1});
    // s = 100 x 127.5 / 510 = 25; the colour at half strength after 512 of its 1024 ms.
    const float corners[4][4] = {{-25, -25, 16, 32}, {25, -25, 80, 32}, {25, 25, 80, 96}, {-25, 25, 16, 96}};
    // Vertices and texture corners alternate from call 3 on: corner 2 has its vertex at call 7 and
    // its texture corner at call 8.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[3 + 2 * i].values,
                  (std::vector<float>{10 + corners[i][0], 20 + corners[i][1], 30, 125, 100, 50}));
        EXPECT_EQ(calls[4 + 2 * i].values, (std::vector<float>{corners[i][2], corners[i][3]}));
    }
    EXPECT_EQ(calls[11].verb, "end");
}

// The particle sits at the origin, so the recorded vertices are also its offsets from the centre.
TEST_F(KqParticleTest, CameraFlagsTakeTheLevelsAnglesAndOthersTurnWithinOneTurn)
{
    still(KQ_PARTICLE_CAMERAX | KQ_PARTICLE_CAMERAZ, 0, 0, 0, 0);
    kq_particle_setang(100, 8000, 300);
    kq_particle_setrotation(1, 0.5f, 1);
    level->cameraangx = 2048;
    level->cameraangy = 4096;
    level->cameraangz = 1024;
    kq_particle_launch(level, 1);
    kq_tparticle* p = only();
    ASSERT_NE(p, nullptr);
    // After 401 ms the y angle is 8000 + 0.5 x 401 = 8200.5, which comes back into the turn of
    // 8192 as the whole number 8. The x and z angles take the camera's values, and their own
    // rotation has no effect.
    frame(401);
    EXPECT_EQ(std::vector<float>({p->angx, p->angy, p->angz}), std::vector<float>({2048, 8, 1024}));
    // Turned, the first corner (-s, -s, 0) keeps its distance from the particle but not its place.
    const std::vector<KqDrawCall> corners = KqParticleRecorder::of("vertex");
    ASSERT_EQ(corners.size(), 4u);
    const std::vector<float>& c = corners[0].values;
    const float s = 100 * 255 / 510.0f;
    // A rotation keeps lengths: with s = 50 the corner stays about 70.7 away.
    EXPECT_NEAR(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), s * std::sqrt(2.0f), 0.01f);
    EXPECT_FALSE(std::fabs(c[0] + s) < 0.01f && std::fabs(c[1] + s) < 0.01f && std::fabs(c[2]) < 0.01f);
}

// Three particles are launched: a model in no particular sector, the same model in sector 3, and a
// billboard in sector 3. The sector decides for models but not for billboards.
TEST_F(KqParticleTest, AModelParticleIsDrawnThroughItsSkinOnlyWhereItsSectorIsDrawn)
{
    addmodels({"spark"});
    kq_tmodel* model = &level->model[0];
    // The particle is drawn through the model's skin, so the model needs one before the frame.
    kq_model_insertskin(level, model, bodyscene({{"Arm"}}));
    ASSERT_NE(model->skin, nullptr);
    still(0, 0, 5, 6, 7);
    kq_particle_setang(100.7f, 200, 300);
    kq_particle_setinstance(model, 0, 25, 0, 0, 255, 100);
    kq_particle_launch(level, 1);
    // A launch takes the parameters as they stand, so this change leaves the particle already
    // launched where it is.
    kq_particle_setpos(5, 6, 7, 3); // a sector the world does not draw
    kq_particle_launch(level, 1);
    kq_particle_setinstance(nullptr, 0, 25, 0, 0, 255, 100);
    kq_particle_launch(level, 1); // a billboard in the same sector
    frame(10);

    const std::vector<KqDrawCall> skins = KqParticleRecorder::of("skin");
    // One call for two model particles: the one in sector 3 is skipped.
    ASSERT_EQ(skins.size(), 1u);
    EXPECT_EQ(skins[0].pointer, model->skin);
    // Level 0 at the position, integer angles, nothing attached, counter 0, weight 0.0, drawn.
    EXPECT_EQ(skins[0].values, (std::vector<float>{0, 5, 6, 7, 100, 200, 300, 0, 0, 0, 0, 0, 0, 0.0f, KQ_SKIN_DRAW}));
    EXPECT_EQ(KqParticleRecorder::of("begin").size(), 1u);
    // The two particles in the undrawn sector age as well, so being out of sight does not prolong
    // a life.
    for (kq_tparticle* p : particles()) EXPECT_EQ(p->count, 10);
}

// Each refusal gives -1 and adds no particle. The last part uses the same kind of arguments with
// the level's own model, to show that the owner of the model made the difference.
TEST_F(KqParticleTest, NothingLaunchesWithoutAPoolForANegativeCountOrWithAnotherLevelsModel)
{
    EXPECT_EQ(kq_particle_launch(level, -1), -1);
    EXPECT_EQ(kq_particle_launch(nullptr, 1), -1);
    kq_tbase* other = kq_base_new();
    // A new level has no pool until somebody hangs one on it.
    EXPECT_EQ(kq_particle_launch(other, 5), -1);
    kq_base_insertmodel(other, "elsewhere");
    kq_particle_setinstance(&other->model[0], 0, 25, 0, 0, 255, 100);
    EXPECT_EQ(kq_particle_launch(level, 5), -1);
    EXPECT_TRUE(particles().empty());
    // The global parameters still hold the address of a model that goes with this level, so the
    // instance must be set again before the next launch.
    kq_base_free(other);

    addmodels({"here"});
    kq_particle_setinstance(&level->model[0], 0, 25, 0, 0, 255, 100);
    EXPECT_EQ(kq_particle_launch(level, 2), 0);
    EXPECT_EQ(particles().size(), 2u);
}

// Three pointers are refused: a live particle of another level, a record that is in no pool, and
// null. Both pools are counted afterwards, since the foreign particle must survive too.
TEST_F(KqParticleTest, DeleteRemovesOnlyAParticleOfThatLevel)
{
    kq_tbase* other = kq_base_new();
    // Without a pool of its own the other level would refuse the launch below.
    other->particle = newpool();
    kq_particle_launch(level, 2);
    kq_particle_launch(other, 1);
    kq_tparticle* foreign = static_cast<kq_tparticle*>(kq_xarray_getcellfirst(other->particle, 0));
    kq_tparticle stray{};

    kq_particle_delete(level, foreign);
    kq_particle_delete(level, &stray);
    kq_particle_delete(level, nullptr);
    EXPECT_EQ(particles().size(), 2u);
    EXPECT_EQ(kq_xarray_getnbcell(other->particle), 1);

    kq_tparticle* first = particles()[0];
    kq_tparticle* second = particles()[1];
    kq_particle_delete(level, first);
    // Comparing pointers shows that the right one of the two was removed and that the survivor has
    // not moved.
    EXPECT_EQ(particles(), std::vector<kq_tparticle*>{second});

    // The test hung this pool on the level, so it frees the pool itself and clears the field
    // before the level goes.
    kq_xarray_freedebug(other->particle, __FILE__, __LINE__);
    other->particle = nullptr;
    kq_base_free(other);
}

// A launch that meets the cap adds what fits and still answers 0, so the caller has to count the
// cells to learn how many were added.
TEST_F(KqParticleTest, ALevelHoldsAtMostTheCapOfLiveParticles)
{
    kq_particle_setflag(0, 0, 1.0f);
    EXPECT_EQ(kq_particle_launch(level, KQ_PARTICLE_MAXCOUNT - 3), 0);
    // Three places are left, so three of the ten are launched.
    EXPECT_EQ(kq_particle_launch(level, 10), 0);
    EXPECT_EQ(kq_xarray_getnbcell(level->particle), KQ_PARTICLE_MAXCOUNT);
    // Deleting one particle frees one place, and the next ten requests fill just that one.
    kq_particle_delete(level, particles()[5]);
    EXPECT_EQ(kq_particle_launch(level, 10), 0);
    EXPECT_EQ(kq_xarray_getnbcell(level->particle), KQ_PARTICLE_MAXCOUNT);
    kq_particle_deleteall(level);
    EXPECT_EQ(kq_xarray_getnbcell(level->particle), 0);
}

} // namespace
