/*
 * Makes the mixer's functions callable from a script program. kq_soundmixer_ginstall hands one
 * table to kq_zad_registerbindings, and the table lists the installer itself beside the buffer and
 * voice functions, so a new mixer function also needs an entry here to be registered.
 */
#include "engine/script/kq_zad_bind.h"
#include "engine/sound/kq_soundmixer.h"

namespace {

constexpr char kq_bindingsource[] = "kq_soundmixer";

const kq_tzadbinding kq_soundmixer_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_soundmixer_ginstall),
    KQ_ZAD_BIND(kq_soundmixer_init),
    KQ_ZAD_BIND(kq_soundmixer_reset),
    KQ_ZAD_BIND(kq_soundmixer_update),
    KQ_ZAD_BIND(kq_soundmixer_updateestimation),
    KQ_ZAD_BIND(kq_soundmixer_allocvoice),
    KQ_ZAD_BIND(kq_soundmixer_freevoice),
    KQ_ZAD_BIND(kq_soundmixer_findfreevoice),
    KQ_ZAD_BIND(kq_soundmixer_playvoice),
    KQ_ZAD_BIND(kq_soundmixer_stopvoice),
    KQ_ZAD_BIND(kq_soundmixer_pausevoice),
    KQ_ZAD_BIND(kq_soundmixer_resumevoice),
    KQ_ZAD_BIND(kq_soundmixer_getvoicestate),
    KQ_ZAD_BIND(kq_soundmixer_changevoicestate),
};

} // namespace

int kq_soundmixer_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_soundmixer_bindings);
    return 0;
}
