// The script machine: loaded programs ("classes"), the register-based virtual machine that runs
// them, and the binding interface through which every module offers its functions to scripts.
//
// Host values: int and float are 32-bit; pointer-kind values ("void", and the 32-bit script "long"
// once widened) are kq_ptrint. Variable cells and data-stack cells hold 8 bytes of value: the int or
// float in the first 4 bytes, a pointer in all 8.
#pragma once

#include <cstdint>

#include "engine/core/kq_types.h"
#include "engine/kernel/kq_plugin.h"

struct kq_tstringarray;

struct kq_tgel;
struct kq_tgelinstruction;
struct kq_tgelcontainer;
struct kq_tplugin;
struct kq_twbtexteditor;

// Exec handler of an opcode: 0 to go on (the handler moved the machine to the next instruction),
// anything else to stop the run.
using kq_tgelexec = int (*)(kq_tgelinstruction*);

// A binding: a host function called with the registry's callback signature, so that one binding
// serves scripts and callbacks alike. The result kind it is registered with decides which of the
// three types it is called through.
using kq_tgelintfunction = kq_tpluginintfunction;
using kq_tgelfloatfunction = kq_tpluginfloatfunction;
using kq_tgelvoidfunction = kq_tpluginvoidfunction;

enum {
    KQ_GEL_INT = 0,
    KQ_GEL_FLOAT = 1,
    KQ_GEL_VOID = 2, // long and pointer
};

// Operand kinds below 0 (0 and more are variable-file indexes).
enum {
    KQ_GELKIND_NUMBER = -1,
    KQ_GELKIND_DECIMAL = -2,
    KQ_GELKIND_POINTER = -3,
    KQ_GELKIND_LABEL = -4,
    KQ_GELKIND_STRING = -5,
    KQ_GELKIND_THIS = -6,
    KQ_GELKIND_VALUEENTRY = -7,
    KQ_GELKIND_STRINGENTRY = -8,
    KQ_GELKIND_BYTEENTRY = -9,
    KQ_GELKIND_CLASS = -10,
    KQ_GELKIND_CLASSLABEL = -11,
    KQ_GELKIND_CLASSSTRINGENTRY = -12,
    KQ_GELKIND_CLASSVALUEENTRY = -13,
    KQ_GELKIND_CLASSBYTEENTRY = -14,
    KQ_GELKIND_CFUNCTION = -15,
    KQ_GELKIND_GELCLASS = -16,
    KQ_GELKIND_GELLABEL = -17,
};

// Field types of typed field operands.
enum {
    KQ_GELFIELD_NONE = 0,
    KQ_GELFIELD_INT = 1,
    KQ_GELFIELD_FLOAT = 2,
    KQ_GELFIELD_LONGVOID = 3,
    KQ_GELFIELD_INT8 = 4,
    KQ_GELFIELD_UINT8 = 5,
    KQ_GELFIELD_INT16 = 6,
    KQ_GELFIELD_UINT16 = 7,
    KQ_GELFIELD_INT32 = 8,
    KQ_GELFIELD_UINT32 = 9,
    KQ_GELFIELD_INT64 = 10,
    KQ_GELFIELD_UINT64 = 11,
    KQ_GELFIELD_FLOAT32 = 12,
    KQ_GELFIELD_FLOAT64 = 13,
};

enum {
    KQ_GELFLAG_KINDSVALID = 1,
    KQ_GELFLAG_RESOLVED = 2,
};

constexpr int KQ_GEL_NBOPCODE = 78;   // 0 "rem" to 77 "callcfunction"
constexpr int KQ_GEL_NBREGISTER = 128; // register sets $dN, $fN, $aN
constexpr int KQ_GEL_TEXTSIZE = 512;   // engine text buffers
constexpr int32_t KQ_GEL_RUNMARKER = -1;
constexpr int32_t KQ_GEL_NOTEXT = -1;
constexpr int32_t KQ_GELDISPATCH_EXEC = -1; // the run loop calls the instruction's exec handler  // the text index of an operand without a text (it reads empty)

// The 8-byte value of a variable cell, a data-stack cell or a value-data cell.
union kq_tgelvalue {
    int32_t i;
    float f;
    kq_ptrint p;
};
static_assert(sizeof(kq_tgelvalue) == 8);

