// A new project: a folder tree in the workspaces beside the engine's startup directory, a project
// field preset for a first level, the standard script modules and the level's own two modules, saved
// at once. And the project's working directory, made current before its files are touched so that
// the project field's relative names resolve against the project folder.
#include <string>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_asset.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"

namespace {

constexpr char PROJECTCREATE_WORKSPACES[] = "../workspaces";
constexpr char PROJECTCREATE_EXTENSION[] = ".prj";

// The project folder's folders, made in this order.
constexpr const char* PROJECTCREATE_FOLDERS[] = {
    "basic", "bin", "bitmaps", "levels", "models", "musics", "projects", "resources", "resources/docs",
    "resources/levels", "resources/locales", "resources/models", "resources/musics", "resources/sounds",
    "resources/textures", "resources/videos", "sounds", "sources", "textures", "videos", "tmp",
};

// The asset keys of the new project field, after its settings: a first level's world, a model with
// its skin and one animation, and a bitmap.
constexpr kq_tbaseedkey PROJECTCREATE_ASSETKEYS[] = {
    {"world", "resources/levels/level01/level01.wld", "string"},
    {"model", "modelname", "string"},
    {"skin", "resources/models/dummy/dummy.scn", "string"},
    {"anim", "resources/models/dummy/dummy_anim.scn,wait,wait,3,forceanimblendname", "string"},
    {"bitmap", "bitmapname,resources/bitmaps/dummy.tga,all", "string"},
};

bool projectcreate_ok(const char* question) { return kq_winbox_request(question, -1, -1) == 0; }

// The typed name in lower case, every blank an "_".
void projectcreate_normalise(char* name)
{
    kq_str_lcase(name);
    while (kq_str_replace(name, " ", "_") >= 0) {
    }
}

// The name becomes a folder of the workspaces and a file in it: it must name one new entry there,
// with room for the extension.
bool projectcreate_usable(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.size() + sizeof PROJECTCREATE_EXTENSION <= KQ_BASEED_NAMESIZE;
}

// Makes the project folder and its folders, and leaves it current.
void projectcreate_folders(const char* name)
{
    kq_file_setcurrentdirectory(kq_kestrune_getstartupdirectory());
    kq_file_setcurrentdirectory(PROJECTCREATE_WORKSPACES);
    // An existing folder is simply reused: no result here is tested.
    kq_file_createdirectory(name);
    kq_file_setcurrentdirectory(name);
    for (const char* folder : PROJECTCREATE_FOLDERS) kq_file_createdirectory(folder);
}

// Appends a module of that name with the level given (empty: every level).
int projectcreate_levelmodule(const char* name, const char* level)
{
    const int n = kq_baseed_appendbasic(name);
    kq_baseed_basicsetlevel(n, level);
    kq_baseed_basicsetflagautosave(n);
    return n;
}

void projectcreate_fill()
{
    kq_tfield* field = kq_field_new();
    kq_baseed_projectdefaults(field);
    for (const kq_tbaseedkey& key : PROJECTCREATE_ASSETKEYS)
        kq_field_insertkey(field, key.name, key.value, key.control);
    ptr_tbaseed.projectfield = field;
    kq_baseed_projectupdate();
    projectcreate_levelmodule("basic/level01/base.geh", "");
    kq_baseed_basicsetflagcompile(projectcreate_levelmodule("basic/level01/base.zad", "level01"));
}

} // namespace

void kq_baseed_projectcreate()
{
    if (!projectcreate_ok("This will create a new Kestrune Kq project into workspaces, do you want to continue?"))
        return;
    if (ptr_tbaseed.projectfield != nullptr && projectcreate_ok("Do you want to save your project and level?"))
        kq_baseed_saveprojectfile();
    kq_baseed_freeproject();
    if (!projectcreate_ok("Set the new project name, press Ok to continue.")) return;
    char name[KQ_BASEED_NAMESIZE] = "project_name";
    kq_winbox_stringmodify("Enter the new project name", name, -1, -1);
    projectcreate_normalise(name);
    if (!projectcreate_usable(name)) return;
    const std::string filename = std::string(name) + PROJECTCREATE_EXTENSION;
    kq_str_copy(ptr_tbaseed.projectfilename, filename.c_str());
    projectcreate_folders(name);
    kq_file_getcurrentdirectory(ptr_tbaseed.workingdirectory);
    projectcreate_fill();
    kq_baseed_saveproject(ptr_tbaseed.projectfilename);
}

void kq_baseed_projectsetworkingdirectory(const char* path) { kq_str_copy(ptr_tbaseed.workingdirectory, path); }

char* kq_baseed_projectgetworkingdirectory() { return ptr_tbaseed.workingdirectory; }

void kq_baseed_projectselectworkingdirectory()
{
    char path[KQ_BASEED_NAMESIZE] = {};
    kq_winbox_fileselect("Set working directory", "*", path, -1, -1);
    kq_file_getcurrentdirectory(ptr_tbaseed.workingdirectory);
}

void kq_baseed_projectgotoworkingdirectory()
{
    if (ptr_tbaseed.workingdirectory[0] != 0) kq_driver_setcurrentdirectory(ptr_tbaseed.workingdirectory);
}
