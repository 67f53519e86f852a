// The conversion of a staging record into a scene: materials and texture animations, skinning,
// objects, their parameters, lights, morph frames, welding, scale, the light steps and the console
// titles, each on a small record staged through the builder.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assettools/kq_importer3d.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

struct Vec {
    float x, y, z;
};

class KqImporter3dConvert : public KqImporter3dTest {
public:
    // The results of the latest conversion are public because the checks in the tables below are
    // lambdas that receive the fixture as an argument.
    kq_tscn3d* scene = nullptr;
    std::string printed;
    std::vector<std::string> files;

protected:
    void SetUp() override
    {
        KqImporter3dTest::SetUp();
        kq_bitmap_install();
        // Nothing to install, just the clean-up: the last scene, the picture files and the
        // engine's global state, which is reset to its initial values so that no conversion shows
        // in the next test.
        use([] {}, [this] {
            kq_scn3d_free(scene);
            for (const std::string& file : files) kq_filememory_uninstall(file.c_str());
            *ptr_teng3d = kq_teng3d{};
        });
    }

    // A record with the options given on top of the defaults: level 2, no centring, no welding.
    void options(const std::function<void(kq_timporter3d*)>& set = {})
    {
        // Call it after each renew. A new record starts from the engine keys that the previous
        // conversion left, so the settings a test relies on have to be given again. The caller's
        // function runs last and can therefore override any of them.
        kq_importer3d_scenesetname(importer, "test", "");
        kq_importer3d_scenesetoptimizationlevel(importer, 2); // a conversion leaves its level in the engine keys
        kq_importer3d_scenesetxyzcenter(importer, 0);
        kq_importer3d_scenesetwelding(importer, 0);
        kq_importer3d_scenesetngonify(importer, 0);
        if (set) set(importer);
    }

    // An object of triangles on its vertices, all naming the material.
    void stage(const char* name, Vec pivot, std::vector<Vec> vertices, std::vector<std::array<int, 3>> faces,
               const char* material = "")
    {
        // The pivot goes to the object and the vertices are passed on as given, without adding it.
        // The face indices count within this object's own vertices. The object stays the current
        // one, so parameters, keys and weights can be set right after the call.
        kq_importer3d_objinsert(importer, name, pivot.x, pivot.y, pivot.z);
        for (const Vec& v : vertices) kq_importer3d_vertexinsert(importer, v.x, v.y, v.z);
        for (const auto& f : faces) kq_importer3d_faceinsertindexed(importer, f[0], f[1], f[2], material);
    }
    void triangle(const char* name, Vec at = {0, 0, 0}, const char* material = "")
    {
        // A right triangle in a plane of constant y, with legs of length 1 along x and z from the
        // given point.
        stage(name, {0, 0, 0}, {{at.x, at.y, at.z}, {at.x + 1, at.y, at.z}, {at.x, at.y, at.z + 1}}, {{0, 2, 1}},
              material);
    }

public:
    kq_tscn3d* convert()
    {
        // The scene of an earlier conversion is freed before it is replaced, so tests that convert
        // in a loop leave nothing behind and must not free the result themselves. On the first
        // call the pointer is still null.
        kq_scn3d_free(scene);
        printed = kq_printed([this] { scene = kq_importer3d_convert(importer); });
        return scene;
    }
    kq_tobj3d* named(const char* name) { return kq_scn3d_getnamedobj3d(scene, name); }

    // A picture file of that name in memory, its pixels of one grey; removed when the test ends.
    void picturefile(const char* name, int grey = 128)
    {
        kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, 32);
        std::fill_n(picture->picture, picture->size, static_cast<uint8_t>(grey));
        kq_filememory_directcreate(name);
        // Noted before the save, so the clean-up removes the memory file even if the test stops
        // early.
        files.push_back(name);
        kq_bitmap_saveall(picture, name);
        kq_bitmap_free(picture);
    }
};

