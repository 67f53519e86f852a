// Levels in files: a saved level read back whole, every older layout (names, shadows' distances,
// flags, inline models, ITEM actors, KINF trees), the reader's reports, damaged files refused, and
// the merge of one level into another.
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_baselegacy.h"
#include "tests/support/kq_world3dlegacy.h"

namespace {

using Rows = std::vector<std::pair<std::string, int>>;

// Moves levels through memory files and back. Current files come from saved(), which writes a live
// level and returns its bytes; old layouts come from loadlegacy(), which wraps a hand-built tree
// in a world file without sectors. Both kinds go through load(), which runs the real reader,
// catches what it prints and notes the level for freeing at the end. Tests change the bytes or the
// described layout between those steps, then compare the level that comes back. The merge tests
// use the same path to get a second level.
class KqBaseFileTest : public KqLevelTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since it provides the level that the tests fill and save.
        KqLevelTest::SetUp();
        usesystemfield({{"kestrune_pack", "0"}});
        // There is nothing to do on entry; the second callable frees the levels gathered in
        // loaded.
        use([] {}, [this] {
            for (kq_tbase* base : loaded) freelevel(base);
        });
    }

    // Saves under a temporary name in the memory file system. The bytes are copied out before the
    // file is uninstalled, so the result outlives it and the name can be used again.
    static std::string saved(kq_tbase* base)
    {
        kq_filememory_directcreate("l.wld");
        kq_base_save(base, "l.wld");
        std::string bytes = kq_memoryfilebytes("l.wld");
        kq_filememory_uninstall("l.wld");
        return bytes;
    }

    // The level of the file's bytes, freed at the end; the rows the reader printed about levels.
    kq_tbase* load(const std::string& bytes, Rows* rows = nullptr)
    {
        kq_filememory_directinstall("in.wld", bytes.data(), static_cast<int>(bytes.size()));
        kq_tbase* base = nullptr;
        // The load runs inside consolerows so that its messages become rows to compare and do not
        // reach the test's output.
        const Rows printed = consolerows([&] { base = kq_base_load("in.wld"); });
        kq_filememory_uninstall("in.wld");
        // A refused file gives null, which is not noted, so the final freeing meets real levels
        // only.
        if (base != nullptr) loaded.push_back(base);
        if (rows != nullptr) {
            rows->clear();
            // Other readers may print during the same load; keeping the rows that start with
            // kq_base leaves the level reader's own.
            for (const auto& row : printed)
                if (row.first.rfind("kq_base", 0) == 0) rows->push_back(row);
        }
        return base;
    }

    // A world file with no sectors whose user chunk holds the tree.
    static std::string worldwith(const std::string& user)
    {
        KqLegacyWorld world;
        world.user = user;
        return world.bytes();
    }

    // Goes through the world reader as real files do: the level's tree is the world's user chunk,
    // not a file of its own.
    kq_tbase* loadlegacy(const KqLegacyBase& legacy, Rows* rows = nullptr)
    {
        return load(worldwith(legacy.bytes()), rows);
    }

    // A model chunk of that name as the model writer makes it.
    std::string modelchunk(const char* name)
    {
        // A throwaway level is needed because a model is made inside one. The bytes are taken
        // before the level, and the model with it, is freed.
        kq_tbase* scratch = kq_base_new();
        kq_base_insertmodel(scratch, name);
        std::string bytes = written(&scratch->model[0]);
        kq_base_free(scratch);
        return bytes;
    }

    // A level holding one of everything.
    void fill(kq_tbase* base)
    {
        kq_base_setname(base, "Gym");
        kq_tfield* tree = kq_field_new();
        kq_field_insertkey(tree, "music", "loud", "");
        kq_base_setfield(base, tree);
        kq_base_insertmodel(base, "coach");
        kq_base_insertmodel(base, "trainee");
        base->model[1].flag = KQ_MODEL_DYNAMICCOLLISION;
        kq_model_setcolcylinder(&base->model[1], 180.0f, 30.0f);
        // The number after the name is the model's index, so c1 stands on coach and t1 on trainee.
        // The models must therefore be inserted before the actors.
        kq_base_insertactor(base, "c1", 0, 1, 2, 3, 4, 5, 6);
        kq_base_insertactor(base, "t1", 1, -1, -2, -3, 100, 200, 300);
        kq_str_copy(base->actor[0].classname, "walker");
        // Only the first actor gets a tree and a class name; the second shows that a missing tree
        // comes back as null.
        base->actor[0].field = kq_field_new();
        kq_field_insertkey(base->actor[0].field, "speed", "3", "");
        kq_base_insertlight(base, "sun");
        kq_tlight* sun = &base->light[0];
        sun->flags = 5;
        // The first position is written directly because it is the one the read-back test
        // compares.
        sun->firstposx = 7, sun->firstposy = 8, sun->firstposz = 9;
        sun->radius = 250.0f;
        sun->colorr = 10, sun->colorg = 20, sun->colorb = 30;
        kq_base_insertshadow(base, "sector_null", "floor");
        kq_base_setshadowmaterialname(base, 0, "Shadow");
        kq_base_setshadowrender(base, 0, 7);
        kq_base_setshadowpos(base, 0, 1.5f, 2.5f, 3.5f);
        kq_base_setshadowang(base, 0, 10, 20, 30);
        kq_base_setshadowcolor(base, 0, 200, 1, 2, 3);
        kq_base_setshadowdistancelod1(base, 0, 111.0f);
        kq_base_setshadowdistancelod2(base, 0, 222.0f);
        kq_base_insertbitmap(base, kq_bitmap_create("wood", 8, 8, 24));
        kq_tpath* path = kq_path_new();
        kq_path_setname(path, "flight");
        kq_path_insertkey(path, 0);
        kq_path_setkey(path, 0, 1, 2, 3, 4, 5, 6);
        kq_base_insertpath(base, path);
        // Two graphs of the same shape: two nodes 100 apart, joined by a link of radius 10. They
        // differ only in the route table built below for the second.
        for (const char* name : {"walk", "routed"}) {
            kq_tpathfind* graph = kq_pathfind_new();
            kq_pathfind_setname(graph, name);
            kq_pathfind_insertnode(graph);
            kq_pathfind_insertnode(graph);
            kq_pathfind_setnodepos(graph, 1, 100, 0, 0);
            kq_pathfind_linknode(graph, 0, 1, 10);
            kq_base_insertpathfind(base, graph);
        }
        // Index 1 is the graph named routed. The other stays without a table, so the file holds
        // both kinds.
        kq_pathfind_buildway(base->pathfind[1]);
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, "door");
        kq_eventbox_setcollisionid(box, 4);
        kq_base_inserteventbox(base, box);
        // The block is handed to the level and not freed here. Its five bytes have no closing
        // zero, so the size must travel with them and readers cannot treat them as a C string.
        void* gez = kq_mem_allocdebug(5, "test", __LINE__);
        std::memcpy(gez, "GEZ!!", 5);
        kq_base_setgez(base, 5, gez);
    }

    // Levels to free when the test ends. A test that makes a level itself adds it here; one that
    // frees its level must keep it out, or it would be freed twice.
    std::vector<kq_tbase*> loaded;
};

