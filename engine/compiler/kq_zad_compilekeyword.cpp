// The keyword table and the compile handlers of the machine instructions.
#include <cstdio>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Each value is an index into kq_zad_instructioncompilers as well as the opcode stored in the
// instruction, so the two must move together: entry 9 of that table is kq_zad_compilereturn and
// entry 77, its last, is kq_zad_compilecallcfunction.
enum : int {
    KQ_OP_NOP = 1,
    KQ_OP_GOTO = 2,
    KQ_OP_GOSUB = 3,
    KQ_OP_CALLFUNCTION = 4,
    KQ_OP_CALLGELFUNCTION = 5,
    KQ_OP_RETURN = 9,
    KQ_OP_RET = 10,
    KQ_OP_CALLCFUNCTION = 77,
};

// An instruction whose line has exactly Count operands, all of them stored.
template <int Opcode, int Count>
int kq_zad_compileinstruction(kq_tgel* gel, const char* line, int linenumber)
{
    // The form is checked before anything is added, so a malformed line leaves no instruction
    // behind. The count must match exactly: with Count 3, "ifequ a,b,c" passes, while "ifequ a,b"
    // and "ifequ a,b,c,d" both fail.
    if (kq_zad_compilecheckinstruction(line, Count) < 0) {
        // Only the wording depends on this. A well-formed goto whose operand is undefined passes
        // the check above and gets its message from kq_zad_compileaddinstruction instead.
        bool jump = Opcode == KQ_OP_GOTO || Opcode == KQ_OP_GOSUB;
        return kq_zad_compilekeyworderror(kq_zad_getkeyword(Opcode), jump ? ", label does not exist" : ", invalid argument",
                                          linenumber, line);
    }
    // All Count cells are taken at once and filled even after an undefined operand, so one line
    // can report several of them. It then returns 0, but the instruction stays in the gel.
    return kq_zad_compileaddinstruction(gel, line, Opcode, Count, linenumber);
}

// The then-forms of if and elseif by relation, and the statements of two to eight conditions.
template <int Relation>
int kq_zad_compileifthen(kq_tgel* gel, const char* line, int linenumber)
{
    // Relation runs from 0 to 11 in the numbering of kq_if_comparators. The generated line is the
    // jump of the opposite relation: ifequ_then (0) becomes "ifnotequ a,b,const::label@N", keyword
    // 36 + 1 = 37, which skips the body when the values differ.
    return kq_zad_compilethenform(gel, line, linenumber, Relation, false);
}

// The table entries must keep the order of the relations, because kq_if_statement finds the
// then-form by adding the relation to the first row: ">" is relation 2, and 144 + 2 = 146 is
// elseifgreat_then.
template <int Relation>
int kq_zad_compileelseifthen(kq_tgel* gel, const char* line, int linenumber)
{
    // With true an open block is required, and its failure exit is moved to a new label instead of
    // a block being pushed. The jump that ends the previous branch is not generated here;
    // kq_if_statement queues it ahead of the then-form.
    return kq_zad_compilethenform(gel, line, linenumber, Relation, true);
}

// Conditions runs from 2 to 8, and the line must have 4 * Conditions - 1 operands: three for each
// condition and one connector between neighbours, so if3 takes 9 + 2 = 11.
template <int Conditions>
int kq_zad_compileifn(kq_tgel* gel, const char* line, int linenumber)
{
    // Each condition turns into five generated lines, from its own if to its endif, and one last
    // if tests the control register, so if2 queues 11 lines. The inner ifs have a single
    // condition, which keeps the expansion from repeating itself.
    return kq_zad_compileconditions(gel, line, linenumber, Conditions, false);
}

// The rows must stay consecutive from elseif2, since the keyword for messages is looked up at 137
// + Conditions - 2: elseif5 is found at 140.
template <int Conditions>
int kq_zad_compileelseifn(kq_tgel* gel, const char* line, int linenumber)
{
    // The exit of the previous branch is generated before the conditions are evaluated, so that
    // code is reached only when the earlier tests failed. The final elseif then finds the exit
    // label already placed and adds no second one.
    return kq_zad_compileconditions(gel, line, linenumber, Conditions, true);
}

