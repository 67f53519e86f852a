// Particles: short-lived points a level moves, ages and draws every frame, as camera-facing textured
// squares (billboards) or as small models drawn through their skins. A caller fills the one global
// set of emission parameters with the setters, then launches particles into a level; each copies
// the parameters, spread at random where the flags ask, into a cell of the level's particle pool.
// The level's renderer calls kq_particle_display once a frame.
//
// The parameters persist between launches and levels; only the two work matrices follow the level
// (install at level start, uninstall at level stop).
#pragma once

#include <cstdint>

#include "engine/core/kq_math.h"

struct kq_tbase;
struct kq_tgel;
struct kq_tmodel;
struct kq_tobj3d;
struct kq_tskin;
struct kq_tworld3d;
struct kq_txarray;

// Particle flags, the same word in the parameters and in each particle.
enum : uint32_t {
    KQ_PARTICLE_BOUNCE = 1,        // every frame: bounces on the floor height
    KQ_PARTICLE_BALLISTIC = 2,     // launch: ballistic set-up; every frame: ballistic vertical motion
    KQ_PARTICLE_RANDOMSPEED = 4,   // launch: random start velocity (y = 0 with KQ_PARTICLE_BALLISTIC)
    KQ_PARTICLE_RANDOMANGLE = 8,   // launch: random start angles
    KQ_PARTICLE_RANDOMSCALE = 16,  // launch: random start scale
    KQ_PARTICLE_JITTER = 32,       // every frame: random jitter of the position
    KQ_PARTICLE_RANDOMROTATION = 64, // launch: random rotation speeds
    KQ_PARTICLE_CAMERAX = 128,     // every frame: angle x, y or z is the level's camera angle
    KQ_PARTICLE_CAMERAY = 256,
    KQ_PARTICLE_CAMERAZ = 512,
};

// Live particles a level holds at most: a launch beyond that launches fewer.
constexpr int KQ_PARTICLE_MAXCOUNT = 65536;

struct kq_tparticleparam {
    uint32_t flags;
    int32_t life;                    // milliseconds, 0 unlimited
    float posx, posy, posz;          // emitter centre
    int32_t sector;                  // -1 none
    float angx, angy, angz;          // start angles
    float emitersizex, emitersizey, emitersizez; // half extents of the random start box
    float vectorx, vectory, vectorz; // start direction, normalised
    float rotationx, rotationy, rotationz; // angle units per millisecond
    int32_t globalr, globalg, globalb;
    float colorfade, colorfadestep;  // factor applied to r, g, b and its increment per millisecond
    float alphafade, alphafadestep;
    float alpha, r, g, b;            // 0..255
    float alphastep, rstep, gstep, bstep; // per millisecond
    float scale, scalestep;          // 0..255, per millisecond
    kq_tmodel* model;                // null for billboards
    int32_t material;
    int32_t render;
    float u, v, mapsize;             // the billboard's first texture corner and its square's side
    float size;
    float maxspeed;                  // factor of every start velocity
    float launchspeed, gravity, floor;
    kq_teng3dmatrix* matrix[2];      // work matrices, while a level is installed
};

// The emission parameters: zero at program start.
extern kq_tparticleparam* const ptr_tparticleparam;

struct kq_tparticle {
    uint32_t flags;
    int32_t sector;
    kq_tmodel* model;
    int32_t material;
    int32_t render;
    float u, v, mapsize, size;
    float posx, posy, posz;
    float angx, angy, angz;
    int32_t globalr, globalg, globalb;
    float colorfade, colorfadestep;
    float alphafade, alphafadestep;
    float alpha, r, g, b;
    float alphastep, rstep, gstep, bstep;
    float scale, scaleunused, scalestep;
    float speedx, speedy, speedz;    // units per millisecond
    float rotationx, rotationy, rotationz;
    float rotationunused[3];
    float floor;                     // bounce height
    int32_t life;                    // milliseconds, 0 unlimited
    float maxspeed;
    float starty, launchspeed, gravity;
    int32_t ballistictime;           // milliseconds since launch or the last bounce
    int32_t count;                   // age in milliseconds
    void* userpointer;               // free for scripts
};

// Where particles draw: the immediate-mode calls and the skin evaluation. The engine's own unless
// a sink is set (tests record the calls, benchmarks count them).
struct kq_tparticlesink {
    void (*camera)(float x, float y, float z, const kq_teng3dmatrix* matrix);
    void (*shader)(int channel, int material, int alpha, int r, int g, int b, int render);
    void (*begin)(int mode);
    void (*vertex)(float x, float y, float z, float r, float g, float b);
    void (*mapchannel)(float u, float v);
    void (*end)();
    void (*skin)(kq_tskin* skin, kq_tworld3d* world, int level, float x, float y, float z, int ax, int ay, int az,
                 kq_teng3dmatrix* matrix, kq_tskin* attachskin, int attachlevel, kq_tobj3d* attachobj3d,
                 uint32_t counter, uint32_t blendcounter, float weight, int mode);
};
// Null restores the engine's drawing.
void kq_particle_setsink(const kq_tparticlesink* sink);

// ---- Parameters -----------------------------------------------------------------------------------

