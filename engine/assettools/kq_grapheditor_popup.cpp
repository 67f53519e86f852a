// The graph editor's pop-up commands on the right button: nodes created, deleted, moved and copied
// one by one or by a rubber band, links made and removed, events drawn, moved and copied, and the
// property windows of what lies under the pointer.
#include <algorithm>
#include <vector>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_grapheditor_internal.h"
#include "engine/core/kq_math.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Carries out one command of the right-button menu on whatever lay under the pointer when the
// button went down. The entry function at the end records that point, lets the menu answer with a
// code and calls the table row whose entry has the same code. The command functions turn the point
// into a node or event index, or into a list of indexes by way of a rubber band, and then change
// the graph, often finishing with a drag or a property window. Indexes are kept across an append,
// since pointers into the arrays may not survive it. The point and the band are in screen
// coordinates, while nodes and events are stored with KQ_GRAPHEDITOR_TOP taken off y.
constexpr char GRAPHEDITOR_POPUP[] = "Grapheditor";
constexpr float GRAPHEDITOR_LINKREACH = 10.0f; // pixels from a link's arrow tip that pick the link

// The pointer at the right press that opened the menu: every command works on what lies under it.
struct tgrapheditorpoint {
    // Screen coordinates: subtract KQ_GRAPHEDITOR_TOP from y before storing it in a node or event,
    // as the create commands do.
    int x, y;
};

// Screen coordinates, sorted by grapheditor_rubberband so that left <= right and top <= bottom;
// the inside test relies on that order.
struct tgrapheditorband {
    int left, top, right, bottom;
};

// Each colour channel is the complement of the graph's background, so the line stands out from it:
// a background of 40, 60, 200 gives 215, 195, 55. The first value of backcolor is not used; 255 is
// passed in its place.
void grapheditor_invertedline(kq_tgrapheditor* graph, int x1, int y1, int x2, int y2)
{
    const int32_t* c = graph->backcolor;
    kq_screen_drawline(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                       255, 255 - c[1], 255 - c[2], 255 - c[3], KQ_DRAW_FLAT, 255, 255, 255, 255);
}

// The rectangle between P and the pointer, drawn until the click that gives its second corner.
tgrapheditorband grapheditor_rubberband(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    // The lines are passed as the overlay, which kq_grapheditor_frame calls after the graph and
    // menu bar are drawn; as a step they would be drawn over by the graph.
    kq_grapheditor_loop(s, {}, [&] {
        const int x = kq_mouse_getposx(), y = kq_mouse_getposy();
        grapheditor_invertedline(s.graph, p.x, p.y, x, p.y);
        grapheditor_invertedline(s.graph, x, p.y, x, y);
        grapheditor_invertedline(s.graph, x, y, p.x, y);
        grapheditor_invertedline(s.graph, p.x, y, p.x, p.y);
    });
    // The pointer is read once more for the final corner, as the overlay's x and y are local to
    // it. Sorting lets the band be drawn in any direction: a press at (300, 200) and a click at
    // (100, 50) give left 100, top 50, right 300, bottom 200.
    const int x = kq_mouse_getposx(), y = kq_mouse_getposy();
    return {std::min(p.x, x), std::min(p.y, y), std::max(p.x, x), std::max(p.y, y)};
}

// Only whole rectangles are taken; the band's right and bottom borders are outside it.
bool grapheditor_inband(const tgrapheditorband& b, int x, int y, int sizex, int sizey)
{
    // The item is in graph coordinates, so the band's top and bottom are brought down to them.
    // With a band from 100 to 300, an item 50 wide is taken at x 100 and at x 249, but not at x
    // 250, where its right end meets the border.
    return b.left <= x && b.top - KQ_GRAPHEDITOR_TOP <= y && x + sizex < b.right &&
           y + sizey < b.bottom - KQ_GRAPHEDITOR_TOP;
}

