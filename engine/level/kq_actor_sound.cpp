// Actor sounds: placed in 3D and heard from the level's camera; attached ones follow the actor and
// start and stop as the camera comes within and leaves their distance.
#include "engine/level/kq_base.h"
#include "engine/sound/kq_sound.h"

namespace {

bool sound_isattached(int flags) { return (flags & (KQ_SOUND_KEEP | KQ_SOUND_LOOP)) != 0; }

// A distance of 0 is never in range.
bool sound_inrange(const kq_tbase* base, const kq_tactor* actor, float distance)
{
    const float dx = actor->posx - base->cameraposx;
    const float dy = actor->posy - base->cameraposy;
    const float dz = actor->posz - base->cameraposz;
    return dx * dx + dy * dy + dz * dz < distance * distance;
}

int sound_play(const kq_tbase* base, const kq_tactor* actor, const char* name, int volume, int pitch, int flags,
               float distance)
{
    return kq_sound_play3d(name, base->cameraposx, base->cameraposy, base->cameraposz, base->cameraangx,
                           base->cameraangy, base->cameraangz, actor->posx, actor->posy, actor->posz, volume, pitch,
                           distance, flags);
}

// What an attached sound does while it cannot be heard.
int32_t sound_idlestate(const kq_tactor* actor)
{
    return (actor->soundflag & KQ_SOUND_LOOP) != 0 ? KQ_ACTOR_SOUNDWAITING : KQ_ACTOR_SOUNDNONE;
}

// Starts the stored sound: playing when a voice came back, otherwise waiting (looping) or none.
void sound_start(const kq_tbase* base, kq_tactor* actor)
{
    actor->soundvoice = sound_play(base, actor, actor->soundname, actor->soundvolume, actor->soundpitch,
                                   static_cast<int>(actor->soundflag), actor->sounddistance);
    actor->soundstate = actor->soundvoice != -1 ? KQ_ACTOR_SOUNDPLAYING : sound_idlestate(actor);
}

}  // namespace

void kq_actor_playsound(kq_tbase* base, kq_tactor* actor, const char* name, int volume, int pitch, int flags,
                        float distance)
{
    if (base == nullptr || actor == nullptr || name == nullptr || name[0] == '\0') return;
    const bool inrange = sound_inrange(base, actor, distance);
    if (!sound_isattached(flags)) {
        if (inrange) sound_play(base, actor, name, volume, pitch, flags, distance);
        return;
    }
    kq_actor_stopsound(actor);
    kq_str_copy(actor->soundname, name);
    actor->soundvolume = volume;
    actor->sounddistance = distance;
    actor->soundpitch = pitch;
    actor->soundflag = static_cast<uint32_t>(flags);
    if (inrange) {
        sound_start(base, actor);
    } else {
        actor->soundstate = sound_idlestate(actor);
    }
}

void kq_actor_stopsound(kq_tactor* actor)
{
    if (actor == nullptr) return;
    if (actor->soundstate == KQ_ACTOR_SOUNDPLAYING) kq_sound_stop(actor->soundvoice);
    actor->soundstate = KQ_ACTOR_SOUNDNONE;
}

void kq_actor_updatesound(kq_tactor* actor, int volume, int pitch, float distance)
{
    if (actor == nullptr) return;
    actor->soundvolume = volume;
    actor->soundpitch = pitch;
    actor->sounddistance = distance;
}

int kq_actor_getsoundstate(kq_tactor* actor) { return actor != nullptr ? actor->soundstate : -1; }

void kq_actor_managesound(kq_tbase* base, kq_tactor* actor)
{
    if (base == nullptr || actor == nullptr || actor->soundstate == KQ_ACTOR_SOUNDNONE) return;
    const bool inrange = sound_inrange(base, actor, actor->sounddistance);
    if (actor->soundstate == KQ_ACTOR_SOUNDWAITING) {
        // Only looping sounds wait, so one that gets no voice waits on.
        if (inrange) sound_start(base, actor);
        return;
    }
    if (inrange) {
        kq_sound_update3d(actor->soundvoice, base->cameraposx, base->cameraposy, base->cameraposz, base->cameraangx,
                          base->cameraangy, base->cameraangz, actor->posx, actor->posy, actor->posz,
                          actor->soundvolume, actor->soundpitch, actor->sounddistance);
        return;
    }
    kq_sound_stop(actor->soundvoice);
    actor->soundstate = sound_idlestate(actor);
}
