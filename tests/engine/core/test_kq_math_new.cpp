/*
 * Checks that the matrix and key record allocators hand out zeroed memory from the engine heap,
 * and that freeing the records brings the used amount back to where it started.
 */
#include "engine/core/kq_math.h"

#include "tests/support/kq_heap_fixture.h"
#include "tests/engine/core/kq_math_testutil.h"

namespace {

class MathNew : public HeapTest {
protected:
    void SetUp() override { start(1 << 20); }
};

// Compares raw bytes, so a cell holding -0 would fail here although it equals 0.
template <typename T>
bool allzero(const T* record)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (size_t i = 0; i < sizeof(T); i++)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

TEST_F(MathNew, RecordsComeZeroFilledFromTheHeapAndGoBack)
{
    // Taken before the first allocation, so the last check notices a record that was not given
    // back.
    uint32_t used = kq_lowmem_getused();
    kq_teng3dmatrix* m = kq_eng3d_newmatrix();
    kq_teng3dquatern* q = kq_eng3d_quaternnew();
    kq_teng3dmatrix4* m4 = kq_eng3d_newmatrix4();
    ASSERT_TRUE(m && q && m4);
    EXPECT_TRUE(allzero(m));
    EXPECT_TRUE(allzero(q));
    EXPECT_TRUE(allzero(m4));  // all zeros, not the identity
    kq_eng3d_quaterntomatrix(q, m);  // a fresh key record turns into the identity
    kq_expect_matrix(*m, kq_identity(), 0);
    kq_eng3d_freematrix4(m4);
    kq_eng3d_quaternfree(q);
    kq_eng3d_freematrix(m);
    kq_eng3d_freematrix(nullptr);
    EXPECT_EQ(kq_lowmem_getused(), used);
}
