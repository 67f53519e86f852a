// Script bindings of the memory fill, move and CRC.
#include "engine/core/kq_dsp.h"

#include "engine/script/kq_zad_bind.h"
#include "engine/core/kq_dsp_pixel16.h"

namespace {

constexpr char kq_bindingsource[] = "kq_dsp";

// kq_dsp_move64 is a second script name for kq_dsp_move, so a change to that function reaches
// scripts under both names.
const kq_tzadbinding kq_dsp_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_dsp_ginstall),
    KQ_ZAD_BIND(kq_dsp_fill),
    KQ_ZAD_BIND(kq_dsp_fill64),
    KQ_ZAD_BIND(kq_dsp_move),
    KQ_ZAD_BINDAS("kq_dsp_move64", kq_dsp_move),
    KQ_ZAD_BIND(kq_dsp_move8),
    KQ_ZAD_BIND(kq_dsp_move16),
    KQ_ZAD_BIND(kq_dsp_move32),
    KQ_ZAD_BIND(kq_dsp_getcrc),
};

}  // namespace

int kq_dsp_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_dsp_bindings);
    // The pixel16 install is chained here, so one call covers both.
    kq_dsp_pixel16ginstall(gel);
    return 0;
}
