// The lexical scanner: symbols and expressions of a line, the register class of an operand or a
// function's result, and the rewriting of method calls written on class-bound variables.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

bool kq_lexical_isquote(char c)
{
    return c == '"' || c == '\'';
}

bool kq_lexical_isdigit(char c)
{
    return c >= '0' && c <= '9';
}

// What a character is to a word, as a table: the scanner asks it of every character of a line.
enum kq_tlexicalkind : uint8_t { kq_lexical_other, kq_lexical_letter, kq_lexical_quote };
struct kq_twordchars {
    kq_tlexicalkind kind[256] = {};
    constexpr kq_twordchars()
    {
        for (int c = 0; c < 256; c++)
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' ||
                c == '$' || c == '@' || c == ':')
                kind[c] = kq_lexical_letter;
        kind[static_cast<uint8_t>('"')] = kind[static_cast<uint8_t>('\'')] = kq_lexical_quote;
    }
};
constexpr kq_twordchars kq_lexical_wordchars;

kq_tlexicalkind kq_lexical_kind(char c)
{
    return kq_lexical_wordchars.kind[static_cast<uint8_t>(c)];
}

bool kq_lexical_isword(char c)
{
    return kq_lexical_kind(c) != kq_lexical_other;
}

// Finds the symbol that starts at or after position *at, in place: its length, with its start in
// the line, or 0 at the end of the line or at a comment (*at then unchanged). A quoted section
// inside a word runs to its closing quote (or the end of the line).
int kq_lexical_span(const char* line, int* at, int* start)
{
    int i = *at;
    while (line[i] == ' ') i++;
    char c = line[i];
    if (!c || c == ';' || (c == '/' && (line[i + 1] == '/' || line[i + 1] == '*'))) return 0;
    *start = i;
    if (!kq_lexical_isword(c)) {
        *at = i + 1;
        return 1;
    }
    for (;;) {
        const kq_tlexicalkind kind = kq_lexical_kind(line[i]);
        if (kind == kq_lexical_letter) {
            i++;
            continue;
        }
        if (kind == kq_lexical_other) break;
        const char quote = line[i++];
        while (line[i] && line[i] != quote) i++;
        if (line[i]) i++;
    }
    *at = i;
    return i - *start;
}

// Reads the symbol that starts at or after position *at; its length, or 0 at the end of the line
// or at a comment. A symbol keeps the first 511 characters of its word.
int kq_lexical_next(const char* line, int* at, char* symbol)
{
    int start = 0;
    const int length = std::min(kq_lexical_span(line, at, &start), KQ_STR_MAXLENGTH);
    std::memcpy(symbol, line + start, static_cast<size_t>(length));
    symbol[length] = 0;
    return length;
}

bool kq_lexical_is(const char* symbol, char c)
{
    return symbol[0] == c && symbol[1] == 0;
}

// Reads a bracket group after its opening symbol up to the symbol that closes it, appending the
// symbols inside to out (of length characters); a call's argument list separates its arguments
// with "),(". False when the line ends first.
bool kq_lexical_group(const char* line, int* at, char* out, size_t length, char open, char close, bool call)
{
    for (int depth = 1;;) {
        // Each symbol is appended from the line where it stands.
        int start = 0;
        const int symbollength = std::min(kq_lexical_span(line, at, &start), KQ_STR_MAXLENGTH);
        if (symbollength == 0) return false;
        const char single = symbollength == 1 ? line[start] : 0;
        if (single == open) depth++;
        if (single == close && --depth == 0) return !call || kq_zad_compileappendat(out, &length, ")}");
        if (call && depth == 1 && single == ',')
            kq_zad_compileappendat(out, &length, "),(");
        else
            kq_zad_compileappendat(out, &length, line + start, static_cast<size_t>(symbollength));
    }
}

