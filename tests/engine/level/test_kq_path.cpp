// Key paths: playback between keys, the end count, edits, import from a scene's camera, the
// tessellation and the distance from a point, the "PT3D" chunk of every layout and damaged ones,
// the script names and the wrapper.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_path.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_baselegacy.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"

namespace {

using Key = std::array<float, 7>;

// Gives each test an empty path and frees it at the end. The helpers take the path as an argument,
// so they also serve for copies and loaded paths.
class KqPathTest : public KqLevelTest {
protected:
    // A test may free the path itself if it then sets this to null, which the cleanup accepts.
    kq_tpath* path = nullptr;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        use([this] { path = kq_path_new(); }, [this] { kq_path_free(path); });
    }

    // Replaces the keys of a path. The values go straight into the records and so skip the folding
    // into one turn that kq_path_setkey does to angles.
    static void setkeys(kq_tpath* p, const std::vector<Key>& keys)
    {
        kq_path_deleteall(p);
        for (const Key& k : keys) {
            // Inserting at the current count appends. The count has grown by one afterwards, so
            // the new key is at nbkey - 1.
            kq_path_insertkey(p, p->nbkey);
            p->key[p->nbkey - 1] = {k[0], k[1], k[2], k[3], k[4], k[5], k[6]};
        }
    }

    // The tests give the keys different x values, so this list is enough to see which keys exist
    // and in what order.
    static std::vector<float> xs(kq_tpath* p)
    {
        std::vector<float> list;
        for (int i = 0; i < p->nbkey; ++i) list.push_back(p->key[i].px);
        return list;
    }

    struct Sample {
        float x, y, z;
        int a1, a2, a3;
    };

    // The outputs start at 7, which shows whether a call wrote zeros or left them alone.
    static Sample current(kq_tpath* p, Sample start = {7, 7, 7, 7, 7, 7})
    {
        Sample s = start;
        kq_path_getcurrentkey(p, &s.x, &s.y, &s.z, &s.a1, &s.a2, &s.a3);
        return s;
    }

    // The path's chunk bytes read back, with the console rows printed meanwhile.
    kq_tpath* read(const std::string& bytes, std::vector<std::pair<std::string, int>>* rows = nullptr)
    {
        // The bytes are installed as a file in memory just for the load, and the name is released
        // again for the next call.
        kq_filememory_directinstall("in.pt3", bytes.data(), static_cast<int>(bytes.size()));
        kq_tpath* loaded = nullptr;
        const auto printed = consolerows([&] { loaded = kq_path_load("in.pt3"); });
        kq_filememory_uninstall("in.pt3");
        if (rows != nullptr) *rows = printed;
        // The caller owns the result and must free it. A refused chunk gives null.
        return loaded;
    }

    // The bytes are fetched before the memory file is uninstalled.
    static std::string saved(kq_tpath* p)
    {
        kq_filememory_directcreate("out.pt3");
        kq_path_save(p, "out.pt3");
        std::string bytes = kq_memoryfilebytes("out.pt3");
        kq_filememory_uninstall("out.pt3");
        return bytes;
    }
};

// The speed is in 1/65536 of a key per count, so the position on the path is count x speed /
// 65536, taken round the number of keys.
TEST_F(KqPathTest, PlaybackTakesTheKeyOfTheCountAndClosesOnItself)
{
    setkeys(path,
            {{0, 1, 2, 10, 0, 0, 0}, {100, 0, 0, 20, 0, 0, 0}, {200, 0, 0, 30, 0, 0, 0}, {300, 0, 0, 40, 0, 0, 0}});
    struct Case {
        int speed, count;
        float x;
        int a1;
    };
    // At 65536 a count is a whole key, so count 4 of four keys is key 0 again. At 32768, count 7
    // is position 3.5: x lies between 300 and 0 at 150, the angle between 40 and 10 at 25.
    const Case cases[] = {
        {65536, 0, 0, 10},   {65536, 2, 200, 30},  {65536, 4, 0, 10},
        {32768, 7, 150, 25},  // halfway between key 3 and key 0
        {1, 65536 + 255, 100, 20},  // a fraction below 1/256 of a key is the key itself
    };
    for (const Case& c : cases) {
        kq_path_setanimationspeed(path, c.speed);
        kq_path_setcount(path, c.count);
        const Sample s = current(path);
        EXPECT_FLOAT_EQ(s.x, c.x) << c.speed << " " << c.count;
        EXPECT_EQ(s.a1, c.a1) << c.speed << " " << c.count;
    }
}

