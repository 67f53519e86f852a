// Actor collisions: the walking and swept tests through the installed level's queries, the
// separation of two actors, tests against an actor's posed body and event boxes, line of sight,
// distances and directions, and the collision settings.
#include <cmath>

#include "engine/core/kq_math.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// Answer of the visibility test when the target is outside the field, no level is installed or the
// request is unusable; 0.0 is the opposite answer, seen.
constexpr float actor_unseen = 65536.0f;
// How far the ground probe looks below (and, after a move, above) the test point.
constexpr float actor_groundreach = 32768.0f;
constexpr int actor_everything = -1;

kq_tvec actor_pos(const kq_tactor* actor) { return {actor->posx, actor->posy, actor->posz}; }
kq_tvec actor_lastpos(const kq_tactor* actor) { return {actor->lastposx, actor->lastposy, actor->lastposz}; }

float actor_length(kq_tvec v) { return std::sqrt(kq_math_dot(v, v)); }

bool actor_mirrored(const kq_tactor* actor)
{
    return actor->model != nullptr && (actor->model->flag & KQ_MODEL_MIRRORCOLCYLINDER) != 0;
}

// An actor without a model weighs 0, which the pair separation treats as not giving way to an
// actor that has a mass.
int actor_mass(const kq_tactor* actor) { return actor->model != nullptr ? actor->model->mass : 0; }

// The installed level's queries with every flag; end and centre are corrected in place.
int actor_sweep(int mask, kq_tvec start, float radius, kq_tvec& end, kq_tvec& normal)
{
    // main_tbase goes in unchecked, so the callers test it for null first. On entry end holds the
    // wanted destination.
    return kq_base_testcol3dcylinder(main_tbase, mask, start.x, start.y, start.z, radius, &end.x, &end.y, &end.z,
                                     &normal.x, &normal.y, &normal.z, actor_everything);
}

int actor_push(int mask, float radius, kq_tvec& centre)
{
    // The query needs a place for the normal, but this one is dropped: pushing a sphere out leaves
    // the recorded normals alone.
    kq_tvec normal;
    return kq_base_testcol3dsphere(main_tbase, mask, centre.x, centre.y, centre.z, radius, &centre.x, &centre.y,
                                   &centre.z, &normal.x, &normal.y, &normal.z, actor_everything);
}

// The actor's own mask is 0 while it tests, so that it does not hit itself.
class actor_maskoff {
public:
    // Saves the mask and clears it; the destructor puts it back at the end of the scope, whichever
    // return is taken. A mask set on the actor inside that scope would be overwritten.
    explicit actor_maskoff(kq_tactor* actor) : actor_(actor), mask_(actor->collisionmask) { actor->collisionmask = 0; }
    ~actor_maskoff() { actor_->collisionmask = mask_; }
    actor_maskoff(const actor_maskoff&) = delete;
    actor_maskoff& operator=(const actor_maskoff&) = delete;

private:
    kq_tactor* actor_;
    uint32_t mask_;
};

// A pending forced collision, consumed: the result a test starts from.
int actor_takeforced(kq_tactor* actor)
{
    // Read before the bit is cleared, so one request affects a single test.
    const int forced = kq_actor_hasflagbit(actor, KQ_ACTOR_FORCECOLLISION);
    actor->flag &= ~KQ_ACTOR_FORCECOLLISION;
    return forced;
}

// One level of the body: the move swept at the height, then a sphere pushed out there.
int actor_sweeplevel(const kq_tactor* actor, int mask, float b, float starty, float endy, float sphere, kq_tvec& t)
{
    const kq_tvec last = actor_lastpos(actor);
    kq_tvec normal;
    // x and z arrive as the previous level left them; only the height is replaced.
    t.y = endy;
    int result = actor_sweep(mask, {last.x, starty, last.z}, b, t, normal);
    // The sweep may have changed y. Resetting it keeps just the sideways correction and tests the
    // sphere at the intended height.
    t.y = endy;
    result |= actor_push(mask, sphere, t);
    return result;
}

