// Engine option keys: the fixed table of keys the system field holds, completing and applying it,
// and the 3D engine install whose flags and settings come from the options.
#include "engine/kernel/kq_kestrune.h"

#include <iterator>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"

namespace {

// One row of the option table; its index in the table is also the position its key takes in the
// system field.
struct tkestruneoption {
    const char* name;
    const char* value;
    const char* control;
};

// The option keys at their positions, each with its default value and editor control. Two
// controls have always been written with commas; the field reads both forms alike.
constexpr tkestruneoption kestrune_options[] = {
    {"kestrune_startupscreen", "0,0,32,\"\"", "string"},
    {"kestrune_debug", "1", "list(0,1,2)"},
    {"kestrune_profiler", "1", "bool"},
    {"kestrune_logfile", "0", "bool"},
    {"kestrune_viewmode", "0", "list(0,1,2)"},
    {"kestrune_pack", "5", "int1limit(0,5)"},
    {"kestrune_dithering", "1", "bool"},
    {"kestrune_quantization", "10", "int1limit(0,64)"},
    {"kestrune_octreedepth", "1", "int1limit(1,256)"},
    {"---------- 0 ----------", "", ""},
    {"render_hardwarerender", "1", "bool"},
    {"render_hardwarestaticgeom", "1", "bool"},
    {"render_hardwaredynamicgeom", "1", "bool"},
    {"render_mode", "zbuffer", "list(zbuffer,wireframe)"},
    {"render_texturelimit", "2048", "list(0,64,128,256,512,1024,2048)"},
    {"render_multichannel", "1", "bool"},
    {"render_farclipping", "32767", "int1limit(17,8388352)"},
    {"render_fov", "2048", "int1limit(256,3000)"},
    {"render_facebuffer", "4096", "int1limit(100,10000000)"},
    {"render_backgroundcolor", "255,0,0,0", "color"},
    {"render_shadow", "1", "bool"},
    {"render_highquality", "0", "bool"},
    {"---------- 1 ----------", "", ""},
    {"baseeditor_fastrendering", "1", "bool"},
    {"baseeditor_edgedface", "1", "bool"},
    {"baseeditor_displaygrid", "1", "bool"},
    {"baseeditor_displaycollision", "1", "bool"},
    {"baseeditor_displaypath", "1", "bool"},
    {"baseeditor_displaypathfind", "1", "bool"},
    {"baseeditor_displayeventbox", "1", "bool"},
    {"baseeditor_displaylight", "1", "bool"},
    {"baseeditor_animateactor", "0", "bool"},
    {"---------- 2 ----------", "", ""},
    {"importer_optimizationlevel", "2", "int1limit,0,2"},
    {"importer_welding", "1", "bool"},
    {"importer_weldingsize", "32", "int1limit,1,16777216"},
    {"importer_skindepth", "0", "int1"},
    {"importer_ngonify", "2", "int1limit(0,2)"},
    {"importer_octree", "1", "bool"},
    {"importer_center", "xyz", "list(no,xyz,y,pivot)"},
    {"importer_scale", "256", "int1limit(1,99999)"},
    {"importer_texturecompression", "kqtc", "list(rgb,paletted,kqtc,dct,vq)"},
    {"importer_lightraytracing", "1", "bool"},
    {"importer_lightradiosity", "0", "bool"},
    {"importer_fastradiosity", "1", "bool"},
    {"importer_radiosityiteration", "1", "int1limit(1,99)"},
    {"importer_radiosityradius", "4", "int1limit(1,99999)"},
    {"importer_radiosityattenuation", "32", "int1limit(1,256)"},
    {"importer_cameraspeed", "256", "int1limit(0,65536)"},
    {"importer_quaternionspeed", "256", "int1limit(0,65536)"},
    {"importer_morphspeed", "256", "int1limit(0,65536)"},
    {"importer_ambientlight", "255,0,0,0", "color"},
    {"importer_releaselight", "1", "bool"},
    {"importer_smoothlight", "1", "bool"},
    {"importer_forcenormal", "0", "bool"},
    {"importer_releasefirstframe", "0", "bool"},
    {"---------- 3 ----------", "", ""},
};
// Adding or removing a row means changing this count. The separator rows are keys too and carry
// different numbers because keys are looked up by name: two equal names would be one key, moved
// twice.
static_assert(std::size(kestrune_options) == 57);

constexpr char KESTRUNE_OPTIONFILE[] = "kestrune.fld";
// 1/256, so the default welding option of 32 becomes 0.125.
constexpr float KESTRUNE_WELDINGUNIT = 0.00390625f; // the welding option counts 256ths

// A field already set wins, then the option file, then an empty field. An embedded install sets an
// empty field beforehand, so there the file is not loaded from here. The result is made the system
// field because the option readers below fetch it from there.
kq_tfield* kestrune_systemfield()
{
    if (kq_tfield* field = kq_sys_getfield()) return field;
    kq_tfield* field = kq_field_load(KESTRUNE_OPTIONFILE);
    if (!field) field = kq_field_new();
    kq_sys_setfield(field);
    return field;
}

// Existing values are kept; keys of other names end up after the table's.
void kestrune_completeoptions(kq_tfield* field)
{
    // Going upwards matters: when a position is handled, the keys before it are already in place,
    // and the key being moved comes from that position or a later one, so the earlier ones stay
    // put.
    for (int position = 0; position < static_cast<int>(std::size(kestrune_options)); ++position) {
        const tkestruneoption& option = kestrune_options[position];
        // Only a missing key gets the table's value and control; a key that is present keeps both,
        // even if the table's defaults have changed since.
        if (kq_field_getkeyindex(field, option.name) < 0) kq_field_insertkey(field, option.name, option.value, option.control);
        kq_field_movenamedkeytopos(field, option.name, position);
    }
}

// For options holding a single value; list values such as the background colour are read part by
// part with an index instead of -1.
int kestrune_option(const char* name) { return kq_field_getnamedkeyint(kq_sys_getfield(), name, -1); }

// The option's text equals the given one (ignoring case); a missing option equals nothing.
bool kestrune_optionis(const char* name, const char* text)
{
    const char* value = kq_field_getnamedkeyvalue(kq_sys_getfield(), name);
    return value && kq_str_cmpcase(value, text) == 0;
}

// Expects the system field to be set and completed, as kq_kestrune_updateoption does first; the
// numeric reads here do not test for a missing key.
void kestrune_applyoptions()
{
    int debug = kestrune_option("kestrune_debug");
    // A value outside 0 to 2, which a hand-edited file could hold, leaves the current debug mode
    // unchanged.
    if (debug >= 0 && debug <= 2) kq_sys_setdebugmode(debug);
    if (kestrune_option("kestrune_profiler"))
        kq_profile_enable();
    else
        kq_profile_disable();
    if (kestrune_option("kestrune_logfile"))
        kq_sys_enablelog();
    else
        kq_sys_disablelog();
    kq_bitmap_setquantization(kestrune_option("kestrune_quantization"));
    kq_eng3d_setweldingsize(static_cast<float>(kestrune_option("importer_weldingsize")) * KESTRUNE_WELDINGUNIT);
}

// Starts from the caller's flags and adds bits according to the options. Only the hardware bit can
// be taken away; a wireframe or geometry bit the caller passed stays set whatever its option says.
uint32_t kestrune_eng3dflags(uint32_t flags)
{
    if (kestrune_optionis("render_mode", "wireframe")) flags |= KQ_ENG3D_FLAG_WIREFRAME;
    if (kestrune_optionis("render_multichannel", "0")) flags |= KQ_ENG3D_FLAG_SINGLECHANNEL;
    // Tested as "not 0", so any other text, or a missing key, turns high quality on.
    if (!kestrune_optionis("render_highquality", "0")) flags |= KQ_ENG3D_FLAG_HIGHQUALITY;
    // The option can veto hardware rendering but not request it: without the caller's bit, a value
    // of 1 changes nothing.
    if ((flags & KQ_ENG3D_FLAG_HARDWARE) && kestrune_option("render_hardwarerender") == 0) flags &= ~KQ_ENG3D_FLAG_HARDWARE;
    if (kestrune_option("render_hardwarestaticgeom")) flags |= KQ_ENG3D_FLAG_STATICGEOM;
    if (kestrune_option("render_hardwaredynamicgeom")) flags |= KQ_ENG3D_FLAG_DYNAMICGEOM;
    return flags;
}

} // namespace

