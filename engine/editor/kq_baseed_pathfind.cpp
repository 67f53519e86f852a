// The level's waypoint graphs in the editor: graphs (new, delete, files, rename, the graph window),
// their nodes (insert at the placement point, delete, the node window) and links (by hand, one way or
// both, automatically against the level's world), the runtime's building tools, and the route test
// that draws the way the route table gives between two nodes.
#include <cmath>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_pathfind.h"
#include "engine/render/kq_render.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Editor operations on the level's waypoint graphs: nearly every entry point turns a graph number
// into a graph through the shared chooser, then calls the kq_pathfind runtime on it. The two
// property windows work on a struct of edit copies that lives in the opening function's frame;
// their controls are created over its fields, and an apply function asks which controls fired and
// carries the values to the graph. Node and link operations loop over selection lists until one is
// cancelled, which the choosers report as a negative number. The route test borrows the 3D engine,
// sound and display, draws once, waits, and gives them back in reverse order.
constexpr char BASEED_GRAPHFILTER[] = "pfd";
// Links made by hand and automatic links share these, so both radius prompts start at 50 and are
// given the range 1 to 32767.
constexpr int BASEED_LINKRADIUS = 50, BASEED_LINKRADIUSMAX = 32767;
constexpr int BASEED_NODERADIUSMAX = 32768;
constexpr float BASEED_FLOORPROBE = 1.0f;  // the cylinder the nodes are dropped with
constexpr int BASEED_QUARTER = 2048;       // engine angle units

kq_tpathfind* baseed_graph(kq_tbase* base, int n) { return kq_base_getindexedpathfind(base, n); }

// Gives a graph number, or a negative one when there is no base or nothing was picked. Callers
// that need the number itself, to delete by it or hand it on, use this; the others use
// baseed_choosegraphof.
int baseed_choosegraph(kq_tbase* base, int n)
{
    if (base == nullptr) return -1;
    return kq_baseed_choose(n, kq_base_getnbpathfind(base), [base](int i) { return baseed_graph(base, i)->name; },
                            "Select pathfind");
}

// Callers test the result for null before using the graph, since a cancelled choice goes through
// the lookup as a negative number.
kq_tpathfind* baseed_choosegraphof(kq_tbase* base, int n) { return baseed_graph(base, baseed_choosegraph(base, n)); }

int baseed_choosenode(kq_tpathfind* graph, int n, const char* title)
{
    return kq_baseed_choose(n, kq_pathfind_getnbnode(graph),
                            [graph](int i) { return kq_pathfind_getnodename(graph, i); }, title);
}

// The target picked among the nodes the parent links to; -1 when cancelled.
int baseed_chooselinked(kq_tpathfind* graph, int parent, const char* title)
{
    // The choice is a position in the parent's link list, not a node number. If the parent links
    // to nodes 4 and 9, the second entry gives link 1, and only the lookup in the return turns
    // that into node 9.
    const int link = kq_baseed_choose(-1, kq_pathfind_getnodenblink(graph, parent), [graph, parent](int i) {
        return kq_pathfind_getnodename(graph, kq_pathfind_getnodelink(graph, parent, i));
    }, title);
    return link < 0 ? -1 : kq_pathfind_getnodelink(graph, parent, link);
}

// Links a and b both ways with the radius asked for.
void baseed_linkboth(kq_tpathfind* graph, int a, int b)
{
    // One prompt serves both directions, so the link and its way back carry the same radius.
    int32_t radius = BASEED_LINKRADIUS;
    kq_winbox_modify("Link radius", &radius, 1, BASEED_LINKRADIUSMAX, -1, -1);
    kq_pathfind_linknode(graph, a, b, static_cast<float>(radius));
    kq_pathfind_linknode(graph, b, a, static_cast<float>(radius));
}

// With both false only the link from a to b goes; a link from b to a stays and can still be
// travelled.
void baseed_unlink(kq_tpathfind* graph, int a, int b, bool both)
{
    kq_pathfind_unlinknode(graph, a, b);
    if (both) kq_pathfind_unlinknode(graph, b, a);
}

