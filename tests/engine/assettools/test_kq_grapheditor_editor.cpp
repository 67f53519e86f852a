// The graph editor as a user meets it, headless: the graph drawn on the screen, and the editor driven
// through the desk (menu bar, pop-up menu, drags, property windows) with the dialogs answered by
// hooks; the graph it returns, the files it writes and a presented frame are checked.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/files/kq_file.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr const char* kPopup[] = {
    "Create node", "Delete node", "Select & delet", "Move", "Select & move", "Copy", "Select & copy",
    "Copy ref", "Property", "-", "Link", "Unlink", "Link property", "-",
    "Create event", "Delete event", "Edit event", "Move event", "Sel&move event", "Copy event", "Event property",
};

uint16_t rgb565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// The frame presented in the frame asked for, kept when it is presented.
std::map<uint32_t, KqPicture> grapheditor_frames;

void grapheditor_keepframe()
{
    auto kept = grapheditor_frames.find(KPADHostGetFrame());
    if (kept == grapheditor_frames.end()) return;
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (VIHostReadFrame(rgb, &width, &height)) kept->second = KqPicture{width, height, rgb};
}

class GraphEditor : public KqQuillTest {
protected:
    kq_tgrapheditor* graph = nullptr;

    void SetUp() override
    {
        KqQuillTest::SetUp();
        graph = kq_grapheditor_new();
        use([] {}, [this] { kq_grapheditor_free(graph); });
    }

    int node(int x, int y, int r, int g, int b, const char* name = "")
    {
        kq_grapheditor_insertnode(graph);
        const int index = kq_grapheditor_getnbnode(graph) - 1;
        kq_tgrapheditornode* n = kq_grapheditor_getindexednode(graph, index);
        n->x = x;
        n->y = y;
        n->color[0] = 255, n->color[1] = r, n->color[2] = g, n->color[3] = b;
        kq_str_copy(n->name, name);
        return index;
    }

    void link(int from, int to, int r, int g, int b)
    {
        kq_tgrapheditornode* n = kq_grapheditor_getindexednode(graph, from);
        kq_grapheditor_nodeinsertlink(graph, n, to);
        kq_tgrapheditorlink* l = kq_grapheditor_nodegetindexedlink(n, n->nblink - 1);
        l->color[1] = r, l->color[2] = g, l->color[3] = b;
    }

    kq_tgrapheditornode* nodeat(int index) { return kq_grapheditor_getindexednode(graph, index); }
};

// ---- The display ---------------------------------------------------------------------------------

TEST_F(GraphEditor, ANewGraphIsAWhiteScreen)
{
    fill(0);
    kq_grapheditor_display(graph);
    const std::vector<uint16_t> screen = screenpixels();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0xffff), static_cast<long>(screen.size()));
}

// Nodes lie 12 pixels below their graph point: a coloured box with a white strip in normal mode, a
// 4 x 4 square in tiny mode.
TEST_F(GraphEditor, NodesAreDrawnBelowTheMenuBarInEitherMode)
{
    node(16, 40, 200, 0, 0);
    kq_grapheditor_display(graph);
    const uint16_t red = rgb565(200, 0, 0);
    EXPECT_EQ(pixel(16, 52), red);
    EXPECT_EQ(pixel(16, 51), 0xffff) << "above the node";
    EXPECT_EQ(pixel(143, 83), red);
    EXPECT_EQ(pixel(144, 83), 0xffff) << "right of the node";
    EXPECT_EQ(pixel(16, 75), red) << "the strip leaves the node's edge";
    EXPECT_EQ(pixel(120, 75), 0xffff) << "the strip";

    kq_grapheditor_settinynode(graph, 1);
    kq_grapheditor_display(graph);
    EXPECT_EQ(pixel(19, 55), red);
    EXPECT_EQ(pixel(20, 55), 0xffff);
    EXPECT_EQ(pixel(19, 56), 0xffff);
}

