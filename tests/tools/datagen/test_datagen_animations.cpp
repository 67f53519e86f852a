// The animations: the keys the solver writes turn points as the engine turns them; every staged
// file of both sets loads and goes onto its skin; the cycles loop, last the breathing tables'
// lengths, stay above the floor, keep the feet planted in standing strength work and the limbs
// out of the trunk and of each other; a RIGHT file is the mirror of its LEFT twin; the validator
// refuses a misspelt object and a single frame; three strips played on the coach match goldens.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/body/datagen_animations.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/body/datagen_bodysheet.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

using tkeys = std::vector<std::vector<kq_teng3dquatern>>;  // by segment, by frame

// Turns a local point the way the engine does: the key's quaternion becomes a matrix, the matrix
// turns the point, and the key's position is added last. The pose test compares this with the
// solver's own rotation, and the floor test uses it to place mesh points.
datagen_tvec3 enginepoint(const kq_teng3dquatern& key, datagen_tvec3 local)
{
    // The engine's function takes a non-const pointer, so it works on a copy and the caller's key
    // stays const.
    kq_teng3dquatern q = key;
    kq_teng3dmatrix m;
    kq_eng3d_quaterntomatrix(&q, &m);
    datagen_tvec3 out;
    kq_eng3d_transform3d(&m, local.x, local.y, local.z, &out.x, &out.y, &out.z);
    return out + datagen_tvec3{key.px, key.py, key.pz};
}

// Plain Euclidean distance, in the same units as the rig's pivots.
float distance(datagen_tvec3 a, datagen_tvec3 b) { return std::sqrt(datagen_dot(a - b, a - b)); }

// The closest distance between segments p0-p1 and q0-q1.
float segmentdistance(datagen_tvec3 p0, datagen_tvec3 p1, datagen_tvec3 q0, datagen_tvec3 q1)
{
    // The squared distance between p0 + s * d1 and q0 + t * d2 is minimised over s and t. Both
    // segments need a length above zero, because a and e are divisors below.
    const datagen_tvec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = datagen_dot(d1, d1), e = datagen_dot(d2, d2), f = datagen_dot(d2, r), c = datagen_dot(d1, r), b = datagen_dot(d1, d2);
    // Zero when the segments are parallel. Then s has no single best value, so it starts at 0 and
    // t is worked out from there.
    const float denom = a * e - b * b;
    float s = denom > 1e-6f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    float t = (b * s + f) / e;
    // When t falls off the second segment it is pinned to that end and s is worked out again for
    // it. For p from (0,0,0) to (10,0,0) and q from (5,3,0) to (5,8,0), s is 0.5 and t is -0.6, so
    // t becomes 0, s stays 0.5 and the distance is 3.
    if (t < 0) t = 0, s = std::clamp(-c / a, 0.0f, 1.0f);
    else if (t > 1) t = 1, s = std::clamp((b - c) / a, 0.0f, 1.0f);
    return distance(p0 + d1 * s, q0 + d2 * t);
}

