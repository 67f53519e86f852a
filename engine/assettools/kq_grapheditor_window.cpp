// The graph editor's window: the loop of passes under the menu bar, its file, reference, picture and
// plug-in commands, node drags and pans, the graph files, and what the pop-up commands and property
// windows share with it.
#include <iterator>
#include <vector>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_grapheditor_internal.h"
#include "engine/assettools/kq_quill.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

// Runs the graph editor's main loop: each pass draws the graph and the menu bar, runs the chosen
// menu command, then looks at the left button for a drag and the right button for the pop-up menu.
// The session carries the graph, both menus and the record of saved work, and commands may replace
// its graph. The path here belongs to the graph being edited and is empty until a file has been
// loaded or saved. Drags and rubber bands run in a nested loop, kq_grapheditor_loop, which keeps
// drawing frames until the button ends it. The choosers share one list dialog and answer with an
// index, or -1 for none.
char ptr_tglobalgrapheditor[KQ_GRAPHEDITOR_TEXTSIZE];

namespace {

constexpr char GRAPHEDITOR_NAME[] = "Grapheditor";
constexpr char GRAPHEDITOR_EXTENSION[] = "grp";

// Set by "Exit" once the user confirmed.
bool grapheditor_leave = false;

// The path is handed over as a function, not as text, so it is read when it is needed and follows
// a later "Load" or "Save as".
kq_tworkdocument grapheditor_document(const kq_tgrapheditorsession& s)
{
    return kq_savedwork_document("Graph", []() -> const char* { return ptr_tglobalgrapheditor; }, s.work);
}

// The current graph is replaced by a new empty one.
void grapheditor_new(kq_tgrapheditorsession& s)
{
    // Asked before anything is touched: when the answer is no, the graph and its path both stay.
    if (!grapheditor_document(s).discard()) return;
    // With an empty path the next "Save" asks for a name instead of writing over the previous
    // graph's file.
    ptr_tglobalgrapheditor[0] = '\0';
    kq_grapheditor_free(s.graph);
    s.graph = kq_grapheditor_new();
}

// The graph file the user picks; empty when cancelled.
void grapheditor_pickfile(char (&name)[KQ_GRAPHEDITOR_TEXTSIZE])
{
    // The parameter is a reference to an array of exactly KQ_GRAPHEDITOR_TEXTSIZE, so a buffer of
    // another size does not compile.
    kq_winbox_fileselect("Load graph", GRAPHEDITOR_EXTENSION, name, -1, -1);
}

// The graph in a picked file, which becomes the editor's path; null, shown on the console and the
// path left, when it holds none.
kq_tgrapheditor* grapheditor_readpicked(const char* name)
{
    // A file of size 0 is not handed to the loader and counts as not loaded.
    kq_tgrapheditor* graph = kq_file_getsize(name) != 0 ? kq_grapheditor_load(name) : nullptr;
    if (!graph) {
        kq_winbox_showunloaded("Graph", name);
        return nullptr;
    }
    // Set after the load has succeeded, so a failed one leaves the path of the graph still being
    // edited.
    kq_str_copy(ptr_tglobalgrapheditor, name);
    return graph;
}

// A cancelled choice gives an empty graph; a file that does not load leaves the graph held.
void grapheditor_load(kq_tgrapheditorsession& s)
{
    if (!grapheditor_document(s).discard()) return;
    char name[KQ_GRAPHEDITOR_TEXTSIZE] = {};
    grapheditor_pickfile(name);
    kq_tgrapheditor* loaded = name[0] ? grapheditor_readpicked(name) : kq_grapheditor_new();
    if (!loaded) return;
    // The old graph is freed when its replacement is in hand; the return above depends on it still
    // being there.
    kq_grapheditor_free(s.graph);
    s.graph = loaded;
    // An empty graph came from no file, so there is nothing to report as loaded.
    if (name[0]) s.work.loaded(ptr_tglobalgrapheditor);
}

void grapheditor_save(kq_tgrapheditorsession& s)
{
    kq_grapheditor_editorsave(s.graph);
    // The path is read after the save, since a graph saved for the first time goes through "Save
    // as", which sets it.
    s.work.heldby(ptr_tglobalgrapheditor);
}
void grapheditor_saveas(kq_tgrapheditorsession& s)
{
    kq_grapheditor_editorsaveas(s.graph);
    s.work.heldby(ptr_tglobalgrapheditor);
}
void grapheditor_property(kq_tgrapheditorsession& s) { kq_grapheditor_graphwindow(s.graph); }

void grapheditor_exit(kq_tgrapheditorsession&)
{
    // An answer of 0 means yes; any other leaves the flag false and the editor running.
    grapheditor_leave = kq_winbox_request("Do you want to quit graph editor?", -1, -1) == 0;
}

void grapheditor_insertref(kq_tgrapheditorsession& s)
{
    kq_grapheditor_insertref(s.graph);
    // The new reference is the last one, hence the count minus one; its window opens straight away
    // to be filled in.
    kq_grapheditor_refwindow(s.graph, kq_grapheditor_getnbref(s.graph) - 1);
}

void grapheditor_deleteref(kq_tgrapheditorsession& s)
{
    // The list is built again after each deletion, so the index chosen fits the references that
    // remain. It ends when none is left or none is chosen.
    for (int chosen; kq_grapheditor_getnbref(s.graph) > 0 && (chosen = kq_grapheditor_chooseref(s.graph)) != -1;)
        kq_grapheditor_deleteref(s.graph, chosen);
}

// The copy's source is read again by index after the append, which may move the array.
void grapheditor_copyref(kq_tgrapheditorsession& s)
{
    const int chosen = kq_grapheditor_chooseref(s.graph);
    if (chosen == -1) return;
    kq_grapheditor_insertref(s.graph);
    const int copy = kq_grapheditor_getnbref(s.graph) - 1;
    const kq_tgrapheditorref* source = kq_grapheditor_getindexedref(s.graph, chosen);
    kq_tgrapheditorref* target = kq_grapheditor_getindexedref(s.graph, copy);
    kq_str_copy(target->type, source->type);
    std::copy(std::begin(source->color), std::end(source->color), target->color);
    target->bitmap = source->bitmap;
    // The new reference's own field is released before its pointer is replaced, and the source's
    // field is duplicated, so each of the two can be edited or deleted without touching the other.
    kq_field_free(target->field);
    target->field = kq_field_copy(source->field);
    kq_grapheditor_refwindow(s.graph, copy);
}

void grapheditor_freeref(kq_tgrapheditorsession& s) { kq_grapheditor_freeref(s.graph); }

void grapheditor_refproperty(kq_tgrapheditorsession& s)
{
    const int chosen = kq_grapheditor_chooseref(s.graph);
    if (chosen != -1) kq_grapheditor_refwindow(s.graph, chosen);
}

void grapheditor_insertbitmap(kq_tgrapheditorsession& s)
{
    // No picture from the load means no insertion.
    if (kq_tbitmap* picture = kq_quill_load()) kq_grapheditor_insertbitmap(s.graph, picture);
}

void grapheditor_deletebitmap(kq_tgrapheditorsession& s)
{
    // Repeats until nothing is chosen; a graph without pictures ends it too, as
    // kq_grapheditor_choose then answers -1 without opening a list.
    for (int chosen; (chosen = kq_grapheditor_choosebitmap(s.graph, "Select bitmap to delete")) != -1;)
        kq_grapheditor_deletebitmap(s.graph, chosen);
}

// The paint program edits a copy; the edited picture then takes the place of a new one, so the
// items that used the old index lose their picture.
void grapheditor_editbitmap(kq_tgrapheditorsession& s)
{
    for (int chosen; (chosen = kq_grapheditor_choosebitmap(s.graph, "Select bitmap")) != -1;) {
        // The graph keeps its own picture while the copy is painted on, and the original is
        // deleted once the paint program has returned.
        kq_tbitmap* edited = kq_quill_main(kq_bitmap_copy(kq_grapheditor_getindexedbitmap(s.graph, chosen)));
        kq_grapheditor_deletebitmap(s.graph, chosen);
        kq_grapheditor_insertbitmap(s.graph, edited);
    }
}

// The plug-in commands do not use the session; they take it so that they fit the table's function
// type.
void grapheditor_pluginload(kq_tgrapheditorsession&) { kq_kestrune_pluginload(); }
void grapheditor_pluginclose(kq_tgrapheditorsession&) { kq_kestrune_pluginclose(); }
void grapheditor_pluginlaunch(kq_tgrapheditorsession&) { kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr); }

