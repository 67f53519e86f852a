// Keyed byte scrambler: turns a buffer into unreadable bytes and back with a password text.
// It is obfuscation, not protection: anyone holding the code undoes it without the password
// in little time. Never use it to keep a secret.
#pragma once

#include <cstdint>

struct kq_tgel;

// Modes of the scrambler: a running sum of the password bytes, or a sum seeded by the password's
// CRC with feedback of the scrambled bytes.
enum { KQ_CRYPT_COPY = 0, KQ_CRYPT_RUNNINGSUM = 1, KQ_CRYPT_SEEDED = 2 };

// Scrambles (or restores) the first n bytes of the buffer in place. Nothing happens for an empty
// password, n <= 0 or a mode other than 1 and 2.
void kq_crypt_encrypt(int n, void* buffer, const char* password, int mode);
void kq_crypt_decrypt(int n, void* buffer, const char* password, int mode);
// Writes a text of the password's length derived from it (mode 0: the password itself) and a NUL;
// the output holds at least the password's length plus one. Other modes write nothing.
void kq_crypt_generatepublickey(const char* password, char* output, int mode);

int kq_crypt_ginstall(kq_tgel* gel);

class kq_crypt {
public:
    static void encrypt(int n, void* buffer, const char* password, int mode) { kq_crypt_encrypt(n, buffer, password, mode); }
    static void decrypt(int n, void* buffer, const char* password, int mode) { kq_crypt_decrypt(n, buffer, password, mode); }
    static void generatepublickey(const char* password, char* output, int mode)
    {
        kq_crypt_generatepublickey(password, output, mode);
    }
};
