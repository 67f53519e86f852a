// Lines whose keyword is not in the keyword table: calls of declared functions written by name (the
// form into which the lexical stage turns every call written with parentheses), and templates.
#include <cstdio>
#include <cstring>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

// A template replaces each formal at most this many times in a line.
constexpr int kq_auto_maxreplacements = 512;
// Templates may generate at most this many lines for one document line, so that templates that
// expand one another without end stop in an error instead of running on.
constexpr int kq_auto_maxexpandedlines = 65536;
// A template may be expanded inside its own expansion this many times at most: one that expands
// itself on every line otherwise fills the line limit at the cost of as many expansions.
constexpr int kq_auto_maxselfexpansions = 64;

enum : int {
    KQ_AUTO_CALLFUNCTION = 4,
    KQ_AUTO_CALLGELFUNCTION = 5,
    KQ_AUTO_CALLCFUNCTION = 77,
};

// The instruction that calls a function of a kind; 0 for none.
int kq_auto_opcode(int functionkind)
{
    switch (functionkind) {
    case KQ_GELFUNCTION_SCRIPT: return KQ_AUTO_CALLFUNCTION;
    case KQ_GELFUNCTION_GEL: return KQ_AUTO_CALLGELFUNCTION;
    case KQ_GELFUNCTION_EXTERN:
    case KQ_GELFUNCTION_GELEXTERN: return KQ_AUTO_CALLCFUNCTION;
    default: return 0;
    }
}

void kq_auto_report(const char* message, const char* text, int linenumber, const char* line)
{
    char full[KQ_GELCOMPILE_MESSAGESIZE];
    std::snprintf(full, sizeof full, "%s%s", message, text);
    kq_zad_compileerror(full, linenumber, line);
}

// Argument i of a call (operand `position`): undefined names and values of another declared type
// than the parameter's are reported, the operand is stored all the same. False after a report.
bool kq_auto_argument(kq_tgel* gel, const kq_tgelfunction& function, int instruction, int position, int i,
                      const char* line, int linenumber)
{
    char field[KQ_GEL_TEXTSIZE];
    char text[KQ_GEL_TEXTSIZE];
    kq_zad_getfield(field, line, i);
    kq_zad_copytext(text, field);
    kq_zad_compilecheckdefine(gel, text);
    int reference = kq_zad_compilecheckreference(gel, text, 1);
    bool ok = true;
    if (reference == -1) {
        kq_auto_report("Error: Argument undefined: ", field, linenumber, line);
        ok = false;
    } else if (reference >= 4 && i - 1 < function.params.count) {
        int typeindex = function.params.data[i - 1].typeindex;
        if (typeindex != -1 && typeindex != reference - 4) {
            kq_zad_compileerror("Error: Argument type instruction does not match.", linenumber, line);
            ok = false;
        }
    }
    kq_zad_compilecheckalldefine(gel, text);
    kq_zad_compilesetoperand(gel, instruction, position, text);
    return ok;
}

int kq_auto_call(kq_tgel* gel, const char* name, int index, const char* line, int linenumber)
{
    const kq_tgelfunction& function = kq_zad_compilestate()->functions.data[index];
    int n = function.params.count;
    if (kq_zad_compilecheckinstruction(line, n) < 0)
        return kq_zad_compilekeyworderror("autofunction_name", ", invalid argument", linenumber, line);
    int opcode = kq_auto_opcode(function.functionkind);
    if (!opcode) return 1;
    int named = opcode == KQ_AUTO_CALLGELFUNCTION ? 2 : 1; // a script-library call names its function twice
    int instruction = kq_zad_compilenewinstruction(gel, opcode, n + named);
    for (int k = 0; k < named; k++) kq_zad_compilesetoperand(gel, instruction, k, name);
    bool ok = true;
    for (int i = 1; i <= n; i++) ok &= kq_auto_argument(gel, function, instruction, named + i - 1, i, line, linenumber);
    return ok;
}

// How many expansions of the template the line being compiled lies inside. Expansions whose lines
// have all been read are dropped first: the line came from the innermost one still open (the one
// whose last line it is stays open, its base being the count of the lines still pending).
int kq_auto_selfdepth(kq_tgelcompilestate* state, int templateindex)
{
    kq_tgelarray<kq_tgelexpansion>& open = state->expansions;
    while (open.count > 0 && kq_zad_arraylast(open)->base > state->pendinglines.count)
        kq_zad_arraydelete(&open, open.count - 1);
    int depth = 0;
    for (int i = 0; i < open.count; i++) depth += open.data[i].templateindex == templateindex;
    return depth;
}

// Template templateindex's body pushed with its formals replaced by the call's operands: a formal
// holding a "$" wherever it stands, any other as a whole word only.
int kq_auto_expand(int templateindex, const char* name, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    const kq_tgeltemplate& expanded = state->templates.data[templateindex];
    if (kq_zad_compilegetnbparaminstruction(line) != expanded.nbparam)
        return kq_zad_compilekeyworderror("autofunction_name", ", template argument error", linenumber, line);
    if (kq_auto_selfdepth(state, templateindex) >= kq_auto_maxselfexpansions) {
        kq_auto_report("Error: Template expanded inside itself too deeply: ", name, linenumber, line);
        return 0;
    }
    state->expandedlines += expanded.lines.count - 1;
    if (state->expandedlines > kq_auto_maxexpandedlines)
        return kq_zad_compilekeyworderror("autofunction_name", ", template expanded too many times", linenumber, line);
    *kq_zad_arrayappend(&state->expansions) = {templateindex, state->pendinglines.count};
    char body[KQ_GEL_TEXTSIZE];
    char formal[KQ_GEL_TEXTSIZE];
    char actual[KQ_GEL_TEXTSIZE];
    for (int k = expanded.lines.count - 1; k >= 1; k--) {
        kq_zad_copytext(body, expanded.lines.data[k].text);
        for (int p = 0; p < expanded.nbparam; p++) {
            kq_zad_getfield(formal, expanded.text.text, p + 2);
            kq_zad_getfield(actual, line, p + 1);
            if (!formal[0]) continue;
            bool anywhere = std::strchr(formal, '$') != nullptr;
            for (int count = 0; count < kq_auto_maxreplacements; count++) {
                int at = anywhere ? kq_str_replacecase(body, formal, actual)
                                  : kq_str_replacecasewordonly(body, formal, actual);
                if (at < 0) break;
            }
        }
        if (!kq_zad_compilepushmacroinstruction(body)) return 0;
    }
    return 1;
}

} // namespace

int kq_zad_compileautofunction(kq_tgel* gel, const char* line, int linenumber)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 0, name, kq_zad_compilecheckalldefine);
    int expanded = kq_stringarray_getstringindex(state->templatenames, name);
    if (expanded >= 0 && expanded < state->templates.count)
        return kq_auto_expand(expanded, name, line, linenumber);
    int index = kq_stringarray_getstringindex(state->functionnames, name);
    if (index < 0 || index >= state->functions.count) {
        kq_zad_compileerror("Error: Syntax error", linenumber, line);
        return 0;
    }
    return kq_auto_call(gel, name, index, line, linenumber);
}
