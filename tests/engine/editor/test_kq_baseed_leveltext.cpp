// The level text file: what export writes comes back whole through import into an empty level, the
// rules of the reader on existing objects, and damaged files that change nothing they should not.
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/editor/kq_baseed_level_fixture.h"

namespace {

// Writes level text into lvl.cfg in the test's home folder, runs the editor's import or export on
// it, and looks at the level objects that result. Export and import take no level argument: they
// work on the editor's current level, whose name gives the file its name. So SetUp and
// emptylevel() both set the name and the current level before anything else runs. fill() supplies
// the known objects whose values the tests later look for, exported() returns the text of the
// current level, and importtext() puts hand-written text in the file's place.
class KqBaseedLevelText : public KqBaseedLevelTest {
protected:
    void SetUp() override
    {
        KqBaseedLevelTest::SetUp();
        // The name picks the file: a level called lvl goes to and comes from lvl.cfg, which
        // exported() and importtext() spell out.
        kq_base_setname(level, "lvl");
        kq_baseed_setptrbase(level);
    }

    // A field of two keys with ids and colours.
    static kq_tfield* field(const char* name)
    {
        kq_tfield* f = kq_field_new();
        kq_field_setname(f, name);
        kq_field_insertkey(f, "life", "12", "int");
        // Id and colours are all different, so a swapped column would show: the exported line ends
        // in 7,1,2,3,4.
        kq_field_setindexedkeyid(f, 0, 7);
        kq_field_setindexedkeycolor(f, 0, 1, 2, 3, 4);
        // A value with a blank in it must survive inside its quotes; this key keeps the id and
        // colours it was created with.
        kq_field_insertkey(f, "say", "hello there", "");
        return f;
    }

    // One object of every kind, every written value away from its default.
    void fill()
    {
        // The model has to come before the actor, because a level without models refuses actors.
        kq_base_insertmodel(level, "knight");
        kq_tmodel* model = kq_base_getindexedmodel(level, 0);
        kq_model_setflagmirrorcolcylinder(model);
        kq_model_setflagdynamiccollision(model);
        kq_model_setdynamiclighttype(model, 2);
        kq_model_setmass(model, 80);
        // Halves and quarters are exact in binary and short in decimal, so a trip through text can
        // give back the same float.
        kq_model_setcolcylinder(model, 180.5f, 30.25f);
        kq_model_setfield(model, field("knightfield"));

        // The actor uses the knight, the only model so far; a block case below relies on that
        // model name staying.
        kq_base_insertactor(level, "hero", 0, 1.5f, -2.0f, 3.25f, 10, 20, 30);
        kq_tactor* actor = kq_base_getnamedactor(level, "hero");
        kq_actor_setclassname(actor, "HeroClass");
        kq_actor_setfield(actor, field("herofield"));

        kq_base_insertlight(level, "lamp");
        kq_tlight* light = kq_base_getnamedlight(level, "lamp");
        kq_light_setworld(light);
        kq_light_setshadow(light);
        kq_light_disable(light);
        kq_light_setfirstpos(light, 4.0f, 5.5f, -6.0f);
        // Later tests look for 321.5 to prove that a stray or damaged radius line did not reach
        // the lamp.
        kq_light_setradius(light, 321.5f);
        kq_light_setcolor(light, 200, 100, 50);
        kq_light_setfield(light, field("lampfield"));

        kq_base_insertshadow(level, "sector_null", "floor");
        kq_base_setshadowmaterialname(level, 0, "Shadow");
        kq_base_setshadowrender(level, 0, 3);
        kq_base_setshadowpos(level, 0, 1.0f, 2.0f, 3.0f);
        kq_base_setshadowang(level, 0, 100, 200, 300);
        // The order is a, r, g, b, as kq_base_getshadowcolor reads them back.
        kq_base_setshadowcolor(level, 0, 10, 20, 30, 40);

        kq_base_insertbitmap(level, kq_bitmap_create("wall", 8, 8, 16));
        // The material is not inserted separately: it is reached through the index of its bitmap.
        kq_tmaterial3d* material = kq_base_getindexedbitmapmaterial3d(level, 0);
        kq_material3d_setanimationtypescroll(material);
        kq_material3d_setanimationspeed(material, 3);
        kq_material3d_setanimationsize(material, 2, 4);
        kq_material3d_setmipmap(material, 1);
        kq_material3d_setdynamic(material, 1);

        kq_tpath* path = kq_path_new();
        kq_path_setname(path, "route");
        // The level keeps this very path, not a copy: the speed and keys set after the insertion
        // are found in the level's route, and nothing here frees it.
        kq_base_insertpath(level, path);
        kq_path_setanimationspeed(path, 65536);
        for (int k = 0; k < 3; ++k) {
            kq_path_insertkey(path, k);
            // Each key differs from its neighbours, so mixed-up keys or angles show: key 2 is at x
            // 20 with angles 2, 4 and 6.
            kq_path_setkey(path, k, 10.0f * k, -1.5f, 2.0f, k, 2 * k, 3 * k);
        }

        kq_tpathfind* graph = kq_pathfind_new();
        kq_pathfind_setname(graph, "roads");
        kq_base_insertpathfind(level, graph);
        for (const char* node : {"a", "b", "c"}) {
            kq_pathfind_insertnode(graph);
            // A new node goes to the end, so its index is the count less one; the ids become 40,
            // 41 and 42.
            const int n = kq_pathfind_getnbnode(graph) - 1;
            kq_pathfind_setnodename(graph, n, node);
            kq_pathfind_setnodeid(graph, n, 40 + n);
            kq_pathfind_setnodepos(graph, n, 100.0f * n, 0.5f, -7.0f);
            kq_pathfind_setnoderadius(graph, n, 12.5f);
        }
        // Links take node indexes, so the nodes must exist first. They run one way: a to b and b
        // to c, leaving c with no link.
        kq_pathfind_linknode(graph, 0, 1, 2.5f);
        kq_pathfind_linknode(graph, 1, 2, 3.5f);

        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, "gate");
        kq_base_inserteventbox(level, box);
        kq_eventbox_disable(box);
        kq_eventbox_setfirstpos(box, 0.0f, 20.0f, 0.0f);
        kq_eventbox_settype(box, 2);
        kq_eventbox_setsize(box, 10.0f, 20.0f, 5.0f);
        kq_eventbox_setang(box, 1, 2, 3);
        kq_eventbox_setcollisionid(box, 9);
        kq_eventbox_setfield(box, field("gatefield"));
    }

