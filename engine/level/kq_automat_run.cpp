// The automat on the move with a target: run, turnrun, the waypoint route and the turn towards its
// next node, and the helpers the fight and the move messages share (forward move, aimed shot, nearest
// nodes, route step).
#include "engine/level/kq_automat_internal.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_weapon.h"

namespace {

// The target's and the own position, each raised by its colposition.
void automat_routeends(const kq_tautomat* automat, float goal[3], float own[3])
{
    const kq_tactor* other = automat->target->actor;
    const kq_tactor* actor = automat->actor;
    goal[0] = other->posx, goal[1] = other->posy + automat->target->colposition, goal[2] = other->posz;
    own[0] = actor->posx, own[1] = actor->posy + automat->colposition, own[2] = actor->posz;
}

bool automat_routepair(kq_tautomat* automat)
{
    float goal[3], own[3];
    automat_routeends(automat, goal, own);
    // The limit is the flat distance to the target. Needs both a target and a graph, which the
    // callers check beforehand.
    return kq_automat_findnodepair(automat, automat->pathfind, goal, own, automat->distancetarget2d);
}

// The target is seen within the detection distances (the check reads 0.0 for seen).
bool automat_seestarget(kq_tautomat* automat)
{
    return kq_actor_checkactorvisible(automat->actor, automat->target->actor, 0,
                                      static_cast<int>(automat->actor->collisionmask), 2,
                                      automat->distancetargetdetectmin, automat->distancetargetdetectmax,
                                      automat->headheight, automat->target->headheight,
                                      automat->visibilityradius) == 0.0f;
}

bool automat_seesnear(kq_tautomat* automat)
{
    // The distance is compared first, so the visibility check runs only for a target within range.
    return automat->distancetarget3d < automat->distancetargetdetectmax && automat_seestarget(automat);
}

// A route that starts at the automat's own nearest node.
void automat_startroute(kq_tautomat* automat)
{
    // Expects pathfindnode to come from a node pair that was just found, since the heading is
    // taken from it.
    automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
    automat->flag |= KQ_AUTOMAT_ROUTEHEAD;
    automat->angdest[1] = kq_automat_headingtonode(automat, automat->pathfind, automat->pathfindnode);
}

// A new heading towards the target, or away from it (up to 512 either way) when not aggressive.
void automat_turnfromtarget(kq_tautomat* automat)
{
    automat->angdest[1] = automat->angtargety;
    // Adding 4096 to the target's heading points the opposite way: with angtargety 1000 and a
    // random -200, the result is 4896.
    if ((automat->flag & KQ_AUTOMAT_AGGRESSIVE) == 0) automat->angdest[1] += kq_sys_getsegmentrandom(-512, 512) + 4096;
    automat->state = KQ_AUTOMAT_TURNRUN;
}

// The run slot, then for an aggressive automat the fight when close and a shot.
void automat_runstep(kq_tautomat* automat)
{
    kq_automat_want(automat, kq_automat_getdirectionslot(automat));
    if ((automat->flag & KQ_AUTOMAT_AGGRESSIVE) == 0) return;
    // The calling handler carries on after this, and a later step in it, such as a finished turn,
    // can replace the fight state in the same frame.
    if (automat->distancetarget3d < automat->distancetargetfight) automat->state = KQ_AUTOMAT_FIGHT;
    kq_automat_aimedshot(automat, 4, automat->actor->angz, false);
}

void automat_runfree(kq_tautomat* automat)
{
    if (kq_automat_draw(17)) kq_automat_playsound(automat, automat->soundruntalk);
    // One random number serves both tests below, and its lowest bit also picks the side of the
    // small turn.
    const int r = kq_automat_random();
    if (kq_automat_happens(r, 20)) {
        const int d = kq_automat_turnstep(automat->speedrot);
        kq_actor_addang(automat->actor, 0, (r & 1) == 0 ? d : -d, 0);
    } else if (kq_automat_happens(r, 23)) {
        automat_turnfromtarget(automat);
    }
}

void automat_runblocked(kq_tautomat* automat)
{
    if (kq_automat_draw(20)) {
        // A route is worth taking only when the target is out of detection range or hidden; one
        // seen nearby is approached directly. The return below applies even if no route starts, so
        // the other draws wait for a later frame.
        if (automat->pathfind != nullptr && automat_routepair(automat) &&
            (automat->distancetarget3d >= automat->distancetargetdetectmax || !automat_seestarget(automat)))
            automat_startroute(automat);
        return;
    }
    if (kq_automat_draw(20)) {
        automat_turnfromtarget(automat);
        return;
    }
    const int r = kq_automat_random();
    if (!kq_automat_happens(r, 20)) return;
    automat->angdest[1] = r;
    automat->state = KQ_AUTOMAT_TURNRUN;
}

// A blocked step on the route; true when the frame's handling ends there.
bool automat_routeblocked(kq_tautomat* automat, int node)
{
    if (kq_automat_draw(20)) {
        // False lets the caller finish its frame, with the run talk and the re-aiming draw.
        if (!automat_routepair(automat)) return false;
        automat_startroute(automat);
        return true;
    }
    if (kq_automat_draw(20)) {
        automat->angdest[1] = kq_sys_getrandom() & 8191;
        automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
        // After the random turn, the route resumes at pathfindnode, the node last passed, instead
        // of the one that was blocked.
        automat->flag |= KQ_AUTOMAT_ROUTEHEAD;
        return true;
    }
    if (kq_automat_draw(20)) {
        // Aims at the same node again and still returns false, as this changes only the heading
        // and the state.
        automat->angdest[1] = kq_automat_headingtonode(automat, automat->pathfind, node);
        automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
    }
    return false;
}

// The common start of the route states; false when they fell back to run or wait.
bool automat_routeready(kq_tautomat* automat)
{
    // Checked before the target: without a graph the state becomes run even if the target is gone
    // too, and the run handler then moves on to wait.
    if (automat->pathfind == nullptr) {
        automat->state = KQ_AUTOMAT_RUN;
        return false;
    }
    if (automat->target == nullptr) {
        automat->state = KQ_AUTOMAT_WAIT;
        return false;
    }
    // May set the fight state, which the rest of the route handler can still overwrite.
    automat_runstep(automat);
    return true;
}

// At a reached node: back to run at the last one, else on to the next; the node ahead now.
int automat_passnode(kq_tautomat* automat, int node, bool* arrived)
{
    *arrived = false;
    // A node not yet reached comes back unchanged, and the state stays as it is.
    if (!kq_automat_reachednode(automat, automat->pathfind, node)) return node;
    if (node == automat->pathfindnodetarget) {
        automat->state = KQ_AUTOMAT_RUN;
        *arrived = true;
        return node;
    }
    // The heading to the next node is set by the advance below, and this state turns towards it.
    automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
    return kq_automat_advancenode(automat, automat->pathfind, node);
}

} // namespace

