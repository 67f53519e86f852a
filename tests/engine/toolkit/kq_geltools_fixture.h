// Fixture of the script tools' tests: the script machine and the module installed, memory files
// made and read back in the test (outputs too: these tests have no disc, so a step writes into a
// memory file made first), and the console's lines since the test began.
#pragma once

#include <string>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/support/kq_zad_test.h"

class KqGeltoolsTest : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use([] {}, kq_file_uninstall);
        use(kq_geltools_install, kq_geltools_uninstall);
    }

    static void install(const char* name, const std::string& bytes)
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }

    // The bytes of the file of that name (memory file, pack member or disc file).
    static std::string bytes(const char* name)
    {
        std::string out(static_cast<size_t>(std::max(kq_file_getsize(name), 0)), '\0');
        if (out.empty()) return out;
        int handle = -1;
        kq_file_open(name, &handle, 1);
        out.resize(static_cast<size_t>(std::max(kq_file_read(handle, out.data(), static_cast<int>(out.size())), 0)));
        kq_file_close(handle);
        return out;
    }

    // The console's rows as lines, red ones marked with "!".
    static std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        std::string text = console();
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    }
};
