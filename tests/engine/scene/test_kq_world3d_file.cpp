// World files: the writer's chunks and bytes, round trips, the older layouts through the legacy
// writer with their repairs, the loader's reports, the level's user chunk, and damaged files
// refused or read without leaks.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/scene/kq_world3d_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_world3dlegacy.h"

namespace {

// Colour the tests expect on the console rows of the loader's warnings and errors and of a failed
// save.
constexpr int darkred = 0x8000;

// Adds to the base fixture a way to capture what one chunk writer puts out, and sample inputs for
// the tests: a complete two-sector world to save, and a scene chunk and octree chunk to place in
// hand-built files.
class KqWorld3dFile : public KqWorld3dTest {
protected:
    void SetUp() override
    {
        KqWorld3dTest::SetUp();
        // The second callable undoes the first, so a test doesn't have to shut the file layer down
        // itself.
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        // Several tests tell a built octree from an empty one by its having more than one node, so
        // the depth key is set here for all of them.
        kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "3", "");
    }

    // What a chunk writer puts into a file of its own.
    static std::string written(const std::function<void(int)>& write)
    {
        // The memory file has a fixed name, so it has to be uninstalled before the next call
        // creates it again, and a writer passed in must not call this function itself.
        kq_filememory_directcreate("c.bin");
        int handle = -1;
        kq_file_open("c.bin", &handle, 0);
        write(handle);
        kq_file_close(handle);
        // Taken after the close, when the writer is done with the file, and before the uninstall
        // that removes it.
        std::string bytes = kq_memoryfilebytes("c.bin");
        kq_filememory_uninstall("c.bin");
        return bytes;
    }

    // Sector "a" with a door and a wall, sector "b" with a floor, a portal each way through their
    // first objects, a box occluder in "a", ten bytes of user data, octrees built.
    kq_tworld3d* twinworld()
    {
        kq_tworld3d* world = kq_world3d_new("Twin");
        kq_world3d_insertsector(world, sectorscene("a", {"door", "wall"}));
        kq_world3d_insertsector(world, sectorscene("b", {"floor"}));
        // The octrees come before the portals because building one sorts the scene's objects. A
        // portal stores an object index, so one added earlier could end up on a different object.
        kq_world3d_insertoctree(world);
        addportal(world, 0, 1, 0);
        addportal(world, 1, 0, 0);
        // The seven values all differ, so a field read or written in the wrong place shows up:
        // position 1, 2, 3, radius 4, sizes 5, 6, 7.
        addoccluder(world, 0, KQ_WORLD3DOCCLUDER_BOX, {1, 2, 3, 4, 5, 6, 7});
        void* data = kq_mem_allocdebug(10, "test", __LINE__);
        // Exactly ten bytes, without the terminating zero, so whoever reads them back has to go by
        // userdatasize.
        std::memcpy(data, "userbytes!", 10);
        kq_world3d_setuserdata(world, 10, data);
        return world;
    }

    // A scene whose objects are out of the sort's order: "b" on material 1 before "a" on material 0,
    // far enough apart for an octree.
    std::string unsortedscene()
    {
        // The helpers add materials and objects to the member `scene`, so it points at a new scene
        // while they run and is put back before the save. The fixture's own scene stays untouched.
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        addmaterial("pa");
        addmaterial("pb");
        kq_obj3d_setname(obj(addquadobject(1, KQ_RENDER_MAP, 0)), "b");
        kq_obj3d_setname(obj(addquadobject(0, KQ_RENDER_MAP, 200)), "a");
        kq_tscn3d* built = scene;
        scene = own;
        // No octree has been built for this scene, so the chunk holds the objects in the order
        // "b", "a". The version cases depend on that order to show whether the loader sorted them.
        std::string bytes = written([&](int handle) { kq_scn3d_savechunck(built, handle); });
        kq_scn3d_free(built);
        return bytes;
    }

    // The chunk of an octree without nodes. A loader that keeps it ends up without a tree, while
    // one that rebuilds gets several nodes, which makes the two paths easy to tell apart.
    static std::string emptyoctree()
    {
        kq_toctree tree{};
        return written([&](int handle) { kq_octree_savechunck(&tree, handle); });
    }
};