TEST_F(KqBaseFileTest, ASavedLevelReadsBackWhole)
{
    fill(level);
    kq_base_insertactor(level, "lost", 1, 0, 0, 0, 0, 0, 0);
    // Only two models exist, so index 9 points at nothing. The count of two actors below shows
    // that this one did not come back.
    level->actor[2].modelindex = 9;  // dropped by the save's check
    kq_tbase* back = load(saved(level));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "Gym");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back->field, "music"), "loud");
    ASSERT_EQ(back->nbmodel, 2);
    EXPECT_STREQ(back->model[1].name, "trainee");
    EXPECT_EQ(back->model[1].flag, KQ_MODEL_DYNAMICCOLLISION);
    ASSERT_EQ(back->nbactor, 2);
    EXPECT_STREQ(back->actor[0].name, "c1");
    const kq_tactor& t1 = back->actor[1];
    EXPECT_EQ(t1.modelindex, 1);
    // The pointer is not something a file can hold: it has to be rebuilt from the index, and into
    // the loaded level's own array.
    EXPECT_EQ(t1.model, &back->model[1]);
    EXPECT_EQ(std::vector<float>({t1.firstposx, t1.firstposy, t1.firstposz}), std::vector<float>({-1, -2, -3}));
    EXPECT_EQ(std::vector<int>({t1.firstangx, t1.firstangy, t1.firstangz}), std::vector<int>({100, 200, 300}));
    // No tree was given to this actor, and none is invented by the round trip.
    EXPECT_EQ(t1.field, nullptr);
    EXPECT_STREQ(back->actor[0].classname, "walker");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back->actor[0].field, "speed"), "3");
    ASSERT_EQ(back->nblight, 1);
    const kq_tlight& sun = back->light[0];
    EXPECT_STREQ(sun.name, "sun");
    EXPECT_EQ(sun.flags, 5u);
    EXPECT_EQ(std::vector<float>({sun.firstposx, sun.firstposy, sun.firstposz, sun.radius}),
              std::vector<float>({7, 8, 9, 250}));
    EXPECT_EQ(std::vector<int>({sun.colorr, sun.colorg, sun.colorb}), std::vector<int>({10, 20, 30}));
    ASSERT_EQ(back->nbshadow, 1);
    const kq_tshadow& shadow = back->shadow[0];
    EXPECT_EQ(std::vector<std::string>({shadow.sectorname, shadow.objectname, shadow.materialname}),
              std::vector<std::string>({"sector_null", "floor", "Shadow"}));
    EXPECT_EQ(shadow.render, 7);
    EXPECT_EQ(std::vector<float>({shadow.pos[0], shadow.pos[1], shadow.pos[2]}), std::vector<float>({1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(std::vector<float>({shadow.distancelod1, shadow.distancelod2}), std::vector<float>({111, 222}));
    EXPECT_EQ(std::vector<int>({shadow.ang[0], shadow.ang[2], shadow.color[0], shadow.color[3]}),
              std::vector<int>({10, 30, 200, 3}));
    EXPECT_EQ(shadow.precision, 0.0f);
    ASSERT_EQ(kq_base_getnbbitmap(back), 1);
    EXPECT_STREQ(kq_base_getindexedbitmap(back, 0)->name, "wood");
    ASSERT_EQ(kq_base_getnbpath(back), 1);
    EXPECT_STREQ(back->path[0]->name, "flight");
    EXPECT_EQ(back->path[0]->key[0].qz, 6.0f);
    ASSERT_EQ(kq_base_getnbpathfind(back), 2);
    EXPECT_STREQ(back->pathfind[0]->name, "walk");
    EXPECT_EQ(kq_pathfind_getnodelink(back->pathfind[0], 0, 0), 1);
    int32_t next = 0;
    float radius = 0.0f, length = 0.0f;
    // Asks for the way from node 0 to node 1. A return of 0 means a way was found, with node 1 as
    // the next step and the 100 units between the two positions as its length.
    EXPECT_EQ(kq_pathfind_getnodeway(back->pathfind[1], 0, 1, &next, &radius, &length), 0) << "the route table kept";
    EXPECT_EQ(next, 1);
    EXPECT_EQ(length, 100.0f);
    ASSERT_EQ(kq_base_getnbeventbox(back), 1);
    EXPECT_STREQ(kq_base_getindexedeventbox(back, 0)->name, "door");
    EXPECT_EQ(kq_base_getindexedeventbox(back, 0)->collisionid, 4);
    ASSERT_EQ(back->gezsize, 5);
    EXPECT_EQ(std::string(static_cast<char*>(back->gez), 5), "GEZ!!");
    // The world must point to the level that was just built around it, not to the one that was
    // saved.
    EXPECT_EQ(kq_world3d_getuserptr(back->world3d), back);
}

TEST_F(KqBaseFileTest, AGraphOfOneUnlinkedNodeIsKept)
{
    kq_tpathfind* graph = kq_pathfind_new();
    // The smallest graph that still holds something: with no links, its node's name is all there
    // is to lose, so a reader that took missing links for damage would show here.
    kq_pathfind_insertnode(graph);
    kq_pathfind_setnodename(graph, 0, "a");
    kq_base_insertpathfind(level, graph);
    kq_tbase* back = load(saved(level));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(kq_base_getnbpathfind(back), 1);
    EXPECT_STREQ(kq_pathfind_getnodename(back->pathfind[0], 0), "a");
}

TEST_F(KqBaseFileTest, AnEmptyScriptWritesNoGelxAndReadsBackAsNone)
{
    const std::string bytes = saved(level);
    // Chunk tags stand in the file as plain characters, so a text search is enough to show that
    // the chunk was not written.
    EXPECT_EQ(bytes.find("GELX"), std::string::npos);
    kq_tbase* back = load(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->gezsize, 0);
    EXPECT_EQ(back->gez, nullptr);
}

TEST_F(KqBaseFileTest, FilesWithoutALevelGiveNothing)
{
    Rows rows;
    // The world itself is sound and has a user chunk, but under another tag. The result is null
    // and one report.
    EXPECT_EQ(load(worldwith(kq_chunckbytes("ELSE", kq_chunckint(1))), &rows), nullptr);
    EXPECT_EQ(rows, Rows({{"kq_base_loadchunck() error: [BASE] not found!", 0x8000}}));
    EXPECT_EQ(load(worldwith("")), nullptr);
    kq_filememory_directcreate("plain.wld");
    // Saved with no user data at all, so the world's geometry is there and the level is not.
    kq_world3d_save(level->world3d, "plain.wld", nullptr);
    const std::string plain = kq_memoryfilebytes("plain.wld");
    kq_filememory_uninstall("plain.wld");
    EXPECT_EQ(load(plain), nullptr);
}

TEST_F(KqBaseFileTest, NamesAndShadowDistancesOfTheLayoutsAround6227)
{
    // The two versions on either side of the change, each with the tags of its time: GAME and CHRT
    // before, BASE and CTUR after.
    for (int version : {6226, 6227}) {
        KqLegacyBase legacy;
        legacy.version = version;
        legacy.tag = version == 6226 ? "GAME" : "BASE";
        legacy.name = "Old";
        legacy.modelchunks = {modelchunk("coach")};
        legacy.actortag = version == 6226 ? "CHRT" : "CTUR";
        legacy.actors = {KqLegacyActor{"a", "cls", 0, {1, 2, 3}, {4, 5, 6}}};
        legacy.lights = {KqLegacyLight{"l", 3, {1, 1, 1}, 50, {1, 2, 3}}};
        legacy.shadows = {KqLegacyShadow{"s", "o", "m", false, 0, {}, {}, {255, 1, 2, 3}, 40, 80}};
        kq_tbase* back = loadlegacy(legacy);
        ASSERT_NE(back, nullptr) << version;
        EXPECT_STREQ(back->name, "Old");
        ASSERT_EQ(back->nbactor, 1) << version;
        EXPECT_STREQ(back->actor[0].name, "a");
        EXPECT_STREQ(back->actor[0].classname, "cls");
        EXPECT_STREQ(back->light[0].name, "l");
        ASSERT_EQ(back->nbshadow, 1);
        EXPECT_STREQ(back->shadow[0].materialname, "m");
        EXPECT_EQ(back->shadow[0].render, 2);  // REND missing
        // Before 6227 the second distance takes the value of the first, 40; from 6227 on it is
        // read for itself, 80.
        const float lod2 = version == 6226 ? 40.0f : 80.0f;
        EXPECT_EQ(std::vector<float>({back->shadow[0].distancelod1, back->shadow[0].distancelod2}),
                  std::vector<float>({40, lod2}))
            << version;
    }
}

TEST_F(KqBaseFileTest, LightFlagsOfOldFilesAreConverted)
{
    struct Case {
        int version, stored;
        uint32_t flags;
    };
    // Below 4613 bit 1 is dropped and the three bits above it move up by one, while bit 0 stays.
    // So 0x1D, which is 0x01 + 0x1C, becomes 0x01 + 0x38 = 0x39, and 0x02 alone becomes nothing.
    // From 4613 on the value is kept as stored.
    for (const Case c : {Case{4612, 0x1D, 0x39}, Case{4612, 0x02, 0x00}, Case{4612, 0x01, 0x01},
                         Case{4613, 0x1D, 0x1D}}) {
        KqLegacyBase legacy;
        legacy.version = c.version;
        legacy.lights = {KqLegacyLight{"l", c.stored}};
        kq_tbase* back = loadlegacy(legacy);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->nblight, 1);
        EXPECT_EQ(back->light[0].flags, c.flags) << c.version << " " << c.stored;
    }
}

// The stored number packs two things: its lowest bit becomes the light type and the rest, shifted
// down by one, the flags. Stored 9 in version 5632 gives light type 1; its 8 first moves to 4 and
// the shift makes that 2. Stored 2 in version 5633 moves to 4 and comes back as 2.
TEST_F(KqBaseFileTest, InlineModelFlagsBecomeFlagsAndLightType)
{
    struct Case {
        int version, stored;
        uint32_t flag;
        int lighttype;
    };
    const Case cases[] = {
        {5632, 8, 2, 0}, {5632, 9, 2, 1}, {5632, 2, 0, 0},   // below 5633 bit 8 moves to 4, 2 goes
        {5633, 2, 2, 0}, {5633, 8, 4, 0}, {5633, 3, 2, 1},   // from 5633 bit 2 moves to 4
        {5633, -4, 0xFFFFFFFEu, 0},                          // the shift keeps the sign
    };
    for (const Case& c : cases) {
        KqLegacyBase legacy;
        legacy.version = c.version;
        KqLegacyInlineModel model;
        // The layout can leave the flag out, so it has to be switched on for the stored value to
        // be written.
        model.hasflag = true;
        model.flag = c.stored;
        legacy.models = {model};
        kq_tbase* back = loadlegacy(legacy);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->nbmodel, 1);
        EXPECT_EQ(back->model[0].flag, c.flag) << c.version << " " << c.stored;
        EXPECT_EQ(back->model[0].dynamiclighttype, c.lighttype) << c.version << " " << c.stored;
    }
}

