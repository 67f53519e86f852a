// The level renderer: the frame lights, world lights and shadows of world objects, each actor drawn
// at the level of detail its distance asks, lit by the lights that reach it, with its shadow and the
// actors it carries; then particles, the display labels and hooks, and the end of the 3D frame.
#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_particle.h"
#include "engine/level/kq_skin.h"
#include "engine/render/kq_shadow3d.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"

namespace {

// Render mode of the shadows cast onto the world's faces.
constexpr uint32_t base_gourmap = 19;

// The differences are squared, so it does not matter which point comes first: (0, 0, 0) and (3, 4,
// 0) give the root of 25, which is 5.
float base_distance(float ax, float ay, float az, float bx, float by, float bz)
{
    const float dx = bx - ax, dy = by - ay, dz = bz - az;
    return kq_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
}

// Measures from the camera position stored in the level, the same one that is handed to the world
// before drawing. The level-of-detail and shadow distances are compared with this value.
float base_cameradistance(const kq_tbase* base, float x, float y, float z)
{
    return base_distance(base->cameraposx, base->cameraposy, base->cameraposz, x, y, z);
}

// Walks the pool of lights launched for the frame, not the level's own light array. The next cell
// is taken after the visit, unlike in kq_base_forprojectiles, so a visit must not delete its
// light. Without a pool nothing is visited.
template <typename Visit> void base_forframelights(kq_tbase* base, Visit visit)
{
    if (base->immediatelight == nullptr) return;
    for (void* cell = kq_xarray_getcellfirst(base->immediatelight, 0); cell != nullptr;
         cell = kq_xarray_getnextcell(base->immediatelight, cell))
        visit(static_cast<kq_tlight*>(cell));
}

// Neither the light's sector nor its distance is tested here; its radius goes along to the
// projection calls instead. The actor bit that base_gatherlights asks for is not needed either, so
// a light can cast the shadow of a body it does not light.
template <typename Visit> void base_forshadowlights(kq_tbase* base, Visit visit)
{
    base_forframelights(base, [&](kq_tlight* light) {
        if (kq_light_isenabled(light) && kq_light_isshadow(light)) visit(light);
    });
}

// (0, -1, 0) turned by the receiver's angles: the normal of its plane.
void base_shadownormal(const kq_tshadow& shadow, float* x, float* y, float* z)
{
    // With all three angles 0 the normal stays (0, -1, 0), which points up because y grows
    // downwards.
    kq_eng3d_rotatepoint3d(0.0f, -1.0f, 0.0f, shadow.ang[0], shadow.ang[1], shadow.ang[2], x, y, z);
}

// The setters take no handle: what they set holds until it is set again. Receivers differ in their
// settings, so this runs for each one ahead of its projections.
void base_shadowsettings(const kq_tshadow& shadow)
{
    kq_shadow3d_setcolor(shadow.color[0], shadow.color[1], shadow.color[2], shadow.color[3]);
    kq_shadow3d_setrender(static_cast<uint32_t>(shadow.render));
    kq_shadow3d_setmaterial(static_cast<uint32_t>(shadow.material));
    kq_shadow3d_setprecision(shadow.precision);
}

// What one frame of the level draws with: the camera matrix, whether shadows are drawn and whether a
// sector plane receiver takes over the actors' plane shadows.
struct base_frame {
    kq_tbase* base;
    kq_tworld3d* world;
    kq_teng3dmatrix* matrix;
    bool shadows;
    // Starts false and is raised by base_worldshadows. base_castonplanes reads it, so the world
    // shadows have to be handled before the actors are drawn.
    bool planereceivers;
};

// Hands the frame's world lights to the world and, in hardware mode, the point lights to the
// driver as well. It must run before the actors are drawn, since base_gatherlights relies on the
// sectors found here.
void base_addworldlights(kq_tbase* base)
{
    const bool driverlights = (kq_eng3d_getflag() & KQ_ENG3D_FLAG_HARDWARE) != 0;
    base_forframelights(base, [&](kq_tlight* light) {
        // The sector is refreshed ahead of the filters, so a light that is not a world light but
        // reaches actors has a current one too. The previous sector is passed along with the new
        // position.
        light->currentsector =
            kq_world3d_testsector(base->world3d, light->currentsector, light->posx, light->posy, light->posz);
        if (!kq_light_isenabled(light) || !kq_light_isworld(light)) return;
        // An ambient light ends here: it is added to the world but never reaches the driver call
        // below.
        if (kq_light_isambient(light)) {
            kq_world3d_addambient(base->world3d, light->colorr, light->colorg, light->colorb, light->posx,
                                  light->posy, light->posz, light->radius);
            return;
        }
        kq_world3d_addomni(base->world3d, light->colorr, light->colorg, light->colorb, light->posx, light->posy,
                           light->posz, light->radius);
        if (driverlights)
            kq_driver_render3daddstaticlight(light->posx, light->posy, light->posz, light->radius, light->colorr,
                                             light->colorg, light->colorb);
    });
}

// Shadows of single world objects; receivers of whole sectors (object -1) are only noted.
void base_worldshadows(base_frame& frame)
{
    // The planereceivers flag is raised by a receiver of any sector, rendered or not. Once the
    // level has one such receiver, no actor's shadow falls back to the plain ground plane.
    kq_tbase* base = frame.base;
    for (int i = 0; i < base->nbshadow; ++i) {
        const kq_tshadow& shadow = base->shadow[i];
        if (shadow.scn3d == nullptr) continue;
        if (shadow.obj3dindex == -1) {
            frame.planereceivers = true;
            continue;
        }
        if (!kq_world3d_issectorrendered(frame.world, shadow.sector)) continue;
        const kq_tobj3d* object = kq_scn3d_getindexedobj3d(shadow.scn3d, shadow.obj3dindex);
        if (object == nullptr) continue;
        // The centre of the bounding sphere is the object's position plus the sphere's own offset;
        // distance and visibility are both measured from it.
        const float cx = object->posx + object->spherex, cy = object->posy + object->spherey;
        const float cz = object->posz + object->spherez, r = object->sphere;
        const float d = base_cameradistance(base, cx, cy, cz);
        // A shadow reaches beyond the object that casts it, so the sphere and box are tested at
        // four times their size: a radius of 10 is tested as 40. An object slightly out of view
        // can thus still throw its shadow into it.
        if (d >= shadow.distancelod2 ||
            !kq_world3d_issphereboxvisible(frame.world, shadow.sector, cx, cy, cz, 4 * r, 4 * object->sizex,
                                           4 * object->sizey, 4 * object->sizez))
            continue;
        base_shadowsettings(shadow);
        float nx, ny, nz;
        base_shadownormal(shadow, &nx, &ny, &nz);
        base_forshadowlights(base, [&](const kq_tlight* light) {
            // Near objects are projected by the object itself, farther ones onto the plane through
            // the receiver's position. With limits of 500 and 1000, an object at 300 takes the
            // first call, one at 700 the second, and one at 1000 was already dropped above.
            if (d < shadow.distancelod1)
                kq_shadow3d_projectsrc(base->cameraposx, base->cameraposy, base->cameraposz, frame.matrix,
                                       shadow.obj3dindex, shadow.scn3d, light->posx, light->posy, light->posz,
                                       light->radius);
            else
                kq_shadow3d_projectplanesrc(base->cameraposx, base->cameraposy, base->cameraposz, frame.matrix,
                                            shadow.obj3dindex, shadow.scn3d, shadow.pos[0], shadow.pos[1],
                                            shadow.pos[2], nx, ny, nz, light->posx, light->posy, light->posz,
                                            light->radius);
        });
    }
}

// The distance asks for a level and the skin's scenes limit it. With limits of 1024 and 2048, a
// distance of 3000 gives 2 for a skin with a level 2 scene, 1 for a skin that stops at level 1,
// and 0 for one with neither. A skin that has level 2 is expected to have level 1 too, as that is
// returned without another look.
int base_levelofdetail(const kq_tbase* base, kq_tskin* skin, float d)
{
    if (kq_skin_getscn3d(skin, 2) != nullptr) return d >= base->distancelod2 ? 2 : (d >= base->distancelod1 ? 1 : 0);
    if (kq_skin_getscn3d(skin, 1) != nullptr) return d >= base->distancelod1 ? 1 : 0;
    return 0;
}

// Searches from the coarsest level down and ignores the distance: a skin with levels 0 and 1 gives
// 1. Level 0 is returned untested, which is why base_castshadow still checks the scene for null.
int base_shadowlevel(kq_tskin* skin)
{
    for (int level = KQ_SKIN_NBLEVEL - 1; level > 0; --level)
        if (kq_skin_getscn3d(skin, level) != nullptr) return level;
    return 0;
}

// A skin without animations can be drawn whatever the actor's index is. Otherwise the index must
// lie below the count: with 5 animations, 4 passes and 5 does not.
bool base_playable(const kq_tactor* actor, kq_tskin* skin)
{
    const int count = kq_skin_getnbanim(skin);
    return count == 0 || actor->anim < count;
}

// The frame lights summed for the light types that fold them into one colour; red -1 until taken,
// so that the actors a body carries take the carrier's.
struct base_lightsum {
    // A value of 1 stands for a full channel of 255. Several lights may add up to more than 1, as
    // nothing clamps the sum.
    float r = -1.0f, g = 0.0f, b = 0.0f;
};

// How a body of the chain is placed: at its carrier's pose, attached to an object of the carrier's
// skin, or free.
struct base_pose {
    const kq_tactor* anchor;   // position, angles, counters, sector, cylinder
    kq_tskin* attachskin;
    int attachlevel;
    // This pointer alone decides whether the body is attached. When it is null, base_process
    // passes no carrier skin even if attachskin is set, and the body stands at the anchor's pose.
    kq_tobj3d* attachobj3d;
};

void base_process(base_frame& frame, kq_tskin* skin, int level, const base_pose& pose, int mode)
{
    // Position, angles, matrix and animation counters are all the anchor's. A carried body
    // therefore follows its carrier's values here, not those of its own record.
    const kq_tactor* a = pose.anchor;
    const bool attached = pose.attachobj3d != nullptr;
    // Callers may pass a plain mode for an attached body, as base_light does with
    // KQ_SKIN_TRANSFORM; it is shifted to its attached counterpart. A mode already in the attached
    // range, such as KQ_SKIN_ATTACHDRAW, is left alone so that it is not shifted twice.
    if (attached && mode < KQ_SKIN_ATTACHORIGIN) mode += KQ_SKIN_ATTACHORIGIN;
    kq_skin_process(skin, frame.world, level, a->posx, a->posy, a->posz, a->angx, a->angy, a->angz, a->matrix,
                    attached ? pose.attachskin : nullptr, pose.attachlevel, pose.attachobj3d, a->lastcount,
                    a->blendcount, a->blendweight, mode);
}

// The lights that reach the anchor, added to the scene (types 3, 4) or summed (types 1, 2).
void base_gatherlights(base_frame& frame, const kq_tactor* anchor, int type, kq_tscn3d* scene, base_lightsum& sum)
{
    kq_tbase* base = frame.base;
    // Zeroing also removes the -1 that means not yet taken, so the sum counts as gathered even
    // when no light passes the filters below.
    sum = {0.0f, 0.0f, 0.0f};
    // A light counts as soon as its sphere touches the body, not just the anchor's point. With a
    // height of 40, a radius of 15 and a light radius of 100, lights nearer than 140 count.
    const float reach = std::max(anchor->cylinderheight, anchor->cylinderradius);
    base_forframelights(base, [&](const kq_tlight* light) {
        // A radius of 0 has to be turned away here because the weight below divides by it.
        if (!kq_light_isenabled(light) || light->radius == 0.0f || !kq_light_isactor(light)) return;
        // Lights in sectors not linked to the anchor's are left out however near they are. Both
        // sector numbers were refreshed earlier in the frame, by base_addworldlights and
        // kq_actor_computevisibility.
        if (!kq_world3d_issectorlinked(frame.world, light->currentsector, anchor->currentsector)) return;
        const float k =
            base_distance(light->posx, light->posy, light->posz, anchor->posx, anchor->posy, anchor->posz);
        if (k >= light->radius + reach) return;
        const bool ambient = kq_light_isambient(light);
        if (type >= 3) {
            if (ambient) {
                kq_scn3d_addambientdst(scene, light->colorr, light->colorg, light->colorb);
                return;
            }
            // The position is copied because the projection works in place: the light itself must
            // stay in world space for the next actors.
            float lx = light->posx, ly = light->posy, lz = light->posz;
            kq_eng3d_projectpointtocamera3d(base->cameraposx, base->cameraposy, base->cameraposz, frame.matrix, &lx,
                                            &ly, &lz);
            if (type == 4) {
                kq_scn3d_addomnidst(scene, light->colorr, light->colorg, light->colorb, lx, ly, lz, light->radius);
                return;
            }
            // The parallel light is given both the anchor and the light, so the anchor has to be
            // brought into the same camera space as the light.
            float ax = anchor->posx, ay = anchor->posy, az = anchor->posz;
            kq_eng3d_projectpointtocamera3d(base->cameraposx, base->cameraposy, base->cameraposz, frame.matrix, &ax,
                                            &ay, &az);
            kq_scn3d_addparallelomnidst(scene, light->colorr, light->colorg, light->colorb, ax, ay, az, lx, ly, lz,
                                        light->radius);
            return;
        }
        // Capped at 1 near the light, not floored: only lights within the radius plus the reach count.
        const float w = ambient ? 1.0f : std::min(1.0f - k / light->radius, 1.0f);
        // A light of radius 100 at distance 25 weighs 0.75, so a red of 200 adds 200 * 0.75 / 255,
        // about 0.59. An ambient light within reach weighs 1 at any distance.
        sum.r += light->colorr * w / 255.0f;
        sum.g += light->colorg * w / 255.0f;
        sum.b += light->colorb * w / 255.0f;
    });
}

// Dynamic lighting of a body's scene by its model's light type; the mode to draw it with.
int base_light(base_frame& frame, kq_tskin* skin, int level, int type, const base_pose& pose, base_lightsum& sum,
               int mode)
{
    // Other types take no dynamic light and keep the caller's mode. The sum then stays untaken, so
    // a carried actor whose type needs it gathers the lights itself, with the carrier as anchor.
    if (type < 1 || type > 4) return mode;
    kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
    // These types light the points after their transformation, so the scene is transformed before
    // any light is added. The returned mode then draws what is already transformed; the caller
    // must use it instead of its own.
    if (type >= 3) {
        base_process(frame, skin, level, pose, KQ_SKIN_TRANSFORM);
        mode = KQ_SKIN_DRAWTRANSFORMED;
    }
    if (sum.r < 0.0f) base_gatherlights(frame, pose.anchor, type, scene, sum);
    // The environment colour is set on the scene before the caller draws it, so this type needs no
    // separate transformation and keeps the mode. The factor 255 brings the sum back to the scale
    // of the light colours.
    if (type == 1) kq_scn3d_setenvlightcolor(scene, 255.0f * sum.r, 255.0f * sum.g, 255.0f * sum.b);
    if (type == 2) {
        // The multiplication works on the transformed scene and must come after this step. The
        // factors are passed unclamped: a sum of 1 gives 255, a sum of 2 gives 510.
        base_process(frame, skin, level, pose, KQ_SKIN_TRANSFORM);
        kq_scn3d_mulambientdst(scene, kq_float_toint(sum.r * 255.0f), kq_float_toint(sum.g * 255.0f),
                               kq_float_toint(sum.b * 255.0f));
        mode = KQ_SKIN_DRAWTRANSFORMED;
    }
    return mode;
}

// The exact shadow of a near body, cut out of the faces of each rendered sector's scene.
void base_castonsectors(const base_frame& frame, kq_tscn3d* caster)
{
    kq_tbase* base = frame.base;
    // One projection is made for each pair of rendered sector and shadow light, so the cost grows
    // with both. base_castshadow keeps this for bodies nearer than globalshadowdistancelod1.
    for (int s = kq_world3d_getnbsector(frame.world) - 1; s >= 0; --s) {
        if (!kq_world3d_issectorrendered(frame.world, s)) continue;
        kq_tscn3d* receiver = kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(frame.world, s));
        base_forshadowlights(base, [&](const kq_tlight* light) {
            const int32_t* c = base->globalshadowcolor;
            kq_shadow3d_setcolor(c[0], c[1], c[2], c[3]);
            kq_shadow3d_setrender(base_gourmap);
            kq_shadow3d_setprecision(base->globalshadowprecision);
            kq_shadow3d_projectdst(base->cameraposx, base->cameraposy, base->cameraposz, frame.matrix, caster,
                                   receiver, light->posx, light->posy, light->posz, light->radius);
        });
    }
}

