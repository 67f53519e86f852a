/*
 * Turns recipes, lists of words describing an exercise, into animation clips and samples those
 * clips into key frames. parse sorts the words into a trecipe, and recipemove wraps that in a
 * function from rig and phase to a pose, which starts from a posture and lets the legs and then
 * the arms change it. The clip builders reuse this function for the cycle, the slowed tutorial and
 * the transitions, while addfixed adds clips that need no recipe. Poses are rebuilt from the
 * posture on each call, so additions do not pile up from one frame to the next and phases may be
 * asked for in any order.
 */
#include "tools/datagen/body/datagen_recipe.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/datagen/text/datagen_tables.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int TRANSITION = 24;    // authoring frames into a cycle's first pose and back
constexpr int TURNINGPAUSE = 10;  // a tutorial's hold at each turning point
constexpr float LEFT = 1, RIGHT = -1;

// Lengths are authored on the female body (168 units) and scale with the body.
float unit(const datagen_trig& rig) { return rig.p->height / 168.0f; }
// 0 at the loop's start and end, 1 half way.
float ease(float phase) { return 0.5f - 0.5f * std::cos(2 * PI * phase); }
// 0 to 1 with zero speed at both ends.
float smooth(float t) { return 0.5f - 0.5f * std::cos(PI * std::clamp(t, 0.0f, 1.0f)); }
// Two bumps a loop: the first half's, the second half's.
float firsthalf(float phase) { return phase < 0.5f ? ease(2 * phase) : 0.0f; }
// Both bumps are 0 at phase 0.5, so a movement can hand over from one to the other without a jump.
// They peak at 0.25 and 0.75.
float secondhalf(float phase) { return phase >= 0.5f ? ease(2 * phase - 1) : 0.0f; }

void botharms(datagen_tpose& pose, float raise, float front, float swing, float elbow, float elbowup = 0)
{
    for (float side : {LEFT, RIGHT}) datagen_pose_arm(pose, side, raise, front, swing, elbow, elbowup);
}

// Solves the whole pose to find one joint, so the hips and trunk must be set before the call;
// later changes to them are not reflected in the result.
datagen_tvec3 jointat(const datagen_trig& rig, const datagen_tpose& pose, int segment) { return datagen_pose_solve(rig, pose).position[segment]; }

// A planted ankle at a place in body space with the foot turned in body space (not mirrored).
void plantat(datagen_tpose& pose, float side, datagen_tvec3 ankle, datagen_tvec3 foot)
{
    // Unlike datagen_pose_plant, the foot's angles go in unchanged for both sides. A body turned
    // by y 90 needs both feet at 90, where the mirrored version would turn the right one to -90.
    const datagen_tlimbside& s = DATAGEN_LIMBSIDES[datagen_sideindex(side)];
    pose.ankle[datagen_sideindex(side)] = ankle;
    pose.angle[s.foot] = foot;
    pose.planted[datagen_sideindex(side)] = 1;
}

void breathe(datagen_tpose& pose, float phase, float depth = 1)
{
    // Adds to the angles already there, so it belongs after the posture is set. The head gives
    // back 1.5 of the chest's 2 degrees and stays nearly level. The sine is 0 at both ends of the
    // phase, so a loop closes.
    pose.angle[DATAGEN_CHEST].x -= 2.0f * depth * std::sin(2 * PI * phase);
    pose.angle[DATAGEN_HEAD].x += 1.5f * depth * std::sin(2 * PI * phase);
}

// ---- The pose library ------------------------------------------------------------------------------

// Standing, feet under the hips, a dumbbell hanging in each hand.
datagen_tpose standing(const datagen_trig& rig)
{
    // Both feet are planted, so postures built on this one can move the hips and the knees bend to
    // suit.
    datagen_tpose pose{};
    botharms(pose, 8, 0, 0, 10);
    for (float side : {LEFT, RIGHT}) datagen_pose_plant(pose, rig, side, {});
    return pose;
}

// Feet wide apart, toes out; the hips low enough that the straight legs reach the floor.
datagen_tpose widestance(const datagen_trig& rig)
{
    const float u = unit(rig), spread = 20 * u, leg = (rig.p->hipjoint - rig.p->ankle) * rig.p->height;
    datagen_tpose pose = standing(rig);
    for (float side : {LEFT, RIGHT}) datagen_pose_plant(pose, rig, side, {side * spread, 0, 0}, {0, -25, 0});
    // A foot moved sideways by `spread` leaves sqrt(leg² - spread²) of vertical reach. With a leg
    // of 52 and a spread of 20 that is 48, so the hips drop by 4; the extra 1.5 units leave the
    // knees slightly soft.
    pose.hips.y = leg - std::sqrt(leg * leg - spread * spread) + 1.5f * u;
    return pose;
}

// On the back along the body's x axis, head towards +x (the body turned to its right, then laid
// back), knees up and feet flat on the floor, arms along the body.
datagen_tpose lying(const datagen_trig& rig)
{
    const float h = rig.p->height;
    datagen_tpose pose{};
    // The trunk rises a little towards the head, so that the hair clears the floor.
    pose.angle[DATAGEN_HIPS] = {-83, 90, 0};
    // The solver adds the rest pivot to this offset, so subtracting it here sets the pelvis'
    // height above the floor at y = 0 directly: its own depth plus 2 units.
    pose.hips = {0, -rig.p->hipsdepth * h - 2 * unit(rig) - rig.pivot[DATAGEN_HIPS].y, 0};
    pose.angle[DATAGEN_NECK].x = 12;
    botharms(pose, 6, 0, 0, 5);
    for (float side : {LEFT, RIGHT}) {
        // The hip joints are read after the trunk is laid down, since the ankles are placed
        // relative to them. Each foot goes 44 units towards -x, away from the head, at the ankle's
        // standing height, with y 90 pointing the toes to -x.
        const datagen_tvec3 hip = jointat(rig, pose, DATAGEN_LIMBSIDES[datagen_sideindex(side)].thigh);
        plantat(pose, side, {hip.x - 44 * unit(rig), -rig.p->ankle * h, hip.z}, {0, 90, 0});
    }
    return pose;
}

