// The run loop, the debugger hook, the opcode table and host-function calls.
#include <cinttypes>
#include <cstdio>

#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_exechot.h"
#include "engine/script/kq_zad_internal.h"

// ---- Opcode table ----

namespace {

// Runs script instructions and serves the debugger, host calls and the status dump around them.
// The opcode table gives each opcode its handler and operand count, and kq_zad_getdispatch picks
// the code by which the fast loop serves an instruction. kq_zad_execute pushes a run marker, loads
// the argument registers, jumps to the start index and loops until an instruction returns nonzero;
// kq_zad_endrun then unwinds to the marker and puts a calling run back in place. Nested runs share
// one container and one thread, so the call stack entries must stay in the order in which they are
// pushed here.
struct kq_tgelopcode {
    const char* keyword;
    kq_tgelexec exec;
    int nbparam; // operands the handler reads
};

// A row's position is its opcode, so a row inserted in the middle renumbers all that follow.
// Resolution also tests two of them as plain numbers: 5 is "callgelfunction" and 77 is
// "callcfunction".
const kq_tgelopcode kq_zad_opcodes[KQ_GEL_NBOPCODE] = {
    {"rem", nullptr, 0},
    {"nop", kq_zad_execnop, 0},
    {"goto", kq_zad_execgoto, 1},
    {"gosub", kq_zad_execgosub, 1},
    {"callfunction", kq_zad_execcallfunction, 1},
    {"callgelfunction", kq_zad_execcallgelfunction, 2},
    {"pushreg", kq_zad_execpushreg, 1},
    {"popreg", kq_zad_execpopreg, 1},
    {"setreg", kq_zad_execsetreg, 2},
    {"return", kq_zad_execreturn, 1},
    {"ret", kq_zad_execret, 0},
    {"end", kq_zad_execend, 1},
    {"breakpoint", kq_zad_execbreakpoint, 0},
    {"getstackpointer", kq_zad_execgetstackpointer, 1},
    {"push", kq_zad_execpush, 1},
    {"pop", kq_zad_execpop, 1},
    {"pushstring", kq_zad_execpushstring, 1},
    {"popstring", kq_zad_execpopstring, 0},
    {"get", kq_zad_execget, 2},
    {"put", kq_zad_execput, 2},
    {"mov", kq_zad_execmov, 2},
    {"xchg", kq_zad_execxchg, 2},
    {"not", kq_zad_execnot, 1},
    {"or", kq_zad_execor, 2},
    {"and", kq_zad_execand, 2},
    {"xor", kq_zad_execxor, 2},
    {"neg", kq_zad_execneg, 1},
    {"add", kq_zad_execadd, 2},
    {"sub", kq_zad_execsub, 2},
    {"mul", kq_zad_execmul, 2},
    {"div", kq_zad_execdiv, 2},
    {"mod", kq_zad_execmod, 2},
    {"abs", kq_zad_execabs, 2},
    {"sqrt", kq_zad_execsqrt, 1},
    {"sal", kq_zad_execsal, 2},
    {"sar", kq_zad_execsar, 2},
    {"ifequ", kq_zad_execifequ, 3},
    {"ifnotequ", kq_zad_execifnotequ, 3},
    {"ifgreat", kq_zad_execifgreat, 3},
    {"ifgreatequ", kq_zad_execifgreatequ, 3},
    {"iflow", kq_zad_execiflow, 3},
    {"iflowequ", kq_zad_execiflowequ, 3},
    {"ifor", kq_zad_execifor, 3},
    {"ifnotor", kq_zad_execifnotor, 3},
    {"ifand", kq_zad_execifand, 3},
    {"ifnotand", kq_zad_execifnotand, 3},
    {"ifxor", kq_zad_execifxor, 3},
    {"ifnotxor", kq_zad_execifnotxor, 3},
    {"peekint8", kq_zad_execpeekint8, 2},
    {"peekuint8", kq_zad_execpeekuint8, 2},
    {"peekint16", kq_zad_execpeekint16, 2},
    {"peekuint16", kq_zad_execpeekuint16, 2},
    {"peekint32", kq_zad_execpeekint32, 2},
    {"peekuint32", kq_zad_execpeekuint32, 2},
    {"peekint64", kq_zad_execpeekint64, 2},
    {"peekuint64", kq_zad_execpeekuint64, 2},
    {"peekfloat32", kq_zad_execpeekfloat32, 2},
    {"peekfloat64", kq_zad_execpeekfloat64, 2},
    {"peekint", kq_zad_execpeekint, 2},
    {"peekfloat", kq_zad_execpeekfloat, 2},
    {"peeklong", kq_zad_execpeeklong, 2},
    {"peekvoid", kq_zad_execpeekvoid, 2},
    {"pokeint8", kq_zad_execpokeint8, 3},
    {"pokeint16", kq_zad_execpokeint16, 3},
    {"pokeint32", kq_zad_execpokeint32, 3},
    {"pokeint64", kq_zad_execpokeint64, 3},
    {"pokefloat32", kq_zad_execpokefloat32, 3},
    {"pokefloat64", kq_zad_execpokefloat64, 3},
    {"pokeint", kq_zad_execpokeint, 3},
    {"pokefloat", kq_zad_execpokefloat, 3},
    {"pokelong", kq_zad_execpokelong, 3},
    {"pokevoid", kq_zad_execpokevoid, 3},
    {"addressof", kq_zad_execaddressof, 1},
    {"casttoint", kq_zad_execcasttoint, 1},
    {"casttofloat", kq_zad_execcasttofloat, 1},
    {"casttolong", kq_zad_execcasttolong, 1},
    {"casttovoid", kq_zad_execcasttovoid, 1},
    {"callcfunction", kq_zad_execcallcfunction, 1},
};

} // namespace

