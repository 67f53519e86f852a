// Script functions of the driver facade: each runs the same dispatch as its C function.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_driver";

// A script runs inside a started engine: starting it again would take the machine away from under
// the script, so the call does nothing and answers null.
void* driver_gstart(kq_tgelcontainer*, kq_tplugin*) { return nullptr; }

// Scripts start no threads on this host: nothing runs and the call reports failure.
int driver_gthreadcreate(kq_tgelcontainer*, kq_tplugin*) { return -1; }

const kq_tzadbinding driver_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_driver_ginstall),
    KQ_ZAD_HANDVOID("kq_driver_start", driver_gstart),
    KQ_ZAD_BINDOBJECT(kq_driver_stop),
    KQ_ZAD_BINDOBJECT(kq_driver_setexternplugin),
    KQ_ZAD_BIND(kq_driver_getexternplugin),
    KQ_ZAD_BIND(kq_driver_getmachinetype),
    KQ_ZAD_BIND(kq_driver_getmachinename),
    KQ_ZAD_BIND(kq_driver_gethardwareserial),
    KQ_ZAD_BIND(kq_driver_getdate),
    KQ_ZAD_BIND(kq_driver_isconsolemode),
    KQ_ZAD_BIND(kq_driver_getznearlimit),
    KQ_ZAD_BIND(kq_driver_getzfarlimit),
    KQ_ZAD_BIND(kq_driver_getexecutablefilename),
    KQ_ZAD_BIND(kq_driver_printconsol),
    KQ_ZAD_BIND(kq_driver_inputconsol),
    KQ_ZAD_BIND(kq_driver_messagebox),
    KQ_ZAD_BIND(kq_driver_inkey),
    KQ_ZAD_BIND(kq_driver_installkeyboard),
    KQ_ZAD_BIND(kq_driver_uninstallkeyboard),
    KQ_ZAD_BIND(kq_driver_getfasttimer),
    KQ_ZAD_BIND(kq_driver_gettimer),
    KQ_ZAD_BIND(kq_driver_getftimer),
    KQ_ZAD_BIND(kq_driver_settimer),
    KQ_ZAD_BIND(kq_driver_resettimer),
    KQ_ZAD_BIND(kq_driver_sleep),
    KQ_ZAD_BIND(kq_driver_sqrt),
    KQ_ZAD_BIND(kq_driver_fastsqrt),
    KQ_ZAD_BIND(kq_driver_memalloc),
    KQ_ZAD_BIND(kq_driver_memdealloc),
    KQ_ZAD_BIND(kq_driver_memrealloc),
    KQ_ZAD_BIND(kq_driver_convertnametofilesystem),
    KQ_ZAD_BIND(kq_driver_convertnamefromfilesystem),
    KQ_ZAD_BIND(kq_driver_fileopen),
    KQ_ZAD_BIND(kq_driver_fileread),
    KQ_ZAD_BIND(kq_driver_fileisasyncready),
    KQ_ZAD_BIND(kq_driver_filereadasync),
    KQ_ZAD_BIND(kq_driver_fileasyncstop),
    KQ_ZAD_BIND(kq_driver_filewrite),
    KQ_ZAD_BIND(kq_driver_fileseek),
    KQ_ZAD_BIND(kq_driver_filetell),
    KQ_ZAD_BIND(kq_driver_fileclose),
    KQ_ZAD_BIND(kq_driver_filekill),
    KQ_ZAD_BIND(kq_driver_getfirstfile),
    KQ_ZAD_BIND(kq_driver_getnextfile),
    KQ_ZAD_BIND(kq_driver_closegetfile),
    KQ_ZAD_BIND(kq_driver_getfirstdirectory),
    KQ_ZAD_BIND(kq_driver_getnextdirectory),
    KQ_ZAD_BIND(kq_driver_closegetdirectory),
    KQ_ZAD_BIND(kq_driver_getfirstvolume),
    KQ_ZAD_BIND(kq_driver_getnextvolume),
    KQ_ZAD_BIND(kq_driver_closegetvolume),
    KQ_ZAD_BIND(kq_driver_getcurrentdirectory),
    KQ_ZAD_BIND(kq_driver_setcurrentdirectory),
    KQ_ZAD_BIND(kq_driver_setrootdirectory),
    KQ_ZAD_BIND(kq_driver_setparentdirectory),
    KQ_ZAD_BIND(kq_driver_createdirectory),
    KQ_ZAD_BIND(kq_driver_deletedirectory),
    KQ_ZAD_BIND(kq_driver_getcurrentvolume),
    KQ_ZAD_BIND(kq_driver_setcurrentvolume),
    KQ_ZAD_BIND(kq_driver_memorycardload),
    KQ_ZAD_BIND(kq_driver_memorycardsave),
    KQ_ZAD_BIND(kq_driver_openlibrary),
    KQ_ZAD_BINDOBJECT(kq_driver_getlibrary),
    KQ_ZAD_BINDOBJECT(kq_driver_closelibrary),
    KQ_ZAD_BIND(kq_driver_execute),
    KQ_ZAD_BIND(kq_driver_run),
    KQ_ZAD_BIND(kq_driver_exception),
    KQ_ZAD_BIND(kq_driver_exit),
    KQ_ZAD_HANDINT("kq_driver_threadcreate", driver_gthreadcreate),
    KQ_ZAD_BIND(kq_driver_dspfill),
    KQ_ZAD_BIND(kq_driver_dspmove),
};

} // namespace

int kq_driver_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, driver_bindings);
    return kq_driver_dispatch(kq_hook_driver_ginstallcb, kq_lowdriver_ginstall, program);
}
