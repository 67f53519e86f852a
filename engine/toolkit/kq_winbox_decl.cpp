// The declaration tree of a text document: what a script writer may want to insert, from the
// document itself, the project and the level being edited.
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

// Upper limit for the argument loop in decl_function: it stops after this many types even if the
// line still has fields.
constexpr int DECL_MAXARGUMENTS = 256;

// The tree being built and the id of its next entry.
struct tdecl {
    // Every entry goes into this tree, and it is what the public function hands back.
    kq_twinboxtree* tree;
    // Ids start at 0 and grow by one per entry over the whole tree, so an id is not reused by a
    // later group.
    int next;
};

// Returns the new entry's id so that the caller can pass it as the parent of further entries; a
// parent of -1 makes a top-level group. On an empty tree a header gets 0, its two entries 1 and 2,
// and the next header 3. A null text becomes an empty one, so callers may pass a getter's result
// straight on.
int decl_add(tdecl& d, const char* text, int parent)
{
    const int id = d.next++;
    kq_winbox_addtreeselect(d.tree, id, text ? text : "", parent);
    return id;
}

// The list has to end with nullptr, as that is the only thing that stops the scan when no keyword
// matches.
bool decl_is(const char* word, const char* const* keywords)
{
    for (; *keywords; ++keywords)
        if (kq_str_cmpcase(word, *keywords) == 0) return true;
    return false;
}

// "name(type,type,...)" of a function declaration: the name in field 2, the types in the even
// fields from 4 on.
void decl_function(char* text, const char* line)
{
    // Scratch for one type at a time; the result grows in text, which therefore must not be the
    // same buffer as line.
    char field[KQ_STR_BUFFERSIZE];
    kq_zad_getfield(text, line, 2);
    kq_str_append(text, "(");
    // A result of -1 means the field is absent and ends the list. A line with f, int and char in
    // fields 2, 4 and 6 gives "f(int,char)"; with nothing in field 4 it gives "f()".
    for (int k = 0; k < DECL_MAXARGUMENTS && kq_zad_getfield(field, line, 4 + 2 * k) != -1; ++k) {
        if (k > 0) kq_str_append(text, ",");
        kq_str_append(text, field);
    }
    kq_str_append(text, ")");
}

// One group: the lines whose first word is a keyword and that have the field the name is read from.
void decl_documentgroup(tdecl& d, kq_twbtexteditor* doc, const char* title, const char* const* keywords,
                        int namefield)
{
    // Added before the scan, so the group shows even when no line of the document matches.
    const int header = decl_add(d, title, -1);
    for (int n = 0; n < kq_winbox_texteditorgetnbline(doc); ++n) {
        // Starts as null so that the test below skips a line for which no text was delivered.
        char* line = nullptr;
        kq_winbox_texteditorgetline(doc, &line, nullptr, nullptr, n);
        char word[KQ_STR_BUFFERSIZE], name[KQ_STR_BUFFERSIZE];
        // The order matters: word holds the first field only once kq_zad_getfield has succeeded,
        // and that call needs a line.
        if (!line || kq_zad_getfield(word, line, 0) == -1 || !decl_is(word, keywords)) continue;
        if (kq_zad_getfield(name, line, namefield) == -1) continue;
        // Field 2 doubles as the sign of a function group: the plain name is replaced by the name
        // with its argument types. A new group that reads its name from field 2 would get the same
        // treatment.
        if (namefield == 2) decl_function(name, line);
        decl_add(d, name, header);
    }
}

// Scans the document once per group, so entries are sorted by kind first and by line order within
// a kind. Each keyword list needs its closing nullptr for decl_is.
void decl_document(tdecl& d, kq_twbtexteditor* doc)
{
    static const char* const constants[] = {"const", "define", "enum", nullptr};
    static const char* const variables[] = {"dim", nullptr};
    static const char* const functions[] = {"declarefunction", "declareexternfunction", "declaregelfunction", nullptr};
    decl_documentgroup(d, doc, "Document const", constants, 1);
    decl_documentgroup(d, doc, "Document variable", variables, 1);
    decl_documentgroup(d, doc, "Document function", functions, 2);
}

// Reaches the project only through the kq_toolshooks functions, which are called without a test
// and so must be set before a tree is built.
void decl_project(tdecl& d)
{
    int header = decl_add(d, "Project basic", -1);
    for (int n = 0; n < kq_toolshooks.winbox_declnbbasic(); ++n)
        if (kq_twbtexteditor* module = kq_toolshooks.winbox_declbasic(n)) decl_add(d, kq_winbox_texteditorgetname(module), header);
    // The header variable is reused, so each loop must stay directly below the header it fills.
    // Fields lacking the "baseed_field" key are passed over, which can leave fewer entries than
    // the count.
    header = decl_add(d, "Project field", -1);
    for (int n = 0; n < kq_toolshooks.winbox_declnbfield(); ++n)
        if (const char* name = kq_field_getnamedkeyvalue(kq_toolshooks.winbox_declfield(n), "baseed_field")) decl_add(d, name, header);
    header = decl_add(d, "Project grapheditor", -1);
    for (int n = 0; n < kq_toolshooks.winbox_declnbgrapheditor(); ++n)
        decl_add(d, kq_grapheditor_getname(kq_toolshooks.winbox_declgrapheditor(n)), header);
}

