// Script bindings of the keyed byte scrambler.
#include "engine/files/kq_crypt.h"

#include "engine/core/kq_containerscript.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_crypt";

// The script's buffer is scrambled in place: a null one is reported and nothing is done.
void kq_gcrypt_encrypt(int n, void* buffer, const char* password, int mode)
{
    if (!KQ_CONTAINER_REFUSED(buffer == nullptr)) kq_crypt_encrypt(n, buffer, password, mode);
}

void kq_gcrypt_decrypt(int n, void* buffer, const char* password, int mode)
{
    if (!KQ_CONTAINER_REFUSED(buffer == nullptr)) kq_crypt_decrypt(n, buffer, password, mode);
}

void kq_gcrypt_generatepublickey(const char* password, char* output, int mode)
{
    if (!KQ_CONTAINER_REFUSED(output == nullptr)) kq_crypt_generatepublickey(password, output, mode);
}

const kq_tzadbinding kq_crypt_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_crypt_ginstall),
    KQ_ZAD_BINDAS("kq_crypt_encrypt", kq_gcrypt_encrypt),
    KQ_ZAD_BINDAS("kq_crypt_decrypt", kq_gcrypt_decrypt),
    KQ_ZAD_BINDAS("kq_crypt_generatepublickey", kq_gcrypt_generatepublickey),
};

}  // namespace

int kq_crypt_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_crypt_bindings);
    return 0;
}
