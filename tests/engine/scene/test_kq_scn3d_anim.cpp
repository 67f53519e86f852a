// Animation tracks of whole scenes: halving, appending with its refusals and warnings, the exported
// animation file read back, and the camera keys from C and from scripts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Key k of a track: every float a distinct function of k.
kq_teng3dquatern keyof(float k) { return {k, 10 + k, 20 + k, 30 + k, 40 + k, 50 + k, 60 + k}; }

kq_teng3dquatern meanof(float a, float b)
{
    const kq_teng3dquatern x = keyof(a), y = keyof(b);
    return {(x.px + y.px) * 0.5f, (x.py + y.py) * 0.5f, (x.pz + y.pz) * 0.5f, (x.qx + y.qx) * 0.5f,
            (x.qy + y.qy) * 0.5f, (x.qz + y.qz) * 0.5f, (x.qw + y.qw) * 0.5f};
}

// Comparing whole vectors makes a failure print all seven numbers. Exact equality is fine here,
// since the keys are small whole numbers or halves of them.
void expectkey(const kq_teng3dquatern& got, const kq_teng3dquatern& want, const std::string& what)
{
    EXPECT_EQ(std::vector<float>({got.px, got.py, got.pz, got.qx, got.qy, got.qz, got.qw}),
              std::vector<float>({want.px, want.py, want.pz, want.qx, want.qy, want.qz, want.qw}))
        << what;
}

// Adds builders for camera and object tracks to the scene editing fixture. Key k of a track is
// keyof(k), so a key found later tells where it came from. The file cache and the console are
// installed as well, because tests here load exported files and read warnings back from the
// console.
class KqScn3dAnim : public KqScn3dEditTest {
protected:
    void SetUp() override
    {
        KqScn3dEditTest::SetUp();
        use([] { kq_file_setcachesize(8192); }, [] { kq_file_uninstall(); });
        use(kq_console_install, kq_console_uninstall);
    }

    // Appends keys 0 to n - 1 and then recounts the scene's longest track, which also takes in any
    // object keys added earlier.
    static void addcamerakeys(kq_tscn3d* target, int n)
    {
        for (int k = 0; k < n; ++k) {
            const kq_teng3dquatern key = keyof(static_cast<float>(k));
            addcamerakey(target, &key);
        }
        kq_scn3d_updatenbmaxanim(target);
    }

    // The insert takes its keys from another scene, so the single key is dressed up as one. That
    // scene only borrows the key and must not be freed. Inserting at the current count appends.
    static void addcamerakey(kq_tscn3d* target, const kq_teng3dquatern* key)
    {
        kq_tscn3d one{};
        one.nbcamera = 1;
        one.camera = const_cast<kq_teng3dquatern*>(key);
        kq_scn3d_insertcameraanim(target, target->nbcamera, &one);
    }

    // This function sees only the object, so the scene's nbmaxanim is not updated; a caller that
    // depends on it has to recount.
    static void addobjectkeys(kq_tobj3d* object, int n)
    {
        for (int k = 0; k < n; ++k) {
            const kq_teng3dquatern key = keyof(static_cast<float>(k));
            kq_obj3d_insertquaternanim(object, k, &key);
        }
    }

    // A scene holding one animated triangle object per name.
    kq_tscn3d* animation(std::initializer_list<const char*> names, int keys)
    {
        // addtriangle() and obj() work on the fixture's scene, so the new scene takes its place
        // while it is filled and the two are swapped back at the end. The caller owns the returned
        // scene and frees it.
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        for (const char* name : names) {
            const int i = addtriangle();
            kq_obj3d_setname(obj(i), name);
            addobjectkeys(obj(i), keys);
        }
        kq_scn3d_updatenbmaxanim(scene);
        std::swap(scene, own);
        return own;
    }

    // Returns the last n console rows from top to bottom and puts "!" before those in the error
    // colour, so one comparison covers both text and colour.
    static std::vector<std::string> redrows(int n)
    {
        std::vector<std::string> rows;
        const kq_tconsolering* ring = kq_console_getring();
        for (int row = KQ_CONSOLE_ROWS - n; row < KQ_CONSOLE_ROWS; ++row)
            rows.push_back((ring->color[row] == 0xF800 ? "!" : "") + kq_consolerow(row));
        return rows;
    }
};