// The indexes come out in rising order, which grapheditor_selectdelete needs for its walk from the
// end. The node size is asked for once because it belongs to the graph, not to the single node.
std::vector<int> grapheditor_bandnodes(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const tgrapheditorband band = grapheditor_rubberband(s, p);
    const int w = kq_grapheditor_getglobalnodesizex(s.graph), h = kq_grapheditor_getglobalnodesizey(s.graph);
    std::vector<int> inside;
    for (int i = 0; i < kq_grapheditor_getnbnode(s.graph); ++i) {
        const kq_tgrapheditornode* n = kq_grapheditor_getindexednode(s.graph, i);
        if (grapheditor_inband(band, n->x, n->y, w, h)) inside.push_back(i);
    }
    return inside;
}

// Same test as for nodes, except that an event brings its own width and height.
std::vector<int> grapheditor_bandevents(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const tgrapheditorband band = grapheditor_rubberband(s, p);
    std::vector<int> inside;
    for (int i = 0; i < kq_grapheditor_getnbevent(s.graph); ++i) {
        const kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(s.graph, i);
        if (grapheditor_inband(band, e->x, e->y, e->width, e->height)) inside.push_back(i);
    }
    return inside;
}

// Called once a group has been dropped; kq_grapheditor_snapnode leaves positions alone in a graph
// of tiny nodes.
void grapheditor_snapnodes(kq_tgrapheditor* graph, const std::vector<int>& nodes)
{
    for (int n : nodes) kq_grapheditor_snapnode(graph, n);
}

// A copy of the node appended, without links; the source is read again by index after the append,
// which may move the array. The copy's index.
int grapheditor_copynode(kq_tgrapheditor* graph, int source)
{
    // The new node goes to the end of the array, so its index is the new count minus one.
    kq_grapheditor_insertnode(graph);
    const int copy = kq_grapheditor_getnbnode(graph) - 1;
    const kq_tgrapheditornode* from = kq_grapheditor_getindexednode(graph, source);
    kq_tgrapheditornode* to = kq_grapheditor_getindexednode(graph, copy);
    kq_str_copy(to->name, from->name);
    to->x = from->x;
    to->y = from->y;
    // Name and position are copied by hand above; the remainder goes through the same call that
    // the property window's "Copy" button uses.
    kq_grapheditor_takelook(to, from);
    return copy;
}

void grapheditor_createnode(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    kq_grapheditor_insertnode(s.graph);
    const int node = kq_grapheditor_getnbnode(s.graph) - 1;
    kq_tgrapheditornode* n = kq_grapheditor_getindexednode(s.graph, node);
    // The snap is applied here directly and not through kq_grapheditor_snapnode, so a new node
    // starts on the grid even when the graph shows tiny nodes.
    n->x = kq_grapheditor_snap(p.x);
    n->y = kq_grapheditor_snap(p.y - KQ_GRAPHEDITOR_TOP);
    kq_grapheditor_nodewindow(s.graph, node);
}

void grapheditor_deletenode(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    kq_grapheditor_deletenode(s.graph, kq_grapheditor_nodeat(s.graph, p.x, p.y));
}

// From the last index down, so that the indexes still to delete stay valid.
void grapheditor_selectdelete(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const std::vector<int> nodes = grapheditor_bandnodes(s, p);
    // With nodes 2, 5 and 7 in the band, 7 goes first, then 5, then 2. Going upwards, the removal
    // of 2 would shift the later nodes down and the stored 5 and 7 would name the wrong ones.
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) kq_grapheditor_deletenode(s.graph, *n);
}

void grapheditor_move(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int node = kq_grapheditor_nodeat(s.graph, p.x, p.y);
    if (node == -1) return;
    // kq_grapheditor_follow takes a span, so a single node is wrapped in an array that lives until
    // the drag is over.
    const int moving[] = {node};
    kq_grapheditor_follow(s, moving, {});
    // Snapping waits until the drop; during the drag the node follows the raw pointer movement.
    kq_grapheditor_snapnode(s.graph, node);
}

void grapheditor_selectmove(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const std::vector<int> nodes = grapheditor_bandnodes(s, p);
    // An empty band still enters the drag loop, which moves nothing and ends at the next click.
    kq_grapheditor_follow(s, nodes, {});
    grapheditor_snapnodes(s.graph, nodes);
}

