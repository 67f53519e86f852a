// A sound profile record whose payload is one profile short: the save of another version, or one
// cut by another tool. Its container checks pass, so only its length tells it apart; it is reported
// as damaged like any other and kept until the player chooses.
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_types.h"
#include "tests/game/kq_damagedsave.h"

void kq_damagesave(std::string& bytes)
{
    // The record: "SAVE", CRC-32, payload size, method, stored size, then the stored payload
    // (method 0). The CRC covers the three words and the payload.
    constexpr size_t HEADER = 20;
    ASSERT_EQ(kq_le_get32(bytes.data() + 12), 0u) << "a stored payload";
    const auto shorter = static_cast<uint32_t>(PVSAVEDATA_SIZE - PVPROFILE_RECORDSIZE);
    bytes.resize(HEADER + shorter);
    kq_le_set32(bytes.data() + 8, shorter);
    kq_le_set32(bytes.data() + 16, shorter);
    const int crc = kq_dsp_getcrc(bytes.data() + 8, static_cast<int>(12 + shorter));
    kq_le_set32(bytes.data() + 4, static_cast<uint32_t>(crc));
}