// Kneeling upright on both knees, toes tucked under on the floor behind.
datagen_tpose kneeling(const datagen_trig& rig)
{
    const float h = rig.p->height, u = unit(rig);
    datagen_tpose pose = standing(rig);
    const float thigh = (rig.p->hipjoint - rig.p->knee) * h, shin = (rig.p->knee - rig.p->ankle) * h, knee = rig.p->kneeradius * h;
    // This comes to the knee's standing height less its radius. With the knee at 45 and a radius
    // of 5 the hips drop 40, so that the thighs stay vertical and the knees rest on the floor.
    pose.hips.y = rig.p->hipjoint * h - thigh - knee;
    // The foot stands on its toes, pitched 90 degrees, so its length plus a small margin becomes
    // the ankle's height.
    const float ankle = rig.p->footlength * h + 2 * u;
    for (float side : {LEFT, RIGHT}) {
        const datagen_tvec3 rest = rig.pivot[DATAGEN_LIMBSIDES[datagen_sideindex(side)].foot];
        // The shin is the long side of a right triangle from knee to ankle. With a shin of 40, a
        // knee height of 5 and an ankle height of 29, the ankle lies sqrt(1600 - 576) = 32 behind.
        // The height difference must not exceed the shin's length.
        plantat(pose, side, {rest.x, -ankle, std::sqrt(shin * shin - (ankle - knee) * (ankle - knee))}, {90, 0, 0});
    }
    return pose;
}

// On both knees and one hand (the right): the trunk forward, the left arm free.
datagen_tpose allfours(const datagen_trig& rig)
{
    datagen_tpose pose = kneeling(rig);
    // Spine and chest lean 62 degrees together. The right arm's front of 62 turns it back by as
    // much, so the supporting arm hangs straight down to the floor.
    pose.angle[DATAGEN_SPINE].x = 30;
    pose.angle[DATAGEN_CHEST].x = 32;
    pose.angle[DATAGEN_NECK].x = -25;
    datagen_pose_arm(pose, RIGHT, 4, 62, 0, 0);
    datagen_pose_arm(pose, LEFT, 4, 0, 0, 90);
    return pose;
}

// The right knee down, the left foot forward.
datagen_tpose halfkneeling(const datagen_trig& rig)
{
    const float u = unit(rig);
    // Only the left leg is planted anew, flat and 34 units ahead; the right keeps its kneeling
    // target. The hips' drop is then added to the kneeling height rather than replacing it.
    datagen_tpose pose = kneeling(rig);
    pose.hips.z = 6 * u;
    const datagen_tvec3 ankle = rig.pivot[DATAGEN_LEFTFOOT];
    plantat(pose, LEFT, {ankle.x, ankle.y, ankle.z - 34 * u}, {});
    pose.hips.y += 2 * u;
    datagen_pose_arm(pose, RIGHT, 35, 0, -10, 0, -80);
    return pose;
}

// Lunging: the left foot forward, the right back on its toes.
datagen_tpose lunging(const datagen_trig& rig)
{
    const float u = unit(rig);
    datagen_tpose pose = standing(rig);
    datagen_pose_plant(pose, rig, LEFT, {0, 0, -30 * u});
    datagen_pose_plant(pose, rig, RIGHT, {0, -5 * u, 34 * u}, {-35, 0, 0});
    // Legs with FENTE add up to 26 more units to this drop, so the lunge deepens from here.
    pose.hips.y = 6 * u;
    return pose;
}

// Bent forward from the hips, knees soft, arms hanging.
datagen_tpose bentover(const datagen_trig& rig)
{
    const float u = unit(rig);
    datagen_tpose pose = standing(rig);
    // Pelvis and spine lean 55 degrees together, and the arms' front of 55 cancels that, so they
    // hang vertically. The hips move back by 14 units as the trunk goes forward, and the neck's
    // -30 lifts the face again.
    pose.angle[DATAGEN_HIPS].x = 45;
    pose.angle[DATAGEN_SPINE].x = 10;
    pose.angle[DATAGEN_NECK].x = -30;
    pose.hips = {0, 10 * u, 14 * u};
    botharms(pose, 6, 55, 0, 10);
    return pose;
}

using tposture = datagen_tpose (*)(const datagen_trig&);
// The keys are the posture words a recipe may use. parse rejects others, so the later lookups with
// at() find their entry.
const std::map<std::string, tposture> POSTURES = {
    {"stand", standing},       {"stand_wide", widestance}, {"lying", lying},     {"kneel", kneeling},
    {"kneel_floor", allfours}, {"kneel_foot", halfkneeling}, {"lunge", lunging}, {"bent", bentover},
};

// ---- Recipes ---------------------------------------------------------------------------------------

// What an exercise's words ask for.
struct trecipe {
    std::string posture;
    bool hold = false;
    std::string stretch;  // a held stretch's name
    std::string legs;     // SQUAT, FENTE, the cardio steps
    std::string arms;     // the arm or trunk movement
    std::string variant;  // Tendu, Flechi, Plie: the elbow
    std::string stance;   // Serre, Epaule, Ouvert
    // `right` mirrors the finished movement, `reverse` turns the V step backwards, `oblique` adds
    // a chest twist to CRUNCH, and `three` selects the longer PasDevant pattern.
    bool right = false, reverse = false, oblique = false, three = false;
};

// These words count as stretches only after "hold". A name added here also needs its branch in
// stretchpose, or the clip shows the bare posture.
const std::set<std::string> STRETCHES = {"Epaule", "Triceps", "Oblique", "Quadriceps", "Fessier", "Mollet", "Pectoraux", "Abdominaux", "Dos"};
// Membership also makes a movement cardio in recipemove, which doubles the arm rhythm. Each name
// has its pattern in steppattern.
const std::set<std::string> STEPS = {"STEP", "DOUBLESTEP", "GRAPE", "TALON", "V", "SIDE", "MAMBO"};

