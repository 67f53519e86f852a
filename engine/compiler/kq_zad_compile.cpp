// The compile state and the compiler's line loop: conditional directives, string blocks, dispatch
// to the keyword table's handlers, and the checks at the end of each source document.
#include "engine/compiler/kq_zad_compile.h"

#include <cstring>
#include <utility>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Room for the calls and arguments of a compiled class.
constexpr int kq_compile_stackcells = 256;
// Register numbers given to the parameters and locals of a function start here.
constexpr int kq_compile_firstlocalregister = 64;

// The storage of the compile state; the machine's compiler field points at it while a compilation
// is open.
kq_tgelcompilestate kq_compile_storage[1];

void kq_compile_freetable(kq_tstringarray** table)
{
    kq_stringarray_free(*table);
    *table = nullptr;
}

void kq_compile_freetemplates(kq_tgelcompilestate* state)
{
    for (int i = 0; i < state->templates.count; i++) kq_zad_arrayfree(&state->templates.data[i].lines);
    kq_zad_arrayfree(&state->templates);
}

void kq_compile_freefunctions(kq_tgelcompilestate* state)
{
    for (int i = 0; i < state->functions.count; i++) kq_zad_arrayfree(&state->functions.data[i].params);
    kq_zad_arrayfree(&state->functions);
}

void kq_compile_freetypes(kq_tgelcompilestate* state)
{
    for (int i = 0; i < state->types.count; i++) kq_zad_arrayfree(&state->types.data[i].members);
    kq_zad_arrayfree(&state->types);
}

void kq_compile_createtable(kq_tstringarray** table)
{
    if (!*table) *table = kq_stringarray_new();
}

// The keyword table, made afresh for each document.
void kq_compile_createkeywords(kq_tgelcompilestate* state)
{
    kq_compile_freetable(&state->keywords);
    state->keywords = kq_stringarray_new();
    for (int row = 0; row < KQ_GELCOMPILER_NBROW; row++)
        kq_stringarray_insertstring(state->keywords, kq_zad_compilerow(row).keyword);
}

// What one document starts from: its counters, its conditional and block state, no open function,
// type, enum or block. Lines still pending (left by a failed document) are dropped.
void kq_compile_startdocument(kq_tgelcompilestate* state, kq_twbtexteditor* document)
{
    if (state->source != document) kq_winbox_texteditorfree(state->source);
    state->source = document;
    state->sourceindex = state->line = state->absoluteline = 0;
    state->skipping = state->skiplevel = state->ifdefdepth = state->stringblockdepth = 0;
    state->enumopen = state->enumvalue = 0;
    kq_zad_compileresetfunction(state);
    // Generated labels go on counting over the documents of a compilation: they all name labels of
    // the one class.
    state->compileerror = state->bracedepth = 0;
    for (kq_tgelarray<int32_t>* stack : {&state->forstack, &state->whilestack, &state->dostack})
        kq_zad_arrayfree(stack);
    kq_zad_arrayfree(&state->ifstack);
    kq_zad_arrayfree(&state->groupstack);
    kq_zad_stackfree(&state->pendinglines);
    kq_zad_arrayfree(&state->expansions);
    state->currenttype = -1;
    state->toolong = 0;
    state->firstdefine = kq_stringarray_getnbstring(state->definenames);
    state->firsttemplate = state->templates.count;
    state->firstconst = kq_stringarray_getnbstring(state->constnames);
    state->firstfunction = state->functions.count;
    state->firsttype = state->types.count;
    state->firstclasstype = kq_stringarray_getnbstring(state->classtypenames);
    state->firstobject = kq_stringarray_getnbstring(state->objectnames);
}

// The class being compiled, created on the first document with a name no loaded class has.
kq_tgel* kq_compile_class()
{
    kq_tgelcontainer* machine = ptr_tgelcontainer;
    if (machine->compiling) return machine->compiling;
    char name[KQ_GEL_TEXTSIZE];
    do kq_sys_getnametmp(name);
    while (kq_zad_getnamedclass(name));
    machine->compiling = kq_zad_newclass(name);
    kq_zad_sizestacks(kq_compile_stackcells, kq_compile_stackcells);
    return machine->compiling;
}

void kq_compile_fail(kq_tgelcompilestate* state, const char* message, const char* line)
{
    kq_zad_compileerror(message, state->line, line);
    state->compileerror = 1;
}

void kq_compile_keyword(kq_tgel* gel, const char* line, char* keyword)
{
    if (kq_zad_getfield(keyword, line, 0) < 0) keyword[0] = 0;
    kq_zad_compilecheckalldefine(gel, keyword);
}

// ---- Conditional directives ----

