// The scene record's release, the classification of its objects for the display lists, the
// renderer upload with its texture rings, and the environment light.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_field.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/engine/scene/kq_scn3d_fixture.h"

namespace {

using KqScn3dInstall = KqScn3dTest;

// Checks what happens to a scene between being built and being released: its objects are marked
// for the display lists, geometry and materials go to the driver, texture rings are built and lit
// colours computed. The driver is replaced by hooks that record each call and the scene's state at
// that moment in the global uploads, so the order of steps inside kq_scn3d_install can be tested
// as well as its result. Install writes marks, handles and the engine's loaded material pointer,
// and uninstall takes them back. The remaining tests call the release, lighting and unlink
// functions directly.
constexpr uint32_t STATIC = KQ_OBJ3D_STATICGEOM, DYNAMIC = KQ_OBJ3D_DYNAMICGEOM, FAST = KQ_OBJ3D_FASTGEOM;
// Masks out the other object flags, so that a comparison sees the three class bits alone.
constexpr uint32_t MARKS = STATIC | DYNAMIC | FAST;

// One row of the classification table: the scene flags are set first, then change alters the scene
// or its single triangle, and marks holds the class bits expected afterwards.
struct tclasscase {
    const char* what;
    uint32_t sceneflags;
    std::function<void(kq_tscn3d*, kq_tobj3d*)> change;
    uint32_t marks;
};

TEST_F(KqScn3dInstall, ObjectsAreClassifiedByTheirFacesAndFlags)
{
    // No row expects static and dynamic together, while the fast mark comes and goes independently
    // of them. A second channel costs the fast mark, mode 1 on the first channel or double-sided
    // faces cost the static one, and blending or an animated material costs both. A material index
    // outside the array counts as an ordinary still material.
    const std::vector<tclasscase> cases = {
        {"plain", 0, [](kq_tscn3d*, kq_tobj3d*) {}, STATIC | FAST},
        {"mode 1 face", 0, [](kq_tscn3d*, kq_tobj3d* o) { o->face[0].render[0] = 1; }, FAST},
        {"mode 1 on channel 1", 0,
         [](kq_tscn3d*, kq_tobj3d* o) { o->face[0].nbchannel = 2, o->face[0].render[1] = 1; }, 0},
        {"two channels", 0, [](kq_tscn3d*, kq_tobj3d* o) { o->face[0].nbchannel = 2, o->face[0].render[1] = 5; },
         STATIC},
        {"morphing", 0, [](kq_tscn3d*, kq_tobj3d* o) { kq_obj3d_insertmorphanim(o, 0); }, DYNAMIC | FAST},
        {"morphing, flag 8", KQ_SCN3D_NODYNAMICGEOM, [](kq_tscn3d*, kq_tobj3d* o) { kq_obj3d_insertmorphanim(o, 0); },
         FAST},
        {"environment map", 0, [](kq_tscn3d*, kq_tobj3d* o) { kq_obj3d_setenvmap(o); }, DYNAMIC | FAST},
        {"environment map, flag 8", KQ_SCN3D_NODYNAMICGEOM, [](kq_tscn3d*, kq_tobj3d* o) { kq_obj3d_setenvmap(o); },
         FAST},
        {"sprite", 0, [](kq_tscn3d*, kq_tobj3d* o) { kq_obj3d_setsprite(o); }, DYNAMIC | FAST},
        {"flag 4", KQ_SCN3D_NOSTATICGEOM, [](kq_tscn3d*, kq_tobj3d*) {}, DYNAMIC | FAST},
        {"double-sided", 0, [](kq_tscn3d*, kq_tobj3d* o) { o->face[0].flags = KQ_OBJ3DFACE_DOUBLESIDED; }, FAST},
        {"blended", 0, [](kq_tscn3d*, kq_tobj3d* o) { o->face[0].flags = KQ_OBJ3DFACE_BLENDED; }, 0},
        {"animated material", 0,
         [](kq_tscn3d* s, kq_tobj3d*) { kq_material3d_setanimationtypescroll(&s->material[0]); }, 0},
        {"material outside the array", 0, [](kq_tscn3d*, kq_tobj3d* o) { o->face[0].material[0] = 9; },
         STATIC | FAST},
        {"no faces", 0, [](kq_tscn3d*, kq_tobj3d* o) { kq_obj3d_deleteface(o, 0); }, STATIC | FAST},
    };
    for (const tclasscase& c : cases) {
        // Each row gets a new scene, because a change such as a morph frame or a deleted face
        // would carry over into the next. The last scene stays in the fixture's member, which
        // releases it.
        kq_scn3d_free(scene);
        scene = kq_scn3d_new();
        addmaterial("wall");
        addtriangle();
        scene->flags = c.sceneflags;
        obj(0)->flags |= MARKS;  // stale marks are cleared first
        c.change(scene, obj(0));
        kq_scn3d_checkgeom(scene);
        EXPECT_EQ(obj(0)->flags & MARKS, c.marks) << c.what;
    }
}

// Hooks standing for the driver's geometry and material uploads: they note what they see.
struct tuploads {
    void* statichandle = nullptr;  // what the static load answers
    std::vector<std::string> calls;
    std::vector<uint32_t> marksatload;        // object 0's marks when the static load runs
    std::vector<int32_t> successoratupload;   // material 0's successor when the materials go up
    // The handles passed to the two unload hooks, in the order of the calls.
    std::vector<kq_ptrint> unloaded;
};
// The hooks are plain functions, so what they record has to be global. SetUp resets it for each
// test.
tuploads uploads;
// Only its address matters: it serves as a handle that is not null.
int uploadmarker;

// A hook finds its arguments in the plugin record and not in its own parameters. The first slot
// holds the scene when geometry is loaded and the handle when it is unloaded.
kq_ptrint hookparameter() { return ptr_tplugin->parameter[0]; }

// The answer is settable per test: null stands for a driver that could not take the static
// geometry.
void* loadstatic(kq_tgelcontainer*, kq_tplugin*)
{
    uploads.calls.push_back("loadstatic");
    const auto* s = reinterpret_cast<kq_tscn3d*>(hookparameter());
    uploads.marksatload.push_back(s->obj3d[0].flags & MARKS);
    return uploads.statichandle;
}

// Notes the marks of object 0, the static one, as well. That shows whether a failed static load
// had already been dealt with by the time this one runs.
void* loaddynamic(kq_tgelcontainer*, kq_tplugin*)
{
    uploads.calls.push_back("loaddynamic");
    const auto* s = reinterpret_cast<kq_tscn3d*>(hookparameter());
    uploads.marksatload.push_back(s->obj3d[0].flags & MARKS);
    return &uploadmarker;
}

int unloadstatic(kq_tgelcontainer*, kq_tplugin*)
{
    uploads.calls.push_back("unloadstatic");
    uploads.unloaded.push_back(hookparameter());
    return 0;
}

int unloaddynamic(kq_tgelcontainer*, kq_tplugin*)
{
    uploads.calls.push_back("unloaddynamic");
    uploads.unloaded.push_back(hookparameter());
    return 0;
}

// The second slot holds the material array. Reading the successor here, during the upload, shows
// whether the rings had been built by then.
int loadmaterial(kq_tgelcontainer*, kq_tplugin*)
{
    uploads.calls.push_back("loadmaterial");
    uploads.successoratupload.push_back(reinterpret_cast<kq_tmaterial3d*>(ptr_tplugin->parameter[1])->successor);
    return 0;
}

int unloadmaterial(kq_tgelcontainer*, kq_tplugin*)
{
    uploads.calls.push_back("unloadmaterial");
    return 0;
}

class KqScn3dUpload : public KqScn3dTest {
protected:
    // The recorder outlives a test, so it is replaced before the hooks go in. The engine flags
    // then describe a hardware renderer with a depth buffer and both kinds of lists, the setting
    // in which every upload takes place.
    void SetUp() override
    {
        KqScn3dTest::SetUp();
        uploads = tuploads{};
        uploads.statichandle = &uploadmarker;
        kq_plugin_callbackinsert("kq_driver_render3dloadstaticgeomcb", loadstatic);
        kq_plugin_callbackinsert("kq_driver_render3dloaddynamicgeomcb", loaddynamic);
        kq_plugin_callbackinsert("kq_driver_render3dunloadstaticgeomcb", unloadstatic);
        kq_plugin_callbackinsert("kq_driver_render3dunloaddynamicgeomcb",
                                 unloaddynamic);
        kq_plugin_callbackinsert("kq_driver_render3dloadmaterialcb", loadmaterial);
        kq_plugin_callbackinsert("kq_driver_render3dunloadmaterialcb",
                                 unloadmaterial);
        ptr_teng3d->flags = KQ_ENG3D_FLAG_HARDWARE | KQ_ENG3D_FLAG_DEPTHBUFFER | KQ_ENG3D_FLAG_STATICGEOM |
                            KQ_ENG3D_FLAG_DYNAMICGEOM;
    }

