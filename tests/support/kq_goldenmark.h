// A test that compares what it drew with a golden says so as it runs: the property "golden" in its
// GoogleTest report. Its program's run at the baseline takes the tests so marked in the reports of
// its shards (tests/support/kq_goldenrun.sh), wherever the comparison is reached from.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Marks the running test as one that compares its frames with the golden `name`.
inline void kq_markgolden(const std::string& name) { ::testing::Test::RecordProperty("golden", name); }