// The shadow of a farther body on the ground plane under its anchor, or on the plane receivers of
// the anchor's sector when the level has some. A plane takes the shadow once per light, however
// many sectors are drawn: cast again, it would be blended over itself.
void base_castonplanes(const base_frame& frame, kq_tscn3d* caster, const kq_tactor* a, int sector, float planey)
{
    kq_tbase* base = frame.base;
    const float camx = base->cameraposx, camy = base->cameraposy, camz = base->cameraposz;
    base_forshadowlights(base, [&](const kq_tlight* light) {
        // Without plane receivers the shadow falls on a plane through the anchor's x and z at
        // planey, tilted by the anchor's ground normal and drawn with the level's global plane
        // settings.
        if (!frame.planereceivers) {
            const int32_t* c = base->globalshadowplanecolor;
            kq_shadow3d_setcolor(c[0], c[1], c[2], c[3]);
            kq_shadow3d_setrender(static_cast<uint32_t>(base->globalshadowplanerender));
            kq_shadow3d_setmaterial(static_cast<uint32_t>(base->globalshadowplanematerial));
            kq_shadow3d_setprecision(base->globalshadowprecision);
            kq_shadow3d_projectplanedst(camx, camy, camz, frame.matrix, caster, a->posx, planey, a->posz,
                                        a->groundnormx, a->groundnormy, a->groundnormz, light->posx, light->posy,
                                        light->posz, light->radius);
            return;
        }
        for (int i = 0; i < base->nbshadow; ++i) {
            const kq_tshadow& plane = base->shadow[i];
            // Takes whole-sector receivers of the body's own sector whose scene was found at
            // start. When the level has plane receivers but none in this sector, the body gets no
            // plane shadow at all.
            if (plane.scn3d == nullptr || plane.obj3dindex != -1 || plane.sector != sector) continue;
            base_shadowsettings(plane);
            float nx, ny, nz;
            base_shadownormal(plane, &nx, &ny, &nz);
            kq_shadow3d_projectplanedst(camx, camy, camz, frame.matrix, caster, plane.pos[0], plane.pos[1],
                                        plane.pos[2], nx, ny, nz, light->posx, light->posy, light->posz,
                                        light->radius);
        }
    });
}

