// 3D import options: the engine's "importer_" option keys read into a new record, the per-scene
// option field brought into agreement with the record, and the "Importer3d" option dialog.
#include <iterator>

#include "engine/assettools/kq_importer3d.h"
#include "engine/assettools/kq_importer3d_internal.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

// The centre choices of the option lists in their order; "no" is any other value.
struct importer3d_centre {
    // Both the text matched when a centre option is read and the text written to a new "center"
    // key, so a changed name alters the stored option too.
    const char* name;
    int32_t kq_timporter3d::*member;
};
// The order sets a priority when reading back: were both xyzcenter and ycenter set,
// importer3d_centrename would give "xyz".
constexpr importer3d_centre importer3d_centres[] = {
    {"xyz", &kq_timporter3d::xyzcenter},
    {"y", &kq_timporter3d::ycenter},
    {"pivot", &kq_timporter3d::pivotcenter},
};

// Integer options of the engine keys, read whole.
struct importer3d_enginekey {
    const char* key;
    int32_t kq_timporter3d::*member;
};
// The engine key's spelling need not be the record's: "importer_quaternionspeed" fills
// quaternspeed, while the scene key written later is "quaternspeed". The centre, ambient light and
// texture compression need parsing of their own and are read apart in kq_importer3d_readoptions.
constexpr importer3d_enginekey importer3d_enginekeys[] = {
    {"importer_optimizationlevel", &kq_timporter3d::optimizationlevel},
    {"importer_welding", &kq_timporter3d::welding},
    {"importer_weldingsize", &kq_timporter3d::weldingsize},
    {"importer_ngonify", &kq_timporter3d::ngonify},
    {"importer_octree", &kq_timporter3d::octree},
    {"importer_scale", &kq_timporter3d::scale},
    {"importer_lightraytracing", &kq_timporter3d::lightraytracing},
    {"importer_lightradiosity", &kq_timporter3d::lightradiosity},
    {"importer_fastradiosity", &kq_timporter3d::fastradiosity},
    {"importer_radiosityiteration", &kq_timporter3d::radiosityiteration},
    {"importer_radiosityradius", &kq_timporter3d::radiosityradius},
    {"importer_radiosityattenuation", &kq_timporter3d::radiosityattenuation},
    {"importer_cameraspeed", &kq_timporter3d::cameraspeed},
    {"importer_quaternionspeed", &kq_timporter3d::quaternspeed},
    {"importer_morphspeed", &kq_timporter3d::morphspeed},
    {"importer_releaselight", &kq_timporter3d::releaselight},
    {"importer_smoothlight", &kq_timporter3d::smoothlight},
    {"importer_forcenormal", &kq_timporter3d::forcenormal},
    {"importer_releasefirstframe", &kq_timporter3d::releasefirstframe},
};

constexpr char IMPORTER3D_RENDERCONTROL[] =
    "list(f,ft,fa,fs,fu,g,gt,ga,gs,gu,m,mt,ma,ms,mu,mh,gm,gma,gmt,gms,gmu,gmh,bt)";
// The value of keys that exist to hold a sub-field. The "scene" key is the exception: it holds a
// sub-field too, but its value is the scene's name.
constexpr char IMPORTER3D_SUBFIELDVALUE[] = "field>";
// The position in this list is the number the dialog gets back, so the enum below must keep the
// same order.
constexpr const char* importer3d_dialogentries[] = {"Edit field", "Update field", "Rebuild field", "Quit and import"};
// "Quit and import" has no enumerator: the dialog leaves its loop on any result other than these
// three.
enum { IMPORTER3D_EDIT, IMPORTER3D_UPDATE, IMPORTER3D_REBUILD };

// Sets only the centre field the text names (ignoring case); any other text clears all three.
void importer3d_setcentre(kq_timporter3d* importer, const char* text)
{
    // Every member is assigned, not just the match, so an earlier choice can't survive beside the
    // new one. "Y" gives xyzcenter 0, ycenter 1, pivotcenter 0; a null text gives three zeros.
    for (const importer3d_centre& centre : importer3d_centres)
        importer->*centre.member = text && kq_str_cmpcase(text, centre.name) == 0;
}