void grapheditor_copy(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int node = kq_grapheditor_nodeat(s.graph, p.x, p.y);
    if (node == -1) return;
    // The copy is made before the drag and is the one that moves; the source stays where it was.
    const int copy[] = {grapheditor_copynode(s.graph, node)};
    kq_grapheditor_follow(s, copy, {});
    kq_grapheditor_snapnode(s.graph, copy[0]);
    kq_grapheditor_nodewindow(s.graph, copy[0]);
}

void grapheditor_selectcopy(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    std::vector<int> nodes = grapheditor_bandnodes(s, p);
    // Each source index is replaced in place by the index of its copy, so the drag and the snap
    // below work on the copies. Appending does not disturb the sources still to come: with 10
    // nodes and 2 and 5 selected, 5 becomes 10 and 2 becomes 11. Links between the selected nodes
    // are not carried over.
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) *n = grapheditor_copynode(s.graph, *n);
    kq_grapheditor_follow(s, nodes, {});
    grapheditor_snapnodes(s.graph, nodes);
}

void grapheditor_copyref(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int node = kq_grapheditor_nodeat(s.graph, p.x, p.y);
    // The same call as the "Import" button of the node window, without opening that window.
    if (node != -1) kq_grapheditor_importref(s.graph, kq_grapheditor_getindexednode(s.graph, node));
}

// A link is picked near its arrow tip, at the middle of its line.
bool grapheditor_neartip(kq_tgrapheditor* graph, const kq_tgrapheditornode& n, const kq_tgrapheditorlink& link,
                         tgrapheditorpoint p)
{
    const kq_tgrapheditornode* t = kq_grapheditor_getindexednode(graph, link.target);
    // The sum of both corners halved, plus half a node, is the middle of the line between the node
    // centres: corners at x 100 and 300 give 200 plus half the node width. For y,
    // KQ_GRAPHEDITOR_TOP is added to reach the pointer's screen coordinates.
    const float dx = static_cast<float>(p.x - (((n.x + t->x) >> 1) + (KQ_GRAPHEDITOR_NODEX >> 1)));
    const float dy = static_cast<float>(p.y - (((n.y + t->y) >> 1) + KQ_GRAPHEDITOR_TOP + (KQ_GRAPHEDITOR_NODEY >> 1)));
    // The reach is a circle: a pointer off by 6 and 7 pixels, about 9.2 away, picks the link; one
    // off by 8 and 8, about 11.3 away, does not.
    return kq_eng3d_fastsqrt(dx * dx + dy * dy) <= GRAPHEDITOR_LINKREACH;
}

void grapheditor_property(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    // Nodes and link tips are searched in one walk, each node's box before the tips of its own
    // links. A tip belonging to node 0 therefore wins over node 3 lying under the same point.
    for (int i = 0; i < kq_grapheditor_getnbnode(s.graph); ++i) {
        kq_tgrapheditornode* n = kq_grapheditor_getindexednode(s.graph, i);
        if (kq_grapheditor_nodeholds(s.graph, *n, p.x, p.y)) {
            kq_grapheditor_nodewindow(s.graph, i);
            return;
        }
        for (int l = 0; l < n->nblink; ++l)
            if (grapheditor_neartip(s.graph, *n, *kq_grapheditor_nodegetindexedlink(n, l), p)) {
                // A link is addressed by its source node's index and its place among that node's
                // links.
                kq_grapheditor_linkwindow(s.graph, i, l);
                return;
            }
    }
}