// With four keys at half a key per count, a looping path also plays the segment back to key 0: 4 x
// 2 = 8 counts. Without looping there are three segments, or 6 counts. Speed 0 gives 0 instead of
// a division by zero.
TEST_F(KqPathTest, EndCountsLoopingAndNot)
{
    setkeys(path, {{}, {}, {}, {}});
    EXPECT_EQ(kq_path_getmaxcount(path, 1), 0);  // speed 0
    kq_path_setanimationspeed(path, 32768);
    EXPECT_EQ(kq_path_getmaxcount(path, 1), 8);
    EXPECT_EQ(kq_path_getmaxcount(path, 0), 6);
}

// From 8000 to 100 it is 292 forwards across the end of the turn but 7900 backwards. Halfway is
// 8000 + 146 = 8146, which is not folded back below 8192.
TEST_F(KqPathTest, AnglesTurnTheShorterWayAndTheStoredPairIsUnwrapped)
{
    setkeys(path, {{0, 0, 0, 8000, 0, 0, 0}, {0, 0, 0, 100, 0, 0, 0}});
    kq_path_setanimationspeed(path, 32768);
    kq_path_setcount(path, 1);
    EXPECT_EQ(current(path).a1, 8146);
    float x, y, z;
    int a1, a2, a3;
    // Sampling has changed the stored key: its 100 is now 100 + 8192 = 8292. Code that reads keys
    // after playback must be ready for angles beyond one turn.
    kq_path_getkey(path, 1, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ(a1, 8292);
}

// The two cases differ on purpose: an empty path writes zeros to the outputs, a null path writes
// nothing.
TEST_F(KqPathTest, NoKeysSampleZerosAndANullPathLeavesTheOutputs)
{
    kq_path_setanimationspeed(path, 65536);
    kq_path_setcount(path, 3);
    const Sample empty = current(path);
    EXPECT_EQ(std::vector<float>({empty.x, empty.y, empty.z}), std::vector<float>({0, 0, 0}));
    EXPECT_EQ(std::vector<int>({empty.a1, empty.a2, empty.a3}), std::vector<int>({0, 0, 0}));
    const Sample untouched = current(nullptr);
    EXPECT_EQ(untouched.x, 7);
    EXPECT_EQ(untouched.a3, 7);
}

// An index out of range changes nothing when inserting, setting or deleting. Inserting accepts the
// key count itself as an index, the other two do not.
TEST_F(KqPathTest, KeyEditsStayInsideThePathAndAnglesInATurn)
{
    kq_path_insertkey(path, 1);  // past the end: nothing
    kq_path_insertkey(path, 0);
    kq_path_insertkey(path, 1);
    ASSERT_EQ(kq_path_getnbkey(path), 2);
    // kq_path_setkey has no argument for qw, so the 9 must survive the call.
    path->key[0].qw = 9.0f;
    // The angles are folded into 0 to 8191: 8197 becomes 5 and -1 becomes 8191.
    kq_path_setkey(path, 0, 1, 2, 3, 8192 + 5, -1, 100);
    kq_path_setkey(path, 2, 9, 9, 9, 9, 9, 9);  // outside: nothing
    EXPECT_EQ(std::vector<float>({path->key[0].qx, path->key[0].qy, path->key[0].qz, path->key[0].qw}),
              std::vector<float>({5, 8191, 100, 9}));
    float x = 1, y = 1, z = 1;
    int a1 = 1, a2 = 1, a3 = 1;
    // Reading outside the path clears the outputs and does not leave the old values in them.
    kq_path_getkey(path, 5, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ(std::vector<float>({x, y, z, float(a1), float(a2), float(a3)}), std::vector<float>(6, 0.0f));
    kq_path_move(path, 10, 0, 0);
    // The second key was never set, so its x went from 0 to 10, while the first went from 1 to 11.
    EXPECT_EQ(xs(path), std::vector<float>({11, 10}));
    kq_path_deletekey(path, 2);
    kq_path_deletekey(path, 0);
    EXPECT_EQ(xs(path), std::vector<float>({10}));
}

// The import replaces the keys that were there, three by two, and leaves the path's name alone.
TEST_F(KqPathTest, ImportTakesTheCameraKeysWithAnglesInATurn)
{
    kq_tscn3d* camera = kq_scn3d_new();
    // The camera array is made with the engine's allocator because kq_scn3d_free has to release
    // it.
    kq_array_createdebug(&camera->nbcamera, reinterpret_cast<void**>(&camera->camera), sizeof(kq_teng3dquatern), 2,
                         "test", __LINE__);
    // Angles lose their fraction and are folded: -100 becomes 8092, 8200.7 becomes 8 and 12.9
    // becomes 12. The last value is copied as it is.
    camera->camera[0] = {1, 2, 3, -100.0f, 8200.7f, 12.9f, 0.5f};
    camera->camera[1] = {4, 5, 6, 0, 0, 0, 0};
    setkeys(path, {{}, {}, {}});
    kq_path_setname(path, "flight");
    kq_path_importscn3d(path, camera);
    // The scene is freed before the checks, which shows that the path has its own copy of the
    // keys.
    kq_scn3d_free(camera);
    ASSERT_EQ(kq_path_getnbkey(path), 2);
    const kq_teng3dquatern& k = path->key[0];
    EXPECT_EQ(std::vector<float>({k.px, k.qx, k.qy, k.qz, k.qw}), std::vector<float>({1, 8092, 8, 12, 0.5f}));
    EXPECT_STREQ(kq_path_getname(path), "flight");
}

// A segment is cut in the middle when its halves are at least as long as the limit. New segments
// are not cut again in the same call, so finer steps need further calls.
TEST_F(KqPathTest, TessellationHalvesLongSegmentsOncePerCall)
{
    setkeys(path, {{0, 0, 0, 0, 0, 0, 0}, {10, 0, 0, 100, 8000, 0, 0}});
    // The halves would be 5 long, just under 5.01, so nothing is cut. The limit of 5.0 below is
    // met exactly.
    kq_path_tessellate(path, 5.01f);
    EXPECT_EQ(xs(path), std::vector<float>({0, 10}));
    kq_path_tessellate(path, 5.0f);
    EXPECT_EQ(xs(path), std::vector<float>({0, 5, 10}));
    EXPECT_EQ(std::vector<float>({path->key[1].qx, path->key[1].qy, path->key[1].qw}),
              std::vector<float>({50, 4000, 0}));  // a plain average
    // Both segments of 5 are cut once, into halves of 2.5.
    kq_path_tessellate(path, 2.5f);
    EXPECT_EQ(xs(path), std::vector<float>({0, 2.5f, 5, 7.5f, 10}));
}

// The point (5, 0, 5) is 5 away from the first segment at (5, 0, 0) and also 5 away from the
// second at (10, 0, 5). The earlier segment wins such a tie.
TEST_F(KqPathTest, DistanceFromAPointKeepsTheFirstNearestSegment)
{
    setkeys(path, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    float x = 5, y = 0, z = 5;
    int segment = -1;
    // x, y and z go in as the point and come back as the nearest place on the path.
    EXPECT_FLOAT_EQ(kq_path_getdistancefrompoint(path, &x, &y, &z, &segment), 5.0f);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({5, 0, 0}));
    // One key makes no segment. The answer is distance 0 and segment 0 with the point unchanged,
    // so it does not mean that the point lies on the path.
    setkeys(path, {{3, 3, 3}});
    x = 1, y = 2, z = 3, segment = -1;
    EXPECT_EQ(kq_path_getdistancefrompoint(path, &x, &y, &z, &segment), 0.0f);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1, 2, 3}));
}