// The unlink operations: parent, then one of its targets, until a list is cancelled.
void baseed_unlinkloop(kq_tbase* base, int n, bool both)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    if (graph == nullptr) return;
    for (;;) {
        // Both lists are built afresh on each round, so a target unlinked a moment ago is no
        // longer offered under that parent.
        const int parent = baseed_choosenode(graph, -1, "Select parent node to unlink");
        if (parent < 0) return;
        const int target = baseed_chooselinked(graph, parent, "Select target node to unlink");
        if (target < 0) return;
        baseed_unlink(graph, parent, target, both);
    }
}

// Moves the whole graph so that node 0 lands on the point.
void baseed_movegraphto(kq_tpathfind* graph, float x, float y, float z)
{
    // The shift is the point minus node 0's position, applied to the whole graph so its shape is
    // kept. With node 0 at (10, 0, 5) and the point at (100, 20, 5), the graph moves by (90, 20,
    // 0).
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    kq_pathfind_getnodepos(graph, 0, &px, &py, &pz);
    kq_pathfind_move(graph, x - px, y - py, z - pz);
}

// Component axis (0 x, 1 y, 2 z) of a node's position set to value, or moved by delta.
void baseed_setnodeaxis(kq_tpathfind* graph, int node, int axis, float value)
{
    // The setter takes all three components, so the current position is read first and the other
    // two go back unchanged. The axis indexes the array directly and must be 0, 1 or 2.
    float p[3] = {};
    kq_pathfind_getnodepos(graph, node, &p[0], &p[1], &p[2]);
    p[axis] = value;
    kq_pathfind_setnodepos(graph, node, p[0], p[1], p[2]);
}

// Starts from the node's current position at each call, so the successive deltas of a drag add up.
void baseed_nudgenode(kq_tpathfind* graph, int node, int axis, int delta)
{
    float p[3] = {};
    kq_pathfind_getnodepos(graph, node, &p[0], &p[1], &p[2]);
    baseed_setnodeaxis(graph, node, axis, p[axis] + static_cast<float>(delta));
}

// Edits its own copy, starting from the id passed in; a caller that wants to keep the answer has
// to store the result.
int32_t baseed_idasked(const char* title, int32_t id)
{
    kq_winbox_idmodify(title, &id, -1, -1);
    return id;
}

// The row of buttons that place the graph or the node, at those x on line y.
constexpr const char* BASEED_PLACEBUTTONS[] = {"Move", "Goto camera", "Find floor", "Cursor cast", "Locate"};

void baseed_placebuttons(kq_twbwindow* window, const int (&x)[5], int y)
{
    for (int i = 0; i < 5; ++i) kq_baseed_propertybutton(window, BASEED_PLACEBUTTONS[i], BASEED_PLACEBUTTONS[i], x[i], y);
}

// ---- The graph window -------------------------------------------------------------------------------

struct baseed_graphwindow {
    kq_tbase* base;
    kq_tpathfind* graph;
    kq_twbwindow* window;
    char name[KQ_PATHFIND_NAMESIZE];
    int32_t mask;

    bool fired(const char* control) const { return kq_winbox_windowtestressource(window, control) != 0; }
};

void baseed_buildgraphwindow(baseed_graphwindow& w)
{
    kq_twbwindow* window = w.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 40, w.name, 0);
    // Set before the checkboxes are created over it. Each box owns one bit, 1u << axis: 1 for x, 2
    // for y and 4 for z, and the mask is what the \"Move\" drag is given.
    w.mask = KQ_BASEED_AXISALL;
    const char* const axes[] = {"Move x", "Move y", "Move z"};
    const int axisx[] = {2, 61, 114};
    for (int axis = 0; axis < 3; ++axis)
        kq_winbox_windowcreatecheckboxressource(window, axes[axis], axes[axis], axisx[axis], 14, 1u << axis, 0,
                                                &w.mask, 0);
    baseed_placebuttons(window, {2, 24, 75, 122, 173}, 24);
}

