// Fixture of the container tests: a fresh engine heap in debug mode 1, and a check at the end that
// every block the test's containers took has gone back to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_test_fixture.h"

// Heap errors end the program; death tests read the report from the error stream.
inline void kq_containers_showerror(const char* message, kq_tlowmemblock*)
{
    std::fprintf(stderr, "%s\n", message);
}

// Base may be another fixture (the script machine's); the heap starts before it and ends after it.
template <class Base>
class KqContainersTestOn : public Base {
protected:
    static constexpr uint32_t kHeapSize = 8u << 20;

    void SetUp() override
    {
        // The driver's memory operations serve the heap.
        this->use(
            [] {
                kq_lowdriver_install();
                kq_plugin_install();
            },
            [] {
                kq_plugin_uninstall();
                kq_lowdriver_uninstall();
            });
        this->use(
            [this] {
                kq_sys_setdebugmode(1);
                kq_lowmem_init(kHeapSize);
                ptr_tlowmem.errorcallback = kq_containers_showerror;
                usedblocks_ = kq_lowmem_getnbusedblock();
            },
            [this] {
                EXPECT_EQ(kq_lowmem_getnbusedblock(), usedblocks_) << "blocks left on the heap, the last from "
                                                                   << kq_lowmem_getblockfile(0) << ":"
                                                                   << kq_lowmem_getblockline(0);
                kq_lowmem_reset();
                kq_sys_setdebugmode(0);
            });
        Base::SetUp();
    }

private:
    int32_t usedblocks_ = 0;
};

using KqContainersTest = KqContainersTestOn<KqModuleTest>;
