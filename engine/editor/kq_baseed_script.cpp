// The level editor's script functions, in their registration order. The operations of later parts
// of the editor take their rows at their place; the render-mode names keep theirs among them.
#include "engine/editor/kq_baseed.h"
#include "engine/render/kq_rendermode.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_baseed";

// Every name before the render-mode names.
const kq_tzadbinding baseed_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_baseed_ginstall),
    KQ_ZAD_BIND(kq_baseed_install),
    KQ_ZAD_BIND(kq_baseed_uninstall),
    KQ_ZAD_BIND(kq_baseed_update),
    KQ_ZAD_BIND(kq_baseed_exit),
    KQ_ZAD_BIND(kq_baseed_seteditmode),
    KQ_ZAD_BIND(kq_baseed_geteditmode),
    KQ_ZAD_BIND(kq_baseed_getptrscn3d),
    KQ_ZAD_BIND(kq_baseed_setptrscn3d),
    KQ_ZAD_BIND(kq_baseed_getptrworld3d),
    KQ_ZAD_BIND(kq_baseed_setptrworld3d),
    KQ_ZAD_BIND(kq_baseed_getptrbase),
    KQ_ZAD_BIND(kq_baseed_setptrbase),
    KQ_ZAD_BIND(kq_baseed_loadhelpermodel),
    KQ_ZAD_BIND(kq_baseed_gethelpermodel),
    // The C setter clears the helper with null; a script's null is reported instead.
    KQ_ZAD_BINDOBJECT(kq_baseed_sethelpermodel),
};

} // namespace

int kq_baseed_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, baseed_bindings);
    kq_rendermode_registerbindings(program);
    return 0;
}
