#include "tools/datagen/body/datagen_rig.h"

const std::array<const char*, DATAGEN_NBSEGMENT> DATAGEN_SEGMENTNAMES = {
    ":Hips",          ":Spine",         ":Chest",      ":Neck",      ":Head",          ":LeftUpperArm",
    ":LeftForearm",   ":LeftHand",      ":RightUpperArm", ":RightForearm", ":RightHand", ":LeftThigh",
    ":LeftShin",      ":LeftFoot",      ":RightThigh", ":RightShin", ":RightFoot"};

const std::array<int, DATAGEN_NBSEGMENT> DATAGEN_SEGMENTPARENT = {
    -1,           DATAGEN_HIPS,          DATAGEN_SPINE,       DATAGEN_CHEST,     DATAGEN_NECK,
    DATAGEN_CHEST, DATAGEN_LEFTUPPERARM, DATAGEN_LEFTFOREARM, DATAGEN_CHEST,     DATAGEN_RIGHTUPPERARM,
    DATAGEN_RIGHTFOREARM, DATAGEN_HIPS,  DATAGEN_LEFTTHIGH,   DATAGEN_LEFTSHIN,  DATAGEN_HIPS,
    DATAGEN_RIGHTTHIGH, DATAGEN_RIGHTSHIN};

namespace {

// Adult proportions: the women narrower in the shoulders, wider in the hips, slighter in the limbs.
// The shoulders sit a little low and the women's a little narrow, so that the menus' close-ups
// show them clear of the frames beside them (the profile summary's, the avatar screen's).
const datagen_tproportions FEMALE = {
    168.0f,
    0.045f, 0.285f, 0.515f, 0.550f, 0.620f, 0.700f, 0.825f, 0.875f,
    0.797f, 0.094f, 0.058f,
    0.172f, 0.150f, 0.034f,
    0.098f, 0.062f, 0.072f, 0.050f, 0.092f, 0.060f, 0.028f,
    0.047f, 0.057f,
    0.025f, 0.021f, 0.015f, 0.050f, 0.031f, 0.020f,
    0.110f, 0.031f, 0.035f,
    0.028f,
};

// The men are as tall as the menus' close-up cameras of a man say: they look him in the eyes.
const datagen_tproportions MALE = {
    188.0f,
    0.045f, 0.285f, 0.520f, 0.555f, 0.625f, 0.705f, 0.828f, 0.875f,
    0.800f, 0.110f, 0.053f,
    0.176f, 0.152f, 0.036f,
    0.090f, 0.060f, 0.082f, 0.056f, 0.108f, 0.066f, 0.034f,
    0.048f, 0.058f,
    0.030f, 0.025f, 0.018f, 0.052f, 0.034f, 0.022f,
    0.115f, 0.033f, 0.035f,
    0.030f,
};

} // namespace

const datagen_tproportions& datagen_rig_proportions(datagen_tsex sex)
{
    return sex == DATAGEN_FEMALE ? FEMALE : MALE;
}

datagen_trig datagen_rig_make(datagen_tsex sex)
{
    datagen_trig rig{sex, &datagen_rig_proportions(sex), {}};
    const datagen_tproportions& p = *rig.p;
    const float h = p.height;
    auto at = [h](float x, float height) { return datagen_tvec3{x * h, -height * h, 0}; };
    rig.pivot[DATAGEN_HIPS] = at(0, p.pelvis);
    rig.pivot[DATAGEN_SPINE] = at(0, p.waist);
    rig.pivot[DATAGEN_CHEST] = at(0, p.chest);
    rig.pivot[DATAGEN_NECK] = at(0, p.neck);
    rig.pivot[DATAGEN_HEAD] = at(0, p.skull);
    // The left side is +x; the right side mirrors it.
    for (const datagen_tlimbside& s : DATAGEN_LIMBSIDES) {
        const float shoulder = s.side * p.shoulderhalf, elbow = shoulder + s.side * p.upperarm, wrist = elbow + s.side * p.forearm;
        rig.pivot[s.upperarm] = at(shoulder, p.shoulderheight);
        rig.pivot[s.forearm] = at(elbow, p.shoulderheight);
        rig.pivot[s.hand] = at(wrist + s.side * p.grip, p.shoulderheight);
        const float hip = s.side * p.hiphalf;
        rig.pivot[s.thigh] = at(hip, p.hipjoint);
        rig.pivot[s.shin] = at(hip, p.knee);
        rig.pivot[s.foot] = at(hip, p.ankle);
    }
    return rig;
}