// Reads the expression that starts at *at into out; false at the end of the line (the compile
// state then marks an error when the line ends inside a group).
bool kq_lexical_expression(const char* line, int* at, char* out)
{
    char symbol[KQ_GEL_TEXTSIZE];
    out[0] = 0;
    const int symbollength = kq_lexical_next(line, at, symbol);
    if (!symbollength) return false;
    bool closed = true;
    if (kq_lexical_is(symbol, '(')) {
        closed = kq_lexical_group(line, at, out, 0, '(', ')', false);
    } else if (kq_lexical_is(symbol, '{')) {
        closed = kq_lexical_group(line, at, out, 0, '{', '}', false);
    } else {
        size_t length = static_cast<size_t>(symbollength);
        std::memcpy(out, symbol, length + 1);
        char next[KQ_GEL_TEXTSIZE];
        int after = *at;
        if (kq_lexical_isword(symbol[0]) && kq_lexical_next(line, &after, next) && kq_lexical_is(next, '(')) {
            *at = after;
            kq_zad_compileappendat(out, &length, "{(", 2);
            closed = kq_lexical_group(line, at, out, length, '(', ')', true);
        }
    }
    if (!closed) {
        if (kq_tgelcompilestate* state = kq_zad_compilestate()) state->compileerror = 1;
        return false;
    }
    return true;
}

bool kq_lexical_isone(const char* text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (kq_zad_sametext(text, word)) return true;
    return false;
}

// The machine instructions a call may name as functions, with their result class.
int kq_lexical_instructionclass(const char* name)
{
    if (kq_lexical_isone(name, {"peekint8", "peekuint8", "peekint16", "peekuint16", "peekint32", "peekuint32",
                                "peekint64", "peekuint64", "peekint", "casttoint"}))
        return KQ_GEL_INT;
    if (kq_lexical_isone(name, {"peekfloat32", "peekfloat64", "peekfloat", "casttofloat"})) return KQ_GEL_FLOAT;
    if (kq_lexical_isone(name, {"peeklong", "peekvoid", "addressof", "casttolong", "casttovoid"})) return KQ_GEL_VOID;
    return -1;
}

// The class a type word gives ("nothing" counts as the caller says).
int kq_lexical_typeclass(const kq_tgelcompilestate* state, const char* type, int nothing)
{
    if (kq_zad_sametext(type, "nothing")) return nothing;
    if (kq_zad_sametext(type, "int")) return KQ_GEL_INT;
    if (kq_zad_sametext(type, "float")) return KQ_GEL_FLOAT;
    if (kq_lexical_isone(type, {"long", "void", "string"}) ||
        kq_stringarray_getstringindex(state->typenames, type) >= 0)
        return KQ_GEL_VOID;
    return -1;
}

// The type word of field n of a declared function's line, substituted; false when the function
// is not declared.
bool kq_lexical_declaredtype(kq_tgel* gel, const char* name, int n, char* type)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    int index = kq_stringarray_getstringindex(state->functionnames, name);
    if (index < 0 || index >= state->functions.count) return false;
    kq_zad_compilefield(gel, state->functions.data[index].declaration.text, n, type, kq_zad_compilecheckalldefine);
    return true;
}

// The class of a member's type code. Members declared int8, int64 and uint64 are integers, as the
// machine reads them.
int kq_lexical_memberclass(int typecode)
{
    if (typecode >= KQ_GELMEMBER_TYPE) return KQ_GEL_VOID;
    switch (typecode) {
    case KQ_GELFIELD_FLOAT:
    case KQ_GELFIELD_FLOAT32:
    case KQ_GELFIELD_FLOAT64: return KQ_GEL_FLOAT;
    case KQ_GELFIELD_LONGVOID: return KQ_GEL_VOID;
    default: return KQ_GEL_INT;
    }
}

// The class of a variable of the machine: declared types are pointers.
int kq_lexical_variableclass(const kq_tgel* gel, const char* text)
{
    const kq_tgelcontainer* machine = ptr_tgelcontainer;
    int index = kq_stringarray_getstringindex(machine->variablenames, text);
    if (index < 0) {
        char full[KQ_GEL_TEXTSIZE];
        if (kq_zad_compilejoin(full, {gel->name, "::", text}))
            index = kq_stringarray_getstringindex(machine->variablenames, full);
    }
    if (index < 0 || index >= machine->nbvariable) return -1;
    int type = machine->variables[index].type;
    return type > KQ_GEL_VOID ? KQ_GEL_VOID : type;
}

bool kq_lexical_isdataname(const kq_tgel* gel, const char* text)
{
    return kq_stringarray_getstringindex(gel->stringentrynames, text) >= 0 ||
           kq_stringarray_getstringindex(gel->valueentrynames, text) >= 0 ||
           kq_stringarray_getstringindex(gel->byteentrynames, text) >= 0;
}

// ---- Method calls on class-bound variables ----

bool kq_lexical_isobjectchar(char c)
{
    return kq_lexical_isdigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$' || c == '.' ||
           c == ':' || c == '_';
}

