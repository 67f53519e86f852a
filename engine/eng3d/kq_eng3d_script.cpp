// Script names of the 3D engine module: the context and frame, the math library, the batch
// transforms and view tests, the staged faces and the last collision, registered in that order.
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/render/kq_render_soft.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_eng3d";
// Width and height both span 256 units whatever the screen's shape, so a unit in x and a unit in y
// can cover different numbers of pixels.
constexpr float ENG3D_RENDERSPAN = 256.0f; // units of the 2D render space across the screen
// The option is stored as an integer, so this divisor is what lets it express fractions: 64
// becomes 0.25.
constexpr float ENG3D_WELDINGUNIT = 256.0f;

// Script-only operations on the engine's state, by the back end in use.
int kq_geng3d_screencapture(void* buffer, int width, int height)
{
    // The software rasterizer's capture takes the buffer as 16-bit elements, while the driver's
    // takes it untyped. A caller that supports both back ends has to choose its buffer by the
    // hardware flag.
    if (!(ptr_teng3d->flags & KQ_ENG3D_FLAG_HARDWARE))
        return kq_render_screencapture(static_cast<uint16_t*>(buffer), width, height);
    return kq_driver_render3dscreencapture(buffer, width, height);
}

// Chooses by the same hardware flag as the capture above and returns the chosen back end's result
// unchanged.
int kq_geng3d_screentomaterial(kq_tmaterial3d* material)
{
    if (!(ptr_teng3d->flags & KQ_ENG3D_FLAG_HARDWARE)) return kq_render_screentomaterial(material);
    return kq_driver_render3dscreentomaterial(material);
}

int kq_geng3d_isinstalled() { return ptr_teng3d->installed ? 1 : 0; }
// True at any nesting depth, since displaynesting counts the begins still open: two begins and one
// end still give 1. The count itself is not exposed here.
int kq_geng3d_isdisplaying() { return ptr_teng3d->displaynesting > 0 ? 1 : 0; }

// Between screen pixels and the 256 units of the 2D render space, over the 2D screen's size.
float kq_geng3d_convertscreentorenderx(float x) { return ENG3D_RENDERSPAN * x / static_cast<float>(kq_screen_getsizex()); }
// On a screen 480 pixels high, y = 240 gives 256 * 240 / 480 = 128, the middle of the render
// space. The size is read at each call, so a result kept by a script goes stale when the screen
// size changes.
float kq_geng3d_convertscreentorendery(float y) { return ENG3D_RENDERSPAN * y / static_cast<float>(kq_screen_getsizey()); }
// The inverse of the screen-to-render form: on a screen 640 pixels wide, x = 128 gives 128 * 640 /
// 256 = 320. The result stays a float and is not rounded to a whole pixel.
float kq_geng3d_convertrendertoscreenx(float x) { return x * static_cast<float>(kq_screen_getsizex()) / ENG3D_RENDERSPAN; }
float kq_geng3d_convertrendertoscreeny(float y) { return y * static_cast<float>(kq_screen_getsizey()) / ENG3D_RENDERSPAN; }

// The options' welding size (in 256ths) becomes the engine's, and is written back.
float kq_geng3d_getweldingsize()
{
    // When the options have no such key the size is 0, and that 0 is stored in the engine like any
    // other value.
    const int size = kq_field_getnamedkeyint(kq_sys_getfield(), "importer_weldingsize", 0);
    // This getter has a side effect: a size set earlier through kq_eng3d_setweldingsize is
    // replaced by the one from the options. The value returned is read back from the engine, so
    // the script sees what the engine holds.
    kq_eng3d_setweldingsize(static_cast<float>(size) / ENG3D_WELDINGUNIT);
    return kq_eng3d_getweldingsize();
}

// Gives the projection value the engine currently holds, as it stands; kq_eng3d_getfov is bound
// separately under its own name.
float kq_geng3d_getgenericfov() { return ptr_teng3d->projection; }

// The AS forms give the script name as a string, because the functions above are named kq_geng3d_
// while scripts see kq_eng3d_ like the rest. Scripts look these names up, so changing a string
// breaks them even though the C++ still builds. The OBJECT forms appear where the argument is a
// pointer to an engine record, such as a material or the program. Each entry must match its
// function's signature, so a changed parameter list affects scripts too.
const kq_tzadbinding kq_eng3d_corebindings[] = {
    KQ_ZAD_BINDOBJECT(kq_eng3d_ginstall),
    KQ_ZAD_BIND(kq_eng3d_install),
    KQ_ZAD_BIND(kq_eng3d_uninstall),
    KQ_ZAD_BIND(kq_eng3d_switchtowireframe),
    KQ_ZAD_BIND(kq_eng3d_switchtozbuffer),
    KQ_ZAD_BIND(kq_eng3d_getflag),
    KQ_ZAD_BIND(kq_eng3d_begin3d),
    KQ_ZAD_BIND(kq_eng3d_update3d),
    KQ_ZAD_BIND(kq_eng3d_end3d),
    KQ_ZAD_BIND(kq_eng3d_flush),
    KQ_ZAD_BINDAS("kq_eng3d_screencapture", kq_geng3d_screencapture),
    KQ_ZAD_BINDOBJECT(kq_eng3d_updatematerial),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_screentomaterial", kq_geng3d_screentomaterial),
    KQ_ZAD_BINDAS("kq_eng3d_isinstalled", kq_geng3d_isinstalled),
    KQ_ZAD_BINDAS("kq_eng3d_isdisplaying", kq_geng3d_isdisplaying),
    KQ_ZAD_BIND(kq_eng3d_getbackgroundcolor),
    KQ_ZAD_BIND(kq_eng3d_setbackgroundcolor),
    KQ_ZAD_BIND(kq_eng3d_clearscreen),
    KQ_ZAD_BIND(kq_eng3d_setclipping),
    KQ_ZAD_BIND(kq_eng3d_getclippingxmin),
    KQ_ZAD_BIND(kq_eng3d_getclippingxmax),
    KQ_ZAD_BIND(kq_eng3d_getclippingymin),
    KQ_ZAD_BIND(kq_eng3d_getclippingymax),
    KQ_ZAD_BIND(kq_eng3d_getclippingzmax),
    KQ_ZAD_BINDAS("kq_eng3d_convertscreentorenderx", kq_geng3d_convertscreentorenderx),
    KQ_ZAD_BINDAS("kq_eng3d_convertscreentorendery", kq_geng3d_convertscreentorendery),
    KQ_ZAD_BINDAS("kq_eng3d_convertrendertoscreenx", kq_geng3d_convertrendertoscreenx),
    KQ_ZAD_BINDAS("kq_eng3d_convertrendertoscreeny", kq_geng3d_convertrendertoscreeny),
    KQ_ZAD_BINDAS("kq_eng3d_getweldingsize", kq_geng3d_getweldingsize),
    KQ_ZAD_BIND(kq_eng3d_setweldingsize),
    KQ_ZAD_BIND(kq_eng3d_getfov),
    KQ_ZAD_BIND(kq_eng3d_setfov),
    KQ_ZAD_BINDAS("kq_eng3d_getgenericfov", kq_geng3d_getgenericfov),
};

