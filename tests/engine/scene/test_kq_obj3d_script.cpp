// The objects seen from scripts: the names in order with their kinds, the null-object reports
// under the module's name (the pivot moves report nothing), and results written back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

class KqObj3dScript : public KqObj3dTest {
protected:
    // The base fixture is set up first, then the script engine. Its teardown frees what the
    // scripts hold before the engine is uninstalled.
    void SetUp() override
    {
        KqObj3dTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // The listing is assembled with the object module's installer, which makes the kq_obj3d names
    // known to callcfunction.
    static kq_tgel* load(const char* listing) { return kq_zadasm_loadwith(listing, kq_obj3d_ginstall); }
    // Runs one label of a loaded script and returns what was printed meanwhile. An empty string
    // therefore means that no error was reported.
    static std::string run(kq_tgel* gel, const char* label)
    {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }
    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
    // Puts a C pointer into a script variable, named as "class::variable". The variable keeps its
    // value between runs, so a test can change one argument and run the same label again.
    static void setpointer(const char* name, const void* value)
    {
        cell(name)->value.p = reinterpret_cast<kq_ptrint>(value);
    }
};

// Every name, int unless marked: the pointer getters are void, the radius a float.
const char* const scriptnames = R"(
ginstall getparentclass:v setparentclass makepointer weld snapobj3d scale changepivot centerpivot centerpivoty
insertanim deleteanim freeanim insertquaternanim freequaternanim getnbquaternanim getindexedquaternanim
setindexedquaternanim insertmorphanimobj3d getnbmorphanim getindexedmorphanim setindexedmorphanim
deletequaternanim insertmorphanim deletemorphanim freemorphanim
facemap cubemap spheremap sortface smoothlight
setsprite resetsprite issprite hide unhide ishided setforcenormal getforcenormal setenvlight unsetenvlight
getenvlight setenvmap unsetenvmap getenvmap setrefmap unsetrefmap getrefmap setabsmap unsetabsmap getabsmap
setsmoothlight unsetsmoothlight getsmoothlight setsimplelight unsetsimplelight getsimplelight setlod getlod
isdisplay isdynamiclightset isdynamicuvset setstaticgeom unsetstaticgeom isstaticgeom setdynamicgeom
unsetdynamicgeom isdynamicgeom setfastgeom unsetfastgeom isfastgeom setmarker resetmarker ismarker
getname:v setname getfield:v setfield getpos setpos getsphere:f getspherepos getsize getposdst getsphereposdst
getmatrix:v getabspos getabsmatrix:v getcollisionid setcollisionid getzlimit setzlimit calculatebox
insertpoint deletepoint getnbpoint getpointsrc3d setpointsrc3d getpointdst3d setpointdst3d getpointdst2d
setpointdst2d getnormalsrc setnormalsrc getnormaldst setnormaldst
getnbtriangle insertface deleteface getnbface getfacerender setfacerender getfacenbchannel setfacenbchannel
getfaceeffectchannel setfaceeffectchannel getfacesmoothinggroup setfacesmoothinggroup getfacecolor
setfacecolor getfacematerial setfacematerial getfaceflag setfaceflag getfacecenter
deletefacepoint getnbpointface getpointface getpointfaceindex getpointfacecoordmap setpointfacecoordmap
getpointfacecolor setpointfacecolor
getnormalfacepoint getnormalface testcol3dinsidesrc testcol3dinsidedst
)";

// Turns the word list into name records. A word such as getsphere:f becomes kq_obj3d_getsphere
// with kind float, getmatrix:v becomes void, and a word without a mark is int.
std::vector<KqScriptName> allnames()
{
    // The strings are static because the returned records hold bare pointers to their characters
    // and must stay valid after the function returns.
    static std::vector<std::string> texts;  // the names the records point into
    std::vector<int> kinds;
    std::istringstream words(scriptnames);
    for (std::string word; words >> word;) {
        const size_t mark = word.find(':');
        // The letter after the colon picks the kind: v is void and any other letter is float.
        kinds.push_back(mark == std::string::npos ? KQ_GEL_INT : word[mark + 1] == 'v' ? KQ_GEL_VOID : KQ_GEL_FLOAT);
        texts.push_back("kq_obj3d_" + word.substr(0, mark));
    }
    std::vector<KqScriptName> names;
    // Pointers are taken only once the list is complete, since a growing vector moves its strings
    // and would leave earlier pointers dangling.
    for (size_t i = 0; i < texts.size(); ++i) names.push_back({texts[i].c_str(), kinds[i]});
    return names;
}