    // The file's text after an export of the current level.
    std::string exported()
    {
        // This exports the current level, which after emptylevel() is no longer the one in the
        // member level, and overwrites the previous lvl.cfg.
        kq_baseed_exportlevel();
        return home.read("lvl.cfg");
    }

    // A new empty level of the same name, current from then on.
    kq_tbase* emptylevel()
    {
        kq_tbase* base = keep(kq_base_new());
        kq_base_setname(base, "lvl");
        // Only the editor's current level changes. The member level still points to the earlier
        // one, so a test can compare the two, but must swap them before fill() can reach the new
        // one.
        kq_baseed_setptrbase(base);
        return base;
    }

    // Replaces the whole file, then imports it into the current level on top of what that level
    // already holds.
    void importtext(const std::string& text)
    {
        home.write("lvl.cfg", text);
        kq_baseed_importlevel();
    }
};

TEST_F(KqBaseedLevelText, WhatExportWritesComesBackWholeThroughImport)
{
    fill();
    const std::string text = exported();
    // The block's opening line carries the name used to find the object, and the name line inside
    // sets it; that is why a block can rename its object.
    EXPECT_NE(text.find("\nbeginmodel(\"knight\")\nname(\"knight\")\n"), std::string::npos) << text;
    EXPECT_NE(text.find("enabled(\"0\")"), std::string::npos) << "the event box's flag keeps its quotes";
    EXPECT_NE(text.find("nodepos(,"), std::string::npos);
    // The link radius is written with five decimals and a quote before the bracket; the
    // hand-written nodelink lines below end in the same way.
    EXPECT_NE(text.find("nodelink(\"a\",\"b\",2.50000\")"), std::string::npos);
    // After the key come its value, its type, its id and the four colour values.
    EXPECT_NE(text.find("field(\"life\",\"12\",\"int\",7,1,2,3,4)"), std::string::npos);

    kq_tbase* copy = emptylevel();
    // This reads the file left by the first export. Exporting again before the import would
    // overwrite it with the empty level.
    kq_baseed_importlevel();
    // The copy is current now, so this second export describes the copy, and equal texts cover
    // every value that is written.
    EXPECT_EQ(exported(), text);

    // A few values read back directly, in case both exports lost them alike.
    EXPECT_NE(kq_model_getflagmirrorcolcylinder(kq_base_getnamedmodel(copy, "knight")), 0);
    int a = 0, r = 0, g = 0, b = 0;
    kq_base_getshadowcolor(copy, 0, &a, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{10, 20, 30, 40}));
    char sector[KQ_STR_BUFFERSIZE], object[KQ_STR_BUFFERSIZE];
    kq_base_getshadowname(copy, 0, sector, object);
    EXPECT_EQ(std::string(sector) + "/" + object, "sector_null/floor");
    // fill() never sets a radius, so the import must arrive at the same one from what the file
    // holds; a small tolerance allows for float rounding.
    EXPECT_NEAR(kq_eventbox_getradius(kq_base_getnamedeventbox(copy, "gate")),
                kq_eventbox_getradius(kq_base_getnamedeventbox(level, "gate")), 1e-4f);
    // The file holds this flag in quotes, and the reader must still take it as 0.
    EXPECT_EQ(kq_eventbox_isenabled(kq_base_getnamedeventbox(copy, "gate")), 0);
    kq_tfield* herofield = kq_actor_getfield(kq_base_getnamedactor(copy, "hero"));
    EXPECT_STREQ(kq_field_getname(herofield), "herofield");
    EXPECT_EQ(kq_field_getindexedkeyid(herofield, 0), 7);
    kq_tpathfind* roads = kq_base_getnamedpathfind(copy, "roads");
    // One link from a and one from b. Links stored in both directions would give three here.
    EXPECT_EQ(kq_pathfind_getnodenblink(roads, 0) + kq_pathfind_getnodenblink(roads, 1), 2);
    EXPECT_EQ(kq_material3d_isanimationtypescroll(kq_base_getindexedbitmapmaterial3d(copy, 0)), 1);
}

