// Skin files: the writer's bytes, round trips of levels, welds and animations, the older layouts
// through the legacy writer, and damaged chunks refused without leaks, each leaving the caller's
// chunk innermost.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/files/kq_filechunck.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/level/kq_skin_fixture.h"
#include "tests/support/kq_skinlegacy.h"

namespace {

// read() compares this colour with that of the console rows starting with kq_skin; rows with
// another start are left unchecked.
constexpr int darkred = 0x8000;

// Runs skins through in-memory files in both directions. written() and saved() turn a skin into
// bytes, read() wraps chunk bytes in an outer chunk and loads them, and the two expectsame helpers
// compare the result with the source. The helpers reuse fixed file names such as c.bin and m.bin,
// so each one uninstalls its memory file before it returns. Skins handed to keep() are not freed
// by the tests themselves.
class KqSkinFile : public KqSkinTest {
protected:
    void SetUp() override
    {
        KqSkinTest::SetUp();
        // The base fixture is set up first; the file layer's setup is then handed over together
        // with its matching teardown.
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
    }

    // What the chunk writer puts into a file of its own.
    static std::string written(kq_tskin* skin)
    {
        // The memory file has to exist before the open, whose last argument is 0 for writing here
        // and 1 for reading in read(). The bytes are copied into a string after the close and
        // before the uninstall, so the result outlives the file.
        kq_filememory_directcreate("c.bin");
        int handle = -1;
        kq_file_open("c.bin", &handle, 0);
        kq_skin_savechunck(skin, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("c.bin");
        kq_filememory_uninstall("c.bin");
        return bytes;
    }

    // Goes through the entry point that takes a file name, where the skin code opens and closes
    // the file itself; written() covers the one that takes an open handle.
    static std::string saved(kq_tskin* skin, const char* name)
    {
        kq_filememory_directcreate(name);
        kq_skin_save(skin, name);
        std::string bytes = kq_memoryfilebytes(name);
        kq_filememory_uninstall(name);
        return bytes;
    }

    // The skin read from the chunk inside a model's chunk, with the console rows it printed; the
    // model's chunk must be the innermost again afterwards.
    kq_tskin* read(const std::string& chunk, std::vector<std::string>* printed = nullptr)
    {
        // The outer chunk begins at offset 0, which is how the check on the innermost chunk
        // recognises it below. The string stays alive until the memory file is uninstalled, so the
        // file may point into it.
        const std::string file = kq_chunckbytes("MDEL", chunk);
        kq_filememory_directinstall("m.bin", file.data(), static_cast<int>(file.size()));
        int handle = -1;
        kq_file_open("m.bin", &handle, 1);
        EXPECT_GE(kq_filechunck_openread(handle, static_cast<int>(file.size()), "MDEL", 0), 0);
        kq_tskin* skin = nullptr;
        const auto rows = consolerows([&] { skin = kq_skin_loadchunck(world, handle, static_cast<int>(file.size()), 0); });
        for (const auto& [line, color] : rows) {
            // Rows from other modules, for instance about a scene that could not be read, are
            // skipped, so callers can compare the printed list exactly.
            if (line.rfind("kq_skin", 0) != 0) continue;
            if (printed != nullptr) printed->push_back(line);
            EXPECT_EQ(color, darkred);
        }
        // Asked while the handle is still open, and for refused loads too: a loader that returns
        // early without closing its own chunks would leave one of them innermost here.
        const kq_tfilechunck* innermost = kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ);
        EXPECT_TRUE(innermost != nullptr && innermost->start == 0) << "the caller's chunk is innermost again";
        kq_file_close(handle);
        kq_filememory_uninstall("m.bin");
        return skin != nullptr ? keep(skin) : nullptr;
    }

    // Two levels, each with a welded hand, and two animations. Level 1 wears a picture of its own,
    // so that each level's scene holds a material it does not use.
    kq_tskin* twolevels()
    {
        // The digit in a name picks the level and the prefix is dropped on the split, so both
        // levels end up with an Arm and a Hand. The offset of 1.0 puts each Hand against its Arm,
        // which gives one weld a level.
        kq_tscn3d* body = bodyscene({{"lvod0_Arm"}, {"weld0_Hand", 1.0f}, {"lvod1_Arm"}, {"weld1_Hand", 1.0f}});
        const int low = kq_scn3d_insertmaterial3d(body, kq_bitmap_create("skinlow", 8, 8, 32), 1);
        // Objects 2 and 3 are the pair of level 1; objects 0 and 1 stay on the material named
        // skin.
        for (int i = 2; i < 4; ++i) body->obj3d[i].face[0].material[0] = low;
        kq_tskin* skin = keep(kq_skin_new());
        kq_skin_setscn3d(world, skin, body);
        addanim(skin, "walk", 1, -1, 0, 10, 5);
        addanim(skin, "Run", 3, 0, 10, 20, 7);
        return skin;
    }

