// Operand resolution (what each operand text designates at run time) and operand pooling.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/kq_str.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_internal.h"

// ---- Pooling ----

namespace {

// Moves the instructions' operands into a new block of `cells` cells, in instruction order from
// its start; each instruction's own block is freed unless they come from the old block (freed
// then). Instructions without operands keep their pointer.
void kq_zad_moveparams(kq_tgel* gel, int cells)
{
    kq_tgelparam* old = gel->parampool;
    auto* pool = static_cast<kq_tgelparam*>(kq_zad_memalloc(sizeof(kq_tgelparam) * static_cast<size_t>(cells)));
    kq_tgelparam* next = pool;
    for (int i = 0; i < gel->nbinstruction; i++) {
        kq_tgelinstruction& instruction = gel->instruction[i];
        if (instruction.nbparam == 0) continue;
        std::memcpy(next, instruction.param, sizeof(kq_tgelparam) * instruction.nbparam);
        if (!old) kq_zad_memfree(instruction.param);
        instruction.param = next;
        next += instruction.nbparam;
    }
    if (old) kq_zad_memfree(old);
    gel->parampool = pool;
    gel->nbparampool = static_cast<int32_t>(next - pool);
    gel->parampoolcells = cells;
}

} // namespace

kq_tgelparam* kq_zad_compiletakeparam(kq_tgel* gel, int count)
{
    if (gel->nbparampool + count > gel->parampoolcells)
        kq_zad_moveparams(gel, std::max(2 * gel->parampoolcells, gel->nbparampool + count + 64));
    kq_tgelparam* cells = gel->parampool + gel->nbparampool;
    std::memset(static_cast<void*>(cells), 0, sizeof(kq_tgelparam) * static_cast<size_t>(count));
    gel->nbparampool += count;
    return cells;
}

// The operands end in one block of their count. A compiled class's operands fill its block from
// the start, in instruction order: the block only gives back the room it had to spare.
void kq_zad_compilestockparam(kq_tgel* gel)
{
    int total = 0;
    for (int i = 0; i < gel->nbinstruction; i++) total += gel->instruction[i].nbparam;
    if (total == 0) return;
    if (!gel->parampool || gel->nbparampool != total) {
        kq_zad_moveparams(gel, total);
        return;
    }
    gel->parampool = static_cast<kq_tgelparam*>(kq_zad_memrealloc(gel->parampool, sizeof(kq_tgelparam) * total));
    gel->parampoolcells = total;
    kq_tgelparam* next = gel->parampool;
    for (int i = 0; i < gel->nbinstruction; i++) {
        kq_tgelinstruction& instruction = gel->instruction[i];
        if (instruction.nbparam == 0) continue;
        instruction.param = next;
        next += instruction.nbparam;
    }
}

// ---- Resolution ----

