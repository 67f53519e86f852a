// The 3D import staging record: what each builder operation stages, the rules for missing
// elements, extra channels, bad indices and out-of-range values, the option file looked for next to
// the source, and what freeing the record releases.
#include <functional>
#include <string>

#include "engine/assettools/kq_importer3d_internal.h"
#include "engine/core/kq_math.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"

namespace {

using Build = std::function<void(kq_timporter3d*)>;

// Most rules are checked from a table: a case stages something on the record, then looks at what
// was stored. The helpers are public because the checks are lambdas that receive the fixture as an
// argument.
class KqImporter3d : public KqImporter3dTest {
public:
    struct Case {
        const char* what;
        Build build;
        std::function<void(KqImporter3d&)> check;
    };

    // Each case on a fresh record.
    void runcases(std::initializer_list<Case> cases)
    {
        // The record is renewed before each case, so indices start at 0 again and nothing staged
        // by one case can satisfy the next. The trace names the case when a check inside its
        // lambdas fails.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            renew();
            c.build(importer);
            c.check(*this);
        }
    }

    // A triangle object "box" of three vertices and one face on them.
    static void triangle(kq_timporter3d* r)
    {
        // The three vertices lie on one line, with x equal to their index, which is enough for
        // staging. Vertices 0 to 2 and face 0 are taken afterwards, so what a case adds to this
        // object starts at vertex 3 and face 1.
        kq_importer3d_objinsert(r, "box", 1.0f, 2.0f, 3.0f);
        for (int v = 0; v < 3; v++) kq_importer3d_vertexinsert(r, static_cast<float>(v), 0.0f, 0.0f);
        kq_importer3d_faceinsertindexed(r, 0, 1, 2, "");
    }

    std::vector<int> corners(int o, int f)
    {
        // The vertex indices of the face's three corners in their order, as a vector that compares
        // in one step.
        const kq_timporter3dface& staged = face(o, f);
        return {staged.corner[0].vertex, staged.corner[1].vertex, staged.corner[2].vertex};
    }
};

TEST_F(KqImporter3d, AFreshRecordHoldsNothingAndAnOperationWithoutRecordDoesNothing)
{
    for (kq_txarray* array :
         {importer->mergescene, importer->material, importer->object, importer->light, importer->camerakey})
        EXPECT_EQ(count(array), 0);
    EXPECT_EQ(importer->field, nullptr);
    EXPECT_EQ(importer->scenefield, nullptr);
    EXPECT_STREQ(importer->scenename, "");
    // The pack level of a new record is not a constant but the system's current setting.
    EXPECT_EQ(importer->packlevel, kq_sys_getpack());

    // Nothing for a null record, whatever the operation.
    kq_importer3d_free(nullptr);
    // These calls have no result to check, so returning without a crash is what they prove. The
    // three calls after them must return null.
    kq_importer3d_scenesetname(nullptr, "scene", "models/house.axa");
    kq_importer3d_scenemergescene(nullptr, nullptr);
    kq_importer3d_sceneinsertcameratarget(nullptr, 0, 0, 0, 0, 1, 1, 1);
    kq_importer3d_materialinsert(nullptr, "m");
    kq_importer3d_objinsert(nullptr, "o", 0, 0, 0);
    kq_importer3d_faceinsert(nullptr, "m", 0, 0, 0, 1, 0, 0, 0, 1, 0);
    kq_importer3d_lightinsert(nullptr, "l", 0, 0, 0, 5, 1, 2, 3);
    kq_importer3d_updatefield(nullptr);
    kq_importer3d_editfield(nullptr);
    kq_importer3d_insertfield(nullptr, nullptr);
    EXPECT_EQ(kq_importer3d_getfield(nullptr), nullptr);
    EXPECT_EQ(kq_importer3d_getparentclass(nullptr), nullptr);
    EXPECT_EQ(kq_importer3d_convert(nullptr), nullptr);
}