// The keys the solver gives turn a point as our own rotation does, and the rest pose is the rig.
TEST(DatagenPose, TheEngineTurnsPointsAsTheSolverDoes)
{
    const datagen_trig rig = datagen_rig_make(DATAGEN_FEMALE);
    // A pose left at its defaults must reproduce the rig's own pivots, otherwise the angles set
    // below would start from a wrong base.
    const datagen_tframe rest = datagen_pose_solve(rig, datagen_tpose{});
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) EXPECT_LT(distance(rest.position[s], rig.pivot[s]), 1e-4f) << DATAGEN_SEGMENTNAMES[s];
    datagen_tpose pose{};
    pose.angle[DATAGEN_HIPS] = {-30, 50, 10};
    pose.angle[DATAGEN_CHEST] = {20, -15, 35};
    // Side 1 is the left arm here, as the left forearm checked below shows; side -1 is the right.
    datagen_pose_arm(pose, 1, 60, 30, 20, 45, 10);
    const datagen_tframe frame = datagen_pose_solve(rig, pose);
    // The hips and chest carry angles of their own, and the forearm adds the arm's, so the loop
    // covers a single turn as well as turns passed down a chain.
    for (int s : {DATAGEN_HIPS, DATAGEN_CHEST, DATAGEN_LEFTFOREARM}) {
        float v[7];
        datagen_animations_key(frame, s, v);
        // The seven floats fill the struct in member order, so datagen_animations_key has to write
        // them in that same order.
        const kq_teng3dquatern key{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
        for (datagen_tvec3 local : {datagen_tvec3{10, 0, 0}, datagen_tvec3{0, -7, 3}}) {
            // The same local point goes through the solver's quaternion and through the engine's
            // matrix. A difference in handedness or component order between the two would show
            // here.
            const datagen_tvec3 ours = frame.position[s] + datagen_quat_rotate(frame.rotation[s], local), engine = enginepoint(key, local);
            EXPECT_LT(distance(ours, engine), 1e-3f) << DATAGEN_SEGMENTNAMES[s];
        }
    }
    // Body terms: a raised forearm lies above the shoulder, a knee lifted forward lies in front.
    datagen_tpose press{};
    datagen_pose_arm(press, 1, 90, 0, 0, 0, 90);
    // y grows downwards, so a hand more than 20 units above the shoulder has a smaller y than the
    // upper arm's pivot.
    EXPECT_LT(datagen_pose_solve(rig, press).position[DATAGEN_LEFTHAND].y, rig.pivot[DATAGEN_LEFTUPPERARM].y - 20);
    datagen_tpose knee{};
    datagen_pose_leg(knee, -1, 80, 0, 90);
    // Forward is negative z, so the right knee has to come out more than 25 units in front of the
    // origin.
    EXPECT_LT(datagen_pose_solve(rig, knee).position[DATAGEN_RIGHTSHIN].z, -25.0f);
}

// A planted leg's ankle reaches its target wherever the hips go, and a pose and its mirror solve
// to mirror frames.
TEST(DatagenPose, PlantedAnklesHoldAndMirrorsSolveToMirrors)
{
    const datagen_trig rig = datagen_rig_make(DATAGEN_MALE);
    datagen_tpose pose{};
    // The feet are staggered: the left target is at x 12, z -10 and the right one at x -12, z 10.
    // A solver that mixed up the sides or the direction of z would miss them.
    for (float side : {1.0f, -1.0f}) datagen_pose_plant(pose, rig, side, {side * 12, 0, side * -10});
    // The hips move and turn after the ankles were planted, so the solver has to bend the legs to
    // keep the feet where they are.
    pose.hips = {3, 30, 8};
    pose.angle[DATAGEN_HIPS] = {25, 10, 0};
    datagen_pose_arm(pose, 1, 120, 10, 30, 60);
    const datagen_tframe frame = datagen_pose_solve(rig, pose);
    // ankle[0] belongs to the left foot and ankle[1] to the right. The solved feet are compared
    // with the targets stored in the pose, not with the numbers passed to datagen_pose_plant.
    EXPECT_LT(distance(frame.position[DATAGEN_LEFTFOOT], pose.ankle[0]), 1e-3f);
    EXPECT_LT(distance(frame.position[DATAGEN_RIGHTFOOT], pose.ankle[1]), 1e-3f);
    EXPECT_LT(frame.position[DATAGEN_LEFTSHIN].z, frame.position[DATAGEN_LEFTTHIGH].z) << "the knee bends forward";
    // Mirroring before solving and mirroring after solving must agree. This pose leans, turns and
    // raises one arm, so a side or sign that is not swapped gives a visible difference.
    const datagen_tframe mirror = datagen_pose_solve(rig, datagen_pose_mirror(pose)), expected = datagen_frame_mirror(frame);
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
        EXPECT_LT(distance(mirror.position[s], expected.position[s]), 1e-3f) << DATAGEN_SEGMENTNAMES[s];
        const datagen_tquat a = mirror.rotation[s], b = expected.rotation[s];
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product. The bound of 1 - 1e-5 allows an angle of about half a degree between the two.
        EXPECT_GT(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z), 1 - 1e-5f) << DATAGEN_SEGMENTNAMES[s];
    }
}

