// The desktop's unsaved work. A level, world or scene is unsaved when saving it would change its
// file: what its writer makes of it, in memory, against the file's bytes. The editors running say
// themselves whether their documents changed since they were last loaded or saved. A document
// without a file is unsaved.
#include "engine/editor/kq_kestrune_work.h"

#include "engine/assettools/kq_wbuilder.h"
#include "engine/editor/kq_baseed.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_savedwork.h"

namespace {

// Whether saving a document would change its file.
bool work_changesfile(const char* file, const kq_tsavedworkwriter& write)
{
    return file[0] == 0 || kq_savedwork_written(file, write) != kq_savedwork_filebytes(file);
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

// The world builder's world while it holds any content: a grid, textures or models.
bool work_wbuilder()
{
    const bool empty = kq_wbuilder_getnbcell() == 0 && ptr_twbuilder.nbbitmap == 0 && ptr_twbuilder.nbmodel == 0;
    return !empty && work_changesfile(ptr_twbuilder.filename, kq_wbuilder_save);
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
        {KQ_KESTRUNE_WORKWBUILDER, "World builder", ptr_twbuilder.filename, work_wbuilder},
    };
    // A running editor names its own document: the world builder's window, its world.
    const std::string running = (kinds & KQ_KESTRUNE_WORKEDITORS) != 0 ? kq_savedwork_running() : std::string();
    std::string lines;
    for (const workdocument& document : documents) {
        if ((document.kind & kinds) == 0 || !document.unsaved()) continue;
        const std::string line = kq_savedwork_line(document.name, document.file);
        if (running.find(line) == std::string::npos) lines += line;
    }
    return lines + running;
}

bool kq_kestrune_discard(int kinds) { return kq_savedwork_discard(kq_kestrune_unsavedwork(kinds)); }