TEST_F(KqImporter3d, WhatEachOperationStagesAndWhatItRefuses)
{
    // Seven characters longer than the 63 that a staged bone name keeps.
    const std::string bone70(70, 'b');
    runcases({
        {"a face on new vertices follows the object's vertices",
         [](kq_timporter3d* r) {
             triangle(r);
             // The triangle took vertices 0 to 2, so this face appends its own three as 3, 4 and
             // 5. Vertex 4 is its second point, (1, 0, 0).
             kq_importer3d_faceinsert(r, "", 0, 0, 0, 1, 0, 0, 0, 1, 0);
         },
         [](KqImporter3d& t) {
             EXPECT_EQ(count(t.object(0).vertex), 6);
             EXPECT_EQ(t.corners(0, 1), (std::vector<int>{3, 4, 5}));
             EXPECT_EQ(t.vertex(0, 4).x, 1.0f);
             EXPECT_EQ(t.face(0, 1).smoothinggroup, 1);
             EXPECT_EQ(t.face(0, 1).effectchannel, 0);
         }},
        {"faces take the first material of a name, ignoring case",
         [](kq_timporter3d* r) {
             // Indices 0, 1 and 2. "WOOD" matches both 1 and 2 when case is ignored, and the lower
             // index wins. The triangle's own face has an empty material name and must not count
             // as a use of material 0.
             kq_importer3d_materialinsert(r, "stone");
             kq_importer3d_materialinsert(r, "Wood");
             kq_importer3d_materialinsert(r, "wood");
             triangle(r);
             kq_importer3d_faceinsertindexed(r, 0, 1, 2, "WOOD");
         },
         [](KqImporter3d& t) {
             EXPECT_EQ(t.face(0, 1).material, 1);
             EXPECT_EQ(t.material(1).used, 1);
             EXPECT_EQ(t.material(2).used, 0);
             EXPECT_EQ(t.material(0).used, 0) << "the unnamed face matched no material";
         }},
        {"an unknown material gives index 0 and marks nothing",
         [](kq_timporter3d* r) {
             // Index 0 stands for the first material and also for a name that was not found. The
             // used mark tells the two apart: it stays 0 on both materials here.
             kq_importer3d_materialinsert(r, "stone");
             kq_importer3d_materialinsert(r, "wood");
             triangle(r);
             kq_importer3d_faceinsertindexed(r, 0, 1, 2, "glass");
         },
         [](KqImporter3d& t) {
             EXPECT_EQ(t.face(0, 1).material, 0);
             EXPECT_EQ(t.material(0).used + t.material(1).used, 0);
         }},
        {"indices below 0 or at the vertex count insert no face",
         [](kq_timporter3d* r) {
             // With three vertices the valid indices are 0 to 2, so the faces with -1 and with 3
             // are dropped whole. The third one is accepted and becomes face 1, after the
             // triangle's own.
             triangle(r);
             kq_importer3d_faceinsertindexed(r, -1, 1, 2, "");
             kq_importer3d_faceinsertindexed(r, 0, 3, 2, "");
             kq_importer3d_faceinsertindexed(r, 2, 1, 0, "");
         },
         [](KqImporter3d& t) {
             ASSERT_EQ(count(t.object(0).face), 2);
             EXPECT_EQ(t.corners(0, 1), (std::vector<int>{2, 1, 0}));
         }},
        {"render names: short, long, prefix, the material's name, else flat",
         [](kq_timporter3d* r) {
             // Four materials, two of them with the same name, which staging keeps apart as 0 and
             // 3. Of the channels named "nothing", a first channel takes its render name from the
             // material: "gourmap" gives gm, "mt_glass" gives mt by its prefix and "plain" gives
             // f. The third channel of material 0 gets f although its material is called
             // "gourmap".
             kq_importer3d_materialinsert(r, "gourmap");
             kq_importer3d_materialinsertchannel(r, nullptr, "a.qlx", "GM_nullmaterial", 1, 2, 3, 4);
             kq_importer3d_materialinsertchannel(r, nullptr, "", "maptrans", 0, 0, 0, 0);
             kq_importer3d_materialinsertchannel(r, nullptr, "", "nothing", 0, 0, 0, 0);
             kq_importer3d_materialinsert(r, "mt_glass");
             kq_importer3d_materialinsertchannel(r, nullptr, "", "nothing", 0, 0, 0, 0);
             kq_importer3d_materialinsert(r, "plain");
             kq_importer3d_materialinsertchannel(r, nullptr, "", "nothing", 0, 0, 0, 0);
             kq_importer3d_materialinsert(r, "gourmap");
             kq_importer3d_materialinsertchannel(r, nullptr, "", "nothing", 0, 0, 0, 0);
         },
         [](KqImporter3d& t) {
             EXPECT_STREQ(t.material(0).render[0], "gm");
             EXPECT_STREQ(t.material(0).render[1], "mt");
             EXPECT_STREQ(t.material(0).render[2], "f") << "only the first channel falls back on the name";
             EXPECT_STREQ(t.material(1).render[0], "mt");
             EXPECT_STREQ(t.material(2).render[0], "f");
             EXPECT_STREQ(t.material(3).render[0], "gm");
             EXPECT_STREQ(t.material(0).texturefile[0], "a.qlx");
             EXPECT_EQ(t.material(0).nbchannel, 3);
         }},
        {"a fifth channel is ignored on materials, objects and faces",
         [](kq_timporter3d* r) {
             kq_importer3d_materialinsert(r, "m");
             triangle(r);
             // The alpha of each channel is its loop number. A 3 in the last slot shows that the
             // fourth channel was stored and that the fifth, with alpha 4, did not overwrite it.
             for (int c = 0; c < 5; c++) {
                 kq_importer3d_materialinsertchannel(r, nullptr, "", "f", c, 0, 0, 0);
                 kq_importer3d_objinsertchannel(r, "", "g", c, 0, 0, 0);
                 kq_importer3d_faceinsertchannel(r, c, 0, 0, 0, "", "m", 0, 0, 0, 0, 0, 0);
             }
         },
         [](KqImporter3d& t) {
             EXPECT_EQ(t.material(0).nbchannel, 4);
             EXPECT_EQ(t.material(0).color.alpha[3], 3);
             EXPECT_EQ(t.object(0).nbchannel, 4);
             EXPECT_EQ(t.object(0).color.alpha[3], 3);
             EXPECT_EQ(t.face(0, 0).nbchannel, 4);
             EXPECT_EQ(t.face(0, 0).color.alpha[3], 3);
         }},
        {"colours clamp to 0..255, the pack level to 0..5",
         [](kq_timporter3d* r) {
             kq_importer3d_scenesetambientlight(r, -4, 300, 17);
             kq_importer3d_scenesetcrunch(r, 9);
             kq_importer3d_materialinsert(r, "m");
             kq_importer3d_materialinsertchannel(r, nullptr, "", "f", 256, -1, 128, 1000);
             triangle(r);
             // The nine values are red, green and blue of corner 0, then of corner 1, then of
             // corner 2. Red of corner 0 is -1 and becomes 0, red of corner 1 is 256 and becomes
             // 255, and blue of corner 2 is 999 and becomes 255.
             kq_importer3d_facesetcolor(r, -1, 0, 255, 256, 7, 8, 9, 10, 999);
             kq_importer3d_lightinsert(r, "lamp", 1, 2, 3, 4, 500, -2, 9);
         },
         [](KqImporter3d& t) {
             kq_timporter3d* r = t.importer;
             EXPECT_EQ((std::vector<int>{r->ambientred, r->ambientgreen, r->ambientblue}),
                       (std::vector<int>{0, 255, 17}));
             EXPECT_EQ(r->packlevel, 5);
             const kq_timporter3dcolor& c = t.material(0).color;
             EXPECT_EQ((std::vector<int>{c.alpha[0], c.red[0], c.green[0], c.blue[0]}),
                       (std::vector<int>{255, 0, 128, 255}));
             const kq_timporter3dface& f = t.face(0, 0);
             EXPECT_EQ((std::vector<int>{f.corner[0].red, f.corner[1].red, f.corner[2].blue}),
                       (std::vector<int>{0, 255, 255}));
             const auto& light = cell<kq_timporter3dlight>(r->light, 0);
             EXPECT_EQ((std::vector<int>{light.red, light.green, light.blue}), (std::vector<int>{255, 0, 9}));
             // The lower bound is tried here and not in the build step, because the level 5 left
             // by the first call had to be read before a second call replaced it.
             kq_importer3d_scenesetcrunch(r, -1);
             EXPECT_EQ(r->packlevel, 0);
         }},
        {"a light of radius 0 or less is not staged",
         [](kq_timporter3d* r) {
             kq_importer3d_lightinsert(r, "dark", 0, 0, 0, 0.0f, 1, 1, 1);
             kq_importer3d_lightinsert(r, "under", 0, 0, 0, -1.0f, 1, 1, 1);
         },
         [](KqImporter3d& t) { EXPECT_EQ(count(t.importer->light), 0); }},
        {"element operations without their element do nothing",
         [](kq_timporter3d* r) {
             // The first six calls come before any material or object exists. The object inserted
             // after them must not inherit what they asked for, such as the hidden mark. It has no
             // vertex and no face yet, so the weight, two-sided and channel calls that follow find
             // nothing to act on and must not mark it weighted.
             kq_importer3d_materialsethidden(r, 1);
             kq_importer3d_materialinsertchannel(r, nullptr, "", "f", 1, 1, 1, 1);
             kq_importer3d_objsethidden(r, 1);
             kq_importer3d_vertexinsert(r, 1, 1, 1);
             kq_importer3d_faceinsert(r, "", 0, 0, 0, 1, 0, 0, 0, 1, 0);
             kq_importer3d_objinsertanimquatern(r, 0, 0, 0, 0, 0, 0, 1);
             kq_importer3d_objinsert(r, "o", 0, 0, 0);
             kq_importer3d_vertexweight(r, 5, "bone");
             kq_importer3d_faceweight(r, 1, "a", 2, "b", 3, "c");
             kq_importer3d_facesettwosided(r, 1);
             kq_importer3d_faceinsertchannel(r, 1, 1, 1, 1, "", "f", 0, 0, 0, 0, 0, 0);
         },
         [](KqImporter3d& t) {
             EXPECT_EQ(count(t.importer->material), 0);
             ASSERT_EQ(count(t.importer->object), 1);
             EXPECT_EQ(t.object(0).hidden, 0);
             EXPECT_EQ(count(t.object(0).vertex) + count(t.object(0).face) + count(t.object(0).key), 0);
             EXPECT_EQ(t.object(0).flags, 0);
         }},
        {"weights: a bone name cut to 63 characters, the object marked weighted",
         [&](kq_timporter3d* r) {
             triangle(r);
             // The weight goes to the vertex inserted last, which is vertex 2; vertex 0 has no
             // weight array at all.
             kq_importer3d_vertexweight(r, 40, bone70.c_str());
             kq_importer3d_objinsert(r, "second", 0, 0, 0);
             for (int v = 0; v < 3; v++) kq_importer3d_vertexinsert(r, 0, 0, 0);
             // The corners are vertices 2, 0 and 1, so the three weights given next land out of
             // vertex order: hip on vertex 2, knee on vertex 0 and foot, with weight 3, on vertex
             // 1.
             kq_importer3d_faceinsertindexed(r, 2, 0, 1, "");
             kq_importer3d_faceweight(r, 1, "hip", 2, "knee", 3, "foot");
         },
         [&](KqImporter3d& t) {
             EXPECT_EQ(t.object(0).flags, KQ_IMPORTER3D_WEIGHTED);
             const auto& cut = cell<kq_timporter3dweight>(t.vertex(0, 2).weight, 0);
             EXPECT_EQ(std::string(cut.bone), bone70.substr(0, 63));
             // Staging records the bone by its name alone; the index stays at -1.
             EXPECT_EQ(cut.boneindex, -1);
             EXPECT_EQ(cut.weight, 40);
             EXPECT_EQ(t.vertex(0, 0).weight, nullptr);
             EXPECT_EQ(t.object(1).flags, KQ_IMPORTER3D_WEIGHTED);
             EXPECT_STREQ(cell<kq_timporter3dweight>(t.vertex(1, 2).weight, 0).bone, "hip") << "corner 1 is vertex 2";
             EXPECT_EQ(cell<kq_timporter3dweight>(t.vertex(1, 1).weight, 0).weight, 3);
         }},
        {"face channels: coordinates, the render short name, the file without directory",
         [](kq_timporter3d* r) {
             triangle(r);
             // The first four numbers are alpha, red, green and blue, the last six are u and v of
             // the three corners. Corner 0 gets (1, 2) and corner 2 gets (5, 6).
             kq_importer3d_faceinsertchannel(r, 9, 8, 7, 6, "maps/wood/oak.qlx", "gourmaptrans", 1, 2, 3, 4, 5, 6);
             kq_importer3d_faceinsertchannel(r, 0, 0, 0, 0, "", "nothing", 0, 0, 0, 0, 0, 0);
         },
         [](KqImporter3d& t) {
             const kq_timporter3dface& f = t.face(0, 0);
             EXPECT_STREQ(f.render[0], "gmt");
             EXPECT_STREQ(f.texturefile[0], "oak.qlx");
             EXPECT_STREQ(f.render[1], "f");
             // An empty file name is stored as a null pointer, not as an empty string. The render
             // name of a channel never inserted is null too, whereas an unknown one becomes f.
             EXPECT_EQ(f.texturefile[1], nullptr);
             EXPECT_EQ(f.render[2], nullptr);
             EXPECT_EQ((std::vector<float>{f.corner[0].u[0], f.corner[0].v[0], f.corner[2].u[0], f.corner[2].v[0]}),
                       (std::vector<float>{1, 2, 5, 6}));
             EXPECT_EQ(f.color.blue[0], 6);
         }},
        {"materials and objects start with their documented settings",
         [](kq_timporter3d* r) {
             kq_importer3d_materialinsert(r, "m");
             // Scroll and wave are both set on one material. Both marks stay on, while the speed
             // and the vertical size read back as 8 and 10, the values of the later wave call.
             kq_importer3d_materialsetanimscroll(r, 5, 6, 7);
             kq_importer3d_materialsetanimwave(r, 8, 9, 10);
             kq_importer3d_materialsetabsmap(r, 1);
             kq_importer3d_objinsert(r, "o", 1, 2, 3);
             kq_importer3d_objinsertchannel(r, "maps/o.qlx", "mapadd", 1, 2, 3, 4);
             kq_importer3d_objsetparent(r, "root");
             kq_importer3d_objsetrefmap(r, 1);
         },
         [](KqImporter3d& t) {
             const kq_timporter3dmaterial& m = t.material(0);
             EXPECT_EQ((std::vector<int>{m.effectchannel, m.smoothinggroup, m.mipmap, m.filtering, m.compression}),
                       (std::vector<int>{3, 1, 1, 1, 1}));
             EXPECT_EQ((std::vector<int>{m.animblock, m.animscroll, m.animwave, m.animspeed, m.animsizey}),
                       (std::vector<int>{0, 1, 1, 8, 10}));
             EXPECT_EQ(m.lightflags.absmap, 1);
             const kq_timporter3dobject& o = t.object(0);
             EXPECT_EQ((std::vector<float>{o.x, o.y, o.z}), (std::vector<float>{1, 2, 3}));
             EXPECT_EQ(o.effectchannel, 0);
             // An object keeps the folder in its texture file name, whereas a face channel keeps
             // the bare file name.
             EXPECT_STREQ(o.texturefile[0], "maps/o.qlx");
             EXPECT_STREQ(o.render[0], "ma");
             EXPECT_STREQ(o.parent, "root");
             EXPECT_EQ(o.lightflags.refmap, 1);
         }},
    });
}