struct tgrapheditorcommand {
    const char* title;
    const char* entry;
    void (*run)(kq_tgrapheditorsession&); // null for a separator
};

// Used twice: grapheditor_buildmenus adds the entries in this order, and
// grapheditor_menubarcommand finds the function for a code. A new command needs one row here and
// nothing else.
const tgrapheditorcommand grapheditor_commands[] = {
    {"File", "New", grapheditor_new},
    {"File", "Load", grapheditor_load},
    {"File", "Save", grapheditor_save},
    {"File", "Save as", grapheditor_saveas},
    {"File", "Property", grapheditor_property},
    {"File", KQ_WINBOX_MENUSEPARATOR, nullptr},
    {"File", "Exit", grapheditor_exit},
    {"Refernc", "Insert", grapheditor_insertref},
    {"Refernc", "Delete", grapheditor_deleteref},
    {"Refernc", "Copy", grapheditor_copyref},
    {"Refernc", "Free all", grapheditor_freeref},
    {"Refernc", "Property", grapheditor_refproperty},
    {"Bitmap", "Insert", grapheditor_insertbitmap},
    {"Bitmap", "Delete", grapheditor_deletebitmap},
    {"Bitmap", "Edit", grapheditor_editbitmap},
    {"Plugin", "Load", grapheditor_pluginload},
    {"Plugin", "Close", grapheditor_pluginclose},
    {"Plugin", "Launch", grapheditor_pluginlaunch},
};

