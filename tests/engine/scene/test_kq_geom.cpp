#include <cstdint>
#include <deque>
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/engine/scene/kq_geom_fixture.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class GeomTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }

    // A vertex list of those flags, freed by the test.
    kq_txarray* vertices(std::initializer_list<int32_t> flags)
    {
        kq_txarray* list = kq_xarray_newarraydebug(sizeof(kq_tgeomvertex), __FILE__, __LINE__);
        for (int32_t flag : flags) {
            auto* vertex = static_cast<kq_tgeomvertex*>(kq_xarray_insertcellenddebug(list, __FILE__, __LINE__));
            *vertex = {};
            vertex->flag = flag;
        }
        return list;
    }
};

// A fan or strip runs from a vertex of flag 0 to the next one; any other index starts nothing.
TEST_F(GeomTest, PrimitiveCountsRunFromEachStart)
{
    kq_tgeomfacelist facelist{};
    facelist.fan = vertices({0, 1, 1, 1, 0, 1, 1, 0, 1, 1});
    facelist.strip = vertices({0, 1, 1});
    const struct {
        int index, fan, strip;
    } cases[] = {{0, 4, 3}, {4, 3, 0}, {7, 3, 0}, {1, 0, 0}, {10, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(kq_geom_facelistgetfanprimitivecount(&facelist, c.index), c.fan) << c.index;
        EXPECT_EQ(kq_geom_facelistgetstripprimitivecount(&facelist, c.index), c.strip) << c.index;
    }
    EXPECT_EQ(kq_geom_facelistgetfanprimitivecount(nullptr, 0), 0);
    kq_xarray_freedebug(facelist.fan, __FILE__, __LINE__);
    kq_xarray_freedebug(facelist.strip, __FILE__, __LINE__);
}

// The addresses a dynamic list reads are those of the vertex's point, face and corner, or null
// when any index of the vertex leads outside its object's arrays.
TEST_F(GeomTest, LivePointersStayInsideTheObject)
{
    kq_tobj3dpoint points[3] = {};
    kq_tobj3dface faces[2] = {};
    faces[0].nbpointface = faces[1].nbpointface = 3;
    faces[1].firstpointface = 2;
    kq_tobj3dpointface corners[4] = {};
    kq_tobj3d object{};
    object.nbpoint = 3;
    object.pointsrc = points;
    object.nbface = 2;
    object.face = faces;
    object.nbpointface = 4;
    object.pointface = corners;
    object.pointdst3d = points;
    object.nbpointdst = 3;
    kq_tgeommesh mesh{0, &object, 0, 0, nullptr};

    kq_tgeomvertex vertex{};
    vertex.faceindex = 0;
    vertex.pointfaceindex = 2;
    vertex.pointindex = 1;
    EXPECT_EQ(kq_geom_vertexgetpospointer(&mesh, &vertex), &points[1].x);
    EXPECT_EQ(kq_geom_vertexgetfacecolorpointer(&mesh, &vertex), faces[0].color[0]);
    EXPECT_EQ(kq_geom_vertexgetcolorpointer(&mesh, &vertex), corners[2].colordst);
    EXPECT_EQ(kq_geom_vertexgetcoordmappointer(&mesh, &vertex), corners[2].u);

    const struct {
        const char* name;
        int32_t face, pointface, point;
        bool pointinside, cornerinside;
    } cases[] = {{"point", 0, 0, 3, false, true},
                   {"face", 2, 0, 0, true, false},
                   {"corner of the face", 0, 3, 0, true, false},
                   {"corner record", 1, 2, 0, true, false},
                   {"negative", -1, -1, -1, false, false}};
    for (const auto& c : cases) {
        vertex.faceindex = c.face;
        vertex.pointfaceindex = c.pointface;
        vertex.pointindex = c.point;
        EXPECT_EQ(kq_geom_vertexgetpospointer(&mesh, &vertex) != nullptr, c.pointinside) << c.name;
        EXPECT_EQ(kq_geom_vertexgetcolorpointer(&mesh, &vertex) != nullptr, c.cornerinside) << c.name;
        EXPECT_EQ(kq_geom_vertexgetcoordmappointer(&mesh, &vertex) != nullptr, c.cornerinside) << c.name;
    }
    EXPECT_EQ(kq_geom_vertexgetpospointer(nullptr, &vertex), nullptr);

    // The texture coordinates are always those of the corner's channel 0.
    vertex = {};
    vertex.pointfaceindex = 2;
    vertex.channel = 2;
    EXPECT_EQ(kq_geom_vertexgetcoordmappointer(&mesh, &vertex), corners[2].u);
}

// Every list counts its primitives alike, from a flag 0 to the next one.
TEST_F(GeomTest, EveryListCountsItsPrimitivesAlike)
{
    kq_tgeomfacelist facelist{};
    facelist.triangle = vertices({0, 1, 1, 1, 0, 1, 1});
    facelist.fan = vertices({0, 1, 1, 1, 0, 1, 1});
    facelist.strip = vertices({0, 1, 1, 1, 0, 1, 1});
    for (auto count : {kq_geom_facelistgettriangleprimitivecount, kq_geom_facelistgetfanprimitivecount,
                       kq_geom_facelistgetstripprimitivecount}) {
        EXPECT_EQ(count(&facelist, 0), 4);
        EXPECT_EQ(count(&facelist, 4), 3);
        EXPECT_EQ(count(&facelist, 1), 0);
        EXPECT_EQ(count(&facelist, 7), 0);
    }
    EXPECT_EQ(kq_geom_facelistgetnbtriangle(&facelist), 7);
    kq_geom_meshfreevertex(nullptr);
    kq_tgeommesh mesh{0, nullptr, 0, 0, kq_xarray_newarraydebug(sizeof(kq_tgeomfacelist), __FILE__, __LINE__)};
    *static_cast<kq_tgeomfacelist*>(kq_xarray_insertcellenddebug(mesh.facelist, __FILE__, __LINE__)) = facelist;
    kq_geom_meshfreevertex(&mesh);
    EXPECT_EQ(kq_geom_facelistgetnbfan(kq_geom_meshgetindexedfacelist(&mesh, 0)), 0);
    EXPECT_EQ(kq_geom_meshgetindexedfacelist(&mesh, 0)->strip, nullptr);
    kq_xarray_freedebug(mesh.facelist, __FILE__, __LINE__);
}

// What the driver's shader hook was given.
kq_ptrint shadercells[4];
int shaderhook(kq_tgelcontainer*, kq_tplugin*)
{
    for (int i = 0; i < 4; ++i) shadercells[i] = ptr_tplugin->parameter[i];
    return 0;
}

class GeomAccess : public KqGeomTest {};

// The point of the walk's grid that a vertex read through the accessors lies on.
int walkpoint(const kq_tgeomvertex* vertex)
{
    float x, y, z;
    kq_geom_vertexgetpos(vertex, &x, &y, &z);
    return int(y) * 4 + int(x);
}

void walktriangles(const kq_tgeomfacelist* list, std::vector<GeomTriangle>* triangles)
{
    for (int i = 0; i + 2 < kq_geom_facelistgetnbtriangle(list); i += 3)
        triangles->push_back(geom_canonical(walkpoint(kq_geom_facelistgetindexedtriangle(list, i)),
                                            walkpoint(kq_geom_facelistgetindexedtriangle(list, i + 1)),
                                            walkpoint(kq_geom_facelistgetindexedtriangle(list, i + 2))));
}

// Each fan (strip) from its flag-0 vertex, as long as its primitive count, turned as drawn.
void walkruns(const kq_tgeomfacelist* list, int count, kq_tgeomvertex* (*at)(const kq_tgeomfacelist*, int),
              int (*primitivecount)(const kq_tgeomfacelist*, int), bool fan, std::vector<GeomTriangle>* triangles)
{
    for (int first = 0; first < count;) {
        const int length = primitivecount(list, first);
        ASSERT_GE(length, 3) << first;
        for (int k = 0; k + 2 < length; ++k) {
            const int a = walkpoint(at(list, fan ? first : first + k)), b = walkpoint(at(list, first + k + 1)),
                      c = walkpoint(at(list, first + k + 2));
            triangles->push_back(!fan && k % 2 ? geom_canonical(b, a, c) : geom_canonical(a, b, c));
        }
        first += length;
    }
}

// The face list's shader is its material, its alpha cut to an integer and its render mode.
TEST_F(GeomAccess, TheShaderTakesTheAlphaCut)
{
    kq_plugin_callbackinsert("kq_driver_render3dshadercb", shaderhook);
    kq_tgeomfacelist facelist{};
    facelist.material3d = &materials_[1];
    facelist.alpha = 127.9f;
    facelist.render = 13;
    kq_geom_facelistshader(&facelist);
    EXPECT_EQ(shadercells[0], reinterpret_cast<kq_ptrint>(&materials_[1]));
    EXPECT_EQ(shadercells[1], 127);
    EXPECT_EQ(shadercells[2], 13);
    EXPECT_EQ(shadercells[3], 0);
    kq_plugin_callbackfree();
}

// Linking takes the scene's objects and materials by their indices; it fails, at the first record
// that does not resolve, for an object or material missing from the scene or for a vertex whose
// face, corner, point or channel its object does not have.
TEST_F(GeomAccess, LinkingChecksEveryIndexAgainstTheScene)
{
    addobject(pentagon(), {{{0, 1, 2, 3}, 2, 1}, {{0, 3, 4}, 8, 0}});
    const struct Case {
        const char* what;
        void (*damage)(kq_tgeom*);
    } cases[] = {
        {"intact", [](kq_tgeom*) {}},
        {"object", [](kq_tgeom* g) { kq_geom_getindexedmesh(g, 0)->obj3dindex = 1; }},
        {"material", [](kq_tgeom* g) { facelist(g, 0, 1)->material3dindex = 2; }},
        {"face", [](kq_tgeom* g) { kq_geom_facelistgetindexedfan(facelist(g, 0, 0), 3)->faceindex = 2; }},
        {"corner", [](kq_tgeom* g) { kq_geom_facelistgetindexedfan(facelist(g, 0, 0), 3)->pointfaceindex = 4; }},
        {"point", [](kq_tgeom* g) { kq_geom_facelistgetindexedtriangle(facelist(g, 0, 1), 2)->pointindex = 5; }},
        {"negative point", [](kq_tgeom* g) { kq_geom_facelistgetindexedtriangle(facelist(g, 0, 1), 2)->pointindex = -1; }},
        {"channel", [](kq_tgeom* g) { kq_geom_facelistgetindexedtriangle(facelist(g, 0, 1), 0)->channel = 4; }},
    };
    for (const Case& c : cases) {
        kq_tgeom* geometry = build(2);
        kq_geom_getindexedmesh(geometry, 0)->obj3d = nullptr;
        c.damage(geometry);
        EXPECT_EQ(kq_geom_updatescn3d(geometry, &scene_), std::string(c.what) == "intact" ? 1 : 0) << c.what;
        EXPECT_EQ(geometry->scn3d, &scene_) << c.what;
    }
    EXPECT_EQ(kq_geom_updatescn3d(nullptr, &scene_), 0);
    EXPECT_EQ(kq_geom_updatescn3d(build(2), nullptr), 0);
}

// The display-list back end's walk: at load, each face list's handle is stored and its triangle
// list, fans and strips are read vertex by vertex as primitives, then the mesh's vertices are
// dropped; at draw time the face lists are stepped through one after another, each setting its
// shader and giving back its handle. The walk draws every face, and stops after the last list.
TEST_F(GeomAccess, TheDisplayListWalkReadsEveryFace)
{
    std::vector<kq_tobj3dpoint> points;
    for (int i = 0; i < 16; ++i) points.push_back({float(i % 4), float(i / 4), float(i % 3)});
    const std::vector<GeomFace> faces = {{{0, 1, 5, 4}}, {{1, 2, 6, 5}, 8, 1}, {{5, 6, 10, 9}, 8, 1},
                                         {{2, 3, 7, 11, 10, 6}, 8, 1, {255, 9, 9, 9}, 2}, {{4, 5, 9}, 13, 0, {64, 1, 2, 3}}};
    addobject(points, faces);
    kq_plugin_callbackinsert("kq_driver_render3dshadercb", shaderhook);
    for (int mode = 1; mode <= 4; ++mode) {
        kq_tgeom* geometry = build(mode);
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, 0);
        std::vector<GeomTriangle> triangles;
        std::deque<int> handles; // never moves: the face lists hold their addresses
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
            kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, f);
            kq_geom_facelistsettrianglepointer(list, &handles.emplace_back(f));
            walktriangles(list, &triangles);
            walkruns(list, kq_geom_facelistgetnbfan(list), kq_geom_facelistgetindexedfan,
                     kq_geom_facelistgetfanprimitivecount, true, &triangles);
            walkruns(list, kq_geom_facelistgetnbstrip(list), kq_geom_facelistgetindexedstrip,
                     kq_geom_facelistgetstripprimitivecount, false, &triangles);
        }
        kq_geom_meshfreevertex(mesh);
        std::sort(triangles.begin(), triangles.end());
        EXPECT_EQ(triangles, faceted(faces)) << mode;

        std::vector<int> drawn;
        for (kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, 0); list; list = kq_geom_getnextfacelist(list)) {
            kq_geom_facelistshader(list);
            EXPECT_EQ(shadercells[2], kq_geom_facelistgetrender(list)) << mode;
            EXPECT_EQ(shadercells[1], int(kq_geom_facelistgetalpha(list))) << mode;
            EXPECT_EQ(kq_geom_facelistgetnbtriangle(list) + kq_geom_facelistgetnbfan(list) + kq_geom_facelistgetnbstrip(list), 0);
            drawn.push_back(*static_cast<int*>(kq_geom_facelistgettrianglepointer(list)));
        }
        EXPECT_EQ(drawn.size(), handles.size()) << mode;
        for (size_t f = 0; f < drawn.size(); ++f) EXPECT_EQ(drawn[f], int(f)) << mode;
        EXPECT_EQ(kq_geom_getnextfacelist(nullptr), nullptr);
    }
    kq_plugin_callbackfree();
}

} // namespace