namespace {

bool kq_gel_isdigit(char c)
{
    return c >= '0' && c <= '9';
}

void kq_gel_set(kq_tgelparam* param, int kind, int32_t i, float f, kq_ptrint l)
{
    param->kind = kind;
    param->intvalue = i;
    param->floatvalue = f;
    param->longvalue = l;
}

// An index with its address: int the index, float the index, long the address.
void kq_gel_setindexed(kq_tgelparam* param, int kind, int32_t index, const void* address)
{
    kq_gel_set(param, kind, index, static_cast<float>(index), reinterpret_cast<kq_ptrint>(address));
}

// A record or text address: int and long the address, float the address as a float.
void kq_gel_setaddress(kq_tgelparam* param, int kind, const void* address)
{
    auto value = reinterpret_cast<kq_ptrint>(address);
    kq_gel_set(param, kind, static_cast<int32_t>(value), static_cast<float>(value), value);
}

const kq_tgelinstruction* kq_gel_instructionat(const kq_tgel* gel, int index)
{
    return index >= 0 && index < gel->nbinstruction ? gel->instruction + index : nullptr;
}

// Entries of the three data kinds.
const void* kq_gel_stringentry(const kq_tgel* gel, int entry)
{
    return entry >= 0 && entry < gel->nbstringentry ? gel->stringdata + gel->stringentry[entry] : nullptr;
}

const void* kq_gel_valueentry(const kq_tgel* gel, int entry)
{
    return entry >= 0 && entry < gel->nbvalueentry ? gel->valuecell + gel->valueentry[entry] : nullptr;
}

const void* kq_gel_byteentry(const kq_tgel* gel, int entry)
{
    return entry >= 0 && entry < gel->nbbyteentry ? gel->bytedata + gel->byteentry[entry] : nullptr;
}

// A text is looked up with its CRC (kq_str_getcrccase), hashed once for all the tables asked.
bool kq_gel_findlabel(const kq_tgel* gel, const char* name, int crc, kq_tgelparam* param, int kind)
{
    int entry = kq_stringarray_getstringindexcrc(gel->labelnames, name, crc);
    if (entry < 0 || entry >= gel->nblabel) return false;
    int index = gel->label[entry].index;
    kq_gel_setindexed(param, kind, index, kq_gel_instructionat(gel, index));
    return true;
}

bool kq_gel_findentry(const kq_tstringarray* names, const char* text, int crc, kq_tgelparam* param, int kind,
                      const kq_tgel* gel, const void* (*address)(const kq_tgel*, int))
{
    int entry = kq_stringarray_getstringindexcrc(names, text, crc);
    if (entry < 0) return false;
    kq_gel_setindexed(param, kind, entry, address(gel, entry));
    return true;
}

// "Class::rest": the rest when the text begins with the class's name and "::".
const char* kq_gel_classrest(const kq_tgel* candidate, const char* text)
{
    size_t length = std::strlen(candidate->name);
    if (!kq_zad_sameprefix(text, candidate->name) || std::strncmp(text + length, "::", 2) != 0)
        return nullptr;
    return text + length + 2;
}

// One resolution of one class: what it may take as stored, and the first reference it lost.
struct kq_tgelpass {
    kq_tgel* gel;
    bool kindsvalid; // read from a file or resolved before: stored kinds say what an operand is
    bool first;      // the class's first resolution
    const kq_tgelinstruction* lostat = nullptr;
    const char* losttext = nullptr;
};

// A reference that no longer resolves (its class or variable is gone) becomes unresolved: its
// address would point into freed or shifted memory. The first such operand is reported.
void kq_gel_lose(kq_tgelpass& pass, const kq_tgelinstruction* instruction, kq_tgelparam* param, const char* text,
                 int kind, int32_t unresolved)
{
    kq_gel_set(param, kind, unresolved, static_cast<float>(unresolved), 0);
    if (pass.lostat) return;
    pass.lostat = instruction;
    pass.losttext = text;
}

// Class-own constants of the first resolution: "string::", "this", and the three data kinds. A
// class with valid kinds matches by its stored kind; a text constant needs its prefix all the same.
bool kq_gel_resolveconstant(const kq_tgelpass& pass, kq_tgelparam* param, const char* text, int crc)
{
    kq_tgel* gel = pass.gel;
    bool kindsvalid = pass.kindsvalid;
    bool textprefix = kq_str_lowerchar(text[0]) == 's' && kq_zad_sameprefix(text, "string::");
    if (textprefix && (!kindsvalid || param->kind == KQ_GELKIND_STRING)) {
        kq_gel_setaddress(param, KQ_GELKIND_STRING, text + 8);
        return true;
    }
    bool self = kq_str_lowerchar(text[0]) == 't' && kq_zad_sametext(text, "this");
    if (kindsvalid ? param->kind == KQ_GELKIND_THIS : self) {
        kq_gel_setaddress(param, KQ_GELKIND_THIS, gel);
        return true;
    }
    if (kindsvalid) {
        switch (param->kind) {
        case KQ_GELKIND_STRINGENTRY:
            kq_gel_setindexed(param, param->kind, param->intvalue, kq_gel_stringentry(gel, param->intvalue));
            return true;
        case KQ_GELKIND_VALUEENTRY:
            kq_gel_setindexed(param, param->kind, param->intvalue, kq_gel_valueentry(gel, param->intvalue));
            return true;
        case KQ_GELKIND_BYTEENTRY:
            kq_gel_setindexed(param, param->kind, param->intvalue, kq_gel_byteentry(gel, param->intvalue));
            return true;
        default: return false;
        }
    }
    return kq_gel_findentry(gel->stringentrynames, text, crc, param, KQ_GELKIND_STRINGENTRY, gel,
                            kq_gel_stringentry) ||
           kq_gel_findentry(gel->valueentrynames, text, crc, param, KQ_GELKIND_VALUEENTRY, gel, kq_gel_valueentry) ||
           kq_gel_findentry(gel->byteentrynames, text, crc, param, KQ_GELKIND_BYTEENTRY, gel, kq_gel_byteentry);
}

bool kq_gel_resolvevariable(const kq_tgel* gel, kq_tgelparam* param, const char* text, int crc)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    std::string full = std::string(gel->name) + "::" + text;
    int index = kq_stringarray_getstringindex(state->variablenames, full.c_str());
    if (index < 0) index = kq_stringarray_getstringindexcrc(state->variablenames, text, crc);
    if (index < 0 || index >= state->nbvariable) return false;
    kq_tgelcell* cell = state->variables + index;
    if (cell->type >= 3) cell->type = KQ_GEL_VOID;
    kq_gel_set(param, index, cell->type, static_cast<float>(index), reinterpret_cast<kq_ptrint>(&cell->value));
    return true;
}

