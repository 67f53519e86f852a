// A level run as a mini game runs it, headless: one sector "sector_null", a skinned trainee waving
// a dumbbell linked to its right hand, three lights, the framework's shadow receiver 0 taking the
// plane shadows, light type 3 and the game's distances; 120 frames of startmanage, endmanage and
// flush, locked for a while as when paused, left with a quit request. Golden frames at three
// points, the same on a second run, and no heap block left (the fixture's check).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

constexpr int nbframe = 120, wavekeys = 20, keyspeed = 65536 / 100;
class KqBaseGolden : public KqBaseRunTest {
protected:
    static std::vector<KqBox> figure()
    {
        return {
            {"Torso", {120, 130, 140}, {0, -70, 0}, {25, 40, 12}},
            {"Head", {200, 170, 150}, {0, -128, 0}, {15, 15, 12}},
            {":RightHand", {230, 20, 20}, {36, -70, 0}, {8, 8, 8}},
            {":LeftHand", {30, 60, 220}, {-36, -70, 0}, {8, 8, 8}},
            {"Legs", {60, 60, 90}, {0, -15, 0}, {18, 15, 10}},
        };
    }

    // The wave: every object keyed where it stands, the right hand raised and lowered once.
    kq_tscn3d* wave()
    {
        kq_tscn3d* keys = boxscene(figure());
        for (int i = 0; i < keys->nbobj3d; ++i) {
            kq_tobj3d* object = &keys->obj3d[i];
            const bool hand = std::string(object->name) == ":RightHand";
            for (int k = 0; k < wavekeys; ++k) {
                const float lift = hand ? 40.0f * std::sin(float(k) * 3.14159265f / float(wavekeys - 1)) : 0.0f;
                const kq_teng3dquatern key{object->posx, object->posy - lift, object->posz, 0, 0, 0, 1};
                kq_obj3d_insertquaternanim(object, k, &key);
            }
        }
        keys->quaternspeed = keyspeed;
        kq_scn3d_updatenbmaxanim(keys);
        return keys;
    }

    void SetUp() override
    {
        KqBaseRunTest::SetUp();
        options(true);
        // The body as a scene file of the game gives it: ten keys a second.
        kq_tscn3d* body = boxscene(figure());
        body->quaternspeed = keyspeed;
        const int trainee = addmodel("trainee", body);
        kq_model_insertanim(&level->model[trainee], wave(), "wave");
        level->model[trainee].dynamiclighttype = 3;
        const int dumbbell = addmodel("dumbbell", boxscene({{"Bar", {90, 90, 90}, {0, 0, 0}, {4, 4, 14}},
                                                           {"Weight", {40, 40, 40}, {0, 0, 12}, {7, 7, 3}}}));
        level->model[dumbbell].dynamiclighttype = 3;
        placeactor("trainee", trainee, 0, 0, 0, 300);
        placeactor("dumbbell", dumbbell, 0, 0, 0);
        addlight("sun", KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_ACTOR | KQ_LIGHT_FLAG_SHADOW, -150, -400, -100);
        addlight("fill", KQ_LIGHT_FLAG_ACTOR, -200, -100, 100, 600);
        level->light[1].colorr = 255, level->light[1].colorg = 140, level->light[1].colorb = 60;
        addlight("room", KQ_LIGHT_FLAG_ACTOR | KQ_LIGHT_FLAG_AMBIENT, 0, -100, 0, 1000);
        level->light[2].colorr = level->light[2].colorg = level->light[2].colorb = 60;
        kq_base_insertshadow(level, "sector_null", "");
        kq_base_setshadowrender(level, 0, 19);
        kq_base_setshadowmaterialname(level, 0, "Orvalis_Plancher");
        kq_base_setshadowcolor(level, 0, 255, 64, 64, 64);
    }

    // What the mini game does once the level runs: its settings, the carried dumbbell, the camera.
    void prepare()
    {
        kq_base_setdistancelod1(level, 700.0f);
        kq_base_setdistancelod2(level, 65000.0f);
        kq_base_setshadowcolor(level, 0, 210, 10, 10, 10);
        kq_base_setshadowpos(level, 0, 0.0f, 2.0f, 0.0f);
        kq_base_setglobalshadowdistancelod1(level, 0.0f);
        kq_base_setglobalshadowdistancelod2(level, 65536.0f);
        kq_base_setglobalshadowplanecolor(level, 10, 60, 60, 32);
        kq_base_setglobalshadowplanerender(level, 19);
        kq_tactor* trainee = &level->actor[0];
        kq_tobj3d* hand = kq_scn3d_getnamedobj3d(kq_skin_getscn3d(trainee->model->skin, 0), ":RightHand");
        kq_actor_link(&level->actor[1], trainee, hand, hand, hand);
        kq_actor_enableshadow(trainee);
        kq_actor_enableshadow(&level->actor[1]);
        int ax = 0, ay = 0;
        kq_base_setcameratarget(level, 50, -130, 140, 0, -75, 0, &ax, &ay, 0);
    }

    // The frames the run shows at frames 2, 60 (locked since 50) and 120, and the quit code.
    std::vector<KqPicture> run(int* code, int* frames)
    {
        install();
        prepare();
        std::vector<KqPicture> shown;
        for (*frames = 1;; ++*frames) {
            const int f = *frames;
            if (f == 50) kq_base_lock(level);
            if (f == 61) kq_base_unlock(level);
            if (f == nbframe) kq_base_setflagquit(level, 3);
            kq_base_startmanage(level);
            kq_base_endmanage(level);
            if (f == 2 || f == 60 || f == nbframe) shown.push_back(window());
            *code = kq_base_flush(level);
            if (*code != -1 || f > nbframe) break;
        }
        kq_base_uninstall(level);
        return shown;
    }
};

TEST_F(KqBaseGolden, AMiniGameLevelRuns120FramesTheSameEachTime)
{
    int code = 0, frames = 0;
    const std::vector<KqPicture> first = run(&code, &frames);
    EXPECT_EQ(frames, nbframe);
    EXPECT_EQ(code, 3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(kq_matchesgolden(first[0], "level/run_frame2"));
    EXPECT_TRUE(kq_matchesgolden(first[1], "level/run_frame60"));
    EXPECT_TRUE(kq_matchesgolden(first[2], "level/run_frame120"));

    const std::vector<KqPicture> second = run(&code, &frames);
    ASSERT_EQ(second.size(), 3u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].rgb, first[i].rgb) << "frame " << i;
}

} // namespace