// The ground under t: the collision position's y and the ground normal on a hit.
void actor_probeground(kq_tactor* actor, int mask, float b, float y, kq_tvec t, bool moved)
{
    // y grows downwards, so below means a larger y and the normal of a flat floor is (0, -1, 0).
    kq_tvec end = {t.x, y + actor_groundreach, t.z}, normal;
    int hit = actor_sweep(mask, {t.x, y, t.z}, b, end, normal);
    // After a move the body may have ended up under the floor, so a second sweep comes down from
    // above to the test height. If that misses too, defaults are stored; an actor that has not
    // moved keeps its earlier normal and the colposy set by the caller.
    if (hit == 0 && moved) {
        end = {t.x, y, t.z};
        hit = actor_sweep(mask, {t.x, y - actor_groundreach, t.z}, b, end, normal);
        if (hit == 0) {
            actor->colposy = 0.0f;
            actor->groundnormx = 0.0f, actor->groundnormy = -1.0f, actor->groundnormz = 0.0f;
        }
    }
    if (hit == 0) return;
    // end is the centre of the stopped probe, and flat ground lies one radius lower: a centre at y
    // 90 with b 10 gives ground at 100.
    actor->colposy = end.y + b;
    actor->groundnormx = normal.x, actor->groundnormy = normal.y, actor->groundnormz = normal.z;
}

// The line from the eye towards the aim point: 0.0 when nothing stops it, else how far short of the
// aim point it stops.
float actor_line(int mask, kq_tvec eye, kq_tvec aim, float radius)
{
    // With no level to sweep through, the answer is unseen, not clear.
    if (main_tbase == nullptr) return actor_unseen;
    kq_tvec end = aim, normal;
    if (actor_sweep(mask, eye, radius, end, normal) == 0) return 0.0f;
    return actor_length(aim - end);
}

// Wraps an angle into 0 to KQ_ENG3D_FULLTURN - 1, negative ones included. The mask works only
// while the full turn is a power of two.
int actor_angle(int angle) { return angle & (KQ_ENG3D_FULLTURN - 1); }

} // namespace

// Moves the actor from its last position to the current one: the body is stopped sideways first,
// then the ground is probed under the corrected spot. Only posx and posz are written back; posy
// stays, and the ground height is left in colposy for the caller. The last position is read here
// but not advanced.
int kq_actor_testcol2d(kq_tactor* actor, int mask, float a, float b, float c)
{
    if (actor == nullptr || main_tbase == nullptr) return 0;
    int result = actor_takeforced(actor);
    // These stand if the test returns early, and colposy also stands if an unmoved actor finds no
    // ground.
    actor->colposx = actor->posx, actor->colposy = actor->posy, actor->colposz = actor->posz;
    // A forced collision has already been consumed at this point, and KQ_ACTOR_COLLISION keeps the
    // value of the previous test.
    if ((actor->flag & KQ_ACTOR_NOCOLLISION3D) != 0) return 0;
    const bool moved =
        actor->lastposx != actor->posx || actor->lastposy != actor->posy || actor->lastposz != actor->posz;
    actor_maskoff maskoff(actor);
    const float h = actor->cylinderheight, y = actor->posy, lasty = actor->lastposy;
    kq_tvec t = {actor->posx, y + a, actor->posz};
    // Without a move, or with 2D collision off, the sideways part is skipped but the ground probe
    // still runs.
    if ((actor->flag & KQ_ACTOR_NOCOLLISION2D) == 0 && moved) {
        // c selects the body's shape. Zero or less tests one level with the cylinder radius; above
        // zero, spheres of radius c are used, two of them when c - a < h - c. With c 30 and a -30,
        // a height of 100 gives 60 < 70 and two levels; a height of 80 gives 60 < 50, which fails,
        // and one level.
        if (c <= 0.0f) {
            result |= actor_sweeplevel(actor, mask, b, lasty + a, y + a, actor->cylinderradius, t);
        } else {
            // A body tall enough for two spheres is tested at its top first.
            if (c - a < h - c) result |= actor_sweeplevel(actor, mask, b, lasty - h + c / 2, y - h + c, c, t);
            // Its destination is the x and z already corrected by the top level, if that ran, so
            // the correction there is not lost.
            result |= actor_sweeplevel(actor, mask, b, lasty + a, y + a, c, t);
        }
    }
    actor->colposx = t.x, actor->colposz = t.z;
    actor_probeground(actor, mask, b, y + a, t, moved);
    actor->posx = actor->colposx, actor->posz = actor->colposz;
    // Only body hits and a forced collision count; finding ground does not set the flag.
    kq_actor_setflagbit(actor, KQ_ACTOR_COLLISION, result != 0);
    return result;
}

