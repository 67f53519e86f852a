// Script bindings of the keyed byte scrambler.
#include "engine/files/kq_crypt.h"

#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_crypt";

const kq_tzadbinding kq_crypt_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_crypt_ginstall),
    KQ_ZAD_BIND(kq_crypt_encrypt),
    KQ_ZAD_BIND(kq_crypt_decrypt),
    KQ_ZAD_BIND(kq_crypt_generatepublickey),
};

}  // namespace

int kq_crypt_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_crypt_bindings);
    return 0;
}
