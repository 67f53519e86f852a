// The engine desktop's project tree: one walk over its lines, in the order they are drawn, that
// both the drawing and the mouse actions number their rows with, so the two cannot drift.
#pragma once

#include <cstdint>

// Text of one tree line, terminator included.
constexpr int KQ_KESTRUNE_LINESIZE = 512;

// The foldable nodes, in the order of the desktop's open flags.
enum : int {
    KQ_KESTRUNE_PROJECT,
    KQ_KESTRUNE_BASIC,
    KQ_KESTRUNE_FIELD,
    KQ_KESTRUNE_GRAPHEDITOR,
    KQ_KESTRUNE_BASE,
    KQ_KESTRUNE_BASENAME,
    KQ_KESTRUNE_BASEMATERIAL,
    KQ_KESTRUNE_BASESECTOR,
    KQ_KESTRUNE_BASEOBJECT,
    KQ_KESTRUNE_BASEPORTAL,
    KQ_KESTRUNE_BASEOCCLUDER,
    KQ_KESTRUNE_ACTOR, // before "Model" among the flags, after it in the tree
    KQ_KESTRUNE_MODEL,
    KQ_KESTRUNE_LIGHT,
    KQ_KESTRUNE_SHADOW,
    KQ_KESTRUNE_BITMAP,
    KQ_KESTRUNE_EVENTBOX,
    KQ_KESTRUNE_PATH,
    KQ_KESTRUNE_PATHFIND,
    KQ_KESTRUNE_WORLD,
    KQ_KESTRUNE_WORLDNAME,
    KQ_KESTRUNE_WORLDMATERIAL,
    KQ_KESTRUNE_WORLDSECTOR,
    KQ_KESTRUNE_WORLDOBJECT,
    KQ_KESTRUNE_WORLDPORTAL,
    KQ_KESTRUNE_WORLDOCCLUDER,
    KQ_KESTRUNE_SCENE,
    KQ_KESTRUNE_SCENENAME,
    KQ_KESTRUNE_SCENEMATERIAL,
    KQ_KESTRUNE_SCENEOBJECT,
};

// What an item line stands for: the list its index counts in. Lines that only show (sectors,
// objects, portals, occluders, scene materials) are KQ_KESTRUNE_ITEMNONE.
enum kq_tkestruneitem : int {
    KQ_KESTRUNE_ITEMNONE,
    KQ_KESTRUNE_ITEMBASIC,
    KQ_KESTRUNE_ITEMFIELD,
    KQ_KESTRUNE_ITEMGRAPHEDITOR,
    KQ_KESTRUNE_ITEMBASENAME,
    KQ_KESTRUNE_ITEMMATERIAL,
    KQ_KESTRUNE_ITEMMODEL,
    KQ_KESTRUNE_ITEMACTOR,
    KQ_KESTRUNE_ITEMLIGHT,
    KQ_KESTRUNE_ITEMSHADOW,
    KQ_KESTRUNE_ITEMBITMAP,
    KQ_KESTRUNE_ITEMEVENTBOX,
    KQ_KESTRUNE_ITEMPATH,
    KQ_KESTRUNE_ITEMPATHFIND,
    KQ_KESTRUNE_ITEMWORLDNAME,
    KQ_KESTRUNE_ITEMSCENENAME,
};

struct kq_tkestruneline {
    int row;                // 0 for the first line
    const char* text;       // the whole line
    int node;               // the open flag of a node line, -1 for an item line
    kq_tkestruneitem item;  // item lines: the list
    int index;              // item lines: the index within the list
};

// Calls visit for each line in order until it answers true; answers the number of lines walked
// (the stopping line included). The open flags are read as each node is reached.
using kq_tkestrunevisit = bool (*)(const kq_tkestruneline& line, void* user);
int kq_kestrune_walktree(kq_tkestrunevisit visit, void* user);

// Where the tree's text starts on the screen and how many rows the "Tree" box shows (0 without a
// desktop window).
struct kq_tkestrunetreearea {
    int x, y, rows;
};
kq_tkestrunetreearea kq_kestrune_treearea();
// The characters a line shows: 16 in the narrow window, 32 in the wide one.
int kq_kestrune_treecolumns();

constexpr int KQ_KESTRUNE_ROWHEIGHT = 12;
constexpr int KQ_KESTRUNE_CHARWIDTH = 8;
