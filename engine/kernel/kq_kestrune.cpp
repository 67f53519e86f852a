// Engine install and uninstall: the modules in their fixed order, the configuration and resource
// packs, the first screen mode, the banner, and in standalone start the initialisation script, the
// start-up picture and the plug-in script.
#include "engine/kernel/kq_kestrune.h"

#include <algorithm>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_line.h"

// The resource pack's bytes, generated at build time. A program that carries the pack links its
// object; one that does not (the pack's own generator) runs without it.
extern const unsigned char kq_kestrune_filebuffer[] __attribute__((weak));
extern const int kq_kestrune_filebuffersize __attribute__((weak));

namespace {

constexpr char KESTRUNE_NAME[] = "Kestrune Kq v1.9 (v1.9.00.2009.09.24)";
constexpr char KESTRUNE_RESOURCEPACK[] = "kestrune_filebuffer.dsk";
constexpr char KESTRUNE_CONFIGURATIONPACK[] = "kestrunekq.dsk";
constexpr char KESTRUNE_SPLASHSCREEN[] = "splashscreen.qlx";
constexpr int KESTRUNE_CACHESIZE = 8192;
constexpr int KESTRUNE_BANNERCOLOR = 15;
constexpr int KESTRUNE_DEFAULTSIZEX = 800;
constexpr int KESTRUNE_DEFAULTSIZEY = 600;
constexpr int KESTRUNE_DEFAULTDEPTH = 16;
constexpr int KESTRUNE_FADEIN = 256;   // counter of the start-up picture's fade, in half frame times
constexpr int KESTRUNE_SHOWTIME = 512; // counter of its still display
constexpr int KESTRUNE_FADEMODE = 8;   // draw modes of the fade and of the still picture
constexpr int KESTRUNE_STILLMODE = 0;

constexpr const char* KESTRUNE_INITSCRIPTS[] = {"init.gez", "init.gex", "init.zad"};
constexpr const char* KESTRUNE_PLUGINSCRIPTS[] = {"plugin.zad", "plugin.gex", "plugin.gez"};

kq_tkestrune kestrune_global;

// When a module installs: with the base services, before the options are read, or once the
// resource pack is mounted.
enum tkestrunephase { KESTRUNE_BASE, KESTRUNE_RESOURCES };

// One engine module. The uninstall does not mirror the install: modules go in increasing rank, and
// a module without an uninstall (pictures) stays installed.
struct tkestrunemodule {
    tkestrunephase phase;
    void (*install)();
    void (*uninstall)();
    int uninstallrank;
};

// Every module in install order; a module of a later subsystem takes its place here in one line.
// The install order: system, virtual packs, pointer, profiler, then with the resource pack mounted
// script runtime, pictures, fonts, window toolkit, script tools, renderer, and after them the tools
// registered (level editor, world builder, ground generator). The tools uninstall first (ground
// generator, world builder, level editor), then by rank: renderer 4, profiler 5, script tools 6,
// window toolkit 7, fonts 8, pointer 9, script runtime 10, virtual packs 11, system 12. The window
// toolkit and the script tools are reached through their hooks (kq_toolkithooks, engine/core/kq_toolhook.h).
const tkestrunemodule kestrune_modules[] = {
    {KESTRUNE_BASE, kq_sys_install, kq_sys_uninstall, 12},
    {KESTRUNE_BASE, [] { kq_filevirtual_install(); }, kq_filevirtual_uninstall, 11},
    {KESTRUNE_BASE, [] { kq_mouse_install(); }, [] { kq_mouse_uninstall(); }, 9},
    {KESTRUNE_BASE, [] { kq_profile_install(); }, [] { kq_profile_uninstall(); }, 5},
    {KESTRUNE_RESOURCES, kq_zad_install, kq_zad_uninstall, 10},
    {KESTRUNE_RESOURCES, kq_bitmap_install, nullptr, 0},
    {KESTRUNE_RESOURCES, kq_font_install, kq_font_uninstall, 8},
    {KESTRUNE_RESOURCES, KQ_TOOLCALL(kq_toolkithooks, winbox_install), KQ_TOOLCALL(kq_toolkithooks, winbox_uninstall), 7},
    {KESTRUNE_RESOURCES, KQ_TOOLCALL(kq_toolkithooks, geltools_install), KQ_TOOLCALL(kq_toolkithooks, geltools_uninstall), 6},
    {KESTRUNE_RESOURCES, kq_render_install, kq_render_uninstall, 4},
};

// The tool modules registered by a program that carries them (kq_kestrune_registertool).
struct tkestrunetool {
    void (*install)();
    void (*uninstall)();
};
constexpr int KESTRUNE_MAXTOOLS = 8;
tkestrunetool kestrune_tools[KESTRUNE_MAXTOOLS];
int kestrune_nbtools;

void kestrune_installmodules(tkestrunephase phase)
{
    for (const tkestrunemodule& module : kestrune_modules)
        if (module.phase == phase) module.install();
    if (phase != KESTRUNE_RESOURCES) return;
    for (int i = 0; i < kestrune_nbtools; ++i) kestrune_tools[i].install();
}

void kestrune_uninstallmodules()
{
    for (int i = kestrune_nbtools - 1; i >= 0; --i) kestrune_tools[i].uninstall();
    int last = 0;
    for (const tkestrunemodule& module : kestrune_modules) last = std::max(last, module.uninstallrank);
    for (int rank = 1; rank <= last; ++rank)
        for (const tkestrunemodule& module : kestrune_modules)
            if (module.uninstall && module.uninstallrank == rank) module.uninstall();
}

void kestrune_unmount(const char* name)
{
    kq_filevirtual_delete(kq_filevirtual_getnamedfilevirtual(name));
}

void kestrune_mountconfiguration()
{
    if (kq_file_getsize(KESTRUNE_CONFIGURATIONPACK) > 0) kq_filevirtual_insert(KESTRUNE_CONFIGURATIONPACK, 0);
}

// The resource pack is read from a memory file holding a copy of the linked bytes, so that it is
// searched after the configuration pack, which was mounted first.
void kestrune_mountresources()
{
    int size = kq_kestrune_getfilebuffersize();
    if (size <= 0) return;
    kq_filememory_directinstall(KESTRUNE_RESOURCEPACK, kq_kestrune_getfilebufferpointer(), size);
    kq_filevirtual_insert(KESTRUNE_RESOURCEPACK, 0);
}

void kestrune_unmountresources()
{
    kestrune_unmount(KESTRUNE_RESOURCEPACK);
    kq_filememory_uninstall(KESTRUNE_RESOURCEPACK);
}

// The first screen mode: the option's size, depth and mode name, or 800 by 600 at 16 bits when
// the option gives no size.
void kestrune_setstartupscreen()
{
    kq_tfield* field = kq_sys_getfield();
    int sizex = kq_field_getnamedkeyint(field, "kestrune_startupscreen", 0);
    int sizey = kq_field_getnamedkeyint(field, "kestrune_startupscreen", 1);
    if (sizex == 0 || sizey == 0) {
        kq_screen_setmode(KESTRUNE_DEFAULTSIZEX, KESTRUNE_DEFAULTSIZEY, KESTRUNE_DEFAULTDEPTH, -1, "");
        return;
    }
    char name[KQ_KESTRUNE_NAMESIZE] = "";
    if (const char* value = kq_field_getnamedkeyvalue(field, "kestrune_startupscreen")) kq_zad_getfield(name, value, 3);
    kq_screen_setmode(sizex, sizey, kq_field_getnamedkeyint(field, "kestrune_startupscreen", 2), -1, name);
}

// The first script of the list that loads, with every engine script function installed.
template <size_t N>
kq_tgel* kestrune_loadfirst(const char* const (&names)[N])
{
    for (const char* name : names)
        if (kq_tgel* program = kq_toolkithooks.geltools_loadgel(name)) return program;
    return nullptr;
}

// Runs a label with int 0, float 0.0 and pointer 0; false when the program lacks the label.
bool kestrune_runlabel(kq_tgel* program, const char* label)
{
    int index = kq_zad_getlabeladress(program, label);
    if (index < 0) return false;
    kq_zad_execute(program, index, 0, 0.0f, 0);
    return true;
}

// The second line of the banner and of the start-up picture.
void kestrune_versionline(char* line)
{
    kq_str_copy(line, "Engine version ");
    kq_str_appenddec(line, kq_kestrune_getversion());
}

void kestrune_printbanner()
{
    char line[KQ_KESTRUNE_NAMESIZE];
    kq_winbox_printcolorconsol("Kestrune Kq 3d game engine", KESTRUNE_BANNERCOLOR);
    kestrune_versionline(line);
    kq_winbox_printcolorconsol(line, KESTRUNE_BANNERCOLOR);
    kq_str_copy(line, kestrune_global.name);
    for (const char* part : {kq_driver_getmachinename(), __DATE__, __TIME__}) {
        kq_str_append(line, " - ");
        kq_str_append(line, part);
    }
    kq_winbox_printconsol(line);
    kq_winbox_printconsol("");
}

// The step of the start-up picture's counters: half the frame time, at least 1, so that the
// display always ends.
int kestrune_splashstep() { return std::max(kq_driver_gettimer() >> 1, 1); }

// A text in the toolkit's font 1, white over a black outline of four offsets.
void kestrune_printoutlined(const char* text, int x, int y)
{
    constexpr int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& offset : offsets) kq_toolkithooks.winbox_printfont(text, x + offset[0], y + offset[1], 1, 0);
    kq_toolkithooks.winbox_printfont(text, x, y, 1, 0xFFFF);
}