// A variable cell or a data-stack cell: type 0 int, 1 float, 2 pointer (3 and more: a variable of a
// declared record type until resolution), then the value.
struct kq_tgelcell {
    int32_t type;
    kq_tgelvalue value;
};

struct kq_tgelparam {
    int32_t textindex;  // entry in the class's operand names
    int32_t kind;       // variable index (>= 0) or a KQ_GELKIND_ constant kind
    int32_t intvalue;
    float floatvalue;
    kq_ptrint longvalue; // also read as a pointer
    int32_t fieldtype;   // KQ_GELFIELD_
    int32_t fieldoffset;
};

struct kq_tgelinstruction {
    int32_t sourceline;
    int32_t textline;
    kq_tgelexec exec;
    int32_t opcode;
    int32_t nbparam;
    kq_tgelparam* param;
    int32_t dispatch; // how the run loop runs it, set with exec: an opcode it serves inline, or KQ_GELDISPATCH_EXEC
};

struct kq_tgellabel {
    int32_t index;      // instruction that follows the label
    int32_t sourceline;
};

struct kq_tgel {
    uint32_t flags; // KQ_GELFLAG_
    void* owner;
    void (*deletecallback)(void* owner);
    char name[KQ_GEL_TEXTSIZE];
    int32_t refcount;
    int32_t nbvariable;
    int32_t* variable; // indexes into the variable file
    int32_t nblabel;
    kq_tgellabel* label;
    kq_tstringarray* labelnames;
    int32_t nbinstruction;
    kq_tgelinstruction* instruction;
    // Every instruction's operands in one block once the class is handed to the machine; while it
    // is compiled, the block its operands are taken from.
    kq_tgelparam* parampool;
    int32_t nbparampool;    // cells taken from the block
    int32_t parampoolcells; // cells the block holds
    kq_tstringarray* paramnames;
    int32_t nbstringentry;
    int32_t* stringentry; // byte offsets in stringdata
    kq_tstringarray* stringentrynames;
    int32_t nbstringdata;
    char* stringdata;
    int32_t nbvalueentry;
    int32_t* valueentry; // first value cell of each entry
    kq_tstringarray* valueentrynames;
    int32_t nbvaluecell;
    kq_tgelvalue* valuecell;
    int32_t nbbyteentry;
    int32_t* byteentry; // byte offsets in bytedata
    kq_tstringarray* byteentrynames;
    int32_t nbbytedata;
    uint8_t* bytedata;
    kq_twbtexteditor* source;
    int32_t running; // runs of this class in progress (a running class is never freed)
};

// The classes one load or one compilation brought in.
struct kq_tgelgroup {
    int32_t nbclass;
    kq_tgel** classes;
};

// The debugger that the run loop consults in debug mode (the script tools install theirs):
// returns 0 "Trace into", -1 "Trace over", -2 "Run", -3 "Terminate", or an instruction index.
using kq_tgeldebugger = int (*)(kq_tgel* gel, int index);

struct kq_tgelcontainer {
    kq_tgel* compiling;
    int32_t debugmode; // 0 none, 1 step, 2 step over, 3 run to
    kq_tgel* breakgel;
    int32_t breakindex;
    uint32_t nbexecuted;
    int32_t nbclass;
    kq_tgel** classes;
    int32_t nbgroup;
    kq_tgelgroup* groups;
    int32_t nbvariable;
    int32_t variablecapacity; // cells allocated; the file grows in steps, not one cell a time
    kq_tgelcell* variables;
    kq_tstringarray* variablenames;
    int8_t pluginargument;
    int32_t callcapacity;
    int32_t* callstack;
    int32_t calltop;
    int32_t datacapacity;
    kq_tgelcell* datastack;
    int32_t datatop;
    void* compiler; // owned by the script compiler
    kq_tgeldebugger debugger;
};

struct kq_txarray;

struct kq_tgelthread {
    kq_tgel* gel; // null when no script runs
    int32_t index;
    kq_tgelinstruction* instruction;
    // The text buffers lent by "pushstring": a free list of 512-byte cells that never move, the
    // last lent at position 0.
    kq_txarray* stringstack;
};

