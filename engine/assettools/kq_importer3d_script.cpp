// Script bindings of the 3D import staging record: every operation under its own name (a null
// record is reported and gives 0), then the four script-only functions. Five operations take
// their floats first from scripts.
#include <iterator>

#include "engine/assettools/kq_importer3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_importer3d";

// ---- The script orders of the five operations whose scripts pass floats first ----

void importer3dscript_sceneinsertcameraangle(kq_timporter3d* importer, float x, float y, float z, int angle1,
                                             int angle2, int angle3)
{
    // Scripts give the position first, the native function the angles. A script call with 1.5,
    // 2.0, 3.0 and then 0, 64, 0 arrives here as angles 0, 64, 0 and position 1.5, 2.0, 3.0.
    // Numbers convert silently between int and float, so a swapped argument would still compile
    // and would only show as a wrong camera.
    kq_importer3d_sceneinsertcameraangle(importer, angle1, angle2, angle3, x, y, z);
}

// The roll is the one integer among six floats: scripts pass it at the end, the native function
// takes it right after the record. The camera position and its target keep their order in both.
void importer3dscript_sceneinsertcameratarget(kq_timporter3d* importer, float x, float y, float z, float targetx,
                                              float targety, float targetz, int roll)
{
    kq_importer3d_sceneinsertcameratarget(importer, roll, x, y, z, targetx, targety, targetz);
}

// The same exchange as for the camera angles, for an object's animation key: the three floats come
// first from the script and move behind the three angles.
void importer3dscript_objinsertanimangle(kq_timporter3d* importer, float x, float y, float z, int anglex, int angley,
                                         int anglez)
{
    kq_importer3d_objinsertanimangle(importer, anglex, angley, anglez, x, y, z);
}

// Here text, not an integer, changes place: the material name ends the script call but leads the
// native one. The nine coordinates stay grouped by corner, x, y, z for each of the three points.
void importer3dscript_faceinsert(kq_timporter3d* importer, float x1, float y1, float z1, float x2, float y2, float z2,
                                 float x3, float y3, float z3, const char* material)
{
    kq_importer3d_faceinsert(importer, material, x1, y1, z1, x2, y2, z2, x3, y3, z3);
}

// The six texture coordinates move from the front to the back as one block, still in u, v pairs by
// corner. The colour, the texture file and the render text keep their order among themselves.
void importer3dscript_faceinsertchannel(kq_timporter3d* importer, float u1, float v1, float u2, float v2, float u3,
                                        float v3, int alpha, int red, int green, int blue, const char* texturefile,
                                        const char* render)
{
    kq_importer3d_faceinsertchannel(importer, alpha, red, green, blue, texturefile, render, u1, v1, u2, v2, u3, v3);
}

