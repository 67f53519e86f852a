// Player controllers: a script steers an actor directly by writing input values (move up, down, left,
// right, turn, run, jump, fire, crawl) into the controller each frame; the controller's own state
// machine turns them into movement, jumps, blows, shots and group animations with the settings of the
// actor's automat. While it is enabled the automat's own states do not run; the level runs the
// controller right after the automat of the same actor. A null controller is ignored.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/level/kq_automat.h"

struct kq_tactor;
struct kq_tgel;

// Bits of kq_tplayer::flag; all but the disabled bit are rebuilt every frame.
enum : uint32_t {
    KQ_PLAYER_DIRECTION = 0x1,   // a direction input is set
    KQ_PLAYER_RUN = 0x2,
    KQ_PLAYER_AIR = 0x4,         // in the air this frame
    KQ_PLAYER_CRAWL = 0x8,
    KQ_PLAYER_DISABLED = 0x10,
};

// States: the index of the state handler.
enum : int32_t {
    KQ_PLAYER_STANDARD,
    KQ_PLAYER_JUMPSTART,
    KQ_PLAYER_JUMP,
    KQ_PLAYER_JUMPEND,
    KQ_PLAYER_FIGHT,
    KQ_PLAYER_HIT,
    KQ_PLAYER_DEATH,
    KQ_PLAYER_DEAD,
};
constexpr int KQ_PLAYER_NBSTATE = 8;

struct kq_tplayer {
    uint32_t flag;                     // KQ_PLAYER_
    void* parentclass;
    kq_tparenthook deleteclass;
    int32_t state;                     // KQ_PLAYER_STANDARD .. KQ_PLAYER_DEAD
    kq_tactor* actor;                  // driven through its automat
    int32_t headangxmin, headangxmax;  // limits of the head's angle x, 0..8191
    int32_t keyup, keydown, keyleft, keyright;
    int32_t keyturnx;                  // added to the head's angle x this frame
    int32_t keyturny;                  // added to the automat's heading this frame
    int32_t keyrun, keyjump, keyfire, keycrawl;
};

using kq_tplayerstate = void (*)(kq_tplayer* player);

// The handlers every controller shares: one per state, and the automat messages' handlers (none for
// followpath); current is the controller whose messages are being handled.
struct kq_tglobalplayer {
    kq_tplayerstate state[KQ_PLAYER_NBSTATE];
    kq_tautomatmessage message[KQ_AUTOMAT_NBMESSAGE];
    kq_tplayer* current;
};

extern kq_tglobalplayer ptr_tglobalplayer;

// Fills the handler table; a cleared controller (enabled, standard).
kq_tplayer* kq_player_new();
// The wrapper goes with it, and the automat it drove forgets it.
void kq_player_free(kq_tplayer* player);
// Only an actor with an automat is taken; the automat then knows its controller.
void kq_player_setactor(kq_tplayer* player, kq_tactor* actor);
kq_tactor* kq_player_getactor(kq_tplayer* player);
uint32_t kq_player_getflag(kq_tplayer* player);
int kq_player_getstate(kq_tplayer* player);
// States outside 0..7 name no handler and are refused.
void kq_player_setstate(kq_tplayer* player, int state);
void kq_player_enable(kq_tplayer* player);
void kq_player_disable(kq_tplayer* player);
int kq_player_isenabled(kq_tplayer* player);
void kq_player_setheadangxlimit(kq_tplayer* player, int min, int max);
// Life back and the automat standing, when the controller drives an automat.
void kq_player_ressurect(kq_tplayer* player, float life);

// The frame: inputs, ground, messages, the state's handler, the group, the move and the angles.
void kq_player_manage(kq_tplayer* player);
// 1 when a message keeps the controller busy this frame; other tags never block it.
int kq_player_managemessage(kq_tplayer* player);

void kq_player_managestandard(kq_tplayer* player);
void kq_player_managejumpstart(kq_tplayer* player);
void kq_player_managejump(kq_tplayer* player);
void kq_player_managejumpend(kq_tplayer* player);
void kq_player_managefight(kq_tplayer* player);
void kq_player_managehit(kq_tplayer* player);
void kq_player_managedeath(kq_tplayer* player);
void kq_player_managedead(kq_tplayer* player);
int kq_player_managemessagedisable(kq_tautomat* automat, kq_tactormessage* message);
int kq_player_managemessagekilllife(kq_tautomat* automat, kq_tactormessage* message);

int kq_player_ginstall(kq_tgel* gel);
