// Node graphs in files: the "GRPH" chunk form, its older names, and whole-file load and save.
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_bitmaplist.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor_internal.h"
#include "engine/image/kq_bitmap.h"

namespace {

// Below this version names and types are 512-byte fields (event names are always packed).
constexpr int VERSION_PACKEDNAMES = 6227;

// The smallest record a writer stores in each list: empty texts, its int chunks and an empty
// property tree ("FIEL" header only); a node also an empty "LINK".
constexpr int EMPTYFIELD = KQ_FILECHUNCK_HEADERSIZE;
// Worked out with the 8-byte header, the 14-byte smallest text and 8 + 4n bytes for a chunk of n
// ints: 14 + 24 + 12 + 8 = 58. These sizes are lower bounds for openlist and readlinks, so a child
// added to a writer has to be added here only if older files carry it too.
constexpr int REFRECORD = KQ_CHUNCKFORM_MINTEXT + kq_chunckform_intschunk(4) + kq_chunckform_intschunk(1) + EMPTYFIELD;
// 28 for two texts, 16 for the position, 24 for the colour, 12 for the picture index, 8 for the
// empty tree and 12 for a "LINK" holding nothing but its count: 100 bytes.
constexpr int NODERECORD = 2 * KQ_CHUNCKFORM_MINTEXT + kq_chunckform_intschunk(2) + kq_chunckform_intschunk(4) +
                           kq_chunckform_intschunk(1) + EMPTYFIELD + kq_chunckform_intschunk(1);
// 28 + 24 + 8 + 12 = 72; the last chunk is the target index.
constexpr int LINKRECORD = 2 * KQ_CHUNCKFORM_MINTEXT + kq_chunckform_intschunk(4) + EMPTYFIELD + kq_chunckform_intschunk(1);
// 14 + 24 + 28 + 8 = 74. The chunk of five ints is "SHAD", which packs the picture index behind
// the four colour components.
constexpr int EVENTRECORD = KQ_CHUNCKFORM_MINTEXT + kq_chunckform_intschunk(4) + kq_chunckform_intschunk(5) + EMPTYFIELD;
// Pins the sums to the stored format: a change to a header or text size stops the build here
// instead of quietly shifting which counts are accepted on load.
static_assert(REFRECORD == 58 && NODERECORD == 100 && LINKRECORD == 72 && EVENTRECORD == 74);

// The header declares the three arrays as void pointers for the counted-array functions, so cells
// are indexed only after a cast to their real type.
kq_tgrapheditorref* refs(kq_tgrapheditor* graph) { return static_cast<kq_tgrapheditorref*>(graph->ref); }
kq_tgrapheditornode* nodes(kq_tgrapheditor* graph) { return static_cast<kq_tgrapheditornode*>(graph->node); }
kq_tgrapheditorlink* links(kq_tgrapheditornode* node) { return static_cast<kq_tgrapheditorlink*>(node->link); }

// The parameter is a reference to an array of exactly four ints, so a colour of any other length
// does not compile.
void writecolor(int handle, const int32_t (&color)[4]) { kq_chunckform_writeints(handle, "COLO", color, 4); }

// The children go out in the order readlinks asks for them. Both sides share one running position
// per list, so an order changed here must be changed there as well.
void writelink(int handle, const kq_tgrapheditorlink& link)
{
    kq_chunckform_writetext(handle, "NAME", link.name);
    kq_chunckform_writetext(handle, "TYPE", link.type);
    writecolor(handle, link.color);
    kq_field_savechunck(link.field, handle);
    kq_chunckform_writeint(handle, "TARG", link.target);
}

void writenode(int handle, kq_tgrapheditornode& node)
{
    kq_chunckform_writetext(handle, "NAME", node.name);
    kq_chunckform_writetext(handle, "TYPE", node.type);
    // Position is copied into a local array because the chunk writer takes consecutive ints from
    // one pointer.
    const int32_t position[2] = {node.x, node.y};
    kq_chunckform_writeints(handle, "POSI", position, 2);
    writecolor(handle, node.color);
    kq_chunckform_writeint(handle, "BITM", node.bitmap);
    kq_field_savechunck(node.field, handle);
    kq_filechunck_openwrite(handle, "LINK");
    // The count is a bare int, not a chunk of its own. It fills the first 4 bytes of the list,
    // which is why the readers start their position at 4.
    kq_filechunck_writeint(handle, node.nblink);
    for (int32_t i = 0; i < node.nblink; ++i) writelink(handle, links(&node)[i]);
    kq_filechunck_close(handle);
}

void writeevent(int handle, const kq_tgrapheditorevent& event)
{
    kq_chunckform_writetext(handle, "NAME", event.name);
    const int32_t box[4] = {event.x, event.y, event.width, event.height};
    kq_chunckform_writeints(handle, "PSIZ", box, 4);
    // Unlike references and nodes, an event has no "BITM" chunk: its picture index travels as the
    // fifth int, and readevents takes it back from shade[4].
    const int32_t shade[5] = {event.color[0], event.color[1], event.color[2], event.color[3], event.bitmap};
    kq_chunckform_writeints(handle, "SHAD", shade, 5);
    kq_field_savechunck(event.field, handle);
}

// What the reading steps need in common: the open file, the end bound handed to each chunk search,
// and the version read from "VERS" that decides how names are stored.
struct kq_tgraphreader {
    int handle;
    int end;
    int version;
};

// Reads one text child into a fixed array whose size N is deduced, so the limit handed to the
// string readers follows the field. The version picks the form: 6226 reads a plain string field,
// 6227 a packed one, unless alwayspacked overrides it.
template <size_t N>
void readtext(const kq_tgraphreader& reader, const char* tag, int* position, char (&text)[N], bool alwayspacked = false)
{
    kq_chunckform_readchild(reader.handle, reader.end, tag, position, [&] {
        if (alwayspacked || reader.version >= VERSION_PACKEDNAMES)
            kq_filechunck_readpackedstring(reader.handle, text, N);
        else
            kq_filechunck_readstring(reader.handle, text, N);
    });
}

kq_tfield* readrecordfield(const kq_tgraphreader& reader, int* position)
{
    // The tree loader takes its start by value and returns only the tree, so it cannot move the
    // caller's position. The empty probe below does that, and the start kept here lets the loader
    // open the same chunk again.
    const int start = *position;
    if (!kq_chunckform_readchild(reader.handle, reader.end, "FIEL", position, [] {})) return nullptr;
    return kq_field_loadchunck(reader.handle, reader.end, start);
}

// Opens a list chunk and reads its count; false when absent or when the count claims more records
// than the chunk's bytes can hold.
bool openlist(const kq_tgraphreader& reader, const char* tag, int recordsize, int* count)
{
    // On true the chunk stays open and the caller must close it; on false nothing is left open.
    if (kq_filechunck_openread(reader.handle, reader.end, tag, 0) < 0) return false;
    kq_filechunck_readint(reader.handle, count);
    // With 58-byte records, a "REFR" that claims 1000 references needs at least 58000 bytes,
    // otherwise the list is skipped before any array is allocated for it.
    if (kq_chunckform_validcount(reader.handle, *count, recordsize)) return true;
    kq_filechunck_close(reader.handle);
    return false;
}

void readlinks(const kq_tgraphreader& reader, kq_tgrapheditornode* node, int* position)
{
    // Links are nested inside their node's record, so the outer position steps over the whole
    // "LINK" chunk while a second one, local to the lambda, walks the links within it.
    kq_chunckform_readchild(reader.handle, reader.end, "LINK", position, [&] {
        int count = 0;
        kq_filechunck_readint(reader.handle, &count);
        // Leaves only the lambda: the node is kept without links from this chunk and reading goes
        // on with the next node.
        if (!kq_chunckform_validcount(reader.handle, count, LINKRECORD)) return;
        kq_array_createdebug(&node->nblink, &node->link, sizeof(kq_tgrapheditorlink), count, __FILE__, __LINE__);
        int at = 4;
        for (int i = 0; i < count; ++i) {
            kq_tgrapheditorlink* link = &links(node)[i];
            readtext(reader, "NAME", &at, link->name);
            readtext(reader, "TYPE", &at, link->type);
            kq_chunckform_readints(reader.handle, reader.end, "COLO", &at, link->color, 4);
            link->field = readrecordfield(reader, &at);
            // The target is stored as read. It may name a node that comes later in the file, so it
            // cannot be judged until checkindexes runs on the finished graph.
            kq_chunckform_readints(reader.handle, reader.end, "TARG", &at, &link->target, 1);
        }
    });
}

void readrefs(const kq_tgraphreader& reader, kq_tgrapheditor* graph)
{
    int count = 0;
    if (!openlist(reader, "REFR", REFRECORD, &count)) return;
    kq_array_createdebug(&graph->nbref, &graph->ref, sizeof(kq_tgrapheditorref), count, __FILE__, __LINE__);
    // One position runs through the whole list, past the 4-byte count. The records have no chunk
    // around them, so this position alone separates the "TYPE" of one reference from that of the
    // next.
    int at = 4;
    for (int i = 0; i < count; ++i) {
        kq_tgrapheditorref* ref = &refs(graph)[i];
        readtext(reader, "TYPE", &at, ref->type);
        kq_chunckform_readints(reader.handle, reader.end, "COLO", &at, ref->color, 4);
        kq_chunckform_readints(reader.handle, reader.end, "BITM", &at, &ref->bitmap, 1);
        ref->field = readrecordfield(reader, &at);
    }
    kq_filechunck_close(reader.handle);
}

void readnodes(const kq_tgraphreader& reader, kq_tgrapheditor* graph)
{
    int count = 0;
    if (!openlist(reader, "NODE", NODERECORD, &count)) return;
    // The array gets its full size before the loop, so the node pointers used below stay good
    // while the links are read.
    kq_array_createdebug(&graph->nbnode, &graph->node, sizeof(kq_tgrapheditornode), count, __FILE__, __LINE__);
    int at = 4;
    for (int i = 0; i < count; ++i) {
        kq_tgrapheditornode* node = &nodes(graph)[i];
        readtext(reader, "NAME", &at, node->name);
        readtext(reader, "TYPE", &at, node->type);
        int32_t position[2] = {};
        kq_chunckform_readints(reader.handle, reader.end, "POSI", &at, position, 2);
        node->x = position[0];
        node->y = position[1];
        kq_chunckform_readints(reader.handle, reader.end, "COLO", &at, node->color, 4);
        kq_chunckform_readints(reader.handle, reader.end, "BITM", &at, &node->bitmap, 1);
        node->field = readrecordfield(reader, &at);
        readlinks(reader, node, &at);
    }
    kq_filechunck_close(reader.handle);
}

void readevents(const kq_tgraphreader& reader, kq_tgrapheditor* graph)
{
    int count = 0;
    if (!openlist(reader, "EVEN", EVENTRECORD, &count)) return;
    int at = 4;
    for (int i = 0; i < count; ++i) {
        // Events live in a kq_txarray and not in a counted array, so they are appended one at a
        // time and the count read from the file is not stored in the graph.
        auto* event = static_cast<kq_tgrapheditorevent*>(kq_xarray_insertcellenddebug(graph->event, __FILE__, __LINE__));
        readtext(reader, "NAME", &at, event->name, true);
        int32_t box[4] = {};
        kq_chunckform_readints(reader.handle, reader.end, "PSIZ", &at, box, 4);
        event->x = box[0];
        event->y = box[1];
        event->width = box[2];
        event->height = box[3];
        int32_t shade[5] = {};
        kq_chunckform_readints(reader.handle, reader.end, "SHAD", &at, shade, 5);
        std::memcpy(event->color, shade, sizeof event->color);
        event->bitmap = shade[4];
        event->field = readrecordfield(reader, &at);
    }
    kq_filechunck_close(reader.handle);
}

// Indexes read from a file are trusted by every walk: links to no node are dropped and picture
// indexes that name no picture become -1.
void checkindexes(kq_tgrapheditor* graph)
{
    // The visitor receives each index by reference, so one rule mends background, references,
    // nodes and events in place. With 3 pictures, 2 is kept and 3 becomes -1.
    kq_grapheditor_visitbitmaps(graph, [graph](int32_t& bitmap) {
        if (bitmap < 0 || bitmap >= graph->nbbitmap) bitmap = -1;
    });
    for (int32_t i = 0; i < graph->nbnode; ++i) {
        kq_tgrapheditornode* node = &nodes(graph)[i];
        // The index advances only past a link that is kept. With 3 nodes and targets 0, 9, 2, the
        // link to 9 is deleted at index 1, the link to 2 takes its place, and index 1 is tested
        // again.
        for (int32_t l = 0; l < node->nblink;) {
            const int32_t target = links(node)[l].target;
            if (target < 0 || target >= graph->nbnode) {
                kq_grapheditor_nodedeletelink(node, l);
                continue;
            }
            ++l;
        }
    }
}

// Pictures are unpacked as they are read.
void readpictures(const kq_tgraphreader& reader, kq_tgrapheditor* graph)
{
    // Has to come before checkindexes, which measures picture indexes against the count filled in
    // here.
    kq_bitmaplist_loadchunck(reader.handle, reader.end, &graph->nbbitmap, &graph->bitmap);
    for (int32_t i = 0; i < graph->nbbitmap; ++i) kq_bitmap_crunch(kq_grapheditor_getindexedbitmap(graph, i), 0);
}

kq_tgrapheditor* readgraph(int handle, int end)
{
    kq_tgraphreader reader{handle, end, 0};
    // An empty "GRPH", as written for a null graph, has no "VERS" and ends here with null. The
    // test comes before the graph is created, so there is nothing to free.
    if (!kq_chunckform_readint(handle, end, "VERS", 0, &reader.version)) return nullptr;
    kq_tgrapheditor* graph = kq_grapheditor_new();
    std::memset(graph->backcolor, 0, sizeof graph->backcolor);
    graph->backbitmap = 0;
    int nameat = 0, backat = 0;
    readtext(reader, "NAME", &nameat, graph->name);
    kq_chunckform_readint(handle, end, "FLAG", 0, &graph->flags);
    // Starts as zeros, which are what the graph gets for its background when "BACK" is absent.
    int32_t back[5] = {};
    kq_chunckform_readints(handle, end, "BACK", &backat, back, 5);
    std::memcpy(graph->backcolor, back, sizeof graph->backcolor);
    graph->backbitmap = back[4];
    readrefs(reader, graph);
    readnodes(reader, graph);
    readpictures(reader, graph);
    readevents(reader, graph);
    // Must stay last: it needs the final node count and picture count, and it visits the events as
    // well.
    checkindexes(graph);
    return graph;
}

}  // namespace