// ---- Shared helpers ---------------------------------------------------------------------------------

int kq_automat_headingto(kq_tautomat* automat, float x, float z)
{
    // Only x and z enter, so a difference in height never changes the heading.
    return kq_eng3d_getargument(x - automat->actor->posx, z - automat->actor->posz) + 2048;
}

void kq_automat_forward(kq_tautomat* automat, float speed)
{
    // The step is written as pure forward motion and then rotated in place. This sets only the
    // move vector; the position is not changed here.
    automat->move[0] = 0.0f;
    automat->move[1] = speed;
    kq_automat_transformvector2d(automat, &automat->move[0], &automat->move[1]);
}

float kq_automat_runspeed(const kq_tautomat* automat)
{
    // Far from the target the automat runs, and closer than runlimit it walks.
    return automat->distancetarget3d >= automat->runlimit ? automat->speedrun : automat->speedwalk;
}

void kq_automat_aimedshot(kq_tautomat* automat, int chance, int roll, bool snap)
{
    kq_tautomat* target = automat->target;
    // The target must lie within fireanglemax of the automat's facing, which is the same angle
    // that bounds the scatter below.
    if (target == nullptr || !kq_automat_isarmed(automat) || automat->deltaangtargety >= automat->fireanglemax) return;
    kq_tactor* actor = automat->actor;
    const kq_tactor* other = target->actor;
    float end[3] = {other->posx, other->posy + target->headheight, other->posz};
    float normal[3];
    // Tests the line from head to head, and a collision on the way cancels the shot.
    if (kq_base_testcol3dcylinder(main_tbase, static_cast<int>(actor->collisionmask), actor->posx,
                                  actor->posy + automat->headheight, actor->posz, automat->visibilityradius, &end[0],
                                  &end[1], &end[2], &normal[0], &normal[1], &normal[2], -1) != 0)
        return;
    const int r1 = kq_sys_getrandom();
    const int r2 = kq_sys_getrandom();
    // The masked value minus 256 runs from -256 to 255, which scales to nearly the full
    // fireanglemax either way. With fireanglemax 100, a masked 0 gives -100, 256 gives 0 and 511
    // gives 99. The pitch uses its own random number, so the two scatter independently.
    const int yaw = automat->angtargety + ((automat->fireanglemax * ((r1 & 511) - 256)) >> 8);
    const int pitch = automat->angtargetx + ((automat->fireanglemax * ((r2 & 511) - 256)) >> 8);
    if (snap) automat->ang[1] = automat->angtargety;
    kq_weapon_fire(&automat->weapon[automat->currentweapon], pitch, yaw, roll, actor->posx, actor->posy, actor->posz);
    // The sound plays for one shot in chance on average. As a divisor, chance must not be 0.
    if (kq_sys_getrandom() % chance == 0) kq_automat_playsound(automat, automat->soundfire);
}

