// Automat records: the animation slots looked up by name with their fallbacks, the defaults, the
// family table, the weapon list and the settings that only read or set the record.
#include <gtest/gtest.h>

#include "engine/level/kq_automat.h"
#include "engine/level/kq_weapon.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

// Every slot's name and the slot it falls back to (-1: none).
const struct {
    // The position in this table is the slot number, which the automat uses as its index into
    // groupanim.
    const char* name;
    // Also a position in this table. Fallbacks can chain: 7 "walkdownleft" goes to 3, then 2, then
    // 0. They can also point forward, as 18 "jumpstart" does to 19.
    int fallback;
} slots[KQ_AUTOMAT_NBGROUPANIM] = {
    {"wait", -1}, {"waitweapon", 0}, {"walk", 0}, {"walkdown", 2}, {"walkleft", 2}, {"walkright", 2},
    {"walkupleft", 2}, {"walkdownleft", 3}, {"walkupright", 2}, {"walkdownright", 3}, {"walkweapon", 2},
    {"walkdownweapon", 10}, {"walkleftweapon", 10}, {"walkrightweapon", 10}, {"walkupleftweapon", 10},
    {"walkdownleftweapon", 11}, {"walkuprightweapon", 10}, {"walkdownrightweapon", 11}, {"jumpstart", 19},
    {"jump", 0}, {"jumpend", 19}, {"run", 2}, {"rundown", 21}, {"runleft", 21}, {"runright", 21},
    {"runupleft", 21}, {"rundownleft", 22}, {"runupright", 21}, {"rundownright", 22}, {"runweapon", 21},
    {"rundownweapon", 29}, {"runleftweapon", 29}, {"runrightweapon", 29}, {"runupleftweapon", 29},
    {"rundownleftweapon", 30}, {"runuprightweapon", 29}, {"rundownrightweapon", 30}, {"turnleft", 2},
    {"turnright", 2}, {"turnleftweapon", 10}, {"turnrightweapon", 10}, {"fight", 0}, {"protect", 0},
    {"hit", 0}, {"crawl", 0}, {"crawldown", 44}, {"crawlleft", 44}, {"crawlright", 44}, {"crawlupleft", 44},
    {"crawldownleft", 45}, {"crawlupright", 44}, {"crawldownright", 45}, {"crawlwait", 0}, {"crawlweapon", 44},
    {"crawldownweapon", 45}, {"crawlleftweapon", 46}, {"crawlrightweapon", 47}, {"crawlupleftweapon", 48},
    {"crawldownleftweapon", 49}, {"crawluprightweapon", 50}, {"crawldownrightweapon", 51},
    {"crawlwaitweapon", 52}, {"swim", 0}, {"death", 0}, {"dead", 0},
};

// Gives each test one actor on a model with a skin and a single animation, plus an automat not yet
// tied to that actor. Tests of the slots call groups() to choose the model's group names and tie
// the two together; the others work on the automat's record directly.
class KqAutomat : public KqLevelTest {
protected:
    kq_tmodel* model = nullptr;
    kq_tautomat* automat = nullptr;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        addmodels({"coach"});
        model = &level->model[0];
        kq_model_insertskin(level, model, bodyscene({{"Arm"}}));
        addanim(model->skin, "pose", 0, -1, 0, 2, 0);
        addactor("anna", 0);
        // Creation and release are registered as a pair, so a test must not free this automat
        // itself.
        use([this] { automat = kq_automat_new(); }, [this] { kq_automat_free(automat); });
    }

    // Looked up on every call instead of being kept, so it stays right even if adding an actor
    // moves the array.
    kq_tactor* actor() { return &level->actor[0]; }

    // The model's groups become those named, each holding the one animation.
    void groups(const std::vector<std::string>& names)
    {
        // The order matters: the slots are filled from the group names when the actor is set, so
        // the groups must be in place first. Setting the same actor again is enough to refill
        // them, and it also puts the automat back to sleep.
        kq_model_freegroupanim(model);
        for (const std::string& name : names) kq_model_insertgroupanim(model, name.c_str(), 0);
        kq_automat_setptractor(automat, actor());
    }

    // Answers with an index among the model's groups, which equals the slot number only when all
    // the groups were inserted in slot order.
    int group(const char* name) { return kq_model_getnamedgroupanim(model, name); }
};

