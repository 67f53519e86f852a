// Fixture of the script machine tests: a clean machine, and every class freed at the end.
#pragma once

#include <string>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zadasm.h"

class KqZadTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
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