// The body's shadow from its coarsest scene: onto the rendered sectors' scenes when near, else onto
// a plane.
void base_castshadow(base_frame& frame, kq_tskin* skin, const kq_tmodel* model, const base_pose& pose, float d)
{
    const kq_tactor* a = pose.anchor;
    const int level = base_shadowlevel(skin);
    kq_tscn3d* caster = kq_skin_getscn3d(skin, level);
    const int sector = kq_actor_getcurrentsector(const_cast<kq_tactor*>(a));
    // A body outside the sectors, or in one that is not drawn this frame, casts nothing. The null
    // test covers a skin without any scene, for which base_shadowlevel still answers 0.
    if (caster == nullptr || sector == -1 || !kq_world3d_issectorrendered(frame.world, sector)) return;
    // The shadow's level can differ from the one just drawn, so its scene is posed here before it
    // is projected.
    base_process(frame, skin, level, pose, KQ_SKIN_ORIGIN);
    if (d < frame.base->globalshadowdistancelod1) {
        base_castonsectors(frame, caster);
        return;
    }
    // A mirrored model's position is the centre of its cylinder, so the ground lies one height
    // lower, which is a larger y: position 100 and height 30 give 130. Other models stand with
    // their feet at the position.
    const float planey = a->posy + ((model->flag & KQ_MODEL_MIRRORCOLCYLINDER) != 0 ? model->cylinderheight : 0.0f);
    base_castonplanes(frame, caster, a, sector, planey);
}

