// The project field: its settings and the standard script modules completed, the field editor, the
// import of the worlds, models with their skins and animations, and bitmaps it declares into the
// current level, and the console help of its keys.
//
// Asset keys are read in key order: a "skin" key and the "anim" keys after it belong to the "model"
// key just before them. Several keys may share a name.
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_asset.h"
#include "engine/editor/kq_baseed_basic.h"
#include "engine/editor/kq_baseed_model.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox_consol.h"

namespace {

// ---- Settings and standard modules ----------------------------------------------------------------

constexpr kq_tbaseedkey ASSET_DEFAULTS[] = {
    {"kestrunedir", "../..", "string"},
    {"cachedtexturememory", "0", "bool"},
    {"cachedtexturedir", "textures", "string"},
    {"cachedtexturepalettedmask", "1", "bool"},
    {"cachedtextures3t1mask", "1", "bool"},
    {"cachedtextures3t5mask", "1", "bool"},
    {"cachedtexture16bitmask", "1", "bool"},
    {"cachedtexture12bitmask", "1", "bool"},
    {"cachedtexture15bitmask", "0", "bool"},
    {"cachedtexture24bitmask", "0", "bool"},
    {"cachedtexture32bitmask", "0", "bool"},
    {"texturedir", "resources/textures/", "string"},
    {"level0", "levels/level01.bse", "string"},
};

constexpr char ASSET_ENGINEDIR[] = "kestrunedir";

// The library's modules, each a ".geh" and a ".zad" module under "basic/" (init's at the top).
constexpr const char* ASSET_STEMS[] = {
    "ammo", "animated", "base", "brightness", "camera", "crosshair", "cursor", "deadzone", "dialog", "dome", "door",
    "doorkey", "doortrigger", "dynamicfog", "dynamiclight", "dynamicwater", "flash", "flashlight", "handgun",
    "input", "lensflare", "levelteleporter", "medikit", "menu", "music", "particle", "player", "simpleactor",
    "simpleautomat", "sound3d", "standardbase", "init",
};

bool asset_is(const char* a, const char* b) { return kq_str_cmpcase(a, b) == 0; }

// The engine directory the library's sources and programs lie in.
std::string asset_enginedir()
{
    kq_tfield* field = ptr_tbaseed.projectfield;
    return kq_field_getkeyindex(field, ASSET_ENGINEDIR) >= 0 ? kq_field_getnamedkeyvalue(field, ASSET_ENGINEDIR) : ".";
}

// A standard module's settings. The project's own base and player and the init modules are no
// library modules: their sources and programs are the project's.
void asset_setupmodule(int n, const char* stem, bool header)
{
    const bool library = !asset_is(stem, "base") && !asset_is(stem, "player") && !asset_is(stem, "init");
    const std::string location = asset_enginedir() + "/modules/" + stem;
    if (header) {
        if (library) kq_baseed_basicsetlocation(n, (location + ".geh").c_str());
        if (!asset_is(stem, "player")) kq_baseed_basicsetflagautosave(n);
        return;
    }
    if (library) kq_baseed_basicsetgexname(n, (location + ".gex").c_str());
    if (library || asset_is(stem, "player")) kq_baseed_basicsetflagcompile(n);
    kq_baseed_basicsetflagautosave(n);
}

void asset_addmodule(const char* stem, bool header)
{
    const std::string name = std::string(asset_is(stem, "init") ? "" : "basic/") + stem + (header ? ".geh" : ".zad");
    if (kq_baseed_getnamedbasic(name.c_str()) == nullptr) asset_setupmodule(kq_baseed_appendbasic(name.c_str()), stem, header);
}

// ---- Reading the keys -------------------------------------------------------------------------------

constexpr char ASSET_USEDMARK[] = " (*)";
constexpr char ASSET_FIELDERROR[] = "Field error found.";

using asset_text = char[KQ_STR_BUFFERSIZE];

struct asset_field {
    kq_tbase* base;
    kq_tfield* field;