TEST_F(KqImporter3dConvert, StepsAnnounceTheirTitlesInOrderAndLeaveTheEngineKeys)
{
    options([](kq_timporter3d* r) {
        kq_importer3d_scenesetwelding(r, 1);
        kq_importer3d_scenesetngonify(r, 2);
        kq_importer3d_scenesetweldingsize(r, 64);
        kq_importer3d_scenesettexturecompression(r, KQ_IMPORTER3D_COMPRESSIONDCT);
    });
    // A square of two triangles that share four vertices, with a light of radius 20 placed above
    // its middle so that the light steps have something to work on.
    stage("floor", {0, 0, 0}, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, {{0, 2, 1}, {0, 3, 2}});
    kq_importer3d_lightinsert(importer, "sun", 5, 5, 5, 20, 255, 255, 255);
    ASSERT_NE(convert(), nullptr);
    // Each search starts just behind the previous match, so the titles must appear in this order.
    // "Checking..." is listed twice and needs two separate occurrences, one after the welding and
    // one at the end.
    size_t at = 0;
    for (const char* title : {"Importing materials...", "Cleaning empty objects...", "Processing skining...",
                              "Importing objects...", "Applying object parameters...", "Importing lights...",
                              "Merging scenes...", "Welding...", "Checking...", "Rendering lights...",
                              "Adding omni: light_sun", "Adding raytraced omni...", "Smoothing light...",
                              "Removing octree...", "Total faces: ", "Creating octree...", "Removing lights...",
                              "Checking..."}) {
        const size_t found = printed.find(title, at);
        ASSERT_NE(found, std::string::npos) << title << " after " << printed.substr(0, at);
        at = found + 1;
    }
    EXPECT_EQ(printed.find("Scaling..."), std::string::npos) << "scale 256 leaves the scene";
    EXPECT_EQ(printed.find("Saving target"), std::string::npos) << "empty targets write nothing";
    EXPECT_EQ(printed.find("Errors detected"), std::string::npos);
    // The sphere that stands for the light in the scene is named after it, with "light_" in front,
    // and is gone by the end of the conversion.
    EXPECT_EQ(named("light_sun"), nullptr) << "lights released";
    kq_tfield* system = kq_sys_getfield();
    EXPECT_STREQ(kq_field_getnamedkeyvalue(system, "importer_optimizationlevel"), "2");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(system, "importer_texturecompression"), "dct");
    EXPECT_EQ(kq_field_getnamedkeyint(system, "importer_weldingsize", 0), 64);
    // The conversion wrote its options to the system's keys, and the fresh record reads them back
    // without any option call: 64 for the welding size and the DCT compression.
    renew();
    EXPECT_EQ(importer->weldingsize, 64) << "a new record starts from them";
    EXPECT_EQ(importer->texturecompression, KQ_IMPORTER3D_COMPRESSIONDCT);
}