// The level, the actor and the distance must all allow the shadow. The limit itself is excluded:
// with the default of 1024, a body at exactly 1024 casts none.
bool base_castsshadow(const base_frame& frame, const kq_tactor* actor, float d)
{
    return frame.shadows && (actor->flag & KQ_ACTOR_SHADOW) != 0 && d < frame.base->globalshadowdistancelod2;
}

// The actors a body carries, at its pose, level of detail and lights.
void base_drawlinked(base_frame& frame, kq_tactor* a, int level, float d, base_lightsum& sum)
{
    kq_tbase* base = frame.base;
    // The chain starts behind the carrier, which is already drawn. Carried actors get no
    // visibility test or distance of their own: they are marked visible and take the carrier's
    // distance. One that is hidden or cannot be played is skipped without ending the chain.
    for (kq_tactor* c = a->nextlink; c != nullptr; c = c->nextlink) {
        if ((c->flag & KQ_ACTOR_DISPLAY) == 0) continue;
        c->flag |= KQ_ACTOR_VISIBLE;
        c->cameradistance = d;
        kq_tmodel* model = c->model;
        kq_tskin* skin = model->skin;
        if (!base_playable(c, skin)) continue;
        // A hook result other than 0 raises the flag on the model, not on the actor. It therefore
        // holds for all actors sharing the model and is not lowered again here.
        if (kq_base_runactorhook(kq_hook_base_display3dactorbegincb, base, c) != 0) model->flag |= KQ_MODEL_DYNAMICGEOM;
        // The attachment object is looked up at the level the carrier was drawn with, since each
        // level has its own objects. When it is null the carried actor is placed at the carrier's
        // pose instead.
        const base_pose pose{a, a->model->skin, level, c->linkobj3d[level]};
        // The distance is the carrier's, but the choice depends on the carried skin's own scenes,
        // so the two may be drawn at different levels.
        const int lc = base_levelofdetail(base, skin, d);
        const int mode = base_light(frame, skin, lc, model->dynamiclighttype, pose, sum, KQ_SKIN_ATTACHDRAW);
        base_process(frame, skin, lc, pose, mode);
        if (base_castsshadow(frame, c, d)) base_castshadow(frame, skin, model, pose, d);
        kq_base_runactorhook(kq_hook_base_display3dactorendcb, base, c);
    }
}