// Every recipe of the table reads; a word no part knows is refused.
TEST(DatagenRecipe, EveryRecipeReadsAndUnknownWordsAreRefused)
{
    datagen_ttables tables;
    std::string error;
    ASSERT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
    std::vector<datagen_tclip> clips;
    EXPECT_TRUE(datagen_recipe_clips(tables.exercises, DATAGEN_FEMALE, clips, error)) << error;
    datagen_tmove move;
    const struct {
        std::vector<std::string> words;
        std::string error;
    } bad[] = {
        {{"stand", "ELE", "LAT", "Wobble"}, "unknown recipe word Wobble after LAT"},
        {{"float", "ELE"}, "the recipe starts with no known posture"},
        {{"hold", "stand", "LEFT"}, "a held recipe names no stretch"},
    };
    // The error string is carried from case to case, so the exact comparison also shows that a
    // refusal replaces the message of the one before.
    for (const auto& b : bad) {
        EXPECT_FALSE(datagen_recipe_move(b.words, move, error)) << b.error;
        EXPECT_EQ(error, b.error);
    }
}

// The staged files as the game reads them.
class DatagenAnimationsTest : public DatagenTest {
protected:
    // Filled while the fixture is constructed, which googletest does before SetUp, so reading the
    // tables cannot depend on anything SetUp installs.
    datagen_ttables tables = realtables();

    // Registers the staged file's bytes as a memory file under its pack name, so the engine's
    // loader finds it as it would in the game. Gives nullptr when the host file cannot be read;
    // otherwise the caller frees the scene with kq_scn3d_free.
    static kq_tscn3d* loadstaged(const std::string& member)
    {
        std::string bytes;
        if (!kq_hostfile_read(KQ_DATA_OUT "/stage/" + member, bytes)) return nullptr;
        kq_filememory_directinstall(member.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        kq_tscn3d* scene = kq_scn3d_load(member.c_str());
        // The bytes live in a local string, so the memory file has to be taken out before the
        // function returns.
        kq_filememory_uninstall(member.c_str());
        return scene;
    }

    // Collects the keys by looking objects up by name, so their order in the file does not matter.
    // A segment whose object is missing keeps an empty list.
    static tkeys keysof(kq_tscn3d* scene)
    {
        tkeys keys(DATAGEN_NBSEGMENT);
        for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
            kq_tobj3d* o = kq_scn3d_getnamedobj3d(scene, DATAGEN_SEGMENTNAMES[s]);
            for (int k = 0; o != nullptr && k < o->nbquatern; ++k) {
                kq_teng3dquatern key{};
                kq_obj3d_getindexedquaternanim(o, k, &key);
                keys[s].push_back(key);
            }
        }
        return keys;
    }

    // Finds the exercise whose file name is the given name, with or without _CYCLE. Other names,
    // such as those with a side in them, may match nothing and give nullptr, so the caller checks
    // before using the result.
    const datagen_texercise* exercise(const std::string& name) const
    {
        for (const datagen_texercise& e : tables.exercises)
            if (name == e.filename + "_CYCLE" || name == e.filename) return &e;
        return nullptr;
    }
};

