#include "engine/kernel/kq_driver.h"

#include "tests/engine/script/kq_zad_test.h"

namespace {

class DriverScriptTest : public KqZadTest {
protected:
    // The driver starts the engine heap.
    void startheap() override
    {
        use([] { kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr); },
            [] { kq_driver_stop(nullptr, nullptr); });
    }
};

int driver_datehook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_plugin_callbacksetintparameter(0, 11);
    kq_plugin_callbacksetintparameter(1, 22);
    return 0;
}

TEST_F(DriverScriptTest, ScriptsRunTheSameDispatch)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim date,int
dim time,int
label start
  callcfunction kq_driver_getdate,date,time
  ret
label type
  callcfunction kq_driver_getmachinetype
  ret
label thread
  callcfunction kq_driver_threadcreate,0,0
  ret
)");
    kq_plugin_callbackinsert("kq_driver_getdatecb", driver_datehook);
    kq_driver_ginstall(gel);
    run(gel);
    EXPECT_EQ(intof("main::date"), 11);
    EXPECT_EQ(intof("main::time"), 22);
    run(gel, "type");
    EXPECT_EQ(intof("$d0"), 39);
    run(gel, "thread");
    EXPECT_EQ(intof("$d0"), -1);
}

int driver_ginstallhook(kq_tgelcontainer*, kq_tplugin*) { return 9; }

TEST_F(DriverScriptTest, InstallHookReplacesTheLowDriversInstaller)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  ret\n");
    EXPECT_EQ(kq_driver_ginstall(gel), 0);
    kq_plugin_callbackinsert("kq_driver_ginstallcb", driver_ginstallhook);
    EXPECT_EQ(kq_driver_ginstall(gel), 9);
}

} // namespace