TEST_F(KqAutomat, EverySlotTakesTheGroupOfItsNameElseItsFallbacksGroup)
{
    std::vector<std::string> all;
    for (const auto& slot : slots) all.emplace_back(slot.name);
    groups(all);
    // With every name present and inserted in slot order, group s belongs to slot s, so no
    // fallback may show here.
    for (int s = 0; s < KQ_AUTOMAT_NBGROUPANIM; ++s) EXPECT_EQ(automat->groupanim[s], s) << slots[s].name;
    // Starts at 1 because slot 0 has no fallback, and its -1 would index before the table.
    for (int s = 1; s < KQ_AUTOMAT_NBGROUPANIM; ++s) {
        std::vector<std::string> without = all;
        without.erase(without.begin() + s);
        groups(without);
        // Looked up by name, since removing group s moves the later ones down by one. Without
        // "jumpstart" (18), for example, "jump" is group 18 and no longer 19.
        EXPECT_EQ(automat->groupanim[s], group(slots[slots[s].fallback].name)) << slots[s].name;
    }
}

TEST_F(KqAutomat, FallbacksChainThroughEarlierSlots)
{
    const struct {
        std::vector<std::string> groups;
        int slot;
        const char* expected;  // null: -1
    } cases[] = {
        {{"run", "crawl"}, 0, nullptr},          // no "wait": slot 0 stays -1
        {{"run", "crawl"}, 2, nullptr},          // and every chain ending there
        {{"run", "crawl"}, 63, nullptr},
        {{"run", "crawl"}, 36, "run"},           // 36, 30, 29, 21
        {{"run", "crawl"}, 61, nullptr},         // 61, 52, 0
        {{"run", "crawl"}, 58, "crawl"},         // 58, 49, 45, 44
        {{"wait"}, 40, "wait"},                  // 40, 10, 2, 0
        {{"wait", "walk"}, 40, "walk"},
        {{"wait", "jump"}, 18, "jump"},          // 19 is filled before 18
        {{"wait", "jump"}, 20, "jump"},
    };
    for (const auto& c : cases) {
        // Group numbers follow the order of the case's list: in {"run", "crawl"} run is 0 and
        // crawl is 1, whatever their slots are.
        groups(c.groups);
        EXPECT_EQ(automat->groupanim[c.slot], c.expected != nullptr ? group(c.expected) : -1) << c.slot;
    }
}

