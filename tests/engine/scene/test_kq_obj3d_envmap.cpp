// Per-frame corner effects: the environment light (saturated), the three mappings on the effect
// channel, the reflection's choice of components, and texture flips along a material ring.
#include <cmath>

#include "tests/engine/scene/kq_scn3d_fixture.h"

namespace {

class Obj3dEnvmap : public KqScn3dTest {
protected:
    // A triangle with normals and frame arrays; every normal of the arrays read set to n.
    kq_tobj3d* triangle(KqPoint n)
    {
        kq_tobj3d* o = obj(addtriangle());
        kq_obj3d_makenormpts(o);
        kq_obj3d_makepointer(o, scene);
        for (int i = 0; i < 3; ++i) o->normalsrc[i] = o->normaldst[i] = {n.x, n.y, n.z};
        kq_eng3d_matrixsetidentity(&o->absmatrix);
        return o;
    }

    static kq_tobj3dpointface& corner(kq_tobj3d* o, int k) { return o->pointface[o->face[0].firstpointface + k]; }
};

TEST_F(Obj3dEnvmap, TheLightFollowsTheNormalsDepthAndSaturates)
{
    const struct {
        KqPoint normal, colour;
        int r, g, b;
    } cases[] = {
        {{0, 0, -1}, {255, 128, 0}, 255, 128, 0},
        {{0, 0, 1}, {255, 128, 0}, 255, 128, 0},
        {{1, 0, 0}, {255, 128, 0}, 0, 0, 0},
        {{0.6f, 0, -0.5f}, {255, 128, 3}, 127, 64, 1},
        {{0, 0, -1.2f}, {250, 100, 255}, 255, 120, 255},  // not renormalised: 300 stays 255, not 44
    };
    for (const auto& c : cases) {
        kq_tobj3d* o = triangle(c.normal);
        scene->envlightr = c.colour.x, scene->envlightg = c.colour.y, scene->envlightb = c.colour.z;
        kq_obj3d_envlight(scene, o);
        for (int k = 0; k < 3; ++k) {
            const uint8_t* lit = corner(o, k).colordst;
            EXPECT_EQ(lit[1], c.r) << c.normal.z;
            EXPECT_EQ(lit[2], c.g) << c.normal.z;
            EXPECT_EQ(lit[3], c.b) << c.normal.z;
        }
        EXPECT_TRUE(o->flags & KQ_OBJ3D_LIGHTCHANGED);
    }
}

TEST_F(Obj3dEnvmap, MappingsFromTheNormals)
{
    // The world normal of the abs map is the source normal turned by the absolute matrix.
    const kq_teng3dmatrix quarter = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};  // x to y
    const struct {
        const char* name;
        void (*map)(kq_tscn3d*, kq_tobj3d*);
        KqPoint normal;
        bool turned;
        float u, v;
    } cases[] = {
        {"env map facing", kq_obj3d_envmap, {0, 0, -1}, false, 127, 127},
        {"env map side", kq_obj3d_envmap, {1, 0, 0}, false, 254, 127},
        {"abs map up", kq_obj3d_absmap, {0, 1, 0}, false, 127, 0},
        {"abs map down", kq_obj3d_absmap, {0, -1, 0}, false, 127, 254},
        {"abs map turned up", kq_obj3d_absmap, {1, 0, 0}, true, 127, 0},
    };
    for (const auto& c : cases) {
        kq_tobj3d* o = triangle(c.normal);
        if (c.turned) o->absmatrix = quarter;
        kq_obj3d_setfacenbchannel(o, 0, 2);
        kq_obj3d_setfaceeffectchannel(o, 0, 1);
        c.map(scene, o);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(corner(o, k).u[1], c.u) << c.name;
            EXPECT_FLOAT_EQ(corner(o, k).v[1], c.v) << c.name;
            EXPECT_EQ(corner(o, k).u[0], 0.0f) << c.name << ": only the effect channel";
        }
        EXPECT_TRUE(o->flags & KQ_OBJ3D_UVCHANGED) << c.name;
    }
}

TEST_F(Obj3dEnvmap, TheEffectChannelStopsAtTheLastChannel)
{
    const struct {
        int channels, effect, mapped;
    } cases[] = {{2, 3, 1}, {4, 3, 3}, {3, 0, 0}, {0, 2, 0}};
    for (const auto& c : cases) {
        kq_tobj3d* o = triangle({1, 0, 0});
        o->face[0].nbchannel = static_cast<uint8_t>(c.channels);
        o->face[0].effectchannel = static_cast<uint8_t>(c.effect);
        kq_obj3d_envmap(scene, o);
        for (int channel = 0; channel < KQ_OBJ3D_NBCHANNEL; ++channel)
            EXPECT_EQ(corner(o, 2).u[channel], channel == c.mapped ? 254.0f : 0.0f)
                << c.channels << " channels, effect " << c.effect << ", channel " << channel;
    }
}