// The batch transforms refuse a null record; the get forms of the view tests write their in-out
// and out arguments back.
const kq_tzadbinding kq_eng3d_transformbindings[] = {
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts2d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts2d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts2dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts2dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts3dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts3dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatenorm3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendnorm3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_morph3d),
    KQ_ZAD_BIND(kq_eng3d_getspherevisibilitymin),
    KQ_ZAD_BIND(kq_eng3d_getspherevisibilitymax),
    KQ_ZAD_BIND(kq_eng3d_checkspherevisibility),
    KQ_ZAD_BIND(kq_eng3d_getboxvisibilitymax),
    KQ_ZAD_BIND(kq_eng3d_getboxvisibilitymin),
    KQ_ZAD_BIND(kq_eng3d_checkboxvisibility),
    KQ_ZAD_BIND(kq_eng3d_checkspheretosphereintersection),
    KQ_ZAD_BIND(kq_eng3d_checkspheretoboxintersection),
    KQ_ZAD_BIND(kq_eng3d_checkboxtoboxintersection),
};

// The staged faces, then the last collision (the position and normal getters write their three
// arguments back).
const kq_tzadbinding kq_eng3d_facebindings[] = {
    KQ_ZAD_BIND(kq_eng3d_resetrenderface),
    KQ_ZAD_BIND(kq_eng3d_insertrenderface2d),
    KQ_ZAD_BIND(kq_eng3d_insertrenderface3d),
    KQ_ZAD_BIND(kq_eng3d_renderface2d),
    KQ_ZAD_BIND(kq_eng3d_renderface3d),
    KQ_ZAD_BIND(kq_eng3d_insertrendersimpleface2d),
    KQ_ZAD_BIND(kq_eng3d_insertrendersimpleface3d),
    KQ_ZAD_BIND(kq_eng3d_rendersimpleface2d),
    KQ_ZAD_BIND(kq_eng3d_rendersimpleface3d),
    KQ_ZAD_BIND(kq_eng3d_rendersprite),
    KQ_ZAD_BIND(kq_eng3d_getcol3dtype),
    KQ_ZAD_BIND(kq_eng3d_setcol3dtype),
    KQ_ZAD_BIND(kq_eng3d_getcol3dactor),
    KQ_ZAD_BIND(kq_eng3d_setcol3dactor),
    KQ_ZAD_BIND(kq_eng3d_getcol3deventbox),
    KQ_ZAD_BIND(kq_eng3d_setcol3deventbox),
    KQ_ZAD_BIND(kq_eng3d_getcol3dsector),
    KQ_ZAD_BIND(kq_eng3d_setcol3dsector),
    KQ_ZAD_BIND(kq_eng3d_getcol3dobj3d),
    KQ_ZAD_BIND(kq_eng3d_setcol3dobj3d),
    KQ_ZAD_BIND(kq_eng3d_getcol3dface),
    KQ_ZAD_BIND(kq_eng3d_setcol3dface),
    KQ_ZAD_BIND(kq_eng3d_getcol3dpos),
    KQ_ZAD_BIND(kq_eng3d_setcol3dpos),
    KQ_ZAD_BIND(kq_eng3d_getcol3dnorm),
    KQ_ZAD_BIND(kq_eng3d_setcol3dnorm),
};

} // namespace

// Registers only the batch transforms and view tests. It has external linkage, unlike the tables,
// so that group can also be installed by itself. The 0 is constant and does not report whether
// registration worked.
int kq_eng3d_transformginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kq_eng3d_transformbindings);
    return 0;
}

// Adds the whole module's names to one program. It is itself an entry of the core table, so a
// script can install the module into another program it holds. It registers names only and does
// not install the engine: kq_eng3d_install is a separate entry, and until it has run the frame
// calls do nothing.
int kq_eng3d_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kq_eng3d_corebindings);
    kq_eng3d_mathginstall(program);
    kq_eng3d_transformginstall(program);
    // The face and collision table is private to this file, so this call is the one place where
    // those names are registered; a new binding for either group belongs in that table.
    kq_zad_registerbindings(program, kq_eng3d_facebindings);
    return 0;
}