// Indexed by opcode; each keyword and exec handler is the machine's.
const kq_tgelcompile kq_zad_instructioncompilers[KQ_GEL_NBOPCODE] = {
    kq_zad_compilerem,
    kq_zad_compilenop,
    kq_zad_compileinstruction<2, 1>,  // goto
    kq_zad_compileinstruction<3, 1>,  // gosub
    kq_zad_compilecallfunction,
    kq_zad_compilecallgelfunction,
    kq_zad_compileinstruction<6, 1>,  // pushreg
    kq_zad_compileinstruction<7, 1>,  // popreg
    kq_zad_compileinstruction<8, 2>,  // setreg
    kq_zad_compilereturn,
    kq_zad_compileret,
    kq_zad_compileinstruction<11, 1>, // end
    kq_zad_compileinstruction<12, 0>, // breakpoint
    kq_zad_compileinstruction<13, 1>, // getstackpointer
    kq_zad_compileinstruction<14, 1>, // push
    kq_zad_compileinstruction<15, 1>, // pop
    kq_zad_compileinstruction<16, 1>, // pushstring
    kq_zad_compileinstruction<17, 0>, // popstring
    kq_zad_compileinstruction<18, 2>, // get
    kq_zad_compileinstruction<19, 2>, // put
    kq_zad_compileinstruction<20, 2>, // mov
    kq_zad_compileinstruction<21, 2>, // xchg
    kq_zad_compileinstruction<22, 1>, // not
    kq_zad_compileinstruction<23, 2>, // or
    kq_zad_compileinstruction<24, 2>, // and
    kq_zad_compileinstruction<25, 2>, // xor
    kq_zad_compileinstruction<26, 1>, // neg
    kq_zad_compileinstruction<27, 2>, // add
    kq_zad_compileinstruction<28, 2>, // sub
    kq_zad_compileinstruction<29, 2>, // mul
    kq_zad_compileinstruction<30, 2>, // div
    kq_zad_compileinstruction<31, 2>, // mod
    kq_zad_compileinstruction<32, 2>, // abs
    kq_zad_compileinstruction<33, 2>, // sqrt
    kq_zad_compileinstruction<34, 2>, // sal
    kq_zad_compileinstruction<35, 2>, // sar
    kq_zad_compileinstruction<36, 3>, // ifequ
    kq_zad_compileinstruction<37, 3>, // ifnotequ
    kq_zad_compileinstruction<38, 3>, // ifgreat
    kq_zad_compileinstruction<39, 3>, // ifgreatequ
    kq_zad_compileinstruction<40, 3>, // iflow
    kq_zad_compileinstruction<41, 3>, // iflowequ
    kq_zad_compileinstruction<42, 3>, // ifor
    kq_zad_compileinstruction<43, 3>, // ifnotor
    kq_zad_compileinstruction<44, 3>, // ifand
    kq_zad_compileinstruction<45, 3>, // ifnotand
    kq_zad_compileinstruction<46, 3>, // ifxor
    kq_zad_compileinstruction<47, 3>, // ifnotxor
    kq_zad_compileinstruction<48, 2>, // peekint8
    kq_zad_compileinstruction<49, 2>, // peekuint8
    kq_zad_compileinstruction<50, 2>, // peekint16
    kq_zad_compileinstruction<51, 2>, // peekuint16
    kq_zad_compileinstruction<52, 2>, // peekint32
    kq_zad_compileinstruction<53, 2>, // peekuint32
    kq_zad_compileinstruction<54, 2>, // peekint64
    kq_zad_compileinstruction<55, 2>, // peekuint64
    kq_zad_compileinstruction<56, 2>, // peekfloat32
    kq_zad_compileinstruction<57, 2>, // peekfloat64
    kq_zad_compileinstruction<58, 2>, // peekint
    kq_zad_compileinstruction<59, 2>, // peekfloat
    kq_zad_compileinstruction<60, 2>, // peeklong
    kq_zad_compileinstruction<61, 2>, // peekvoid
    kq_zad_compileinstruction<62, 3>, // pokeint8
    kq_zad_compileinstruction<63, 3>, // pokeint16
    kq_zad_compileinstruction<64, 3>, // pokeint32
    kq_zad_compileinstruction<65, 3>, // pokeint64
    kq_zad_compileinstruction<66, 3>, // pokefloat32
    kq_zad_compileinstruction<67, 3>, // pokefloat64
    kq_zad_compileinstruction<68, 3>, // pokeint
    kq_zad_compileinstruction<69, 3>, // pokefloat
    kq_zad_compileinstruction<70, 3>, // pokelong
    kq_zad_compileinstruction<71, 3>, // pokevoid
    kq_zad_compileinstruction<72, 1>, // addressof
    kq_zad_compileinstruction<73, 1>, // casttoint
    kq_zad_compileinstruction<74, 1>, // casttofloat
    kq_zad_compileinstruction<75, 1>, // casttolong
    kq_zad_compileinstruction<76, 1>, // casttovoid
    kq_zad_compilecallcfunction,
};

