// Fixture of the script machine tests: an engine heap (unless the test already runs one), a clean
// machine, and every class freed at the end.
#pragma once

#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zadasm.h"

class KqZadTest : public KqModuleTest {
protected:
    static constexpr uint32_t kZadHeapSize = 32u << 20;

    void SetUp() override
    {
        use(kq_console_install, kq_console_uninstall);
        use(kq_plugin_install, kq_plugin_uninstall);
        use([] { kq_sys_setdebugmode(0); }, [] { kq_sys_setdebugmode(0); });
        startheap();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // The machine's blocks live on the engine heap; a test that starts the engine otherwise (or
    // runs a heap of its own already) says so here.
    virtual void startheap()
    {
        if (ptr_tlowmem.total != 0) return;
        use(kq_lowdriver_install, kq_lowdriver_uninstall);
        use([] { kq_lowmem_init(kZadHeapSize); }, kq_lowmem_reset);
    }

    static std::string console() { return kq_consoletext(); }

    // The allocation tag of a block in use, as "file:1" when it has a line ("file:0" otherwise),
    // "not found" for no block.
    static std::string blocktag(const void* block)
    {
        for (int32_t n = 0; n < kq_lowmem_getnbusedblock(); n++) {
            if (kq_lowmem_getblock(n) == block) {
                const bool hasline = kq_lowmem_getblockline(n) > 0;
                return std::string(kq_lowmem_getblockfile(n)) + ":" + std::to_string(hasline);
            }
        }
        return "not found";
    }

    static void clearconsole()
    {
        kq_console_uninstall();
        kq_console_install();
    }

    static int32_t intof(const char* name) { return kq_zadasm_variable(name)->value.i; }
    static float floatof(const char* name) { return kq_zadasm_variable(name)->value.f; }
    static kq_ptrint voidof(const char* name) { return kq_zadasm_variable(name)->value.p; }

    // Runs a label of the class with zero arguments and returns kq_zad_execute's result.
    static int run(kq_tgel* gel, const char* label = "start")
    {
        return kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0);
    }
};