// The arrow sits at the middle of the line and its barbs lean back toward the source node.
TEST_F(GraphEditor, ALinksArrowPointsAtItsTarget)
{
    const int a = node(0, 100, 0, 200, 0);
    const int b = node(200, 100, 0, 200, 0);
    link(a, b, 0, 0, 248);
    kq_grapheditor_display(graph);
    const uint16_t blue = rgb565(0, 0, 248);
    // The tip is at (164, 128); barbs of about 7 pixels lean back toward the source on the left.
    const auto bluein = [&](int x, int y, int w, int h) {
        const std::vector<uint16_t> pixels = area(x, y, w, h);
        return std::count(pixels.begin(), pixels.end(), blue);
    };
    EXPECT_EQ(pixel(150, 128), blue) << "the line between the middles";
    EXPECT_GE(bluein(158, 129, 6, 6), 3) << "a barb below the line, toward the source";
    EXPECT_GE(bluein(158, 122, 6, 6), 3) << "a barb above it";
    EXPECT_EQ(bluein(165, 120, 10, 8) + bluein(165, 129, 10, 8), 0) << "nothing toward the target";

    kq_grapheditor_settinynode(graph, 1);
    kq_grapheditor_display(graph);
    EXPECT_EQ(bluein(158, 129, 6, 6) + bluein(158, 122, 6, 6), 0) << "no arrow in tiny mode";
    EXPECT_EQ(pixel(100, 114), blue) << "the line joins the squares' middles";
}

// A node shows the first 30 characters of its name; a link shows its whole name.
TEST_F(GraphEditor, LongNodeNamesAreCutAndLinkNamesAreNot)
{
    const auto screen = [this](const std::string& nodename, const std::string& linkname) {
        kq_grapheditor_freenode(graph);
        const int a = node(0, 100, 0, 0, 0, nodename.c_str());
        const int b = node(500, 100, 0, 0, 0);
        link(a, b, 0, 0, 0);
        kq_str_copy(kq_grapheditor_nodegetindexedlink(nodeat(a), 0)->name, linkname.c_str());
        kq_grapheditor_display(graph);
        return screenpixels();
    };
    const std::string w30(30, 'W'), w40(40, 'W');
    EXPECT_EQ(screen(w40, ""), screen(w30, ""));
    EXPECT_NE(screen("", w40), screen("", w30));
}

TEST_F(GraphEditor, AnEventOfAlphaZeroShowsOnlyItsName)
{
    kq_grapheditor_insertevent(graph);
    kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(graph, 0);
    e->x = 100, e->y = 100, e->width = 60, e->height = 40;
    e->color[0] = 0;
    kq_grapheditor_display(graph);
    EXPECT_EQ(area(100, 112, 30, 20), std::vector<uint16_t>(30 * 20, 0xffff));
    e->color[0] = 255;
    kq_grapheditor_display(graph);
    EXPECT_EQ(pixel(101, 113), rgb565(0, 128, 0));
}

// ---- The editor through the desk ------------------------------------------------------------------

class GraphEditorRun : public GraphEditor {
protected:
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;
    std::string desk;
    uint32_t f = 0;

    void SetUp() override
    {
        GraphEditor::SetUp();
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
        use([] { VIHostSetPresentHook(grapheditor_keepframe); }, [] { VIHostSetPresentHook(nullptr); });
        grapheditor_frames.clear();
        f = KPADHostGetFrame() + 4;
    }

    // One frame of the desk: the pointer there, the buttons held.
    void at(int x, int y, const char* buttons = nullptr)
    {
        desk += std::to_string(f++) + " desk pointer " + std::to_string(x) + " " + std::to_string(y) +
                (buttons ? std::string(" buttons ") + buttons : std::string()) + "\n";
    }
    void click(int x, int y, const char* button = "left")
    {
        at(x, y);
        at(x, y, button);
        at(x, y);
    }
    // Rows of a drop-down under the bar, and of the pop-up menu opened at y.
    static int menurow(int row, int y = 18) { return y + 10 + row * kq_winbox_getfontsizey(2) + 1; }
    // A right press at p, then the pop-up entry clicked.
    void popup(int px, int py, const char* entry)
    {
        click(px, py, "right");
        int row = 0;
        while (std::strcmp(kPopup[row], entry) != 0) ++row;
        click(px + 14, menurow(row, py));
    }
    // An entry of the menu bar: the title in slot `slot`, then its row.
    void menu(int slot, int row)
    {
        click(kq_winbox_menuslotx(slot) + 4, 4);
        click(kq_winbox_menuslotx(slot) + 14, menurow(row));
    }
    // The property window of that size closed by its close control.
    void closewindow(int sizex, int sizey)
    {
        const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
        const int header = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]);
        click(centredx(sizex, 2 * sizex + border - 3), centredy(sizey, 5 - header));
    }
    // "File", "Exit", answered Ok by the request hook; the graph the editor returns.
    kq_tgrapheditor* run(kq_tgrapheditor* given)
    {
        menu(0, 6);
        script(desk);
        return kq_grapheditor_launch(given);
    }
    // Runs the editor on the fixture's graph and keeps the result in its place.
    void run()
    {
        graph = run(graph);
        ASSERT_NE(graph, nullptr);
    }
};

