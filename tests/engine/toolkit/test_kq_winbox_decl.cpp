// The declaration tree: the document's declarations, the project's modules, fields and graphs,
// and the objects of the level being edited, in their groups and numbered in order.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

// An entry as the outline shows it: its depth in blanks, then its text.
using Entries = std::vector<std::string>;

// Builds the declaration tree for a text document, a project and a level, and compares it with the
// expected outline as a list of indented strings. The tree reads the project from the global
// ptr_tbaseed and the level last given to kq_baseed_setptrbase, so a test fills these before it
// asks for the tree. The document alone is passed as an argument and may be null. The entries
// helper flattens a tree and also closes it, so a tree can be handed to it only once.
class WinboxDecl : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
    }

    // Entries with their ids, which must run from 0 in order.
    static Entries entries(kq_twinboxtree* tree)
    {
        Entries out;
        for (int n = 0; n < tree->count; ++n) {
            // A wrong id is reported without ending the loop, so the full list is still compared
            // and the tree is still closed.
            EXPECT_EQ(tree->entry[n].id, n) << tree->entry[n].text;
            // Two blanks stand for one level: an object in a sector, at depth 2, comes out as "
            // door".
            out.push_back(std::string(2 * tree->entry[n].depth, ' ') + tree->entry[n].text);
        }
        // The texts are already copied into strings, so the list outlives the tree.
        kq_winbox_closetreeselect(tree);
        return out;
    }

    // Adds the lines in the order given. The caller owns the document and must free it with
    // kq_winbox_texteditorfree.
    static kq_twbtexteditor* document(const std::vector<std::string>& lines, const char* name = "")
    {
        kq_twbtexteditor* doc = kq_winbox_texteditornew();
        kq_winbox_texteditorsetname(doc, name);
        for (const std::string& line : lines) kq_winbox_texteditorinsertline(doc, line.c_str(), -1, -1, -1);
        return doc;
    }
};

// These three headings appear even when the project holds nothing, unlike the document's and the
// level's headings, which need a document or a level.
const Entries project_empty{"Project basic", "Project field", "Project grapheditor"};

TEST_F(WinboxDecl, TheDocumentsDeclarationsInTheirGroups)
{
    // The lines "function helper", "enum" and the extern declaration without a name must add no
    // entry. DEFINE is indented and in capitals, and still counts as a constant.
    kq_twbtexteditor* doc = document({"const LIMIT,10", "dim counter,int", "function helper", "  DEFINE Size,4",
                                      "enum", "declarefunction int,n,x,t1,y,t2", "declaregelfunction void,m",
                                      "declareexternfunction int"});
    // Size joins LIMIT although other declarations lie between them in the text. For n, the
    // arguments x,t1,y,t2 are shown by the second of each pair, giving n(t1,t2).
    Entries expected{"Document const", "  LIMIT", "  Size", "Document variable", "  counter", "Document function",
                     "  n(t1,t2)", "  m()"};
    expected.insert(expected.end(), project_empty.begin(), project_empty.end());
    EXPECT_EQ(entries(kq_winbox_texteditorcreatetreeselect(doc)), expected);
    kq_winbox_texteditorfree(doc);
}

TEST_F(WinboxDecl, ANullDocumentStartsWithTheProject)
{
    EXPECT_EQ(entries(kq_winbox_texteditorcreatetreeselect(nullptr)), project_empty);
}