kq_tgelexec kq_zad_getexec(int opcode)
{
    // Null stands for an opcode out of range and also for "rem", which has no handler. Resolution
    // reports either one and installs kq_zad_execinvalid.
    return opcode >= 0 && opcode < KQ_GEL_NBOPCODE ? kq_zad_opcodes[opcode].exec : nullptr;
}

int kq_zad_getnbparam(int opcode)
{
    // This is a minimum: resolution refuses an instruction with fewer operands but accepts more,
    // which "callfunction" needs for the arguments after its label.
    return opcode >= 0 && opcode < KQ_GEL_NBOPCODE ? kq_zad_opcodes[opcode].nbparam : 0;
}

const char* kq_zad_getkeyword(int opcode)
{
    // An unknown opcode gives an empty text, so the result can be printed without a null test.
    return opcode >= 0 && opcode < KQ_GEL_NBOPCODE ? kq_zad_opcodes[opcode].keyword : "";
}

// Whether operands first to last - 1 are plain ints; with value, also of the int value type.
static bool kq_zad_plainints(const kq_tgelinstruction* instruction, int first, int last, bool value)
{
    // An empty range counts as plain ints, so a "callfunction" with a label and no arguments
    // (first 1, last 1) still qualifies.
    for (int j = first; j < last; j++) {
        const kq_tgelparam* param = instruction->param + j;
        if (value ? !kq_zad_isplainintvalue(param) : !kq_zad_isplainint(param)) return false;
    }
    return true;
}

// The int form of a hot instruction whose operands allow it, else -1. The run loop's dispatch is
// only resolved for an instruction with the operands its handler reads.
static int kq_zad_intform(const kq_tgelinstruction* instruction)
{
    const kq_tgelparam* param = instruction->param;
    int opcode = instruction->opcode;
    // Operand 0 is examined next, so an instruction without operands must leave first. Operands 1
    // and 2 need no such test, as resolution asks for a dispatch only when the table's operand
    // count is met.
    if (instruction->nbparam < 1) return -1;
    bool intdestination = kq_zad_plainvariable(param, KQ_GEL_INT) != nullptr;
    bool form;
    int dispatch;
    switch (opcode) {
    case KQ_GELOP_MOV:
    case KQ_GELOP_ADD:
    case KQ_GELOP_SUB:
        // These three share one shape, an int variable as destination and one int source, and the
        // run loop serves them through the same helper.
        form = intdestination && kq_zad_plainints(instruction, 1, 2, false);
        dispatch = opcode == KQ_GELOP_MOV ? KQ_GELINT_MOV : opcode == KQ_GELOP_ADD ? KQ_GELINT_ADD : KQ_GELINT_SUB;
        break;
    case KQ_GELOP_IFEQU:
    case KQ_GELOP_IFNOTEQU:
    case KQ_GELOP_IFGREAT:
    case KQ_GELOP_IFGREATEQU:
    case KQ_GELOP_IFLOW:
    case KQ_GELOP_IFLOWEQU:
        form = kq_zad_isplainintvalue(param) && kq_zad_plainints(instruction, 1, 3, false);
        // Needs the six KQ_GELINT_IF codes in the same order as the opcodes: "ifgreat" is two
        // after "ifequ" and becomes KQ_GELINT_IFEQU + 2. Reordering one list alone would swap
        // comparisons.
        dispatch = KQ_GELINT_IFEQU + (opcode - KQ_GELOP_IFEQU);
        break;
    case KQ_GELOP_GET:
        form = intdestination && kq_zad_plainints(instruction, 1, 2, false);
        dispatch = KQ_GELINT_GET;
        break;
    case KQ_GELOP_POP:
        form = intdestination;
        dispatch = KQ_GELINT_POP;
        break;
    case KQ_GELOP_PUSH:
        form = kq_zad_isplainintvalue(param);
        dispatch = KQ_GELINT_PUSH;
        break;
    case KQ_GELOP_CALLFUNCTION:
        // The operand count is the instruction's own, not the table's, so one argument that is not
        // an int sends the whole call to the general form.
        form = kq_zad_isplainint(param) && kq_zad_plainints(instruction, 1, instruction->nbparam, true);
        dispatch = KQ_GELINT_CALLFUNCTION;
        break;
    case KQ_GELOP_RETURN:
        form = kq_zad_isplainintvalue(param);
        dispatch = KQ_GELINT_RETURN;
        break;
    default: return -1;
    }
    return form ? dispatch : -1;
}

