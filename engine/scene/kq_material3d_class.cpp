// The wrapper object of a material.
#include "engine/core/kq_mem.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr char kq_material3dclasssource[] = "kq_material3d_hpp";

} // namespace

kq_material3d::kq_material3d(kq_tmaterial3d* record) : material(record)
{
    kq_material3d_setparentclass(record, this, kq_material3d::deleteclass);
}

void* kq_material3d::operator new(size_t size)
{
    return kq_mem_clearallocdebug(static_cast<uint32_t>(size), kq_material3dclasssource, __LINE__);
}

void kq_material3d::operator delete(void* block) { kq_mem_deallocdebug(block, kq_material3dclasssource, __LINE__); }

// The class has no destructor of its own: the wrapper's memory is freed directly.
void kq_material3d::deleteclass(void* wrapper)
{
    if (wrapper != nullptr) delete static_cast<kq_material3d*>(wrapper);
}