// The start-up picture, stretched to the screen, is shown on the frame timer: a fade-in, each
// frame the picture blended over the cleared screen by the counter, then a still display with the
// engine's name and version printed over it.
void kestrune_showsplash(kq_tbitmap* splash)
{
    if (!splash) splash = kq_bitmap_load(KESTRUNE_SPLASHSCREEN);
    if (!splash) return;
    kq_bitmap_changesize(splash, kq_screen_getsizex(), kq_screen_getsizey());
    kq_driver_settimer();
    for (int counter = 0; counter < KESTRUNE_FADEIN; counter += kestrune_splashstep()) {
        kq_screen_clear();
        kq_screen_drawbitmap(0, 0, splash, KESTRUNE_FADEMODE, counter, 255, 255, 255);
        kq_screen_flush();
    }
    kq_screen_drawbitmap(0, 0, splash, KESTRUNE_STILLMODE, 255, 255, 255, 255);
    kestrune_printoutlined(kestrune_global.name, 4, 4);
    char version[KQ_KESTRUNE_NAMESIZE];
    kestrune_versionline(version);
    kestrune_printoutlined(version, 4, 20);
    for (int counter = 0; counter < KESTRUNE_SHOWTIME; counter += kestrune_splashstep()) kq_screen_flush();
    kq_driver_resettimer();
    kq_bitmap_free(splash);
}

