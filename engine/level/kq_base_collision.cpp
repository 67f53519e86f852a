// The level's collision queries: a moving body or a standing sphere against the level's event
// boxes, its world, its actors' cylinders and their posed skins.
#include <cmath>

#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"

namespace {

float base_length(kq_tvec v) { return std::sqrt(kq_math_dot(v, v)); }

// What a query carries from one test to the next.
struct base_query {
    kq_tbase* base;
    uint32_t mask;
    float radius;
    // Each test starts from the value the one before it left here, so the order of the tests
    // affects the outcome.
    kq_tvec at;       // the end of the movement, or the sphere's centre
    // The latest contact replaces earlier ones; it stays zero when nothing touches.
    kq_tvec normal;
    // Hit bits of the boxes, the world and the skins, joined with OR.
    int result;
};

void base_recordactor(int type, int index, const kq_tactor* actor)
{
    // The contact details go to one shared record, so a later contact overwrites these fields and
    // a caller must read them before the next query.
    kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
    info.type = type;
    info.actor = index;
    info.sector = actor->currentsector;
}

// A push by the actor's cylinder: the position goes to the two radii from the axis point q along
// dir. It moves the position and gives the normal, but does not count as a hit.
void base_pushbycylinder(base_query& query, int index, const kq_tactor* actor, kq_tvec q, kq_tvec dir)
{
    // With q at the origin, an actor radius of 2, a query radius of 1 and dir along +x, the
    // position becomes (3, 0, 0). The result bits are left alone, so a caller that looks only at
    // the return value does not notice the push.
    query.at = q + (actor->cylinderradius + query.radius) * dir;
    query.normal = dir;
    base_recordactor(3, index, actor);
    kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
    info.posx = query.at.x, info.posy = query.at.y, info.posz = query.at.z;
    info.normx = dir.x, info.normy = dir.y, info.normz = dir.z;
}

// The skin hit of the scene test, counted as the actor's.
void base_counthit(base_query& query, int hit, int index, const kq_tactor* actor, kq_tvec normal)
{
    // Without a hit the normal and the shared record must keep what an earlier contact wrote.
    if (hit == 0) return;
    base_recordactor(4, index, actor);
    query.normal = normal;
    query.result |= hit;
}

// ---- The moving body ------------------------------------------------------------------------------

void base_cylinderboxes(base_query& query, kq_tvec s)
{
    kq_tbase* base = query.base;
    for (int i = 0; i < kq_base_getnbeventbox(base); ++i) {
        kq_tvec n;
        // The start s is the same for every box, but the end is passed in place, so a box that
        // shortens the path shortens it for the boxes after it.
        const int hit = kq_eventbox_testcol3dcylinder(kq_base_getindexedeventbox(base, i), static_cast<int>(query.mask),
                                                      s.x, s.y, s.z, query.radius, &query.at.x, &query.at.y,
                                                      &query.at.z, &n.x, &n.y, &n.z);
        if (hit == 0) continue;
        ptr_teng3dcol3dinfo->eventbox = i;
        query.result |= hit;
        query.normal = n;
    }
}

void base_cylinderworld(base_query& query, kq_tvec s)
{
    kq_tvec n;
    const int hit = kq_world3d_testcol3dcylinder(query.base->world3d, static_cast<int>(query.mask), s.x, s.y, s.z,
                                                 query.radius, &query.at.x, &query.at.y, &query.at.z, &n.x, &n.y, &n.z);
    if (hit == 0) return;
    query.result |= hit;
    query.normal = n;
}

// Where the path comes closest to the axis the body stops at the two radii from it. A path touching
// the axis is put out horizontally towards the start, or along +x when the start is on the axis.
void base_cylinderactor(base_query& query, kq_tvec s, int index, const kq_tactor* actor, kq_tvec a0, kq_tvec a1)
{
    // Both points go in as the far ends of their segments and come back as the closest pair, ca on
    // the actor's axis and cb on the path.
    kq_tvec ca = a1, cb = query.at;
    kq_eng3d_projectsegmenttosegment(a0.x, a0.y, a0.z, &ca.x, &ca.y, &ca.z, s.x, s.y, s.z, &cb.x, &cb.y, &cb.z);
    const float d = base_length(cb - ca);
    // Exact contact at the sum of the radii is not a push. For an axis at x = 0, radii 2 and 1,
    // and a path at the axis's height from x = 5 to x = 1, the closest point is x = 1; d is 1,
    // below 3, and the body is put at x = 3.
    if (!(d < actor->cylinderradius + query.radius)) return;
    kq_tvec dir;
    if (d != 0.0f) {
        dir = (1.0f / d) * (cb - ca);
    } else {
        // The axis is vertical, so the height difference is dropped: pushing along y would only
        // slide the body along the axis. This branch also avoids dividing by a zero d.
        const kq_tvec away = {s.x - ca.x, 0.0f, s.z - ca.z};
        const float h = base_length(away);
        dir = h != 0.0f ? (1.0f / h) * away : kq_tvec{1.0f, 0.0f, 0.0f};
    }
    base_pushbycylinder(query, index, actor, ca, dir);
}

void base_cylinderskin(base_query& query, kq_tvec s, int index, kq_tactor* actor, kq_tvec a0, kq_tvec a1)
{
    const kq_tvec e = query.at;
    // Posing a skin is costly, so the actor's cylinder serves as a first filter. A path that stays
    // outside the cylinder never reaches the skin test, even where the skin sticks out further.
    if (!(kq_eng3d_getdistsegment(a0.x, a0.y, a0.z, a1.x, a1.y, a1.z, s.x, s.y, s.z, e.x, e.y, e.z) <
          actor->cylinderradius + query.radius))
        return;
    kq_tscn3d* scene = kq_base_posecollisionskin(query.base, actor, query.mask);
    // A null scene is returned before any object's visibility is touched, so there is nothing to
    // restore on this path.
    if (scene == nullptr) return;
    int32_t object = -1, face = -1;
    kq_tvec n;
    const int hit = kq_scn3d_testcol3dcylinderdst(scene, query.mask, s.x, s.y, s.z, query.radius, &query.at.x,
                                                  &query.at.y, &query.at.z, &object, &face, &n.x, &n.y, &n.z);
    base_counthit(query, hit, index, actor, n);
    // Must run whether or not there was a hit, otherwise the objects keep the visibility chosen
    // for the collision mask.
    kq_base_restorecollisionview(scene);
}

// ---- The standing sphere --------------------------------------------------------------------------

void base_sphereboxes(base_query& query)
{
    kq_tbase* base = query.base;
    for (int i = 0; i < kq_base_getnbeventbox(base); ++i) {
        kq_tvec o, n;
        // The sphere tests take the centre by value and write the corrected one to o, so query.at
        // moves only on a hit, and the next box then starts from there.
        const kq_tvec c = query.at;
        const int hit = kq_eventbox_testcol3dsphere(kq_base_getindexedeventbox(base, i), static_cast<int>(query.mask),
                                                    c.x, c.y, c.z, query.radius, &o.x, &o.y, &o.z, &n.x, &n.y, &n.z);
        if (hit == 0) continue;
        ptr_teng3dcol3dinfo->eventbox = i;
        query.result |= hit;
        query.at = o;
        query.normal = n;
    }
}

void base_sphereworld(base_query& query)
{
    kq_tvec o, n;
    const kq_tvec c = query.at;
    const int hit = kq_world3d_testcol3dsphere(query.base->world3d, static_cast<int>(query.mask), c.x, c.y, c.z,
                                               query.radius, &o.x, &o.y, &o.z, &n.x, &n.y, &n.z);
    // A miss leaves the position and normal from the event boxes in place.
    if (hit == 0) return;
    query.result |= hit;
    query.at = o;
    query.normal = n;
}

void base_sphereactor(base_query& query, int index, const kq_tactor* actor, kq_tvec a0, kq_tvec a1)
{
    kq_tvec q = query.at;
    // q goes in as the sphere's centre and comes back as the nearest point on the actor's axis.
    kq_eng3d_projectpointtosegment(&q.x, &q.y, &q.z, a0.x, a0.y, a0.z, a1.x, a1.y, a1.z);
    const float d = base_length(query.at - q);
    if (!(d < actor->cylinderradius + query.radius)) return;
    // A centre exactly on the axis has no direction of its own, so +x is used instead of dividing
    // by zero.
    base_pushbycylinder(query, index, actor, q, d != 0.0f ? (1.0f / d) * (query.at - q) : kq_tvec{1.0f, 0.0f, 0.0f});
}

void base_sphereskin(base_query& query, int index, kq_tactor* actor, kq_tvec a0, kq_tvec a1)
{
    const kq_tvec c = query.at;
    // Same filter as for the moving body, with the distance from a single point to the axis.
    if (!(kq_eng3d_getdistpointsegment(c.x, c.y, c.z, a0.x, a0.y, a0.z, a1.x, a1.y, a1.z) <
          actor->cylinderradius + query.radius))
        return;
    kq_tscn3d* scene = kq_base_posecollisionskin(query.base, actor, query.mask);
    if (scene == nullptr) return;
    int32_t object = -1, face = -1;
    kq_tvec o, n;
    const int hit = kq_scn3d_testcol3dspheredst(scene, query.mask, c.x, c.y, c.z, query.radius, &o.x, &o.y, &o.z,
                                                &object, &face, &n.x, &n.y, &n.z);
    if (hit != 0) query.at = o;
    base_counthit(query, hit, index, actor, n);
    kq_base_restorecollisionview(scene);
}

// Each actor the mask takes: its cylinder when the model makes it an obstacle and the flags ask for
// cylinders, else its skin when the model makes it one and the flags ask for skins.
template <typename Cylinder, typename Skin>
void base_foractors(base_query& query, int flags, int skinflag, Cylinder cylinder, Skin skin)
{
    kq_tbase* base = query.base;
    for (int j = 0; j < base->nbactor; ++j) {
        kq_tactor* actor = &base->actor[j];
        const kq_tmodel* model = actor->model;
        // One shared bit between the two masks is enough, so a mask of 0 takes no actor. The model
        // check also protects the flag reads below and the skin lookup in the posing step.
        if ((actor->collisionmask & query.mask) == 0 || model == nullptr) continue;
        kq_tvec a0, a1;
        kq_actor_getaxis(actor, &a0, &a1);
        // An actor gets at most one of the two tests. A model with both obstacle flags is tested
        // by its cylinder when the flags include KQ_BASE_COLCYLINDER; without that flag it falls
        // through to its skin, provided skinflag is set in the flags.
        if ((model->flag & KQ_MODEL_CYLINDEROBSTACLE) != 0 && (flags & KQ_BASE_COLCYLINDER) != 0)
            cylinder(j, actor, a0, a1);
        else if ((model->flag & KQ_MODEL_DYNAMICCOLLISION) != 0 && (flags & skinflag) != 0 && model->skin != nullptr)
            skin(j, actor, a0, a1);
    }
}

} // namespace

