// What the graph editor's window, pop-up commands and property windows share: the graph's place on
// the screen, hit tests, snapping, the editor's frame and the selection lists of the graph's items.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>

#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/toolkit/kq_savedwork.h"

struct kq_twinboxmenu;

// Graph points lie this many pixels below the matching screen points, under the menu bar.
constexpr int KQ_GRAPHEDITOR_TOP = 12;
// A node with a picture is drawn this size in both node modes.
constexpr int KQ_GRAPHEDITOR_NODEX = 128;
constexpr int KQ_GRAPHEDITOR_NODEY = 32;

// The running editor: its graph, both menus and the graph's saved work.
struct kq_tgrapheditorsession {
    kq_tgrapheditor* graph;
    kq_twinboxmenu* menubar;
    kq_twinboxmenu* popup;
    kq_twrittenwork work; // what the graph was when last loaded or saved
};

// The nearest multiple of 8, halves going up.
inline int kq_grapheditor_snap(int v) { return (v + 4) & ~7; }
// Snaps the node's position unless the graph has tiny nodes.
void kq_grapheditor_snapnode(kq_tgrapheditor* graph, int node);
// Whether the node's rectangle (the graph's node size) holds the screen point.
bool kq_grapheditor_nodeholds(kq_tgrapheditor* graph, const kq_tgrapheditornode& node, int x, int y);
// The first node (event) whose rectangle holds the screen point, or -1.
int kq_grapheditor_nodeat(kq_tgrapheditor* graph, int x, int y);
int kq_grapheditor_eventat(kq_tgrapheditor* graph, int x, int y);

// One frame of the editor: the graph, the menu bar, what `overlay` draws over them, then the screen
// presented with the pointer and the input read. False once nobody answers (headless runs).
bool kq_grapheditor_frame(const kq_tgrapheditorsession& session, const std::function<void()>& overlay = {});
// A step and a frame, again and again until a fresh left press, or with `untilrelease` until the
// left button is released. False when nobody answered.
bool kq_grapheditor_loop(const kq_tgrapheditorsession& session, const std::function<void()>& step,
                         const std::function<void()>& overlay = {}, bool untilrelease = false);
// The nodes and events given follow the pointer's movement through such a loop.
void kq_grapheditor_follow(const kq_tgrapheditorsession& session, std::span<const int> nodes,
                           std::span<const int> events, bool untilrelease = false);

// A selection list of `count` entries named by `name` (in that order), sorted for the eye: the index
// chosen, or -1 when the list is closed or empty (an empty list is not shown).
int kq_grapheditor_choose(const char* title, int count, const std::function<const char*(int)>& name);
int kq_grapheditor_chooseref(kq_tgrapheditor* graph);
int kq_grapheditor_choosenode(kq_tgrapheditor* graph);
int kq_grapheditor_chooselink(kq_tgrapheditor* graph, int node);
int kq_grapheditor_choosebitmap(kq_tgrapheditor* graph, const char* title);

// Another item's look: its type, colour, picture where both have one, and a copy of its field, made
// before the old field goes so that an item may take its own.
template <typename Target, typename Source> void kq_grapheditor_takelook(Target* target, const Source* source)
{
    kq_tfield* field = kq_field_copy(source->field);
    if (static_cast<const void*>(target) != static_cast<const void*>(source)) {
        kq_str_copy(target->type, source->type);
        std::copy(std::begin(source->color), std::end(source->color), target->color);
        if constexpr (requires { target->bitmap = source->bitmap; }) target->bitmap = source->bitmap;
    }
    kq_field_free(target->field);
    target->field = field;
}

// The look of a reference chosen in the list.
template <typename Target> void kq_grapheditor_importref(kq_tgrapheditor* graph, Target* target)
{
    const int chosen = kq_grapheditor_chooseref(graph);
    if (chosen != -1) kq_grapheditor_takelook(target, kq_grapheditor_getindexedref(graph, chosen));
}

// The pop-up menu at the pointer and the command chosen in it.
void kq_grapheditor_popupcommand(const kq_tgrapheditorsession& session);