int kq_zad_getdispatch(const kq_tgelinstruction* instruction)
{
    // The int form is tried first, since the switch below would accept the same opcodes. An "add"
    // into an int variable from an int gives KQ_GELINT_ADD; into a float variable it gives
    // KQ_GELOP_ADD. The choice rests on the resolved operand types, so resolution makes it again
    // each time.
    if (int form = kq_zad_intform(instruction); form >= 0) return form;
    switch (instruction->opcode) {
    case KQ_GELOP_GOTO:
    case KQ_GELOP_GOSUB:
    case KQ_GELOP_CALLFUNCTION:
    case KQ_GELOP_RETURN:
    case KQ_GELOP_RET:
    case KQ_GELOP_PUSH:
    case KQ_GELOP_POP:
    case KQ_GELOP_GET:
    case KQ_GELOP_PUT:
    case KQ_GELOP_MOV:
    case KQ_GELOP_ADD:
    case KQ_GELOP_SUB:
    case KQ_GELOP_IFEQU:
    case KQ_GELOP_IFNOTEQU:
    case KQ_GELOP_IFGREAT:
    case KQ_GELOP_IFGREATEQU:
    case KQ_GELOP_IFLOW:
    // The opcode itself is the index into the run loop's table. An opcode added to this list also
    // needs a label there; without one it still runs, but through its handler.
    case KQ_GELOP_IFLOWEQU: return instruction->opcode;
    default: return KQ_GELDISPATCH_EXEC;
    }
}

int kq_zad_execinvalid(kq_tgelinstruction*)
{
    kq_zad_reporterror("Error: invalid instruction");
    // Any nonzero result ends the run, so a damaged instruction stops the program instead of being
    // skipped.
    return -1;
}

// ---- Debugger hook ----

// The debugger's decision: a registered "kq_geltools_debuggercb" callback (class in pointer cell
// 0, index in int cell 1) comes first, then the debugger the script tools installed; without
// either the run goes on.
static int kq_zad_askdebugger(kq_tgel* gel, int index)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_geltools_debuggercb)) {
        kq_plugin_callbacksetvoidparameter(0, gel);
        kq_plugin_callbacksetintparameter(1, index);
        return kq_plugin_callbackrunintfunction(hook);
    }
    // Without a debugger the answer is -2, which kq_zad_consultdebugger takes as "run on without
    // stopping".
    return ptr_tgelcontainer->debugger ? ptr_tgelcontainer->debugger(gel, index) : -2;
}

// Asks the debugger what to do before the current instruction, keeping the result registers
// (the debugger may run scripts). Returns false for "Terminate".
static bool kq_zad_consultdebugger()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // The first three variables are the int, float and pointer result registers. Their values are
    // put back before the answer is acted on, so a script run by the debugger doesn't change what
    // the stopped program sees.
    kq_tgelvalue kept[3] = {state->variables[0].value, state->variables[1].value,
                            state->variables[2].value};
    int decision = kq_zad_askdebugger(ptr_tgelthread->gel, ptr_tgelthread->index);
    for (int i = 0; i < 3; i++) state->variables[i].value = kept[i];
    // 0 stops again before the next instruction, -1 steps over calls, -2 runs freely and -3 ends
    // the run. Any other answer is an instruction index in the current class: 12 runs on until its
    // instruction 12 comes up.
    switch (decision) {
    case 0: state->debugmode = 1; return true;
    case -1:
        state->debugmode = 2;
        // breakindex has two meanings: a call stack depth in mode 2 and an instruction index in
        // mode 3. It must be set together with debugmode.
        state->breakindex = state->calltop;
        return true;
    case -2: state->debugmode = 0; return true;
    case -3: state->debugmode = 0; return false;
    default:
        state->debugmode = 3;
        state->breakgel = ptr_tgelthread->gel;
        state->breakindex = decision;
        return true;
    }
}