    // Object 0 static, object 1 morphing (dynamic), both fast; one still material.
    void buildscene()
    {
        addmaterial("wall");
        addtriangle();
        // The morph frame is what makes the second triangle dynamic.
        kq_obj3d_insertmorphanim(obj(addtriangle()), 0);
    }

    std::vector<uint32_t> marks()
    {
        std::vector<uint32_t> all;
        for (int i = 0; i < scene->nbobj3d; ++i) all.push_back(obj(i)->flags & MARKS);
        return all;
    }
};

TEST_F(KqScn3dUpload, InstallRunsItsStepsInOrderAndKeepsWhatTheDriverTook)
{
    buildscene();
    // Gives one corner a known baked value, so that the lit colour computed by install can be
    // checked below.
    scene->obj3d[0].pointface[0].color[1] = 200;
    kq_scn3d_install(scene);
    EXPECT_EQ(uploads.calls, (std::vector<std::string>{"loadstatic", "loaddynamic", "loadmaterial"}));
    // The objects were classified before the geometry went up, the materials numbered after.
    EXPECT_EQ(uploads.marksatload, (std::vector<uint32_t>{STATIC | FAST, STATIC | FAST}));
    EXPECT_EQ(uploads.successoratupload, std::vector<int32_t>{0});
    // A new material still has successor 0 when it is uploaded. The rings are built after that,
    // and a material without one ends up with -1.
    EXPECT_EQ(scene->material[0].successor, -1);
    EXPECT_EQ(scene->staticgeomhandle, &uploadmarker);
    EXPECT_EQ(scene->dynamicgeomhandle, &uploadmarker);
    EXPECT_EQ(marks(), (std::vector<uint32_t>{STATIC | FAST, DYNAMIC | FAST}));
    EXPECT_EQ(obj(0)->scene, scene);
    EXPECT_EQ(obj(0)->pointface[0].colordst[1], 200);  // relit from the baked colour at full light
    EXPECT_EQ(ptr_teng3d->loadedmaterial, scene->material);

    // Cleared so that the next list holds the calls of the uninstall alone.
    uploads.calls.clear();
    kq_scn3d_uninstall(scene);
    EXPECT_EQ(uploads.calls, (std::vector<std::string>{"unloadmaterial", "unloadstatic", "unloaddynamic"}));
    // Both handles are the same marker, so this shows that each unload got a handle; which
    // geometry came first is told by the call list above.
    EXPECT_EQ(uploads.unloaded, (std::vector<kq_ptrint>{reinterpret_cast<kq_ptrint>(&uploadmarker),
                                                        reinterpret_cast<kq_ptrint>(&uploadmarker)}));
    EXPECT_EQ(scene->staticgeomhandle, nullptr);
    EXPECT_EQ(scene->dynamicgeomhandle, nullptr);
    // Uninstall removes the fast mark as well, although no driver handle belongs to it.
    EXPECT_EQ(marks(), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(ptr_teng3d->loadedmaterial, nullptr);

    // Installing again has to classify the objects anew, since the marks were cleared by the
    // uninstall.
    kq_scn3d_install(scene);
    EXPECT_EQ(marks(), (std::vector<uint32_t>{STATIC | FAST, DYNAMIC | FAST})) << "a second install";
}

TEST_F(KqScn3dUpload, AFailingUploadClearsItsMarksOnly)
{
    buildscene();
    uploads.statichandle = nullptr;
    kq_scn3d_install(scene);
    // The dynamic load already sees the static marks gone.
    EXPECT_EQ(uploads.marksatload, (std::vector<uint32_t>{STATIC | FAST, FAST}));
    // With a null handle object 0 loses only its static mark and stays fast, and object 1 is
    // untouched. The null handle also tells the uninstall below to leave out the static unload.
    EXPECT_EQ(scene->staticgeomhandle, nullptr);
    EXPECT_EQ(marks(), (std::vector<uint32_t>{FAST, DYNAMIC | FAST}));
    uploads.calls.clear();
    kq_scn3d_uninstall(scene);
    EXPECT_EQ(uploads.calls, (std::vector<std::string>{"unloadmaterial", "unloaddynamic"}));
}

TEST_F(KqScn3dUpload, EngineAndSceneFlagsDecideWhatGoesUp)
{
    struct tcase {
        const char* what;
        uint32_t engineflags, sceneflags;
        std::vector<std::string> calls;
        std::vector<uint32_t> marks;
    };
    const uint32_t lists = KQ_ENG3D_FLAG_HARDWARE | KQ_ENG3D_FLAG_STATICGEOM | KQ_ENG3D_FLAG_DYNAMICGEOM;
    // Wire frame keeps the geometry from going up, and the static and dynamic marks go with it. A
    // missing depth buffer costs the fast mark but not the lists. Shared materials skip the
    // material upload, and without the hardware flag no hook is called at all.
    const std::vector<tcase> cases = {
        {"wire frame", lists | KQ_ENG3D_FLAG_WIREFRAME | KQ_ENG3D_FLAG_DEPTHBUFFER, 0, {"loadmaterial"}, {FAST, FAST}},
        {"no depth buffer", lists, 0, {"loadstatic", "loaddynamic", "loadmaterial"}, {STATIC, DYNAMIC}},
        {"scene flags 4 and 8", lists, KQ_SCN3D_NOSTATICGEOM | KQ_SCN3D_NODYNAMICGEOM, {"loadmaterial"}, {0, 0}},
        {"shared materials", lists, KQ_SCN3D_SHAREDMATERIAL, {"loadstatic", "loaddynamic"}, {STATIC, DYNAMIC}},
        {"software", KQ_ENG3D_FLAG_DEPTHBUFFER, 0, {}, {FAST, FAST}},
    };
    buildscene();
    for (const tcase& c : cases) {
        uploads.calls.clear();
        ptr_teng3d->flags = c.engineflags;
        // Reset for each row, because with shared materials install must leave this pointer alone,
        // and a value from the row before would hide that.
        ptr_teng3d->loadedmaterial = nullptr;
        scene->flags = c.sceneflags;
        kq_scn3d_install(scene);
        EXPECT_EQ(uploads.calls, c.calls) << c.what;
        EXPECT_EQ(marks(), c.marks) << c.what;
        const bool shared = (c.sceneflags & KQ_SCN3D_SHAREDMATERIAL) != 0;
        EXPECT_EQ(ptr_teng3d->loadedmaterial, shared ? nullptr : scene->material) << c.what;
        // Numbering the materials and building the rings take place in every row, whether or not
        // anything was uploaded.
        EXPECT_EQ(scene->material[0].handle3dindex, 0) << c.what;
        EXPECT_EQ(scene->material[0].successor, -1) << c.what;
        // Drops the handles and marks, so that the next row starts from a scene that is not
        // installed.
        kq_scn3d_uninstall(scene);
    }
}

TEST_F(KqScn3dInstall, TextureRingsFollowThePictureNames)
{
    // Without engine flags nothing goes to a driver, which leaves the numbering and the rings to
    // be looked at alone.
    ptr_teng3d->flags = 0;
    const int lava = addmaterial("lava", KQ_MATERIAL3D_ANIMATIONTEXTURE);
    const int sky = addmaterial("sky", KQ_MATERIAL3D_ANIMATIONTEXTURE);
    // The frames are added out of order and one in capitals, so the ring has to follow the number
    // at the end of the name without regard to case, and not the order in the array.
    const int lava2 = addmaterial("lava2");
    const int lava1 = addmaterial("LAVA1");
    const int rock = addmaterial("rock");
    const int lava0 = addmaterial("lava0", KQ_MATERIAL3D_ANIMATIONTEXTURE);
    const int usesrock = addtriangle(), usessky = addtriangle(), useslava = addtriangle();
    obj(usesrock)->face[0].material[0] = rock;
    obj(usessky)->face[0].material[0] = sky;
    obj(useslava)->face[0].material[0] = lava;
    scene->flags = KQ_SCN3D_SHAREDMATERIAL;  // numbering and rings run all the same
    kq_scn3d_install(scene);
    std::vector<int32_t> successors;
    for (int i = 0; i < scene->nbmaterial; ++i) {
        successors.push_back(scene->material[i].successor);
        EXPECT_EQ(scene->material[i].handle3dindex, i);
    }
    std::vector<int32_t> ring(6, -1);
    // The ring starts at the name without a number, runs through 0, 1 and 2 and closes on its
    // start. The sky has the same animation type but no numbered pictures, so it keeps -1, as does
    // the rock.
    ring[lava] = lava0, ring[lava0] = lava1, ring[lava1] = lava2, ring[lava2] = lava;
    EXPECT_EQ(successors, ring);
    // A material never installed carries successor 0, which counts as a ring: the first install
    // marks every user of a type-4 material; the next follows the rings the first one built.
    const uint32_t flips[3] = {obj(usesrock)->flags, obj(usessky)->flags, obj(useslava)->flags};
    EXPECT_EQ(flips[0] & KQ_OBJ3D_ANIMTEXTURE, 0u);
    EXPECT_NE(flips[1] & KQ_OBJ3D_ANIMTEXTURE, 0u);
    EXPECT_NE(flips[2] & KQ_OBJ3D_ANIMTEXTURE, 0u);
    kq_scn3d_uninstall(scene);
    kq_scn3d_install(scene);
    // By now the sky's successor is -1, so its user is no longer marked, while the lava's user
    // still is.
    EXPECT_EQ(obj(usessky)->flags & KQ_OBJ3D_ANIMTEXTURE, 0u);
    EXPECT_NE(obj(useslava)->flags & KQ_OBJ3D_ANIMTEXTURE, 0u);
}

TEST_F(KqScn3dInstall, InstallClearsTheOctreeSkipMarks)
{
    const int o = addobject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {1, 2, 3}});
    // The two nodes are put in by hand, since the test needs octree nodes to mark but not a real
    // tree.
    obj(o)->octree.node = static_cast<kq_toctreenode*>(
        kq_array_insertblockdebug(&obj(o)->octree.nbnode, reinterpret_cast<void**>(&obj(o)->octree.node),
                                  sizeof(kq_toctreenode), 0, 2, "test", __LINE__));
    // A second bit is set next to the skip mark, to show that install clears that one bit and not
    // the whole field.
    obj(o)->octree.node[0].flags = obj(o)->octree.node[1].flags = KQ_OCTREE_NODESKIP | 4u;
    kq_scn3d_install(scene);
    EXPECT_EQ(obj(o)->octree.node[0].flags, 4u);
    EXPECT_EQ(obj(o)->octree.node[1].flags, 4u);
}