// A rubber line from the node's middle to the pointer; the first other node under the click becomes
// the new link's target.
void grapheditor_link(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int source = kq_grapheditor_nodeat(s.graph, p.x, p.y);
    if (source == -1) return;
    const int w = kq_grapheditor_getglobalnodesizex(s.graph), h = kq_grapheditor_getglobalnodesizey(s.graph);
    const kq_tgrapheditornode* n = kq_grapheditor_getindexednode(s.graph, source);
    // Worked out once before the loop, in screen coordinates, as nothing moves the node while the
    // line is being drawn.
    const int cx = n->x + (w >> 1), cy = n->y + (h >> 1) + KQ_GRAPHEDITOR_TOP;
    kq_grapheditor_loop(s, {}, [&] { grapheditor_invertedline(s.graph, cx, cy, kq_mouse_getposx(), kq_mouse_getposy()); });
    int target = -1;
    // The search is written out because kq_grapheditor_nodeat could answer with the source itself
    // and hide another node overlapping it. Skipping the source also means that this command
    // cannot link a node to itself.
    for (int i = 0; i < kq_grapheditor_getnbnode(s.graph) && target == -1; ++i)
        if (i != source && kq_grapheditor_nodeholds(s.graph, *kq_grapheditor_getindexednode(s.graph, i),
                                                    kq_mouse_getposx(), kq_mouse_getposy()))
            target = i;
    if (target == -1) return;
    kq_tgrapheditornode* owner = kq_grapheditor_getindexednode(s.graph, source);
    kq_grapheditor_nodeinsertlink(s.graph, owner, target);
    // nblink is read after the insertion, so the last index is that of the new link.
    kq_grapheditor_linkwindow(s.graph, source, owner->nblink - 1);
}

void grapheditor_unlink(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int node = kq_grapheditor_nodeat(s.graph, p.x, p.y);
    if (node == -1) return;
    // A node without links gives -1 before a list is opened, and nothing is removed.
    const int chosen = kq_grapheditor_chooselink(s.graph, node);
    if (chosen != -1) kq_grapheditor_nodedeletelink(kq_grapheditor_getindexednode(s.graph, node), chosen);
}

// Reaches a link through its node and a list of names, where "Property" needs the pointer on the
// arrow tip.
void grapheditor_linkproperty(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int node = kq_grapheditor_nodeat(s.graph, p.x, p.y);
    if (node == -1) return;
    const int chosen = kq_grapheditor_chooselink(s.graph, node);
    if (chosen != -1) kq_grapheditor_linkwindow(s.graph, node, chosen);
}

// The event's size follows the pointer from its corner until the click; a size drawn up or left
// then moves the corner instead.
void grapheditor_sizeevent(const kq_tgrapheditorsession& s, int event)
{
    kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(s.graph, event);
    // Passed as the step, not the overlay: the size is set before the graph is drawn, so the event
    // shows its new size in the same pass.
    kq_grapheditor_loop(s, [e] {
        e->width = kq_mouse_getposx() - e->x;
        e->height = kq_mouse_getposy() - KQ_GRAPHEDITOR_TOP - e->y;
    });
    // A corner at x 200 with the click at x 150 gives a width of -50; x becomes 150 and the width
    // 50, so the edge at 200 stays put. The hit test and the band test count on sizes that are not
    // negative.
    if (e->width < 0) {
        e->x += e->width;
        e->width = -e->width;
    }
    if (e->height < 0) {
        e->y += e->height;
        e->height = -e->height;
    }
}

void grapheditor_createevent(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    kq_grapheditor_insertevent(s.graph);
    const int event = kq_grapheditor_getnbevent(s.graph) - 1;
    kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(s.graph, event);
    // The press gives the first corner, and the click that ends grapheditor_sizeevent gives the
    // opposite one. Unlike a new node, the event is not snapped.
    e->x = p.x;
    e->y = p.y - KQ_GRAPHEDITOR_TOP;
    grapheditor_sizeevent(s, event);
    kq_grapheditor_eventwindow(s.graph, event);
}

void grapheditor_deleteevent(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    kq_grapheditor_deleteevent(s.graph, kq_grapheditor_eventat(s.graph, p.x, p.y));
}

// The corner is clicked anew over the screen as it stands, only the menu bar redrawn; then the size.
void grapheditor_editevent(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int event = kq_grapheditor_eventat(s.graph, p.x, p.y);
    if (event == -1) return;
    bool answered = true;
    // Ends on a left click or when the frame call answers 0, the same two ways out as
    // kq_grapheditor_loop, which is not used here because it would redraw the graph.
    do {
        kq_winbox_drawmenu(s.menubar);
        answered = kq_winbox_waitframe(GRAPHEDITOR_POPUP, kq_winbox_pointerframe()) != 0;
    } while (answered && kq_mouse_getleftbutton() != 1);
    kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(s.graph, event);
    e->x = kq_mouse_getposx();
    e->y = kq_mouse_getposy() - KQ_GRAPHEDITOR_TOP;
    // The old width and height need no reset, since the first step of this call overwrites both.
    grapheditor_sizeevent(s, event);
}

