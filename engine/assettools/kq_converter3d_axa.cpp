// The AXA exchange text: each line one call of the import staging record's builder, read through
// one keyword table, and any scene written back in that form.
#include <iterator>

#include "engine/assettools/kq_converter3d.h"
#include "engine/assettools/kq_converter3d_internal.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_types.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Arguments 1 to 13 are read (a face's material name is argument 13).
constexpr int axa_nbfield = 14;

// One file being read: its record (null until "axa_start()") and the current line's fields.
struct axa_reader {
    // Borrowed from the caller for the length of the read; the "scene" line takes the scene's name
    // from it.
    const char* path = nullptr;
    // Created by axa_start and handed to the caller by kq_converter3d_preimportaxa; the reader
    // itself never frees it.
    kq_timporter3d* importer = nullptr;
    // Set by "axa_end()"; axa_readline then returns false, which stops converter3d_readlines
    // before the next line.
    bool ended = false;
    // Points into the line buffer of converter3d_readlines, which the next line overwrites, so it
    // holds good only during one axa_readline call.
    const char* line = nullptr;
    // Indexed by field number: 0 is the keyword and 1 to 13 are the arguments, so text(n) needs n
    // below axa_nbfield. A keyword with more arguments needs that constant raised first.
    char field[axa_nbfield][KQ_STR_BUFFERSIZE];

    // Argument n as text; a missing one is the empty text. Each argument has its own buffer, so
    // that several texts of one line can be held at once.
    const char* text(int n)
    {
        // The field is parsed from the line again at each call, so asking twice for one argument
        // costs time but gives the same text in the same buffer.
        kq_zad_getfield(field[n], line, n);
        return field[n];
    }
    int integer(int n) { return kq_str_dectoint(text(n)); }
    float real(int n) { return kq_str_dectofloat(text(n)); }
    // Parses the argument as a real number before converting it, for whole-number values that a
    // file may write with a fraction; integer() hands the text straight to the integer parser.
    int truncated(int n) { return kq_float_toint(real(n)); }
};

using axa_action = void (*)(axa_reader& reader);
using axa_intsetter = void (*)(kq_timporter3d* importer, int value);
using axa_textsetter = void (*)(kq_timporter3d* importer, const char* text);

// A keyword and what its line does: an action of its own, or one setter given argument 1.
struct axa_keyword {
    // Matched as a whole by axa_readline, so "scene" and "scene_scale" do not clash whatever their
    // order in the table.
    const char* name;
    // Exactly one of the three pointers is set in a row. axa_readline tests this one, then
    // intsetter, and calls textsetter without a test, so a row with none set would call a null
    // pointer.
    axa_action action;
    axa_intsetter intsetter;
    axa_textsetter textsetter;
};

// The three macros put the function in its own column and null in the other two, which keeps the
// one-pointer rule of axa_keyword.
#define AXA_DO(name, action) {name, action, nullptr, nullptr}
#define AXA_INT(name, setter) {name, nullptr, setter, nullptr}
#define AXA_TEXT(name, setter) {name, nullptr, nullptr, setter}

void axa_start(axa_reader& r)
{
    // A second "axa_start()" keeps the record already being filled, so nothing gathered so far is
    // lost or leaked.
    if (!r.importer) r.importer = kq_importer3d_new();
}

// Leaves the record as it is. When this line comes before any "axa_start()", reading stops with a
// null record.
void axa_end(axa_reader& r) { r.ended = true; }

// Ignores the line's arguments: the scene is named after the file being read, which is why
// axa_write can write a bare "scene()".
void axa_scene(axa_reader& r)
{
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(name, r.path);
    kq_importer3d_scenesetname(r.importer, name, r.path);
}

void axa_mergescene(axa_reader& r)
{
    // A scene that cannot be loaded is passed over and reading goes on with the next line.
    if (kq_tscn3d* scene = kq_scn3d_load(r.text(1))) kq_importer3d_scenemergescene(r.importer, scene);
}

// Material and object animations: a switch of exactly "0" leaves the line unused.
template <void (*set)(kq_timporter3d*, int, int, int)>
void axa_animation(axa_reader& r)
{
    // The test is on the text, not the number: "0" skips the line, while "00" or a missing switch
    // still calls the setter. For "material_animblock(0,256,0,0)", as axa_write puts it, nothing
    // is set; with a leading 1 the setter would get 256, 0 and 0.
    if (kq_str_cmp(r.text(1), "0") != 0) set(r.importer, r.integer(2), r.integer(3), r.integer(4));
}