// Statements and directives: they become instructions, table entries or generated lines, and
// their opcodes are never stored.
const kq_tgelkeyword kq_zad_statements[KQ_GELCOMPILER_NBROW - KQ_GEL_NBOPCODE] = {
    {"resetlinecounter", 80, kq_zad_compileresetlinecounter},
    {"group", 78, kq_zad_compilegroup},
    {"endgroup", 79, kq_zad_compileendgroup},
    {"declarefunction", 81, kq_zad_compiledeclarefunction},
    {"function", 82, kq_zad_compilefunction},
    {"endfunction", 83, kq_zad_compileendfunction},
    {"dim", 84, kq_zad_compiledim},
    {"declaregelfunction", 85, kq_zad_compiledeclaregelfunction},
    {"label", 86, kq_zad_compilelabel},
    {"declareexternfunction", 87, kq_zad_compiledeclareexternfunction},
    {"declaregelexternfunction", 88, kq_zad_compiledeclaregelexternfunction},
    {"conststring", 89, kq_zad_compileconststring},
    {"labeldata", 90, kq_zad_compilelabeldata},
    {"dataint", 91, kq_zad_compiledataint},
    {"datafloat", 92, kq_zad_compiledatafloat},
    {"datalong", 93, kq_zad_compiledatalong},
    {"datavoid", 94, kq_zad_compiledatavoid},
    {"labeldatabyte", 95, kq_zad_compilelabeldatabyte},
    {"databyte", 96, kq_zad_compiledatabyte},
    {"datastring", 97, kq_zad_compiledatastring},
    {"stringblock", 98, kq_zad_compilestringblock},
    {"endstringblock", 99, kq_zad_compileendstringblock},
    {"define", 100, kq_zad_compiledefine},
    {"undefine", 101, kq_zad_compileundefine},
    {"const", 102, kq_zad_compileconst},
    {"enum", 103, kq_zad_compileenum},
    {"endenum", 104, kq_zad_compileendenum},
    {"typedef", 105, kq_zad_compiletypedef},
    {"type", 106, kq_zad_compiletype},
    {"endtype", 107, kq_zad_compileendtype},
    {"template", 108, kq_zad_compiletemplate},
    {"endtemplate", 109, kq_zad_compileendtemplate},
    {"ifdef", 110, kq_zad_compileifdef},
    {"ifndef", 111, kq_zad_compileifndef},
    {"elsedef", 112, kq_zad_compileelsedef},
    {"enddef", 113, kq_zad_compileenddef},
    {"class", 114, kq_zad_compileclass},
    {"include", 115, kq_zad_compileinclude},
    {"if", 116, kq_zad_compileif},
    {"if2", 117, kq_zad_compileifn<2>},
    {"if3", 118, kq_zad_compileifn<3>},
    {"if4", 119, kq_zad_compileifn<4>},
    {"if5", 120, kq_zad_compileifn<5>},
    {"if6", 121, kq_zad_compileifn<6>},
    {"if7", 122, kq_zad_compileifn<7>},
    {"if8", 123, kq_zad_compileifn<8>},
    {"ifequ_then", 124, kq_zad_compileifthen<0>},
    {"ifnotequ_then", 125, kq_zad_compileifthen<1>},
    {"ifgreat_then", 126, kq_zad_compileifthen<2>},
    {"ifgreatequ_then", 127, kq_zad_compileifthen<3>},
    {"iflow_then", 128, kq_zad_compileifthen<4>},
    {"iflowequ_then", 129, kq_zad_compileifthen<5>},
    {"ifor_then", 130, kq_zad_compileifthen<6>},
    {"ifnotor_then", 131, kq_zad_compileifthen<7>},
    {"ifand_then", 132, kq_zad_compileifthen<8>},
    {"ifnotand_then", 133, kq_zad_compileifthen<9>},
    {"ifxor_then", 134, kq_zad_compileifthen<10>},
    {"ifnotxor_then", 135, kq_zad_compileifthen<11>},
    {"elseif", 136, kq_zad_compileelseif},
    {"elseif2", 137, kq_zad_compileelseifn<2>},
    {"elseif3", 138, kq_zad_compileelseifn<3>},
    {"elseif4", 139, kq_zad_compileelseifn<4>},
    {"elseif5", 140, kq_zad_compileelseifn<5>},
    {"elseif6", 141, kq_zad_compileelseifn<6>},
    {"elseif7", 142, kq_zad_compileelseifn<7>},
    {"elseif8", 143, kq_zad_compileelseifn<8>},
    {"elseifequ_then", 144, kq_zad_compileelseifthen<0>},
    {"elseifnotequ_then", 145, kq_zad_compileelseifthen<1>},
    {"elseifgreat_then", 146, kq_zad_compileelseifthen<2>},
    {"elseifgreatequ_then", 147, kq_zad_compileelseifthen<3>},
    {"elseiflow_then", 148, kq_zad_compileelseifthen<4>},
    {"elseiflowequ_then", 149, kq_zad_compileelseifthen<5>},
    {"elseifor_then", 150, kq_zad_compileelseifthen<6>},
    {"elseifnotor_then", 151, kq_zad_compileelseifthen<7>},
    {"elseifand_then", 152, kq_zad_compileelseifthen<8>},
    {"elseifnotand_then", 153, kq_zad_compileelseifthen<9>},
    {"elseifxor_then", 154, kq_zad_compileelseifthen<10>},
    {"elseifnotxor_then", 155, kq_zad_compileelseifthen<11>},
    {"else", 156, kq_zad_compileelse},
    {"endif", 157, kq_zad_compileendif},
    {"select", 158, kq_zad_compileselect},
    {"case", 159, kq_zad_compilecase},
    {"default", 160, kq_zad_compiledefault},
    {"endselect", 161, kq_zad_compileendselect},
    {"for", 162, kq_zad_compilefor},
    {"next", 163, kq_zad_compilenext},
    {"while", 164, kq_zad_compilewhile},
    {"wend", 165, kq_zad_compilewend},
    {"do", 166, kq_zad_compiledo},
    {"loopwhile", 167, kq_zad_compileloopwhile},
    {"break", 168, kq_zad_compilebreak},
    {"continue", 169, kq_zad_compilecontinue},
    {"classtype", 170, kq_zad_compileclasstype},
    {"useclass", 171, kq_zad_compileuseclass},
    {"{", 172, kq_zad_compilesymbol_openbracket},
    {"}", 173, kq_zad_compilesymbol_closebracket},
};