bool parse(const std::vector<std::string>& words, trecipe& r, std::string& error)
{
    size_t at = 0;
    // The order is fixed: an optional "hold", then the posture, then the remaining words.
    if (at < words.size() && words[at] == "hold") r.hold = true, ++at;
    if (at >= words.size() || !POSTURES.count(words[at])) {
        error = "the recipe starts with no known posture";
        return false;
    }
    r.posture = words[at++];
    // Each word sets a part, refines the one before it, or is a name word with no motion of its own.
    const std::map<std::string, std::string> following = {
        {"LAT", "ELE"}, {"Epaule", "DEV"}, {"Couche", "DEV"}, {"Poitrine", "TIR"}, {"BustePenche", "ROW"}, {"Bassin", "REL"}, {"BassinFessier", "REL"}};
    // Words build on what came before. ELE, LAT, FRO give "ELE", then "ELE_LAT", then
    // "ELE_LAT_FRO", whereas FRO straight after ELE gives "ELE_FRO". In BrasTenduPiedOuvert, 19
    // letters long, substr(4, 5) cuts out "Tendu". The order of the tests matters: BrasTendu after
    // TRI must become "TRI_Tendu" before the general elbow test sees it.
    for (; at < words.size(); ++at) {
        const std::string& w = words[at];
        const std::string previous = at > 0 ? words[at - 1] : "";
        // Tested first because some stretch names are also refinements. Without a hold, Epaule is
        // accepted only after DEV, Triceps after DEV or EXT, and Oblique after TRANS, ROTA or
        // CRUNCH.
        if (r.hold && STRETCHES.count(w) && r.stretch.empty()) r.stretch = w;
        else if (w == "LEFT" || w == "RIGHT") r.right = w == "RIGHT";
        else if (w == "ELE" || w == "DEV" || w == "BIC" || w == "TRI" || w == "EXT" || w == "ROW" || w == "OIS" || w == "TIR" || w == "CRUNCH" ||
                 w == "REL" || w == "OBLIQUE" || w == "TRANS" || w == "ROTA")
            r.arms = w;
        else if (following.count(w) && r.arms == following.at(w)) r.arms += w == "LAT" ? "_LAT" : (w == "Couche" ? "_Couche" : "");
        else if (w == "FRO") r.arms = r.arms == "ELE_LAT" ? "ELE_LAT_FRO" : "ELE_FRO";
        else if ((w == "Triceps" || w == "triceps") && (r.arms == "DEV" || r.arms == "EXT")) r.arms += r.arms == "DEV" ? "_Triceps" : "";
        else if (w == "Bras" && (r.arms == "BIC" || r.arms == "TRI" || r.arms == "OIS")) continue;
        else if (w == "Oblique" && (r.arms == "TRANS" || r.arms == "ROTA" || r.arms == "CRUNCH")) r.oblique = r.arms == "CRUNCH";
        else if (w == "BrasTendu" && r.arms == "TRI") r.arms = "TRI_Tendu";
        else if (w == "BrasTendu" || w == "BrasFlechi" || w == "BrasPlie") r.variant = w.substr(4);
        else if (w == "BrasTenduPiedOuvert" || w == "BrasPliePiedOuvert") r.variant = w.substr(4, w.size() - 14), r.stance = "Ouvert";
        else if (w == "PiedSerre" || w == "PiedEpaule" || w == "PiedOuvert") r.stance = w.substr(4);
        else if (w == "Biceps" || w == "BicepsPiedOuvert") r.arms = "BIC";
        else if (w == "MainHanche" || w == "BrasTenduDevant" || w == "BrasTenduHaut") r.arms = w;
        else if (w == "SQUAT" || w == "FENTE" || STEPS.count(w)) r.legs = w;
        else if (w == "GEN") r.legs = r.posture.rfind("kneel", 0) == 0 ? r.legs : "GEN";
        else if (w == "PasDevant") r.legs = "PasDevant";
        else if (w == "THREE") r.three = true;
        else if (w == "Reverse") r.reverse = true;
        else if ((w == "DOS" && r.posture == "lying") || w == "GENSOL" || w == "FOOT") continue;
        else {
            error = "unknown recipe word " + w + (previous.empty() ? "" : " after " + previous);
            return false;
        }
    }
    // stretchpose chooses its pose by this name. A recipe without "hold" may stop at its posture,
    // which then simply stands still.
    if (r.hold && r.stretch.empty()) {
        error = "a held recipe names no stretch";
        return false;
    }
    return true;
}

float elbowof(const trecipe& r, float fallback)
{
    // The fallback is the movement's own elbow bend, used when the recipe names no variant. Tendu
    // keeps 4 degrees rather than locking the arm.
    return r.variant == "Tendu" ? 4.0f : r.variant == "Flechi" ? 30.0f : r.variant == "Plie" ? 85.0f : fallback;
}