// The body's level-0 points by segment, relative to its pivot.
std::vector<std::vector<datagen_tvec3>> bodypoints(datagen_tsex sex)
{
    // The female animations are checked on the coach and the male ones on TraineeEuropeanMan, so
    // the floor check uses real body meshes and not the bare rig.
    std::string bytes;
    const std::string member = datagen_bodies_modelmember(sex == DATAGEN_FEMALE ? "Coach" : "TraineeEuropeanMan");
    EXPECT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + member, bytes));
    kq_filememory_directinstall(member.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    kq_tbase* level = kq_base_new();
    kq_tmodel* model = kq_model_load(level, member.c_str());
    kq_filememory_uninstall(member.c_str());
    std::vector<std::vector<datagen_tvec3>> points(DATAGEN_NBSEGMENT);
    // A model that does not load gives no scene, and the segments then keep empty point lists.
    kq_tscn3d* scene = model != nullptr ? kq_skin_getscn3d(kq_model_getskin(model), 0) : nullptr;
    for (int s = 0; scene != nullptr && s < DATAGEN_NBSEGMENT; ++s) {
        kq_tobj3d* o = kq_scn3d_getnamedobj3d(scene, DATAGEN_SEGMENTNAMES[s]);
        for (int p = 0; o != nullptr && p < o->nbpoint; ++p) points[s].push_back({o->pointsrc[p].x, o->pointsrc[p].y, o->pointsrc[p].z});
    }
    // The points have been copied out by now, because the model was loaded into this level and its
    // scene must not be read after the level is freed.
    kq_base_free(level);
    return points;
}

// Capsules of the limbs and the trunk: a segment from its pivot to its child's, its girth.
struct tcapsule {
    // Both are segment indices: the capsule's axis runs from the pivot of `segment` to the pivot
    // of `end`, so it follows the keys of two segments.
    int segment, end;
    float radius;  // a fraction of the height
};
// The order is part of the contract: upper arm, forearm, thigh, shin. The cycle test takes entries
// 0 and 1 as the arm and 2 and 3 as the leg, so a new capsule must not shift them.
std::vector<tcapsule> capsules(const datagen_tproportions& p, const datagen_tlimbside& s)
{
    return {{s.upperarm, s.forearm, p.upperarmradius}, {s.forearm, s.hand, p.forearmradius},
            {s.thigh, s.shin, (p.thighradius + p.kneeradius) / 2}, {s.shin, s.foot, (p.kneeradius + p.ankleradius) / 2}};
}

