/*
 * Tests the driver as scripts see it. Each script test loads a small class, installs the driver
 * functions into it, runs a label, and then reads the class variables or the result registers, $d0
 * for integers and $a0 for pointers. Some operations write results back into script variables, and
 * others are refused to scripts because they would restart or stop the driver or plant a callback
 * address. For refusals the tests also compare driver state before and after, since the result
 * alone would not show that nothing happened. A table of names and result kinds pins down the
 * whole set of installed functions.
 */
#include "engine/kernel/kq_driver.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"

#include "driver/kq_lowdriver.h"
#include "tests/support/kq_bindingcheck.h"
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
    // The hook answers through cells 0 and 1. The operation copies them out, and the script
    // binding then stores them in the two variables named in the call.
    kq_plugin_callbacksetintparameter(0, 11);
    kq_plugin_callbacksetintparameter(1, 22);
    return 0;
}

TEST_F(DriverScriptTest, ScriptsRunTheSameDispatch)
{
    // The first label returns its values through variables, the second through $d0, so both ways
    // back to a script are covered by one class.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim date,int
dim time,int
label start
  callcfunction kq_driver_getdate,date,time
  ret
label type
  callcfunction kq_driver_getmachinetype
  ret
)");
    kq_plugin_callbackinsert("kq_driver_getdatecb", driver_datehook);
    // The class is loaded first and the functions are installed into it before it runs, as its
    // calls refer to them by name.
    kq_driver_ginstall(gel);
    run(gel);
    EXPECT_EQ(intof("main::date"), 11);
    EXPECT_EQ(intof("main::time"), 22);
    run(gel, "type");
    // No hook is inserted for the machine type, so this value comes from the low driver.
    EXPECT_EQ(intof("$d0"), 39);
}

// The native a script hands to the thread creation: it reads its argument as any script function.
int driver_threadcalls = 0;
void* driver_threadargument = nullptr;
int driver_nativeworker(kq_tgelcontainer*, kq_tplugin*)
{
    ++driver_threadcalls;
    // Takes argument 0 the way a script function does, which shows that the thread call passes its
    // argument on in the script's own convention.
    kq_zad_getargumentvoid(0, &driver_threadargument);
    return 0;
}

// No thread starts: a label of the calling class or a registered native runs at once with the
// argument and the call answers 0; no function answers 0 too; any other value is refused.
TEST_F(DriverScriptTest, ThreadCreationRunsALabelOrARegisteredNativeAtOnce)
{
    // The variable main::forged has two roles: the first three labels pass it as the argument for
    // the function, while byforged passes it as the function itself. Each label copies $d0 to
    // result, so the answer can be read from one variable whichever label ran.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim seen,void
dim forged,void
dim result,int
label bylabel
  callcfunction kq_driver_threadcreate,worker,main::forged
  mov result,$d0
  ret
label bynative
  callcfunction kq_driver_threadcreate,driver_nativeworker,main::forged
  mov result,$d0
  ret
label none
  callcfunction kq_driver_threadcreate,0,main::forged
  mov result,$d0
  ret
label byforged
  callcfunction kq_driver_threadcreate,main::forged,0
  mov result,$d0
  ret
label worker
  mov seen,$a0
  ret
)");
    kq_driver_ginstall(gel);
    // Registering the native under its name is what lets the script name it and the thread
    // creation accept it.
    kq_zad_registerintfunction(gel, "driver_nativeworker", driver_nativeworker);
    int token = 0;
    // The address of a local serves as a value that could not turn up by chance in the worker's
    // variable or in the native's argument.
    kq_zadasm_variable("main::forged")->value.p = reinterpret_cast<kq_ptrint>(&token);
    run(gel, "bylabel");
    EXPECT_EQ(intof("main::result"), 0);
    EXPECT_EQ(voidof("main::seen"), reinterpret_cast<kq_ptrint>(&token));
    run(gel, "bynative");
    EXPECT_EQ(intof("main::result"), 0);
    EXPECT_EQ(driver_threadcalls, 1);
    EXPECT_EQ(driver_threadargument, &token);
    run(gel, "none");
    EXPECT_EQ(intof("main::result"), 0);
    // Removes the token left by the first run, so the check after the loop does not see an old
    // value.
    kq_zadasm_variable("main::seen")->value.p = 0;
    // Neither value is a label or a registered function: one is the address of plain data, the
    // other a small number. Calling either would jump to an address that is not code, so both must
    // be answered with -1.
    for (const kq_ptrint forged : {reinterpret_cast<kq_ptrint>(&token), kq_ptrint{1}}) {
        kq_zadasm_variable("main::forged")->value.p = forged;
        run(gel, "byforged");
        EXPECT_EQ(intof("main::result"), -1) << forged;
    }
    // Still 1 from the bynative run, so the refused calls did not reach the native.
    EXPECT_EQ(driver_threadcalls, 1);
    EXPECT_EQ(voidof("main::seen"), 0);
    EXPECT_NE(console().find("Error: callback refused, not a registered function"), std::string::npos);
}