// The arm and trunk movements, at a loop's phase: the effort in the first half.
void arms(const trecipe& r, datagen_tpose& pose, float phase, bool cardio)
{
    // In cardio the effort comes twice a loop, peaking at phases 0.25 and 0.75; otherwise it peaks
    // once, at 0.5.
    const float w = cardio ? ease(2 * phase) : ease(phase);
    // In the kneeling postures just the left arm works and the right keeps what the posture gave
    // it. Branches that call botharms or name a side themselves do not use this list.
    const std::vector<float> sides = r.posture.rfind("kneel", 0) == 0 ? std::vector<float>{LEFT} : std::vector<float>{LEFT, RIGHT};
    auto each = [&](auto set) {
        for (float side : sides) set(side);
    };
    // The movements start near the posture's arm angles and travel with w. In DEV, raise goes from
    // 90 to 165 while the upward elbow bend goes from 90 to 10; their sum stays between 180 and
    // 175, which keeps the forearm close to vertical throughout.
    const std::string& a = r.arms;
    if (a == "ELE_LAT") each([&](float s) { datagen_pose_arm(pose, s, 8 + 77 * w, 0, 0, elbowof(r, 15)); });
    else if (a == "ELE_FRO") each([&](float s) { datagen_pose_arm(pose, s, 6, 82 * w, 0, elbowof(r, 5)); });
    else if (a == "ELE_LAT_FRO") {
        // At phase 0.25 the arms are out sideways at raise 85; at 0.75 they are forward at raise 6
        // and front 82. The small -2 brings the raise to the value ELE_FRO uses.
        const float lat = firsthalf(phase), fro = secondhalf(phase);
        each([&](float s) { datagen_pose_arm(pose, s, 8 + 77 * lat - 2 * fro, 82 * fro, 0, 10); });
    } else if (a == "DEV") each([&](float s) { datagen_pose_arm(pose, s, 90 + 75 * w, 0, 10 * (1 - w), 0, 90 - 80 * w); });
    else if (a == "BIC") each([&](float s) { datagen_pose_arm(pose, s, 8, 4 * w, 0, 10 + 125 * w); });
    else if (a == "TRI") {
        // The lean does not depend on w: it holds through the whole loop, on top of whatever lean
        // the posture has, while the elbows straighten from 95 to 0.
        pose.angle[DATAGEN_SPINE].x += 20, pose.angle[DATAGEN_CHEST].x += 15, pose.angle[DATAGEN_NECK].x -= 15;
        each([&](float s) { datagen_pose_arm(pose, s, 6, -35, 0, 95 * (1 - w)); });
    } else if (a == "TRI_Tendu") each([&](float s) { datagen_pose_arm(pose, s, 8, -5 - 35 * w, 0, 4); });
    else if (a == "EXT" && r.posture == "kneel_floor") each([&](float s) { datagen_pose_arm(pose, s, 4, -10, 0, 95 * (1 - w)); });
    else if (a == "EXT") {
        // The elbow opens from -125 to -15. Negative values fold the forearm behind the head when
        // the arm is overhead; on the back, where the arm points forward, the sign is flipped to
        // bring the hand towards the head.
        const float elbow = -(125 - 110 * w);
        if (r.posture == "lying") each([&](float s) { datagen_pose_arm(pose, s, 4, 88, 0, -elbow); });
        else each([&](float s) { datagen_pose_arm(pose, s, 168, 0, 6, elbow); });
    } else if (a == "DEV_Triceps") each([&](float s) { datagen_pose_arm(pose, s, 4, 25 + 63 * w, 0, 100 * (1 - w)); });
    else if (a == "DEV_Couche") each([&](float s) { datagen_pose_arm(pose, s, 80 + 8 * w, 0, 8 + 80 * w, 90 * (1 - w)); });
    else if (a == "ROW") each([&](float s) { datagen_pose_arm(pose, s, 8, 55 - 60 * w, 0, 10 + 85 * w); });
    else if (a == "OIS") each([&](float s) { datagen_pose_arm(pose, s, 6 + 74 * w, 55 * (1 - w), 0, 20); });
    else if (a == "TIR") each([&](float s) { datagen_pose_arm(pose, s, 8 + 62 * w, 0, 30 * w, 10 + 110 * w); });
    else if (a == "OBLIQUE") pose.angle[DATAGEN_SPINE].z += 16 * w, pose.angle[DATAGEN_CHEST].z += 10 * w;
    else if (a == "TRANS") {
        // The left arm goes overhead whatever the posture, and the trunk bends to the right, away
        // from it. RIGHT in the recipe mirrors both together.
        datagen_pose_arm(pose, LEFT, 160, 0, 0, 10);
        pose.angle[DATAGEN_SPINE].z -= 14 * w, pose.angle[DATAGEN_CHEST].z -= 10 * w;
    } else if (a == "ROTA") {
        // A full sine instead of w, so the trunk turns both ways: 35 degrees to the right at phase
        // 0.25 and 35 to the left at 0.75.
        const float turn = std::sin(2 * PI * phase);
        pose.angle[DATAGEN_SPINE].y += 20 * turn, pose.angle[DATAGEN_CHEST].y += 15 * turn;
        botharms(pose, 10, 75, 0, 80);
    } else if (a == "CRUNCH") {
        pose.angle[DATAGEN_SPINE].x += 22 * w, pose.angle[DATAGEN_CHEST].x += 16 * w, pose.angle[DATAGEN_NECK].x += 8 * w;
        if (r.oblique) pose.angle[DATAGEN_CHEST].y -= 22 * w;
        botharms(pose, 30, 55, 0, 125);
    } else if (a == "REL") {
        pose.angle[DATAGEN_HIPS].x += 22 * w;
        pose.hips.y -= 9 * w;
        // The -12 here and the chest's -10 undo the pelvis' +22, so the chest keeps its angle to
        // the floor while the hips rise.
        pose.angle[DATAGEN_SPINE].x -= 12 * w;
        pose.angle[DATAGEN_CHEST].x -= 10 * w;
    } else if (a == "MainHanche") botharms(pose, 40, 0, -10, 0, -85);
    else if (a == "BrasTenduDevant") botharms(pose, 6, 40 + 48 * w, 0, 4);
    else if (a == "BrasTenduHaut") botharms(pose, 20 + 150 * w, 0, 0, 4);
    else if (cardio) {
        // The arms swing with the steps, elbows bent.
        const float swing = 25 * std::sin(4 * PI * phase);
        // Opposite signs make the arms alternate, twice a loop; a negative value takes the arm
        // behind the body. Recipes that name an arm movement do not reach this branch.
        datagen_pose_arm(pose, LEFT, 10, swing, 0, 85);
        datagen_pose_arm(pose, RIGHT, 10, -swing, 0, 85);
    } else if (r.legs == "SQUAT") botharms(pose, 6, 72 * w, 0, 5);
}

// A cardio step pattern: feet places at even beats (x outward for each foot, z forward negative),
// with the knee lift of a free leg.
struct tbeat {
    // Offsets from the rest ankles. steps uses them as body coordinates for both feet, so a
    // positive x moves either foot to the left.
    float lx, lz, rx, rz;
    // How free each leg is, from 0 for planted to 1 for fully lifted.
    float liftl = 0, liftr = 0;
};

std::vector<tbeat> steppattern(const trecipe& r, float u)
{
    // The patterns below begin and end with both feet at rest, so the loop closes. The beats split
    // the phase evenly: STEP has 5 of them, hence 4 moves of a quarter loop each.
    const float s = 22 * u, f = 24 * u;
    const std::string& l = r.legs;
    if (l == "STEP") return {{0, 0, 0, 0}, {s, 0, 0, 0}, {s, 0, s, 0}, {s, 0, 0, 0}, {0, 0, 0, 0}};
    if (l == "SIDE") return {{0, 0, 0, 0}, {1.5f * s, 0, 0, 0}, {1.5f * s, 0, 1.5f * s, 0}, {1.5f * s, 0, 0, 0}, {0, 0, 0, 0}};
    if (l == "DOUBLESTEP")
        return {{0, 0, 0, 0}, {s, 0, 0, 0}, {s, 0, s, 0}, {2 * s, 0, s, 0}, {2 * s, 0, 2 * s, 0}, {2 * s, 0, s, 0}, {s, 0, s, 0}, {s, 0, 0, 0}, {0, 0, 0, 0}};
    // The z of 26 units carries the crossing foot behind the other one, so that the legs can pass.
    if (l == "GRAPE")
        return {{0, 0, 0, 0},          {s, 0, 0, 0},          {s, 0, 1.8f * s, 26 * u}, {2.3f * s, 0, 1.8f * s, 26 * u}, {2.3f * s, 0, 2.2f * s, 0},
                {2.3f * s, 0, 1.2f * s, 0}, {0.8f * s, 26 * u, 1.2f * s, 0}, {0.8f * s, 26 * u, 0, 0}, {0, 0, 0, 0}};
    if (l == "TALON") return {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0}};
    // Same beats as TALON. What sets them apart is the free leg's angles, which legs chooses.
    if (l == "GEN" && !r.three) return {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0}};
    // Swaps forward and back; V is the pattern that reads it.
    const float back = r.reverse ? -1.0f : 1.0f;
    if (l == "V") return {{0, 0, 0, 0}, {12 * u, -f * back, 0, 0}, {12 * u, -f * back, -12 * u, -f * back}, {0, 0, -12 * u, -f * back}, {0, 0, 0, 0}};
    if (l == "MAMBO") return {{0, 0, 0, 0}, {0, -f, 0, 0}, {0, 0, 0, 0}, {0, f * 0.8f, 0, 0}, {0, 0, 0, 0}};
    if (l == "PasDevant" && r.three)
        return {{0, 0, 0, 0}, {0, -f, 0, 0}, {0, -f, 0, 0, 0, 1}, {0, -f, 0, -f}, {0, -f, 0, -f, 1, 0}, {0, -f, 0, -f}, {0, -f, 0, -f, 0, 1},
                {0, -f, 0, 0}, {0, 0, 0, 0}};
    if (l == "PasDevant") return {{0, 0, 0, 0}, {0, -f, 0, 0}, {0, -f, 0, 0, 0, 1}, {0, -f, 0, 0}, {0, 0, 0, 0}};
    return {};
}

