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

// Nor may a script stop the driver that carries it: the call does nothing and reports failure.
int driver_gstop(kq_tgelcontainer*, kq_tplugin*) { return -1; }

// A native function registered for scripts runs as the registry runs a named callback: in plug-in
// argument mode, its argument in parameter cell 0; its result is not used.
void driver_runnative(kq_tpluginfunction function, void* argument)
{
    kq_plugin_callbacksetvoidparameter(0, argument);
    const bool wason = kq_zad_ispluginargument();
    kq_tgelcontainer* container = kq_zad_pluginargumentbegin();
    reinterpret_cast<kq_tpluginintfunction>(function)(container, ptr_tplugin);
    if (!wason) kq_zad_pluginargumentend();
}

// Whether the running class has a label at that instruction index.
bool driver_iscallerlabel(int index, kq_tgel** caller)
{
    kq_zad_getcurrentclass(nullptr, caller, nullptr, nullptr);
    if (!*caller) return false;
    for (int l = 0; l < (*caller)->nblabel; ++l)
        if ((*caller)->label[l].index == index) return true;
    return false;
}

// As on the console, no thread starts: the function runs at once on the caller's thread and the
// call answers 0 (0 too without a function). The function is a label of the calling class (its
// instruction index), which runs with the argument in $a0, or a native function registered for
// scripts. Anything else is refused with a report and answers -1, so that no address a script
// computed is ever called.
int driver_gthreadcreate(kq_tgelcontainer*, kq_tplugin*)
{
    void* address = nullptr;
    void* argument = nullptr;
    kq_zad_getargumentvoid(0, &address);
    kq_zad_getargumentvoid(1, &argument);
    int label = 0;
    kq_tgel* caller = nullptr;
    if (kq_zad_getargumentint(0, &label) == 0 && label != 0 && driver_iscallerlabel(label, &caller)) {
        kq_zad_execute(caller, label, 0, 0.0f, reinterpret_cast<kq_ptrint>(argument));
        return 0;
    }
    const auto function = reinterpret_cast<kq_tpluginfunction>(address);
    if (!function) return 0;
    if (!kq_zad_checkfunction(function)) return -1;
    driver_runnative(function, argument);
    return 0;
}

// Extension ids whose pointer is a host function the driver calls: the clear-error, disc-error,
// remote-read, remote-error and flash-error callbacks.
constexpr int driver_callbackids[] = {58, 59, 63, 64, 67};

bool driver_iscallbackid(int id)
{
    for (int callback : driver_callbackids)
        if (id == callback) return true;
    return false;
}

// No address a script holds is a host function of that kind (a script label or a registered
// native has another form), so a script may only clear those callbacks.
int driver_gextsetvoid(kq_tgelcontainer*, kq_tplugin*)
{
    int id = 0;
    void* pointer = nullptr;
    kq_zad_getargumentint(0, &id);
    kq_zad_getargumentvoid(1, &pointer);
    if (pointer && driver_iscallbackid(id)) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return -1;
    }
    return kq_driver_extsetvoid(id, pointer);
}

