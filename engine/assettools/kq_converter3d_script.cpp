// Script bindings of the exchange texts: a null program or scene is reported and gives 0.
#include <iterator>

#include "engine/assettools/kq_converter3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_converter3d";

const kq_tzadbinding kq_converter3d_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_converter3d_ginstall),
    KQ_ZAD_BIND(kq_converter3d_preimportaxa),
    KQ_ZAD_BIND(kq_converter3d_importaxa),
    KQ_ZAD_BINDOBJECT(kq_converter3d_exportaxa),
    KQ_ZAD_BIND(kq_converter3d_importobj),
    KQ_ZAD_BINDOBJECT(kq_converter3d_exportobj),
};
static_assert(std::size(kq_converter3d_bindings) == 6);

} // namespace

int kq_converter3d_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_converter3d_bindings);
    return 0;
}
