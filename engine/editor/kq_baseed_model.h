// What the model and skin operations of the level editor share: the model list and the list of the
// levels of detail a skin has.
#pragma once

struct kq_tbase;
struct kq_tmodel;
struct kq_tskin;

// The model given, or for -1 the one picked in the sorted list of the level's model names under that
// title; -1 when cancelled, without models or out of range.
int kq_baseed_choosemodel(kq_tbase* base, int n, const char* title);
kq_tmodel* kq_baseed_model(kq_tbase* base, int n);
// True when an actor of the level uses model n.
bool kq_baseed_modelinuse(kq_tbase* base, int n);
// The level picked among the skin's levels that have a scene, listed as the prefix and the level's
// digit ("Lod 1"); -1 when cancelled or when no level has a scene.
int kq_baseed_chooselod(kq_tskin* skin, const char* prefix, const char* title);
