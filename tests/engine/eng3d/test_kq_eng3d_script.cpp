// Script names of the batch transforms and the view and intersection tests, called from assembled
// programs.
#include <optional>
#include <string>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_eng3drecorder.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

const char* const transformnames[] = {
    "kq_eng3d_rotatepts2d",         "kq_eng3d_rotateblendpts2d",    "kq_eng3d_rotatepts2dfix",
    "kq_eng3d_rotateblendpts2dfix", "kq_eng3d_rotatepts3d",         "kq_eng3d_rotatepts3dfix",
    "kq_eng3d_rotateblendpts3d",    "kq_eng3d_rotateblendpts3dfix", "kq_eng3d_rotatenorm3d",
    "kq_eng3d_rotateblendnorm3d",   "kq_eng3d_morph3d",
};

class Eng3dScript : public KqZadTest {
protected:
    std::optional<KqEng3dRecorder> backend;

    void startheap() override { usedriver(16u << 20); }

    // The engine on the recording back end, drawing to the host's 640 x 480 screen.
    void installengine()
    {
        kq_screen_setmode(640, 480, 16, -1, "");
        use([this] { backend.emplace(); }, [this] { backend.reset(); });
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096); }, [] {
            kq_eng3d_uninstall();
            *ptr_teng3d = kq_teng3d{};
        });
    }

    static kq_tgel* load(const std::string& listing)
    {
        return kq_zadasm_loadwith(listing.c_str(), kq_eng3d_transformginstall);
    }

    static void setpointer(const char* name, void* pointer)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    }

    static void setfloats(const std::vector<std::pair<const char*, float>>& values)
    {
        for (const auto& [name, value] : values) kq_zadasm_variable(name)->value.f = value;
    }
};

TEST_F(Eng3dScript, EveryNameIsBoundAsAnIntInOrder)
{
    std::vector<KqScriptName> names;
    for (const char* name : transformnames) names.push_back({name, KQ_GEL_INT});
    for (const char* name : {"kq_eng3d_getspherevisibilitymin", "kq_eng3d_getspherevisibilitymax",
                             "kq_eng3d_checkspherevisibility", "kq_eng3d_getboxvisibilitymax",
                             "kq_eng3d_getboxvisibilitymin", "kq_eng3d_checkboxvisibility",
                             "kq_eng3d_checkspheretosphereintersection", "kq_eng3d_checkspheretoboxintersection",
                             "kq_eng3d_checkboxtoboxintersection"})
        names.push_back({name, KQ_GEL_INT});
    EXPECT_EQ(kq_unboundnames(kq_eng3d_transformginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_eng3d_transformginstall), kq_namesof(names));
}

// A null record is reported and nothing runs; a record runs its operation, and every binding
// returns 0.
TEST_F(Eng3dScript, TransformsRefuseANullRecord)
{
    installengine();
    for (const char* name : transformnames) {
        SCOPED_TRACE(name);
        kq_tgel* gel = load(std::string("class main\ndim t,void\nlabel start\n  callcfunction ") + name +
                            ",t\n  ret\n");
        kq_zadasm_variable("$d0")->value.i = 7;
        const std::string printed = kq_printed([&] { run(gel); });
        EXPECT_NE(printed.find("Error C file:\"kq_eng3d\""), std::string::npos) << printed;
        EXPECT_EQ(intof("$d0"), 0);
        kq_zad_freeall();
    }

    kq_tgel* gel = load("class main\ndim t,void\nlabel start\n  callcfunction kq_eng3d_rotatepts3dfix,t\n  ret\n");
    kq_tobj3dpoint source = {1, 2, 3}, destination = {}, projected = {};
    kq_tdrivertransform t{&source, &destination, &projected, nullptr, 1, 10, 20, 30, 0, 0, 1, 0, 1};
    setpointer("main::t", &t);
    kq_zadasm_variable("$d0")->value.i = 7;
    EXPECT_EQ(kq_printed([&] { run(gel); }), "");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(std::vector<float>({destination.x, destination.y, destination.z}), (std::vector<float>{11, 22, 33}));
}

// The get forms write their in-out and out arguments back (4 to 7 for spheres, 10 to 15 for
// boxes) and return 0; the checks return their codes.
TEST_F(Eng3dScript, ResultsComeBackThroughTheArguments)
{
    installengine();
    kq_tgel* gel = load(R"(class main
dim m,void
dim x,float
dim y,float
dim z,float
dim r,float
dim x0,float
dim x1,float
dim y0,float
dim y1,float
dim z0,float
dim z1,float
label sphere
  callcfunction kq_eng3d_getspherevisibilitymax,1.0,2.0,3.0,m,x,y,z,r
  ret
label box
  callcfunction kq_eng3d_getboxvisibilitymin,1.0,2.0,3.0,m,0.0,0.0,100.0,10.0,10.0,10.0,x0,x1,y0,y1,z0,z1
  ret
label check
  callcfunction kq_eng3d_checkboxvisibility,0.0,0.0,0.0,m,0.0,0.0,32767.0,1.0,1.0,10.0
  ret
label intersect
  callcfunction kq_eng3d_checkboxtoboxintersection,0.0,0.0,0.0,2.0,2.0,2.0,0.0,0.0,0.0,1.0,1.0,1.0
  ret
)");
    kq_teng3dmatrix identity, m;
    kq_eng3d_matrixsetidentity(&identity);
    kq_eng3d_rotateymatrix(&identity, &m, 300);
    setpointer("main::m", &m);

    setfloats({{"main::x", 40}, {"main::y", -20}, {"main::z", 200}, {"main::r", 15}});
    float x = 40, y = -20, z = 200, r = 15;
    kq_eng3d_getspherevisibilitymax(1, 2, 3, &m, &x, &y, &z, &r);
    kq_zadasm_variable("$d0")->value.i = 7;
    run(gel, "sphere");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(std::vector<float>({floatof("main::x"), floatof("main::y"), floatof("main::z"), floatof("main::r")}),
              std::vector<float>({x, y, z, r}));

    float area[6];
    kq_eng3d_getboxvisibilitymin(1, 2, 3, &m, 0, 0, 100, 10, 10, 10, &area[0], &area[1], &area[2], &area[3],
                                 &area[4], &area[5]);
    run(gel, "box");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(std::vector<float>({floatof("main::x0"), floatof("main::x1"), floatof("main::y0"), floatof("main::y1"),
                                  floatof("main::z0"), floatof("main::z1")}),
              std::vector<float>(area, area + 6));

    setpointer("main::m", nullptr);
    run(gel, "check");
    EXPECT_EQ(intof("$d0"), 0x6000);
    run(gel, "intersect");
    EXPECT_EQ(intof("$d0"), 3);
}

} // namespace
