// The compile state shared by every compile handler, and the operations the handlers build on:
// reading lines, counting operands, appending instructions, reporting errors, substituting and
// classifying names. Not part of the compiler's interface.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_stringarray.h"
#include "engine/script/kq_zad.h"

struct kq_twbtexteditor;

// ---- Records of the compile state ----

// A counted array of the engine's array operations, typed.
template <typename T>
struct kq_tgelarray {
    int32_t count;
    T* data;
};

// A stack that keeps its buffer while it empties and fills again (the pending lines do after
// nearly every statement): its cells stay allocated until kq_zad_stackfree.
template <typename T>
struct kq_tgelstack {
    int32_t count;
    int32_t capacity;
    T* data;
};

// One 512-character text cell (define values, pending lines, template lines, group names).
struct kq_tgeltext {
    char text[KQ_GEL_TEXTSIZE];
};

// A parameter or local of the open function. A cell whose name equals its replacement is inert.
struct kq_tgellocal {
    char name[KQ_GEL_TEXTSIZE];
    char replacement[KQ_GEL_TEXTSIZE]; // "$d", "$f" or "$a" and the register number
    char type[KQ_GEL_TEXTSIZE];
    int32_t usecount;
};

struct kq_tgelfunctionparam {
    int32_t kind;      // 1 int or const, 2 float, 3 long, void, string or a type
    int32_t typeindex; // the declared type of the parameter, else -1
};

struct kq_tgelfunction {
    int32_t functionkind; // KQ_GELFUNCTION_
    kq_tgeltext declaration;
    kq_tgelarray<kq_tgelfunctionparam> params;
};

enum {
    KQ_GELFUNCTION_SCRIPT = 0,     // "declarefunction"
    KQ_GELFUNCTION_GEL = 1,        // "declaregelfunction"
    KQ_GELFUNCTION_EXTERN = 2,     // "declareexternfunction"
    KQ_GELFUNCTION_GELEXTERN = 3,  // "declaregelexternfunction"
};

struct kq_tgelmember {
    int32_t nameindex; // in membernames
    int32_t typecode;  // KQ_GELFIELD_ codes, 14 and up a declared type
    int32_t size;
    int32_t offset;
};

// Member codes from this one up name a declared type (the code minus this is its index).
constexpr int32_t KQ_GELMEMBER_TYPE = 14;

struct kq_tgeltype {
    int32_t size;
    kq_tgelarray<kq_tgelmember> members;
};

struct kq_tgeltemplate {
    kq_tgeltext text; // the "template" line
    int32_t nbparam;
    kq_tgelarray<kq_tgeltext> lines; // "template " and the name, then the body
};

// A template whose expanded lines are still pending: the lines below base are not its own.
struct kq_tgelexpansion {
    int32_t templateindex;
    int32_t base;
};

struct kq_tgelifblock {
    int32_t nextlabel;
    int32_t endlabel;
};

struct kq_tgelselect {
    int32_t casecount;
    int32_t valuetype;
    int32_t endlabel;
};

