// The 3D import staging record seen from scripts: the names in their order with their result
// kinds, the null-record reports, the deleter check, and a compiled script staging a scene whose
// values are read back.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/engine/assettools/kq_importer3d_compile.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Every name in registration order: lifecycle, scene, scene options, materials, material settings,
// objects, object settings, vertices, faces and lights; then the script-only functions. Pointer
// results ":v".
const char* const allnames = R"(
new:v free usefield getfield:v updatefield editfield convert:v ginstall
scenesetname scenesettargetfile scenesettargetworld3dfile scenesetambientlight scenesetcrunch scenemergescene
sceneinsertcameraangle sceneinsertcameratarget sceneinsertcameraquatern
scenesetoptimizationlevel scenesetwelding scenesetngonify scenesetoctree scenesetweldingsize scenesetxyzcenter
scenesetycenter scenesetpivotcenter scenesettexturecompression scenesetlightraytracing scenesetlightradiosity
scenesetfastradiosity scenesetscale scenesetradiosityiteration scenesetradiosityradius scenesetradiosityattenuation
scenesetcameraspeed scenesetquaternspeed scenesetmorphspeed scenesetreleaselight scenesetsmoothlight
scenesetforcenormal scenesetpreserveemptyobject scenesetreleasefirstframe scenesethierarchisedanimation
materialinsert materialinsertchannel materialsetparent materialsetanimblock materialsetanimscroll
materialsetanimwave materialsetanimtexture
materialsetcollisionid materialsethidden materialsetlod materialsetzlimit materialsettwosided
materialseteffectchannel materialsetsmoothinggroup materialsetsmoothlight materialsetsimplelight materialsetsprite
materialsetfacemap materialsetcubemap materialsetspheremap materialsetforcenormal materialsetenvlight
materialsetenvmap materialsetrefmap materialsetabsmap materialsetmipmap materialsetfiltering materialsetcompression
materialsetdynamic
objinsert objinsertchannel objsetparent objinsertanimquatern objinsertanimmatrix objinsertanimangle
objsetcollisionid objsetempty objsethidden objsetlod objsetzlimit objsetexplode objsettwosided objseteffectchannel
objsetsmoothlight objsetsimplelight objsetsprite objsetfacemap objsetcubemap objsetspheremap objsetforcenormal
objsetenvlight objsetenvmap objsetrefmap objsetabsmap
vertexinsert vertexweight faceinsert faceinsertindexed faceweight facesetcolor faceinsertchannel facesettwosided
faceseteffectchannel facesetsmoothinggroup lightinsert
getparentclass:v setparentclass insertfield scenesetfield
)";

