// The level editor's script functions, in their registration order. The operations of later parts
// of the editor take their rows at their place; the render-mode names keep theirs among them.
#include "engine/core/kq_types.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/editor/kq_baseed_rendermode.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the level editor's operations callable by name from a script program. Two constant tables
// hold a row for each name, and kq_baseed_ginstall registers the first, then the render-mode
// names, then the second, so the order of the rows and of the three calls is the registration
// order. A row normally binds the C function itself; a wrapper takes its place where the script's
// call has other arguments or another treatment of null. The wrappers keep no data of their own:
// they work on the cursor in ptr_tbaseed and on the editor camera, which is reached by passing
// null for the level.
constexpr char kq_bindingsource[] = "kq_baseed";

// The cursor as whole units, each coordinate cut toward zero.
void baseed_getcursorpos(int32_t* x, int32_t* y, int32_t* z)
{
    *x = kq_float_toint(ptr_tbaseed.cursorposx);
    *y = kq_float_toint(ptr_tbaseed.cursorposy);
    *z = kq_float_toint(ptr_tbaseed.cursorposz);
}

// Counterpart of baseed_getcursorpos, bound under the script name kq_baseed_setcursorpos. Scripts
// see the cursor only as whole units here, so reading it and writing it back drops the fraction:
// 12.75 is read as 12 and stored as 12.0, and -3.5 is read as -3 and stored as -3.0. A script that
// wants to leave an axis exactly where it stands cannot do so through this pair.
void baseed_setcursorpos(int x, int y, int z)
{
    // The fields are floats, which hold every whole number exactly up to 16777216 in either
    // direction. Beyond that neighbouring values fall together: 16777217 is stored as 16777216.
    // Within the range, what a script sets is what baseed_getcursorpos gives back.
    ptr_tbaseed.cursorposx = static_cast<float>(x);
    // Each axis is written on its own and unconditionally, so a script that moves one axis has to
    // pass the current values of the other two, usually those it has just read.
    ptr_tbaseed.cursorposy = static_cast<float>(y);
    // Nothing beyond the three fields changes here: no limit is applied, no level is touched and
    // nothing is drawn. kq_baseed_updatecursorpos is a separate script function with its own row
    // in the table.
    ptr_tbaseed.cursorposz = static_cast<float>(z);
}

// The level's camera into the editor camera, and back.
void baseed_aquirecamera(kq_tbase* base) { kq_baseed_setcamera(nullptr, kq_baseed_getcamera(base)); }

// The null has moved from the destination to the source: the inner call reads the editor camera
// and the outer one writes it into the level, where baseed_aquirecamera reads the level and writes
// the editor camera. Swapping the two arguments would silently turn one operation into the other.
// With a null base both sides would name the editor camera, and the call would copy it onto
// itself; the table binds both wrappers with the object form, as it does for other operations that
// need a level.
void baseed_updatecamera(kq_tbase* base) { kq_baseed_setcamera(base, kq_baseed_getcamera(nullptr)); }

// From a script the scene is reported when null too, where the C operation would ask for a file.
void baseed_importassetfromscn3d(kq_tbase* base, kq_tscn3d* scene)
{
    // The test has to stand here because null has a meaning of its own further down: the C
    // operation takes it as a request to ask for a file. A script whose scene variable was never
    // filled would otherwise stop in the middle of its run and wait for the user, instead of
    // getting an error that points at the mistake.
    if (scene == nullptr) {
        // The report carries the source name from the top of the file and the line of this very
        // statement. __LINE__ expands where it is written, so moving the call into a shared helper
        // would make every report name the helper's line.
        kq_geltools_error(kq_bindingsource, __LINE__);
        // The wrapper returns nothing, so the script learns of the refusal through the error
        // alone. The level has not been touched at this point.
        return;
    }
    // Past the test the scene is never null, so the C operation's own request for a file cannot be
    // reached from a script. The level goes through unchanged; its row uses the object form of the
    // binding, like the other rows that must have a level.
    kq_baseed_importassetfromscn3d(base, scene);
}

// The script passes a level that the close does not use.
void baseed_closeproject(kq_tbase*) { kq_baseed_closeproject(); }