// Tags stay in file order with repeats kept, so comparing the result checks the order and number
// of chunks as well as their presence.
std::vector<std::string> tagsof(const std::vector<KqChunck>& chunks)
{
    std::vector<std::string> tags;
    for (const KqChunck& c : chunks) tags.push_back(c.tag);
    return tags;
}

// Opens the saved file one nesting level at a time and compares each payload with bytes put
// together independently of the world writer. A change of layout therefore fails here even if the
// loader was changed to match it.
TEST_F(KqWorld3dFile, WriterStoresEachChunkInItsLayout)
{
    kq_tworld3d* world = twinworld();
    const std::string bytes = savedbytes(world);
    const std::vector<KqChunck> top = kq_chunckchildren(bytes);
    ASSERT_EQ(tagsof(top), std::vector<std::string>{"WRLD"});
    // A chunk header takes eight bytes, so this says that WRLD spans the whole file and nothing
    // follows it.
    EXPECT_EQ(top[0].payload.size() + 8, bytes.size());
    const std::vector<KqChunck> wrld = kq_chunckchildren(top[0].payload);
    ASSERT_EQ(tagsof(wrld), (std::vector<std::string>{"VERS", "NAME", "SECT", "USER"}));
    // The version the writer stamps on new files, above the highest one tried in the older layouts
    // test (6228).
    EXPECT_EQ(wrld[0].payload, kq_chunckint(6400));
    EXPECT_EQ(wrld[1].payload, kq_chunckpacked("Twin"));
    EXPECT_EQ(wrld[3].payload, "userbytes!");
    const std::string& sect = wrld[2].payload;
    // SECT starts with the sector count as a bare four-byte integer, so its child chunks begin at
    // offset 4.
    EXPECT_EQ(sect.substr(0, 4), kq_chunckint(2));
    const std::vector<KqChunck> sectors = kq_chunckchildren(sect.substr(4));
    // The sectors have no chunk of their own around them: each adds four chunks in a fixed order,
    // so those of sector s start at index 4 * s.
    ASSERT_EQ(tagsof(sectors), (std::vector<std::string>{"SCEN", "OTRE", "PORT", "OCDR", "SCEN", "OTRE", "PORT", "OCDR"}));
    // The count comes first, then the target sector and object index of each portal. The flags
    // have no place in the record.
    EXPECT_EQ(sectors[2].payload, kq_chunckints({1, 1, 0}));
    EXPECT_EQ(sectors[6].payload, kq_chunckints({1, 0, 0}));
    EXPECT_EQ(sectors[3].payload, kq_chunckints({1, KQ_WORLD3DOCCLUDER_BOX}) + kq_chunckfloats({1, 2, 3, 4, 5, 6, 7}));
    // A sector without occluders still writes the chunk, with a count of zero, which keeps four
    // chunks per sector.
    EXPECT_EQ(sectors[7].payload, kq_chunckint(0));
    for (int s = 0; s < 2; ++s) {
        kq_tworld3dsector* sector = &world->sector[s];
        // The world writer has to embed the scene and octree writers' output unchanged. They run
        // on the same live world, so it is freed only after this loop.
        EXPECT_EQ(kq_chunckbytes("SCEN", sectors[4 * s].payload),
                  written([&](int h) { kq_scn3d_savechunck(sector->scene, h); }));
        EXPECT_EQ(kq_chunckbytes("OTRE", sectors[4 * s + 1].payload),
                  written([&](int h) { kq_octree_savechunck(&sector->octree, h); }));
    }
    EXPECT_EQ(kq_world3d_savechunck(nullptr, 0, nullptr), 0);
    kq_world3d_free(world);
}