// The order of the pop-up menu. Apart from the separators, each text must also stand in the pop-up
// command table with the same spelling, since the code is looked up by it.
constexpr const char* grapheditor_popupentries[] = {
    "Create node", "Delete node", "Select & delet", "Move", "Select & move", "Copy", "Select & copy",
    "Copy ref", "Property", KQ_WINBOX_MENUSEPARATOR, "Link", "Unlink", "Link property", KQ_WINBOX_MENUSEPARATOR,
    "Create event", "Delete event", "Edit event", "Move event", "Sel&move event", "Copy event", "Event property",
};

void grapheditor_menubarcommand(kq_tgrapheditorsession& s, int code)
{
    for (const tgrapheditorcommand& c : grapheditor_commands)
        if (code == kq_winbox_getmenu(s.menubar, c.title, c.entry)) {
            // A separator's row has no function, so a code that matches it ends the search without
            // running anything.
            if (c.run) c.run(s);
            return;
        }
}

// A left press drags the node under the pointer, or pans every node when there is none.
void grapheditor_leftpress(kq_tgrapheditorsession& s)
{
    const int node = kq_grapheditor_nodeat(s.graph, kq_mouse_getposx(), kq_mouse_getposy());
    std::vector<int> moving;
    if (node != -1)
        moving.push_back(node);
    else
        for (int n = 0; n < kq_grapheditor_getnbnode(s.graph); ++n) moving.push_back(n);
    // Held by the button: this drag ends when the left button is released, unlike the pop-up
    // moves, which end at the next click. No events are passed, so panning moves the nodes alone.
    kq_grapheditor_follow(s, moving, {}, true);
    for (int n : moving) kq_grapheditor_snapnode(s.graph, n);
}

void grapheditor_buildmenus(kq_tgrapheditorsession& s)
{
    s.menubar = kq_winbox_createmenu();
    for (const tgrapheditorcommand& c : grapheditor_commands) kq_winbox_addmenu(s.menubar, c.title, c.entry);
    s.popup = kq_winbox_createmenu();
    // The title must equal GRAPHEDITOR_POPUP in the pop-up commands, which look the entries up
    // under it.
    for (const char* entry : grapheditor_popupentries) kq_winbox_addmenu(s.popup, GRAPHEDITOR_NAME, entry);
}

} // namespace

void kq_grapheditor_snapnode(kq_tgrapheditor* graph, int node)
{
    kq_tgrapheditornode* n = kq_grapheditor_getindexednode(graph, node);
    // Index -1 is harmless here as long as it yields no node; tiny nodes keep the exact position
    // they were dropped at.
    if (!n || kq_grapheditor_istinynode(graph)) return;
    n->x = kq_grapheditor_snap(n->x);
    n->y = kq_grapheditor_snap(n->y);
}