// What the debugger mode asks for before an instruction; false to end the run at once.
static bool kq_zad_debugbefore()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    switch (state->debugmode) {
    case 1: return kq_zad_consultdebugger();
    case 2:
        // Deeper than the step's start means still inside a call. With a step begun at depth 3,
        // instructions at depth 4 pass, and the debugger is asked again once the depth is 3 or
        // less.
        if (state->calltop > state->breakindex) return true;
        state->debugmode = 1;
        return kq_zad_consultdebugger();
    case 3:
        // The class is compared as well, because the same index exists in other classes that the
        // run may pass through.
        if (ptr_tgelthread->gel != state->breakgel || ptr_tgelthread->index != state->breakindex)
            return true;
        state->debugmode = 1;
        return kq_zad_consultdebugger();
    default: return true;
    }
}

// After the instruction that stopped the run: the decisions only set the mode for the next run.
static void kq_zad_debugafter()
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // The run may stop on the very instruction that was being stepped over. If the depth is back
    // at the step's level, the step counts as finished and the debugger is asked once more.
    if (state->debugmode == 2 && state->calltop <= state->breakindex) state->debugmode = 1;
    if (state->debugmode == 1) kq_zad_consultdebugger();
}

static void kq_zad_rundebug()
{
    kq_tgelthread* thread = ptr_tgelthread;
    for (;;) {
        // "Terminate" leaves here directly, so the debugger is not asked a second time by
        // kq_zad_debugafter. The mode is looked at before each instruction, so an answer takes
        // effect within the same run.
        if (!kq_zad_debugbefore()) return;
        ptr_tgelcontainer->nbexecuted++;
        // thread->instruction is read anew on each turn because the handler itself moves the
        // thread to the next instruction.
        if (thread->instruction->exec(thread->instruction) != 0) break;
    }
    kq_zad_debugafter();
}

// ---- Running ----

// An instruction the run loop does not serve inline, through its handler, with the count written
// back around it.
static int kq_zad_runhandler(kq_tgelcontainer* state, kq_tgelinstruction* instruction, uint32_t& executed)
{
    state->nbexecuted = executed;
    int stop = instruction->exec(instruction);
    // A nested run continues the count from memory and leaves its total there. If 100 was written
    // and the handler ran 20 nested instructions, 120 is taken back; keeping the old copy would
    // lose those 20.
    executed = state->nbexecuted;
    return stop;
}

