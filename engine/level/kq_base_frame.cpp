// The running level's frame: the clock, the manage passes of the scripts, each actor's animation and
// 3D sound step, the quit request, the locks and the scripts' save and load labels.
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_physic.h"
#include "engine/level/kq_player.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "engine/sound/kq_sound.h"

namespace {

bool base_islocked(const kq_tbase* base) { return (base->flag & KQ_BASE_LOCK) != 0; }

// An actor's or projectile's manage label in pass p, when its last result asked for more.
int base_manageactor(kq_tactor* actor, int pass)
{
    // Having no label counts as "no further pass wanted". Pass 0 runs the label whatever the
    // stored result is, so a value left over from the previous frame only matters until then.
    if (actor->gelclass == nullptr || actor->label[KQ_LABEL_MANAGE] < 0) return 0;
    if (pass != 0 && actor->result == 0) return 0;
    actor->result = kq_base_runactorlabel(actor, actor->label[KQ_LABEL_MANAGE], {true, pass, nullptr});
    return actor->result;
}

// One manage pass; whether any participant asked for another.
int base_managepass(kq_tbase* base, int pass, int* hookresult)
{
    // Results are merged with |=, which does not short-circuit, so every participant still gets
    // its turn after an earlier one has asked for another pass.
    int any = 0;
    // The class drops out of later passes once its label returns 0, and joins again at pass 0 of
    // the next frame.
    if (base->gelclass != nullptr && base->labelmanage >= 0 && (pass == 0 || base->result != 0)) {
        kq_zad_pushint(pass);
        kq_zad_execute(base->gelclass, base->labelmanage, 0, 0.0f, 0);
        base->result = kq_zad_getvariabledresult();
        any = base->result;
    }
    if (pass == 0 || *hookresult != 0) {
        *hookresult = kq_base_runhook(kq_hook_base_managecb, base, pass);
        any |= *hookresult;
    }
    // The lock is tested after the class label and the hook: both keep running on a locked level,
    // and a lock set by either already stops the actors and projectiles in this same pass.
    if (base_islocked(base)) return any;
    for (int i = 0; i < base->nbactor; ++i) any |= base_manageactor(&base->actor[i], pass);
    kq_base_forprojectiles(base, [&](kq_tactor* projectile) {
        any |= base_manageactor(projectile, pass);
        // The delete flag is tested after the label's turn, so a projectile that flags itself for
        // deletion finishes its script run before it is removed.
        if ((projectile->flag & KQ_ACTOR_PROJECTILEDELETE) != 0) kq_base_deleteprojectile(base, projectile);
    });
    return any;
}

void base_managepasses(kq_tbase* base)
{
    int hookresult = 0;
    // The first pass that returns 0 ends the loop. Participants that go on asking are cut off
    // after KQ_BASE_MAXPASS passes and the error is reported, so a script cannot hang the frame.
    for (int pass = 0; pass < KQ_BASE_MAXPASS; ++pass)
        if (base_managepass(base, pass, &hookresult) == 0) return;
    kq_geltools_error(kq_basesource, __LINE__);
}

// The plugin hook replaces the built-in update only when the model has a custom skin and a
// callback is installed. The count goes by address on both paths, so the update can change it.
int base_updateanim(kq_tactor* actor)
{
    kq_tmodel* model = actor->model;
    kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_skin_updateanimcb);
    if (model->customskin == nullptr || callback == nullptr)
        return kq_skin_updateanim(model->skin, actor->anim, actor->lastcount, &actor->count);
    kq_plugin_callbacksetvoidparameter(0, actor);
    kq_plugin_callbacksetintparameter(1, actor->anim);
    kq_plugin_callbacksetintparameter(2, static_cast<int>(actor->lastcount));
    kq_plugin_callbacksetvoidparameter(3, &actor->count);
    return kq_plugin_callbackrunintfunction(callback);
}

