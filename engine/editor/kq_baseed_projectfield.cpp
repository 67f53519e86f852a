// The project's field and graph lists: property fields that serve as templates of actor fields (an
// actor refers to a project field when both hold the same "baseed_field" value) and node graphs; the
// moves of keys from project fields into the actors of a level.
#include <string>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/editor/kq_baseed_projectlist.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr char PROJECTFIELD_NONAME[] = "No name";
// Bit 0 of a project key's id: the key holds a per-actor value, supplied only where it is missing.
constexpr int PROJECTFIELD_ACTORVALUE = 0x1;

// The field's "baseed_field" value, null without that key.
const char* projectfield_reference(kq_tfield* field) { return kq_field_getnamedkeyvalue(field, KQ_BASEED_FIELDNAMEKEY); }

// A project field as the lists show it.
const char* projectfield_listname(kq_tfield* field)
{
    const char* name = projectfield_reference(field);
    return name != nullptr ? name : PROJECTFIELD_NONAME;
}

int projectfield_choosefield(int n, const char* title)
{
    return kq_baseed_choose(n, ptr_tbaseed.nbfield, [](int i) { return projectfield_listname(ptr_tbaseed.field[i]); },
                            title);
}

int projectfield_choosegraph(int n, const char* title)
{
    return kq_baseed_choose(n, ptr_tbaseed.nbgrapheditor,
                            [](int i) { return kq_grapheditor_getname(ptr_tbaseed.grapheditor[i]); }, title);
}

// ---- Actors -----------------------------------------------------------------------------------------

// True when the actor's field names the project field (a field without name is named by none).
bool projectfield_refers(kq_tactor* actor, kq_tfield* field)
{
    const char* name = projectfield_reference(field);
    const char* reference = projectfield_reference(kq_actor_getfield(actor));
    return name != nullptr && reference != nullptr && kq_str_cmpcase(name, reference) == 0;
}

// The actors of the level in order, those referring to the field marked " (*)"; entry 0 is `first`
// when given, the actors then following it.
int projectfield_chooseactor(kq_tbase* base, kq_tfield* field, const char* title, const char* first)
{
    const int offset = first != nullptr ? 1 : 0;
    std::string entry;
    return kq_baseed_choose(-1, kq_base_getnbactor(base) + offset, [&](int i) {
        if (i < offset) return first;
        kq_tactor* actor = kq_base_getindexedactor(base, i - offset);
        entry = kq_actor_getname(actor);
        if (projectfield_refers(actor, field)) entry += " (*)";
        return entry.c_str();
    }, title);
}

// Project keys whose id has bit 0 set are added where the actor lacks them; the others overwrite the
// actor's key of the same name and are never added.
void projectfield_merge(kq_tfield* actorfield, kq_tfield* field)
{
    for (int k = 0; k < kq_field_getnbkey(field); ++k) {
        const char* name = kq_field_getindexedkeyname(field, k);
        const int id = kq_field_getindexedkeyid(field, k);
        const int j = kq_field_getkeyindex(actorfield, name);
        if ((id & PROJECTFIELD_ACTORVALUE) == 0) {
            if (j < 0) continue;
            kq_field_renamekey(actorfield, j, name, kq_field_getindexedkeyvalue(field, k),
                               kq_field_getindexedkeycontrol(field, k));
            kq_field_setindexedkeyid(actorfield, j, id);
        } else if (j < 0) {
            const int added = kq_field_insertkey(actorfield, name, kq_field_getindexedkeyvalue(field, k),
                                                 kq_field_getindexedkeycontrol(field, k));
            kq_field_setindexedkeyid(actorfield, added, id);
        }
    }
}

void projectfield_mergereferring(kq_tbase* base, kq_tfield* field)
{
    for (int a = 0; a < kq_base_getnbactor(base); ++a) {
        kq_tactor* actor = kq_base_getindexedactor(base, a);
        if (projectfield_refers(actor, field)) projectfield_merge(kq_actor_getfield(actor), field);
    }
}

// The chosen actor takes the field: a copy when it has none, else a merge. The list comes back until
// it is cancelled or its first entry sends the field to every referring actor.
void projectfield_copytoactors(kq_tbase* base, kq_tfield* field)
{
    for (;;) {
        const int chosen = projectfield_chooseactor(base, field, "Select actor to copy field to",
                                                    "!Copy to all referenced actors!");
        if (chosen < 0) return;
        if (chosen == 0) {
            projectfield_mergereferring(base, field);
            return;
        }
        kq_tactor* actor = kq_base_getindexedactor(base, chosen - 1);
        if (kq_actor_getfield(actor) == nullptr)
            kq_actor_setfield(actor, kq_field_copy(field));
        else
            projectfield_merge(kq_actor_getfield(actor), field);
    }
}

// The actor's field takes the project field's keys in its order: keys in place take the project's
// control, missing ones are inserted, keys in between and keys beyond the project's go.
void projectfield_align(kq_tfield* actorfield, kq_tfield* field)
{
    const int count = kq_field_getnbkey(field);
    for (int k = 0; k < count; ++k) {
        const char* name = kq_field_getindexedkeyname(field, k);
        if (k < kq_field_getnbkey(actorfield) && kq_str_cmpcase(kq_field_getindexedkeyname(actorfield, k), name) == 0) {
            kq_field_setindexedkeycontrol(actorfield, k, kq_field_getindexedkeycontrol(field, k));
            continue;
        }
        const int j = kq_field_getkeyindex(actorfield, name);
        if (j < 0) {
            kq_field_insertindexedkey(actorfield, k, name, kq_field_getindexedkeyvalue(field, k),
                                      kq_field_getindexedkeycontrol(field, k));
            continue;
        }
        // A key further on comes to k; one before k is a second key of the name, which stays.
        for (int n = k; n < j; ++n) kq_field_deletekey(actorfield, k);
    }
    while (kq_field_getnbkey(actorfield) > count) kq_field_deletekey(actorfield, count);
}

} // namespace