void kq_actor_getaxis(const kq_tactor* actor, kq_tvec* a, kq_tvec* b)
{
    // The axis normally runs down from the actor's position by the height; a mirrored one extends
    // by the height both ways and is twice as long. With posy 10 and a height of 4 it spans 10 to
    // 6, or 6 to 14 when mirrored. An actor without a model gets the plain form.
    const float h = actor->cylinderheight;
    const bool mirrored = actor->model != nullptr && (actor->model->flag & KQ_MODEL_MIRRORCOLCYLINDER) != 0;
    *a = {actor->posx, mirrored ? actor->posy - h : actor->posy, actor->posz};
    *b = {actor->posx, mirrored ? actor->posy + h : actor->posy - h, actor->posz};
}

kq_tscn3d* kq_base_posecollisionskin(kq_tbase* base, kq_tactor* actor, uint32_t mask)
{
    // The actor must have a model with a skin; base_foractors checks both before calling. The skin
    // belongs to the model, so actors sharing a model share it, and each has to be posed right
    // before its own test.
    kq_tskin* skin = actor->model->skin;
    // Searches from the highest level number down and takes the first level that has a scene;
    // level ends at -1 when none has.
    int level = KQ_SKIN_NBLEVEL - 1;
    while (level >= 0 && kq_skin_getscn3d(skin, level) == nullptr) --level;
    if (level < 0) return nullptr;
    kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
    for (int i = scene->nbobj3d - 1; i >= 0; --i) {
        kq_tobj3d* object = &scene->obj3d[i];
        // The marker remembers whether the object was visible, so it has to be written before the
        // mask changes the visibility. Whatever the marker held before is lost.
        if (kq_obj3d_ishided(object) != 0)
            kq_obj3d_resetmarker(object);
        else
            kq_obj3d_setmarker(object);
        // The mask alone decides what takes part: a hidden object with a matching id is shown for
        // the test, and a visible one without a match is hidden.
        if ((kq_obj3d_getcollisionid(object) & mask) == 0)
            kq_obj3d_hide(object);
        else
            kq_obj3d_unhide(object);
    }
    // Uses the actor's current placement and animation blend, so the skin is tested in the pose
    // the actor has now.
    kq_skin_process(skin, base->world3d, level, actor->posx, actor->posy, actor->posz, actor->angx, actor->angy,
                    actor->angz, actor->matrix, nullptr, 0, nullptr, actor->lastcount, actor->blendcount,
                    actor->blendweight, KQ_SKIN_ORIGIN);
    return scene;
}

