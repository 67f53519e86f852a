#include "engine/core/kq_toolhook.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

kq_ttoolhook<int(int, int)> sumhook;
kq_ttoolhook<const char*()> namehook;
kq_ttoolhook<void(int*)> sethook;

int sum(int a, int b) { return a + b; }
void setseven(int* value) { *value = 7; }

// What a program without the tools (the game) meets: nothing runs, and the answer is zero or null.
TEST(KqToolHook, AnEmptyHookDoesNothingAndAnswersZero)
{
    int value = 1;
    sethook(&value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(sumhook(2, 3), 0);
    EXPECT_EQ(namehook(), nullptr);
    EXPECT_EQ(KQ_TOOLCALL(sumhook)(2, 3), 0);
}

// A binding table names the caller: it has the tool's own signature and reaches the tool once filled.
TEST(KqToolHook, AFilledHookForwardsArgumentsAndResultThroughItsCaller)
{
    static_assert(std::is_same_v<decltype(&KQ_TOOLCALL(sumhook)), int (*)(int, int)>);
    sumhook.function = sum;
    sethook.function = setseven;
    int value = 1;
    KQ_TOOLCALL(sethook)(&value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(KQ_TOOLCALL(sumhook)(4, 5), 9);
    sumhook.function = nullptr;
    sethook.function = nullptr;
}

} // namespace