// Sweeps one sphere from the last position to the current one and takes over the resulting end in
// all three axes, unlike the walking test, which leaves posy alone. The NOCOLLISION flags are not
// consulted. Without a hit the stored 3D normal stays that of an earlier one, even when a forced
// collision makes the result nonzero.
int kq_actor_testcol3d(kq_tactor* actor, int mask, float radius)
{
    if (actor == nullptr || main_tbase == nullptr) return 0;
    int result = actor_takeforced(actor);
    actor_maskoff maskoff(actor);
    kq_tvec end = actor_pos(actor), normal;
    if (actor_sweep(mask, actor_lastpos(actor), radius, end, normal) != 0) {
        actor->col3dnormx = normal.x, actor->col3dnormy = normal.y, actor->col3dnormz = normal.z;
        result = 1;
    }
    actor->posx = actor->colposx = end.x;
    actor->posy = actor->colposy = end.y;
    actor->posz = actor->colposz = end.z;
    kq_actor_setflagbit(actor, KQ_ACTOR_COLLISION, result != 0);
    return result;
}

// Pushes two overlapping cylinders apart in the ground plane and returns 1 if they overlapped.
// Both actors' positions may change, and the new ones are not tested against the level here.
int kq_actor_recalecol2dactor(kq_tactor* a, kq_tactor* b)
{
    if (a == nullptr || b == nullptr || a == b || main_tbase == nullptr) return 0;
    if ((a->flag & KQ_ACTOR_NOCOLLISIONACTOR) != 0 || (a->collisionmask & b->collisionmask) == 0) return 0;
    const float ha = a->cylinderheight, hb = b->cylinderheight, dy = b->posy - a->posy;
    // With y growing downwards, a positive dy puts b lower, and the lower actor's height is the
    // limit. If hb is 100, a dy of 120 means apart; if b is mirrored and ha is 90, the limit
    // becomes 190 and they still overlap.
    const bool apart = dy > 0.0f ? dy > (actor_mirrored(b) ? hb + ha : hb) : -dy > (actor_mirrored(a) ? ha + hb : ha);
    if (apart) return 0;
    float dx = b->posx - a->posx, dz = b->posz - a->posz;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Actors on the same spot have no direction to part along: dx and dz stay 0 and neither moves,
    // though the call still returns 1.
    if (d != 0.0f) dx /= d, dz /= d;
    // Depth of the overlap: radii 30 and 20 at distance 42 give 8. Cylinders that merely touch
    // give 0 and are left alone.
    const float p = a->cylinderradius + b->cylinderradius - d;
    if (p <= 0.0f) return 0;
    // By default a takes the whole correction. This holds when b has actor collision disabled, or
    // when b alone has mass 0.
    float back = p, forward = 0.0f;
    if ((b->flag & KQ_ACTOR_NOCOLLISIONACTOR) == 0) {
        const int ma = actor_mass(a), mb = actor_mass(b);
        // Also catches two masses of 0, which would otherwise divide by zero below.
        if (ma == mb) {
            back = forward = p / 2;
        } else if (ma == 0) {
            back = 0.0f, forward = p;
        } else if (mb != 0) {
            // Each actor moves by its own mass's share of the total: an overlap of 8 with masses 1
            // and 3 moves a by 2 and b by 6.
            back = p * static_cast<float>(ma) / static_cast<float>(ma + mb);
            forward = p * static_cast<float>(mb) / static_cast<float>(ma + mb);
        }
    }
    a->posx -= dx * back, a->posz -= dz * back;
    b->posx += dx * forward, b->posz += dz * forward;
    return 1;
}

// Measures the distance between b's axis and the path a took since its last position, so a fast
// actor passing through b within one move is still noticed. Nobody is moved, and only a's disable
// flag is checked.
int kq_actor_testcol2dactor(kq_tactor* a, kq_tactor* b)
{
    if (a == nullptr || b == nullptr || (a->flag & KQ_ACTOR_NOCOLLISIONACTOR) != 0) return 0;
    if ((a->collisionmask & b->collisionmask) == 0) return 0;
    kq_tvec b0, b1;
    kq_actor_getaxis(b, &b0, &b1);
    const kq_tvec last = actor_lastpos(a), pos = actor_pos(a);
    const float d = kq_eng3d_getdistsegment(b0.x, b0.y, b0.z, b1.x, b1.y, b1.z, last.x, last.y, last.z, pos.x, pos.y,
                                            pos.z);
    return d < a->cylinderradius + b->cylinderradius ? 1 : 0;
}

