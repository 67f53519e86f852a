// The level renderer: the level of detail a distance draws, where an actor's shadow falls, which
// lights reach it, what a locked display leaves out, and a sector's plane receiver taking over the
// actors' plane shadows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/kq_shadow3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/level/kq_baserun_fixture.h"

namespace {

class KqBaseRender : public KqBaseRunTest {
protected:
    // The camera a little above the floor looking along -z; the actor stands before it at height
    // 100. The world finds what the camera sees while it draws a frame, which the next frame uses.
    void place(float distance)
    {
        kq_base_setcamerapos(level, 0, -100, 0);
        kq_actor_setpos(&level->actor[0], 0, -100, -distance);
        frame();
    }

    // Marks every scene of the model's skin as not drawn; the drawn one holds a counter afterwards.
    void unmark(int model)
    {
        for (int l = 0; l < KQ_SKIN_NBLEVEL; ++l)
            if (kq_tscn3d* scene = kq_skin_getscn3d(level->model[model].skin, l)) scene->count = -7;
    }

    int drawnlevel(int model)
    {
        int drawn = -1;
        for (int l = 0; l < KQ_SKIN_NBLEVEL; ++l)
            if (kq_tscn3d* scene = kq_skin_getscn3d(level->model[model].skin, l); scene && scene->count != -7) {
                EXPECT_EQ(drawn, -1) << "one level drawn";
                drawn = l;
            }
        return drawn;
    }

    // An actor of a body with these levels of detail (1 to 3).
    void addbody(int levels)
    {
        kq_tscn3d* body = levels == 1 ? bodyscene({{"Torso"}})
                                      : (levels == 2 ? bodyscene({{"lvod0_Torso"}, {"lvod1_Torso"}})
                                                     : bodyscene({{"lvod0_Torso"}, {"lvod1_Torso"}, {"lvod2_Torso"}}));
        placeactor("anna", addmodel("coach", body), 0, 0, 0);
    }

    // Shadows on, a shadow-casting light above the actor, the actor casting; the shadow module's
    // settings cleared, so that the frame's projections show in them.
    void withshadows()
    {
        options(true);
        addlight("sun", KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_ACTOR | KQ_LIGHT_FLAG_SHADOW, 0, -1000, -600, 5000);
    }