int driver_ginstallhook(kq_tgelcontainer*, kq_tplugin*) { return 9; }

TEST_F(DriverScriptTest, InstallHookReplacesTheLowDriversInstaller)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  ret\n");
    // Without a hook the low driver's installer runs and gives 0. The same call gives 9 once the
    // hook is in, so the hook's result is returned unchanged.
    EXPECT_EQ(kq_driver_ginstall(gel), 0);
    kq_plugin_callbackinsert("kq_driver_ginstallcb", driver_ginstallhook);
    EXPECT_EQ(kq_driver_ginstall(gel), 9);
}

// Storage behind the save hooks: the record as the facade hands it over.
std::string driver_record;
int driver_storehook(kq_tgelcontainer*, kq_tplugin*)
{
    // The record is copied during the call, so the later load does not depend on memory owned by
    // the save.
    driver_record.assign(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)),
                         static_cast<size_t>(kq_plugin_callbackgetintparameter(2)));
    return 1;
}

int driver_fetchhook(kq_tgelcontainer*, kq_tplugin*)
{
    // The hook allocates the block on the engine heap and passes it on through cell 1 without
    // releasing it. The size is never zero here, as the test saves before it loads.
    void* record = kq_mem_allocdebug(static_cast<uint32_t>(driver_record.size()), __FILE__, __LINE__);
    std::memcpy(record, driver_record.data(), driver_record.size());
    kq_plugin_callbacksetvoidparameter(1, record);
    kq_plugin_callbacksetintparameter(2, static_cast<int>(driver_record.size()));
    return 1;
}

TEST_F(DriverScriptTest, SaveDataLoadWritesTheDataAndSizeBack)
{
    // The save passes the text, its length of 7 and method 0. The load names data and size as
    // plain variables, and the binding has to write the pointer and the count into them rather
    // than read them.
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
    // Holds the result of the load, as that is the last call the script makes.
    EXPECT_EQ(intof("$d0"), 1);
    // Seven bytes of data after a 20-byte header. The text's terminator is not part of the save,
    // so the comparison below is also limited to 7 bytes.
    EXPECT_EQ(driver_record.size(), 27u);
    ASSERT_EQ(intof("main::size"), 7);
    void* data = reinterpret_cast<void*>(voidof("main::data"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 7), "profile");
    // The loaded block now belongs to whoever holds the script variable, so the test releases it.
    kq_mem_deallocdebug(data, __FILE__, __LINE__);
}

TEST_F(DriverScriptTest, AScriptCannotStartTheDriverAgain)
{
    // The arguments resemble a real start, including a heap of 1048576 bytes, so the refusal
    // cannot be put down to an empty or senseless request.
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callcfunction kq_driver_start,-1,0,1048576,0,0,0,0,0
  ret
)");
    kq_driver_ginstall(gel);
    kq_texternplugin* table = kq_driver_getexternplugin();
    kq_driver_setexternplugin(table);
    // Counts the heap blocks in use just before the run. A second start that got as far as
    // allocating something, or that replaced the heap, would be likely to change this number.
    int used = kq_lowmem_getnbusedblock();
    run(gel);
    // The start returns a pointer, so a refusal shows as null in $a0 and not as -1 in $d0.
    EXPECT_EQ(voidof("$a0"), 0);
    EXPECT_EQ(kq_driver_getexternplugin(), table);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
    EXPECT_EQ(kq_driver_gettimer(), 30); // still the started low driver
}

} // namespace