TEST_F(KqImporter3dConvert, MaterialsShareTheirFilesAndFindTheirAnimationFrames)
{
    // The files decide how far the animations go: "t" has frames 0 and 1 but no 2, and "u" has no
    // numbered frame at all.
    for (const char* file : {"t.tga", "t0.tga", "t1.tga", "u.tga", "w.tga"}) picturefile(file);
    kq_tbitmap* shared = kq_bitmap_create("shared", 8, 8, 32);
    options();
    struct Staged {
        const char* name;
        const char* file;
        kq_tbitmap* picture;
        bool animated;
    };
    // The rows cover one file named with and without its folder, an animation with frames, one
    // without, one picture object given twice and a file that does not exist.
    const Staged materials[] = {{"a", "maps/w.tga", nullptr, false},  {"b", "w.tga", nullptr, false},
                                {"anim", "t.tga", nullptr, true},     {"still", "u.tga", nullptr, true},
                                {"p1", "", shared, false},            {"p2", "", shared, false},
                                {"missing", "none.tga", nullptr, false}};
    for (const Staged& m : materials) {
        kq_importer3d_materialinsert(importer, m.name);
        kq_importer3d_materialinsertchannel(importer, m.picture, m.file, "gm", 255, 255, 255, 255);
        if (m.animated) kq_importer3d_materialsetanimtexture(importer, 3, 0, 0);
    }
    // Each material gets a triangle that uses it, because materials no face uses are not
    // converted.
    for (const Staged& m : materials) triangle(m.name, {0, 0, 0}, m.name);
    ASSERT_NE(convert(), nullptr);

    EXPECT_EQ(material(0).material3dindex[0], material(1).material3dindex[0]) << "one file, one scene material";
    EXPECT_EQ(material(4).material3dindex[0], material(5).material3dindex[0]) << "one picture handed over once";
    EXPECT_NE(printed.find("Warning, texture not found!"), std::string::npos);
    EXPECT_NE(printed.find("Errors detected, check message log then press close to continue..."), std::string::npos);
    // Scene materials are found under the file name without its extension, "t" here, and not under
    // the staged name "anim".
    kq_tmaterial3d* anim = kq_scn3d_getnamedmaterial3d(scene, "t");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->animationtype, KQ_MATERIAL3D_ANIMATIONTEXTURE);
    for (const char* frame : {"t0", "t1"}) {
        kq_tmaterial3d* m = kq_scn3d_getnamedmaterial3d(scene, frame);
        ASSERT_NE(m, nullptr) << frame;
        EXPECT_EQ(m->animationtype, KQ_MATERIAL3D_ANIMATIONTEXTURE) << frame;
    }
    // The frames end at the first missing number.
    EXPECT_EQ(kq_scn3d_getnamedmaterial3d(scene, "t2"), nullptr);
    ASSERT_NE(kq_scn3d_getnamedmaterial3d(scene, "u"), nullptr);
    EXPECT_EQ(kq_scn3d_getnamedmaterial3d(scene, "u")->animationtype, KQ_MATERIAL3D_ANIMATIONNONE)
        << "no first frame: animation off";
    EXPECT_NE(kq_scn3d_getnamedmaterial3d(scene, "shared"), nullptr);
}

// The scene owns the pictures it was handed; those of materials no face uses stay with the record,
// which frees them (the fixture finds every block back, and a picture freed twice breaks the heap).
TEST_F(KqImporter3dConvert, PicturesNoFaceUsesStayWithTheRecord)
{
    kq_tbitmap* used = kq_bitmap_create("used", 8, 8, 32);
    kq_tbitmap* unused = kq_bitmap_create("unused", 8, 8, 32);
    options();
    const std::pair<const char*, kq_tbitmap*> materials[] = {
        {"drawn", used}, {"spare", unused}, {"alias", used}, {"spare2", unused}};
    // Two pictures, each staged by two materials, while the only face uses "drawn". The picture of
    // "alias" therefore goes to the scene although no face uses "alias" itself.
    for (const auto& [name, picture] : materials) {
        kq_importer3d_materialinsert(importer, name);
        kq_importer3d_materialinsertchannel(importer, picture, "", "gm", 255, 255, 255, 255);
    }
    triangle("o", {0, 0, 0}, "drawn");
    ASSERT_NE(convert(), nullptr);

    EXPECT_NE(kq_scn3d_getnamedmaterial3d(scene, "used"), nullptr);
    EXPECT_EQ(kq_scn3d_getnamedmaterial3d(scene, "unused"), nullptr);
    // A slot is cleared once the scene owns its picture, or the record would free it a second
    // time. This goes for every slot holding that pointer, the unused material's as well.
    EXPECT_EQ(material(0).bitmap[0], nullptr) << "handed to the scene";
    EXPECT_EQ(material(2).bitmap[0], nullptr) << "the same picture, staged by a material no face uses";
    EXPECT_EQ(material(1).bitmap[0], unused);
    EXPECT_EQ(material(3).bitmap[0], unused);
}