TEST_F(KqBaseFileTest, InlineModelsItemActorsAndOldTrees)
{
    // Two keys, because the renaming concerns the first alone: the second is there to show that it
    // is left as it was.
    kq_tfield* tree = kq_field_new();
    kq_field_insertkey(tree, "GAMEED_FIELD", "7", "control");
    kq_field_insertkey(tree, "other", "1", "");
    kq_filememory_directcreate("t.fld");
    kq_field_save(tree, "t.fld");
    std::string kinf = kq_memoryfilebytes("t.fld");
    kq_filememory_uninstall("t.fld");
    kq_field_free(tree);
    // A tree's file begins with its four-character tag. Overwriting just those bytes turns a
    // current tree into an old one with the same contents.
    std::memcpy(kinf.data(), "KINF", 4);

    for (int version : {2051, 5000}) {
        KqLegacyBase legacy;
        legacy.version = version;
        KqLegacyInlineModel model;
        model.name = "body";
        model.radius = 20, model.height = 100;
        model.groups = {{"walk", {0, 2}}};
        model.tree = kinf;
        legacy.models = {model, model};
        legacy.models[1].name = "other";
        // The first actor uses model 1 and the item model 0, so a mix-up of their indices would
        // show.
        legacy.actors = {KqLegacyActor{"first", "", 1, {}, {}, kinf}};
        // Items are a list of their own in the file. They become ordinary actors, placed after
        // those of the actor list.
        legacy.items = {KqLegacyActor{"item", "", 0, {5, 5, 5}, {}, kq_chunckbytes("FIEL", "")}};
        kq_tbase* back = loadlegacy(legacy);
        ASSERT_NE(back, nullptr) << version;
        ASSERT_EQ(back->nbmodel, 2);
        const kq_tmodel& body = back->model[0];
        EXPECT_STREQ(body.name, "body");
        EXPECT_EQ(std::vector<float>({body.cylinderradius, body.cylinderheight}), std::vector<float>({20, 100}));
        ASSERT_EQ(body.nbgroupanim, 1) << version;
        EXPECT_STREQ(body.groupanim[0].name, "walk");
        // Compares the index array's contents as well as the group's name, since the indices are
        // stored apart from it.
        EXPECT_EQ(std::vector<int>(body.groupanim[0].index, body.groupanim[0].index + 2), std::vector<int>({0, 2}));
        // A model's KINF tree keeps its keys; an actor's first key is renamed.
        EXPECT_STREQ(kq_field_getindexedkeyname(body.field, 0), "GAMEED_FIELD");
        ASSERT_EQ(back->nbactor, 2);
        EXPECT_STREQ(back->actor[1].name, "item");
        EXPECT_EQ(back->actor[1].model, &back->model[0]);
        EXPECT_EQ(back->actor[1].firstposy, 5.0f);
        kq_tfield* renamed = back->actor[0].field;
        // The key's name is replaced and its control emptied, while its value 7 is kept.
        EXPECT_STREQ(kq_field_getindexedkeyname(renamed, 0), "baseed_field");
        EXPECT_STREQ(kq_field_getindexedkeyvalue(renamed, 0), "7");
        EXPECT_STREQ(kq_field_getindexedkeycontrol(renamed, 0), "");
        EXPECT_STREQ(kq_field_getindexedkeyname(renamed, 1), "other");
    }
}

