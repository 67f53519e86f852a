// What a piece of code prints on the platform console (stdout), for tests that check its reports
// or keep a noisy step quiet.
#pragma once

#include <string>

#include <gtest/gtest.h>

template <class Step>
std::string kq_printed(Step&& step)
{
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
}