// The compile state. The name tables look texts up without regard to the case of A-Z; the
// "first" counts mark where the entries of the latest document begin.
struct kq_tgelcompilestate {
    kq_twbtexteditor* source;
    int32_t sourceindex;
    int32_t line;         // logical line number, set by "resetlinecounter"
    int32_t absoluteline; // document lines read since the compilation began
    int32_t skipping;
    int32_t skiplevel;
    int32_t ifdefdepth;
    int32_t stringblockdepth;
    int32_t firstdefine;
    kq_tstringarray* definenames;
    kq_tgelarray<kq_tgeltext> definevalues;
    int32_t firstconst;
    kq_tstringarray* constnames; // user value: the constant's kind
    int32_t enumopen;
    int32_t enumvalue;
    kq_tgelstack<kq_tgeltext> pendinglines; // read last-pushed first
    kq_tgelarray<kq_tgelexpansion> expansions; // templates being expanded, the innermost last
    int32_t firsttemplate;
    kq_tgelarray<kq_tgeltemplate> templates;
    kq_tstringarray* templatenames;
    int32_t firstfunction;
    kq_tgelarray<kq_tgelfunction> functions;
    kq_tstringarray* functionnames;
    int32_t currentfunction; // -1 outside a function body
    int32_t functionreturned;
    kq_tgelarray<kq_tgellocal> locals;
    int32_t nextdregister;
    int32_t nextfregister;
    int32_t nextaregister;
    int32_t nbstringlocal;
    int32_t nexttempregister;
    int32_t compileerror;
    int32_t labelcounter;
    int32_t bracedepth;
    kq_tgelarray<int32_t> forstack;
    kq_tgelarray<int32_t> whilestack;
    kq_tgelarray<int32_t> dostack;
    kq_tgelarray<kq_tgelifblock> ifstack;
    kq_tgelarray<kq_tgelselect> selectstack;
    kq_tgelarray<kq_tgeltext> groupstack;
    int32_t firsttype;
    kq_tgelarray<kq_tgeltype> types;
    kq_tstringarray* typenames;
    kq_tstringarray* typesizenames; // "sizeof::" and the type name
    kq_tstringarray* membernames;   // user value: the type, user id: the member within it
    int32_t currenttype; // -1 outside a type block
    int32_t firstclasstype;
    kq_tstringarray* classtypenames;
    kq_tstringarray* classtypetypes;
    int32_t firstobject;
    kq_tstringarray* objectnames; // user value: index in classtypenames
    kq_tstringarray* keywords;    // the keyword table's keywords, index = row
    int32_t failed;  // a document of this compilation failed: the class is discarded at the end
    int32_t toolong; // a text outgrew its 512-character buffer: the line is refused
    int32_t expandedlines; // lines templates generated since the last document line
};

// The state of the open compilation (null when none is open).
kq_tgelcompilestate* kq_zad_compilestate();
// Opens a compilation when none is open, with a state reset completely; the open state.
kq_tgelcompilestate* kq_zad_compileopen();
// Creates the name tables of the compile state that do not exist yet.
void kq_zad_compilecreatenametables(kq_tgelcompilestate* state);
// No function body open: no locals, the register counters back at their start.
void kq_zad_compileresetfunction(kq_tgelcompilestate* state);

// ---- Typed counted arrays ----

// The compiler's counted arrays (the compile state's and those of the class being compiled) grow
// geometrically, so that n insertions at the end copy O(n) cells in all: a class of many thousand
// instructions, labels or functions is built one cell at a time. Such an array is changed through
// these functions only; the end of the compilation gives the class's arrays the plain form.

// Inserts n zeroed cells into a (count, cells) pair; the first of them.
template <typename T>
T* kq_zad_insertcells(int32_t* count, T** cells, int index, int n = 1)
{
    return static_cast<T*>(kq_array_insertblockgeometricdebug(count, reinterpret_cast<void**>(cells), sizeof(T),
                                                              index, n, __FILE__, __LINE__));
}

template <typename T>
T* kq_zad_appendcells(int32_t* count, T** cells, int n = 1)
{
    return kq_zad_insertcells(count, cells, *count, n);
}

template <typename T>
void kq_zad_deletecells(int32_t* count, T** cells, int index, int n = 1)
{
    kq_array_deleteblockgeometricdebug(count, reinterpret_cast<void**>(cells), sizeof(T), index, n, __FILE__,
                                       __LINE__);
}

template <typename T>
T* kq_zad_arrayinsert(kq_tgelarray<T>* array, int index)
{
    return kq_zad_insertcells(&array->count, &array->data, index);
}

template <typename T>
T* kq_zad_arrayappend(kq_tgelarray<T>* array)
{
    return kq_zad_appendcells(&array->count, &array->data);
}

template <typename T>
void kq_zad_arraydelete(kq_tgelarray<T>* array, int index)
{
    kq_zad_deletecells(&array->count, &array->data, index);
}