// The two global blocks (arrays of one, so that they read as the pointers the engine passes around).
extern kq_tgelcontainer ptr_tgelcontainer[1];
extern kq_tgelthread ptr_tgelthread[1];

// ---- Machine state and classes ----
void kq_zad_install();
void kq_zad_uninstall();
void* kq_zad_getparentclass(kq_tgel* gel);
void kq_zad_setparentclass(kq_tgel* gel, void* owner, void (*deletecallback)(void*));
const char* kq_zad_getclassname(kq_tgel* gel);
kq_tgelcontainer* kq_zad_setbreakpoint();
// Copies the running class's name, class, index and source line (each output may be null);
// writes nothing when no class runs.
void kq_zad_getcurrentclass(char* name, kq_tgel** gel, int* index, int* line);
// Prints the message, "Line:" and the line, then the extra text, in red.
void kq_zad_error(const char* message, const char* extra, int line);

// A new, empty class record of that name, with its name tables.
kq_tgel* kq_zad_newclass(const char* name);
// Appends a complete class to the loaded classes as a load group of its own (creating the registers
// and sizing the stacks on the first load), pools its operands and resolves every loaded class.
void kq_zad_insertclass(kq_tgel* gel, int callcapacity, int datacapacity);
// Creates the 384 registers when the variable file is empty.
void kq_zad_createregisters();
// Appends a variable cell named name to the variable file; returns its index.
int kq_zad_insertvariable(const char* name, int type);

// ---- Program files ----
// Reads every "GELX" chunk from start to end into one load group; the first class read or
// shared, or 0.
kq_tgel* kq_zad_loadchunck(int handle, int end, int start);
// Appends the class's "GELX" chunk (an empty one for a null class); what closing it returns.
int kq_zad_savechunck(kq_tgel* gel, int handle);
int kq_zad_saveallchunck(int handle);
// Replace the file with the class, or with every loaded class; 0, or -1 when it cannot be opened.
int kq_zad_save(kq_tgel* gel, const char* name);
int kq_zad_saveall(const char* name);
// A compiled or packed program file; the first class, or 0.
kq_tgel* kq_zad_load(const char* name);

// ---- Sharing and releasing classes ----
void kq_zad_free(kq_tgel* gel);
void kq_zad_freelink(kq_tgel* gel);
void kq_zad_freeall();
void kq_zad_deletecontainer(kq_tgel* gel);
int kq_zad_getnbclass();
kq_tgel* kq_zad_getindexedclass(int index);
kq_tgel* kq_zad_getnamedclass(const char* name);
int kq_zad_getlabeladress(kq_tgel* gel, const char* name);
kq_tgelcontainer* kq_zad_resetnbexecutedinstruction();
uint32_t kq_zad_getnbexecutedinstruction();

// ---- Variables and constants ----
int kq_zad_getnbvariable();
const char* kq_zad_getvariablename(int index);
int kq_zad_getindexedvariabletype(int index);
int kq_zad_getvariableint(int index);
float kq_zad_getvariablefloat(int index);
kq_long kq_zad_getvariablelong(int index);
void* kq_zad_getvariablevoid(int index);
int kq_zad_getvariabledresult();
float kq_zad_getvariablefresult();
kq_long kq_zad_getvariablelresult();
void* kq_zad_getvariablearesult();
// The variable of that name in the class ("class::name"), else the global one; -1 when none.
int kq_zad_getnamedvariable(kq_tgel* gel, const char* name);
int kq_zad_getvariabletype(kq_tgel* gel, const char* name);
// Store converted to the variable's type; -1 out of range.
int kq_zad_setvariableint(int index, int value);
int kq_zad_setvariablefloat(int index, float value);
int kq_zad_setvariablelong(int index, kq_long value);
int kq_zad_setvariablevoid(int index, void* value);
// Rewrite every constant operand of that text; 0 if one was changed, -1 if none.
int kq_zad_modifyconstint(kq_tgel* gel, const char* name, int value);
int kq_zad_modifyconstfloat(kq_tgel* gel, const char* name, float value);
int kq_zad_modifyconstlong(kq_tgel* gel, const char* name, kq_long value);
int kq_zad_modifyconstvoid(kq_tgel* gel, const char* name, void* value);

