// A test that compares what it drew with a golden says so as it runs: the property "golden" in its
// GoogleTest result. The tests so marked run again at the baseline (tests/support/kq_testmain.cpp),
// wherever the comparison is reached from.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline constexpr char kq_goldenproperty[] = "golden";

// Marks the running test as one that compares its frames with the golden `name`.
inline void kq_markgolden(const std::string& name) { ::testing::Test::RecordProperty(kq_goldenproperty, name); }