// A class array grown by the functions above, given the buffer the engine's plain counted-array
// functions expect of its count, as the script machine keeps it from then on.
template <typename T>
void kq_zad_plaincells(int32_t count, T** cells)
{
    kq_array_aquiredebug(count, reinterpret_cast<void**>(cells), sizeof(T), __FILE__, __LINE__);
}

template <typename T>
void kq_zad_arrayfree(kq_tgelarray<T>* array)
{
    kq_array_freedebug(&array->count, reinterpret_cast<void**>(&array->data), __FILE__, __LINE__);
}

template <typename T>
T* kq_zad_arraylast(const kq_tgelarray<T>& array)
{
    return array.count > 0 ? array.data + array.count - 1 : nullptr;
}

// A cell on top of the stack, its bytes as they were (for a caller that writes what is read of
// it), the buffer doubled when full.
template <typename T>
T* kq_zad_stackpushuncleared(kq_tgelstack<T>* stack)
{
    if (stack->count == stack->capacity) {
        const int32_t capacity = stack->capacity > 0 ? 2 * stack->capacity : 32;
        stack->data = static_cast<T*>(kq_mem_reallocdebug(stack->data, static_cast<uint32_t>(capacity * sizeof(T)),
                                                          __FILE__, __LINE__));
        stack->capacity = capacity;
    }
    return stack->data + stack->count++;
}

// A zeroed cell on top of the stack.
template <typename T>
T* kq_zad_stackpush(kq_tgelstack<T>* stack)
{
    T* cell = kq_zad_stackpushuncleared(stack);
    *cell = T{};
    return cell;
}

// The top cell, dropped; the buffer stays.
template <typename T>
void kq_zad_stackpop(kq_tgelstack<T>* stack)
{
    stack->count--;
}

template <typename T>
void kq_zad_stackfree(kq_tgelstack<T>* stack)
{
    if (stack->data) kq_mem_deallocdebug(stack->data, __FILE__, __LINE__);
    *stack = kq_tgelstack<T>{};
}

// ---- Keyword table ----

// A compile handler: (class, statement, line number); nonzero on success, 0 after its report.
using kq_tgelcompile = int (*)(kq_tgel* gel, const char* line, int linenumber);

constexpr int KQ_GELCOMPILER_NBROW = 174;

// Row r of the keyword table. Rows below KQ_GEL_NBOPCODE are the machine instructions: their
// keyword, opcode and exec handler are those of the machine's opcode table. A row number outside
// the table gives an empty keyword without a compile handler.
struct kq_tgelkeyword {
    const char* keyword;
    int32_t opcode;
    kq_tgelcompile compile;
};
kq_tgelkeyword kq_zad_compilerow(int row);

// ---- Reports ----

// Room for a report's message: the compiler's words and a name or an operand.
constexpr int KQ_GELCOMPILE_MESSAGESIZE = 2 * KQ_GEL_TEXTSIZE;

// The compiler's report: the message, "Line:" and the number, then the text when there is one,
// in red.
void kq_zad_compileerror(const char* message, int linenumber, const char* text);
// The report "Error: '" keyword "'" and the rest (", invalid argument" and the like).
int kq_zad_compilekeyworderror(const char* keyword, const char* rest, int linenumber, const char* line);

// ---- Bounded texts ----

// Appends to a 512-byte text. A result that would not fit leaves the text alone and marks the
// line being compiled as too long (the line loop refuses it); false then.
bool kq_zad_compileappend(char* text, const char* more);
// The same where the caller keeps the text's length (updated when the text grows).
bool kq_zad_compileappendat(char* text, size_t* length, const char* more);
// The same where the caller knows the length of the text appended: the first `added` characters of
// more, which need not end there.
bool kq_zad_compileappendat(char* text, size_t* length, const char* more, size_t added);
// The parts joined into a 512-byte text, with the same refusal.
bool kq_zad_compilejoin(char* text, std::initializer_list<const char*> parts);

// ---- Lines and operands ----

