// Scene matrices: key timing in unsigned arithmetic, the camera from its keys (angles the shorter
// way round), each object's matrices and camera-space position with and without keys and scene
// matrix, and the whole-scene passes.
#include <cmath>
#include <cstring>

#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/engine/scene/kq_scn3d_view.h"

namespace {

using Matrix = kq_teng3dmatrix;
using Vector = kq_tobj3dpoint;

// Plain references, row order, column vectors.
Matrix times(const Matrix& a, const Matrix& b)
{
    // Zeroed because the loop below adds each product to its cell.
    Matrix c{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) c.m[3 * r + k] += a.m[3 * r + j] * b.m[3 * j + k];
    return c;
}

Vector times(const Matrix& a, Vector v)
{
    const float* m = a.m;
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// Used to take the eye position from a world position before the camera matrix is applied.
Vector minus(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

const Matrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

void expect_matrix(const Matrix& got, const Matrix& want, const char* what)
{
    // Cells get a tighter margin than the positions in expect_vector, whose values are larger.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-4f) << what << " cell " << i;
}

void expect_vector(float x, float y, float z, Vector want, const char* what)
{
    EXPECT_NEAR(x, want.x, 1e-3f) << what;
    EXPECT_NEAR(y, want.y, 1e-3f) << what;
    EXPECT_NEAR(z, want.z, 1e-3f) << what;
}

TEST(Scn3dKeyTime, CountTimesSpeedPicksTheKeysAndTheFraction)
{
    struct Case {
        uint32_t count;
        int32_t speed, nbkey, frame, next;
        float fraction;
    };
    // The product t wraps at 32 bits. The key is (t >> 16) % nbkey and the fraction is the next
    // eight bits over 256: 0x2FF * 256 = 0x2FF00 gives key 2 and 255 / 256. For count -1 the upper
    // half is 65535, which is key 0 of 3 and key 1 of 7; signed arithmetic would give a negative
    // index.
    const Case cases[] = {
        {0, 65536, 2, 0, 1, 0.0f},
        {1, 65536, 2, 1, 0, 0.0f},  // the last key blends into the first
        {2, 65536, 2, 0, 1, 0.0f},
        {1, 32768, 2, 0, 1, 128.0f / 256.0f},
        {0x2FF, 256, 3, 2, 0, 255.0f / 256.0f},
        {0xFFFFFFFFu, 65536, 3, 65535 % 3, 65535 % 3 + 1, 0.0f},  // count -1: t = 2^32 - 65536
        {0xFFFFFFFFu, 65536, 7, 65535 % 7, 65535 % 7 + 1, 0.0f},
        {12345, 65536, 1, 0, 0, 0.0f},
        {12345, 0, 4, 0, 1, 0.0f},
        {0x18000, 0x18000, 5, 4, 0, 0.0f},  // the product wraps to 2^30: key 16384 mod 5
    };
    for (const Case& c : cases) {
        const kq_tscn3dkeytime t = kq_scn3d_getkeytime(c.count, c.speed, c.nbkey);
        EXPECT_EQ(t.frame, c.frame) << c.count << " x " << c.speed;
        EXPECT_EQ(t.next, c.next) << c.count << " x " << c.speed;
        // Exact comparison is fine, since every multiple of 1 / 256 below 1 fits a float.
        EXPECT_EQ(t.fraction, c.fraction) << c.count << " x " << c.speed;
    }
}

class Scn3dMatrix : public KqScn3dTest {
protected:
    const Vector eye = {1, 2, 3};
    // It takes (1, 0, 0) to (0, 2, 0). A turn combined with a scale makes both a wrong
    // multiplication order and a lost scale visible.
    const Matrix s = {{0, -2, 0, 2, 0, 0, 0, 0, 2}};  // a quarter turn about z, doubled
    Matrix c{};

    void SetUp() override
    {
        KqScn3dTest::SetUp();
        // The camera is turned about all three axes, so a transposed matrix or a swapped axis
        // cannot pass unnoticed.
        kq_eng3d_angletomatrixyzx(&c, 300, 1000, -500);
        scene->cameramatrix = c;
        scene->scenematrix = s;
        scene->cameraposx = eye.x, scene->cameraposy = eye.y, scene->cameraposz = eye.z;
    }

    // A triangle at (4, 5, 6) with its sphere centre at (1, 0, 0) from there.
    kq_tobj3d* placed()
    {
        kq_tobj3d* o = obj(addtriangle());
        o->posx = 4, o->posy = 5, o->posz = 6;
        // The centre lies off the pivot, otherwise a missing rotation of it would not show.
        o->spherex = 1, o->spherey = 0, o->spherez = 0;
        o->sphere = 1;
        return o;
    }

    // One key at (7, 8, 9) turned a quarter about x; R is its matrix.
    static Matrix addkey(kq_tobj3d* o)
    {
        const float h = std::sqrt(0.5f);
        // Position first, then the quaternion x, y, z, w. The sine and cosine of the half angle
        // are both sqrt(0.5), which is 45 degrees and so a quarter turn.
        kq_teng3dquatern key = {7, 8, 9, h, 0, 0, h};
        kq_obj3d_insertquaternanim(o, 0, &key);
        Matrix r;
        // The engine's own conversion is used, so these tests check how the matrices are combined
        // and not the conversion itself.
        kq_eng3d_quaterntomatrix(&key, &r);
        return r;
    }

    void addcamerakey(kq_teng3dquatern key)
    {
        // Appended behind the existing keys. Camera keys share the quaternion struct, but its
        // fourth to sixth fields hold angles, with 8192 to a full turn.
        kq_array_insertarraydebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera), sizeof(key),
                                  scene->nbcamera, 1, &key, "test", __LINE__);
    }
};

TEST_F(Scn3dMatrix, ObjectKeysAreAbsoluteAndCycle)
{
    kq_tobj3d* o = placed();
    kq_teng3dquatern first = {0, 0, 0, 0, 0, 0, 1}, second = {10, 0, 0, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(o, 0, &first);
    kq_obj3d_insertquaternanim(o, 1, &second);
    const struct {
        int32_t speed, count;
        float x;
    } cases[] = {{65536, 0, 0}, {65536, 1, 10}, {65536, 2, 0}, {32768, 1, 5}, {65536, -1, 10}};
    // 32768 is half a key per count, so count 1 lands midway at 5. Count -1 wraps to key 65535 % 2
    // = 1, at 10. The object was placed at x = 4, which must not appear in any result.
    for (const auto& k : cases) {
        scene->quaternspeed = k.speed;
        scene->count = k.count;
        kq_scn3d_updateobj3dmatrix(scene, o);
        EXPECT_EQ(o->posx, k.x) << k.speed << " " << k.count;
        EXPECT_EQ(o->count, static_cast<uint32_t>(k.count));
    }
}

TEST_F(Scn3dMatrix, ObjectsArePlacedThroughTheSceneMatrixAndTheCamera)
{
    for (bool keys : {false, true}) {
        for (bool flag : {false, true}) {
            // A new object each time, because a key overwrites the position of the one it is added
            // to.
            kq_tobj3d* o = placed();
            const Matrix r = keys ? addkey(o) : identity;
            const Vector p = keys ? Vector{7, 8, 9} : Vector{4, 5, 6}, centre = {1, 0, 0};
            scene->flags = flag ? uint32_t{KQ_SCN3D_SCENEMATRIX} : 0u;
            kq_scn3d_updateobj3dmatrix(scene, o);
            const Matrix world = flag ? times(s, r) : r;
            // The centre (1, 0, 0) lies on the axis of the key's turn, so only the scene matrix
            // moves it, to (0, 2, 0). The position (4, 5, 6) becomes (-10, 8, 12).
            const Vector position = flag ? times(s, p) : p, rotated = flag ? times(s, centre) : centre;
            const std::string what = std::string(keys ? "keys" : "no keys") + (flag ? ", scene matrix" : "");
            // The object's own position is the key's value before the scene matrix; the result
            // after it goes to absposx and its neighbours.
            expect_vector(o->posx, o->posy, o->posz, p, what.c_str());
            if (keys) expect_matrix(o->matrix, r, what.c_str());
            expect_vector(o->spheredstx, o->spheredsty, o->spheredstz, rotated, what.c_str());
            expect_vector(o->absposx, o->absposy, o->absposz, position, what.c_str());
            expect_matrix(o->absmatrix, world, what.c_str());
            // The eye is subtracted in world space first and the camera matrix applied afterwards.
            // The other order would rotate only part of the offset.
            expect_vector(o->posdstx, o->posdsty, o->posdstz, times(c, minus(position, eye)), what.c_str());
            expect_matrix(o->matrixdst, times(c, world), what.c_str());
        }
    }
}

TEST_F(Scn3dMatrix, WithoutTheCameraRotationPointsBecomeWorldPositionsFromTheCamera)
{
    for (bool keys : {false, true}) {
        for (bool flag : {false, true}) {
            kq_tobj3d* o = placed();
            // The pass below writes the transformed points, so their storage has to be made first.
            kq_obj3d_makepointer(o, scene);
            o->absposx = 99;  // not written by this pass
            const Matrix r = keys ? addkey(o) : identity;
            const Vector p = keys ? Vector{7, 8, 9} : Vector{4, 5, 6};
            scene->flags = flag ? uint32_t{KQ_SCN3D_SCENEMATRIX} : 0u;
            kq_scn3d_transform3dobj3d(scene, o);
            const Matrix v = flag ? times(s, r) : r;
            // Only the eye position is taken away and the camera matrix c plays no part. Without
            // keys but with the scene matrix this is (-10, 8, 12) - (1, 2, 3) = (-9, 6, 9).
            const Vector t = minus(flag ? times(s, p) : p, eye);
            const std::string what = std::string(keys ? "keys" : "no keys") + (flag ? ", scene matrix" : "");
            expect_matrix(o->matrixdst, v, what.c_str());
            expect_vector(o->posdstx, o->posdsty, o->posdstz, t, what.c_str());
            EXPECT_EQ(o->absposx, 99.0f) << what;
            const Vector q = times(v, Vector{1, 0, 0});  // point 1 of the triangle
            expect_vector(o->pointdst3d[1].x, o->pointdst3d[1].y, o->pointdst3d[1].z,
                          {q.x + t.x, q.y + t.y, q.z + t.z}, what.c_str());
        }
    }
}

TEST_F(Scn3dMatrix, TheCameraComesFromItsKeys)
{
    // The position differs from the eye set in SetUp, so the values checked below must have come
    // from the key.
    addcamerakey({5, 6, 7, 0, 0, 0, 0});
    kq_scn3d_updatematrix(scene);
    EXPECT_EQ(scene->cameraposx, 5.0f);
    EXPECT_EQ(scene->cameraposy, 6.0f);
    EXPECT_EQ(scene->cameraposz, 7.0f);
    expect_matrix(scene->cameramatrix, {{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, "angles 0: a half turn about y");
}

TEST_F(Scn3dMatrix, CameraAnglesTurnTheShorterWay)
{
    addcamerakey({0, 0, 0, 0, 8000, 0, 0});
    addcamerakey({0, 0, 0, 0, 100, 0, 0});
    // Half a key per count, so count 1 gives a fraction of 128 / 256 between the two keys.
    scene->cameraspeed = 32768;
    scene->count = 1;  // halfway
    kq_scn3d_updatematrix(scene);
    // Halfway from 8000 up through 8192 to 100 is 8146; downwards it would be 4050.
    EXPECT_FLOAT_EQ(scene->cameramatrix.m[0], -kq_eng3d_fcos[8146]);
    EXPECT_FLOAT_EQ(scene->cameramatrix.m[2], -kq_eng3d_fsin[8146]);
}

TEST_F(Scn3dMatrix, CameraMatricesAreRotations)
{
    // Includes a negative angle and 8191, the last step before a full turn.
    const int angles[][3] = {{0, 2048, 0}, {1000, 0, 0}, {0, 0, 1500}, {300, 5000, -700}, {8191, 4096, 2222}};
    for (const auto& a : angles) {
        kq_teng3dquatern key = {0, 0, 0, float(a[0]), float(a[1]), float(a[2]), 0};
        kq_scn3d_setcamerakey(scene, &key);
        const Matrix& m = scene->cameramatrix;
        Matrix transposed;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) transposed.m[3 * k + r] = m.m[3 * r + k];
        expect_matrix(times(m, transposed), identity, "orthonormal");
        // A mirrored matrix would also pass the orthonormal check; a determinant of 1 rules it
        // out.
        const float det = m.m[0] * (m.m[4] * m.m[8] - m.m[5] * m.m[7]) - m.m[1] * (m.m[3] * m.m[8] - m.m[5] * m.m[6]) +
                          m.m[2] * (m.m[3] * m.m[7] - m.m[4] * m.m[6]);
        EXPECT_NEAR(det, 1.0f, 1e-4f) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST_F(Scn3dMatrix, TransformToTheScreenMarksVisibilityAndTransformsEveryObject)
{
    kq_setview();
    scene->cameramatrix = identity;
    scene->cameraposx = scene->cameraposy = scene->cameraposz = 0;
    scene->count = 3 << 16;
    for (float z : {100.0f, -100.0f}) {
        kq_tobj3d* o = placed();
        o->posz = z;
        // Each object starts with the opposite of the visibility it should end with, and both
        // start as drawn, so the pass has to change every one of these flags itself.
        o->flags = KQ_OBJ3D_DRAWN | (z < 0 ? uint32_t{KQ_OBJ3D_VISIBLE} : 0u);
        kq_obj3d_makenormpts(o);
        kq_obj3d_makepointer(o, scene);
    }
    kq_tobj3d* const objects[2] = {obj(0), obj(1)};  // in front, behind
    kq_scn3d_transform2d(scene);
    EXPECT_EQ(objects[0]->flags & (KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN), KQ_OBJ3D_VISIBLE) << "in front";
    EXPECT_EQ(objects[1]->flags & (KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN), 0u) << "behind";
    // The object behind the camera is included: being invisible does not exempt it from the
    // transform. With an identity camera at the origin, point 1 lands at (4 + 1, 5, z).
    for (kq_tobj3d* o : objects) {
        EXPECT_EQ(o->count, 3u << 16);
        expect_vector(o->pointdst3d[1].x, o->pointdst3d[1].y, o->pointdst3d[1].z, {5, 5, o->posz}, "points");
        expect_vector(o->normaldst[0].x, o->normaldst[0].y, o->normaldst[0].z,
                      {o->normalsrc[0].x, o->normalsrc[0].y, o->normalsrc[0].z}, "normals");
    }
    // Perspective with the screen centre at 320 and a scale of 256: 320 + 5 * 256 / 100 = 332.8.
    EXPECT_NEAR(objects[0]->pointdst2d[1].x, 320.0f + 5.0f * 256.0f / 100.0f, 1e-3f);
}

TEST_F(Scn3dMatrix, NullScenesAreIgnored)
{
    kq_scn3d_updatematrix(nullptr);
    kq_scn3d_transform2d(nullptr);
    kq_scn3d_transform3d(nullptr);
    // After the null calls a real object goes through the same update, so a function that ignored
    // every scene would not pass.
    kq_tobj3d* o = placed();
    kq_scn3d_updatematrix(scene);
    EXPECT_NE(o->matrixdst.m[0], 0.0f) << "a scene given, its objects are evaluated";
}

}  // namespace
