// Base fixture of the engine tests: installs the modules a test uses and uninstalls them,
// in reverse order, when the test ends, so that no module state outlives its test.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"

class KqModuleTest : public ::testing::Test {
protected:
    // Runs install now and schedules uninstall for the end of the test.
    void use(const std::function<void()>& install, std::function<void()> uninstall)
    {
        install();
        uninstalls_.push_back(std::move(uninstall));
    }

    // Starts the engine driver, and with it an engine heap of that many bytes, for the test. The
    // stop is given the plug-in table the start made, so that it is freed before the heap goes.
    void usedriver(uint32_t heapsize = 0x100000)
    {
        use([this, heapsize] {
            drivertable_ = kq_driver_start(-1, nullptr, heapsize, nullptr, nullptr, nullptr, nullptr, nullptr);
        },
            [this] {
                kq_driver_stop(drivertable_, nullptr);
                drivertable_ = nullptr;
            });
    }

    // A system field holding these keys and values (the options) for the rest of the test.
    kq_tfield* usesystemfield(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        kq_tfield* field = kq_field_new();
        for (const auto& [key, value] : keys) kq_field_insertkey(field, key, value, "");
        use([field] { kq_sys_setfield(field); },
            [field] {
                kq_sys_setfield(nullptr);
                kq_field_free(field);
            });
        return field;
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
    kq_texternplugin* drivertable_ = nullptr;
};