TEST_F(KqImporter3dConvert, ARecordWithoutMaterialStagesNullmaterialAndConvertsItNot)
{
    options();
    triangle("o");
    ASSERT_NE(convert(), nullptr);
    // The conversion adds this material to the record itself, as none was staged. The scene's
    // single material carries "Nullpicture" and does not come from it.
    ASSERT_EQ(count(importer->material), 1);
    EXPECT_STREQ(material(0).name, "Nullmaterial");
    EXPECT_EQ(material(0).used, 0);
    ASSERT_EQ(kq_scn3d_getnbmaterial3d(scene), 1);
    EXPECT_STREQ(kq_bitmap_getname(kq_scn3d_getindexedmaterial3d(scene, 0)->bitmap), "Nullpicture");
}

TEST_F(KqImporter3dConvert, AFaceGoesToTheBoneOfHighestScoreWhichKeepsItsNamePivotAndKeys)
{
    // Keeping pivots is switched on, as the bone's position and its key are both checked and
    // neither is kept without it.
    options([](kq_timporter3d* r) { kq_importer3d_scenesetpivotcenter(r, 1); });
    stage("mesh", {1, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    // One weight for each corner of the face. "b" and "B" name the same bone because case is
    // ignored, so two corners of 40 stand against a single corner of 100, and the pair wins.
    kq_importer3d_faceweight(importer, 100, "A", 40, "b", 40, "B");
    triangle("A", {5, 5, 5});
    // Staged as object 2, with two faces of its own. Being a bone, it loses them and receives the
    // face of the mesh, which leaves one.
    stage("B", {2, 3, 4}, {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, 3, 3}}, {{0, 1, 2}, {1, 2, 3}});
    kq_importer3d_objinsertanimquatern(importer, 2, 3, 4, 0, 0, 0, 1);
    // A mesh weighted to itself keeps no weight on itself.
    stage("self", {0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    kq_importer3d_faceweight(importer, 10, "self", 10, "self", 10, "nobody");
    ASSERT_NE(convert(), nullptr);

    EXPECT_EQ(count(object(1).face), 0) << "100 against 40 x 2 x 2 = 320";
    ASSERT_EQ(count(object(2).face), 1);
    EXPECT_EQ(count(object(0).face) + count(object(0).vertex) + count(object(3).vertex), 0) << "meshes emptied";
    kq_tobj3d* bone = named("B");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->nbface, 1) << "its own faces gone, the mesh's face received";
    EXPECT_EQ((std::vector<float>{bone->posx, bone->posy, bone->posz}), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(bone->nbquatern, 1);
    float x, y, z;
    // Corner 1 of the mesh's face is vertex 2, at (0, 0, 1). With the mesh's pivot (1, 0, 0) added
    // it stands at (1, 0, 1), and there it must still be after moving to a bone whose own pivot is
    // (2, 3, 4).
    kq_obj3d_getpointface(bone, 0, 1, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 0, 1})) << "corners keep their world places";
    EXPECT_EQ(named("A"), nullptr) << "an emptied bone without faces goes with the check";
}

TEST_F(KqImporter3dConvert, PivotsPlaceholdersAndColoursFollowTheOptions)
{
    options([](kq_timporter3d* r) { kq_importer3d_scenesetpreserveemptyobject(r, 1); });
    // Without keeping pivots the object ends up at the origin, and its pivot is added to the
    // points instead: x becomes 10, 11 and 10, which makes the sum of 31 checked below.
    stage("moved", {10, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    kq_importer3d_objinsertanimquatern(importer, 10, 0, 0, 0, 0, 0, 1);
    kq_importer3d_objinsert(importer, "empty", 3, 3, 3);
    ASSERT_NE(convert(), nullptr);
    kq_tobj3d* moved = named("moved");
    EXPECT_EQ((std::vector<float>{moved->posx, moved->posy, moved->posz}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(moved->pointsrc[0].x + moved->pointsrc[1].x + moved->pointsrc[2].x, 31.0f) << "points stay in place";
    EXPECT_EQ(moved->nbquatern, 0) << "no key without keep pivots";
    kq_tobj3d* empty = named("empty");
    ASSERT_NE(empty, nullptr);
    // An object without faces normally disappears. With the option to preserve it, it gets a
    // hidden placeholder shape of four faces.
    EXPECT_EQ(empty->nbface, 4);
    EXPECT_NE(empty->flags & KQ_OBJ3D_HIDDEN, 0u);

    // Colours: material, then object, then face; an all-zero colour is not applied.
    struct Case {
        std::array<int, 3> material, object, face;
        int expected;
    };
    // Red alone tells who won. With 10 on the material, 20 on the object and 30 on the face, the
    // result is the value of the last one that was set.
    for (const Case& c : {Case{{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, 10}, Case{{10, 0, 0}, {20, 0, 0}, {0, 0, 0}, 20},
                          Case{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, 30}, Case{{0, 0, 0}, {0, 0, 0}, {30, 0, 0}, 30}}) {
        renew();
        options();
        kq_importer3d_materialinsert(importer, "m");
        kq_importer3d_materialinsertchannel(importer, nullptr, "", "gm", 255, c.material[0], 1, 1);
        // The case without a material colour adds a second channel whose colour is zero in all
        // four parts, alpha included.
        if (c.material[0] == 0) kq_importer3d_materialinsertchannel(importer, nullptr, "", "gm", 0, 0, 0, 0);
        kq_importer3d_objinsert(importer, "o", 0, 0, 0);
        // The channel is left out when its red is 0, so the object has no colour of its own in
        // that case. The face is handled the same way below.
        if (c.object[0]) kq_importer3d_objinsertchannel(importer, "", "", 255, c.object[0], 1, 1);
        for (int v = 0; v < 3; v++) kq_importer3d_vertexinsert(importer, static_cast<float>(v % 2), 0, v / 2.0f);
        kq_importer3d_faceinsertindexed(importer, 0, 2, 1, "m");
        if (c.face[0]) kq_importer3d_faceinsertchannel(importer, 255, c.face[0], 1, 1, "", "", 0, 0, 0, 0, 0, 0);
        ASSERT_NE(convert(), nullptr);
        int32_t a, r, g, b;
        kq_obj3d_getfacecolor(named("o"), 0, 0, &a, &r, &g, &b);
        EXPECT_EQ(r, c.expected) << c.material[0] << " " << c.object[0] << " " << c.face[0];
    }
}

TEST_F(KqImporter3dConvert, ObjectAndMaterialParametersSetTheirFlags)
{
    using Set = std::function<void(kq_timporter3d*)>;
    // One setting in two forms, on the object and on the material, with the test that it reached
    // the converted object. In the smoothing group row the first form acts on the object's last
    // face.
    struct Case {
        const char* what;
        Set objectset, materialset;
        std::function<bool(kq_tobj3d*)> holds;
    };
    // Builds the test for one flag bit. The bit is captured by value because the returned function
    // is called long after this one has ended.
    const auto flag = [](uint32_t bit) { return [bit](kq_tobj3d* o) { return (o->flags & bit) != 0; }; };
    const Case cases[] = {
        {"hidden", [](auto r) { kq_importer3d_objsethidden(r, 1); }, [](auto r) { kq_importer3d_materialsethidden(r, 1); },
         flag(KQ_OBJ3D_HIDDEN)},
        {"smooth light", [](auto r) { kq_importer3d_objsetsmoothlight(r, 1); },
         [](auto r) { kq_importer3d_materialsetsmoothlight(r, 1); }, flag(KQ_OBJ3D_SMOOTHLIGHT)},
        {"simple light", [](auto r) { kq_importer3d_objsetsimplelight(r, 1); },
         [](auto r) { kq_importer3d_materialsetsimplelight(r, 1); }, flag(KQ_OBJ3D_SIMPLELIGHT)},
        {"force normal", [](auto r) { kq_importer3d_objsetforcenormal(r, 1); },
         [](auto r) { kq_importer3d_materialsetforcenormal(r, 1); }, flag(KQ_OBJ3D_FORCENORMAL)},
        {"environment light", [](auto r) { kq_importer3d_objsetenvlight(r, 1); },
         [](auto r) { kq_importer3d_materialsetenvlight(r, 1); }, flag(KQ_OBJ3D_ENVLIGHT)},
        {"reflection map", [](auto r) { kq_importer3d_objsetrefmap(r, 1); },
         [](auto r) { kq_importer3d_materialsetrefmap(r, 1); }, flag(KQ_OBJ3D_REFMAP)},
        {"lod", [](auto r) { kq_importer3d_objsetlod(r, 2); }, [](auto r) { kq_importer3d_materialsetlod(r, 2); },
         flag(KQ_OBJ3D_LOD)},
        {"collision id", [](auto r) { kq_importer3d_objsetcollisionid(r, 6); },
         [](auto r) { kq_importer3d_materialsetcollisionid(r, 6); }, [](kq_tobj3d* o) { return o->collisionid == 6; }},
        {"two-sided", [](auto r) { kq_importer3d_objsettwosided(r, 1); },
         [](auto r) { kq_importer3d_materialsettwosided(r, 1); },
         [](kq_tobj3d* o) { return (o->face[0].flags & KQ_OBJ3DFACE_DOUBLESIDED) != 0; }},
        {"effect channel", [](auto r) { kq_importer3d_objseteffectchannel(r, 1); },
         [](auto r) { kq_importer3d_materialseteffectchannel(r, 1); },
         [](kq_tobj3d* o) { return o->face[0].effectchannel == 1; }},
        {"smoothing group", [](auto r) { kq_importer3d_facesetsmoothinggroup(r, 4); },
         [](auto r) { kq_importer3d_materialsetsmoothinggroup(r, 4); },
         [](kq_tobj3d* o) { return o->face[0].smoothinggroup == 4; }},
    };
    for (const Case& c : cases) {
        // Every setting is converted three times: not set at all, set on the object, set on the
        // material. The unset run shows that the condition does not hold by itself, without which
        // the other two would prove little.
        for (int byobject : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.what) + (byobject == 1 ? " by object" : byobject == 2 ? " by material" : " unset"));
            renew();
            // The scene's own smooth light option is switched off, so that it cannot stand in for
            // the object or material setting in that row.
            options([](auto r) { kq_importer3d_scenesetsmoothlight(r, 0); });
            kq_importer3d_materialinsert(importer, "m");
            kq_importer3d_materialinsertchannel(importer, nullptr, "", "gm", 255, 255, 255, 255);
            // Setters act on the element inserted last, so the material's must run before the
            // triangle is staged and the object's after it.
            if (byobject == 2) c.materialset(importer);
            triangle("o", {0, 0, 0}, "m");
            if (byobject == 1) c.objectset(importer);
            ASSERT_NE(convert(), nullptr);
            ASSERT_NE(named("o"), nullptr);
            EXPECT_EQ(c.holds(named("o")), byobject != 0);
        }
    }
}

TEST_F(KqImporter3dConvert, NumberedObjectsBecomeOneMorphingObject)
{
    // The frame number may have one digit or be padded with a zero.
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"mrph0_body_0", "mrph0_body_1", "mrph0_body_2"},
          std::vector<const char*>{"mrph0_body_00", "mrph0_body_01"}}) {
        renew();
        options();
        for (size_t n = 0; n < names.size(); n++) {
            // Object n is shifted by n along x, so the position of its first point tells which
            // object a morph frame came from.
            triangle(names[n], {static_cast<float>(n), 0, 0});
            kq_importer3d_objinsertanimquatern(importer, 0, 0, 0, 0, 0, 0, 1);
        }
        ASSERT_NE(convert(), nullptr);
        ASSERT_EQ(kq_scn3d_getnbobj3d(scene), 1) << names[0];
        kq_tobj3d* body = kq_scn3d_getindexedobj3d(scene, 0);
        EXPECT_STREQ(body->name, names[0]);
        // The first object gives the base shape and its name, the others become frames: three
        // objects make two frames, two objects make one.
        ASSERT_EQ(body->nbmorph, static_cast<int>(names.size()) - 1);
        for (int frame = 0; frame < body->nbmorph; frame++) {
            float x, y, z;
            kq_obj3d_getindexedmorphanim(body, frame, 0, &x, &y, &z);
            // Frame 0 comes from the second object, whose first point is at x = 1, so frame f must
            // read f + 1.
            EXPECT_EQ(x, static_cast<float>(frame + 1)) << "frames in order";
        }
        EXPECT_EQ(body->nbquatern, 0) << "a morphing object carries no key";
        EXPECT_NE(printed.find("Building morph..."), std::string::npos);
    }
}

TEST_F(KqImporter3dConvert, SceneOptionsScaleWeldReleaseAndLight)
{
    struct Case {
        const char* what;
        std::function<void(kq_timporter3d*)> set;
        std::function<void(KqImporter3dConvert&)> check;
    };
    const Case cases[] = {
        {"scale 512 doubles every coordinate", [](auto r) { kq_importer3d_scenesetscale(r, 512); },
         [](KqImporter3dConvert& t) {
             EXPECT_NE(t.printed.find("Scaling..."), std::string::npos);
             // A scale of 256 means unchanged, so 512 is a factor of 2 and the point staged at x =
             // 4 ends at 8.
             EXPECT_EQ(t.named("quad")->pointsrc[2].x, 8.0f);
         }},
        {"scale 0 (no option key) leaves the scene whole", [](auto r) { kq_importer3d_scenesetscale(r, 0); },
         [](KqImporter3dConvert& t) {
             EXPECT_EQ(t.printed.find("Scaling..."), std::string::npos);
             EXPECT_EQ(t.named("quad")->pointsrc[2].x, 4.0f);
         }},
        {"ngonify forces welding", [](auto r) {
             // The shared options leave welding off, so the drop from six points to four shows
             // that asking for ngons turned it on.
             kq_importer3d_scenesetngonify(r, 1);
             kq_importer3d_scenesetoptimizationlevel(r, 1);
         },
         [](KqImporter3dConvert& t) { EXPECT_EQ(t.named("quad")->nbpoint, 4); }},
        {"without welding the points stay", [](auto) {},
         [](KqImporter3dConvert& t) { EXPECT_EQ(t.named("quad")->nbpoint, 6); }},
        {"light spheres kept hidden", [](auto r) { kq_importer3d_scenesetreleaselight(r, 0); },
         [](KqImporter3dConvert& t) {
             ASSERT_NE(t.named("light_lamp"), nullptr);
             EXPECT_NE(t.named("light_lamp")->flags & KQ_OBJ3D_HIDDEN, 0u);
         }},
        {"first frame released", [](auto r) {
             // Keeping pivots is needed in this case too. Without it the object would carry no key
             // anyway, and the count of 0 would say nothing about releasing the first frame.
             kq_importer3d_scenesetreleasefirstframe(r, 1);
             kq_importer3d_scenesetpivotcenter(r, 1);
         },
         [](KqImporter3dConvert& t) { EXPECT_EQ(t.named("quad")->nbquatern, 0); }},
        {"first frame kept", [](auto r) { kq_importer3d_scenesetpivotcenter(r, 1); },
         [](KqImporter3dConvert& t) { EXPECT_EQ(t.named("quad")->nbquatern, 1); }},
        {"level 0 adds each light as ambient", [](auto r) {
             kq_importer3d_scenesetoptimizationlevel(r, 0);
             // Ngons are requested at level 0 too, yet the six points stay separate.
             kq_importer3d_scenesetngonify(r, 1);
             kq_importer3d_scenesetambientlight(r, 1, 2, 3);
         },
         [](KqImporter3dConvert& t) {
             EXPECT_EQ(t.named("quad")->nbpoint, 6) << "no welding";
             for (int p = 0; p < t.named("quad")->nbpointface; p++) {
                 const uint8_t* c = t.named("quad")->pointface[p].color;
                 // Ambient (1, 2, 3) plus the lamp's full (200, 100, 50) gives (201, 102, 53) at
                 // every point, however far it is from the lamp.
                 EXPECT_EQ((std::vector<int>{c[1], c[2], c[3]}), (std::vector<int>{201, 102, 53})) << p;
             }
         }},
        {"fast radiosity shoots unshadowed lights", [](auto r) {
             kq_importer3d_scenesetlightradiosity(r, 1);
             kq_importer3d_scenesetfastradiosity(r, 1);
         },
         [](KqImporter3dConvert& t) {
             const size_t radiosity = t.printed.find("Rendering radiosity...");
             ASSERT_NE(radiosity, std::string::npos);
             // The search starts at the radiosity title, because the lighting done before it
             // prints titles of its own that would match too.
             EXPECT_EQ(t.printed.find("Adding raytraced omni...", radiosity), std::string::npos);
             EXPECT_NE(t.printed.find("Adding omni...", radiosity), std::string::npos);
         }},
        {"full radiosity shoots shadowed lights", [](auto r) {
             kq_importer3d_scenesetlightradiosity(r, 1);
             kq_importer3d_scenesetfastradiosity(r, 0);
         },
         [](KqImporter3dConvert& t) {
             const size_t radiosity = t.printed.find("Rendering radiosity...");
             ASSERT_NE(radiosity, std::string::npos);
             EXPECT_NE(t.printed.find("Adding raytraced omni...", radiosity), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);

        renew();
        options(c.set);
        // Two triangles with three vertices each, so the corners on the shared edge exist twice:
        // vertices 0 and 3 coincide, and so do 2 and 4. Welding them leaves four of the six
        // points.
        stage("quad", {0, 0, 0}, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 0}, {4, 0, 4}, {0, 0, 4}},
              {{0, 2, 1}, {3, 5, 4}});
        // One key, which the first frame cases look for, and a lamp above the middle of the quad,
        // which the light cases use.
        kq_importer3d_objinsertanimquatern(importer, 0, 0, 0, 0, 0, 0, 1);
        kq_importer3d_lightinsert(importer, "lamp", 2, 2, 2, 10, 200, 100, 50);
        ASSERT_NE(convert(), nullptr);
        ASSERT_NE(named("quad"), nullptr);
        c.check(*this);
    }
}

TEST_F(KqImporter3dConvert, FaceMapsReachTheirObjectAfterTheWeldEmptiedAnother)
{
    options([](auto r) { kq_importer3d_scenesetwelding(r, 1); });
    // Three points within the welding distance: the weld leaves nothing of it.
    stage("crumb", {0, 0, 0}, {{0, 0, 0}, {0.01f, 0, 0}, {0, 0, 0.01f}}, {{0, 2, 1}});
    // Staged second, but the first object left in the scene once the crumb is gone. Its face map
    // must therefore find it by something other than its position in the record.
    stage("wall", {0, 0, 0}, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 2, 1}});
    kq_importer3d_objsetfacemap(importer, 1);
    ASSERT_NE(convert(), nullptr);
    EXPECT_EQ(named("crumb"), nullptr);
    kq_tobj3d* wall = named("wall");
    ASSERT_NE(wall, nullptr);
    // The wall's face was staged without texture coordinates, so a sum that differs from 0 can
    // only come from the face mapping.
    float spread = 0;
    for (int p = 0; p < wall->nbpointface; p++) spread += wall->pointface[p].u[0] + wall->pointface[p].v[0];
    EXPECT_NE(spread, 0.0f) << "the wall was face-mapped";
}

} // namespace