void kq_base_restorecollisionview(kq_tscn3d* scene)
{
    // Relies on the markers set by kq_base_posecollisionskin, so it is meaningful only after that
    // call on the same scene, with the markers unchanged in between.
    for (int i = scene->nbobj3d - 1; i >= 0; --i) {
        kq_tobj3d* object = &scene->obj3d[i];
        if (kq_obj3d_ismarker(object) != 0)
            kq_obj3d_unhide(object);
        else
            kq_obj3d_hide(object);
    }
}

int kq_base_testcol3dcylinder(kq_tbase* base, int mask, float x1, float y1, float z1, float radius, float* x2,
                              float* y2, float* z2, float* nx, float* ny, float* nz, int flags)
{
    // x2, y2 and z2 are read here as the wanted end of the movement and overwritten at the end
    // with the corrected one.
    base_query query{base, static_cast<uint32_t>(mask), radius, kq_math_read(x2, y2, z2), {0, 0, 0}, 0};
    if (base != nullptr) {
        const kq_tvec s = {x1, y1, z1};
        // Event boxes are tested whatever the flags say; the world and the actors depend on them.
        base_cylinderboxes(query, s);
        if ((flags & KQ_BASE_COLWORLD) != 0) base_cylinderworld(query, s);
        base_foractors(
            query, flags, KQ_BASE_COLSKIN,
            [&](int j, kq_tactor* actor, kq_tvec a0, kq_tvec a1) { base_cylinderactor(query, s, j, actor, a0, a1); },
            [&](int j, kq_tactor* actor, kq_tvec a0, kq_tvec a1) { base_cylinderskin(query, s, j, actor, a0, a1); });
    }
    // Written for a null level too: the end comes back as it went in, the normal is zero and the
    // result is 0.
    kq_math_write(query.at, x2, y2, z2);
    kq_math_write(query.normal, nx, ny, nz);
    return query.result;
}

