// The "GEOM" chunk: its bytes, round trips of built geometry, and damaged chunks refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/scene/kq_geom_internal.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/scene/kq_geom_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Both forward to the chunk helpers, so that records can be put together with + in the order they
// are stored.
std::string ints(std::initializer_list<int> values) { return kq_chunckints(values); }
std::string floats(std::initializer_list<float> values) { return kq_chunckfloats(values); }

// The 52 bytes of a vertex whose fields all derive from n.
std::string vertexbytes(int flag, int n)
{
    // Five ints and eight floats make 13 fields of 4 bytes. For flag 1 and n = 6 the ints are 1,
    // 6, 7, 8, 2 and the floats 6, 6.5, 6.25, 60, 120, 180, -6, 12. Halves and quarters are exact
    // in binary, so the results can be compared without a tolerance.
    const auto f = float(n);
    return ints({flag, n, n + 1, n + 2, n % 4}) + floats({f, f + 0.5f, f + 0.25f, 10 * f, 20 * f, 30 * f, -f, 2 * f});
}

// Gives the values of vertexbytes for the same arguments, in the same field order. The two must
// change together, or RecordsKeepTheirLayout would compare different vertices.
kq_tgeomvertex vertexrecord(int flag, int n)
{
    const auto f = float(n);
    return {flag, n, n + 1, n + 2, n % 4, f, f + 0.5f, f + 0.25f, 10 * f, 20 * f, 30 * f, -f, 2 * f};
}

// The pieces of a stored geometry: one mesh with one face list of a triangle and a fan, each
// replaceable by a damaged one.
struct GeomBytes {
    std::string version = kq_chunckbytes("VERS", ints({6400}));
    std::string pack = kq_chunckbytes("PACK", ints({0}));
    // Each count stands before what it counts. This one is a piece of its own, so a case can
    // falsify it and leave the mesh bytes as they were.
    std::string meshcount = ints({1});
    // Object index 2, 7 faces, 5 triangles and one face list. The last number has to agree with
    // the lists that follow.
    std::string mesh = ints({2, 7, 5, 1});
    // Render mode 8, material index 1 and the alpha, a float whose half would be lost if it were
    // stored as an integer.
    std::string head = ints({8, 1}) + floats({127.5f});
    std::string triangles = ints({3}) + vertexbytes(0, 1) + vertexbytes(1, 2) + vertexbytes(1, 3);
    std::string fans = ints({4}) + vertexbytes(0, 4) + vertexbytes(1, 5) + vertexbytes(1, 6) + vertexbytes(1, 7);
    // An empty vertex list still stores its count, so the ids start 4 bytes further on.
    std::string strips = ints({0});
    // Triangle, fan and strip id, all different so that a swap of two shows.
    std::string ids = ints({11, 12, 13});

    // The pieces are joined and wrapped at the call, after a case has changed them, so the damage
    // sits in the contents of a newly made chunk.
    std::string meshes() const { return kq_chunckbytes("MESH", meshcount + mesh + head + triangles + fans + strips + ids); }
    std::string bytes() const { return kq_chunckbytes("GEOM", version + pack + meshes()); }
};

class GeomFile : public KqGeomTest {
protected:
    void SetUp() override
    {
        KqGeomTest::SetUp();
        kq_file_setcachesize(8192);
    }

    void TearDown() override
    {
        // Loaded geometries go before the base fixture is taken down. The list holds no null,
        // because loadbytes leaves out refused chunks.
        for (kq_tgeom* geometry : loaded_) kq_geom_free(geometry);
        kq_file_uninstall();
        KqGeomTest::TearDown();
    }

    // Saves to a file in memory and returns its contents; the geometry may be null. The bytes are
    // copied into the string before the file is uninstalled, so the result does not depend on its
    // buffer. The check is an EXPECT because an ASSERT does not compile in a function that returns
    // a value.
    static std::string savedbytes(kq_tgeom* geometry)
    {
        kq_filememory_directcreate("saved.geo");
        EXPECT_EQ(kq_geom_save(geometry, "saved.geo"), 0);
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer("saved.geo", &data, &size);
        std::string bytes(static_cast<char*>(data), static_cast<size_t>(size));
        kq_filememory_uninstall("saved.geo");
        return bytes;
    }

