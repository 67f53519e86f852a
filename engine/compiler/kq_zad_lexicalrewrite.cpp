// Statement and expression rewriting: calls written with parentheses, assignments, compound
// assignments and infix expressions become instruction lines on temporary registers, and the
// parenthesised control statements get their label lines. Operators have one precedence and apply
// from left to right; only brackets group.
#include <cstring>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_str.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Expressions read from a statement and from a call's argument list.
constexpr int kq_rewrite_maxexpression = 512;
// A function's parameters and locals take the registers from 64 up.
constexpr int kq_rewrite_firstlocalregister = 64;

struct kq_toperator {
    char symbol;
    const char* instruction;
};

const kq_toperator kq_rewrite_operators[] = {
    {'+', "add"}, {'-', "sub"}, {'*', "mul"}, {'/', "div"}, {'%', "mod"},
    {'|', "or"},  {'&', "and"}, {'^', "xor"}, {'<', "sal"}, {'>', "sar"},
};

const char* const kq_rewrite_comparisons[] = {
    "==", "!=", "<>", "<", "<=", ">", ">=", "||", "!|", "&&", "!&", "^^", "!^"};

// Instructions whose second operand the peephole pass may replace by the value moved into it.
const char* const kq_rewrite_twooperand[] = {"mov", "or",  "and", "xor", "add", "sub",
                                             "mul", "div", "mod", "sal", "sar"};

using kq_tlines = std::vector<kq_tgelgeneratedline>;

// One statement's rewriting.
struct kq_trewrite {
    kq_tgel* gel;
    kq_tgelcompilestate* state;
    const char* statement;
    kq_tgelgenerated generated;
    int limit; // temporaries stay below this register number
};

const char* kq_rewrite_instruction(const char* symbol)
{
    if (!symbol[0] || symbol[1]) return nullptr;
    for (const kq_toperator& op : kq_rewrite_operators)
        if (op.symbol == symbol[0]) return op.instruction;
    return nullptr;
}

template <size_t N> bool kq_rewrite_isone(const char* text, const char* const (&words)[N])
{
    for (const char* word : words)
        if (kq_zad_sametext(text, word)) return true;
    return false;
}

bool kq_rewrite_is(const char* text, const char* word)
{
    return std::strcmp(text, word) == 0;
}

bool kq_rewrite_isdigit(char c)
{
    return c >= '0' && c <= '9';
}

void kq_rewrite_add(kq_trewrite* r, std::initializer_list<const char*> parts)
{
    kq_zad_generate(&r->generated, parts);
}

void kq_rewrite_fail(kq_trewrite* r)
{
    r->state->compileerror = 1;
}

// A new temporary; false (the statement refused) when the registers it may use are all taken.
bool kq_rewrite_temporary(kq_trewrite* r, int* n)
{
    if (r->state->nexttempregister >= r->limit) {
        if (!r->state->compileerror)
            kq_zad_compileerror("Error: Expression needs too many temporary registers", r->state->line, r->statement);
        kq_rewrite_fail(r);
        return false;
    }
    *n = r->state->nexttempregister++;
    return true;
}

void kq_rewrite_process(kq_trewrite* r, char* out, const char* expression, int wanted);

// Saves (or, with "popreg ", restores) the registers a call of a script function must keep: the
// statement's temporaries below n, and the registers holding the values of the open selects, as
// the function's own selects use the same registers.
void kq_rewrite_savedregisters(kq_trewrite* r, bool save, int n, const char* instruction)
{
    if (!save) return;
    int registers[2 * KQ_GEL_NBREGISTER];
    int count = 0;
    for (int j = 1; j < n; j++) registers[count++] = j;
    for (int k = 0; k < r->state->selectstack.count; k++) registers[count++] = kq_zad_compileselectregister(k);
    bool restore = std::strcmp(instruction, "popreg ") == 0;
    for (int i = 0; i < count; i++)
        kq_rewrite_add(r, {instruction, kq_zad_compiledecimal(registers[restore ? count - 1 - i : i]).text});
}