// The names are the file format itself, so renaming one makes existing files lose that setting
// without a message. Most setters receive no material, object or face, so such a line depends on
// the order of the lines before it.
const axa_keyword axa_keywords[] = {
    AXA_DO("axa_start", axa_start),
    AXA_DO("scene", axa_scene),
    AXA_INT("scene_usefield", kq_importer3d_usefield),
    AXA_TEXT("scene_targetfile", kq_importer3d_scenesettargetfile),
    AXA_TEXT("scene_targetworld3dfile", kq_importer3d_scenesettargetworld3dfile),
    AXA_INT("scene_optimizationlevel", kq_importer3d_scenesetoptimizationlevel),
    AXA_INT("scene_welding", kq_importer3d_scenesetwelding),
    AXA_INT("scene_ngonify", kq_importer3d_scenesetngonify),
    AXA_INT("scene_octree", kq_importer3d_scenesetoctree),
    AXA_INT("scene_weldingsize", kq_importer3d_scenesetweldingsize),
    AXA_INT("scene_xyzcenter", kq_importer3d_scenesetxyzcenter),
    AXA_INT("scene_ycenter", kq_importer3d_scenesetycenter),
    AXA_INT("scene_pivotcenter", kq_importer3d_scenesetpivotcenter),
    AXA_INT("scene_texturecompression", kq_importer3d_scenesettexturecompression),
    AXA_INT("scene_lightraytracing", kq_importer3d_scenesetlightraytracing),
    AXA_INT("scene_lightradiosity", kq_importer3d_scenesetlightradiosity),
    AXA_INT("scene_fastradiosity", kq_importer3d_scenesetfastradiosity),
    AXA_INT("scene_scale", kq_importer3d_scenesetscale),
    AXA_INT("scene_radiosityradius", kq_importer3d_scenesetradiosityradius),
    AXA_INT("scene_radiosityattenuation", kq_importer3d_scenesetradiosityattenuation),
    AXA_INT("scene_cameraspeed", kq_importer3d_scenesetcameraspeed),
    AXA_INT("scene_quaternspeed", kq_importer3d_scenesetquaternspeed),
    AXA_INT("scene_morphspeed", kq_importer3d_scenesetmorphspeed),
    AXA_INT("scene_releaselight", kq_importer3d_scenesetreleaselight),
    AXA_INT("scene_smoothlight", kq_importer3d_scenesetsmoothlight),
    AXA_INT("scene_forcenormal", kq_importer3d_scenesetforcenormal),
    AXA_INT("scene_preserveemptyobject", kq_importer3d_scenesetpreserveemptyobject),
    AXA_INT("scene_releasefirstframe", kq_importer3d_scenesetreleasefirstframe),
    AXA_INT("scene_crunch", kq_importer3d_scenesetcrunch),
    AXA_INT("scene_hierarchisedanimation", kq_importer3d_scenesethierarchisedanimation),
    // The files' own spelling.
    AXA_INT("scene_radiosityitreration", kq_importer3d_scenesetradiosityiteration),
    AXA_DO("scene_ambientlight",
           [](axa_reader& r) {
               kq_importer3d_scenesetambientlight(r.importer, r.integer(1), r.integer(2), r.integer(3));
           }),
    AXA_DO("scene_mergescene", axa_mergescene),
    AXA_DO("scene_insertcameraangle",
           [](axa_reader& r) {
               // The line gives its three real numbers first and the whole ones after them, while
               // the setter takes them the other way round.
               kq_importer3d_sceneinsertcameraangle(r.importer, r.truncated(4), r.truncated(5), r.truncated(6),
                                                    r.real(1), r.real(2), r.real(3));
           }),
    AXA_DO("scene_insertcameratarget",
           [](axa_reader& r) {
               // Argument 7 stands last on the line but goes first to the setter, ahead of the six
               // real numbers.
               kq_importer3d_sceneinsertcameratarget(r.importer, r.truncated(7), r.real(1), r.real(2), r.real(3),
                                                     r.real(4), r.real(5), r.real(6));
           }),
    AXA_DO("scene_insertcameraquatern",
           [](axa_reader& r) {
               kq_importer3d_sceneinsertcameraquatern(r.importer, r.real(1), r.real(2), r.real(3), r.real(4),
                                                      r.real(5), r.real(6), r.real(7));
           }),
    AXA_TEXT("material", kq_importer3d_materialinsert),
    AXA_DO("material_channel",
           [](axa_reader& r) {
               // For "material_channel("wall.tga","gm_texture",255,255,255,255)" the two texts are
               // arguments 1 and 2, and the four 255s are arguments 3 to 6.
               kq_importer3d_materialinsertchannel(r.importer, nullptr, r.text(1), r.text(2), r.integer(3),
                                                   r.integer(4), r.integer(5), r.integer(6));
           }),
    AXA_TEXT("material_parent", kq_importer3d_materialsetparent),
    AXA_INT("material_collisionid", kq_importer3d_materialsetcollisionid),
    AXA_INT("material_hidden", kq_importer3d_materialsethidden),
    AXA_INT("material_lod", kq_importer3d_materialsetlod),
    AXA_INT("material_zlimit", kq_importer3d_materialsetzlimit),
    AXA_INT("material_twosided", kq_importer3d_materialsettwosided),
    AXA_INT("material_effectchannel", kq_importer3d_materialseteffectchannel),
    AXA_INT("material_smoothinggroup", kq_importer3d_materialsetsmoothinggroup),
    AXA_INT("material_smoothlight", kq_importer3d_materialsetsmoothlight),
    AXA_INT("material_simplelight", kq_importer3d_materialsetsimplelight),
    AXA_INT("material_sprite", kq_importer3d_materialsetsprite),
    AXA_INT("material_facemap", kq_importer3d_materialsetfacemap),
    AXA_INT("material_cubemap", kq_importer3d_materialsetcubemap),
    AXA_INT("material_spheremap", kq_importer3d_materialsetspheremap),
    AXA_INT("material_forcenormal", kq_importer3d_materialsetforcenormal),
    AXA_INT("material_envlight", kq_importer3d_materialsetenvlight),
    AXA_INT("material_envmap", kq_importer3d_materialsetenvmap),
    AXA_INT("material_refmap", kq_importer3d_materialsetrefmap),
    AXA_INT("material_absmap", kq_importer3d_materialsetabsmap),
    AXA_INT("material_mipmap", kq_importer3d_materialsetmipmap),
    AXA_INT("material_filtering", kq_importer3d_materialsetfiltering),
    AXA_INT("material_compression", kq_importer3d_materialsetcompression),
    AXA_INT("material_dynamic", kq_importer3d_materialsetdynamic),
    AXA_DO("material_animblock", axa_animation<kq_importer3d_materialsetanimblock>),
    AXA_DO("material_animscroll", axa_animation<kq_importer3d_materialsetanimscroll>),
    AXA_DO("material_animwave", axa_animation<kq_importer3d_materialsetanimwave>),
    AXA_DO("material_animtexture", axa_animation<kq_importer3d_materialsetanimtexture>),
    AXA_DO("object",
           [](axa_reader& r) {
               kq_importer3d_objinsert(r.importer, r.text(1), r.real(2), r.real(3), r.real(4));
           }),
    AXA_DO("object_insertchannel",
           [](axa_reader& r) {
               kq_importer3d_objinsertchannel(r.importer, r.text(1), r.text(2), r.integer(3), r.integer(4),
                                              r.integer(5), r.integer(6));
           }),
    AXA_TEXT("object_parent", kq_importer3d_objsetparent),
    AXA_INT("object_collisionid", kq_importer3d_objsetcollisionid),
    AXA_INT("object_empty", kq_importer3d_objsetempty),
    AXA_INT("object_hidden", kq_importer3d_objsethidden),
    AXA_INT("object_lod", kq_importer3d_objsetlod),
    AXA_INT("object_zlimit", kq_importer3d_objsetzlimit),
    AXA_INT("object_explode", kq_importer3d_objsetexplode),
    AXA_INT("object_twosided", kq_importer3d_objsettwosided),
    AXA_INT("object_effectchannel", kq_importer3d_objseteffectchannel),
    AXA_INT("object_smoothlight", kq_importer3d_objsetsmoothlight),
    AXA_INT("object_simplelight", kq_importer3d_objsetsimplelight),
    AXA_INT("object_sprite", kq_importer3d_objsetsprite),
    AXA_INT("object_facemap", kq_importer3d_objsetfacemap),
    AXA_INT("object_cubemap", kq_importer3d_objsetcubemap),
    AXA_INT("object_spheremap", kq_importer3d_objsetspheremap),
    AXA_INT("object_forcenormal", kq_importer3d_objsetforcenormal),
    AXA_INT("object_envlight", kq_importer3d_objsetenvlight),
    AXA_INT("object_envmap", kq_importer3d_objsetenvmap),
    AXA_INT("object_refmap", kq_importer3d_objsetrefmap),
    AXA_INT("object_absmap", kq_importer3d_objsetabsmap),
    AXA_DO("object_animquatern",
           [](axa_reader& r) {
               kq_importer3d_objinsertanimquatern(r.importer, r.real(1), r.real(2), r.real(3), r.real(4), r.real(5),
                                                  r.real(6), r.real(7));
           }),
    AXA_DO("object_animmatrix",
           [](axa_reader& r) {
               // Twelve numbers passed on in file order; with the keyword they fill fields 0 to
               // 12.
               kq_importer3d_objinsertanimmatrix(r.importer, r.real(1), r.real(2), r.real(3), r.real(4), r.real(5),
                                                 r.real(6), r.real(7), r.real(8), r.real(9), r.real(10), r.real(11),
                                                 r.real(12));
           }),
    AXA_DO("object_animangle",
           [](axa_reader& r) {
               // Arguments 4 to 6 are parsed as integers here, unlike those of
               // "scene_insertcameraangle", which go through a real number first.
               kq_importer3d_objinsertanimangle(r.importer, r.integer(4), r.integer(5), r.integer(6), r.real(1),
                                                r.real(2), r.real(3));
           }),
    AXA_DO("vertex",
           [](axa_reader& r) { kq_importer3d_vertexinsert(r.importer, r.real(1), r.real(2), r.real(3)); }),
    AXA_DO("vertex_weight", [](axa_reader& r) { kq_importer3d_vertexweight(r.importer, r.integer(1), r.text(2)); }),
    AXA_DO("face",
           [](axa_reader& r) {
               // Nine real numbers come from arguments 1 to 9 and the material name from argument
               // 13; arguments 10 to 12 are not read.
               kq_importer3d_faceinsert(r.importer, r.text(13), r.real(1), r.real(2), r.real(3), r.real(4), r.real(5),
                                        r.real(6), r.real(7), r.real(8), r.real(9));
           }),
    AXA_DO("face_indexed",
           [](axa_reader& r) {
               // The form axa_writetriangle writes: three point indices, then the material's name,
               // which is the picture name given on its "material" line.
               kq_importer3d_faceinsertindexed(r.importer, r.integer(1), r.integer(2), r.integer(3), r.text(4));
           }),
    AXA_DO("face_weight",
           [](axa_reader& r) {
               kq_importer3d_faceweight(r.importer, r.integer(1), r.text(2), r.integer(3), r.text(4), r.integer(5),
                                        r.text(6));
           }),
    AXA_DO("face_color",
           [](axa_reader& r) {
               // Nine integers, three for each corner; axa_writetriangle writes them as red, green
               // and blue, corner by corner.
               kq_importer3d_facesetcolor(r.importer, r.integer(1), r.integer(2), r.integer(3), r.integer(4),
                                          r.integer(5), r.integer(6), r.integer(7), r.integer(8), r.integer(9));
           }),
    AXA_DO("face_channel",
           [](axa_reader& r) {
               // The line has the six map coordinates first, then four colour values, then the two
               // names; the setter wants colours and names before the coordinates. This must stay
               // in step with the order in axa_writetriangle.
               kq_importer3d_faceinsertchannel(r.importer, r.integer(7), r.integer(8), r.integer(9), r.integer(10),
                                               r.text(11), r.text(12), r.real(1), r.real(2), r.real(3), r.real(4),
                                               r.real(5), r.real(6));
           }),
    AXA_INT("face_twosided", kq_importer3d_facesettwosided),
    AXA_INT("face_effectchannel", kq_importer3d_faceseteffectchannel),
    AXA_INT("face_smoothinggroup", kq_importer3d_facesetsmoothinggroup),
    AXA_DO("light",
           [](axa_reader& r) {
               kq_importer3d_lightinsert(r.importer, r.text(1), r.real(2), r.real(3), r.real(4), r.real(5),
                                         r.integer(6), r.integer(7), r.integer(8));
           }),
    AXA_DO("axa_end", axa_end),
};
// Adding or dropping a keyword fails to compile until this count is changed too, so a row cannot
// vanish unnoticed.
static_assert(std::size(axa_keywords) == 102);

