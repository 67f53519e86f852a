// The automat's move messages: to an actor or a point, straight or along a waypoint route, and along a
// key path in time.
#include "engine/level/kq_automat_internal.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"

namespace {

// Option bits of the move messages.
enum : int {
    MOVE_RUN = 0x1,
    MOVE_SHOOT = 0x2,
};

// Sub-states of a move-to message.
enum : int {
    MOVE_STRAIGHT,
    MOVE_TURN,
    MOVE_ROUTE,
    MOVE_TURNROUTE,
};

// Where a move-to message keeps each of its parameters.
struct kq_tmovetoslots {
    // The first five are read as inputs, while substate, tried and elapsed are written back into
    // the message so that the next call continues where this one stopped.
    int arrival, group, graph, limit, options, substate, tried, elapsed;
};
// The actor pointer takes parameter 0, so the shared parameters begin at 1. A point takes
// parameters 0 to 2, which shifts the same list by two.
constexpr kq_tmovetoslots movetoactor_slots = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr kq_tmovetoslots movetopos_slots = {3, 4, 5, 6, 7, 8, 9, 10};

// One move-to message in the frame: its parameters, read once.
struct kq_tmoveto {
    kq_tautomat* automat;
    kq_tactormessage* message;
    const kq_tmovetoslots* slots;
    // Filled in anew by each call, so a move to an actor follows that actor when it moves.
    float goal[3];
    // Starts as null and is set by move_to, as is speed; the sub-state functions rely on both.
    kq_tpathfind* graph;
    float speed;
};

void move_slot(kq_tautomat* automat, int group, int options)
{
    // A group other than -1 goes straight into nextgroupanim, and MOVE_RUN then affects only the
    // speed, not the animation.
    if (group != -1)
        automat->nextgroupanim = group;
    else
        kq_automat_want(automat, kq_automat_getbandslot(automat, (options & MOVE_RUN) != 0));
}

void move_shoot(kq_tautomat* automat, int options)
{
    // The 2 makes the fire sound play on about half of the shots; false leaves the automat's own
    // heading as it is.
    if ((options & MOVE_SHOOT) != 0) kq_automat_aimedshot(automat, 2, automat->ang[2], false);
}

// Keeps a moving automat on the ground its last collision test found.
void move_groundsnap(kq_tautomat* automat) { automat->actor->posy = automat->actor->colposy + 0.1f; }

float move_speed(const kq_tautomat* automat, int options)
{
    return (options & MOVE_RUN) != 0 ? automat->speedrun : automat->speedwalk;
}

void move_setsubstate(const kq_tmoveto& m, int substate)
{
    kq_actor_writemessageint(m.message, m.slots->substate, substate);
}

// The nearest-node pair towards the destination; on success a route from the own nearest node.
bool move_startroute(const kq_tmoveto& m, float limit, int substate)
{
    kq_tautomat* automat = m.automat;
    const float own[3] = {automat->actor->posx, automat->actor->posy, automat->actor->posz};
    // Fails when both ends share one nearest node or when the graph is too far out of the way; the
    // sub-state is then left alone and the caller picks what to do.
    if (!kq_automat_findnodepair(automat, m.graph, m.goal, own, limit)) return false;
    move_setsubstate(m, substate);
    // With this flag the first node to walk to is the automat's own nearest node, not the one
    // after it.
    automat->flag |= KQ_AUTOMAT_ROUTEHEAD;
    automat->angdest[1] = kq_automat_headingtonode(automat, m.graph, automat->pathfindnode);
    return true;
}

float move_distance(const kq_tmoveto& m)
{
    // Height counts too: a goal 3 away on the ground and 4 above is at distance 5, so arrival has
    // to allow for a difference in level.
    const kq_tactor* actor = m.automat->actor;
    const float dx = m.goal[0] - actor->posx, dy = m.goal[1] - actor->posy, dz = m.goal[2] - actor->posz;
    return kq_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
}

int move_straight(const kq_tmoveto& m, float dist)
{
    kq_tautomat* automat = m.automat;
    kq_automat_forward(automat, m.speed);
    if (kq_automat_isblocked(automat)) {
        // The returns inside this block skip the snap at the end of the function, so it is done
        // here first.
        move_groundsnap(automat);
        // When this draw succeeds but no route starts, the random turn below is skipped as well,
        // and only the re-aiming draw further down is left for this frame.
        if (kq_automat_draw(20)) {
            if (m.graph != nullptr && move_startroute(m, dist, MOVE_ROUTE)) return 1;
        } else if (kq_automat_draw(20)) {
            // The mask gives a heading from 0 to 8191, unrelated to the goal, to get away from the
            // obstacle. MOVE_TURN then turns to it while walking.
            automat->angdest[1] = kq_sys_getrandom() & 8191;
            move_setsubstate(m, MOVE_TURN);
            return 1;
        }
    }
    // Nothing else in this sub-state corrects the heading, so the automat walks on as it faces
    // until this draw aims it at the goal again.
    if (kq_automat_draw(23)) {
        automat->angdest[1] = kq_automat_headingto(automat, m.goal[0], m.goal[2]);
        move_setsubstate(m, MOVE_TURN);
    }
    move_groundsnap(automat);
    return 1;
}

// The automat keeps walking while it turns. The heading in angdest was fixed on entry and is not
// updated here, even if the goal moves meanwhile.
int move_turn(const kq_tmoveto& m)
{
    kq_automat_forward(m.automat, m.speed);
    move_groundsnap(m.automat);
    if (kq_automat_turntodest(m.automat) != 0) move_setsubstate(m, MOVE_STRAIGHT);
    return 1;
}

int move_route(const kq_tmoveto& m, float dist)
{
    kq_tautomat* automat = m.automat;
    const int node = kq_automat_nextnode(automat, m.graph);
    kq_automat_forward(automat, m.speed);
    if (kq_automat_reachednode(automat, m.graph, node)) {
        // The last node is the one nearest the goal, so the graph has no more to offer and the
        // rest is walked straight.
        if (node == automat->pathfindnodetarget) {
            move_setsubstate(m, MOVE_STRAIGHT);
        } else {
            kq_automat_advancenode(automat, m.graph, node);
            move_setsubstate(m, MOVE_TURNROUTE);
        }
        return 1;
    }
    if (kq_automat_isblocked(automat)) {
        move_groundsnap(automat);
        if (kq_automat_draw(20)) {
            // Blocked on the way, the automat looks for a new node pair from where it stands;
            // without one it gives up the graph for the straight walk.
            if (!move_startroute(m, dist, MOVE_ROUTE)) move_setsubstate(m, MOVE_STRAIGHT);
            return 1;
        }
        if (kq_automat_draw(20)) {
            automat->angdest[1] = kq_sys_getrandom() & 8191;
            automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
            // Once the random turn is done, the flag makes pathfindnode the next node again, so
            // the automat returns to the node it last passed before going on.
            automat->flag |= KQ_AUTOMAT_ROUTEHEAD;
            move_setsubstate(m, MOVE_TURNROUTE);
            return 1;
        }
        if (kq_automat_draw(20)) {
            automat->angdest[1] = kq_automat_headingtonode(automat, m.graph, node);
            move_setsubstate(m, MOVE_TURNROUTE);
            return 1;
        }
    }
    // Even on a clear way the heading is drawn back to the node now and then, which corrects
    // drift.
    if (kq_automat_draw(26)) {
        automat->angdest[1] = kq_automat_headingtonode(automat, m.graph, node);
        move_setsubstate(m, MOVE_TURNROUTE);
    }
    return 1;
}

int move_turnroute(const kq_tmoveto& m)
{
    kq_tautomat* automat = m.automat;
    const int node = kq_automat_nextnode(automat, m.graph);
    kq_automat_forward(automat, m.speed);
    move_groundsnap(automat);
    if (kq_automat_reachednode(automat, m.graph, node)) {
        // At the node nearest the destination: straight on from here, without turning this frame.
        if (node == automat->pathfindnodetarget) return 1;
        // This also writes the heading to the following node into angdest, so the turn below
        // already aims past the node just reached.
        kq_automat_advancenode(automat, m.graph, node);
        automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
    }
    if (kq_automat_turntodest(automat) != 0) {
        // Sets the heading exactly, so that no remainder of the last turning step is carried into
        // MOVE_ROUTE.
        automat->ang[1] = automat->angdest[1];
        move_setsubstate(m, MOVE_ROUTE);
    }
    return 1;
}

int move_to(kq_tmoveto& m)
{
    kq_tautomat* automat = m.automat;
    kq_tactormessage* message = m.message;
    const kq_tmovetoslots& slots = *m.slots;
    const float dist = move_distance(m);
    // Arrival is tested before the time limit, the animation and the shot, so a message given at
    // its goal ends without any of them.
    if (dist <= kq_actor_readmessagefloat(message, slots.arrival)) return kq_automat_endmessage(automat);
    const int limit = kq_actor_readmessageint(message, slots.limit);
    // A limit of 0 means no limit. Otherwise timer steps add up: with limit 1000, elapsed 980 and
    // a step of 30, the sum 1010 ends the message.
    if (limit != 0) {
        const int elapsed = kq_actor_readmessageint(message, slots.elapsed) + kq_driver_gettimer();
        if (elapsed >= limit) return kq_automat_endmessage(automat);
        kq_actor_writemessageint(message, slots.elapsed, elapsed);
    }
    const int options = kq_actor_readmessageint(message, slots.options);
    move_slot(automat, kq_actor_readmessageint(message, slots.group), options);
    m.speed = move_speed(automat, options);
    m.graph = static_cast<kq_tpathfind*>(kq_actor_readmessagevoid(message, slots.graph));
    // The message's own graph comes first; the automat's graph is the fallback.
    if (m.graph == nullptr) m.graph = automat->pathfind;
    int substate = kq_actor_readmessageint(message, slots.substate);
    // Both route sub-states need a graph to look up nodes in, so without one the move goes on
    // straight.
    if (m.graph == nullptr && (substate == MOVE_ROUTE || substate == MOVE_TURNROUTE)) {
        substate = MOVE_STRAIGHT;
        move_setsubstate(m, substate);
    } else if (m.graph != nullptr && kq_actor_readmessageint(message, slots.tried) == 0) {
        // Set before the attempt, so a failed start is not repeated each frame. Later routes begin
        // only from a blocked step.
        kq_actor_writemessageint(message, slots.tried, 1);
        // move_startroute has already stored the sub-state in the message; the local copy must
        // follow for the switch below to act on it this frame.
        if (move_startroute(m, dist, MOVE_TURNROUTE)) substate = MOVE_TURNROUTE;
    }
    move_shoot(automat, options);
    switch (substate) {
    case MOVE_STRAIGHT:
        return move_straight(m, dist);
    case MOVE_TURN:
        return move_turn(m);
    case MOVE_ROUTE:
        return move_route(m, dist);
    case MOVE_TURNROUTE:
        return move_turnroute(m);
    default:
        return 1;
    }
}

} // namespace

