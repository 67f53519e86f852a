/*
 * Composes rotations as quaternions and turns a posture, given as joint angles and planted ankles,
 * into segment positions and rotations in body space. datagen_pose_solve chains the angles
 * outwards from the hips, then bends planted legs onto their targets and blends both results by
 * the planted weight. The authoring helpers fill in poses, which can be blended or mirrored before
 * they are solved. Nothing is kept between calls: a result depends on the arguments and the rig
 * tables alone.
 */
#include "tools/datagen/body/datagen_pose.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DEGREE = 3.14159265358979f / 180.0f;

// The axis must have unit length, or the result is no unit quaternion and conjugate is no longer
// its inverse. For 90 degrees about x, half is 45 degrees and the result about (0.707, 0.707, 0,
// 0).
datagen_tquat axisangle(datagen_tvec3 axis, float degrees)
{
    const float half = degrees * DEGREE * 0.5f, s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

datagen_tvec3 normalised(datagen_tvec3 v)
{
    const float length = std::sqrt(datagen_dot(v, v));
    return length > 1e-6f ? v * (1.0f / length) : datagen_tvec3{};
}

datagen_tquat conjugate(const datagen_tquat& q) { return {q.w, -q.x, -q.y, -q.z}; }

// The rotation whose matrix has these orthonormal columns.
datagen_tquat fromcolumns(datagen_tvec3 x, datagen_tvec3 y, datagen_tvec3 z)
{
    // Each branch divides by four times a component that is large in that case, which keeps the
    // divisor away from zero. A half turn about y has trace -1 and y.y = 1, so the third branch
    // runs with s = 4 and gives (0, 0, 1, 0).
    const float trace = x.x + y.y + z.z;
    datagen_tquat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = {0.25f * s, (y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2;
        q = {(y.z - z.y) / s, 0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2;
        q = {(z.x - x.z) / s, (y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s};
    } else {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2;
        q = {(x.y - y.x) / s, (z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s};
    }
    return q;
}

// Normalised linear blend along the shorter arc.
datagen_tquat nlerp(const datagen_tquat& a, datagen_tquat b, float t)
{
    // q and -q are the same rotation, so b is negated when it lies in the opposite half. For unit
    // inputs and t from 0 to 1 this also keeps the blend's length at 0.7 or more, so the division
    // below is sound.
    if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
    datagen_tquat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / length, q.x / length, q.y / length, q.z / length};
}

datagen_tvec3 lerp(datagen_tvec3 a, datagen_tvec3 b, float t) { return a + (b - a) * t; }

datagen_tvec3 mirrorangles(datagen_tvec3 a) { return {a.x, -a.y, -a.z}; }

int mirrorsegment(int s)
{
    // Segments outside the limb table, such as the trunk, fall through and map to themselves.
    for (const datagen_tlimbside& side : DATAGEN_LIMBSIDES) {
        const datagen_tlimbside& other = DATAGEN_LIMBSIDES[datagen_sideindex(-side.side)];
        const int from[] = {side.upperarm, side.forearm, side.hand, side.thigh, side.shin, side.foot};
        const int to[] = {other.upperarm, other.forearm, other.hand, other.thigh, other.shin, other.foot};
        for (int k = 0; k < 6; ++k)
            if (from[k] == s) return to[k];
    }
    return s;
}

// The thigh's, shin's and foot's rotations in body space putting the ankle on its target; the
// knee goes towards the pelvis' front, clamped straight when the target is out of reach.
std::array<datagen_tquat, 3> plantedleg(const datagen_trig& rig, const datagen_tlimbside& s, datagen_tvec3 hip, const datagen_tquat& pelvis,
                                        datagen_tvec3 ankle, datagen_tvec3 footangles)
{
    const datagen_tvec3 restthigh = rig.pivot[s.shin] - rig.pivot[s.thigh], restshin = rig.pivot[s.foot] - rig.pivot[s.shin];
    const float l1 = std::sqrt(datagen_dot(restthigh, restthigh)), l2 = std::sqrt(datagen_dot(restshin, restshin));
    const datagen_tvec3 reach = ankle - hip;
    // The lower bound keeps d above zero and the triangle possible, even with equal bones; the
    // upper one is the straight leg.
    const float d = std::clamp(std::sqrt(datagen_dot(reach, reach)), std::fabs(l1 - l2) + 1e-3f, l1 + l2);
    const datagen_tvec3 u = normalised(reach);
    const datagen_tvec3 front = datagen_quat_rotate(pelvis, {0, 0, -1});
    const datagen_tvec3 n = normalised(front - u * datagen_dot(front, u));
    // Law of cosines: how far along the hip-ankle line the knee projects. With both bones 40 and d
    // = 48, along is 24 and the knee stands sqrt(1600 - 576) = 32 in front of the line. At d = 80
    // that height is 0. The max below absorbs rounding there.
    const float along = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
    const datagen_tvec3 knee = hip + u * along + n * std::sqrt(std::max(0.0f, l1 * l1 - along * along));
    const datagen_tvec3 foot = hip + u * d;
    // Segment frames: y along the bone, z behind the knee's bend, x = y cross z.
    const datagen_tvec3 y1 = normalised(knee - hip), z1 = n * -1.0f;
    // Thigh and shin share x1, the knee's hinge axis; hip, knee and foot lie in one plane, so it
    // is perpendicular to both bones. A leg straight down with the front at -z yields the
    // identity, matching the rest pose.
    const datagen_tvec3 x1 = normalised(datagen_cross(y1, normalised(z1 - y1 * datagen_dot(z1, y1))));
    const datagen_tvec3 y2 = normalised(foot - knee);
    return {fromcolumns(x1, y1, datagen_cross(x1, y1)), fromcolumns(x1, y2, datagen_cross(x1, y2)), datagen_quat_euler(footangles)};
}

} // namespace

datagen_tquat operator*(const datagen_tquat& a, const datagen_tquat& b)
{
    // In a * b, b turns the vector first and a second, so a child's rotation goes on the right of
    // its parent's.
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

datagen_tvec3 datagen_quat_rotate(const datagen_tquat& q, datagen_tvec3 v)
{
    const datagen_tquat r = q * datagen_tquat{0, v.x, v.y, v.z} * conjugate(q);
    return {r.x, r.y, r.z};
}

datagen_tquat datagen_quat_euler(datagen_tvec3 degrees)
{
    return axisangle({1, 0, 0}, degrees.x) * axisangle({0, 1, 0}, degrees.y) * axisangle({0, 0, 1}, degrees.z);
}

datagen_tquat datagen_quat_root(datagen_tvec3 degrees)
{
    // With (-90, 90, 0) the head direction -y is laid back to +z, then turned to +x. In
    // datagen_quat_euler's order the y turn would leave -y unmoved and the head would end at +z
    // whatever the heading.
    return axisangle({0, 1, 0}, degrees.y) * axisangle({1, 0, 0}, degrees.x) * axisangle({0, 0, 1}, degrees.z);
}

datagen_tframe datagen_pose_solve(const datagen_trig& rig, const datagen_tpose& pose)
{
    datagen_tframe frame;
    // Parents must have lower indices than their children, because a segment reads its parent's
    // finished position and rotation.
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
        const int parent = DATAGEN_SEGMENTPARENT[s];
        if (parent < 0) {
            frame.position[s] = rig.pivot[s] + pose.hips;
            frame.rotation[s] = datagen_quat_root(pose.angle[s]);
        } else {
            frame.position[s] = frame.position[parent] + datagen_quat_rotate(frame.rotation[parent], rig.pivot[s] - rig.pivot[parent]);
            frame.rotation[s] = frame.rotation[parent] * datagen_quat_euler(pose.angle[s]);
        }
    }
    for (const datagen_tlimbside& s : DATAGEN_LIMBSIDES) {
        const float weight = pose.planted[datagen_sideindex(s.side)];
        if (weight <= 0) continue;
        const int side = datagen_sideindex(s.side);
        // The hip joint comes from the first pass and stays put: it depends on the pelvis, not on
        // the leg.
        const auto planted = plantedleg(rig, s, frame.position[s.thigh], frame.rotation[DATAGEN_HIPS], pose.ankle[side], pose.angle[s.foot]);
        const int chain[] = {s.thigh, s.shin, s.foot};
        for (int k = 0; k < 3; ++k) {
            const int segment = chain[k], parent = DATAGEN_SEGMENTPARENT[segment];
            // Rotations are blended and positions rebuilt from them, thigh to foot, so bone
            // lengths hold at partial weights. The ankle then lies between its free place and the
            // target, reaching it only at full weight.
            frame.rotation[segment] = nlerp(frame.rotation[segment], planted[k], std::min(weight, 1.0f));
            if (k > 0) frame.position[segment] = frame.position[parent] + datagen_quat_rotate(frame.rotation[parent], rig.pivot[segment] - rig.pivot[parent]);
        }
    }
    return frame;
}

datagen_tpose datagen_pose_blend(const datagen_tpose& a, const datagen_tpose& b, float weight)
{
    // Angles mix as plain numbers: 170 and -170 meet at 0, not at 180, so poses to be blended
    // should use nearby values. The weight is not clamped.
    datagen_tpose pose;
    pose.hips = lerp(a.hips, b.hips, weight);
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) pose.angle[s] = lerp(a.angle[s], b.angle[s], weight);
    for (int k = 0; k < 2; ++k) {
        pose.ankle[k] = lerp(a.ankle[k], b.ankle[k], weight);
        pose.planted[k] = a.planted[k] + (b.planted[k] - a.planted[k]) * weight;
    }
    return pose;
}

datagen_tpose datagen_pose_mirror(const datagen_tpose& pose)
{
    datagen_tpose mirror;
    mirror.hips = {-pose.hips.x, pose.hips.y, pose.hips.z};
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) mirror.angle[mirrorsegment(s)] = mirrorangles(pose.angle[s]);
    for (int k = 0; k < 2; ++k) {
        mirror.ankle[1 - k] = {-pose.ankle[k].x, pose.ankle[k].y, pose.ankle[k].z};
        mirror.planted[1 - k] = pose.planted[k];
    }
    return mirror;
}

datagen_tframe datagen_frame_mirror(const datagen_tframe& frame)
{
    datagen_tframe mirror;
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) {
        const datagen_tvec3 p = frame.position[s];
        const datagen_tquat q = frame.rotation[s];
        mirror.position[mirrorsegment(s)] = {-p.x, p.y, p.z};
        // Reflection in x = 0 keeps the turn about x and reverses those about y and z, as
        // mirrorangles does for angles.
        mirror.rotation[mirrorsegment(s)] = {q.w, q.x, -q.y, -q.z};
    }
    return mirror;
}

