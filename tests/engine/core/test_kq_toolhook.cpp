#include "engine/core/kq_toolhook.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// A boundary's record of hooks, as the toolkit's and the tools' are.
struct ttesthooks {
    kq_ttoolhook<int(int, int)> sum;
    kq_ttoolhook<const char*()> name;
    kq_ttoolhook<void(int*)> set;
};
ttesthooks testhooks;

int sum(int a, int b) { return a + b; }
void setseven(int* value) { *value = 7; }

// What a program without the tools (the game) meets: nothing runs, and the answer is zero or null.
TEST(KqToolHook, AnEmptyHookDoesNothingAndAnswersZero)
{
    int value = 1;
    testhooks.set(&value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(testhooks.sum(2, 3), 0);
    EXPECT_EQ(testhooks.name(), nullptr);
    EXPECT_EQ(KQ_TOOLCALL(testhooks, sum)(2, 3), 0);
}

// A binding table names the caller: it has the tool's own signature and reaches the tool once filled;
// an empty record assigned over the filled one leaves every hook empty again.
TEST(KqToolHook, AFilledHookForwardsThroughItsCallerUntilTheRecordIsEmptied)
{
    static_assert(std::is_same_v<decltype(&KQ_TOOLCALL(testhooks, sum)), int (*)(int, int)>);
    testhooks.sum.function = sum;
    testhooks.set.function = setseven;
    int value = 1;
    KQ_TOOLCALL(testhooks, set)(&value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(KQ_TOOLCALL(testhooks, sum)(4, 5), 9);
    testhooks = {};
    value = 1;
    KQ_TOOLCALL(testhooks, set)(&value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(KQ_TOOLCALL(testhooks, sum)(4, 5), 0);
}

} // namespace