// ---- Per-object copies of a class's variables (8 bytes per variable) ----
int kq_zad_getsizeclonedvar(kq_tgel* gel);
int kq_zad_getnbclonedvar(kq_tgel* gel);
void kq_zad_clonevar(kq_tgel* gel, void* buffer);
void kq_zad_restoreclonedvar(kq_tgel* gel, const void* buffer);
// Restores every element except those of pointer variables.
int kq_zad_restorenovoidclonedvar(kq_tgel* gel, const void* buffer);
int kq_zad_getnamedclonedvar(kq_tgel* gel, const char* name);
int kq_zad_getclonedvarint(kq_tgel* gel, const void* buffer, int element);
float kq_zad_getclonedvarfloat(kq_tgel* gel, const void* buffer, int element);
kq_long kq_zad_getclonedvarlong(kq_tgel* gel, const void* buffer, int element);
void* kq_zad_getclonedvarvoid(kq_tgel* gel, const void* buffer, int element);
int kq_zad_setclonedvarint(kq_tgel* gel, void* buffer, int element, int value);
int kq_zad_setclonedvarfloat(kq_tgel* gel, void* buffer, int element, float value);
int kq_zad_setclonedvarlong(kq_tgel* gel, void* buffer, int element, kq_long value);
int kq_zad_setclonedvarvoid(kq_tgel* gel, void* buffer, int element, void* value);

// ---- Host push (arguments for a label, popped by the script) ----
int kq_zad_pushint(int value);
int kq_zad_pushfloat(float value);
int kq_zad_pushvoid(void* value);

// Registers the machine's own script functions into the program (with a null program, as named
// callbacks of the registry).
int kq_zad_ginstall(kq_tgel* gel);

// ---- Operand resolution and pooling ----
void kq_zad_compilestockparam(kq_tgel* gel);
// Operand cells of the class being compiled, cleared, taken after the others from its block (which
// grows geometrically; the operands of its instructions follow it).
kq_tgelparam* kq_zad_compiletakeparam(kq_tgel* gel, int count);
void kq_zad_compilesetreference(kq_tgel* gel);
// The exec handler, keyword and operand count read by the handler of an opcode (null, "" and 0
// outside the table).
kq_tgelexec kq_zad_getexec(int opcode);
// How the run loop runs a resolved instruction whose exec is its opcode's own handler (by the
// opcode and its operands' kinds).
int kq_zad_getdispatch(const kq_tgelinstruction* instruction);
int kq_zad_getnbparam(int opcode);
const char* kq_zad_getkeyword(int opcode);

// ---- Run loop ----
int kq_zad_execute(kq_tgel* gel, int index, int intvalue, float floatvalue, kq_ptrint voidvalue);
void kq_zad_displaystatus();

// ---- Listing ----
// One instruction in the four columns of the debugger's code view (512-byte buffers, emptied
// first); -1 with "(out of code)" outside the class. The source column shows the class's source
// line at the first instruction of each line, when the class keeps its source.
int kq_zad_disassemble(kq_tgel* gel, int index, char* address, char* instruction, char* operands, char* source);
// The whole class as source-like text, one line at a time (without its line feed): the class
// line, an empty line, the variables, then labels and instructions. Nothing for a null class.
void kq_zad_listclass(const kq_tgel* gel, void (*emit)(const char* line, void* user), void* user);
// Writes that listing to a file, replacing any file of that name; nothing for a null class.
void kq_zad_disassembletofile(kq_tgel* gel, const char* name);

// ---- Operand access ----
// The accessors run for nearly every operand of every instruction: the common operands (a constant,
// or a variable of the wanted type, without a field) are served inline, every other one (fields,
// conversions) by the general path below.
int kq_zad_execgetparamtypegeneral(const kq_tgelparam* param);
int32_t kq_zad_execgetparamintgeneral(const kq_tgelparam* param);
float kq_zad_execgetparamfloatgeneral(const kq_tgelparam* param);
kq_ptrint kq_zad_execgetparamvoidgeneral(const kq_tgelparam* param);
void kq_zad_execsetparamintgeneral(const kq_tgelparam* param, int32_t value);
void kq_zad_execsetparamfloatgeneral(const kq_tgelparam* param, float value);
void kq_zad_execsetparamvoid(const kq_tgelparam* param, kq_ptrint value);

