// Variables ("dim"), types and their members, templates and the class statement.
#include <cstdio>
#include <cstring>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

int kq_type_invalidtype(int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror("dim", ", invalid argument 2, must be a valid type.", linenumber, line);
}

int kq_type_nameerror(int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror("dim", ", name error.", linenumber, line);
}

// A variable's name bound to the class scope whose type name its type word is.
void kq_type_bindtoclass(const char* name, const char* type)
{
    // The index found here is the class scope: kq_zad_precompileclasstype later reads it back from
    // the object name and looks it up in classtypenames to rewrite "name->method(...)", so
    // classtypetypes and classtypenames must keep the same order. A type word without a class
    // scope leaves the name unbound.
    int classtype = kq_stringarray_getstringindex(kq_zad_compilestate()->classtypetypes, type);
    if (classtype >= 0) kq_zad_compilebindobject(name, classtype);
}

// ---- Variables ----

// The kinds a variable's type word gives: the machine's value types, and a string.
enum kq_tvariablekind {
    KQ_VARIABLE_INT = KQ_GEL_INT,
    KQ_VARIABLE_FLOAT = KQ_GEL_FLOAT,
    KQ_VARIABLE_VOID = KQ_GEL_VOID,
    // This value equals KQ_GEL_VOID + 1, which is also the number a global of the first declared
    // type is stored with. A string must therefore be sorted out before its kind is used as a
    // machine type.
    KQ_VARIABLE_STRING,
    KQ_VARIABLE_NONE,
};

// Declared type names are not looked up here: one is accepted for a variable if the full
// substitution of the word ends in one of these words.
kq_tvariablekind kq_type_variablekind(const char* word)
{
    if (kq_zad_sametext(word, "int")) return KQ_VARIABLE_INT;
    if (kq_zad_sametext(word, "float")) return KQ_VARIABLE_FLOAT;
    if (kq_zad_sametext(word, "long") || kq_zad_sametext(word, "void")) return KQ_VARIABLE_VOID;
    if (kq_zad_sametext(word, "string")) return KQ_VARIABLE_STRING;
    return KQ_VARIABLE_NONE;
}

// A local of the open body: a register of its own, saved at once for the epilogue to restore. A
// string local's register receives a text buffer lent for the body's run.
int kq_type_local(kq_tgel* gel, const char* line, kq_tvariablekind kind, const char* declared)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 1, name, kq_zad_compilecheckalldefine);
    kq_tgellocal* local = kq_zad_arrayappend(&state->locals);
    kq_zad_copytext(local->name, name);
    // A string's register holds an address, so it is taken from the void class; KQ_VARIABLE_STRING
    // itself is no register class. The other kinds equal the machine's value types and can be
    // passed as they are.
    kq_zad_compilenextregister(local->replacement, kind == KQ_VARIABLE_STRING ? KQ_GEL_VOID : static_cast<int>(kind));
    kq_zad_copytext(local->type, kind == KQ_VARIABLE_STRING ? "void" : declared);
    kq_tgelgenerated generated;
    // The push comes before anything is written to the register, so that the value it held on
    // entry is what gets saved.
    kq_zad_generate(&generated, {"push ", local->replacement});
    if (kind == KQ_VARIABLE_STRING) {
        local->usecount = -1; // the generated "pushstring" line does not count as a use
        state->nbstringlocal++;
        // The line names the local, not its register. The name is thus replaced when the line is
        // compiled, which is the use that the starting count of -1 makes up for.
        kq_zad_generate(&generated, {"pushstring ", local->name});
    }
    kq_type_bindtoclass(local->name, declared);
    return kq_zad_generatepush(&generated);
}

// A global string: a zeroed 512-byte slot of the class's string data.
int kq_type_globalstring(kq_tgel* gel, const char* line, int linenumber, const char* declared)
{
    char name[KQ_GEL_TEXTSIZE];
    if (!kq_zad_compilenewname(gel, line, 1, name)) return kq_type_nameerror(linenumber, line);
    // The name and its offset are appended together, so a string has the same index in
    // stringentrynames and in stringentry.
    kq_stringarray_insertstring(gel->stringentrynames, name);
    *kq_zad_appendcells(&gel->nbstringentry, &gel->stringentry) = gel->nbstringdata;
    // The data grows after its old count was stored as the string's offset. With 1024 bytes in
    // use, the new string starts at 1024 and the next one at 1536.
    kq_zad_appendcells(&gel->nbstringdata, &gel->stringdata, KQ_GEL_TEXTSIZE);
    kq_type_bindtoclass(name, declared);
    return 1;
}

