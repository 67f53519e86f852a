#include "engine/files/kq_crunch.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_memarray.h"
#include "engine/core/kq_types.h"
#include "tests/engine/files/kq_crunch_corpus.h"
#include "tests/engine/files/kq_files_fixture.h"
#include "tests/support/kq_crunchref.h"

namespace {

using KqCrunch = KqFilesTest;
using Bytes = std::vector<uint8_t>;

Bytes pack(const Bytes& input, int method)
{
    Bytes out(static_cast<size_t>(kq_crunch_getsize(static_cast<int>(input.size()))));
    int size = static_cast<int>(input.size());
    kq_crunch_pack(input.data(), nullptr, out.data(), 0, &size, method);
    out.resize(static_cast<size_t>(size));
    return out;
}

struct Unpacked {
    int result;
    Bytes bytes;
    long consumed; // how far the source pointer moved
};

Unpacked unpack(const Bytes& packed, int n, int method, int sourcesize)
{
    Unpacked u{0, Bytes(static_cast<size_t>(n > 0 ? n : 0)), 0};
    void* source = const_cast<uint8_t*>(packed.data());
    void* destination = u.bytes.data();
    u.result = kq_crunch_unpack(&source, sourcesize, &destination, n, method);
    u.consumed = static_cast<uint8_t*>(source) - packed.data();
    long produced = static_cast<uint8_t*>(destination) - u.bytes.data();
    EXPECT_EQ(produced, u.result == 0 ? n : 0) << "destination must advance by n on success only";
    if (u.result != 0) {
        EXPECT_EQ(u.consumed, 0) << "source must stay put on failure";
    }
    return u;
}

Unpacked unpack(const Bytes& packed, int n, int method)
{
    return unpack(packed, n, method, static_cast<int>(packed.size()));
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes hex(const std::string& digits)
{
    Bytes out;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes distinctbytes(int n)
{
    Bytes out;
    for (int i = 0; i < n; i++) out.push_back(static_cast<uint8_t>(i % 2 == 0 ? i / 2 : 200 - i / 2));
    return out;
}

Bytes ramp(int from, int to, int step)
{
    Bytes out;
    for (int v = from; v != to + step; v += step) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// ---- exact byte layouts

struct Vector {
    const char* name;
    int method;
    Bytes input;
    Bytes packed;
};

std::vector<Vector> vectors()
{
    Bytes run200(200, 0x33);
    Bytes distinct128 = distinctbytes(128);
    Bytes distinct129 = distinctbytes(129);
    Bytes zeros300(300, 0);
    // 256 rising bytes, 50 falling ones, then the first ten again 306 bytes back.
    Bytes far = concat({ramp(0, 255, 1), ramp(255, 206, -1), ramp(0, 9, 1)});
    return {
        {"rle first byte is literal", 1, {5, 5, 5, 5}, {0x80, 0x05, 0x02, 0x05}},
        {"rle runs of 128 then 71", 1, run200, {0x80, 0x33, 0x7F, 0x33, 0x46, 0x33}},
        {"rle 128 literals", 1, distinct128, concat({{0xFF}, distinct128})},
        {"rle 129 literals", 1, distinct129, concat({{0xFF}, Bytes(distinct129.begin(), distinct129.end() - 1), {0x80, distinct129.back()}})},
        {"lz short overlapping match", 3, text("abcabcabc"), concat({{0x02}, text("abc"), {0xC5, 0x02}})},
        {"lz no match", 3, text(std::string("abc\0", 4)), concat({{0x03}, text(std::string("abc\0", 4))})},
        {"lz nearest of equal lengths", 3, text("abcXabcYabc"), concat({{0x03}, text("abcX"), {0xC2, 0x03, 0x00, 'Y', 0xC2, 0x03}})},
        // Full-length matches take the first (farthest) candidate; the last, shorter one the nearest.
        {"lz full length ends the search", 3, zeros300, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x40, 0xFF, 0x80, 0xFF, 0xC0, 0xEA, 0x00}},
        {"lz long form", 3, far,
         concat({{0x7F}, Bytes(far.begin(), far.begin() + 128), {0x7F}, Bytes(far.begin() + 128, far.begin() + 256), {0x31},
                 Bytes(far.begin() + 256, far.begin() + 306), {0x89, 0x01, 0x31}})},
        // 65 zero count bits, 100 00001010 for 'A', 190 zero bits, then ten 2-bit codes 11.
        {"huffman one value", 4, Bytes(10, 'A'), hex("000000000000000040a000000000000000000000000000000000000000000000003ffffc")},
        {"huffman pairing rule", 4, text("abracadabra"),
         hex("00000000000000000000000040580500600800201000000000000000000000000000000000001df7adbbe8")},
    };
}

TEST_F(KqCrunch, PacksTheDocumentedBytes)
{
    for (const Vector& v : vectors()) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(pack(v.input, v.method), v.packed);
        Unpacked u = unpack(v.packed, static_cast<int>(v.input.size()), v.method);
        EXPECT_EQ(u.result, 0);
        EXPECT_EQ(u.bytes, v.input);
    }
}

// The tree pairs the first smallest node's later rival with the list's head, not the two smallest:
// counts 5 1 1 3 give 3 and 5 a node, then the two ones, so the most frequent value gets code 11.
TEST_F(KqCrunch, TreeFollowsThePairingRule)
{
    kq_tcrunchnode leaf[4] = {};
    kq_tmemarray* pool = kq_memarray_new(sizeof(kq_tcrunchnode), KQ_CRUNCH_NBSYMBOL);
    int counts[4] = {5, 1, 1, 3};
    for (int i = 0; i < 4; i++) {
        leaf[i].symbol = i;
        leaf[i].count = counts[i];
        leaf[i].previous = i > 0 ? &leaf[i - 1] : nullptr;
        leaf[i].next = i < 3 ? &leaf[i + 1] : nullptr;
    }
    kq_tcrunchnode* root = leaf;
    kq_crunch_pack4_buildtree(&root, pool);
    EXPECT_EQ(kq_memarray_getnbusedcell(pool), 3);
    EXPECT_EQ(root->count, 10);
    EXPECT_EQ(root->left->left, &leaf[1]);
    EXPECT_EQ(root->left->right, &leaf[2]);
    EXPECT_EQ(root->right->left, &leaf[3]);
    EXPECT_EQ(root->right->right, &leaf[0]);
    kq_memarray_free(pool);
}

// The LZ packers' bytes on every kind of input are stored data: their sizes and CRCs as the
// exhaustive candidate search first made them. A faster search must find the same matches.
TEST_F(KqCrunch, PackedBytesOfEveryKindStayTheSame)
{
    struct Stored {
        int method;
        int size;
        uint32_t crc;
    };
    const std::vector<std::vector<Stored>> stored = {
        {{3, 5271, 0x2A246527}, {5, 5352, 0x52F3632F}},  {{3, 1233, 0x6C579921}, {5, 1286, 0x52D6FF7A}},
        {{3, 14049, 0xC3472662}, {5, 11720, 0x6216E384}}, {{3, 6197, 0xDC98A48E}, {5, 4527, 0x68642A10}},
        {{3, 936, 0xC110E526}, {5, 738, 0x6664771B}},     {{3, 20157, 0x4426F9B0}, {5, 20639, 0xFCBFCC19}},
        {{3, 2, 0x8BBEB8EA}, {5, 36, 0x9FB69148}},
    };
    const std::vector<kq_tcorpus> corpus = kq_corpus_all(20000);
    ASSERT_EQ(corpus.size(), stored.size());
    for (size_t kind = 0; kind < corpus.size(); kind++) {
        for (const Stored& expected : stored[kind]) {
            SCOPED_TRACE(corpus[kind].name + " method " + std::to_string(expected.method));
            Bytes packed = pack(corpus[kind].bytes, expected.method);
            EXPECT_EQ(static_cast<int>(packed.size()), expected.size);
            EXPECT_EQ(static_cast<uint32_t>(kq_dsp_getcrc(packed.data(), static_cast<int>(packed.size()))), expected.crc);
        }
    }
}

// Past twice the window, with a history longer than the window: the search's chains over the last
// positions wrap around, and keys have more candidates than one search examines.
TEST_F(KqCrunch, PackedBytesOfLongInputsStayTheSame)
{
    struct Stored {
        const char* kind;
        int size;
        uint32_t crc;
    } stored[] = {{"text", 46961, 0x6AB6291C}, {"code", 10810, 0x566E8E77}};
    constexpr int history = 70000;
    for (const kq_tcorpus& corpus : kq_corpus_all(300000)) {
        for (const Stored& expected : stored) {
            if (corpus.name != expected.kind) continue;
            SCOPED_TRACE(corpus.name);
            int n = static_cast<int>(corpus.bytes.size());
            Bytes packed(static_cast<size_t>(kq_crunch_getsize(n)));
            int size = n - history;
            kq_crunch_pack(corpus.bytes.data(), nullptr, packed.data(), history, &size, 3);
            EXPECT_EQ(size, expected.size);
            EXPECT_EQ(static_cast<uint32_t>(kq_dsp_getcrc(packed.data(), size)), expected.crc);
        }
    }
}

// Bytes that repeat earlier spans at every distance and length, copied whole or with a byte
// changed, between runs of fresh bytes from an alphabet of the given size: keys with more
// candidates than one search examines, matches of every length and ties at every distance.
Bytes repetitive(std::mt19937& random, int n, int alphabet)
{
    Bytes out;
    while (static_cast<int>(out.size()) < n) {
        const int kind = static_cast<int>(random() % 4);
        const int length = 1 + static_cast<int>(random() % (kind == 0 ? 16 : 160));
        if (kind == 0 || out.size() < 2) {
            for (int i = 0; i < length; i++) out.push_back(static_cast<uint8_t>('a' + random() % alphabet));
            continue;
        }
        const size_t reach = std::min<size_t>(out.size(), random() % 2 ? 300 : 80000);
        const size_t from = out.size() - 1 - random() % reach;
        for (int i = 0; i < length; i++) out.push_back(out[from + static_cast<size_t>(i)]);
        if (kind == 3) out[out.size() - 1 - random() % static_cast<size_t>(length)] ^= 1;
    }
    out.resize(static_cast<size_t>(n));
    return out;
}

// The indexed search must pick every match the plain walk over each key's candidates picks.
TEST_F(KqCrunch, PacksAsThePlainCandidateWalk)
{
    struct Case {
        int size;
        int history;
        int alphabet;
    } cases[] = {{1, 0, 2}, {2, 0, 2}, {300, 0, 2}, {5000, 0, 26}, {5000, 1000, 4}, {40000, 0, 3}, {90000, 0, 8}, {150000, 70000, 2}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " alphabet " + std::to_string(c.alphabet));
        const Bytes input = repetitive(random, c.history + c.size, c.alphabet);
        Bytes packed(static_cast<size_t>(kq_crunch_getsize(c.size))), expected(packed.size());
        int size = c.size;
        int expectedsize = c.size;
        kq_crunch_pack(input.data(), nullptr, packed.data(), c.history, &size, 3);
        kq_crunchref_pack3(input.data(), expected.data(), c.history, &expectedsize);
        ASSERT_EQ(size, expectedsize);
        packed.resize(static_cast<size_t>(size));
        expected.resize(static_cast<size_t>(size));
        EXPECT_EQ(packed, expected);
    }
}

// ---- round trips

TEST_F(KqCrunch, RoundTripsEveryMethodOnEveryKindOfInput)
{
    for (const kq_tcorpus& corpus : kq_corpus_all(20000)) {
        for (int method = 0; method <= 5; method++) {
            SCOPED_TRACE(corpus.name + " method " + std::to_string(method));
            Bytes packed = pack(corpus.bytes, method);
            ASSERT_LE(packed.size(), static_cast<size_t>(kq_crunch_getsize(static_cast<int>(corpus.bytes.size()))));
            Unpacked u = unpack(packed, static_cast<int>(corpus.bytes.size()), method);
            ASSERT_EQ(u.result, 0);
            EXPECT_EQ(u.bytes, corpus.bytes);
        }
    }
}

// A method-5 stream whose literals take a few byte values and whose rare match tokens have codes
// longer than the decoder's look-up, beside short ones in the same refill: literal runs of 128
// bytes from four values, then a near or far match of a random length and distance. The tokens are written
// by hand as method-3 bytes, and method 5 is their method-4 stream.
TEST_F(KqCrunch, TokensWithLongAndShortCodesDecode)
{
    std::mt19937 random(5);
    Bytes tokens, expected;
    for (int run = 0; run < 1500; run++) {
        tokens.push_back(0x7F);
        for (int i = 0; i < 128; i++) {
            const auto byte = static_cast<uint8_t>(random() % 4);
            tokens.push_back(byte);
            expected.push_back(byte);
        }
        const int length = 1 + static_cast<int>(random() % 64);
        const bool far = run % 2;
        const int distance = 1 + static_cast<int>(random() % std::min<size_t>(expected.size(), far ? 65536 : 256));
        tokens.push_back(static_cast<uint8_t>((far ? 0x80 : 0xC0) | (length - 1)));
        if (far) tokens.push_back(static_cast<uint8_t>((distance - 1) >> 8));
        tokens.push_back(static_cast<uint8_t>(distance - 1));
        for (int i = 0; i < length; i++) expected.push_back(expected[expected.size() - static_cast<size_t>(distance)]);
    }
    Unpacked u = unpack(pack(tokens, 4), static_cast<int>(expected.size()), 5);
    ASSERT_EQ(u.result, 0);
    EXPECT_EQ(u.bytes, expected);
}

// Method-5 streams of many tokens of one shape, against the method-3 decoder of the same tokens
// and the bytes they stand for: single literals between short matches (records), runs of
// literals, matches that overlap themselves or lie closer than a word, matches longer than two
// words, and near and far matches of every length.
struct TokenShape {
    const char* name;
    int maxliterals; // literal run lengths 1 to maxliterals
    int minlength, maxlength;
    int mindistance, maxdistance;
};

Bytes tokenbytes(const TokenShape& shape, std::mt19937& random, Bytes& expected)
{
    auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); };
    Bytes tokens;
    while (expected.size() < 40000) {
        const int literals = pick(1, shape.maxliterals);
        tokens.push_back(static_cast<uint8_t>(literals - 1));
        for (int i = 0; i < literals; i++) {
            const auto byte = static_cast<uint8_t>(pick(0, 40));
            tokens.push_back(byte);
            expected.push_back(byte);
        }
        const int length = pick(shape.minlength, shape.maxlength);
        const int distance = std::min(pick(shape.mindistance, shape.maxdistance), static_cast<int>(expected.size()));
        const bool far = distance > 256 || random() % 4 == 0;
        tokens.push_back(static_cast<uint8_t>((far ? 0x80 : 0xC0) | (length - 1)));
        if (far) tokens.push_back(static_cast<uint8_t>((distance - 1) >> 8));
        tokens.push_back(static_cast<uint8_t>(distance - 1));
        for (int i = 0; i < length; i++) expected.push_back(expected[expected.size() - static_cast<size_t>(distance)]);
    }
    return tokens;
}

