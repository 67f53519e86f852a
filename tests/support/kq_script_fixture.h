// A fixture with the script machine installed over another fixture, and the two accessors the
// binding tests use: run a label and collect what it printed, read a variable's cell.
#pragma once

#include <string>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

template <class Base>
class KqScriptFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->use([] { kq_zad_install(); },
                  [] {
                      kq_zad_freeall();
                      kq_zad_uninstall();
                  });
    }

    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }

    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
};
