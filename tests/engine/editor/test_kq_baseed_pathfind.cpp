// Waypoint graphs in the level editor: graphs and their names, nodes placed and linked, the graph
// window, graph files, and the route test drawn over the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/level/kq_pathfind.h"
#include "platform/vi.h"
#include "tests/engine/editor/kq_baseed_model_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

// Checks waypoint graphs through the editor commands: their nodes, links, files and the route
// drawn over the view. patrol() puts a graph with known names and places into the level and keeps
// it in graph, which links() reads. Dialog answers and window input are stored before play() and
// the command. For drawing, a present hook copies each presented frame into route_lastframe, and
// redpixels() or a picture comparison judges the latest one. A count must therefore be taken
// before anything else is presented.
constexpr int NODEX = 300, NODEY = 80, GRAPHX = 203, GRAPHY = 36;  // the windows, in units
constexpr uint16_t ROUTE_RED = 0xF800;

// The last frame presented.
KqPicture route_lastframe;
// Runs at every present and overwrites the picture, so a test that needs an earlier frame has to
// copy it first.
void route_keepframe() { VIHostReadFrame(route_lastframe.rgb, &route_lastframe.width, &route_lastframe.height); }

class KqBaseedPathfind : public KqBaseedModelTest {
protected:
    // The graph that links() looks at. patrol() sets it, and a test that fetches a graph from the
    // level points it there instead.
    kq_tpathfind* graph = nullptr;

    // A graph "Patrol" of nodes named a, b, c... at those x (y 0, z 0); its index.
    int patrol(std::initializer_list<float> xs)
    {
        graph = kq_pathfind_new();
        kq_pathfind_setname(graph, "Patrol");
        // One letter and its terminator. The letter moves on after each node, so three positions
        // give a, b and c, the names that the picks use.
        char name[2] = "a";
        for (float x : xs) {
            kq_pathfind_insertnode(graph);
            // A new node goes to the end, so its index is the count less one.
            const int n = kq_pathfind_getnbnode(graph) - 1;
            kq_pathfind_setnodename(graph, n, name);
            kq_pathfind_setnodepos(graph, n, x, 0.0f, 0.0f);
            ++name[0];
        }
        kq_base_insertpathfind(level, graph);
        return kq_base_getnbpathfind(level) - 1;
    }
    std::vector<int> links(int node) const
    {
        // Targets keep the order in which the graph stores them, so the expected lists depend on
        // the order of linking too.
        std::vector<int> targets;
        for (int i = 0; i < kq_pathfind_getnodenblink(graph, node); ++i)
            targets.push_back(kq_pathfind_getnodelink(graph, node, i));
        return targets;
    }
    // The press comes 20 frames on and at the pointer's present place, so the view can draw before
    // it ends and the pointer does not jump.
    void rightbutton() { next(at(frame + 20, pointerx, pointery) + " buttons right\n"); }
    // Red pixels of the last frame.
    static int redpixels()
    {
        const std::vector<uint8_t>& rgb = route_lastframe.rgb;
        int red = 0;
        // Only the exact colour counts; a blended or shaded red does not. The bound i + 2 keeps
        // the three reads inside the buffer.
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) red += rgb[i] == 248 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
        return red;
    }
    // The frame of the view alone, presented.
    KqPicture viewonly()
    {
        useengine();
        drawview(level);
        // The flush presents the frame, which runs the hook and fills route_lastframe. Without it
        // the picture returned would be an older one.
        kq_screen_flush();
        return route_lastframe;
    }
    // The route test from node a to node c, ended by the right button.
    void routetest(int n)
    {
        // The route test runs until the right button, so the press has to be queued before the
        // call or nothing would end it.
        rightbutton();
        play();
        pick({"a", "c"});
        kq_baseed_pathfindtest(level, n);
    }

    void SetUp() override
    {
        KqBaseedModelTest::SetUp();
        kq_profile_disable();  // its overlay shows heap figures
        // The picture is global and outlives a test, so it is cleared before the hook can fill it
        // again.
        route_lastframe = {};
        VIHostSetPresentHook(route_keepframe);
        // Nothing to set up here, only the removal of the hook, so that later tests do not keep
        // writing frames.
        use([] {}, [] { VIHostSetPresentHook(nullptr); });
    }
};

