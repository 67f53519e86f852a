// Script names of the batch transforms and the view and intersection tests, called from assembled
// programs.
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_eng3drecorder.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zad_test.h"

namespace {

// The module's names in registration order (without their "kq_eng3d_" prefix): the context and
// frame, the math library, the batch transforms and view tests, the staged faces and the last
// collision; float and pointer results are listed apart.
const char kEng3dNames[] =
    "ginstall install uninstall switchtowireframe switchtozbuffer getflag begin3d update3d "
    "end3d flush screencapture updatematerial screentomaterial isinstalled isdisplaying "
    "getbackgroundcolor setbackgroundcolor clearscreen setclipping getclippingxmin "
    "getclippingxmax getclippingymin getclippingymax getclippingzmax convertscreentorenderx "
    "convertscreentorendery convertrendertoscreenx convertrendertoscreeny getweldingsize "
    "setweldingsize getfov setfov getgenericfov "
    // math
    "getarctan getfcos getfsin getftan getarccos getarcsin fastmodulo sqrt fastsqrt fabsolute "
    "iabsolute angtodeg degtoang angtorad radtoang degtorad radtodeg convertanimationtofps "
    "convertfpstoanimation newmatrix matrixsetidentity freematrix matrixgetcell matrixsetcell "
    "matrixcopy rotatexmatrix rotateymatrix rotatezmatrix angletomatrixxzy angletomatrixyzx "
    "angletomatrixzxy matrixtoanglexzy matrixtoangleyzx matrixtoanglezxy setmatrixscale "
    "transform2d transform3d convert3dtoscreen2d convert2d invertconvert2d invertcamera2d "
    "fitpos prepinterpolang mulmatrix transposmatrix invertmatrix quaternnew quaternfree "
    "quaterngetpos quaternsetpos quaterngetang quaternsetang mulquatern interpolquatern "
    "interpolquaternposang quaterntomatrix matrixtoquatern angletoquatern newmatrix4 "
    "matrix4setidentity freematrix4 matrix4getcell matrix4setcell matrix4copy rotatexmatrix4 "
    "rotateymatrix4 rotatezmatrix4 translatematrix4 setmatrix4pos getmatrix4pos "
    "angletomatrix4xzy angletomatrix4yzx angletomatrix4zxy matrix4toanglexzy "
    "matrix4toangleyzx matrix4toanglezxy setmatrix4scale matrix4transform2d "
    "matrix4transform3d mulmatrix4 transposmatrix4 invertmatrix4 quaterntomatrix4 "
    "matrix4toquatern matrix4tomatrix matrixtomatrix4 getargument getangdelta vectortoangle "
    "normaltoangle getangletovector normalizevector rotatepoint3d getspline getgravity "
    "getrebound getdistpoint getdistpointline getdistpointsegment getdistline getdistsegment "
    "projectpointtocamera3d projectpointtocamera2d projectpointtosegment projectpointtoplane "
    "projectlinetoline projectsegmenttosegment projectlinetoplane projectlinetoface "
    "getcrossproduct getscalarproduct "
    // transforms and view tests
    "rotatepts2d rotateblendpts2d rotatepts2dfix rotateblendpts2dfix rotatepts3d rotatepts3dfix "
    "rotateblendpts3d rotateblendpts3dfix rotatenorm3d rotateblendnorm3d morph3d getspherevisibilitymin "
    "getspherevisibilitymax checkspherevisibility getboxvisibilitymax getboxvisibilitymin checkboxvisibility "
    "checkspheretosphereintersection checkspheretoboxintersection checkboxtoboxintersection "
    "resetrenderface insertrenderface2d insertrenderface3d renderface2d renderface3d "
    "insertrendersimpleface2d insertrendersimpleface3d rendersimpleface2d rendersimpleface3d "
    "rendersprite getcol3dtype setcol3dtype getcol3dactor setcol3dactor getcol3deventbox "
    "setcol3deventbox getcol3dsector setcol3dsector getcol3dobj3d setcol3dobj3d getcol3dface "
    "setcol3dface getcol3dpos setcol3dpos getcol3dnorm setcol3dnorm ";

// Looked up by TheModuleRegisters190NamesInOrder with the prefix cut off. A name in neither this
// set nor the next is expected to be an int, so a binding that starts returning a float has to be
// entered here as well as in kEng3dNames.
const std::set<std::string> kFloatResults = {
    "convertscreentorenderx", "convertscreentorendery", "convertrendertoscreenx", "convertrendertoscreeny",
    "getweldingsize", "getgenericfov", "getfcos", "getfsin", "getftan", "fastmodulo", "sqrt", "fastsqrt",
    "fabsolute", "angtodeg", "angtorad", "degtorad", "radtodeg", "matrixgetcell", "matrix4getcell", "getgravity",
    "getdistpoint", "getdistpointline", "getdistpointsegment", "getdistline", "getdistsegment",
    "projectpointtosegment", "projectlinetoplane", "getscalarproduct"};
// These hand back an address and are expected as KQ_GEL_VOID. The matching free functions are not
// listed, so they count as ints.
const std::set<std::string> kPointerResults = {"newmatrix", "quaternnew", "newmatrix4"};

// Serves two tests: the order here must be the order of registration, and each entry must take a
// single record pointer, because the null test calls them all with one argument.
const char* const transformnames[] = {
    "kq_eng3d_rotatepts2d",         "kq_eng3d_rotateblendpts2d",    "kq_eng3d_rotatepts2dfix",
    "kq_eng3d_rotateblendpts2dfix", "kq_eng3d_rotatepts3d",         "kq_eng3d_rotatepts3dfix",
    "kq_eng3d_rotateblendpts3d",    "kq_eng3d_rotateblendpts3dfix", "kq_eng3d_rotatenorm3d",
    "kq_eng3d_rotateblendnorm3d",   "kq_eng3d_morph3d",
};

// Runs the bindings as a script would: a listing is assembled, its variables are filled by name, a
// label is run, and the result is read from $d0 for ints or $f0 for floats.
class Eng3dScript : public KqZadTest {
protected:
    // Empty until installengine() fills it, so a test that only looks at registered names, or at
    // the state before installation, runs without a back end.
    std::optional<KqEng3dRecorder> backend;

