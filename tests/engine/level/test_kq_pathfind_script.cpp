// Waypoint graphs seen from scripts: the 43 names in their order and through the script tools, the
// null reports (a null world for tessellate too), autolink's own argument order, and the values
// written back by the position, route and search bindings.
#include <string>

#include <gtest/gtest.h>

#include "engine/level/kq_pathfind.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/level/kq_pathfind_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqPathfindScript = KqScriptFixture<KqPathfindTest>;

// Pointer results ":v", float results ":f".
const char* const allnames = R"(
ginstall getparentclass:v setparentclass new:v load:v loadchunck:v save savechunck free copy:v getname:v setname
getnbnode insertnode deletenode getnamednode getnodename:v setnodename getnodeid setnodeid getnoderadius:f
setnoderadius getnodepos setnodepos getnodesector setnodesector linknode unlinknode unlinkall autolink
getnodenblink getnodelink getnodelinkradius:f tessellate move recaletofloor cleanup buildway deleteway
getwaypresent getnodeway findnode3d findnode2d
)";

TEST_F(KqPathfindScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    // The 43 counts ginstall itself, the first name in the list. A new binding has to be added to
    // the list and the count, and if it comes last, the final name here changes too.
    kq_expectnametable(kq_pathfind_ginstall, "kq_pathfind_", allnames, 43, "kq_pathfind_findnode2d");
}

TEST_F(KqPathfindScript, NullGraphsAndWorldsAreReported)
{
    // Setting r to 7 first shows that the 0 found later was really returned by the call. Both
    // pointers start as null and are filled in from C++ between the runs, so the same script
    // covers the failing and the working call.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim g,void
dim w,void
dim r,int
label count
  mov r,7
  callcfunction kq_pathfind_getnamednode,g,string::"node0"
  mov r,$d0
  ret
label tessellate
  callcfunction kq_pathfind_tessellate,g,w,1
  ret
)",
                                      kq_pathfind_ginstall);
    EXPECT_NE(run(gel, "count").find("Error C file:\"kq_pathfind\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, 0) << "the binding's 0, not the lookup's -1";
    addnode(0, 0, 0);
    addnode(100, 0, 0);
    kq_pathfind_linknode(graph, 0, 1, 1);
    // The graph is now valid and the world still null, so the report that follows can only be
    // about the world.
    cell("main::g")->value.p = reinterpret_cast<kq_ptrint>(graph);
    EXPECT_NE(run(gel, "tessellate").find("Error C file:\"kq_pathfind\""), std::string::npos);
    EXPECT_EQ(graph->nbnode, 2) << "nothing split without a world";
    cell("main::w")->value.p = reinterpret_cast<kq_ptrint>(world);
    EXPECT_EQ(run(gel, "tessellate"), "Tesselating...\n");
    // The single link 0>1 has been split by one new node.
    EXPECT_EQ(graph->nbnode, 3);
}

TEST_F(KqPathfindScript, ValuesAreWrittenBackIntoTheArguments)
{
    // The labels run in the order link, pos, way, find. The link label must come before way,
    // because it makes the links and the route table that the route is read from. The variables x
    // and y are used again by later labels, so each result has to overwrite the one before.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim g,void
dim n,int
dim x,float
dim y,float
dim z,float
dim r,int
label link
  callcfunction kq_pathfind_autolink,g,0,6.5,1
  callcfunction kq_pathfind_buildway,g
  callcfunction kq_pathfind_getwaypresent,g
  mov r,$d0
  ret
label pos
  callcfunction kq_pathfind_getnodepos,g,1,x,y,z
  ret
label way
  callcfunction kq_pathfind_getnodeway,g,0,2,n,x,y
  mov r,$d0
  ret
label find
  callcfunction kq_pathfind_findnode2d,g,0,95.0,0.0,0.0,1,x,y
  mov r,$d0
  ret
)",
                                      kq_pathfind_ginstall);
    addnode(0, 0, 0, 10);
    // Only this node has a radius of 12 and coordinates off the x axis, so a value read from a
    // neighbour would show.
    addnode(100, 2, 3, 12);
    addnode(200, 0, 0, 10);
    cell("main::g")->value.p = reinterpret_cast<kq_ptrint>(graph);
    EXPECT_EQ(run(gel, "link"), "Pathfind autolink...\nBuilding way...\n");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    EXPECT_EQ(kq_pathfind_getnodelinkradius(graph, 0, 0), 6.5f) << "the radius before the mask";
    EXPECT_EQ(run(gel, "pos"), "");
    EXPECT_EQ((std::vector<float>{cell("main::x")->value.f, cell("main::y")->value.f, cell("main::z")->value.f}),
              (std::vector<float>{100, 2, 3}));
    EXPECT_EQ(run(gel, "way"), "");
    // The 0 means that a route was found. The way from 0 to 2 passes through node 1, so n receives
    // 1 and x the radius of the link to it.
    EXPECT_EQ(cell("main::r")->value.i, 0);
    EXPECT_EQ(cell("main::n")->value.i, 1);
    EXPECT_EQ(cell("main::x")->value.f, 6.5f);
    EXPECT_EQ(run(gel, "find"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    EXPECT_EQ(cell("main::x")->value.f, 12.0f);
    // The distance includes all three axes although the name says 2d: from (95, 0, 0) to (100, 2,
    // 3) it is the root of 25 + 4 + 9, about 6.16.
    EXPECT_FLOAT_EQ(cell("main::y")->value.f, std::sqrt(25.0f + 4.0f + 9.0f));
}

} // namespace