// What each file holds, checked key by key on the body it plays on.
TEST_F(DatagenAnimationsTest, EveryFileLoadsAndEveryCycleLoopsOnTheFloorWithLimbsApart)
{
    // Faults are gathered as text and compared with an empty list at the end, so one run reports
    // the problems of many files and does not stop at the first.
    std::vector<std::string> faults;
    int files = 0, cycles = 0;
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE}) {
        const datagen_trig rig = datagen_rig_make(sex);
        const datagen_tproportions& p = *rig.p;
        const float h = p.height;
        const auto points = bodypoints(sex);
        // The trunk is two capsules, spine to chest and chest to neck, with the body's depth as
        // girth. Depth is used rather than width, so an arm hanging at the side is measured
        // against the slimmer figure.
        const std::vector<tcapsule> trunk = {{DATAGEN_SPINE, DATAGEN_CHEST, p.waistdepth}, {DATAGEN_CHEST, DATAGEN_NECK, p.chestdepth}};
        for (const std::string& name : datagen_recipe_names(tables.exercises, sex)) {
            const std::string member = datagen_animations_member(sex, name);
            kq_tscn3d* scene = loadstaged(member);
            if (scene == nullptr) {
                faults.push_back(member + " is missing");
                continue;
            }
            ++files;
            const tkeys keys = keysof(scene);
            kq_scn3d_free(scene);
            // The first segment's key count stands for the whole file, and the loops over `frames`
            // below index the other segments by it.
            const size_t frames = keys[0].size();
            if (frames < 2) faults.push_back(member + " has fewer than 2 frames");
            // No mesh point below the floor (y grows downwards) by more than half a unit.
            for (int s = 0; s < DATAGEN_NBSEGMENT; ++s)
                for (size_t k = 0; k < keys[s].size(); ++k)
                    for (datagen_tvec3 local : points[s])
                        if (enginepoint(keys[s][k], local).y > 0.5f) {
                            faults.push_back(member + " key " + std::to_string(k) + ": " + DATAGEN_SEGMENTNAMES[s] + " below the floor " + std::to_string(enginepoint(keys[s][k], local).y));
                            // Ends all three loops after one fault, so a file sunk into the floor
                            // is reported once. s is set first because k must pass the key count
                            // of the segment that the middle loop's condition will then read.
                            s = DATAGEN_NBSEGMENT - 1, k = keys[s].size();
                            break;
                        }
            // Transitions and other files that do not end in _CYCLE stop here. The length is
            // tested first, since size() - 6 would wrap round on a shorter name.
            if (name.size() < 6 || name.compare(name.size() - 6, 6, "_CYCLE") != 0) continue;
            ++cycles;
            const datagen_texercise* e = exercise(name);
            // The last key repeats the first, so the length is the number of gaps, frames - 1.
            // With a step of 4, 31 keys make 120 authoring frames, and a cycle of 118 to 122
            // passes.
            if (e != nullptr && std::abs(static_cast<int>(frames - 1) * DATAGEN_FRAMESTEP - e->cycle) > DATAGEN_FRAMESTEP / 2)
                faults.push_back(member + ": " + std::to_string(frames - 1) + " file frames for " + std::to_string(e->cycle) + " authoring frames");
            for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
                const kq_teng3dquatern &a = keys[s].front(), &b = keys[s].back();
                // The comparison is exact: a last key that is merely close, or that holds the
                // negated quaternion, counts as a fault.
                if (std::vector<float>{a.px, a.py, a.pz, a.qx, a.qy, a.qz, a.qw} != std::vector<float>{b.px, b.py, b.pz, b.qx, b.qy, b.qz, b.qw})
                    faults.push_back(member + ": " + DATAGEN_SEGMENTNAMES[s] + "'s last key is not its first");
            }
            // Feet are held to their place only in strength exercises that end in "Stand", and
            // names containing FENTE or GEN are left out. Elsewhere a foot may move freely.
            const bool planted = e != nullptr && e->type == DATAGEN_TYPE_STRENGTH && e->to == "Stand" && name.find("FENTE") == std::string::npos &&
                                 name.find("GEN") == std::string::npos;
            for (size_t k = 0; k < frames; ++k) {
                // The pivot of a segment at key k, straight from the key's position. Feet and
                // capsules are measured between pivots, so no rotation is needed.
                auto at = [&](int s) { return datagen_tvec3{keys[s][k].px, keys[s][k].py, keys[s][k].pz}; };
                // Each key is compared with the first one and not with the key before, so a slow
                // drift is caught once it adds up to one unit.
                for (int foot : {DATAGEN_LEFTFOOT, DATAGEN_RIGHTFOOT})
                    if (planted && distance(at(foot), {keys[foot][0].px, keys[foot][0].py, keys[foot][0].pz}) >= 1.0f)
                        faults.push_back(member + " key " + std::to_string(k) + ": " + DATAGEN_SEGMENTNAMES[foot] + " slides");
                // How deep two capsules run into each other, in body units; negative when they are
                // apart. With girths 0.05 and 0.07 on a body 170 high they touch at 20.4, so axes
                // 19 apart overlap by 1.4 and exceed the tolerance of 1.
                auto overlap = [&](const tcapsule& a, const tcapsule& b) {
                    return (a.radius + b.radius) * h - segmentdistance(at(a.segment), at(a.end), at(b.segment), at(b.end));
                };
                const auto left = capsules(p, DATAGEN_LIMBSIDES[0]), right = capsules(p, DATAGEN_LIMBSIDES[1]);
                for (const auto* side : {&left, &right})
                    for (int arm = 0; arm < 2; ++arm)
                        for (const tcapsule& t : trunk)
                            if (overlap((*side)[arm], t) > 1.0f)
                                faults.push_back(member + " key " + std::to_string(k) + ": " + DATAGEN_SEGMENTNAMES[(*side)[arm].segment] + " in the trunk");
                // Thighs and shins are tested against those of the other side only. On the same
                // side they share the knee and would overlap in any pose.
                for (int a = 2; a < 4; ++a)
                    for (int b = 2; b < 4; ++b)
                        if (overlap(left[a], right[b]) > 1.0f)
                            faults.push_back(member + " key " + std::to_string(k) + ": the legs cross");
            }
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_GT(files, 600);
    // An exact count, 80 cycles for each sex, so a cycle added to or dropped from the exercise
    // table needs a change here.
    EXPECT_EQ(cycles, 2 * 80);
}