TEST_F(KqAutomat, ANewAutomatSleepsDisabledWithItsDefaultsAndTakesTheActorsAngles)
{
    // A second actor, needed at the end to move the automat from one actor to another.
    addactor("ben", 0);
    EXPECT_EQ(automat->flag, 0u);
    EXPECT_EQ(automat->life, 255.0f);
    EXPECT_EQ(automat->headheight, -180.0f);
    EXPECT_EQ(automat->colposition, -80.0f);
    EXPECT_EQ(automat->distancetargetdetectmax, 2000.0f);
    EXPECT_EQ(automat->soundpitch, 256);
    EXPECT_EQ(ptr_tglobalautomat.state[KQ_AUTOMAT_WAIT], kq_automat_managewait);
    EXPECT_EQ(ptr_tglobalautomat.state[KQ_AUTOMAT_RUN], kq_automat_managerun);
    EXPECT_EQ(ptr_tglobalautomat.message[KQ_AUTOMAT_MESSAGEFIRE], kq_automat_managemessagefire);
    // Set to something other than sleep, so that the reset made by setting the actor is visible.
    automat->state = KQ_AUTOMAT_WALK;
    kq_actor_setang(actor(), 4, 5, 6);
    groups({"wait"});
    EXPECT_EQ(actor()->automat, automat);
    EXPECT_EQ(automat->actor, actor());
    EXPECT_EQ(automat->state, KQ_AUTOMAT_SLEEP);
    EXPECT_EQ(automat->nextgroupanim, group("wait"));
    EXPECT_EQ(std::vector<int>(automat->ang, automat->ang + 3), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(std::vector<int>(automat->angdest, automat->angdest + 3), (std::vector<int>{4, 5, 6}));
    // The link runs both ways, so moving the automat must also clear the old actor's pointer;
    // otherwise two actors would claim the same automat.
    kq_automat_setptractor(automat, &level->actor[1]);
    EXPECT_EQ(actor()->automat, nullptr) << "the actor left behind forgets it";
    EXPECT_EQ(level->actor[1].automat, automat);
}

TEST_F(KqAutomat, StatesOutsideTheHandlerTableAreRefused)
{
    // The handler table covers states 0 to 14. The values 14 and 15 test both sides of its end, -1
    // and 1000 lie well outside.
    for (int state : {0, 14, 15, -1, 1000}) {
        // Set again for each value, so a refused state shows up as an unchanged 3.
        automat->state = 3;
        kq_automat_setstate(automat, state);
        EXPECT_EQ(automat->state, state >= 0 && state <= 14 ? state : 3) << state;
    }
}

TEST_F(KqAutomat, SleepAndWakeNeedLife)
{
    const struct {
        float life;
        int state;
        void (*call)(kq_tautomat*);
        int after;
    } cases[] = {
        {10.0f, KQ_AUTOMAT_WALK, kq_automat_sleep, KQ_AUTOMAT_SLEEP},
        {0.0f, KQ_AUTOMAT_WALK, kq_automat_sleep, KQ_AUTOMAT_WALK},
        {10.0f, KQ_AUTOMAT_SLEEP, kq_automat_unsleep, KQ_AUTOMAT_WAIT},
        {-1.0f, KQ_AUTOMAT_SLEEP, kq_automat_unsleep, KQ_AUTOMAT_SLEEP},
        {10.0f, KQ_AUTOMAT_WALK, kq_automat_unsleep, KQ_AUTOMAT_WALK},
    };
    // Never run; only its address is used, as a target that may or may not be cleared.
    kq_tautomat other{};
    for (const auto& c : cases) {
        automat->life = c.life;
        automat->state = c.state;
        automat->target = &other;
        c.call(automat);
        EXPECT_EQ(automat->state, c.after) << c.life;
        // The target is dropped only when the automat really goes to sleep. The fourth case ends
        // in sleep too, but it was asleep before and its wake was refused, so it keeps its target.
        EXPECT_EQ(automat->target == nullptr, c.after == KQ_AUTOMAT_SLEEP && c.state != c.after) << c.life;
    }
}

TEST_F(KqAutomat, TheFamilyTableGrowsByARowAndAColumnAndAnswersZeroOutside)
{
    // The return value is the new family's index, and the table is square: one family gives one
    // word, two give four.
    EXPECT_EQ(kq_automat_insertfamily(), 0);
    EXPECT_EQ(kq_automat_getfamilyflag(0, 0), 0u);
    kq_automat_setfamilyflag(0, 0, 3);
    EXPECT_EQ(kq_automat_insertfamily(), 1);
    kq_automat_setfamilyflag(1, 0, 2);
    // Families 0 and 1 exist, so row 2 is outside; the write is ignored and the read below gives
    // 0.
    kq_automat_setfamilyflag(2, 0, 7);
    EXPECT_EQ(kq_automat_getfamilyflag(0, 0), 3u) << "kept when the table grows";
    EXPECT_EQ(kq_automat_getfamilyflag(0, 1), 0u);
    EXPECT_EQ(kq_automat_getfamilyflag(1, 0), 2u);
    EXPECT_EQ(kq_automat_getfamilyflag(2, 0), 0u);
    EXPECT_EQ(kq_automat_getfamilyflag(-1, 0), 0u);
    // The table is global and belongs to no single automat, so freeing an unrelated one clears the
    // families for all. Anyone who frees an automat midway has to insert the families again.
    kq_automat_free(kq_automat_new());
    EXPECT_EQ(ptr_tglobalautomat.nbfamily, 0) << "freeing any automat frees the table";
    EXPECT_EQ(kq_automat_getfamilyflag(0, 0), 0u);
}

TEST_F(KqAutomat, WeaponsChangeDropTheirWrappersAndKeepTheCurrentOneInRange)
{
    for (const char* name : {"Sword", "Bow", "Sling"}) kq_automat_insertweapon(automat, name);
    // The weapon was inserted as "Bow": the lookup ignores case.
    kq_tweapon* bow = kq_automat_getnamedweapon(automat, "BOW");
    ASSERT_NE(bow, nullptr);
    EXPECT_EQ(kq_automat_getweaponindex(automat, bow), 1);
    EXPECT_EQ(bow->automat, automat);
    // Gives the weapon a wrapper and the callback that releases it, so the deletion below can be
    // seen in the log.
    automat->weapon[0].parentclass = kq_wrapper("sword");
    automat->weapon[0].deleteclass = kq_logdeleter;
    // Three weapons have indices 0 to 2, so 3 is refused and the current weapon stays the first
    // one.
    kq_automat_setcurrentweapon(automat, 3);
    EXPECT_EQ(automat->currentweapon, 0) << "an index equal to the count is not kept";
    kq_automat_setcurrentweapon(automat, 2);
    // Deleting moves the later weapons down, so Bow goes from 1 to 0 and the pointer taken above
    // must not be used any more. The current index is not moved along: 2 is past the two weapons
    // left, so it becomes -1.
    kq_automat_deleteweapon(automat, 0);
    EXPECT_EQ(kq_deletedwrappers(), std::vector<std::string>{"sword"});
    EXPECT_EQ(automat->nbweapon, 2);
    EXPECT_STREQ(automat->weapon[0].name, "Bow");
    EXPECT_EQ(automat->currentweapon, -1) << "past the new count: none";
    kq_automat_deleteweapon(automat, 2);
    EXPECT_EQ(automat->nbweapon, 2) << "outside the list: nothing";
}

TEST_F(KqAutomat, AnAutomatIsArmedWhileItsCurrentWeaponHasProjectiles)
{
    groups({"wait", "waitweapon", "walk", "walkweapon", "crawlwait", "crawlwaitweapon", "crawl", "crawlweapon"});
    kq_tweapon* bow = kq_automat_insertweapon(automat, "Bow");
    // Also fills the current count, which is the one that decides whether the automat is armed.
    kq_weapon_setnbfirstproj(bow, 5);
    EXPECT_EQ(bow->nbproj, 5);
    const struct {
        int nbproj;
        bool crawl;
        int idle, walk;
    } cases[] = {{5, false, 1, 10}, {0, false, 0, 2}, {5, true, 61, 53}, {0, true, 52, 44}};
    // The results are slot numbers. Standing, an armed automat uses 1 and 10 and an unarmed one 0
    // and 2; crawling, they are 61 and 53 against 52 and 44.
    for (const auto& c : cases) {
        bow->nbproj = c.nbproj;
        automat->flag = c.crawl ? uint32_t{KQ_AUTOMAT_CRAWL} : 0u;
        EXPECT_EQ(kq_automat_idleslot(automat), c.idle) << c.nbproj << c.crawl;
        EXPECT_EQ(kq_automat_walkslot(automat), c.walk) << c.nbproj << c.crawl;
    }
    // Projectiles alone do not arm the automat: with no current weapon, the five in the bow do not
    // count.
    automat->currentweapon = -1;
    bow->nbproj = 5;
    EXPECT_FALSE(kq_automat_isarmed(automat));
}

TEST_F(KqAutomat, AnglesMoveByAStepAndArriveWithinOne)
{
    const struct {
        // A full turn is 8192 units. For 0 to 1000 by 600, the step reaches 600 and the 400 left
        // are less than another step, so the wanted angle is taken and 1 returned. By 300, 700 are
        // left, so the angle stops at 300 and 0 is returned. From 8100 to 100 the short way is 192
        // across the turn; a step of 150 leaves 42, which also arrives.
        int from, to, step, after, arrived;
    } cases[] = {
        {100, 100, 0, 100, 1},      // already there, even with no step
        {0, 1000, 300, 300, 0},
        {0, 1000, 600, 1000, 1},    // within a step after this one: takes the wanted value
        {100, 8000, 50, 50, 0},     // the short way round, below 0
        {8100, 100, 150, 100, 1},   // across the turn
        {0, -4000, 100, -100, 0},
    };
    for (const auto& c : cases) {
        automat->ang[0] = automat->ang[2] = 0;
        automat->ang[1] = c.from;
        EXPECT_EQ(kq_automat_interpolang(automat, 0, c.to, 0, c.step), c.arrived) << c.from << "->" << c.to;
        // Compared modulo one turn, because an angle that crosses 0 may be stored on either side:
        // -100 and 8092 are the same heading.
        EXPECT_EQ(automat->ang[1] & 8191, c.after & 8191) << c.from << "->" << c.to;
    }
}

TEST_F(KqAutomat, ForwardAtAHeadingIsItsSineAndMinusItsCosine)
{
    for (int heading : {0, 2048, 1000}) {
        automat->ang[1] = heading;
        // (0, 2) is two units forward. At heading 0 it becomes z = -2, at 2048, a quarter turn, x
        // = 2.
        float x = 0.0f, z = 2.0f;
        kq_automat_transformvector2d(automat, &x, &z);
        EXPECT_NEAR(x, 2.0f * kq_eng3d_getfsin(heading), 1e-5f);
        EXPECT_NEAR(z, -2.0f * kq_eng3d_getfcos(heading), 1e-5f);
        float x3 = 0.0f, y3 = 0.0f, z3 = 2.0f;
        // With the other two angles at 0 only the heading turns the vector, so both transforms
        // must give the same result.
        automat->ang[0] = automat->ang[2] = 0;
        kq_automat_transformvector3d(automat, &x3, &y3, &z3);
        EXPECT_NEAR(x3, 2.0f * kq_eng3d_getfsin(heading), 1e-5f) << "the 3D transform agrees with the 2D one";
        EXPECT_NEAR(z3, -2.0f * kq_eng3d_getfcos(heading), 1e-5f);
    }
    // Without an automat the vector is zeroed, not left as it was.
    float x = 1.0f, y = 1.0f, z = 1.0f;
    kq_automat_transformvector3d(nullptr, &x, &y, &z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>(3, 0.0f));
}

TEST_F(KqAutomat, GroupsAreSetOnlyInsideTheSlotsAndTheModelsGroups)
{
    groups({"wait", "walk"});
    const struct {
        // The model has groups 0 and 1, and -1 is accepted as no group, so 2 and -2 are the first
        // refused values on either side. Slots end at 64.
        int slot, group;
        bool kept;
    } cases[] = {{3, 1, true}, {3, -1, true}, {3, 2, false}, {3, -2, false}, {65, 0, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        // Set back to 0 each time. The cases with a slot outside the table then check that slot 3
        // was not touched instead.
        automat->groupanim[3] = 0;
        kq_automat_setgroupanim(automat, c.slot, c.group);
        EXPECT_EQ(kq_automat_getgroupanim(automat, 3), c.kept ? c.group : 0) << c.slot << " " << c.group;
    }
    // Reading outside the table answers 0, not the -1 that marks a slot without a group.
    EXPECT_EQ(kq_automat_getgroupanim(automat, 65), 0);
}

} // namespace