// Each model adds its name and a "Base groupanim" node side by side under the header, then the
// animation names below that node. With the header at id 10, a model with two animations takes 11
// for its name, 12 for the node and 13 and 14 for the animations.
void decl_models(tdecl& d, kq_tbase* base)
{
    const int header = decl_add(d, "Base model", -1);
    for (int n = 0; n < kq_base_getnbmodel(base); ++n) {
        kq_tmodel* model = kq_base_getindexedmodel(base, n);
        decl_add(d, kq_model_getname(model), header);
        const int groups = decl_add(d, "Base groupanim", header);
        for (int g = 0; g < kq_model_getnbgroupanim(model); ++g) decl_add(d, kq_model_getgroupanimname(model, g), groups);
    }
}

// A shadow is identified by two names, joined here in the sector buffer: sector "hall" and object
// "lamp" give "hall:lamp".
void decl_shadows(tdecl& d, kq_tbase* base)
{
    const int header = decl_add(d, "Base shadow", -1);
    for (int n = 0; n < kq_base_getnbshadow(base); ++n) {
        char sector[KQ_SHADOW_NAMESIZE] = {}, object[KQ_SHADOW_NAMESIZE] = {};
        kq_base_getshadowname(base, n, sector, object);
        kq_str_append(sector, ":");
        kq_str_append(sector, object);
        decl_add(d, sector, header);
    }
}

// Materials are listed by the name of their bitmap, and one without a bitmap is left out. The
// world group is three levels deep: header, sector, then the objects of that sector's scene.
void decl_world(tdecl& d, kq_tworld3d* world)
{
    int header = decl_add(d, "Base material", -1);
    for (int n = 0; n < kq_world3d_getnbmaterial3d(world); ++n)
        if (kq_tbitmap* picture = kq_material3d_getbitmap(kq_world3d_getindexedmaterial3d(world, n)))
            decl_add(d, kq_bitmap_getname(picture), header);
    header = decl_add(d, "Base world", -1);
    for (int n = 0; n < kq_world3d_getnbsector(world); ++n) {
        kq_tscn3d* scene = kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(world, n));
        const int sector = decl_add(d, kq_scn3d_getname(scene), header);
        for (int k = 0; k < kq_scn3d_getnbobj3d(scene); ++k)
            decl_add(d, kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, k)), sector);
    }
}

// A group of named level objects: the header, then each name.
template <typename Count, typename Name>
void decl_names(tdecl& d, const char* title, kq_tbase* base, Count count, Name name)
{
    // Expects count(base) to give the number of objects and name(base, n) the name for each n from
    // 0 below it.
    const int header = decl_add(d, title, -1);
    for (int n = 0; n < count(base); ++n) decl_add(d, name(base, n), header);
}

// The order of the calls is the order of the groups in the tree. It needs a level that is not
// null, which the caller checks.
void decl_level(tdecl& d, kq_tbase* base)
{
    // The small function joins the lookup by index and the name getter into the single call that
    // decl_names expects; the groups below do the same.
    decl_names(d, "Base actor", base, kq_base_getnbactor,
               [](kq_tbase* b, int n) { return kq_actor_getname(kq_base_getindexedactor(b, n)); });
    decl_models(d, base);
    decl_names(d, "Base light", base, kq_base_getnblight,
               [](kq_tbase* b, int n) { return kq_light_getname(kq_base_getindexedlight(b, n)); });
    decl_shadows(d, base);
    decl_names(d, "Base pathfind", base, kq_base_getnbpathfind,
               [](kq_tbase* b, int n) { return kq_pathfind_getname(kq_base_getindexedpathfind(b, n)); });
    decl_names(d, "Base bitmap", base, kq_base_getnbbitmap,
               [](kq_tbase* b, int n) { return kq_bitmap_getname(kq_base_getindexedbitmap(b, n)); });
    decl_names(d, "Base eventbox", base, kq_base_getnbeventbox,
               [](kq_tbase* b, int n) { return kq_eventbox_getname(kq_base_getindexedeventbox(b, n)); });
    decl_names(d, "Base path", base, kq_base_getnbpath,
               [](kq_tbase* b, int n) { return kq_path_getname(kq_base_getindexedpath(b, n)); });
    decl_world(d, kq_base_getworld3d(base));
}

} // namespace

// Returns null while the toolkit is off. The document and level groups depend on there being a
// document and a level; the project groups are added in any case.
kq_twinboxtree* kq_winbox_texteditorcreatetreeselect(kq_twbtexteditor* doc)
{
    if (!kq_winbox_ison()) return nullptr;
    tdecl d{kq_winbox_createtreeselect(), 0};
    if (doc) decl_document(d, doc);
    decl_project(d);
    if (kq_tbase* base = kq_toolshooks.winbox_decllevel()) decl_level(d, base);
    return d.tree;
}
