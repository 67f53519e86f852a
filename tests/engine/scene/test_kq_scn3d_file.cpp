// Scene files: the writer's chunks and bytes, round trips, every older layout through the legacy
// writer, and damaged files refused without leaks.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <random>
#include <vector>
#include <string>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/scene/kq_geom.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_scn3dlegacy.h"

namespace {

// Writes scenes to files held in memory, reads them back and compares the result field by field or
// byte by byte. Current scenes go through savedbytes and then loadbytes; older layouts are
// described in a KqLegacyScene, whose bytes take the same loadbytes path. A damaged file must come
// back as null with something printed, while a scene that does load belongs to the test, which
// frees it. The pack method and the progress hook are global engine state, so the tests that
// change them set them back for those that follow.
class KqScn3dFile : public KqScn3dTest {
protected:
    void SetUp() override
    {
        KqScn3dTest::SetUp();
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
    }

    // Creating the memory file first makes the name s.scn resolve to it, so kq_scn3d_save writes
    // there and not to disk. The bytes are copied into the string before the uninstall, because
    // the buffer belongs to the memory file and must not be used after it is gone.
    static std::string savedbytes(kq_tscn3d* saved)
    {
        kq_filememory_directcreate("s.scn");
        kq_scn3d_save(saved, "s.scn");
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer("s.scn", &data, &size);
        std::string bytes(static_cast<char*>(data), static_cast<size_t>(size));
        kq_filememory_uninstall("s.scn");
        return bytes;
    }

    // Returns null when the loader refuses the bytes; otherwise the caller owns the scene and
    // frees it. The memory file is handed the string's own storage, so the string has to stay
    // alive until the uninstall, which comes after the load.
    static kq_tscn3d* loadbytes(const std::string& bytes, const char* name = "in.scn")
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
        kq_tscn3d* loaded = kq_scn3d_load(name);
        kq_filememory_uninstall(name);
        return loaded;
    }