bool baseed_applygraph(baseed_graphwindow& w)
{
    kq_tpathfind* graph = w.graph;
    // All controls are asked before anything is acted on, so a live edit that runs in between
    // cannot change which of the other actions follow or what is returned.
    const bool name = w.fired("Name"), move = w.fired("Move"), camera = w.fired("Goto camera"),
               floor = w.fired("Find floor"), cast = w.fired("Cursor cast"), locate = w.fired("Locate");
    if (name) kq_pathfind_setname(graph, w.name);
    if (move)
        kq_baseed_liveedit(w.base, w.mask, [graph](int axis, int delta) {
            // The drag reports one axis at a time, so the other two components stay zero: axis 1
            // with delta 5 moves the graph by (0, 5, 0).
            float d[3] = {0.0f, 0.0f, 0.0f};
            d[axis] = static_cast<float>(delta);
            kq_pathfind_move(graph, d[0], d[1], d[2]);
        });
    if (camera) baseed_movegraphto(graph, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    if (floor) kq_pathfind_recaletofloor(graph, kq_base_getworld3d(w.base), BASEED_FLOORPROBE, 0);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // The cast is made only when its button fired, and the graph moves only when the cast
    // succeeds; otherwise it stays where it was.
    if (cast && kq_baseed_cursorcast(w.base, &x, &y, &z)) baseed_movegraphto(graph, x, y, z);
    if (locate) {
        // Read after all the moves above, so the point located is where node 0 stands now.
        kq_pathfind_getnodepos(graph, 0, &x, &y, &z);
        kq_baseed_locate(w.base, x, y, z);
    }
    // True for any control that fired, including \"Locate\", which leaves the graph as it is.
    return name || move || camera || floor || cast || locate;
}

// ---- The node window --------------------------------------------------------------------------------

struct baseed_nodewindow {
    kq_tbase* base;
    kq_tpathfind* graph;
    int node;
    kq_twbwindow* window;
    char name[KQ_PATHFIND_NAMESIZE];
    int32_t id, radius, pos[3], mask;

    bool fired(const char* control) const { return kq_winbox_windowtestressource(window, control) != 0; }
};

constexpr const char* BASEED_NODEPOS[] = {"Posx", "Posy", "Posz"};

// Fills the position fields from the node, once before the window is built and then as the refresh
// step handed to kq_baseed_propertyrun, since drags and the placing buttons change the node
// without going through these fields. Name, id and radius are not reloaded: their copies are kept
// up by the window itself.
void baseed_reloadnode(baseed_nodewindow& w)
{
    float p[3] = {};
    kq_pathfind_getnodepos(w.graph, w.node, &p[0], &p[1], &p[2]);
    for (int i = 0; i < 3; ++i) w.pos[i] = kq_baseed_fieldint(p[i]);
}

void baseed_buildnodewindow(baseed_nodewindow& w)
{
    kq_twbwindow* window = w.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 64, w.name, 0);
    kq_winbox_windowcreatelineressource(window, "Line", "", 2, 14, 298, 0);
    // The id is a button rather than an input field; its value is edited in a dialog that
    // baseed_applynode opens.
    kq_baseed_propertybutton(window, "Id", "Id", 2, 19);
    kq_winbox_windowcreateintinputressource(window, "Radius", "Radius", 74, 20, 10, 0, BASEED_NODERADIUSMAX,
                                            &w.radius, 0);
    // The rows are 12 apart, at y 32, 44 and 56, which leaves the button row below them at 68.
    for (int i = 0; i < 3; ++i)
        kq_winbox_windowcreateintinputressource(window, BASEED_NODEPOS[i], BASEED_NODEPOS[i], 2, 32 + 12 * i, 10,
                                                KQ_BASEED_POSMIN, KQ_BASEED_POSMAX, &w.pos[i], 0);
    kq_baseed_propertyaxes(window, 74, 32, &w.mask);
    // The padded text is only the caption. The control is named \"Link\", and that is the name
    // tested when it fires.
    kq_baseed_propertybutton(window, "Link", " Link ", 270, 19);
    kq_baseed_propertybutton(window, "Unlink", "Unlink", 270, 32);
    baseed_placebuttons(window, {2, 25, 77, 124, 175}, 68);
}