// A call name{(a),(b),...} with its temporary n: the arguments rewritten by the classes of the
// declared parameters, the caller's temporaries saved around a script function, the result moved
// into a temporary. The call line keeps the name as written; the declaration is looked up under
// the name it stands for (a define, or a class scope's function written "scope::name").
void kq_rewrite_call(kq_trewrite* r, char* out, const char* text, int n)
{
    char name[KQ_GEL_TEXTSIZE];
    char declared[KQ_GEL_TEXTSIZE];
    char arguments[KQ_GEL_TEXTSIZE];
    char argument[KQ_GEL_TEXTSIZE];
    char value[KQ_GEL_TEXTSIZE];
    char call[KQ_GEL_TEXTSIZE];
    kq_zad_lexicalgetexpression(name, text, 0);
    kq_zad_copytext(declared, name);
    kq_zad_compilecheckdefine(r->gel, declared);
    if (kq_zad_lexicalgetexpression(arguments, text, 1) < 0) kq_zad_copytext(arguments, text);
    kq_zad_compilejoin(call, {name, " "});
    int taken = 0;
    for (int k = 0; k < kq_rewrite_maxexpression && kq_zad_lexicalgetexpression(argument, arguments, k) == 0; k++) {
        int wanted = kq_zad_getfunctionparamtype(r->gel, declared, taken);
        kq_rewrite_process(r, value, argument, wanted < 0 ? KQ_GEL_INT : wanted);
        if (kq_rewrite_is(value, ",")) continue;
        if (k > 0) kq_zad_compileappend(call, ",");
        kq_zad_compileappend(call, value);
        taken++;
    }
    int index = kq_stringarray_getstringindex(r->state->functionnames, declared);
    int kind = index < 0 || index >= r->state->functions.count ? -1 : r->state->functions.data[index].functionkind;
    bool save = kind != -1 && kind != KQ_GELFUNCTION_EXTERN;
    kq_rewrite_savedregisters(r, save, n, "pushreg ");
    kq_rewrite_add(r, {call});
    kq_rewrite_savedregisters(r, save, n, "popreg ");
    int result = kq_zad_getfunctiontype(r->gel, declared);
    if (result < 0) return;
    char registerzero[8];
    kq_zad_compileregister(out, result, r->state->nexttempregister - 1);
    kq_zad_compileregister(registerzero, result, 0);
    kq_rewrite_add(r, {"mov ", out, ",", registerzero});
}

// The class of a term; -1 (after the report) for a term of no class.
int kq_rewrite_termclass(kq_trewrite* r, const char* term)
{
    int type = kq_zad_gettype(r->gel, term);
    if (type >= 0) return type;
    if (kq_rewrite_isdigit(term[0])) return std::strchr(term, '.') ? KQ_GEL_FLOAT : KQ_GEL_INT;
    kq_zad_compileerror("Error: Using invalid type", r->state->line, term);
    kq_rewrite_fail(r);
    return -1;
}

// The first term into the temporary: the temporary's file follows the term where an int
// expression meets another class, or a pointer expression a float.
bool kq_rewrite_firstterm(kq_trewrite* r, char* out, const char* text, int* i, int* wanted, int n)
{
    char term[KQ_GEL_TEXTSIZE];
    char value[KQ_GEL_TEXTSIZE];
    kq_zad_lexicalgetexpression(term, text, *i);
    kq_rewrite_process(r, value, term, *wanted);
    bool negate = kq_rewrite_is(value, "-");
    if (negate) {
        if (kq_zad_lexicalgetexpression(term, text, ++*i) < 0) {
            kq_rewrite_fail(r);
            return false;
        }
        kq_rewrite_process(r, value, term, *wanted);
    }
    int type = kq_rewrite_termclass(r, value);
    if (type < 0) return false;
    if (type != *wanted && (*wanted == KQ_GEL_INT || (*wanted == KQ_GEL_VOID && type == KQ_GEL_FLOAT))) {
        *wanted = type;
        kq_zad_compileregister(out, type, n);
    }
    kq_rewrite_add(r, {"mov ", out, ",", value});
    if (negate) kq_rewrite_add(r, {"neg ", out});
    ++*i;
    return true;
}

