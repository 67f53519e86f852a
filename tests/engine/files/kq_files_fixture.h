// Fixtures of the files tests: the low driver and an engine heap, gone at the end of each test.
#pragma once

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_test_fixture.h"

constexpr uint32_t KQ_FILESTEST_HEAPSIZE = 32 * 1024 * 1024;

// The driver's memory and the heap, on top of whatever the fixture installed before.
inline void kq_filestest_useheap(const std::function<void(std::function<void()>, std::function<void()>)>& use)
{
    use(kq_lowdriver_install, kq_lowdriver_uninstall);
    use([] { kq_lowmem_init(KQ_FILESTEST_HEAPSIZE); },
        [] {
            EXPECT_EQ(kq_lowmem_getused(), 0u) << "blocks left on the heap";
            kq_lowmem_reset();
        });
}

class KqFilesTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        use(kq_plugin_install, kq_plugin_uninstall);
        kq_filestest_useheap([this](auto install, auto uninstall) { use(install, uninstall); });
    }
};

class KqFilesScriptTest : public KqZadTest {
protected:
    void startheap() override
    {
        kq_filestest_useheap([this](auto install, auto uninstall) { use(install, uninstall); });
    }
};
