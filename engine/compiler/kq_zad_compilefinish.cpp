// The end of a compilation (label optimisation, the hand-over to the script machine) and the
// machine's compile-or-load entry.
#include <cstdio>
#include <cstring>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_internal.h"

namespace {

bool kq_finish_isgenerated(const kq_tgel* gel, int label)
{
    return std::strncmp(kq_zad_name(gel->labelnames, label), "label@", 6) == 0;
}

// How another class names a label: the class's name, "::" and the label's.
struct kq_tqualified {
    char text[2 * KQ_GEL_TEXTSIZE + 2];
};

kq_tqualified kq_finish_qualified(const kq_tgel* gel, const char* label)
{
    kq_tqualified qualified;
    std::snprintf(qualified.text, sizeof qualified.text, "%s::%s", gel->name, label);
    return qualified;
}

bool kq_finish_isnamed(const kq_tgel* gel, int label)
{
    const char* name = kq_zad_name(gel->labelnames, label);
    return kq_stringarray_getstringindex(gel->paramnames, name) >= 0 ||
           kq_stringarray_getstringindex(gel->paramnames, kq_finish_qualified(gel, name).text) >= 0;
}

void kq_finish_removelabel(kq_tgel* gel, int label)
{
    kq_stringarray_deletestring(gel->labelnames, label);
    kq_zad_deletecell(&gel->nblabel, &gel->label, label);
}

// Every operand text equal to `from` (without regard to case) becomes `to`.
void kq_finish_rename(kq_tgel* gel, const char* from, const char* to)
{
    if (kq_zad_sametext(from, to)) return;
    for (int i; (i = kq_stringarray_getstringindex(gel->paramnames, from)) >= 0;)
        kq_stringarray_replacestring(gel->paramnames, i, to);
}

// Jumps to the second label, plain or qualified by the class's name, go to the first; the second
// is removed.
void kq_finish_merge(kq_tgel* gel, int first, int second)
{
    char kept[KQ_GEL_TEXTSIZE];
    char removed[KQ_GEL_TEXTSIZE];
    kq_zad_copytext(kept, kq_zad_name(gel->labelnames, first));
    kq_zad_copytext(removed, kq_zad_name(gel->labelnames, second));
    kq_finish_rename(gel, removed, kept);
    kq_finish_rename(gel, kq_finish_qualified(gel, removed).text, kq_finish_qualified(gel, kept).text);
    kq_finish_removelabel(gel, second);
}

} // namespace

void kq_zad_optimize(kq_tgel* gel)
{
    for (int label = gel->nblabel - 1; label >= 0; label--)
        if (kq_finish_isgenerated(gel, label) && !kq_finish_isnamed(gel, label)) kq_finish_removelabel(gel, label);
    for (int first = 0; first < gel->nblabel; first++) {
        if (!kq_finish_isgenerated(gel, first)) continue;
        for (int second = first + 1; second < gel->nblabel;) {
            if (kq_finish_isgenerated(gel, second) && gel->label[second].index == gel->label[first].index)
                kq_finish_merge(gel, first, second); // the label after it takes its place
            else
                second++;
        }
    }
}

kq_tgel* kq_zad_finishprecompilation()
{
    kq_tgelcompilestate* state = kq_zad_compilestate();
    if (!state) return nullptr;
    kq_tgel* gel = ptr_tgelcontainer->compiling;
    bool failed = state->compileerror || state->failed;
    if (gel) {
        kq_zad_optimize(gel);
        kq_zad_appendclass(gel);
        if (!failed) kq_zad_resolveall();
    }
    if (state->currenttype != -1) {
        kq_zad_compileerror("Error: 'type' used without 'endtype'", state->line, nullptr);
        failed = true;
    }
    kq_zad_compileclose();
    ptr_tgelcontainer->compiling = nullptr;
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
