// Conditional statements: if blocks of one to eight conditions, their elseif branches, else and
// endif. A condition is a value, a comparator and a value; the block's test is the condition
// instruction of the opposite relation, which jumps past the body. Several conditions are each
// compiled as a small block of their own that combines its truth into a control register, which the
// block then tests.
#include <cstring>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

constexpr int kq_if_maxconditions = 8;
// Rows of the keyword table: the condition instructions ("ifequ" first, in the order of the
// relations), "if2", the then-forms of if, "elseif2" and the then-forms of elseif.
constexpr int kq_if_firstjumprow = 36;
constexpr int kq_if_if2row = 117;
constexpr int kq_if_firstthenrow = 124;
constexpr int kq_if_elseif2row = 137;
constexpr int kq_if_firstelseifthenrow = 144;

struct kq_tcomparator {
    const char* text;
    int relation; // equ, notequ, great, greatequ, low, lowequ, or, notor, and, notand, xor, notxor
};

const kq_tcomparator kq_if_comparators[] = {
    {"==", 0}, {"!=", 1}, {"<>", 1}, {">", 2},  {">=", 3},  {"<", 4},   {"<=", 5},
    {"||", 6}, {"!|", 7}, {"&&", 8}, {"!&", 9}, {"^^", 10}, {"!^", 11},
};

// The relation of a comparator, -1 for none.
int kq_if_relation(const char* comparator)
{
    for (const kq_tcomparator& c : kq_if_comparators)
        if (std::strcmp(comparator, c.text) == 0) return c.relation;
    return -1;
}

// The relation that holds exactly when the given one does not.
int kq_if_opposite(int relation)
{
    static const int opposite[] = {1, 0, 5, 4, 3, 2, 7, 6, 9, 8, 11, 10};
    return opposite[relation];
}

const char* kq_if_keyword(int row)
{
    return kq_zad_compilerow(row).keyword;
}

int kq_if_invalid(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
}

kq_tgelifblock* kq_if_open()
{
    return kq_zad_arraylast(kq_zad_compilestate()->ifstack);
}

// "if" and "elseif": one condition becomes its then-form, several the statement of their number.
int kq_if_statement(kq_tgel* gel, const char* line, int linenumber, bool elseif)
{
    const char* keyword = elseif ? "elseif" : "if";
    int conditions = kq_zad_compileconditioncount(line);
    if (!conditions) return kq_if_invalid(keyword, linenumber, line);
    if (elseif && !kq_if_open()) return kq_zad_compilekeyworderror(keyword, ", without if", linenumber, line);
    char a[KQ_GEL_TEXTSIZE], comparator[KQ_GEL_TEXTSIZE], b[KQ_GEL_TEXTSIZE];
    kq_zad_compileoperand(gel, line, 2, comparator);
    int relation = kq_if_relation(comparator);
    if (conditions == 1 && relation < 0)
        return kq_zad_compilekeyworderror(keyword, ", invalid comparator.", linenumber, line);
    kq_tgelgenerated generated;
    if (elseif) kq_zad_compilebranchexit(gel, &generated);
    if (conditions == 1) {
        kq_zad_compileoperand(gel, line, 1, a);
        kq_zad_compileoperand(gel, line, 3, b);
        int row = (elseif ? kq_if_firstelseifthenrow : kq_if_firstthenrow) + relation;
        kq_zad_generate(&generated, {kq_if_keyword(row), " ", a, ",", b});
    } else {
        char operands[KQ_GEL_TEXTSIZE];
        generated.ok = generated.ok && kq_zad_compilejoinedoperands(gel, line, 4 * conditions - 1, operands);
        kq_zad_generate(&generated, {keyword, kq_zad_compiledecimal(conditions).text, "(", operands, ")"});
    }
    return kq_zad_generatepush(&generated);
}