bool kq_grapheditor_nodeholds(kq_tgrapheditor* graph, const kq_tgrapheditornode& node, int x, int y)
{
    // The pointer comes in screen coordinates and the node is stored without the top offset. Left
    // and top edges belong to the node, right and bottom do not: a node at x 100 that is 50 wide
    // holds 100 to 149.
    y -= KQ_GRAPHEDITOR_TOP;
    return x >= node.x && y >= node.y && x < node.x + kq_grapheditor_getglobalnodesizex(graph) &&
           y < node.y + kq_grapheditor_getglobalnodesizey(graph);
}

int kq_grapheditor_nodeat(kq_tgrapheditor* graph, int x, int y)
{
    // Where nodes overlap, the lowest index wins.
    for (int i = 0; i < kq_grapheditor_getnbnode(graph); ++i)
        if (kq_grapheditor_nodeholds(graph, *kq_grapheditor_getindexednode(graph, i), x, y)) return i;
    return -1;
}

int kq_grapheditor_eventat(kq_tgrapheditor* graph, int x, int y)
{
    y -= KQ_GRAPHEDITOR_TOP;
    for (int i = 0; i < kq_grapheditor_getnbevent(graph); ++i) {
        const kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(graph, i);
        // An event of width or height 0 can never be hit, since no point is both at its edge and
        // before it.
        if (x >= e->x && y >= e->y && x < e->x + e->width && y < e->y + e->height) return i;
    }
    return -1;
}

bool kq_grapheditor_frame(const kq_tgrapheditorsession& session, const std::function<void()>& overlay)
{
    kq_grapheditor_display(session.graph);
    kq_winbox_drawmenu(session.menubar);
    // Drawn last, so the overlay lies on top of both the graph and the menu bar.
    if (overlay) overlay();
    return kq_winbox_waitframe(GRAPHEDITOR_NAME, kq_winbox_pointerframe()) != 0;
}

// Shared by the drags and rubber lines. The step runs before the drawing, so its changes show in
// the same frame. The button is read after the frame, so at least one step and one frame always
// take place. The answer is true when the button ended the loop, false when the frame call did.
bool kq_grapheditor_loop(const kq_tgrapheditorsession& session, const std::function<void()>& step,
                         const std::function<void()>& overlay, bool untilrelease)
{
    for (;;) {
        if (step) step();
        if (!kq_grapheditor_frame(session, overlay)) return false;
        if (kq_mouse_getleftbutton() == (untilrelease ? 0 : 1)) return true;
    }
}

void kq_grapheditor_follow(const kq_tgrapheditorsession& session, std::span<const int> nodes,
                           std::span<const int> events, bool untilrelease)
{
    kq_tgrapheditor* graph = session.graph;
    const auto shift = [&] {
        // Read once per pass and added to all items alike, so a group keeps its shape. The
        // movement is not rounded here: small steps would be lost to the grid if positions were
        // snapped at each pass.
        const int dx = kq_mouse_getdeltax();
        const int dy = kq_mouse_getdeltay();
        for (int n : nodes) {
            // Fetched by index at every pass and used without a test, so callers must pass valid
            // indexes.
            kq_tgrapheditornode* node = kq_grapheditor_getindexednode(graph, n);
            node->x += dx;
            node->y += dy;
        }
        for (int e : events) {
            kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(graph, e);
            event->x += dx;
            event->y += dy;
        }
    };
    kq_grapheditor_loop(session, shift, {}, untilrelease);
}

int kq_grapheditor_choose(const char* title, int count, const std::function<const char*(int)>& name)
{
    if (count <= 0) return -1;
    // The list belongs to the toolkit and is shared by all choosers; entries left by an earlier
    // one would shift the numbering. Items are added in index order, so the line chosen is the
    // item's index.
    kq_winbox_freeselect();
    for (int i = 0; i < count; ++i) kq_winbox_addselect(0, name(i), 0);
    return kq_winbox_select(title, nullptr, nullptr, -1, -1, 1);
}

int kq_grapheditor_chooseref(kq_tgrapheditor* graph)
{
    // References are listed by their type, which is the text they are edited under, while nodes
    // and links are listed by name.
    return kq_grapheditor_choose("Select reference", kq_grapheditor_getnbref(graph),
                                 [graph](int i) { return kq_grapheditor_getindexedref(graph, i)->type; });
}