// Adds the script interpreter to the staging fixture. The tests drive the record from script code
// and then check it through the base fixture's own readers, with importer as the record under
// test.
class KqImporter3dScript : public KqImporter3dTest {
protected:
    void SetUp() override
    {
        KqImporter3dTest::SetUp();
        // Each use() call pairs a set-up step with its undo, so the tests below load programs
        // without freeing them.
        use([] { kq_zad_install(); },
            [] {
                // Loaded programs are freed while the interpreter is still installed; uninstalling
                // first would leave them to be freed without it.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // Looks the label up in the loaded program, executes from there and returns the text printed
    // meanwhile. An empty result therefore means that the call reported nothing, which the tests
    // below use as their sign of success.
    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }

    // Turns the name table into full function names with their result kinds. The caller declares
    // texts ahead of the list it receives, so the strings are destroyed after the entries whose
    // name is read as a C string.
    static std::vector<KqScriptName> names(std::vector<std::string>& texts)
    {
        return kq_listednames("kq_importer3d_", allnames, texts);
    }
};

// Checks three separate things: that the names are bound, that the installer registers them in
// table order, and that the script tools know this installer.
TEST_F(KqImporter3dScript, EveryNameIsRegisteredInItsOrderWithItsResultKind)
{
    std::vector<std::string> texts;
    const std::vector<KqScriptName> built = names(texts);
    // Guards the table itself: 107 names from new to lightinsert and four script-only ones make
    // 111. Adding or dropping a name means changing this number too.
    ASSERT_EQ(built.size(), 111u);
    // Comparing with an empty list, not just a count, makes a failure print the names that are
    // missing.
    EXPECT_EQ(kq_unboundnames(kq_importer3d_ginstall, built), std::vector<std::string>{});
    // The full sequences are compared, so a swapped pair fails here even though the check above
    // passes.
    EXPECT_EQ(kq_registeredorder(kq_importer3d_ginstall), kq_namesof(built));
    bool listed = false;
    // The flag only ever goes from false to true, so the place of the installer in the list does
    // not matter.
    for (const kq_tgeltoolsinstaller& installer : kq_geltools_getinstallers())
        listed = listed || std::string(installer.name) == "kq_importer3d_ginstall";
    EXPECT_TRUE(listed) << "the script tools install the module's functions";
}

// Builds one small program with a label per function, then runs the labels one by one. Because the
// listing comes from the same table as the registration test, a newly added name is covered here
// as well.
TEST_F(KqImporter3dScript, ANullRecordIsReportedByEveryBindingThatTakesOne)
{
    std::vector<std::string> texts;
    const std::vector<KqScriptName> built = names(texts);
    // The variable r is declared but not assigned, and the test relies on it being null. For n = 0
    // the loop adds label l0, a call of kq_importer3d_new with r, and a ret. Functions that take
    // more arguments still get only r, so the record has to be checked before the rest matters.
    std::string listing = "class main\ndim r,void\n";
    for (size_t n = 0; n < built.size(); n++)
        listing += "label l" + std::to_string(n) + "\n  callcfunction " + built[n].name + ",r\n  ret\n";
    // The program is loaded once for all labels, with the module's installer supplying the
    // functions that the listing calls.
    kq_tgel* gel = kq_zadasm_loadwith(listing.c_str(), kq_importer3d_ginstall);
    for (size_t n = 0; n < built.size(); n++) {
        const std::string label = "l" + std::to_string(n);
        const std::string printed = run(gel, label.c_str());
        // The exception makes a record instead of taking one, so it has nothing to report. Its
        // result is in $a0 and belongs to nobody else, so it is freed here before another label
        // runs.
        if (std::string(built[n].name) == "kq_importer3d_new") {
            EXPECT_EQ(printed, "");
            kq_importer3d_free(reinterpret_cast<kq_timporter3d*>(kq_zadasm_variable("$a0")->value.p));
        } else {
            // Only the module's error prefix is searched for, which leaves the rest of each
            // message free to differ. The function's name is added to tell which of the many
            // passes failed.
            EXPECT_NE(printed.find("Error C file:\"kq_importer3d\""), std::string::npos) << built[n].name;
        }
    }
}

// The count lives outside the test because the deleter is a plain function pointer and cannot
// carry state of its own.
int scriptdeletes = 0;
void countscriptdelete(void*) { ++scriptdeletes; }

// Runs the same label twice with the same address in h. Registering that address in between is the
// only change, so it alone must turn the refusal into acceptance.
TEST_F(KqImporter3dScript, ADeleterMustBeARegisteredFunction)
{
    // The record is passed twice, once as the record to change and once as the object to attach to
    // it. No further object is needed to see the deleter run.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim r,void
dim h,void
label wrap
  callcfunction kq_importer3d_setparentclass,r,r,h
  ret
)",
                                      kq_importer3d_ginstall);
    // The native addresses are written straight into the script variables, so the script works on
    // the fixture's own record and the checks can read it directly.
    kq_zadasm_variable("main::r")->value.p = reinterpret_cast<kq_ptrint>(importer);
    kq_zadasm_variable("main::h")->value.p = reinterpret_cast<kq_ptrint>(countscriptdelete);
    EXPECT_NE(run(gel, "wrap").find("Error: callback refused, not a registered function"), std::string::npos);
    // A refusal must leave the record as it was; a parent stored without an accepted deleter would
    // be a half-done change.
    EXPECT_EQ(importer->parentclass, nullptr);
    kq_plugin_callbackinsert("importer_wrapper", reinterpret_cast<kq_tpluginfunction>(countscriptdelete));
    EXPECT_EQ(run(gel, "wrap"), "");
    EXPECT_EQ(importer->deleteclass, countscriptdelete);
    // Reset right before renew(), so that only a call made while the record is replaced is
    // counted. Exactly one is expected: 0 would mean the deleter was dropped, 2 that it ran twice
    // for one object.
    scriptdeletes = 0;
    renew();
    EXPECT_EQ(scriptdeletes, 1);
    // The registration was not made through use(), so it is taken back by hand and the next test
    // starts without it.
    kq_plugin_callbackfree();
}