// The blend after a step: the weight rises towards 1; a change of animation starts a cross-fade from
// the animation the skin blends out of, held where it was last shown when that is the old one.
void base_blend(kq_tactor* actor, int oldanim, uint32_t blendbackcount)
{
    if ((actor->flag & KQ_ACTOR_BLENDANIM) == 0) {
        actor->blendweight = 1.0f;
        return;
    }
    // The weight gains 0.003 per timer unit: from 0, a step of 20 gives 0.06. The bound is applied
    // on the following step.
    if (actor->blendweight >= 1.0f)
        actor->blendweight = 1.0f;
    else
        actor->blendweight += 0.003f * kq_driver_getftimer();
    if (oldanim == actor->anim) return;
    kq_tskin* skin = actor->model->skin;
    actor->blendanim = kq_skin_initanimblendanim(skin, oldanim, actor->anim);
    // A blend source equal to the new animation leaves nothing to fade from, so the weight goes
    // straight to full.
    if (actor->blendanim == actor->anim) {
        actor->blendweight = 1.0f;
        return;
    }
    actor->blendcount = actor->blendanim == oldanim ? blendbackcount : kq_skin_initanim(skin, actor->blendanim);
    actor->blendweight = kq_skin_initanimblend(skin, actor->blendanim, actor->anim);
}

} // namespace

int kq_base_manage(kq_tbase* base)
{
    kq_base_startmanage(base);
    kq_base_endmanage(base);
    return kq_base_flush(base);
}

void kq_base_startmanage(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return;
    if (kq_base_ismanaging(base)) {
        kq_sys_assert(KQ_BASE_MANAGINGERROR, kq_basesource, __LINE__);
        return;
    }
    // Clearing the automat mark here lets kq_base_forcemanageautomat do its work once in the new
    // frame.
    base->flag = (base->flag & ~KQ_BASE_AUTOMATDONE) | KQ_BASE_MANAGING;
    base->timer += kq_driver_gettimer();
    // Positions are saved before any manage label or automat of this frame runs, so lastpos holds
    // where the actor stood at the start of the frame.
    auto remember = [](kq_tactor* actor) {
        actor->lastposx = actor->posx, actor->lastposy = actor->posy, actor->lastposz = actor->posz;
    };
    for (int i = 0; i < base->nbactor; ++i) remember(&base->actor[i]);
    kq_base_forprojectiles(base, remember);
    for (int i = kq_base_getnbeventbox(base) - 1; i >= 0; --i) {
        kq_teventbox* eventbox = kq_base_getindexedeventbox(base, i);
        eventbox->currentsector = kq_world3d_testsector(base->world3d, eventbox->currentsector, eventbox->pos[0],
                                                        eventbox->pos[1], eventbox->pos[2]);
    }
    kq_base_startdisplay(base);
}

void kq_base_endmanage(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return;
    if (!kq_base_ismanaging(base)) {
        kq_sys_assert(KQ_BASE_NOTMANAGINGERROR, kq_basesource, __LINE__);
        return;
    }
    kq_sound_mixer();
    base_managepasses(base);
    // Tested after the passes, so a lock set by a script during them takes effect at once.
    // Automats go before the animation step, and the display is ended whether locked or not.
    if (!base_islocked(base)) {
        kq_base_forcemanageautomat(base);
        for (int i = 0; i < base->nbactor; ++i) kq_base_manageactor(base, &base->actor[i]);
        kq_base_forprojectiles(base, [base](kq_tactor* projectile) { kq_base_manageactor(base, projectile); });
    }
    kq_base_enddisplay(base);
    base->flag &= ~KQ_BASE_MANAGING;
}

// Returns the quit code, or -1 when no quit is pending. Clearing the flag makes each request
// reported once; a code of -1 would look like no request.
int kq_base_flush(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return -1;
    kq_eng3d_flush();
    kq_eng3d_clearscreen();
    if ((base->flag & KQ_BASE_QUIT) == 0) return -1;
    base->flag &= ~KQ_BASE_QUIT;
    return base->quitcode;
}