    // A scene of two materials and a parent with a child, keys, normals, morph frames and camera keys.
    void buildscene()
    {
        kq_str_copy(scene->name, "room");
        // Three different speeds, so that a writer or loader that mixed up two of them would fail
        // the comparison.
        scene->cameraspeed = 3 << 16, scene->quaternspeed = 5 << 16, scene->morphspeed = 7 << 16;
        addmaterial("wood", KQ_MATERIAL3D_ANIMATIONSCROLL);
        addmaterial("rock");
        scene->material[0].animationspeed = 300;
        const int parent = addtriangle();
        const int child = addobject({{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}}, {{0, 1, 2}, {1, 3, 2}});
        // Unlinking an object that has no parent puts it in the root list. The child is never
        // unlinked, so it goes straight below the parent and the root list holds the parent alone.
        kq_scn3d_unlinkobj3d(scene, parent);
        kq_scn3d_linkobj3d(scene, child, parent);
        kq_tobj3d* o = obj(parent);
        kq_str_copy(o->name, "table");
        o->flags |= KQ_OBJ3D_FORCENORMAL | KQ_OBJ3D_HIDDEN;
        o->zlimit = 900;
        // Gives material 1 a user among the faces before kq_scn3d_check runs at the end; a
        // material without any user would not be sure to survive that check.
        o->face[0].material[0] = 1;
        o->face[0].render[0] = 9;
        o->pointface[1].u[0] = 12.5f, o->pointface[2].v[3] = -4.0f;
        const kq_teng3dquatern key{1, 2, 3, 0, 0, 0, 1};
        kq_obj3d_insertquaternanim(o, 0, &key);
        kq_obj3d_insertmorphanim(o, 0);
        kq_str_copy(obj(child)->name, "leg");
        const kq_teng3dquatern camera{4, 5, 6, 7, 8, 9, 0};
        // The key is a local variable, so it has to be copied into an array that the scene owns
        // and can release later.
        kq_array_copydebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera), sizeof camera, 1, &camera,
                           "test", __LINE__);
        // The check recomputes derived values such as the bounding sphere. Running it before the
        // save means that the scene in memory already holds settled values when the loaded one is
        // compared with it.
        kq_scn3d_check(scene);
    }

    // Plain fields are compared one by one and arrays as raw bytes, with the cell sizes written
    // out: 4 for an index, 12 for three floats, 28 for a key of seven floats. The name, flags,
    // parent and sphere are included, so both scenes must have been checked or neither.
    static void expectsameobject(const kq_tobj3d& a, const kq_tobj3d& b)
    {
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.parent, b.parent);
        EXPECT_EQ(a.zlimit, b.zlimit);
        EXPECT_EQ(std::make_tuple(a.sphere, a.sizex, a.spherey), std::make_tuple(b.sphere, b.sizex, b.spherey));
        // The counts are compared first, and a count of zero ends the test before memcmp, which
        // must not be given the null pointers that empty arrays may have.
        const auto same = [](int32_t na, const void* pa, int32_t nb, const void* pb, size_t cell) {
            return na == nb && (na == 0 || std::memcmp(pa, pb, cell * size_t(na)) == 0);
        };
        EXPECT_TRUE(same(a.nbchild, a.child, b.nbchild, b.child, 4));
        EXPECT_TRUE(same(a.nbpoint, a.pointsrc, b.nbpoint, b.pointsrc, 12));
        EXPECT_TRUE(same(a.nbnormal, a.normalsrc, b.nbnormal, b.normalsrc, 12));
        EXPECT_TRUE(same(a.nbpointface, a.pointface, b.nbpointface, b.pointface, sizeof(kq_tobj3dpointface)));
        EXPECT_TRUE(same(a.nbquatern, a.quatern, b.nbquatern, b.quatern, 28));
        EXPECT_TRUE(same(a.nbmorphpoint, a.morphpoint, b.nbmorphpoint, b.morphpoint, 12));
        EXPECT_TRUE(same(a.nbmorphnormal, a.morphnormal, b.nbmorphnormal, b.morphnormal, 12));
        // Stops here when the counts differ, since the loop indexes both arrays with a's count.
        // Being in a helper, the assertion leaves only this function; the calling test goes on
        // with its next object.
        ASSERT_EQ(a.nbface, b.nbface);
        for (int32_t f = 0; f < a.nbface; ++f) {
            // Works on copies so that sortdepth can be zeroed on both sides. That field is thereby
            // left out of the comparison, while the rest of the face record must match byte for
            // byte.
            kq_tobj3dface fa = a.face[f], fb = b.face[f];
            fa.sortdepth = fb.sortdepth = 0;
            EXPECT_EQ(std::memcmp(&fa, &fb, sizeof fa), 0) << "face " << f;
        }
    }
};

TEST_F(KqScn3dFile, SavedSceneReadsBackWhole)
{
    buildscene();
    // Goes through three pack methods with the same scene. Each has to give the same scene back,
    // so packing may change the file but not what is read from it.
    for (int method : {0, 2, 5}) {
        kq_sys_setpack(method);
        // The temporary string returned by savedbytes lives until the end of this full expression,
        // which is long enough for loadbytes to install, read and uninstall it.
        kq_tscn3d* loaded = loadbytes(savedbytes(scene));
        ASSERT_NE(loaded, nullptr) << method;
        EXPECT_STREQ(loaded->name, "room");
        EXPECT_EQ(std::make_tuple(loaded->nbmaxanim, loaded->cameraspeed, loaded->quaternspeed, loaded->morphspeed),
                  std::make_tuple(scene->nbmaxanim, scene->cameraspeed, scene->quaternspeed, scene->morphspeed));
        ASSERT_EQ(loaded->nbmaterial, scene->nbmaterial);
        for (int m = 0; m < scene->nbmaterial; ++m) {
            EXPECT_EQ(loaded->material[m].animationtype, scene->material[m].animationtype);
            EXPECT_EQ(loaded->material[m].animationspeed, scene->material[m].animationspeed);
            EXPECT_STREQ(kq_bitmap_getname(loaded->material[m].bitmap), kq_bitmap_getname(scene->material[m].bitmap));
        }
        ASSERT_EQ(loaded->nbobj3d, scene->nbobj3d);
        for (int i = 0; i < scene->nbobj3d; ++i) expectsameobject(scene->obj3d[i], loaded->obj3d[i]);
        ASSERT_EQ(loaded->nbroot, scene->nbroot);
        EXPECT_EQ(loaded->root[0], scene->root[0]);
        ASSERT_EQ(loaded->nbcamera, 1);
        EXPECT_EQ(std::memcmp(loaded->camera, scene->camera, 28), 0);
        // The loaded scene has no geom, although the writer puts a GEOM chunk at the end of the
        // file.
        EXPECT_EQ(loaded->geom, nullptr);
        kq_scn3d_free(loaded);
    }
    // The pack method is global, so it goes back to 2, the value the other tests here work with.
    kq_sys_setpack(2);
}