// The next line: a pending generated line (1), a document line (0), or -1 at the end.
int kq_zad_compilereadvirtualline(kq_twbtexteditor* document, char* line, int* index);
// The next line as the line loop reads it: a document line is counted and copied into the class's
// source copy. What kq_zad_compilereadvirtualline returns.
int kq_zad_compilereadline(kq_tgel* gel, char* line);
// Pushes a generated line; the last pushed is read first. False when it is too long.
bool kq_zad_compilepushmacroinstruction(const char* text);
// Appends a generated line to a list of lines; false (the line refused) when it is too long.
bool kq_zad_compileaddline(kq_tgelarray<kq_tgeltext>* lines, std::initializer_list<const char*> parts);
// Operands of a line (0 for none), -1 when a separator is wrong.
int kq_zad_compilegetnbparaminstruction(const char* line);
// 0 when the line has exactly n operands with the right separators, else -1.
int kq_zad_compilecheckinstruction(const char* line, int n);
// A text's case-blind CRC (kq_str_getcrccase) once a substitution has hashed the text it leaves,
// so that the look-ups and the insertion after it do not hash it again.
struct kq_tnamecrc {
    bool known = false;
    int crc = 0;
};

// Appends an instruction with operands from fields 1 to count; 1, or 0 when an operand is
// undefined (the instruction stays appended).
int kq_zad_compileaddinstruction(kq_tgel* gel, const char* line, int opcode, int count, int linenumber);
// Appends an instruction of `count` cleared operands; its index.
int kq_zad_compilenewinstruction(kq_tgel* gel, int opcode, int count);
// One more operand cell, cleared, at the end of the operands of the instruction given operands
// last.
kq_tgelparam* kq_zad_compileaddoperand(kq_tgel* gel, int instruction);
// Fills operand `position` of an instruction from its text (substituted already): the field type
// and offset of a member access, the entry in the operand names. `crc` is the text's, when known.
void kq_zad_compilesetoperand(kq_tgel* gel, int instruction, int position, const char* text, kq_tnamecrc crc = {});
// Substitutes an operand text; false when it names nothing. `crc` (when given) receives the
// resulting text's CRC when known.
bool kq_zad_compiledefined(kq_tgel* gel, char* text, kq_tnamecrc* crc = nullptr);
// Field n of a line (empty when it is missing), substituted by every name, as it is written into a
// generated line: a quoted field stays quoted (its quotes doubled), so that it reads back the same.
void kq_zad_compileoperand(kq_tgel* gel, const char* line, int n, char* out);
// A text quoted, each double quote inside written twice.
void kq_zad_compilequote(char* out, const char* text);

// ---- Generated lines ----

// The decimal text of a number.
struct kq_tgelnumber {
    char text[16];
};
kq_tgelnumber kq_zad_compiledecimal(int value);

// Lines a statement generates, in the order they are to be compiled (host memory: they live only
// while the statement is compiled).
// A generated line is made without clearing its 512 bytes: the join writes what is read of them.
struct kq_tgelgeneratedline : kq_tgeltext {
    kq_tgelgeneratedline() {}
};
struct kq_tgelgenerated {
    std::vector<kq_tgelgeneratedline> lines;
    bool ok = true; // false once a line was too long
};
// Appends a line joined from its parts.
void kq_zad_generate(kq_tgelgenerated* generated, std::initializer_list<const char*> parts);
// Pushes the lines onto the pending lines, so that they are compiled next in their order, and frees
// them; 1, or 0 when a line was too long (the line loop reports it).
int kq_zad_generatepush(kq_tgelgenerated* generated);

// ---- Names ----