// The world's cylinder hook: a floor at y = 40 under positive x only; every test seen is kept.
std::vector<std::array<float, 3>> floortests;
// Stands in for the world's cylinder test. The end height arrives as a pointer: the hook reads it
// for the record first and then overwrites it with the floor it found. It returns 1 for a hit and
// 0 for none.
int floorhook(kq_tgelcontainer*, kq_tplugin*)
{
    auto* endy = static_cast<float*>(kq_plugin_callbackgetvoidparameter(7));
    const float x = kq_plugin_callbackgetfloatparameter(2);
    floortests.push_back({x, kq_plugin_callbackgetfloatparameter(3), *endy});
    if (x <= 0) return 0;
    *endy = 40.0f;
    return 1;
}

// A key above the floor takes the height 40 and keeps its x and z. The key at negative x finds
// nothing below it and stays at 5.
TEST_F(KqPathTest, KeysDropOntoTheFloorFoundBelowThem)
{
    setkeys(path, {{1, 5, 2}, {-1, 5, 3}});
    // The list is a global and would keep the entries of an earlier run.
    floortests.clear();
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_world3d_testcol3dcylindercb", floorhook);
    kq_path_recaletofloor(path, world, 1.0f, 1);
    // The hook goes before the checks, since a failing ASSERT would leave the test with it still
    // in place.
    kq_plugin_callbackdelete(hook);
    EXPECT_EQ(std::vector<float>({path->key[0].px, path->key[0].py, path->key[0].pz}), std::vector<float>({1, 40, 2}));
    EXPECT_EQ(std::vector<float>({path->key[1].px, path->key[1].py, path->key[1].pz}), std::vector<float>({-1, 5, 3}));
    ASSERT_EQ(floortests.size(), 2u);
    // Height grows downwards: the search starts at 5 - 50 = -45 and ends 32768 below the key's own
    // height, not below the start.
    EXPECT_EQ(floortests[0], (std::array<float, 3>{1, -45, 5 + 32768.0f}));  // from 50 above, 32768 down
}