TEST_F(Obj3dEnvmap, TheReflectionTakesTwoComponentsByTheNormalsDominantAxis)
{
    // Seen from (0, 0, -10), every corner lies along +z from the eye once the point is put at the origin.
    const struct {
        KqPoint normal;
        int first, second;  // components of the reflection: 0 x, 1 y, 2 z
    } cases[] = {
        {{0.1f, 0.9f, 0.2f}, 0, 2},  // y dominant
        {{0.1f, 0.5f, 0.6f}, 0, 1},  // y above x, not above z
        {{0.6f, 0.6f, 0.1f}, 2, 1},  // y not above x, x above z
        {{0.3f, 0.2f, 0.3f}, 0, 1},  // a tie between x and z goes to z
        {{-0.7f, 0.1f, 0.1f}, 2, 1},
    };
    scene->cameraposx = 0, scene->cameraposy = 0, scene->cameraposz = -10;
    for (const auto& c : cases) {
        kq_tobj3d* o = triangle(c.normal);
        for (int i = 0; i < 3; ++i) o->pointsrc[i] = {0, 0, 0};
        kq_obj3d_refmap(scene, o);
        const float dq = c.normal.z;  // the direction is (0, 0, 1)
        const float r[3] = {-2 * dq * c.normal.x, -2 * dq * c.normal.y, 1 - 2 * dq * c.normal.z};
        EXPECT_NEAR(corner(o, 1).u[0], 127.5f + 127.5f * r[c.first], 1e-3f) << c.normal.x;
        EXPECT_NEAR(corner(o, 1).v[0], 127.5f + 127.5f * r[c.second], 1e-3f) << c.normal.x;
    }
}

TEST_F(Obj3dEnvmap, TheReflectionUsesTheWorldPlacement)
{
    // The point (0, 0, 5) turned onto (0, 5, 0) and moved to (0, 5, 20), seen from (0, 5, 10): the
    // direction is +z; the normal (0, 0, 1) turned onto (0, 1, 0).
    kq_tobj3d* o = triangle({0, 0, 1});
    for (int i = 0; i < 3; ++i) o->pointsrc[i] = {0, 0, 5};
    o->absmatrix = {{1, 0, 0, 0, 0, 1, 0, -1, 0}};
    o->absposx = 0, o->absposy = 0, o->absposz = 20;
    scene->cameraposx = 0, scene->cameraposy = 5, scene->cameraposz = 10;
    kq_obj3d_refmap(scene, o);
    // q = (0, 1, 0), d = (0, 0, 1): r = d, y dominant gives (r.x, r.z).
    EXPECT_NEAR(corner(o, 0).u[0], 127.5f, 1e-4f);
    EXPECT_NEAR(corner(o, 0).v[0], 255.0f, 1e-4f);
}

TEST_F(Obj3dEnvmap, CornersWithoutNormalsAreSkipped)
{
    kq_tobj3d* o = triangle({1, 0, 0});
    kq_obj3d_insertpoint(o, 0, 0, 9);
    corner(o, 2).point = 3;  // a point that has no normal
    kq_obj3d_envmap(scene, o);
    EXPECT_EQ(corner(o, 1).u[0], 254.0f);
    kq_obj3d_absmap(scene, o);
    kq_obj3d_refmap(scene, o);
    EXPECT_EQ(corner(o, 2).u[0], 0.0f);
    EXPECT_EQ(corner(o, 2).v[0], 0.0f);
}

class Obj3dAnimTexture : public KqScn3dTest {
protected:
    // Materials 0 and 1 a ring of texture flips at a step a frame, 2 a ring of one, 3 no animation.
    kq_tobj3d* ringed()
    {
        for (const char* name : {"a", "b", "c", "d"}) addmaterial(name, KQ_MATERIAL3D_ANIMATIONTEXTURE);
        const int32_t successor[] = {1, 0, -1, 1};
        for (int i = 0; i < 4; ++i) {
            scene->material[i].successor = successor[i];
            scene->material[i].animationspeed = 65536;
        }
        scene->material[3].animationtype = KQ_MATERIAL3D_ANIMATIONNONE;
        return obj(addtriangle());
    }
};

TEST_F(Obj3dAnimTexture, AChannelStepsOncePerChangeOfTheIntegerPart)
{
    // Counts in frames, speeds in 16.16 steps a frame.
    const struct {
        int32_t speed, previous, count, material, expected;
    } cases[] = {
        {65536, 0, 1, 0, 1},   {65536, 1, 2, 1, 0},   {65536, 1, 1, 0, 0},  {65536, 0, 3, 0, 1},
        {65536, 2, 1, 0, 1},   {32768, 2, 3, 0, 0},   {32768, 3, 4, 0, 1},  {0x18000, 1, 2, 0, 1},
        {65536, 0, 1, 2, 2},   {65536, 0, 1, 3, 3},   {65536, 0, 1, 7, 7},  {65536, 0, 1, -1, -1},  // 7, -1: outside the materials
    };
    kq_tobj3d* o = ringed();
    kq_obj3d_setfacenbchannel(o, 0, 2);
    for (const auto& c : cases) {
        scene->material[0].animationspeed = scene->material[1].animationspeed = c.speed;
        o->face[0].material[0] = o->face[0].material[1] = c.material;
        scene->previouscount = c.previous, scene->count = c.count;
        kq_obj3d_animtexture(scene, o);
        EXPECT_EQ(o->face[0].material[0], c.expected) << c.previous << " to " << c.count << " on " << c.material;
        EXPECT_EQ(o->face[0].material[1], c.expected) << "every channel";
    }
}

TEST_F(Obj3dAnimTexture, TheRingBringsTheFaceBack)
{
    kq_tobj3d* o = ringed();
    o->face[0].material[0] = 0;
    for (int32_t frame = 1; frame <= 4; ++frame) {
        scene->previouscount = scene->count;
        scene->count = frame;
        kq_obj3d_animtexture(scene, o);
        EXPECT_EQ(o->face[0].material[0], frame % 2) << frame;
    }
}

}  // namespace