void grapheditor_moveevent(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int event = kq_grapheditor_eventat(s.graph, p.x, p.y);
    if (event == -1) return;
    const int moving[] = {event};
    // Events stay where they are dropped; there is no snap after the drag as there is for nodes.
    kq_grapheditor_follow(s, {}, moving);
}

void grapheditor_selectmoveevent(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    // The list is a temporary, but it lives until the end of the whole call, so the span made from
    // it stays valid throughout the drag.
    kq_grapheditor_follow(s, {}, grapheditor_bandevents(s, p));
}

// The source is read again by index after the append.
void grapheditor_copyevent(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    const int source = kq_grapheditor_eventat(s.graph, p.x, p.y);
    if (source == -1) return;
    kq_grapheditor_insertevent(s.graph);
    const int copy = kq_grapheditor_getnbevent(s.graph) - 1;
    const kq_tgrapheditorevent* from = kq_grapheditor_getindexedevent(s.graph, source);
    kq_tgrapheditorevent* to = kq_grapheditor_getindexedevent(s.graph, copy);
    kq_tfield* field = kq_field_copy(from->field);
    // Must come before the assignment below, which overwrites this pointer and would leave the new
    // event's own field unreachable.
    kq_field_free(to->field);
    *to = *from;
    // The assignment also copied the source's field pointer; putting the duplicate in its place
    // keeps the two events from sharing one field, which deleting or editing either would spoil
    // for the other.
    to->field = field;
    const int moving[] = {copy};
    kq_grapheditor_follow(s, {}, moving);
    kq_grapheditor_eventwindow(s.graph, copy);
}

void grapheditor_eventproperty(const kq_tgrapheditorsession& s, tgrapheditorpoint p)
{
    // Over empty ground the index is -1; kq_grapheditor_eventwindow returns without a window when
    // the index yields no event.
    kq_grapheditor_eventwindow(s.graph, kq_grapheditor_eventat(s.graph, p.x, p.y));
}

// The entry text is the key by which the menu's code is found, so it must match the text added to
// the pop-up menu letter for letter.
struct tgrapheditorpopupcommand {
    const char* entry;
    void (*run)(const kq_tgrapheditorsession&, tgrapheditorpoint);
};

// Row order has no effect here; the order shown comes from grapheditor_popupentries in the
// window's code. A command needs its text in both tables, and the separators appear in the other
// one alone.
const tgrapheditorpopupcommand grapheditor_popupcommands[] = {
    {"Create node", grapheditor_createnode},
    {"Delete node", grapheditor_deletenode},
    {"Select & delet", grapheditor_selectdelete},
    {"Move", grapheditor_move},
    {"Select & move", grapheditor_selectmove},
    {"Copy", grapheditor_copy},
    {"Select & copy", grapheditor_selectcopy},
    {"Copy ref", grapheditor_copyref},
    {"Property", grapheditor_property},
    {"Link", grapheditor_link},
    {"Unlink", grapheditor_unlink},
    {"Link property", grapheditor_linkproperty},
    {"Create event", grapheditor_createevent},
    {"Delete event", grapheditor_deleteevent},
    {"Edit event", grapheditor_editevent},
    {"Move event", grapheditor_moveevent},
    {"Sel&move event", grapheditor_selectmoveevent},
    {"Copy event", grapheditor_copyevent},
    {"Event property", grapheditor_eventproperty},
};

} // namespace

void kq_grapheditor_popupcommand(const kq_tgrapheditorsession& session)
{
    // Taken before the menu opens, as the pointer moves while an entry is being chosen.
    const tgrapheditorpoint p{kq_mouse_getposx(), kq_mouse_getposy()};
    const int code = kq_winbox_rollmenu(session.popup, 0, p.x, p.y);
    // A code that matches no row, as when nothing was chosen, runs no command.
    for (const tgrapheditorpopupcommand& c : grapheditor_popupcommands)
        if (code == kq_winbox_getmenu(session.popup, GRAPHEDITOR_POPUP, c.entry)) {
            c.run(session, p);
            return;
        }
}