TEST_F(KqObj3dScript, EveryNameIsRegisteredInOrderWithItsKind)
{
    const std::vector<KqScriptName> names = allnames();
    EXPECT_EQ(names.size(), 137u);
    // The first check lists the names that failed to bind, which makes a failure easy to read. The
    // second compares whole lists, so it also catches a changed order or a name that only one side
    // has.
    EXPECT_EQ(kq_unboundnames(kq_obj3d_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_obj3d_ginstall), kq_namesof(names));
}

TEST_F(KqObj3dScript, NullObjectsAreReportedUnderTheModulesName)
{
    // The variables o and s are not set before the first runs, so those calls receive null.
    kq_tgel* gel = load(R"(class main
dim o,void
dim s,void
dim x,float
label count
  callcfunction kq_obj3d_getnbpoint,o
  ret
label pos
  callcfunction kq_obj3d_getpos,o,x,x,x
  ret
label pointer
  callcfunction kq_obj3d_makepointer,o,s
  ret
label pivot
  callcfunction kq_obj3d_centerpivot,o
  ret
)");
    for (const char* label : {"count", "pos"}) {
        // A value that no getter would give by chance: were the null object's position written as
        // zeros, the 7 would be lost.
        cell("main::x")->value.f = 7.0f;
        const std::string printed = run(gel, label);
        EXPECT_NE(printed.find("Error C file:\"kq_obj3d\""), std::string::npos) << label << printed;
        EXPECT_EQ(cell("main::x")->value.f, 7.0f) << label;  // out arguments not written
    }
    EXPECT_EQ(run(gel, "pivot"), "");
    // makepointer reports a null scene as well.
    kq_tobj3d* o = object({{1, 2, 3}});
    // With a real object in o, the null left in s is the sole cause of the report.
    setpointer("main::o", o);
    EXPECT_NE(run(gel, "pointer").find("Error C file:\"kq_obj3d\""), std::string::npos);
    // The call stopped at the report, so no frame arrays were made for the object.
    EXPECT_EQ(o->pointdst3d, nullptr);
}

TEST_F(KqObj3dScript, MorphPointIsWrittenBackIntoArgumentsThreeToFive)
{
    kq_tobj3d* o = object({{1, 2, 3}, {4, 5, 6}});
    // Frame 0 is the object moved by (10, 20, 30), so its point 1 reads (14, 25, 36). Three
    // different sums show that the results reach x, y and z in the right order.
    addframe(o, 10, 20, 30);
    kq_tgel* gel = load(R"(class main
dim o,void
dim x,float
dim y,float
dim z,float
label read
  callcfunction kq_obj3d_getindexedmorphanim,o,0,1,x,y,z
  ret
)");
    setpointer("main::o", o);
    EXPECT_EQ(run(gel, "read"), "");
    EXPECT_EQ(cell("main::x")->value.f, 14.0f);
    EXPECT_EQ(cell("main::y")->value.f, 25.0f);
    EXPECT_EQ(cell("main::z")->value.f, 36.0f);
}

TEST_F(KqObj3dScript, InsideTestTakesTheSampleCountLastAndSmoothingReportsBothArguments)
{
    // A triangle facing +z with a sphere of radius 2: below it is inside, above it is not.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The inside test rejects points beyond the object's sphere, so without a radius the point
    // below the face would not count either.
    o->sphere = 2.0f;
    // The script passes both ends first and the sample count last, while the C function takes the
    // count right after the object. With -1 only the second end counts: the first, at z = 1, lies
    // in front of the face and would give 0.
    kq_tgel* gel = load(R"(class main
dim o,void
dim s,void
dim r,int
dim z,float
label inside
  callcfunction kq_obj3d_testcol3dinsidesrc,o,0.2,0.2,1.0,0.2,0.2,-0.5,-1
  mov r,$d0
  ret
label normal
  callcfunction kq_obj3d_getnormalface,o,0,z,z,z
  ret
label smooth
  callcfunction kq_obj3d_smoothlight,s,o
  ret
)");
    setpointer("main::o", o);
    EXPECT_EQ(run(gel, "inside"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1) << "only the end below the face is tested";
    EXPECT_EQ(run(gel, "normal"), "");
    // All three results go into the same variable, so the last one written, the normal's z, is
    // what remains.
    EXPECT_EQ(cell("main::z")->value.f, 1.0f);
    // The object is still set and the scene variable is null, so this report is about the scene.
    // Below, the two are swapped to test the other argument alone.
    EXPECT_NE(run(gel, "smooth").find("Error C file:\"kq_obj3d\""), std::string::npos) << "null scene";
    // An empty scene is enough, since the call must stop at the null object.
    kq_tscn3d scene{};
    setpointer("main::s", &scene);
    setpointer("main::o", nullptr);
    EXPECT_NE(run(gel, "smooth").find("Error C file:\"kq_obj3d\""), std::string::npos) << "null object";
}

}  // namespace