// Tests a segment against the actor's posed collision skin. The distance to the cylinder axis
// comes first, so that a segment out of reach costs no posing.
int kq_actor_testevent(kq_tbase* base, kq_tactor* actor, int steps, int mask, float x1, float y1, float z1, float x2,
                       float y2, float z2)
{
    if (base == nullptr || actor == nullptr) return 0;
    const kq_tmodel* model = actor->model;
    if (model == nullptr || model->skin == nullptr || (model->flag & KQ_MODEL_DYNAMICCOLLISION) == 0) return 0;
    kq_tvec a0, a1;
    kq_actor_getaxis(actor, &a0, &a1);
    // Written as a negated less-than, so a NaN distance is rejected too.
    if (!(kq_eng3d_getdistsegment(a0.x, a0.y, a0.z, a1.x, a1.y, a1.z, x1, y1, z1, x2, y2, z2) < actor->cylinderradius))
        return 0;
    const auto bits = static_cast<uint32_t>(mask);
    kq_tscn3d* scene = kq_base_posecollisionskin(base, actor, bits);
    if (scene == nullptr) return 0;
    int hit = 0;
    // The loop ends through its condition, not a return, because a posed scene must reach the
    // restore call below.
    for (int i = scene->nbobj3d - 1; i >= 0 && hit == 0; --i) {
        kq_tobj3d* object = &scene->obj3d[i];
        if ((kq_obj3d_getcollisionid(object) & bits) != 0)
            hit = kq_obj3d_testcol3dinsidedst(object, steps, x1, y1, z1, x2, y2, z2) != 0 ? 1 : 0;
    }
    kq_base_restorecollisionview(scene);
    return hit;
}

// The unnamed float is ignored; the box is tested against the move from the last position to the
// current one.
int kq_actor_testeventbox(kq_tactor* actor, kq_teventbox* eventbox, float, int mask)
{
    if (actor == nullptr || eventbox == nullptr) return 0;
    return kq_eventbox_test(eventbox, mask, actor->lastposx, actor->lastposy, actor->lastposz, actor->posx,
                            actor->posy, actor->posz);
}

// Bit 1 of mode asks for the field of view, bit 2 for a free line, and both together require both.
// The distance limits come before either: nearer than near counts as seen at once, and beyond far
// the distance itself is returned, so 1200 with a far of 1000 gives 1200.
float kq_actor_checkactorvisible(kq_tactor* observer, kq_tactor* target, int angle, int mask, int mode, float near,
                                 float far, float eye, float aim, float radius)
{
    if (observer == nullptr || target == nullptr || observer == target) return actor_unseen;
    const kq_tvec d = actor_pos(target) - actor_pos(observer);
    const float d2 = kq_math_dot(d, d);
    if (d2 < near * near) return 0.0f;
    if (d2 > far * far) return std::sqrt(d2);
    const kq_tvec o = actor_pos(observer), p = {target->posx, target->posy + aim, target->posz};
    auto infield = [&] {
        int yaw = kq_eng3d_getargument(d.x, d.z) + KQ_ENG3D_QUARTERTURN;
        // A copy, because the call below takes pointers and must not alter the observer.
        int heading = observer->angy;
        kq_eng3d_prepinterpolang(&yaw, &heading);
        // angle is the half width of the field: 100 accepts differences from -99 to 99.
        return std::abs(yaw - heading) < angle;
    };
    if ((mode & 3) == 3) {
        if (!infield()) return actor_unseen;
        // In this mode a radius of 0 or less skips the line, and being in the field is enough.
        return radius > 0.0f ? actor_line(mask, {o.x, o.y + eye, o.z}, p, radius) : 0.0f;
    }
    if ((mode & 1) != 0) return infield() ? 0.0f : actor_unseen;
    if ((mode & 2) != 0) return actor_line(mask, {o.x, o.y - eye, o.z}, p, radius);
    return actor_unseen;
}

