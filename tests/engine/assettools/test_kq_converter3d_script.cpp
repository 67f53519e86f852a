// The exchange texts seen from scripts: the six names in their order with their result kinds, the
// null reports, and a compiled script converting an AXA file and writing the scene as both texts.
#include <string>

#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/assettools/kq_converter3d_fixture.h"
#include "tests/engine/assettools/kq_importer3d_compile.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

class KqConverter3dScript : public KqConverter3dTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first, so the script engine is installed on top of an engine
        // that is already running.
        KqConverter3dTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // Programs are freed while the script engine is still installed, and only then is
                // it taken down.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    static std::string run(kq_tgel* gel, const char* label)
    {
        // Errors reach the test as printed text, so running a label gives back whatever was
        // printed meanwhile.
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
};

TEST_F(KqConverter3dScript, SixNamesInTheirOrder)
{
    kq_expectnametable(kq_converter3d_ginstall, "kq_converter3d_",
                       "ginstall preimportaxa:v importaxa:v exportaxa importobj:v exportobj", 6,
                       "kq_converter3d_importobj");
}

TEST_F(KqConverter3dScript, ANullProgramOrSceneIsReported)
{
    // The variable r is declared and never given a value, so each call passes null: as the program
    // to install into, and as scene and file name for the two writers.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim r,void
label install
  callcfunction kq_converter3d_ginstall,r
  ret
label axa
  callcfunction kq_converter3d_exportaxa,r,r
  ret
label obj
  callcfunction kq_converter3d_exportobj,r,r
  ret
)",
                                      kq_converter3d_ginstall);
    for (const char* label : {"install", "axa", "obj"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_converter3d\""), std::string::npos) << label;
}

TEST_F(KqConverter3dScript, AScriptConvertsAnAxaFileAndWritesBothTexts)
{
    // Centring, polygon merging and ray tracing are off to keep the converted triangle plain; the
    // scene line gives no name, so the scene is called after the file.
    file("box.axa", "axa_start()\nscene()\nscene_ngonify(0)\nscene_xyzcenter(0)\nscene_lightraytracing(0)\n"
                    "object(\"tri\",0,0,0)\nvertex(0,0,0)\nvertex(1,0,0)\nvertex(0,0,1)\nface_indexed(0,2,1,\"\")\n");
    target("box.obj");
    target("again.axa");
    // The script leaves the scene in $a1, where the test picks it up once the run is over.
    kq_tgel* gel = kq_importer3d_compile(R"(
dim s,kq_tscn3d
label start
callcfunction kq_converter3d_importaxa,string::"box.axa"
mov s,$a0
callcfunction kq_converter3d_exportobj,s,string::"box.obj"
callcfunction kq_converter3d_exportaxa,s,string::"again.axa"
mov $a1,s
end 0
)",
                                         {kq_converter3d_ginstall});
    ASSERT_NE(gel, nullptr);
    run(gel, "start");
    kq_tscn3d* scene = keep(reinterpret_cast<kq_tscn3d*>(kq_zadasm_variable("$a1")->value.p));
    // A script that stopped early would leave no scene there, so this is checked before the scene
    // and the written texts are used.
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(kq_scn3d_getname(scene), "box");
    EXPECT_NE(read("box.obj").find("\ng tri\n"), std::string::npos) << read("box.obj");
    EXPECT_NE(read("again.axa").find("\nobject(\"tri\","), std::string::npos) << read("again.axa");
}

} // namespace