// " Link ": targets picked one after another (the node itself asks again), each linked both ways.
void baseed_nodelinks(kq_tpathfind* graph, int node)
{
    for (int target; (target = baseed_choosenode(graph, -1, "Select target node to link")) >= 0;)
        if (target != node) baseed_linkboth(graph, node, target);
}

// Takes away the link in both directions, the counterpart of baseed_nodelinks, which makes both.
void baseed_nodeunlinks(kq_tpathfind* graph, int node)
{
    for (int target; (target = baseed_chooselinked(graph, node, "Select target node to unlink")) >= 0;)
        baseed_unlink(graph, node, target, true);
}

// The buttons that put the node somewhere: drag, camera, floor, cursor; and "Locate". True when
// any fired.
bool baseed_placenode(baseed_nodewindow& w)
{
    kq_tpathfind* graph = w.graph;
    const int node = w.node;
    const bool move = w.fired("Move"), camera = w.fired("Goto camera"), floor = w.fired("Find floor"),
               cast = w.fired("Cursor cast"), locate = w.fired("Locate");
    if (move)
        kq_baseed_liveedit(w.base, w.mask, [graph, node](int axis, int delta) { baseed_nudgenode(graph, node, axis, delta); });
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Read after the drag, so the floor search starts from where the drag left the node.
    kq_pathfind_getnodepos(graph, node, &x, &y, &z);
    if (camera) {
        kq_baseed_takecamera(w.base);
        kq_pathfind_setnodepos(graph, node, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    }
    float floory = 0.0f;
    // Only the height changes; x and z are kept. When no floor is found the node is not touched.
    if (floor && kq_baseed_findfloor(w.base, x, y, z, &floory))
        kq_pathfind_setnodepos(graph, node, x, floory, z);
    if (cast && kq_baseed_cursorcast(w.base, &x, &y, &z)) kq_pathfind_setnodepos(graph, node, x, y, z);
    // Read once more because the camera, floor and cursor steps may have moved the node, and
    // \"Locate\" has to use its final place.
    kq_pathfind_getnodepos(graph, node, &x, &y, &z);
    if (locate) kq_baseed_locate(w.base, x, y, z);
    return move || camera || floor || cast || locate;
}

// Carries each fired control to the node. The return value tells kq_baseed_propertyrun whether
// anything fired.
bool baseed_applynode(baseed_nodewindow& w)
{
    kq_tpathfind* graph = w.graph;
    const bool name = w.fired("Name"), id = w.fired("Id"), radius = w.fired("Radius"), link = w.fired("Link"),
               unlink = w.fired("Unlink");
    if (name) kq_pathfind_setnodename(graph, w.node, w.name);
    if (id) {
        // The answer is kept in w.id as well as set on the node, because
        // kq_baseed_pathfindnodeproperty writes w.id back once the window closes; a stale copy
        // would undo the change.
        w.id = baseed_idasked("Node Id", w.id);
        kq_pathfind_setnodeid(graph, w.node, w.id);
    }
    if (radius) kq_pathfind_setnoderadius(graph, w.node, static_cast<float>(w.radius));
    bool typed = false;
    for (int i = 0; i < 3; ++i) {
        // Only an axis that was typed is written, so the others keep their fractions. With the
        // node at (10.5, 0, 3.25), typing 20 in Posy gives (10.5, 20, 3.25); writing all three
        // fields would round x and z.
        if (!w.fired(BASEED_NODEPOS[i])) continue;
        typed = true;
        baseed_setnodeaxis(graph, w.node, i, static_cast<float>(w.pos[i]));
    }
    if (link) baseed_nodelinks(graph, w.node);
    if (unlink) baseed_nodeunlinks(graph, w.node);
    // Called on its own line and not inside the return expression, where || would skip the placing
    // buttons whenever an earlier control had fired.
    const bool placed = baseed_placenode(w);
    return name || id || radius || typed || link || unlink || placed;
}

// ---- The route test ---------------------------------------------------------------------------------

struct baseed_routeview {
    float camx, camy, camz;
    kq_teng3dmatrix matrix;
    int red;
};

// The arrow head from a to b: its spread shows the route's radius.
void baseed_drawstep(const baseed_routeview& v, kq_tpathfind* graph, int a, int b, float radius)
{
    float ax = 0.0f, ay = 0.0f, az = 0.0f, bx = 0.0f, by = 0.0f, bz = 0.0f;
    kq_pathfind_getnodepos(graph, a, &ax, &ay, &az);
    kq_pathfind_getnodepos(graph, b, &bx, &by, &bz);
    kq_render_fastsphere3d(v.camx, v.camy, v.camz, &v.matrix, ax, ay, az, kq_pathfind_getnoderadius(graph, a), v.red);
    kq_render_fastsphere3d(v.camx, v.camy, v.camz, &v.matrix, bx, by, bz, kq_pathfind_getnoderadius(graph, b), v.red);
    float dx = bx - ax, dy = by - ay, dz = bz - az;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Scaled to length 1 so that the radius alone sets the spread: (30, 0, 40) has length 50 and
    // becomes (0.6, 0, 0.8). For two nodes at the same place the division is skipped and the
    // direction stays zero.
    if (length > 0.0f) dx /= length, dy /= length, dz /= length;
    const int turns[4][2] = {{0, BASEED_QUARTER}, {0, -BASEED_QUARTER}, {BASEED_QUARTER, 0}, {-BASEED_QUARTER, 0}};
    for (const auto& turn : turns) {
        float ox = 0.0f, oy = 0.0f, oz = 0.0f;
        kq_eng3d_rotatepoint3d(dx, dy, dz, turn[0], turn[1], 0, &ox, &oy, &oz);
        kq_render_fastline3d(v.camx, v.camy, v.camz, &v.matrix, bx, by, bz, ax + ox * radius, ay + oy * radius,
                             az + oz * radius, v.red);
    }
}

// The way from start to the destination, step by step. A route table read from a file may loop, so
// the walk takes at most as many steps as there are nodes.
void baseed_drawroute(const baseed_routeview& v, kq_tpathfind* graph, int start, int destination)
{
    int current = start;
    // The table gives only the next node towards the destination, so the walk asks again from each
    // node it reaches. With 4 nodes and a table that sends 1 to 2 and 2 back to 1, it stops after
    // 4 steps.
    for (int step = 0; step < kq_pathfind_getnbnode(graph); ++step) {
        // Starts at -1 so that a lookup that sets no next node ends the walk, just as a nonzero
        // result does.
        int32_t next = -1;
        float radius = 0.0f, length = 0.0f;
        if (kq_pathfind_getnodeway(graph, current, destination, &next, &radius, &length) != 0 || next < 0) return;
        baseed_drawstep(v, graph, current, next, radius);
        current = next;
    }
}

// Shows the screen until the right button is freshly pressed (or a headless run's input ends).
void baseed_waitright()
{
    for (;;) {
        kq_screen_flush();
        // The key queue is emptied on each frame; the flag only tells kq_winbox_waitframe that
        // there was input. No key ends the wait.
        bool active = false;
        while (kq_keyboard_inkey() != 0) active = true;
        // Only the value 1 counts as a fresh press, so a button still held from an earlier click
        // does not close the view at once.
        if (kq_mouse_getrightbutton() == 1) return;
        if (!kq_winbox_waitframe("Route test", active)) return;
    }
}

} // namespace

