// What the engine's console ring holds, read back by the tests of its reports.
#pragma once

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