// In the order of the facade's hook names.
const kq_tzadbinding driver_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_driver_ginstall),
    KQ_ZAD_HANDVOID("kq_driver_start", driver_gstart, kq_driver_start),
    KQ_ZAD_HANDINT("kq_driver_stop", driver_gstop, kq_driver_stop),
    KQ_ZAD_BINDOBJECT(kq_driver_setexternplugin),
    KQ_ZAD_BIND(kq_driver_getexternplugin),
    KQ_ZAD_BIND(kq_driver_getmachinetype),
    KQ_ZAD_BIND(kq_driver_getmachinename),
    KQ_ZAD_BIND(kq_driver_gethardwareserial),
    KQ_ZAD_BIND(kq_driver_getdate),
    KQ_ZAD_BIND(kq_driver_isconsolemode),
    KQ_ZAD_BIND(kq_driver_getznearlimit),
    KQ_ZAD_BIND(kq_driver_getzfarlimit),
    KQ_ZAD_BIND(kq_driver_screensetmode),
    KQ_ZAD_BIND(kq_driver_readinput),
    KQ_ZAD_BIND(kq_driver_screenflush2d),
    KQ_ZAD_BIND(kq_driver_screenflush3d),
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
    KQ_ZAD_BIND(kq_driver_issoundenabled),
    KQ_ZAD_BIND(kq_driver_soundinit),
    KQ_ZAD_BIND(kq_driver_soundreset),
    KQ_ZAD_BIND(kq_driver_soundplay),
    KQ_ZAD_BIND(kq_driver_soundstop),
    KQ_ZAD_BIND(kq_driver_soundupdate),
    KQ_ZAD_BIND(kq_driver_soundpause),
    KQ_ZAD_BIND(kq_driver_soundresume),
    KQ_ZAD_BIND(kq_driver_soundmixer),
    KQ_ZAD_BIND(kq_driver_soundgetstate),
    KQ_ZAD_BIND(kq_driver_soundgetpos),
    KQ_ZAD_BIND(kq_driver_soundgetvolume),
    KQ_ZAD_BIND(kq_driver_soundgetpitch),
    KQ_ZAD_BIND(kq_driver_soundgetpanning),
    KQ_ZAD_BIND(kq_driver_soundinitdoublebuffer),
    KQ_ZAD_BIND(kq_driver_soundwritedoublebuffer),
    KQ_ZAD_BIND(kq_driver_soundresetdoublebuffer),
    KQ_ZAD_HANDINT("kq_driver_threadcreate", driver_gthreadcreate, kq_driver_threadcreate),
    KQ_ZAD_BIND(kq_driver_networkinstall),
    KQ_ZAD_BIND(kq_driver_networkuninstall),
    KQ_ZAD_BIND(kq_driver_networkisenabled),
    KQ_ZAD_BIND(kq_driver_networkserverconnect),
    KQ_ZAD_BIND(kq_driver_networkclientconnect),
    KQ_ZAD_BIND(kq_driver_networkdisconnect),
    KQ_ZAD_BIND(kq_driver_networkread),
    KQ_ZAD_BIND(kq_driver_networkwrite),
    KQ_ZAD_BIND(kq_driver_networkgetstatus),
    KQ_ZAD_BIND(kq_driver_dspfill),
    KQ_ZAD_BIND(kq_driver_dspmove),
    KQ_ZAD_BINDOBJECT(kq_driver_rotatepts2d),
    KQ_ZAD_BINDOBJECT(kq_driver_rotateblendpts2d),
    KQ_ZAD_BINDOBJECT(kq_driver_rotatepts2dfix),
    KQ_ZAD_BINDOBJECT(kq_driver_rotateblendpts2dfix),
    KQ_ZAD_BINDOBJECT(kq_driver_rotatepts3d),
    KQ_ZAD_BINDOBJECT(kq_driver_rotatepts3dfix),
    KQ_ZAD_BINDOBJECT(kq_driver_rotateblendpts3d),
    KQ_ZAD_BINDOBJECT(kq_driver_rotateblendpts3dfix),
    KQ_ZAD_BINDOBJECT(kq_driver_rotatenorm3d),
    KQ_ZAD_BINDOBJECT(kq_driver_rotateblendnorm3d),
    KQ_ZAD_BINDOBJECT(kq_driver_morph3d),
    KQ_ZAD_BIND(kq_driver_render3dinstall),
    KQ_ZAD_BIND(kq_driver_render3duninstall),
    KQ_ZAD_BIND(kq_driver_render3dstart),
    KQ_ZAD_BIND(kq_driver_render3dstop),
    KQ_ZAD_BIND(kq_driver_render3dshader),
    KQ_ZAD_BIND(kq_driver_render3dbegin),
    KQ_ZAD_BIND(kq_driver_render3dvertex),
    KQ_ZAD_BIND(kq_driver_render3dend),
    KQ_ZAD_BIND(kq_driver_render3dclearscreen),
    KQ_ZAD_BIND(kq_driver_render3dsetstaticcamera),
    KQ_ZAD_BIND(kq_driver_render3daddstaticlight),
    KQ_ZAD_BIND(kq_driver_render3dloadstaticgeom),
    KQ_ZAD_BIND(kq_driver_render3dunloadstaticgeom),
    KQ_ZAD_BIND(kq_driver_render3ddrawstaticgeom),
    KQ_ZAD_BIND(kq_driver_render3dloaddynamicgeom),
    KQ_ZAD_BIND(kq_driver_render3dunloaddynamicgeom),
    KQ_ZAD_BIND(kq_driver_render3ddrawdynamicgeom),
    KQ_ZAD_BINDOBJECT(kq_driver_render3dteststaticcol3dcylinder),
    KQ_ZAD_BINDOBJECT(kq_driver_render3dteststaticcol3dsphere),
    KQ_ZAD_BIND(kq_driver_render3dloadmaterial),
    KQ_ZAD_BIND(kq_driver_render3dunloadmaterial),
    KQ_ZAD_BINDOBJECT(kq_driver_render3dgettexturesize),
    KQ_ZAD_BIND(kq_driver_render3dscreencapture),
    KQ_ZAD_BIND(kq_driver_render3dupdatematerial),
    KQ_ZAD_BIND(kq_driver_render3dscreentomaterial),
    KQ_ZAD_BIND(kq_driver_isextexist),
    KQ_ZAD_BIND(kq_driver_extrun),
    KQ_ZAD_BIND(kq_driver_extgetint),
    KQ_ZAD_BIND(kq_driver_extgetfloat),
    KQ_ZAD_BIND(kq_driver_extgetvoid),
    KQ_ZAD_BIND(kq_driver_extsetint),
    KQ_ZAD_BIND(kq_driver_extsetfloat),
    KQ_ZAD_HANDINT("kq_driver_extsetvoid", driver_gextsetvoid, kq_driver_extsetvoid),
};

} // namespace

int kq_driver_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, driver_bindings);
    return kq_driver_dispatch(kq_hook_driver_ginstallcb, kq_lowdriver_ginstall, program);
}
