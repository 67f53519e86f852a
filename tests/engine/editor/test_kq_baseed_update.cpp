// The editor's sorted lists: name order without case, actors following their models by name,
// wrappers, a running level left as it is, the project lists, and the texture-cache keys.
#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/editor/kq_baseed_fixture.h"

namespace {

using KqBaseedUpdate = KqBaseedTest;

using Names = std::vector<std::string>;

// Copies each name into a std::string, so the result no longer depends on cells that a later sort
// moves or a later free releases. Any cell type with a name member fits, which lets one helper
// serve models, actors and lights; a count of 0 gives an empty list without touching cells.
template <typename Cell> Names namesof(const Cell* cells, int count)
{
    Names names;
    for (int i = 0; i < count; ++i) names.emplace_back(cells[i].name);
    return names;
}

TEST_F(KqBaseedUpdate, ModelsActorsAndLightsGoInNameOrderWithoutCase)
{
    // The first two rows hold names that are equal without case, and they expect the given order
    // back: equal names keep their places. "door2" before "door" shows that a name which is the
    // start of another goes first, as "b" does before "b_".
    const struct {
        Names given;
        Names sorted;
    } cases[] = {
        {{"Door", "door"}, {"Door", "door"}},
        {{"door", "Door"}, {"door", "Door"}},
        {{"door2", "door"}, {"door", "door2"}},
        {{"Zeta", "alpha", "Beta"}, {"alpha", "Beta", "Zeta"}},
        {{"b_", "b", "a~"}, {"a~", "b", "b_"}},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty level, since the checks compare whole lists and names
        // left from the case before would show up in them.
        freelevel(level);
        level = kq_base_new();
        for (const std::string& name : c.given) {
            kq_base_insertmodel(level, name.c_str());
            kq_base_insertlight(level, name.c_str());
        }
        // Actors all take model index 0, so their expected order can come from their own names and
        // not from differing models.
        for (const std::string& name : c.given) addactor(name.c_str(), 0);
        kq_baseed_update(level);
        EXPECT_EQ(namesof(level->model, level->nbmodel), c.sorted);
        EXPECT_EQ(namesof(level->actor, level->nbactor), c.sorted);
        EXPECT_EQ(namesof(level->light, level->nblight), c.sorted);
    }
}

// A shadow sorts by its sector's name, ":" and its object's name.
TEST_F(KqBaseedUpdate, ShadowsGoInSectorThenObjectOrder)
{
    // The objects go in backwards, with the empty one last. An empty object still leaves the key
    // "s1:", which is the start of "s1:wall" and so comes before it; "wall" precedes "window" at
    // the second letter.
    for (const char* object : {"window", "wall", ""}) kq_base_insertshadow(level, "s1", object);
    // This one is inserted last and has the highest object name, yet must come out first: the
    // sector decides before the object does.
    kq_base_insertshadow(level, "S0", "zz");
    kq_baseed_update(level);
    Names sorted;
    for (int i = 0; i < level->nbshadow; ++i)
        sorted.push_back(std::string(level->shadow[i].sectorname) + ":" + level->shadow[i].objectname);
    EXPECT_EQ(sorted, (Names{"S0:zz", "s1:", "s1:wall", "s1:window"}));
}

TEST_F(KqBaseedUpdate, ActorsKeepTheirModelsByName)
{
    // The models b, a, c become a, b, c, so b moves from index 0 to 1 while c stays at 2. Actor x,
    // given index 0, must therefore end with 1, and actor y keeps 2. An index left at 0 would
    // silently turn x's model into "a".
    addmodels({"b", "a", "c"});
    addactor("x", 0);
    addactor("y", 2);
    kq_baseed_update(level);
    EXPECT_EQ(actormodels(), (std::vector<int>{1, 2}));
    EXPECT_STREQ(kq_actor_getmodelname(level, &level->actor[0]), "b");
    // An actor holds its model both as an index and as a pointer into the model array, and the two
    // must agree after the cells have moved.
    EXPECT_EQ(level->actor[0].model, &level->model[1]);
    EXPECT_STREQ(kq_actor_getmodelname(level, &level->actor[1]), "c");
}

TEST_F(KqBaseedUpdate, WrappersGoOnlyWhenTheirCellsMove)
{
    // The models are already in order and the lights are not, so a single update shows both
    // outcomes: the model cells stay where they are, while the two lights change places.
    addmodels({"a", "b"});
    kq_base_insertlight(level, "l2");
    kq_base_insertlight(level, "l1");
    kq_model_setparentclass(&level->model[0], kq_wrapper("model a"), kq_logdeleter);
    kq_light_setparentclass(&level->light[0], kq_wrapper("light l2"), kq_logdeleter);
    kq_baseed_update(level);
    // The deleter's log holds the wrapper of "l2" and nothing else, so the model's wrapper was not
    // released and put back.
    EXPECT_EQ(kq_deletedwrappers(), Names{"light l2"});
    EXPECT_NE(level->model[0].parentclass, nullptr);
    // After the sort "l2" sits at index 1. Its wrapper has been deleted, so the pointer must be
    // null there rather than left dangling.
    EXPECT_EQ(level->light[1].parentclass, nullptr);
}

TEST_F(KqBaseedUpdate, PicturesGoInNameOrder)
{
    // The capital in "Floor" is what tests the comparison: by plain character codes it would come
    // before "ceiling", without case it belongs between the other two.
    for (const char* name : {"wall", "Floor", "ceiling"}) kq_base_insertbitmap(level, kq_bitmap_create(name, 8, 8, 32));
    kq_baseed_update(level);
    Names names;
    for (int i = 0; i < kq_base_getnbbitmap(level); ++i) names.emplace_back(kq_bitmap_getname(kq_base_getindexedbitmap(level, i)));
    EXPECT_EQ(names, (Names{"ceiling", "Floor", "wall"}));
}

// Key paths, waypoint graphs and event boxes are lists of pointers, each sorted by its record's name.
TEST_F(KqBaseedUpdate, PathsGraphsAndEventBoxesGoInNameOrder)
{
    // The given order breaks both rules at once. By character codes "Beta" and "Zeta" would lead
    // the list, and "door2" is inserted ahead of "door", the name it starts with.
    const Names given = {"Zeta", "door2", "alpha", "door", "Beta"};
    const Names sorted = {"alpha", "Beta", "door", "door2", "Zeta"};
    for (const std::string& name : given) {
        kq_tpath* path = kq_path_new();
        kq_path_setname(path, name.c_str());
        kq_base_insertpath(level, path);
        kq_tpathfind* graph = kq_pathfind_new();
        kq_pathfind_setname(graph, name.c_str());
        kq_base_insertpathfind(level, graph);
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, name.c_str());
        kq_base_inserteventbox(level, box);
    }
    kq_baseed_update(level);
    // Each row reaches one list through its count and name functions, so the same loop checks the
    // three. The lambdas capture nothing, which lets them convert to plain function pointers, and
    // they spell out the return type to match the member's type exactly.
    const struct {
        const char* list;
        int (*count)(kq_tbase*);
        const char* (*name)(kq_tbase*, int);
    } lists[] = {
        {"paths", kq_base_getnbpath, [](kq_tbase* b, int i) -> const char* { return kq_path_getname(kq_base_getindexedpath(b, i)); }},
        {"graphs", kq_base_getnbpathfind,
         [](kq_tbase* b, int i) -> const char* { return kq_pathfind_getname(kq_base_getindexedpathfind(b, i)); }},
        {"event boxes", kq_base_getnbeventbox,
         [](kq_tbase* b, int i) -> const char* { return kq_eventbox_getname(kq_base_getindexedeventbox(b, i)); }},
    };
    for (const auto& list : lists) {
        Names names;
        for (int i = 0; i < list.count(level); ++i) names.emplace_back(list.name(level, i));
        EXPECT_EQ(names, sorted) << list.list;
    }
}

