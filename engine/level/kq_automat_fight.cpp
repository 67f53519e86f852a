// The automat's fight state and its fire message: close-combat blows on the animation's event frame,
// aimed shots with the current weapon.
#include "engine/level/kq_automat_internal.h"

namespace {

constexpr int automat_slotfight = 41;

// A blow lands on the event frame of the animation when the target is strictly nearer than the fight
// distance; the fight sound follows one blow in two.
void automat_blow(kq_tautomat* automat)
{
    if (!kq_automat_hasevent(automat->actor, 2) || automat->distancetarget3d >= automat->distancetargetfight) return;
    kq_automat_killlife(automat->target, automat, 1, automat->power);
    if ((kq_sys_getrandom() & 1) == 0) kq_automat_playsound(automat, automat->soundfight);
}

int automat_fireslot(const kq_tautomat* automat)
{
    const bool armed = kq_automat_isarmed(automat);
    if ((automat->flag & KQ_AUTOMAT_CRAWL) != 0) return armed ? KQ_AUTOMAT_SLOTCRAWLWAITWEAPON : KQ_AUTOMAT_SLOTCRAWLWAIT;
    return armed ? KQ_AUTOMAT_SLOTWAITWEAPON : automat_slotfight;
}

} // namespace

void kq_automat_managefight(kq_tautomat* automat)
{
    if ((automat->flag & KQ_AUTOMAT_AGGRESSIVE) == 0 || automat->target == nullptr) {
        automat->state = KQ_AUTOMAT_WAIT;
        return;
    }
    automat->angdest[1] = automat->angtargety;
    if (automat->distancetarget3d <= automat->distancetargetfight || !kq_automat_isarmed(automat)) {
        kq_automat_want(automat, automat_slotfight);
        automat_blow(automat);
    } else if (automat->deltaangtargety < automat->fireanglemax) {
        kq_automat_want(automat, KQ_AUTOMAT_SLOTWAITWEAPON);
        kq_automat_aimedshot(automat, 4, automat->ang[2], true);
    }
    if (kq_automat_hasevent(automat->actor, 4) && automat->distancetarget3d >= automat->distancetargetfight) {
        automat->state = KQ_AUTOMAT_RUN;
        kq_automat_want(automat, kq_automat_getdirectionslot(automat));
    }
    kq_automat_turntodest(automat);
}

int kq_automat_managemessagefire(kq_tautomat* automat, kq_tactormessage* message)
{
    const int group = kq_actor_readmessageint(message, 0);
    const int duration = kq_actor_readmessageint(message, 1);
    const int elapsed = kq_actor_readmessageint(message, 2) + kq_driver_gettimer();
    if (group != -1)
        automat->nextgroupanim = group;
    else
        kq_automat_want(automat, automat_fireslot(automat));
    if (automat->target != nullptr) {
        automat->ang[1] = automat->angtargety;
        if (kq_automat_isarmed(automat))
            kq_automat_aimedshot(automat, 2, automat->ang[2], true);
        else
            automat_blow(automat);
    }
    if (elapsed > duration) return kq_automat_endmessage(automat);
    kq_actor_writemessageint(message, 2, elapsed);
    return 1;
}
