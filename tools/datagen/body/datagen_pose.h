// Postures of the rig and the keys they become. A pose is the hips' offset from rest and each
// segment's rotation as three angles in degrees (a point turns about z first, then y, then x:
// R = Rx Ry Rz), relative to its parent; forward kinematics composes them from the hips. Body
// terms, as the rig: +x the body's left, -y up, -z the front. So, on the left side:
//   upper arm: z lowers the arm from the T-pose (90 hangs it down), y swings it forward, x raises
//              a hanging arm forward; forearm: y bends the elbow forward, -z upward;
//   thigh: -x raises the knee forward, -z spreads it outward; shin: x bends the knee;
//   spine, chest, neck, head: x leans forward, z bends to the left, -y turns to the left;
//   hips: the same, turned about the vertical last (y 90 faces the body's right, x -90 lies back).
// The right side takes the same angles with y and z negated (a mirror image), which the helpers
// below do. A planted leg ignores its angles: its ankle goes to a target in body space by two-bone
// inverse kinematics, the knee towards the pelvis' front, and its foot takes its angles in body
// space; `planted` blends between the two (0 free, 1 planted).
#pragma once

#include <array>

#include "tools/datagen/body/datagen_rig.h"

struct datagen_tquat {
    float w = 1, x = 0, y = 0, z = 0;
};
datagen_tquat operator*(const datagen_tquat& a, const datagen_tquat& b);
datagen_tvec3 datagen_quat_rotate(const datagen_tquat& q, datagen_tvec3 v);
// Rx(x) Ry(y) Rz(z), angles in degrees.
datagen_tquat datagen_quat_euler(datagen_tvec3 degrees);
// The hips' order, Ry(y) Rx(x) Rz(z): the body turns about the vertical last, so that it can lie
// down (x -90) along any heading.
datagen_tquat datagen_quat_root(datagen_tvec3 degrees);

struct datagen_tpose {
    datagen_tvec3 hips;                                  // offset of the hips' pivot from rest
    std::array<datagen_tvec3, DATAGEN_NBSEGMENT> angle;  // degrees, see above
    std::array<datagen_tvec3, 2> ankle;                  // by limb side (0 left): the planted ankle
    std::array<float, 2> planted{};
};

// Each segment's place and rotation in body space: what its key holds.
struct datagen_tframe {
    std::array<datagen_tvec3, DATAGEN_NBSEGMENT> position;
    std::array<datagen_tquat, DATAGEN_NBSEGMENT> rotation;
};

datagen_tframe datagen_pose_solve(const datagen_trig& rig, const datagen_tpose& pose);
// The pose between a and b: angles, offsets and targets blended linearly.
datagen_tpose datagen_pose_blend(const datagen_tpose& a, const datagen_tpose& b, float weight);
// The pose seen in a mirror at x = 0: the sides swapped.
datagen_tpose datagen_pose_mirror(const datagen_tpose& pose);
// The frame mirrored likewise (x negated, sides swapped).
datagen_tframe datagen_frame_mirror(const datagen_tframe& frame);

// Authoring helpers; side is +1 (left) or -1 (right), angles in degrees.
// raise: from hanging (0) through sideways (90) to overhead (180); front: a hanging arm raised
// forward; swing: a raised arm turned forward; elbow: forward bend; elbowup: upward bend.
void datagen_pose_arm(datagen_tpose& pose, float side, float raise, float front, float swing, float elbow, float elbowup = 0);
// A free leg: hip flexion (knee forward), outward spread, knee bend, foot pitch.
void datagen_pose_leg(datagen_tpose& pose, float side, float flex, float spread, float knee, float foot = 0);
// A planted leg: the ankle at the rest ankle moved by `offset`, the foot turned by `foot` in body space.
void datagen_pose_plant(datagen_tpose& pose, const datagen_trig& rig, float side, datagen_tvec3 offset, datagen_tvec3 foot = {});
// The index of the limb side: 0 left, 1 right.
inline int datagen_sideindex(float side) { return side > 0 ? 0 : 1; }