TEST_F(GraphEditorRun, LaunchedWithNothingAndLeftAtOnceGivesAnEmptyWhiteGraph)
{
    kq_grapheditor_free(graph);
    graph = nullptr;
    run();
    EXPECT_STREQ(kq_grapheditor_getname(graph), "");
    EXPECT_EQ(kq_grapheditor_getnbnode(graph), 0);
    EXPECT_EQ(graph->backcolor[1] + graph->backcolor[2] + graph->backcolor[3], 3 * 255);
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"Do you want to quit graph editor?"});
}

TEST_F(GraphEditorRun, ExitCancelledGoesOn)
{
    node(0, 40, 0, 0, 0);
    quill_dialogs.requests = {-1};
    menu(0, 6);
    run();
    EXPECT_EQ(quill_dialogs.asked.size(), 2u);
    EXPECT_EQ(kq_grapheditor_getnbnode(graph), 1);
}

// A node is created at the pointer's graph point snapped in both modes; its window is closed.
TEST_F(GraphEditorRun, CreateNodeSnapsThePointersGraphPoint)
{
    for (int tiny : {0, 1}) {
        SCOPED_TRACE(tiny);
        desk.clear();
        kq_grapheditor_settinynode(graph, tiny);
        kq_grapheditor_freenode(graph);
        popup(101, 57, "Create node");
        closewindow(300, 38);
        run();
        ASSERT_EQ(kq_grapheditor_getnbnode(graph), 1);
        EXPECT_EQ(nodeat(0)->x, 104);
        EXPECT_EQ(nodeat(0)->y, 48);
        EXPECT_EQ(nodeat(0)->bitmap, -1);
        f = KPADHostGetFrame() + 4;
    }
}

// A drag of (13, 5) ends snapped at (16, 8), or where it was let go in tiny mode; "Move" to x -5
// ends at -8.
TEST_F(GraphEditorRun, DragsAndMovesSnapUnlessNodesAreTiny)
{
    for (int tiny : {0, 1}) {
        SCOPED_TRACE(tiny);
        desk.clear();
        kq_grapheditor_freenode(graph);
        kq_grapheditor_settinynode(graph, tiny);
        node(0, 40, 0, 0, 0);
        at(2, 54);
        at(2, 54, "left");
        at(15, 59, "left");
        at(15, 59);
        run();
        EXPECT_EQ(nodeat(0)->x, tiny ? 13 : 16);
        EXPECT_EQ(nodeat(0)->y, tiny ? 45 : 48);
        f = KPADHostGetFrame() + 4;
    }
    desk.clear();
    kq_grapheditor_settinynode(graph, 0);
    nodeat(0)->x = 0;
    nodeat(0)->y = 40;
    popup(2, 54, "Move");
    const int entryx = 2 + 14, entryy = menurow(3, 54);
    at(entryx - 5, entryy);
    click(entryx - 5, entryy);
    run();
    EXPECT_EQ(nodeat(0)->x, -8);
}

// A press on empty space pans every node; events stay. Of two overlapping nodes the lower index is
// dragged.
TEST_F(GraphEditorRun, PansMoveNodesButNotEventsAndOverlapsDragTheFirst)
{
    node(0, 40, 0, 0, 0);
    node(8, 40, 0, 0, 0);
    node(300, 200, 0, 0, 0);
    kq_grapheditor_insertevent(graph);
    at(20, 60);
    at(20, 60, "left");
    at(36, 68, "left");
    at(36, 68);
    at(500, 400);
    at(500, 400, "left");
    at(516, 408, "left");
    at(516, 408);
    run();
    EXPECT_EQ(nodeat(0)->x, 32);
    EXPECT_EQ(nodeat(1)->x, 24) << "the second node only panned";
    EXPECT_EQ(nodeat(2)->x, 320) << "snapped after the pan";
    EXPECT_EQ(nodeat(2)->y, 208);
    EXPECT_EQ(kq_grapheditor_getindexedevent(graph, 0)->x, 0);
}