TEST_F(KqBaseedLevelText, AMissingModelIsAppendedOnce)
{
    const std::string text = "beginmodel(\"ogre\")\nmass(90)\nendmodel\n";
    importtext(text);
    // The second import finds the ogre by name and changes it instead of appending another.
    importtext(text);
    ASSERT_EQ(modelnames(level), std::vector<std::string>{"ogre"});
    EXPECT_EQ(kq_model_getmass(kq_base_getindexedmodel(level, 0)), 90);
}

TEST_F(KqBaseedLevelText, KeysFromZeroReplaceThePathsKeysAndGapsGiveEmptyKeys)
{
    fill();
    // Key 0 discards the three keys from fill(), and key 3 then forces keys 1 and 2 into being.
    // The second path starts at key 1, so its key 0 is a gap too.
    importtext("beginpath(\"route\")\nkey(0,1.0,2.0,3.0,4,5,6)\nkey(3,7.0,8.0,9.0,0,0,0)\nendpath\n"
               "beginpath(\"new\")\nkey(1,1.0,1.0,1.0,0,0,0)\nendpath\n");
    kq_tpath* route = kq_base_getnamedpath(level, "route");
    ASSERT_EQ(kq_path_getnbkey(route), 4);
    std::vector<float> xs;
    for (int k = 0; k < 4; ++k) {
        float x = 0, y = 0, z = 0;
        int a1 = 0, a2 = 0, a3 = 0;
        kq_path_getkey(route, k, &x, &y, &z, &a1, &a2, &a3);
        xs.push_back(x);
    }
    // Had the old keys stayed, the x values would be 1, 10, 20 and 7.
    EXPECT_EQ(xs, (std::vector<float>{1, 0, 0, 7}));
    EXPECT_EQ(kq_path_getnbkey(kq_base_getnamedpath(level, "new")), 2);
    EXPECT_EQ(kq_base_getnbpath(level), 2);
}

// A level path left without a name is not replaced by the file's new path.
TEST_F(KqBaseedLevelText, ANewPathLeavesAnUnnamedPathOfTheLevel)
{
    kq_tpath* unnamed = kq_path_new();
    kq_base_insertpath(level, unnamed);
    // The single key marks this path as the level's own, since neither block in the file has a key
    // line.
    kq_path_insertkey(unnamed, 0);
    importtext("beginpath(\"\")\nendpath\nbeginpath(\"other\")\nendpath\n");
    ASSERT_EQ(kq_base_getnbpath(level), 2);
    EXPECT_EQ(kq_path_getnbkey(kq_base_getnamedpath(level, "")), 1);
}

