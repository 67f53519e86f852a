// The method-3 packer written anew from the format's rules, for tests to compare the engine's
// indexed search with: each key's positions kept in a sorted list, the window's candidates a range
// of it, every candidate's length counted as a copy from its distance would make the bytes.
#pragma once

// Packs size bytes that follow history bytes of source into destination (kq_crunch_getsize bytes)
// and sets size to the bytes written, as kq_crunch_pack with method 3 does.
void kq_crunchref_pack3(const void* source, void* destination, int history, int* size);