    void shadowsettings()
    {
        kq_actor_enableshadow(&level->actor[0]);
        kq_base_setglobalshadowcolor(level, 255, 11, 12, 13);
        kq_base_setglobalshadowplanecolor(level, 255, 21, 22, 23);
        kq_base_setglobalshadowplanerender(level, 7);
        *ptr_tshadow3d = kq_tshadow3d{};
    }
};

// What the visibility walk marks on the world (its sectors, portals and objects) holds for the
// frame only: a level saved after a view is the level saved before it.
TEST_F(KqBaseRender, AViewLeavesNoTraceInTheSavedLevel)
{
    placeactor("anna", addmodel("coach", boxscene({{"Box", {220, 40, 40}, {0, -60, -300}, {60, 60, 60}}})), 0, 0,
               -300);
    const auto saved = [this] {
        kq_filememory_directcreate("l.wld");
        kq_base_save(level, "l.wld");
        std::string bytes = kq_memoryfilebytes("l.wld");
        kq_filememory_uninstall("l.wld");
        return bytes;
    };
    const std::string before = saved();
    install();
    kq_base_setcamerapos(level, 0, -100, 0);
    drawnframe();
    kq_base_uninstall(level);
    EXPECT_EQ(saved(), before);
}

TEST_F(KqBaseRender, TheDistanceChoosesTheLevelOfDetailTheSkinHas)
{
    const struct {
        int levels;
        float distance;
        int drawn;
    } cases[] = {
        {3, 1500, 1}, {2, 1500, 1}, {1, 1500, 0}, {3, 1024, 1}, {3, 1023, 0}, {3, 2048, 2}, {2, 3000, 1},
    };
    for (const auto& c : cases) {
        addbody(c.levels);
        install();
        place(c.distance);
        unmark(0);
        frame();
        EXPECT_EQ(drawnlevel(0), c.drawn) << c.levels << " levels at " << c.distance;
        EXPECT_EQ(level->actor[0].cameradistance, c.distance);
        EXPECT_NE(level->actor[0].flag & KQ_ACTOR_VISIBLE, 0u);
        kq_base_uninstall(level);
        kq_base_deletemodel(level, 0);
    }
}

TEST_F(KqBaseRender, AnActorsShadowFallsOnTheWorldNearOnAPlaneFartherAndNowhereBeyond)
{
    withshadows();
    addbody(1);
    const struct {
        float distance;
        uint32_t render;
        int red;
    } cases[] = {{300, 19, 11}, {511, 19, 11}, {512, 7, 21}, {1023, 7, 21}, {1024, 0, 0}, {1500, 0, 0}};
    install();
    for (const auto& c : cases) {
        place(c.distance);
        shadowsettings();
        frame();
        EXPECT_EQ(ptr_tshadow3d->render, c.render) << c.distance;
        EXPECT_EQ(ptr_tshadow3d->red, c.red) << c.distance;
    }
    kq_actor_disableshadow(&level->actor[0]);
    place(300);
    *ptr_tshadow3d = kq_tshadow3d{};
    frame();
    EXPECT_EQ(ptr_tshadow3d->red, 0) << "an actor that casts no shadow";
}

TEST_F(KqBaseRender, ASectorPlaneReceiverTakesOverTheActorsPlaneShadows)
{
    withshadows();
    addbody(1);
    kq_base_insertshadow(level, "sector_null", "");
    kq_base_setshadowcolor(level, 0, 210, 10, 10, 10);
    kq_base_setshadowrender(level, 0, 19);
    for (bool receiver : {true, false}) {
        if (!receiver) kq_base_deleteshadow(level, 0);
        install();
        place(700);
        shadowsettings();
        frame();
        EXPECT_EQ(ptr_tshadow3d->alpha, receiver ? 210 : 255);
        EXPECT_EQ(ptr_tshadow3d->red, receiver ? 10 : 21);
        EXPECT_EQ(ptr_tshadow3d->render, receiver ? 19u : 7u);
        kq_base_uninstall(level);
    }
}

// A plane shadow lies on one plane whatever the sectors drawn around it: with a second sector drawn
// it is cast once, as with one, not once per sector (each cast blending over the last). The camera
// stands beyond the floor's bounds, in no sector, so that the world draws every sector.
TEST_F(KqBaseRender, AnActorsPlaneShadowIsCastOnceWhateverTheSectorsDrawn)
{
    withshadows();
    placeactor("anna", addmodel("coach", boxscene({{"Box", {220, 40, 40}, {0, -60, 0}, {40, 60, 40}}})), 0, 0, 0);
    kq_profile_enable();
    const auto planeprimitives = [this](bool receiver) {
        if (receiver) kq_base_insertshadow(level, "sector_null", "");
        install();
        kq_base_setcamerapos(level, 0, -100, 1600);
        kq_actor_setpos(&level->actor[0], 0, -100, 900);
        frame();
        shadowsettings();
        kq_base_startmanage(level);
        kq_base_endmanage(level);
        const int primitives = kq_profile_getelementvalue(KQ_PROFILE_SHADOWPRIMITIVE);
        kq_base_flush(level);
        for (int s = 0; s < kq_world3d_getnbsector(level->world3d); ++s)
            EXPECT_NE(kq_world3d_issectorrendered(level->world3d, s), 0) << "sector " << s;
        kq_base_uninstall(level);
        if (receiver) kq_base_deleteshadow(level, 0);
        return primitives;
    };
    const int alone[2] = {planeprimitives(false), planeprimitives(true)};
    kq_tscn3d* far = kq_scn3d_new();
    kq_scn3d_setname(far, "sector_far");
    const int material = kq_scn3d_insertmaterial3d(far, flatpicture("Orvalis_Dalle", {90, 90, 80}), 1);
    kq_scn3d_insertobj3d(far, "floor", 0, 0, 0);
    addquad(far, 0, material, {{{3000, 0, -2000}, {5000, 0, -2000}, {5000, 0, 200}, {3000, 0, 200}}});
    kq_scn3d_check(far);
    kq_world3d_insertsector(level->world3d, far);
    for (bool receiver : {false, true}) {
        EXPECT_GT(alone[receiver], 0) << "receiver " << receiver;
        EXPECT_EQ(planeprimitives(receiver), alone[receiver]) << "receiver " << receiver;
    }
}

TEST_F(KqBaseRender, OnlyLightsWithARadiusReachingTheActorLightIt)
{
    addbody(1);
    level->model[0].dynamiclighttype = 1;
    const struct {
        uint32_t flags;
        float radius, x;
        std::array<float, 3> colour;
    } cases[] = {
        {KQ_LIGHT_FLAG_ACTOR | KQ_LIGHT_FLAG_AMBIENT, 500, 0, {200, 100, 50}},
        {KQ_LIGHT_FLAG_ACTOR | KQ_LIGHT_FLAG_AMBIENT, 0, 0, {0, 0, 0}},
        {KQ_LIGHT_FLAG_ACTOR, 0, 0, {0, 0, 0}},
        {KQ_LIGHT_FLAG_AMBIENT, 500, 0, {0, 0, 0}},                            // lights no actor
        {KQ_LIGHT_FLAG_ACTOR, 400, 200, {100, 50, 25}},                        // half way: half
        {KQ_LIGHT_FLAG_ACTOR, 400, 400.0f + 10.0f, {0, 0, 0}},                 // beyond radius and reach
    };
    for (const auto& c : cases) {
        level->model[0].cylinderheight = level->model[0].cylinderradius = 1.0f;
        addlight("lamp", c.flags, c.x, -100, -300, c.radius);
        level->light[0].colorr = 200, level->light[0].colorg = 100, level->light[0].colorb = 50;
        install();
        level->actor[0].cylinderheight = level->actor[0].cylinderradius = 0.0f;
        place(300);
        frame();
        kq_tscn3d* body = kq_skin_getscn3d(level->model[0].skin, 0);
        EXPECT_FLOAT_EQ(body->envlightr, c.colour[0]) << c.radius << " at " << c.x;
        EXPECT_FLOAT_EQ(body->envlightg, c.colour[1]) << c.radius << " at " << c.x;
        EXPECT_FLOAT_EQ(body->envlightb, c.colour[2]) << c.radius << " at " << c.x;
        kq_base_uninstall(level);
        kq_base_deletelight(level, 0);
    }
}

int framelights = -1, endhooks = 0;
int kq_beginhook(kq_tgelcontainer*, kq_tplugin*)
{
    framelights = kq_xarray_getnbcell(main_tbase->immediatelight);
    return 0;
}
int kq_endhook(kq_tgelcontainer*, kq_tplugin*)
{
    ++endhooks;
    return 0;
}

const char* const display = R"(class base
dim runs,int
label display3d
  add runs,1
  ret
)";