// Pins the layout itself. A round trip alone would not notice a change made to the writer and the
// loader together, yet such a change would make existing files unreadable.
TEST_F(KqScn3dFile, WriterBytes)
{
    buildscene();
    // Takes the normals from object 1 only, which leaves object 0 as the single source of NPTS and
    // MPHN chunks in the search below.
    obj(1)->flags &= ~KQ_OBJ3D_NORMALMASK;
    // With method 0 the chunk contents stand in the file as they are, so tags can be searched for
    // and cells read at fixed offsets.
    kq_sys_setpack(0);
    const std::string bytes = savedbytes(scene);
    kq_sys_setpack(2);
    // Scene children in order, materials without VERS.
    size_t at = 8;
    // The scene's own tag and size take the first 8 bytes, so its children start at 8. A stored
    // size counts the chunk's own 8 byte header too, so adding it to the position lands exactly on
    // the next tag.
    for (const char* tag : {"VERS", "NAME", "PACK", "NANI", "CAMS", "QUTS", "MPHS", "MATE", "OBJE", "HIER", "CANI", "GEOM"}) {
        EXPECT_EQ(bytes.substr(at, 4), tag);
        at += kq_le_get32(bytes.data() + at + 4);
    }
    // The last chunk has to end where the file ends; trailing bytes or a wrong size in any child
    // would show here.
    EXPECT_EQ(at, bytes.size());
    // The first picture starts 12 bytes into MATE: 4 for the tag, 4 for the size and 4 more before
    // the contents. No version chunk stands in between.
    EXPECT_EQ(bytes.substr(bytes.find("MATE") + 12, 4), "QLXF");
    // One object has normals: one NPTS and one MPHN in the file.
    EXPECT_EQ(bytes.find("NPTS"), bytes.rfind("NPTS"));
    EXPECT_NE(bytes.find("MPHN"), std::string::npos);
    // The first face: 52 bytes, bytes 30 and 31 zero, the corner index at 32.
    const size_t face = bytes.find("FACE");
    // The size covers 12 bytes ahead of the cells and 52 for each face, so an object with a single
    // face gives 64. The search finds object 0's chunk because the objects are written in order.
    EXPECT_EQ(kq_le_get32(bytes.data() + face + 4), 12u + 52u * uint32_t(obj(0)->nbface));
    const char* cell = bytes.data() + face + 12;
    EXPECT_EQ(cell[30] | cell[31], 0);
    // The mode is stored as one byte at offset 10 and the material as a 32 bit number at 36.
    // buildscene set them to 9 and 1, so a cell left at zero would not pass.
    EXPECT_EQ(static_cast<uint8_t>(cell[10]), obj(0)->face[0].render[0]);
    EXPECT_EQ(kq_le_get32(cell + 36), uint32_t(obj(0)->face[0].material[0]));
    const size_t pfcs = bytes.find("PFCS");
    // Corners take 44 bytes each after the same 12 bytes, so three corners make 144.
    EXPECT_EQ(kq_le_get32(bytes.data() + pfcs + 4), 12u + 44u * uint32_t(obj(0)->nbpointface));
}