// The inverse of importer3d_setcentre: a name written from here and read back there sets the same
// member again.
const char* importer3d_centrename(const kq_timporter3d* importer)
{
    for (const importer3d_centre& centre : importer3d_centres)
        if (importer->*centre.member) return centre.name;
    // Read back through importer3d_setcentre this matches no entry, so "no" clears all three
    // again.
    return "no";
}

// The result is an index into importer3d_compressions, matched without regard to case. A null or
// unknown text falls back to the RGB setting instead of failing.
int importer3d_compression(const char* text)
{
    for (int n = 0; n < static_cast<int>(std::size(importer3d_compressions)); n++)
        if (text && kq_str_cmpcase(text, importer3d_compressions[n]) == 0) return n;
    return KQ_IMPORTER3D_COMPRESSIONRGB;
}

// Presence is judged by the key's index, not by its value, so a key that is there is read even
// when its text is empty.
bool importer3d_haskey(kq_tfield* field, const char* key) { return kq_field_getkeyindex(field, key) >= 0; }

// The rule of every key: a missing key is written from the record, a present one read into it.
void importer3d_agreetext(kq_tfield* field, const char* key, const char* control, char* value)
{
    // The control text is passed only with a new key; a key that exists keeps whatever control it
    // was loaded with.
    if (!importer3d_haskey(field, key))
        kq_field_insertkey(field, key, value, control);
    else
        kq_str_copy(value, kq_field_getnamedkeyvalue(field, key));
}

// The integer form of the same rule. The number passes through decimal text only on the way into
// the field; on the way out the whole value is read with component -1.
void importer3d_agreeint(kq_tfield* field, const char* key, const char* control, int32_t* value)
{
    if (importer3d_haskey(field, key)) {
        *value = kq_field_getnamedkeyint(field, key, -1);
        return;
    }
    char text[KQ_STR_BUFFERSIZE];
    kq_str_inttodec(text, *value);
    kq_field_insertkey(field, key, text, control);
}

// Numbers written as "a,b,c..." in decimal.
void importer3d_joinnumbers(char* text, const int32_t* values, int count)
{
    // The loop only appends, so leftovers in the caller's buffer would otherwise end up in front
    // of the numbers.
    kq_str_clear(text);
    for (int n = 0; n < count; n++) {
        // The comma goes before each number but the first, so none trails: 255, 10, 20, 30 gives
        // "255,10,20,30".
        if (n > 0) kq_str_append(text, ",");
        kq_str_appenddec(text, values[n]);
    }
}

// A key holding a sub-field, made (with the value given) and given an empty sub-field when
// missing; the sub-field.
kq_tfield* importer3d_subfield(kq_tfield* field, const char* key, const char* value)
{
    // An existing key keeps its value here. For "scene" the key has already been made or read by
    // kq_importer3d_updatefield, so this line adds nothing then.
    if (!importer3d_haskey(field, key)) kq_field_insertkey(field, key, value, "");
    // A key can exist without a sub-field, as "scene" does just after its text was inserted. That
    // is why the sub-field is tested apart from the key.
    kq_tfield* subfield = kq_field_getnamedkeyfield(field, key);
    if (subfield) return subfield;
    subfield = kq_field_new();
    kq_field_setnamedkeyfield(field, key, subfield);
    return subfield;
}

// An element's key is its name as a field key holds it (cut to the key's length), so that the
// same key is found again on the next agreement.
kq_tfield* importer3d_elementfield(kq_tfield* group, const char* name)
{
    // Room for the longest key and its terminator. Elements whose names are equal after the cut
    // share one sub-field: in a new field the first writes its values and the later ones read
    // them.
    char key[KQ_FIELD_NAMESIZE];
    kq_str_middle(key, name, 0, KQ_FIELD_NAMESIZE - 1);
    return importer3d_subfield(group, key, IMPORTER3D_SUBFIELDVALUE);
}

// One row of an integer option table. The value points into a live record, so these tables are
// built inside each function, unlike the constant member-pointer tables above.
struct importer3d_optionint {
    const char* key;
    const char* control;
    int32_t* value;
};

