// The graph editor: a node graph edited full screen under a menu bar, its nodes dragged with the
// pointer, a pop-up menu of node, link and event commands on the right button, and small property
// windows for the graph and each of its items. Graph files (".grp") are loaded and saved from it.
#pragma once

#include "engine/files/kq_grapheditor.h"

// The path of the graph file last loaded or chosen for saving; emptied at every start and by "New".
extern char ptr_tglobalgrapheditor[KQ_GRAPHEDITOR_TEXTSIZE];

// Runs the editor on the graph (a new empty one for null) until the user confirms "Exit" and returns
// the graph it then holds. "New" and "Load" free the graph given (a file that does not load leaves
// it): callers take the result in its place.
kq_tgrapheditor* kq_grapheditor_launch(kq_tgrapheditor* graph);
// Asks for a graph file and reads it: null when none was chosen or the file holds no graph (which
// the console window then shows).
kq_tgrapheditor* kq_grapheditor_editorload();
// Saves to the editor path (the old file kept as ".bak"), or asks for a path when there is none.
void kq_grapheditor_editorsave(kq_tgrapheditor* graph);
// Asks for a path and saves there.
void kq_grapheditor_editorsaveas(kq_tgrapheditor* graph);

// Draws the graph on the 2D screen: background, events, links with their arrows, nodes.
int kq_grapheditor_display(kq_tgrapheditor* graph);

// The property windows, each on an item addressed by index (the arrays move when they grow).
void kq_grapheditor_graphwindow(kq_tgrapheditor* graph);
void kq_grapheditor_refwindow(kq_tgrapheditor* graph, int ref);
void kq_grapheditor_nodewindow(kq_tgrapheditor* graph, int node);
void kq_grapheditor_linkwindow(kq_tgrapheditor* graph, int node, int link);
void kq_grapheditor_eventwindow(kq_tgrapheditor* graph, int event);