bool kq_gel_resolveclassitem(const kq_tgel* candidate, kq_tgelparam* param, const char* rest)
{
    const int crc = kq_str_getcrccase(rest);
    return kq_gel_findlabel(candidate, rest, crc, param, KQ_GELKIND_CLASSLABEL) ||
           kq_gel_findentry(candidate->stringentrynames, rest, crc, param, KQ_GELKIND_CLASSSTRINGENTRY, candidate,
                            kq_gel_stringentry) ||
           kq_gel_findentry(candidate->valueentrynames, rest, crc, param, KQ_GELKIND_CLASSVALUEENTRY, candidate,
                            kq_gel_valueentry) ||
           kq_gel_findentry(candidate->byteentrynames, rest, crc, param, KQ_GELKIND_CLASSBYTEENTRY, candidate,
                            kq_gel_byteentry);
}

// "class::name" and "name::item" against every loaded class, in class-list order. Every loaded
// class is searched on every resolution: a reference into a freed class must not keep its
// address, and a class still loaded gives the answer it gave before.
bool kq_gel_resolveotherclass(kq_tgelparam* param, const char* text)
{
    const kq_tgelcontainer* state = ptr_tgelcontainer;
    char c = kq_str_lowerchar(text[0]);
    for (int k = 0; k < state->nbclass; k++) {
        const kq_tgel* candidate = state->classes[k];
        if (c == 'c' && kq_zad_sameprefix(text, "class::") && kq_zad_sametext(text + 7, candidate->name)) {
            kq_gel_setaddress(param, KQ_GELKIND_CLASS, candidate);
            return true;
        }
        if (c != kq_str_lowerchar(candidate->name[0])) continue;
        const char* rest = kq_gel_classrest(candidate, text);
        if (rest && kq_gel_resolveclassitem(candidate, param, rest)) return true;
    }
    return false;
}

// Kinds whose address lies in the variable file or in another class.
bool kq_gel_isreference(int kind)
{
    return kind >= 0 || (kind <= KQ_GELKIND_CLASS && kind >= KQ_GELKIND_CLASSBYTEENTRY);
}

// Operand 1 of "callgelfunction": a class name, "::" and a label of that class fills both operands.
void kq_gel_resolvegellabel(kq_tgelpass& pass, kq_tgelinstruction* instruction, const char* text)
{
    kq_tgelparam* gelclass = instruction->param;
    kq_tgelparam* param = instruction->param + 1;
    bool bound = !pass.first && param->longvalue != 0;
    if (pass.first) kq_gel_set(param, KQ_GELKIND_GELLABEL, -1, -1.0f, 0);
    const kq_tgelcontainer* state = ptr_tgelcontainer;
    for (int k = 0; k < state->nbclass; k++) {
        const kq_tgel* candidate = state->classes[k];
        const char* rest = kq_gel_classrest(candidate, text);
        if (!rest || !kq_gel_findlabel(candidate, rest, kq_str_getcrccase(rest), param, KQ_GELKIND_GELLABEL)) continue;
        kq_gel_setaddress(gelclass, KQ_GELKIND_GELCLASS, candidate);
        return;
    }
    if (!bound) return;
    kq_gel_lose(pass, instruction, gelclass, text, KQ_GELKIND_GELCLASS, -1);
    kq_gel_set(param, KQ_GELKIND_GELLABEL, -1, -1.0f, 0);
}

// An operand naming a field of a record ("hero.x", "this.next") designates what the text before its
// first point names; the field type and offset stored with it reach into that record.
const char* kq_gel_fieldbase(const kq_tgelparam* param, const char* text, char* base)
{
    const char* point = std::strchr(text, '.');
    if (!point || param->fieldtype <= KQ_GELFIELD_NONE || param->fieldtype > KQ_GELFIELD_FLOAT64) return text;
    size_t length = static_cast<size_t>(point - text);
    std::memcpy(base, text, length);
    base[length] = 0;
    return base;
}