TEST_F(KqWorld3dFile, SavedWorldReadsBackWholeAndSavesTheSameBytes)
{
    kq_tworld3d* world = twinworld();
    // Set before the save so that the check on the loaded portal's flags, which expects 0, means
    // something.
    world->sector[0].portal[0].flags = KQ_WORLD3DPORTAL_LOCKED;
    const std::string bytes = savedbytes(world);
    kq_world3d_free(world);
    kq_tworld3d* loaded = loadbytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "Twin");
    EXPECT_EQ(kq_world3d_getcurrentsector(loaded), 0);
    ASSERT_EQ(loaded->nbsector, 2);
    // One each for "door", "wall" and "floor", gathered from both sectors.
    EXPECT_EQ(loaded->nbmaterial, 3);
    const kq_tworld3dportal& portal = loaded->sector[0].portal[0];
    EXPECT_EQ(std::make_tuple(portal.flags, portal.target, portal.obj3d), std::make_tuple(0u, 1, 0)) << "locks are not saved";
    EXPECT_EQ(kq_world3d_getnboccluder(loaded, 0), 1);
    // A stored count of zero gives no occluder array at all, so code that uses the member directly
    // has to expect null; the count function answers 0 for it.
    EXPECT_EQ(loaded->sector[1].occluder, nullptr);
    EXPECT_EQ(kq_world3d_getnboccluder(loaded, 1), 0);
    const kq_tworld3doccluder& o = *static_cast<kq_tworld3doccluder*>(kq_xarray_getcell(loaded->sector[0].occluder, 0, 0));
    EXPECT_EQ(std::make_tuple(o.type, o.posx, o.radius, o.sizez), std::make_tuple(1, 1.0f, 4.0f, 7.0f));
    EXPECT_EQ(std::string(static_cast<char*>(loaded->userdata), size_t(loaded->userdatasize)), "userbytes!");
    EXPECT_GT(loaded->sector[0].octree.nbnode, 1);
    for (int s = 0; s < 2; ++s) {
        const kq_toctree& tree = loaded->sector[s].octree;
        // An address is worthless in another run, so each link's pointer has to be set again from
        // its stored index, and to an object in the loaded sector's own scene.
        for (int n = 0; n < tree.nbnode; ++n)
            for (int i = 0; i < tree.node[n].nbinclude; ++i)
                EXPECT_EQ(tree.node[n].include[i].pointer, &loaded->sector[s].scene->obj3d[tree.node[n].include[i].index]);
    }
    // The sector's material and the world's share one picture rather than holding two equal ones.
    EXPECT_EQ(loaded->sector[1].scene->material[0].bitmap, kq_world3d_getnamedmaterial3d(loaded, "floor")->bitmap);
    // Saving the loaded world again finds anything the loader dropped or reordered that the checks
    // above don't look at.
    EXPECT_EQ(savedbytes(loaded), bytes);
    kq_world3d_free(loaded);
}

// The save's scene check drops the materials no face uses and would free their pictures, which are
// the world's; a sector scene left without materials gets a placeholder the world must take.
TEST_F(KqWorld3dFile, SavingKeepsTheWorldsPicturesWhole)
{
    kq_tworld3d* world = kq_world3d_new("w");
    kq_tscn3d* hall = sectorscene("hall", {"used"});
    std::swap(scene, hall);  // the fixture's helpers build into `scene`
    addmaterial("unused");   // no face on it
    std::swap(scene, hall);
    kq_world3d_insertsector(world, hall);
    kq_tscn3d* bare = kq_scn3d_new();
    kq_scn3d_setname(bare, "bare");
    kq_world3d_insertsector(world, bare);
    // The save changes the scenes it writes: "hall" goes in with two materials and comes out with
    // one, "bare" goes from none to one.
    const std::string bytes = savedbytes(world);
    EXPECT_EQ(hall->nbmaterial, 1);
    // Reads the name through the world's record after the scene has dropped its own, so a picture
    // freed along with the scene's record would show here.
    EXPECT_STREQ(kq_world3d_getnamedmaterial3d(world, "unused")->bitmap->name, "unused");
    ASSERT_EQ(bare->nbmaterial, 1);
    EXPECT_EQ(bare->material[0].bitmap, kq_world3d_getnamedmaterial3d(world, "Nullpicture")->bitmap);
    // The first save has already cleaned up the scenes, so a second one must find nothing left to
    // change.
    EXPECT_EQ(savedbytes(world), bytes);
    kq_world3d_free(world);
    kq_tworld3d* loaded = loadbytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->nbsector, 2);
    kq_world3d_free(loaded);
}