    void startheap() override { usedriver(16u << 20); }

    // The engine on the recording back end, drawing to the host's 640 x 480 screen.
    void installengine()
    {
        // The screen mode is set ahead of the installation, and its size matters to the tests:
        // WeldingSizeAndConversions works out its expected values from 640 and 480.
        kq_screen_setmode(640, 480, 16, -1, "");
        // Each use() pairs a set-up with its undo. The recorder has to exist before the engine is
        // installed on it, so this pair comes first.
        use([this] { backend.emplace(); }, [this] { backend.reset(); });
        // After uninstalling, the global record is overwritten with a default one, so that a
        // clipping window or staged corners left by one test cannot reach the next.
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096); }, [] {
            kq_eng3d_uninstall();
            *ptr_teng3d = kq_teng3d{};
        });
    }

    // Registers just the eleven transforms and the nine view and intersection tests. A listing
    // that calls anything else in the module needs loadmodule().
    static kq_tgel* load(const std::string& listing)
    {
        return kq_zadasm_loadwith(listing.c_str(), kq_eng3d_transformginstall);
    }

    static kq_tgel* loadmodule(const std::string& listing)
    {
        return kq_zadasm_loadwith(listing.c_str(), kq_eng3d_ginstall);
    }

    // Stores only the address, so the object must stay alive for as long as the program may run.
    // The variable belongs to the loaded listing, which therefore has to be loaded first.
    static void setpointer(const char* name, void* pointer)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    }

    // Writes the float member without any conversion, so each name must be declared as a float in
    // the listing.
    static void setfloats(const std::vector<std::pair<const char*, float>>& values)
    {
        for (const auto& [name, value] : values) kq_zadasm_variable(name)->value.f = value;
    }
};