// A RIGHT file is its LEFT twin seen in a mirror at x = 0: x negated, sides swapped.
TEST_F(DatagenAnimationsTest, RightFilesMirrorTheirLeftTwins)
{
    // Swaps the side at the start of a segment name: ":LeftHand" gives ":RightHand", and ":Head"
    // comes back unchanged. It returns at the first match, otherwise the second pair would swap
    // the name back.
    auto swapped = [](std::string name) {
        for (auto [from, to] : {std::pair<std::string, std::string>{":Left", ":Right"}, {":Right", ":Left"}})
            if (name.rfind(from, 0) == 0) return to + name.substr(from.size());
        return name;
    };
    int twins = 0;
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE})
        for (const std::string& name : datagen_recipe_names(tables.exercises, sex)) {
            const size_t at = name.find("_RIGHT");
            // Names with _IN or _OUT are passed over, so the comparison covers the held or looped
            // files and not the ways into and out of them.
            if (at == std::string::npos || name.find("_IN") != std::string::npos || name.find("_OUT") != std::string::npos) continue;
            kq_tscn3d* right = loadstaged(datagen_animations_member(sex, name));
            // "_RIGHT" is 6 characters long, and whatever follows it is kept:
            // STRETCH_Triceps_RIGHT is paired with STRETCH_Triceps_LEFT.
            kq_tscn3d* left = loadstaged(datagen_animations_member(sex, name.substr(0, at) + "_LEFT" + name.substr(at + 6)));
            ASSERT_NE(right, nullptr) << name;
            ASSERT_NE(left, nullptr) << name;
            // Twins whose breathing tables differ in length agree at the loop's start only.
            const bool same = kq_scn3d_getnbmaxanim(right) == kq_scn3d_getnbmaxanim(left);
            // Counts the pairs compared over their full length. The minimum at the end keeps the
            // test from passing on first keys alone.
            twins += same;
            for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
                kq_tobj3d* r = kq_scn3d_getnamedobj3d(right, DATAGEN_SEGMENTNAMES[s]);
                kq_tobj3d* l = kq_scn3d_getnamedobj3d(left, swapped(DATAGEN_SEGMENTNAMES[s]).c_str());
                for (int k = 0; k < (same ? r->nbquatern : 1); ++k) {
                    kq_teng3dquatern a{}, b{};
                    kq_obj3d_getindexedquaternanim(r, k, &a);
                    kq_obj3d_getindexedquaternanim(l, k, &b);
                    // A quaternion and its negative mean the same rotation, so the left key is
                    // flipped when its w has the other sign; without this, equal rotations could
                    // differ in all four components.
                    const float sign = a.qw * b.qw < 0 ? -1.0f : 1.0f;
                    // A mirror at x = 0 negates the position's x and the y and z of the
                    // quaternion. A turn about the x axis is kept, while a turn of 90 degrees
                    // about y becomes one of -90.
                    const float mirrored[7] = {-b.px, b.py, b.pz, sign * b.qx, -sign * b.qy, -sign * b.qz, sign * b.qw};
                    const float own[7] = {a.px, a.py, a.pz, a.qx, a.qy, a.qz, a.qw};
                    for (int v = 0; v < 7; ++v) EXPECT_NEAR(own[v], mirrored[v], 1e-4f) << name << " " << r->name << " key " << k;
                }
            }
            kq_scn3d_free(right);
            kq_scn3d_free(left);
        }
    EXPECT_GT(twins, 15);
}

