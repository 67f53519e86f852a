// Event boxes: the trigger test of a movement and the two collision tests of solid boxes and
// spheres, in the box's own frame.
#include <cmath>

#include "engine/core/kq_math.h"
#include "engine/core/kq_vec3.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_eventbox.h"

namespace {

const kq_tvec eventbox_up = {0.0f, -1.0f, 0.0f};
const kq_tvec eventbox_xaxis = {1.0f, 0.0f, 0.0f};

float eventbox_length(kq_tvec v) { return std::sqrt(kq_math_dot(v, v)); }

kq_tvec eventbox_pos(const kq_teventbox* eventbox) { return {eventbox->pos[0], eventbox->pos[1], eventbox->pos[2]}; }

// The box turned by its angles: points enter its frame by the inverse turn around the centre, where
// the box spans min to max on each axis, and go back by the turn itself. The turn's columns are
// taken once, so that a test turns points with products only.
struct eventbox_frame {
    kq_tvec centre;
    kq_tvec column[3];  // the turn of each unit axis
    float min[3];
    float max[3];

    explicit eventbox_frame(const kq_teventbox* eventbox) : centre(eventbox_pos(eventbox))
    {
        const int32_t* a = eventbox->ang;
        kq_eng3d_rotatepoint3d(1, 0, 0, a[0], a[1], a[2], &column[0].x, &column[0].y, &column[0].z);
        kq_eng3d_rotatepoint3d(0, 1, 0, a[0], a[1], a[2], &column[1].x, &column[1].y, &column[1].z);
        kq_eng3d_rotatepoint3d(0, 0, 1, a[0], a[1], a[2], &column[2].x, &column[2].y, &column[2].z);
        for (int i = 0; i < 3; ++i) {
            min[i] = eventbox->pos[i] - eventbox->size[i];
            max[i] = eventbox->pos[i] + eventbox->size[i];
        }
    }

    kq_tvec turn(kq_tvec v) const { return {v.x * column[0].x + v.y * column[1].x + v.z * column[2].x,
                                            v.x * column[0].y + v.y * column[1].y + v.z * column[2].y,
                                            v.x * column[0].z + v.y * column[1].z + v.z * column[2].z}; }

    kq_tvec tobox(kq_tvec p) const
    {
        const kq_tvec d = p - centre;
        return centre + kq_tvec{kq_math_dot(column[0], d), kq_math_dot(column[1], d), kq_math_dot(column[2], d)};
    }

    kq_tvec toworld(kq_tvec p) const { return centre + turn(p - centre); }

    bool inside(kq_tvec p) const
    {
        const float v[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i)
            if (v[i] < min[i] || v[i] > max[i]) return false;
        return true;
    }

    // Within the face of that axis: strictly between the bounds of the two other axes.
    bool withinface(kq_tvec p, int axis) const
    {
        const float v[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i)
            if (i != axis && !(v[i] > min[i] && v[i] < max[i])) return false;
        return true;
    }
};

// The faces in the order they are tested: x min, x max, z min, z max, y min, y max.
struct eventbox_face {
    int axis;
    float sign;  // of the outward normal along the axis
};
constexpr eventbox_face eventbox_faces[6] = {{0, -1}, {0, 1}, {2, -1}, {2, 1}, {1, -1}, {1, 1}};

kq_tvec eventbox_facenormal(const eventbox_face& face)
{
    float n[3] = {0, 0, 0};
    n[face.axis] = face.sign;
    return {n[0], n[1], n[2]};
}

// A point of the face's plane: the centre with the face's bound on its axis.
kq_tvec eventbox_facepoint(const eventbox_frame& frame, const eventbox_face& face)
{
    float p[3] = {frame.centre.x, frame.centre.y, frame.centre.z};
    p[face.axis] = face.sign < 0 ? frame.min[face.axis] : frame.max[face.axis];
    return {p[0], p[1], p[2]};
}

// The twelve edges, each from one corner to another; a corner names the min (0) or max (1) bound
// of x, y and z.
constexpr int eventbox_edges[12][2][3] = {
    {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}},
    {{0, 0, 1}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 1}}, {{1, 1, 1}, {0, 1, 1}}, {{0, 1, 1}, {0, 0, 1}},
    {{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}, {{1, 1, 0}, {1, 1, 1}}, {{0, 1, 0}, {0, 1, 1}},
};