TEST_F(KqBaseedPathfind, GraphsAreNamedListedRenamedAndDeleted)
{
    // The texts go in order to the first insert, the second insert and the rename.
    model_texts = {"", "Patrol", "Guard"};
    kq_baseed_pathfindinsert(level);
    kq_baseed_pathfindinsert(level);
    ASSERT_EQ(kq_base_getnbpathfind(level), 2);
    EXPECT_STREQ(kq_base_getindexedpathfind(level, 0)->name, "") << "left empty";
    pick({"Patrol"});
    kq_baseed_pathfindrename(level, -1);
    EXPECT_STREQ(kq_base_getindexedpathfind(level, 1)->name, "Guard");
    // An empty pick is a real choice of the entry with the empty name, not a cancel.
    pick({""});
    kq_baseed_pathfinddelete(level, -1);
    EXPECT_EQ(scn3d_dialogs.lists.back().texts, (std::vector<std::string>{"", "Guard"})) << "an empty line";
    ASSERT_EQ(kq_base_getnbpathfind(level), 1);
    EXPECT_STREQ(kq_base_getindexedpathfind(level, 0)->name, "Guard");
    // An index past the end and a null level are both refused, and the remaining graph stays.
    kq_baseed_pathfinddelete(level, 3);
    kq_baseed_pathfinddelete(nullptr, 0);
    EXPECT_EQ(kq_base_getnbpathfind(level), 1);
    // The recorded question ends with the starting text, so the rename opens with the present name
    // while the inserts open empty.
    EXPECT_EQ(scn3d_dialogs.asked, (std::vector<std::string>{"Pathfind name ", "Pathfind name ", "Pathfind name Patrol"}));
}

TEST_F(KqBaseedPathfind, LinksAreMadeBothWaysAndUnmadeOneOrBoth)
{
    patrol({0, 100, 200});
    // Only one radius is stored. It goes to a-b, and b-c keeps the value the dialog starts with.
    place_modified = {70};
    // Three pairs: a-a is refused before a radius is asked, a-b and b-c are linked. The seventh
    // list finds no pick and ends the command.
    pick({"a", "a", "a", "b", "b", "c"});
    kq_baseed_pathfindlinknode(level, 0);
    EXPECT_EQ(listtitles(), (std::vector<std::string>{"Select parent node", "Select target node to link",
                                                      "Select parent node", "Select target node to link",
                                                      "Select parent node", "Select target node to link",
                                                      "Select parent node"}));
    EXPECT_EQ(place_modifytitles, (std::vector<std::string>{"Link radius", "Link radius"})) << "not for a self link";
    EXPECT_EQ(links(0), std::vector<int>{1});
    EXPECT_EQ(links(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 1, 0), 70.0f);
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 2, 0), 50.0f) << "the dialog's start";

    // The command before left seven lists behind; clearing them makes index 1 the target list of
    // this call.
    scn3d_dialogs.lists.clear();
    pick({"a", "b"});
    kq_baseed_pathfindunlinksinglenode(level, 0);
    EXPECT_EQ(scn3d_dialogs.lists[1].texts, std::vector<std::string>{"b"}) << "the targets of the parent";
    EXPECT_TRUE(links(0).empty());
    EXPECT_EQ(links(1), (std::vector<int>{0, 2})) << "the other direction stays";
    // Parent and target are given as c and b, yet the link from b to c has to go as well, which
    // leaves b with a alone.
    pick({"c", "b"});
    kq_baseed_pathfindunlinknode(level, 0);
    EXPECT_EQ(links(1), std::vector<int>{0});
    EXPECT_TRUE(links(2).empty());
}