float kq_actor_getactordistance3d(kq_tactor* a, kq_tactor* b)
{
    return a != nullptr && b != nullptr ? actor_length(actor_pos(b) - actor_pos(a)) : 0.0f;
}

// Height counts four times, so actors on different floors seem far apart: 3 across and 1 up gives
// the root of 9 + 16, which is 5.
float kq_actor_getactordistance2d(kq_tactor* a, kq_tactor* b)
{
    if (a == nullptr || b == nullptr) return 0.0f;
    const kq_tvec d = actor_pos(b) - actor_pos(a);
    return actor_length({d.x, 4.0f * d.y, d.z});
}

// Gives the pitch and yaw that point from a to b, and their differences from a's own angles. All
// four outputs must be valid even for a null actor, since they are zeroed first.
void kq_actor_getactorangdelta(kq_tactor* a, kq_tactor* b, int* pitch, int* dpitch, int* yaw, int* dyaw)
{
    *pitch = *dpitch = *yaw = *dyaw = 0;
    if (a == nullptr || b == nullptr) return;
    const kq_tvec d = actor_pos(b) - actor_pos(a);
    *pitch = -kq_eng3d_getargument(std::sqrt(d.x * d.x + d.z * d.z), d.y);
    *yaw = kq_eng3d_getargument(d.x, d.z) + KQ_ENG3D_QUARTERTURN;
    // Copies, so that the reported pitch and yaw stay as measured.
    int p = *pitch, y = *yaw;
    kq_eng3d_prepinterpolang(&p, &a->angx);
    kq_eng3d_prepinterpolang(&y, &a->angy);
    *dpitch = p - a->angx;
    *dyaw = y - a->angy;
}

float kq_actor_getcameradistance(kq_tactor* actor) { return actor != nullptr ? actor->cameradistance : 0.0f; }

// Unit vector of the actor's facing, from pitch and yaw only; roll has no effect. With both angles
// 0 it is (0, 0, -1).
void kq_actor_getvector3d(kq_tactor* actor, float* x, float* y, float* z)
{
    *x = *y = *z = 0.0f;
    if (actor == nullptr) return;
    const int ax = actor_angle(-actor->angx), ay = actor_angle(-actor->angy);
    *x = -kq_eng3d_getfsin(ay) * kq_eng3d_getfcos(ax);
    *y = kq_eng3d_getfsin(ax);
    *z = -kq_eng3d_getfcos(ay) * kq_eng3d_getfcos(ax);
}

// Turns a vector by the actor's yaw, in place. At yaw 0 both components change sign: (1, 2)
// becomes (-1, -2).
void kq_actor_transformvector2d(kq_tactor* actor, float* x, float* z)
{
    if (actor == nullptr) return;
    const int back = actor_angle(-actor->angy), side = actor_angle(KQ_ENG3D_QUARTERTURN - actor->angy);
    // Both results need both inputs, so these are saved before the first write.
    const float vx = *x, vz = *z;
    *x = -(vz * kq_eng3d_getfsin(back) + vx * kq_eng3d_getfsin(side));
    *z = -(vz * kq_eng3d_getfcos(back) + vx * kq_eng3d_getfcos(side));
}

// Applies all three angles in place. With all of them 0, x and z change sign and y does not: (1,
// 2, 3) becomes (-1, 2, -3).
void kq_actor_transformvector3d(kq_tactor* actor, float* x, float* y, float* z)
{
    if (actor == nullptr) return;
    const int a = actor_angle(actor->angx), b = actor_angle(actor->angy), c = actor_angle(actor->angz);
    const float sa = kq_eng3d_getfsin(a), ca = kq_eng3d_getfcos(a);
    const float sb = kq_eng3d_getfsin(b), cb = kq_eng3d_getfcos(b);
    const float sc = kq_eng3d_getfsin(c), cc = kq_eng3d_getfcos(c);
    const float vx = *x, vy = *y, vz = *z;
    *x = -(vx * cb * cc - vy * (cc * sa * sb + ca * sc) + vz * (sa * sc - cc * ca * sb));
    *y = -(-vx * cb * sc - vy * (ca * cc - sa * sb * sc) + vz * (sa * cc + sc * ca * sb));
    *z = -(vx * sb + vy * sa * cb + vz * ca * cb);
}

