// Fixture of the engine kernel tests: a host folder as the disc, the driver started with a heap
// that holds the whole engine, the console ring open, and files for the disc made by the engine's
// own writers.
#pragma once

#include <functional>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_kestrune.h"
#include "platform/dvd.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

class KestruneTest : public KqModuleTest {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        DVDHostSetRoot(disc.path().c_str());
        usedriver(32u << 20);
        use([] {}, kq_file_uninstall);
        use(kq_console_install, kq_console_uninstall);
    }

    // Installs the engine for the rest of the test; it is uninstalled when the test ends.
    int install(int startmode)
    {
        int result = -1;
        use([&result, startmode] { result = kq_kestrune_install(startmode); }, [] { kq_kestrune_uninstall(); });
        return result;
    }

    // The bytes an engine writer leaves in a memory file of that name (the memory file goes).
    static std::string written(const char* name, const std::function<void()>& write)
    {
        kq_filememory_directcreate(name);
        write();
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(name, &data, &size);
        std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
        kq_filememory_uninstall(name);
        return bytes;
    }
};
