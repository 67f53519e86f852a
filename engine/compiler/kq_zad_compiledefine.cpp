// Defines, constants and enums, and the handlers of the conditional directives (which the line
// loop handles before any handler sees them).
#include <cstdio>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

int kq_define_invalid(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
}

// Looks the name up exactly as given, with no substitution first, so the caller decides whether
// the written or the substituted text is tested.
bool kq_define_isdefine(const char* name)
{
    return kq_stringarray_getstringindex(kq_zad_compilestate()->definenames, name) >= 0;
}

// The kind of a constant by its type word: 0 int, 1 float, 2 pointer, 3 and up a declared type;
// -1 for a word that is no type.
int kq_define_constkind(const kq_tgelcompilestate* state, const char* type)
{
    // The built-in words are tested before the type table, so a declared type bearing one of these
    // names is not reached here.
    if (kq_zad_sametext(type, "const") || kq_zad_sametext(type, "int")) return KQ_GEL_INT;
    if (kq_zad_sametext(type, "float")) return KQ_GEL_FLOAT;
    if (kq_zad_sametext(type, "long") || kq_zad_sametext(type, "void") || kq_zad_sametext(type, "string"))
        return KQ_GEL_VOID;
    int typeindex = kq_stringarray_getstringindex(state->typenames, type);
    // Declared types follow the pointer kind: with pointer as 2, the type at index 0 gives 3 and
    // the one at index 4 gives 7.
    return typeindex >= 0 ? KQ_GEL_VOID + 1 + typeindex : -1;
}

int kq_define_internal(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", internal error", linenumber, line);
}

} // namespace

// Names and values are two tables paired by position, so an entry must be added to both or removed
// from both. Duplicates are not looked for here; a caller that must refuse them checks beforehand.
void kq_zad_compileadddefine(const char* name, const char* value)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    kq_stringarray_insertstring(state->definenames, name);
    kq_zad_copytext(kq_zad_arrayappend(&state->definevalues)->text, value);
}

int kq_zad_compiledefine(kq_tgel* gel, const char* line, int linenumber)
{
    char name[KQ_GEL_TEXTSIZE];
    char value[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilecheckinstruction(line, 2) < 0) return kq_define_invalid("define", linenumber, line);
    if (!kq_zad_compilenewname(gel, line, 1, name))
        return kq_zad_compilekeyworderror("define", ", define_name error", linenumber, line);
    // The name may come back from kq_zad_compilenewname changed by define substitution; that text
    // is what is looked up here and what becomes the define.
    if (kq_define_isdefine(name))
        return kq_zad_compilekeyworderror("define", ", define_name allready defined", linenumber, line);
    // Substitution happens now, not at use: if A stands for 4, defining B as A stores 4, and a
    // later undefine of A leaves B unchanged.
    kq_zad_compilefield(gel, line, 2, value, kq_zad_compilecheckalldefine);
    kq_zad_compileadddefine(name, value);
    return 1;
}

int kq_zad_compileundefine(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilecheckinstruction(line, 1) < 0) return kq_define_invalid("undefine", linenumber, line);
    // The name is read raw, because substitution would turn a defined name into its value and the
    // lookup would miss it.
    kq_zad_getfield(name, line, 1);
    int index = kq_stringarray_getstringindex(state->definenames, name);
    if (index < 0) return kq_zad_compilekeyworderror("undefine", ", define_name not defined", linenumber, line);
    kq_stringarray_deletestring(state->definenames, index);
    // The same index leaves both tables, otherwise each later name would take its neighbour's
    // value.
    if (index < state->definevalues.count) kq_zad_arraydelete(&state->definevalues, index);
    return 1;
}

