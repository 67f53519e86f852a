#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/core/kq_xarray.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_obj3d.h"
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
}

} // namespace