void kq_baseed_pathfindinsert(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_tpathfind* graph = kq_pathfind_new();
    char name[KQ_PATHFIND_NAMESIZE] = {};
    kq_winbox_stringmodify("Pathfind name", name, -1, -1);
    kq_pathfind_setname(graph, name);
    kq_base_insertpathfind(base, graph);
}

void kq_baseed_pathfinddelete(kq_tbase* base, int n)
{
    // A missing base or a cancelled list gives a negative number, and then nothing is deleted.
    n = baseed_choosegraph(base, n);
    if (n >= 0) kq_base_deletepathfind(base, n);
}

void kq_baseed_pathfindload(kq_tbase* base, const char* filename)
{
    char path[KQ_STR_BUFFERSIZE];
    // The base is tested first, so no file name is asked for when there is nowhere to put the
    // graph.
    if (base == nullptr || !kq_baseed_filename(filename, "Load pathfind", BASEED_GRAPHFILTER, path)) return;
    kq_tpathfind* graph = kq_baseed_loaded(kq_pathfind_load(path), "Pathfind", filename, path);
    if (graph != nullptr) kq_base_insertpathfind(base, graph);
}

void kq_baseed_pathfindsave(kq_tbase* base, int n, const char* filename)
{
    // The graph is settled before the file name: the test below asks for a path only when there is
    // a graph to save.
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    char path[KQ_STR_BUFFERSIZE];
    // The saver replaces the file whole, and keeps the old one when the new one cannot be written.
    if (graph != nullptr && kq_baseed_filename(filename, "Save pathfind", BASEED_GRAPHFILTER, path)) kq_pathfind_save(graph, path);
}