// A global variable of the machine, named by the class: "class::name".
int kq_type_globalvariable(kq_tgel* gel, const char* line, int linenumber, kq_tvariablekind kind, const char* declared)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    char full[KQ_GEL_TEXTSIZE];
    // The name is taken as written, without substitution, and it is the scoped name that has to be
    // new. Two classes can therefore each have a global "count", as "a::count" and "b::count".
    kq_zad_getfield(name, line, 1);
    if (!kq_zad_compilejoin(full, {gel->name, "::", name}) || !kq_zad_compileisnewname(gel, full))
        return kq_type_nameerror(linenumber, line);
    int typeindex = kq_stringarray_getstringindex(state->typenames, declared);
    // A declared type is stored above the machine's own value types: the type with index 2 gives
    // KQ_GEL_VOID + 3. kq_lexical_variableclass turns any such number back into KQ_GEL_VOID, since
    // the variable holds a pointer.
    int type = typeindex >= 0 ? KQ_GEL_VOID + 1 + typeindex : static_cast<int>(kind);
    *kq_zad_appendcells(&gel->nbvariable, &gel->variable) = kq_zad_insertvariable(full, type);
    // The bare name is bound, not the scoped one, because the text in front of "->" is looked up
    // as it is written in the source line.
    kq_type_bindtoclass(name, declared);
    return 1;
}

// The type word is read twice: fully substituted to find the kind, and with
// kq_zad_compilecheckdefine to keep the declared name, which is the one looked up among the types
// and class scopes.
int kq_type_variable(kq_tgel* gel, const char* line, int linenumber)
{
    char word[KQ_GEL_TEXTSIZE];
    char declared[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 2, word, kq_zad_compilecheckalldefine);
    kq_zad_compilefield(gel, line, 2, declared, kq_zad_compilecheckdefine);
    kq_tvariablekind kind = kq_type_variablekind(word);
    if (kind == KQ_VARIABLE_NONE) return kq_type_invalidtype(linenumber, line);
    if (kq_zad_compilestate()->currentfunction != -1) return kq_type_local(gel, line, kind, declared);
    // Strings leave here before kq_type_globalvariable because they live in the class's own string
    // data, not among the machine's variables, and their kind would be mistaken there for a
    // declared type.
    if (kind == KQ_VARIABLE_STRING) return kq_type_globalstring(gel, line, linenumber, declared);
    return kq_type_globalvariable(gel, line, linenumber, kind, declared);
}

// ---- Types and members ----

struct kq_tmemberword {
    const char* word;
    int32_t typecode;
    int32_t size;
};

// The size is what the member takes up inside the type and the code tells how it is read. A
// "string" member thus occupies 512 bytes in place, although its code is the one of a pointer.
const kq_tmemberword kq_type_memberwords[] = {
    {"int", KQ_GELFIELD_INT, 4},       {"float", KQ_GELFIELD_FLOAT, 4},       {"long", KQ_GELFIELD_LONGVOID, 8},
    {"void", KQ_GELFIELD_LONGVOID, 8}, {"string", KQ_GELFIELD_LONGVOID, 512}, {"int8", KQ_GELFIELD_INT8, 1},
    {"uint8", KQ_GELFIELD_UINT8, 1},   {"int16", KQ_GELFIELD_INT16, 2},       {"uint16", KQ_GELFIELD_UINT16, 2},
    {"int32", KQ_GELFIELD_INT32, 4},   {"uint32", KQ_GELFIELD_UINT32, 4},     {"int64", KQ_GELFIELD_INT64, 8},
    {"uint64", KQ_GELFIELD_UINT64, 8}, {"float32", KQ_GELFIELD_FLOAT32, 4},   {"float64", KQ_GELFIELD_FLOAT64, 8},
};

// Size of a pointer member of a declared type.
constexpr int32_t kq_type_pointersize = 8;