// The expected list is the eleven transforms followed by the nine view and intersection tests, 20
// names in all, each with an int result.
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
    // The two checks complement each other: the first looks up each expected name with its result
    // kind, the second compares the whole sequence, so an additional or misplaced registration
    // shows up too.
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
        // The variable t is declared but never given a value, so the binding receives a null
        // record.
        kq_tgel* gel = load(std::string("class main\ndim t,void\nlabel start\n  callcfunction ") + name +
                            ",t\n  ret\n");
        // The 7 is a marker: finding 0 afterwards proves that the binding wrote its result and did
        // not just leave the register alone.
        kq_zadasm_variable("$d0")->value.i = 7;
        const std::string printed = kq_printed([&] { run(gel); });
        EXPECT_NE(printed.find("Error C file:\"kq_eng3d\""), std::string::npos) << printed;
        EXPECT_EQ(intof("$d0"), 0);
        // Each pass loads a listing that declares class main again, so the previous program is
        // dropped first.
        kq_zad_freeall();
    }

    kq_tgel* gel = load("class main\ndim t,void\nlabel start\n  callcfunction kq_eng3d_rotatepts3dfix,t\n  ret\n");
    kq_tobj3dpoint source = {1, 2, 3}, destination = {}, projected = {};
    // One point with a translation of (10, 20, 30). The matrix can be null because the "fix"
    // operations only translate: (1, 2, 3) becomes (11, 22, 33).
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
    // Arguments that the engine writes are passed as named variables, so that the test can read
    // them back after the run; plain inputs are literals. The matrix m is a pointer variable
    // because its address is known only at run time.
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
    // The matrix is turned so that the result depends on m really reaching the engine; an identity
    // would hide some mistakes in passing it.
    kq_eng3d_rotateymatrix(&identity, &m, 300);
    setpointer("main::m", &m);

    // The last four sphere arguments are read as well as written, so the script's variables and
    // the C++ locals below must start from the same values.
    setfloats({{"main::x", 40}, {"main::y", -20}, {"main::z", 200}, {"main::r", 15}});
    float x = 40, y = -20, z = 200, r = 15;
    // The direct call supplies the expected values. The test is thus about the order of arguments
    // and their way back, not about the visibility calculation itself.
    kq_eng3d_getspherevisibilitymax(1, 2, 3, &m, &x, &y, &z, &r);
    kq_zadasm_variable("$d0")->value.i = 7;
    run(gel, "sphere");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(std::vector<float>({floatof("main::x"), floatof("main::y"), floatof("main::z"), floatof("main::r")}),
              std::vector<float>({x, y, z, r}));

    // The six box results are purely outputs, so neither this array nor the script's variables
    // need starting values.
    float area[6];
    kq_eng3d_getboxvisibilitymin(1, 2, 3, &m, 0, 0, 100, 10, 10, 10, &area[0], &area[1], &area[2], &area[3],
                                 &area[4], &area[5]);
    run(gel, "box");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(std::vector<float>({floatof("main::x0"), floatof("main::x1"), floatof("main::y0"), floatof("main::y1"),
                                  floatof("main::z0"), floatof("main::z1")}),
              std::vector<float>(area, area + 6));

    // From here on m is null, so the check label runs without a camera matrix and must still
    // return its code. The intersect label takes no matrix and is not affected.
    setpointer("main::m", nullptr);
    run(gel, "check");
    EXPECT_EQ(intof("$d0"), 0x6000);
    run(gel, "intersect");
    EXPECT_EQ(intof("$d0"), 3);
}