void datagen_pose_arm(datagen_tpose& pose, float side, float raise, float front, float swing, float elbow, float elbowup)
{
    const datagen_tlimbside& s = DATAGEN_LIMBSIDES[datagen_sideindex(side)];
    // raise 90 gives z = 0, the T-pose; raise 8 gives z = 82 on the left and -82 on the right.
    pose.angle[s.upperarm] = {-front, side * swing, side * (90 - raise)};
    pose.angle[s.forearm] = {0, side * elbow, -side * elbowup};
}

void datagen_pose_leg(datagen_tpose& pose, float side, float flex, float spread, float knee, float foot)
{
    const datagen_tlimbside& s = DATAGEN_LIMBSIDES[datagen_sideindex(side)];
    pose.angle[s.thigh] = {-flex, 0, -side * spread};
    pose.angle[s.shin] = {knee, 0, 0};
    pose.angle[s.foot] = {foot, 0, 0};
    // The ankle target stays stored, and datagen_pose_blend still mixes it.
    pose.planted[datagen_sideindex(side)] = 0;
}

void datagen_pose_plant(datagen_tpose& pose, const datagen_trig& rig, float side, datagen_tvec3 offset, datagen_tvec3 foot)
{
    const datagen_tlimbside& s = DATAGEN_LIMBSIDES[datagen_sideindex(side)];
    pose.ankle[datagen_sideindex(side)] = rig.pivot[s.foot] + offset;
    // The foot's turn is mirrored for the right side, but `offset` is not: callers give its x in
    // body space. The thigh and shin angles stay as they were and count again once the planted
    // weight drops below 1.
    pose.angle[s.foot] = {foot.x, side * foot.y, side * foot.z};
    pose.planted[datagen_sideindex(side)] = 1;
}