TEST_F(KqBaseRender, ALockedDisplayDrawsNothingOfItsOwnButRunsTheDisplayScripts)
{
    kq_zadasm_load(display);
    addbody(1);
    addlight("lamp", KQ_LIGHT_FLAG_ACTOR, 0, 0, 0);
    kq_tplugincallback* begin = kq_plugin_callbackinsert("kq_base_display3dbegincb", kq_beginhook);
    kq_tplugincallback* end = kq_plugin_callbackinsert("kq_base_display3dendcb", kq_endhook);
    install();
    place(300);
    for (bool locked : {false, true}) {
        level->flag = locked ? level->flag | KQ_BASE_LOCKDISPLAY : level->flag & ~KQ_BASE_LOCKDISPLAY;
        unmark(0);
        endhooks = 0;
        cell("base::runs")->value.i = 0;
        const KqPicture picture = drawnframe();
        EXPECT_EQ(framelights, locked ? 0 : 1) << locked;
        EXPECT_EQ(drawnlevel(0), locked ? -1 : 0) << locked;
        EXPECT_EQ(endhooks, 1) << locked;
        EXPECT_EQ(cell("base::runs")->value.i, 1) << locked;
        bool floor = false;
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x) floor = floor || picture.at(x, y)[0] > 100;
        EXPECT_EQ(floor, !locked) << "the world is drawn only when the display is not locked";
        EXPECT_EQ(kq_xarray_getnbcell(level->immediatelight), 0) << "frame lights last one frame";
    }
    kq_plugin_callbackdelete(end);
    kq_plugin_callbackdelete(begin);
}

} // namespace