// The code and size a member's type word gives; false for a word that is no type.
bool kq_type_memberword(const kq_tgelcompilestate* state, const char* word, int32_t* typecode, int32_t* size)
{
    // These words are tried before the declared types, so a declared type with the same name would
    // not be reached.
    for (const kq_tmemberword& row : kq_type_memberwords)
        if (kq_zad_sametext(word, row.word)) {
            *typecode = row.typecode;
            *size = row.size;
            return true;
        }
    // The type being defined is already in typenames, so it may have a pointer member of its own
    // type. Codes from KQ_GELMEMBER_TYPE up carry the type's index, and kq_lexical_memberclass
    // reads them all as void.
    int type = kq_stringarray_getstringindex(state->typenames, word);
    if (type >= 0) {
        *typecode = KQ_GELMEMBER_TYPE + type;
        *size = kq_type_pointersize;
        return true;
    }
    // The written size is kept whatever the code: "1" is a uint8, "2" and "3" are a uint16, and
    // "16" reserves 16 bytes that are read as an int.
    if (word[0] < '0' || word[0] > '9') return false;
    // A size in bytes: read as a byte, a 16-bit word or an int.
    *size = kq_str_dectoint(word);
    *typecode = *size <= 1 ? KQ_GELFIELD_UINT8 : *size <= 3 ? KQ_GELFIELD_UINT16 : KQ_GELFIELD_INT;
    return true;
}

void kq_type_sizedefine(const char* name, int32_t size)
{
    char define[KQ_GEL_TEXTSIZE];
    char value[16];
    // The longest 32-bit value, "-2147483648", needs 12 characters with its terminator, so 16 are
    // enough.
    std::snprintf(value, sizeof value, "%d", size);
    if (kq_zad_compilejoin(define, {"sizeof::", name})) kq_zad_compileadddefine(define, value);
}

// Appends a member at the end of a type; the type grows by its size.
void kq_type_addmember(int type, const char* name, int32_t typecode, int32_t size)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    kq_tgeltype* record = state->types.data + type;
    // Member names of all types share one list. The user value tells which type a name belongs to
    // and the user id its position in that type, so the id has to be taken before the member is
    // appended.
    int index = kq_stringarray_insertstring(state->membernames, name);
    kq_stringarray_setuservalue(state->membernames, index, type);
    kq_stringarray_setuserid(state->membernames, index, record->members.count);
    *kq_zad_arrayappend(&record->members) = kq_tgelmember{index, typecode, size, record->size};
    // The size before this addition was the member's offset. Members are packed without padding:
    // an int8 followed by an int lie at offsets 0 and 1, and the type then has size 5.
    record->size += size;
    kq_type_sizedefine(name, size);
}

int kq_type_member(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    char word[KQ_GEL_TEXTSIZE];
    if (!kq_zad_compilenewname(gel, line, 1, name)) return kq_type_nameerror(linenumber, line);
    kq_zad_compilefield(gel, line, 2, word, kq_zad_compilecheckdefine);
    int32_t typecode, size;
    // The word is checked before anything is added, so a bad one leaves the type unchanged;
    // typecode and size have no value until this call succeeds.
    if (!kq_type_memberword(state, word, &typecode, &size)) return kq_type_invalidtype(linenumber, line);
    kq_type_addmember(state->currenttype, name, typecode, size);
    // The member is bound by its own name. In "p.owner->run()" the lookup first tries "p.owner"
    // and then the text after the point, "owner", which finds this binding.
    kq_type_bindtoclass(name, word);
    return 1;
}

// A new type with its names ("sizeof::" and the name for its size); its index.
int kq_type_new(const char* name, int32_t size)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char sizename[KQ_GEL_TEXTSIZE];
    kq_zad_compilejoin(sizename, {"sizeof::", name});
    // types, typenames and typesizenames grow together, one entry each, because an index found in
    // typenames is used directly as an index into types. Adding to one of them alone would shift
    // every later type.
    kq_zad_arrayappend(&state->types)->size = size;
    kq_stringarray_insertstring(state->typenames, name);
    kq_stringarray_insertstring(state->typesizenames, sizename);
    return state->types.count - 1;
}

