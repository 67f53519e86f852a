// Function declarations and function bodies. The machine's registers are global, so each parameter
// and local gets a register of its own from 64 up; the body's prologue saves those registers on the
// data stack and loads the arguments, its epilogue restores them and drops the arguments.
#include <cstdio>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

bool kq_function_isone(const char* text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (kq_zad_sametext(text, word)) return true;
    return false;
}

bool kq_function_istype(const kq_tgelcompilestate* state, const char* text)
{
    return kq_stringarray_getstringindex(state->typenames, text) >= 0;
}

bool kq_function_isreturntype(const kq_tgelcompilestate* state, const char* type)
{
    return kq_function_isone(type, {"nothing", "int", "float", "long", "void", "string"}) ||
           kq_function_istype(state, type);
}

// The kind of a parameter by its type word; false for a word that is no type.
bool kq_function_paramkind(const kq_tgelcompilestate* state, const char* type, kq_tgelfunctionparam* param)
{
    int typeindex = kq_stringarray_getstringindex(state->typenames, type);
    if (kq_function_isone(type, {"const", "int"}))
        *param = {1, -1};
    else if (kq_zad_sametext(type, "float"))
        *param = {2, -1};
    else if (kq_function_isone(type, {"long", "void", "string"}))
        *param = {3, -1};
    else if (typeindex >= 0)
        *param = {3, typeindex};
    else
        return false;
    return true;
}

// The four declarations differ in the kind they give and the keyword their reports name. A name
// declared already fails like a name in use.
int kq_function_declare(kq_tgel* gel, const char* line, int linenumber, const char* keyword, int kind)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    if (kq_zad_getfield(name, line, 2) < 0)
        return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
    if (!kq_zad_compilenewname(gel, line, 2, name) || kq_stringarray_getstringindex(state->functionnames, name) >= 0)
        return kq_zad_compilekeyworderror(keyword, ", function_name error", linenumber, line);
    int index = state->functions.count;
    kq_tgelfunction* function = kq_zad_arrayappend(&state->functions);
    function->functionkind = kind;
    kq_zad_copytext(function->declaration.text, line);
    kq_stringarray_insertstring(state->functionnames, name);
    char type[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 1, type, kq_zad_compilecheckalldefine);
    if (!kq_function_isreturntype(state, type))
        return kq_zad_compilekeyworderror(keyword, ", invalid returntype error", linenumber, line);
    int result = 1;
    for (int k = 3; k < KQ_GEL_TEXTSIZE && kq_zad_getfield(type, line, k) >= 0; k += 2) {
        kq_zad_compilecheckdefine(gel, type);
        const char* word = kq_zad_sameprefix(type, "const::") ? type + 7 : type;
        if (kq_zad_sametext(word, "nothing")) {
            if (k == 3) return result;
            result = kq_zad_compilekeyworderror(keyword, ", param typeerror", linenumber, line);
            continue;
        }
        if (kq_zad_getfield(name, line, k + 1) < 0)
            return kq_zad_compilekeyworderror(keyword, ", param name not present error", linenumber, line);
        kq_tgelfunctionparam param;
        if (!kq_function_paramkind(state, word, &param))
            return kq_zad_compilekeyworderror(keyword, ", param type not valid.", linenumber, line);
        *kq_zad_arrayappend(&state->functions.data[index].params) = param;
    }
    return result;
}

// The register file of a declared parameter type ("nothing" and unknown words count as int).
int kq_function_registerfile(const char* type)
{
    if (kq_zad_sametext(type, "float")) return KQ_GEL_FLOAT;
    if (kq_function_isone(type, {"long", "void", "string"})) return KQ_GEL_VOID;
    return KQ_GEL_INT;
}

// Parameter i (from 1) of the function's body: its local cell at the front of the locals, with the
// register its declared type asks for.
void kq_function_addparam(kq_tgel* gel, const kq_tgelfunction& function, const char* line, int i)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char type[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, function.declaration.text, 2 * i + 1, type, kq_zad_compilecheckalldefine);
    char name[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, i + 1, name, kq_zad_compilecheckdefine);
    kq_tgellocal* local = kq_zad_arrayinsert(&state->locals, 0);
    kq_zad_copytext(local->name, name);
    kq_zad_compilenextregister(local->replacement, kq_function_registerfile(type));
    kq_zad_compilefield(gel, function.declaration.text, 2 * i + 1, local->type, kq_zad_compilecheckdefine);
    if (!local->type[0]) kq_zad_copytext(local->type, "int");
    int classtype = kq_stringarray_getstringindex(state->classtypetypes, local->type);
    if (classtype >= 0) kq_zad_compilebindobject(local->name, classtype);
}