TEST_F(KqPathTest, ASavedPathReadsBackAndItsKeysAreStoredPlainWithMethod0)
{
    // Must be set before saving, so that the keys are stored as plain records whose size can be
    // checked.
    usesystemfield({{"kestrune_pack", "0"}});
    setkeys(path, {{1, 2, 3, 4, 5, 6, 7.5f}, {-1, -2, -3, 8191, 0, 1, 0}, {9, 9, 9, 9, 9, 9, 9}});
    kq_path_setname(path, "Patrol");
    kq_path_setanimationspeed(path, 12345);
    kq_path_setcount(path, 77);
    const std::string bytes = saved(path);
    const std::vector<KqChunck> top = kq_chunckchildren(bytes);
    // The whole path is a single chunk, and its parts are the children listed below.
    ASSERT_EQ(top.size(), 1u);
    std::vector<std::string> tags;
    for (const KqChunck& c : kq_chunckchildren(top[0].payload)) {
        tags.push_back(c.tag);
        if (c.tag == "QUAT") {
            // A key is seven floats of 4 bytes, or 28 bytes, so three keys take 84 bytes of
            // payload. The 8 on both sides is the chunk header.
            EXPECT_EQ(c.payload.size() + 8, 3u * 28 + 8);
        }
    }
    // The order of the parts is checked as well as their presence.
    EXPECT_EQ(tags, std::vector<std::string>({"VERS", "PACK", "NAME", "SPED", "NQUT", "QUAT"}));
    kq_tpath* loaded = read(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "Patrol");
    EXPECT_EQ(loaded->animationspeed, 12345);
    EXPECT_EQ(loaded->count, 0);  // the counter is not stored
    ASSERT_EQ(loaded->nbkey, 3);
    // The keys must come back bit for bit, which a comparison with a tolerance would not show.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&loaded->key[i], &path->key[i], sizeof(kq_teng3dquatern)), 0);
    kq_path_free(loaded);
}