TEST_F(KqScn3dAnim, HalvingMergesCameraPairsAndKeepsTheFirstObjectKey)
{
    struct Case {
        int camerakeys, objectkeys;
        std::vector<kq_teng3dquatern> camera, object;
    };
    // Camera tracks start with the mean of keys 0 and 1, while object tracks keep key 0 as it is.
    // The end depends on the length: four keys finish with an unchanged key 3, six with the mean
    // of keys 4 and 5.
    const std::vector<Case> cases = {
        {4, 0, {meanof(0, 1), keyof(3)}, {}},
        {6, 0, {meanof(0, 1), meanof(2, 3), meanof(4, 5)}, {}},
        {0, 4, {}, {keyof(0), keyof(3)}},
        {0, 6, {}, {keyof(0), meanof(2, 3), meanof(4, 5)}},
    };
    for (const Case& c : cases) {
        kq_tscn3d* s = kq_scn3d_new();
        // addtriangle() adds to the fixture's scene, so s takes its place for that one call.
        std::swap(s, scene);
        const int i = addtriangle();
        std::swap(s, scene);
        addcamerakeys(s, c.camerakeys);
        addobjectkeys(&s->obj3d[i], c.objectkeys);
        kq_scn3d_updatenbmaxanim(s);
        // As unsigned, -2 is 0xfffffffe, and shifting right by one gives 0x7fffffff. A signed
        // shift would give -1, so the value tells the two apart.
        s->cameraspeed = s->quaternspeed = s->morphspeed = -2;
        const std::string what = std::to_string(c.camerakeys) + " camera, " + std::to_string(c.objectkeys) + " object";
        EXPECT_EQ(kq_scn3d_optimizeanim(s), 1) << what;
        ASSERT_EQ(s->nbcamera, static_cast<int>(c.camera.size())) << what;
        for (size_t k = 0; k < c.camera.size(); ++k) expectkey(s->camera[k], c.camera[k], what);
        ASSERT_EQ(s->obj3d[i].nbquatern, static_cast<int>(c.object.size())) << what;
        for (size_t k = 0; k < c.object.size(); ++k) expectkey(s->obj3d[i].quatern[k], c.object[k], what);
        EXPECT_EQ(s->cameraspeed, 0x7fffffff) << "speeds shift as unsigned";
        // The frame count is brought up to date with the longer of the halved tracks: six camera
        // keys and no object keys give 3.
        EXPECT_EQ(s->nbmaxanim, static_cast<int>(std::max(c.camera.size(), c.object.size())));
        kq_scn3d_free(s);
    }
}

TEST_F(KqScn3dAnim, TwoFramesOnlyHalveTheSpeeds)
{
    addcamerakeys(scene, 2);
    // Speeds are halved even when the keys stay, and an odd one loses its lowest bit: 0x10000
    // becomes 0x8000 and 7 becomes 3. The return value 0 says that no keys were merged.
    scene->cameraspeed = scene->quaternspeed = 0x10000, scene->morphspeed = 7;
    EXPECT_EQ(kq_scn3d_optimizeanim(scene), 0);
    EXPECT_EQ(std::vector<int>({scene->cameraspeed, scene->quaternspeed, scene->morphspeed}),
              std::vector<int>({0x8000, 0x8000, 3}));
    ASSERT_EQ(scene->nbcamera, 2);
    expectkey(scene->camera[0], keyof(0), "key 0");
    expectkey(scene->camera[1], keyof(1), "key 1");
    EXPECT_EQ(kq_scn3d_optimizeanim(nullptr), 0);
}