// The operators and terms after the first term, each applied to the temporary; false when an
// operator has nothing after it (the statement then ends without its assignment).
bool kq_rewrite_terms(kq_trewrite* r, const char* out, const char* text, int i, int wanted)
{
    char term[KQ_GEL_TEXTSIZE];
    char op[KQ_GEL_TEXTSIZE];
    char value[KQ_GEL_TEXTSIZE];
    kq_tzadlexicalcursor terms = kq_zad_lexicalcursor(text);
    kq_zad_lexicalskipexpressions(&terms, i);
    while (i < kq_rewrite_maxexpression && kq_zad_lexicalnextexpression(&terms, term) == 0) {
        kq_rewrite_process(r, op, term, wanted);
        i++;
        const char* instruction = kq_rewrite_instruction(op);
        if (!instruction) {
            kq_rewrite_fail(r);
            continue;
        }
        if (kq_zad_lexicalnextexpression(&terms, term) < 0) return false;
        kq_rewrite_process(r, value, term, wanted);
        i++;
        kq_rewrite_add(r, {instruction, " ", out, ",", value});
    }
    return true;
}

// Rewrites an expression into instruction lines; out receives the operand that holds its value.
void kq_rewrite_process(kq_trewrite* r, char* out, const char* expression, int wanted)
{
    char text[KQ_GEL_TEXTSIZE];
    char first[KQ_GEL_TEXTSIZE];
    char second[KQ_GEL_TEXTSIZE];
    kq_zad_copytext(text, expression);
    // A bracket group stands for its inner text; a term for itself.
    for (;;) {
        if (kq_zad_lexicalgetexpression(first, text, 0) < 0 || kq_zad_lexicalgetexpression(second, text, 1) == 0) break;
        if (kq_rewrite_is(first, text)) break;
        kq_zad_copytext(text, first);
    }
    if (kq_zad_lexicalgetexpression(second, text, 1) < 0 || kq_rewrite_isone(text, kq_rewrite_comparisons)) {
        kq_zad_copytext(out, text);
        return;
    }
    int n;
    if (!kq_rewrite_temporary(r, &n)) {
        kq_zad_copytext(out, text);
        return;
    }
    kq_zad_compileregister(out, wanted, n);
    char symbol[KQ_GEL_TEXTSIZE];
    if (kq_zad_lexicalgetsymbol(symbol, text, 1) == 0 && kq_rewrite_is(symbol, "{"))
        return kq_rewrite_call(r, out, text, n);
    char target[KQ_GEL_TEXTSIZE];
    char third[KQ_GEL_TEXTSIZE];
    kq_zad_lexicalgetexpression(target, text, 0);
    int start = kq_rewrite_is(second, "=")                                                      ? 2
                : kq_zad_lexicalgetexpression(third, text, 2) == 0 && kq_rewrite_is(third, "=") ? 3
                                                                                                : 0;
    int i = start;
    if (kq_rewrite_firstterm(r, out, text, &i, &wanted, n) && !kq_rewrite_terms(r, out, text, i, wanted)) return;
    if (start == 2) {
        kq_rewrite_add(r, {"mov ", target, ",", out});
    } else if (start == 3) {
        if (const char* instruction = kq_rewrite_instruction(second))
            kq_rewrite_add(r, {instruction, " ", target, ",", out});
    }
}

// ---- Peephole pass ----

// A field of a generated line, substituted; a quoted field stays quoted, so that it reads back the
// same when the line is written again.
struct kq_tfield {
    char text[KQ_GEL_TEXTSIZE];
    bool quoted;
};

kq_tfield kq_rewrite_field(kq_tgel* gel, const char* line, int n)
{
    kq_tfield field;
    int separator = kq_zad_getfield(field.text, line, n);
    field.quoted = separator >= 0 && (separator & 128);
    if (separator < 0) field.text[0] = 0;
    kq_zad_compilecheckalldefine(gel, field.text);
    return field;
}

// The field as it is written into a line.
void kq_rewrite_written(const kq_tfield& field, char* text)
{
    if (field.quoted)
        kq_zad_compilequote(text, field.text);
    else
        kq_zad_copytext(text, field.text);
}

// A number the fold may compute with: digits after an optional minus sign.
bool kq_rewrite_isnumber(const char* text)
{
    return kq_rewrite_isdigit(text[text[0] == '-' ? 1 : 0]);
}

// The value of "not" or "neg" applied to a number. A float is negated in its text, so that no
// digit is lost to the text conversion.
void kq_rewrite_fold(const char* instruction, const char* number, char* value)
{
    if (kq_rewrite_is(instruction, "not")) {
        kq_zad_copytext(value, kq_zad_compiledecimal(~kq_str_dectoint(number)).text);
    } else if (!std::strchr(number, '.')) {
        kq_zad_copytext(value, kq_zad_compiledecimal(-kq_str_dectoint(number)).text);
    } else if (number[0] == '-') {
        kq_zad_copytext(value, number + 1);
    } else {
        kq_zad_compilejoin(value, {"-", number});
    }
}