// The life is clamped to at least 0.
void kq_particle_setflag(uint32_t flags, int life, float maxspeed);
void kq_particle_setinstance(kq_tmodel* model, int material, int render, float u, float v, float mapsize, float size);
void kq_particle_setpos(float x, float y, float z, int sector);
void kq_particle_setang(float x, float y, float z);
void kq_particle_setemitersize(float x, float y, float z);
// Stored normalised; a zero vector stays zero.
void kq_particle_setvector(float x, float y, float z);
void kq_particle_setrotation(float x, float y, float z);
void kq_particle_setglobalcolor(int r, int g, int b);
// Fade-in times in milliseconds: t > 0 starts that factor at 0 rising by 1/t; 0 keeps it at 1.
void kq_particle_setstartcolor(int alphatime, int colortime);
// Start values and steps reaching the end values at the end of the life in force (0 steps with
// life 0): set the life first.
void kq_particle_setcolor(float alpha, float r, float g, float b, float endalpha, float endr, float endg, float endb);
void kq_particle_setscale(float scale, float endscale);
void kq_particle_setgravity(float launchspeed, float gravity, float floor);
// The defaults, life 2000 first so that the steps use it.
void kq_particle_setdefaultparam();

// ---- Level ----------------------------------------------------------------------------------------

void kq_particle_install();
void kq_particle_uninstall();
// 0, or -1 when nothing can launch: a negative count, a level without a particle pool, or a model
// that is not one of the level's. At most KQ_PARTICLE_MAXCOUNT particles live in a level.
int kq_particle_launch(kq_tbase* base, int n);
// Moves, ages, expires and draws every particle of the level.
void kq_particle_display(kq_tbase* base);
// Only a particle of that level is deleted.
void kq_particle_delete(kq_tbase* base, kq_tparticle* particle);
void kq_particle_deleteall(kq_tbase* base);
kq_txarray* kq_particle_getxarray(kq_tbase* base);

// ---- One particle ---------------------------------------------------------------------------------

uint32_t kq_particle_getflag(kq_tparticle* particle);
kq_tmodel* kq_particle_getmodel(kq_tparticle* particle);
int kq_particle_getmaterial(kq_tparticle* particle);
int kq_particle_getrender(kq_tparticle* particle);
void kq_particle_getcoordmap(kq_tparticle* particle, float* u, float* v, float* mapsize);
void kq_particle_getpos(kq_tparticle* particle, float* x, float* y, float* z);
void kq_particle_getang(kq_tparticle* particle, float* x, float* y, float* z);
void kq_particle_getglobalcolor(kq_tparticle* particle, int32_t* r, int32_t* g, int32_t* b);
// Alpha by its fade factor, r, g, b by the colour fade factor, then the four steps.
void kq_particle_getcolor(kq_tparticle* particle, float* alpha, float* r, float* g, float* b, float* alphastep,
                          float* rstep, float* gstep, float* bstep);
void kq_particle_getscale(kq_tparticle* particle, float* scale, float* unused, float* step);
void kq_particle_getvector(kq_tparticle* particle, float* x, float* y, float* z);
void kq_particle_getrotation(kq_tparticle* particle, float* x, float* y, float* z, float* unused0, float* unused1,
                             float* unused2);
float kq_particle_getground(kq_tparticle* particle);
int kq_particle_getlifecount(kq_tparticle* particle);
float kq_particle_getmaxspeed(kq_tparticle* particle);
float kq_particle_getstarty(kq_tparticle* particle);
void kq_particle_getgravity(kq_tparticle* particle, float* launchspeed, float* gravity, int32_t* ballistictime);
int kq_particle_getcount(kq_tparticle* particle);
void kq_particle_changepos(kq_tparticle* particle, float x, float y, float z);
void kq_particle_changeang(kq_tparticle* particle, float x, float y, float z);
void kq_particle_changescale(kq_tparticle* particle, float scale);
void* kq_particle_getuserpointer(kq_tparticle* particle);
void kq_particle_setuserpointer(kq_tparticle* particle, void* pointer);

int kq_particle_ginstall(kq_tgel* gel);

// The framework's view: the same operations as static methods. Models and levels go as their
// records until their wrapper classes exist.
class kq_particle {
public:
    static void install() { kq_particle_install(); }
    static void uninstall() { kq_particle_uninstall(); }
    static void setflag(uint32_t flags, int life, float maxspeed) { kq_particle_setflag(flags, life, maxspeed); }
    static void setinstance(kq_tmodel* model, int material, int render, float u, float v, float mapsize, float size);
    static void setpos(float x, float y, float z, int sector) { kq_particle_setpos(x, y, z, sector); }
    static void setang(float x, float y, float z) { kq_particle_setang(x, y, z); }
    static void setemitersize(float x, float y, float z) { kq_particle_setemitersize(x, y, z); }
    static void setvector(float x, float y, float z) { kq_particle_setvector(x, y, z); }
    static void setrotation(float x, float y, float z) { kq_particle_setrotation(x, y, z); }
    static void setglobalcolor(int r, int g, int b) { kq_particle_setglobalcolor(r, g, b); }
    static void setstartcolor(int alphatime, int colortime) { kq_particle_setstartcolor(alphatime, colortime); }
    static void setcolor(float alpha, float r, float g, float b, float endalpha, float endr, float endg, float endb)
    {
        kq_particle_setcolor(alpha, r, g, b, endalpha, endr, endg, endb);
    }
    static void setscale(float scale, float endscale) { kq_particle_setscale(scale, endscale); }
    static void setgravity(float launchspeed, float gravity, float floor)
    {
        kq_particle_setgravity(launchspeed, gravity, floor);
    }
    static int launch(kq_tbase* base, int n);
    static void display(kq_tbase* base) { kq_particle_display(base); }
};