// The feet and hips between two beats: the moving foot lifts, the hips ride over the feet.
void steps(const std::vector<tbeat>& beats, const datagen_trig& rig, datagen_tpose& pose, float phase)
{
    const float u = unit(rig);
    const float at = phase * static_cast<float>(beats.size() - 1);
    // The cap keeps phase 1 in the last interval, with t = 1, instead of reading past the final
    // beat. For STEP, phase 0.375 gives at = 1.5: interval 1, half way.
    const size_t k = std::min(static_cast<size_t>(at), beats.size() - 2);
    const float t = smooth(at - static_cast<float>(k));
    const tbeat &a = beats[k], &b = beats[k + 1];
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    const float lift = 7 * u * std::sin(PI * t);
    const float lx = mix(a.lx, b.lx), lz = mix(a.lz, b.lz), rx = mix(a.rx, b.rx), rz = mix(a.rz, b.rz);
    // A foot whose place is the same in both beats stays on the floor; the other rises by up to 7
    // units in the middle of its move.
    const bool lmoves = a.lx != b.lx || a.lz != b.lz, rmoves = a.rx != b.rx || a.rz != b.rz;
    // Outward is +x on the left and -x on the right; a foot moving towards the other side goes to +x.
    datagen_pose_plant(pose, rig, LEFT, {lx, lmoves ? -lift : 0, lz});
    datagen_pose_plant(pose, rig, RIGHT, {rx, rmoves ? -lift : 0, rz});
    // A leg coming free is drawn up by its planted half too, so that the blend clears the floor.
    const float freel = mix(a.liftl, b.liftl), freer = mix(a.liftr, b.liftr);
    // Raises the target that datagen_pose_plant has just set, so this must follow both calls. Up
    // is -y, hence the subtraction.
    pose.ankle[0].y -= 12 * u * freel, pose.ankle[1].y -= 12 * u * freer;
    pose.planted[0] = 1 - freel, pose.planted[1] = 1 - freer;
    // The hips sit midway between the feet: with the left at 22 and the right at 0 they move by
    // 11. They also dip by 3 units in the middle of each interval.
    pose.hips.x += (lx + rx) * 0.5f;
    pose.hips.z += (lz + rz) * 0.5f;
    pose.hips.y += 3 * u * std::sin(PI * t);
}

void legs(const trecipe& r, const datagen_trig& rig, datagen_tpose& pose, float phase)
{
    const float u = unit(rig), w = ease(phase);
    // Serre brings each foot 4 units inwards, Epaule 5 outwards. steps plants both feet again from
    // their rest places, so this shows when no step pattern follows.
    if (r.stance == "Serre" || r.stance == "Epaule")
        for (float side : {LEFT, RIGHT}) datagen_pose_plant(pose, rig, side, {side * (r.stance == "Serre" ? -4.0f : 5.0f) * u, 0, 0});
    if (r.legs == "SQUAT") {
        // The feet stay planted, so lowering the hips is enough to bend the knees; the solver
        // finds the angles. Moving back 12 units and leaning 26 degrees keeps the trunk over the
        // feet, and the neck gives back 15.
        pose.hips.y += 36 * u * w, pose.hips.z += 12 * u * w;
        pose.angle[DATAGEN_HIPS].x += 26 * w;
        pose.angle[DATAGEN_NECK].x -= 15 * w;
    } else if (r.legs == "FENTE") {
        pose.hips.y += 26 * u * w, pose.hips.z += 2 * u * w;
    } else if (!r.legs.empty()) {
        // Heel kicks and knee lifts: the free leg's bend (its foot keeps the planted foot's angles).
        datagen_tpose free = pose;
        // Works on a copy because datagen_pose_leg also unplants the leg and overwrites the foot's
        // angles.
        for (float side : {LEFT, RIGHT})
            if (r.legs == "TALON") datagen_pose_leg(free, side, 5, 0, 105);
            else datagen_pose_leg(free, side, 78, 0, 88);
        // Just the thigh and shin are taken over. They stay hidden while the leg is fully planted
        // and show as steps lowers the planted weight.
        for (const datagen_tlimbside& s : DATAGEN_LIMBSIDES)
            for (int seg : {s.thigh, s.shin}) pose.angle[seg] = free.angle[seg];
        steps(steppattern(r, u), rig, pose, phase);
    }
}

// The held stretches, authored on the left side.
datagen_tpose stretchpose(const trecipe& r, const datagen_trig& rig)
{
    const float u = unit(rig);
    datagen_tpose pose = POSTURES.at(r.posture)(rig);
    const std::string& s = r.stretch;
    if (s == "Epaule") {
        // A swing of 145 on a level arm carries it past straight ahead and across the chest.
        datagen_pose_arm(pose, LEFT, 90, 0, 145, 4);
        datagen_pose_arm(pose, RIGHT, 40, 0, 75, 95);
    } else if (s == "Triceps") {
        datagen_pose_arm(pose, LEFT, 172, 0, 0, -140);
        datagen_pose_arm(pose, RIGHT, 150, 0, 40, 95);
        pose.angle[DATAGEN_NECK].x = 8;
    } else if (s == "Oblique") {
        datagen_pose_arm(pose, LEFT, 165, 0, 0, 15);
        datagen_pose_arm(pose, RIGHT, 40, 0, -10, 0, -85);
        // Negative z bends the trunk to the right, away from the raised left arm.
        pose.angle[DATAGEN_SPINE].z = -16, pose.angle[DATAGEN_CHEST].z = -12;
    } else if (s == "Quadriceps") {
        // The thigh goes slightly back and the knee folds to 125, bringing the heel up behind,
        // where the left arm reaches with a front of -28. The right leg keeps the posture's
        // planting and carries the body.
        datagen_pose_leg(pose, LEFT, -8, 0, 125, 30);
        datagen_pose_arm(pose, LEFT, 5, -28, 0, 0);
        datagen_pose_arm(pose, RIGHT, 55, 0, 0, 10);
    } else if (s == "Fessier") {
        datagen_pose_leg(pose, LEFT, 70, 45, 95, 10);
    } else if (s == "Mollet") {
        // Hips go down and forward while the right foot is planted 38 units back, which stretches
        // that leg out behind.
        pose.hips.y += 8 * u, pose.hips.z -= 6 * u;
        datagen_pose_plant(pose, rig, RIGHT, {0, 0, 38 * u});
        botharms(pose, 30, 40, 0, 40);
    } else if (s == "Pectoraux") {
        botharms(pose, 30, -35, 0, 8);
        pose.angle[DATAGEN_CHEST].x = -8;
    } else if (s == "Abdominaux") {
        botharms(pose, 172, 0, 0, 4);
        // Both legs are freed here, so the feet follow the thigh and shin angles instead of a
        // floor target.
        for (float side : {LEFT, RIGHT}) datagen_pose_leg(pose, side, 9, 3, 2, 0);
        pose.angle[DATAGEN_NECK].x = 16;
    } else if (s == "Dos") {
        botharms(pose, 6, 88, 0, 4);
        pose.angle[DATAGEN_SPINE].x = 16, pose.angle[DATAGEN_CHEST].x = 16, pose.angle[DATAGEN_NECK].x = 12;
        pose.hips.y += 5 * u, pose.hips.z += 4 * u;
    }
    return pose;
}