// The truth of conditions 1 to N into the control register, then the block on it.
void kq_if_combine(kq_tgel* gel, const char* line, int conditions, kq_tgelgenerated* generated)
{
    char truth[KQ_GEL_TEXTSIZE];
    kq_zad_compileregister(truth, KQ_GEL_INT, kq_zad_compilecontrolregister());
    char connector[KQ_GEL_TEXTSIZE], a[KQ_GEL_TEXTSIZE], comparator[KQ_GEL_TEXTSIZE], b[KQ_GEL_TEXTSIZE];
    for (int k = 1; k <= conditions; k++) {
        kq_zad_compileoperand(gel, line, 4 * k - 3, a);
        kq_zad_compileoperand(gel, line, 4 * k - 2, comparator);
        kq_zad_compileoperand(gel, line, 4 * k - 1, b);
        kq_zad_generate(generated, {"if(", a, ",", comparator, ",", b, ")"});
        if (k == 1) {
            kq_zad_generate(generated, {truth, "=1"});
            kq_zad_generate(generated, {"else"});
            kq_zad_generate(generated, {truth, "=0"});
        } else {
            kq_zad_compileoperand(gel, line, 4 * k - 4, connector);
            kq_zad_generate(generated, {connector, " ", truth, ",1"});
            kq_zad_generate(generated, {"else"});
            kq_zad_generate(generated, {connector, " ", truth, ",0"});
        }
        kq_zad_generate(generated, {"endif"});
    }
    kq_zad_generate(generated, {"if(", truth, ",!=,0)"});
}

// "elseif2" to "elseif8": the truth of the conditions computed by the if statement of their
// number, then an elseif on it.
void kq_if_elseifcombine(kq_tgel* gel, const char* line, int conditions, kq_tgelgenerated* generated)
{
    char truth[KQ_GEL_TEXTSIZE];
    char operands[KQ_GEL_TEXTSIZE];
    kq_zad_compileregister(truth, KQ_GEL_INT, kq_zad_compilecontrolregister());
    kq_zad_compilebranchexit(gel, generated);
    generated->ok = generated->ok && kq_zad_compilejoinedoperands(gel, line, 4 * conditions - 1, operands);
    kq_zad_generate(generated, {"if", kq_zad_compiledecimal(conditions).text, "(", operands, ")"});
    kq_zad_generate(generated, {truth, "=1"});
    kq_zad_generate(generated, {"else"});
    kq_zad_generate(generated, {truth, "=0"});
    kq_zad_generate(generated, {"endif"});
    kq_zad_generate(generated, {"elseif(", truth, ",==,1)"});
}

} // namespace

int kq_zad_compileconditioncount(const char* line)
{
    int n = kq_zad_compilegetnbparaminstruction(line);
    if (n < 3 || (n + 1) % 4 != 0 || (n + 1) / 4 > kq_if_maxconditions) return 0;
    return kq_zad_compilecheckinstruction(line, n) == 0 ? (n + 1) / 4 : 0;
}

bool kq_zad_compilejoinedoperands(kq_tgel* gel, const char* line, int n, char* joined)
{
    char operand[KQ_GEL_TEXTSIZE];
    joined[0] = 0;
    for (int k = 1; k <= n; k++) {
        kq_zad_compileoperand(gel, line, k, operand);
        if ((k > 1 && !kq_zad_compileappend(joined, ",")) || !kq_zad_compileappend(joined, operand)) return false;
    }
    return true;
}

// The previous branch ends with a jump to the end of the block, and the failure exit of its test
// lands after that jump, unless the exit is placed already.
void kq_zad_compilebranchexit(kq_tgel* gel, kq_tgelgenerated* generated)
{
    const kq_tgelifblock* block = kq_if_open();
    if (!block) return;
    kq_tgelnumber next = kq_zad_compiledecimal(block->nextlabel);
    char label[KQ_GEL_TEXTSIZE];
    if (!kq_zad_compilejoin(label, {"label@", next.text}) || kq_stringarray_getstringindex(gel->labelnames, label) >= 0)
        return;
    kq_zad_generate(generated, {"goto const::label@", kq_zad_compiledecimal(block->endlabel).text});
    kq_zad_generate(generated, {"label ", label});
}

int kq_zad_compileif(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_if_statement(gel, line, linenumber, false);
}

int kq_zad_compileelseif(kq_tgel* gel, const char* line, int linenumber)
{
    return kq_if_statement(gel, line, linenumber, true);
}