// Picks the nodes nearest to both ends and accepts them only if the way onto the graph plus the
// way off it is shorter than limit. With a limit of 100, 30 and 50 pass, while 60 and 50 do not.
// The length of the route between the nodes is not counted.
bool kq_automat_findnodepair(kq_tautomat* automat, kq_tpathfind* graph, const float goal[3], const float own[3],
                             float limit)
{
    const int mask = static_cast<int>(automat->actor->collisionmask);
    float radius = 0.0f, dq = 0.0f, ds = 0.0f;
    // Both node fields are written before the checks, so a false return also replaces the earlier
    // pair.
    automat->pathfindnodetarget =
        kq_pathfind_findnode2d(graph, nullptr, goal[0], goal[1], goal[2], mask, &radius, &dq);
    if (automat->pathfindnodetarget == -1) return false;
    automat->pathfindnode = kq_pathfind_findnode2d(graph, nullptr, own[0], own[1], own[2], mask, &radius, &ds);
    // With one node for both ends, there is no stretch of graph to follow.
    if (automat->pathfindnode == -1 || automat->pathfindnode == automat->pathfindnodetarget) return false;
    return ds + dq < limit;
}

int kq_automat_nextnode(kq_tautomat* automat, kq_tpathfind* graph)
{
    // At the head of a route, pathfindnode has not been reached yet and is itself the next node.
    // Later it is the last node passed, and the graph gives the step from there towards
    // pathfindnodetarget.
    if ((automat->flag & KQ_AUTOMAT_ROUTEHEAD) != 0) return automat->pathfindnode;
    int32_t next = -1;
    float radius = 0.0f, length = 0.0f;
    kq_pathfind_getnodeway(graph, automat->pathfindnode, automat->pathfindnodetarget, &next, &radius, &length);
    return next;
}

bool kq_automat_reachednode(kq_tautomat* automat, kq_tpathfind* graph, int node)
{
    const kq_tactor* actor = automat->actor;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_pathfind_getnodepos(graph, node, &x, &y, &z);
    // Measures from the node to the whole stretch covered since the last position, so a fast step
    // cannot jump over it: going from x 0 to x 10 past a node at x 5 gives distance 0.
    return kq_eng3d_getdistpointsegment(x, y, z, actor->lastposx, actor->lastposy, actor->lastposz, actor->posx,
                                        actor->posy, actor->posz) <= kq_pathfind_getnoderadius(graph, node);
}

