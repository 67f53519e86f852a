// Select and case: the selected value is moved once into a control register, and every case is an
// if block comparing that register with the case's value; each case body ends with a jump to the
// end of the select.
//
// The control registers are numbered down from 127: the select opened at nesting depth k keeps its
// value in register 127 - k, and a multi-condition if keeps its truth in the register below those
// of the open selects, so that neither a nested select nor such an if overwrites a selected value.
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/script/kq_zad_internal.h"
#include "engine/script/kq_zad_line.h"

namespace {

constexpr int kq_select_topregister = KQ_GEL_NBREGISTER - 1;

int kq_select_invalid(const char* keyword, int linenumber, const char* line)
{
    return kq_zad_compilekeyworderror(keyword, ", invalid argument", linenumber, line);
}

kq_tgelselect* kq_select_open()
{
    return kq_zad_arraylast(kq_zad_compilestate()->selectstack);
}

// The register holding the open select's value, as an operand.
void kq_select_value(char* text)
{
    const kq_tgelcompilestate* state = kq_zad_compilestate();
    int depth = state->selectstack.count - 1;
    kq_zad_compileregister(text, kq_select_open()->valuetype, kq_zad_compileselectregister(depth));
}

// The control registers of a select opened now, and of a multi-condition if inside it, stay above
// the registers of the open function's parameters and locals.
bool kq_select_registersfree(const kq_tgelcompilestate* state)
{
    int lowest = kq_zad_compileselectregister(state->selectstack.count + 1);
    return lowest >= state->nextdregister && lowest >= state->nextfregister && lowest >= state->nextaregister;
}

// The end of the previous case (or of the always failing block the select opened), then the
// block of the next one.
int kq_select_nextblock(const char* test)
{
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"goto const::label@", kq_zad_compiledecimal(kq_select_open()->endlabel).text});
    kq_zad_generate(&generated, {"endif"});
    kq_zad_generate(&generated, {test});
    return kq_zad_generatepush(&generated);
}

} // namespace

int kq_zad_compileselectregister(int depth)
{
    return kq_select_topregister - depth;
}

int kq_zad_compilecontrolregister()
{
    return kq_zad_compileselectregister(kq_zad_compilestate()->selectstack.count);
}

int kq_zad_compileselect(kq_tgel* gel, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 1) < 0) return kq_select_invalid("select", linenumber, line);
    if (!kq_select_registersfree(state))
        return kq_zad_compilekeyworderror("select", ", too many nested 'select'", linenumber, line);
    char value[KQ_GEL_TEXTSIZE];
    char written[KQ_GEL_TEXTSIZE];
    kq_zad_compilefield(gel, line, 1, value, kq_zad_compilecheckalldefine);
    kq_zad_compileoperand(gel, line, 1, written);
    int type = kq_zad_gettype(gel, value);
    if (type != KQ_GEL_FLOAT && type != KQ_GEL_VOID) type = KQ_GEL_INT;
    *kq_zad_arrayappend(&state->selectstack) = kq_tgelselect{0, type, state->labelcounter++};
    char selected[KQ_GEL_TEXTSIZE];
    kq_select_value(selected);
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"mov ", selected, ",", written});
    kq_zad_generate(&generated, {"if(0,!=,0)"});
    return kq_zad_generatepush(&generated);
}

int kq_zad_compilecasevalue(const char* value, int linenumber, const char* line)
{
    kq_tgelselect* select = kq_select_open();
    if (!select) return kq_zad_compilekeyworderror("case", ", without select", linenumber, line);
    if (select->casecount == -1) return kq_zad_compilekeyworderror("case", ", used after default", linenumber, line);
    select->casecount++;
    char selected[KQ_GEL_TEXTSIZE];
    char test[KQ_GEL_TEXTSIZE];
    kq_select_value(selected);
    if (!kq_zad_compilejoin(test, {"if(", selected, ",==,", value, ")"})) return 0;
    return kq_select_nextblock(test);
}

int kq_zad_compilecase(kq_tgel* gel, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 1) < 0) return kq_select_invalid("case", linenumber, line);
    char value[KQ_GEL_TEXTSIZE];
    kq_zad_compileoperand(gel, line, 1, value);
    return kq_zad_compilecasevalue(value, linenumber, line);
}

int kq_zad_compiledefault(kq_tgel*, const char* line, int linenumber)
{
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_select_invalid("default", linenumber, line);
    kq_tgelselect* select = kq_select_open();
    if (!select) return kq_zad_compilekeyworderror("default", ", without select", linenumber, line);
    if (select->casecount == -1) return kq_zad_compilekeyworderror("default", ", allready used", linenumber, line);
    if (select->casecount == 0) return kq_zad_compilekeyworderror("default", ", used without case", linenumber, line);
    select->casecount = -1;
    return kq_select_nextblock("if(1,==,1)");
}

int kq_zad_compileendselect(kq_tgel*, const char* line, int linenumber)
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (kq_zad_compilecheckinstruction(line, 0) < 0) return kq_select_invalid("endselect", linenumber, line);
    const kq_tgelselect* select = kq_select_open();
    if (!select) return kq_zad_compilekeyworderror("endselect", ", used without select", linenumber, line);
    if (select->casecount == 0) return kq_zad_compilekeyworderror("endselect", ", used without case", linenumber, line);
    kq_tgelgenerated generated;
    kq_zad_generate(&generated, {"endif"});
    kq_zad_generate(&generated, {"label label@", kq_zad_compiledecimal(select->endlabel).text});
    kq_zad_arraydelete(&state->selectstack, state->selectstack.count - 1);
    if (state->selectstack.count == 0) kq_zad_arrayfree(&state->selectstack);
    return kq_zad_generatepush(&generated);
}