int kq_zad_compilecheckalldefine(kq_tgel* gel, char* text);
int kq_zad_compilecheckdefine(kq_tgel* gel, char* text);
// The same two, also giving the resulting text's CRC when known.
int kq_zad_compilecheckalldefinecrc(kq_tgel* gel, char* text, kq_tnamecrc* crc);
int kq_zad_compilecheckdefinecrc(kq_tgel* gel, char* text, kq_tnamecrc* crc);
int kq_zad_compilechecklocal(kq_tgel* gel, char* text);
// -1 undefined, 0 an expression, keyword or constant text, 1 int, 2 float, 3 pointer, long or
// string, 4 and up a value of a declared type (4 plus its index). `crc` is the text's, when known.
int kq_zad_compilecheckreference(kq_tgel* gel, const char* text, int classlookup, kq_tnamecrc crc = {});
// The member of that name (null when none).
const kq_tgelmember* kq_zad_compilemember(const char* name);
// Whether a name being declared is free: substituted in place by defines and class scopes, it
// names nothing yet, and the full substitution would not make it another name.
// `crc` (when given) receives the name's CRC when known.
bool kq_zad_compileisnewname(kq_tgel* gel, char* name, kq_tnamecrc* crc = nullptr);
// The name operand n of a declaration gives, checked as above; false too when it is missing.
bool kq_zad_compilenewname(kq_tgel* gel, const char* line, int n, char* name, kq_tnamecrc* crc = nullptr);
// Field n of a line (empty when it is missing) passed through one of the substitutions.
void kq_zad_compilefield(kq_tgel* gel, const char* line, int n, char* text, int (*substitute)(kq_tgel*, char*));
// Register n of a file (KQ_GEL_INT "$d", KQ_GEL_FLOAT "$f", KQ_GEL_VOID "$a"): the prefix and n.
void kq_zad_compileregister(char* text, int file, int number);
// The next register of a file for a parameter or local of the open function body.
void kq_zad_compilenextregister(char* text, int file);

// ---- Instruction handlers with their own behaviour ----