// Tries the rewrites on line i (a "mov T,Y") and the line after it; true when it rewrote.
bool kq_rewrite_peepholeat(kq_tgel* gel, kq_tlines* lines, int i)
{
    const char* line = (*lines)[static_cast<size_t>(i)].text;
    const char* next = (*lines)[static_cast<size_t>(i) + 1].text;
    kq_tfield keyword = kq_rewrite_field(gel, line, 0);
    if (!kq_zad_sametext(keyword.text, "mov")) return false;
    kq_tfield target = kq_rewrite_field(gel, line, 1);
    kq_tfield value = kq_rewrite_field(gel, line, 2);
    kq_tfield nextkeyword = kq_rewrite_field(gel, next, 0);
    kq_tfield nexttarget = kq_rewrite_field(gel, next, 1);
    char first[KQ_GEL_TEXTSIZE];
    char second[KQ_GEL_TEXTSIZE];
    char rewritten[KQ_GEL_TEXTSIZE];
    if (kq_rewrite_isone(nextkeyword.text, kq_rewrite_twooperand)) {
        if (!kq_zad_sametext(kq_rewrite_field(gel, next, 2).text, target.text)) return false;
        kq_rewrite_written(nexttarget, first);
        kq_rewrite_written(value, second);
        if (!kq_zad_compilejoin(rewritten, {nextkeyword.text, " ", first, ",", second})) return false;
    } else if ((kq_zad_sametext(nextkeyword.text, "not") || kq_zad_sametext(nextkeyword.text, "neg")) &&
               !value.quoted && kq_rewrite_isnumber(value.text) && kq_zad_sametext(nexttarget.text, target.text)) {
        kq_rewrite_fold(nextkeyword.text, value.text, second);
        kq_rewrite_written(target, first);
        if (!kq_zad_compilejoin(rewritten, {"mov ", first, ",", second})) return false;
    } else {
        return false;
    }
    kq_zad_copytext((*lines)[static_cast<size_t>(i)].text, rewritten);
    lines->erase(lines->begin() + i + 1);
    return true;
}

// Moves into a temporary that the next line only reads are merged into it, and negations of
// numbers are computed; after each rewrite the pass starts again from the first line.
void kq_rewrite_peephole(kq_tgel* gel, kq_tlines* lines)
{
    for (int i = 0; i + 1 < static_cast<int>(lines->size());) i = kq_rewrite_peepholeat(gel, lines, i) ? 0 : i + 1;
}

// ---- Statements ----

// Whether the line holds a bracket, or "=" as its second or third symbol. Those symbols are single
// characters: a line without any of them (most generated lines) is not read symbol by symbol.
bool kq_rewrite_hasexpression(const char* line)
{
    const char* c = line;
    while (*c && *c != '(' && *c != ')' && *c != '=') c++;
    if (!*c) return false;
    char symbol[KQ_GEL_TEXTSIZE];
    kq_tzadlexicalcursor symbols = kq_zad_lexicalcursor(line);
    for (int n = 0; n < kq_rewrite_maxexpression && kq_zad_lexicalnextsymbol(&symbols, symbol) == 0; n++)
        if (kq_rewrite_is(symbol, "(") || kq_rewrite_is(symbol, ")") ||
            ((n == 1 || n == 2) && kq_rewrite_is(symbol, "=")))
            return true;
    return false;
}

// The argument list of a call written as the line's first expression, and its expressions 0 to
// count - 1; false when the line is no such call, or the list lacks one of them or has an
// expression at `beyond`.
bool kq_rewrite_callarguments(const char* line, int count, int beyond, char (*expressions)[KQ_GEL_TEXTSIZE])
{
    char call[KQ_GEL_TEXTSIZE];
    char symbol[KQ_GEL_TEXTSIZE];
    char arguments[KQ_GEL_TEXTSIZE];
    char extra[KQ_GEL_TEXTSIZE];
    if (kq_zad_lexicalgetexpression(call, line, 0) < 0 || kq_zad_lexicalgetsymbol(symbol, call, 1) < 0 ||
        !kq_rewrite_is(symbol, "{") || kq_zad_lexicalgetexpression(arguments, call, 1) < 0)
        return false;
    kq_tzadlexicalcursor list = kq_zad_lexicalcursor(arguments);
    for (int k = 0; k < count; k++)
        if (kq_zad_lexicalnextexpression(&list, expressions[k]) < 0) return false;
    return kq_zad_lexicalskipexpressions(&list, beyond - count) < 0 || kq_zad_lexicalnextexpression(&list, extra) < 0;
}