// Every name of the module, in order, with the kind of its result.
TEST_F(Eng3dScript, TheModuleRegisters190NamesInOrder)
{
    std::vector<std::string> words;
    // Extraction splits at white space, so every line of kEng3dNames needs its trailing blank;
    // without it the last word of one line and the first of the next would join into one name.
    std::istringstream in(kEng3dNames);
    for (std::string word; in >> word;) words.push_back("kq_eng3d_" + word);
    // Stops the test before the comparisons when the list has the wrong length. The number has to
    // change together with the list.
    ASSERT_EQ(words.size(), 190u);
    std::vector<KqScriptName> names;
    for (const std::string& name : words) {
        // The prefix "kq_eng3d_" is 9 characters long, so this leaves the bare name used as the
        // key of both result sets.
        const std::string verb = name.substr(9);
        const int kind = kFloatResults.count(verb) ? KQ_GEL_FLOAT : kPointerResults.count(verb) ? KQ_GEL_VOID : KQ_GEL_INT;
        // The pointer comes from a string held in words, which is complete by now; adding to it
        // after this loop could move the strings.
        names.push_back({name.c_str(), kind});
    }
    EXPECT_EQ(kq_unboundnames(kq_eng3d_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_eng3d_ginstall), words);
}

// The welding size comes from the options in 256ths and is written back; the conversions use the
// 2D screen's size whatever the clipping window.
TEST_F(Eng3dScript, WeldingSizeAndConversions)
{
    installengine();
    // A window of 100 x 50 pixels, deliberately unlike the 640 x 480 screen, so a conversion that
    // used the window's size would miss the expected values below.
    kq_eng3d_setclipping(10, 109, 20, 69, 1000);
    kq_tfield* field = usesystemfield({{"importer_weldingsize", "64"}});
    kq_tgel* gel = loadmodule(R"(class main
label weld
  callcfunction kq_eng3d_getweldingsize
  ret
label torenderx
  callcfunction kq_eng3d_convertscreentorenderx,320.0
  ret
label torendery
  callcfunction kq_eng3d_convertscreentorendery,120.0
  ret
label toscreenx
  callcfunction kq_eng3d_convertrendertoscreenx,64.0
  ret
label toscreeny
  callcfunction kq_eng3d_convertrendertoscreeny,64.0
  ret
label fov
  callcfunction kq_eng3d_getgenericfov
  ret
)");
    // 3.0 x 256 = 768. The next line replaces that with 64, so the 0.25 read afterwards (64 / 256)
    // can come only from the option and not from a value kept by the setter.
    kq_eng3d_setweldingsize(3.0f); // writes "768"
    kq_field_setnamedkeyvalue(field, "importer_weldingsize", "64");
    run(gel, "weld");
    EXPECT_EQ(floatof("$f0"), 0.25f);
    EXPECT_EQ(kq_eng3d_getweldingsize(), 0.25f);
    // Reading writes the option again from the value it found: 0.25 x 256 gives 64, so the text is
    // unchanged.
    EXPECT_STREQ(kq_field_getnamedkeyvalue(field, "importer_weldingsize"), "64");
    kq_field_setnamedkeyvalue(field, "importer_weldingsize", ""); // reads as 0
    run(gel, "weld");
    EXPECT_EQ(floatof("$f0"), 0.0f);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(field, "importer_weldingsize"), "0");

    // Render units run to 256 across the screen on both axes: 320 / 640 x 256 = 128 and 120 / 480
    // x 256 = 64. The way back gives 64 / 256 x 640 = 160 and 64 / 256 x 480 = 120.
    const std::pair<const char*, float> conversions[] = {
        {"torenderx", 128}, {"torendery", 64}, {"toscreenx", 160}, {"toscreeny", 120}};
    for (const auto& [label, expected] : conversions) {
        run(gel, label);
        EXPECT_EQ(floatof("$f0"), expected) << label;
    }
    run(gel, "fov");
    EXPECT_EQ(floatof("$f0"), ptr_teng3d->projection);
}