// Marks the open function as having returned.
void kq_zad_markreturned()
{
    // The flag says that a return was compiled somewhere in the function, not that every path
    // through it ends in one.
    kq_zad_compilestate()->functionreturned = 1;
}

// The calls take their operands one by one, each checked as it comes; the message words differ.
struct kq_tcallform {
    // Besides being stored, the opcode decides in kq_zad_compilecall whether the message for an
    // undefined operand names that operand.
    int opcode;
    const char* keyword;
    // Checked only after the whole line is read; a call may have more operands than this.
    int minimum; // operands a call needs
    // The complete start of the message, "Error:" included, because it goes straight to
    // kq_zad_compileerror.
    const char* undefined;
    // Only the tail of the message: kq_zad_compilekeyworderror puts "Error: " and the quoted
    // keyword in front.
    const char* missing;
};

const kq_tcallform kq_zad_callfunctionform{KQ_OP_CALLFUNCTION, "callfunction", 1,
                                           "Error: 'callfunction' argument undefined: ",
                                           ", fonction does not exist"};
// Two operands are needed here, so a line with one valid operand stores it and then fails with the
// missing text.
const kq_tcallform kq_zad_callgelfunctionform{KQ_OP_CALLGELFUNCTION, "callgelfunction", 2,
                                              "Error: 'callgelfunction' argument undefined: ",
                                              ", fonction does not exist"};