// One actor or projectile; the carried actors too when it is an actor.
void base_drawactor(base_frame& frame, kq_tactor* a, bool actor)
{
    kq_tbase* base = frame.base;
    kq_tmodel* model = a->model;
    const float d = base_cameradistance(base, a->posx, a->posy, a->posz);
    // Stored ahead of the early returns, so actors without a model or with a custom skin have a
    // current distance as well.
    a->cameradistance = d;
    if (model == nullptr || model->customskin != nullptr) return;
    // Besides the visible flag, this refreshes the actor's sector, which the lights and the shadow
    // need below.
    kq_actor_computevisibility(base, a);
    kq_tskin* skin = model->skin;
    if ((a->flag & KQ_ACTOR_VISIBLE) == 0 || !base_playable(a, skin)) return;
    if (kq_base_runactorhook(kq_hook_base_display3dactorbegincb, base, a) != 0) model->flag |= KQ_MODEL_DYNAMICGEOM;
    const int level = base_levelofdetail(base, skin, d);
    // The begin hook may just have raised the flag, so the mode can only be chosen after it.
    const int mode = (model->flag & KQ_MODEL_DYNAMICGEOM) != 0 ? KQ_SKIN_NODRAW : KQ_SKIN_DRAW;
    const base_pose pose{a, nullptr, 0, nullptr};
    base_lightsum sum;
    // base_light is an argument of the call and so is finished first: the scene is transformed and
    // lit where its type needs it, and the mode it returns is the one used for drawing.
    base_process(frame, skin, level, pose, base_light(frame, skin, level, model->dynamiclighttype, pose, sum, mode));
    // Projectiles come with actor false: they cast no shadow and their link chain is not followed.
    if (actor && base_castsshadow(frame, a, d)) base_castshadow(frame, skin, model, pose, d);
    kq_base_runactorhook(kq_hook_base_display3dactorendcb, base, a);
    if (actor) base_drawlinked(frame, a, level, d, sum);
}