// Every deleter runs once, materials first, then each object's octree and object wrapper, the scene
// last; every block goes back to the heap (checked by the fixture).
std::vector<std::string> deletions;
// The wrapper pointer is simply the text to record, so the list of deletions reads as the order of
// the calls.
void deletewrapper(void* wrapper) { deletions.emplace_back(static_cast<const char*>(wrapper)); }

TEST_F(KqScn3dInstall, FreeRunsEveryDeleterOnceInOrder)
{
    // The scene keeps these pointers until it is released, so the texts have static storage. They
    // are not const because a wrapper is passed as a plain void pointer.
    static char names[][16] = {"material0", "material1", "octree0", "object0", "octree1", "object1", "scene"};
    deletions.clear();
    for (int i = 0; i < 2; ++i) {
        const int m = addmaterial("wall");
        kq_material3d_setparentclass(&scene->material[m], names[i], deletewrapper);
        const int o = addtriangle();
        // Normals, a key and a field give each object several kinds of owned blocks, so that a
        // release that missed one would be caught by the heap check.
        kq_obj3d_makenormpts(obj(o));
        const kq_teng3dquatern key = {};
        kq_obj3d_insertquaternanim(obj(o), 0, &key);
        kq_obj3d_setfield(obj(o), kq_field_new());
        // The texts lie in pairs after the two materials: object 0 takes 2 and 3, object 1 takes 4
        // and 5.
        obj(o)->octree.parentclass = names[2 + 2 * i];
        obj(o)->octree.deleter = deletewrapper;
        kq_obj3d_setparentclass(obj(o), names[3 + 2 * i], deletewrapper);
    }
    kq_obj3d_makepointer(obj(0), scene);
    scene->field = kq_field_new();
    // Puts an entry in the root list, so that this array has to be released too.
    kq_scn3d_unlinkobj3d(scene, 0);
    kq_scn3d_setparentclass(scene, names[6], deletewrapper);
    EXPECT_EQ(kq_scn3d_getparentclass(scene), names[6]);
    kq_scn3d_free(scene);
    // The fixture still holds the pointer and must not release the scene a second time.
    scene = nullptr;
    EXPECT_EQ(deletions, (std::vector<std::string>{"material0", "material1", "octree0", "object0", "octree1",
                                                   "object1", "scene"}));
    kq_scn3d_free(nullptr);
}