void kq_baseed_pathfindrename(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    // The dialog edits the graph's own name buffer in place, so no kq_pathfind_setname call
    // follows.
    if (graph != nullptr) kq_winbox_stringmodify("Pathfind name", kq_pathfind_getname(graph), -1, -1);
}

void kq_baseed_pathfindproperty(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    if (graph == nullptr) return;
    baseed_graphwindow w{base, graph, kq_baseed_propertywindow("Pathfind property", 203, 36), {}, 0};
    // The copy must be filled before the window is built over it, so that the name field opens
    // with the current name.
    kq_str_copy(w.name, graph->name);
    baseed_buildgraphwindow(w);
    // The refresh step is empty because the name and the axis boxes are not changed by moving the
    // graph. Both callbacks run while w is still in scope, which the capture by reference relies
    // on.
    kq_baseed_propertyrun(w.window, [&w] { return baseed_applygraph(w); }, [] {});
}

void kq_baseed_pathfindinsertnode(kq_tbase* base, int n)
{
    // The number is kept, not just the graph, because it is passed on to the node window below;
    // that way the graph chosen here is the one opened there.
    n = baseed_choosegraph(base, n);
    kq_tpathfind* graph = baseed_graph(base, n);
    if (graph == nullptr) return;
    kq_pathfind_insertnode(graph);
    // The new node is taken to be the last one: with 6 nodes after the insertion it is number 5.
    const int node = kq_pathfind_getnbnode(graph) - 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_baseed_placementpoint(base, &x, &y, &z);
    // Placed before the window opens, since the window fills its position fields from the node
    // when it starts.
    kq_pathfind_setnodepos(graph, node, x, y, z);
    kq_baseed_pathfindnodeproperty(base, n, node);
}

void kq_baseed_pathfinddeletenode(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    if (graph == nullptr) return;
    // The list is shown again after each deletion, so every pick is a number in the graph as it
    // stands then and not one from before.
    for (int node; (node = baseed_choosenode(graph, -1, "Select node to delete")) >= 0;)
        kq_pathfind_deletenode(graph, node);
}

void kq_baseed_pathfindnodeproperty(kq_tbase* base, int n, int node)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    node = baseed_choosenode(graph, node, "Select node");
    if (node < 0) return;
    // Filled by position, so the values must follow the field order of baseed_nodewindow. The
    // zeros are replaced from the node in the lines below, before any control is created.
    baseed_nodewindow w{base, graph, node, kq_baseed_propertywindow("Node property", 300, 80), {}, 0, 0, {}, 0};
    kq_str_copy(w.name, kq_pathfind_getnodename(graph, node));
    w.id = kq_pathfind_getnodeid(graph, node);
    w.radius = kq_baseed_fieldint(kq_pathfind_getnoderadius(graph, node));
    baseed_reloadnode(w);
    baseed_buildnodewindow(w);
    kq_baseed_propertyrun(w.window, [&w] { return baseed_applynode(w); }, [&w] { baseed_reloadnode(w); });
    // Name, radius and id are written once more from the edit copies when the window closes. The
    // position is left out on purpose: its edits have already reached the node, and the whole
    // numbers in pos would drop its fractions.
    kq_pathfind_setnodename(graph, node, w.name);
    kq_pathfind_setnoderadius(graph, node, static_cast<float>(w.radius));
    kq_pathfind_setnodeid(graph, node, w.id);
}