// A morph frame does not bring normals with it. The writer leaves out both normal chunks, and the
// loader has to read their absence as zero normals while still keeping the morph frame.
TEST_F(KqScn3dFile, ObjectWithoutNormalsHasNoNormalChunks)
{
    addtriangle();
    kq_tobj3d* o = obj(0);
    kq_obj3d_insertmorphanim(o, 0);
    kq_scn3d_unlinkobj3d(scene, 0);
    const std::string bytes = savedbytes(scene);
    EXPECT_EQ(bytes.find("NPTS"), std::string::npos);
    EXPECT_EQ(bytes.find("MPHN"), std::string::npos);
    kq_tscn3d* loaded = loadbytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->obj3d[0].nbnormal, 0);
    EXPECT_EQ(loaded->obj3d[0].nbmorph, 1);
    kq_scn3d_free(loaded);
}

// Two triangles sharing an edge, two channels.
KqLegacyObject legacyquad(int version)
{
    KqLegacyObject o;
    o.name = "quad";
    // Four points as a flat run of x, y, z: (0,0,0), (1,0,0), (0,1,0) and (1,1,0).
    o.points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    for (int f = 0; f < 2; ++f) {
        KqLegacyFace face;
        face.nbchannel = 2;
        // Each face owns three corners in a row: face 0 has corners 0 to 2 and face 1 has 3 to 5.
        // No corner is shared, even where both faces use the same point.
        face.first = 3 * f;
        // Old mode numbers, which the loader translates by version. Mode 3 gives different results
        // in different tables, and 40 lies past the end of them all and so tests the fallback.
        face.render[0] = 3, face.render[1] = 40;
        face.color[0][0] = 10, face.color[0][1] = 20, face.color[1][3] = 30;
        face.material[0] = 0, face.material[1] = 1;
        o.faces.push_back(face);
    }
    const uint32_t corners[] = {0, 1, 2, 1, 3, 2};
    for (uint32_t c : corners) {
        KqLegacyPointFace p;
        p.point = c;
        p.color[0] = 0x7f;
        // u follows the point, so corner 4, on point 3, gets 9. v is a whole number from 4948 on,
        // where the layout is tested with whole coordinates; below that it is -0.5, which comes
        // back only if fractions are kept.
        p.u[0] = float(c) * 3, p.v[1] = version >= 4948 ? -5.0f : -0.5f;
        o.pointfaces.push_back(p);
    }
    return o;
}

// The chunk of an 8 x 8 picture of that name as the engine writes it.
std::string picturechunk(const char* name)
{
    kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, 32);
    // The picture is written through an ordinary file handle into a memory file. The handle is
    // closed before the buffer is fetched, and the bytes are copied out before the uninstall ends
    // the buffer's life.
    kq_filememory_directcreate("p.qlx");
    int handle = -1;
    kq_file_open("p.qlx", &handle, 0);
    kq_bitmap_savechunck(picture, handle);
    kq_file_close(handle);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("p.qlx", &data, &size);
    std::string bytes(static_cast<char*>(data), static_cast<size_t>(size));
    kq_filememory_uninstall("p.qlx");
    kq_bitmap_free(picture);
    return bytes;
}

// Version 4869 has one extra value in front, the 99, which must be skipped so that the type still
// reads 2. Up to 5637 only the type is taken and the other four become 0; from 5638 on all five
// are used.
TEST_F(KqScn3dFile, MaterialValuesByVersion)
{
    const struct {
        int version;
        std::vector<int> stored;
        std::vector<int> expected;  // type, flags, speed, block sizes
    } cases[] = {
        {4869, {99, 2, 5, 300, 3, 4}, {2, 0, 0, 0, 0}},
        {5637, {2, 5, 300, 3, 4}, {2, 0, 0, 0, 0}},
        {5638, {2, 5, 300, 3, 4}, {2, 5, 300, 3, 4}},
    };
    for (const auto& c : cases) {
        KqLegacyScene old;
        old.version = c.version;
        // Both materials store the same values but have different names. The loop looks at the
        // last one, which is found in the right place only if the first record was read at its
        // exact length.
        old.materials = {{picturechunk("first"), c.stored}, {picturechunk("second"), c.stored}};
        old.objects = {legacyquad(c.version)};  // uses both: the check keeps them
        old.roots = {0};
        kq_tscn3d* loaded = loadbytes(old.bytes());
        ASSERT_NE(loaded, nullptr) << c.version;
        EXPECT_EQ(loaded->nbmaterial, 2);
        const kq_tmaterial3d& m = loaded->material[loaded->nbmaterial - 1];
        EXPECT_STREQ(kq_bitmap_getname(m.bitmap), "second");
        EXPECT_EQ((std::vector<int>{m.animationtype, int(m.flags), m.animationspeed, m.blocksizex, m.blocksizey}),
                  c.expected)
            << c.version;
        kq_scn3d_free(loaded);
    }
}