    int count() const { return kq_field_getnbkey(field); }
    bool named(int k, const char* name) const { return k < count() && asset_is(kq_field_getindexedkeyname(field, k), name); }
    const char* value(int k) const { return kq_field_getindexedkeyvalue(field, k); }
    // Argument n of key k's value; empty when it has none.
    const char* argument(int k, int n, asset_text& out) const
    {
        kq_zad_getfield(out, value(k), n);
        return out;
    }
    bool forbase(const char* name) const { return asset_is(name, kq_base_getname(base)); }
    // "all" or the level's own name.
    bool forced(const char* flag) const { return asset_is(flag, "all") || forbase(flag); }
};

// ---- Failures ---------------------------------------------------------------------------------------

void asset_fielderror()
{
    kq_baseed_basicwarn(ASSET_FIELDERROR);
    kq_winbox_consol(-1, -1);
}

// A file the field names that did not load: one that is there holds no such document, and is
// shown as not loaded; a missing one is "not found", with the console window when asked.
void asset_notloaded(const char* what, const char* file, bool show)
{
    if (kq_file_getsize(file) > 0) {
        kq_winbox_showunloaded(what, file);
        return;
    }
    kq_baseed_basicwarn("Error, file not found:");
    kq_winbox_printconsol(file);
    if (show) kq_winbox_consol(-1, -1);
}

// ---- Importing ----------------------------------------------------------------------------------------

// An import step: false when it failed and the whole import ends.
bool asset_importworld(const asset_field& a, int k)
{
    asset_text file;
    if (a.argument(k, 1, file)[0] == 0) {
        asset_fielderror();
        return false;
    }
    kq_winbox_printconsol(file);
    kq_tworld3d* world = kq_world3d_load(file, nullptr);
    if (world == nullptr) {
        asset_notloaded("World", file, false);
        return false;
    }
    kq_base_insertworld3d(a.base, world);
    return true;
}

// The animation of "anim" key k: its group, blend type and the animation it blends into. A model
// imported alone prints its files and blends into another animation only when one is named; among
// every asset neither.
bool asset_importanim(const asset_field& a, int k, kq_tmodel* model, bool alone)
{
    asset_text file, name, group, blendinto;
    a.argument(k, 0, file);
    if (alone) kq_winbox_printconsol(file);
    kq_tscn3d* scene = kq_scn3d_load(file);
    if (scene == nullptr) {
        asset_notloaded("Scene", file, true);
        return false;
    }
    kq_tskin* skin = kq_model_getskin(model);
    const int n = kq_skin_getnbanim(skin);
    kq_model_insertanim(model, scene, a.argument(k, 1, name));
    if (kq_skin_getnbanim(skin) <= n) return true;
    kq_model_insertgroupanim(model, a.argument(k, 2, group), n);
    kq_skin_setanimblend(skin, n, kq_field_getindexedkeyint(a.field, k, 3));
    a.argument(k, 4, blendinto);
    if (!alone || blendinto[0] != 0) kq_skin_setanimblendanim(skin, n, kq_skin_getnamedanim(skin, blendinto));
    return true;
}

// The skin of the "model" key k (the next key) and the animations after it.
bool asset_importmodel(const asset_field& a, int k, kq_tmodel* model, bool alone)
{
    if (!a.named(k + 1, "skin")) {
        asset_fielderror();
        return false;
    }
    const char* file = a.value(k + 1);
    if (alone) kq_winbox_printconsol(file);
    kq_tscn3d* scene = kq_scn3d_load(file);
    if (scene == nullptr) {
        asset_notloaded("Scene", file, true);
        return false;
    }
    kq_model_insertskin(a.base, model, scene);
    for (int anim = k + 2; a.named(anim, "anim"); ++anim)
        if (!asset_importanim(a, anim, model, alone)) return false;
    return true;
}

// The picture of "bitmap" key k in place of the level's picture, which keeps its declared name.
bool asset_importbitmap(const asset_field& a, int k, kq_tbitmap* held)
{
    asset_text name, file;
    a.argument(k, 0, name);
    kq_tbitmap* picture = kq_bitmap_loadall(a.argument(k, 1, file));
    if (picture == nullptr) {
        asset_notloaded("Picture", file, true);
        return false;
    }
    kq_bitmap_setname(picture, name);
    kq_base_deletebitmap(a.base, kq_base_getbitmapindex(a.base, held));
    kq_base_insertbitmap(a.base, picture);
    return true;
}

kq_tmodel* asset_model(const asset_field& a, int k)
{
    asset_text name;
    return kq_base_getnamedmodel(a.base, a.argument(k, 0, name));
}

kq_tbitmap* asset_bitmap(const asset_field& a, int k)
{
    asset_text name;
    return kq_base_getnamedbitmap(a.base, a.argument(k, 0, name));
}

// Declared models and bitmaps the level lacks are added to it when their force flag fits the level.
void asset_prepare(const asset_field& a)
{
    asset_text name, flag;
    for (int k = 0; k < a.count(); ++k) {
        if (a.named(k, "model") && asset_model(a, k) == nullptr && a.forced(a.argument(k, 1, flag)))
            kq_base_insertmodel(a.base, a.argument(k, 0, name));
        if (a.named(k, "bitmap") && asset_bitmap(a, k) == nullptr && a.forced(a.argument(k, 2, flag)))
            kq_base_insertbitmap(a.base, kq_bitmap_create(a.argument(k, 0, name), 8, 8, 16));
    }
}

// This level's worlds, then the models and the bitmaps it holds, each pass in key order.
bool asset_importall(const asset_field& a)
{
    asset_text name;
    for (int k = 0; k < a.count(); ++k)
        if (a.named(k, "world") && a.forbase(a.argument(k, 0, name)) && !asset_importworld(a, k)) return false;
    for (int k = 0; k < a.count(); ++k) {
        kq_tmodel* model = a.named(k, "model") ? asset_model(a, k) : nullptr;
        if (model == nullptr) continue;
        kq_winbox_printconsol(a.argument(k, 0, name));
        if (!asset_importmodel(a, k, model, false)) return false;
    }
    for (int k = 0; k < a.count(); ++k) {
        kq_tbitmap* held = a.named(k, "bitmap") ? asset_bitmap(a, k) : nullptr;
        if (held == nullptr) continue;
        kq_winbox_printconsol(a.argument(k, 0, name));
        if (!asset_importbitmap(a, k, held)) return false;
    }
    return true;
}

// ---- The asset list -----------------------------------------------------------------------------------

enum asset_kind { ASSET_ALL, ASSET_WBUILDERMODEL, ASSET_TEXTURES, ASSET_WORLD, ASSET_MODEL, ASSET_BITMAP };

struct asset_line {
    asset_kind kind;
    int key;
    std::string text;  // without the mark
    bool used;         // marked " (*)"
};

bool asset_modelused(const asset_field& a, const char* name)
{
    for (int n = 0; n < kq_base_getnbmodel(a.base); ++n)
        if (asset_is(kq_model_getname(kq_base_getindexedmodel(a.base, n)), name) && kq_baseed_modelinuse(a.base, n))
            return true;
    return false;
}

std::vector<asset_line> asset_lines(const asset_field& a)
{
    std::vector<asset_line> lines = {
        {ASSET_ALL, -1, "All assets", false},
        {ASSET_WBUILDERMODEL, -1, "Wbuilder model", false},
        {ASSET_TEXTURES, -1, "Textures", false},
    };
    asset_text name;
    for (int k = 0; k < a.count(); ++k)
        if (a.named(k, "world") && a.forbase(a.argument(k, 0, name)))
            lines.push_back({ASSET_WORLD, k, std::string("World:") + kq_base_getname(a.base), false});
    for (int k = 0; k < a.count(); ++k)
        if (a.named(k, "model"))
            lines.push_back({ASSET_MODEL, k, std::string("Model:") + a.argument(k, 0, name), asset_modelused(a, name)});
    for (int k = 0; k < a.count(); ++k)
        if (a.named(k, "bitmap"))
            lines.push_back({ASSET_BITMAP, k, std::string("Bitmap:") + a.argument(k, 0, name), asset_bitmap(a, k) != nullptr});
    return lines;
}

// The last line of that text, without regard to case; -1 for none.
int asset_findline(const std::vector<asset_line>& lines, const char* name)
{
    for (int n = static_cast<int>(lines.size()) - 1; n >= 0; --n)
        if (asset_is(lines[n].text.c_str(), name)) return n;
    return -1;
}

int asset_chooseline(const std::vector<asset_line>& lines)
{
    std::string entry;
    return kq_baseed_choose(-1, static_cast<int>(lines.size()), [&](int n) {
        entry = lines[n].text + (lines[n].used ? ASSET_USEDMARK : "");
        return entry.c_str();
    }, "Select asset", false);
}

bool asset_importline(const asset_field& a, const asset_line& line)
{
    asset_text name;
    switch (line.kind) {
    case ASSET_ALL:
        return asset_importall(a);
    case ASSET_WBUILDERMODEL:
        if (kq_field_getkeyindex(a.field, "wbuildermodel") >= 0)
            kq_wbuilder_importmodel(kq_field_getnamedkeyvalue(a.field, "wbuildermodel"));
        return true;
    case ASSET_TEXTURES:
        if (kq_field_getkeyindex(a.field, "texturedir") >= 0) {
            const std::string directory = kq_field_getnamedkeyvalue(a.field, "texturedir");
            kq_base_importtexture(a.base, directory.c_str());
            kq_wbuilder_importtexture(directory.c_str());
        }
        return true;
    case ASSET_WORLD:
        return asset_importworld(a, line.key);
    case ASSET_MODEL:
        if (asset_model(a, line.key) == nullptr) kq_base_insertmodel(a.base, a.argument(line.key, 0, name));
        return asset_importmodel(a, line.key, asset_model(a, line.key), true);
    case ASSET_BITMAP: {
        if (asset_bitmap(a, line.key) == nullptr)
            kq_base_insertbitmap(a.base, kq_bitmap_create(a.argument(line.key, 0, name), 64, 64, 8));
        asset_text file;
        kq_winbox_printconsol(a.argument(line.key, 1, file));
        return asset_importbitmap(a, line.key, asset_bitmap(a, line.key));
    }
    }
    return true;
}

// Imports the chosen line; false when nothing more is to be imported.
bool asset_importchoice(const asset_field& a, const char* name)
{
    const std::vector<asset_line> lines = asset_lines(a);
    const bool named = name != nullptr && name[0] != 0;
    const int choice = named ? asset_findline(lines, name) : asset_chooseline(lines);
    if (choice < 0) return false;
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Importing asset...");
    return asset_importline(a, lines[choice]) && !named;
}

constexpr const char* ASSET_HELP[] = {
    "Field asset quick help.",
    "The information in the field must be the following:",
    "- kestrunedir(dirname) -> Location of Kestrune Kq install dir (relative to the project)",
    "- cachedtexturememory(flag) -> Enable texture memory cache",
    "- cachedtexturedir(dirname) -> Location of cached texture directory (relative to the project)",
    "- cachedtexturepalettedmask(flag) -> Paletted texture cache mask",
    "- cachedtextures3t1mask(flag) -> S3t1 texture cache mask",
    "- cachedtextures3t5mask(flag) -> S3t5 texture cache mask",
    "- cachedtexture16bitmask(flag) -> 16bit texture cache mask",
    "- cachedtexture12bitmask(flag) -> 12bit texture cache mask",
    "- cachedtexture15bitmask(flag) -> 15bit texture cache mask",
    "- cachedtexture24bitmask(flag) -> 24bit texture cache mask",
    "- cachedtexture32bitmask(flag) -> 32bit texture cache mask",
    "- autoloadconfig(flag) -> Automatic load and save configurations files (relative to the project, flag=0 for "
    "off, flag=1 for on)",
    "- level(n)(wldfile,wbrfile) -> Indexed levels, world3d and world builder (if needed) files location relative "
    "to the project",
    "- world(levelname,levelfile) -> World3d asset name and source file name relative to the project",
    "- wbuildermodel(dirname) -> Location of world builder model",
    "- texturedir(dirname) -> Location of texture",
    "- model(modelname,forceflag[all;basename],filename) -> Model name, forceflag and model file name",
    "- skin(skinfile) -> Skin model main source file relative to the project",
    "- anim(animfile,animname,groupanimname,animblend[0;3],forceblendanimname) -> Skin model animation source file "
    "relative to the project",
    "- bitmap(bitmapname,bitmapfile,forceflag[all;basename]) -> Bitmap name, file location and forceflag",
};

} // namespace

