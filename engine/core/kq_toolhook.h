// The functions of the window toolkit and of the tools that the runtime and the toolkit call; the
// script names of the tools' functions are slots of the binding tables instead, filled from the
// bindings the tools lend (engine/script/kq_zad_bind.h). Both sit above the runtime and the game
// carries the toolkit only: a program fills the record of each boundary it carries when it
// registers it, the toolkit's (kq_toolkit_register, and the toolkit's install for what lives only
// while it is installed) and the tools' (kq_tools_register). An empty hook does nothing and answers
// zero or null, so that "unregistered" is one assignment of an empty record.
#pragma once

#include <cstdint>
#include <type_traits>

struct kq_tbase;
struct kq_tbitmap;
struct kq_tfield;
struct kq_tgel;
struct kq_tgrapheditor;
struct kq_twbtexteditor;
struct kq_twbwindow;

template <typename Signature> struct kq_ttoolhook;

template <typename R, typename... A> struct kq_ttoolhook<R(A...)> {
    using signature = R(A...);
    R (*function)(A...) = nullptr;
    R operator()(A... a) const { return function ? function(a...) : R(); }
};

// What the runtime reaches of the window toolkit and the script tools; each hook stands for the
// toolkit function of its name (kq_<hook name>).
struct kq_ttoolkithooks {
    // The two modules the engine installs with its resource pack, between the fonts and the renderer.
    kq_ttoolhook<void()> winbox_install;
    kq_ttoolhook<void()> winbox_uninstall;
    kq_ttoolhook<void()> geltools_install;
    kq_ttoolhook<void()> geltools_uninstall;
    // The binding installer, which hands a script program every engine script function, and the
    // script loader that compiles or loads a program and installs the bindings into it.
    kq_ttoolhook<int(kq_tgel*)> geltools_ginstall;
    kq_ttoolhook<void()> geltools_registerplugincallback;
    // The help writer's binding installer, which the localised text table's script installer hands
    // to scripts.
    kq_ttoolhook<int(kq_tgel*)> help_ginstall;
    kq_ttoolhook<kq_tgel*(const char*)> geltools_loadgel;
    // A counted progress line "text:value".
    kq_ttoolhook<void(const char*, int)> geltools_printint;
    // Text in one of the toolkit's fonts, and the toolkit's colour 4.
    kq_ttoolhook<void(const char*, int, int, int, int)> winbox_printfont;
    kq_ttoolhook<int()> winbox_getcolor4;
    // The dialogs the kernel opens: the field editor of the options, the selection lists of the
    // plug-ins.
    kq_ttoolhook<kq_tfield*(kq_tfield*, const char*, kq_twbtexteditor*, int, int)> winbox_field;
    kq_ttoolhook<void(int, const char*, int)> winbox_addselect;
    kq_ttoolhook<int(const char*, int32_t*, char*, int, int, int)> winbox_select;
    kq_ttoolhook<int(int32_t*, char*, int, int, int)> winbox_listselect;
    // The full-screen console, then a wait for a click (which ends unanswered in a headless run):
    // what the fatal reports show before the program stops; without it they stop after printing.
    kq_ttoolhook<void()> console_direct;

    // Filled while the toolkit is installed. The console window as the loaders show it: run until
    // closed (kq_winbox_consol), or drawn once (kq_winbox_showconsol).
    kq_ttoolhook<void(int, int)> console_window;
    kq_ttoolhook<void(int, int)> console_showwindow;
    // The progress window: opened (null while the toolkit is off), drawn with the text and the
    // fraction, closed.
    kq_ttoolhook<kq_twbwindow*(int, int)> winbox_progressopen;
    kq_ttoolhook<void(kq_twbwindow*, const char*, int)> winbox_progressdraw;
    kq_ttoolhook<void(kq_twbwindow*)> winbox_progressclose;
};
inline kq_ttoolkithooks kq_toolkithooks;

// What the runtime and the toolkit reach of the tools: the engine desktop, the level editor and the
// asset tools. Each hook stands for the tool function of its name (kq_<hook name>) unless said.
struct kq_ttoolshooks {
    // The engine desktop's functions that the toolkit's menus and shell run.
    kq_ttoolhook<int(const char*)> kestrune_command;
    kq_ttoolhook<int()> kestrune_pluginload;
    // The binding installers of the level editor and the asset tools (kq_<module>_ginstall), in the
    // script tools' list at their places.
    kq_ttoolhook<int(kq_tgel*)> geltools_baseed;
    kq_ttoolhook<int(kq_tgel*)> geltools_wbuilder;
    kq_ttoolhook<int(kq_tgel*)> geltools_groundgenerator;
    kq_ttoolhook<int(kq_tgel*)> geltools_quill;
    kq_ttoolhook<int(kq_tgel*)> geltools_importer3d;
    kq_ttoolhook<int(kq_tgel*)> geltools_converter3d;
    // The paint program (kq_quill_main on a picture, kq_quill_load), for the modules that open a
    // picture in it.
    kq_ttoolhook<kq_tbitmap*(kq_tbitmap*)> bitmap_paint;
    kq_ttoolhook<kq_tbitmap*()> bitmap_paintload;
    // The graph editor, which the toolkit's field editor opens.
    kq_ttoolhook<kq_tgrapheditor*(kq_tgrapheditor*)> grapheditor_launch;
    // The level editor's edit mode (kq_baseed_geteditmode), non-zero while it edits a level.
    kq_ttoolhook<int()> base_editmode;
    // The level editor's project and level that the toolkit's declaration tree lists
    // (kq_baseed_getnbbasic, getindexedbasic, getnbfield, getindexedfield, getnbgrapheditor,
    // getindexedgrapheditor, getptrbase).
    kq_ttoolhook<int()> winbox_declnbbasic;
    kq_ttoolhook<kq_twbtexteditor*(int)> winbox_declbasic;
    kq_ttoolhook<int()> winbox_declnbfield;
    kq_ttoolhook<kq_tfield*(int)> winbox_declfield;
    kq_ttoolhook<int()> winbox_declnbgrapheditor;
    kq_ttoolhook<kq_tgrapheditor*(int)> winbox_declgrapheditor;
    kq_ttoolhook<kq_tbase*()> winbox_decllevel;
};
inline kq_ttoolshooks kq_toolshooks;

// A hook of a record as a plain function of the tool's signature, for a table of functions (in
// parentheses, so that a macro passes it on as one argument).
template <auto& record, auto member,
          typename Signature = typename std::remove_reference_t<decltype(record.*member)>::signature>
struct kq_toolcaller;

template <auto& record, auto member, typename R, typename... A> struct kq_toolcaller<record, member, R(A...)> {
    static R call(A... a) { return (record.*member)(a...); }
};

#define KQ_TOOLCALL(record, hook) (kq_toolcaller<record, &std::remove_reference_t<decltype(record)>::hook>::call)