#undef AXA_DO
#undef AXA_INT
#undef AXA_TEXT

// Runs the first keyword of the table the line's keyword equals, ignoring case. Before
// "axa_start()" there is no record, and only the start and the end act.
bool axa_readline(void* user, char* line)
{
    auto& r = *static_cast<axa_reader*>(user);
    r.line = line;
    // Field 0 is the word before the arguments; it stays in its own buffer while the actions below
    // read fields 1 and up.
    const char* keyword = r.text(0);
    // A blank line, such as the one axa_writeobject puts before each object, has no keyword and is
    // skipped without ending the read.
    if (!keyword[0]) return true;
    for (const axa_keyword& row : axa_keywords) {
        if (kq_str_cmpcase(keyword, row.name) != 0) continue;
        // Rows with a plain setter have a null action, so this test turns them away as well; no
        // setter is ever called with a null record.
        if (!r.importer && row.action != axa_start && row.action != axa_end) break;
        if (row.action)
            row.action(r);
        else if (row.intsetter)
            row.intsetter(r.importer, r.integer(1));
        else
            row.textsetter(r.importer, r.text(1));
        // Once a row matches, the search is over. A keyword found in no row runs off the end of
        // the table, and its line is ignored.
        break;
    }
    // False right after "axa_end()", so text after that line is never looked at.
    return !r.ended;
}