int kq_automat_managemessagemovetoactor(kq_tautomat* automat, kq_tactormessage* message)
{
    const auto* destination = static_cast<const kq_tactor*>(kq_actor_readmessagevoid(message, 0));
    // Without a destination there is nothing to read the position of: the message ends at once.
    if (destination == nullptr) return kq_automat_endmessage(automat);
    kq_tmoveto m = {automat, message, &movetoactor_slots, {destination->posx, destination->posy, destination->posz},
                    nullptr, 0.0f};
    return move_to(m);
}

int kq_automat_managemessagemovetopos(kq_tautomat* automat, kq_tactormessage* message)
{
    kq_tmoveto m = {automat,
                    message,
                    &movetopos_slots,
                    {kq_actor_readmessagefloat(message, 0), kq_actor_readmessagefloat(message, 1),
                     kq_actor_readmessagefloat(message, 2)},
                    nullptr,
                    0.0f};
    return move_to(m);
}

int kq_automat_managemessagefollowpath(kq_tautomat* automat, kq_tactormessage* message)
{
    auto* path = static_cast<kq_tpath*>(kq_actor_readmessagevoid(message, 0));
    // A path without keys has no point to stand on: the message ends at once.
    if (path == nullptr || kq_path_getnbkey(path) <= 0) return kq_automat_endmessage(automat);
    const int options = kq_actor_readmessageint(message, 2);
    move_slot(automat, kq_actor_readmessageint(message, 1), options);
    move_shoot(automat, options);
    // Parameter 3 holds the time reached on the path and is advanced at the end of each call.
    const int time = kq_actor_readmessageint(message, 3);
    float from[3], to[3];
    int a1 = 0, a2 = 0, a3 = 0;
    kq_path_setcount(path, time);
    kq_path_getcurrentkey(path, &from[0], &from[1], &from[2], &a1, &a2, &a3);
    const int next = time + kq_driver_gettimer();
    // The step that would pass the end is not taken: with a length of 1000, time 990 and a timer
    // step of 20, the message ends at 1010 without moving the actor.
    if (next > kq_path_getmaxcount(path, 0)) return kq_automat_endmessage(automat);
    kq_path_setcount(path, next);
    kq_path_getcurrentkey(path, &to[0], &to[1], &to[2], &a1, &a2, &a3);
    kq_tactor* actor = automat->actor;
    // Fills all three angles from the actor; the next call replaces only the heading, and the
    // pitch it computes is dropped.
    kq_actor_getang(actor, &automat->angdest[0], &automat->angdest[1], &automat->angdest[2]);
    int pitch = 0;
    kq_eng3d_vectortoangle(from[0], from[1], from[2], to[0], to[1], to[2], &pitch, &automat->angdest[1]);
    // The actor stands at the earlier of the two points and looks towards the later one, which
    // becomes its position on the next call.
    kq_actor_setpos(actor, from[0], from[1], from[2]);
    kq_actor_resetpos(actor);
    kq_automat_turntodest(automat);
    kq_actor_writemessageint(message, 3, next);
    return 1;
}