// Kept outside the test because the progress callback is a plain function pointer and cannot
// capture anything. A test that uses it clears it first.
std::vector<std::string> progress;
void recordprogress(char* text) { progress.emplace_back(text); }

TEST_F(KqWorld3dFile, AWorldWithoutSectorsHasNoSectorChunk)
{
    kq_tworld3d* world = kq_world3d_new("bare");
    const std::string bytes = savedbytes(world);
    kq_world3d_free(world);
    // USER is written even when the world has no user data; of the four chunks only SECT is left
    // out.
    EXPECT_EQ(tagsof(kq_chunckchildren(kq_chunckchildren(bytes)[0].payload)),
              (std::vector<std::string>{"VERS", "NAME", "USER"}));
    kq_tworld3d* loaded = nullptr;
    progress.clear();
    kq_sys_setprogressbar(nullptr, 0, recordprogress);
    const auto rows = consolerows([&] { loaded = loadbytes(bytes); });
    // Taken off again so that loads in later tests don't add to the list.
    kq_sys_setprogressbar(nullptr, 0, nullptr);
    // A missing SECT is a warning and not an error: the load goes on and returns a world with no
    // sectors.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"kq_world3d_loadchunck() warning: [sector] not found!", darkred}}));
    EXPECT_EQ(progress, std::vector<std::string>{"Loading world3d..."});
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(kq_world3d_getnbsector(loaded), 0);
    kq_world3d_free(loaded);
}

// The versions stand on both sides of each change: 5967 and 5968, 6223 and 6224, 6227 and 6228.
// The stored portal points at object 0, which is "b". At 5967 the objects are sorted and the
// portal is found again by name, so it stays on "b". At 5968 they are sorted but index 0 is kept,
// which is now "a". From 6224 on nothing is sorted, so index 0 is still "b".
TEST_F(KqWorld3dFile, OlderLayoutsAreReadAndRepaired)
{
    // Rebuilding an octree sorts the scene's objects; only before 5968 are the portals then found
    // again by name, later files having stored their scenes sorted.
    const struct {
        int version;
        bool rebuilt;  // octrees built anew (objects sorted) rather than kept
        const char* portal;
        bool boxoccluders;
    } cases[] = {
        {0, true, "b", false},     {5967, true, "b", false},   {5968, true, "a", false},
        {6223, true, "a", false},  {6224, false, "b", false},  {6226, false, "b", false},
        {6227, false, "b", false}, {6228, false, "b", true},
    };
    const std::string scenechunk = unsortedscene(), octreechunk = emptyoctree();
    for (const auto& c : cases) {
        KqLegacyWorld old;
        old.version = c.version;
        old.name = "Old world";
        // The only sector is number 0, so the portal leads back into its own sector and its target
        // is valid.
        old.sectors.push_back({scenechunk, octreechunk, {{0, 0}}, {{KQ_WORLD3DOCCLUDER_BOX, {1, 2, 3, 4, 5, 6, 7}}}});
        kq_tworld3d* loaded = loadbytes(old.bytes());
        ASSERT_NE(loaded, nullptr) << c.version;
        EXPECT_STREQ(loaded->name, "Old world") << c.version;
        const kq_tworld3dsector& sector = loaded->sector[0];
        EXPECT_STREQ(sector.scene->obj3d[0].name, c.rebuilt ? "a" : "b") << c.version;
        EXPECT_STREQ(kq_world3d_getportalname(loaded, 0, 0)->name, c.portal) << c.version;
        // The stored octree has no nodes, so more than one node can only come from a rebuild.
        EXPECT_EQ(sector.octree.nbnode > 1, c.rebuilt) << c.version;
        const auto& o = *static_cast<kq_tworld3doccluder*>(kq_xarray_getcell(sector.occluder, 0, 0));
        // Below 6228 the occluder comes back as type 0 with its sizes equal to the radius, 4, and
        // the 5 and 7 given for the box are gone. From 6228 on the type and sizes are kept.
        const auto expected = c.boxoccluders ? std::make_tuple(1, 4.0f, 5.0f, 7.0f) : std::make_tuple(0, 4.0f, 4.0f, 4.0f);
        EXPECT_EQ(std::make_tuple(o.type, o.radius, o.sizex, o.sizez), expected) << c.version;
        EXPECT_EQ(std::make_tuple(o.posx, o.posy, o.posz), std::make_tuple(1.0f, 2.0f, 3.0f)) << c.version;
        kq_world3d_free(loaded);
    }
}