TEST_F(KqScn3dAnim, HalvingMergesMorphFramesLikeKeys)
{
    const int i = addtriangle();
    for (int f = 0; f < 4; ++f) {
        kq_obj3d_insertmorphanim(obj(i), f);
        // The x of point p in frame f is 10f + p, so point 2 has 2, 12, 22 and 32 over the four
        // frames. A final 32 is therefore frame 3 unchanged; a mean of the last two frames would
        // be 27.
        for (int p = 0; p < 3; ++p) kq_obj3d_setindexedmorphanim(obj(i), f, p, f * 10.0f + p, 0, 0);
    }
    kq_scn3d_updatenbmaxanim(scene);
    ASSERT_EQ(scene->nbmaxanim, 4);
    kq_scn3d_optimizeanim(scene);
    ASSERT_EQ(obj(i)->nbmorph, 2);
    float x, y, z;
    kq_obj3d_getindexedmorphanim(obj(i), 0, 2, &x, &y, &z);
    EXPECT_EQ(x, 2.0f) << "frame 0 stays";
    kq_obj3d_getindexedmorphanim(obj(i), 1, 2, &x, &y, &z);
    EXPECT_EQ(x, 32.0f) << "the last frame is copied";
}

TEST_F(KqScn3dAnim, InsertingAppendsEveryMatchAndWarnsInRed)
{
    const int a = addtriangle(), b = addtriangle();
    kq_obj3d_setname(obj(a), "Arm");
    kq_obj3d_setname(obj(b), "Leg");
    addobjectkeys(obj(a), 1);
    // Both names match "Arm" when case is ignored, and each brings two keys: 1 + 2 + 2 = 5. "Leg"
    // has no match at all.
    kq_tscn3d* anim = animation({"ARM", "arm"}, 2);
    addcamerakeys(anim, 2);
    kq_scn3d_insertanim(scene, 1, anim);
    EXPECT_EQ(obj(a)->nbquatern, 5) << "both matches inserted after key 0";
    expectkey(obj(a)->quatern[0], keyof(0), "the old key stays first");
    EXPECT_EQ(obj(b)->nbquatern, 0);
    EXPECT_EQ(scene->nbcamera, 0) << "camera keys go only within 0 .. key count";
    EXPECT_EQ(scene->nbmaxanim, 5);
    // One call produces all five rows: a doubled match and a missing one each take a message and a
    // name, and a summary line closes the list.
    EXPECT_EQ(redrows(5), (std::vector<std::string>{"!kq_scn3d_insertanim() warning, multiple object animation found:",
                                                    "!Arm", "!kq_scn3d_insertanim() warning, animation object not found:",
                                                    "!Leg", "!kq_scn3d_insertanim() warning, object animation missing."}));
    // The camera track is still empty, so 0 is the one position it accepts; the earlier insert at
    // 1 lay beyond its end.
    kq_scn3d_insertanim(scene, 0, anim);
    EXPECT_EQ(scene->nbcamera, 2) << "at frame 0 the camera keys go in";
    kq_scn3d_free(anim);
}

TEST_F(KqScn3dAnim, RefusedAnimationsChangeNothing)
{
    const int a = addtriangle();
    kq_obj3d_setname(obj(a), "arm");
    struct Case {
        int objectkeys, camerakeys;
        const char* line;
    };
    // The first scene has no keys of any kind. The second has three object keys against two camera
    // keys, and a camera track must be as long as nbmaxanim.
    for (const Case& c : {Case{0, 0, "!kq_scn3d_insertanim() error, no animation found!"},
                          Case{3, 2, "!kq_scn3d_insertanim() error, camera animation differ nbmaxanim!"}}) {
        kq_tscn3d* anim = animation({"arm"}, c.objectkeys);
        addcamerakeys(anim, c.camerakeys);
        kq_scn3d_insertanim(scene, 0, anim);
        EXPECT_EQ(obj(a)->nbquatern, 0) << c.line;
        EXPECT_EQ(scene->nbcamera, 0) << c.line;
        EXPECT_EQ(redrows(1), std::vector<std::string>{c.line});
        kq_scn3d_free(anim);
    }
}