// The undefined text is a finished sentence, since no operand is appended to it for this opcode.
const kq_tcallform kq_zad_callcfunctionform{KQ_OP_CALLCFUNCTION, "callcfunction", 1,
                                            "Error: 'callcfunction', function not found.", ", fonction_name not found"};

// The number of operands is not known beforehand, so the instruction starts empty and grows by one
// cell per operand. No other instruction may take cells meanwhile, because
// kq_zad_compileaddoperand relies on this one's being the last taken. A failure returns 0 and
// leaves the instruction with the operands stored so far.
int kq_zad_compilecall(kq_tgel* gel, const char* line, int linenumber, const kq_tcallform& form)
{
    // An index is kept rather than a pointer, as adding to the gel can move its arrays.
    int instruction = kq_zad_compilenewinstruction(gel, form.opcode, 0);
    char field[KQ_GEL_TEXTSIZE];
    char text[KQ_GEL_TEXTSIZE];
    // Field 0 is the keyword, so operands count from 1; a negative separator marks the end of the
    // line.
    for (int n = 1; n < KQ_GEL_TEXTSIZE; n++) {
        int separator = kq_zad_getfield(field, line, n);
        if (separator < 0) break;
        // Substitution of defines changes text in place, while field keeps the spelling of the
        // source line for the message.
        kq_zad_copytext(text, field);
        kq_tnamecrc crc;
        // This comes before the separator test, so an operand that is both undefined and wrongly
        // separated is reported as undefined. The crc found here is handed on when the operand is
        // stored.
        if (!kq_zad_compiledefined(gel, text, &crc)) {
            char message[KQ_GELCOMPILE_MESSAGESIZE];
            bool named = form.opcode != KQ_OP_CALLCFUNCTION;
            std::snprintf(message, sizeof message, "%s%s", form.undefined, named ? field : "");
            kq_zad_compileerror(message, linenumber, line);
            return 0;
        }
        // Character codes: a blank (32) before the first operand, a comma (44) before each later
        // one.
        int expected = n == 1 ? 32 : 44;
        // The mask drops bit 128, which marks a quoted operand: a quoted one after a comma gives
        // 44 + 128 = 172, and 172 & 127 is 44 again.
        if ((separator & 127) != expected)
            return kq_zad_compilekeyworderror(form.keyword, n == 1 ? ", ' ' not found" : ", ',' not found", linenumber,
                                              line);
        // The cell must exist before it is filled. Adding it raises nbparam, so nbparam - 1 is the
        // new position: the first operand takes the count from 0 to 1 and lands in position 0.
        kq_zad_compileaddoperand(gel, instruction);
        kq_zad_compilesetoperand(gel, instruction, gel->instruction[instruction].nbparam - 1, text, crc);
    }
    // A bare "callfunction" leaves the loop at once with no operands, and 0 < 1 reports it here.
    if (gel->instruction[instruction].nbparam < form.minimum)
        return kq_zad_compilekeyworderror(form.keyword, form.missing, linenumber, line);
    return 1;
}

} // namespace

