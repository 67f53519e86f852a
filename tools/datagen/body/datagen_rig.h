// The humanoid rig every body and every animation is built on: 17 rigid segments, each an object of
// the body scene named after it, its pivot at the joint it turns about (the hands' at the grip), in
// a rest pose where every segment keeps the identity orientation (a T-pose, palms down). Body space:
// feet on y = 0, up is -y, the front faces -z, the body's left is +x. Animation keys are absolute,
// so a posed segment's key is its pivot and rotation in body space; a segment's rest offset from
// its parent is pivot[segment] - pivot[parent[segment]].
#pragma once

#include <array>

enum datagen_tsegment : int {
    DATAGEN_HIPS,
    DATAGEN_SPINE,
    DATAGEN_CHEST,
    DATAGEN_NECK,
    DATAGEN_HEAD,
    DATAGEN_LEFTUPPERARM,
    DATAGEN_LEFTFOREARM,
    DATAGEN_LEFTHAND,
    DATAGEN_RIGHTUPPERARM,
    DATAGEN_RIGHTFOREARM,
    DATAGEN_RIGHTHAND,
    DATAGEN_LEFTTHIGH,
    DATAGEN_LEFTSHIN,
    DATAGEN_LEFTFOOT,
    DATAGEN_RIGHTTHIGH,
    DATAGEN_RIGHTSHIN,
    DATAGEN_RIGHTFOOT,
    DATAGEN_NBSEGMENT
};

// The object names, by segment: ":Hips", ":Spine", ... (":Head", ":LeftHand" and ":RightHand" are
// the names the game looks up).
extern const std::array<const char*, DATAGEN_NBSEGMENT> DATAGEN_SEGMENTNAMES;
// The segment each one hangs from; -1 for the hips, the root.
extern const std::array<int, DATAGEN_NBSEGMENT> DATAGEN_SEGMENTPARENT;

enum datagen_tsex : int { DATAGEN_FEMALE, DATAGEN_MALE };

// The two sides' limb segments; side is +1 on the left (+x), -1 on the right.
struct datagen_tlimbside {
    float side;
    int upperarm, forearm, hand, thigh, shin, foot;
};
inline constexpr datagen_tlimbside DATAGEN_LIMBSIDES[] = {
    {1, DATAGEN_LEFTUPPERARM, DATAGEN_LEFTFOREARM, DATAGEN_LEFTHAND, DATAGEN_LEFTTHIGH, DATAGEN_LEFTSHIN, DATAGEN_LEFTFOOT},
    {-1, DATAGEN_RIGHTUPPERARM, DATAGEN_RIGHTFOREARM, DATAGEN_RIGHTHAND, DATAGEN_RIGHTTHIGH, DATAGEN_RIGHTSHIN,
     DATAGEN_RIGHTFOOT}};

struct datagen_tvec3 {
    float x = 0, y = 0, z = 0;
};
inline datagen_tvec3 operator+(datagen_tvec3 a, datagen_tvec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline datagen_tvec3 operator-(datagen_tvec3 a, datagen_tvec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline datagen_tvec3 operator*(datagen_tvec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float datagen_dot(datagen_tvec3 a, datagen_tvec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline datagen_tvec3 datagen_cross(datagen_tvec3 a, datagen_tvec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A proportion set: heights above the floor, half widths and girths, all as fractions of the
// standing height.
struct datagen_tproportions {
    float height;                                   // in units
    float ankle, knee, hipjoint, pelvis, waist, chest, neck, skull;  // joint heights
    float shoulderheight, shoulderhalf, hiphalf;    // shoulder joint height, joint half widths
    float upperarm, forearm, grip;                  // elbow, wrist and grip distances along the arm
    float hipswidth, hipsdepth, waistwidth, waistdepth, chestwidth, chestdepth, neckradius;
    float headwidth, headdepth;                     // half extents of the skull
    float upperarmradius, forearmradius, wristradius, thighradius, kneeradius, ankleradius;
    float footlength, footwidth, heel;              // toe and heel distance from the ankle along z
    float fist;                                     // half length of the closed hand
};

// The female (168 units) and male (188 units) sets.
const datagen_tproportions& datagen_rig_proportions(datagen_tsex sex);

struct datagen_trig {
    datagen_tsex sex;
    const datagen_tproportions* p;
    std::array<datagen_tvec3, DATAGEN_NBSEGMENT> pivot;  // rest pose, body space
};

datagen_trig datagen_rig_make(datagen_tsex sex);
