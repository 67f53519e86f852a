// Helpers shared by the automat's frame files and the player controller: random timing, turning,
// the wanted group, sounds, the forward move, the aimed shot and the waypoint route.
#pragma once

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"

// A random number without its sign bit.
inline int kq_automat_random() { return kq_sys_getrandom() & 0x7FFFFFFF; }

// Random timing: the longer the frame, the likelier the event (shift k: about t / 2^(31-k)).
inline bool kq_automat_happens(int random, int shift) { return kq_driver_gettimer() > (random >> shift); }
inline bool kq_automat_draw(int shift) { return kq_automat_happens(kq_automat_random(), shift); }

// Angle units turned this frame at that speed.
inline int kq_automat_turnstep(float speed) { return kq_float_toint(speed * kq_driver_getftimer()); }

// One turn step of every angle towards angdest at speedrot; 1 on arrival.
inline int kq_automat_turntodest(kq_tautomat* automat)
{
    return kq_automat_interpolang(automat, automat->angdest[0], automat->angdest[1], automat->angdest[2],
                                  kq_automat_turnstep(automat->speedrot));
}

inline void kq_automat_want(kq_tautomat* automat, int slot) { automat->nextgroupanim = automat->groupanim[slot]; }

inline bool kq_automat_hasevent(kq_tactor* actor, int bit) { return (kq_actor_getanimevent(actor) & bit) != 0; }

inline bool kq_automat_isblocked(const kq_tautomat* automat) { return (automat->actor->flag & KQ_ACTOR_COLLISION) != 0; }

// With the automat's own volume, pitch and distance.
inline void kq_automat_playsound(kq_tautomat* automat, const char* name)
{
    kq_actor_playsound(main_tbase, automat->actor, name, automat->soundvolume, automat->soundpitch, 0,
                       automat->sounddistance);
}

// A message handler ends: popped, back to waiting.
inline int kq_automat_endmessage(kq_tautomat* automat)
{
    kq_actor_popmessage(automat->actor, kq_automat_getmessageid());
    automat->state = KQ_AUTOMAT_WAIT;
    return 0;
}

// Runs the queued automat messages from the given one through the handler table: a message without a
// handler (or sent to a dead automat with a value) is popped unhandled, or it would be read for ever.
// 1 when a handler keeps its message for the next frame.
int kq_automat_runmessages(kq_tautomat* automat, const kq_tautomatmessage (&handlers)[KQ_AUTOMAT_NBMESSAGE],
                           kq_tactormessage* message, int number, int value, int tag);

// The moving slot of the direction band, running or else crawling or walking.
int kq_automat_getbandslot(kq_tautomat* automat, bool running);

// Standing within its step the actor is put on its ground; above it a fall starts from its height
// (true), which the caller's state takes up.
bool kq_automat_startfall(kq_tautomat* automat);

// Inertia integrated per millisecond (damped only in the air), the move and the walking test.
void kq_automat_integratemove(kq_tautomat* automat, bool airborne);

// ---- Run, fight and move-to helpers ----------------------------------------------------------------

// Heading that moves forward towards the point.
int kq_automat_headingto(kq_tautomat* automat, float x, float z);
// move = forward at that speed along ang y.
void kq_automat_forward(kq_tautomat* automat, float speed);
// speedrun from runlimit on, else speedwalk.
float kq_automat_runspeed(const kq_tautomat* automat);
// Shoots at the target when armed, aligned and the line of fire is clear; the fire sound plays when a
// random number is a multiple of chance. snap turns the heading onto the target before the shot.
void kq_automat_aimedshot(kq_tautomat* automat, int chance, int roll, bool snap);
// Nodes of the graph nearest the goal (pathfindnodetarget) and the automat (pathfindnode): true when
// both exist, differ and their distances add up to less than the limit.
bool kq_automat_findnodepair(kq_tautomat* automat, kq_tpathfind* graph, const float goal[3], const float own[3],
                             float limit);
// The next node of the route (the own nearest node while the route head bit is set), or -1.
int kq_automat_nextnode(kq_tautomat* automat, kq_tpathfind* graph);
// True when the last move passed within the node's radius.
bool kq_automat_reachednode(kq_tautomat* automat, kq_tpathfind* graph, int node);
// Past a reached node: the next one, and angdest y towards it; returns it.
int kq_automat_advancenode(kq_tautomat* automat, kq_tpathfind* graph, int node);
// Heading towards a node's position (the origin for -1).
int kq_automat_headingtonode(kq_tautomat* automat, kq_tpathfind* graph, int node);