// ---- Field list ---------------------------------------------------------------------------------------

void kq_baseed_insertfield()
{
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, KQ_BASEED_FIELDNAMEKEY, PROJECTFIELD_NONAME, "");
    kq_baseed_fieldlist().append(field);
}

void kq_baseed_deletefield()
{
    for (int n; (n = projectfield_choosefield(-1, "Select field")) >= 0;) kq_baseed_deleteindexedfield(n);
}

void kq_baseed_copyfield(int n)
{
    n = projectfield_choosefield(n, "Select field to copy");
    if (n >= 0) kq_baseed_fieldlist().append(kq_field_copy(ptr_tbaseed.field[n]));
}

void kq_baseed_importfield(kq_tbase* base)
{
    if (base == nullptr) return;
    const int n = projectfield_choosefield(-1, "Select field to import to");
    if (n < 0) return;
    kq_tfield*& field = ptr_tbaseed.field[n];
    const int chosen = projectfield_chooseactor(base, field, "Select actor to copy field from", nullptr);
    if (chosen < 0) return;
    kq_tfield* source = kq_actor_getfield(kq_base_getindexedactor(base, chosen));
    if (source == nullptr) return;
    kq_field_free(field);
    field = kq_field_copy(source);
}

void kq_baseed_copyfieldtoactor(kq_tbase* base)
{
    if (base == nullptr) return;
    const int chosen = kq_baseed_choose(-1, ptr_tbaseed.nbfield + 1, [](int i) {
        return i == 0 ? "!Copy to all fields to all referenced actors!" : projectfield_listname(ptr_tbaseed.field[i - 1]);
    }, "Select field to copy");
    if (chosen > 0) {
        projectfield_copytoactors(base, ptr_tbaseed.field[chosen - 1]);
    } else if (chosen == 0) {
        for (int f = 0; f < ptr_tbaseed.nbfield; ++f) projectfield_mergereferring(base, ptr_tbaseed.field[f]);
    }
}

void kq_baseed_updatefield(kq_tbase* base)
{
    if (base == nullptr) return;
    for (int a = 0; a < kq_base_getnbactor(base); ++a) {
        kq_tactor* actor = kq_base_getindexedactor(base, a);
        for (int f = 0; f < ptr_tbaseed.nbfield; ++f)
            if (projectfield_refers(actor, ptr_tbaseed.field[f]))
                projectfield_align(kq_actor_getfield(actor), ptr_tbaseed.field[f]);
    }
}

void kq_baseed_editfield(kq_tbase* base, int n)
{
    if (base == nullptr) return;
    n = projectfield_choosefield(n, "Select field");
    if (n < 0) return;
    // A field that comes back empty was freed by the editor and leaves the list.
    ptr_tbaseed.field[n] = kq_baseed_editobjectfield(ptr_tbaseed.field[n], "Edit field");
    if (ptr_tbaseed.field[n] == nullptr) kq_baseed_deleteindexedfield(n);
    kq_baseed_updatefield(base);
}

int kq_baseed_getnbfield() { return ptr_tbaseed.nbfield; }

kq_tfield* kq_baseed_getindexedfield(int n) { return kq_baseed_fieldlist().at(n); }

void kq_baseed_setindexedfield(int n, kq_tfield* field) { kq_baseed_fieldlist().set(n, field); }

void kq_baseed_deleteindexedfield(int n) { kq_baseed_fieldlist().erase(n, kq_field_free); }

// ---- Graph list ---------------------------------------------------------------------------------------

void kq_baseed_insertgrapheditor()
{
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_setname(graph, PROJECTFIELD_NONAME);
    kq_baseed_graphlist().append(graph);
}

void kq_baseed_deletegrapheditor()
{
    for (int n; (n = projectfield_choosegraph(-1, "Select grapheditor")) >= 0;) kq_baseed_deleteindexedgrapheditor(n);
}

void kq_baseed_copygrapheditor(int n)
{
    n = projectfield_choosegraph(n, "Select grapheditor to copy");
    if (n >= 0) kq_baseed_graphlist().append(kq_grapheditor_copy(ptr_tbaseed.grapheditor[n]));
}

void kq_baseed_editgrapheditor(int n)
{
    if (!kq_baseed_graphlist().inside(n)) return;
    kq_tgrapheditor* graph = kq_grapheditor_launch(ptr_tbaseed.grapheditor[n]);
    ptr_tbaseed.grapheditor[n] = graph;
    if (kq_grapheditor_getnbref(graph) == 0 && kq_grapheditor_getnbnode(graph) == 0) kq_baseed_deleteindexedgrapheditor(n);
}

int kq_baseed_getnbgrapheditor() { return ptr_tbaseed.nbgrapheditor; }

kq_tgrapheditor* kq_baseed_getindexedgrapheditor(int n) { return kq_baseed_graphlist().at(n); }

void kq_baseed_setindexedgrapheditor(int n, kq_tgrapheditor* graph) { kq_baseed_graphlist().set(n, graph); }

void kq_baseed_deleteindexedgrapheditor(int n) { kq_baseed_graphlist().erase(n, kq_grapheditor_free); }