TEST_F(KqBaseedPathfind, ANodeOverEmptySpaceLandsAtTheCamera)
{
    patrol({});
    // Neither the look nor a drop from here meets a floor, so the camera's own position is the
    // last resort and is expected exactly.
    camera(9000, -500, 9000, 1024);  // looking up, beside the room
    closewindow(NODEX, NODEY);
    play();
    kq_baseed_pathfindinsertnode(level, 0);
    ASSERT_EQ(kq_pathfind_getnbnode(graph), 1);
    float x = 0, y = 0, z = 0;
    kq_pathfind_getnodepos(graph, 0, &x, &y, &z);
    EXPECT_EQ(x, 9000.0f);
    EXPECT_EQ(y, -500.0f);
    EXPECT_EQ(z, 9000.0f);
    // The radius a new node starts with, since nothing was typed in its window.
    EXPECT_EQ(kq_pathfind_getnoderadius(graph, 0), 200.0f);
}

TEST_F(KqBaseedPathfind, TheNodeWindowLinksNamesAndSizesItsNode)
{
    patrol({0, 100, 200});
    scn3d_dialogs.id = 6;
    // This answers the link radius dialog. The node's own radius is typed in the window, so 80 and
    // 75 must end up in different places.
    place_modified = {80};
    pick({"a", "a", "b"});  // the node; then " Link ": itself asks again, then b
    control(NODEX, NODEY, 270, 19);  // Link
    control(NODEX, NODEY, 2, 19);  // Id
    control(NODEX, NODEY, 74, 20);  // Radius
    typed("75", 3);
    control(NODEX, NODEY, 2, 2);  // Name
    typed("gate", 1);
    closewindow(NODEX, NODEY);
    play();
    kq_baseed_pathfindnodeproperty(level, 0, -1);
    // One list for the node, then three for the target: a is refused as its own target, b is
    // linked, and the last is cancelled.
    EXPECT_EQ(listtitles(), (std::vector<std::string>{"Select node", "Select target node to link",
                                                      "Select target node to link", "Select target node to link"}));
    EXPECT_EQ(scn3d_dialogs.asked, std::vector<std::string>{"Node Id 1"});
    EXPECT_STREQ(kq_pathfind_getnodename(graph, 0), "gate");
    EXPECT_EQ(kq_pathfind_getnodeid(graph, 0), 6);
    EXPECT_EQ(kq_pathfind_getnoderadius(graph, 0), 75.0f);
    EXPECT_EQ(links(0), std::vector<int>{1});
    EXPECT_EQ(links(1), std::vector<int>{0});
    // Read from node b back to a, so the radius is shown to hold for the returning link too.
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 1, 0), 80.0f);
}

TEST_F(KqBaseedPathfind, AutolinkTakesTheRadiusAndCollisionIdAsked)
{
    patrol({-200, 200});
    // Moves both nodes from the height 0 that patrol() gives them to y -100, where negative y is
    // up, and keeps them 400 apart along x.
    for (int n : {0, 1}) kq_pathfind_setnodepos(graph, n, n == 0 ? -200.0f : 200.0f, -100.0f, -500.0f);
    place_modified = {120};
    scn3d_dialogs.id = 3;
    kq_baseed_pathfindautolink(level, 0);
    EXPECT_EQ(place_modifytitles, std::vector<std::string>{"Link radius"});
    // The question starts at 1 and is answered with 3.
    EXPECT_EQ(scn3d_dialogs.asked, std::vector<std::string>{"Collision id 1"});
    ASSERT_EQ(links(0), std::vector<int>{1});
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 0), 120.0f);
    EXPECT_EQ(links(1), std::vector<int>{0});
}