// ---- Settings -------------------------------------------------------------------------------------

void kq_actor_getcolcylinder(kq_tactor* actor, float* height, float* radius)
{
    *height = actor != nullptr ? actor->cylinderheight : 0.0f;
    *radius = actor != nullptr ? actor->cylinderradius : 0.0f;
}

void kq_actor_setcolcylinder(kq_tactor* actor, float height, float radius)
{
    if (actor == nullptr) return;
    actor->cylinderheight = height;
    actor->cylinderradius = radius;
}

int kq_actor_getcolcylinderid(kq_tactor* actor) { return actor != nullptr ? static_cast<int>(actor->collisionmask) : 0; }

// The id is a set of bits. Pair tests skip actors that share none: 5 and 4 can meet, 5 and 2
// cannot, and 0 meets nobody.
void kq_actor_setcolcylinderid(kq_tactor* actor, int id)
{
    if (actor != nullptr) actor->collisionmask = static_cast<uint32_t>(id);
}

// Lasts for one test: the next walking or swept test consumes it.
void kq_actor_forcecollision(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_FORCECOLLISION, true); }

void kq_actor_enablecollision2d(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_NOCOLLISION2D, false); }
// The flags are negative, so setting one disables. This one stops only the sideways part of the
// walking test.
void kq_actor_disablecollision2d(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_NOCOLLISION2D, true); }
int kq_actor_iscollision2d(kq_tactor* actor)
{
    return actor != nullptr && kq_actor_hasflagbit(actor, KQ_ACTOR_NOCOLLISION2D) == 0 ? 1 : 0;
}

void kq_actor_enablecollision3d(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_NOCOLLISION3D, false); }
// Switches off the whole walking test, ground probe included; the swept test does not read it.
void kq_actor_disablecollision3d(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_NOCOLLISION3D, true); }
int kq_actor_iscollision3d(kq_tactor* actor)
{
    return actor != nullptr && kq_actor_hasflagbit(actor, KQ_ACTOR_NOCOLLISION3D) == 0 ? 1 : 0;
}

void kq_actor_enablecollisionactor(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_NOCOLLISIONACTOR, false); }
// Stops tests made with this actor as the first of the pair. As the second it can still be hit,
// but the separation no longer moves it.
void kq_actor_disablecollisionactor(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_NOCOLLISIONACTOR, true); }
int kq_actor_iscollisionactor(kq_tactor* actor)
{
    return actor != nullptr && kq_actor_hasflagbit(actor, KQ_ACTOR_NOCOLLISIONACTOR) == 0 ? 1 : 0;
}

// Reflects the latest walking or swept test that ran to its end; pair tests do not touch it.
int kq_actor_getlastcollision(kq_tactor* actor) { return kq_actor_hasflagbit(actor, KQ_ACTOR_COLLISION); }

void kq_actor_getcolpos(kq_tactor* actor, float* x, float* y, float* z)
{
    *x = actor != nullptr ? actor->colposx : 0.0f;
    *y = actor != nullptr ? actor->colposy : 0.0f;
    *z = actor != nullptr ? actor->colposz : 0.0f;
}

void kq_actor_setcolpos(kq_tactor* actor, float x, float y, float z)
{
    if (actor != nullptr) actor->colposx = x, actor->colposy = y, actor->colposz = z;
}

// The ground normal from the walking test; the swept test stores its own separately.
void kq_actor_getcolnorm(kq_tactor* actor, float* x, float* y, float* z)
{
    *x = actor != nullptr ? actor->groundnormx : 0.0f;
    *y = actor != nullptr ? actor->groundnormy : 0.0f;
    *z = actor != nullptr ? actor->groundnormz : 0.0f;
}

void kq_actor_setcolnorm(kq_tactor* actor, float x, float y, float z)
{
    if (actor != nullptr) actor->groundnormx = x, actor->groundnormy = y, actor->groundnormz = z;
}

void kq_actor_getcol3dnorm(kq_tactor* actor, float* x, float* y, float* z)
{
    *x = actor != nullptr ? actor->col3dnormx : 0.0f;
    *y = actor != nullptr ? actor->col3dnormy : 0.0f;
    *z = actor != nullptr ? actor->col3dnormz : 0.0f;
}