TEST_F(KqScn3dFile, Version5000FacesAndWholeNumberCoordinates)
{
    KqLegacyScene old;
    old.version = 5000;
    old.materials = {{picturechunk("a"), {0, 0, 0, 0, 0}}, {picturechunk("b"), {0, 0, 0, 0, 0}}};
    old.objects = {legacyquad(old.version)};
    old.roots = {0};
    kq_tscn3d* loaded = loadbytes(old.bytes());
    ASSERT_NE(loaded, nullptr);
    const kq_tobj3d& o = loaded->obj3d[0];
    ASSERT_EQ(o.nbface, 2);
    EXPECT_EQ(o.face[1].nbchannel, 2);
    EXPECT_EQ(o.face[1].nbpointface, 3);
    EXPECT_EQ(o.face[1].firstpointface, 3);
    EXPECT_EQ(o.face[1].material[1], 1);
    EXPECT_EQ(o.face[1].effectchannel, 4);
    EXPECT_EQ(o.face[1].smoothinggroup, 1);
    EXPECT_EQ(o.face[0].render[0], 4) << "table B";
    // This version's table has 28 entries, for old modes 0 to 27, so 40 falls outside it and
    // becomes 12. Mode 3 on the line above is inside and becomes 4.
    EXPECT_EQ(o.face[0].render[1], 12) << "unknown old mode";
    // Corner 4 sits on point 3, so its u is 3 x 3 = 9.
    EXPECT_EQ(o.pointface[4].u[0], 9.0f);
    EXPECT_EQ(o.pointface[4].v[1], -5.0f);
    EXPECT_EQ(o.pointface[4].point, 3u);
    kq_scn3d_free(loaded);
}

TEST_F(KqScn3dFile, Version4100LayoutTableAWhiteColoursChildListsAndCheck)
{
    KqLegacyScene old;
    old.version = 4100;
    old.objects = {legacyquad(old.version), legacyquad(old.version)};
    old.objects[1].name = "child";
    old.objects[1].parent = 0;  // without its place in the parent's list
    old.objects[0].flags = 0x84;
    old.roots = {0};
    kq_tscn3d* loaded = loadbytes(old.bytes());
    ASSERT_NE(loaded, nullptr);
    const kq_tobj3d& o = loaded->obj3d[0];
    // The two bits stored as 0x84 must not reach the loaded scene.
    EXPECT_EQ(o.flags & 0x84u, 0u);
    ASSERT_EQ(o.nbchild, 1);
    // Only object 1's parent field was written, so this entry was rebuilt from it by the loader.
    EXPECT_EQ(o.child[0], 1);
    EXPECT_EQ(o.face[0].render[0], 7) << "table A: 3 -> 7";
    // Of the stored colour values 10, 20 and 30 only the first survives; the other two come back
    // as 255.
    EXPECT_EQ(o.face[0].color[0][0], 10);
    EXPECT_EQ(o.face[0].color[0][1], 255);
    EXPECT_EQ(o.face[0].color[1][3], 255);
    EXPECT_EQ(o.pointface[4].u[0], 9.0f);
    EXPECT_EQ(o.pointface[4].v[1], -0.5f);
    EXPECT_GE(loaded->nbmaterial, 1) << "checked: a scene without materials gets one";
    EXPECT_NE(o.sphere, 1.0f) << "sphere recomputed by the check";
    kq_scn3d_free(loaded);
}