// Goes through the compiler instead of the assembler, so literals, string arguments and a typed
// record variable are covered too. The script leaves its record in $a1 and the native side reads
// it.
TEST_F(KqImporter3dScript, ACompiledScriptStagesAScene)
{
    // The order of the calls carries meaning. Keys, vertices and faces name no object and go to
    // the one inserted last, while weights, colours and channels go to the last face. Materials
    // are addressed by index, here 0.
    kq_tgel* gel = kq_importer3d_compile(R"(
dim r,kq_timporter3d
label start
callcfunction kq_importer3d_new
mov r,$a0
callcfunction kq_importer3d_scenesetname,r,string::"yard",string::"yard.axa"
callcfunction kq_importer3d_materialinsert,r,string::"grass"
callcfunction kq_importer3d_materialinsertchannel,r,0,string::"maps/grass.qlx",string::"gourmap",255,10,20,30
callcfunction kq_importer3d_materialinsertchannel,r,0,string::"",string::"mapadd",128,300,0,0
callcfunction kq_importer3d_objinsert,r,string::"ground",1.5,2.0,3.0
callcfunction kq_importer3d_objinsertanimquatern,r,1.0,2.0,3.0,0.0,0.0,0.0,1.0
callcfunction kq_importer3d_objinsertanimmatrix,r,4.0,5.0,6.0,1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0
callcfunction kq_importer3d_objinsertanimangle,r,7.0,8.0,9.0,0,0,0
callcfunction kq_importer3d_vertexinsert,r,0.0,0.0,0.0
callcfunction kq_importer3d_vertexinsert,r,1.0,0.0,0.0
callcfunction kq_importer3d_vertexinsert,r,0.0,1.0,0.0
callcfunction kq_importer3d_faceinsertindexed,r,2,1,0,string::"GRASS"
callcfunction kq_importer3d_faceweight,r,10,string::"hip",20,string::"knee",30,string::"foot"
callcfunction kq_importer3d_facesetcolor,r,1,2,3,4,5,6,7,8,9
callcfunction kq_importer3d_faceinsertchannel,r,0.25,0.5,0.75,1.0,0.0,0.125,200,1,2,3,string::"maps/dirt.qlx",string::"gm_x"
callcfunction kq_importer3d_lightinsert,r,string::"sun",10.0,20.0,30.0,100.0,255,128,64
callcfunction kq_importer3d_sceneinsertcameraangle,r,1.0,2.0,3.0,100,200,300
callcfunction kq_importer3d_sceneinsertcameratarget,r,0.0,0.0,0.0,0.0,0.0,10.0,42
callcfunction kq_importer3d_sceneinsertcameraquatern,r,4.0,5.0,6.0,0.0,0.0,0.0,1.0
mov $a1,r
end 0
)");
    // A script that fails to compile gives null, and the next line would look up a label in it.
    ASSERT_NE(gel, nullptr);
    EXPECT_EQ(kq_printed([&] { kq_zad_execute(gel, kq_zad_getlabeladress(gel, "start"), 0, 0.0f, 0); }), "");
    auto* staged = reinterpret_cast<kq_timporter3d*>(kq_zadasm_variable("$a1")->value.p);
    ASSERT_NE(staged, nullptr);
    // After the swap, helpers that take only an index read the script's record, and staged holds
    // the fixture's first one, which is freed at the end of the test.
    std::swap(staged, importer); // the fixture frees it

    EXPECT_STREQ(importer->scenename, "yard");
    ASSERT_EQ(count(importer->material), 1);
    const kq_timporter3dmaterial& grass = material(0);
    EXPECT_EQ(grass.nbchannel, 2);
    EXPECT_STREQ(grass.texturefile[0], "maps/grass.qlx");
    // Render names are stored in short form: "gourmap" becomes "gm" and "mapadd" becomes "ma".
    EXPECT_STREQ(grass.render[0], "gm");
    EXPECT_STREQ(grass.render[1], "ma");
    // The second channel was given alpha 128 and red 300. The alpha is kept and the red is limited
    // to 255. The material counts as used because the script's one face names it.
    EXPECT_EQ((std::vector<int>{grass.color.alpha[1], grass.color.red[1], grass.used}), (std::vector<int>{128, 255, 1}));

    ASSERT_EQ(count(importer->object), 1);
    const kq_timporter3dobject& ground = object(0);
    EXPECT_EQ((std::vector<float>{ground.x, ground.y, ground.z}), (std::vector<float>{1.5f, 2, 3}));
    ASSERT_EQ(count(ground.key), 3);
    // The keys came as a quaternion, a matrix and angles, all describing no rotation, so each must
    // end as 0, 0, 0, 1. The px values 1, 4 and 7 follow 1 + 3 * k and prove that the keys kept
    // the order of the calls.
    for (int k = 0; k < 3; k++) {
        const auto& key = cell<kq_teng3dquatern>(ground.key, k);
        EXPECT_EQ((std::vector<float>{key.px, key.qx, key.qy, key.qz, key.qw}),
                  (std::vector<float>{static_cast<float>(1 + 3 * k), 0, 0, 0, 1}))
            << k;
    }
    EXPECT_EQ(count(ground.vertex), 3);
    ASSERT_EQ(count(ground.face), 1);
    const kq_timporter3dface& f = face(0, 0);
    // The corners keep the order 2, 1, 0 from the script. The face asked for "GRASS" and still got
    // material 0, named "grass", so names match without regard to case.
    EXPECT_EQ((std::vector<int>{f.corner[0].vertex, f.corner[1].vertex, f.corner[2].vertex, f.material}),
              (std::vector<int>{2, 1, 0, 0}));
    EXPECT_EQ(ground.flags, KQ_IMPORTER3D_WEIGHTED);
    // Weights are given by corner but stored by vertex. Corner 0 is vertex 2, so "hip" with 10
    // lands there, and the third pair with 30 lands on vertex 0.
    EXPECT_STREQ(cell<kq_timporter3dweight>(vertex(0, 2).weight, 0).bone, "hip");
    EXPECT_EQ(cell<kq_timporter3dweight>(vertex(0, 0).weight, 0).weight, 30);
    // The nine numbers are three colours in corner order. Taking red, green and blue from
    // successive corners gives 1, 5 and 9, which would show a mix-up of either corners or
    // components.
    EXPECT_EQ((std::vector<int>{f.corner[0].red, f.corner[1].green, f.corner[2].blue}), (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(f.nbchannel, 1);
    // The pairs are (0.25, 0.5), (0.75, 1.0) and (0.0, 0.125). These values have exact float
    // forms, so plain equality is enough.
    EXPECT_EQ((std::vector<float>{f.corner[0].u[0], f.corner[0].v[0], f.corner[1].u[0], f.corner[2].v[0]}),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 0.125f}));
    EXPECT_EQ((std::vector<int>{f.color.alpha[0], f.color.red[0], f.color.blue[0]}), (std::vector<int>{200, 1, 3}));
    EXPECT_STREQ(f.render[0], "gm");
    // A face channel stores the texture without its folder, unlike the material channel above,
    // which keeps "maps/grass.qlx".
    EXPECT_STREQ(f.texturefile[0], "dirt.qlx");

    ASSERT_EQ(count(importer->light), 1);
    const auto& sun = cell<kq_timporter3dlight>(importer->light, 0);
    EXPECT_STREQ(sun.name, "sun");
    EXPECT_EQ((std::vector<float>{sun.x, sun.y, sun.z, sun.radius}), (std::vector<float>{10, 20, 30, 100}));
    EXPECT_EQ((std::vector<int>{sun.red, sun.green, sun.blue}), (std::vector<int>{255, 128, 64}));

    ASSERT_EQ(count(importer->camerakey), 3);
    // Flattens a key into six floats so that position and angles can be compared in one check.
    const auto camera = [&](int k) {
        const auto& c = cell<kq_timporter3dcamerakey>(importer->camerakey, k);
        return std::vector<float>{c.x, c.y, c.z, c.angle1, c.angle2, c.angle3};
    };
    EXPECT_EQ(camera(0), (std::vector<float>{1, 2, 3, 100, 200, 300}));
    // Of the key made from a target only the roll is compared; it arrives as the third angle. The
    // identity quaternion of the next key must give three zero angles.
    EXPECT_EQ(camera(1)[5], 42.0f) << "the roll";
    EXPECT_EQ(camera(2), (std::vector<float>{4, 5, 6, 0, 0, 0}));
    // Since the swap this is the record the fixture created at the start.
    kq_importer3d_free(staged);
}

} // namespace