void kq_base_manageactor(kq_tbase* base, kq_tactor* actor)
{
    if (base == nullptr || actor == nullptr || actor->model == nullptr) return;
    // Both values are taken now because the lines below overwrite them, and base_blend needs them
    // to set up a cross-fade.
    const uint32_t blendbackcount = actor->lastcount;
    const int oldanim = actor->anim;
    actor->lastcount = actor->count;
    // A paused actor gets an empty step, with lastcount equal to count. Otherwise a count of 100
    // and a timer of 20 give the step 100 to 120.
    if ((actor->flag & KQ_ACTOR_PAUSEANIM) == 0) actor->count += static_cast<uint32_t>(kq_driver_gettimer());
    uint32_t event = 0;
    if (actor->anim != actor->nextanim) {
        actor->anim = actor->nextanim;
        event = 1;
        // Both counts move to the start of the new animation, which discards the time just added.
        // Event bit 1 marks the change and is merged with the update's own events below.
        actor->lastcount = actor->count = kq_actor_animstart(actor->model, actor->anim);
    }
    base_blend(actor, oldanim, blendbackcount);
    actor->event = event | static_cast<uint32_t>(base_updateanim(actor));
    kq_actor_managesound(base, actor);
}

// Callable ahead of kq_base_endmanage, when a script needs the moved state early: the mark set at
// the end turns later calls in the frame into no-ops. A locked level returns without setting the
// mark.
void kq_base_forcemanageautomat(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportnotinstalled(base)) return;
    if ((base->flag & (KQ_BASE_AUTOMATDONE | KQ_BASE_LOCK)) != 0) return;
    for (int i = 0; i < base->nbactor; ++i) {
        kq_tactor* actor = &base->actor[i];
        if (actor->physic != nullptr) kq_physic_manage(actor->physic);
        if (actor->automat == nullptr) continue;
        kq_automat_manage(actor->automat);
        if (actor->automat->player != nullptr) kq_player_manage(actor->automat->player);
    }
    base->flag |= KQ_BASE_AUTOMATDONE;
}

// Only records the request. The frame runs on, and kq_base_flush hands out the code; a second
// request before then replaces the first code.
void kq_base_setflagquit(kq_tbase* base, int code)
{
    if (base == nullptr) return;
    base->quitcode = code;
    base->flag |= KQ_BASE_QUIT;
}

// The lock is a single bit, not a counter: one unlock undoes any number of locks.
void kq_base_lock(kq_tbase* base)
{
    if (base != nullptr) base->flag |= KQ_BASE_LOCK;
}

void kq_base_unlock(kq_tbase* base)
{
    if (base != nullptr) base->flag &= ~KQ_BASE_LOCK;
}

namespace {

// The class label runs first, then the actors by index. Loading and saving share this path, so
// both visit participants in the same order. Projectiles are not visited.
void base_runsequence(kq_tbase* base, void* data, int label, int32_t baselabel)
{
    if (base == nullptr || data == nullptr || kq_base_reportnotinstalled(base)) return;
    if (base->gelclass != nullptr && baselabel >= 0) {
        kq_zad_pushvoid(data);
        kq_zad_execute(base->gelclass, baselabel, 0, 0.0f, 0);
    }
    for (int i = 0; i < base->nbactor; ++i) {
        kq_tactor* actor = &base->actor[i];
        kq_base_runactorlabel(actor, actor->label[label], {false, 0, data});
    }
}

} // namespace

void kq_base_loadsequence(kq_tbase* base, void* data)
{
    // The null test is needed here because the label is read from base before base_runsequence can
    // make its own check.
    base_runsequence(base, data, KQ_LABEL_MEMORYCARDLOAD, base != nullptr ? base->labelmemorycardload : -1);
}

void kq_base_savesequence(kq_tbase* base, void* data)
{
    base_runsequence(base, data, KQ_LABEL_MEMORYCARDSAVE, base != nullptr ? base->labelmemorycardsave : -1);
}
