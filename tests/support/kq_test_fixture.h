// Base fixture of the engine tests: installs the modules a test uses and uninstalls them,
// in reverse order, when the test ends, so that no module state outlives its test.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

class KqModuleTest : public ::testing::Test {
protected:
    // Runs install now and schedules uninstall for the end of the test.
    void use(const std::function<void()>& install, std::function<void()> uninstall)
    {
        install();
        uninstalls_.push_back(std::move(uninstall));
    }

    void TearDown() override
    {
        while (!uninstalls_.empty()) {
            uninstalls_.back()();
            uninstalls_.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> uninstalls_;
};
