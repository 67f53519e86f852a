// The script machine's own script functions, registered by kq_zad_ginstall.
#include "engine/compiler/kq_zad_compile.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

// ---- Script-only names and bindings that differ from their C function ----

int kq_gzad_getnbadress(kq_tgel* gel)
{
    // Gives the size of the class's address range: instruction addresses run from 0 to this count
    // minus 1, the same range kq_gzad_setuserbreakpoint accepts. gel is dereferenced directly, so
    // it must not be null.
    return gel->nbinstruction;
}

// Run-to request: the class that makes the call becomes the breakpoint class.
int kq_gzad_setuserbreakpoint(kq_tgel* gel, int index)
{
    // An index outside the class leaves any earlier breakpoint request as it was, and the result
    // is still 0, so the caller cannot tell from it whether the request was taken. With 10
    // instructions, index 9 is accepted and index 10 is ignored.
    if (index < 0 || index >= gel->nbinstruction) return 0;
    ptr_tgelcontainer->debugmode = 3;
    // The class comes from the running thread, not from gel, which serves only for the range test
    // above.
    ptr_tgelcontainer->breakgel = ptr_tgelthread->gel;
    ptr_tgelcontainer->breakindex = index;
    return 0;
}

// Clearing the machine under a running script would take its class and stacks away: refused.
int kq_gzad_install()
{
    // A non-null class on the thread means a script is executing. The test has to come before
    // kq_zad_install, since nothing could be undone afterwards.
    if (ptr_tgelthread->gel) return -1;
    kq_zad_install();
    return 0;
}

// Sends a long down the pointer route. The value is converted to kq_ptrint, the integer type used
// here for pointers, before it is cast, so the script's number arrives on the stack as the bits of
// a pointer.
int kq_gzad_pushlong(kq_long value)
{
    return kq_zad_pushvoid(reinterpret_cast<void*>(static_cast<kq_ptrint>(value)));
}

// Written by hand because the C function returns its results through pointers. Argument 0 is the
// caller's text buffer, passed on as it stands; the class, instruction index and line come back in
// arguments 1, 2 and 3, matching the signature string in the table.
int kq_ggel_getcurrentclass(kq_tgelcontainer*, kq_tplugin*)
{
    void* buffer = nullptr;
    kq_zad_getargumentvoid(0, &buffer);
    // The three locals start at null and zero, so arguments 1 to 3 receive defined values even if
    // the call below fills none of them.
    kq_tgel* gel = nullptr;
    int index = 0;
    int line = 0;
    kq_zad_getcurrentclass(static_cast<char*>(buffer), &gel, &index, &line);
    kq_zad_setargumentvoid(1, gel);
    kq_zad_setargumentint(2, index);
    kq_zad_setargumentint(3, line);
    return 0;
}

// The raw 8-byte value of argument `index` into argument 1, and back.
int kq_ggel_getargument(kq_tgelcontainer*, kq_tplugin*)
{
    int index = 0;
    kq_tgelvalue value{};
    kq_zad_getargumentint(0, &index);
    // A failed read returns before argument 1 is written, so the script's variable keeps its old
    // value.
    if (kq_zad_getargument(index, &value) < 0) return -1;
    return kq_zad_setargument(1, &value);
}

// The mirror of kq_ggel_getargument: argument 0 holds the target index and argument 1 the raw
// value. The value moves as a whole kq_tgelvalue with no conversion, and the result is that of the
// final store.
int kq_ggel_setargument(kq_tgelcontainer*, kq_tplugin*)
{
    int index = 0;
    kq_tgelvalue value{};
    kq_zad_getargumentint(0, &index);
    kq_zad_getargument(1, &value);
    return kq_zad_setargument(index, &value);
}

// Selects the conversion in kq_gzad_pop. KQ_POP_INT has no case of its own there and is served by
// the default branch; KQ_POP_LONG uses the same cell conversion but stores through the long
// setter.
enum kq_tgelpop { KQ_POP_INT, KQ_POP_FLOAT, KQ_POP_LONG, KQ_POP_VOID };