TEST_F(KqImporter3d, KeysAreStoredAsQuaternionsAndCameraKeysAsAngles)
{
    kq_importer3d_objinsert(importer, "o", 0, 0, 0);
    // The argument order differs between these calls. The quaternion and matrix forms take the
    // position first, the angle form takes it last, so its 7, 8, 9 are the position and its zeros
    // the angles.
    kq_importer3d_objinsertanimquatern(importer, 1, 2, 3, 0.5f, 0.5f, 0.5f, 0.5f);
    kq_importer3d_objinsertanimmatrix(importer, 4, 5, 6, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    kq_importer3d_objinsertanimangle(importer, 0, 0, 0, 7, 8, 9);
    // The camera calls differ as well: the angle form takes its three angles before the position.
    // The target form starts with the third angle, 42, then the position, then the point looked
    // at.
    kq_importer3d_sceneinsertcameraangle(importer, 100, 200, 300, 1, 2, 3);
    kq_importer3d_sceneinsertcameratarget(importer, 42, 0, 0, 0, 0, 0, 10);
    kq_importer3d_sceneinsertcameraquatern(importer, 4, 5, 6, 0, 0, 0, 1);

    const auto key = [&](int k) {
        const auto& q = cell<kq_teng3dquatern>(object(0).key, k);
        return std::vector<float>{q.px, q.py, q.pz, q.qx, q.qy, q.qz, q.qw};
    };
    EXPECT_EQ(key(0), (std::vector<float>{1, 2, 3, 0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(key(1), (std::vector<float>{4, 5, 6, 0, 0, 0, 1})) << "the identity matrix";
    EXPECT_EQ(key(2), (std::vector<float>{7, 8, 9, 0, 0, 0, 1})) << "no rotation";
    const auto camera = [&](int k) {
        const auto& c = cell<kq_timporter3dcamerakey>(importer->camerakey, k);
        return std::vector<float>{c.x, c.y, c.z, c.angle1, c.angle2, c.angle3, c.zero};
    };
    EXPECT_EQ(camera(0), (std::vector<float>{1, 2, 3, 100, 200, 300, 0}));
    int pitch = -1;
    int heading = -1;
    // The expected angles come from the engine's own function for the same two points, so the
    // check holds whatever angle unit the engine uses. Both variables start at -1 so that they
    // visibly have to be filled in.
    kq_eng3d_vectortoangle(0, 0, 0, 0, 0, 10, &pitch, &heading);
    EXPECT_EQ(camera(1), (std::vector<float>{0, 0, 0, static_cast<float>(pitch), static_cast<float>(heading), 42, 0}));
    EXPECT_EQ(camera(2), (std::vector<float>{4, 5, 6, 0, 0, 0, 0}));
}

// The option file is looked for in the source's folder, under the source's name.
TEST_F(KqImporter3d, TheSceneNameLoadsTheOptionFileNextToTheSource)
{
    kq_tfield* saved = kq_field_new();
    kq_field_insertkey(saved, "scene", "house", "");
    // Stored with two slashes, and found under that name when the record derives it from the
    // source "models/house.axa".
    kq_filememory_directcreate("models//house.fld");
    kq_field_save(saved, "models//house.fld");
    kq_field_free(saved);

    // The option file already exists here, so the null field shows that it is not read until
    // usefield turns the mode on.
    kq_importer3d_scenesetname(importer, "house", "models/house.axa");
    EXPECT_STREQ(importer->scenename, "house");
    EXPECT_EQ(importer->field, nullptr) << "not in option-field mode";

    kq_importer3d_usefield(importer, 1);
    kq_importer3d_scenesetname(importer, "house", "models/house.axa");
    ASSERT_NE(importer->field, nullptr);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(importer->field, "scene"), "house");

    // The field read for the house is let go even though no file replaces it, so options of one
    // source cannot leak into the next.
    kq_importer3d_scenesetname(importer, "shed", "models/shed.axa");
    EXPECT_EQ(importer->field, nullptr) << "a file that does not load leaves no field";
    kq_filememory_uninstall("models//house.fld");
}

// A scene handed over twice is held once and freed once; the record frees what it holds.
TEST_F(KqImporter3d, AMergedSceneIsHeldOnceAndFreedWithTheRecord)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_importer3d_scenemergescene(importer, scene);
    // The second call with the same scene and the call with null leave the count at 1. Were the
    // scene listed twice, freeing the record would free it twice.
    kq_importer3d_scenemergescene(importer, scene);
    kq_importer3d_scenemergescene(importer, nullptr);
    EXPECT_EQ(count(importer->mergescene), 1);
    kq_tscn3d* other = kq_scn3d_new();
    kq_importer3d_scenemergescene(importer, other);
    EXPECT_EQ(count(importer->mergescene), 2);
    // The field, the face's file name and the corner weights are blocks of their own that hang
    // below the record, so freeing it has to reach every level.
    kq_importer3d_scenesetfield(importer, kq_field_new());
    triangle(importer);
    kq_importer3d_faceinsertchannel(importer, 1, 1, 1, 1, "a/b.qlx", "f", 0, 0, 0, 0, 0, 0);
    kq_importer3d_faceweight(importer, 1, "a", 2, "b", 3, "c");
    // The fixture frees the record and finds every block back.
}

// Staged pictures belong to the record until a conversion: one staged in two slots is freed once.
TEST_F(KqImporter3d, PicturesOfARecordNeverConvertedAreFreedWithIt)
{
    kq_bitmap_install();
    // Counted after the bitmap install, so its own blocks are part of the baseline. The record
    // existing now and the fresh one after renew are both empty, which makes the two counts
    // comparable.
    const int blocks = kq_lowmem_getnbusedblock();
    kq_tbitmap* picture = kq_bitmap_create("kept", 4, 4, 32);
    // Two materials with two channels each put the same pointer in four slots.
    for (const char* name : {"a", "b"}) {
        kq_importer3d_materialinsert(importer, name);
        kq_importer3d_materialinsertchannel(importer, picture, "", "gm", 255, 255, 255, 255);
        kq_importer3d_materialinsertchannel(importer, picture, "", "gm", 255, 255, 255, 255);
    }
    renew();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "the picture freed once, nothing else left";
}

// Giving the record its own option field keeps that field; another one replaces and frees it.
TEST_F(KqImporter3d, InsertingTheFieldHeldKeepsIt)
{
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "scene", "kept", "");
    kq_importer3d_insertfield(importer, field);
    // Inserting the held field again must not free it first, or the record would be left with a
    // dangling pointer. Reading the key afterwards shows that the field is still intact.
    kq_importer3d_insertfield(importer, field);
    ASSERT_EQ(kq_importer3d_getfield(importer), field);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(field, "scene"), "kept");
    kq_tfield* other = kq_field_new();
    kq_importer3d_insertfield(importer, other);
    EXPECT_EQ(kq_importer3d_getfield(importer), other);
    // Null is accepted and releases the field held. The test frees neither field itself, as the
    // record took them both over.
    kq_importer3d_insertfield(importer, nullptr);
    EXPECT_EQ(kq_importer3d_getfield(importer), nullptr);
}