void base_drawactors(base_frame& frame, bool locked)
{
    kq_tbase* base = frame.base;
    // Cleared in a loop of its own, because drawing a carrier marks its carried actors visible.
    // Done in the drawing loop, it would wipe that mark from a carried actor with a higher index.
    for (int i = 0; i < base->nbactor; ++i) base->actor[i].flag &= ~KQ_ACTOR_VISIBLE;
    // Carried actors are skipped, as base_drawlinked draws them with their carrier. With the
    // display locked nothing is drawn, but the visible flags are still cleared.
    for (int i = 0; !locked && i < base->nbactor; ++i)
        if (base->actor[i].link == nullptr) base_drawactor(frame, &base->actor[i], true);
    kq_base_forprojectiles(base, [&](kq_tactor* projectile) {
        projectile->flag &= ~KQ_ACTOR_VISIBLE;
        if (!locked) base_drawactor(frame, projectile, false);
    });
}

// A missing class or a negative label, which means the class has no such label, runs nothing. No
// arguments are pushed.
void base_runlabel(kq_tgel* gel, int label)
{
    if (gel != nullptr && label >= 0) kq_zad_execute(gel, label, 0, 0.0f, 0);
}

} // namespace

void kq_base_startdisplay(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return;
    // Lifts the mark left by kq_base_forcedisplay; until then kq_base_enddisplay refuses to run.
    base->flag &= ~KQ_BASE_DISPLAYED;
    // The pool is emptied at the end of each frame, so the level's own lights have to be launched
    // into it again every time.
    if ((base->flag & KQ_BASE_LOCKDISPLAY) == 0)
        for (int i = 0; i < base->nblight; ++i)
            kq_base_launchimmediatelight(base, &base->light[i], 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 0);
    kq_world3d_setcamera(base->world3d, base->cameraposx, base->cameraposy, base->cameraposz, base->cameraangx,
                         base->cameraangy, base->cameraangz);
    kq_world3d_startdisplay(base->world3d, base->timer);
    kq_base_runhook(kq_hook_base_display3dbegincb, base);
}