// The then-forms: the block's test jumps to a new label when the relation does not hold. An if opens
// a block; an elseif moves the open block's failure exit to the new label.
int kq_zad_compilethenform(kq_tgel* gel, const char* line, int linenumber, int relation, bool elseif)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    const char* keyword = kq_if_keyword((elseif ? kq_if_firstelseifthenrow : kq_if_firstthenrow) + relation);
    if (kq_zad_compilecheckinstruction(line, 2) < 0) return kq_if_invalid(keyword, linenumber, line);
    kq_tgelifblock* block = kq_if_open();
    if (elseif && !block) return kq_zad_compilekeyworderror(keyword, ", without if", linenumber, line);
    char a[KQ_GEL_TEXTSIZE], b[KQ_GEL_TEXTSIZE];
    kq_zad_compileoperand(gel, line, 1, a);
    kq_zad_compileoperand(gel, line, 2, b);
    int label = state->labelcounter;
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {kq_zad_getkeyword(kq_if_firstjumprow + kq_if_opposite(relation)), " ", a, ",", b,
                                 ",const::label@", kq_zad_compiledecimal(label).text});
    if (elseif) {
        block->nextlabel = label;
        state->labelcounter += 1;
    } else {
        *kq_zad_arrayappend(&state->ifstack) = kq_tgelifblock{label, label + 1};
        state->labelcounter += 2;
    }
    return kq_zad_generatepush(&generated);
}

int kq_zad_compileconditions(kq_tgel* gel, const char* line, int linenumber, int conditions, bool elseif)
{
    const char* keyword = kq_if_keyword((elseif ? kq_if_elseif2row : kq_if_if2row) + conditions - 2);
    if (kq_zad_compilecheckinstruction(line, 4 * conditions - 1) < 0) return kq_if_invalid(keyword, linenumber, line);
    if (elseif && !kq_if_open()) return kq_zad_compilekeyworderror(keyword, ", without if", linenumber, line);
    kq_tgelgenerated generated;
    if (elseif)
        kq_if_elseifcombine(gel, line, conditions, &generated);
    else
        kq_if_combine(gel, line, conditions, &generated);
    return kq_zad_generatepush(&generated);
}

int kq_zad_compileelse(kq_tgel*, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_if_invalid("else", linenumber, line);
    const kq_tgelifblock* block = kq_if_open();
    if (!block) return kq_zad_compilekeyworderror("else", ", without if", linenumber, line);
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"goto const::label@", kq_zad_compiledecimal(block->endlabel).text});
    kq_zad_generate(&generated, {"label label@", kq_zad_compiledecimal(block->nextlabel).text});
    return kq_zad_generatepush(&generated);
}

// Loops opened inside the block must have closed. The end label and the failure exit, those not
// placed yet, both mark the place after the block.
int kq_zad_compileendif(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_if_invalid("endif", linenumber, line);
    const kq_tgelifblock* block = kq_if_open();
    if (!block) return kq_zad_compilekeyworderror("endif", ", without if", linenumber, line);
    int next = block->nextlabel;
    int end = block->endlabel;
    if (!kq_zad_compileinnerclosed(&state->forstack, next, "Error: 'endif', 'for' used without 'next'", linenumber,
                                   line) ||
        !kq_zad_compileinnerclosed(&state->whilestack, next, "Error: 'endif', 'while' used without 'wend'",
                                   linenumber, line) ||
        !kq_zad_compileinnerclosed(&state->dostack, next, "Error: 'endif', 'do' used without 'loopwhile'",
                                   linenumber, line))
        return 0;
    kq_tgelgenerated generated;
    char label[KQ_GEL_TEXTSIZE];
    for (int number : {end, next})
        if (kq_zad_compilejoin(label, {"label@", kq_zad_compiledecimal(number).text}) &&
            kq_zad_compilecheckreference(gel, label, 1) == -1)
            kq_zad_generate(&generated, {"label ", label});
    kq_zad_arraydelete(&state->ifstack, state->ifstack.count - 1);
    return kq_zad_generatepush(&generated);
}