// The name of a new type (operand 1) after the checks every type statement makes.
bool kq_type_newtype(kq_tgel* gel, const char* line, int linenumber, const char* keyword, int count, char* name)
{
    // The result of the error call is returned as this function's false, which relies on
    // kq_zad_compilekeyworderror returning 0.
    if (kq_zad_compilecheckinstruction(line, count) < 0)
        return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
    // There is a single currenttype, to which "dim" adds its members, so type statements cannot
    // nest.
    if (kq_zad_compilestate()->currenttype != -1)
        return kq_zad_compilekeyworderror(keyword, ", can not be used in an other 'type'.", linenumber, line);
    if (!kq_zad_compilenewname(gel, line, 1, name))
        return kq_zad_compilekeyworderror(keyword, ", type_name error", linenumber, line);
    return true;
}

// The keyword of a template's line, substituted.
bool kq_type_iskeyword(kq_tgel* gel, const char* line, const char* keyword)
{
    // The substitution is done on a copy of the field, so the line itself can still be stored as
    // read.
    char word[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 0, word, kq_zad_compilecheckalldefine);
    return kq_zad_sametext(word, keyword);
}

} // namespace

// A name that is already bound is given the new scope instead of a second entry, so the latest
// declaration of a name decides how its "->" calls are rewritten from then on.
void kq_zad_compilebindobject(const char* name, int classtype)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    int index = kq_stringarray_getstringindex(state->objectnames, name);
    if (index < 0) index = kq_stringarray_insertstring(state->objectnames, name);
    kq_stringarray_setuservalue(state->objectnames, index, classtype);
}

int kq_zad_compiledim(kq_tgel* gel, const char* line, int linenumber)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 2) < 0)
        return kq_zad_compilekeyworderror("dim", ", invalid argument.", linenumber, line);
    // A local's "dim" generates a push that belongs to the start of the body, so it is refused
    // once functionreturned is set.
    if (state->currentfunction != -1 && state->functionreturned)
        return kq_zad_compilekeyworderror("dim", ", must be used at the begining of a function.", linenumber, line);
    // The order matters: an open enum takes the line before an open type does, and an open type
    // before a variable. Inside a type, "dim" thus adds a member even when a function is open.
    if (state->enumopen) return kq_zad_compileenummember(gel, line, linenumber);
    if (state->currenttype != -1) return kq_type_member(gel, line, linenumber);
    return kq_type_variable(gel, line, linenumber);
}

int kq_zad_compiletypedef(kq_tgel* gel, const char* line, int linenumber)
{
    char name[KQ_GEL_TEXTSIZE];
    if (!kq_type_newtype(gel, line, linenumber, "typedef", 1, name)) return 0;
    // currenttype stays -1, so no "endtype" is expected and following "dim" lines do not add
    // members to this type.
    kq_type_new(name, kq_type_pointersize);
    return 1;
}

// A type derived from a parent holds the parent as its first member, "name_@parent".
int kq_zad_compiletype(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char name[KQ_GEL_TEXTSIZE];
    char parent[KQ_GEL_TEXTSIZE];
    if (!kq_type_newtype(gel, line, linenumber, "type", 2, name)) return 0;
    state->currenttype = kq_type_new(name, 0);
    kq_zad_compilefield(gel, line, 2, parent, kq_zad_compilecheckdefine);
    // The word "nothing" stands for no parent; the type then starts empty at size 0.
    if (kq_zad_sametext(parent, "nothing")) return 1;
    int parenttype = kq_stringarray_getstringindex(state->typenames, parent);
    if (parenttype < 0 || parenttype >= state->types.count)
        return kq_zad_compilekeyworderror("type", ", inherited_name error", linenumber, line);
    char member[KQ_GEL_TEXTSIZE];
    if (!kq_zad_compilejoin(member, {name, "_@parent"})) return 0;
    // The parent takes its whole size at offset 0, so the offsets of its members also hold in the
    // derived type. With a parent of 12 bytes, the first member declared here lies at offset 12.
    kq_type_addmember(state->currenttype, member, KQ_GELFIELD_LONGVOID, state->types.data[parenttype].size);
    return 1;
}