// The validator on the real pack, then on a file whose object is misspelt and on a one-frame file.
TEST_F(DatagenAnimationsTest, TheValidatorFindsEveryFileAndRefusesBrokenOnes)
{
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    std::vector<std::string> errors;
    datagen_animations_validate(datagen_tvalidation{}, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    kq_tbase* level = kq_base_new();
    kq_tmodel* coach = kq_model_load(level, datagen_bodies_modelmember("Coach").c_str());
    ASSERT_NE(coach, nullptr);
    const datagen_trig rig = datagen_rig_make(DATAGEN_FEMALE);
    const datagen_tframe rest = datagen_pose_solve(rig, datagen_tpose{});
    // Two equal rest frames are the smallest animation the validator accepts. Showing first that
    // this one passes means the errors below come from the deliberate damage.
    kq_tscn3d* good = datagen_animations_scene({rest, rest}, rig);
    datagen_animations_checkfile(good, kq_model_getskin(coach), "good", errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    kq_tscn3d* misspelt = datagen_animations_scene({rest, rest}, rig);
    kq_obj3d_setname(&misspelt->obj3d[DATAGEN_HEAD], ":Haed");
    kq_tscn3d* single = datagen_animations_scene({rest}, rig);
    datagen_animations_checkfile(misspelt, kq_model_getskin(coach), "misspelt", errors);
    datagen_animations_checkfile(single, kq_model_getskin(coach), "single", errors);
    // The order follows the calls, because the validator appends to the list. One wrong name gives
    // three messages: the unknown object, the count one short of 17, and the skin's head left
    // without keys.
    EXPECT_EQ(errors, (std::vector<std::string>{"misspelt: object :Haed is no segment of the body", "misspelt: 16 of the 17 segments",
                                                "misspelt: the skin's :Head took no keys", "single: 1 frame(s), an animation needs 2"}));
    for (kq_tscn3d* s : {good, misspelt, single}) kq_scn3d_free(s);
    kq_base_free(level);
    // The mount is deleted while the memory file with the pack's name is still installed; the
    // audio fixture takes them down in the same order.
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
}

// Strips: 8 poses over an animation played on the coach at factor 1, from the front, in two rows
// of four (the frame buffer is 640 pixels wide).
class DatagenStripTest : public KqEng3dGoldenTest {
protected:
    // Four cells of 128 pixels make a picture 512 wide, within the 640 of the frame buffer, and
    // two rows of 144 make it 288 high. Changing these numbers changes the size of the goldens.
    static constexpr int CELLX = 128, CELLY = 144, POSES = 8, ROW = 4;
    kq_tbase* level = nullptr;

    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        usetexturelimit();
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use([this] { level = kq_base_new(); }, [this] { kq_base_free(level); });
    }

    // Uses EXPECT because googletest's ASSERT macros need a function that returns void. A file
    // that cannot be read fails the test and gives an empty string.
    static std::string staged(const std::string& member)
    {
        std::string bytes;
        EXPECT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + member, bytes)) << member;
        return bytes;
    }

    // Loads the coach and one animation, draws the poses into cells of a single frame and reads
    // them back as one picture. The model is deleted again at the end, so a test can call this
    // many times on the same level.
    KqPicture strip(const std::string& name)
    {
        const std::string body = staged(datagen_bodies_modelmember("Coach")), member = datagen_animations_member(DATAGEN_FEMALE, name), keys = staged(member);
        const std::string bodymember = datagen_bodies_modelmember("Coach");
        kq_filememory_directinstall(bodymember.c_str(), body.data(), static_cast<int>(body.size()));
        kq_filememory_directinstall(member.c_str(), keys.data(), static_cast<int>(keys.size()));
        kq_tmodel* coach = kq_model_load(level, bodymember.c_str());
        kq_model_insertanim(coach, kq_scn3d_load(member.c_str()), name.c_str());
        kq_filememory_uninstall(bodymember.c_str());
        kq_filememory_uninstall(member.c_str());
        kq_tskin* skin = kq_model_getskin(coach);
        kq_tscn3d* scene = kq_skin_getscn3d(skin, 0);
        datagen_bodysheet_light(scene);
        kq_scn3d_install(scene);
        // Factor 1: the game's speed of 1638 / 4 units; the counter of each pose's frame.
        scene->quaternspeed = 1638 / DATAGEN_FRAMESTEP;
        const int last = kq_skin_getanimsize(skin, 0) - 1;
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        // The divisor is POSES and not POSES - 1, so the last frame is not drawn: in a cycle it
        // repeats the first. With last = 30 the poses fall on frames 0, 3.75, 7.5 and so on up to
        // 26.25.
        for (int i = 0; i < POSES; ++i) {
            const double frame = static_cast<double>(last) * i / POSES;
            // Works back from a frame to the counter, which advances the animation by quaternspeed
            // / 65536 frames a tick. With a speed of 409, frame 3.75 is 245760 / 409, which rounds
            // to 601.
            scene->count = static_cast<int32_t>(std::lround(frame * 65536.0 / scene->quaternspeed));
            // Cells fill row by row: pose 5 goes to column 1 of row 1, at x 128 and y 144.
            datagen_bodysheet_draw(scene, 180, DATAGEN_FRONT, {CELLX * (i % ROW), CELLY * (i / ROW), CELLX, CELLY});
        }
        // The picture is read before the scene is uninstalled and the model deleted, while the
        // drawn frame is still current.
        const KqPicture picture = kq_efbpicture(0, 0, ROW * CELLX, POSES / ROW * CELLY);
        kq_scn3d_uninstall(scene);
        kq_base_deletemodel(level, kq_base_getmodelindex(level, coach));
        return picture;
    }
};