// The body's entry: its label, the parameters' registers saved from the last to the first, then
// each parameter loaded from its argument (argument i lies 2n - i cells below the top).
int kq_function_prologue(const char* name, const kq_tgelarray<kq_tgellocal>& locals, int n)
{
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"label ", name});
    // Parameter n is the first cell after the n inert ones, parameter 1 the last of them.
    for (int i = n; i >= 1; i--) kq_zad_generate(&generated, {"push ", locals.data[2 * n - i].replacement});
    for (int i = n; i >= 1; i--)
        kq_zad_generate(&generated,
                        {"get ", locals.data[2 * n - i].name, ",", kq_zad_compiledecimal(2 * n - i).text});
    return kq_zad_generatepush(&generated);
}

// The body's exit: its end label, the string locals' buffers given back, every register restored
// (the inert cells' "pop 0" drop the arguments), then the return.
int kq_function_epilogue(const kq_tgelcompilestate* state, const char* name)
{
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"label ", name, "@end"});
    for (int i = 0; i < state->nbstringlocal; i++) kq_zad_generate(&generated, {"popstring"});
    for (int i = state->locals.count - 1; i >= 0; i--)
        kq_zad_generate(&generated, {"pop ", state->locals.data[i].replacement});
    kq_zad_generate(&generated, {"ret"});
    return kq_zad_generatepush(&generated);
}

void kq_function_warnunused(const kq_tgelcompilestate* state, const char* line, int linenumber)
{
    for (int i = 0; i < state->locals.count; i++) {
        const kq_tgellocal& local = state->locals.data[i];
        if (kq_zad_sametext(local.name, "0") || local.usecount >= 1) continue;
        char message[KQ_GELCOMPILE_MESSAGESIZE];
        std::snprintf(message, sizeof message, "Warning: 'endfunction', local variable not used: %s.", local.name);
        kq_zad_compileerror(message, linenumber, line);
    }
}

// A block the body leaves open is reported and freed.
template <typename T>
bool kq_function_closed(kq_tgelarray<T>* stack, const char* message, const char* line, int linenumber)
{
    if (stack->count == 0) return true;
    kq_zad_compileerror(message, linenumber, line);
    kq_zad_arrayfree(stack);
    return false;
}

} // namespace

int kq_zad_compiledeclarefunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_function_declare(gel, line, linenumber, "declarefunction", KQ_GELFUNCTION_SCRIPT);
}

int kq_zad_compiledeclaregelfunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_function_declare(gel, line, linenumber, "declaregelfunction", KQ_GELFUNCTION_GEL);
}

int kq_zad_compiledeclareexternfunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_function_declare(gel, line, linenumber, "declareexternfunction", KQ_GELFUNCTION_EXTERN);
}

int kq_zad_compiledeclaregelexternfunction(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_function_declare(gel, line, linenumber, "declaregelexternfunction", KQ_GELFUNCTION_GELEXTERN);
}

int kq_zad_compilefunction(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (state->currentfunction != -1)
        return kq_zad_compilekeyworderror("function", ", can not be used in a function", linenumber, line);
    state->functionreturned = 0;
    char name[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 1, name, kq_zad_compilecheckalldefine);
    int index = kq_stringarray_getstringindex(state->functionnames, name);
    if (index < 0 || index >= state->functions.count)
        return kq_zad_compilekeyworderror("function", ", function not declared.", linenumber, line);
    const kq_tgelfunction& function = state->functions.data[index];
    int n = function.params.count;
    if (kq_zad_compilecheckinstruction(line, n + 1) < 0)
        return kq_zad_compilekeyworderror("function", ", invalid argument", linenumber, line);
    for (int i = 1; i <= n; i++) kq_function_addparam(gel, function, line, i);
    for (int i = 0; i < n; i++) {
        kq_tgellocal* inert = kq_zad_arrayinsert(&state->locals, 0);
        kq_zad_copytext(inert->name, "0");
        kq_zad_copytext(inert->replacement, "0");
        kq_zad_copytext(inert->type, "int");
    }
    state->currentfunction = index;
    return kq_function_prologue(kq_zad_name(state->functionnames, index), state->locals, n);
}

int kq_zad_compileendfunction(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0)
        return kq_zad_compilekeyworderror("endfunction", ", invalid argument.", linenumber, line);
    if (state->currentfunction == -1)
        return kq_zad_compilekeyworderror("endfunction", ", with no starting 'function'.", linenumber, line);
    if (!kq_function_closed(&state->ifstack, "Error: 'endfunction', 'if' used without 'endif'", line, linenumber) ||
        !kq_function_closed(&state->forstack, "Error: 'endfunction', 'for' used without 'next'.", line, linenumber) ||
        !kq_function_closed(&state->whilestack, "Error: 'endfunction', 'while' used without 'wend'.", line,
                            linenumber) ||
        !kq_function_closed(&state->dostack, "Error: 'endfunction', 'do' used without 'loopwhile'.", line,
                            linenumber) ||
        !kq_function_closed(&state->selectstack, "Error: 'endfunction', 'select' used without 'endselect'.", line,
                            linenumber))
        return 0;
    bool ok = kq_function_epilogue(state, kq_zad_name(state->functionnames, state->currentfunction));
    kq_function_warnunused(state, line, linenumber);
    kq_zad_compileresetfunction(state);
    return ok;
}