namespace {

// Every facade operation in the order of its hook name, with its result kind.
const std::vector<KqScriptName> driver_scriptnames = {
    {"kq_driver_ginstall", KQ_GEL_INT},
    {"kq_driver_start", KQ_GEL_VOID},
    {"kq_driver_stop", KQ_GEL_INT},
    {"kq_driver_setexternplugin", KQ_GEL_INT},
    {"kq_driver_getexternplugin", KQ_GEL_VOID},
    {"kq_driver_getmachinetype", KQ_GEL_INT},
    {"kq_driver_getmachinename", KQ_GEL_VOID},
    {"kq_driver_gethardwareserial", KQ_GEL_INT},
    {"kq_driver_getdate", KQ_GEL_INT},
    {"kq_driver_isconsolemode", KQ_GEL_INT},
    {"kq_driver_getznearlimit", KQ_GEL_FLOAT},
    {"kq_driver_getzfarlimit", KQ_GEL_FLOAT},
    {"kq_driver_screensetmode", KQ_GEL_INT},
    {"kq_driver_readinput", KQ_GEL_INT},
    {"kq_driver_screenflush2d", KQ_GEL_INT},
    {"kq_driver_screenflush3d", KQ_GEL_INT},
    {"kq_driver_getexecutablefilename", KQ_GEL_INT},
    {"kq_driver_printconsol", KQ_GEL_INT},
    {"kq_driver_inputconsol", KQ_GEL_INT},
    {"kq_driver_messagebox", KQ_GEL_INT},
    {"kq_driver_inkey", KQ_GEL_INT},
    {"kq_driver_installkeyboard", KQ_GEL_INT},
    {"kq_driver_uninstallkeyboard", KQ_GEL_INT},
    {"kq_driver_getfasttimer", KQ_GEL_INT},
    {"kq_driver_gettimer", KQ_GEL_INT},
    {"kq_driver_getftimer", KQ_GEL_FLOAT},
    {"kq_driver_settimer", KQ_GEL_INT},
    {"kq_driver_resettimer", KQ_GEL_INT},
    {"kq_driver_sleep", KQ_GEL_INT},
    {"kq_driver_sqrt", KQ_GEL_FLOAT},
    {"kq_driver_fastsqrt", KQ_GEL_FLOAT},
    {"kq_driver_memalloc", KQ_GEL_VOID},
    {"kq_driver_memdealloc", KQ_GEL_INT},
    {"kq_driver_memrealloc", KQ_GEL_VOID},
    {"kq_driver_convertnametofilesystem", KQ_GEL_INT},
    {"kq_driver_convertnamefromfilesystem", KQ_GEL_INT},
    {"kq_driver_fileopen", KQ_GEL_VOID},
    {"kq_driver_fileread", KQ_GEL_INT},
    {"kq_driver_fileisasyncready", KQ_GEL_INT},
    {"kq_driver_filereadasync", KQ_GEL_INT},
    {"kq_driver_fileasyncstop", KQ_GEL_INT},
    {"kq_driver_filewrite", KQ_GEL_INT},
    {"kq_driver_fileseek", KQ_GEL_INT},
    {"kq_driver_filetell", KQ_GEL_INT},
    {"kq_driver_fileclose", KQ_GEL_INT},
    {"kq_driver_filekill", KQ_GEL_INT},
    {"kq_driver_getfirstfile", KQ_GEL_INT},
    {"kq_driver_getnextfile", KQ_GEL_INT},
    {"kq_driver_closegetfile", KQ_GEL_INT},
    {"kq_driver_getfirstdirectory", KQ_GEL_INT},
    {"kq_driver_getnextdirectory", KQ_GEL_INT},
    {"kq_driver_closegetdirectory", KQ_GEL_INT},
    {"kq_driver_getfirstvolume", KQ_GEL_INT},
    {"kq_driver_getnextvolume", KQ_GEL_INT},
    {"kq_driver_closegetvolume", KQ_GEL_INT},
    {"kq_driver_getcurrentdirectory", KQ_GEL_INT},
    {"kq_driver_setcurrentdirectory", KQ_GEL_INT},
    {"kq_driver_setrootdirectory", KQ_GEL_INT},
    {"kq_driver_setparentdirectory", KQ_GEL_INT},
    {"kq_driver_createdirectory", KQ_GEL_INT},
    {"kq_driver_deletedirectory", KQ_GEL_INT},
    {"kq_driver_getcurrentvolume", KQ_GEL_INT},
    {"kq_driver_setcurrentvolume", KQ_GEL_INT},
    {"kq_driver_memorycardload", KQ_GEL_INT},
    {"kq_driver_memorycardsave", KQ_GEL_INT},
    {"kq_driver_openlibrary", KQ_GEL_VOID},
    {"kq_driver_getlibrary", KQ_GEL_VOID},
    {"kq_driver_closelibrary", KQ_GEL_INT},
    {"kq_driver_execute", KQ_GEL_INT},
    {"kq_driver_run", KQ_GEL_INT},
    {"kq_driver_exception", KQ_GEL_INT},
    {"kq_driver_exit", KQ_GEL_INT},
    {"kq_driver_issoundenabled", KQ_GEL_INT},
    {"kq_driver_soundinit", KQ_GEL_INT},
    {"kq_driver_soundreset", KQ_GEL_INT},
    {"kq_driver_soundplay", KQ_GEL_INT},
    {"kq_driver_soundstop", KQ_GEL_INT},
    {"kq_driver_soundupdate", KQ_GEL_INT},
    {"kq_driver_soundpause", KQ_GEL_INT},
    {"kq_driver_soundresume", KQ_GEL_INT},
    {"kq_driver_soundmixer", KQ_GEL_INT},
    {"kq_driver_soundgetstate", KQ_GEL_INT},
    {"kq_driver_soundgetpos", KQ_GEL_INT},
    {"kq_driver_soundgetvolume", KQ_GEL_INT},
    {"kq_driver_soundgetpitch", KQ_GEL_INT},
    {"kq_driver_soundgetpanning", KQ_GEL_INT},
    {"kq_driver_soundinitdoublebuffer", KQ_GEL_INT},
    {"kq_driver_soundwritedoublebuffer", KQ_GEL_INT},
    {"kq_driver_soundresetdoublebuffer", KQ_GEL_INT},
    {"kq_driver_threadcreate", KQ_GEL_INT},
    {"kq_driver_networkinstall", KQ_GEL_INT},
    {"kq_driver_networkuninstall", KQ_GEL_INT},
    {"kq_driver_networkisenabled", KQ_GEL_INT},
    {"kq_driver_networkserverconnect", KQ_GEL_VOID},
    {"kq_driver_networkclientconnect", KQ_GEL_VOID},
    {"kq_driver_networkdisconnect", KQ_GEL_INT},
    {"kq_driver_networkread", KQ_GEL_INT},
    {"kq_driver_networkwrite", KQ_GEL_INT},
    {"kq_driver_networkgetstatus", KQ_GEL_INT},
    {"kq_driver_dspfill", KQ_GEL_INT},
    {"kq_driver_dspmove", KQ_GEL_INT},
    {"kq_driver_rotatepts2d", KQ_GEL_INT},
    {"kq_driver_rotateblendpts2d", KQ_GEL_INT},
    {"kq_driver_rotatepts2dfix", KQ_GEL_INT},
    {"kq_driver_rotateblendpts2dfix", KQ_GEL_INT},
    {"kq_driver_rotatepts3d", KQ_GEL_INT},
    {"kq_driver_rotatepts3dfix", KQ_GEL_INT},
    {"kq_driver_rotateblendpts3d", KQ_GEL_INT},
    {"kq_driver_rotateblendpts3dfix", KQ_GEL_INT},
    {"kq_driver_rotatenorm3d", KQ_GEL_INT},
    {"kq_driver_rotateblendnorm3d", KQ_GEL_INT},
    {"kq_driver_morph3d", KQ_GEL_INT},
    {"kq_driver_render3dinstall", KQ_GEL_INT},
    {"kq_driver_render3duninstall", KQ_GEL_INT},
    {"kq_driver_render3dstart", KQ_GEL_INT},
    {"kq_driver_render3dstop", KQ_GEL_INT},
    {"kq_driver_render3dshader", KQ_GEL_INT},
    {"kq_driver_render3dbegin", KQ_GEL_INT},
    {"kq_driver_render3dvertex", KQ_GEL_INT},
    {"kq_driver_render3dend", KQ_GEL_INT},
    {"kq_driver_render3dclearscreen", KQ_GEL_INT},
    {"kq_driver_render3dsetstaticcamera", KQ_GEL_INT},
    {"kq_driver_render3daddstaticlight", KQ_GEL_INT},
    {"kq_driver_render3dloadstaticgeom", KQ_GEL_VOID},
    {"kq_driver_render3dunloadstaticgeom", KQ_GEL_INT},
    {"kq_driver_render3ddrawstaticgeom", KQ_GEL_INT},
    {"kq_driver_render3dloaddynamicgeom", KQ_GEL_VOID},
    {"kq_driver_render3dunloaddynamicgeom", KQ_GEL_INT},
    {"kq_driver_render3ddrawdynamicgeom", KQ_GEL_INT},
    {"kq_driver_render3dteststaticcol3dcylinder", KQ_GEL_INT},
    {"kq_driver_render3dteststaticcol3dsphere", KQ_GEL_INT},
    {"kq_driver_render3dloadmaterial", KQ_GEL_INT},
    {"kq_driver_render3dunloadmaterial", KQ_GEL_INT},
    {"kq_driver_render3dgettexturesize", KQ_GEL_INT},
    {"kq_driver_render3dscreencapture", KQ_GEL_INT},
    {"kq_driver_render3dupdatematerial", KQ_GEL_INT},
    {"kq_driver_render3dscreentomaterial", KQ_GEL_INT},
    {"kq_driver_isextexist", KQ_GEL_INT},
    {"kq_driver_extrun", KQ_GEL_INT},
    {"kq_driver_extgetint", KQ_GEL_INT},
    {"kq_driver_extgetfloat", KQ_GEL_FLOAT},
    {"kq_driver_extgetvoid", KQ_GEL_VOID},
    {"kq_driver_extsetint", KQ_GEL_INT},
    {"kq_driver_extsetfloat", KQ_GEL_INT},
    {"kq_driver_extsetvoid", KQ_GEL_INT},
};

TEST_F(DriverScriptTest, EveryOperationIsAScriptFunctionOfItsKind)
{
    // Fixes the size of the table, so an entry lost or doubled by an edit is noticed before the
    // names are compared.
    ASSERT_EQ(driver_scriptnames.size(), 145u);
    // The first check looks for table entries that are not bound with the listed result kind. The
    // second compares the full registration order, so a function added, dropped or moved on one
    // side alone also fails. A new operation therefore needs its entry at the matching place in
    // the table.
    EXPECT_TRUE(kq_unboundnames(kq_driver_ginstall, driver_scriptnames).empty());
    EXPECT_EQ(kq_registeredorder(kq_driver_ginstall), kq_namesof(driver_scriptnames));
}

TEST_F(DriverScriptTest, AScriptCannotStopTheDriver)
{
    // The script gets hold of the real table first and keeps it in a variable, so the stop is
    // refused although its argument is valid.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim table,void
label start
  callcfunction kq_driver_getexternplugin
  mov table,$a0
  callcfunction kq_driver_stop,table,0
  ret
)");
    kq_texternplugin* table = kq_driver_getexternplugin();
    kq_driver_setexternplugin(table);
    kq_driver_ginstall(gel);
    int used = kq_lowmem_getnbusedblock();
    run(gel);
    EXPECT_EQ(intof("$d0"), -1);
    // Confirms that the script did pass the live table; with a null pointer the refusal would say
    // little.
    EXPECT_EQ(voidof("main::table"), reinterpret_cast<kq_ptrint>(table));
    EXPECT_EQ(kq_lowmem_getnbusedblock(), used);
    EXPECT_EQ(kq_driver_getexternplugin(), table);
    EXPECT_EQ(kq_driver_gettimer(), 30); // still the started low driver
}