int kq_grapheditor_choosenode(kq_tgrapheditor* graph)
{
    return kq_grapheditor_choose("Select node", kq_grapheditor_getnbnode(graph),
                                 [graph](int i) { return kq_grapheditor_getindexednode(graph, i)->name; });
}

int kq_grapheditor_chooselink(kq_tgrapheditor* graph, int node)
{
    kq_tgrapheditornode* n = kq_grapheditor_getindexednode(graph, node);
    // The node is used without a test, so the index must be valid; callers return first when they
    // have -1.
    return kq_grapheditor_choose("Select link", n->nblink,
                                 [n](int i) { return kq_grapheditor_nodegetindexedlink(n, i)->name; });
}

int kq_grapheditor_choosebitmap(kq_tgrapheditor* graph, const char* title)
{
    return kq_grapheditor_choose(title, kq_grapheditor_getnbbitmap(graph), [graph](int i) {
        return kq_bitmap_getname(kq_grapheditor_getindexedbitmap(graph, i));
    });
}

// Takes over the graph given, or starts an empty one when it is null. "New" and "Load" free the
// graph held and put another in its place, so the caller must go on with the returned pointer and
// drop the one passed in.
kq_tgrapheditor* kq_grapheditor_launch(kq_tgrapheditor* graph)
{
    ptr_tglobalgrapheditor[0] = '\0';
    kq_tgrapheditorsession s{graph ? graph : kq_grapheditor_new(), nullptr, nullptr, {}};
    // Holds the session by reference, so it writes the graph that is current at that moment, not
    // the one the editor started with.
    s.work.write = [&s](const char* name) { kq_grapheditor_save(s.graph, name); };
    const kq_tworkdocument document = grapheditor_document(s);
    // Named so that it lasts until the function returns; document is declared before it and
    // therefore outlives it.
    const kq_trunningwork running(document);
    grapheditor_buildmenus(s);
    // Still true from the previous run when the editor is opened a second time.
    grapheditor_leave = false;
    while (!grapheditor_leave) {
        kq_grapheditor_display(s.graph);
        kq_winbox_drawmenu(s.menubar);
        const int code = kq_winbox_menu(s.menubar);
        grapheditor_menubarcommand(s, code);
        // Leaves before the buttons are read, so the mouse press that confirmed the exit does not
        // start a drag.
        if (grapheditor_leave) break;
        if (kq_mouse_getleftbutton() == 1) grapheditor_leftpress(s);
        if (kq_mouse_getrightbutton() == 1) kq_grapheditor_popupcommand(s);
    }
    kq_winbox_freemenu(s.menubar);
    kq_winbox_freemenu(s.popup);
    return s.graph;
}

// For use without a running editor session: null when the choice was cancelled or the file holds
// no graph, otherwise the path is set as well.
kq_tgrapheditor* kq_grapheditor_editorload()
{
    char name[KQ_GRAPHEDITOR_TEXTSIZE] = {};
    grapheditor_pickfile(name);
    return name[0] ? grapheditor_readpicked(name) : nullptr;
}

void kq_grapheditor_editorsave(kq_tgrapheditor* graph)
{
    if (!graph) return;
    // Without a path, or when the file at that path has size 0, the user is asked for a name
    // instead.
    if (!ptr_tglobalgrapheditor[0] || kq_file_getsize(ptr_tglobalgrapheditor) == 0) {
        kq_grapheditor_editorsaveas(graph);
        return;
    }
    // The graph layer saves the whole file aside and puts it in place once complete: a failed write
    // leaves the old file as it was.
    if (kq_winbox_backup(ptr_tglobalgrapheditor)) kq_grapheditor_save(graph, ptr_tglobalgrapheditor);
}

void kq_grapheditor_editorsaveas(kq_tgrapheditor* graph)
{
    if (!graph) return;
    char name[KQ_GRAPHEDITOR_TEXTSIZE] = {};
    kq_winbox_fileselect("Save graph", GRAPHEDITOR_EXTENSION, name, -1, -1);
    if (!name[0]) return;
    kq_grapheditor_save(graph, name);
    // The path changes after the choice was made and the graph written there; a cancelled choice
    // returns earlier and keeps the old one.
    kq_str_copy(ptr_tglobalgrapheditor, name);
}
