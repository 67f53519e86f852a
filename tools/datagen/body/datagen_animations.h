// The animations stage: every clip of a set evaluated on its rig, its keys put on a scene holding one
// object per segment (named as the body's) and written by the engine's animation export as
// "animations/<Female|Male>_<name>.anm". The two sets are two stages, so that they run side by side.
// Keys are absolute: a segment's key is its pivot's place and its rotation in body space.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/body/datagen_recipe.h"

struct datagen_tcontext;
struct datagen_tvalidation;
struct datagen_texercise;
struct kq_tscn3d;
struct kq_tskin;

// The engine's key of a segment's place and rotation (its matrix turns points as ours does).
void datagen_animations_key(const datagen_tframe& frame, int segment, float key[7]);
// A scene of the 17 segment objects at the rig's pivots carrying the keys; the caller frees it.
kq_tscn3d* datagen_animations_scene(const std::vector<datagen_tframe>& keys, const datagen_trig& rig);

const char* datagen_animations_prefix(datagen_tsex sex);
std::string datagen_animations_member(datagen_tsex sex, const std::string& name);

bool datagen_animations_runfemale(datagen_tcontext& context);
bool datagen_animations_runmale(datagen_tcontext& context);

// One file's checks: at least two frames, the 17 segment names and no other, each with a key a
// frame, and the keys taken by the skin (whose level 0 gains a key a frame on every segment), which
// then drops them again.
void datagen_animations_checkfile(kq_tscn3d* animation, kq_tskin* skin, const std::string& member, std::vector<std::string>& errors);
// Every file of both sets loads from the pack and passes its checks on the coach's (female) or the
// European man's (male) skin.
void datagen_animations_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