// Runs instructions until one stops the run: the hot ones inline, every other through its handler.
// The count of executed instructions stays in a register while hot ones run (in memory it made a
// load and a store of every instruction); it is written back before any other handler, which may
// read it or run a nested script, and taken again after it.
// Each served instruction ends in its own jump to the next one's code (a label address taken from
// a table by its dispatch), so that the processor predicts each jump from the instruction it
// follows: through one shared switch jump, fib(25) mispredicted most of its instructions.
static void kq_zad_runloop()
{
    // The table ends at this code, so it must stay the highest one served. A dispatch above it
    // goes to the handler path.
    constexpr int32_t last = KQ_GELINT_RETURN;
    static const void* served[last + 1];
    static bool filled = false;
    if (!filled) {
        // Label addresses are usable only within the function that holds the labels, so the table
        // is built here, on the first run. Slots not named below keep the handler path, which
        // makes gaps between the codes harmless.
        for (const void*& target : served) target = &&other;
        served[KQ_GELOP_GOTO] = &&hotgoto;
        served[KQ_GELOP_GOSUB] = &&hotgosub;
        served[KQ_GELOP_CALLFUNCTION] = &&hotcallfunction;
        served[KQ_GELOP_RETURN] = &&hotreturn;
        served[KQ_GELOP_RET] = &&hotret;
        served[KQ_GELOP_PUSH] = &&hotpush;
        served[KQ_GELOP_POP] = &&hotpop;
        served[KQ_GELOP_GET] = &&hotget;
        served[KQ_GELOP_PUT] = &&hotput;
        served[KQ_GELOP_MOV] = &&hotmov;
        served[KQ_GELOP_ADD] = &&hotadd;
        served[KQ_GELOP_SUB] = &&hotsub;
        served[KQ_GELOP_IFEQU] = &&hotifequ;
        served[KQ_GELOP_IFNOTEQU] = &&hotifnotequ;
        served[KQ_GELOP_IFGREAT] = &&hotifgreat;
        served[KQ_GELOP_IFGREATEQU] = &&hotifgreatequ;
        served[KQ_GELOP_IFLOW] = &&hotiflow;
        served[KQ_GELOP_IFLOWEQU] = &&hotiflowequ;
        served[KQ_GELINT_MOV] = &&intmov;
        served[KQ_GELINT_ADD] = &&intadd;
        served[KQ_GELINT_SUB] = &&intsub;
        served[KQ_GELINT_IFEQU] = &&intifequ;
        served[KQ_GELINT_IFNOTEQU] = &&intifnotequ;
        served[KQ_GELINT_IFGREAT] = &&intifgreat;
        served[KQ_GELINT_IFGREATEQU] = &&intifgreatequ;
        served[KQ_GELINT_IFLOW] = &&intiflow;
        served[KQ_GELINT_IFLOWEQU] = &&intiflowequ;
        served[KQ_GELINT_GET] = &&intget;
        served[KQ_GELINT_POP] = &&intpop;
        served[KQ_GELINT_PUSH] = &&intpush;
        served[KQ_GELINT_CALLFUNCTION] = &&intcallfunction;
        served[KQ_GELINT_RETURN] = &&intreturn;
        filled = true;
    }
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // The thread is held for the whole run, but its instruction is fetched after each body, since
    // jumps, calls and nested runs all move it.
    kq_tgelthread* thread = ptr_tgelthread;
    uint32_t executed = state->nbexecuted;
    kq_tgelinstruction* instruction = nullptr;
    int stop = 0;
    // Runs the body, then stops or goes on to the next instruction's code.
#define KQ_ZAD_SERVE(body)                                                                          \
    stop = body;                                                                                   \
    if (stop != 0) goto stopped;                                                                   \
    instruction = thread->instruction;                                                             \
    executed++;                                                                                    \
    goto* (static_cast<uint32_t>(instruction->dispatch) <= static_cast<uint32_t>(last) ? served[instruction->dispatch] \
                                                                                        : &&other)
    // The first instruction has no body before it, so its fetch, count and jump are written out
    // instead of coming from the macro. Counting precedes running, so an instruction that stops
    // the run is counted too.
    instruction = thread->instruction;
    executed++;
    // The unsigned comparison covers both ends at once: a dispatch of -1 becomes 4294967295, lies
    // above the last code and takes the handler path.
    goto* (static_cast<uint32_t>(instruction->dispatch) <= static_cast<uint32_t>(last) ? served[instruction->dispatch]
                                                                                        : &&other);
hotgoto:
    KQ_ZAD_SERVE(kq_zad_hotgoto(instruction));
hotgosub:
    KQ_ZAD_SERVE(kq_zad_hotgosub(instruction));
hotcallfunction:
    KQ_ZAD_SERVE(kq_zad_hotcallfunction(instruction));
hotreturn:
    KQ_ZAD_SERVE(kq_zad_hotreturn(instruction));
hotret:
    KQ_ZAD_SERVE(kq_zad_hotret(instruction));
hotpush:
    KQ_ZAD_SERVE(kq_zad_hotpush(instruction));
hotpop:
    KQ_ZAD_SERVE(kq_zad_hotpop(instruction));
hotget:
    KQ_ZAD_SERVE(kq_zad_hotget(instruction));
hotput:
    KQ_ZAD_SERVE(kq_zad_hotput(instruction));
hotmov:
    KQ_ZAD_SERVE(kq_zad_hotmov(instruction));
hotadd:
    KQ_ZAD_SERVE(kq_zad_hotadd(instruction));
hotsub:
    KQ_ZAD_SERVE(kq_zad_hotsub(instruction));
hotifequ:
    // One helper serves the six comparisons. Each label passes its own constant and keeps its own
    // jump, so the opcode is not needed to tell them apart.
    KQ_ZAD_SERVE(kq_zad_hotcompare(instruction, KQ_GELCMP_EQU));
hotifnotequ:
    KQ_ZAD_SERVE(kq_zad_hotcompare(instruction, KQ_GELCMP_NOTEQU));
hotifgreat:
    KQ_ZAD_SERVE(kq_zad_hotcompare(instruction, KQ_GELCMP_GREAT));
hotifgreatequ:
    KQ_ZAD_SERVE(kq_zad_hotcompare(instruction, KQ_GELCMP_GREATEQU));
hotiflow:
    KQ_ZAD_SERVE(kq_zad_hotcompare(instruction, KQ_GELCMP_LOW));
hotiflowequ:
    KQ_ZAD_SERVE(kq_zad_hotcompare(instruction, KQ_GELCMP_LOWEQU));
intmov:
    // A move uses the same binary helper as the addition and subtraction, matching the single
    // operand test they share in kq_zad_intform.
    KQ_ZAD_SERVE(kq_zad_intbinary(instruction, kq_zad_opmov<int32_t>));
intadd:
    KQ_ZAD_SERVE(kq_zad_intbinary(instruction, kq_zad_opadd<int32_t>));
intsub:
    KQ_ZAD_SERVE(kq_zad_intbinary(instruction, kq_zad_opsub<int32_t>));
intifequ:
    KQ_ZAD_SERVE(kq_zad_intcompare(instruction, KQ_GELCMP_EQU));
intifnotequ:
    KQ_ZAD_SERVE(kq_zad_intcompare(instruction, KQ_GELCMP_NOTEQU));
intifgreat:
    KQ_ZAD_SERVE(kq_zad_intcompare(instruction, KQ_GELCMP_GREAT));
intifgreatequ:
    KQ_ZAD_SERVE(kq_zad_intcompare(instruction, KQ_GELCMP_GREATEQU));
intiflow:
    KQ_ZAD_SERVE(kq_zad_intcompare(instruction, KQ_GELCMP_LOW));
intiflowequ:
    KQ_ZAD_SERVE(kq_zad_intcompare(instruction, KQ_GELCMP_LOWEQU));
intget:
    KQ_ZAD_SERVE(kq_zad_intget(instruction));
intpop:
    KQ_ZAD_SERVE(kq_zad_intpop(instruction));
intpush:
    KQ_ZAD_SERVE(kq_zad_intpush(instruction));
intcallfunction:
    KQ_ZAD_SERVE(kq_zad_intcallfunction(instruction));
intreturn:
    KQ_ZAD_SERVE(kq_zad_intreturn(instruction));
other:
    // The count goes in by reference, so what nested runs added is already in it when the macro
    // counts the next instruction.
    KQ_ZAD_SERVE(kq_zad_runhandler(state, instruction, executed));
#undef KQ_ZAD_SERVE
stopped:
    // The loop's one way out. Without this store, the instructions counted since the last handler
    // call would be missing for the caller, which may be an outer run's handler.
    state->nbexecuted = executed;
}

