// Stand-ins of later operations (see the header): each does nothing, or reads the state as it is.
#include "engine/editor/kq_baseed_later.h"

#include "engine/editor/kq_baseed.h"

namespace {

bool baseed_inside(int n, int32_t count) { return n >= 0 && n < count; }

} // namespace

void kq_baseed_closeproject() {}

int kq_baseed_getnbfield() { return ptr_tbaseed.nbfield; }

kq_tfield* kq_baseed_getindexedfield(int n)
{
    return baseed_inside(n, ptr_tbaseed.nbfield) ? ptr_tbaseed.field[n] : nullptr;
}

int kq_baseed_getnbgrapheditor() { return ptr_tbaseed.nbgrapheditor; }

kq_tgrapheditor* kq_baseed_getindexedgrapheditor(int n)
{
    return baseed_inside(n, ptr_tbaseed.nbgrapheditor) ? ptr_tbaseed.grapheditor[n] : nullptr;
}