// Whether the comparison of an "ifdef" with three operands holds; -1 for an unknown operator.
int kq_compile_compare(const char* a, const char* op, const char* b)
{
    if (std::strcmp(op, "==") == 0) return kq_zad_sametext(a, b);
    if (std::strcmp(op, "!=") == 0 || std::strcmp(op, "<>") == 0) return !kq_zad_sametext(a, b);
    int x = kq_str_dectoint(a);
    int y = kq_str_dectoint(b);
    struct {
        const char* op;
        bool holds;
    } const table[] = {
        {"<", x < y},        {"<=", x <= y},          {">", x > y},   {">=", x >= y},
        {"||", x || y},      {"!|", !x && !y},         {"&&", (x & y) != 0},
        {"!&", (x & y) == 0}, {"^^", x != y},           {"!^", x == y},
    };
    for (const auto& row : table)
        if (std::strcmp(op, row.op) == 0) return row.holds;
    return -1;
}

// Skipping starts at the given level unless it is on already.
void kq_compile_skipfrom(kq_tgelcompilestate* state, int level)
{
    if (state->skipping) return;
    state->skipping = 1;
    state->skiplevel = level;
}

void kq_compile_stopskipping(kq_tgelcompilestate* state)
{
    state->skipping = state->skiplevel = 0;
}

void kq_compile_ifdef(kq_tgel* gel, kq_tgelcompilestate* state, const char* line)
{
    char a[KQ_GEL_TEXTSIZE], op[KQ_GEL_TEXTSIZE], b[KQ_GEL_TEXTSIZE];
    int count = kq_zad_compilegetnbparaminstruction(line);
    if (count == 1) {
        kq_zad_getfield(a, line, 1);
        if (!state->skipping) {
            kq_compile_skipfrom(state, state->ifdefdepth + 1);
            if (kq_stringarray_getstringindex(state->definenames, a) >= 0) kq_compile_stopskipping(state);
        }
    } else if (count == 3) {
        kq_zad_getfield(a, line, 1);
        kq_zad_getfield(op, line, 2);
        kq_zad_getfield(b, line, 3);
        kq_zad_compilecheckalldefine(gel, a);
        kq_zad_compilecheckalldefine(gel, b);
        int holds = kq_compile_compare(a, op, b);
        if (holds < 0) return kq_compile_fail(state, "Error: 'ifdef', invalid argument", line);
        if (!holds) kq_compile_skipfrom(state, state->ifdefdepth + 1);
    } else {
        return kq_compile_fail(state, "Error: 'ifdef', invalid argument", line);
    }
    state->ifdefdepth++;
}

void kq_compile_ifndef(kq_tgelcompilestate* state, const char* line)
{
    char name[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilegetnbparaminstruction(line) != 1)
        return kq_compile_fail(state, "Error: 'ifndef', invalid argument", line);
    kq_zad_getfield(name, line, 1);
    if (kq_stringarray_getstringindex(state->definenames, name) >= 0)
        kq_compile_skipfrom(state, state->ifdefdepth + 1);
    state->ifdefdepth++;
}

void kq_compile_elsedef(kq_tgelcompilestate* state, const char* line)
{
    if (kq_zad_compilegetnbparaminstruction(line) != 0)
        return kq_compile_fail(state, "Error: 'elsedef', invalid argument", line);
    if (state->ifdefdepth == 0) return kq_compile_fail(state, "Error: elsedef without ifdef / ifndef", line);
    if (!state->skipping)
        kq_compile_skipfrom(state, state->ifdefdepth);
    else if (state->skiplevel == state->ifdefdepth)
        kq_compile_stopskipping(state);
}

void kq_compile_enddef(kq_tgelcompilestate* state, const char* line)
{
    if (kq_zad_compilegetnbparaminstruction(line) != 0)
        return kq_compile_fail(state, "Error: 'enddef', invalid argument", line);
    if (state->ifdefdepth == 0) return kq_compile_fail(state, "Error: enddef without ifdef / ifndef", line);
    if (state->skipping && state->skiplevel == state->ifdefdepth) kq_compile_stopskipping(state);
    state->ifdefdepth--;
}

// Handles a conditional directive; false when the line is none.
bool kq_compile_directive(kq_tgel* gel, kq_tgelcompilestate* state, const char* keyword, const char* line)
{
    if (kq_zad_sametext(keyword, "ifdef"))
        kq_compile_ifdef(gel, state, line);
    else if (kq_zad_sametext(keyword, "ifndef"))
        kq_compile_ifndef(state, line);
    else if (kq_zad_sametext(keyword, "elsedef"))
        kq_compile_elsedef(state, line);
    else if (kq_zad_sametext(keyword, "enddef"))
        kq_compile_enddef(state, line);
    else
        return false;
    return true;
}

// ---- String blocks ----

