/*
 * Saves graphs to files held in memory, loads them back, and also feeds the loader chunks
 * assembled by hand. The round trips show that what is written can be read again, including
 * pictures and empty entries. The handmade bytes cover older layouts, missing chunks, stray
 * indexes and counts that do not fit their data. Two fixture helpers carry nearly all of this: one
 * turns a graph into bytes and the other turns bytes into a graph. A null result from the second
 * stands for a refused file or a saved null graph, and what was printed tells the two apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/image/kq_bitmap.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_file_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// Neither helper leaves its file installed, so a test can call them repeatedly under the same two
// names.
class KqGraphEditorFile : public KqFileTest {
protected:
    // Accepts a null graph too. The memory file must exist before the save and is read before it
    // is uninstalled; the returned string is independent of it.
    static std::string savedbytes(kq_tgrapheditor* graph)
    {
        kq_filememory_directcreate("graph.grp");
        kq_grapheditor_save(graph, "graph.grp");
        std::string bytes = kq_memoryfilebytes("graph.grp");
        kq_filememory_uninstall("graph.grp");
        return bytes;
    }

    // The caller frees the graph it gets, which may be null. The bytes have to outlive the load,
    // which they do because the file is uninstalled before returning. The name "in.grp" matters:
    // it appears in the damage messages that the tests expect.
    static kq_tgrapheditor* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in.grp", bytes.data(), static_cast<int>(bytes.size()));
        kq_tgrapheditor* graph = kq_grapheditor_load("in.grp");
        kq_filememory_uninstall("in.grp");
        return graph;
    }
};

// Joins integers in the encoding used inside chunks, four bytes each, so ints({3, 4}) gives the
// eight bytes of a position.
std::string ints(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values) bytes += kq_chunckint(value);
    return bytes;
}

}  // namespace

TEST_F(KqGraphEditorFile, NewAndNullGraphsRoundTrip)
{
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_tgrapheditor* back = loadbytes(savedbytes(graph));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<int>(back->backcolor, back->backcolor + 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(back), -1);
    EXPECT_EQ(kq_grapheditor_getnbnode(back) + kq_grapheditor_getnbref(back) + kq_grapheditor_getnbevent(back), 0);
    kq_grapheditor_free(back);
    kq_grapheditor_free(graph);

    // A null graph is written as a GRPH chunk with no contents. Loading that gives null again and
    // prints nothing, which sets it apart from a damaged file.
    EXPECT_EQ(savedbytes(nullptr), kq_chunckbytes("GRPH", ""));
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("GRPH", "")), nullptr); }), "");
}

TEST_F(KqGraphEditorFile, EveryRecordRoundTrips)
{
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_setname(graph, "level one");
    kq_grapheditor_settinynode(graph, 1);
    kq_grapheditor_insertref(graph);
    std::strcpy(kq_grapheditor_getindexedref(graph, 0)->type, "door");
    kq_field_insertkey(kq_grapheditor_getindexedref(graph, 0)->field, "open", "1", "bool");
    for (int i = 0; i < 3; ++i) kq_grapheditor_insertnode(graph);
    kq_tgrapheditornode* a = kq_grapheditor_getindexednode(graph, 0);
    std::strcpy(a->name, "start");
    // A negative coordinate shows that the sign survives the trip.
    a->x = -5;
    a->y = 12;
    // Start links to node 2, and node 2 links to node 1 below. The reachability check after
    // loading thus needs both links with their targets intact.
    kq_grapheditor_nodeinsertlink(graph, a, 2);
    std::strcpy(kq_grapheditor_nodegetindexedlink(a, 0)->type, "door");
    kq_grapheditor_nodeinsertlink(graph, kq_grapheditor_getindexednode(graph, 2), 1);
    kq_grapheditor_insertevent(graph);
    kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(graph, 0);
    std::strcpy(event->name, "trigger");
    // Differs from the width of 8 that a new event has, so a loader that skipped the sizes would
    // be noticed.
    event->width = 40;

    const std::string bytes = savedbytes(graph);
    kq_tgrapheditor* back = loadbytes(bytes);
    ASSERT_NE(back, nullptr);
    // Saving the loaded graph again must give the same bytes, which covers every stored value at
    // once. A value left out by the save would be missing from both strings, so the checks that
    // follow also read single fields. EXPECT_TRUE keeps a failure from printing the binary data.
    EXPECT_TRUE(savedbytes(back) == bytes);
    EXPECT_STREQ(kq_grapheditor_getname(back), "level one");
    EXPECT_EQ(kq_grapheditor_istinynode(back), 1);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(kq_grapheditor_getnamedref(back, "DOOR")->field, "open"), "1");
    kq_tgrapheditornode* start = kq_grapheditor_getnamednode(back, "start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->x, -5);
    EXPECT_EQ(kq_grapheditor_nodegetindexedlink(start, 0)->target, 2);
    EXPECT_STREQ(kq_grapheditor_nodegetindexedlink(start, 0)->type, "door");
    EXPECT_EQ(kq_grapheditor_nodeisparent(back, start, kq_grapheditor_getindexednode(back, 1)), 1);
    EXPECT_EQ(kq_grapheditor_getnamedevent(back, "TRIGGER")->width, 40);
    kq_grapheditor_free(back);
    kq_grapheditor_free(graph);
}

TEST_F(KqGraphEditorFile, OldNamesAndBadIndexesLoadSafely)
{
    // Version 6226: names and types as 512-byte fields, event names packed; one link targets a
    // node that does not exist and the node names a picture the graph does not have.
    const std::string link = kq_chunckbytes("NAME", kq_chunckfield("l")) + kq_chunckbytes("TYPE", kq_chunckfield("")) +
                             kq_chunckbytes("COLO", ints({1, 2, 3, 4})) + kq_chunckbytes("FIEL", "") +
                             kq_chunckbytes("TARG", ints({7}));
    // The picture index 2 and the link target 7 have nothing to name in a graph of one node and no
    // pictures. A LINK chunk starts with its count, here 1, followed by the records.
    const std::string node = kq_chunckbytes("NAME", kq_chunckfield("Old node")) +
                             kq_chunckbytes("TYPE", kq_chunckfield("room")) + kq_chunckbytes("POSI", ints({3, 4})) +
                             kq_chunckbytes("COLO", ints({0, 0, 0, 0})) + kq_chunckbytes("BITM", ints({2})) +
                             kq_chunckbytes("FIEL", "") + kq_chunckbytes("LINK", ints({1}) + link);
    // Position and size share one chunk, and the event's colour comes from the start of the SHAD
    // values, so color[0] must read 9.
    const std::string event = kq_chunckbytes("NAME", kq_chunckpacked("Ev")) + kq_chunckbytes("PSIZ", ints({1, 2, 3, 4})) +
                              kq_chunckbytes("SHAD", ints({9, 8, 7, 6, -1})) + kq_chunckbytes("FIEL", "");
    // The version stands ahead of the chunks whose layout depends on it. References, background
    // and pictures have no chunk at all here, and their absence must not stop the load.
    const std::string bytes = kq_chunckbytes(
        "GRPH", kq_chunckbytes("VERS", ints({6226})) + kq_chunckbytes("NAME", kq_chunckfield("Old graph")) +
                    kq_chunckbytes("NODE", ints({1}) + node) + kq_chunckbytes("EVEN", ints({1}) + event));
    kq_tgrapheditor* graph = loadbytes(bytes);
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(kq_grapheditor_getname(graph), "Old graph");
    kq_tgrapheditornode* loaded = kq_grapheditor_getindexednode(graph, 0);
    EXPECT_STREQ(loaded->name, "Old node");
    EXPECT_STREQ(loaded->type, "room");
    EXPECT_EQ(loaded->y, 4);
    // The stray picture index becomes -1 and the stray link is dropped, while the node that held
    // them is kept.
    EXPECT_EQ(loaded->bitmap, -1);
    EXPECT_EQ(kq_grapheditor_nodegetnblink(loaded), 0);
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(graph), -1);  // no "BACK": 0, which names no picture
    kq_tgrapheditorevent* ev = kq_grapheditor_getindexedevent(graph, 0);
    EXPECT_STREQ(ev->name, "Ev");
    // The last of the four PSIZ values 1, 2, 3, 4.
    EXPECT_EQ(ev->height, 4);
    EXPECT_EQ(ev->color[0], 9);
    kq_grapheditor_free(graph);

    // A different outer tag is refused with null and a message that names the expected chunk. The
    // inner check runs while output is captured, so one load serves both.
    EXPECT_NE(kq_printed([&] { EXPECT_EQ(loadbytes(kq_chunckbytes("NOPE", "")), nullptr); }).find("kq_grapheditor_loadchunck() error: [GRPH] not found!"),
              std::string::npos);
}

// Counts that the bytes cannot back are damage: the graph is refused; link targets that name no
// node are dropped, and a short chunk is read no further than the file holds.
TEST_F(KqGraphEditorFile, DamagedCountsAreRefusedAndStrayTargetsDropped)
{
    const std::string empty = kq_chunckbytes("NAME", kq_chunckpacked("")) + kq_chunckbytes("TYPE", kq_chunckpacked(""));
    // Takes the whole contents of the LINK chunk, count included, so a case can state a count that
    // disagrees with the records after it.
    auto node = [&](const std::string& links) {
        return empty + kq_chunckbytes("POSI", ints({0, 0})) + kq_chunckbytes("COLO", ints({0, 0, 0, 0})) +
               kq_chunckbytes("BITM", ints({-1})) + kq_chunckbytes("FIEL", "") + kq_chunckbytes("LINK", links);
    };
    // Everything but the target is empty or zero, so the target alone decides whether the link is
    // kept.
    auto link = [&](int target) {
        return empty + kq_chunckbytes("COLO", ints({0, 0, 0, 0})) + kq_chunckbytes("FIEL", "") +
               kq_chunckbytes("TARG", ints({target}));
    };
    auto graph = [](const std::string& children) {
        return kq_chunckbytes("GRPH", kq_chunckbytes("VERS", ints({6400})) + children);
    };
    // Each entry has one count that its chunk cannot back. For example, 99999 links of at least 72
    // bytes would need 7,199,928 bytes where one link is present, and 5000 references are claimed
    // with no bytes left at all.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"negative node count", graph(kq_chunckbytes("NODE", ints({-1})))},
        {"node count past the chunk", graph(kq_chunckbytes("NODE", ints({1000000}) + node(ints({0}))))},
        {"link count past the chunk", graph(kq_chunckbytes("NODE", ints({1}) + node(ints({99999}) + link(0))))},
        {"negative link count", graph(kq_chunckbytes("NODE", ints({1}) + node(ints({-3}))))},
        {"reference count past the chunk", graph(kq_chunckbytes("REFR", ints({5000})))},
        {"negative event count", graph(kq_chunckbytes("EVEN", ints({-7})))},
    };
    for (const auto& c : damaged) {
        // Both signs are required: a null graph, and a message that starts with the name under
        // which the bytes were installed.
        EXPECT_NE(kq_printed([&] { EXPECT_EQ(loadbytes(c.bytes), nullptr) << c.what; }).find("in.grp damaged: a count of"),
                  std::string::npos)
            << c.what;
    }
    // The expected numbers after loading; links are counted on the first node only.
    struct Case {
        const char* what;
        std::string bytes;
        int nodes, links, refs, events;
    };
    // With two nodes, targets -1 and 2 fall just outside the range on either side, so one of the
    // three links remains. The second case gives the background chunk two integers and nothing
    // more; the graph must still load, with no background picture.
    const Case cases[] = {
        {"targets before, at and past the nodes",
         graph(kq_chunckbytes("NODE", ints({2}) + node(ints({3}) + link(-1) + link(1) + link(2)) + node(ints({0})))), 2,
         1, 0, 0},
        {"short background", graph(kq_chunckbytes("BACK", ints({1, 2}))), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        kq_tgrapheditor* loaded = loadbytes(c.bytes);
        ASSERT_NE(loaded, nullptr) << c.what;
        EXPECT_EQ(kq_grapheditor_getnbnode(loaded), c.nodes) << c.what;
        // A graph without nodes has no first node to ask, so its link count is taken as 0.
        const int links = c.nodes > 0 ? kq_grapheditor_nodegetnblink(kq_grapheditor_getindexednode(loaded, 0)) : 0;
        EXPECT_EQ(links, c.links) << c.what;
        EXPECT_EQ(kq_grapheditor_getnbref(loaded), c.refs) << c.what;
        EXPECT_EQ(kq_grapheditor_getnbevent(loaded), c.events) << c.what;
        EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(loaded), -1) << c.what;
        kq_grapheditor_free(loaded);
    }
}

// Each list count may claim no more records than the bytes left in its chunk can hold at the
// size of the smallest record a writer stores (empty texts, no property tree, no links): 58 bytes
// a reference, 100 a node, 72 a link, 74 an event, 8 a picture (an empty chunk). Each bound is
// tried at its value and one past, where the count is damage and the graph refused.
TEST_F(KqGraphEditorFile, CountsAreBoundedAtTheirCaps)
{
    const std::string empty = kq_chunckbytes("NAME", kq_chunckpacked(""));
    const std::string nofield = kq_chunckbytes("FIEL", "");
    const std::string color = kq_chunckbytes("COLO", ints({0, 0, 0, 0}));
    // The sizes add up from an 8-byte chunk header and the contents. An empty packed text takes 6
    // bytes, so its chunk takes 14; the reference is then 14 + 24 for the colour + 12 for the
    // picture index + 8 for the empty field = 58.
    const std::string ref = kq_chunckbytes("TYPE", kq_chunckpacked("")) + color + kq_chunckbytes("BITM", ints({-1})) + nofield;
    const std::string node = empty + kq_chunckbytes("TYPE", kq_chunckpacked("")) + kq_chunckbytes("POSI", ints({0, 0})) +
                             color + kq_chunckbytes("BITM", ints({-1})) + nofield + kq_chunckbytes("LINK", ints({0}));
    const std::string link = empty + kq_chunckbytes("TYPE", kq_chunckpacked("")) + color + nofield + kq_chunckbytes("TARG", ints({0}));
    const std::string event = empty + kq_chunckbytes("PSIZ", ints({0, 0, 0, 0})) + kq_chunckbytes("SHAD", ints({0, 0, 0, 0, 0})) + nofield;
    const std::string nopicture = kq_chunckbytes("QLXF", "");
    // Pins the record sizes before they are used. If an encoding changed, the counts below would
    // no longer sit exactly at their bounds, and these lines would say so first.
    ASSERT_EQ(ref.size(), 58u);
    ASSERT_EQ(node.size(), 100u);
    ASSERT_EQ(link.size(), 72u);
    ASSERT_EQ(event.size(), 74u);
    auto graph = [](const std::string& children) { return kq_chunckbytes("GRPH", kq_chunckbytes("VERS", ints({6400})) + children); };
    // Reuses the minimal node with another link list. Its last 12 bytes are the LINK chunk with a
    // zero count, an 8-byte header and one integer, and they are cut off to make room. Both links
    // target node 0, the node that holds them: the loader keeps them, although inserting such a
    // link by call is refused.
    auto nodewithlinks = [&](int count) {
        const std::string withlinks = node.substr(0, node.size() - 12);
        return graph(kq_chunckbytes("NODE", ints({1}) + withlinks + kq_chunckbytes("LINK", ints({count}) + link + link)));
    };
    // For each kind of list, one function builds a file that claims n records and another counts
    // the records after loading. The data holds two records whatever n says.
    const struct {
        const char* what;
        std::function<std::string(int)> bytes;
        std::function<int(kq_tgrapheditor*)> loaded;
    } lists[] = {
        {"references", [&](int n) { return graph(kq_chunckbytes("REFR", ints({n}) + ref + ref)); }, kq_grapheditor_getnbref},
        {"nodes", [&](int n) { return graph(kq_chunckbytes("NODE", ints({n}) + node + node)); }, kq_grapheditor_getnbnode},
        {"links", nodewithlinks,
         [](kq_tgrapheditor* g) { return kq_grapheditor_nodegetnblink(kq_grapheditor_getindexednode(g, 0)); }},
        {"events", [&](int n) { return graph(kq_chunckbytes("EVEN", ints({n}) + event + event)); }, kq_grapheditor_getnbevent},
        {"pictures", [&](int n) { return graph(kq_chunckbytes("BITM", ints({n}) + nopicture + nopicture)); },
         kq_grapheditor_getnbbitmap},
    };
    for (const auto& list : lists) {
        // Two links take 144 bytes, and 144 / 72 = 2, so a count of 2 is just allowed and 3 is
        // refused. The other lists work the same way with their own record size.
        for (int count : {2, 3}) {
            SCOPED_TRACE(testing::Message() << list.what << ", count " << count);
            kq_tgrapheditor* loaded = loadbytes(list.bytes(count));
            // A refused graph is null, so there is nothing to count or free.
            if (count == 3) {
                EXPECT_EQ(loaded, nullptr) << "a count past its records is damage";
                continue;
            }
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(list.loaded(loaded), 2);
            kq_grapheditor_free(loaded);
        }
    }
}

TEST_F(KqGraphEditorFile, PicturesRoundTripWithTheGraph)
{
    kq_tgrapheditor* graph = kq_grapheditor_new();
    // The graph is later searched for "grass", so neither the folder nor the extension may remain
    // in the name by the time it is loaded.
    kq_tbitmap* indexed = kq_bitmap_create("dir/grass.qlx", 3, 2, 8);
    kq_bitmap_setpalette(indexed, 4, 255, 10, 20, 30);
    // Three by two pixels at 8 bits give six bytes, so this is the last pixel. It points at
    // palette entry 4, set just above, and both halves must survive.
    indexed->picture[5] = 4;
    kq_tbitmap* deep = kq_bitmap_create("sky", 2, 2, 32);
    // Two by two pixels at 32 bits make 16 bytes, so the values run from 0 to 105 in steps of 7
    // and no two are alike.
    for (int i = 0; i < deep->size; ++i) deep->picture[i] = static_cast<uint8_t>(i * 7);
    // Packed before it is inserted, so the save has to deal with a picture that is not in plain
    // form.
    kq_bitmap_crunch(deep, 3);
    kq_grapheditor_insertbitmap(graph, indexed);
    kq_grapheditor_insertbitmap(graph, deep);
    kq_grapheditor_insertnode(graph);
    // The pictures must be in the graph already, because the setters check an index against the
    // current list.
    kq_grapheditor_nodesetbitmap(graph, kq_grapheditor_getindexednode(graph, 0), 1);
    kq_grapheditor_setbackgroundbitmap(graph, 0);

    kq_tgrapheditor* back = loadbytes(savedbytes(graph));
    // The pointers below are used without further checks on the graph, so a failed load has to end
    // the test here.
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(kq_grapheditor_getnbbitmap(back), 2);
    kq_tbitmap* grass = kq_grapheditor_getnamedbitmap(back, "grass");
    kq_tbitmap* sky = kq_grapheditor_getindexedbitmap(back, 1);
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(grass->picture[5], 4);
    int32_t a = 0, r = 0, g = 0, b = 0;
    kq_bitmap_getpalette(grass, 4, &a, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({a, r, g, b}), std::vector<int>({255, 10, 20, 30}));
    EXPECT_STREQ(sky->name, "sky");
    EXPECT_EQ(sky->crunch, 0) << "pictures are unpacked as they are read";
    // The picture held in the first graph is still packed, and its bytes and size only match the
    // loaded one once it is unpacked.
    kq_bitmap_crunch(deep, 0);
    EXPECT_EQ(std::string(sky->picture, sky->picture + sky->size), std::string(deep->picture, deep->picture + deep->size));
    EXPECT_EQ(kq_grapheditor_getbackgroundbitmap(back), 0);
    EXPECT_EQ(kq_grapheditor_getindexednode(back, 0)->bitmap, 1);
    kq_grapheditor_free(back);
    kq_grapheditor_free(graph);
}

// An empty picture chunk is an empty entry, kept as one; a count of more entries than the list
// holds is damage.
TEST_F(KqGraphEditorFile, EmptyPictureChunksLeaveEmptyEntries)
{
    // Saved to a file of its own to obtain real picture bytes, which can be placed unchanged as an
    // entry in a graph's picture list. The picture can be freed once the bytes are copied out.
    kq_tbitmap* picture = kq_bitmap_create("sky", 2, 1, 24);
    kq_filememory_directcreate("sky.qlx");
    kq_bitmap_save(picture, "sky.qlx");
    const std::string sky = kq_memoryfilebytes("sky.qlx");
    kq_filememory_uninstall("sky.qlx");
    kq_bitmap_free(picture);
    // Lays out an empty picture, a real one and a chunk with a foreign tag. With a count of 2 the
    // foreign chunk is left over. With 3 the list still has the 24 bytes that three empty entries
    // would need, so the size bound lets it through, and the refusal has to come from finding no
    // third picture.
    auto graphbytes = [&](int count) {
        return kq_chunckbytes("GRPH", kq_chunckbytes("VERS", ints({6400})) +
                                          kq_chunckbytes("BITM", ints({count}) + kq_chunckbytes("QLXF", "") + sky +
                                                                     kq_chunckbytes("XXXX", "")));
    };
    kq_tgrapheditor* graph = loadbytes(graphbytes(2));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(kq_grapheditor_getnbbitmap(graph), 2);
    // The empty entry keeps its slot as a null pointer, so the real picture stays at index 1 and
    // indexes stored in records would still fit. The search by name has to step over the null.
    EXPECT_EQ(kq_grapheditor_getindexedbitmap(graph, 0), nullptr);
    EXPECT_EQ(kq_grapheditor_getnamedbitmap(graph, "SKY"), kq_grapheditor_getindexedbitmap(graph, 1));
    // The second trip shows that the writer stores a null entry as well: dropping it would move
    // the picture to index 0 and leave a count of 1.
    kq_tgrapheditor* again = loadbytes(savedbytes(graph));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(kq_grapheditor_getnbbitmap(again), 2);
    EXPECT_EQ(kq_grapheditor_getindexedbitmap(again, 0), nullptr);
    EXPECT_NE(kq_grapheditor_getindexedbitmap(again, 1), nullptr);
    kq_grapheditor_free(again);
    kq_grapheditor_free(graph);
    // None where a third should be.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(graphbytes(3)), nullptr); }),
              "in.grp damaged: [BITM] holds 2 of its 3 entries!\n");
}
