// Actor messages: taken oldest first (by tag or not), 31-bit values and tags, slot bounds, freeing
// by value, the debug warning of an unread queue, and no pushing without an installed level's pool.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

// The level stands installed with its message pool.
class KqActorMessage : public KqLevelTest {
protected:
    // Not one of the level's actors: it owns just the queue, while the messages come from the
    // level's pool.
    kq_tactor actor{};

    void SetUp() override
    {
        KqLevelTest::SetUp();
        use(
            [this] {
                level->message = kq_xarray_newfreelistdebug(sizeof(kq_tactormessage), __FILE__, __LINE__);
                main_tbase = level;
            },
            [this] {
                // Has to run while the pool still exists, because the queued messages are its
                // cells. Stored values are never negative, so the limit -1 frees them all.
                kq_actor_freemessage(&actor, -1);
                main_tbase = nullptr;
                kq_xarray_freedebug(level->message, __FILE__, __LINE__);
                level->message = nullptr;
            });
        kq_str_copy(actor.name, "anna");
    }

    // The message number stays 0 here, for the tests that look only at values and tags.
    kq_tactormessage* push(int value, int tag) { return kq_actor_pushmessage(&actor, 0, value, tag); }

    // Values from the oldest message to the newest.
    std::vector<int> values() const
    {
        std::vector<int> found;
        // The tail is the oldest message, and each node's last pointer leads to the next newer
        // one.
        for (kq_tlist* node = actor.messagetail; node != nullptr; node = node->last)
            found.push_back(static_cast<kq_tactormessage*>(node->pointer)->value);
        return found;
    }
};

TEST_F(KqActorMessage, TheOldestIsReadAndRemovedFirstOrTheOldestOfATag)
{
    kq_actor_pushmessage(&actor, 10, 0, 1);
    kq_actor_pushmessage(&actor, 11, 0, 2);
    kq_actor_pushmessage(&actor, 12, 0, 1);
    // The tag goes in as the filter and comes back as the tag of the message found, so it has to
    // be set again before each call.
    int number = 0, value = 0, tag = KQ_ACTOR_ANYTAG;
    ASSERT_NE(kq_actor_getnextmessage(&actor, &number, &value, &tag), nullptr);
    EXPECT_EQ(std::make_pair(number, tag), std::make_pair(10, 1));
    tag = 2;
    ASSERT_NE(kq_actor_getnextmessage(&actor, &number, &value, &tag), nullptr);
    EXPECT_EQ(number, 11);
    // Reading leaves a message in the queue; popping takes it out. Tag 1 removes message 10, so
    // the oldest of any tag is now 11.
    EXPECT_EQ(kq_actor_popmessage(&actor, 1), 0);
    tag = KQ_ACTOR_ANYTAG;
    kq_actor_getnextmessage(&actor, &number, &value, &tag);
    EXPECT_EQ(std::make_pair(number, tag), std::make_pair(11, 2));
    tag = 3;
    EXPECT_EQ(kq_actor_getnextmessage(&actor, &number, &value, &tag), nullptr);
    EXPECT_EQ(number, 11) << "outputs left alone";
    EXPECT_EQ(kq_actor_popmessage(&actor, 3), -1);
    EXPECT_EQ(kq_actor_getnbmessage(&actor), 2);
}

TEST_F(KqActorMessage, ValuesAndTagsKeep31Bits)
{
    // -1 has all 32 bits set; the top one is dropped, which leaves 0x7FFFFFFF, so a negative value
    // does not come back negative.
    push(-1, -1);
    int number = 0, value = 0, tag = KQ_ACTOR_ANYTAG;
    kq_actor_getnextmessage(&actor, &number, &value, &tag);
    EXPECT_EQ(value, 0x7FFFFFFF);
    EXPECT_EQ(tag, 0x7FFFFFFF);
}

TEST_F(KqActorMessage, FreeKeepsTheValuesBelowTheLimit)
{
    for (int value : {3, 7, 5, 1}) push(value, 0);
    // The limit itself goes too: 7 and 5 are removed from the middle, and 3 and 1 keep their
    // order.
    kq_actor_freemessage(&actor, 5);
    EXPECT_EQ(values(), (std::vector<int>{3, 1}));
    EXPECT_EQ(kq_actor_getnbmessage(&actor), 2);
    EXPECT_EQ(static_cast<kq_tactormessage*>(actor.messagetail->pointer)->value, 3);
    EXPECT_EQ(kq_xarray_getnbcell(level->message), 2) << "cells back in the pool";
    // No stored value is below 0, so this empties the queue, and both of its ends must become
    // null.
    kq_actor_freemessage(&actor, 0);
    EXPECT_EQ(actor.messagehead, nullptr);
    EXPECT_EQ(actor.messagetail, nullptr);
}

