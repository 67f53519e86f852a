// Keyed byte scrambler. Obfuscation only: the key stream comes from the password alone through a
// CRC and byte sums, which offers no resistance to anyone who studies it.
#include "engine/files/kq_crypt.h"

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_str.h"

namespace {

// Remainders range over -(M - 1) to M - 1, so key bytes (s rem M) + A stay within 34 to 126:
// a derived text is printable and never holds a NUL before its end.
constexpr int32_t kq_crypt_modulus = 47;
constexpr int32_t kq_crypt_addend = 80;

struct kq_tcryptkey {
    const uint8_t* bytes;
    int length;
    uint32_t seed;
};

kq_tcryptkey crypt_key(const char* password)
{
    const int length = kq_str_getsize(password);
    return {reinterpret_cast<const uint8_t*>(password), length,
            static_cast<uint32_t>(kq_dsp_getcrc(password, length))};
}

// Sums wrap at 32 bits; the remainder is that of the signed sum, truncated toward zero.
uint32_t crypt_keybyte(uint32_t sum)
{
    return static_cast<uint32_t>(static_cast<int32_t>(sum) % kq_crypt_modulus + kq_crypt_addend);
}

void crypt_runningsum(uint8_t* bytes, int n, const kq_tcryptkey& key, bool encrypt)
{
    uint32_t s = 0;
    for (int i = 0, j = 0; i < n; ++i) {
        s += key.bytes[j];
        if (++j == key.length) j = 0;
        bytes[i] = static_cast<uint8_t>(encrypt ? bytes[i] + s : bytes[i] - s);
    }
}

// Both directions feed back the scrambled byte, so they compute the same key sequence.
void crypt_seeded(uint8_t* bytes, int n, const kq_tcryptkey& key, bool encrypt)
{
    uint32_t s = key.seed;
    uint32_t feedback = 0;
    for (int i = 0, j = 0; i < n; ++i) {
        s += key.bytes[j++];
        const uint32_t d = crypt_keybyte(s) + feedback;
        if (j == key.length) {
            j = 0;
            s = key.seed;
        }
        const uint8_t scrambled = encrypt ? static_cast<uint8_t>(bytes[i] + d) : bytes[i];
        bytes[i] = encrypt ? scrambled : static_cast<uint8_t>(bytes[i] - d);
        feedback = d ^ scrambled;
    }
}

void crypt_run(int n, void* buffer, const char* password, int mode, bool encrypt)
{
    const kq_tcryptkey key = crypt_key(password);
    if (key.length == 0 || n <= 0) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (mode == KQ_CRYPT_RUNNINGSUM)
        crypt_runningsum(bytes, n, key, encrypt);
    else if (mode == KQ_CRYPT_SEEDED)
        crypt_seeded(bytes, n, key, encrypt);
}

}  // namespace

void kq_crypt_encrypt(int n, void* buffer, const char* password, int mode) { crypt_run(n, buffer, password, mode, true); }

void kq_crypt_decrypt(int n, void* buffer, const char* password, int mode) { crypt_run(n, buffer, password, mode, false); }

void kq_crypt_generatepublickey(const char* password, char* output, int mode)
{
    if (mode != KQ_CRYPT_COPY && mode != KQ_CRYPT_RUNNINGSUM && mode != KQ_CRYPT_SEEDED) return;
    const kq_tcryptkey key = crypt_key(password);
    uint32_t s = key.seed;
    for (int i = 0; i < key.length; ++i) {
        s += key.bytes[i];
        output[i] = mode == KQ_CRYPT_COPY ? password[i] : static_cast<char>(crypt_keybyte(s) & 0xFF);
    }
    output[key.length] = '\0';
}