TEST_F(KqScn3dFile, RenderTablesInFull)
{
    const struct {
        int version;
        std::vector<int> mapping;
    } tables[] = {
        {4614, {2, 3, 4, 7, 8, 9, 12, 13, 14, 18, 18, 19, 20, 21, 25, 25, 23, 19}},
        {5455, {2, 3, 4, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25, 19, 19, 21, 22, 23, 20}},
        {5975, {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19,
                20, 21, 22, 23, 25, 19, 20, 21, 22, 23, 20, 19, 20, 21, 22, 23, 20}},
    };
    for (const auto& table : tables) {
        KqLegacyScene old;
        old.version = table.version;
        old.objects = {legacyquad(old.version)};
        old.roots = {0};
        const size_t n = table.mapping.size();
        // Four modes fit in a face, and one slot more than the table is needed for the unknown
        // mode. With 28 entries, 28 / 4 + 1 gives 8 faces, and mode 28 goes into slot 0 of the
        // last. The added faces are copies of face 0 and share its corners.
        old.objects[0].faces.resize(n / 4 + 1, old.objects[0].faces[0]);
        // Old mode i goes into slot i % 4 of face i / 4, so mode 17 lands in slot 1 of face 4. All
        // four slots are translated, though the faces use only two channels.
        for (size_t i = 0; i <= n; ++i) old.objects[0].faces[i / 4].render[i % 4] = int(i);
        kq_tscn3d* loaded = loadbytes(old.bytes());
        ASSERT_NE(loaded, nullptr) << table.version;
        for (size_t i = 0; i <= n; ++i) {
            // The index just past the table is the first unknown mode and must give 12.
            const int expected = i < n ? table.mapping[i] : 12;
            const int f = int(i / 4), c = int(i % 4);
            // The check (below 6231) keeps modes in range: compare with what the table gives.
            EXPECT_EQ(loaded->obj3d[0].face[f].render[c], expected) << table.version << " old " << i;
        }
        kq_scn3d_free(loaded);
    }
}

TEST_F(KqScn3dFile, VersionLimitsRootsPackAndCameraKeys)
{
    KqLegacyScene old;
    old.objects = {legacyquad(6400), legacyquad(6400)};
    old.roots = {1, 0};
    // 4095 and 4096 stand on either side of the oldest version accepted. The refusal must print
    // exactly this one line.
    old.version = 4095;
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(old.bytes()), nullptr); }),
              "kq_scn3d_loadchunck() error: obsolete version found!\n");
    old.version = 4096;
    old.objects = {legacyquad(4096), legacyquad(4096)};
    kq_tscn3d* loaded = loadbytes(old.bytes());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->obj3d[0].pointface[4].u[0], 9.0f);
    kq_scn3d_free(loaded);

    old.version = 6400;
    old.objects = {legacyquad(6400), legacyquad(6400)};
    // Without the root list the loader collects the objects that have no parent in index order.
    // That is why 0, 1 is expected below and not the 1, 0 still set in old.roots.
    old.writeroots = false;
    old.writepack = false;
    // The data is packed with method 2 while the chunk that would say so is left out, so the
    // loader has to arrive at that method by itself.
    old.method = 2;
    std::string printed = kq_printed([&] { loaded = loadbytes(old.bytes()); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(printed.find("kq_scn3d_loadchunck() warning: [PACK] not found!"), std::string::npos);
    EXPECT_NE(printed.find("kq_scn3d_loadchunck() warning: [HIER] not found!"), std::string::npos);
    ASSERT_EQ(loaded->nbroot, 2);
    EXPECT_EQ(std::make_pair(loaded->root[0], loaded->root[1]), std::make_pair(0, 1));
    kq_scn3d_free(loaded);

    for (int version : {6245, 6246}) {
        KqLegacyScene keyed;
        keyed.version = version;
        keyed.camerakeys = {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}};
        const std::string bytes = keyed.bytes();
        // Two keys take 12 + 64 = 76 bytes at version 6245 and 12 + 56 = 68 at 6246.
        EXPECT_EQ(kq_le_get32(bytes.data() + bytes.find("CANI") + 4), 12u + 2u * (version == 6245 ? 32u : 28u));
        loaded = loadbytes(bytes);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->nbcamera, 2);
        // The second key is the one to check, because a wrong key size would shift it while the
        // first still read correctly. Its first, fourth and last values are 8, 11 and 14.
        EXPECT_EQ(std::make_tuple(loaded->camera[1].px, loaded->camera[1].qx, loaded->camera[1].qw),
                  std::make_tuple(8.0f, 11.0f, 14.0f));
        EXPECT_STREQ(loaded->name, "scene");
        kq_scn3d_free(loaded);
    }
}