// ---- Writing ----

// The options every written scene starts with; the conversion may change none of them.
constexpr const char* axa_sceneoptions[] = {
    "scene_usefield(0)",          "scene_welding(1)",          "scene_ngonify(2)",
    "scene_octree(1)",            "scene_weldingsize(256)",    "scene_xyzcenter(1)",
    "scene_ycenter(0)",           "scene_pivotcenter(0)",      "scene_texturecompression(1)",
    "scene_lightraytracing(1)",   "scene_lightradiosity(0)",   "scene_fastradiosity(1)",
    "scene_scale(256)",           "scene_radiosityitreration(1)", "scene_radiosityradius(4)",
    "scene_radiosityattenuation(32)", "scene_cameraspeed(256)", "scene_quaternspeed(256)",
    "scene_morphspeed(256)",      "scene_ambientlight(0,0,0)", "scene_releaselight(1)",
    "scene_smoothlight(1)",       "scene_forcenormal(0)",      "scene_preserveemptyobject(0)",
    "scene_releasefirstframe(0)",
};

// A material's settings after its channel line, always these values.
constexpr const char* axa_materialsettings[] = {
    "material_parent(\"\")",     "material_collisionid(0x0)", "material_hidden(0)",
    "material_lod(0)",           "material_zlimit(0)",        "material_twosided(0)",
    "material_effectchannel(3)", "material_smoothinggroup(1)", "material_smoothlight(0)",
    "material_simplelight(0)",   "material_sprite(0)",        "material_facemap(0)",
    "material_cubemap(0)",       "material_spheremap(0)",     "material_forcenormal(0)",
    "material_envlight(0)",      "material_envmap(0)",        "material_refmap(0)",
    "material_absmap(0)",        "material_mipmap(1)",        "material_filtering(1)",
    "material_compression(1)",   "material_dynamic(0)",       "material_animblock(0,256,0,0)",
    "material_animscroll(0,256,0,0)",
};