// "for(V,A,OP,B,STEP)": the whole loop head, the body following; "next" closes it.
int kq_rewrite_for(kq_trewrite* r)
{
    char parts[9][KQ_GEL_TEXTSIZE];
    if (!kq_rewrite_callarguments(r->statement, 9, 10, parts))
        return kq_zad_compilekeyworderror("for", ", invalid argument", r->state->line, r->statement);
    const char* v = parts[0];
    int l = r->state->labelcounter;
    kq_rewrite_add(r, {v, "=", parts[2]});
    kq_rewrite_add(r, {"goto const::label@", kq_zad_compiledecimal(l + 1).text});
    kq_rewrite_add(r, {"label label@", kq_zad_compiledecimal(l).text});
    kq_rewrite_add(r, {v, "+=", parts[8]});
    kq_rewrite_add(r, {"label label@", kq_zad_compiledecimal(l + 1).text});
    kq_rewrite_add(r, {"if(", v, ",", parts[4], ",", parts[6], ")"});
    kq_rewrite_add(r, {"else"});
    kq_rewrite_add(r, {"goto const::label@", kq_zad_compiledecimal(l + 2).text});
    kq_rewrite_add(r, {"endif"});
    kq_zad_generatepush(&r->generated);
    *kq_zad_arrayappend(&r->state->forstack) = l;
    r->state->labelcounter += 4;
    return -1;
}

// "case(VALUE)": as the plain case.
int kq_rewrite_case(kq_trewrite* r)
{
    char value[1][KQ_GEL_TEXTSIZE];
    if (!kq_rewrite_callarguments(r->statement, 1, 1, value))
        return kq_zad_compilekeyworderror("case", ", invalid argument", r->state->line, r->statement);
    return kq_zad_compilecasevalue(value[0], r->state->line, r->statement) ? -1 : 0;
}

const char* const kq_rewrite_elseifs[] = {"elseif",  "elseif2", "elseif3", "elseif4",
                                          "elseif5", "elseif6", "elseif7", "elseif8"};

int kq_rewrite_statement(kq_trewrite* r)
{
    char keyword[KQ_GEL_TEXTSIZE];
    if (kq_zad_getfield(keyword, r->statement, 0) < 0) keyword[0] = 0;
    if (kq_rewrite_isone(keyword, kq_rewrite_elseifs)) {
        kq_zad_compilebranchexit(r->gel, &r->generated);
    } else if (kq_zad_sametext(keyword, "while")) {
        kq_zad_compileloophead(r->gel, &r->generated);
    } else if (kq_zad_sametext(keyword, "for")) {
        return kq_rewrite_for(r);
    } else if (kq_zad_sametext(keyword, "case")) {
        return kq_rewrite_case(r);
    }
    char first[KQ_GEL_TEXTSIZE];
    char out[KQ_GEL_TEXTSIZE];
    kq_zad_lexicalgetsymbol(first, r->statement, 0);
    int type = kq_zad_gettype(r->gel, first);
    r->state->nexttempregister = 1;
    kq_rewrite_process(r, out, r->statement, type < 0 ? KQ_GEL_INT : type);
    kq_rewrite_peephole(r->gel, &r->generated.lines);
    if (r->generated.lines.empty()) return 0;
    kq_zad_generatepush(&r->generated);
    return 1;
}

} // namespace

int kq_zad_lexical(kq_tgel* gel, char* line)
{
    if (!line[0]) return -1;
    kq_zad_precompileclasstype(line);
    if (!kq_rewrite_hasexpression(line)) return 0;
    kq_tgelcompilestate* state = kq_zad_compilestate();
    // Temporaries stay below the registers of a function's locals, and below the registers the open
    // selects and a multi-condition if hold.
    int limit = state->currentfunction != -1 ? kq_rewrite_firstlocalregister : kq_zad_compilecontrolregister();
    kq_trewrite r{gel, state, line, {}, limit};
    return kq_rewrite_statement(&r);
}