TEST_F(KqCrunch, TokensOfEveryShapeDecodeAsMethod3Does)
{
    const TokenShape shapes[] = {
        {"records", 1, 3, 8, 16, 30000},
        {"literal runs", 6, 3, 16, 1, 4000},
        {"overlapping", 2, 2, 64, 1, 15},
        {"closer than a word", 1, 1, 15, 1, 16},
        {"long", 1, 17, 64, 16, 60000},
        {"every length", 3, 1, 64, 1, 65536},
    };
    std::mt19937 random(11);
    for (const TokenShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Bytes expected;
        const Bytes tokens = tokenbytes(shape, random, expected);
        const int n = static_cast<int>(expected.size());
        EXPECT_EQ(unpack(tokens, n, 3).bytes, expected);
        Unpacked u = unpack(pack(tokens, 4), n, 5);
        ASSERT_EQ(u.result, 0);
        EXPECT_EQ(u.bytes, expected);
    }
}

// Method 2 is the method-1 length and the method-4 stream of the method-1 bytes; method 5 is the
// method-4 stream of the method-3 bytes, whose length is stored nowhere.
TEST_F(KqCrunch, ChainedMethodsAreTheirStages)
{
    Bytes input = kq_corpus_text(5000);
    int n = static_cast<int>(input.size());
    Bytes runs = pack(input, 1);
    Bytes lz = pack(input, 3);
    Bytes length(4);
    kq_le_set32(length.data(), static_cast<uint32_t>(runs.size()));
    EXPECT_EQ(pack(input, 2), concat({length, pack(runs, 4)}));
    Bytes packed5 = pack(input, 5);
    EXPECT_EQ(packed5, pack(lz, 4));

    Unpacked lzbytes = unpack(packed5, static_cast<int>(lz.size()), 4);
    ASSERT_EQ(lzbytes.result, 0);
    EXPECT_EQ(unpack(lzbytes.bytes, n, 3).bytes, input);
    EXPECT_EQ(unpack(packed5, n, 5).bytes, input);
}