static int32_t kq_zad_popcall()
{
    // calltop is the number of entries, so the top one is at calltop - 1. Callers must know that
    // there is an entry: kq_zad_endrun tests for it, and the host call relies on the one it
    // pushed.
    return ptr_tgelcontainer->callstack[--ptr_tgelcontainer->calltop];
}

static void kq_zad_reportrun(const char* message, const kq_tgel* started)
{
    const kq_tgelinstruction* instruction = ptr_tgelthread->instruction;
    kq_zad_error(message, started->name, instruction ? instruction->sourceline : 0);
}

static int kq_zad_finishrun(int result, int8_t plugin)
{
    // Puts back the flag that kq_zad_execute cleared at the start. Every return of kq_zad_endrun
    // goes through here, so a failed run restores it as well.
    if (plugin) ptr_tgelcontainer->pluginargument = 1;
    return result;
}

// Ends a run: removes its run marker (and any return entries a stop left above it), gives the
// machine back to the caller, and tells whether the stacks were in order.
static int kq_zad_endrun(kq_tgel* started, kq_tgel* caller, int8_t plugin)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    kq_tgelthread* thread = ptr_tgelthread;
    // With the entries 7, marker, 12, 30, a run stopped two calls deep drops 30 and 12, then its
    // marker, and the caller's index 7 is popped last. This needs a marker value that no return
    // index can have.
    while (state->calltop > 0 && state->callstack[state->calltop - 1] != KQ_GEL_RUNMARKER)
        state->calltop--;
    // The marker itself is gone, so the caller's return index can't be told from other entries.
    // The class is given back without a jump and the run fails.
    if (state->calltop == 0) {
        kq_zad_reportrun("Error: kq_zad_execute() stackdata empty", started);
        thread->gel = caller;
        return kq_zad_finishrun(-1, plugin);
    }
    state->calltop--;
    // The class is restored before the jump below, because the popped index counts instructions of
    // the caller's class, not of the one that just ran.
    thread->gel = caller;
    if (caller) {
        if (state->calltop == 0) {
            kq_zad_reportrun("Error: kq_zad_execute() stackdata empty", started);
            return kq_zad_finishrun(-1, plugin);
        }
        // This puts the caller back on the instruction it was executing, not on the one after it;
        // moving on is left to that instruction's handler.
        kq_zad_jump(kq_zad_popcall());
        return kq_zad_finishrun(0, plugin);
    }
    // Only the outermost run checks and frees the string stack. A nested run has returned by now,
    // so strings its caller pushed remain for the caller. Leftover strings make the result -1, but
    // are freed all the same.
    bool lent = kq_xarray_getnbcell(thread->stringstack) > 0;
    if (lent) kq_zad_reportrun("Error: kq_zad_execute() stringstack not empty", started);
    kq_zad_freestringstack();
    return kq_zad_finishrun(lent ? -1 : 0, plugin);
}

