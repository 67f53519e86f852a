// Documents' unsaved work: prints of what their writers store, the question asked before work is
// lost, and the editors running.
#include "engine/toolkit/kq_savedwork.h"

#include <algorithm>

#include "engine/files/kq_file.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"

namespace {

// Tells whether a document holds unsaved work by running its writer into a memory file and
// comparing a CRC of the bytes with the one kept from the last load or save. The document's own
// file is not written by this check. Running editors form a chain that starts at
// ptr_twinbox.runningwork, and their lines are gathered from it for the quit question.
constexpr char SAVEDWORK_QUESTION[] = "Do you want to discard it?";
// The memory file a document is written into, its extension added.
constexpr char SAVEDWORK_MEMORYFILE[] = "kestrune_unsaved";

int32_t savedwork_crc(const std::vector<uint8_t>& bytes)
{
    return kq_dsp_getcrc(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

std::vector<uint8_t> kq_savedwork_filebytes(const char* name)
{
    // A negative size counts as 0, which gives an empty result without opening the file.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(kq_file_getsize(name), 0)));
    if (bytes.empty()) return bytes;
    int handle = -1;
    kq_file_open(name, &handle, 1);
    // A short read gives no bytes at all rather than part of the file.
    if (handle < 0 || kq_file_read(handle, bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        bytes.clear();
    kq_file_close(handle);
    return bytes;
}

std::vector<uint8_t> kq_savedwork_written(const char* file, const kq_tsavedworkwriter& write)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, file);
    std::string name = SAVEDWORK_MEMORYFILE;
    if (extension[0] != '\0') name += std::string(".") + extension;
    kq_filememory_directcreate(name.c_str());
    write(name.c_str());
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(name.c_str(), &data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes out before the memory file is removed below; a null buffer or a negative
    // size gives an empty result.
    std::vector<uint8_t> written(bytes, bytes + (bytes != nullptr ? std::max(size, 0) : 0));
    kq_filememory_uninstall(name.c_str());
    return written;
}

void kq_twrittenwork::loaded(const char* file) { saved.mark(file, savedwork_crc(kq_savedwork_written(file, write))); }

void kq_twrittenwork::heldby(const char* file)
{
    if (file[0] == '\0') return;
    const std::vector<uint8_t> written = kq_savedwork_written(file, write);
    // On a mismatch the earlier mark stays, so the document is still compared with its last known
    // state.
    if (written == kq_savedwork_filebytes(file)) saved.mark(file, savedwork_crc(written));
}

bool kq_twrittenwork::unsaved(const char* file) const
{
    return file[0] == '\0' || saved.differs(file, savedwork_crc(kq_savedwork_written(file, write)));
}

std::string kq_savedwork_line(const char* kind, const char* file)
{
    std::string line = std::string(kind) + " not saved";
    if (file[0] != '\0') line += std::string(": ") + file;
    return line + "\n";
}

bool kq_savedwork_discard(const std::string& lines)
{
    // Without lines no question is asked; otherwise only the answer 0 allows the discard.
    return lines.empty() || kq_winbox_request((lines + SAVEDWORK_QUESTION).c_str(), -1, -1) == 0;
}

// Keeps a reference, so the document must outlive this object. Objects must end in the reverse
// order of their making, since the destructor puts back the outer one it found here.
kq_trunningwork::kq_trunningwork(const kq_tworkdocument& document) : document(document), outer(ptr_twinbox.runningwork)
{
    ptr_twinbox.runningwork = this;
}

kq_trunningwork::~kq_trunningwork() { ptr_twinbox.runningwork = outer; }

std::string kq_savedwork_running()
{
    std::vector<std::string> lines;
    for (const kq_trunningwork* running = ptr_twinbox.runningwork; running != nullptr; running = running->outer)
        lines.push_back(running->document.line());
    std::string all;
    // The chain runs from the innermost editor outwards, so it is read backwards: if A opened B,
    // the lines are collected as B, A and joined as A, B.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) all += *line;
    return all;
}