// A picture named with a folder it is not in is found under its bare name.
TEST_F(KqImporter3d, APictureIsLoadedElseFoundUnderItsNameWithoutDirectory)
{
    kq_bitmap_install();
    kq_tbitmap* picture = kq_bitmap_create("oak", 1, 1, 24);
    kq_filememory_directcreate("oak.qlx");
    kq_bitmap_save(picture, "oak.qlx");
    kq_bitmap_free(picture);
    // The first name matches the stored file directly. The second names a folder under which
    // nothing is stored, so the load has to fall back on "oak.qlx". Each successful load gives a
    // picture that the caller frees.
    for (const char* file : {"oak.qlx", "models/maps/oak.qlx"}) {
        kq_tbitmap* loaded = kq_importer3d_loadbitmap(file);
        ASSERT_NE(loaded, nullptr) << file;
        EXPECT_EQ(loaded->sizex, 1);
        kq_bitmap_free(loaded);
    }
    // Found neither under the full path nor under its bare name, so the result is null.
    EXPECT_EQ(kq_importer3d_loadbitmap("models/maps/pine.qlx"), nullptr);
    kq_filememory_uninstall("oak.qlx");
}

// What the object's arrays cannot take stages nothing, and the reader's triangle says so: no face on
// vertices never written, no vertices left without their face. An array at its size limit refuses
// an insertion before touching its cells, so a count set to the limit stands for a full array.
TEST_F(KqImporter3d, WhatTheObjectsArraysCannotTakeStagesNothing)
{
    // Three corners of x, y, z. The map array holds one u, v pair for each of them, all zero.
    static constexpr float position[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static constexpr float map[6] = {};
    using Count = int32_t& (*)(kq_timporter3dobject&);
    // Returns a reference to the array's cell count, so that the helper below can overwrite it and
    // put it back. Capturing nothing, these lambdas convert to the plain function pointer type.
    const Count vertices = [](kq_timporter3dobject& o) -> int32_t& { return o.vertex->nbcell; };
    const Count faces = [](kq_timporter3dobject& o) -> int32_t& { return o.face->nbcell; };
    // One triangle staged, then the step on the full array; the object still holds that triangle.
    const auto onfull = [&](Count full, const std::function<void()>& step) {
        renew();
        kq_importer3d_objinsert(importer, "box", 0, 0, 0);
        ASSERT_TRUE(importer3d_inserttriangle(importer, position, -1, nullptr, map));
        int32_t& cells = full(object(0));
        const int32_t held = cells;
        // The real count is put back right after the step, before the arrays are read and before
        // the next renew frees the record, since no memory stands behind the false count.
        cells = INT32_MAX;
        step();
        cells = held;
        EXPECT_EQ(count(object(0).face), 1);
        // Still three vertices, also in the rows where the face array is the full one. There the
        // vertices could have been added, so none may stay behind once their face is refused.
        EXPECT_EQ(count(object(0).vertex), 3);
    };
    const struct {
        const char* what;
        Count full;
        std::function<void()> step;
    } rows[] = {
        {"reader's triangle, vertices full", vertices,
         [&] { EXPECT_FALSE(importer3d_inserttriangle(importer, position, -1, nullptr, map)); }},
        {"reader's triangle, faces full", faces,
         [&] { EXPECT_FALSE(importer3d_inserttriangle(importer, position, -1, nullptr, map)); }},
        {"face, vertices full", vertices, [&] { kq_importer3d_faceinsert(importer, "", 0, 0, 0, 1, 0, 0, 0, 1, 0); }},
        {"face, faces full", faces, [&] { kq_importer3d_faceinsert(importer, "", 0, 0, 0, 1, 0, 0, 0, 1, 0); }},
        {"vertex, vertices full", vertices, [&] { kq_importer3d_vertexinsert(importer, 5, 5, 5); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        onfull(row.full, row.step);
    }
}

// Serves as the counter and, by its address, as the parent pointer, so the callback can check that
// it received the very pointer that was registered.
int deleted = 0;
void countdelete(void* parent)
{
    EXPECT_EQ(parent, &deleted);
    ++deleted;
}

TEST_F(KqImporter3d, FreeingTellsTheParentClass)
{
    // Reset here because the variable is global and would keep its count if the test ran again in
    // the same process.
    deleted = 0;
    kq_importer3d_setparentclass(importer, &deleted, countdelete);
    EXPECT_EQ(kq_importer3d_getparentclass(importer), &deleted);
    // Renewing frees the old record, and that must call the function exactly once. The new record
    // has no parent class, so its own release adds nothing.
    renew();
    EXPECT_EQ(deleted, 1);
}

} // namespace