TEST_F(DriverScriptTest, AScriptMaySetNoDriverCallback)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim id,int
dim address,void
label start
  callcfunction kq_driver_extsetvoid,id,address
  ret
)");
    kq_driver_ginstall(gel);
    // Sets both variables, runs the call and returns the result with the text printed meanwhile.
    // Capturing starts right before the run, so the report belongs to this call alone.
    auto setfromscript = [&](int id, kq_ptrint address) {
        kq_zadasm_variable("main::id")->value.i = id;
        kq_zadasm_variable("main::address")->value.p = address;
        testing::internal::CaptureStdout();
        run(gel);
        return std::pair{intof("$d0"), testing::internal::GetCapturedStdout()};
    };
    // These ids take a callback address. A non-null address from a script is refused with -1 and
    // an execution error, because the driver would later call it as a function.
    for (int id : {58, 59, 63, 64, 67}) {
        auto [result, report] = setfromscript(id, 0x1000);
        EXPECT_EQ(result, -1) << id;
        EXPECT_NE(report.find("Zad execution error detected:"), std::string::npos) << id;
    }
    // Both pointers must still be null, which shows that the refusal came before anything was
    // stored.
    EXPECT_EQ(ptr_tlowdriverglobal->clearerrorcallback, nullptr);
    EXPECT_EQ(ptr_tlowdriverglobal->memorycarderrorcallback, nullptr);
    // Texts and clearing are fine.
    static const char16_t title[] = u"Title";
    EXPECT_EQ(setfromscript(70, reinterpret_cast<kq_ptrint>(title)).first, 0);
    EXPECT_EQ(ptr_tlowdriverglobal->extparameter[0], reinterpret_cast<kq_ptrint>(title));
    // The same id that was refused with an address above is accepted with null, since clearing a
    // callback leaves nothing to call.
    EXPECT_EQ(setfromscript(58, 0).first, 0);
}

} // namespace