TEST_F(WinboxDecl, TheProjectsModulesFieldsAndGraphs)
{
    kq_twbtexteditor* module = document({}, "main.zad");
    kq_tbaseedbasic basic{};
    basic.text = module;
    kq_tfield* named = kq_field_new();
    // The outline takes a field's text from this key. The second field has no such key and must
    // leave no entry, so two fields give one line.
    kq_field_insertkey(named, "baseed_field", "Enemy", "");
    kq_tfield* unnamed = kq_field_new();
    kq_tfield* fields[] = {named, unnamed};
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_setname(graph, "Doors");
    use(
        [&] {
            ptr_tbaseed.nbbasic = 1;
            // The modules are an array of structures, while fields and graphs are arrays of
            // pointers. The address of a single local serves as an array of one.
            ptr_tbaseed.basic = &basic;
            ptr_tbaseed.nbfield = 2;
            ptr_tbaseed.field = fields;
            ptr_tbaseed.nbgrapheditor = 1;
            ptr_tbaseed.grapheditor = &graph;
        },
        [&] {
            ptr_tbaseed.nbbasic = ptr_tbaseed.nbfield = ptr_tbaseed.nbgrapheditor = 0;
            ptr_tbaseed.basic = nullptr;
            ptr_tbaseed.field = nullptr;
            ptr_tbaseed.grapheditor = nullptr;
            kq_winbox_texteditorfree(module);
            kq_field_free(named);
            kq_field_free(unnamed);
            kq_grapheditor_free(graph);
        });
    EXPECT_EQ(entries(kq_winbox_texteditorcreatetreeselect(nullptr)),
              (Entries{"Project basic", "  main.zad", "Project field", "  Enemy", "Project grapheditor", "  Doors"}));
}

// A level: models without animation groups keep their group entry, a material without a picture
// adds nothing, and the waypoint graphs are listed once. A new level's world brings its own
// placeholder material and sector.
TEST_F(WinboxDecl, TheLevelsObjectsFollowTheProject)
{
    kq_tbase* level = nullptr;
    use([&] { level = kq_base_new(); },
        [&] {
            kq_baseed_setptrbase(nullptr);
            kq_base_free(level);
        });
    kq_base_insertmodel(level, "walker");
    kq_base_insertmodel(level, "flyer");
    kq_base_insertactor(level, "hero", 0, 0, 0, 0, 0, 0, 0);
    kq_base_insertlight(level, "sun");
    kq_base_insertshadow(level, "hall", "door");
    kq_tpathfind* graph = kq_pathfind_new();
    kq_pathfind_setname(graph, "ways");
    kq_base_insertpathfind(level, graph);
    kq_tworld3d* world = kq_base_getworld3d(level);
    for (const char* name : {"wall", "bare"}) {
        kq_tmaterial3d* material = kq_material3d_new();
        // The material gets no name of its own: the picture's name is what the lookup below finds
        // and what the outline shows.
        kq_material3d_setbitmap(material, kq_bitmap_create(name, 4, 4, 16));
        kq_world3d_insertmaterial3d(world, material);
    }
    // The lookup goes by the picture's name, so "bare" has to be found before its picture is taken
    // away.
    kq_tmaterial3d* bare = kq_world3d_getnamedmaterial3d(world, "bare");
    kq_bitmap_free(bare->bitmap);
    // Without this the material would keep a pointer to the freed picture, which the tree would
    // then read.
    bare->bitmap = nullptr;
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_setname(scene, "hall");
    kq_scn3d_insertobj3d(scene, "door", 0, 0, 0);
    kq_world3d_insertsector(world, scene);
    kq_baseed_setptrbase(level);

    Entries expected = project_empty;
    // Groups with nothing in them, such as "Base bitmap" and "Base path", still show their
    // heading. "Base groupanim" stands at the same depth as its model, not beneath it, and the
    // shadow joins its two names as hall:door.
    const Entries level_entries{
        "Base actor", "  hero", "Base model", "  walker", "  Base groupanim", "  flyer", "  Base groupanim",
        "Base light", "  sun", "Base shadow", "  hall:door", "Base pathfind", "  ways", "Base bitmap",
        "Base eventbox", "Base path", "Base material", "  Nullpicture", "  wall", "Base world", "  sector_null",
        "    sector_null", "  hall", "    door"};
    expected.insert(expected.end(), level_entries.begin(), level_entries.end());
    EXPECT_EQ(entries(kq_winbox_texteditorcreatetreeselect(nullptr)), expected);
}

TEST_F(WinboxDecl, WithoutTheToolkitThereIsNoTree)
{
    // The tree is asked for directly below, since the entries helper reads through its argument
    // and cannot take null.
    kq_winbox_uninstall();
    EXPECT_EQ(kq_winbox_texteditorcreatetreeselect(nullptr), nullptr);
}

} // namespace