kq_tgrapheditor* kq_grapheditor_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "GRPH", start, "kq_grapheditor_loadchunck() error: [GRPH] not found!"))
        return nullptr;
    kq_tgrapheditor* graph = readgraph(handle, end);
    // Runs for a null result too, so the chunk opened above is closed whether or not it held a
    // graph.
    kq_filechunck_close(handle);
    return graph;
}

int kq_grapheditor_savechunck(kq_tgrapheditor* graph, int handle)
{
    kq_filechunck_openwrite(handle, "GRPH");
    // Only the chunk header is written, and readgraph turns that back into null.
    if (graph == nullptr) return kq_filechunck_close(handle);
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", graph->name);
    kq_chunckform_writeint(handle, "FLAG", graph->flags);
    const int32_t back[5] = {graph->backcolor[0], graph->backcolor[1], graph->backcolor[2], graph->backcolor[3],
                             graph->backbitmap};
    kq_chunckform_writeints(handle, "BACK", back, 5);
    kq_filechunck_openwrite(handle, "REFR");
    kq_filechunck_writeint(handle, graph->nbref);
    for (int32_t i = 0; i < graph->nbref; ++i) {
        const kq_tgrapheditorref& ref = refs(graph)[i];
        // The reference record is written in line here; its children follow the order in which
        // readrefs walks them.
        kq_chunckform_writetext(handle, "TYPE", ref.type);
        writecolor(handle, ref.color);
        kq_chunckform_writeint(handle, "BITM", ref.bitmap);
        kq_field_savechunck(ref.field, handle);
    }
    kq_filechunck_close(handle);
    kq_filechunck_openwrite(handle, "NODE");
    kq_filechunck_writeint(handle, graph->nbnode);
    for (int32_t i = 0; i < graph->nbnode; ++i) writenode(handle, nodes(graph)[i]);
    kq_filechunck_close(handle);
    // Pictures are saved packed with the engine's method and stay so in memory.
    kq_bitmaplist_savechunck(handle, graph->nbbitmap, graph->bitmap, kq_sys_getpack());
    kq_filechunck_openwrite(handle, "EVEN");
    kq_filechunck_writeint(handle, kq_grapheditor_getnbevent(graph));
    // The count comes from the event array through the accessor, since the graph has no counter of
    // its own for events.
    for (int32_t i = 0; i < kq_grapheditor_getnbevent(graph); ++i) writeevent(handle, *kq_grapheditor_getindexedevent(graph, i));
    kq_filechunck_close(handle);
    return kq_filechunck_close(handle);
}

kq_tgrapheditor* kq_grapheditor_load(const char* filename)
{
    // A graph file holds the same "GRPH" form that is embedded in other files, so the chunk loader
    // does the reading in both cases.
    return kq_chunckform_loadfile<kq_tgrapheditor>(filename, kq_grapheditor_loadchunck, nullptr);
}

// A null graph is written as an empty "GRPH".
void kq_grapheditor_save(kq_tgrapheditor* graph, const char* filename)
{
    kq_chunckform_savereported(graph, filename, kq_grapheditor_savechunck, "kq_grapheditor_save");
}
