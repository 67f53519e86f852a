// Bytes made at build time and linked into the programs: a C++ source defining them as an array
// and its size, under the names the engine reads.
#pragma once

#include <cstdio>
#include <string>

inline std::string kq_hostsource_bytes(const char* comment, const char* array, const char* sizename,
                                       const unsigned char* data, int size)
{
    constexpr int perline = 16;
    std::string source = std::string("// ") + comment + "\n";
    source += std::string("extern const unsigned char ") + array + "[];\n";
    source += std::string("extern const int ") + sizename + ";\n";
    source += std::string("alignas(16) const unsigned char ") + array + "[] = {\n";
    char byte[16];
    for (int i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%s0x%02x,", i % perline ? " " : "    ", data[i]);
        source += byte;
        if (i % perline == perline - 1 || i == size - 1) source += '\n';
    }
    source += std::string("};\nconst int ") + sizename + " = " + std::to_string(size) + ";\n";
    return source;
}