// Standalone start after the resource pack is gone: an initialisation script whose "main" answers
// 0 stops the engine here; otherwise the plug-in script joins the plug-ins.
int kestrune_finishstandalone(kq_tgel* init)
{
    bool stop = false;
    if (init) {
        stop = kestrune_runlabel(init, "main") && kq_zad_getvariabledresult() == 0;
        kq_zad_free(init);
    }
    kestrune_unmount(KESTRUNE_CONFIGURATIONPACK);
    if (stop) return 0;
    if (kq_tgel* plugin = kestrune_loadfirst(KESTRUNE_PLUGINSCRIPTS)) kq_kestrune_insertplugin(plugin);
    return 1;
}

} // namespace

kq_tkestrune* const ptr_tkestrune = &kestrune_global;

int kq_kestrune_install(int startmode)
{
    const bool standalone = startmode == KQ_KESTRUNE_STANDALONE;
    kq_str_copy(kestrune_global.name, KESTRUNE_NAME);
    kestrune_global.desktop = {};
    kq_file_getcurrentdirectory(kestrune_global.startupdirectory);
    kestrune_installmodules(KESTRUNE_BASE);
    kq_file_setcachesize(KESTRUNE_CACHESIZE);
    if (standalone)
        kestrune_mountconfiguration();
    else if (!kq_sys_getfield())
        kq_sys_setfield(kq_field_new());
    kq_kestrune_updateoption();
    kestrune_setstartupscreen();

    const bool console = kq_driver_isconsolemode() != 0;
    // Only a copy in the configuration pack or among the platform's files is found here.
    kq_tbitmap* splash = standalone && !console ? kq_bitmap_load(KESTRUNE_SPLASHSCREEN) : nullptr;
    kestrune_mountresources();
    kestrune_installmodules(KESTRUNE_RESOURCES);

    kq_tgel* init = nullptr;
    if (!console) {
        if (standalone) {
            init = kestrune_loadfirst(KESTRUNE_INITSCRIPTS);
            if (init) kestrune_runlabel(init, "startup");
        }
        kestrune_printbanner();
        if (standalone) kestrune_showsplash(splash);
    }
    kestrune_unmountresources();
    if (console || !standalone) return 1;
    return kestrune_finishstandalone(init);
}

int kq_kestrune_uninstall()
{
    for (int i = kq_kestrune_getnbplugin() - 1; i >= 0; --i) kq_kestrune_deleteplugin(i);
    kq_field_free(kq_sys_getfield());
    kq_sys_setfield(nullptr);
    kestrune_uninstallmodules();
    // The name, the start-up folder and the desktop go too: the tools read them between installs.
    kestrune_global = kq_tkestrune{};
    return 0;
}

void kq_kestrune_registertool(void (*install)(), void (*uninstall)())
{
    for (int i = 0; i < kestrune_nbtools; ++i)
        if (kestrune_tools[i].install == install) return;
    if (kestrune_nbtools == KESTRUNE_MAXTOOLS) return kq_sys_assert("Too many tool modules", __FILE__, __LINE__);
    kestrune_tools[kestrune_nbtools++] = {install, uninstall};
}

const char* kq_kestrune_getname() { return kestrune_global.name; }
const char* kq_kestrune_getstartupdirectory() { return kestrune_global.startupdirectory; }

const void* kq_kestrune_getfilebufferpointer() { return kq_kestrune_filebuffer; }

int kq_kestrune_getfilebuffersize()
{
    return &kq_kestrune_filebuffersize != nullptr ? kq_kestrune_filebuffersize : 0;
}
