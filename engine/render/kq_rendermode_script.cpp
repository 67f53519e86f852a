// The render modes' script names.
#include "engine/render/kq_rendermode.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_rendermode";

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

void kq_rendermode_registerbindings(kq_tgel* program) { kq_zad_registerbindings(program, rendermode_bindings); }
