// Class scopes and braces. A class scope is declared with the type name that marks its objects; a
// variable of that type, or one bound by "useclass", is an object of the scope, and a method call
// written on it calls the scope's function (the lexical stage rewrites it). Braces only balance.
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

int kq_zad_compileclasstype(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 2) < 0)
        return kq_zad_compilekeyworderror("classtype", ", invalid argument", linenumber, line);
    char scope[KQ_GEL_TEXTSIZE];
    char type[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 1, scope, kq_zad_compilecheckdefine);
    kq_zad_compilefield(gel, line, 2, type, kq_zad_compilecheckdefine);
    for (kq_tstringarray** table : {&state->classtypenames, &state->classtypetypes})
        if (!*table) *table = kq_stringarray_new();
    kq_stringarray_insertstring(state->classtypenames, scope);
    kq_stringarray_insertstring(state->classtypetypes, type);
    return 1;
}

// A second binding of the same variable replaces the first.
int kq_zad_compileuseclass(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 2) < 0)
        return kq_zad_compilekeyworderror("useclass", ", invalid argument", linenumber, line);
    char object[KQ_GEL_TEXTSIZE];
    char scope[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 2, scope, kq_zad_compilecheckdefine);
    int classtype = kq_stringarray_getstringindex(state->classtypenames, scope);
    if (classtype < 0) return kq_zad_compilekeyworderror("useclass", ", classtype not found", linenumber, line);
    kq_zad_compilefield(gel, line, 1, object, kq_zad_compilecheckdefine);
    kq_zad_compilebindobject(object, classtype);
    return 1;
}

int kq_zad_compilesymbol_openbracket(kq_tgel*, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 0) < 0)
        return kq_zad_compilekeyworderror("{", ", invalid argument", linenumber, line);
    kq_zad_compilestate()->bracedepth++;
    return 1;
}

// The report of a wrong line is worded without the quote before the brace.
int kq_zad_compilesymbol_closebracket(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0) {
        kq_zad_compileerror("Error: }', invalid argument", linenumber, line);
        return 0;
    }
    if (state->bracedepth == 0) return kq_zad_compilekeyworderror("}", ", without '{'", linenumber, line);
    state->bracedepth--;
    return 1;
}