// Codes longer than 32 bits: Fibonacci counts give the rarest of 32 values a 33-bit code; the
// stream's size was worked out by hand from the counts and code lengths.
TEST_F(KqCrunch, PacksCodesLongerThan32Bits)
{
    std::vector<int> fibonacci = {1, 1};
    while (fibonacci.size() < 32) fibonacci.push_back(fibonacci.end()[-1] + fibonacci.end()[-2]);
    Bytes input;
    for (int value = 0; value < 32; value++) input.insert(input.end(), static_cast<size_t>(fibonacci[31 - value]), static_cast<uint8_t>(value));
    Bytes packed = pack(input, 4);
    EXPECT_EQ(packed.size(), 2579250u);
    Unpacked u = unpack(packed, static_cast<int>(input.size()), 4);
    ASSERT_EQ(u.result, 0);
    EXPECT_EQ(u.bytes, input);
}

// A decoder follows any code of the tree, however long: here the 249-bit code of a value that
// never occurs in "abracadabra", then the code of 'a'.
TEST_F(KqCrunch, DecodesCodesLongerThan32Bits)
{
    Bytes stream = hex("00000000000000000000000040580500600800201000000000000000000000000000000000002000000000000000"
                       "000000000000000000000000000000000000000000000008");
    Unpacked u = unpack(stream, 2, 4);
    ASSERT_EQ(u.result, 0);
    EXPECT_EQ(u.bytes, (Bytes{0x00, 'a'}));
}