kq_tvec eventbox_corner(const eventbox_frame& frame, const int (&corner)[3])
{
    float p[3];
    for (int i = 0; i < 3; ++i) p[i] = corner[i] != 0 ? frame.max[i] : frame.min[i];
    return {p[0], p[1], p[2]};
}

// The "Collision" time of a collision test, paused while it runs another that times itself.
class eventbox_timing {
public:
    eventbox_timing() { kq_profile_beginelementtime(KQ_PROFILE_COLLISION); }
    ~eventbox_timing() { kq_profile_endelementtime(KQ_PROFILE_COLLISION); }
    eventbox_timing(const eventbox_timing&) = delete;
    eventbox_timing& operator=(const eventbox_timing&) = delete;
    void pause() { kq_profile_endelementtime(KQ_PROFILE_COLLISION); }
    void resume() { kq_profile_beginelementtime(KQ_PROFILE_COLLISION); }
};

bool eventbox_solid(const kq_teventbox* eventbox, int mask)
{
    return eventbox != nullptr && (eventbox->flag & KQ_EVENTBOX_ENABLED) != 0 && (eventbox->collisionid & mask) != 0;
}

// The hit for the engine; the actor, event-box, object and face fields are the caller's.
void eventbox_record(const kq_teventbox* eventbox, kq_tvec at, kq_tvec normal)
{
    kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
    info.type = 2;
    info.sector = eventbox->currentsector;
    info.posx = at.x, info.posy = at.y, info.posz = at.z;
    info.normx = normal.x, info.normy = normal.y, info.normz = normal.z;
}

// The unit direction from a to b; along +x when they coincide.
kq_tvec eventbox_direction(kq_tvec a, kq_tvec b)
{
    const kq_tvec v = b - a;
    const float d = eventbox_length(v);
    return d != 0.0f ? (1.0f / d) * v : eventbox_xaxis;
}

kq_tvec eventbox_nearestonsegment(kq_tvec p, kq_tvec a, kq_tvec b)
{
    kq_eng3d_projectpointtosegment(&p.x, &p.y, &p.z, a.x, a.y, a.z, b.x, b.y, b.z);
    return p;
}

// A trigger box: the ends and the samples between them in the box frame.
int eventbox_triggerbox(const kq_teventbox* eventbox, int steps, kq_tvec p1, kq_tvec p2)
{
    const eventbox_frame frame(eventbox);
    const kq_tvec a = frame.tobox(p1), b = frame.tobox(p2);
    const bool endin = frame.inside(b);
    if (steps == -1) return endin ? 1 : 0;
    if (endin || frame.inside(a)) return 1;
    if (steps < 1) return 0;
    // Both ends are outside; the box being convex, the samples are all inside exactly when the
    // first and the last are, so that a large count costs nothing.
    const float n = static_cast<float>(steps) + 1.0f;
    const kq_tvec d = b - a;
    auto sample = [&](int k) {
        const kq_tvec step = static_cast<float>(k) * d;
        return a + kq_tvec{step.x / n, step.y / n, step.z / n};
    };
    return frame.inside(sample(1)) && frame.inside(sample(steps)) ? 1 : 0;
}