// The same name, speed and keys are written in each layout and must load to the same path.
TEST_F(KqPathTest, OlderLayoutsRead)
{
    struct Case {
        int version;  // 0: no "VERS", read as the oldest layout
        const char* layout;
    };
    for (const Case c : {Case{6245, "32-byte keys"}, Case{6226, "fixed name"}, Case{0, "oldest"}, Case{6246, "now"}}) {
        KqLegacyPath legacy;
        legacy.version = c.version;
        legacy.name = "Old";
        legacy.speed = 99;
        legacy.keys = {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}};
        kq_tpath* loaded = read(legacy.bytes());
        ASSERT_NE(loaded, nullptr) << c.layout;
        EXPECT_STREQ(loaded->name, "Old") << c.layout;
        EXPECT_EQ(loaded->animationspeed, 99) << c.layout;
        ASSERT_EQ(loaded->nbkey, 2) << c.layout;
        // The second key is checked because its place depends on the record size: 32-byte keys
        // read as 28-byte ones would shift it, while the first key could still look right.
        const kq_teng3dquatern& k = loaded->key[1];
        EXPECT_EQ(std::vector<float>({k.px, k.py, k.pz, k.qx, k.qy, k.qz, k.qw}),
                  std::vector<float>({8, 9, 10, 11, 12, 13, 14}))
            << c.layout;
        kq_path_free(loaded);
    }
}

// Each case starts from a good file and spoils one thing, so the refusal can be traced to that. A
// refused load gives null, never a path with some of its keys.
TEST_F(KqPathTest, MissingAndDamagedChunksAreRefused)
{
    KqLegacyPath good;
    good.keys = {{1, 2, 3, 4, 5, 6, 7}};
    std::vector<std::pair<std::string, int>> rows;
    EXPECT_EQ(read(kq_chunckbytes("PT3X", ""), &rows), nullptr);
    EXPECT_EQ(rows,
              (std::vector<std::pair<std::string, int>>{{"kq_path_loadchunck() error: [PT3D] not found!", 0x8000}}));

    KqLegacyPath nopack = good;
    nopack.pack = false;
    // A chunk without its "PACK" part is refused without a console message, unlike the wrong tag
    // above.
    EXPECT_EQ(read(nopack.bytes(), &rows), nullptr);
    EXPECT_TRUE(rows.empty());

    // A count the key bytes cannot hold, a negative one, a cut file.
    std::string bytes = good.bytes();
    // The tag and the size take 4 bytes each, so the count starts 8 bytes after the tag.
    const size_t nqut = bytes.find("NQUT") + 8;
    // The file holds one key, so 2 is already too many. With 1 << 30 keys of 28 bytes the size no
    // longer fits in 32 bits, so a product in 32 bits could wrap round.
    for (int count : {2, 1 << 30, -1}) {
        std::string damaged = bytes;
        kq_le_set32(damaged.data() + nqut, static_cast<uint32_t>(count));
        EXPECT_EQ(read(damaged), nullptr) << count;
    }
    EXPECT_EQ(read(bytes.substr(0, bytes.size() - 5)), nullptr);
}

// Saving a null path still writes a chunk with no content, so the result is the size of the bare
// header: 8 bytes.
TEST_F(KqPathTest, ANullPathIsAnEmptyChunkAndAMissingFileNoPath)
{
    kq_filememory_directcreate("null.pt3");
    int handle = -1;
    kq_file_open("null.pt3", &handle, 0);
    EXPECT_EQ(kq_path_savechunck(nullptr, handle), 8);
    // The file is closed before its bytes are compared.
    kq_file_close(handle);
    EXPECT_EQ(kq_memoryfilebytes("null.pt3"), kq_chunckbytes("PT3D", ""));
    kq_filememory_uninstall("null.pt3");
    EXPECT_EQ(kq_path_load("missing.pt3"), nullptr);
}

// A copy has its own key array and the same name, but no wrapper. If it shared the wrapper,
// freeing both paths would run the deleter twice.
TEST_F(KqPathTest, CopiesOwnTheirKeysAndNoWrapper)
{
    setkeys(path, {{1}, {2}});
    kq_path_setname(path, "a");
    kq_path_setparentclass(path, kq_wrapper("w"), kq_logdeleter);
    kq_tpath* copy = kq_path_copy(path);
    copy->key[0].px = 5;
    EXPECT_EQ(xs(path), std::vector<float>({1, 2}));
    EXPECT_EQ(kq_path_getparentclass(copy), nullptr);
    EXPECT_STREQ(copy->name, "a");
    kq_path_free(copy);
    EXPECT_TRUE(kq_deletedwrappers().empty());
    kq_path_free(path);
    // The path was freed by the test, and null keeps the cleanup from freeing it again.
    path = nullptr;
    EXPECT_EQ(kq_deletedwrappers(), std::vector<std::string>({"w"}));
}