// Taking the array by reference lets the compiler deduce the row count, so a row can be added
// without a count to keep in step.
template <size_t N>
void importer3d_agreeints(kq_tfield* field, const importer3d_optionint (&options)[N])
{
    for (const importer3d_optionint& option : options) importer3d_agreeint(field, option.key, option.control, option.value);
}

// Three record members stand behind a single text key, so this can't be a row of the integer
// tables.
void importer3d_agreecentre(kq_tfield* field, kq_timporter3d* importer)
{
    if (importer3d_haskey(field, "center"))
        importer3d_setcentre(importer, kq_field_getnamedkeyvalue(field, "center"));
    else
        kq_field_insertkey(field, "center", importer3d_centrename(importer), "list(no,xyz,y,pivot)");
}

void importer3d_agreeambient(kq_tfield* field, kq_timporter3d* importer)
{
    // Red, green and blue are components 1 to 3 of the key, since component 0 is the alpha; hence
    // the c + 1 below. From "255,10,20,30" the record gets 10, 20 and 30.
    int32_t* const components[3] = {&importer->ambientred, &importer->ambientgreen, &importer->ambientblue};
    if (importer3d_haskey(field, "ambientlight")) {
        for (int c = 0; c < 3; c++) *components[c] = kq_field_getnamedkeyint(field, "ambientlight", c + 1);
        return;
    }
    // The alpha is written as a fixed 255 and is not read back: the ambient light's alpha in the
    // field has no effect on the record.
    const int32_t values[4] = {255, importer->ambientred, importer->ambientgreen, importer->ambientblue};
    char text[KQ_STR_BUFFERSIZE];
    importer3d_joinnumbers(text, values, 4);
    kq_field_insertkey(field, "ambientlight", text, "color");
}

// Not every engine option has a scene key: optimizationlevel, smoothlight, forcenormal,
// releasefirstframe and texturecompression keep the record's value whatever the field says.
void importer3d_agreescene(kq_tfield* scene, kq_timporter3d* importer)
{
    importer3d_agreetext(scene, "targetfile", "", importer->targetfile);
    importer3d_agreetext(scene, "targetworld3dfile", "", importer->targetworld3dfile);
    kq_timporter3d& r = *importer;
    // Three tables instead of one, so that "center" and "ambientlight", which need their own
    // functions, are inserted at their places among the integer keys: "center" after "octree",
    // "ambientlight" after "morphspeed".
    const importer3d_optionint before[] = {
        {"welding", "bool", &r.welding},
        {"weldingsize", "int1limit,1,16777216", &r.weldingsize},
        {"ngonify", "bool", &r.ngonify},
        {"octree", "bool", &r.octree},
    };
    const importer3d_optionint between[] = {
        {"scale", "int1limit(1,99999)", &r.scale},
        {"lightraytracing", "bool", &r.lightraytracing},
        {"lightradiosity", "bool", &r.lightradiosity},
        {"fastradiosity", "bool", &r.fastradiosity},
        {"radiosityiteration", "int1limit(1,99)", &r.radiosityiteration},
        {"radiosityradius", "int1limit(1,99999)", &r.radiosityradius},
        {"radiosityattenuation", "int1limit(1,256)", &r.radiosityattenuation},
        {"cameraspeed", "int1limit(0,65536)", &r.cameraspeed},
        {"quaternspeed", "int1limit(0,65536)", &r.quaternspeed},
        {"morphspeed", "int1limit(0,65536)", &r.morphspeed},
    };
    // packlevel comes only from the record or this key; no engine key fills it in
    // kq_importer3d_readoptions.
    const importer3d_optionint after[] = {
        {"releaselight", "bool", &r.releaselight},
        {"kestrune_pack", "int1limit(0,5)", &r.packlevel},
    };
    importer3d_agreeints(scene, before);
    importer3d_agreecentre(scene, importer);
    importer3d_agreeints(scene, between);
    importer3d_agreeambient(scene, importer);
    importer3d_agreeints(scene, after);
}

