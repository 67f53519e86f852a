/*
 * Checks the in-place password scrambling, first by direct calls and then through the script
 * bindings. The direct tests cover the round trip, the key sequence of each mode, arguments that
 * must leave the buffer alone, and the text derived from a password. The script test runs the same
 * operations on C++ buffers whose addresses it stores in script variables, and takes the direct
 * call's output as the expected result.
 */
#include "engine/files/kq_crypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The values wrap at 256, so i = 7 gives 270 and is stored as 14. As 37 is odd, no value repeats
// within 256 bytes.
Bytes sample(int n)
{
    Bytes v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
    return v;
}

// v is taken by value, so the caller's plain bytes stay intact for the later comparison.
Bytes encrypted(Bytes v, const char* password, int mode)
{
    kq_crypt_encrypt(static_cast<int>(v.size()), v.data(), password, mode);
    return v;
}

}  // namespace

TEST(KqCrypt, EncryptThenDecryptRestoresTheBuffer)
{
    const char* passwords[] = {"x", "secret", "p\xE9\xFFword", "0123456789abcdefghij"};
    for (int mode : {1, 2}) {
        for (const char* password : passwords) {
            // 300 bytes are far more than the longest password here, 20 characters, so the key has
            // to restart many times.
            const Bytes plain = sample(300);
            Bytes v = encrypted(plain, password, mode);
            EXPECT_NE(v, plain) << mode << " " << password;
            kq_crypt_decrypt(static_cast<int>(v.size()), v.data(), password, mode);
            EXPECT_EQ(v, plain) << mode << " " << password;

            std::string other = password;
            // One step in the first character, such as "x" to "y", must be enough to spoil
            // decryption.
            other[0] = static_cast<char>(other[0] + 1);
            Bytes wrong = encrypted(plain, password, mode);
            kq_crypt_decrypt(static_cast<int>(wrong.size()), wrong.data(), other.c_str(), mode);
            EXPECT_NE(wrong, plain) << mode << " " << password;
        }
    }
}

TEST(KqCrypt, RunningSumOfAOneCharacterPassword)
{
    const Bytes v = encrypted(Bytes(10, 0), "\xC8", 1);
    // Over zero bytes the output is the running sum itself, modulo 256: 200, then 400 - 256 = 144,
    // then 600 - 512 = 88.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(v[k], static_cast<uint8_t>((k + 1) * 0xC8)) << k;
}

TEST(KqCrypt, SeededKeyRestartsAfterThePasswordWhileFeedbackCarriesOn)
{
    // Zero bytes keep the feedback at 0 (key bytes stay below 256), so they come out as the bare key
    // sequence, which is the derived text repeated every L bytes.
    const char password[] = "abc";
    char key[8] = {};
    kq_crypt_generatepublickey(password, key, 2);
    // Six bytes are two rounds of the three-character key, hence key + key below.
    const Bytes zeros = encrypted(Bytes(6, 0), password, 2);
    EXPECT_EQ(std::string(zeros.begin(), zeros.end()), std::string(key) + key);

    // A one-character password restarts at every byte, yet a change of byte 0 reaches byte 1.
    Bytes a = {10, 20}, b = {11, 20};
    EXPECT_NE(encrypted(a, "k", 2)[1], encrypted(b, "k", 2)[1]);
}

TEST(KqCrypt, NothingHappensWithoutPasswordSizeOrMode)
{
    const Bytes plain = sample(16);
    struct Case {
        int n;
        const char* password;
        int mode;
    };
    for (const Case& c : {Case{16, "", 1}, Case{0, "pw", 1}, Case{-3, "pw", 2}, Case{16, "pw", 3}, Case{16, "pw", 0}}) {
        Bytes v = plain;
        kq_crypt_encrypt(c.n, v.data(), c.password, c.mode);
        kq_crypt_decrypt(c.n, v.data(), c.password, c.mode);
        EXPECT_EQ(v, plain) << c.n << " " << c.password << " " << c.mode;
        // An encrypt and a decrypt that both ran would cancel out and pass the check above. A
        // single decrypt has no partner to undo it, so it shows that the call really did nothing.
        kq_crypt_decrypt(c.n, v.data(), c.password, c.mode);
        EXPECT_EQ(v, plain) << c.n << " " << c.password << " " << c.mode;
    }
}

