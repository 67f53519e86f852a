// A profile file with one flipped bit in its first byte, the record's magic: a file that is not a
// sound record is still the player's, so it is reported as damaged rather than taken for none.
#include "tests/game/kq_damagedsave.h"

void kq_damagesave(std::string& bytes) { bytes.front() = static_cast<char>(bytes.front() ^ 0x01); }
