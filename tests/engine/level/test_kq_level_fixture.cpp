// The level fixtures' driver: its stop gets back every block its start took, the plug-in table
// included, which the heap's own report only names in debug mode.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

using KqLevelDriver = KqLevelTest;

TEST_F(KqLevelDriver, TheDriversStopFreesTheTableItsStartMade)
{
    kq_sys_setdebugmode(1);
    const std::string printed = kq_printed([this] { TearDown(); });
    kq_sys_setdebugmode(0);
    EXPECT_EQ(printed.find("Memory block still allocated"), std::string::npos) << printed;
}

} // namespace
