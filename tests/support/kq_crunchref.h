// The method-3 packer written the plain way its matches are defined, for tests to compare the
// engine's indexed search with: every position's candidates walked one by one along the chain of
// its first two bytes.
#pragma once

// Packs size bytes that follow history bytes of source into destination (kq_crunch_getsize bytes)
// and sets size to the bytes written, as kq_crunch_pack with method 3 does.
void kq_crunchref_pack3(const void* source, void* destination, int history, int* size);
