// The render-mode choosers and the render modes' script names.
#include "engine/editor/kq_baseed_rendermode.h"

#include "engine/render/kq_rendermode.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr char kq_bindingsource[] = "kq_rendermode";

// The chooser over one name writer: a line per mode in mode order, so a line's insertion index is
// its mode; nothing picked gives 0.
int rendermode_choose(void (*writename)(int, char*))
{
    char name[KQ_WINBOX_SELECTTEXTSIZE];
    for (int render = 0; render < KQ_RENDER_NBMODE; ++render) {
        writename(render, name);
        kq_winbox_addselect(0, name, 0);
    }
    const int picked = kq_winbox_select("Select shader", nullptr, nullptr, -1, -1, 0);
    return picked == -1 ? 0 : picked;
}

// The name writers take the script variable's own text as their second argument.
const kq_tzadbinding rendermode_bindings[] = {
    KQ_ZAD_BIND(kq_baseed_getrendershortnameindex),
    KQ_ZAD_BIND(kq_baseed_getindexedrendershortname),
    KQ_ZAD_BIND(kq_baseed_selectshortnamedrender),
    KQ_ZAD_BIND(kq_baseed_getrendernameindex),
    KQ_ZAD_BIND(kq_baseed_getindexedrendername),
    KQ_ZAD_BIND(kq_baseed_selectnamedrender),
};

} // namespace

int kq_baseed_selectshortnamedrender() { return rendermode_choose(kq_baseed_getindexedrendershortname); }

int kq_baseed_selectnamedrender() { return rendermode_choose(kq_baseed_getindexedrendername); }

void kq_rendermode_registerbindings(kq_tgel* program) { kq_zad_registerbindings(program, rendermode_bindings); }
