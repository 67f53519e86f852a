// Waypoint graphs in files: the "PATH" chunk (version, name, flags, nodes with their links and
// routes, node octree) as written now and as older versions stored it, and whole-file load and save.
#include "engine/core/kq_array.h"
#include "engine/files/kq_chunckform.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_pathfind_internal.h"

namespace {

// Versions where the layout changes.
enum : int {
    PATHFIND_V_REBUILDWAY = 256,   // up to here: a built route table is built again on reading
    PATHFIND_V_OCTREE = 257,       // from here: the node octree is stored
    PATHFIND_V_INDEX = 258,        // from here: every node stores its index
    PATHFIND_V_NAME512 = 2052,     // below: node names are 256 raw bytes
    PATHFIND_V_PACKEDNAME = 6227,  // below: names are 512-byte fields
};

constexpr int PATHFIND_OLDNAMESIZE = 256;
constexpr int PATHFIND_INTBYTES = 4;
constexpr int PATHFIND_LINKBYTES = 8;
constexpr int PATHFIND_WAYBYTES = 12;
// A node's numbers after its name and optional index: id, centre, radius, sector, link and route
// counts.
constexpr int PATHFIND_NODEFIXEDBYTES = 8 * PATHFIND_INTBYTES;
// The smallest packed string: its two lengths and one packed byte.
constexpr int PATHFIND_MINPACKEDNAME = KQ_CHUNCKFORM_MINTEXT - KQ_FILECHUNCK_HEADERSIZE;

struct pathfindreader {
    int handle;
    int end;
    int version;
};

int pathfind_readint(const pathfindreader& reader)
{
    int value = 0;
    kq_filechunck_readint(reader.handle, &value);
    return value;
}

float pathfind_readfloat(const pathfindreader& reader)
{
    float value = 0.0f;
    kq_filechunck_readfloat(reader.handle, &value);
    return value;
}

template <size_t N>
void pathfind_readname(const pathfindreader& reader, char (&name)[N])
{
    if (reader.version >= PATHFIND_V_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, name, N);
    else
        kq_filechunck_readstring(reader.handle, name, N);
}

template <size_t N>
void pathfind_readnodename(const pathfindreader& reader, char (&name)[N])
{
    if (reader.version >= PATHFIND_V_NAME512) {
        pathfind_readname(reader, name);
        return;
    }
    kq_filechunck_read(reader.handle, name, PATHFIND_OLDNAMESIZE);
    name[PATHFIND_OLDNAMESIZE - 1] = '\0';
}

int pathfind_minnodebytes(int version)
{
    const int name = version >= PATHFIND_V_PACKEDNAME ? PATHFIND_MINPACKEDNAME
                     : version >= PATHFIND_V_NAME512  ? KQ_FILECHUNCK_STRINGSIZE
                                                      : PATHFIND_OLDNAMESIZE;
    return name + (version >= PATHFIND_V_INDEX ? PATHFIND_INTBYTES : 0) + PATHFIND_NODEFIXEDBYTES;
}

// A counted array of count cells read by read(cell); false when the bytes left cannot hold them.
template <typename Cell, typename Read>
bool pathfind_readcells(const pathfindreader& reader, int recordbytes, int32_t* count, Cell** cells, Read read)
{
    const int n = pathfind_readint(reader);
    if (!kq_chunckform_validcount(reader.handle, n, recordbytes)) return false;
    kq_array_createdebug(count, reinterpret_cast<void**>(cells), sizeof(Cell), n, kq_pathfindsource, __LINE__);
    for (int k = 0; k < n; ++k) read((*cells)[k]);
    return true;
}

// Every link target and route is a node of the graph, and a node has no routes or one per node:
// what follows a link or a route uses it as a node number.
bool pathfind_validnode(const kq_tpathfindnode& node, int nbnode)
{
    for (int l = 0; l < node.nblink; ++l)
        if (node.link[l].node < 0 || node.link[l].node >= nbnode) return false;
    if (node.nbway != 0 && node.nbway != nbnode) return false;
    for (int w = 0; w < node.nbway; ++w)
        if (node.way[w].next < -1 || node.way[w].next >= nbnode) return false;
    return true;
}

// One node as stored; false when it does not fit the chunk or names nodes the graph lacks.
bool pathfind_readnode(const pathfindreader& reader, kq_tpathfindnode* node, int nbnode)
{
    pathfind_readnodename(reader, node->name);
    if (reader.version >= PATHFIND_V_INDEX) node->index = pathfind_readint(reader);
    node->id = pathfind_readint(reader);
    node->x = pathfind_readfloat(reader);
    node->y = pathfind_readfloat(reader);
    node->z = pathfind_readfloat(reader);
    node->radius = pathfind_readfloat(reader);
    if (node->radius < 0.0f) node->radius = KQ_PATHFIND_DEFAULTRADIUS;
    node->sector = pathfind_readint(reader);
    const bool complete =
        pathfind_readcells(reader, PATHFIND_LINKBYTES, &node->nblink, &node->link,
                           [&](kq_tpathfindlink& link) {
                               link.node = pathfind_readint(reader);
                               link.radius = pathfind_readfloat(reader);
                           }) &&
        pathfind_readcells(reader, PATHFIND_WAYBYTES, &node->nbway, &node->way, [&](kq_tpathfindway& way) {
            way.next = pathfind_readint(reader);
            way.radius = pathfind_readfloat(reader);
            way.length = pathfind_readfloat(reader);
        });
    return complete && pathfind_validnode(*node, nbnode);
}

// The "NODE" chunk's nodes; false when it is damaged.
bool pathfind_readnodes(const pathfindreader& reader, kq_tpathfind* pathfind)
{
    int count = pathfind_readint(reader);
    if (count < 0) count = 0;
    if (!kq_chunckform_validcount(reader.handle, count, pathfind_minnodebytes(reader.version))) return false;
    kq_array_createdebug(&pathfind->nbnode, reinterpret_cast<void**>(&pathfind->node), sizeof(kq_tpathfindnode),
                         count, kq_pathfindsource, __LINE__);
    for (int i = 0; i < count; ++i)
        if (!pathfind_readnode(reader, &pathfind->node[i], count)) return false;
    return true;
}

bool pathfind_validitems(int32_t count, const kq_toctreelink* links, int nbnode)
{
    for (int32_t k = 0; k < count; ++k)
        if (links[k].index < 0 || links[k].index >= nbnode) return false;
    return true;
}

// Every item of the octree is a node of the graph: a search takes the node it stands for.
bool pathfind_validoctree(const kq_tpathfind* pathfind)
{
    const kq_toctree& octree = pathfind->octree;
    for (int32_t i = 0; i < octree.nbnode; ++i)
        if (!pathfind_validitems(octree.node[i].nbinclude, octree.node[i].include, pathfind->nbnode)) return false;
    return pathfind_validitems(octree.nbexclude, octree.exclude, pathfind->nbnode);
}

// The stored octree (kept only with a built route table), or, for the oldest files, the table
// built again; false when the octree names nodes the graph lacks.
bool pathfind_readway(const pathfindreader& reader, kq_tpathfind* pathfind)
{
    const bool built = (pathfind->flag & KQ_PATHFIND_WAYPRESENT) != 0;
    if (reader.version <= PATHFIND_V_REBUILDWAY) {
        if (built) kq_pathfind_buildway(pathfind);
        return true;
    }
    // Without a route table the octree is not kept: it is not read.
    if (!built) return true;
    kq_pathfind_takeoctree(pathfind, kq_octree_loadchunck(reader.handle, reader.end, 0));
    if (!pathfind_validoctree(pathfind)) return false;
    kq_octree_updatepointer(&pathfind->octree, kq_pathfind_updateoctreecallback, pathfind);
    return true;
}

// The chunk's content, the "PATH" chunk being open; null when it is incomplete or damaged.
kq_tpathfind* pathfind_readcontent(pathfindreader& reader)
{
    if (!kq_chunckform_readint(reader.handle, reader.end, "VERS", 0, &reader.version)) return nullptr;
    kq_tpathfind* pathfind = kq_pathfind_new();
    if (kq_filechunck_openread(reader.handle, reader.end, "NAME", 0) < 0) {
        kq_pathfind_free(pathfind);
        return nullptr;
    }
    pathfind_readname(reader, pathfind->name);
    kq_filechunck_close(reader.handle);
    int flag = 0;
    if (kq_chunckform_readint(reader.handle, reader.end, "FLAG", 0, &flag))
        pathfind->flag = static_cast<uint32_t>(flag);
    if (kq_filechunck_openread(reader.handle, reader.end, "NODE", 0) < 0) {
        kq_winbox_printcolorconsol("kq_pathfind_loadchunck() error: [NODE] not found in [PATH]!",
                                   KQ_CHUNCKFORM_ERRORCOLOR);
        kq_pathfind_free(pathfind);
        return nullptr;
    }
    const bool nodes = pathfind_readnodes(reader, pathfind);
    kq_filechunck_close(reader.handle);
    if (!nodes || !pathfind_readway(reader, pathfind)) {
        kq_winbox_printcolorconsol(nodes ? "kq_pathfind_loadchunck() error: [OTRE] damaged in [PATH]!"
                                         : "kq_pathfind_loadchunck() error: [NODE] damaged in [PATH]!",
                                   KQ_CHUNCKFORM_ERRORCOLOR);
        kq_pathfind_free(pathfind);
        return nullptr;
    }
    if (reader.version < PATHFIND_V_INDEX) kq_pathfind_update(pathfind);
    return pathfind;
}

void pathfind_writenode(const kq_tpathfindnode& node, int handle)
{
    kq_filechunck_writepackedstring(handle, node.name);
    kq_filechunck_writeint(handle, node.index);
    kq_filechunck_writeint(handle, node.id);
    for (float value : {node.x, node.y, node.z, node.radius}) kq_filechunck_writefloat(handle, value);
    kq_filechunck_writeint(handle, node.sector);
    kq_filechunck_writeint(handle, node.nblink);
    for (int l = 0; l < node.nblink; ++l) {
        kq_filechunck_writeint(handle, node.link[l].node);
        kq_filechunck_writefloat(handle, node.link[l].radius);
    }
    kq_filechunck_writeint(handle, node.nbway);
    for (int w = 0; w < node.nbway; ++w) {
        kq_filechunck_writeint(handle, node.way[w].next);
        kq_filechunck_writefloat(handle, node.way[w].radius);
        kq_filechunck_writefloat(handle, node.way[w].length);
    }
}

} // namespace

