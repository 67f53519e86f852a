// Models: the character types of a level. A model is a skinned body with its named animations,
// groups of animations that play the same role, a collision cylinder, a mass and a few flags; the
// level's actors are its instances. Models live by value in the level's model array, and a model
// file holds one "MDEL" chunk, the same one a level file embeds for each model.
//
// Operations tolerate a null model: they do nothing, getters answer 0 (the named group lookup -1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tbase;
struct kq_tfield;
struct kq_tgel;
struct kq_tscn3d;
struct kq_tskin;

constexpr int KQ_MODEL_NAMESIZE = 512;
constexpr int KQ_MODEL_MAXMASS = 255;

// Bits of kq_tmodel::flag.
enum : uint32_t {
    KQ_MODEL_MIRRORCOLCYLINDER = 0x1,  // the cylinder spans y - H to y + H instead of y - H to y
    KQ_MODEL_CYLINDEROBSTACLE = 0x2,   // the level's collision queries take the actors as cylinders
    KQ_MODEL_DYNAMICCOLLISION = 0x4,   // the actors' posed bodies may be hit
    KQ_MODEL_DYNAMICGEOM = 0x8,        // the skin is drawn without static hardware geometry
    KQ_MODEL_NOSTATICGEOM = 0x10,
};

// Animations that play the same role; never empty.
struct kq_tmodelgroupanim {
    char name[KQ_MODEL_NAMESIZE];
    int32_t nbindex;
    int32_t* index;  // animation indices, owned
};

struct kq_tmodel {
    char name[KQ_MODEL_NAMESIZE];  // compared without case
    void* parentclass;             // the kq_model wrapper, or null
    kq_tparenthook deleteclass;
    uint32_t flag;                 // KQ_MODEL_
    int32_t index;                 // in the level's model array, stored by the level's install and merge
    kq_tfield* field;              // owned, or null
    kq_tskin* skin;                // owned, or null
    void* customskin;              // a plug-in's skin: the actors use the custom-skin callbacks
    int32_t nbgroupanim;
    kq_tmodelgroupanim* groupanim; // owned
    float cylinderheight;          // the default collision cylinder of the actors
    float cylinderradius;
    int32_t mass;                  // 0 to 255, for the actor separation
    int32_t dynamiclighttype;      // how dynamic lights light the actors
};
static_assert(offsetof(kq_tmodel, name) == 0, "the model's address is its name");

// ---- Files ----------------------------------------------------------------------------------------

// Null for a null level or a missing or empty file.
kq_tmodel* kq_model_load(kq_tbase* base, const char* filename);
// The first "MDEL" chunk from start within end, read into the level: a model of the same name is
// reloaded in its cell, otherwise a cell is appended. Null (reported) without "MDEL", "NAME" or a
// sound "GANI"; a reloaded model then stays, emptied.
kq_tmodel* kq_model_loadchunck(kq_tbase* base, int handle, int end, int start);
// Replaces the file whole; a failed write leaves the old file and prints one line.
void kq_model_save(kq_tmodel* model, const char* filename);
int kq_model_savechunck(kq_tmodel* model, int handle);

// ---- Skin and animations --------------------------------------------------------------------------
// The level is the one whose world holds the skin's scenes. Skins change only while the level is
// not installed.

// The scene becomes the new skin's level 0 and the cylinder is fitted to it; the scene is the
// model's (or freed) from then on.
void kq_model_insertskin(kq_tbase* base, kq_tmodel* model, kq_tscn3d* scene);
// The same with levels of detail generated from the scene.
void kq_model_insertskinlod(kq_tmodel* model, kq_tbase* base, kq_tscn3d* scene);
// The skin and the groups go.
void kq_model_deleteskin(kq_tbase* base, kq_tmodel* model);
void kq_model_setcustomskin(kq_tmodel* model, void* customskin);
void* kq_model_getcustomskin(kq_tmodel* model);
// The scene's keys become a named animation; the scene is freed in every case.
void kq_model_insertanim(kq_tmodel* model, kq_tscn3d* scene, const char* name);
// The receiver shares the source's animations and takes copies of its groups.
void kq_model_cloneanim(kq_tmodel* source, kq_tmodel* receiver);
void kq_model_uncloneanim(kq_tmodel* model);
void kq_model_replaceanim(kq_tmodel* model, kq_tscn3d* scene, int index, const char* name);
// The groups follow: entries of the animation go, later ones move down by one.
void kq_model_deleteanim(kq_tmodel* model, int index);
void kq_model_insertweld(kq_tmodel* model);
void kq_model_deleteweld(kq_tmodel* model);
// The number of animations: the custom-skin callback's when the model has a custom skin and the
// callback is registered, else the skin's.
int kq_model_getnbanim(kq_tmodel* model);

