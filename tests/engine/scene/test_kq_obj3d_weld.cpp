// The weld and the snap against their pair-by-pair forms: random point clouds with clusters,
// chains and exact ties at the welding size, faces with repeated corners, loose corner cells,
// morph frames that match the points and frames that do not, on single objects and on scenes.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/eng3d/kq_eng3d.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_scn3d_rewriteref.h"

namespace {

enum class Cloud { clusters, chains, lattice };

struct Shape {
    Cloud cloud;
    float weld;
    bool frames;      // morph frames and normals, then points and a frame added after them
    bool loose;       // corner cells no face holds, one past the points
};

class KqObj3dWeld : public KqScn3dEditTest {
protected:
    // Points of the cloud round (0, 0, 0) plus the object's pivot, in random order.
    static std::vector<KqPoint> cloud(std::mt19937& random, Cloud kind, float w, float pivot)
    {
        std::uniform_real_distribution<float> place(-6.0f, 6.0f), near(-0.6f * w, 0.6f * w);
        std::uniform_int_distribution<int> step(-2, 2);
        std::vector<KqPoint> points;
        for (int group = 0; group < 5; ++group) {
            const KqPoint centre = {place(random) * w, place(random) * w, place(random) * w};
            for (int k = 0; k < 6; ++k) {
                KqPoint p = centre;
                if (kind == Cloud::clusters) p = {p.x + near(random), p.y + near(random), p.z + near(random)};
                // Each link within the size of the next, not of the one after.
                if (kind == Cloud::chains) p = {p.x + 0.9f * w * k, p.y + 0.3f * w * k, p.z};
                // Steps of exactly the size (never merged) and copies (always merged).
                if (kind == Cloud::lattice) p = {std::round(centre.x) + w * step(random), std::round(centre.y), 0.0f};
                points.push_back({p.x - pivot, p.y, p.z});
            }
        }
        std::shuffle(points.begin(), points.end(), random);
        return points;
    }

    // A face of the given corner values (any count, 0 included), with random colours and mapping.
    static void addcorners(kq_tobj3d* o, std::mt19937& random, const std::vector<uint32_t>& points)
    {
        std::uniform_int_distribution<int> byte(0, 255);
        kq_obj3d_insertface(o, 0, 0, 0);
        kq_tobj3dface& face = o->face[o->nbface - 1];
        face.nbchannel = static_cast<uint8_t>(1 + byte(random) % 4);
        face.nbpointface = static_cast<uint16_t>(points.size());
        const int32_t first = face.firstpointface;
        kq_array_deleteblockdebug(&o->nbpointface, reinterpret_cast<void**>(&o->pointface), sizeof(kq_tobj3dpointface),
                                  first, 3, "test", __LINE__);
        for (const uint32_t point : points) addcell(o, random, point);
    }

    static void addcell(kq_tobj3d* o, std::mt19937& random, uint32_t point)
    {
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_real_distribution<float> map(0.0f, 255.0f);
        auto* cell = static_cast<kq_tobj3dpointface*>(kq_array_insertcelldebug(
            &o->nbpointface, reinterpret_cast<void**>(&o->pointface), sizeof(kq_tobj3dpointface), o->nbpointface, "test", __LINE__));
        cell->point = point;
        for (int c = 1; c < 4; ++c) cell->color[c] = static_cast<uint8_t>(byte(random));
        for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) cell->u[c] = map(random), cell->v[c] = map(random);
    }

    // Faces of 0 to 7 corners over a third of the points, with runs of equal corners and last
    // corners equal to the first.
    static void addfaces(kq_tobj3d* o, std::mt19937& random, int nbpoint)
    {
        std::uniform_int_distribution<int> count(0, 7), faces(4, 24), pick(0, std::max(nbpoint * 2 / 3, 1) - 1), coin(0, 9);
        for (int f = faces(random); f > 0; --f) {
            std::vector<uint32_t> corners;
            for (int k = count(random); k > 0; --k) {
                const int roll = coin(random);
                if (roll < 3 && !corners.empty())
                    corners.push_back(corners.back());
                else if (roll == 3 && !corners.empty())
                    corners.push_back(corners.front());
                else
                    corners.push_back(static_cast<uint32_t>(pick(random)));
            }
            addcorners(o, random, corners);
        }
    }

    // One object of the shape at a random pivot.
    void addshape(std::mt19937& random, const Shape& shape)
    {
        std::uniform_real_distribution<float> pivot(-3.0f, 3.0f);
        const float x = pivot(random);
        kq_scn3d_insertobj3d(scene, ("cloud" + std::to_string(scene->nbobj3d)).c_str(), x, 0, 0);
        kq_tobj3d* o = obj(scene->nbobj3d - 1);
        for (const KqPoint& p : cloud(random, shape.cloud, shape.weld, x)) kq_obj3d_insertpoint(o, p.x, p.y, p.z);
        addfaces(o, random, o->nbpoint);
        if (shape.frames) {
            kq_obj3d_insertmorphanim(o, 0);
            kq_obj3d_insertmorphanim(o, 1);
            kq_obj3d_makenormpts(o);
            // A few points added since: the normals and frames no longer match the points, and a
            // frame added then leaves cells past the last whole frame.
            const std::vector<KqPoint> more = cloud(random, shape.cloud, shape.weld, x);
            for (size_t k = 0; k < 4; ++k) kq_obj3d_insertpoint(o, more[k].x, more[k].y, more[k].z);
            kq_obj3d_insertmorphanim(o, 0);
            for (int32_t c = 0; c < o->nbmorphpoint; ++c) o->morphpoint[c] = {static_cast<float>(c), 0.0f, 1.0f};
            addfaces(o, random, o->nbpoint);
        }
        if (shape.loose) {
            addcell(o, random, 0);
            addcell(o, random, static_cast<uint32_t>(o->nbpoint + 1));
        }
    }
};