// ---- pointers and sizes

// The source stops after the bytes a decoder used; for the Huffman methods at the byte holding
// the next unread bit (the ten 'A' stream has 286 bits: 35 whole bytes).
TEST_F(KqCrunch, SourceAdvancesPastTheBytesUsed)
{
    Bytes trailing = {0xEE, 0xEE};
    struct Case {
        int method;
        Bytes input;
        long expected;
    };
    Bytes ten(10, 'A');
    for (const Case& c : std::vector<Case>{{0, ten, 10}, {1, ten, 4}, {3, ten, 4}, {4, ten, 35}}) {
        SCOPED_TRACE(c.method);
        Bytes packed = concat({pack(c.input, c.method), trailing});
        Unpacked u = unpack(packed, static_cast<int>(c.input.size()), c.method);
        ASSERT_EQ(u.result, 0);
        EXPECT_EQ(u.consumed, c.expected);
    }
}

TEST_F(KqCrunch, NothingToDoLeavesEverythingAsItWas)
{
    Bytes input = text("hello");
    Bytes out(100, 0x77);
    int size = 5;
    kq_crunch_pack(input.data(), nullptr, out.data(), 0, &size, 6);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(out, Bytes(100, 0x77));
    size = 0;
    kq_crunch_pack(input.data(), nullptr, out.data(), 0, &size, 3);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out, Bytes(100, 0x77));

    for (int method = 0; method <= 5; method++) {
        Unpacked u = unpack(input, 0, method);
        EXPECT_EQ(u.result, 0);
        EXPECT_EQ(u.consumed, 0);
    }
    EXPECT_EQ(unpack(input, 3, 6).result, -1);
    EXPECT_EQ(kq_crunch_getsize(10), 65556);
}