// State reads through arguments and results, and the pointer bindings' null reports.
TEST_F(Eng3dScript, StateBindingsAndNullReports)
{
    // The listing is loaded before the engine is installed, so that the installed label can be run
    // in both states, giving 0 and then 1.
    kq_tgel* gel = loadmodule(R"(class main
dim r,int
dim g,int
dim b,int
dim x,float
dim y,float
dim z,float
dim none,void
label installed
  callcfunction kq_eng3d_isinstalled
  ret
label displaying
  callcfunction kq_eng3d_isdisplaying
  ret
label colour
  callcfunction kq_eng3d_getbackgroundcolor,r,g,b
  ret
label position
  callcfunction kq_eng3d_getcol3dpos,x,y,z
  ret
label reset
  callcfunction kq_eng3d_resetrenderface
  ret
label nullinstall
  callcfunction kq_eng3d_ginstall,none
  ret
label nullupdate
  callcfunction kq_eng3d_updatematerial,none,none,1,1
  ret
label nullscreen
  callcfunction kq_eng3d_screentomaterial,none
  ret
)");
    run(gel, "installed");
    EXPECT_EQ(intof("$d0"), 0);
    installengine();
    run(gel, "installed");
    EXPECT_EQ(intof("$d0"), 1);
    run(gel, "displaying");
    EXPECT_EQ(intof("$d0"), 0);
    // Displaying means being between begin3d and end3d: the same label gave 0 just before this
    // call although the engine was already installed.
    kq_eng3d_begin3d();
    run(gel, "displaying");
    EXPECT_EQ(intof("$d0"), 1);
    kq_eng3d_end3d();

    // The value is set from C++ and read through the script, with three different numbers so that
    // swapped arguments would be noticed.
    kq_eng3d_setbackgroundcolor(10, 20, 30);
    run(gel, "colour");
    EXPECT_EQ(std::vector<int>({intof("main::r"), intof("main::g"), intof("main::b")}), std::vector<int>({10, 20, 30}));
    kq_eng3d_setcol3dpos(1.5f, 2.5f, 3.5f);
    run(gel, "position");
    EXPECT_EQ(std::vector<float>({floatof("main::x"), floatof("main::y"), floatof("main::z")}),
              std::vector<float>({1.5f, 2.5f, 3.5f}));
    // Stages one corner, so that the count of 0 after the script's reset is a real change.
    kq_eng3d_insertrendersimpleface2d(1, 2, 3, 4, 5, 6, 7, 8);
    run(gel, "reset");
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 0);

    // The variable none is never set, so each of these calls passes a null pointer. The marker 7
    // must give way to 0, and the report must name the module.
    for (const char* label : {"nullinstall", "nullupdate", "nullscreen"}) {
        kq_zadasm_variable("$d0")->value.i = 7;
        const std::string printed = kq_printed([&] { run(gel, label); });
        EXPECT_NE(printed.find("Error C file:\"kq_eng3d\""), std::string::npos) << label << printed;
        EXPECT_EQ(intof("$d0"), 0) << label;
    }
}

// Written by recordupdate() and read by the test; a global because the callback is a plain
// function and cannot capture anything.
kq_tmaterial3d* updatedmaterial = nullptr;

int recordupdate(kq_tgelcontainer*, kq_tplugin*)
{
    updatedmaterial = static_cast<kq_tmaterial3d*>(kq_plugin_callbackgetvoidparameter(0));
    // An arbitrary value that is easy to recognise: the test expects it back from
    // updatematerial(), which shows that the hook's result travels through the driver and the
    // class.
    return 5;
}

// The class hands the wrapper's record to the driver; the wrapper is registered in its record and
// released with it.
TEST_F(Eng3dScript, TheClassUpdatesTheWrappersMaterial)
{
    installengine();
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_driver_render3dupdatematerialcb", recordupdate);
    // The hook is already in place, so the set-up half is empty and only the removal is handed to
    // the fixture.
    use([] {}, [hook] { kq_plugin_callbackdelete(hook); });
    kq_tmaterial3d* record = kq_material3d_new();
    // Constructing the wrapper links the two both ways, as the next two checks show. From then on
    // it belongs to the record: the test must not delete it itself, since freeing the record does
    // so.
    auto* wrapper = new kq_material3d(record);
    EXPECT_EQ(wrapper->getbaseclass(), record);
    EXPECT_EQ(kq_material3d_getparentclass(record), wrapper);
    EXPECT_EQ(kq_eng3d::updatematerial(wrapper, nullptr, 8, 8), 5);
    EXPECT_EQ(updatedmaterial, record);
    kq_material3d_free(record); // releases the wrapper too (the heap reports a leak otherwise)
}

} // namespace