int kq_zad_compilerem(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilenop(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilereturn(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileret(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilecallfunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilecallgelfunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilecallcfunction(kq_tgel* gel, const char* line, int linenumber);

// ---- Labels, data tables, string blocks, groups and source markers ----

int kq_zad_compilelabel(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileconststring(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilelabeldata(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledataint(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledatafloat(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledatalong(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledatavoid(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilelabeldatabyte(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledatabyte(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledatastring(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilestringblock(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendstringblock(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilegroup(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendgroup(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileresetlinecounter(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileinclude(kq_tgel* gel, const char* line, int linenumber);

// ---- Functions ----

int kq_zad_compiledeclarefunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledeclaregelfunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledeclareexternfunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledeclaregelexternfunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilefunction(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendfunction(kq_tgel* gel, const char* line, int linenumber);

// ---- Variables, types, templates and the class ----

int kq_zad_compiledim(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiletypedef(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiletype(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendtype(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiletemplate(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendtemplate(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileclass(kq_tgel* gel, const char* line, int linenumber);
// Binds a variable name to a class scope (an index in classtypenames), adding it when new.
void kq_zad_compilebindobject(const char* name, int classtype);

// ---- Defines, constants, enums and the conditional directives ----

int kq_zad_compiledefine(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileundefine(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileconst(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileenum(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendenum(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileifdef(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileifndef(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileelsedef(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileenddef(kq_tgel* gel, const char* line, int linenumber);
// A "dim" line inside an enum block: the name becomes a define of the next value.
int kq_zad_compileenummember(kq_tgel* gel, const char* line, int linenumber);
// Adds a define (the name is not checked).
void kq_zad_compileadddefine(const char* name, const char* value);

// ---- Conditional statements ----

int kq_zad_compileif(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileelseif(kq_tgel* gel, const char* line, int linenumber);
// The then-forms of if and elseif, by relation (0 "equ" to 11 "notxor", in the order of the
// condition instructions).
int kq_zad_compilethenform(kq_tgel* gel, const char* line, int linenumber, int relation, bool elseif);
// "if2" to "if8" and "elseif2" to "elseif8".
int kq_zad_compileconditions(kq_tgel* gel, const char* line, int linenumber, int conditions, bool elseif);
int kq_zad_compileelse(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendif(kq_tgel* gel, const char* line, int linenumber);
// The number of conditions (1 to 8) of a line of condition operands (4N - 1 for N conditions), or 0
// for another count or a wrong separator.
int kq_zad_compileconditioncount(const char* line);
// Operands 1 to n of a line as kq_zad_compileoperand writes them, joined by commas; false when the
// result is too long.
bool kq_zad_compilejoinedoperands(kq_tgel* gel, const char* line, int n, char* joined);
// Before an elseif's condition: the jump out of the previous branch and the failure exit of the
// previous test, unless placed already.
void kq_zad_compilebranchexit(kq_tgel* gel, kq_tgelgenerated* generated);

// The label of a block as the closing statements compare it: an if block's failure exit, a loop's
// base label.
inline int32_t kq_zad_blocklabel(int32_t loop)
{
    return loop;
}
inline int32_t kq_zad_blocklabel(const kq_tgelifblock& block)
{
    return block.nextlabel;
}

// A block of the stack opened after the one whose label is given (a greater label) and still open
// is reported with the message, and the whole stack emptied; false then.
template <typename T>
bool kq_zad_compileinnerclosed(kq_tgelarray<T>* stack, int label, const char* message, int linenumber,
                               const char* line)
{
    const T* top = kq_zad_arraylast(*stack);
    if (!top || kq_zad_blocklabel(*top) <= label) return true;
    kq_zad_compileerror(message, linenumber, line);
    kq_zad_arrayfree(stack);
    return false;
}

// ---- Select and case ----

int kq_zad_compileselect(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilecase(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledefault(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileendselect(kq_tgel* gel, const char* line, int linenumber);
// A case of the open select compared with the value (written as an operand); 1, or 0 after the
// report of no select or a case after default.
int kq_zad_compilecasevalue(const char* value, int linenumber, const char* line);
// The register number holding the value of the select opened at nesting depth k (from 0).
int kq_zad_compileselectregister(int depth);
// The first register number below those of the open selects: a multi-condition if keeps its truth
// there, and a statement's temporaries stay below it.
int kq_zad_compilecontrolregister();

// ---- Loops and jumps ----

int kq_zad_compilefor(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilenext(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilewhile(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilewend(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compiledo(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileloopwhile(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilebreak(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilecontinue(kq_tgel* gel, const char* line, int linenumber);
// The head label of a while loop about to open, unless placed already.
void kq_zad_compileloophead(kq_tgel* gel, kq_tgelgenerated* generated);

// ---- Class scopes and braces ----

int kq_zad_compileclasstype(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compileuseclass(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilesymbol_openbracket(kq_tgel* gel, const char* line, int linenumber);
int kq_zad_compilesymbol_closebracket(kq_tgel* gel, const char* line, int linenumber);

// A line whose keyword is not in the keyword table: a call of a declared function by its name
// (operands as its parameters), or a template expanded.
int kq_zad_compileautofunction(kq_tgel* gel, const char* line, int linenumber);

// ---- The lexical stage ----

// Rewrites a statement holding brackets or an assignment into instruction lines, pushed as
// pending lines: 1 when it did, -1 when it consumed the line (an empty line, the parenthesised
// "for" and "case"), 0 when the line is to be dispatched as it stands. Method calls on
// class-bound variables are rewritten in the line first.
int kq_zad_lexical(kq_tgel* gel, char* line);
// Register classes: 0 int, 1 float, 2 pointer, -1 undecided.
int kq_zad_gettype(kq_tgel* gel, const char* operand);
// The class of a function's result (instructions used as functions included); -1 for none.
int kq_zad_getfunctiontype(kq_tgel* gel, const char* name);
// The class of parameter k (from 0) of a declared function; -1 when unknown.
int kq_zad_getfunctionparamtype(kq_tgel* gel, const char* name, int k);
// Rewrites object->method(arguments), the object bound to a class scope, as
// scope_method(object, arguments), until no bound arrow is left.
void kq_zad_precompileclasstype(char* line);
