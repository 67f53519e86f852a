// Loops and jumps: for and next, while and wend, do and loopwhile, break and continue. Each loop
// takes its labels from a base number L (its stack holds L while it is open):
//
//   loop    L           L+1     L+2             L+3
//   for     increment   test    exit            continue point
//   while   head        exit    continue point
//   do      head        exit    continue point (the test)
//
// Label numbers grow in the order blocks open, so the innermost open loop is the one whose L is the
// greatest, and a block opened inside another has greater numbers.
#include <cstdio>

#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

int kq_loop_invalid(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
}

kq_tgelnumber kq_loop_label(int base, int offset)
{
    return kq_zad_compiledecimal(base + offset);
}

void kq_loop_place(kq_tgelgenerated* generated, int base, int offset)
{
    kq_zad_generate(generated, {"label label@", kq_loop_label(base, offset).text});
}

void kq_loop_jump(kq_tgelgenerated* generated, int base, int offset)
{
    kq_zad_generate(generated, {"goto const::label@", kq_loop_label(base, offset).text});
}

// A new loop's base label.
int kq_loop_open(kq_tgelarray<int32_t>* stack, int labels)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    int base = state->labelcounter;
    *kq_zad_arrayappend(stack) = base;
    state->labelcounter += labels;
    return base;
}

void kq_loop_close(kq_tgelarray<int32_t>* stack)
{
    kq_zad_arraydelete(stack, stack->count - 1);
}

// A kind of loop: its stack, and the statements that open and close it.
struct kq_tloopstack {
    kq_tgelarray<int32_t>* stack;
    const char* open;
    const char* close;
};

// The base label of the loop a closing statement ends, the innermost of its stack, once the ifs
// and the loops of the two other kinds opened inside it are closed; -1 after the report of no such
// loop or of a block left open.
int kq_loop_closedbase(const char* keyword, const char* without, kq_tgelarray<int32_t>* stack,
                       const kq_tloopstack (&others)[2], int linenumber, const char* line)
{
    const int32_t* top = kq_zad_arraylast(*stack);
    if (!top) {
        kq_zad_compilekeyworderror(keyword, without, linenumber, line);
        return -1;
    }
    int base = *top;
    char message[KQ_GELCOMPILE_MESSAGESIZE];
    std::snprintf(message, sizeof message, "Error: '%s', 'if' used without 'endif'", keyword);
    if (!kq_zad_compileinnerclosed(&kq_zad_compilestate()->ifstack, base, message, linenumber, line)) return -1;
    for (const kq_tloopstack& other : others) {
        std::snprintf(message, sizeof message, "Error: '%s', '%s' used without '%s'", keyword, other.open, other.close);
        if (!kq_zad_compileinnerclosed(other.stack, base, message, linenumber, line)) return -1;
    }
    return base;
}

// "next" and "wend": the continue point, the jump back to the head, the exit.
int kq_loop_end(const char* keyword, const char* without, kq_tgelarray<int32_t>* stack,
                const kq_tloopstack (&others)[2], int continueoffset, int exitoffset, int linenumber, const char* line)
{
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_loop_invalid(keyword, linenumber, line);
    int base = kq_loop_closedbase(keyword, without, stack, others, linenumber, line);
    if (base < 0) return 0;
    kq_tgelgenerated generated;
    kq_loop_place(&generated, base, continueoffset);
    kq_loop_jump(&generated, base, 0);
    kq_loop_place(&generated, base, exitoffset);
    kq_loop_close(stack);
    return kq_zad_generatepush(&generated);
}

// The condition operands of a while or loopwhile line, in parentheses after "if"; false when the
// line has no condition form.
bool kq_loop_condition(kq_tgel* gel, const char* line, char* test)
{
    char operands[KQ_GEL_TEXTSIZE];
    int conditions = kq_zad_compileconditioncount(line);
    return conditions && kq_zad_compilejoinedoperands(gel, line, 4 * conditions - 1, operands) &&
           kq_zad_compilejoin(test, {"if(", operands, ")"});
}

enum kq_tloopkind { KQ_LOOP_FOR, KQ_LOOP_WHILE, KQ_LOOP_DO };

struct kq_tloop {
    kq_tloopkind kind;
    int base;
};

// The innermost open loop; its base is -1 when none is open (open bases count up from 0).
kq_tloop kq_loop_innermost()
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    struct {
        kq_tloopkind kind;
        const kq_tgelarray<int32_t>& stack;
    } const stacks[] = {
        {KQ_LOOP_FOR, state->forstack}, {KQ_LOOP_WHILE, state->whilestack}, {KQ_LOOP_DO, state->dostack}};
    kq_tloop innermost{KQ_LOOP_FOR, -1};
    for (const auto& s : stacks) {
        const int32_t* top = kq_zad_arraylast(s.stack);
        if (top && *top > innermost.base) innermost = {s.kind, *top};
    }
    return innermost;
}

