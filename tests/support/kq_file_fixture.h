// Fixture of the file layer tests: a host folder as the disc, the driver started, the cache set as
// the engine's install sets it, and every handle and memory file gone at the end.
#pragma once

#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "platform/dvd.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

// The bytes of a memory file, as they stand.
inline std::string kq_memoryfilebytes(const char* name)
{
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(name, &data, &size);
    return std::string(static_cast<char*>(data), static_cast<size_t>(size));
}

class KqFileTest : public KqModuleTest {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        DVDHostSetRoot(disc.path().c_str());
        usedriver(8u << 20);
        int driverblocks = kq_lowmem_getnbusedblock();
        use([] { kq_file_setcachesize(8192); },
            [driverblocks] {
                kq_file_uninstall();
                EXPECT_EQ(kq_lowmem_getnbusedblock(), driverblocks) << "blocks left on the heap";
            });
    }

    static int openhandle(const char* name, int mode)
    {
        int handle = -1;
        kq_file_open(name, &handle, mode);
        EXPECT_EQ(kq_file_error, 0) << name;
        return handle;
    }

    // The whole file through a handle, in one read.
    static std::string readall(const char* name)
    {
        int handle = openhandle(name, 1);
        std::string bytes(static_cast<size_t>(ptr_tfileglobal.handle[handle].size), '\0');
        EXPECT_EQ(kq_file_read(handle, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
        kq_file_close(handle);
        return bytes;
    }
};