// A name with a declared kind; the host gives it its value. Inside a function body the type may
// name a local, whose register text then decides.
int kq_zad_compileconst(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    char written[KQ_GEL_TEXTSIZE];
    char type[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilecheckinstruction(line, 2) < 0) return kq_define_invalid("const", linenumber, line);
    kq_zad_compilefield(gel, line, 1, name, kq_zad_compilecheckalldefine);
    if (kq_stringarray_getstringindex(state->constnames, name) >= 0)
        return kq_zad_compilekeyworderror("const", ", const_name error", linenumber, line);
    // The first lookup used the substituted name. A define can only be recognised by the text as
    // written, so the field is read again without substitution.
    kq_zad_getfield(written, line, 1);
    if (kq_define_isdefine(written))
        return kq_zad_compilekeyworderror("const", ", const_name allready defined", linenumber, line);
    // The name is entered before its type is checked, so it stays in the table after an invalid
    // type, and declaring it again reports a name error.
    int index = kq_stringarray_insertstring(state->constnames, name);
    kq_zad_compilefield(gel, line, 2, type, kq_zad_compilecheckdefine);
    kq_zad_compilechecklocal(gel, type);
    int kind = kq_define_constkind(state, type);
    if (kind < 0) return kq_zad_compilekeyworderror("const", ", const_type invalid", linenumber, line);
    kq_stringarray_setuservalue(state->constnames, index, kind);
    return 1;
}

int kq_zad_compileenum(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char value[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilecheckinstruction(line, 1) < 0) return kq_define_invalid("enum", linenumber, line);
    // One counter and one flag serve the whole compilation, so a nested enum would overwrite the
    // outer one's next value.
    if (state->enumopen) return kq_zad_compilekeyworderror("enum", ", can not be used in an 'enum'", linenumber, line);
    kq_zad_compilefield(gel, line, 1, value, kq_zad_compilecheckalldefine);
    state->enumvalue = kq_str_dectoint(value);
    state->enumopen = 1;
    return 1;
}

int kq_zad_compileendenum(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_define_invalid("endenum", linenumber, line);
    if (!state->enumopen) return kq_zad_compilekeyworderror("endenum", ", used without 'enum'", linenumber, line);
    // Only the flag is cleared; the counter keeps its last value until the next enum sets it.
    state->enumopen = 0;
    return 1;
}

// The member takes the enum's next value; its size (a number) moves the value on.
int kq_zad_compileenummember(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    // Enough for any 32-bit value: the longest, -2147483648, takes 11 characters and the
    // terminating zero.
    char value[16];
    char size[KQ_GEL_TEXTSIZE];
    if (!kq_zad_compilenewname(gel, line, 1, name))
        return kq_zad_compilekeyworderror("dim", ", name error", linenumber, line);
    std::snprintf(value, sizeof value, "%d", state->enumvalue);
    // The define is made before the size is checked, so it remains even when the size is refused.
    kq_zad_compileadddefine(name, value);
    kq_zad_compilefield(gel, line, 2, size, kq_zad_compilecheckalldefine);
    // Only the first character is tested, after substitution: a define standing for a number
    // passes, while -1 or a word left unsubstituted is refused.
    if (size[0] < '0' || size[0] > '9')
        return kq_zad_compilekeyworderror("dim", ", invalid argument 2, must be a valid type.", linenumber, line);
    state->enumvalue += kq_str_dectoint(size);
    return 1;
}

// Reports an internal error whatever the operands are, as do the three handlers below, since a
// directive arriving here was not consumed by the line loop.
int kq_zad_compileifdef(kq_tgel*, const char* line, int linenumber)
{
    return kq_define_internal("ifdef", linenumber, line);
}

int kq_zad_compileifndef(kq_tgel*, const char* line, int linenumber)
{
    return kq_define_internal("ifndef", linenumber, line);
}

int kq_zad_compileelsedef(kq_tgel*, const char* line, int linenumber)
{
    return kq_define_internal("elsedef", linenumber, line);
}

int kq_zad_compileenddef(kq_tgel*, const char* line, int linenumber)
{
    return kq_define_internal("enddef", linenumber, line);
}
