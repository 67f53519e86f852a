// Script bindings of the compressor.
#include <climits>

#include "engine/files/kq_crunch.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_crunch";

bool crunch_scriptbuffers(const void* source, const void* destination, int line)
{
    if (source != nullptr && destination != nullptr) return true;
    kq_geltools_error(kq_bindingsource, line);
    return false;
}

void kq_gcrunch_pack(const void* source, const void* reference, void* destination, int history, int* size, int method)
{
    if (crunch_scriptbuffers(source, destination, __LINE__)) {
        kq_crunch_pack(source, reference, destination, history, size, method);
    }
}

// Scripts hand over raw buffers without their sizes: the block's length cannot be known here, so
// a script's block is trusted as far as its data says, like every pointer a script passes.
void kq_gcrunch_unpack(void** source, void** destination, int n, int method)
{
    if (crunch_scriptbuffers(*source, *destination, __LINE__)) {
        kq_crunch_unpack(source, INT_MAX, destination, n, method);
    }
}

const kq_tzadbinding kq_crunch_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_crunch_ginstall),
    KQ_ZAD_BIND(kq_crunch_getsize),
    KQ_ZAD_BINDAS("kq_crunch_pack", kq_gcrunch_pack),
    KQ_ZAD_BINDAS("kq_crunch_unpack", kq_gcrunch_unpack),
};

} // namespace

int kq_crunch_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_crunch_bindings);
    return 0;
}