// Deleting node 1 of 0 -> 1, 0 -> 2 keeps node 0's link to the former node 2, now 1; a band over
// nodes 0 and 2 deletes both.
TEST_F(GraphEditorRun, DeletingNodesRenumbersLinks)
{
    node(0, 40, 0, 0, 0);
    node(200, 40, 0, 0, 0);
    node(400, 40, 0, 0, 0);
    link(0, 1, 0, 0, 0);
    link(0, 2, 0, 0, 0);
    popup(210, 60, "Delete node");
    run();
    ASSERT_EQ(kq_grapheditor_getnbnode(graph), 2);
    ASSERT_EQ(nodeat(0)->nblink, 1);
    EXPECT_EQ(kq_grapheditor_nodegetindexedlink(nodeat(0), 0)->target, 1);

    desk.clear();
    f = KPADHostGetFrame() + 4;
    node(200, 300, 0, 0, 0); // between the two in index order, outside the band
    kq_str_copy(nodeat(2)->name, "kept");
    popup(600, 100, "Select & delet");
    click(0, 40); // the band from bottom-right to top-left holds nodes 0 and 1 whole
    run();
    ASSERT_EQ(kq_grapheditor_getnbnode(graph), 1);
    EXPECT_STREQ(nodeat(0)->name, "kept");
}

// The band's right border is outside it: a node whose right edge lies on it is not taken.
TEST_F(GraphEditorRun, SelectAndCopyTakesWholeNodesAndCopiesNoLinks)
{
    node(0, 40, 10, 20, 30, "a");
    node(200, 40, 0, 0, 0, "b");
    node(400, 40, 0, 0, 0, "edge");
    link(0, 1, 0, 0, 0);
    // The band from (0, 52) to (528, 84): node "edge" ends at x 528, y 72 + 12.
    popup(0, 52, "Select & copy");
    click(528, 90);
    at(528, 90);
    click(528, 98); // the copies follow the pointer down by 8
    run();
    ASSERT_EQ(kq_grapheditor_getnbnode(graph), 5);
    EXPECT_STREQ(nodeat(3)->name, "b") << "the last collected node is copied first";
    EXPECT_STREQ(nodeat(4)->name, "a");
    EXPECT_EQ(nodeat(4)->y, 48);
    EXPECT_EQ(nodeat(4)->color[1], 10);
    EXPECT_EQ(nodeat(3)->nblink + nodeat(4)->nblink, 0);
}

TEST_F(GraphEditorRun, LinksJoinTwoNodesAndNeverANodeToItself)
{
    node(0, 40, 0, 0, 0);
    node(200, 40, 0, 0, 0);
    popup(10, 60, "Link");
    click(20, 60); // released on the source itself
    popup(10, 60, "Link");
    click(210, 60);
    closewindow(300, 38);
    run();
    ASSERT_EQ(nodeat(0)->nblink, 1);
    const kq_tgrapheditorlink* l = kq_grapheditor_nodegetindexedlink(nodeat(0), 0);
    EXPECT_EQ(l->target, 1);
    EXPECT_EQ(l->color[0] + l->color[1] + l->color[2] + l->color[3], 255 + 128);
}

// "Property" opens a link's window 8 pixels from its arrow tip and nothing at 11: the window's
// "Import" lists the references once.
TEST_F(GraphEditorRun, PropertyPicksALinkNearItsTip)
{
    node(0, 40, 0, 0, 0);
    node(200, 40, 0, 0, 0);
    link(0, 1, 0, 0, 0);
    kq_grapheditor_insertref(graph);
    kq_str_copy(kq_grapheditor_getindexedref(graph, 0)->type, "R");
    for (int y : {76, 79}) { // the tip is at (164, 68)
        popup(164, y, "Property");
        click(centredx(300, 446), centredy(38, 56));
        closewindow(300, 38);
    }
    run();
    EXPECT_EQ(std::count(quill_dialogs.asked.begin(), quill_dialogs.asked.end(), "R"), 1);
}