TEST_F(KqBaseedPathfind, GotoCameraMovesTheWholeGraph)
{
    patrol({0, 100});
    // Node 0 is at the origin, so both nodes shift by the camera position (10, -20, 30). Node 1
    // goes from (100.5, 7, 50) to (110.5, -13, 80), which keeps its fraction and its distance from
    // node 0.
    kq_pathfind_setnodepos(graph, 1, 100.5f, 7.0f, 50.0f);
    camera(10, -20, 30);
    control(GRAPHX, GRAPHY, 50, 24);  // Goto camera, right of where "Move" reaches
    closewindow(GRAPHX, GRAPHY);
    play();
    kq_baseed_pathfindproperty(level, 0);
    float p[2][3];
    for (int i = 0; i < 2; ++i) kq_pathfind_getnodepos(graph, i, &p[i][0], &p[i][1], &p[i][2]);
    EXPECT_EQ(p[0][0], 10.0f);
    EXPECT_EQ(p[0][1], -20.0f);
    EXPECT_EQ(p[0][2], 30.0f);
    EXPECT_EQ(p[1][0], 110.5f);
    EXPECT_EQ(p[1][1], -13.0f);
    EXPECT_EQ(p[1][2], 80.0f);
}

TEST_F(KqBaseedPathfind, ARouteTestWithoutRouteTableDrawsOnlyTheView)
{
    patrol({-200, 0, 200});
    for (int n : {0, 1}) {
        kq_pathfind_linknode(graph, n, n + 1, 50.0f);
        kq_pathfind_linknode(graph, n + 1, n, 50.0f);
    }
    // A fourth node without links is there to be deleted later. Its removal drops the route table
    // but leaves a, b, c and their links as they were.
    kq_pathfind_insertnode(graph);
    camera(0, -600, 900, -600);
    kq_pathfind_buildway(graph);
    routetest(0);
    // Counted at once, as the next route test presents new frames over this one.
    const int routed = redpixels();
    kq_pathfind_deletenode(graph, 3);  // drops the table
    routetest(0);
    const KqPicture bare = route_lastframe;
    EXPECT_EQ(bare.rgb, viewonly().rgb) << "only the view";
    // viewonly() has just presented the bare view, so this call counts the red that the view has
    // by itself. The route must add over 100 pixels to it.
    EXPECT_GT(routed, redpixels() + 100) << "the route drew its arrows";
}

TEST_F(KqBaseedPathfind, ALoopingRouteTableFromAFileEnds)
{
    patrol({-200, 0, 200});
    for (int n : {0, 1}) {
        kq_pathfind_linknode(graph, n, n + 1, 50.0f);
        kq_pathfind_linknode(graph, n + 1, n, 50.0f);
    }
    kq_pathfind_buildway(graph);
    // way is indexed by the target node. Going to 2, node 0 now sends to 1 and node 1 back to 0,
    // so following the table never arrives. The test can finish only if the drawing stops by
    // itself.
    graph->node[0].way[2].next = 1;  // 0 -> 1 -> 0 toward 2
    graph->node[1].way[2].next = 0;
    ASSERT_EQ(kq_pathfind_save(graph, "loop.pfd"), 0);
    kq_baseed_pathfindload(level, "loop.pfd");
    // The loaded graph has the same name as the first but is added beside it; unlike key paths, it
    // replaces nothing.
    ASSERT_EQ(kq_base_getnbpathfind(level), 2);
    graph = kq_base_getindexedpathfind(level, 1);
    int32_t next = -1;
    float radius = 0, length = 0;
    kq_pathfind_getnodeway(graph, 1, 2, &next, &radius, &length);
    // Makes sure that loading did not repair the table, as the drawing would otherwise prove
    // nothing about loops.
    ASSERT_EQ(next, 0) << "the loop was read back";
    camera(0, -600, 900, -600);
    routetest(1);
    const int routed = redpixels();
    viewonly();
    EXPECT_GT(routed, redpixels() + 100) << "the steps of the loop were drawn";
}

// ---- A session at the desk -----------------------------------------------------------------------

