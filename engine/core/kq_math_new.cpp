// Matrices and key records taken from the engine heap, zero-filled, under this module's name.
#include "engine/core/kq_math.h"

#include "engine/core/kq_mem.h"

namespace {

// No constructor runs, so T must be usable as plain zero bytes. The caller passes its own
// __LINE__, which tells the allocations apart.
template <typename T>
T* kq_math_new(int line)
{
    return static_cast<T*>(kq_mem_clearallocdebug(sizeof(T), "kq_eng3d", line));
}

}  // namespace

// Starts as all zeros, not as the identity; set it before multiplying with it.
kq_teng3dmatrix* kq_eng3d_newmatrix()
{
    return kq_math_new<kq_teng3dmatrix>(__LINE__);
}

void kq_eng3d_freematrix(kq_teng3dmatrix* matrix)
{
    kq_mem_deallocdebug(matrix, "kq_eng3d", __LINE__);
}

// Its zero rotation converts to the identity matrix.
kq_teng3dquatern* kq_eng3d_quaternnew()
{
    return kq_math_new<kq_teng3dquatern>(__LINE__);
}

void kq_eng3d_quaternfree(kq_teng3dquatern* q)
{
    kq_mem_deallocdebug(q, "kq_eng3d", __LINE__);
}

kq_teng3dmatrix4* kq_eng3d_newmatrix4()
{
    return kq_math_new<kq_teng3dmatrix4>(__LINE__);
}

void kq_eng3d_freematrix4(kq_teng3dmatrix4* matrix)
{
    kq_mem_deallocdebug(matrix, "kq_eng3d", __LINE__);
}