void kq_baseed_pathfindlinknode(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    if (graph == nullptr) return;
    for (;;) {
        const int parent = baseed_choosenode(graph, -1, "Select parent node");
        if (parent < 0) return;
        const int target = baseed_choosenode(graph, -1, "Select target node to link");
        if (target < 0) return;
        // Picking the parent as its own target makes no link and goes back to the parent list.
        // Cancelling either list ends the operation.
        if (target != parent) baseed_linkboth(graph, parent, target);
    }
}

void kq_baseed_pathfindunlinksinglenode(kq_tbase* base, int n) { baseed_unlinkloop(base, n, false); }

void kq_baseed_pathfindunlinknode(kq_tbase* base, int n) { baseed_unlinkloop(base, n, true); }

void kq_baseed_pathfindunlinkall(kq_tbase* base, int n) { kq_pathfind_unlinkall(baseed_choosegraphof(base, n)); }

void kq_baseed_pathfindtest(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    // Asked before anything is installed, so cancelling here can return at once with nothing to
    // give back. After the installs below there is no early return, and each path reaches the
    // teardown at the end.
    const int start = baseed_choosenode(graph, -1, "Select parent node");
    if (start < 0) return;
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_baseed_installdisplay(base);
    baseed_routeview view{};
    int32_t ax = 0, ay = 0, az = 0;
    kq_base_getcamerapos(base, &view.camx, &view.camy, &view.camz);
    kq_base_getcameraang(base, &ax, &ay, &az);
    const int destination = baseed_choosenode(graph, -1, "Select target node to link");
    // Without a destination, or with the start picked again, nothing is drawn, but the wait and
    // the teardown still run.
    if (destination >= 0 && destination != start) {
        // The level is displayed first so that the route is drawn over it.
        kq_baseed_display(base);
        kq_eng3d_angletomatrixxzy(&view.matrix, ax, ay, az);
        view.red = kq_bitmap_pixelconvert24to16(255, 0, 0);
        baseed_drawroute(view, graph, start, destination);
    }
    baseed_waitright();
    // Given back in the reverse of the order above: display, then sound, then the 3D engine.
    kq_baseed_uninstalldisplay(base);
    kq_sound_reset();
    kq_eng3d_uninstall();
}

void kq_baseed_pathfindtessellate(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    if (graph == nullptr) return;
    // The id prompt starts at 1 and comes up only once a graph has been chosen.
    kq_pathfind_tessellate(graph, kq_base_getworld3d(base), baseed_idasked("Collision id", 1));
}

void kq_baseed_pathfindautolink(kq_tbase* base, int n)
{
    kq_tpathfind* graph = baseed_choosegraphof(base, n);
    if (graph == nullptr) return;
    int32_t radius = BASEED_LINKRADIUS;
    kq_winbox_modify("Link radius", &radius, 1, BASEED_LINKRADIUSMAX, -1, -1);
    // Kept in a local so that the id is asked after the radius; C++ does not fix the order in
    // which call arguments are evaluated. The single radius goes to the whole automatic linking,
    // unlike linking by hand, which asks for each pair.
    const int32_t id = baseed_idasked("Collision id", 1);
    kq_pathfind_autolink(graph, kq_base_getworld3d(base), id, static_cast<float>(radius));
}

void kq_baseed_pathfindcleanup(kq_tbase* base, int n) { kq_pathfind_cleanup(baseed_choosegraphof(base, n)); }

void kq_baseed_pathfindbuildway(kq_tbase* base, int n) { kq_pathfind_buildway(baseed_choosegraphof(base, n)); }