int kq_zad_execute(kq_tgel* gel, int index, int intvalue, float floatvalue, kq_ptrint voidvalue)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    // Refused before anything is pushed or changed, so a failed start needs no clean-up.
    if (!gel || state->nbclass < 1 || index < 0 || index >= gel->nbinstruction) return -1;
    kq_tgelthread* thread = ptr_tgelthread;
    kq_zad_growdatastack("Warning: kq_zad_pushexecute() stackdata overflow", 1, 0);

    // A class already set on the thread means that this run is nested in another; kq_zad_endrun
    // sets it back to null when the outermost run ends.
    kq_tgel* caller = thread->gel;
    if (caller) {
        kq_zad_growcallstack("Warning: kq_zad_execute() stack overflow",
                             thread->instruction ? thread->instruction->sourceline : 0, gel->name);
        // The return index goes under the marker. kq_zad_endrun removes them in the opposite
        // order, so the two pushes can't be swapped.
        kq_zad_pushreturn(thread->index);
    }
    int8_t plugin = state->pluginargument;
    state->pluginargument = 0;
    kq_zad_growcallstack(nullptr, 0, nullptr);
    kq_zad_pushreturn(KQ_GEL_RUNMARKER);

    thread->gel = gel;
    // Counts the runs in progress that started in this class, nested ones included. The decrement
    // below uses gel and not the thread's class, which may have changed during the run.
    gel->running++;
    // The result registers also carry the arguments in. Writing through p sets the whole word, and
    // the int is read from its first 4 bytes, as the layout is little-endian.
    state->variables[0].value.p = intvalue;
    // Clears the bytes that the float doesn't cover. A field operand uses a variable's whole word
    // as its base whatever the type, so stale upper bytes would show there.
    state->variables[1].value.p = 0;
    state->variables[1].value.f = floatvalue;
    state->variables[2].value.p = voidvalue;
    kq_zad_jump(index);

    // The loop is chosen once for each run. The fast loop doesn't look at debugmode between
    // instructions, while the debug loop looks at it before each one.
    if (kq_zad_isdebug())
        kq_zad_rundebug();
    else
        kq_zad_runloop();
    gel->running--;
    return kq_zad_endrun(gel, caller, plugin);
}

// ---- Host calls ----

int kq_zad_execcallcfunction(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* function = instruction->param;
    // An address of 0 means that no host function is bound, as resolution leaves it at first. The
    // call is then passed over and the result registers keep their values.
    if (instruction->nbparam < 1 || !function->longvalue) return kq_zad_advance();
    kq_tgelcontainer* state = ptr_tgelcontainer;
    kq_tgel* gel = ptr_tgelthread->gel;
    kq_zad_growcallstack("Warning: 'callcfunction' stack overflow", instruction->sourceline, gel->name);
    // The host function may run scripts and move the thread, so the index is saved on the call
    // stack and the class in a local variable. The function must leave the call stack as it found
    // it, or another entry is popped below.
    kq_zad_pushreturn(ptr_tgelthread->index);
    // For this operand, intvalue is the function's return type. It selects the signature for the
    // cast and the register for the result; with any other value the function isn't called at all.
    switch (function->intvalue) {
    case KQ_GEL_INT:
        kq_zad_setresultint(reinterpret_cast<kq_tgelintfunction>(function->longvalue)(state, ptr_tplugin));
        break;
    case KQ_GEL_FLOAT:
        kq_zad_setresultfloat(reinterpret_cast<kq_tgelfloatfunction>(function->longvalue)(state, ptr_tplugin));
        break;
    case KQ_GEL_VOID:
        kq_zad_setresultvoid(reinterpret_cast<kq_ptrint>(
            reinterpret_cast<kq_tgelvoidfunction>(function->longvalue)(state, ptr_tplugin)));
        break;
    default: break;
    }
    // The class comes first, then the index within it, and then the step past the call; without
    // that step the same call would run again.
    ptr_tgelthread->gel = gel;
    kq_zad_jump(kq_zad_popcall());
    return kq_zad_advance();
}