datagen_tmove recipemove(const trecipe& r)
{
    if (r.hold)
        return [r](const datagen_trig& rig, float phase) {
            datagen_tpose pose = stretchpose(r, rig);
            breathe(pose, phase, 1.5f);
            return pose;
        };
    // True for the leg words that steps animates; SQUAT and FENTE keep the slower single effort.
    const bool cardio = STEPS.count(r.legs) || r.legs == "GEN" || r.legs == "PasDevant";
    return [r, cardio](const datagen_trig& rig, float phase) {
        datagen_tpose pose = POSTURES.at(r.posture)(rig);
        legs(r, rig, pose, phase);
        arms(r, pose, phase, cardio);
        return pose;
    };
}

// ---- Clips -----------------------------------------------------------------------------------------

datagen_tmove mirrored(datagen_tmove move)
{
    return [move](const datagen_trig& rig, float phase) { return datagen_pose_mirror(move(rig, phase)); };
}

datagen_tclip loop(const std::string& name, int length, datagen_tmove move) { return {name, length, true, std::move(move)}; }

// From one pose to another with an eased blend; a planted foot that changes place steps through
// the air.
datagen_tclip between(const std::string& name, int length, datagen_tmove from, datagen_tmove to)
{
    return {name, length, false, [from, to](const datagen_trig& rig, float t) {
                // Both moves are read at phase 0, so the transition meets the cycle at its first
                // pose, whichever way it runs.
                const datagen_tpose a = from(rig, 0), b = to(rig, 0);
                datagen_tpose pose = datagen_pose_blend(a, b, smooth(t));
                for (int k = 0; k < 2; ++k) {
                    const datagen_tvec3 d = b.ankle[k] - a.ankle[k];
                    // The squared distance is compared with 25 units squared, so a foot that
                    // shifts by more than 5 units is lifted, by 10 units half way. Smaller shifts
                    // slide.
                    if (datagen_dot(d, d) > 25 * unit(rig) * unit(rig)) pose.ankle[k].y -= 10 * unit(rig) * std::sin(PI * smooth(t));
                }
                return pose;
            }};
}

// Through a list of poses at their times (0 to 1), eased from one to the next.
datagen_tmove keyed(std::vector<std::pair<float, datagen_tmove>> keys)
{
    return [keys](const datagen_trig& rig, float t) {
        // Needs at least two keys with strictly rising times. For liedown at t = 0.3 the loop
        // stops at k = 1, between 0.2 and 0.45; the fraction is 0.1 / 0.25 = 0.4, which smooth
        // turns into about 0.35.
        size_t k = 0;
        while (k + 2 < keys.size() && t >= keys[k + 1].first) ++k;
        const float span = keys[k + 1].first - keys[k].first;
        return datagen_pose_blend(keys[k].second(rig, t), keys[k + 1].second(rig, t), smooth((t - keys[k].first) / span));
    };
}

// The tutorial: the cycle twice at half speed, held a moment at each turning point.
datagen_tclip tutorial(const std::string& name, int cycle, datagen_tmove move)
{
    // With a cycle of 40 a repeat lasts 100 and the clip 200. Frames 0 to 40 play the first half,
    // 40 to 50 hold phase 0.5, 50 to 90 play the second half and 90 to 100 hold phase 0.
    const int repeat = 2 * cycle + 2 * TURNINGPAUSE;
    return {name, 2 * repeat, true, [move, cycle, repeat](const datagen_trig& rig, float t) {
                const float at = std::fmod(t * static_cast<float>(2 * repeat), static_cast<float>(repeat)), n = static_cast<float>(cycle);
                // Starts as the value for the first hold; the branches below replace it outside
                // that span. The closing hold uses phase 0, which for a looping move is the same
                // pose as phase 1.
                float phase = 0.5f;
                if (at < n) phase = 0.5f * at / n;
                else if (at >= n + TURNINGPAUSE && at < 2 * n + TURNINGPAUSE) phase = 0.5f + 0.5f * (at - n - TURNINGPAUSE) / n;
                else if (at >= 2 * n + TURNINGPAUSE) phase = 0;
                return move(rig, phase);
            }};
}

datagen_tpose standrest(const datagen_trig& rig, float) { return standing(rig); }
datagen_tpose lyingrest(const datagen_trig& rig, float) { return lying(rig); }

// An envelope over a whole clip: 0 at both ends.
float envelope(float t) { return smooth(std::min(t, 1 - t) * 5); }

datagen_tpose standbreathing(const datagen_trig& rig, float phase)
{
    datagen_tpose pose = standing(rig);
    breathe(pose, phase);
    return pose;
}

datagen_tpose lyingbreathing(const datagen_trig& rig, float phase)
{
    datagen_tpose pose = lying(rig);
    breathe(pose, phase);
    return pose;
}

datagen_tpose weightshift(const datagen_trig& rig, float phase)
{
    // Two breaths to one sway from left to right and back. The spine bends against the hips'
    // shift, and the head's turn is weighted by ease so that it fades out at the loop's ends.
    datagen_tpose pose = standbreathing(rig, 2 * phase);
    const float shift = std::sin(2 * PI * phase);
    pose.hips.x += 4 * unit(rig) * shift;
    pose.angle[DATAGEN_SPINE].z -= 2 * shift;
    pose.angle[DATAGEN_HEAD].y -= 12 * std::sin(4 * PI * phase) * ease(phase);
    return pose;
}

datagen_tpose wave(const datagen_trig& rig, float t, float side)
{
    datagen_tpose pose = standbreathing(rig, t);
    // The envelope rises over the first fifth of the clip and falls over the last, so the arm
    // starts and ends exactly at standing's raise of 8 and elbow of 10.
    const float e = envelope(t);
    // At full envelope the arm is raised to 158 and the forearm swings between 25 and 75 degrees,
    // four times a clip.
    datagen_pose_arm(pose, side, 8 + 150 * e, 0, 10 * e, 10 + 20 * e, 50 * e + 25 * e * std::sin(8 * PI * t));
    pose.angle[DATAGEN_HEAD].z -= side * 4 * e;
    return pose;
}