TEST(KqCrypt, DerivedTextHasThePasswordsLength)
{
    char out[32];
    for (int mode : {1, 2}) {
        // The filler makes a length of 8 depend on a terminator written by the call itself.
        std::memset(out, 'Z', sizeof out);
        kq_crypt_generatepublickey("password", out, mode);
        EXPECT_EQ(std::strlen(out), 8u) << mode;
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(out[i] >= 0x21 && out[i] <= 0x7E) << mode << " " << i;
    }
    // Mode 0 copies the password unchanged, an empty password gives empty text, and the unknown
    // mode 3 leaves the output as it was.
    kq_crypt_generatepublickey("password", out, 0);
    EXPECT_STREQ(out, "password");
    kq_crypt_generatepublickey("", out, 2);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "kept");
    kq_crypt_generatepublickey("password", out, 3);
    EXPECT_STREQ(out, "kept");
}

namespace {

class KqCryptScript : public KqZadTest {};

}  // namespace

TEST_F(KqCryptScript, BindingsScrambleScriptBuffers)
{
    EXPECT_EQ(kq_unboundnames(kq_crypt_ginstall, {{"kq_crypt_ginstall", KQ_GEL_INT},
                                                  {"kq_crypt_encrypt", KQ_GEL_INT},
                                                  {"kq_crypt_decrypt", KQ_GEL_INT},
                                                  {"kq_crypt_generatepublickey", KQ_GEL_INT}}),
              std::vector<std::string>{});

    kq_tgel* gel = kq_zadasm_load(R"(class main
dim buf,void
dim derived,void
label encrypt
  callcfunction kq_crypt_encrypt,5,buf,string::"pw",2
  ret
label decrypt
  callcfunction kq_crypt_decrypt,5,buf,string::"pw",2
  ret
label key
  callcfunction kq_crypt_generatepublickey,string::"pw",derived,0
  ret
label install
  callcfunction kq_crypt_ginstall,0
  ret
label nulls
  callcfunction kq_crypt_encrypt,5,0,string::"pw",2
  callcfunction kq_crypt_decrypt,5,0,string::"pw",1
  callcfunction kq_crypt_generatepublickey,string::"pw",0,0
  ret
)");
    kq_crypt_ginstall(gel);
    // Only the first 5 bytes are scrambled. The zeros after them stay in place and end the string
    // for the check after decryption.
    char buffer[8] = "hello";
    char key[8] = {};
    kq_zadasm_variable("main::buf")->value.p = reinterpret_cast<kq_ptrint>(buffer);
    kq_zadasm_variable("main::derived")->value.p = reinterpret_cast<kq_ptrint>(key);
    run(gel, "encrypt");
    // Password and mode must match the listing, "pw" and 2, for the two results to be equal.
    Bytes expected = encrypted(Bytes{'h', 'e', 'l', 'l', 'o'}, "pw", 2);
    EXPECT_EQ(std::memcmp(buffer, expected.data(), 5), 0);
    run(gel, "decrypt");
    EXPECT_STREQ(buffer, "hello");
    run(gel, "key");
    EXPECT_STREQ(key, "pw");

    EXPECT_NE(kq_printed([&] { run(gel, "install"); }).find("Error C file:\"kq_crypt\""), std::string::npos);

    // Null buffers are reported, one report each, and the library is not called with them.
    const std::string printed = kq_printed([&] { run(gel, "nulls"); });
    size_t reports = 0;
    // find returns the start of a match, so at++ is needed to get past it; without that step the
    // loop would count the same report forever.
    for (size_t at = 0; (at = printed.find("Error C file:\"kq_crypt\"", at)) != std::string::npos; at++) reports++;
    EXPECT_EQ(reports, 3u) << printed;
}
