#include "engine/scene/kq_material3d.h"

kq_tbitmap* kq_material3d_getbitmap(const kq_tmaterial3d* material) { return material ? material->bitmap : nullptr; }

void* kq_material3d_gethandle3d(const kq_tmaterial3d* material) { return material ? material->handle3d : nullptr; }

void kq_material3d_sethandle3d(kq_tmaterial3d* material, void* handle)
{
    if (material && handle) material->handle3d = handle;
}

int kq_material3d_getcompression(const kq_tmaterial3d* material)
{
    return material && !(material->flags & (KQ_MATERIAL3D_FLAG_NOCOMPRESSION | KQ_MATERIAL3D_FLAG_DYNAMIC)) ? 1 : 0;
}

int kq_material3d_isdynamic(const kq_tmaterial3d* material)
{
    return material && (material->flags & KQ_MATERIAL3D_FLAG_DYNAMIC) ? 1 : 0;
}