// Each entry is written as it stands, so the tables must hold complete lines, with quotes already
// escaped and without a line end.
void axa_lines(converter3d_text& out, const char* const* lines, size_t n)
{
    for (size_t i = 0; i < n; i++) out.put(lines[i]).end();
}

// "keyword(value)" with an integer value.
void axa_intline(converter3d_text& out, const char* keyword, int value)
{
    // The text form that an AXA_INT row reads back through argument 1.
    out.put(keyword).put('(').integer(value).put(')').end();
}

void axa_writematerials(converter3d_text& out, kq_tscn3d* scene)
{
    for (int m = 0; m < kq_scn3d_getnbmaterial3d(scene); m++) {
        // Faces refer to their material by this same picture name, so this function and
        // axa_writetriangle must both take it from converter3d_picturename. Two materials with one
        // picture are written under one name.
        const char* picture = converter3d_picturename(scene, m);
        out.put("material(").quoted(picture).put(')').end();
        char file[KQ_STR_BUFFERSIZE];
        // The name is copied because the extension must not be added to the bitmap's own text. A
        // picture "wall" gives "material("wall")" and then a channel line naming "wall.tga".
        kq_str_copy(file, picture);
        kq_str_append(file, ".tga");
        out.put("material_channel(").quoted(file).put(",\"gm_texture\",255,255,255,255)").end();
        // These lines carry no material name, so they have to follow directly after the material
        // they belong to.
        axa_lines(out, axa_materialsettings, std::size(axa_materialsettings));
    }
}