// A type without members takes the size of a pointer.
int kq_zad_compileendtype(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0)
        return kq_zad_compilekeyworderror("endtype", ", invalid argument", linenumber, line);
    if (state->currenttype == -1)
        return kq_zad_compilekeyworderror("endtype", ", used without 'type'.", linenumber, line);
    kq_tgeltype* type = state->types.data + state->currenttype;
    // The size is still 0 when there was neither a parent nor a member; such a type ends with 8.
    if (type->size == 0) type->size = kq_type_pointersize;
    state->currenttype = -1;
    return 1;
}

// The template's body is stored as read, nested templates included, to be compiled when a call
// expands it.
int kq_zad_compiletemplate(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    int count = kq_zad_compilegetnbparaminstruction(line);
    if (count < 2) return kq_zad_compilekeyworderror("template", ", invalid argument", linenumber, line);
    char name[KQ_GEL_TEXTSIZE];
    char parameters[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 1, name, kq_zad_compilecheckalldefine);
    kq_zad_compilefield(gel, line, 2, parameters, kq_zad_compilecheckdefine);
    // The index is kept because it still finds the template if the array moves, which the record
    // pointer would not.
    int index = state->templates.count;
    kq_tgeltemplate* record = kq_zad_arrayappend(&state->templates);
    kq_stringarray_insertstring(state->templatenames, name);
    kq_zad_copytext(record->text.text, line);
    // The operand count includes the template's name: "template t,a,b" has 3 operands and 2
    // parameters. A second operand "nothing" means none.
    record->nbparam = kq_zad_sametext(parameters, "nothing") ? 0 : count - 1;
    // The name is read again, this time unsubstituted, for the stored opening line; templatenames
    // already holds the substituted one.
    kq_zad_getfield(name, line, 1);
    if (!kq_zad_compileaddline(&record->lines, {"template ", name})) return 0;
    char body[KQ_GEL_TEXTSIZE];
    // depth counts the open templates, starting with this one. A nested template raises it to 2,
    // its "endtemplate" lowers it to 1 and is stored with the body, and the next one reaches 0 and
    // ends the reading without being stored.
    for (int depth = 1; kq_zad_compilereadline(gel, body) != -1;) {
        if (kq_type_iskeyword(gel, body, "template")) {
            depth++;
        } else if (kq_type_iskeyword(gel, body, "endtemplate")) {
            // Errors in the body are reported at state->line, the line just read, because
            // linenumber still refers to the opening "template" line.
            if (kq_zad_compilecheckinstruction(body, 0) < 0)
                return kq_zad_compilekeyworderror("endtemplate", ", invalid argument", state->line, body);
            if (--depth == 0) return 1;
        }
        kq_zad_copytext(kq_zad_arrayappend(&state->templates.data[index].lines)->text, body);
    }
    // The input ended with a template still open, so the error points to the line that opened it.
    return kq_zad_compilekeyworderror("template", ", 'endtemplate' instruction missing", linenumber, line);
}

// kq_zad_compiletemplate reads the closing line of a template itself, so an "endtemplate" that is
// dispatched here has no template to close.
int kq_zad_compileendtemplate(kq_tgel*, const char* line, int linenumber)
{
    return kq_zad_compilekeyworderror("endtemplate", ", 'template' instruction missing", linenumber, line);
}

// The class takes its name; "name::self" then stands for "this".
int kq_zad_compileclass(kq_tgel* gel, const char* line, int linenumber)
{
    char name[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilecheckinstruction(line, 1) < 0)
        return kq_zad_compilekeyworderror("class", ", invalid argument", linenumber, line);
    kq_zad_getfield(name, line, 1);
    // Classes in memory are searched by the name as written; the substitution below then changes
    // the name in place, and that result is compared with the current name and stored.
    if (kq_zad_getnamedclass(name))
        return kq_zad_compilekeyworderror("class", ", an other class with same name allready in memory.", linenumber,
                                          line);
    kq_zad_compilecheckalldefine(gel, name);
    if (std::strcmp(gel->name, name) == 0)
        return kq_zad_compilekeyworderror("class", ", class allready defined.", linenumber, line);
    kq_zad_copytext(gel->name, name);
    char define[KQ_GEL_TEXTSIZE];
    // The define is pushed as an instruction line instead of being added directly. The statement
    // fails if the joined text does not fit or the push fails.
    return kq_zad_compilejoin(define, {"define ", name, "::self,this"}) && kq_zad_compilepushmacroinstruction(define);
}