    // Returns null when the bytes are refused. Anything else is recorded for TearDown, so a test
    // must not free it. The file is uninstalled before the geometry is looked at, so a result that
    // still pointed into the file's bytes would not do.
    kq_tgeom* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in.geo", bytes.data(), static_cast<int>(bytes.size()));
        kq_tgeom* geometry = kq_geom_load("in.geo");
        kq_filememory_uninstall("in.geo");
        if (geometry) loaded_.push_back(geometry);
        return geometry;
    }

    // The geometry of GeomBytes, made in memory.
    static kq_tgeom* storedgeometry()
    {
        // The caller owns this geometry and frees it, unlike those from loadbytes.
        kq_tgeom* geometry = kq_geom_alloc();
        // The assignment that follows overwrites the whole record, so it passes the mesh's own
        // facelist back in; without that the face list could not be appended to the array the mesh
        // came with.
        kq_tgeommesh* mesh = kq_geom_appendmesh(geometry);
        *mesh = {2, nullptr, 7, 5, mesh->facelist};
        kq_tgeomfacelist* list = kq_geom_appendfacelist(mesh);
        list->render = 8;
        list->material3dindex = 1;
        list->alpha = 127.5f;
        kq_geom_appendvertices(&list->triangle, {vertexrecord(0, 1), vertexrecord(1, 2), vertexrecord(1, 3)});
        kq_geom_appendvertices(&list->fan, {vertexrecord(0, 4), vertexrecord(1, 5), vertexrecord(1, 6), vertexrecord(1, 7)});
        list->triangleid = 11;
        list->fanid = 12;
        list->stripid = 13;
        return geometry;
    }

    // Everything the chunk keeps of a geometry, as one comparable list.
    static std::vector<double> stored(const kq_tgeom* geometry)
    {
        // Ints and floats both fit a double exactly, so equal lists mean equal fields. Each count
        // goes in ahead of its items, which keeps two geometries of different shape from giving
        // the same list by chance.
        std::vector<double> values = {double(kq_geom_getnbmesh(geometry))};
        for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
            const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
            values.insert(values.end(), {double(mesh->obj3dindex), double(mesh->nbface), double(mesh->nbtriangle),
                                         double(kq_geom_meshgetnbfacelist(mesh))});
            for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
                const kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, f);
                values.insert(values.end(), {double(list->render), double(list->material3dindex), list->alpha,
                                             double(list->triangleid), double(list->fanid), double(list->stripid)});
                // The order is that of the chunk: triangles, fans, strips. An empty list adds a
                // single 0.
                for (const kq_txarray* vertices : {list->triangle, list->fan, list->strip}) {
                    values.push_back(kq_xarray_getnbcell(vertices));
                    for (int i = 0; i < kq_xarray_getnbcell(vertices); ++i) {
                        const kq_tgeomvertex* v = vertex(vertices, i);
                        values.insert(values.end(), {double(v->flag), double(v->faceindex), double(v->pointfaceindex),
                                                     double(v->pointindex), double(v->channel), v->x, v->y, v->z, v->r,
                                                     v->g, v->b, v->u, v->v});
                    }
                }
            }
        }
        return values;
    }

    // Whether nothing of the memory-only fields came with the geometry.
    static bool unlinked(const kq_tgeom* geometry)
    {
        // These fields are addresses of the running program, which mean nothing in a file. Objects
        // and materials are stored as indexes instead, and kq_geom_updatescn3d finds the pointers
        // again.
        if (geometry->scn3d || geometry->parentclass) return false;
        for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
            const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
            if (mesh->obj3d) return false;
            for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
                const kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, f);
                if (list->material3d || list->trianglepointer || list->fanpointer || list->strippointer) return false;
            }
        }
        return true;
    }

    std::vector<kq_tgeom*> loaded_;
};

// Meshes, face lists and 52-byte vertices are stored field by field in array order.
TEST_F(GeomFile, RecordsKeepTheirLayout)
{
    kq_tgeom* geometry = storedgeometry();
    // Saving and loading are each held against the handwritten bytes, not against each other, so
    // the same mistake made in both directions still shows.
    EXPECT_EQ(savedbytes(geometry), GeomBytes{}.bytes());
    kq_tgeom* loaded = loadbytes(GeomBytes{}.bytes());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(stored(loaded), stored(geometry));
    EXPECT_TRUE(unlinked(loaded));
    kq_geom_free(geometry);
}

// A built geometry loads back equal, without pointers or driver handles, and links to its scene.
TEST_F(GeomFile, BuiltGeometryLoadsBackEqual)
{
    std::vector<kq_tobj3dpoint> points;
    // A 4 x 4 grid in which point i lies at (i % 4, i / 4), so point 6 is at (2, 1). The faces mix
    // triangle, squares and a hexagon with several render modes and materials, which gives the
    // first mesh more than one face list.
    for (int i = 0; i < 16; ++i) points.push_back({float(i % 4), float(i / 4), 0});
    addobject(points, {{{0, 1, 5, 4}}, {{1, 2, 6, 5}, 8, 1}, {{2, 3, 7, 11, 10, 6}, 8, 1}, {{4, 5, 9}, 2, 0, {128, 1, 2, 3}}},
              KQ_OBJ3D_STATICGEOM);
    addobject(points, {{{5, 6, 10, 9}}, {{8, 9, 13, 12}, 1}}, KQ_OBJ3D_DYNAMICGEOM);
    kq_tgeom* geometry = build(4);
    kq_tgeomfacelist* list = facelist(geometry, 0, 1);
    // The ids are stored and must come back, the negative one with its sign. The triangle pointer
    // must not; the scene's address serves only as a value that is not null.
    list->triangleid = 3;
    list->stripid = -9;
    kq_geom_facelistsettrianglepointer(list, &scene_);
    kq_tgeom* loaded = loadbytes(savedbytes(geometry));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(stored(loaded), stored(geometry));
    EXPECT_TRUE(unlinked(loaded));
    // Linking comes after the unlinked check, since it fills in the pointers that check wants
    // null.
    EXPECT_EQ(kq_geom_updatescn3d(loaded, &scene_), 1);
    EXPECT_EQ(loaded->scn3d, &scene_);
    for (int m = 0; m < 2; ++m) {
        // Each object has faces and so a mesh of its own, in object order: mesh 0 belongs to
        // object 0 and mesh 1 to object 1.
        EXPECT_EQ(kq_geom_meshgetobj3d(kq_geom_getindexedmesh(loaded, m)), &objects_[m]);
        for (int f = 0; f < kq_geom_meshgetnbfacelist(kq_geom_getindexedmesh(loaded, m)); ++f)
            EXPECT_EQ(facelist(loaded, m, f)->material3d, facelist(geometry, m, f)->material3d);
    }
}