TEST_F(KqBaseedUpdate, ARunningOrInstallingLevelKeepsItsOrderWhileTheCacheKeysApply)
{
    addmodels({"b", "a"});
    // The two turns cover the two ways a level can be busy: first its own installed flag, then
    // main_tbase pointing at it while the flag is clear.
    for (const bool installing : {false, true}) {
        // The memory cache is switched on first, so reading 0 afterwards proves that the update
        // got as far as the cache keys even though it left the lists alone.
        kq_material3d_setcachedtexturememory(1);
        if (installing)
            main_tbase = level;
        else
            level->flag |= KQ_BASE_INSTALLED;
        kq_baseed_update(level);
        // Both marks are cleared whichever was set, so the second turn tests main_tbase alone and
        // the global does not keep pointing at this level.
        level->flag &= ~KQ_BASE_INSTALLED;
        main_tbase = nullptr;
        EXPECT_EQ(namesof(level->model, level->nbmodel), (Names{"b", "a"})) << installing;
        EXPECT_EQ(kq_material3d_iscachedtexturememory(), 0) << "no project field: memory cache off";
    }
    // The same level with neither mark set does get sorted, so it was the busy state that held the
    // order above.
    kq_baseed_update(level);
    EXPECT_EQ(namesof(level->model, level->nbmodel), (Names{"a", "b"})) << "at rest";
}

