// Engine kernel: brings the whole engine up after the driver has started and takes it down before
// the driver stops, keeps the engine's name, version and start-up directory, completes and applies
// the option keys of the system field, mounts the built-in resource pack while the modules that read
// it install, installs the 3D engine with flags taken from the options, and keeps the script
// plug-ins.
#pragma once

#include <cstdint>

struct kq_tgel;
struct kq_twbwindow;
struct kq_twinboxmenu;
struct kq_txarray;

constexpr int KQ_KESTRUNE_NAMESIZE = 512;

// The start modes: the game starts embedded (no configuration pack, no start-up picture, no
// initialisation or plug-in script); the tools and the engine desktop start standalone.
enum : int {
    KQ_KESTRUNE_EMBEDDED = 0,
    KQ_KESTRUNE_STANDALONE = 1,
};

// The engine desktop's foldable tree nodes (engine/editor/kq_kestrune_desktop.h names them).
constexpr int KQ_KESTRUNE_NBOPEN = 30;

// The engine desktop's state (engine/editor/kq_kestrune_desktop.h), kept between its visits: the
// wide flag and the folds survive leaving the desktop; the rest is set again on each entry.
struct kq_tkestrunedesktop {
    int32_t redraw;         // 1: the next pass updates the level editor and redraws bar and view
    kq_twbwindow* window;   // the desktop window, null when there is none
    int32_t wide;           // 0 narrow, 1 wide
    kq_twinboxmenu* menubar; // null outside the desktop
    int32_t firstcolumn;    // characters cut from the left of every tree line
    int32_t firstrow;       // first tree line shown
    int32_t rowcount;       // tree lines at the last drawing
    int32_t open[KQ_KESTRUNE_NBOPEN]; // 1: the node is unfolded
};

// The kernel's one global block. The engine desktop keeps its own members after these.
struct kq_tkestrune {
    char name[KQ_KESTRUNE_NAMESIZE];
    char startupdirectory[KQ_KESTRUNE_NAMESIZE]; // the file layer's current directory at install
    kq_txarray* plugin;                          // script plug-in programs in insertion order, null while none
    kq_tkestrunedesktop desktop;                 // cleared by the install
};

extern kq_tkestrune* const ptr_tkestrune;

// The engine version, stamped into every "VERS" chunk the engine writes.
constexpr int kq_kestrune_getversion() { return 6400; }

// 1 when the engine is up; 0 when a standalone initialisation script's "main" label answered 0
// (the modules installed so far stay installed and the caller is expected to stop).
int kq_kestrune_install(int startmode);
int kq_kestrune_uninstall();

const char* kq_kestrune_getname();
const char* kq_kestrune_getstartupdirectory();
// The resource pack linked into the program: its bytes (null when the program carries none) and
// their count.
const void* kq_kestrune_getfilebufferpointer();
int kq_kestrune_getfilebuffersize();

// Makes sure the system field exists and holds every option key at its place with its default,
// then applies the options that act at once: debug mode, profiler, console log, picture
// quantization and welding size.
int kq_kestrune_updateoption();
// Lets the user edit the options in the toolkit's field editor, keeps the field it hands back as
// the system field, then completes and applies the options as above.
int kq_kestrune_option();

// Installs the 3D engine core with the caller's flags adjusted from the options, then sets its
// clipping window to the whole screen, its far distance, field of view and background colour.
int kq_kestrune_installeng3d(uint32_t flags);
int kq_kestrune_uninstalleng3d();

// Script plug-ins: loaded programs carrying the labels "install", "uninstall", "getname" and
// "main". A program lacking one of them is released at once and never listed.
int kq_kestrune_insertplugin(kq_tgel* program);
// Runs the plug-in's "uninstall" label, releases its program group and drops it from the list.
int kq_kestrune_deleteplugin(int index);
int kq_kestrune_getnbplugin();
kq_tgel* kq_kestrune_getindexedplugin(int index);
// The first plug-in whose "getname" label answers the name, ignoring case; null when none does.
kq_tgel* kq_kestrune_getnamedplugin(const char* name);
// Lets the user remove plug-ins from a "Close plugin" list, one at a time, until the list is
// cancelled.
int kq_kestrune_pluginclose();
// Lets the user pick a plug-in, then runs its label ("main" for a null or empty one) with the
// values the three arguments point at (0, 0.0 and null for null arguments) and writes the results
// back through the non-null ones; 1 when a label ran, 0 when the list was cancelled or the plug-in
// lacks the label.
int kq_kestrune_pluginlaunch(const char* label, int32_t* intvalue, float* floatvalue, void** voidvalue);

// Registers the kernel's script functions in the program (as named callbacks without one).
int kq_kestrune_ginstall(kq_tgel* program);

// The tool modules of a program that carries them (level editor, world builder, ground generator),
// registered before the engine installs: they install after the renderer in the order registered
// and uninstall before every engine module, the last registered first. A module registered again
// keeps its place.
void kq_kestrune_registertool(void (*install)(), void (*uninstall)());

class kq_kestrune {
public:
    static int install(int startmode) { return kq_kestrune_install(startmode); }
    static int uninstall() { return kq_kestrune_uninstall(); }
    static int installeng3d(int flags) { return kq_kestrune_installeng3d(static_cast<uint32_t>(flags)); }
};