// Pops the top data-stack cell into argument 0, converted to the pop's type; an empty stack is
// reported in every mode and gives 0.
int kq_gzad_pop(kq_tgelpop pop, const char* error)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // With no class loaded the pop stops here: nothing is printed, the stack is untouched and
    // argument 0 keeps its value, unlike the empty-stack case below.
    if (state->nbclass < 1) return -1;
    // The cell starts as an int 0, so the empty-stack path can fall through to the same switch and
    // store a zero of the type the script expects.
    kq_tgelcell cell{KQ_GEL_INT, {}};
    kq_zad_valueint(&cell.value, 0);
    int result = 0;
    if (state->datatop == 0) {
        kq_zad_printred(error);
        kq_zad_printredline(0);
        result = -1;
    } else {
        // datatop counts the cells in use, so it is lowered first and then used as the index. With
        // datatop at 3, it becomes 2 and datastack[2] is read. The branch above guarantees it is
        // at least 1 here.
        cell = state->datastack[--state->datatop];
    }
    // The conversion starts from the type the cell was pushed with, so a value may be pushed as
    // one type and popped as another. Each case must use the setter that fits its pop, because
    // argument 0 is a pointer to a variable of that type.
    switch (pop) {
    case KQ_POP_FLOAT: kq_zad_setargumentfloat(0, kq_zad_celltofloat(cell)); break;
    case KQ_POP_VOID: kq_zad_setargumentvoid(0, reinterpret_cast<void*>(kq_zad_celltovoid(cell))); break;
    case KQ_POP_LONG: kq_zad_setargumentlong(0, kq_zad_celltoint(cell)); break;
    default: kq_zad_setargumentint(0, kq_zad_celltoint(cell)); break;
    }
    // The -1 is what separates an empty stack from a genuine 0 on top of it, since both leave 0 in
    // argument 0.
    return result;
}

// The four pop handlers differ only in the conversion they ask for and the message they pass. They
// take no values from their two parameters: the script's argument is reached through the
// kq_zad_setargument calls inside kq_gzad_pop.
int kq_ggel_popint(kq_tgelcontainer*, kq_tplugin*)
{
    return kq_gzad_pop(KQ_POP_INT, "Error: kq_zad_popint() stackdata empty");
}

int kq_ggel_popfloat(kq_tgelcontainer*, kq_tplugin*)
{
    return kq_gzad_pop(KQ_POP_FLOAT, "Error: kq_zad_popfloat() stackdata empty");
}

int kq_ggel_poplong(kq_tgelcontainer*, kq_tplugin*)
{
    return kq_gzad_pop(KQ_POP_LONG, "Error: kq_zad_popvoid() stackdata empty");
}

int kq_ggel_popvoid(kq_tgelcontainer*, kq_tplugin*)
{
    return kq_gzad_pop(KQ_POP_VOID, "Error: kq_zad_popvoid() stackdata empty");
}

static constexpr char kq_bindingsource[] = "kq_zad";