void axa_writeobjectsettings(converter3d_text& out, kq_tobj3d* object)
{
    // The zeros stand should the call leave a coordinate unset.
    float x = 0, y = 0, z = 0;
    kq_obj3d_getpos(object, &x, &y, &z);
    out.put("object(").quoted(kq_obj3d_getname(object));
    out.put(',').real(x).put(',').real(y).put(',').real(z).put(')').end();
    // No parent is written for any object, so the hierarchy of the scene is not carried into the
    // text.
    out.put("object_parent(\"\")").end();
    char id[KQ_STR_BUFFERSIZE];
    // The id is written in hexadecimal, unlike the other settings of the object, which go through
    // axa_intline in decimal.
    kq_str_inttohex(id, static_cast<int>(kq_obj3d_getcollisionid(object)));
    out.put("object_collisionid(").put(id).put(')').end();
    out.put("object_empty(0)").end();
    axa_intline(out, "object_hidden", kq_obj3d_ishided(object));
    axa_intline(out, "object_lod", kq_obj3d_getlod(object));
    axa_intline(out, "object_zlimit", kq_obj3d_getzlimit(object));
    // Settings written as literal text, like this one, are the same for every object and do not
    // reflect the scene; those through axa_intline are asked of the object.
    out.put("object_twosided(0)").end();
    out.put("object_effectchannel(3)").end();
    axa_intline(out, "object_smoothlight", kq_obj3d_getsmoothlight(object));
    axa_intline(out, "object_simplelight", kq_obj3d_getsimplelight(object));
    axa_intline(out, "object_sprite", kq_obj3d_issprite(object));
    out.put("object_facemap(0)").end();
    out.put("object_cubemap(0)").end();
    out.put("object_spheremap(0)").end();
    axa_intline(out, "object_forcenormal", kq_obj3d_getforcenormal(object));
    axa_intline(out, "object_envlight", kq_obj3d_getenvlight(object));
    axa_intline(out, "object_envmap", kq_obj3d_getenvmap(object));
    axa_intline(out, "object_refmap", kq_obj3d_getrefmap(object));
    axa_intline(out, "object_absmap", kq_obj3d_getabsmap(object));
}

// One fan triangle of a face: its corners, their colours, its channels and its sides.
void axa_writetriangle(converter3d_text& out, kq_tscn3d* scene, kq_tobj3d* object, int face, const int corners[3])
{
    // The values in corners are positions within the face, and kq_obj3d_getpointfaceindex turns
    // them into the object's point numbers, which match the order of its "vertex" lines. The lines
    // that follow name no face, so they must come straight after this one.
    out.put("face_indexed(");
    for (int c = 0; c < 3; c++) out.integer(kq_obj3d_getpointfaceindex(object, face, corners[c])).put(',');
    // The face as a whole takes the material of channel 0; the other channels name theirs on their
    // own lines below.
    out.quoted(converter3d_picturename(scene, kq_obj3d_getfacematerial(object, face, 0))).put(')').end();
    out.put("face_color(");
    for (int c = 0; c < 3; c++) {
        int32_t a = 0, r = 0, g = 0, b = 0;
        // The alpha is fetched because the call returns all four values, but it is not written:
        // "face_color" has room for three numbers a corner.
        kq_obj3d_getpointfacecolor(object, face, corners[c], &a, &r, &g, &b);
        // The comma goes before every corner but the first, giving nine numbers with no stray
        // comma at the end.
        out.put(c ? "," : "").integer(r).put(',').integer(g).put(',').integer(b);
    }
    out.put(')').end();
    // One line for each channel in rising order, since the line itself carries no channel number.
    for (int channel = 0; channel < kq_obj3d_getfacenbchannel(object, face); channel++) {
        out.put("face_channel(");
        for (int c = 0; c < 3; c++) {
            float u = 0, v = 0;
            kq_obj3d_getpointfacecoordmap(object, face, channel, corners[c], &u, &v);
            // Here a comma follows every pair, the last included, because the colour values come
            // next on the same line.
            out.real(u).put(',').real(v).put(',');
        }
        int32_t a = 0, r = 0, g = 0, b = 0;
        // This colour belongs to the channel of the whole face, unlike the corner colours above,
        // and its alpha is written first, as argument 7.
        kq_obj3d_getfacecolor(object, face, channel, &a, &r, &g, &b);
        out.integer(a).put(',').integer(r).put(',').integer(g).put(',').integer(b).put(',');
        char render[KQ_STR_BUFFERSIZE];
        // The render mode is written by name and not by index, so the text does not depend on how
        // the modes are numbered.
        kq_baseed_getindexedrendername(kq_obj3d_getfacerender(object, face, channel), render);
        out.quoted(converter3d_picturename(scene, kq_obj3d_getfacematerial(object, face, channel)));
        out.put(',').quoted(render).put(')').end();
    }
    // Only the lowest bit of the flags is kept, and the comparison makes it 0 or 1: flags of 5
    // give 1, flags of 4 give 0.
    axa_intline(out, "face_twosided", (kq_obj3d_getfaceflag(object, face) & 1) != 0);
}