int kq_base_testcol3dsphere(kq_tbase* base, int mask, float x, float y, float z, float radius, float* ox, float* oy,
                            float* oz, float* nx, float* ny, float* nz, int flags)
{
    // The centre comes in by value, so the corrected one is returned apart from it in ox, oy and
    // oz, which equal the input when nothing touches.
    base_query query{base, static_cast<uint32_t>(mask), radius, {x, y, z}, {0, 0, 0}, 0};
    if (base != nullptr) {
        base_sphereboxes(query);
        if ((flags & KQ_BASE_COLWORLD) != 0) base_sphereworld(query);
        // The cylinder flag takes the skins as well.
        base_foractors(
            query, flags, KQ_BASE_COLCYLINDER,
            [&](int j, kq_tactor* actor, kq_tvec a0, kq_tvec a1) { base_sphereactor(query, j, actor, a0, a1); },
            [&](int j, kq_tactor* actor, kq_tvec a0, kq_tvec a1) { base_sphereskin(query, j, actor, a0, a1); });
    }
    kq_math_write(query.at, ox, oy, oz);
    kq_math_write(query.normal, nx, ny, nz);
    return query.result;
}

// ---- Script ---------------------------------------------------------------------------------------

namespace {

// The level, the mask, x, y, z and the radius, then six values: for the cylinder the end (read and
// written), the flags then the normal's x, and the normal's y and z; for the sphere the flags then
// the centre's x, its y and z, and the normal.
int base_scripttest(bool cylinder)
{
    void* base = nullptr;
    kq_zad_getargumentvoid(0, &base);
    if (base == nullptr) {
        // A null level is reported as an error and returns 0 without writing any script argument.
        kq_geltools_error(kq_basesource, __LINE__);
        return 0;
    }
    int mask = 0, flags = 0;
    float v[4], out[6] = {};
    kq_zad_getargumentint(1, &mask);
    for (int i = 0; i < 4; ++i) kq_zad_getargumentfloat(2 + i, &v[i]);
    if (cylinder) {
        // Only the cylinder has an end point to read, which moves its flags to argument 9; the
        // sphere has them at argument 6.
        for (int i = 0; i < 3; ++i) kq_zad_getargumentfloat(6 + i, &out[i]);
        kq_zad_getargumentint(9, &flags);
    } else {
        kq_zad_getargumentint(6, &flags);
    }
    auto* level = static_cast<kq_tbase*>(base);
    const int result = cylinder ? kq_base_testcol3dcylinder(level, mask, v[0], v[1], v[2], v[3], &out[0], &out[1],
                                                            &out[2], &out[3], &out[4], &out[5], flags)
                                : kq_base_testcol3dsphere(level, mask, v[0], v[1], v[2], v[3], &out[0], &out[1],
                                                          &out[2], &out[3], &out[4], &out[5], flags);
    // Arguments 6 to 11 are all written back, including the one that held the flags, so this must
    // come after the flags are read.
    for (int i = 0; i < 6; ++i) kq_zad_setargumentfloat(6 + i, out[i]);
    return result;
}

} // namespace

// Both script entries share base_scripttest and differ only in the shape they ask for; the
// container and plugin parameters are not used.
int kq_gbase_testcol3dcylinder(kq_tgelcontainer*, kq_tplugin*) { return base_scripttest(true); }

int kq_gbase_testcol3dsphere(kq_tgelcontainer*, kq_tplugin*) { return base_scripttest(false); }