// History bytes serve as matches but are not packed themselves.
TEST_F(KqCrunch, HistoryFeedsMatchesOnly)
{
    Bytes all = text("0123456789abcdefXYZ0123456789abcdef");
    Bytes packed(static_cast<size_t>(kq_crunch_getsize(16)));
    int size = 16;
    kq_crunch_pack(all.data(), nullptr, packed.data(), 19, &size, 3);
    packed.resize(static_cast<size_t>(size));
    EXPECT_EQ(packed, (Bytes{0xCF, 18})); // all 16 bytes from 19 back
}

// ---- damaged and hostile blocks

TEST_F(KqCrunch, TruncatedBlocksFail)
{
    Bytes input = kq_corpus_text(3000);
    int n = static_cast<int>(input.size());
    for (int method = 0; method <= 5; method++) {
        SCOPED_TRACE(method);
        Bytes packed = pack(input, method);
        for (int cut : {1, 2, static_cast<int>(packed.size()) / 2, static_cast<int>(packed.size())}) {
            EXPECT_EQ(unpack(packed, n, method, static_cast<int>(packed.size()) - cut).result, -1) << cut;
        }
    }
}

TEST_F(KqCrunch, HostileTokensFail)
{
    struct Case {
        const char* name;
        int method;
        Bytes packed;
        int n;
    };
    std::vector<Case> cases = {
        {"rle run past n", 1, {0x05, 0x41}, 4},
        {"rle literals past n", 1, {0x83, 1, 2, 3, 4}, 3},
        {"lz literals past n", 3, {0x03, 1, 2, 3, 4}, 3},
        {"lz match before the start", 3, {0xC1, 0x00}, 2},
        {"lz far match before the start", 3, {0x00, 0x41, 0x81, 0x00, 0x01}, 3},
        {"lz match past n", 3, {0x00, 0x41, 0xC5, 0x00}, 4},
        {"rle then huffman length beyond the bound", 2, {0xFF, 0xFF, 0xFF, 0x7F, 0x00}, 4},
        {"rle then huffman negative length", 2, {0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 4},
        {"huffman block too short for its counts", 4, {0x00, 0x00}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unpack(c.packed, c.n, c.method).result, -1);
    }
}

// The LZ-then-Huffman decoder checks its tokens as the LZ decoder does, at the start of a block
// and deep inside a long one.
TEST_F(KqCrunch, HostileTokensInsideHuffmanFail)
{
    Bytes badlz = {0xC1, 0x00, 0x41, 0x41};
    EXPECT_EQ(unpack(pack(badlz, 4), 4, 5).result, -1);

    std::mt19937 random(12);
    Bytes expected;
    Bytes tokens = tokenbytes({"records", 1, 3, 8, 16, 3000}, random, expected);
    const Bytes farther = {0x83, 0xFF, 0xFF}; // 65536 back, beyond the bytes produced
    tokens.insert(tokens.end(), farther.begin(), farther.end());
    tokens.insert(tokens.end(), 200, 0x00);
    EXPECT_EQ(unpack(pack(tokens, 4), static_cast<int>(expected.size()) + 104, 5).result, -1);
}

// The bound readers check stored sizes against is never below what a packer really reaches, and
// a Huffman block far too short for n stops at its end instead of decoding phantom zeros.
TEST_F(KqCrunch, UnpackedBoundHoldsForTheMostPackableInput)
{
    Bytes zeros(1 << 20, 0);
    for (int method = 0; method <= 5; method++) {
        SCOPED_TRACE(method);
        Bytes packed = pack(zeros, method);
        EXPECT_GE(kq_crunch_getunpackedbound(static_cast<int>(packed.size()), method), static_cast<int>(zeros.size()));
    }
    EXPECT_EQ(kq_crunch_getunpackedbound(0x7FFFFFFF, 2), 0x7FFFFFFF);
    EXPECT_EQ(kq_crunch_getunpackedbound(10, 6), 0);
    Bytes tiny = pack(text("ab"), 4);
    Bytes out(1 << 24);
    void* source = tiny.data();
    void* destination = out.data();
    EXPECT_EQ(kq_crunch_unpack4(&source, static_cast<int>(tiny.size()), &destination, static_cast<int>(out.size())), -1);
    EXPECT_EQ(out[1 << 10], 0) << "decoding stopped at the block's end";
}

// One context serves many streams and is left zeroed between them.
TEST_F(KqCrunch, ContextServesManyStreams)
{
    kq_tcrunchcontext* context = kq_crunch_newcontext();
    for (const kq_tcorpus& corpus : kq_corpus_all(3000)) {
        SCOPED_TRACE(corpus.name);
        for (int method : {4, 5}) {
            Bytes packed = pack(corpus.bytes, method);
            Bytes out(corpus.bytes.size());
            void* source = packed.data();
            void* destination = out.data();
            int n = static_cast<int>(out.size());
            int result = method == 4 ? kq_crunch_fastunpack4(context, &source, static_cast<int>(packed.size()), &destination, n)
                                     : kq_crunch_fastunpack5(context, &source, static_cast<int>(packed.size()), &destination, n);
            ASSERT_EQ(result, 0);
            EXPECT_EQ(out, corpus.bytes);
            EXPECT_EQ(kq_memarray_getnbusedcell(context->pool), 0);
            EXPECT_EQ(context->leaf[65].count, 0);
        }
    }
    kq_crunch_freecontext(context);
}

} // namespace