// Every name before the render-mode names.
const kq_tzadbinding baseed_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_baseed_ginstall),
    KQ_ZAD_BIND(kq_baseed_install),
    KQ_ZAD_BIND(kq_baseed_uninstall),
    KQ_ZAD_BIND(kq_baseed_newbase),
    KQ_ZAD_BINDOBJECT(kq_baseed_setbasename),
    KQ_ZAD_BIND(kq_baseed_loadbase),
    KQ_ZAD_BIND(kq_baseed_safeloadbase),
    KQ_ZAD_BINDOBJECT(kq_baseed_savebase),
    KQ_ZAD_BINDOBJECT(kq_baseed_saveasbase),
    KQ_ZAD_BINDOBJECT(kq_baseed_mergebase),
    KQ_ZAD_BIND(kq_baseed_closebase),
    KQ_ZAD_BIND(kq_baseed_update),
    KQ_ZAD_BINDAS("kq_baseed_getcursorpos", baseed_getcursorpos),
    KQ_ZAD_BINDAS("kq_baseed_setcursorpos", baseed_setcursorpos),
    KQ_ZAD_BIND(kq_baseed_updatecursorpos),
    KQ_ZAD_BINDOBJECT(kq_baseed_editbasefield),
    KQ_ZAD_BINDOBJECT(kq_baseed_importbasefield),
    KQ_ZAD_BINDOBJECT(kq_baseed_exportbasefield),
    KQ_ZAD_BIND(kq_baseed_exit),
    KQ_ZAD_BIND(kq_baseed_seteditmode),
    KQ_ZAD_BIND(kq_baseed_geteditmode),
    KQ_ZAD_BIND(kq_baseed_getptrscn3d),
    KQ_ZAD_BIND(kq_baseed_setptrscn3d),
    KQ_ZAD_BIND(kq_baseed_getptrworld3d),
    KQ_ZAD_BIND(kq_baseed_setptrworld3d),
    KQ_ZAD_BIND(kq_baseed_getptrbase),
    KQ_ZAD_BIND(kq_baseed_setptrbase),
    KQ_ZAD_BINDOBJECT(kq_baseed_insertworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_insertgez),
    KQ_ZAD_BIND(kq_baseed_loadhelpermodel),
    KQ_ZAD_BIND(kq_baseed_gethelpermodel),
    // The C setter clears the helper with null; a script's null is reported instead.
    KQ_ZAD_BINDOBJECT(kq_baseed_sethelpermodel),
    KQ_ZAD_BINDOBJECTAS("kq_baseed_importassetfromscn3d", baseed_importassetfromscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_optimizeanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_optimizetexture),
    KQ_ZAD_BINDOBJECT(kq_baseed_generategeom),
    KQ_ZAD_BINDOBJECTAS("kq_baseed_aquirecamera", baseed_aquirecamera),
    KQ_ZAD_BINDOBJECTAS("kq_baseed_updatecamera", baseed_updatecamera),
    // From a script a null level is reported: the test never falls back to the world or scene.
    KQ_ZAD_BINDOBJECT(kq_baseed_testbase),
    KQ_ZAD_BINDOBJECT(kq_baseed_test),
    KQ_ZAD_BIND(kq_baseed_installdisplay),
    KQ_ZAD_BIND(kq_baseed_display),
    KQ_ZAD_BIND(kq_baseed_uninstalldisplay),
    // Actors and lights.
    KQ_ZAD_BIND(kq_baseed_insertactor),
    KQ_ZAD_BIND(kq_baseed_deleteactor),
    KQ_ZAD_BIND(kq_baseed_copyactor),
    KQ_ZAD_BIND(kq_baseed_copymultipleactor),
    KQ_ZAD_BIND(kq_baseed_actorproperty),
    KQ_ZAD_BIND(kq_baseed_actoreditfield),
    KQ_ZAD_BIND(kq_baseed_insertlight),
    KQ_ZAD_BIND(kq_baseed_deletelight),
    KQ_ZAD_BIND(kq_baseed_loadlight),
    KQ_ZAD_BIND(kq_baseed_savelight),
    KQ_ZAD_BIND(kq_baseed_lightproperty),
    KQ_ZAD_BIND(kq_baseed_optimizelight),
    KQ_ZAD_BIND(kq_baseed_scalelight),
    // Shadows, pictures, key paths and event boxes.
    KQ_ZAD_BIND(kq_baseed_insertshadow),
    KQ_ZAD_BIND(kq_baseed_deleteshadow),
    KQ_ZAD_BIND(kq_baseed_shadowproperty),
    KQ_ZAD_BIND(kq_baseed_insertbitmap),
    KQ_ZAD_BIND(kq_baseed_deletebitmap),
    KQ_ZAD_BIND(kq_baseed_editbitmap),
    KQ_ZAD_BIND(kq_baseed_pathinsert),
    KQ_ZAD_BIND(kq_baseed_pathimport),
    KQ_ZAD_BIND(kq_baseed_pathdelete),
    KQ_ZAD_BIND(kq_baseed_pathload),
    KQ_ZAD_BIND(kq_baseed_pathsave),
    KQ_ZAD_BIND(kq_baseed_pathcopy),
    KQ_ZAD_BIND(kq_baseed_pathproperty),
    KQ_ZAD_BIND(kq_baseed_pathinsertkey),
    KQ_ZAD_BIND(kq_baseed_pathdeletekey),
    KQ_ZAD_BIND(kq_baseed_pathkeyproperty),
    KQ_ZAD_BIND(kq_baseed_pathtessellate),
    KQ_ZAD_BIND(kq_baseed_eventboxinsert),
    KQ_ZAD_BIND(kq_baseed_eventboxdelete),
    KQ_ZAD_BIND(kq_baseed_eventboxload),
    KQ_ZAD_BIND(kq_baseed_eventboxsave),
    KQ_ZAD_BIND(kq_baseed_eventboxproperty),
    KQ_ZAD_BIND(kq_baseed_eventboxcopy),
    // Models, skins and animations.
    KQ_ZAD_BINDOBJECT(kq_baseed_newmodel),
    KQ_ZAD_BINDOBJECT(kq_baseed_deletemodel),
    KQ_ZAD_BINDOBJECT(kq_baseed_insertskin),
    KQ_ZAD_BINDOBJECT(kq_baseed_insertskinlod),
    KQ_ZAD_BINDOBJECT(kq_baseed_deleteskin),
    KQ_ZAD_BINDOBJECT(kq_baseed_deleteskinlod),
    KQ_ZAD_BINDOBJECT(kq_baseed_modelproperty),
    KQ_ZAD_BINDOBJECT(kq_baseed_loadmodel),
    KQ_ZAD_BINDOBJECT(kq_baseed_savemodel),
    KQ_ZAD_BINDOBJECT(kq_baseed_exportmodel),
    KQ_ZAD_BINDOBJECT(kq_baseed_modelanimproperty),
    KQ_ZAD_BINDOBJECT(kq_baseed_insertmodelanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_replacemodelanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_deletemodelanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_renamemodelanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_weldmodelobject),
    KQ_ZAD_BINDOBJECT(kq_baseed_unweldmodelobject),
    KQ_ZAD_BINDOBJECT(kq_baseed_insertgroupanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_deletegroupanim),
    KQ_ZAD_BINDOBJECT(kq_baseed_printstatus),
    KQ_ZAD_BIND(kq_baseed_resetview),
    KQ_ZAD_BIND(kq_baseed_setfrontview),
    KQ_ZAD_BIND(kq_baseed_setleftview),
    KQ_ZAD_BIND(kq_baseed_settopview),
    KQ_ZAD_BIND(kq_baseed_changeview),
    KQ_ZAD_BIND(kq_baseed_getcursormode),
    KQ_ZAD_BIND(kq_baseed_setcursormode),
    // From a script the loops always drive a level.
    KQ_ZAD_BINDOBJECT(kq_baseed_move),
    KQ_ZAD_BINDOBJECT(kq_baseed_rotate),
    KQ_ZAD_BINDOBJECT(kq_baseed_pan),
    // Waypoint graphs.
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindinsert),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfinddelete),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindload),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindsave),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindrename),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindproperty),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindinsertnode),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfinddeletenode),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindnodeproperty),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindlinknode),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindunlinksinglenode),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindunlinknode),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindunlinkall),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindtest),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindtessellate),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindautolink),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindcleanup),
    KQ_ZAD_BINDOBJECT(kq_baseed_pathfindbuildway),
    // The project file.
    KQ_ZAD_BIND(kq_baseed_loadproject),
    KQ_ZAD_BIND(kq_baseed_saveproject),
    KQ_ZAD_BIND(kq_baseed_loadprojectfile),
    KQ_ZAD_BIND(kq_baseed_saveprojectfile),
    KQ_ZAD_BIND(kq_baseed_saveasprojectfile),
    KQ_ZAD_BINDAS("kq_baseed_closeproject", baseed_closeproject),
    KQ_ZAD_BIND(kq_baseed_freeproject),
    // Project creation, the project field and its assets.
    KQ_ZAD_BIND(kq_baseed_projectcreate),
    KQ_ZAD_BIND(kq_baseed_projectupdate),
    KQ_ZAD_BIND(kq_baseed_projectgetfield),
    KQ_ZAD_BINDOBJECT(kq_baseed_projectsetfield),
    KQ_ZAD_BIND(kq_baseed_projecteditfield),
    KQ_ZAD_BIND(kq_baseed_projectimportasset),
    KQ_ZAD_BIND(kq_baseed_projectfieldassethelp),
    // The project text file.
    KQ_ZAD_BIND(kq_baseed_importprojectfield),
    KQ_ZAD_BIND(kq_baseed_exportprojectfield),
    // The level text file.
    KQ_ZAD_BIND(kq_baseed_importlevel),
    KQ_ZAD_BIND(kq_baseed_exportlevel),
    // The working directory.
    KQ_ZAD_BIND(kq_baseed_projectsetworkingdirectory),
    KQ_ZAD_BIND(kq_baseed_projectgetworkingdirectory),
    KQ_ZAD_BIND(kq_baseed_projectselectworkingdirectory),
    KQ_ZAD_BIND(kq_baseed_projectgotoworkingdirectory),
    // The project's script modules.
    KQ_ZAD_BIND(kq_baseed_newbasic),
    KQ_ZAD_BIND(kq_baseed_replacebasic),
    KQ_ZAD_BIND(kq_baseed_deletebasic),
    KQ_ZAD_BIND(kq_baseed_basicproperty),
    KQ_ZAD_BIND(kq_baseed_editbasic),
    KQ_ZAD_BIND(kq_baseed_compilebasic),
    KQ_ZAD_BIND(kq_baseed_recompileallbasic),
    KQ_ZAD_BIND(kq_baseed_getnbbasic),
    KQ_ZAD_BIND(kq_baseed_getnamedbasic),
    KQ_ZAD_BIND(kq_baseed_getindexedbasic),
    KQ_ZAD_BIND(kq_baseed_setindexedbasic),
    KQ_ZAD_BIND(kq_baseed_insertbasic),
    KQ_ZAD_BIND(kq_baseed_basicsetflagcompile),
    KQ_ZAD_BIND(kq_baseed_basicresetflagcompile),
    KQ_ZAD_BIND(kq_baseed_basicgetflagcompile),
    KQ_ZAD_BIND(kq_baseed_basicsetflagrecompile),
    KQ_ZAD_BIND(kq_baseed_basicresetflagrecompile),
    KQ_ZAD_BIND(kq_baseed_basicgetflagrecompile),
    KQ_ZAD_BIND(kq_baseed_basicgetflagprecompiledheader),
    KQ_ZAD_BIND(kq_baseed_basicsetflagprecompiledheader),
    KQ_ZAD_BIND(kq_baseed_basicsetflagautosave),
    KQ_ZAD_BIND(kq_baseed_basicresetflagautosave),
    KQ_ZAD_BIND(kq_baseed_basicgetflagautosave),
    KQ_ZAD_BIND(kq_baseed_basicgetlevel),
    KQ_ZAD_BIND(kq_baseed_basicsetgexname),
    KQ_ZAD_BIND(kq_baseed_basicgetgexname),
    KQ_ZAD_BIND(kq_baseed_basicsetlevel),
    KQ_ZAD_BIND(kq_baseed_basicgetpos),
    KQ_ZAD_BIND(kq_baseed_basicsetpos),
    KQ_ZAD_BIND(kq_baseed_basicgetobject),
    KQ_ZAD_BIND(kq_baseed_basicsetobject),
    KQ_ZAD_BIND(kq_baseed_basicfreeobject),
    KQ_ZAD_BIND(kq_baseed_basicgetlocation),
    KQ_ZAD_BIND(kq_baseed_basicsetlocation),
    KQ_ZAD_BIND(kq_baseed_basicsetpassword),
    KQ_ZAD_BIND(kq_baseed_basicencryptall),
    KQ_ZAD_BIND(kq_baseed_basicdecryptall),
    KQ_ZAD_BIND(kq_baseed_basicimport),
    KQ_ZAD_BIND(kq_baseed_basicexport),
    KQ_ZAD_BIND(kq_baseed_basicimportall),
    KQ_ZAD_BIND(kq_baseed_basicexportall),
    // The project's fields and graphs.
    KQ_ZAD_BIND(kq_baseed_insertfield),
    KQ_ZAD_BIND(kq_baseed_deletefield),
    KQ_ZAD_BIND(kq_baseed_copyfield),
    KQ_ZAD_BINDOBJECT(kq_baseed_importfield),
    KQ_ZAD_BINDOBJECT(kq_baseed_copyfieldtoactor),
    KQ_ZAD_BINDOBJECT(kq_baseed_updatefield),
    KQ_ZAD_BINDOBJECT(kq_baseed_editfield),
    KQ_ZAD_BIND(kq_baseed_getnbfield),
    KQ_ZAD_BIND(kq_baseed_getindexedfield),
    KQ_ZAD_BIND(kq_baseed_setindexedfield),
    KQ_ZAD_BIND(kq_baseed_deleteindexedfield),
    KQ_ZAD_BIND(kq_baseed_insertgrapheditor),
    KQ_ZAD_BIND(kq_baseed_deletegrapheditor),
    KQ_ZAD_BIND(kq_baseed_copygrapheditor),
    KQ_ZAD_BIND(kq_baseed_editgrapheditor),
    KQ_ZAD_BIND(kq_baseed_getnbgrapheditor),
    KQ_ZAD_BIND(kq_baseed_getindexedgrapheditor),
    KQ_ZAD_BIND(kq_baseed_setindexedgrapheditor),
    KQ_ZAD_BIND(kq_baseed_deleteindexedgrapheditor),
    // The texture editor, worlds and scenes.
    KQ_ZAD_BINDOBJECT(kq_baseed_textureeditor),
    KQ_ZAD_BINDOBJECT(kq_baseed_edittexture),
    KQ_ZAD_BINDOBJECT(kq_baseed_buildworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_loadworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_saveworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_saveasworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_convertworld3dtoscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_mergeworld3duserdata),
    KQ_ZAD_BINDOBJECT(kq_baseed_generateworld3dgeom),
    KQ_ZAD_BINDOBJECT(kq_baseed_testworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_closeworld3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_loadscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_savescn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_saveasscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_mergescn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_importscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_exportscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_testscn3d),
    KQ_ZAD_BINDOBJECT(kq_baseed_launchscn3dtools),
    KQ_ZAD_BINDOBJECT(kq_baseed_closescn3d),
};

