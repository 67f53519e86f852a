/*
 * Binds the tracked allocator to script names and supplies the source tag its debug calls take.
 * The freeing wrappers fetch the current script tag and pass its file and line on, while
 * reallocation passes a fixed tag of its own. One install call registers the whole table into the
 * given program.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_memsecure.h"

namespace {

constexpr char kq_bindingsource[] = "kq_memsecure.cpp";

// Every script caller gets the same recorded location here, the binding's own name and line,
// unlike the two freeing wrappers below.
void* kq_gmemsecure_realloc(void* block, uint32_t size)
{
    return kq_memsecure_reallocdebug(block, size, kq_bindingsource, __LINE__);
}

void kq_gmemsecure_dealloc(void* block)
{
    const kq_tscripttag tag = kq_scripttag_get();
    kq_memsecure_deallocdebug(block, tag.file, tag.line);
}

void kq_gmemsecure_deallocall()
{
    const kq_tscripttag tag = kq_scripttag_get();
    kq_memsecure_deallocalldebug(tag.file, tag.line);
}

const kq_tzadbinding kq_memsecure_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_memsecure_ginstall", kq_memsecure_ginstall),
    KQ_ZAD_BINDAS("kq_memsecure_init", kq_memsecure_init),
    KQ_ZAD_BINDAS("kq_memsecure_reset", kq_memsecure_reset),
    KQ_CONTAINER_BINDTAGGED("kq_memsecure_alloc", kq_memsecure_allocdebug),
    KQ_CONTAINER_BINDTAGGED("kq_memsecure_clearalloc", kq_memsecure_clearallocdebug),
    KQ_CONTAINER_BINDTAGGED("kq_memsecure_copyalloc", kq_memsecure_copyallocdebug),
    KQ_ZAD_BINDAS("kq_memsecure_realloc", kq_gmemsecure_realloc),
    KQ_ZAD_BINDAS("kq_memsecure_dealloc", kq_gmemsecure_dealloc),
    KQ_ZAD_BINDAS("kq_memsecure_deallocall", kq_gmemsecure_deallocall),
};

}  // namespace

int kq_memsecure_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_memsecure_bindings);
    return 0;
}