// Covers both outcomes of a report: a warning still yields a level, an error yields null. The rows
// are compared whole, so an extra message fails a case just as a missing one does.
TEST_F(KqBaseFileTest, TheReaderReportsInRed)
{
    struct Case {
        const char* what;
        KqLegacyBase legacy;
        bool loads;
        Rows rows;
    };
    KqLegacyBase noversion;
    noversion.version = 0;
    noversion.models = {KqLegacyInlineModel{}};
    noversion.models[0].hasgroups = false;  // not needed before 258
    KqLegacyBase missingmodel;
    KqLegacyBase nomodelsection;
    nomodelsection.hasmodels = false;
    KqLegacyBase noname;
    noname.version = 5000;
    noname.models = {KqLegacyInlineModel{}};
    // An empty name makes the layout lack its name chunk, which is what the expected error is
    // about.
    noname.models[0].name = "";
    noname.models[0].tree = kq_chunckbytes("FIEL", std::string(600, '\0'));  // the bytes of a name
    KqLegacyBase nogroups;
    nogroups.version = 5000;
    nogroups.models = {KqLegacyInlineModel{}};
    nogroups.models[0].hasgroups = false;
    const Case cases[] = {
        {"no version", noversion, true,
         {{"kq_base_loadchunck() warning: obsolete version found, resave file!", 0x8000}}},
        {"no model section", nomodelsection, true, {{"kq_base_loadchunk() warning: [MDEL] not found!", 0x8000}}},
        {"no inline name", noname, false, {{"kq_base_loadchunk() error: [NAME] not found in [MDEL]!", 0x8000}}},
        {"no inline groups", nogroups, false, {{"kq_base_loadchunk() error: [GANI] not found in [MDEL]!", 0x8000}}},
    };
    for (const Case& c : cases) {
        Rows rows;
        kq_tbase* back = loadlegacy(c.legacy, &rows);
        EXPECT_EQ(back != nullptr, c.loads) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    // A model counted but not there is reported and left out.
    missingmodel.modelchunks = {modelchunk("here")};
    std::string bytes = missingmodel.bytes();
    // The count follows the chunk's tag and size, four bytes each, hence the 8. Raising it to 2
    // while one model is present sends the reader looking for a second.
    const size_t count = bytes.find("MDEL") + 8;
    kq_le_set32(bytes.data() + count, 2);
    Rows rows;
    kq_tbase* back = load(worldwith(bytes), &rows);
    ASSERT_NE(back, nullptr);
    // The model that is there must survive; the wrong count costs a warning, not the level.
    EXPECT_EQ(back->nbmodel, 1);
    EXPECT_EQ(rows, Rows({{"kq_base_loadchunk() warning: [MDEL] not found!", 0x8000}}));
}

TEST_F(KqBaseFileTest, ActorsOfModelsThatAreNotThereAreLeftOut)
{
    KqLegacyBase legacy;
    legacy.modelchunks = {modelchunk("only")};
    // One model exists, so only index 0 is valid: 1 lies just past the end and -1 just below the
    // start.
    legacy.actors = {KqLegacyActor{"ok", "", 0}, KqLegacyActor{"past", "", 1}, KqLegacyActor{"below", "", -1},
                     KqLegacyActor{"ok2", "", 0}};
    kq_tbase* back = loadlegacy(legacy);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->nbactor, 2);
    // The actors kept close up, so ok2 moves from place 3 to place 1, and its model pointer must
    // still be right after the move.
    EXPECT_STREQ(back->actor[1].name, "ok2");
    EXPECT_EQ(back->actor[1].model, &back->model[0]);
}

