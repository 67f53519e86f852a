// Script tools end to end: an installed engine builds a program from sources on the disc against the
// standard header, packs it, loads the pack and runs it.
#include <string>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_screen.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/engine/kernel/kq_kestrune_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {

class GeltoolsEngine : public KestruneTest {
protected:
    void SetUp() override
    {
        KestruneTest::SetUp();
        // Debug mode off before the driver stops, which lists its own blocks otherwise.
        use([] {}, [] { kq_sys_setdebugmode(0); });
    }
};

std::string memoryfile(const char* name)
{
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(name, &data, &size);
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

TEST_F(GeltoolsEngine, ASourceOnTheDiscIsBuiltPackedLoadedAndRun)
{
    disc.write("scripts/prog.zad", "include \"scripts/lib.zad\"\r\n"
                                   "label main\r\n"
                                   "count = kq_str_getsize(string::\"hello\") + OFFSET\r\n"
                                   "kq_geltools_printint(string::\"count\",count)\r\n"
                                   "end 0\r\n");
    disc.write("scripts/lib.zad", "define OFFSET,37\ndim count,int\n");
    kq_screen_setmode(800, 600, 16, -1, "");
    ASSERT_EQ(install(KQ_KESTRUNE_EMBEDDED), 1);
    // The disc takes no writes: the build's outputs and the log are memory files.
    for (const char* output : {"prog.gex", "prog.gez", "console.log"}) kq_filememory_directcreate(output);

    kq_geltools_setflag(0);
    kq_geltools_includegel("scripts/prog.zad");
    kq_geltools_compilegel("prog.gex");
    EXPECT_EQ(kq_geltools_packgez("prog.gez", "prog.gex"), 0);
    ASSERT_EQ(kq_geltools_getnberrorfound(), 0) << kq_consoletext();

    kq_sys_enablelog();
    kq_tgel* gel = kq_geltools_loadgel("prog.gez");
    ASSERT_NE(gel, nullptr);
    kq_zad_execute(gel, kq_zad_getlabeladress(gel, "main"), 0, 0.0f, 0);
    kq_zad_freelink(gel);
    kq_sys_disablelog();
    EXPECT_EQ(kq_consolelastrows(1)[0], "count:42");
    EXPECT_EQ(memoryfile("console.log"), "count:42\n");
}

} // namespace