// Pushes c off the box's edges, then off its faces; each step works on the centre the steps before
// it left. The normal and the contact point are the last push's.
bool eventbox_pushout(const eventbox_frame& frame, float r, kq_tvec& c, kq_tvec& normal, kq_tvec& contact)
{
    bool hit = false;
    for (const auto& edge : eventbox_edges) {
        const kq_tvec q = eventbox_nearestonsegment(c, eventbox_corner(frame, edge[0]), eventbox_corner(frame, edge[1]));
        if (!(eventbox_length(c - q) < r)) continue;
        normal = eventbox_direction(q, c);
        c = q + r * normal;
        contact = q;
        hit = true;
    }
    for (const eventbox_face& face : eventbox_faces) {
        const kq_tvec n = eventbox_facenormal(face), on = eventbox_facepoint(frame, face);
        kq_tvec q = c;
        kq_eng3d_projectpointtoplane(&q.x, &q.y, &q.z, on.x, on.y, on.z, n.x, n.y, n.z);
        if (!(eventbox_length(c - q) < r) || !frame.withinface(q, face.axis)) continue;
        c = q + r * n;
        normal = n;
        contact = q;
        hit = true;
    }
    return hit;
}

// Moves b back to the nearest face that the line from a crosses between a and b.
bool eventbox_clip(const eventbox_frame& frame, kq_tvec a, kq_tvec& b, kq_tvec& normal)
{
    bool hit = false;
    for (const eventbox_face& face : eventbox_faces) {
        const kq_tvec n = eventbox_facenormal(face), on = eventbox_facepoint(frame, face);
        kq_tvec c = b;
        const float t = kq_eng3d_projectlinetoplane(a.x, a.y, a.z, &c.x, &c.y, &c.z, on.x, on.y, on.z, n.x, n.y, n.z);
        if (!(t > 0.0f && t < 1.0f) || !frame.withinface(c, face.axis)) continue;
        b = c;
        normal = n;
        hit = true;
    }
    return hit;
}

// A sphere-shaped solid: the end goes to the two radii from the centre, away from the point of the
// path nearest to it.
int eventbox_cylindersphere(const kq_teventbox* eventbox, float r, kq_tvec s, kq_tvec& e, kq_tvec& normal)
{
    const kq_tvec centre = eventbox_pos(eventbox);
    if (!(kq_eng3d_getdistpointsegment(centre.x, centre.y, centre.z, s.x, s.y, s.z, e.x, e.y, e.z) <
          eventbox->radius + r))
        return 0;
    kq_profile_addelementcount(KQ_PROFILE_NBCOLPRIMITIVE, 1);
    normal = eventbox_direction(centre, eventbox_nearestonsegment(centre, s, e));
    e = centre + (eventbox->radius + r) * normal;
    eventbox_record(eventbox, centre + eventbox->radius * normal, normal);
    return 1;
}

int eventbox_spheresphere(const kq_teventbox* eventbox, float r, kq_tvec p, kq_tvec& out, kq_tvec& normal)
{
    const kq_tvec centre = eventbox_pos(eventbox);
    if (!(eventbox_length(p - centre) < eventbox->radius + r)) return 0;
    kq_profile_addelementcount(KQ_PROFILE_NBCOLPRIMITIVE, 1);
    normal = eventbox_direction(centre, p);
    out = centre + (eventbox->radius + r) * normal;
    eventbox_record(eventbox, centre + eventbox->radius * normal, normal);
    return 1;
}

int eventbox_spherebox(const kq_teventbox* eventbox, float r, kq_tvec p, kq_tvec& out, kq_tvec& normal)
{
    if (!(eventbox_length(p - eventbox_pos(eventbox)) < eventbox->radius + r)) return 0;
    kq_profile_addelementcount(KQ_PROFILE_NBCOLPRIMITIVE, 6);
    const eventbox_frame frame(eventbox);
    kq_tvec c = frame.tobox(p), contact = c, n = normal;
    if (!eventbox_pushout(frame, r, c, n, contact)) return 0;
    out = frame.toworld(c);
    normal = frame.turn(n);
    eventbox_record(eventbox, frame.toworld(contact), normal);
    return 1;
}

} // namespace