TEST_F(KqScn3dInstall, EnvironmentColourRelightsMarkedObjects)
{
    for (int i = 0; i < 2; ++i) {
        const int o = addtriangle();
        kq_obj3d_setpointfacecolor(obj(o), 0, 0, 9, 200, 100, 50);
        obj(o)->pointface[0].colordst[0] = 77;
        obj(o)->pointface[0].colordst[1] = 1;
        obj(o)->flags |= KQ_OBJ3D_UVCHANGED;
    }
    // The components are limited to the range 0 to 255, so 300 becomes 255 and -5 becomes 0.
    kq_scn3d_setenvlightcolor(scene, 300.0f, -5.0f, 127.5f);
    EXPECT_EQ((std::vector<float>{scene->envlightr, scene->envlightg, scene->envlightb}),
              (std::vector<float>{255.0f, 0.0f, 127.5f}));
    EXPECT_NE(obj(1)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);
    // Takes the mark off object 1 by hand, which leaves object 0 as the only one to be relit
    // further down.
    obj(1)->flags &= ~KQ_OBJ3D_LIGHTCHANGED;
    kq_scn3d_setenvlightcolor(scene, 255.0f, 0.0f, 127.5f);  // unchanged: nothing marked
    EXPECT_EQ(obj(1)->flags & KQ_OBJ3D_LIGHTCHANGED, 0u);

    kq_scn3d_resetlightuv(scene);
    // 256 x 127.5 / 255 = 128 for blue; red at full light keeps the baked byte.
    const uint8_t* lit = obj(0)->pointface[0].colordst;
    // Blue is 50 x 128 / 256 = 25, and green times 0 is 0. The first byte is not relit and keeps
    // the 77 put there beforehand.
    EXPECT_EQ((std::vector<int>{lit[0], lit[1], lit[2], lit[3]}), (std::vector<int>{77, 200, 0, 25}));
    EXPECT_EQ(obj(0)->flags & (KQ_OBJ3D_LIGHTCHANGED | KQ_OBJ3D_UVCHANGED), 0u);
    EXPECT_EQ(obj(1)->pointface[0].colordst[1], 1) << "an unmarked object keeps its lit colour";
    // The mark for changed coordinates is cleared on both objects, even on the one that is not
    // relit.
    EXPECT_EQ(obj(1)->flags & KQ_OBJ3D_UVCHANGED, 0u);
    kq_scn3d_resetlightuv(nullptr);
    kq_scn3d_setenvlightcolor(nullptr, 1.0f, 1.0f, 1.0f);
}