void kq_base_enddisplay(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return;
    // The mark means that kq_base_forcedisplay has already ended this frame, so it is not ended a
    // second time.
    if ((base->flag & KQ_BASE_DISPLAYED) != 0) {
        kq_sys_assert("Error, kq_base::startdisplay() was not called!", kq_basesource, __LINE__);
        return;
    }
    kq_tworld3d* world = base->world3d;
    // The camera is set again because it may have moved since kq_base_startdisplay. The matrix
    // fetched for the frame below depends on it.
    kq_world3d_setcamera(world, base->cameraposx, base->cameraposy, base->cameraposz, base->cameraangx,
                         base->cameraangy, base->cameraangz);
    // Runs before the frame's lights are handed out, so lights that the script launches into the
    // pool still count in this frame.
    base_runlabel(base->gelclass, base->labeldisplay3d);
    const bool locked = (base->flag & KQ_BASE_LOCKDISPLAY) != 0;
    if (!locked) base_addworldlights(base);
    base_frame frame{base, world, kq_world3d_getmatrix(world), (base->flag & KQ_BASE_SHADOW) != 0, false};
    if (frame.shadows) kq_shadow3d_setcollisionid(static_cast<uint32_t>(base->globalshadowcollisionid));
    if (!locked && frame.shadows) base_worldshadows(frame);
    // The actors' labels run in a separate pass, so each of them is through before the first actor
    // is drawn.
    for (int i = 0; !locked && i < base->nbactor; ++i) {
        kq_tactor* actor = &base->actor[i];
        kq_base_runactorlabel(actor, actor->label[KQ_LABEL_DISPLAY3D], {});
    }
    // Called even when locked, because it also clears the visible flags.
    base_drawactors(frame, locked);
    if (!locked) kq_particle_display(base);
    kq_base_runhook(kq_hook_base_display3dendcb, base);
    kq_world3d_enddisplay(world, locked ? 0 : 1);
    // Frame lights live for one frame. They go before the hardware return below, so the pool is
    // empty on either path, and the 2D label and hook find no lights in it.
    kq_xarray_deletealldebug(base->immediatelight, kq_basesource, __LINE__);
    if ((kq_eng3d_getflag() & KQ_ENG3D_FLAG_HARDWARE) != 0) return;
    base_runlabel(base->gelclass, base->labeldisplay2d);
    kq_base_runhook(kq_hook_base_display2dcb, base);
}