TEST_F(DatagenStripTest, TheStripsMatchTheirGoldens)
{
    std::filesystem::create_directories(KQ_DATA_OUT "/contact");
    for (const char* name : {"RENFO_DEV_Epaule_CYCLE", "CARDIO_STEP_CYCLE", "STRETCH_Triceps_LEFT"}) {
        const KqPicture picture = strip(name);
        // The picture is written before it is compared, so a strip that misses its golden can be
        // looked at in the contact folder.
        EXPECT_TRUE(kq_writepng(std::string(KQ_DATA_OUT "/contact/anim_") + name + ".png", picture));
        EXPECT_TRUE(kq_matchesgolden(picture, std::string("datagen/anim_") + name)) << name;
    }
}

// Every female strip, for a reviewer's look (KQ_DATAGEN_STRIPS=1); skipped otherwise.
TEST_F(DatagenStripTest, EveryStripForTheReviewer)
{
    // Setting the variable to any value is enough, since only its presence is tested.
    if (std::getenv("KQ_DATAGEN_STRIPS") == nullptr) GTEST_SKIP() << "set KQ_DATAGEN_STRIPS to write every strip";
    // This fixture comes from the 3D golden tests and not from DatagenTest, so it reads the
    // content tables itself.
    datagen_ttables tables;
    std::string error;
    ASSERT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
    std::filesystem::create_directories(KQ_DATA_OUT "/contact/anim");
    for (const std::string& name : datagen_recipe_names(tables.exercises, DATAGEN_FEMALE))
        EXPECT_TRUE(kq_writepng(KQ_DATA_OUT "/contact/anim/" + name + ".png", strip(name)));
}

} // namespace