int kq_eventbox_test(kq_teventbox* eventbox, int steps, float x1, float y1, float z1, float x2, float y2, float z2)
{
    if (eventbox == nullptr || (eventbox->flag & KQ_EVENTBOX_ENABLED) == 0 || eventbox->collisionid != 0) return 0;
    kq_profile_addelementcount(KQ_PROFILE_NBCOLLISION, 1);
    eventbox_timing timing;
    const float d = kq_eng3d_getdistpointsegment(eventbox->pos[0], eventbox->pos[1], eventbox->pos[2], x1, y1, z1, x2,
                                                 y2, z2);
    switch (eventbox->type) {
    case KQ_EVENTBOX_BOX:
        return d > eventbox->radius ? 0 : eventbox_triggerbox(eventbox, steps, {x1, y1, z1}, {x2, y2, z2});
    case KQ_EVENTBOX_SPHERE:
        return d <= eventbox->radius ? 1 : 0;
    default:
        return 0;
    }
}

int kq_eventbox_testcol3dcylinder(kq_teventbox* eventbox, int mask, float x1, float y1, float z1, float radius,
                                  float* x2, float* y2, float* z2, float* nx, float* ny, float* nz)
{
    kq_math_write(eventbox_up, nx, ny, nz);
    if (!eventbox_solid(eventbox, mask)) return 0;
    eventbox_timing timing;
    const kq_tvec s = {x1, y1, z1};
    kq_tvec e = kq_math_read(x2, y2, z2), normal = eventbox_up;
    if (eventbox->type != KQ_EVENTBOX_BOX) {
        const int hit = eventbox_cylindersphere(eventbox, radius, s, e, normal);
        if (hit != 0) kq_math_write(e, x2, y2, z2), kq_math_write(normal, nx, ny, nz);
        return hit;
    }
    const kq_tvec centre = eventbox_pos(eventbox);
    if (!(kq_eng3d_getdistpointsegment(centre.x, centre.y, centre.z, s.x, s.y, s.z, e.x, e.y, e.z) <
          eventbox->radius + radius))
        return 0;
    kq_profile_addelementcount(KQ_PROFILE_NBCOLPRIMITIVE, 6);
    const eventbox_frame frame(eventbox);
    kq_tvec b = frame.tobox(e);
    const int hit = eventbox_clip(frame, frame.tobox(s), b, normal) ? 1 : 0;
    if (hit != 0) {
        e = frame.toworld(b);
        normal = frame.turn(normal);
        eventbox_record(eventbox, e, normal);
        kq_math_write(normal, nx, ny, nz);
    }
    // The end is then pushed out of the box by the body's radius, whether a face stopped it or not.
    timing.pause();
    float scratch[3];
    kq_eventbox_testcol3dsphere(eventbox, mask, e.x, e.y, e.z, radius, x2, y2, z2, &scratch[0], &scratch[1],
                                &scratch[2]);
    timing.resume();
    return hit;
}

int kq_eventbox_testcol3dsphere(kq_teventbox* eventbox, int mask, float x, float y, float z, float radius, float* ox,
                                float* oy, float* oz, float* nx, float* ny, float* nz)
{
    const kq_tvec p = {x, y, z};
    kq_math_write(p, ox, oy, oz);
    kq_math_write(eventbox_up, nx, ny, nz);
    if (!eventbox_solid(eventbox, mask)) return 0;
    eventbox_timing timing;
    kq_tvec out = p, normal = eventbox_up;
    const int hit = eventbox->type != KQ_EVENTBOX_BOX ? eventbox_spheresphere(eventbox, radius, p, out, normal)
                                                       : eventbox_spherebox(eventbox, radius, p, out, normal);
    if (hit != 0) kq_math_write(out, ox, oy, oz), kq_math_write(normal, nx, ny, nz);
    return hit;
}
