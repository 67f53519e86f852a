// What an editor's document held when it was last loaded from or saved to its file: the file and a
// print of the document then. The document holds unsaved work while it has no file, another file,
// or another print: what a save would store has changed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_str.h"

struct kq_tsavedwork {
    char file[KQ_STR_BUFFERSIZE];
    int32_t print;

    void mark(const char* path, int32_t now)
    {
        kq_str_copy(file, path);
        print = now;
    }
    bool differs(const char* path, int32_t now) const
    {
        return path[0] == '\0' || kq_str_cmp(path, file) != 0 || now != print;
    }
};

// A print of a document's parts (bytes and their count): the CRC of their CRCs.
inline int32_t kq_savedwork_print(std::initializer_list<std::pair<const void*, int>> parts)
{
    std::vector<int32_t> crcs;
    for (const auto& [data, size] : parts) crcs.push_back(kq_dsp_getcrc(data, data != nullptr ? size : 0));
    return kq_dsp_getcrc(crcs.data(), static_cast<int>(crcs.size() * sizeof(int32_t)));
}
