// What the engine's console ring holds, read back by the tests of its reports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"

// The text of one ring row (row 0 is the oldest).
inline std::string kq_consolerow(int row)
{
    const char* text = kq_console_getring()->text[row];
    return std::string(text, strnlen(text, KQ_CONSOLE_COLUMNS));
}

// The last rows of the ring, oldest first.
inline std::vector<std::string> kq_consolelastrows(int count)
{
    std::vector<std::string> rows;
    for (int row = KQ_CONSOLE_ROWS - count; row < KQ_CONSOLE_ROWS; ++row) rows.push_back(kq_consolerow(row));
    return rows;
}

// Every row printed so far, each ending with a line feed; red rows start with "!".
inline std::string kq_consoletext()
{
    std::string text;
    const kq_tconsolering* ring = kq_console_getring();
    for (int row = 0; row < KQ_CONSOLE_ROWS; row++) {
        std::string line = kq_consolerow(row);
        if (line.empty() && ring->color[row] == 0) continue;
        text += (ring->color[row] == 0xF800 ? "!" : "") + line + "\n";
    }
    return text;
}

// The rows written since the count given (kq_console_getrowswritten), oldest first.
inline std::vector<std::string> kq_consolerowssince(uint32_t since)
{
    const uint32_t written = kq_console_getrowswritten() - since;
    return kq_consolelastrows(static_cast<int>(std::min<uint32_t>(written, KQ_CONSOLE_ROWS)));
}

// Whether a row written since the count given holds the text.
inline bool kq_consolesayssince(uint32_t since, const std::string& text)
{
    for (const std::string& row : kq_consolerowssince(since))
        if (row.find(text) != std::string::npos) return true;
    return false;
}