// The position of the first "->" outside quotes at or after `from`, or -1. Two double quotes in a
// row inside a double-quoted section stand for one (single quotes likewise).
int kq_lexical_findarrow(const char* line, int from)
{
    char quote = 0;
    for (int i = 0; line[i] && i < KQ_STR_MAXLENGTH; i++) {
        char c = line[i];
        if (quote) {
            if (c == quote && line[i + 1] == quote)
                i++;
            else if (c == quote)
                quote = 0;
        } else if (kq_lexical_isquote(c)) {
            quote = c;
        } else if (i >= from && c == '-' && line[i + 1] == '>') {
            return i;
        }
    }
    return -1;
}

// The object name written before the arrow, collected leftwards (blanks and tabs passed over);
// `stop` is the position of the character that ended it (-1 at the start of the line) and
// `afterpoint` the text after the leftmost point taken (empty without one).
void kq_lexical_objectname(const char* line, int arrow, char* name, int* stop, char* afterpoint)
{
    char reversed[KQ_GEL_TEXTSIZE];
    int length = 0;
    int i = arrow - 1;
    for (; i >= 0; i--) {
        char c = line[i];
        if (c == ' ' || c == '\t') continue;
        if (!kq_lexical_isobjectchar(c)) break;
        if (length < KQ_STR_MAXLENGTH) reversed[length++] = c;
    }
    *stop = i;
    for (int k = 0; k < length; k++) name[k] = reversed[length - 1 - k];
    name[length] = 0;
    const char* point = kq_zad_findchar(name, '.');
    kq_zad_copytext(afterpoint, point ? point + 1 : "");
}

// The class scope a collected name is bound to, or -1.
int kq_lexical_boundscope(const kq_tgelcompilestate* state, const char* name, const char* afterpoint)
{
    int index = kq_stringarray_getstringindex(state->objectnames, name);
    if (index < 0 && afterpoint[0]) index = kq_stringarray_getstringindex(state->objectnames, afterpoint);
    return index < 0 ? -1 : kq_stringarray_getuservalue(state->objectnames, index);
}

// Writes the call of the scoped function for the arrow at `arrow`; false when it does not fit.
bool kq_lexical_rewritearrow(char* line, int arrow, const char* object, int stop, const char* scope)
{
    char rewritten[KQ_GEL_TEXTSIZE];
    int leading = 0;
    if (stop < 0)
        while (line[leading] == ' ' || line[leading] == '\t') leading++;
    std::memcpy(rewritten, line, static_cast<size_t>(stop < 0 ? leading : stop + 1));
    rewritten[stop < 0 ? leading : stop + 1] = 0;
    size_t scopelength = std::strlen(scope);
    bool joined = scopelength > 0 && (scope[scopelength - 1] == '_' || scope[scopelength - 1] == ':');
    if (!kq_zad_compileappend(rewritten, scope) || (!joined && !kq_zad_compileappend(rewritten, "_"))) return false;
    const char* method = line + arrow + 2;
    const char* open = std::strchr(method, '(');
    if (!open) {
        if (!kq_zad_compileappend(rewritten, method)) return false;
    } else {
        char part[KQ_GEL_TEXTSIZE];
        kq_str_middle(part, method, 0, static_cast<int>(open - method) + 1);
        if (!kq_zad_compileappend(rewritten, part) || !kq_zad_compileappend(rewritten, object)) return false;
        const char* rest = open + 1;
        while (*rest == ' ' || *rest == '\t') rest++;
        kq_str_middle(part, open + 1, 0, static_cast<int>(rest - open - 1));
        if (!kq_zad_compileappend(rewritten, part)) return false;
        if (*rest != ')' && !kq_zad_compileappend(rewritten, ",")) return false;
        if (!kq_zad_compileappend(rewritten, rest)) return false;
    }
    kq_zad_copytext(line, rewritten);
    return true;
}

} // namespace

kq_tzadlexicalcursor kq_zad_lexicalcursor(const char* line)
{
    return {line, 0, false};
}

int kq_zad_lexicalnextsymbol(kq_tzadlexicalcursor* cursor, char* out)
{
    out[0] = 0;
    if (cursor->ended || !kq_lexical_next(cursor->line, &cursor->at, out)) {
        cursor->ended = true;
        return -1;
    }
    return 0;
}