// Storing into a value cell: an int or a float fills the first 4 bytes (the rest cleared), a
// pointer all 8.
inline void kq_zad_valueint(kq_tgelvalue* value, int32_t i)
{
    value->p = i;
}

inline void kq_zad_valuefloat(kq_tgelvalue* value, float f)
{
    value->p = 0;
    value->f = f;
}

inline void kq_zad_valuevoid(kq_tgelvalue* value, kq_ptrint p)
{
    value->p = p;
}

// A plain variable operand (no field) holding a value of that type: its cell's value.
inline kq_tgelvalue* kq_zad_plainvariable(const kq_tgelparam* param, int type)
{
    if (param->fieldtype != KQ_GELFIELD_NONE || param->kind < 0 || param->intvalue != type) return nullptr;
    return reinterpret_cast<kq_tgelvalue*>(param->longvalue);
}

inline int kq_zad_execgetparamtype(const kq_tgelparam* param)
{
    if (param->fieldtype == KQ_GELFIELD_NONE) {
        if (param->kind >= 0) return param->intvalue;
        if (param->kind == KQ_GELKIND_NUMBER) return KQ_GEL_INT;
    }
    return kq_zad_execgetparamtypegeneral(param);
}

// A constant without a field reads its own slot.
inline int32_t kq_zad_execgetparamint(const kq_tgelparam* param)
{
    if (param->fieldtype == KQ_GELFIELD_NONE && param->kind < 0) return param->intvalue;
    if (const kq_tgelvalue* value = kq_zad_plainvariable(param, KQ_GEL_INT)) return value->i;
    return kq_zad_execgetparamintgeneral(param);
}

inline float kq_zad_execgetparamfloat(const kq_tgelparam* param)
{
    if (param->fieldtype == KQ_GELFIELD_NONE && param->kind < 0) return param->floatvalue;
    if (const kq_tgelvalue* value = kq_zad_plainvariable(param, KQ_GEL_FLOAT)) return value->f;
    return kq_zad_execgetparamfloatgeneral(param);
}

inline kq_ptrint kq_zad_execgetparamvoid(const kq_tgelparam* param)
{
    if (param->fieldtype == KQ_GELFIELD_NONE && param->kind < 0) return param->longvalue;
    if (const kq_tgelvalue* value = kq_zad_plainvariable(param, KQ_GEL_VOID)) return value->p;
    return kq_zad_execgetparamvoidgeneral(param);
}

inline kq_long kq_zad_execgetparamlong(const kq_tgelparam* param)
{
    return static_cast<kq_long>(kq_zad_execgetparamvoid(param));
}

inline void kq_zad_execsetparamint(const kq_tgelparam* param, int32_t value)
{
    if (kq_tgelvalue* cell = kq_zad_plainvariable(param, KQ_GEL_INT)) {
        kq_zad_valueint(cell, value);
        return;
    }
    kq_zad_execsetparamintgeneral(param, value);
}

inline void kq_zad_execsetparamfloat(const kq_tgelparam* param, float value)
{
    if (kq_tgelvalue* cell = kq_zad_plainvariable(param, KQ_GEL_FLOAT)) {
        kq_zad_valuefloat(cell, value);
        return;
    }
    kq_zad_execsetparamfloatgeneral(param, value);
}

inline void kq_zad_execsetparamlong(const kq_tgelparam* param, kq_long value)
{
    kq_zad_execsetparamvoid(param, value);
}

