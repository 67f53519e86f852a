// The editor seen from scripts: its names in registration order, the null report of the helper
// model's setter, and the edit mode through the script machine.
#include <string>
#include <vector>

#include "engine/scene/kq_scn3d.h"
#include "tests/engine/editor/kq_baseed_fixture.h"
#include "tests/support/kq_bindingcheck.h"

namespace {

using KqBaseedScript = KqBaseedTest;

// The full list, pointer results ":v".
const char* const allnames = R"(
ginstall install uninstall newbase:v setbasename loadbase:v safeloadbase:v savebase saveasbase mergebase
closebase update getcursorpos setcursorpos updatecursorpos editbasefield importbasefield exportbasefield exit
seteditmode geteditmode getptrscn3d:v setptrscn3d getptrworld3d:v setptrworld3d getptrbase:v setptrbase
insertworld3d insertgez loadhelpermodel gethelpermodel:v sethelpermodel importassetfromscn3d optimizeanim
optimizetexture generategeom aquirecamera updatecamera testbase test installdisplay display uninstalldisplay
insertactor deleteactor copyactor copymultipleactor actorproperty actoreditfield insertlight deletelight
loadlight savelight lightproperty optimizelight scalelight insertshadow deleteshadow shadowproperty
insertbitmap deletebitmap editbitmap pathinsert pathimport pathdelete pathload pathsave pathcopy pathproperty
pathinsertkey pathdeletekey pathkeyproperty pathtessellate eventboxinsert eventboxdelete eventboxload
eventboxsave eventboxproperty eventboxcopy newmodel deletemodel insertskin insertskinlod deleteskin
deleteskinlod modelproperty loadmodel savemodel exportmodel modelanimproperty insertmodelanim replacemodelanim
deletemodelanim renamemodelanim weldmodelobject unweldmodelobject insertgroupanim deletegroupanim printstatus
resetview setfrontview setleftview settopview changeview getcursormode setcursormode move rotate pan
pathfindinsert pathfinddelete pathfindload pathfindsave pathfindrename pathfindproperty pathfindinsertnode
pathfinddeletenode pathfindnodeproperty pathfindlinknode pathfindunlinksinglenode pathfindunlinknode
pathfindunlinkall pathfindtest pathfindtessellate pathfindautolink pathfindcleanup pathfindbuildway
loadproject:v saveproject loadprojectfile:v saveprojectfile saveasprojectfile closeproject freeproject
projectcreate projectupdate projectgetfield:v projectsetfield projecteditfield projectimportasset
projectfieldassethelp importprojectfield exportprojectfield importlevel exportlevel projectsetworkingdirectory
projectgetworkingdirectory:v projectselectworkingdirectory projectgotoworkingdirectory newbasic replacebasic
deletebasic basicproperty editbasic compilebasic recompileallbasic getnbbasic getnamedbasic:v
getindexedbasic:v setindexedbasic insertbasic basicsetflagcompile basicresetflagcompile basicgetflagcompile
basicsetflagrecompile basicresetflagrecompile basicgetflagrecompile basicgetflagprecompiledheader
basicsetflagprecompiledheader basicsetflagautosave basicresetflagautosave basicgetflagautosave basicgetlevel:v
basicsetgexname basicgetgexname:v basicsetlevel basicgetpos basicsetpos basicgetobject basicsetobject
basicfreeobject basicgetlocation:v basicsetlocation basicsetpassword basicencryptall basicdecryptall
basicimport basicexport basicimportall basicexportall insertfield deletefield copyfield importfield
copyfieldtoactor updatefield editfield getnbfield getindexedfield:v setindexedfield deleteindexedfield
insertgrapheditor deletegrapheditor copygrapheditor editgrapheditor getnbgrapheditor getindexedgrapheditor:v
setindexedgrapheditor deleteindexedgrapheditor textureeditor edittexture buildworld3d:v loadworld3d:v
saveworld3d saveasworld3d convertworld3dtoscn3d mergeworld3duserdata generateworld3dgeom testworld3d
closeworld3d loadscn3d:v savescn3d saveasscn3d mergescn3d importscn3d:v exportscn3d testscn3d launchscn3dtools
closescn3d getrendershortnameindex getindexedrendershortname selectshortnamedrender getrendernameindex
getindexedrendername selectnamedrender scn3dsetname scn3dinsertcamera scn3ddeletecamera scn3drecordcamera
scn3dkillframe scn3dscale scn3dweld scn3doptimizeface scn3dinsertoctree scn3ddeleteoctree scn3daddambient
scn3dmulambient scn3daddomni scn3dsmoothlight scn3dclearlight scn3dtrianglify scn3dngonify scn3dgenerategeom
scn3drender scn3dobj3dselectcurrent scn3dobj3dselect scn3dobj3dunselect scn3dobj3dselecthierarchy
scn3dobj3dunselecthierarchy scn3dobj3dselectall scn3dobj3dselectnone scn3dobj3dselectinvert
scn3dobj3dselectvisible scn3dobj3dselecthided scn3dobj3dlink scn3dobj3ddelete scn3dobj3dsetshader
scn3dobj3dhide scn3dobj3dunhide scn3dobj3dfacemap scn3dobj3dcubemap scn3dobj3dspheremap
scn3dobj3dsetcollisionid scn3dobj3dcreatebox scn3dobj3dcreatesphere scn3dtextureproperty scn3dtextureinsert
scn3dtexturedelete scn3dtexturereplace scn3dprintstatus
)";