// A null geometry is an empty chunk, which loads as null without a word; a geometry of no mesh
// keeps a mesh count of 0; a chunk without "MESH" is a geometry without meshes.
TEST_F(GeomFile, EmptyGeometriesAndMissingChunks)
{
    EXPECT_EQ(savedbytes(nullptr), kq_chunckbytes("GEOM", ""));
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("GEOM", "")), nullptr); }), "");
    // An object with a point but no face gives no mesh, so the built geometry is real but empty.
    addobject({{0, 0, 0}}, {}, 0);
    const std::string meshless = savedbytes(build(2));
    GeomBytes none;
    EXPECT_EQ(meshless, kq_chunckbytes("GEOM", none.version + none.pack + kq_chunckbytes("MESH", ints({0}))));
    for (const std::string& bytes : {meshless, kq_chunckbytes("GEOM", none.version + none.pack)}) {
        kq_tgeom* loaded = loadbytes(bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(kq_geom_getnbmesh(loaded), 0);
    }
    // Without "PACK" the load gives null even though "MESH" is whole, and prints nothing. Only a
    // wrong outer tag, as in the next step, is checked for a message.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("GEOM", none.version + none.meshes())), nullptr); }), "");
    const std::string printed = kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("MOEG", none.pack)), nullptr); });
    EXPECT_NE(printed.find("kq_geom_loadchunck() error: [GEOM] not found!"), std::string::npos) << printed;
    EXPECT_EQ(loadbytes(""), nullptr);
}

// A count the bytes present cannot hold, a negative one, or a record cut short refuses the whole
// chunk.
TEST_F(GeomFile, DamagedChunksAreRefusedWhole)
{
    // Each case changes one piece of a chunk that otherwise loads. A strip count of 1 asks for 52
    // bytes where only the 12 of the ids are left. The huge vertex count, 0x4000000, times 52 is
    // 3489660928, more than a signed 32-bit int holds, so a size check done in int would overflow.
    const struct Case {
        const char* what;
        void (*damage)(GeomBytes&);
    } cases[] = {
        {"more meshes than bytes", [](GeomBytes& g) { g.meshcount = ints({2}); }},
        {"huge mesh count", [](GeomBytes& g) { g.meshcount = ints({0x7fffffff}); }},
        {"negative mesh count", [](GeomBytes& g) { g.meshcount = ints({-1}); }},
        {"more face lists than bytes", [](GeomBytes& g) { g.mesh = ints({2, 7, 5, 2}); }},
        {"negative face-list count", [](GeomBytes& g) { g.mesh = ints({2, 7, 5, -3}); }},
        {"more vertices than bytes", [](GeomBytes& g) { g.strips = ints({1}); }},
        {"huge vertex count", [](GeomBytes& g) { g.fans = ints({0x4000000}) + g.fans.substr(4); }},
        {"negative vertex count", [](GeomBytes& g) { g.triangles = ints({-1}) + g.triangles.substr(4); }},
        {"vertex cut short", [](GeomBytes& g) { g.fans.resize(g.fans.size() - 1); }},
        {"ids missing", [](GeomBytes& g) { g.ids.clear(); }},
    };
    for (const Case& c : cases) {
        GeomBytes damaged;
        c.damage(damaged);
        EXPECT_EQ(loadbytes(damaged.bytes()), nullptr) << c.what;
    }
    // The same counts inside a "MESH" chunk cut by the end of the file.
    const std::string whole = GeomBytes{}.bytes();
    // One byte less cuts into the ids. Thirty less goes past the 12 bytes of ids and the 4 of the
    // strip count and ends inside the last fan vertex. The third keeps just the first 44 bytes.
    for (size_t cut : {whole.size() - 1, whole.size() - 30, size_t{44}})
        EXPECT_EQ(loadbytes(whole.substr(0, cut)), nullptr) << cut;
}

} // namespace