void axa_writeobject(converter3d_text& out, kq_tscn3d* scene, kq_tobj3d* object)
{
    // Ending a line with nothing in it leaves a blank line between objects, which the reader
    // skips.
    out.end();
    axa_writeobjectsettings(out, object);
    // All points go out before any face, in index order and without leaving one out, because the
    // faces refer to them by number.
    for (int p = 0; p < kq_obj3d_getnbpoint(object); p++) {
        float x = 0, y = 0, z = 0;
        kq_obj3d_getpointsrc3d(object, p, &x, &y, &z);
        out.put("vertex(").real(x).put(',').real(y).put(',').real(z).put(')').end();
    }
    // A face of n points becomes n - 2 triangles around its corner 0. With 5 points k runs from 0
    // to 2 and gives (0,1,2), (0,2,3) and (0,3,4); a face of fewer than 3 points gives none.
    for (int f = 0; f < kq_obj3d_getnbface(object); f++)
        for (int k = 0; k + 3 <= kq_obj3d_getnbpointface(object, f); k++) {
            // Each triangle shares an edge with the one before it and keeps the face's winding.
            const int corners[3] = {0, k + 1, k + 2};
            axa_writetriangle(out, scene, object, f, corners);
        }
}

void axa_write(converter3d_text& out, kq_tscn3d* scene)
{
    // Has to be the first line, since the reader drops every setting that comes before the record
    // exists.
    out.put("axa_start()").end();
    out.end();
    out.put("scene()").end();
    axa_lines(out, axa_sceneoptions, std::size(axa_sceneoptions));
    // Materials come ahead of the objects, so that each name is already declared when a face line
    // uses it.
    axa_writematerials(out, scene);
    for (int o = 0; o < kq_scn3d_getnbobj3d(scene); o++)
        axa_writeobject(out, scene, kq_scn3d_getindexedobj3d(scene, o));
    out.end();
    // Marks the end for axa_readline; a text without this line is still read, up to its last line.
    out.put("axa_end()").end();
}

} // namespace

kq_timporter3d* kq_converter3d_preimportaxa(const char* path)
{
    axa_reader reader;
    reader.path = path;
    // The result is not needed: when the file is missing or empty no line is read, and the
    // importer is still null. A file without "axa_start()" ends the same way.
    converter3d_readlines(path, axa_readline, &reader);
    return reader.importer;
}

kq_tscn3d* kq_converter3d_importaxa(const char* path)
{
    kq_timporter3d* importer = kq_converter3d_preimportaxa(path);
    // The staging record serves only this conversion, so it is freed here and the caller is left
    // with the scene alone to look after.
    kq_tscn3d* scene = kq_importer3d_convert(importer);
    kq_importer3d_free(importer);
    return scene;
}

// axa_write only gathers text and reports nothing; a short write is remembered in converter3d_text
// and reaches the result through the last flush in converter3d_save.
int kq_converter3d_exportaxa(kq_tscn3d* scene, const char* path) { return converter3d_save(scene, path, axa_write); }
