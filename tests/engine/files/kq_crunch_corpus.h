// Inputs of every kind for the compressor's tests and benchmark, made from a fixed seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Builds named byte sequences with different kinds of redundancy, from words and records to zeros
// and noise, for the packers to work on. Each random maker owns a generator with its own constant
// seed, and one function gathers the results. The bytes must not change between runs, since
// test_kq_crunch.cpp holds sizes and CRCs of their packed forms.
struct kq_tcorpus {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> kq_corpus_text(size_t n)
{
    static const char* const words[] = {"the", "player", "raises", "both", "arms", "slowly", "and", "breathes",
                                        "out", "while", "counting", "to", "four", "then", "lowers", "them",
                                        "again", "keeping", "back", "straight", "knees", "soft", "balance"};
    // The standard fixes this generator's output for a seed. The plain remainders below keep that,
    // where a library distribution could differ between platforms.
    std::mt19937 random(1);
    std::vector<uint8_t> out;
    while (out.size() < n) {
        std::string word = words[random() % (sizeof words / sizeof *words)];
        word += random() % 9 == 0 ? ".\n" : " ";
        out.insert(out.end(), word.begin(), word.end());
    }
    // The last word may overshoot n, so the text can end in mid-word.
    out.resize(n);
    return out;
}

inline std::vector<uint8_t> kq_corpus_code(size_t n)
{
    std::mt19937 random(2);
    std::vector<uint8_t> out;
    while (out.size() < n) {
        int a = static_cast<int>(random() % 40);
        std::string line = "    if (node->count[" + std::to_string(a) + "] < limit) total += kq_str_getlen(name" +
                           std::to_string(random() % 7) + ");\n";
        out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(n);
    return out;
}

// Records of little-endian int32 and float fields, as the engine's files hold them.
inline std::vector<uint8_t> kq_corpus_binary(size_t n)
{
    std::mt19937 random(3);
    std::vector<uint8_t> out;
    for (uint32_t id = 0; out.size() < n; id++) {
        // Braced initialisers are evaluated left to right, which fixes the order of the two draws.
        // The third field is a float from 1.0 to about 1.0078.
        uint32_t fields[4] = {id, static_cast<uint32_t>(random() % 1000), 0x3F800000u + (static_cast<uint32_t>(random()) & 0xFFFF), 0};
        for (uint32_t field : fields) {
            for (int b = 0; b < 4; b++) out.push_back(static_cast<uint8_t>(field >> (8 * b)));
        }
    }
    out.resize(n);
    return out;
}

// A 16-bit picture: smooth gradients with a little noise.
inline std::vector<uint8_t> kq_corpus_picture(size_t n)
{
    std::mt19937 random(4);
    std::vector<uint8_t> out;
    for (uint32_t i = 0; out.size() < n; i++) {
        uint32_t x = i % 256;
        uint32_t y = i / 256;
        // Five bits of x, six of y and five of their sum, so neighbouring pixels are mostly equal.
        uint16_t pixel = static_cast<uint16_t>(((x / 8) << 11) | (((y / 4) & 63) << 5) | ((x + y) / 16 & 31));
        if (random() % 16 == 0) pixel ^= 1;
        out.push_back(static_cast<uint8_t>(pixel));
        out.push_back(static_cast<uint8_t>(pixel >> 8));
    }
    out.resize(n);
    return out;
}

inline std::vector<uint8_t> kq_corpus_random(size_t n)
{
    std::mt19937 random(5);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

inline std::vector<kq_tcorpus> kq_corpus_all(size_t n)
{
    // The stored sizes in test_kq_crunch.cpp are matched by position, so keep this order. The last
    // entry ignores n.
    return {
        {"text", kq_corpus_text(n)},     {"code", kq_corpus_code(n)},       {"binary", kq_corpus_binary(n)},
        {"picture", kq_corpus_picture(n)}, {"zeros", std::vector<uint8_t>(n, 0)}, {"random", kq_corpus_random(n)},
        {"one byte", {0x5A}},
    };
}