int kq_baseed_appendbasic(const char* name)
{
    kq_baseed_insertbasic();
    const int n = kq_baseed_getnbbasic() - 1;
    kq_winbox_texteditorsetname(kq_baseed_getindexedbasic(n), name);
    return n;
}

void kq_baseed_projectdefaults(kq_tfield* field)
{
    for (const kq_tbaseedkey& key : ASSET_DEFAULTS)
        if (kq_field_getkeyindex(field, key.name) < 0) kq_field_insertkey(field, key.name, key.value, key.control);
}

void kq_baseed_projectupdate()
{
    if (ptr_tbaseed.projectfield == nullptr) {
        kq_baseed_projectcreate();
        return;
    }
    kq_baseed_projectdefaults(ptr_tbaseed.projectfield);
    for (const char* stem : ASSET_STEMS) {
        asset_addmodule(stem, true);
        asset_addmodule(stem, false);
    }
}

void kq_baseed_projecteditfield()
{
    ptr_tbaseed.projectfield = kq_baseed_editobjectfield(ptr_tbaseed.projectfield, "Project field");
}

kq_tfield* kq_baseed_projectgetfield() { return ptr_tbaseed.projectfield; }

void kq_baseed_projectsetfield(kq_tfield* field) { ptr_tbaseed.projectfield = field; }

void kq_baseed_projectimportasset(const char* name)
{
    kq_baseed_projectgotoworkingdirectory();
    const asset_field a{ptr_tbaseed.base, ptr_tbaseed.projectfield};
    if (a.base == nullptr || a.field == nullptr) return;
    asset_prepare(a);
    while (asset_importchoice(a, name)) {
    }
}

void kq_baseed_projectfieldassethelp()
{
    kq_winbox_printconsol("");
    for (const char* line : ASSET_HELP) kq_winbox_printconsol(line);
    kq_winbox_consol(-1, -1);
}