void kq_gel_setnumber(kq_tgelparam* param, const char* text)
{
    bool point = std::strchr(text, '.') != nullptr;
    int32_t i = kq_str_dectoint(text);
    float f = kq_str_dectofloat(text);
    int kind = (kq_gel_isdigit(text[0]) && point) ? KQ_GELKIND_DECIMAL : KQ_GELKIND_NUMBER;
    if (i != kq_float_toint(f) && point) kind = KQ_GELKIND_DECIMAL;
    kq_gel_set(param, kind, i, f, kq_str_dectolong(text));
}

void kq_gel_resolveoperand(kq_tgelpass& pass, kq_tgelinstruction* instruction, int j)
{
    kq_tgel* gel = pass.gel;
    kq_tgelparam* param = instruction->param + j;
    const char* text = kq_zad_name(gel->paramnames, param->textindex);
    char base[KQ_GEL_TEXTSIZE];
    text = kq_gel_fieldbase(param, text, base);
    // A host function operand is bound by registration alone, whatever its text or stored value.
    if (instruction->opcode == 77 && j == 0) {
        if (pass.first) kq_gel_set(param, KQ_GELKIND_CFUNCTION, -1, -1.0f, 0);
        return;
    }
    // A number's kind and values come from its text on the first resolution, also in a class read
    // from a file: a stored kind or value is never taken as it stands.
    if (kq_zad_isnumbertext(text)) {
        if (pass.first) kq_gel_setnumber(param, text);
        return;
    }
    if (instruction->opcode == 5 && j == 0) {
        if (pass.first) kq_gel_set(param, KQ_GELKIND_GELCLASS, -1, -1.0f, 0);
        return;
    }
    if (instruction->opcode == 5 && j == 1) {
        kq_gel_resolvegellabel(pass, instruction, text);
        return;
    }
    const int crc = kq_str_getcrccase(text);
    if (!pass.kindsvalid && kq_gel_findlabel(gel, text, crc, param, KQ_GELKIND_LABEL)) return;
    if (pass.kindsvalid && param->kind == KQ_GELKIND_LABEL) {
        param->longvalue = reinterpret_cast<kq_ptrint>(kq_gel_instructionat(gel, param->intvalue));
        return;
    }
    if (pass.first && kq_gel_resolveconstant(pass, param, text, crc)) return;
    if (pass.first) kq_gel_set(param, KQ_GELKIND_NUMBER, 0, 0.0f, 0);
    bool reference = kq_gel_isreference(param->kind);
    if (kq_gel_resolvevariable(gel, param, text, crc) || kq_gel_resolveotherclass(param, text)) return;
    if (reference) kq_gel_lose(pass, instruction, param, text, KQ_GELKIND_NUMBER, 0);
}

} // namespace

void kq_zad_compilesetreference(kq_tgel* gel)
{
    kq_tgelpass pass{gel, (gel->flags & KQ_GELFLAG_KINDSVALID) != 0, (gel->flags & KQ_GELFLAG_RESOLVED) == 0};
    for (int i = 0; i < gel->nbinstruction; i++) {
        kq_tgelinstruction* instruction = gel->instruction + i;
        for (int j = 0; j < instruction->nbparam; j++) kq_gel_resolveoperand(pass, instruction, j);
        instruction->exec = kq_zad_getexec(instruction->opcode);
        if (!instruction->exec) {
            kq_zad_error("Internal error", "In function kq_zad_compilesetreference(), error #0", 0);
            instruction->exec = kq_zad_execinvalid;
        } else if (instruction->nbparam < kq_zad_getnbparam(instruction->opcode)) {
            // Too few operands for its handler (a damaged program): it stops the run instead.
            instruction->exec = kq_zad_execinvalid;
        }
        instruction->dispatch =
            instruction->exec == kq_zad_execinvalid ? KQ_GELDISPATCH_EXEC : kq_zad_getdispatch(instruction);
    }
    if (pass.lostat) {
        std::string message = std::string("Error: kq_zad_compilesetreference() reference lost: ") + pass.losttext;
        kq_zad_error(message.c_str(), gel->name, pass.lostat->sourceline);
    }
    gel->flags |= KQ_GELFLAG_KINDSVALID | KQ_GELFLAG_RESOLVED;
}