kq_tpathfind* kq_pathfind_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "PATH", start, "kq_pathfind_loadchunck() error: [PATH] not found!"))
        return nullptr;
    pathfindreader reader{handle, end, 0};
    kq_tpathfind* pathfind = pathfind_readcontent(reader);
    kq_filechunck_close(handle);
    return kq_chunckform_undamaged(handle, pathfind, kq_pathfind_free);
}

int kq_pathfind_savechunck(kq_tpathfind* pathfind, int handle)
{
    kq_filechunck_openwrite(handle, "PATH");
    if (pathfind != nullptr) {
        kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
        kq_chunckform_writetext(handle, "NAME", pathfind->name);
        kq_chunckform_writeint(handle, "FLAG", static_cast<int>(pathfind->flag));
        kq_filechunck_openwrite(handle, "NODE");
        kq_filechunck_writeint(handle, pathfind->nbnode);
        for (int i = 0; i < pathfind->nbnode; ++i) pathfind_writenode(pathfind->node[i], handle);
        kq_filechunck_close(handle);
        const bool built = (pathfind->flag & KQ_PATHFIND_WAYPRESENT) != 0 && pathfind->octree.nbnode > 0;
        kq_octree_savechunck(built ? &pathfind->octree : nullptr, handle);
    }
    return kq_filechunck_close(handle);
}

kq_tpathfind* kq_pathfind_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_tpathfind>(filename, kq_pathfind_loadchunck, nullptr);
}

int kq_pathfind_save(kq_tpathfind* pathfind, const char* filename)
{
    if (kq_chunckform_savefile(pathfind, filename, kq_pathfind_savechunck) == 0) return 0;
    kq_chunckform_reportunsaved("kq_pathfind_save", filename);
    return -1;
}