TEST_F(KqActorMessage, PopOnAnEmptyQueueFails)
{
    EXPECT_EQ(kq_actor_popmessage(&actor, KQ_ACTOR_ANYTAG), -1);
    EXPECT_EQ(kq_actor_getnbmessage(&actor), 0);
    EXPECT_EQ(kq_actor_popmessage(nullptr, KQ_ACTOR_ANYTAG), -1);
    // A null actor gives -1, which keeps it apart from an empty queue with its 0.
    EXPECT_EQ(kq_actor_getnbmessage(nullptr), -1);
}

TEST_F(KqActorMessage, SlotsHoldValuesAndPointersAndIgnoreIndicesOutside)
{
    kq_tactormessage* message = push(0, 0);
    EXPECT_EQ(kq_actor_readmessageint(message, 15), 0) << "a new message's slots are 0";
    kq_actor_writemessageint(message, 0, -7);
    kq_actor_writemessagefloat(message, 1, 2.5f);
    // Slot 15 is the last of the 16, so a pointer that did not fit into one slot would run past
    // the end of the message.
    kq_actor_writemessagevoid(message, 15, &actor);
    // The nearest indices outside, one on each side.
    for (int outside : {16, -1}) kq_actor_writemessageint(message, outside, 99);
    EXPECT_EQ(kq_actor_readmessageint(message, 0), -7);
    EXPECT_EQ(kq_actor_readmessagefloat(message, 1), 2.5f);
    EXPECT_EQ(kq_actor_readmessagevoid(message, 15), &actor) << "a pointer keeps all its bytes";
    EXPECT_EQ(kq_actor_readmessageint(message, 16), 0);
    EXPECT_EQ(kq_actor_readmessagefloat(message, -1), 0.0f);
    EXPECT_EQ(kq_actor_readmessageint(message, 2), 0) << "the writes outside landed nowhere";
    EXPECT_EQ(kq_actor_readmessageint(nullptr, 0), 0);
}

TEST_F(KqActorMessage, WithoutAnInstalledLevelsPoolNothingIsPushed)
{
    main_tbase = nullptr;
    EXPECT_EQ(push(1, 1), nullptr);
    EXPECT_EQ(kq_actor_getnbmessage(&actor), 0);
    main_tbase = level;
    kq_txarray* pool = level->message;
    // The level is installed but has no pool, the second way a push can fail. The pool is put back
    // afterwards, since the teardown empties the queue and frees the pool through the level.
    level->message = nullptr;
    EXPECT_EQ(push(1, 1), nullptr);
    level->message = pool;
    EXPECT_EQ(kq_actor_pushmessage(nullptr, 0, 0, 0), nullptr);
}

TEST_F(KqActorMessage, InDebugModeThe501stMessageWarnsAndStopsTheDebugger)
{
    // Fills the queue with 500 messages. The 501st is pushed with debug mode off and the 502nd
    // with it on, so the warning is not bound to one exact count.
    for (int i = 0; i < KQ_ACTOR_MESSAGEWARNING; ++i) push(0, 0);
    ptr_tgelcontainer->debugmode = 0;
    kq_sys_setdebugmode(0);
    auto rows = consolerows([&] { push(0, 0); });
    EXPECT_TRUE(rows.empty()) << "nothing printed with debug mode off";
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 0);
    kq_sys_setdebugmode(1);
    rows = consolerows([&] { push(0, 0); });
    // Switched off before the checks, so that a failing one does not leave debug mode on.
    kq_sys_setdebugmode(0);
    const int red = kq_bitmap_pixelconvert24to16(128, 0, 0);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"kq_actor_pushmessage() warning: More than 500 messages in actor:", red}, {"anna", red}}));
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 1);
    EXPECT_EQ(kq_actor_getnbmessage(&actor), 502) << "the message stays queued";
    // The container outlives this test, so the stop set by the warning is cleared again.
    ptr_tgelcontainer->debugmode = 0;
}

}  // namespace