// Rows below KQ_GEL_NBOPCODE are instructions and the rest statements. A statement is found by its
// position in the table, not by the number in its entry: the first three entries carry 80, 78 and
// 79. The row constants of the conditional statements depend on these positions, so an entry
// inserted ahead of them shifts them all.
kq_tgelkeyword kq_zad_compilerow(int row)
{
    // The keyword is taken from the machine's own table, so only the handler has to be kept here.
    if (row >= 0 && row < KQ_GEL_NBOPCODE) return {kq_zad_getkeyword(row), row, kq_zad_instructioncompilers[row]};
    if (row >= KQ_GEL_NBOPCODE && row < KQ_GELCOMPILER_NBROW) return kq_zad_statements[row - KQ_GEL_NBOPCODE];
    // A row out of range, negative ones included, gives an empty keyword and a null handler, which
    // must not be called.
    return {"", -1, nullptr};
}

// The line succeeds whatever it holds and adds no instruction.
int kq_zad_compilerem(kq_tgel*, const char*, int)
{
    return 1;
}

// Operands are neither checked nor stored; the instruction is added with none.
int kq_zad_compilenop(kq_tgel* gel, const char*, int)
{
    kq_zad_compilenewinstruction(gel, KQ_OP_NOP, 0);
    return 1;
}

// Unlike return, this adds its instruction directly even when the function has locals, without the
// jump to the exit code.
int kq_zad_compileret(kq_tgel* gel, const char*, int)
{
    kq_zad_markreturned();
    kq_zad_compilenewinstruction(gel, KQ_OP_RET, 0);
    return 1;
}

// Inside a function with parameters or locals a return goes through the function's exit code,
// which restores the saved registers: the value is set as the result, then the exit is jumped to.
int kq_zad_compilereturn(kq_tgel* gel, const char* line, int linenumber)
{
    // Tested before the function is marked, so a malformed return does not count as one.
    if (kq_zad_compilecheckinstruction(line, 1) < 0)
        return kq_zad_compilekeyworderror("return", ", invalid argument", linenumber, line);
    kq_zad_markreturned();
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    // Without locals there is nothing to restore, and the value becomes the single operand of a
    // plain return instruction.
    if (state->locals.count == 0) return kq_zad_compileaddinstruction(gel, line, KQ_OP_RETURN, 1, linenumber);
    char value[KQ_GEL_TEXTSIZE];
    char generated[KQ_GEL_TEXTSIZE];
    kq_zad_getfield(value, line, 1);
    // The result is not needed: a value that is still undefined is reported when the generated
    // setreg line is compiled.
    kq_zad_compilecheckalldefine(gel, value);
    const char* function = kq_zad_name(state->functionnames, state->currentfunction);
    // Pending lines are a stack, read last in first out, so the jump is pushed before the
    // assignment that must run ahead of it. For a function f returning x, "goto const::f@end" is
    // pushed first and "setreg 0,x" second, and "setreg 0,x" is compiled first. A text that is too
    // long makes the join fail, and the return with it.
    if (!kq_zad_compilejoin(generated, {"goto const::", function, "@end"}) ||
        !kq_zad_compilepushmacroinstruction(generated) || !kq_zad_compilejoin(generated, {"setreg 0,", value}))
        return 0;
    // The buffer could be reused for the second line because pushing copies the text.
    return kq_zad_compilepushmacroinstruction(generated);
}

// In "callfunction f,1,2" the function's name is an operand like the others: f, 1 and 2 are stored
// at positions 0, 1 and 2.
int kq_zad_compilecallfunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_zad_compilecall(gel, line, linenumber, kq_zad_callfunctionform);
}

int kq_zad_compilecallgelfunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_zad_compilecall(gel, line, linenumber, kq_zad_callgelfunctionform);
}

int kq_zad_compilecallcfunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_zad_compilecall(gel, line, linenumber, kq_zad_callcfunctionform);
}
