// The named values the standard header defines for scripts.
#pragma once

#include <cstdint>
#include <span>

struct kqheader_constant {
    const char* name;
    int64_t value;
};

std::span<const kqheader_constant> kqheader_constants();
