/*
 * Checks the conversion from floating point to int and the byte-wise reads and writes in either
 * byte order.
 */
#include "engine/core/kq_types.h"

#include <gtest/gtest.h>

#include <limits>

TEST(KqTypes, FloatToIntTruncatesAndSaturates)
{
    struct Case { double in; int32_t out; };
    // Values beyond the int range stop at its ends, so 3e9 gives INT32_MAX; NaN gives INT32_MIN.
    // 2147483520 is the largest float below 2^31 and must pass unchanged.
    const Case cases[] = {
        {1.9, 1}, {-1.9, -1}, {0.0, 0}, {-0.0, 0},
        {2147483520.0, 2147483520}, {3e9, INT32_MAX}, {-3e9, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(kq_float_toint(c.in), c.out) << c.in;
}

TEST(KqTypes, FieldsKeepTheirByteOrder)
{
    uint8_t bytes[4];
    kq_le_set32(bytes, 0x11223344u);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(kq_le_get32(bytes), 0x11223344u);
    EXPECT_EQ(kq_be_get32(bytes), 0x44332211u);

    kq_be_set16(bytes, 0xABCD);
    EXPECT_EQ(bytes[0], 0xAB);
    // The bytes are AB CD, so reading them low byte first swaps the halves.
    EXPECT_EQ(kq_le_get16(bytes), 0xCDAB);

    kq_le_setfloat(bytes, -2.5f);
    EXPECT_EQ(kq_le_get32(bytes), 0xC0200000u);
    EXPECT_EQ(kq_le_getfloat(bytes), -2.5f);
    kq_be_setfloat(bytes, 1.0f);
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(kq_be_getfloat(bytes), 1.0f);
}
