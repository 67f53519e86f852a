#include "engine/kernel/kq_driver.h"

#include <cstring>
#include <string>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"

#include "tests/support/kq_zad_test.h"

namespace {

class DriverScriptTest : public KqZadTest {
protected:
    // The driver starts the engine heap.
    void startheap() override
    {
        usedriver();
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

// Storage behind the save hooks: the record as the facade hands it over.
std::string driver_record;
int driver_storehook(kq_tgelcontainer*, kq_tplugin*)
{
    driver_record.assign(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)),
                         static_cast<size_t>(kq_plugin_callbackgetintparameter(2)));
    return 1;
}

int driver_fetchhook(kq_tgelcontainer*, kq_tplugin*)
{
    void* record = kq_mem_allocdebug(static_cast<uint32_t>(driver_record.size()), __FILE__, __LINE__);
    std::memcpy(record, driver_record.data(), driver_record.size());
    kq_plugin_callbacksetvoidparameter(1, record);
    kq_plugin_callbacksetintparameter(2, static_cast<int>(driver_record.size()));
    return 1;
}

TEST_F(DriverScriptTest, SaveDataLoadWritesTheDataAndSizeBack)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim data,void
dim size,int
label start
  callcfunction kq_driver_memorycardsave,string::"pelvorsv",string::"profile",7,0
  callcfunction kq_driver_memorycardload,string::"pelvorsv",data,size
  ret
)");
    kq_plugin_callbackinsert("kq_driver_memorycardsavecb", driver_storehook);
    kq_plugin_callbackinsert("kq_driver_memorycardloadcb", driver_fetchhook);
    kq_driver_ginstall(gel);
    run(gel);
    EXPECT_EQ(intof("$d0"), 1);
    EXPECT_EQ(driver_record.size(), 27u);
    ASSERT_EQ(intof("main::size"), 7);
    void* data = reinterpret_cast<void*>(voidof("main::data"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 7), "profile");
    kq_mem_deallocdebug(data, __FILE__, __LINE__);
}

TEST_F(DriverScriptTest, AScriptCannotStartTheDriverAgain)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callcfunction kq_driver_start,-1,0,1048576,0,0,0,0,0
  ret
)");
    kq_driver_ginstall(gel);
    kq_texternplugin* table = kq_driver_getexternplugin();
    kq_driver_setexternplugin(table);
    int used = kq_lowmem_getnbusedblock();
    run(gel);
    EXPECT_EQ(voidof("$a0"), 0);
    EXPECT_EQ(kq_driver_getexternplugin(), table);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
    EXPECT_EQ(kq_driver_gettimer(), 30); // still the started low driver
}

} // namespace
