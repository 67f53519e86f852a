// Base fixture of the engine tests: installs the modules a test uses and uninstalls them,
// in reverse order, when the test ends, so that no module state outlives its test.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_driver.h"

class KqModuleTest : public ::testing::Test {
protected:
    // Runs install now and schedules uninstall for the end of the test.
    void use(const std::function<void()>& install, std::function<void()> uninstall)
    {
        install();
        uninstalls_.push_back(std::move(uninstall));
    }

    // Starts the engine driver, and with it an engine heap of that many bytes, for the test.
    void usedriver(uint32_t heapsize = 0x100000)
    {
        use([heapsize] { kq_driver_start(-1, nullptr, heapsize, nullptr, nullptr, nullptr, nullptr, nullptr); },
            [] { kq_driver_stop(kq_driver_getexternplugin(), nullptr); });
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
