// A profile file with one flipped bit in its last byte: the container's check no longer matches.
#include "tests/game/kq_damagedsave.h"

void kq_damagesave(std::string& bytes) { bytes.back() = static_cast<char>(bytes.back() ^ 0x01); }
