// The work an editor's document holds that its file does not. What the document held when it was
// last loaded from or saved to its file is kept as the file and a print of the document then: the
// document holds unsaved work while it has no file, another file, or another print (what a save
// would store has changed). While an editor runs, its document is running work, which the
// desktop's quit question names; the editor's commands that free or replace it ask first.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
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

using kq_tsavedworkwriter = std::function<void(const char* name)>;

// The bytes of a file; none when it is missing or cannot be read.
std::vector<uint8_t> kq_savedwork_filebytes(const char* name);
// What a writer stores for a document of that file: its bytes written into a memory file named
// with the file's extension, since writers pick their format by it.
std::vector<uint8_t> kq_savedwork_written(const char* file, const kq_tsavedworkwriter& write);

// A document whose print is what its writer stores.
struct kq_twrittenwork {
    kq_tsavedworkwriter write;
    kq_tsavedwork saved{};

    // The document as its file holds it, just loaded from there.
    void loaded(const char* file);
    // After a save to the file (or a load that does not tell whether it failed): saved when the file
    // holds what the writer stores, so that a failed save leaves the work unsaved.
    void heldby(const char* file);
    bool unsaved(const char* file) const;
};

// The line naming a document's unsaved work, "Graph not saved: a.grp" (without a file "Graph not
// saved"), ending in a line feed.
std::string kq_savedwork_line(const char* kind, const char* file);
// Before a command frees or replaces documents: true when the lines name no work, or when the
// user answers "Ok" to the question naming it; false keeps them as they are.
bool kq_savedwork_discard(const std::string& lines);

// A document an editor holds, of a kind ("Graph"), with its file ("" for none).
struct kq_tworkdocument {
    const char* kind;
    std::function<const char*()> file;
    std::function<bool()> unsaved;

    // Its line while it holds unsaved work, else empty.
    std::string line() const { return unsaved() ? kq_savedwork_line(kind, file()) : std::string(); }
    bool discard() const { return kq_savedwork_discard(line()); }
};

// The document of a kind whose work is what its writer stores for its file.
inline kq_tworkdocument kq_savedwork_document(const char* kind, std::function<const char*()> file,
                                              const kq_twrittenwork& work)
{
    return {kind, file, [file, &work] { return work.unsaved(file()); }};
}

// For the time an editor runs, its document is running work.
class kq_trunningwork {
public:
    explicit kq_trunningwork(const kq_tworkdocument& document);
    ~kq_trunningwork();
    kq_trunningwork(const kq_trunningwork&) = delete;
    kq_trunningwork& operator=(const kq_trunningwork&) = delete;

    const kq_tworkdocument& document;
    const kq_trunningwork* const outer;
};

// The lines of the running documents that hold unsaved work, the outermost editor's first.
std::string kq_savedwork_running();