TEST_F(KqScn3dInstall, UnlinkMakesARootOnce)
{
    for (int i = 0; i < 3; ++i) addtriangle();
    auto roots = [&] { return std::vector<int32_t>(scene->root, scene->root + scene->nbroot); };
    // Object 1 is a child of 0 (listed after another child, 2); 0 is a root already listed.
    obj(1)->parent = 0;
    obj(2)->parent = 0;
    // The child list is filled by hand to match the parent fields set above, so this test depends
    // on unlinking alone and not on the link function.
    for (int child : {2, 1})
        *static_cast<int32_t*>(kq_array_insertcelldebug(&obj(0)->nbchild, reinterpret_cast<void**>(&obj(0)->child),
                                                        sizeof(int32_t), obj(0)->nbchild, "test", __LINE__)) = child;
    kq_scn3d_unlinkobj3d(scene, 0);
    EXPECT_EQ(roots(), std::vector<int32_t>{0}) << "a missing root is appended";
    kq_scn3d_unlinkobj3d(scene, 0);
    EXPECT_EQ(roots(), std::vector<int32_t>{0}) << "a listed root is left alone";
    kq_scn3d_unlinkobj3d(scene, 1);
    EXPECT_EQ(roots(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(obj(1)->parent, -1);
    // Only the entry for object 1 leaves the list; its sibling, listed before it, stays.
    EXPECT_EQ(std::vector<int32_t>(obj(0)->child, obj(0)->child + obj(0)->nbchild), std::vector<int32_t>{2});
    // With three objects, -1 and 3 lie just outside the valid indices. These calls, like the one
    // without a scene, must change nothing.
    for (int index : {-1, 3}) kq_scn3d_unlinkobj3d(scene, index);
    kq_scn3d_unlinkobj3d(nullptr, 0);
    EXPECT_EQ(roots(), (std::vector<int32_t>{0, 1}));
}

}  // namespace