// "break" and "continue" jump to a label of the innermost loop: the offsets for a for, and for a
// while or a do.
int kq_loop_jumpout(const char* line, int linenumber, const char* keyword, int foroffset, int otheroffset)
{
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_loop_invalid(keyword, linenumber, line);
    const kq_tloop loop = kq_loop_innermost();
    if (loop.base < 0)
        return kq_zad_compilekeyworderror(keyword, ", without 'for', 'while' or 'do' loop", linenumber, line);
    kq_tgelgenerated generated;
    kq_loop_jump(&generated, loop.base, loop.kind == KQ_LOOP_FOR ? foroffset : otheroffset);
    return kq_zad_generatepush(&generated);
}

} // namespace

// The head of a while loop about to open, unless it is placed already (the lexical stage places it
// in front of the code of a condition written with brackets).
void kq_zad_compileloophead(kq_tgel* gel, kq_tgelgenerated* generated)
{
    char label[KQ_GEL_TEXTSIZE];
    if (kq_zad_compilejoin(label, {"label@", kq_zad_compiledecimal(kq_zad_compilestate()->labelcounter).text}) &&
        kq_stringarray_getstringindex(gel->labelnames, label) < 0)
        kq_zad_generate(generated, {"label ", label});
}

// The plain for loops until its condition holds: the comparison of the variable with the limit
// leaves the loop.
int kq_zad_compilefor(kq_tgel* gel, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 5) < 0) return kq_loop_invalid("for", linenumber, line);
    char v[KQ_GEL_TEXTSIZE], start[KQ_GEL_TEXTSIZE], comparator[KQ_GEL_TEXTSIZE], limit[KQ_GEL_TEXTSIZE],
        step[KQ_GEL_TEXTSIZE];
    kq_zad_compileoperand(gel, line, 1, v);
    kq_zad_compileoperand(gel, line, 2, start);
    kq_zad_compileoperand(gel, line, 3, comparator);
    kq_zad_compileoperand(gel, line, 4, limit);
    kq_zad_compileoperand(gel, line, 5, step);
    int base = kq_loop_open(&kq_zad_compilestate()->forstack, 4);
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"mov ", v, ",", start});
    kq_loop_jump(&generated, base, 1);
    kq_loop_place(&generated, base, 0);
    kq_zad_generate(&generated, {"add ", v, ",", step});
    kq_loop_place(&generated, base, 1);
    kq_zad_generate(&generated, {"if ", v, ",", comparator, ",", limit});
    kq_loop_jump(&generated, base, 2);
    kq_zad_generate(&generated, {"endif"});
    return kq_zad_generatepush(&generated);
}

int kq_zad_compilenext(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    const kq_tloopstack others[] = {{&state->whilestack, "while", "wend"}, {&state->dostack, "do", "loopwhile"}};
    return kq_loop_end("next", ", without for", &state->forstack, others, 3, 2, linenumber, line);
}

int kq_zad_compilewhile(kq_tgel* gel, const char* line, int linenumber)
{
    char test[KQ_GEL_TEXTSIZE];
    if (!kq_loop_condition(gel, line, test)) return kq_loop_invalid("while", linenumber, line);
    kq_tgelgenerated generated;
    kq_zad_compileloophead(gel, &generated);
    int base = kq_loop_open(&kq_zad_compilestate()->whilestack, 3);
    kq_zad_generate(&generated, {test});
    kq_zad_generate(&generated, {"else"});
    kq_loop_jump(&generated, base, 1);
    kq_zad_generate(&generated, {"endif"});
    return kq_zad_generatepush(&generated);
}

int kq_zad_compilewend(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    const kq_tloopstack others[] = {{&state->forstack, "for", "next"}, {&state->dostack, "do", "loopwhile"}};
    return kq_loop_end("wend", ", without while", &state->whilestack, others, 2, 1, linenumber, line);
}

int kq_zad_compiledo(kq_tgel*, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_loop_invalid("do", linenumber, line);
    int base = kq_loop_open(&kq_zad_compilestate()->dostack, 3);
    kq_tgelgenerated generated;
    kq_loop_place(&generated, base, 0);
    return kq_zad_generatepush(&generated);
}

// The body runs again while the condition holds.
int kq_zad_compileloopwhile(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    char test[KQ_GEL_TEXTSIZE];
    if (!kq_loop_condition(gel, line, test)) return kq_loop_invalid("loopwhile", linenumber, line);
    const kq_tloopstack others[] = {{&state->forstack, "for", "next"}, {&state->whilestack, "while", "wend"}};
    int base = kq_loop_closedbase("loopwhile", ", without 'do'", &state->dostack, others, linenumber, line);
    if (base < 0) return 0;
    kq_tgelgenerated generated;
    kq_loop_place(&generated, base, 2);
    kq_zad_generate(&generated, {test});
    kq_loop_jump(&generated, base, 0);
    kq_zad_generate(&generated, {"endif"});
    kq_loop_place(&generated, base, 1);
    kq_loop_close(&state->dostack);
    return kq_zad_generatepush(&generated);
}

int kq_zad_compilebreak(kq_tgel*, const char* line, int linenumber)
{
    return kq_loop_jumpout(line, linenumber, "break", 2, 1);
}

int kq_zad_compilecontinue(kq_tgel*, const char* line, int linenumber)
{
    return kq_loop_jumpout(line, linenumber, "continue", 3, 2);
}