TEST_F(KqBaseFileTest, DamagedFilesAreRefused)
{
    KqLegacyBase legacy;
    legacy.actors = {KqLegacyActor{}};
    legacy.gelx = "abc";
    const std::string good = legacy.bytes();
    // The undamaged bytes have to load first; otherwise the refusals below could come from
    // something else in the layout.
    ASSERT_NE(load(worldwith(good)), nullptr);
    // Counts and sizes the bytes cannot hold, and negative ones.
    for (const char* tag : {"ACTR", "LIGH", "SHAD", "GELX", "MDEL"})
        for (int value : {1 << 30, -1}) {
            // Each round starts from a fresh copy, so exactly one number is wrong at a time. It
            // sits right after the chunk's eight-byte header.
            std::string bytes = good;
            kq_le_set32(bytes.data() + bytes.find(tag) + 8, static_cast<uint32_t>(value));
            EXPECT_EQ(load(worldwith(bytes)), nullptr) << tag << " " << value;
        }
}

TEST_F(KqBaseFileTest, RandomCorruptionsOfASavedLevelRunClean)
{
    fill(level);
    const std::string bytes = saved(level);
    // A fixed seed makes the 300 damaged files the same on each run, so a failure can be repeated.
    std::mt19937 random(88);
    for (int run = 0; run < 300; ++run) {
        std::string damaged = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) damaged[random() % damaged.size()] = static_cast<char>(random());
        // One run in ten also cuts the file short, at any length from nothing to one byte less
        // than the whole.
        if (run % 10 == 0) damaged.resize(random() % damaged.size());
        kq_filememory_directinstall("in.wld", damaged.data(), static_cast<int>(damaged.size()));
        kq_tbase* back = nullptr;
        // Either result is accepted here, a level or null, and the messages are dropped. What is
        // tested is that reading ends without a crash.
        consolerows([&] { back = kq_base_load("in.wld"); });
        kq_filememory_uninstall("in.wld");
        if (back != nullptr) {
            // A level that the reader did accept must also stand being checked and freed. It is
            // freed at once and not put in loaded, so the runs do not pile up levels.
            kq_base_check(back);
            kq_base_free(back);
        }
    }
}