// The data line of a string block's text line: the text (its first 512 characters) quoted, each
// double quote written twice.
bool kq_compile_dataline(char* line)
{
    char data[KQ_GEL_TEXTSIZE];
    kq_zad_copytext(data, "datastring \"");
    for (int i = 0; line[i] && i < KQ_GEL_TEXTSIZE; i++) {
        const char character[2] = {line[i], 0};
        if (!kq_zad_compileappend(data, character)) return false;
        if (line[i] == '"' && !kq_zad_compileappend(data, character)) return false;
    }
    if (!kq_zad_compileappend(data, "\"")) return false;
    kq_zad_copytext(line, data);
    return true;
}

enum kq_tblockline { KQ_BLOCKLINE_ASIS, KQ_BLOCKLINE_REPLACED, KQ_BLOCKLINE_DROP };

kq_tblockline kq_compile_replaced(bool ok)
{
    return ok ? KQ_BLOCKLINE_REPLACED : KQ_BLOCKLINE_DROP;
}

kq_tblockline kq_compile_refused(kq_tgelcompilestate* state, const char* message, const char* line)
{
    kq_compile_fail(state, message, line);
    return KQ_BLOCKLINE_DROP;
}

// Rewrites the lines of a string block: the opening line becomes the byte label, each text line
// (nested block lines included) its data line; the line closing the block is dropped.
kq_tblockline kq_compile_stringblock(kq_tgelcompilestate* state, const char* keyword, char* line)
{
    if (kq_zad_sametext(keyword, "stringblock")) {
        if (kq_zad_compilegetnbparaminstruction(line) != 1)
            return kq_compile_refused(state, "Error: 'stringblock', invalid argument", line);
        if (++state->stringblockdepth > 1) return kq_compile_replaced(kq_compile_dataline(line));
        char name[KQ_GEL_TEXTSIZE];
        kq_zad_getfield(name, line, 1);
        return kq_compile_replaced(kq_zad_compilejoin(line, {"labeldatabyte ", name}));
    }
    if (kq_zad_sametext(keyword, "endstringblock")) {
        if (kq_zad_compilegetnbparaminstruction(line) != 0)
            return kq_compile_refused(state, "Error: 'endstringblock', invalid argument", line);
        if (state->stringblockdepth == 0)
            return kq_compile_refused(state, "Error: 'endstringblock', used without stringblock", line);
        if (state->stringblockdepth-- == 1) return KQ_BLOCKLINE_DROP;
    } else if (state->stringblockdepth == 0) {
        return KQ_BLOCKLINE_ASIS;
    }
    return kq_compile_replaced(kq_compile_dataline(line));
}

// ---- The line loop ----

// Compiles one line; false when the loop must stop at once (a statement nothing knows).
bool kq_compile_line(kq_tgel* gel, kq_tgelcompilestate* state, char* line)
{
    char keyword[KQ_GEL_TEXTSIZE];
    kq_compile_keyword(gel, line, keyword);
    if (state->stringblockdepth == 0 && kq_compile_directive(gel, state, keyword, line)) return true;
    if (state->skipping) return true;
    kq_tblockline block = kq_compile_stringblock(state, keyword, line);
    if (block == KQ_BLOCKLINE_DROP) return true;
    if (block == KQ_BLOCKLINE_REPLACED) kq_compile_keyword(gel, line, keyword);
    if (!keyword[0]) return true;
    // A line the lexical stage rewrote is compiled through its generated lines; after its error
    // the line is not dispatched either.
    int lexical = kq_zad_lexical(gel, line);
    if (state->compileerror) {
        kq_zad_compileerror("Error: Lexical expression error found", state->line, line);
        return true;
    }
    if (lexical != 0) return true;
    kq_tgelkeyword row = kq_zad_compilerow(kq_stringarray_getstringindex(state->keywords, keyword));
    if (row.compile) {
        if (!row.compile(gel, line, state->line)) state->compileerror = 1;
        return true;
    }
    if (kq_zad_compileautofunction(gel, line, state->line)) return true;
    state->compileerror = 1;
    return false;
}

// A text that outgrew its buffer refuses the line.
void kq_compile_checklength(kq_tgelcompilestate* state, const char* line)
{
    if (!state->toolong) return;
    state->toolong = 0;
    kq_compile_fail(state, "Error: line too long", line);
}