TEST_F(KqBaseedPathfind, ADeskSessionBuildsAGraphTestsItsRouteAndSavesIt)
{
    model_texts = {"Patrol"};
    kq_baseed_pathfindinsert(level);
    graph = kq_base_getindexedpathfind(level, 0);
    // Cursor mode 1 puts each node exactly on its spot, which allows the exact comparison after
    // loading.
    kq_baseed_setcursormode(1);
    const float spots[3][3] = {{-300, 0, 0}, {0, 0, -300}, {300, 0, 0}};
    for (const auto& spot : spots) {
        ptr_tbaseed.cursorposx = spot[0], ptr_tbaseed.cursorposy = spot[1], ptr_tbaseed.cursorposz = spot[2];
        closewindow(NODEX, NODEY);
        play();
        kq_baseed_pathfindinsertnode(level, 0);
    }
    ASSERT_EQ(kq_pathfind_getnbnode(graph), 3);
    // The test did not choose these names, so they are read back and kept as strings for the
    // picks.
    const std::string a = kq_pathfind_getnodename(graph, 0), b = kq_pathfind_getnodename(graph, 1),
                      c = kq_pathfind_getnodename(graph, 2);
    pick({a.c_str(), b.c_str(), b.c_str(), c.c_str()});
    kq_baseed_pathfindlinknode(level, 0);
    // The route table follows from the links, so it is built after the last of them and before the
    // route test needs it.
    kq_baseed_pathfindbuildway(level, 0);
    camera(0, -900, 350, -1400);  // above the nodes, looking down; the view lends it to the level
    rightbutton();
    play();
    pick({a.c_str(), c.c_str()});
    kq_baseed_pathfindtest(level, 0);
    EXPECT_TRUE(kq_matchesgolden(route_lastframe, "editor/pathfindroute"));

    // An id set by hand shows that the file carries it, rather than the loaded node just having
    // its starting value.
    kq_pathfind_setnodeid(graph, 1, 6);
    basic_dialogs.paths = {"patrol.pfd"};
    kq_baseed_pathfindsave(level, 0, "");
    // Loading into a second level keeps the loaded graph apart from the one it is compared with.
    kq_tbase* other = kq_base_new();
    kq_baseed_pathfindload(other, "patrol.pfd");
    ASSERT_EQ(kq_base_getnbpathfind(other), 1);
    kq_tpathfind* loaded = kq_base_getindexedpathfind(other, 0);
    EXPECT_STREQ(loaded->name, "Patrol");
    ASSERT_EQ(kq_pathfind_getnbnode(loaded), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_STREQ(kq_pathfind_getnodename(loaded, n), kq_pathfind_getnodename(graph, n)) << n;
        EXPECT_EQ(kq_pathfind_getnodeid(loaded, n), kq_pathfind_getnodeid(graph, n)) << n;
        EXPECT_EQ(kq_pathfind_getnoderadius(loaded, n), kq_pathfind_getnoderadius(graph, n)) << n;
        float x = 0, y = 0, z = 0;
        kq_pathfind_getnodepos(loaded, n, &x, &y, &z);
        EXPECT_EQ(x, spots[n][0]) << n;
        EXPECT_EQ(z, spots[n][2]) << n;
        ASSERT_EQ(kq_pathfind_getnodenblink(loaded, n), kq_pathfind_getnodenblink(graph, n)) << n;
        for (int l = 0; l < kq_pathfind_getnodenblink(loaded, n); ++l) {
            EXPECT_EQ(kq_pathfind_getnodelink(loaded, n, l), kq_pathfind_getnodelink(graph, n, l)) << n;
            // No radius answer was stored, so both links have the dialog's starting value of 50.
            EXPECT_EQ(kq_pathfind_getnodelinkradius(loaded, n, l), 50.0f) << n;
        }
    }
    EXPECT_EQ(kq_pathfind_getnodeid(loaded, 1), 6);
    // The test made this level and has to free it; loaded belongs to it and must not be used
    // afterwards.
    kq_base_free(other);
}

} // namespace