TEST_F(KqWorld3dFile, AWorldWithoutANameTakesTheFileName)
{
    kq_tworld3d* world = kq_world3d_new("");
    const std::string bytes = savedbytes(world);
    kq_world3d_free(world);
    // The name is the path as given, directory and extension included, cut to 15 characters:
    // "levels/abcdefghi.wld" has 20 and loses its last five.
    for (const auto& [file, name] : {std::pair{"abcde.wld", "abcde.wld"}, {"levels/abcdefghi.wld", "levels/abcdefgh"}}) {
        kq_tworld3d* loaded = loadbytes(bytes, nullptr, file);
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->name, name);
        kq_world3d_free(loaded);
    }
    EXPECT_EQ(kq_world3d_load("missing.wld", nullptr), nullptr);
    // An empty file opens but holds no WRLD chunk, so it gives null just like the missing one
    // above.
    EXPECT_EQ(loadbytes(""), nullptr);
}

// The level's chunk: the writer stores a BASE chunk with a number, the reader finds it.
int basewritten = 0, baseread = 0, readerlimit = 0;
// Runs while the USER chunk is being written, so the whole BASE chunk, header included, becomes
// the payload of USER.
int writebase(kq_tworld3d*, int handle)
{
    kq_filechunck_openwrite(handle, "BASE");
    kq_filechunck_writeint(handle, basewritten);
    return kq_filechunck_close(handle);
}
int readbase(kq_tworld3d* world, int handle, int limit, int start)
{
    // Kept for the test, which checks that the reader is given the size of the whole file as its
    // limit.
    readerlimit = limit;
    // Returns before anything is read or closed, since no chunk was opened in this case.
    if (kq_filechunck_openread(handle, limit, "BASE", start) < 0) return -1;
    kq_filechunck_readint(handle, &baseread);
    kq_filechunck_close(handle);
    // Shows that the callback gets the world being loaded: the test finds this pointer again on
    // the world the loader returns.
    kq_world3d_setuserptr(world, &baseread);
    return 0;
}

TEST_F(KqWorld3dFile, TheUserChunkGoesThroughTheCallbacksOrIsKeptByteForByte)
{
    kq_tworld3d* world = twinworld();
    // Drops the ten sample bytes so that what USER holds comes from the callback alone.
    kq_world3d_freeuserdata(world);
    basewritten = 4242;
    const std::string bytes = savedbytes(world, writebase);
    kq_world3d_free(world);
    kq_tworld3d* level = loadbytes(bytes, readbase);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(baseread, 4242);
    EXPECT_EQ(readerlimit, int(bytes.size()));
    EXPECT_EQ(kq_world3d_getuserptr(level), &baseread);
    // When a reader callback takes the chunk, no raw copy is kept beside it.
    EXPECT_EQ(std::make_pair(level->userdatasize, level->userdata), std::make_pair(0, static_cast<void*>(nullptr)));
    kq_world3d_free(level);
    // Without a callback the loader keeps the payload of USER as plain bytes, and a save without a
    // callback writes them back. A tool that knows nothing of the level's chunk can therefore load
    // and save a world without losing it.
    kq_tworld3d* raw = loadbytes(bytes);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(raw->userdata), size_t(raw->userdatasize)),
              kq_chunckbytes("BASE", kq_chunckint(4242)));
    EXPECT_EQ(savedbytes(raw), bytes);
    kq_world3d_free(raw);
}