// The channel slot's colour: "alpha,red,green,blue".
void importer3d_agreecolor(kq_tfield* field, const char* key, kq_timporter3dcolor& color, int channel)
{
    // The order must be that of the text, as the index picks both the part of the value and the
    // member it goes to.
    int32_t* const components[4] = {&color.alpha[channel], &color.red[channel], &color.green[channel],
                                     &color.blue[channel]};
    if (importer3d_haskey(field, key)) {
        const char* value = kq_field_getnamedkeyvalue(field, key);
        char component[KQ_STR_BUFFERSIZE];
        for (int c = 0; c < 4; c++) {
            // Emptied for each part, so that nothing left from the previous component can be
            // parsed as this one.
            kq_str_clear(component);
            kq_zad_getfield(component, value, c);
            *components[c] = kq_str_dectoint(component);
        }
        return;
    }
    const int32_t values[4] = {*components[0], *components[1], *components[2], *components[3]};
    char text[KQ_STR_BUFFERSIZE];
    importer3d_joinnumbers(text, values, 4);
    kq_field_insertkey(field, key, text, "color");
}

// The word and the slot's number: "texture0".
void importer3d_slotkey(char* key, const char* word, int slot)
{
    // The copy restarts the text, so one buffer serves all the keys of a slot in turn.
    kq_str_copy(key, word);
    kq_str_appenddec(key, slot);
}

void importer3d_agreematerialchannels(kq_tfield* field, kq_timporter3dmaterial& material)
{
    char key[KQ_STR_BUFFERSIZE];
    // Each slot takes three keys, "texture0", "render0", "color0", then "texture1" and so on.
    // Every slot is written, used or not, so a new field offers them all for editing.
    for (int slot = 0; slot < KQ_IMPORTER3D_NBCHANNEL; slot++) {
        importer3d_slotkey(key, "texture", slot);
        importer3d_agreetext(field, key, "", material.texturefile[slot]);
        importer3d_slotkey(key, "render", slot);
        importer3d_agreetext(field, key, IMPORTER3D_RENDERCONTROL, material.render[slot]);
        importer3d_slotkey(key, "color", slot);
        importer3d_agreecolor(field, key, material.color, slot);
    }
}

// The flags both materials and objects show, after their own.
void importer3d_agreeflags(kq_tfield* field, kq_timporter3dflags& flags)
{
    const importer3d_optionint options[] = {
        {"smoothlight", "bool", &flags.smoothlight}, {"sprite", "bool", &flags.sprite},
        {"facemap", "bool", &flags.facemap},         {"cubemap", "bool", &flags.cubemap},
        {"spheremap", "bool", &flags.spheremap},     {"envlight", "bool", &flags.envlight},
        {"envmap", "bool", &flags.envmap},           {"refmap", "bool", &flags.refmap},
    };
    importer3d_agreeints(field, options);
}

void importer3d_agreematerial(kq_tfield* field, kq_timporter3dmaterial& material)
{
    importer3d_agreematerialchannels(field, material);
    importer3d_agreetext(field, "parent", "", material.parent);
    const importer3d_optionint options[] = {
        {"collisionid", "id", &material.collisionid},
        {"hidden", "bool", &material.hidden},
        {"lod", "bool", &material.lod},
        {"twosided", "bool", &material.twosided},
    };
    importer3d_agreeints(field, options);
    importer3d_agreeflags(field, material.lightflags);
}

// Objects have no channel keys; apart from "empty", the rest of their options carry the same key
// names as a material's.
void importer3d_agreeobject(kq_tfield* field, kq_timporter3dobject& object)
{
    importer3d_agreetext(field, "parent", "", object.parent);
    const importer3d_optionint options[] = {
        {"collisionid", "id", &object.collisionid},
        {"empty", "bool", &object.empty},
        {"hidden", "bool", &object.hidden},
        {"lod", "bool", &object.lod},
        {"twosided", "bool", &object.twosided},
    };
    importer3d_agreeints(field, options);
    importer3d_agreeflags(field, object.lightflags);
}