datagen_tpose cheer(const datagen_trig& rig, float t)
{
    datagen_tpose pose = standbreathing(rig, t);
    // Three bounces a clip; at full envelope the arms move between raise 148 and 168.
    const float e = envelope(t), beat = ease(std::fmod(3 * t, 1.0f));
    botharms(pose, 8 + (140 + 20 * beat) * e, 0, 10 * e, 10 + 10 * e);
    pose.hips.y -= 2 * unit(rig) * beat * e;
    return pose;
}

// Sitting on the floor, turned to face the body's right, feet flat in front: the way down.
datagen_tpose sitting(const datagen_trig& rig, float)
{
    const float h = rig.p->height, u = unit(rig);
    datagen_tpose pose{};
    pose.angle[DATAGEN_HIPS] = {-10, 90, 0};
    // As in lying, taking off the rest pivot sets the pelvis 20 units above the floor. It must be
    // set before the hip joints are read for placing the feet.
    pose.hips = {6 * u, -20 * u - rig.pivot[DATAGEN_HIPS].y, 0};
    pose.angle[DATAGEN_SPINE].x = 15;
    botharms(pose, 12, 30, 0, 20);
    for (float side : {LEFT, RIGHT}) {
        const datagen_tvec3 hip = jointat(rig, pose, DATAGEN_LIMBSIDES[datagen_sideindex(side)].thigh);
        plantat(pose, side, {hip.x - 48 * u, -rig.p->ankle * h, hip.z}, {0, 90, 0});
    }
    return pose;
}

datagen_tpose crouching(const datagen_trig& rig, float)
{
    const float u = unit(rig);
    datagen_tpose pose = standing(rig);
    pose.angle[DATAGEN_HIPS] = {30, 90, 0};
    pose.hips.y += 50 * u;
    pose.hips.x += 10 * u;
    // The rest ankles are turned about the vertical by the same 90 degrees as the pelvis, so the
    // feet stay under the turned body.
    const datagen_tquat turn = datagen_quat_root({0, 90, 0});
    for (float side : {LEFT, RIGHT}) {
        const datagen_tvec3 ankle = datagen_quat_rotate(turn, rig.pivot[DATAGEN_LIMBSIDES[datagen_sideindex(side)].foot]);
        plantat(pose, side, ankle, {0, 90, 0});
    }
    botharms(pose, 10, 50, 0, 20);
    return pose;
}

datagen_tpose turned(const datagen_trig& rig, float)
{
    // Keeps the crouch's heading and feet but takes standing's hips and an upright pelvis, so that
    // the turn is over before the descent starts.
    datagen_tpose pose = crouching(rig, 0);
    const datagen_tpose stand = standing(rig);
    pose.hips = stand.hips;
    pose.angle[DATAGEN_HIPS].x = 0;
    botharms(pose, 8, 0, 0, 10);
    return pose;
}

// The four poses after the first share a heading of 90, so the blend turns the body up to 0.2 and
// from then on just lowers it. getup runs the same poses backwards on its own timing.
datagen_tmove liedown() { return keyed({{0, standrest}, {0.2f, turned}, {0.45f, crouching}, {0.7f, sitting}, {1, lyingrest}}); }
datagen_tmove getup() { return keyed({{0, lyingrest}, {0.3f, sitting}, {0.55f, crouching}, {0.8f, turned}, {1, standrest}}); }

// A step forward (or back) and the feet together again.
datagen_tpose stepping(const datagen_trig& rig, float t, float forward)
{
    // Half a sine: the foot travels out until t = 0.5 and back by t = 1. A negative `forward`
    // moves along -z, to the front, and uses the left foot.
    const float u = unit(rig), e = std::sin(PI * t);
    datagen_tpose pose = standing(rig);
    const float side = forward < 0 ? LEFT : RIGHT;
    // The comparison multiplies as 0 or 1, which limits the lift to the outward half.
    datagen_pose_plant(pose, rig, side, {0, -6 * u * std::sin(2 * PI * t) * (t < 0.5f), forward * 26 * u * e});
    pose.hips.z += forward * 13 * u * e;
    return pose;
}

datagen_tpose shoulderrolls(const datagen_trig& rig, float t)
{
    datagen_tpose pose = standbreathing(rig, t);
    const float roll = 2 * PI * 4 * t, e = envelope(t);
    // Sine and cosine are a quarter turn apart, so the arms circle instead of swinging on a line.
    // 1 - cos starts at 0, which keeps the raise between 8 and 20.
    botharms(pose, 8 + 6 * e * (1 - std::cos(roll)), 8 * e * std::sin(roll), 0, 10);
    pose.angle[DATAGEN_CHEST].x += 3 * e * std::sin(roll);
    return pose;
}

datagen_tpose armshakes(const datagen_trig& rig, float t)
{
    datagen_tpose pose = standbreathing(rig, 4 * t);
    // Sixty shakes over the 400 frames this clip is given, under 7 frames each. A shorter clip or
    // a coarser sampling step would leave too few keys per shake.
    const float e = envelope(t), shake = std::sin(2 * PI * 60 * t);
    // 1 + shake is never negative, so the elbow bends between 12 and 32 degrees at full envelope
    // and does not overextend.
    botharms(pose, 10 + 10 * e + 4 * e * shake, 10 * e, 0, 12 + 10 * e * (1 + shake));
    return pose;
}

datagen_tpose legshakes(const datagen_trig& rig, float t)
{
    datagen_tpose pose = standbreathing(rig, 2 * t);
    // The left leg takes the first half, the right the second. `half` restarts at t = 0.5, where
    // the envelope is 0 and both feet are planted, so the change of legs is smooth.
    const float side = t < 0.5f ? LEFT : RIGHT, half = std::fmod(2 * t, 1.0f), e = envelope(half);
    datagen_tpose free = pose;
    datagen_pose_leg(free, side, 25, 0, 30 + 12 * std::sin(2 * PI * 12 * half), 25);
    const datagen_tlimbside& s = DATAGEN_LIMBSIDES[datagen_sideindex(side)];
    for (int seg : {s.thigh, s.shin}) pose.angle[seg] = free.angle[seg];
    pose.planted[datagen_sideindex(side)] = 1 - e;
    // Shifts the weight over the standing leg, away from the one being shaken.
    pose.hips.x -= side * 4 * unit(rig) * e;
    botharms(pose, 8 + 25 * e, 0, 0, 15);
    return pose;
}