// Completing comes before applying, so that every option read while applying exists. Safe to
// repeat on the same field: present keys keep their values and are put back at their positions.
int kq_kestrune_updateoption()
{
    kestrune_completeoptions(kestrune_systemfield());
    kestrune_applyoptions();
    return 0;
}

// A program without the toolkit has no editor: the options stay as they are.
int kq_kestrune_option()
{
    // The hook is tested before the call because its answer replaces the system field; the options
    // edited are the field's own keys, and the update below restores any key the returned field
    // lacks and applies the new values.
    if (kq_toolkithooks.winbox_field.function)
        kq_sys_setfield(kq_toolkithooks.winbox_field(kestrune_systemfield(), "Kestrune options", nullptr, -1, -1));
    return kq_kestrune_updateoption();
}

// Needs the options completed and the screen mode set beforehand, as it reads both. The engine is
// installed first and its view settings follow; they are made whatever the install answers, and
// that answer is what the caller gets.
int kq_kestrune_installeng3d(uint32_t flags)
{
    int result = kq_eng3d_install(kestrune_eng3dflags(flags), kestrune_option("render_facebuffer"));
    // The window's bounds are inclusive, hence the - 1: an 800 by 600 screen gives 0 to 799 and 0
    // to 599.
    kq_eng3d_setclipping(0, kq_screen_getsizex() - 1, 0, kq_screen_getsizey() - 1, kestrune_option("render_farclipping"));
    kq_eng3d_setfov(kestrune_option("render_fov"));
    kq_tfield* field = kq_sys_getfield();
    // Parts count from 0 and the colour option has four; the first is skipped and the last three
    // are passed on, so the default "255,0,0,0" gives 0, 0, 0.
    kq_eng3d_setbackgroundcolor(kq_field_getnamedkeyint(field, "render_backgroundcolor", 1),
                                kq_field_getnamedkeyint(field, "render_backgroundcolor", 2),
                                kq_field_getnamedkeyint(field, "render_backgroundcolor", 3));
    return result;
}

int kq_kestrune_uninstalleng3d() { return kq_eng3d_uninstall(); }