int kq_automat_advancenode(kq_tautomat* automat, kq_tpathfind* graph, int node)
{
    // At the head, node already equals pathfindnode, so clearing the flag is enough. On a route 3,
    // 5, 8, reaching 3 clears the flag and yields 5; reaching 5 stores it and yields 8. Callers
    // stop at the last node before calling this.
    if ((automat->flag & KQ_AUTOMAT_ROUTEHEAD) != 0)
        automat->flag &= ~KQ_AUTOMAT_ROUTEHEAD;
    else
        automat->pathfindnode = node;
    const int next = kq_automat_nextnode(automat, graph);
    automat->angdest[1] = kq_automat_headingtonode(automat, graph, next);
    return next;
}

int kq_automat_headingtonode(kq_tautomat* automat, kq_tpathfind* graph, int node)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_pathfind_getnodepos(graph, node, &x, &y, &z);
    return kq_automat_headingto(automat, x, z);
}

// ---- State handlers ---------------------------------------------------------------------------------

void kq_automat_managerun(kq_tautomat* automat)
{
    if (automat->target == nullptr) {
        automat->state = KQ_AUTOMAT_WAIT;
        return;
    }
    // Comes before the move, so the shot and the change to fight do not depend on whether the way
    // is blocked.
    automat_runstep(automat);
    kq_automat_forward(automat, kq_automat_runspeed(automat));
    if (kq_automat_isblocked(automat))
        automat_runblocked(automat);
    else
        automat_runfree(automat);
}

// Walks while turning and makes no blocked test; obstacles are handled once the state is back to
// run.
void kq_automat_manageturnrun(kq_tautomat* automat)
{
    if (automat->target == nullptr) {
        automat->state = KQ_AUTOMAT_WAIT;
        return;
    }
    automat_runstep(automat);
    kq_automat_forward(automat, kq_automat_runspeed(automat));
    if (kq_automat_turntodest(automat) != 0) automat->state = KQ_AUTOMAT_RUN;
}

void kq_automat_managerunpathfind(kq_tautomat* automat)
{
    if (!automat_routeready(automat)) return;
    int node = kq_automat_nextnode(automat, automat->pathfind);
    // A target seen nearby ends the route early, before any step towards the node.
    if (automat_seesnear(automat)) {
        automat->state = KQ_AUTOMAT_RUN;
        return;
    }
    kq_automat_forward(automat, kq_automat_runspeed(automat));
    bool arrived = false;
    // The node is replaced by the one ahead, so the blocked handling and the re-aiming below refer
    // to the new node.
    node = automat_passnode(automat, node, &arrived);
    if (arrived) return;
    if (kq_automat_isblocked(automat) && automat_routeblocked(automat, node)) return;
    if (kq_automat_draw(17)) kq_automat_playsound(automat, automat->soundruntalk);
    if (kq_automat_draw(26)) {
        automat->angdest[1] = kq_automat_headingtonode(automat, automat->pathfind, node);
        automat->state = KQ_AUTOMAT_TURNRUNPATHFIND;
    }
}

void kq_automat_manageturnrunpathfind(kq_tautomat* automat)
{
    if (!automat_routeready(automat)) return;
    if (automat_seesnear(automat)) {
        automat->state = KQ_AUTOMAT_RUN;
        return;
    }
    kq_automat_forward(automat, kq_automat_runspeed(automat));
    bool arrived = false;
    // Passing a node here already changes angdest, so the turn below heads for the following node
    // in the same frame.
    automat_passnode(automat, kq_automat_nextnode(automat, automat->pathfind), &arrived);
    if (arrived) return;
    if (kq_automat_turntodest(automat) == 0) return;
    // Takes over the exact heading before the straight stretch, where it is corrected only by
    // occasional draws or at the next node.
    automat->ang[1] = automat->angdest[1];
    automat->state = KQ_AUTOMAT_RUNPATHFIND;
}
