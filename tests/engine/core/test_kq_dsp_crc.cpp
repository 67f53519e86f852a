// The buffer CRC gives the results of the one-byte step run over every byte, whatever the length
// and the alignment of the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_sys.h"

TEST(KqDspCrc, SameAsTheByteStepForEveryLengthAndAlignment)
{
    std::mt19937 random(7);
    std::vector<uint8_t> buffer(300);
    for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
    for (int start = 0; start < 8; ++start) {
        for (int n = 0; n <= 200; ++n) {
            uint32_t expected = 0;
            for (int i = 0; i < n; ++i) expected = kq_sys_getcrc(expected, buffer[static_cast<size_t>(start + i)]);
            ASSERT_EQ(static_cast<uint32_t>(kq_dsp_getcrc(buffer.data() + start, n)), expected) << start << " " << n;
        }
    }
}