    // A scene chunk as the scene writer makes it: four unit quads A to D side by side.
    std::string scenechunk()
    {
        // Tests rely on these sizes: object indices run from 0 to 3, and so do the vertex indices
        // of each quad.
        kq_tscn3d* body = bodyscene({{"A"}, {"B", 1.0f}, {"C", 2.0f}, {"D", 3.0f}});
        kq_filememory_directcreate("s.bin");
        int handle = -1;
        kq_file_open("s.bin", &handle, 0);
        kq_scn3d_savechunck(body, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("s.bin");
        kq_filememory_uninstall("s.bin");
        kq_scn3d_free(body);
        return bytes;
    }

    // A differing count ends this helper before the loop could index past the shorter array, but
    // the calling test carries on. The five numbers are compared as one vector, so a failure
    // prints them together.
    static void expectsameanims(const kq_tskin* a, const kq_tskin* b)
    {
        ASSERT_EQ(a->nbanim, b->nbanim);
        for (int i = 0; i < a->nbanim; ++i) {
            const kq_tskinanim &x = a->anim[i], &y = b->anim[i];
            EXPECT_STREQ(x.name, y.name);
            EXPECT_EQ((std::vector<int>{x.blendtype, x.blendanim, x.start, x.size, x.event}),
                      (std::vector<int>{y.blendtype, y.blendanim, y.start, y.size, y.event}))
                << x.name;
        }
    }

    // Welds are compared by position, so a reader that changed their order would fail. Levels
    // without welds take part through their count of 0.
    static void expectsamewelds(const kq_tskin* a, const kq_tskin* b)
    {
        for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
            ASSERT_EQ(a->nbweld[level], b->nbweld[level]) << level;
            for (int w = 0; w < a->nbweld[level]; ++w) {
                EXPECT_EQ(a->weld[level][w].srcobj3d, b->weld[level][w].srcobj3d);
                EXPECT_EQ(a->weld[level][w].dstobj3d, b->weld[level][w].dstobj3d);
                EXPECT_EQ(links(a->weld[level][w]), links(b->weld[level][w]));
            }
        }
    }
};

TEST_F(KqSkinFile, TwoLevelsReadBackWithAnEmptyThirdWeldList)
{
    kq_tskin* skin = twolevels();
    // The product of the two counts is 1 only if both levels have exactly one weld, so the
    // comparison below cannot pass on empty lists.
    ASSERT_EQ(skin->nbweld[0] * skin->nbweld[1], 1);
    kq_tskin* loaded = read(written(skin));
    ASSERT_NE(loaded, nullptr);
    for (int level = 0; level < 2; ++level) EXPECT_EQ(names(loaded->scn3d[level]), (std::vector<std::string>{"Arm", "Hand"}));
    EXPECT_EQ(loaded->scn3d[2], nullptr);
    EXPECT_EQ(loaded->nbweld[2], 0);
    expectsamewelds(skin, loaded);
    expectsameanims(skin, loaded);
    EXPECT_EQ(loaded->flags, 0u);
    ASSERT_EQ(loaded->scn3d[0]->nbmaterial, 1) << "the unused material was not saved";
    EXPECT_STREQ(loaded->scn3d[0]->material[0].bitmap->name, "skin");
    for (int level = 0; level < 2; ++level)
        for (int m = 0; m < loaded->scn3d[level]->nbmaterial; ++m) {
            const kq_tbitmap* picture = loaded->scn3d[level]->material[m].bitmap;
            // Compares pointers, not contents: a loaded material has to share the bitmap of the
            // world's material of that name instead of holding a second copy.
            EXPECT_EQ(picture, kq_world3d_getnamedmaterial3d(world, picture->name)->bitmap) << "the world's picture";
        }
}

TEST_F(KqSkinFile, ASmallSkinIsWrittenByteForByte)
{
    kq_tskin* skin = keep(kq_skin_new());
    // Level 0, source object 1, target object 0 and two links. The target vertex -1 is there to
    // show that the writer puts indices out unchanged.
    addweld(skin, 0, 1, 0, {{2, 3}, {0, -1}});
    addanim(skin, "run", 2, -1, 0, 10, 5);
    // The first weld list reads as 1 weld, 2 links, source 1, target 0, then the pairs 2,3 and
    // 0,-1. Levels 1 and 2 still write a list holding just a count of 0, so the position of a list
    // tells its level. A skin without scenes writes no scene chunk at all.
    const std::string expected = kq_chunckbytes(
        "SKIN", kq_chunckbytes("VERS", kq_chunckint(6400)) + kq_chunckbytes("PACK", kq_chunckint(0)) +
                    kq_chunckbytes("WELD", kq_chunckints({1, 2, 1, 0, 2, 3, 0, -1})) +
                    kq_chunckbytes("WELD", kq_chunckint(0)) + kq_chunckbytes("WELD", kq_chunckint(0)) +
                    kq_chunckbytes("ANIM", kq_chunckint(1) + kq_chunckpacked("run") + kq_chunckints({2, -1, 0, 10, 5})));
    EXPECT_EQ(written(skin), expected);
}

TEST_F(KqSkinFile, ANullSkinIsAnEmptyChunkAndReadsBackAsNone)
{
    EXPECT_EQ(written(nullptr), kq_chunckbytes("SKIN", ""));
    std::vector<std::string> printed;
    // An empty chunk under a known tag and one under a foreign tag both give no skin and no
    // message; only damaged content is reported. Each pass also checks that the outer chunk is
    // innermost again.
    for (const char* tag : {"SKIN", "WMDL", "JUNK"}) EXPECT_EQ(read(kq_chunckbytes(tag, ""), &printed), nullptr) << tag;
    EXPECT_EQ(printed, std::vector<std::string>{});
    EXPECT_EQ(saved(nullptr, "n.skn"), kq_chunckbytes("SKIN", ""));
}

TEST_F(KqSkinFile, SavingWhatWasLoadedGivesTheSameBytes)
{
    const std::string first = saved(twolevels(), "a.skn");
    kq_filememory_directinstall("a.skn", first.data(), static_cast<int>(first.size()));
    kq_tskin* loaded = keep(kq_skin_load(world, "a.skn"));
    // Tried while a.skn is still installed, so it is the null world that makes this load fail and
    // not a lacking file.
    EXPECT_EQ(kq_skin_load(nullptr, "a.skn"), nullptr);
    kq_filememory_uninstall("a.skn");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(saved(loaded, "b.skn"), first);
    EXPECT_EQ(kq_skin_load(world, "missing.skn"), nullptr);
}

TEST_F(KqSkinFile, OlderLayoutsReadTheSameWeldsAndAnimations)
{
    // One list for each level. Level 1 is empty and the first weld of level 2 has no links, so
    // zero counts are read in the middle of the data as well as at its end.
    const std::vector<std::vector<KqLegacyWeld>> welds = {{{1, 0, {{2, 3}, {0, 1}}}}, {}, {{0, 2, {}}, {3, 1, {{1, 2}}}}};
    const std::vector<KqLegacyAnim> anims = {{"walk", 2, 1, 0, 10, 5}, {"run", 3, -1, 10, 20, 7}};
    kq_tskin* expected = keep(kq_skin_new());
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        for (const KqLegacyWeld& w : welds[level]) {
            addweld(expected, level, w.source, w.target, {});
            // Links are appended in stored order to the weld just added, the one at nbweld - 1,
            // because expectsamewelds() compares them in order.
            for (const auto& [a, b] : w.links)
                *static_cast<kq_tskinvertexlink*>(
                    kq_xarray_insertcellenddebug(expected->weld[level][expected->nbweld[level] - 1].vertexlink, "test", __LINE__)) =
                    {a, b};
        }
    // Several versions are direct neighbours, such as 5640 and 5641, so that both sides of a
    // layout change are read. Version 6244 comes under the WMDL tag and 6243 under SKIN, so the
    // tag does not follow from the version.
    struct Case {
        int version;
        const char* tag;
    } cases[] = {{0, "SKIN"},    {2051, "WMDL"}, {2052, "SKIN"}, {5640, "SKIN"}, {5641, "SKIN"}, {6226, "SKIN"},
                 {6227, "SKIN"}, {6239, "SKIN"}, {6240, "SKIN"}, {6241, "SKIN"}, {6243, "SKIN"}, {6244, "WMDL"},
                 {6400, "SKIN"}};
    for (const Case& c : cases) {
        KqLegacySkin legacy;
        legacy.version = c.version, legacy.tag = c.tag, legacy.welds = welds, legacy.anims = anims;
        // Each level gets the four-quad scene, so the stored object and vertex indices, none above
        // 3, lie inside it and come through the load unchanged.
        legacy.scenes.assign(KQ_SKIN_NBLEVEL, scenechunk());
        kq_tskin* loaded = read(legacy.bytes());
        ASSERT_NE(loaded, nullptr) << c.version;
        // The welds expected are the same for each version and are built once, but the animation
        // defaults depend on the version, so that list is emptied and rebuilt on each pass.
        while (expected->nbanim > 0)
            kq_array_deletecellenddebug(&expected->nbanim, reinterpret_cast<void**>(&expected->anim), sizeof(kq_tskinanim),
                                        "test", __LINE__);
        // A blend type is expected from version 5640 on and a blend animation from 5641 on. So
        // walk, stored with 2 and 1, reads as 0 and -1 at version 2052, as 2 and -1 at 5640, and
        // as 2 and 1 at 5641.
        for (const KqLegacyAnim& a : anims)
            addanim(expected, a.name.c_str(), c.version >= 5640 ? a.blendtype : 0, c.version >= 5641 ? a.blendanim : -1,
                    a.start, a.size, a.event);
        SCOPED_TRACE(c.version);
        expectsamewelds(expected, loaded);
        expectsameanims(expected, loaded);
    }
}

TEST_F(KqSkinFile, RawAnimationNamesStopAt255Characters)
{
    KqLegacySkin legacy;
    legacy.version = 0;
    legacy.anims = {{std::string(300, 'a'), 3, 4, 1, 2, 3}};
    kq_tskin* loaded = read(legacy.bytes());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->nbanim, 1);
    EXPECT_EQ(std::string(loaded->anim[0].name), std::string(255, 'a'));
    // The numbers follow the name in the file, so a size of 2 shows that the reader passed over
    // all 300 characters and not just the 255 it kept.
    EXPECT_EQ(loaded->anim[0].size, 2);
}