TEST_F(KqScn3dAnim, AnObjectWithoutTracksIsReported)
{
    const int a = addtriangle();
    kq_obj3d_setname(obj(a), "arm");
    kq_tscn3d* anim = animation({"arm", "leg"}, 0);
    // Only "leg" gets keys, so after the recount the scene as a whole does have frames and passes
    // the first check. The refusal then comes from "arm", which matches by name but has an empty
    // track.
    addobjectkeys(&anim->obj3d[1], 2);
    kq_scn3d_updatenbmaxanim(anim);
    kq_scn3d_insertanim(scene, 0, anim);
    EXPECT_EQ(redrows(1), std::vector<std::string>{"!kq_scn3d_insertanim() error, object have no animation!"});
    EXPECT_EQ(obj(a)->nbquatern, 0);
    kq_scn3d_free(anim);
}

TEST_F(KqScn3dAnim, ExportedAnimationReadsBackAsTetrahedraWithTheKeys)
{
    const int parent = addquadobject(addmaterial("wood"));
    const int child = addtriangle();
    kq_obj3d_setname(obj(child), "child");
    kq_scn3d_linkobj3d(scene, child, parent);
    addobjectkeys(obj(parent), 3);
    // The morph frame is there to show that it is left out of the exported file while the scene
    // keeps it.
    kq_obj3d_insertmorphanim(obj(child), 0);
    addcamerakeys(scene, 3);
    scene->quaternspeed = 0x1234;
    // Noted before the export, which writes other geometry in place of the objects' own; the scene
    // must come out with its meshes unchanged.
    const int faces = obj(parent)->nbface, points = obj(parent)->nbpoint;

    kq_filememory_directcreate("a.anm");
    kq_scn3d_exportanim(scene, "a.anm");
    kq_tscn3d* loaded = kq_scn3d_load("a.anm");
    kq_filememory_uninstall("a.anm");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->nbobj3d, 2);
    // Whatever its shape, each object is written as a tetrahedron with four points and four faces.
    // Names, parent links and keys are what the file has to preserve.
    for (int i = 0; i < 2; ++i) {
        const kq_tobj3d& o = loaded->obj3d[i];
        EXPECT_EQ(o.nbpoint, 4);
        EXPECT_EQ(o.nbface, 4);
        EXPECT_EQ(kq_obj3d_getnbtriangle(const_cast<kq_tobj3d*>(&o)), 4);
        EXPECT_EQ(o.nbmorph, 0);
        EXPECT_EQ(o.nbmorphpoint, 0);
    }
    EXPECT_STREQ(loaded->obj3d[1].name, "child");
    EXPECT_EQ(loaded->obj3d[1].parent, 0);
    ASSERT_EQ(loaded->obj3d[0].nbquatern, 3);
    expectkey(loaded->obj3d[0].quatern[2], keyof(2), "object key");
    ASSERT_EQ(loaded->nbcamera, 3);
    expectkey(loaded->camera[1], keyof(1), "camera key");
    EXPECT_EQ(loaded->quaternspeed, 0x1234);
    EXPECT_EQ(kq_bitmap_getname(loaded->material[0].bitmap), std::string("Nullpicture")) << "no picture is kept";
    kq_scn3d_free(loaded);
    EXPECT_EQ(obj(parent)->nbface, faces) << "the scene stays";
    EXPECT_EQ(obj(parent)->nbpoint, points);
    EXPECT_EQ(obj(child)->nbmorph, 1);
}

TEST_F(KqScn3dAnim, DeletingAndFreeingFrames)
{
    const int a = addtriangle();
    addobjectkeys(obj(a), 5);
    addcamerakeys(scene, 3);
    // Two frames go from frame 1 on: object keys 0 1 2 3 4 become 0 3 4, and camera keys 0 1 2
    // become 0.
    kq_scn3d_deleteanim(scene, 1, 2);
    EXPECT_EQ(obj(a)->nbquatern, 3);
    expectkey(obj(a)->quatern[1], keyof(3), "keys 1 and 2 gone");
    EXPECT_EQ(scene->nbcamera, 1);
    // Frames 1 to 3 are asked for, but the track ends at 2. Such a range is ignored whole, not cut
    // down to fit.
    kq_scn3d_deleteanim(scene, 1, 3);
    EXPECT_EQ(obj(a)->nbquatern, 3) << "past the end nothing goes";
    EXPECT_EQ(scene->nbmaxanim, 3);
    kq_scn3d_freecameraanim(scene);
    EXPECT_EQ(scene->nbcamera, 0);
    EXPECT_EQ(scene->nbmaxanim, 3) << "freeing camera keys does not recount";
    kq_scn3d_freeanim(scene);
    EXPECT_EQ(obj(a)->nbquatern, 0);
    EXPECT_EQ(scene->nbmaxanim, 0);
}

