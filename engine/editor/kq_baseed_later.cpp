// Stand-ins of later operations (see the header): each does nothing, or reads the state as it is.
#include "engine/editor/kq_baseed_later.h"

#include "engine/core/kq_mem.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"

namespace {

bool baseed_inside(int n, int32_t count) { return n >= 0 && n < count; }

} // namespace

void kq_baseed_closeproject() {}

int kq_baseed_getnbfield() { return ptr_tbaseed.nbfield; }

kq_tfield* kq_baseed_getindexedfield(int n)
{
    return baseed_inside(n, ptr_tbaseed.nbfield) ? ptr_tbaseed.field[n] : nullptr;
}

void kq_baseed_insertfield()
{
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "baseed_field", "No name", "");
    const auto bytes = static_cast<uint32_t>(sizeof(kq_tfield*) * (ptr_tbaseed.nbfield + 1));
    ptr_tbaseed.field = static_cast<kq_tfield**>(kq_mem_reallocdebug(ptr_tbaseed.field, bytes, __FILE__, __LINE__));
    ptr_tbaseed.field[ptr_tbaseed.nbfield++] = field;
}

void kq_baseed_deleteindexedfield(int n)
{
    if (!baseed_inside(n, ptr_tbaseed.nbfield)) return;
    kq_field_free(ptr_tbaseed.field[n]);
    for (int i = n + 1; i < ptr_tbaseed.nbfield; ++i) ptr_tbaseed.field[i - 1] = ptr_tbaseed.field[i];
    if (--ptr_tbaseed.nbfield == 0) {
        kq_mem_deallocdebug(ptr_tbaseed.field, __FILE__, __LINE__);
        ptr_tbaseed.field = nullptr;
    }
}

int kq_baseed_getnbgrapheditor() { return ptr_tbaseed.nbgrapheditor; }

kq_tgrapheditor* kq_baseed_getindexedgrapheditor(int n)
{
    return baseed_inside(n, ptr_tbaseed.nbgrapheditor) ? ptr_tbaseed.grapheditor[n] : nullptr;
}

void kq_baseed_projectgotoworkingdirectory() {}