// ---- Properties -----------------------------------------------------------------------------------

void* kq_model_getparentclass(kq_tmodel* model);
void kq_model_setparentclass(kq_tmodel* model, void* parentclass, kq_tparenthook deleter);
char* kq_model_getname(kq_tmodel* model);
void kq_model_setname(kq_tmodel* model, const char* name);
kq_tfield* kq_model_getfield(kq_tmodel* model);
// The old tree stays its owner's.
void kq_model_setfield(kq_tmodel* model, kq_tfield* field);
kq_tskin* kq_model_getskin(kq_tmodel* model);
int kq_model_getdynamiclighttype(kq_tmodel* model);
void kq_model_setdynamiclighttype(kq_tmodel* model, int type);
void kq_model_setflagmirrorcolcylinder(kq_tmodel* model);
void kq_model_unsetflagmirrorcolcylinder(kq_tmodel* model);
int kq_model_getflagmirrorcolcylinder(kq_tmodel* model);
void kq_model_setflagdynamiccollision(kq_tmodel* model);
void kq_model_unsetflagdynamiccollision(kq_tmodel* model);
int kq_model_getflagdynamiccollision(kq_tmodel* model);
int kq_model_getflagnostaticgeom(kq_tmodel* model);
void kq_model_setflagnostaticgeom(kq_tmodel* model, int on);
int kq_model_getflagdynamicgeom(kq_tmodel* model);
void kq_model_setflagdynamicgeom(kq_tmodel* model, int on);
int kq_model_getmass(kq_tmodel* model);
// Clamped to 0..255.
void kq_model_setmass(kq_tmodel* model, int mass);
// The cylinder around the scene's box, half a unit wider and higher; mirrored when the body reaches
// far enough below the origin (y grows downwards).
void kq_model_autocol3dcylinder(kq_tmodel* model, kq_tscn3d* scene);
void kq_model_getcolcylinder(kq_tmodel* model, float* height, float* radius);
void kq_model_setcolcylinder(kq_tmodel* model, float height, float radius);

// ---- Groups ---------------------------------------------------------------------------------------

// Appends the animation to the first group of that name (once), else to a new group.
void kq_model_insertgroupanim(kq_tmodel* model, const char* name, int index);
// The first group of that name holding the animation loses it; a group left empty goes.
void kq_model_deletegroupanim(kq_tmodel* model, const char* name, int index);
void kq_model_freegroupanim(kq_tmodel* model);
// Entries that name no animation go, and groups left empty.
void kq_model_checkgroupanim(kq_tmodel* model);
int kq_model_getnbgroupanim(kq_tmodel* model);
kq_tmodelgroupanim* kq_model_getindexedgroupanim(kq_tmodel* model, int n);
// -1 when no group has the name.
int kq_model_getnamedgroupanim(kq_tmodel* model, const char* name);
char* kq_model_getgroupanimname(kq_tmodel* model, int n);
int kq_model_getgroupanimnbanim(kq_tmodel* model, int n);
int kq_model_getgroupanimindexanim(kq_tmodel* model, int n, int k);
// One entry of the group, drawn with the engine's random generator.
int kq_model_getrandomgroupanim(kq_tmodel* model, int n);

int kq_model_ginstall(kq_tgel* gel);

// ---- Wrapper --------------------------------------------------------------------------------------
// One object per model, registered in it: the level deletes it whenever the model array may move.

class kq_base;
class kq_scn3d;
class kq_skin;

class kq_model {
public:
    explicit kq_model(kq_tmodel* record);
    ~kq_model() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    // The model read into the level, as its registered object; null when it cannot be read.
    static kq_model* load(kq_base* level, const char* filename);
    kq_tmodel* getbaseclass() { return model; }
    void insertskin(kq_base* level, kq_scn3d* scene);
    void insertanim(kq_scn3d* scene, const char* name);
    // The other model takes this one's animations and groups.
    void cloneanim(kq_model* other);
    void uncloneanim() { kq_model_uncloneanim(model); }
    void deleteanim(int index) { kq_model_deleteanim(model, index); }
    void freegroupanim() { kq_model_freegroupanim(model); }
    void setdynamiclighttype(int type) { kq_model_setdynamiclighttype(model, type); }
    void setflagdynamiccollision() { kq_model_setflagdynamiccollision(model); }
    void unsetflagdynamiccollision() { kq_model_unsetflagdynamiccollision(model); }
    // The skin object, null when the model has no skin.
    kq_skin* getskin();

private:
    kq_tmodel* model;
};