TEST_F(KqBaseedUpdate, ProjectModulesFieldsAndGraphsGoInNameOrder)
{
    const Names given{"zeta", "Alpha", "beta"};
    for (const std::string& name : given) {
        // Inserting at the current count appends, and the call raises the count through its
        // pointer, so the new cell is found at count - 1. Fields and graphs are added the same
        // way.
        kq_array_insertcelldebug(&ptr_tbaseed.nbbasic, reinterpret_cast<void**>(&ptr_tbaseed.basic),
                                 sizeof(kq_tbaseedbasic), ptr_tbaseed.nbbasic, __FILE__, __LINE__);
        kq_tbaseedbasic& module = ptr_tbaseed.basic[ptr_tbaseed.nbbasic - 1];
        module.text = kq_winbox_texteditornew();
        kq_winbox_texteditorsetname(module.text, name.c_str());
        // The name's length tags the entry: "Alpha" carries 5 and "zeta" 4. If the sort swapped
        // only the text pointers, the tag would no longer fit its name.
        module.cursorx = static_cast<int32_t>(name.size());

        kq_tfield* field = kq_field_new();
        kq_field_insertkey(field, "baseed_field", name.c_str(), "");
        kq_array_insertcelldebug(&ptr_tbaseed.nbfield, reinterpret_cast<void**>(&ptr_tbaseed.field), sizeof(kq_tfield*),
                                 ptr_tbaseed.nbfield, __FILE__, __LINE__);
        ptr_tbaseed.field[ptr_tbaseed.nbfield - 1] = field;

        kq_tgrapheditor* graph = kq_grapheditor_new();
        kq_grapheditor_setname(graph, name.c_str());
        kq_array_insertcelldebug(&ptr_tbaseed.nbgrapheditor, reinterpret_cast<void**>(&ptr_tbaseed.grapheditor),
                                 sizeof(kq_tgrapheditor*), ptr_tbaseed.nbgrapheditor, __FILE__, __LINE__);
        ptr_tbaseed.grapheditor[ptr_tbaseed.nbgrapheditor - 1] = graph;
    }
    // A field without a name sorts as "No name".
    kq_array_insertcelldebug(&ptr_tbaseed.nbfield, reinterpret_cast<void**>(&ptr_tbaseed.field), sizeof(kq_tfield*), 0,
                             __FILE__, __LINE__);
    // The nameless field starts at index 0 and must move: "No name" falls after "beta" and before
    // "zeta", hence third place in the expected list.
    ptr_tbaseed.field[0] = kq_field_new();

    // Without a level the project lists are sorted all the same.
    kq_baseed_update(nullptr);

    Names modules, fields, graphs;
    // Names are copied out before each text is freed, and the arrays go last, because they hold
    // the pointers needed to reach their contents.
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
        modules.emplace_back(kq_winbox_texteditorgetname(ptr_tbaseed.basic[i].text));
        EXPECT_EQ(ptr_tbaseed.basic[i].cursorx, static_cast<int32_t>(modules.back().size())) << "whole entries move";
        kq_winbox_texteditorfree(ptr_tbaseed.basic[i].text);
    }
    for (int i = 0; i < ptr_tbaseed.nbfield; ++i) {
        const char* name = kq_field_getnamedkeyvalue(ptr_tbaseed.field[i], "baseed_field");
        fields.emplace_back(name != nullptr ? name : "(none)");
        kq_field_free(ptr_tbaseed.field[i]);
    }
    for (int i = 0; i < ptr_tbaseed.nbgrapheditor; ++i) {
        graphs.emplace_back(kq_grapheditor_getname(ptr_tbaseed.grapheditor[i]));
        kq_grapheditor_free(ptr_tbaseed.grapheditor[i]);
    }
    kq_array_freedebug(&ptr_tbaseed.nbbasic, reinterpret_cast<void**>(&ptr_tbaseed.basic), __FILE__, __LINE__);
    kq_array_freedebug(&ptr_tbaseed.nbfield, reinterpret_cast<void**>(&ptr_tbaseed.field), __FILE__, __LINE__);
    kq_array_freedebug(&ptr_tbaseed.nbgrapheditor, reinterpret_cast<void**>(&ptr_tbaseed.grapheditor), __FILE__,
                       __LINE__);
    EXPECT_EQ(modules, (Names{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(fields, (Names{"Alpha", "beta", "(none)", "zeta"}));
    EXPECT_EQ(graphs, (Names{"Alpha", "beta", "zeta"}));
}

TEST_F(KqBaseedUpdate, ProjectFieldKeysSetTheTextureCache)
{
    // The position in this array is the slot number that the mask is read back by, so the order of
    // the keys matters.
    const char* const maskkeys[] = {"cachedtexturepalettedmask", "cachedtextures3t1mask",  "cachedtextures3t5mask",
                                    "cachedtexture16bitmask",    "cachedtexture12bitmask", "cachedtexture15bitmask",
                                    "cachedtexture24bitmask",    "cachedtexture32bitmask"};
    // The last row has two edge cases: "3" must read back as 1, and an empty directory value still
    // counts as a key that is present, so it replaces "before". The third row shows that a missing
    // memory key means off, not unchanged.
    const struct {
        const char* memory;     // value of "cachedtexturememory", null: no key
        const char* directory;  // value of "cachedtexturedir", null: no key
        int memoryon;
        const char* directoryafter;
    } cases[] = {
        {"0", "cache/tex", 0, "cache/tex"},
        {"1", nullptr, 1, "before"},
        {nullptr, nullptr, 0, "before"},
        {"3", "", 1, ""},
    };
    for (const auto& c : cases) {
        // Without a key the cache starts on, so it has to be turned off; with "1" or "3" it starts
        // off, so it has to be turned on.
        kq_material3d_setcachedtexturememory(c.memory == nullptr ? 1 : 0);
        kq_material3d_setcachedtexturedirectory("before");
        kq_tfield* field = kq_field_new();
        if (c.memory != nullptr) kq_field_insertkey(field, "cachedtexturememory", c.memory, "");
        if (c.directory != nullptr) kq_field_insertkey(field, "cachedtexturedir", c.directory, "");
        // The masks 10 to 17 are given in each case, also where there is no directory key, to show
        // that they are then passed over.
        for (int slot = 0; slot < 8; ++slot)
            kq_field_insertkey(field, maskkeys[slot], std::to_string(10 + slot).c_str(), "");
        // The editor's global borrows the field for one update and drops it before the field is
        // freed, so it is not left pointing at released memory.
        ptr_tbaseed.projectfield = field;
        kq_baseed_update(nullptr);
        ptr_tbaseed.projectfield = nullptr;
        kq_field_free(field);
        EXPECT_EQ(kq_material3d_iscachedtexturememory(), c.memoryon) << c.memory;
        EXPECT_STREQ(kq_material3d_getcachedtexturedirectory(), c.directoryafter);
        for (int slot = 0; slot < 8; ++slot) {
            // With a directory key, slot 5 gives 15. Without one the masks fall back to defaults:
            // slots 0 to 4 give 1 and slots 5 to 7 give 0, whatever the mask keys say.
            const int expected = c.directory != nullptr ? 10 + slot : (slot <= 4 ? 1 : 0);
            EXPECT_EQ(kq_material3d_getcachedtexturedirectorymask(slot), expected) << slot;
        }
    }
}

} // namespace