// Each case: the file, then what must hold of the level filled with one object of every kind.
TEST_F(KqBaseedLevelText, BlockRulesOnExistingObjects)
{
    struct Case {
        const char* text;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // level to check as their argument.
        bool (*holds)(kq_tbase*);
    };
    const Case cases[] = {
        {"beginbitmap(\"wall\")\nendbitmap\n",
         [](kq_tbase* b) {
             kq_tmaterial3d* m = kq_base_getindexedbitmapmaterial3d(b, 0);
             // Opening a bitmap block clears the scroll type even when the block is empty, but the
             // speed keeps the 3 from fill().
             return kq_material3d_isanimationtypescroll(m) == 0 && kq_material3d_getanimationspeed(m) == 3;
         }},
        {"beginpathfind(\"roads\")\nendpathfind\n",
         [](kq_tbase* b) {
             kq_tpathfind* g = kq_base_getnamedpathfind(b, "roads");
             // Opening the block drops the old links and keeps the three nodes. Node c is not
             // checked, as it had no link before.
             return kq_pathfind_getnbnode(g) == 3 && kq_pathfind_getnodenblink(g, 0) == 0 &&
                    kq_pathfind_getnodenblink(g, 1) == 0;
         }},
        {"beginpathfind(\"roads\")\nnodelink(\"a\",\"nowhere\",1.0\")\nnodelink(\"nowhere\",\"a\",1.0\")\n"
         "nodelink(\"c\",\"a\",4.0\")\nendpathfind\n",
         [](kq_tbase* b) {
             kq_tpathfind* g = kq_base_getnamedpathfind(b, "roads");
             // Links from or to an unknown node are skipped. The valid one joins c, index 2, to a,
             // index 0, and adds nothing on a's side.
             return kq_pathfind_getnodenblink(g, 0) == 0 && kq_pathfind_getnodenblink(g, 2) == 1 &&
                    kq_pathfind_getnodelink(g, 2, 0) == 0 && kq_pathfind_getnodelinkradius(g, 2, 0) == 4.0f;
         }},
        {"beginmodel(\"knight\")\nbeginactor(\"hero\")\nname(\"renamed\")\nendmodel\n",
         [](kq_tbase* b) {
             // A begin line inside an open block does not switch objects: the name line still goes
             // to the knight, and the hero keeps its name.
             return kq_base_getnamedmodel(b, "renamed") != nullptr && kq_base_getnamedactor(b, "hero") != nullptr;
         }},
        {"beginlight(\"lamp\")\n; a comment\n\n// another\nradius(5.0) ; cut here\nendlight\n",
         [](kq_tbase* b) { return kq_light_getradius(kq_base_getnamedlight(b, "lamp")) == 5.0f; }},
        {"BEGINLIGHT(\"lamp\")\nColor(1,2,3)\nEndLight\nradius(9.0)\n",
         [](kq_tbase* b) {
             int r = 0, g = 0, bl = 0;
             kq_light_getcolor(kq_base_getnamedlight(b, "lamp"), &r, &g, &bl);
             // Keywords match in either case. The radius line after EndLight belongs to no block,
             // so the lamp keeps 321.5.
             return r == 1 && g == 2 && bl == 3 && kq_light_getradius(kq_base_getnamedlight(b, "lamp")) == 321.5f;
         }},
        {"beginactor(\"hero\")\nmodelname(\"nomodel\")\nbeginactorfield(\"x\")\nfield(\"new\",\"v\",\"\",0,0,0,0,0)\n"
         "endactor\nendactorfield\nclassname(\"Other\")\nendactor\n",
         [](kq_tbase* b) {
             kq_tactor* a = kq_base_getnamedactor(b, "hero");
             kq_tfield* f = kq_actor_getfield(a);
             // An unknown model name leaves the knight in place. The field block renames the field
             // and adds a third key to its two. The endactor inside it does not close the actor,
             // since the class name that follows still arrives.
             return std::string(kq_actor_getmodelname(b, a)) == "knight" && kq_field_getnbkey(f) == 3 &&
                    std::string(kq_field_getname(f)) == "x" && std::string(kq_actor_getclassname(a)) == "Other";
         }},
    };
    for (const Case& c : cases) {
        kq_tbase* base = emptylevel();
        // fill() writes to the member level, so the new level must stand there; otherwise the
        // import would meet an empty level. Each case gets its own, so none sees the changes of
        // another.
        std::swap(level, base);
        fill();
        importtext(c.text);
        EXPECT_TRUE(c.holds(level)) << c.text;
        // Puts the fixture's level back. The check above does not end the test when it fails, so
        // this is reached in either case.
        std::swap(level, base);
    }
}

