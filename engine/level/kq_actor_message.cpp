// Actor messages: a queue per actor, pushed at the head (newest) and read from the tail (oldest),
// in cells of the installed level's message pool.
#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/script/kq_zad.h"

namespace {

constexpr char kq_actormessagesource[] = "kq_actor_message";
// Clears the sign bit, so stored values and tags are not negative: -1 is kept as 2147483647.
constexpr int32_t kq_actor_messagemask = 0x7FFFFFFF;

// Works only for nodes whose pointer was set to their message when pushed.
kq_tactormessage* message_of(kq_tlist* node) { return static_cast<kq_tactormessage*>(kq_list_getpointer(node)); }

// The oldest message of the tag (any message for KQ_ACTOR_ANYTAG), or null.
kq_tlist* message_find(kq_tactor* actor, int tag)
{
    // last leads towards newer messages and next towards older ones.
    for (kq_tlist* node = actor->messagetail; node != nullptr; node = node->last) {
        if (tag == KQ_ACTOR_ANYTAG || message_of(node)->tag == tag) return node;
    }
    return nullptr;
}

// Out of the queue and back into the pool.
void message_remove(kq_tactor* actor, kq_tlist* node)
{
    // The tail must move while the node is still linked, since the list call is given only the
    // head.
    if (actor->messagetail == node) actor->messagetail = node->last;
    kq_list_delete(&actor->messagehead, node);
    actor->nbmessage--;
    if (main_tbase != nullptr) {
        // From here on the cell belongs to the pool, so pointers to this message must no longer be
        // used.
        kq_xarray_deletecurrentcelldebug(main_tbase->message, message_of(node), kq_actormessagesource, __LINE__);
    }
}

// Debug mode warns in red about a queue nobody reads, and stops the script debugger.
void message_warn(kq_tactor* actor)
{
    const int red = kq_bitmap_pixelconvert24to16(128, 0, 0);
    kq_winbox_printcolorconsol("kq_actor_pushmessage() warning: More than 500 messages in actor:", red);
    kq_winbox_printcolorconsol(actor->name, red);
    kq_zad_setbreakpoint();
}

kq_tactormessageslot* message_slot(kq_tactormessage* message, int n)
{
    // The cast turns a negative index into a huge one, so one comparison rejects both ends.
    if (message == nullptr || static_cast<unsigned>(n) >= KQ_ACTOR_NBMESSAGESLOT) return nullptr;
    return &message->slot[n];
}

}  // namespace

// Queues a message and returns it, so that the caller can fill its slots with the write functions;
// the slots are not cleared here. Null means no actor, level, pool or free cell, and nothing was
// queued.
kq_tactormessage* kq_actor_pushmessage(kq_tactor* actor, int number, int value, int tag)
{
    if (actor == nullptr || main_tbase == nullptr || main_tbase->message == nullptr) return nullptr;
    auto* message = static_cast<kq_tactormessage*>(
        kq_xarray_insertcellenddebug(main_tbase->message, kq_actormessagesource, __LINE__));
    if (message == nullptr) return nullptr;
    message->node.pointer = message;
    kq_list_add(&actor->messagehead, &message->node);
    // The first message is both head and tail.
    if (actor->messagetail == nullptr) actor->messagetail = &message->node;
    message->number = number;
    message->value = value & kq_actor_messagemask;
    message->tag = tag & kq_actor_messagemask;
    actor->nbmessage++;
    // Only a warning: the message stays queued, and each further push above the limit warns again.
    if (kq_sys_getdebugmode() != 0 && actor->nbmessage > KQ_ACTOR_MESSAGEWARNING) message_warn(actor);
    return message;
}

// Looks at the oldest matching message without removing it, so a repeated call finds the same one
// until kq_actor_popmessage takes it out. When nothing matches, the outputs are left as they were.
kq_tactormessage* kq_actor_getnextmessage(kq_tactor* actor, int* number, int* value, int* tag)
{
    if (actor == nullptr) return nullptr;
    kq_tlist* node = message_find(actor, *tag);
    if (node == nullptr) return nullptr;
    kq_tactormessage* message = message_of(node);
    *number = message->number;
    *value = message->value;
    // A request for any tag is overwritten with the tag found, so a reading loop must set it again
    // before each call.
    if (*tag == KQ_ACTOR_ANYTAG) *tag = message->tag;
    return message;
}

// A null message or bad index reads as 0, which looks the same as a stored 0.
int kq_actor_readmessageint(kq_tactormessage* message, int n)
{
    const kq_tactormessageslot* slot = message_slot(message, n);
    return slot != nullptr ? slot->i : 0;
}

float kq_actor_readmessagefloat(kq_tactormessage* message, int n)
{
    const kq_tactormessageslot* slot = message_slot(message, n);
    return slot != nullptr ? slot->f : 0.0f;
}

void* kq_actor_readmessagevoid(kq_tactormessage* message, int n)
{
    const kq_tactormessageslot* slot = message_slot(message, n);
    return slot != nullptr ? slot->p : nullptr;
}

kq_long kq_actor_readmessagelong(kq_tactormessage* message, int n) { return kq_actor_readmessageint(message, n); }

void kq_actor_writemessageint(kq_tactormessage* message, int n, int value)
{
    kq_tactormessageslot* slot = message_slot(message, n);
    if (slot != nullptr) slot->i = value;
}

void kq_actor_writemessagefloat(kq_tactormessage* message, int n, float value)
{
    kq_tactormessageslot* slot = message_slot(message, n);
    if (slot != nullptr) slot->f = value;
}

// Goes through the int slot, so only what fits an int is kept.
void kq_actor_writemessagelong(kq_tactormessage* message, int n, kq_long value)
{
    kq_actor_writemessageint(message, n, value);
}

void kq_actor_writemessagevoid(kq_tactormessage* message, int n, void* value)
{
    kq_tactormessageslot* slot = message_slot(message, n);
    if (slot != nullptr) slot->p = value;
}

// Removes the oldest message that matches the tag; 0 means one was removed, -1 that there was
// none.
int kq_actor_popmessage(kq_tactor* actor, int tag)
{
    kq_tlist* node = actor != nullptr ? message_find(actor, tag) : nullptr;
    if (node == nullptr) return -1;
    message_remove(actor, node);
    return 0;
}

// Drops the messages whose value is at least limit. As stored values are not negative, a limit of
// 0 empties the queue.
void kq_actor_freemessage(kq_tactor* actor, int limit)
{
    if (actor == nullptr) return;
    kq_tlist* node = actor->messagehead;
    while (node != nullptr) {
        // Read first, because removal gives the node's cell back to the pool.
        kq_tlist* older = node->next;
        if (message_of(node)->value >= limit) message_remove(actor, node);
        node = older;
    }
}

// -1 tells a null actor from an empty queue.
int kq_actor_getnbmessage(kq_tactor* actor) { return actor != nullptr ? actor->nbmessage : -1; }