int kq_zad_lexicalnextexpression(kq_tzadlexicalcursor* cursor, char* out)
{
    if (cursor->ended || !kq_lexical_expression(cursor->line, &cursor->at, out)) {
        cursor->ended = true;
        out[0] = 0;
        return -1;
    }
    return 0;
}

int kq_zad_lexicalskipexpressions(kq_tzadlexicalcursor* cursor, int n)
{
    char passed[KQ_GEL_TEXTSIZE];
    for (int k = 0; k < n; k++)
        if (kq_zad_lexicalnextexpression(cursor, passed) < 0) return -1;
    return 0;
}

int kq_zad_lexicalgetsymbol(char* out, const char* line, int n)
{
    kq_tzadlexicalcursor cursor = kq_zad_lexicalcursor(line);
    for (int k = 0; k < n; k++)
        if (kq_zad_lexicalnextsymbol(&cursor, out) < 0) return -1;
    return kq_zad_lexicalnextsymbol(&cursor, out);
}

int kq_zad_lexicalgetexpression(char* out, const char* line, int n)
{
    kq_tzadlexicalcursor cursor = kq_zad_lexicalcursor(line);
    if (kq_zad_lexicalskipexpressions(&cursor, n) < 0) {
        out[0] = 0;
        return -1;
    }
    return kq_zad_lexicalnextexpression(&cursor, out);
}

int kq_zad_gettype(kq_tgel* gel, const char* operand)
{
    if (!gel || !operand[0]) return -1;
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    char text[KQ_GEL_TEXTSIZE];
    kq_zad_copytext(text, operand);
    kq_zad_compilecheckalldefine(gel, text);
    if (kq_lexical_isdigit(text[0]) || (text[0] == '-' && kq_lexical_isdigit(text[1])))
        return kq_zad_findchar(text, '.') ? KQ_GEL_FLOAT : KQ_GEL_INT;
    int constant = kq_stringarray_getstringindex(state->constnames, text);
    int kind = constant < 0 ? -1 : kq_stringarray_getuservalue(state->constnames, constant);
    if (kind >= 0) return kind > KQ_GEL_VOID ? KQ_GEL_VOID : kind;
    int variable = kq_lexical_variableclass(gel, text);
    if (variable >= 0) return variable;
    const char* point = kq_zad_findchar(text, '.');
    if (const kq_tgelmember* member = point ? kq_zad_compilemember(point + 1) : nullptr)
        return kq_lexical_memberclass(member->typecode);
    if (kq_stringarray_getstringindex(gel->labelnames, text) >= 0) return KQ_GEL_INT;
    if (kq_zad_sameprefix(text, "string::") || kq_zad_sametext(text, "this") || kq_lexical_isdataname(gel, text) ||
        kq_zad_sameprefix(text, "class::"))
        return KQ_GEL_VOID;
    if (kq_zad_sameprefix(text, "const::")) return KQ_GEL_INT;
    return kq_zad_getfunctiontype(gel, text);
}

int kq_zad_getfunctiontype(kq_tgel* gel, const char* name)
{
    if (!name[0]) return -1;
    int instruction = kq_lexical_instructionclass(name);
    if (instruction >= 0) return instruction;
    char type[KQ_GEL_TEXTSIZE];
    if (!kq_lexical_declaredtype(gel, name, 1, type)) return -1;
    return kq_lexical_typeclass(kq_zad_compilestate(), type, -1);
}

int kq_zad_getfunctionparamtype(kq_tgel* gel, const char* name, int k)
{
    char type[KQ_GEL_TEXTSIZE];
    if (!kq_lexical_declaredtype(gel, name, 2 * k + 3, type)) return -1;
    return kq_lexical_typeclass(kq_zad_compilestate(), type, KQ_GEL_INT);
}

void kq_zad_precompileclasstype(char* line)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_stringarray_getnbstring(state->objectnames) == 0) return;
    char object[KQ_GEL_TEXTSIZE];
    char afterpoint[KQ_GEL_TEXTSIZE];
    for (int arrow = kq_lexical_findarrow(line, 0); arrow >= 0;) {
        int stop;
        kq_lexical_objectname(line, arrow, object, &stop, afterpoint);
        int scope = kq_lexical_boundscope(state, object, afterpoint);
        if (scope < 0) {
            arrow = kq_lexical_findarrow(line, arrow + 2);
            continue;
        }
        if (!kq_lexical_rewritearrow(line, arrow, object, stop, kq_zad_name(state->classtypenames, scope))) return;
        arrow = kq_lexical_findarrow(line, 0);
    }
}