// An operand's value onto a stack cell, with the operand's type. Pointer cells take the full
// pointer read: the 32-bit long read would cut a host pointer.
inline void kq_zad_execputstack(kq_tgelcell* cell, const kq_tgelparam* param)
{
    switch (kq_zad_execgetparamtype(param)) {
    case KQ_GEL_INT:
        cell->type = KQ_GEL_INT;
        kq_zad_valueint(&cell->value, kq_zad_execgetparamint(param));
        break;
    case KQ_GEL_FLOAT:
        cell->type = KQ_GEL_FLOAT;
        kq_zad_valuefloat(&cell->value, kq_zad_execgetparamfloat(param));
        break;
    default:
        cell->type = KQ_GEL_VOID;
        kq_zad_valuevoid(&cell->value, kq_zad_execgetparamvoid(param));
        break;
    }
}
// Sets $d0, $f0 and $a0 from one value.
inline void kq_zad_setresult(int32_t i, float f, kq_ptrint p)
{
    kq_tgelcell* registers = ptr_tgelcontainer->variables;
    kq_zad_valueint(&registers[0].value, i);
    kq_zad_valuefloat(&registers[1].value, f);
    kq_zad_valuevoid(&registers[2].value, p);
}

inline void kq_zad_setresultint(int32_t value)
{
    kq_zad_setresult(value, static_cast<float>(value), value);
}

inline void kq_zad_setresultfloat(float value)
{
    int32_t truncated = kq_float_toint(value);
    kq_zad_setresult(truncated, value, truncated);
}

inline void kq_zad_setresultvoid(kq_ptrint value)
{
    kq_zad_setresult(static_cast<int32_t>(value), static_cast<float>(value), value);
}

// ---- Binding interface ----
int kq_zad_registerintfunction(kq_tgel* gel, const char* name, kq_tgelintfunction function);
int kq_zad_registerfloatfunction(kq_tgel* gel, const char* name, kq_tgelfloatfunction function);
int kq_zad_registerlongfunction(kq_tgel* gel, const char* name, kq_tgelvoidfunction function);
int kq_zad_registervoidfunction(kq_tgel* gel, const char* name, kq_tgelvoidfunction function);

int kq_zad_getargumentint(int index, int* value);
int kq_zad_getargumentfloat(int index, float* value);
int kq_zad_getargumentlong(int index, kq_long* value);
int kq_zad_getargumentvoid(int index, void** value);
int kq_zad_getargumentstring(int index, char* string);
int kq_zad_getargumentstringonly(int index, char* string);
int kq_zad_setargumentint(int index, int value);
int kq_zad_setargumentfloat(int index, float value);
int kq_zad_setargumentlong(int index, kq_long value);
int kq_zad_setargumentvoid(int index, void* value);
int kq_zad_setargument(int index, const kq_tgelvalue* value);
// The script forms without a C function of their own.
int kq_zad_getargumenttype(int index);
int kq_zad_getargument(int index, kq_tgelvalue* value);
kq_tgelcontainer* kq_zad_pluginargumentbegin();
kq_tgelcontainer* kq_zad_pluginargumentend();
int kq_zad_ispluginargument();

// The report of a binding given a null object: five console lines and a debugger stop request.
void kq_geltools_error(const char* file, int line);

// ---- Callbacks handed over by scripts ----
// Code a script hands over is only ever a native function registered through the binding
// interface or in the callback registry, a handle of the registry, or a script label (the
// instruction index of a label of a loaded class). Each check accepts null (no callback) and
// reports anything else it refuses, as a run-time error of the running script.
bool kq_zad_checkfunction(kq_tpluginfunction function);
bool kq_zad_checkcallback(const kq_tplugincallback* callback);
bool kq_zad_checklabel(const kq_tgel* gel, int index);
// Reads argument index as a native function: 0, or -1 (and null) when the argument is missing
// or refused.
int kq_zad_getargumentfunction(int index, kq_tpluginfunction* function);

// The wrapper of a class: owned by it, released with it.
class kq_zad {
public:
    explicit kq_zad(kq_tgel* gel);
    static void deleteclass(void* wrapper);
    static kq_zad* getnamedclass(const char* name);
    int getlabeladress(const char* name) const { return kq_zad_getlabeladress(gel_, name); }
    static int pushint(int value) { return kq_zad_pushint(value); }
    static int pushfloat(float value) { return kq_zad_pushfloat(value); }
    int execute(int index, int intvalue, float floatvalue, void* voidvalue) const
    {
        return kq_zad_execute(gel_, index, intvalue, floatvalue, reinterpret_cast<kq_ptrint>(voidvalue));
    }

private:
    kq_tgel* gel_;
};
