// Script bindings of the system services.
#include "engine/core/kq_sys.h"

#include "engine/script/kq_zad_bind.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"

namespace {

// Makes the system services callable from scripts through one constant table that pairs script
// names with native functions. Most entries bind the functions of kq_sys.h directly, while a few
// go through the small wrappers defined first, which check a label, delete the log, offset a
// pointer or collect the place of an assertion. kq_sys_ginstall hands the whole table to the
// binding layer for a given program, and is itself an entry, so scripts can call it too.
constexpr char kq_bindingsource[] = "kq_sys";

// The display routine: a label of a loaded class; the native callback is checked by the binding.
void kq_gsys_setprogressbar(kq_tgel* program, int label, void (*callback)(char*))
{
    // When the label check fails, nothing is stored: the earlier program, label and callback stay
    // in force, and the new callback is dropped with the label.
    if (kq_zad_checklabel(program, label)) kq_sys_setprogressbar(program, label, callback);
}

// Deletes the file without calling kq_sys_disablelog, so this wrapper does not switch logging off.
void kq_gsys_clearlog() { kq_file_kill("console.log"); }

// The offset counts bytes, as in the memory accessors: 8 moves 8 bytes whatever the block holds.
// The result must stay within the same block or one past its end.
char* kq_gsys_getaddress(char* pointer, int offset) { return pointer + offset; }

// The script's message, with the running script's class and line as the place.
int kq_gsys_assert(kq_tgelcontainer*, kq_tplugin*)
{
    char message[KQ_STR_BUFFERSIZE];
    // Both place variables get a value here so that the append and the report below read defined
    // data even if the class query writes nothing.
    char file[KQ_STR_BUFFERSIZE] = "";
    int line = 0;
    kq_zad_getargumentstring(0, message);
    kq_zad_getcurrentclass(file, nullptr, nullptr, &line);
    // Has to follow the class query, as it extends the name written there: "menu" becomes
    // "menu.zad".
    kq_str_append(file, ".zad");
    kq_sys_assert(message, file, line);
    return 0;
}

// BINDAS entries give the script name explicitly because the C++ wrapper is named differently: a
// script calling kq_sys_setprogressbar reaches the label-checking kq_gsys_setprogressbar. The
// BINDLONGOBJECT form is used for the getters that return kq_long; the matching setters use
// BINDOBJECT. kq_sys_assert is bound by hand, since its handler fetches its own argument.
const kq_tzadbinding kq_sys_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_sys_ginstall),
    KQ_ZAD_BIND(kq_sys_install),
    KQ_ZAD_BIND(kq_sys_uninstall),
    KQ_ZAD_BIND(kq_sys_getcommandline),
    KQ_ZAD_BIND(kq_sys_setcommandline),
    KQ_ZAD_BINDOBJECT(kq_sys_forceinvertdata),
    KQ_ZAD_BIND(kq_sys_invertdata),
    KQ_ZAD_BIND(kq_sys_initrandom),
    KQ_ZAD_BIND(kq_sys_getrandom),
    KQ_ZAD_BIND(kq_sys_getsegmentrandom),
    KQ_ZAD_BIND(kq_sys_forcetimer),
    KQ_ZAD_BIND(kq_sys_getcrc),
    KQ_ZAD_BINDOBJECT(kq_sys_getfiletmp),
    KQ_ZAD_BINDOBJECT(kq_sys_getnametmp),
    KQ_ZAD_BIND(kq_sys_enablelog),
    KQ_ZAD_BIND(kq_sys_disablelog),
    KQ_ZAD_BIND(kq_sys_islogenabled),
    KQ_ZAD_BINDAS("kq_sys_clearlog", kq_gsys_clearlog),
    KQ_ZAD_BINDOBJECT(kq_sys_getint8),
    KQ_ZAD_BINDOBJECT(kq_sys_setint8),
    KQ_ZAD_BINDOBJECT(kq_sys_getuint8),
    KQ_ZAD_BINDOBJECT(kq_sys_getint16),
    KQ_ZAD_BINDOBJECT(kq_sys_setint16),
    KQ_ZAD_BINDOBJECT(kq_sys_getuint16),
    KQ_ZAD_BINDOBJECT(kq_sys_getint32),
    KQ_ZAD_BINDOBJECT(kq_sys_setint32),
    KQ_ZAD_BINDOBJECT(kq_sys_getuint32),
    KQ_ZAD_BINDLONGOBJECT(kq_sys_getint64),
    KQ_ZAD_BINDOBJECT(kq_sys_setint64),
    KQ_ZAD_BINDLONGOBJECT(kq_sys_getuint64),
    KQ_ZAD_BINDOBJECT(kq_sys_getfloat32),
    KQ_ZAD_BINDOBJECT(kq_sys_setfloat32),
    KQ_ZAD_BINDOBJECT(kq_sys_getfloat64),
    KQ_ZAD_BINDOBJECT(kq_sys_setfloat64),
    KQ_ZAD_BINDOBJECT(kq_sys_getint),
    KQ_ZAD_BINDOBJECT(kq_sys_setint),
    KQ_ZAD_BINDOBJECT(kq_sys_getfloat),
    KQ_ZAD_BINDOBJECT(kq_sys_setfloat),
    KQ_ZAD_BINDLONGOBJECT(kq_sys_getlong),
    KQ_ZAD_BINDOBJECT(kq_sys_setlong),
    KQ_ZAD_BINDOBJECT(kq_sys_getvoid),
    KQ_ZAD_BINDOBJECT(kq_sys_setvoid),
    KQ_ZAD_BIND(kq_sys_fixed16tofixed32),
    KQ_ZAD_BIND(kq_sys_fixed32tofixed16),
    KQ_ZAD_BIND(kq_sys_floattofixed16),
    KQ_ZAD_BIND(kq_sys_fixed16tofloat),
    KQ_ZAD_BIND(kq_sys_inttofixed16),
    KQ_ZAD_BIND(kq_sys_fixed16toint),
    KQ_ZAD_BIND(kq_sys_fixed16add),
    KQ_ZAD_BIND(kq_sys_fixed16sub),
    KQ_ZAD_BIND(kq_sys_fixed16mul),
    KQ_ZAD_BIND(kq_sys_fixed16div),
    KQ_ZAD_BIND(kq_sys_floattofixed32),
    KQ_ZAD_BIND(kq_sys_fixed32tofloat),
    KQ_ZAD_BIND(kq_sys_inttofixed32),
    KQ_ZAD_BIND(kq_sys_fixed32toint),
    KQ_ZAD_BIND(kq_sys_fixed32add),
    KQ_ZAD_BIND(kq_sys_fixed32sub),
    KQ_ZAD_BIND(kq_sys_fixed32mul),
    KQ_ZAD_BIND(kq_sys_fixed32div),
    KQ_ZAD_BINDAS("kq_sys_getaddress", kq_gsys_getaddress),
    KQ_ZAD_BIND(kq_sys_fabsolute),
    KQ_ZAD_BIND(kq_sys_iabsolute),
    KQ_ZAD_BIND(kq_sys_getfield),
    KQ_ZAD_BIND(kq_sys_setfield),
    KQ_ZAD_BIND(kq_sys_getpack),
    KQ_ZAD_BIND(kq_sys_setpack),
    KQ_ZAD_BIND(kq_sys_getdebugmode),
    KQ_ZAD_BIND(kq_sys_setdebugmode),
    KQ_ZAD_HANDINT("kq_sys_assert", kq_gsys_assert, "int,string"),
    KQ_ZAD_BINDAS("kq_sys_setprogressbar", kq_gsys_setprogressbar),
    KQ_ZAD_BIND(kq_sys_launchprogressbar),
};

}  // namespace

int kq_sys_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_sys_bindings);
    // The result is 0 whatever the registration did, so callers learn nothing from it.
    return 0;
}