// In registration order.
const kq_tzadbinding kq_zad_bindings[] = {
    KQ_ZAD_BIND(kq_zad_ginstall),
    KQ_ZAD_BINDAS("kq_zad_install", kq_gzad_install),
    KQ_ZAD_BIND(kq_zad_uninstall),
    KQ_ZAD_BIND(kq_zad_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_zad_setparentclass),
    KQ_ZAD_BIND(kq_zad_readrawline),
    KQ_ZAD_BIND(kq_zad_unicodereadrawline),
    KQ_ZAD_BIND(kq_zad_readvirtualrawline),
    KQ_ZAD_BIND(kq_zad_unicodereadvirtualrawline),
    KQ_ZAD_BIND(kq_zad_readwbtexteditorline),
    KQ_ZAD_BIND(kq_zad_readline),
    KQ_ZAD_BIND(kq_zad_unicodereadline),
    KQ_ZAD_BIND(kq_zad_readvirtualline),
    KQ_ZAD_BIND(kq_zad_unicodereadvirtualline),
    KQ_ZAD_BIND(kq_zad_getfield),
    KQ_ZAD_BIND(kq_zad_unicodegetfield),
    KQ_ZAD_BINDOBJECT(kq_zad_lexicalgetsymbol),
    KQ_ZAD_BINDOBJECT(kq_zad_lexicalgetexpression),
    KQ_ZAD_BIND(kq_zad_precompile),
    KQ_ZAD_BIND(kq_zad_loadprecompiledheader),
    KQ_ZAD_BIND(kq_zad_saveprecompiledheader),
    KQ_ZAD_BIND(kq_zad_finishprecompilation),
    KQ_ZAD_BIND(kq_zad_compile),
    KQ_ZAD_BIND(kq_zad_load),
    KQ_ZAD_BIND(kq_zad_loadchunck),
    KQ_ZAD_BIND(kq_zad_save),
    KQ_ZAD_BIND(kq_zad_savechunck),
    KQ_ZAD_BIND(kq_zad_saveall),
    KQ_ZAD_BIND(kq_zad_saveallchunck),
    KQ_ZAD_BIND(kq_zad_free),
    KQ_ZAD_BIND(kq_zad_freelink),
    KQ_ZAD_BIND(kq_zad_freeall),
    KQ_ZAD_BIND(kq_zad_getnbclass),
    KQ_ZAD_BIND(kq_zad_getindexedclass),
    KQ_ZAD_BIND(kq_zad_getnamedclass),
    KQ_ZAD_BIND(kq_zad_getclassname),
    KQ_ZAD_HANDINT("kq_zad_getcurrentclass", kq_ggel_getcurrentclass, "int,void,pvoid,pint,pint"),
    KQ_ZAD_BINDOBJECTAS("kq_zad_getnbadress", kq_gzad_getnbadress),
    KQ_ZAD_BINDOBJECTAS("kq_zad_setuserbreakpoint", kq_gzad_setuserbreakpoint),
    KQ_ZAD_BINDINT(kq_zad_setbreakpoint),
    KQ_ZAD_BINDINT(kq_zad_resetnbexecutedinstruction),
    KQ_ZAD_BIND(kq_zad_getnbexecutedinstruction),
    KQ_ZAD_BIND(kq_zad_disassemble),
    KQ_ZAD_BIND(kq_zad_disassembletofile),
    KQ_ZAD_BINDNAMES(kq_zad_getlabeladress),
    KQ_ZAD_BINDTEXTS(kq_zad_registerintfunction),
    KQ_ZAD_BINDTEXTS(kq_zad_registerfloatfunction),
    KQ_ZAD_BINDTEXTS(kq_zad_registerlongfunction),
    KQ_ZAD_BINDTEXTS(kq_zad_registervoidfunction),
    KQ_ZAD_BINDNAMES(kq_zad_modifyconstint),
    KQ_ZAD_BINDNAMES(kq_zad_modifyconstfloat),
    KQ_ZAD_BINDNAMES(kq_zad_modifyconstlong),
    KQ_ZAD_BINDNAMES(kq_zad_modifyconstvoid),
    KQ_ZAD_BIND(kq_zad_getnbvariable),
    KQ_ZAD_BINDNAMES(kq_zad_getnamedvariable),
    KQ_ZAD_BIND(kq_zad_getvariablename),
    KQ_ZAD_BINDNAMES(kq_zad_getvariabletype),
    KQ_ZAD_BIND(kq_zad_getindexedvariabletype),
    KQ_ZAD_BIND(kq_zad_getvariableint),
    KQ_ZAD_BIND(kq_zad_getvariablefloat),
    KQ_ZAD_BINDLONG(kq_zad_getvariablelong),
    KQ_ZAD_BIND(kq_zad_getvariablevoid),
    KQ_ZAD_BIND(kq_zad_setvariableint),
    KQ_ZAD_BIND(kq_zad_setvariablefloat),
    KQ_ZAD_BIND(kq_zad_setvariablelong),
    KQ_ZAD_BIND(kq_zad_setvariablevoid),
    KQ_ZAD_BIND(kq_zad_getvariabledresult),
    KQ_ZAD_BIND(kq_zad_getvariablefresult),
    KQ_ZAD_BINDLONG(kq_zad_getvariablelresult),
    KQ_ZAD_BIND(kq_zad_getvariablearesult),
    KQ_ZAD_BIND(kq_zad_getargumenttype),
    KQ_ZAD_HANDINT("kq_zad_getargument", kq_ggel_getargument, "int,int,pvoid"),
    KQ_ZAD_BIND(kq_zad_getargumentstringonly),
    KQ_ZAD_BIND(kq_zad_getargumentstring),
    KQ_ZAD_BIND(kq_zad_getargumentint),
    KQ_ZAD_BIND(kq_zad_getargumentfloat),
    KQ_ZAD_BIND(kq_zad_getargumentlong),
    KQ_ZAD_BIND(kq_zad_getargumentvoid),
    KQ_ZAD_HANDINT("kq_zad_setargument", kq_ggel_setargument, "int,int,void"),
    KQ_ZAD_BIND(kq_zad_setargumentint),
    KQ_ZAD_BIND(kq_zad_setargumentfloat),
    KQ_ZAD_BIND(kq_zad_setargumentlong),
    KQ_ZAD_BIND(kq_zad_setargumentvoid),
    KQ_ZAD_BINDINT(kq_zad_pluginargumentbegin),
    KQ_ZAD_BINDINT(kq_zad_pluginargumentend),
    KQ_ZAD_BIND(kq_zad_ispluginargument),
    KQ_ZAD_BINDOBJECT(kq_zad_getsizeclonedvar),
    KQ_ZAD_BINDOBJECT(kq_zad_restoreclonedvar),
    KQ_ZAD_BINDOBJECT(kq_zad_restorenovoidclonedvar),
    KQ_ZAD_BINDOBJECT(kq_zad_clonevar),
    KQ_ZAD_BINDOBJECT(kq_zad_getnbclonedvar),
    KQ_ZAD_BINDOBJECT(kq_zad_getnamedclonedvar),
    KQ_ZAD_BINDOBJECT(kq_zad_getclonedvarint),
    KQ_ZAD_BINDOBJECT(kq_zad_setclonedvarint),
    KQ_ZAD_BINDOBJECT(kq_zad_getclonedvarfloat),
    KQ_ZAD_BINDOBJECT(kq_zad_setclonedvarfloat),
    KQ_ZAD_BINDLONGOBJECT(kq_zad_getclonedvarlong),
    KQ_ZAD_BINDOBJECT(kq_zad_setclonedvarlong),
    KQ_ZAD_BINDOBJECT(kq_zad_getclonedvarvoid),
    KQ_ZAD_BINDOBJECT(kq_zad_setclonedvarvoid),
    KQ_ZAD_BIND(kq_zad_pushint),
    KQ_ZAD_BIND(kq_zad_pushfloat),
    KQ_ZAD_BINDAS("kq_zad_pushlong", kq_gzad_pushlong),
    KQ_ZAD_BIND(kq_zad_pushvoid),
    KQ_ZAD_HANDINT("kq_zad_popint", kq_ggel_popint, "int,pint"),
    KQ_ZAD_HANDINT("kq_zad_popfloat", kq_ggel_popfloat, "int,pfloat"),
    KQ_ZAD_HANDINT("kq_zad_poplong", kq_ggel_poplong, "int,plong"),
    KQ_ZAD_HANDINT("kq_zad_popvoid", kq_ggel_popvoid, "int,pvoid"),
    KQ_ZAD_BIND(kq_zad_displaystatus),
    KQ_ZAD_BINDOBJECT(kq_zad_execute),
};

} // namespace

// Makes the whole table above available to one class. The table lists this function too, so a
// script that has it can register the same set for another class. The result is 0 in every case.
int kq_zad_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_zad_bindings);
    return 0;
}