// Each element of the array agrees with its key of the group (named by the element).
template <typename T>
void importer3d_agreegroup(kq_tfield* field, const char* group, kq_txarray* elements,
                           void (*agree)(kq_tfield* field, T& element))
{
    // Made even when the array is empty, so the field always shows the group.
    kq_tfield* groupfield = importer3d_subfield(field, group, IMPORTER3D_SUBFIELDVALUE);
    for (int n = 0; n < kq_xarray_getnbcell(elements); n++) {
        // The cells hold the elements themselves, so the agreement function changes the record in
        // place.
        T& element = *static_cast<T*>(kq_xarray_getcell(elements, n, 0));
        agree(importer3d_elementfield(groupfield, element.name), element);
    }
}

void importer3d_savefield(const kq_timporter3d* importer)
{
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(name, importer->savename);
    kq_str_append(name, ".fld");
    kq_field_save(importer->field, name);
}

} // namespace

// Sets the starting values of a record. They reach the option field later, when
// kq_importer3d_updatefield writes them for the keys the field lacks; a key the field already has
// wins over them.
void kq_importer3d_readoptions(kq_timporter3d* importer)
{
    kq_tfield* system = kq_sys_getfield();
    for (const importer3d_enginekey& option : importer3d_enginekeys)
        importer->*option.member = kq_field_getnamedkeyint(system, option.key, -1);
    // Components 1 to 3, as in the scene's "ambientlight" key, where the alpha comes first.
    importer->ambientred = kq_field_getnamedkeyint(system, "importer_ambientlight", 1);
    importer->ambientgreen = kq_field_getnamedkeyint(system, "importer_ambientlight", 2);
    importer->ambientblue = kq_field_getnamedkeyint(system, "importer_ambientlight", 3);
    importer3d_setcentre(importer, kq_field_getnamedkeyvalue(system, "importer_center"));
    importer->texturecompression = importer3d_compression(kq_field_getnamedkeyvalue(system, "importer_texturecompression"));
}

// May be called again at will. The first call on a new field mostly writes, later ones read, so
// once the keys exist a value set in the record alone is overwritten by the field's at the next
// call.
void kq_importer3d_updatefield(kq_timporter3d* importer)
{
    if (!importer) return;
    if (!importer->field) importer->field = kq_field_new();
    kq_tfield* field = importer->field;
    // Has to come before the scene's options: it settles scenename and makes the key to which the
    // next line attaches the sub-field.
    importer3d_agreetext(field, "scene", "", importer->scenename);
    importer3d_agreescene(importer3d_subfield(field, "scene", importer->scenename), importer);
    importer3d_agreegroup<kq_timporter3dmaterial>(field, "materials", importer->material, importer3d_agreematerial);
    importer3d_agreegroup<kq_timporter3dobject>(field, "objects", importer->object, importer3d_agreeobject);
}

// The dialog may hand back another option field (a loaded one) and free the one it was given:
// the field it returns is the one kept.
void kq_importer3d_editfield(kq_timporter3d* importer)
{
    if (!importer || importer->usefield == 0) return;
    // The dialog edits an existing field, so one is filled from the record first.
    if (!importer->field) kq_importer3d_updatefield(importer);
    for (;;) {
        for (const char* entry : importer3d_dialogentries) kq_winbox_addselect(0, entry, 0);
        int chosen = kq_winbox_listselect(nullptr, nullptr, -1, -1, 0);
        if (chosen == IMPORTER3D_EDIT) {
            importer->field = kq_winbox_field(importer->field, "Importer3d", nullptr, -1, -1);
        } else if (chosen == IMPORTER3D_UPDATE) {
            kq_importer3d_updatefield(importer);
        } else if (chosen == IMPORTER3D_REBUILD) {
            // The record keeps what earlier agreements read, so rebuilding doesn't go back to the
            // engine's options: it writes the present values into a fresh field, without keys the
            // record doesn't know.
            kq_field_free(importer->field);
            // kq_importer3d_updatefield makes a new field only when this is null; otherwise it
            // would go on with the freed one.
            importer->field = nullptr;
            kq_importer3d_updatefield(importer);
        } else {
            break;
        }
    }
    // Edits made in the dialog live only in the field until an agreement reads them, so this makes
    // them count even when the user quits without choosing "Update field".
    kq_importer3d_updatefield(importer);
    if (importer->savename[0]) importer3d_savefield(importer);
}
