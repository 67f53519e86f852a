// Fixture of the tests of the localised text table: a table installed on a small heap, lines
// appended as a loaded file gives them, its entries and texts read back.
#pragma once

#include <string>

#include "engine/core/kq_xarray.h"
#include "engine/files/kq_localizer.h"
#include "tests/support/kq_heap_fixture.h"

class KqLocalizerTest : public HeapTest {
protected:
    void SetUp() override
    {
        start(1 << 20);
        use(kq_localizer_install, kq_localizer_uninstall);
    }

    static void append(const std::u16string& line)
    {
        kq_localizer_appendline(reinterpret_cast<const uint16_t*>(line.c_str()));
    }

    static const kq_tlocalizerentry& entry(int index)
    {
        return *kq_localizer_getentry(index);
    }

    static std::u16string text(int index)
    {
        return reinterpret_cast<const char16_t*>(kq_localizer_getunicode(index));
    }

    static int count() { return kq_xarray_getnbcell(ptr_tlocalizer->entries); }
};