// The scene tools, after the render-mode names.
const kq_tzadbinding baseed_scn3dbindings[] = {
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dsetname),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dinsertcamera),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3ddeletecamera),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3drecordcamera),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dkillframe),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dscale),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dweld),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3doptimizeface),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dinsertoctree),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3ddeleteoctree),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3daddambient),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dmulambient),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3daddomni),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dclearlight),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dtrianglify),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dngonify),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dgenerategeom),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3drender),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselectcurrent),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselect),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dunselect),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselecthierarchy),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dunselecthierarchy),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselectall),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselectnone),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselectinvert),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselectvisible),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dselecthided),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dlink),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3ddelete),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dsetshader),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dhide),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dunhide),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dfacemap),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dcubemap),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dspheremap),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dsetcollisionid),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dcreatebox),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dobj3dcreatesphere),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dtextureproperty),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dtextureinsert),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dtexturedelete),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dtexturereplace),
    KQ_ZAD_BINDOBJECT(kq_baseed_scn3dprintstatus),
};

} // namespace

// Registers the whole set with one script program. The function is also the first row of its own
// first table, so a script that has the names can hand them on to another program; there the
// object form of the row deals with a null program, while a direct C call passes the pointer on as
// it is. The tables have no end row and no count is passed with them, so their length has to come
// from the array type: pass the arrays themselves, not pointers to their first row.
int kq_baseed_ginstall(kq_tgel* program)
{
    // The position of a row matters, not just its presence. Counted from zero, kq_baseed_ginstall
    // is row 0 and kq_baseed_getcursorpos is row 12; a row put in above the latter makes it 13 and
    // shifts all that follow, the render-mode names and the scene tools included. Rows with an
    // explicit string keep the public script name apart from the wrapper's C name, so the wrapper
    // can be renamed freely but the string cannot.
    kq_zad_registerbindings(program, baseed_bindings);
    // These names belong to the render-mode part of the editor, which registers them itself. They
    // fall between kq_baseed_closescn3d, the last row of the first table, and
    // kq_baseed_scn3dsetname, the first row of the second. That gap is the reason for two tables:
    // joining them would push the render-mode names to one end.
    kq_rendermode_registerbindings(program);
    // The scene tools close the list, from kq_baseed_scn3dsetname to kq_baseed_scn3dprintstatus.
    // Every row of this table uses the object form of the binding, so a new scene tool that
    // accepts null from a script would need the plain form instead. A tool added after the last
    // row leaves the place of all the earlier names alone.
    kq_zad_registerbindings(program, baseed_scn3dbindings);
    // The result is the constant 0 whatever the three calls did. It says nothing about how many
    // names were registered or whether one was refused, so a caller should not branch on it.
    return 0;
}