TEST_F(KqBaseFileTest, MergingACopyOfItselfAppendsNothingButSwapsTheBitmaps)
{
    fill(level);
    // The copy carries the same names throughout, and a name already present is not appended
    // again.
    kq_tbase* copy = load(saved(level));
    ASSERT_NE(copy, nullptr);
    kq_tmaterial3d* before = level->bitmap[0];
    kq_base_merge(level, copy);
    // These are the counts that fill() made, unchanged by the merge.
    EXPECT_EQ(std::vector<int>({level->nbmodel, level->nbactor, level->nblight, level->nbshadow, level->nbbitmap,
                                level->nbpath, level->nbpathfind, kq_base_getnbeventbox(level)}),
              std::vector<int>({2, 2, 1, 1, 1, 1, 2, 1}));
    // Bitmaps are the exception to keeping what is there: the one of the same name is replaced.
    // The new one is the level's own and not shared with the source, so both levels can be freed
    // separately.
    EXPECT_NE(level->bitmap[0], before);
    EXPECT_NE(level->bitmap[0], copy->bitmap[0]);
    EXPECT_STREQ(kq_base_getindexedbitmap(level, 0)->name, "wood");
    // Source and target are the same level here, so the replacement must not lose the bitmap it is
    // copying from.
    kq_base_merge(level, level);
    EXPECT_EQ(level->nbbitmap, 1);
    EXPECT_STREQ(kq_base_getindexedbitmap(level, 0)->name, "wood");
}