// What scripts can call. A plain row takes its script name from the native function; an "AS" row
// states the name, because the function behind it is a wrapper with a name of its own. Binding one
// of those five natives directly would still give scripts the right name, but with arguments in
// the wrong order. kq_importer3d_new is the one row without the object form, as it has no record
// to receive yet. The last four rows have no place in the native operation groups above them.
const kq_tzadbinding kq_importer3d_bindings[] = {
    // Lifecycle
    KQ_ZAD_BIND(kq_importer3d_new),
    KQ_ZAD_BINDOBJECT(kq_importer3d_free),
    KQ_ZAD_BINDOBJECT(kq_importer3d_usefield),
    KQ_ZAD_BINDOBJECT(kq_importer3d_getfield),
    KQ_ZAD_BINDOBJECT(kq_importer3d_updatefield),
    KQ_ZAD_BINDOBJECT(kq_importer3d_editfield),
    KQ_ZAD_BINDOBJECT(kq_importer3d_convert),
    KQ_ZAD_BINDOBJECT(kq_importer3d_ginstall),
    // Scene
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetname),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesettargetfile),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesettargetworld3dfile),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetambientlight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetcrunch),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenemergescene),
    KQ_ZAD_BINDOBJECTAS("kq_importer3d_sceneinsertcameraangle", importer3dscript_sceneinsertcameraangle),
    KQ_ZAD_BINDOBJECTAS("kq_importer3d_sceneinsertcameratarget", importer3dscript_sceneinsertcameratarget),
    KQ_ZAD_BINDOBJECT(kq_importer3d_sceneinsertcameraquatern),
    // Scene options
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetoptimizationlevel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetwelding),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetngonify),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetoctree),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetweldingsize),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetxyzcenter),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetycenter),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetpivotcenter),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesettexturecompression),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetlightraytracing),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetlightradiosity),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetfastradiosity),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetscale),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetradiosityiteration),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetradiosityradius),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetradiosityattenuation),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetcameraspeed),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetquaternspeed),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetmorphspeed),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetreleaselight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetforcenormal),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetpreserveemptyobject),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetreleasefirstframe),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesethierarchisedanimation),
    // Materials
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialinsert),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialinsertchannel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetparent),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetanimblock),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetanimscroll),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetanimwave),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetanimtexture),
    // Material settings
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetcollisionid),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsethidden),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetlod),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetzlimit),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsettwosided),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialseteffectchannel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetsmoothinggroup),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetsimplelight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetsprite),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetfacemap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetcubemap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetspheremap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetforcenormal),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetenvlight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetenvmap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetrefmap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetabsmap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetmipmap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetfiltering),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetcompression),
    KQ_ZAD_BINDOBJECT(kq_importer3d_materialsetdynamic),
    // Objects
    KQ_ZAD_BINDOBJECT(kq_importer3d_objinsert),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objinsertchannel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetparent),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objinsertanimquatern),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objinsertanimmatrix),
    KQ_ZAD_BINDOBJECTAS("kq_importer3d_objinsertanimangle", importer3dscript_objinsertanimangle),
    // Object settings
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetcollisionid),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetempty),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsethidden),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetlod),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetzlimit),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetexplode),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsettwosided),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objseteffectchannel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetsimplelight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetsprite),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetfacemap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetcubemap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetspheremap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetforcenormal),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetenvlight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetenvmap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetrefmap),
    KQ_ZAD_BINDOBJECT(kq_importer3d_objsetabsmap),
    // Vertices, faces and lights
    KQ_ZAD_BINDOBJECT(kq_importer3d_vertexinsert),
    KQ_ZAD_BINDOBJECT(kq_importer3d_vertexweight),
    KQ_ZAD_BINDOBJECTAS("kq_importer3d_faceinsert", importer3dscript_faceinsert),
    KQ_ZAD_BINDOBJECT(kq_importer3d_faceinsertindexed),
    KQ_ZAD_BINDOBJECT(kq_importer3d_faceweight),
    KQ_ZAD_BINDOBJECT(kq_importer3d_facesetcolor),
    KQ_ZAD_BINDOBJECTAS("kq_importer3d_faceinsertchannel", importer3dscript_faceinsertchannel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_facesettwosided),
    KQ_ZAD_BINDOBJECT(kq_importer3d_faceseteffectchannel),
    KQ_ZAD_BINDOBJECT(kq_importer3d_facesetsmoothinggroup),
    KQ_ZAD_BINDOBJECT(kq_importer3d_lightinsert),
    // Script only; a deleter must be a registered native function
    KQ_ZAD_BINDOBJECT(kq_importer3d_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_importer3d_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_importer3d_insertfield),
    KQ_ZAD_BINDOBJECT(kq_importer3d_scenesetfield),
};
// Ties the row count to the number of operations: a row dropped or added by accident stops the
// build. Whoever adds an operation on purpose writes its row and raises this number in the same
// change. It checks the count only, so a row repeated in place of another would pass.
static_assert(std::size(kq_importer3d_bindings) == 111);

} // namespace

// The entry through which the whole table reaches a gel. It is itself a row of that table, so a
// script that has these bindings can call it for a gel too, with the gel as first argument where
// the other operations take the record.
int kq_importer3d_ginstall(kq_tgel* gel)
{
    // The array is passed whole, without a count, so new rows are registered without a change
    // here.
    kq_zad_registerbindings(gel, kq_importer3d_bindings);
    // The result is 0 in every case and tells the caller nothing about the registration.
    return 0;
}