TEST_F(KqWorld3dFile, MissingChunksAreReportedAndLeaveTheCallersChunkInnermost)
{
    const std::string scenechunk = unsortedscene();
    KqLegacyWorld good;
    good.sectors.push_back({scenechunk, emptyoctree(), {}, {}});
    const std::string wrld = good.bytes();
    const std::string payload = wrld.substr(8);
    // Builds WRLD again without the given chunk. The sizes around it are worked out anew, so the
    // missing chunk is the only thing wrong with the file.
    const auto without = [&](const char* tag) {
        std::string content;
        for (const KqChunck& c : kq_chunckchildren(payload))
            if (c.tag != tag) content += kq_chunckbytes(c.tag.c_str(), c.payload);
        return kq_chunckbytes("WRLD", content);
    };
    // Swaps in another SECT payload and keeps the other chunks, for damage inside the sector list.
    const auto sectwith = [&](const std::string& list) {
        std::string content;
        for (const KqChunck& c : kq_chunckchildren(payload))
            content += c.tag == "SECT" ? kq_chunckbytes("SECT", list) : kq_chunckbytes(c.tag.c_str(), c.payload);
        return kq_chunckbytes("WRLD", content);
    };
    const std::string port = kq_chunckbytes("PORT", kq_chunckint(0)), ocdr = kq_chunckbytes("OCDR", kq_chunckint(0));
    // `loads` separates the errors, which return null, from the warning for a missing PORT, after
    // which the world is still usable. `lines` lists just what the world loader itself prints.
    const struct {
        const char* what;
        std::string world;
        bool loads;
        std::vector<std::string> lines;
    } cases[] = {
        {"no world", kq_chunckbytes("JUNK", ""), false, {"kq_world3d_loadchunck() error: [WRLD] not found!"}},
        {"no name", without("NAME"), false, {"kq_world3d_loadchunck() error: [NAME] not found in [WRLD]!"}},
        {"no scene", sectwith(kq_chunckint(1) + emptyoctree() + port + ocdr), false,
         {"kq_world3d_loadchunck() error: [SCEN] not found in [SECT]!"}},
        {"scene not read", sectwith(kq_chunckint(1) + kq_chunckbytes("SCEN", "") + port), false,
         {}},
        {"no portals", sectwith(kq_chunckint(1) + scenechunk + emptyoctree() + ocdr), true,
         {"kq_world3d_loadchunck() warning: [PORT] not found in [SECT]!"}},
        {"sector count beyond the bytes", sectwith(kq_chunckint(1 << 20) + scenechunk), false,
         {"kq_world3d_loadchunck() error: damaged world refused!"}},
    };
    for (const auto& c : cases) {
        // LEVL plays the part of a chunk the caller already has open, with the world nested inside
        // it.
        const std::string file = kq_chunckbytes("LEVL", c.world);
        kq_filememory_directinstall("l.bin", file.data(), int(file.size()));
        int handle = -1;
        kq_file_open("l.bin", &handle, 1);
        ASSERT_GE(kq_filechunck_openread(handle, int(file.size()), "LEVL", 0), 0);
        kq_tworld3d* loaded = nullptr;
        const auto rows = consolerows([&] { loaded = kq_world3d_loadchunck(handle, int(file.size()), 0, nullptr); });
        EXPECT_EQ(loaded != nullptr, c.loads) << c.what;
        std::vector<std::string> printed;
        for (const auto& [line, color] : rows) {
            // Rows from other parts of the engine are passed over. For the empty SCEN the world
            // loader adds no row of its own, so that case expects none.
            if (line.rfind("kq_world3d", 0) != 0) continue;
            printed.push_back(line);
            EXPECT_EQ(color, darkred) << c.what;
        }
        EXPECT_EQ(printed, c.lines) << c.what;
        const kq_tfilechunck* innermost = kq_filechunck_getinnermost(handle, KQ_FILECHUNCK_READ);
        ASSERT_NE(innermost, nullptr) << c.what;
        // LEVL starts at 0 and the world inside it at 8, so any other start would mean that the
        // loader returned with one of its own chunks still open. This has to hold for refused
        // files too.
        EXPECT_EQ(innermost->start, 0) << c.what << ": the caller's chunk is innermost again";
        kq_world3d_free(loaded);
        kq_file_close(handle);
        kq_filememory_uninstall("l.bin");
    }
}