TEST_F(KqBaseFileTest, MergedActorsKeepTheModelOfTheirName)
{
    kq_tbase* source = kq_base_new();
    // Noted here because the test makes the level itself and load() had no part in it.
    loaded.push_back(source);
    for (const char* name : {"a", "b", "c"}) kq_base_insertmodel(source, name);
    // A group made by hand: the model has no skin whose animations it could name.
    kq_tmodel* c = &source->model[2];
    // The insert call enlarges the array, raises its count and returns the new cell, which is then
    // filled in place.
    auto* group = static_cast<kq_tmodelgroupanim*>(kq_array_insertcelldebug(
        &c->nbgroupanim, reinterpret_cast<void**>(&c->groupanim), sizeof(kq_tmodelgroupanim), 0, "test", __LINE__));
    kq_str_copy(group->name, "idle");
    *static_cast<int32_t*>(kq_array_insertcelldebug(&group->nbindex, reinterpret_cast<void**>(&group->index),
                                                    sizeof(int32_t), 0, "test", __LINE__)) = 1;
    // One actor on each model, named after it, so the models' names read in actor order show at
    // once whether an actor changed its model.
    kq_base_insertactor(source, "on_a", 0, 0, 0, 0, 0, 0, 0);
    kq_base_insertactor(source, "on_b", 1, 0, 0, 0, 0, 0, 0);
    kq_base_insertactor(source, "on_c", 2, 0, 0, 0, 0, 0, 0);
    kq_base_insertlight(source, "lamp");
    kq_base_insertshadow(source, "s", "o");
    kq_tpath* path = kq_path_new();
    kq_path_setname(path, "p");
    kq_base_insertpath(source, path);
    kq_tpathfind* graph = kq_pathfind_new();
    kq_pathfind_setname(graph, "g");
    kq_base_insertpathfind(source, graph);

    // All new: each appended actor on its own model.
    kq_base_merge(level, source);
    // Read through each actor's model pointer, not its index, which also shows that the pointers
    // lead into the target level.
    std::vector<std::string> models;
    for (int i = 0; i < level->nbactor; ++i) models.emplace_back(level->actor[i].model->name);
    EXPECT_EQ(models, std::vector<std::string>({"a", "b", "c"}));
    ASSERT_EQ(level->model[2].nbgroupanim, 1);
    // The group's index array must be a copy: a shared pointer would be freed with both levels.
    EXPECT_NE(level->model[2].groupanim[0].index, group->index);
    EXPECT_EQ(level->model[2].groupanim[0].index[0], 1);
    EXPECT_EQ(std::vector<int>({level->nblight, level->nbshadow, level->nbpath}), std::vector<int>({1, 1, 1}));
    // The path too is copied, since the source still holds and frees its own.
    EXPECT_NE(level->path[0], path);
    ASSERT_EQ(level->nbpathfind, 1);
    EXPECT_NE(level->pathfind[0], graph) << "a copy";
    EXPECT_STREQ(level->pathfind[0]->name, "g");

    // Some skipped: a shift of the index would land on another model.
    kq_tbase* other = kq_base_new();
    loaded.push_back(other);
    kq_base_insertmodel(other, "c");
    // The target already has c at place 0, so only a and b are appended and on_c has to go from
    // index 2 to 0. Adding the old count of one model would make it 3, past the end of the three.
    kq_base_merge(other, source);
    models.clear();
    for (int i = 0; i < other->nbactor; ++i) models.emplace_back(other->actor[i].model->name);
    EXPECT_EQ(models, std::vector<std::string>({"a", "b", "c"}));
    // The source's c has a group and the target's has none; finding none shows that the model of
    // the same name was not overwritten.
    EXPECT_EQ(other->model[0].nbgroupanim, 0);  // its own model "c" stays
}

} // namespace
