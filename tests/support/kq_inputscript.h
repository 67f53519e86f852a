// Input scripts in driver tests: loading one (a refused script fails the test) and flipping frames
// until the script's frame has been read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/kernel/kq_driver.h"
#include "platform/pad.h"

inline void kq_test_script(const std::string& text)
{
    std::string error;
    ASSERT_TRUE(KPADHostLoadScript(text, error)) << error;
}

inline void kq_test_flipto(uint32_t last)
{
    while (KPADHostGetFrame() < last) kq_driver_screenflush2d();
}