// An event drawn up and left of the press gets a positive size and its corner at the pointer.
TEST_F(GraphEditorRun, CreateEventDrawnUpAndLeft)
{
    popup(300, 300, "Create event");
    at(280, 290);
    click(280, 290);
    closewindow(300, 38);
    run();
    ASSERT_EQ(kq_grapheditor_getnbevent(graph), 1);
    const kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(graph, 0);
    EXPECT_EQ(e->x, 280);
    EXPECT_EQ(e->y, 278);
    EXPECT_EQ(e->width, 20);
    EXPECT_EQ(e->height, 10);
}

// ---- Files and items through the menu bar ---------------------------------------------------------

TEST_F(GraphEditorRun, SaveAsksForAPathThenKeepsABackup)
{
    node(0, 40, 0, 0, 0, "first");
    quill_dialogs.paths = {"a.grp"};
    menu(0, 2); // Save: no path yet, so the "Save graph" selector
    run();
    EXPECT_EQ(quill_dialogs.asked.front(), "grp");
    EXPECT_STREQ(ptr_tglobalgrapheditor, "a.grp");
    const int first = kq_file_getsize("a.grp");
    ASSERT_GT(first, 0);

    desk.clear();
    f = KPADHostGetFrame() + 4;
    quill_dialogs = {};
    quill_dialogs.paths = {"a.grp"};
    menu(0, 1); // Load
    menu(0, 2); // Save
    kq_grapheditor_free(graph);
    graph = kq_grapheditor_new();
    run();
    ASSERT_EQ(kq_grapheditor_getnbnode(graph), 1);
    EXPECT_STREQ(nodeat(0)->name, "first");
    EXPECT_EQ(kq_file_getsize("a.grp.bak"), first);
}

// The save goes aside and replaces the file once whole: a write cut short by a full disc leaves the
// old file, after its backup was made.
TEST_F(GraphEditorRun, ASaveCutShortKeepsTheOldFile)
{
    node(0, 40, 0, 0, 0, "first");
    kq_grapheditor_save(graph, "a.grp");
    const int first = kq_file_getsize("a.grp");
    node(200, 40, 0, 0, 0, "second");
    kq_str_copy(ptr_tglobalgrapheditor, "a.grp");
    host->budget = first; // room for the backup only
    kq_grapheditor_editorsave(graph);
    host->budget = -1;
    EXPECT_EQ(kq_file_getsize("a.grp.bak"), first);
    kq_tgrapheditor* kept = kq_grapheditor_load("a.grp");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kq_grapheditor_getnbnode(kept), 1);
    kq_grapheditor_free(kept);
}

TEST_F(GraphEditorRun, LoadCancelledGivesAnEmptyGraph)
{
    node(0, 40, 0, 0, 0);
    menu(0, 1);
    run();
    EXPECT_EQ(kq_grapheditor_getnbnode(graph), 0);
}

// Reference copies read their source again after the append that may move the array.
TEST_F(GraphEditorRun, CopyingAReferenceAt31CopiesItsLook)
{
    for (int i = 0; i < 31; ++i) {
        kq_grapheditor_insertref(graph);
        kq_tgrapheditorref* r = kq_grapheditor_getindexedref(graph, i);
        kq_str_copy(r->type, ("ref" + std::to_string(i)).c_str());
        r->color[1] = i;
    }
    kq_field_insertkey(kq_grapheditor_getindexedref(graph, 7)->field, "speed", "3", "");
    quill_dialogs.lists = {7};
    menu(1, 2);
    closewindow(300, 26);
    run();
    ASSERT_EQ(kq_grapheditor_getnbref(graph), 32);
    const kq_tgrapheditorref* copy = kq_grapheditor_getindexedref(graph, 31);
    EXPECT_STREQ(copy->type, "ref7");
    EXPECT_EQ(copy->color[1], 7);
    EXPECT_EQ(kq_field_getnbkey(copy->field), 1);
    EXPECT_NE(copy->field, kq_grapheditor_getindexedref(graph, 7)->field);
}

TEST_F(GraphEditorRun, DeletingReferencesAsksAgainUntilClosed)
{
    for (int i = 0; i < 3; ++i) kq_grapheditor_insertref(graph);
    quill_dialogs.lists = {0, 1};
    menu(1, 1);
    run();
    EXPECT_EQ(kq_grapheditor_getnbref(graph), 1);
    EXPECT_TRUE(quill_dialogs.lists.empty());
}