datagen_tpose backroll(const datagen_trig& rig, float t)
{
    datagen_tpose pose = standbreathing(rig, 2 * t);
    const float e = ease(t);
    // Spine, chest and neck add up to 80 degrees at mid clip, and the hips sink and move back to
    // balance the bend.
    pose.angle[DATAGEN_SPINE].x += 30 * e, pose.angle[DATAGEN_CHEST].x += 30 * e, pose.angle[DATAGEN_NECK].x += 20 * e;
    pose.hips.y += 5 * unit(rig) * e, pose.hips.z += 6 * unit(rig) * e;
    botharms(pose, 4, 60 * e, 0, 10);
    return pose;
}

datagen_tpose floorrelax(const datagen_trig& rig, float t)
{
    datagen_tpose pose = lyingbreathing(rig, 3 * t);
    const float e = ease(t);
    botharms(pose, 6 + 160 * e, 0, 0, 5 + 10 * e);
    return pose;
}

void addfixed(datagen_tsex sex, std::vector<datagen_tclip>& clips)
{
    // The greeting and congratulation clips exist on the female body alone; the clips after this
    // choice go to both sexes.
    if (sex == DATAGEN_FEMALE) {
        clips.push_back({"ACTING_Welcome", 60, true, [](const datagen_trig& rig, float t) { return wave(rig, t, RIGHT); }});
        clips.push_back(loop("STAND_WELCOME1", 100, standbreathing));
        clips.push_back({"ACTING_SeeYou", 60, true, [](const datagen_trig& rig, float t) { return wave(rig, t, LEFT); }});
        clips.push_back({"ACTING_Congratulation", 72, true, cheer});
    } else {
        clips.push_back(loop("Stand_Wait", 100, standbreathing));
    }
    clips.push_back(loop("STAND_RENFO_Debout", 100, standbreathing));
    clips.push_back(loop("STAND_RENFO_Debout_02", 100, [](const datagen_trig& rig, float t) {
        datagen_tpose pose = standbreathing(rig, t);
        pose.angle[DATAGEN_HEAD].x += 4 * ease(t);
        return pose;
    }));
    clips.push_back(loop("STAND_RENFO_Debout_Wait_Anim_01", 120, weightshift));
    clips.push_back({"STAND_RENFO_Debout_To_STAND_RENFO_Dos", 80, false, liedown()});
    clips.push_back({"STAND_RENFO_Dos_To_STAND_RENFO_Debout", 80, false, getup()});
    clips.push_back(loop("STAND_RENFO_Dos", 100, lyingbreathing));
    clips.push_back({"STEP_IN", 32, true, [](const datagen_trig& rig, float t) { return stepping(rig, t, -1); }});
    clips.push_back({"STEP_OUT", 32, true, [](const datagen_trig& rig, float t) { return stepping(rig, t, 1); }});
    clips.push_back({"RENFO_PAUSE_DOS_RelacherSol_IN", 200, true, floorrelax});
    clips.push_back({"RENFO_PAUSE_SecouerJambe_IN", 200, true, legshakes});
    clips.push_back({"RENFO_PAUSE_RelacherDos_IN", 160, true, backroll});
    clips.push_back({"RENFO_PAUSE_EnroulerEpaule_IN", 96, true, shoulderrolls});
    clips.push_back({"RENFO_PAUSE_SecouerBras_IN", 400, true, armshakes});
}

// An exercise's clips: its cycle (or held stretch), its tutorial on the coach's set, its transitions.
void exerciseclips(const datagen_texercise& e, datagen_tsex sex, const datagen_tmove& move, std::vector<datagen_tclip>& clips)
{
    // Decides the clip's name only; the movement is played the same way for other types.
    const bool cycle = e.type == DATAGEN_TYPE_STRENGTH || e.type == DATAGEN_TYPE_CARDIO;
    clips.push_back(loop(cycle ? e.filename + "_CYCLE" : e.filename, e.cycle, move));
    if (sex == DATAGEN_FEMALE && e.tutorial) clips.push_back(tutorial(e.filename + "_DIDAC", e.cycle, move));
    if (e.transitions) {
        // The same rest pose starts the way in and ends the way out: lying for "Back", standing
        // for other values.
        const datagen_tmove rest = e.to == "Back" ? datagen_tmove(lyingrest) : datagen_tmove(standrest);
        clips.push_back(between(e.filename + "_IN", TRANSITION, rest, move));
        clips.push_back(between(e.filename + "_OUT", TRANSITION, move, rest));
    }
}

} // namespace

bool datagen_recipe_move(const std::vector<std::string>& recipe, datagen_tmove& move, std::string& error)
{
    trecipe r;
    // On failure `move` is left as it was and `error` says why.
    if (!parse(recipe, r, error)) return false;
    move = recipemove(r);
    // Mirrors the finished pose, posture included, so movements need to be authored for the left
    // side only.
    if (r.right) move = mirrored(move);
    return true;
}

bool datagen_recipe_clips(const std::vector<datagen_texercise>& exercises, datagen_tsex sex, std::vector<datagen_tclip>& clips, std::string& error)
{
    for (const datagen_texercise& e : exercises) {
        datagen_tmove move;
        if (!datagen_recipe_move(e.recipe, move, error)) {
            // Adds the exercise's name to parse's message. Clips of earlier exercises are already
            // in `clips` by then, so a caller should not use the list after a failure.
            error = e.filename + ": " + error;
            return false;
        }
        exerciseclips(e, sex, move, clips);
    }
    addfixed(sex, clips);
    return true;
}

std::vector<std::string> datagen_recipe_names(const std::vector<datagen_texercise>& exercises, datagen_tsex sex)
{
    std::vector<datagen_tclip> clips;
    // The empty move is stored but not called, as only the names are read. Sharing exerciseclips
    // and addfixed with datagen_recipe_clips keeps names and order the same, and recipes are not
    // parsed here.
    for (const datagen_texercise& e : exercises) exerciseclips(e, sex, {}, clips);
    addfixed(sex, clips);
    std::vector<std::string> names;
    for (const datagen_tclip& clip : clips) names.push_back(clip.name);
    return names;
}

datagen_tclip datagen_recipe_standwait()
{
    return loop(DATAGEN_STANDWAIT, 100, standbreathing);
}

std::vector<datagen_tframe> datagen_recipe_sample(const datagen_tclip& clip, const datagen_trig& rig)
{
    // At least one interval, so the division below is by 1 or more. The result has one key more
    // than there are intervals, as both ends are included.
    const int frames = std::max(1, static_cast<int>(std::lround(static_cast<double>(clip.length) / DATAGEN_FRAMESTEP)));
    std::vector<datagen_tframe> keys;
    for (int k = 0; k <= frames; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(frames);
        // A looping clip ends on a copy of its first key, so it closes exactly instead of to
        // within the rounding of a sine at phase 1.
        keys.push_back(clip.loop && k == frames ? keys.front() : datagen_pose_solve(rig, clip.pose(rig, t)));
    }
    return keys;
}