// ---- Status dump ----

static void kq_zad_printclass(const char* label, const kq_tgel* gel)
{
    char text[3 * KQ_GEL_TEXTSIZE];
    // The class is null when no run is active, which prints a zero address and an empty name. The
    // width of 8 is a minimum, so longer addresses appear in full, and too long a text is cut to
    // the buffer.
    std::snprintf(text, sizeof text, "%s0x%08" PRIxPTR " \"%s\"", label, reinterpret_cast<uintptr_t>(gel),
                  gel ? gel->name : "");
    kq_zad_print(text);
}

// A cell's value by its type: "(int)", "(float)" or "(void)" and the value; nothing for another type.
// Data-stack floats are written as the engine's decimal writer does, variables' in plain decimal.
static void kq_zad_formatcell(char* text, size_t size, const kq_tgelcell& cell, bool enginefloat)
{
    // Enough for the %g form, which keeps six significant digits: -1.17549e-38 takes 12
    // characters.
    char decimal[32];
    switch (cell.type) {
    case KQ_GEL_INT: std::snprintf(text, size, "(int)%d", cell.value.i); break;
    case KQ_GEL_FLOAT:
        if (enginefloat)
            kq_str_floattodec(decimal, cell.value.f);
        else
            std::snprintf(decimal, sizeof decimal, "%g", static_cast<double>(cell.value.f));
        std::snprintf(text, size, "(float)%s", decimal);
        break;
    case KQ_GEL_VOID:
        std::snprintf(text, size, "(void)0x%08" PRIxPTR, static_cast<uintptr_t>(cell.value.p));
        break;
    // The empty text is a signal to the caller, which tests its first character before writing the
    // separator.
    default: text[0] = 0; break;
    }
}

void kq_zad_displaystatus()
{
    const kq_tgelcontainer* state = ptr_tgelcontainer;
    const kq_tgelthread* thread = ptr_tgelthread;
    char text[3 * KQ_GEL_TEXTSIZE];
    char value[64];
    kq_zad_print("Zad state informations");
    kq_zad_print("----------------------");
    for (int i = 0; i < state->nbclass; i++) kq_zad_printclass("Loaded class: ", state->classes[i]);
    kq_zad_printclass("Current class: ", thread->gel);
    std::snprintf(text, sizeof text, "Adress:line:%d:%d", thread->index,
                  thread->instruction ? thread->instruction->sourceline : 0);
    kq_zad_print(text);
    kq_zad_print("Stack state");
    kq_zad_print("-----------");
    if (state->calltop == 0) kq_zad_print("(Empty)");
    // Entries are listed from the top down, the latest call first. Run markers appear among the
    // return indices, one for each run in progress.
    for (int i = state->calltop - 1; i >= 0; i--) {
        std::snprintf(text, sizeof text, "Index:(%d)=%d", i, state->callstack[i]);
        kq_zad_print(text);
    }
    kq_zad_print("Stackdata state");
    kq_zad_print("---------------");
    if (state->datatop == 0) kq_zad_print("(Empty)");
    for (int i = state->datatop - 1; i >= 0; i--) {
        kq_zad_formatcell(value, sizeof value, state->datastack[i], true);
        // An int 5 in cell 3 prints as "Index:(3)=(int)5".
        std::snprintf(text, sizeof text, "Index:(%d%s%s", i, value[0] ? ")=" : "", value);
        kq_zad_print(text);
    }
    kq_zad_print("Variables state");
    kq_zad_print("---------------");
    // Names and cells are matched by index, so both lists must keep the same order. The result
    // registers come first, as variables 0 to 2.
    for (int i = 0; i < state->nbvariable; i++) {
        kq_zad_formatcell(value, sizeof value, state->variables[i], false);
        std::snprintf(text, sizeof text, "%s=%s", kq_zad_name(state->variablenames, i), value);
        kq_zad_print(text);
    }
}