// The order of registration is checked as well as the names, so a function added to the editor
// needs its entry in allnames at the place where kq_baseed_ginstall registers it, not simply at
// the end.
TEST_F(KqBaseedScript, TheNamesAreRegisteredInTheirOrder)
{
    // The entries leave out the prefix given here: "seteditmode" stands for the
    // kq_baseed_seteditmode that the script below calls. The list holds 280 entries, ginstall
    // itself included, so adding or removing one changes this number too.
    kq_expectnamesinorder(kq_baseed_ginstall, "kq_baseed_", allnames, 280);
}

// Two routes to the same state are compared. Script labels call the registered functions through
// callcfunction, while the C calls between the runs read or change the helper model and the edit
// mode directly.
TEST_F(KqBaseedScript, ANullHelperModelFromAScriptIsReportedAndKeepsTheHelper)
{
    // Both variables keep their values between runs, so C code can fill them through cell before a
    // label is run. Label set passes s as the pointer; label mode passes r, then takes the
    // getter's result from $d0 and puts it back in r. Handing over kq_baseed_ginstall is what
    // makes the kq_baseed_ names known to this script.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim r,int
label set
  callcfunction kq_baseed_sethelpermodel,s
  ret
label mode
  callcfunction kq_baseed_seteditmode,r
  callcfunction kq_baseed_geteditmode
  mov r,$d0
  ret
)",
                                      kq_baseed_ginstall);
    // A helper other than null has to be in place first, or the check after the run could not tell
    // a refused null from a stored one.
    kq_baseed_sethelpermodel(scene);
    // Nothing has been put in s yet, so this run passes the null. Only this part of the report is
    // searched for, which leaves the rest of its wording free to change.
    EXPECT_NE(run(gel, "set").find("Error C file:\"kq_baseed\""), std::string::npos);
    EXPECT_EQ(kq_baseed_gethelpermodel(), scene);
    // A scene different from the current helper is needed here: passing the same one again would
    // give the same getter result whether or not the setter worked.
    kq_tscn3d* other = kq_scn3d_new();
    // The variable carries the pointer as an integer, hence the cast. Only the address is stored,
    // so freeing the scene remains this test's job.
    cell("main::s")->value.p = reinterpret_cast<kq_ptrint>(other);
    EXPECT_EQ(run(gel, "set"), "");
    EXPECT_EQ(kq_baseed_gethelpermodel(), other);
    // Called directly, the setter accepts null and clears the helper. This also has to come before
    // other is freed, or the helper would go on pointing at a released scene.
    kq_baseed_sethelpermodel(nullptr);
    EXPECT_EQ(kq_baseed_gethelpermodel(), nullptr) << "the C setter takes null";
    // After this, s still holds the old address, so label set must not be run again without a new
    // value in s.
    kq_scn3d_free(other);

    // The label uses r twice, as the argument of the setter and as the place for the getter's
    // result.
    cell("main::r")->value.i = 5;
    EXPECT_EQ(run(gel, "mode"), "");
    // Reading the mode from C shows that the script's 5 reached the editor's own state and not
    // just the variable.
    EXPECT_EQ(kq_baseed_geteditmode(), 5);
    EXPECT_EQ(cell("main::r")->value.i, 5);
}

} // namespace
