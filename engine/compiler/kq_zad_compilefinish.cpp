// The end of a compilation (label optimisation, the hand-over to the script machine) and the
// machine's compile-or-load entry.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/core/kq_array.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_internal.h"

namespace {

bool kq_finish_isgenerated(const kq_tgel* gel, int label)
{
    return std::strncmp(kq_zad_name(gel->labelnames, label), "label@", 6) == 0;
}

// The names operands take instead of the generated labels' names they hold (plain or qualified).
// Names compare as the operand names do, without regard to the case of A-Z: a name table finds
// them (its user value: the replacement's index).
struct kq_tfinishrenames {
    kq_tstringarray* names = kq_stringarray_newgeometric();
    std::vector<std::string> replacements;

    kq_tfinishrenames() = default;
    kq_tfinishrenames(const kq_tfinishrenames&) = delete;
    kq_tfinishrenames& operator=(const kq_tfinishrenames&) = delete;
    ~kq_tfinishrenames() { kq_stringarray_free(names); }

    // The latest replacement of a name stands. A name longer than a name table keeps is no
    // operand's name.
    void set(const std::string& name, const std::string& replacement)
    {
        if (name.size() >= KQ_STRINGARRAY_NAMESIZE) return;
        int index = kq_stringarray_getstringindex(names, name.c_str());
        if (index >= 0) {
            replacements[static_cast<size_t>(kq_stringarray_getuservalue(names, index))] = replacement;
            return;
        }
        index = kq_stringarray_insertstring(names, name.c_str());
        kq_stringarray_setuservalue(names, index, static_cast<int>(replacements.size()));
        replacements.push_back(replacement);
    }

    // The replacement of a name, or null.
    const char* find(const char* name) const
    {
        int index = kq_stringarray_getstringindex(names, name);
        if (index < 0) return nullptr;
        return replacements[static_cast<size_t>(kq_stringarray_getuservalue(names, index))].c_str();
    }
};

// How another class names a label: the class's name, "::" and the label's.
std::string kq_finish_qualified(const kq_tgel* gel, const char* label)
{
    return std::string(gel->name) + "::" + label;
}

// Keeps the labels at the given positions (in order), with their names.
void kq_finish_keeplabels(kq_tgel* gel, const std::vector<int>& kept)
{
    int count = static_cast<int>(kept.size());
    if (count == gel->nblabel) return;
    kq_tstringarray* names = kq_stringarray_newgeometric(); // rebuilt one entry at a time
    kq_stringarray_appendrecords(names, gel->labelnames, kept.data(), count, nullptr, nullptr);
    for (int k = 0; k < count; k++) gel->label[k] = gel->label[kept[static_cast<size_t>(k)]];
    kq_stringarray_free(gel->labelnames);
    gel->labelnames = names;
    kq_array_deleteblockdebug(&gel->nblabel, reinterpret_cast<void**>(&gel->label), sizeof(kq_tgellabel), count,
                              gel->nblabel - count, __FILE__, __LINE__);
}

// The operand names rewritten as one table, each at its index with its user value and id, the
// names that have a replacement replaced. Every name replaced is a generated label's, plain or
// qualified: a name without its "@" is kept without a look-up.
void kq_finish_renameoperands(kq_tgel* gel, const kq_tfinishrenames& renamed)
{
    if (renamed.replacements.empty()) return;
    kq_tstringarray* names = kq_stringarray_newgeometric(); // rebuilt one entry at a time
    auto replacement = [](const char* name, void* context) -> const char* {
        return kq_zad_findchar(name, '@') ? static_cast<const kq_tfinishrenames*>(context)->find(name) : nullptr;
    };
    kq_stringarray_appendrecords(names, gel->paramnames, nullptr, kq_stringarray_getnbstring(gel->paramnames),
                                 replacement, const_cast<kq_tfinishrenames*>(&renamed));
    kq_stringarray_free(gel->paramnames);
    gel->paramnames = names;
}

// The class's arrays, grown geometrically while it was compiled, in the form the machine keeps.
void kq_finish_plainarrays(kq_tgel* gel)
{
    kq_zad_plaincells(gel->nbvariable, &gel->variable);
    kq_zad_plaincells(gel->nblabel, &gel->label);
    kq_zad_plaincells(gel->nbinstruction, &gel->instruction);
    kq_zad_plaincells(gel->nbstringentry, &gel->stringentry);
    kq_zad_plaincells(gel->nbstringdata, &gel->stringdata);
    kq_zad_plaincells(gel->nbvalueentry, &gel->valueentry);
    kq_zad_plaincells(gel->nbvaluecell, &gel->valuecell);
    kq_zad_plaincells(gel->nbbyteentry, &gel->byteentry);
    kq_zad_plaincells(gel->nbbytedata, &gel->bytedata);
}

} // namespace

// Generated labels that no operand names are dropped; of the generated labels marking one
// instruction the first stays, and operands naming the others (plainly, or qualified by the
// class's name) name it instead. Labels the programmer wrote are never touched.
void kq_zad_optimize(kq_tgel* gel)
{
    // The operand names find their texts without regard to the case of A-Z, as the keys compare.
    auto named = [gel](const char* name) { return kq_stringarray_getstringindex(gel->paramnames, name) >= 0; };
    std::vector<int> kept;
    std::unordered_map<int32_t, int> firstat; // instruction index -> the generated label kept there
    kq_tfinishrenames renamed;
    for (int label = 0; label < gel->nblabel; label++) {
        const char* name = kq_zad_name(gel->labelnames, label);
        if (!kq_finish_isgenerated(gel, label)) {
            kept.push_back(label);
            continue;
        }
        // The qualified name is written only for a label no operand names plainly.
        if (!named(name) && !named(kq_finish_qualified(gel, name).c_str())) continue;
        auto [first, placed] = firstat.emplace(gel->label[label].index, label);
        if (placed) {
            kept.push_back(label);
            continue;
        }
        const char* into = kq_zad_name(gel->labelnames, first->second);
        renamed.set(name, into);
        renamed.set(kq_finish_qualified(gel, name), kq_finish_qualified(gel, into));
    }
    kq_finish_renameoperands(gel, renamed);
    kq_finish_keeplabels(gel, kept);
}

kq_tgel* kq_zad_finishprecompilation()
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (!state) return nullptr;
    kq_tgel* gel = ptr_tgelcontainer->compiling;
    bool failed = state->compileerror || state->failed;
    if (gel) {
        kq_finish_plainarrays(gel);
        kq_zad_optimize(gel);
        kq_zad_appendclass(gel);
        if (!failed) kq_zad_resolveall();
    }
    if (state->currenttype != -1) {
        kq_zad_compileerror("Error: 'type' used without 'endtype'", state->line, nullptr);
        failed = true;
    }
    ptr_tgelcontainer->compiling = nullptr; // the class is the machine's now
    kq_zad_compileclose();
    if (!gel) return nullptr;
    if (failed) {
        kq_zad_free(gel);
        return nullptr;
    }
    kq_zad_addtogroup(kq_zad_newgroup(), gel);
    return gel;
}

// A missing or empty source is no program: without this check it would compile to a class holding
// only the final "end(0)".
kq_tgel* kq_zad_compile(const char* name)
{
    if (kq_tgel* gel = kq_zad_load(name)) return gel;
    if (kq_file_getsize(name) <= 0) return nullptr;
    kq_zad_precompile(kq_winbox_texteditorloadtxt(name));
    return kq_zad_finishprecompilation();
}
