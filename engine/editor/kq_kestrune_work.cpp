// The desktop's unsaved work. A level, world or scene is unsaved when saving it would change its
// file: what its writer makes of it, in memory, against the file's bytes. The paint program and
// the sound editor say themselves whether their picture or sound changed since it was last loaded
// or saved. A document without a file is unsaved.
#include "engine/editor/kq_kestrune_work.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_file.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox_dialog.h"

namespace {

constexpr const char WORK_DISCARDQUESTION[] = "Do you want to discard it?";
// The memory file a document is written into to be compared with its own file.
constexpr const char WORK_COMPAREFILE[] = "kestrune_unsaved.tmp";

// The bytes of a file; none when it is missing or cannot be read.
std::vector<uint8_t> work_filebytes(const char* name)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(kq_file_getsize(name), 0)));
    if (bytes.empty()) return bytes;
    int handle = -1;
    kq_file_open(name, &handle, 1);
    if (handle < 0 || kq_file_read(handle, bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        bytes.clear();
    kq_file_close(handle);
    return bytes;
}

// Whether saving a document would change its file.
bool work_changesfile(const char* file, void (*write)(const char* name))
{
    if (file[0] == 0) return true;
    const std::vector<uint8_t> saved = work_filebytes(file);
    kq_filememory_directcreate(WORK_COMPAREFILE);
    write(WORK_COMPAREFILE);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(WORK_COMPAREFILE, &data, &size);
    const bool differs =
        size != static_cast<int>(saved.size()) || (size > 0 && std::memcmp(data, saved.data(), saved.size()) != 0);
    kq_filememory_uninstall(WORK_COMPAREFILE);
    return differs;
}

// Each document held whose saving would change its file.
bool work_level()
{
    return ptr_tbaseed.base != nullptr &&
           work_changesfile(ptr_tbaseed.basefilename, [](const char* name) { kq_base_save(ptr_tbaseed.base, name); });
}
bool work_world()
{
    return ptr_tbaseed.world3d != nullptr &&
           work_changesfile(ptr_tbaseed.world3dfilename,
                            [](const char* name) { kq_world3d_save(ptr_tbaseed.world3d, name, nullptr); });
}
bool work_scene()
{
    return ptr_tbaseed.scn3d != nullptr &&
           work_changesfile(ptr_tbaseed.scn3dfilename, [](const char* name) { kq_scn3d_save(ptr_tbaseed.scn3d, name); });
}

struct workdocument {
    int kind;
    const char* name;
    const char* file;
    bool (*unsaved)();
};

} // namespace

std::string kq_kestrune_unsavedwork(int kinds)
{
    const workdocument documents[] = {
        {KQ_KESTRUNE_WORKLEVEL, "Level", ptr_tbaseed.basefilename, work_level},
        {KQ_KESTRUNE_WORKWORLD, "World", ptr_tbaseed.world3dfilename, work_world},
        {KQ_KESTRUNE_WORKSCENE, "Scene", ptr_tbaseed.scn3dfilename, work_scene},
        {KQ_KESTRUNE_WORKPICTURE, "Picture", ptr_tquill.filename, kq_quill_isunsaved},
        {KQ_KESTRUNE_WORKSOUND, "Sound", ptr_tglobalsound.editorpath, kq_sound_editorisunsaved},
    };
    std::string lines;
    for (const workdocument& document : documents) {
        if ((document.kind & kinds) == 0 || !document.unsaved()) continue;
        lines += std::string(document.name) + " not saved";
        if (document.file[0] != 0) lines += std::string(": ") + document.file;
        lines += "\n";
    }
    return lines;
}

bool kq_kestrune_discard(int kinds)
{
    const std::string work = kq_kestrune_unsavedwork(kinds);
    return work.empty() || kq_winbox_request((work + WORK_DISCARDQUESTION).c_str(), -1, -1) == 0;
}
