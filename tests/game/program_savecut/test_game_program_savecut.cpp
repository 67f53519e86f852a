// A profile file cut short (a write that stopped half way): its container's sizes no longer fit.
#include "tests/game/kq_damagedsave.h"

void kq_damagesave(std::string& bytes) { bytes.resize(bytes.size() / 2); }