// ---- A whole session ------------------------------------------------------------------------------

int grapheditor_colourhook(kq_tgelcontainer*, kq_tplugin*)
{
    const int32_t colour[] = {255, 60, 120, 200};
    for (unsigned i = 0; i < 4; ++i) *static_cast<int32_t*>(kq_plugin_callbackgetvoidparameter(i)) = colour[i];
    return 0;
}

// A reference, three nodes typed by it, two links, a picture and an event on it, built through the
// desk and saved; the file reads back the same, and the last frame is the golden.
TEST_F(GraphEditorRun, AGraphBuiltAtTheDeskIsSavedAndReadBack)
{
    kq_tbitmap* picture = kq_bitmap_create("pic", 40, 20, 32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) kq_bitmap_drawpixel(picture, x, y, 255, 6 * x, 12 * y, 128, 0, 255, 255, 255, 255);
    kq_bitmap_save(picture, "pic.qlx");
    kq_bitmap_free(picture);
    kq_plugin_callbackinsert("kq_winbox_selectcolorcb", grapheditor_colourhook);
    quill_dialogs.paths = {"pic.qlx", "g.grp"};
    quill_dialogs.lists = {0, 0, 0, 0};

    const auto typein = [this](int x, int y, const std::string& text) {
        click(x, y);
        desk += std::to_string(f++) + " desk type \"" + text + "\"\n";
        desk += std::to_string(f++) + " desk keys 13\n";
        f += static_cast<uint32_t>(text.size()) + 4;
    };
    menu(1, 0); // Refernc, Insert: the reference window
    typein(centredx(300, 40), centredy(26, 10), "Step");
    click(centredx(300, 74), centredy(26, 34)); // its colour
    closewindow(300, 26);
    const int places[][2] = {{40, 100}, {240, 200}, {440, 100}};
    for (int i = 0; i < 3; ++i) {
        popup(places[i][0], places[i][1], "Create node");
        typein(centredx(300, 40), centredy(38, 10), "n" + std::to_string(i + 1));
        click(centredx(300, 446), centredy(38, 56)); // Import: the reference's type and look
        closewindow(300, 38);
    }
    for (int i = 0; i < 2; ++i) {
        popup(places[i][0] + 10, places[i][1] + 10, "Link");
        click(places[i + 1][0] + 10, places[i + 1][1] + 10);
        closewindow(300, 38);
    }
    menu(2, 0); // Bitmap, Insert
    popup(300, 150, "Create event");
    click(330, 170);
    click(centredx(300, 14), centredy(38, 56)); // Bitmap: the event takes the picture's size
    closewindow(300, 38);
    menu(0, 3); // Save as
    const uint32_t shot = f; // the pointer reaches "File" for the exit
    grapheditor_frames[shot] = {};
    run();

    kq_tgrapheditor* saved = kq_grapheditor_load("g.grp");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(kq_grapheditor_getnbref(saved), 1);
    EXPECT_STREQ(kq_grapheditor_getindexedref(saved, 0)->type, "Step");
    ASSERT_EQ(kq_grapheditor_getnbnode(saved), 3);
    for (int i = 0; i < 3; ++i) {
        const kq_tgrapheditornode* n = kq_grapheditor_getindexednode(saved, i);
        EXPECT_EQ(n->name, "n" + std::to_string(i + 1));
        EXPECT_STREQ(n->type, "Step");
        EXPECT_EQ(std::vector<int32_t>(n->color, n->color + 4), (std::vector<int32_t>{255, 60, 120, 200}));
        EXPECT_EQ(n->nblink, i < 2 ? 1 : 0);
        if (i < 2) {
            EXPECT_EQ(kq_grapheditor_nodegetindexedlink(const_cast<kq_tgrapheditornode*>(n), 0)->target, i + 1);
        }
    }
    ASSERT_EQ(kq_grapheditor_getnbbitmap(saved), 1);
    ASSERT_EQ(kq_grapheditor_getnbevent(saved), 1);
    const kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(saved, 0);
    EXPECT_EQ(e->bitmap, 0);
    EXPECT_EQ(e->width, 40);
    EXPECT_EQ(e->height, 20);
    kq_grapheditor_free(saved);
    EXPECT_TRUE(kq_matchesgolden(grapheditor_frames[shot], "assettools/grapheditor_session"));
}

} // namespace