void kq_base_forcedisplay(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return;
    kq_base_enddisplay(base);
    // Set after the frame is ended, since kq_base_enddisplay refuses a level that already carries
    // the mark.
    base->flag |= KQ_BASE_DISPLAYED;
}

void kq_actor_computevisibility(kq_tbase* base, kq_tactor* actor)
{
    if (base == nullptr || actor == nullptr) return;
    // Cleared first, so a hidden actor leaves without the flag. The sector is refreshed before the
    // display test and is therefore current for hidden actors too.
    actor->flag &= ~KQ_ACTOR_VISIBLE;
    actor->currentsector = kq_world3d_testsector(base->world3d, actor->currentsector, actor->posx, actor->posy,
                                                 actor->posz);
    if ((actor->flag & KQ_ACTOR_DISPLAY) == 0) return;
    // The cylinder stands on the feet (up is -y), or is centred on them when mirrored.
    const bool mirrored = actor->model != nullptr && (actor->model->flag & KQ_MODEL_MIRRORCOLCYLINDER) != 0;
    // With height 40, radius 10 and position 100, a standing cylinder gets a half height of 20 and
    // its centre at 80, covering 60 to 100. A mirrored one gets 40 and 100, covering 60 to 140.
    const float r = actor->cylinderradius, h = mirrored ? actor->cylinderheight : actor->cylinderheight / 2;
    const float cy = mirrored ? actor->posy : actor->posy - h;
    if (kq_world3d_issphereboxvisible(base->world3d, actor->currentsector, actor->posx, cy, actor->posz,
                                      std::max(h, r), r, h, r) != 0)
        actor->flag |= KQ_ACTOR_VISIBLE;
}

// From this distance on, level 1 is drawn. kq_base_start puts it back to 1024, so a value has to
// be set again after a restart.
void kq_base_setdistancelod1(kq_tbase* base, float distance)
{
    if (base != nullptr) base->distancelod1 = distance;
}

// Tested before distancelod1 for skins with a level 2 scene, so it should be the larger: with 1000
// and 500 here, a distance of 600 goes straight to level 2. A start resets it to 2048.
void kq_base_setdistancelod2(kq_tbase* base, float distance)
{
    if (base != nullptr) base->distancelod2 = distance;
}

// Applies to actor shadows on the ground plane; sector plane receivers bring their own colour. The
// values are stored in the order alpha, red, green, blue, without a range check.
void kq_base_setglobalshadowplanecolor(kq_tbase* base, int alpha, int red, int green, int blue)
{
    if (base == nullptr) return;
    int32_t* c = base->globalshadowplanecolor;
    c[0] = alpha, c[1] = red, c[2] = green, c[3] = blue;
}

void kq_base_setglobalshadowplanerender(kq_tbase* base, int render)
{
    if (base != nullptr) base->globalshadowplanerender = render;
}

void kq_base_setglobalshadowplanematerial(kq_tbase* base, int material)
{
    if (base != nullptr) base->globalshadowplanematerial = material;
}

// Colours the near shadows cast onto the sectors' scenes. Farther ones take the plane colour
// instead, so a body crossing globalshadowdistancelod1 changes from one to the other.
void kq_base_setglobalshadowcolor(kq_tbase* base, int alpha, int red, int green, int blue)
{
    if (base == nullptr) return;
    int32_t* c = base->globalshadowcolor;
    c[0] = alpha, c[1] = red, c[2] = green, c[3] = blue;
}

// Shared by the near shadows and the ground plane shadows; plane receivers carry their own
// precision.
void kq_base_setglobalshadowprecision(kq_tbase* base, float precision)
{
    if (base != nullptr) base->globalshadowprecision = precision;
}

// Below this distance a shadow is cast onto the sectors' scenes, from it on onto a plane. A start
// resets it to 512.
void kq_base_setglobalshadowdistancelod1(kq_tbase* base, float distance)
{
    if (base != nullptr) base->globalshadowdistancelod1 = distance;
}

// From this distance on actors cast no shadow. A value at or below globalshadowdistancelod1 leaves
// no range for plane shadows.
void kq_base_setglobalshadowdistancelod2(kq_tbase* base, float distance)
{
    if (base != nullptr) base->globalshadowdistancelod2 = distance;
}