// Damage at every chunk boundary and in every count: each file is refused or read whole, without
// an overrun or a leak (the sanitizers and the fixture's heap count watch).
TEST_F(KqWorld3dFile, DamagedFilesAreRefusedOrReadCleanly)
{
    kq_tworld3d* world = twinworld();
    const std::string bytes = savedbytes(world);
    kq_world3d_free(world);
    std::vector<size_t> boundaries;
    // A std::function because the lambda calls itself by name. `base` is where `content` lies in
    // the whole file, which keeps the offsets absolute at every depth.
    std::function<void(const std::string&, size_t)> walk = [&](const std::string& content, size_t base) {
        for (const KqChunck& c : kq_chunckchildren(content, base)) {
            // Three cuts for each chunk: before its header, after it, and after the payload. VERS
            // at offset 8 with a four-byte payload gives 8, 16 and 20.
            boundaries.push_back(c.offset);
            boundaries.push_back(c.offset + 8);
            boundaries.push_back(c.offset + 8 + c.payload.size());
            // The chunks in SECT lie behind the eight-byte header and the four-byte sector count,
            // hence 12.
            if (c.tag == "SECT") walk(c.payload.substr(4), c.offset + 12);
            if (c.tag == "WRLD") walk(c.payload, c.offset + 8);
        }
    };
    walk(bytes, 0);
    // WRLD, its four chunks and the eight of the two sectors make 13, so 39 boundaries. Without
    // the step into SECT there would be only 15.
    ASSERT_GT(boundaries.size(), 30u);
    int refused = 0;
    for (size_t cut : boundaries) {
        kq_tworld3d* loaded = nullptr;
        kq_printed([&] { loaded = loadbytes(bytes.substr(0, cut)); });
        // No number of refusals is fixed, because some cuts do no harm: the last boundary is the
        // end of the file and leaves it whole.
        refused += loaded == nullptr;
        kq_world3d_free(loaded);
    }
    EXPECT_GT(refused, 0);

    // Counts near 2^31 and below 0 in SECT, PORT and OCDR are refused.
    const size_t sect = bytes.find("SECT") + 8, port = bytes.find("PORT") + 8, ocdr = bytes.find("OCDR") + 8;
    // 0x7fffffff is the largest signed count, 0x80000000 the smallest and 0xffffffff is -1.
    // 0x10000000 is positive, but times the 32 bytes of a stored occluder it is 2^33, which is 0
    // in 32 bits, so a size check done in 32 bits would let it pass.
    for (size_t at : {sect, port, ocdr})
        for (uint32_t count : {0x7fffffffu, 0x80000000u, 0x10000000u, 0xffffffffu}) {
            // A fresh copy each time, so that only one count is wrong in each file.
            std::string damaged = bytes;
            kq_le_set32(damaged.data() + at, count);
            kq_tworld3d* loaded = nullptr;
            kq_printed([&] { loaded = loadbytes(damaged); });
            EXPECT_EQ(loaded, nullptr) << at << " " << count;
            kq_world3d_free(loaded);
        }

    // A user chunk whose size says 3 is no chunk: no user data.
    std::string damaged = bytes;
    // USER is the last chunk, so the search runs from the end; the size field comes right after
    // the four-byte tag. The value 3 is less than the header's own eight bytes.
    kq_le_set32(damaged.data() + bytes.rfind("USER") + 4, 3);
    kq_tworld3d* loaded = loadbytes(damaged);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::make_pair(loaded->userdatasize, loaded->userdata), std::make_pair(0, static_cast<void*>(nullptr)));
    kq_world3d_free(loaded);
}

TEST_F(KqWorld3dFile, FailedSaveLeavesTheFileAndPrintsOneLine)
{
    kq_tworld3d* world = kq_world3d_new("w");
    std::vector<std::pair<std::string, int>> rows;
    // Captured in two ways at once: the inner call collects the console rows with their colours,
    // the outer one the printed text. Together they show that the message appears once in each.
    const std::string printed = kq_printed([&] { rows = consolerows([&] { kq_world3d_save(world, "/no/such/dir/w.wld", nullptr); }); });
    EXPECT_EQ(printed, "kq_world3d_save() error: /no/such/dir/w.wld not saved!\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].second, darkred);
    kq_world3d_free(world);
}

} // namespace