const Shape shapes[] = {
    {Cloud::clusters, 1.0f, false, false}, {Cloud::clusters, 0.5f, true, false}, {Cloud::chains, 1.0f, false, true},
    {Cloud::chains, 0.5f, true, true},     {Cloud::lattice, 1.0f, false, false}, {Cloud::lattice, 0.5f, true, true},
    {Cloud::clusters, 0.0f, false, true},
};

TEST_F(KqObj3dWeld, ObjectWeldMatchesThePairByPairForm)
{
    for (const Shape& shape : shapes)
        for (unsigned seed = 1; seed <= 6; ++seed) {
            kq_eng3d_setweldingsize(shape.weld);
            const auto built = buildtwice(seed, [&](std::mt19937& random) { addshape(random, shape); });
            kq_tobj3d* mine = kq_scn3d_getindexedobj3d(built[0], 0);
            kq_tobj3d* literal = kq_scn3d_getindexedobj3d(built[1], 0);
            const int32_t points = mine->nbpoint;

            kq_obj3d_weld(mine);
            kq_reference_weld(literal);
            EXPECT_EQ(kq_obj3dmesh(mine), kq_obj3dmesh(literal)) << "weld " << shape.weld << " seed " << seed;
            EXPECT_LT(mine->nbpoint, points) << "unused and close points go";
            kq_scn3d_free(built[0]);
            kq_scn3d_free(built[1]);
        }
}

TEST_F(KqObj3dWeld, SnapFollowsThePointAsItMoves)
{
    kq_eng3d_setweldingsize(1.0f);
    // a's points 0.8 apart: b's point at 0.1 goes to 0, then on to 0.8, 1.6 and 2.4 in turn.
    const int a = addobject({{0, 0, 0}, {0.8f, 0, 0}, {1.6f, 0, 0}, {2.4f, 0, 0}});
    const int b = addobject({{0.1f, 0, 0}, {9, 0, 0}});
    kq_obj3d_snapobj3d(obj(a), obj(b));
    EXPECT_FLOAT_EQ(obj(b)->pointsrc[0].x, 2.4f);
    EXPECT_EQ(obj(b)->pointsrc[1].x, 9.0f);
}

TEST_F(KqObj3dWeld, SnapMatchesThePairByPairForm)
{
    for (const Shape& shape : shapes)
        for (unsigned seed = 1; seed <= 6; ++seed) {
            kq_eng3d_setweldingsize(shape.weld);
            const auto built = buildtwice(seed, [&](std::mt19937& random) {
                addshape(random, shape);
                addshape(random, shape);
            });
            kq_obj3d_snapobj3d(&built[0]->obj3d[0], &built[0]->obj3d[1]);
            kq_reference_snapobj3d(&built[1]->obj3d[0], &built[1]->obj3d[1]);
            EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "weld " << shape.weld << " seed " << seed;
            kq_scn3d_free(built[0]);
            kq_scn3d_free(built[1]);
        }
}

TEST_F(KqObj3dWeld, SceneWeldMatchesThePairByPairForm)
{
    for (const Shape& shape : shapes)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            kq_eng3d_setweldingsize(shape.weld);
            const auto built = buildtwice(seed, [&](std::mt19937& random) {
                // Some objects far from the others: their pairs are skipped by their boxes.
                for (int k = 0; k < 5; ++k) addshape(random, shape);
                obj(scene->nbobj3d - 1)->posy = 1000.0f;
            });
            kq_scn3d_weld(built[0]);
            kq_reference_scn3dweld(built[1]);
            EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "weld " << shape.weld << " seed " << seed;
            kq_scn3d_free(built[0]);
            kq_scn3d_free(built[1]);
        }
}

TEST_F(KqObj3dWeld, FacesWithCellsSharedOrOutsideTheArrayAreLeftWhole)
{
    // The second face's block starts on the first's cells, or runs past the last cell: points
    // still merge, no corner or face goes (one by one, those deletions would move blocks past the
    // array's end).
    kq_eng3d_setweldingsize(1.0f);
    for (const int32_t first : {0, 4}) {
        const int index = addobject({{0, 0, 0}, {0.5f, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2}});
        kq_obj3d_insertface(obj(index), 1, 2, 3);
        kq_tobj3d* o = obj(index);
        o->face[1].firstpointface = first;
        kq_obj3d_weld(o);
        EXPECT_EQ(o->nbpoint, 3) << first;
        ASSERT_EQ(o->nbface, 2) << first;
        EXPECT_EQ(o->nbpointface, 6) << first;
        EXPECT_EQ(o->face[0].nbpointface, 3) << first;
        EXPECT_EQ(o->pointface[1].point, 0u) << "the merged point's corner follows it";
    }
}

}  // namespace