// Without models the level refuses a new actor: the block has no actor and must not write into the
// last one.
TEST_F(KqBaseedLevelText, AnActorBlockTheLevelRefusesIsIgnored)
{
    importtext("beginactor(\"ghost\")\nname(\"x\")\nfirstpos(1.0,2.0,3.0)\nendactor\n"
               "beginmodel(\"m\")\nendmodel\nbeginlight(\"l\")\nbeginactor(\"ghost2\")\nradius(4.0)\nendactor\n"
               "radius(6.0)\nendlight\n");
    // The one actor is ghost2: model m exists by then, whereas ghost came too early.
    EXPECT_EQ(kq_base_getnbactor(level), 1);
    // The inner endactor must leave the light block open, or the 6.0 would not arrive.
    EXPECT_EQ(kq_light_getradius(kq_base_getnamedlight(level, "l")), 6.0f);
}

TEST_F(KqBaseedLevelText, DamagedFilesChangeOnlyWhatTheirRulesAllow)
{
    fill();
    const std::string before = exported();
    const std::string longname(600, 'n');
    // In order: lines outside any block, key numbers outside the usable range, a name and an
    // argument whose quotes never close, bare punctuation with a very long word, and a long name
    // left open.
    const std::string damaged[] = {
        "radius(5.0)\nfield(\"life\",\"0\",\"\",0,0,0,0,0)\nname(\"x\")\nunknownword(1,2)\nendlight\n",
        "beginpath(\"route\")\nkey(-1,1.0,1.0,1.0,0,0,0)\nkey(2147483647,1.0,1.0,1.0,0,0,0)\n"
        "key(65536,1.0,1.0,1.0,0,0,0)\nendpath\n",
        "beginlight(\"lamp)\n",
        "beginlight(\"lamp\")\nunknown(\"a\nendlight\n",
        "\"\"\"\n(((\n,,,\n)\n" + longname + "\n",
        "beginmodel(\"" + longname + "\")\n",
    };
    // All texts go into the same level one after another, so the checks below cover their combined
    // effect.
    for (const std::string& text : damaged) importtext(text);
    EXPECT_EQ(kq_base_getnbpath(level), 1);
    // Gaps are filled with empty keys, so accepting key 65536 would have left 65537 keys.
    EXPECT_EQ(kq_path_getnbkey(kq_base_getnamedpath(level, "route")), 3);
    EXPECT_EQ(kq_light_getradius(kq_base_getnamedlight(level, "lamp")), 321.5f);
    // The std::string on the right makes this compare characters rather than pointers.
    EXPECT_EQ(kq_field_getindexedkeyvalue(kq_light_getfield(kq_base_getnamedlight(level, "lamp")), 0),
              std::string("12"));
    const std::string after = exported();
    // The knight is the only model before the damage, so the first endmodel is its own. Comparing
    // just up to there leaves room for a model added behind it.
    const size_t knight = before.find("\nendmodel");
    EXPECT_EQ(after.substr(0, knight), before.substr(0, knight)) << "the knight stays as it was";
    EXPECT_LE(kq_base_getnbmodel(level), 2) << "at most the model of the unterminated name is new";
}

TEST_F(KqBaseedLevelText, NothingHappensWithoutACurrentLevelOrFile)
{
    // The level is current but lvl.cfg has not been written yet, so the import has nothing to
    // read.
    kq_baseed_importlevel();
    EXPECT_EQ(kq_base_getnbmodel(level), 0);
    kq_baseed_setptrbase(nullptr);
    kq_baseed_exportlevel();
    kq_baseed_importlevel();
    // Had the export written anything without a current level, the file would exist now.
    EXPECT_FALSE(home.exists("lvl.cfg"));
}

} // namespace