TEST_F(KqSkinFile, StoredWeldsAreBroughtIntoTheirScenes)
{
    // The weld fix-up writes points through these indices.
    KqLegacySkin legacy;
    legacy.scenes = {scenechunk()};
    // With four objects of four vertices, source 7 becomes 3 and target -2 becomes 0; link 9,-1
    // becomes 3,0 while 2,1 already fits and stays. The weld of level 1 has small indices, but
    // only level 0 has a scene.
    legacy.welds = {{{7, -2, {{9, -1}, {2, 1}}}}, {{0, 1, {{0, 0}}}}, {}};
    kq_tskin* loaded = read(legacy.bytes());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->nbweld[0], 1);
    EXPECT_EQ(loaded->weld[0][0].srcobj3d, 3);
    EXPECT_EQ(loaded->weld[0][0].dstobj3d, 0);
    EXPECT_EQ(links(loaded->weld[0][0]), (std::vector<kq_tskinvertexlink>{{3, 0}, {2, 1}}));
    EXPECT_EQ(loaded->nbweld[1], 0) << "a level without scene keeps no welds";
    EXPECT_EQ(loaded->weld[1], nullptr);
}

TEST_F(KqSkinFile, DamagedSkinsAreRefusedWithoutLeaks)
{
    // A valid version chunk comes first, so a refusal can only stem from the content that follows
    // it.
    const auto skinwith = [](const std::string& content) {
        return kq_chunckbytes("SKIN", kq_chunckbytes("VERS", kq_chunckint(6400)) + content);
    };
    const auto weldlist = [&](const std::string& payload) { return skinwith(kq_chunckbytes("WELD", payload)); };
    // One sound weld. Put before damaged data, it makes the loader own something already when it
    // has to give up.
    const std::string oneweld = kq_chunckbytes("WELD", kq_chunckints({1, 1, 1, 0, 2, 3}));
    const struct {
        const char* what;
        std::string chunk;
    } cases[] = {
        {"weld count beyond the bytes", weldlist(kq_chunckint(1 << 28))},
        {"negative weld count", weldlist(kq_chunckint(-1))},
        {"link count beyond the bytes", weldlist(kq_chunckints({1, 1 << 29, 1, 0}))},
        {"negative link count", weldlist(kq_chunckints({1, -2, 1, 0}))},
        {"a later level's welds damaged", skinwith(oneweld + kq_chunckbytes("WELD", kq_chunckint(1 << 20)))},
        {"animation count beyond the bytes", skinwith(oneweld + kq_chunckbytes("ANIM", kq_chunckints({1 << 24, 0})))},
        {"scene not read", skinwith(kq_chunckbytes("SCEN", "") + oneweld)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> printed;
        EXPECT_EQ(read(c.chunk, &printed), nullptr) << c.what;
        // Exactly one message is expected for each case, whichever part of the skin was damaged.
        EXPECT_EQ(printed, std::vector<std::string>{"kq_skin_loadchunck() error: damaged skin refused!"}) << c.what;
    }
}

} // namespace