TEST_F(KqScn3dAnim, CameraKeysByAngle)
{
    // The second insert at 0 pushes this key to place 1, where it is read back below. The third
    // asks for place 5 with two keys present and is refused.
    kq_scn3d_insertcameraanimangle(scene, 0, 1.5f, 2.5f, 3.5f, 100, -200, 8191);
    kq_scn3d_insertcameraanimangle(scene, 0, 9, 9, 9, 1, 2, 3);
    kq_scn3d_insertcameraanimangle(scene, 5, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(scene->nbcamera, 2);
    EXPECT_EQ(scene->nbmaxanim, 0) << "not recounted";
    EXPECT_EQ(kq_scn3d_getnbcameraanim(scene), 2);
    // The angles are stored as floats in qx, qy and qz and read back as integers cut towards zero,
    // so -2.75 gives -2 and not -3.
    scene->camera[1].qx = -2.75f;
    float x, y, z;
    int32_t ax, ay, az;
    kq_scn3d_getcameraanimangle(scene, 1, &x, &y, &z, &ax, &ay, &az);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(std::vector<int>({ax, ay, az}), std::vector<int>({-2, -200, 8191}));
    EXPECT_EQ(scene->camera[1].qw, 0.0f);
    // Place 2 is just past the two keys, and all six outputs, still holding the previous key's
    // values, must be set to zero.
    kq_scn3d_getcameraanimangle(scene, 2, &x, &y, &z, &ax, &ay, &az);
    EXPECT_EQ(std::vector<float>({x, y, z, static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)}),
              std::vector<float>(6, 0.0f));
}

TEST_F(KqScn3dAnim, ScriptsInsertAndDeleteCameraKeysButNeverKeyZero)
{
    use([] { kq_zad_install(); },
        [] {
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim k,void
dim st,int
label insert
  callcfunction kq_scn3d_insertcameraanimarray,s,1,2,k
  ret
label delete
  callcfunction kq_scn3d_deletecameraanim,s,st,1
  ret
)",
                                      kq_scn3d_ginstall);
    addcamerakeys(scene, 2);
    const kq_teng3dquatern keys[2] = {keyof(7), keyof(8)};
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    kq_zadasm_variable("main::k")->value.p = reinterpret_cast<kq_ptrint>(keys);
    kq_zad_execute(gel, kq_zadasm_label(gel, "insert"), 0, 0.0f, 0);
    // Two keys inserted at place 1 between old keys 0 and 1 give the order 0, 7, 8, 1.
    ASSERT_EQ(scene->nbcamera, 4);
    expectkey(scene->camera[1], keyof(7), "inserted before key 1");
    expectkey(scene->camera[3], keyof(1), "old key 1 last");
    // The script call recounts the frames itself, unlike the insert by angle.
    EXPECT_EQ(scene->nbmaxanim, 4);
    // Start 0 is refused outright, so a script cannot remove the first camera key. With start 1
    // the order 0, 7, 8, 1 becomes 0, 8, 1.
    kq_zadasm_variable("main::st")->value.i = 0;
    kq_zad_execute(gel, kq_zadasm_label(gel, "delete"), 0, 0.0f, 0);
    EXPECT_EQ(scene->nbcamera, 4) << "start 0 deletes nothing";
    kq_zadasm_variable("main::st")->value.i = 1;
    kq_zad_execute(gel, kq_zadasm_label(gel, "delete"), 0, 0.0f, 0);
    EXPECT_EQ(scene->nbcamera, 3);
    expectkey(scene->camera[1], keyof(8), "key 1 deleted");
    EXPECT_EQ(scene->nbmaxanim, 3);
}

}  // namespace