// Each case breaks one rule in a scene that is otherwise valid: two objects of four points and six
// corners each. A corner block starting at 4 would need corner 6, point 4 is one past the last,
// and a listed child must name the lister as its parent. What a refused load had allocated falls
// under the fixture's heap check.
TEST_F(KqScn3dFile, DamagedScenesAreRefused)
{
    const struct {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*damage)(KqLegacyScene&);
    } cases[] = {
        {"corner block past the corners", [](KqLegacyScene& s) { s.objects[0].faces[1].first = 4; }},
        {"corner on no point", [](KqLegacyScene& s) { s.objects[0].pointfaces[2].point = 4; }},
        {"parent outside", [](KqLegacyScene& s) { s.objects[0].parent = 2; }},
        {"child outside", [](KqLegacyScene& s) { s.objects[0].children = {-1}; }},
        {"root outside", [](KqLegacyScene& s) { s.roots = {0, 5}; }},
        {"cycle", [](KqLegacyScene& s) { s.objects[0].parent = 1, s.objects[1].parent = 0; }},
        {"child of another", [](KqLegacyScene& s) { s.objects[0].children = {1}; }},
        {"method outside", [](KqLegacyScene& s) { s.method = 6; }},
    };
    for (const auto& c : cases) {
        KqLegacyScene s;
        s.objects = {legacyquad(6400), legacyquad(6400)};
        s.roots = {0, 1};
        c.damage(s);
        EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(s.bytes()), nullptr) << c.what; }).empty(), false) << c.what;
    }
}

TEST_F(KqScn3dFile, RandomCorruptionsLoadCleanOrAreRefused)
{
    buildscene();
    const std::string bytes = savedbytes(scene);
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(61);
    int loaded = 0;
    kq_printed([&] {
        for (int run = 0; run < 300; ++run) {
            std::string damaged = bytes;
            for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
            // Every third run is also cut to a random length below its size, which can be zero.
            if (run % 3 == 0) damaged.resize(random() % damaged.size());
            kq_tscn3d* read = loadbytes(damaged);
            // A refusal is a valid outcome. A scene that is accepted must be sound enough to go
            // through the check and be freed.
            if (read == nullptr) continue;
            ++loaded;
            kq_scn3d_check(read);
            kq_scn3d_free(read);
        }
    });
    // Guards the test itself: if every run were refused, the check and the release above would
    // never have been tried.
    EXPECT_GT(loaded, 0);
}

// The progress hook is a plain function without a user pointer, so what it records has to live
// outside the test.
std::vector<std::string> progresstexts;
void recordprogress(char* text) { progresstexts.emplace_back(text); }

TEST_F(KqScn3dFile, ProgressIsShownAtMostEightTimesPerList)
{
    for (int count : {3, 20}) {
        KqLegacyScene s;
        s.objects.assign(size_t(count), legacyquad(6400));
        for (int i = 0; i < count; ++i) s.roots.push_back(i);
        progresstexts.clear();
        kq_sys_setprogressbar(nullptr, 0, recordprogress);
        kq_tscn3d* loaded = loadbytes(s.bytes());
        // The hook is removed before the assertion, which may leave the test early, so that no
        // later load calls it.
        kq_sys_setprogressbar(nullptr, 0, nullptr);
        ASSERT_NE(loaded, nullptr);
        kq_scn3d_free(loaded);
        // One text per object up to eight: 3 objects give 3 lines and 20 give 8. One more line
        // follows for the geom.
        std::vector<std::string> expected(size_t(std::min(count, 8)), "Loading obj3d...");
        expected.emplace_back("Loading geom...");
        EXPECT_EQ(progresstexts, expected) << count;
    }
}

TEST_F(KqScn3dFile, FailedSaveLeavesTheFileAndPrintsOneLine)
{
    const std::string printed = kq_printed([&] { kq_scn3d_save(scene, "/no/such/dir/s.scn"); });
    EXPECT_EQ(printed, "kq_scn3d_save() error: /no/such/dir/s.scn not saved!\n");
}

}  // namespace