// Creating the wrapper also creates its record, which points back at the wrapper. Freeing the
// object ends both, so neither pointer may be used afterwards.
TEST_F(KqPathTest, TheWrapperIsDeletedWithItsRecord)
{
    kq_path* object = kq_path::newpath();
    kq_tpath* record = object->getbaseclass();
    EXPECT_EQ(kq_path_getparentclass(record), object);
    kq_tscn3d* camera = kq_scn3d_new();
    kq_array_createdebug(&camera->nbcamera, reinterpret_cast<void**>(&camera->camera), sizeof(kq_teng3dquatern), 3,
                         "test", __LINE__);
    kq_scn3d wrapped(camera);
    object->importscn3d(&wrapped);
    EXPECT_EQ(object->getnbkey(), 3);
    // The wrapper is a local variable, so it is taken off the record first. Freeing the record
    // then has no deleter to run on it.
    kq_scn3d_setparentclass(camera, nullptr, nullptr);
    kq_scn3d_free(camera);
    object->free();  // the heap check at the end finds the object's block back
}

// The suffix ":v" marks a pointer result and ":f" a float result. The names stand in the order of
// registration.
const char* const pathscriptnames = R"(
ginstall getparentclass:v setparentclass new:v load:v loadchunck:v save savechunck free deleteall copy:v getname:v
setname importscn3d move getnbkey insertkey deletekey getanimationspeed setanimationspeed getmaxcount getcount
setcount getkey setkey getcurrentkey tessellate recaletofloor getdistancefrompoint:f
)";

using KqPathScript = KqScriptFixture<KqLevelTest>;

TEST_F(KqPathScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    kq_expectnametable(kq_path_ginstall, "kq_path_", pathscriptnames, 29, "kq_path_getdistancefrompoint");
}

} // namespace

// A level owns the paths put into it. A path with the name of one already held, whatever the case
// of its letters, takes over that slot, and the old path is freed.
TEST_F(KqLevelTest, KeyPathsOfTheSameNameReplaceAndOthersAppend)
{
    kq_tpath* first = kq_path_new();
    kq_path_setname(first, "route");
    kq_tpath* other = kq_path_new();
    kq_path_setname(other, "loop");
    kq_tpath* twin = kq_path_new();
    kq_path_setname(twin, "ROUTE");
    kq_base_insertpath(level, first);
    kq_base_insertpath(level, other);
    kq_base_insertpath(level, first);  // held already: nothing, not freed
    // "ROUTE" matches "route", so twin takes index 0 and the count stays at 2. first is gone after
    // this and must not be used again.
    kq_base_insertpath(level, twin);
    EXPECT_EQ(kq_base_getnbpath(level), 2);
    EXPECT_EQ(kq_base_getindexedpath(level, 0), twin);
    EXPECT_EQ(kq_base_getnamedpath(level, "Loop"), other);
    EXPECT_EQ(kq_base_getpathindex(level, other), 1);
    // 0 is also the index of the first path, so this answer does not show that a path was found.
    EXPECT_EQ(kq_base_getpathindex(level, nullptr), 0);
    // The copy is appended although its name is the same as that of the path it comes from, so two
    // paths may share a name after this.
    kq_base_copypath(level, 1);
    EXPECT_EQ(kq_base_getnbpath(level), 3);
    EXPECT_NE(kq_base_getindexedpath(level, 2), other);
    EXPECT_STREQ(kq_base_getindexedpath(level, 2)->name, "loop");
    // The paths after the deleted one move down, which puts other at index 0. Index 5 is out of
    // range and deletes nothing.
    kq_base_deletepath(level, 0);
    kq_base_deletepath(level, 5);
    EXPECT_EQ(kq_base_getindexedpath(level, 0), other);
    EXPECT_EQ(kq_base_getnbpath(level), 2);  // the level frees the rest
}