// Structures a document left open are reported (each with the line buffer), then closed.
void kq_compile_checkclosed(kq_tgelcompilestate* state, const char* line)
{
    if (state->bracedepth) {
        kq_compile_fail(state, "Error: '{' used without '}'", line);
        state->bracedepth = 0;
    }
    if (state->currentfunction != -1) {
        kq_compile_fail(state, "Error: 'function' used without 'endfunction'", line);
        kq_zad_arrayfree(&state->locals);
    }
    struct {
        int32_t count;
        const char* message;
    } const blocks[] = {
        {state->ifstack.count, "Error: 'if_then' used without 'endif'"},
        {state->selectstack.count, "Error: 'select' used without 'endselect'"},
        {state->forstack.count, "Error: 'for' used without 'next'"},
        {state->whilestack.count, "Error: 'while' used without 'wend'"},
        {state->dostack.count, "Error: 'do' used without 'loopwhile'"},
        {state->groupstack.count, "Error: 'group' used without 'endgroup'"},
    };
    for (const auto& block : blocks)
        if (block.count) kq_compile_fail(state, block.message, line);
    kq_zad_arrayfree(&state->ifstack);
    kq_zad_arrayfree(&state->selectstack);
    for (kq_tgelarray<int32_t>* stack : {&state->forstack, &state->whilestack, &state->dostack})
        kq_zad_arrayfree(stack);
    kq_zad_arrayfree(&state->groupstack);
    if (state->enumopen) kq_compile_fail(state, "Error: 'enum' used without 'endenum'", line);
}

} // namespace

// The name tables definitions go into; those of earlier documents (and headers) keep their entries.
void kq_zad_compilecreatenametables(kq_tgelcompilestate* state)
{
    for (kq_tstringarray** table :
         {&state->definenames, &state->constnames, &state->functionnames, &state->templatenames, &state->typenames,
          &state->typesizenames, &state->membernames, &state->classtypenames, &state->classtypetypes,
          &state->objectnames})
        kq_compile_createtable(table);
}

void kq_zad_compileresetfunction(kq_tgelcompilestate* state)
{
    state->currentfunction = -1;
    state->functionreturned = 0;
    kq_zad_arrayfree(&state->locals);
    state->nextdregister = state->nextfregister = state->nextaregister = kq_compile_firstlocalregister;
    state->nbstringlocal = 0;
}

int kq_zad_compilereadline(kq_tgel* gel, char* line)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    int result = kq_zad_compilereadvirtualline(state->source, line, &state->sourceindex);
    if (result != 0) return result;
    if (gel->source) kq_winbox_texteditorinsertline(gel->source, line, -1, -1, -1);
    // No line is pending when the document is read: every expansion is over.
    state->expandedlines = 0;
    kq_zad_arrayfree(&state->expansions);
    state->line++;
    state->absoluteline++;
    return 0;
}

kq_tgelcompilestate* kq_zad_compilestate()
{
    return static_cast<kq_tgelcompilestate*>(ptr_tgelcontainer->compiler);
}

kq_tgelcompilestate* kq_zad_compileopen()
{
    if (!ptr_tgelcontainer->compiler) {
        kq_tgelcompilestate* state = kq_compile_storage;
        *state = kq_tgelcompilestate{};
        kq_zad_compileresetfunction(state);
        state->currenttype = -1;
        ptr_tgelcontainer->compiler = state;
    }
    return kq_zad_compilestate();
}

void kq_zad_compileclose()
{
    kq_zad_free(std::exchange(ptr_tgelcontainer->compiling, nullptr));
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (!state) return;
    for (kq_tstringarray** table :
         {&state->definenames, &state->constnames, &state->templatenames, &state->functionnames, &state->typenames,
          &state->typesizenames, &state->membernames, &state->classtypenames, &state->classtypetypes,
          &state->objectnames, &state->keywords})
        kq_compile_freetable(table);
    kq_zad_arrayfree(&state->definevalues);
    kq_compile_freetemplates(state);
    kq_compile_freefunctions(state);
    kq_compile_freetypes(state);
    kq_compile_startdocument(state, nullptr); // frees the document, the blocks and the pending lines
    kq_zad_arrayfree(&state->selectstack);
    ptr_tgelcontainer->compiler = nullptr;
}

int kq_zad_precompile(kq_twbtexteditor* document)
{
    kq_tgelcompilestate* state = kq_zad_compileopen();
    kq_compile_createkeywords(state);
    kq_zad_compilecreatenametables(state);
    kq_compile_startdocument(state, document);
    if (!document) return 0;
    kq_tgel* gel = kq_compile_class();
    kq_zad_createregisters();
    if (kq_zad_isdebug()) {
        kq_winbox_texteditorfree(gel->source);
        gel->source = kq_winbox_texteditornew();
    }
    char line[KQ_GEL_TEXTSIZE];
    int read = kq_zad_compilereadline(gel, line);
    state->compileerror = 0;
    while (read != -1 && !state->compileerror) {
        bool goon = kq_compile_line(gel, state, line);
        kq_compile_checklength(state, line);
        if (!goon) break;
        read = kq_zad_compilereadline(gel, line);
    }
    if (!kq_zad_compileaddinstruction(gel, "end(0)", 11, 1, state->line)) state->compileerror = 1;
    state->line++;
    state->absoluteline++;
    kq_compile_checkclosed(state, line);
    if (state->compileerror) state->failed = 1;
    return state->compileerror ? 0 : 1;
}
