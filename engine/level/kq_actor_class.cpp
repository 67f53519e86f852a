// The wrapper object of an actor.
#include "engine/level/kq_actor.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_sceneclass_internal.h"

// Ties a wrapper object to an actor record: the constructor registers the wrapper and its delete
// function with the record, and the other methods convert between wrappers and records around the
// plain actor calls.
KQ_SCENECLASS_HEAP(kq_actor, "kq_actor_hpp")

kq_actor::kq_actor(kq_tactor* record) : actor(record)
{
    kq_actor_setparentclass(record, this, kq_actor::deleteclass);
}

kq_skin* kq_actor::getskin()
{
    return kq_parentclass_wrapperof<kq_skin>(kq_actor_getskin(actor), kq_skin_getparentclass);
}

void kq_actor::link(kq_actor* target, kq_obj3d* first, kq_obj3d* second, kq_obj3d* third)
{
    if (target == nullptr || first == nullptr || second == nullptr || third == nullptr) return;
    kq_actor_link(actor, target->getbaseclass(), first->getbaseclass(), second->getbaseclass(), third->getbaseclass());
}
