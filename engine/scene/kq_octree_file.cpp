// Octrees in files: the "OTRE" chunk, which keeps indices only, and whole-file load and save.
#include <algorithm>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_octree_internal.h"

namespace {

constexpr int OCTREE_OLDESTVERSION = 256;
// From this version a node keeps a half-size per axis; before it, one for all three.
constexpr int OCTREE_VERSION_AXISSIZES = 6224;
// Bytes of a node record without its lists, in either layout.
constexpr int OCTREE_NODEBYTES = 40;
constexpr int OCTREE_OLDNODEBYTES = 32;

struct kq_toctreereader {
    int handle;
    int end;
    int version;
    int treeend;  // end of the "OTRE" chunk, as far as the file holds it
};

// Bytes left for the chunk being read, bounded by the tree's chunk and by the file.
int octree_remaining(const kq_toctreereader& reader)
{
    return std::max(std::min(kq_filechunck_getremaining(reader.handle),
                             reader.treeend - kq_file_getpos(reader.handle)),
                    0);
}

// A count of records of that many bytes each that the bytes left can hold.
bool octree_validcount(const kq_toctreereader& reader, int64_t count, int recordbytes)
{
    return count >= 0 && count * recordbytes <= octree_remaining(reader);
}

// The count that opens a list chunk; false when the chunk ends before it.
bool octree_readcount(const kq_toctreereader& reader, int* count)
{
    return kq_filechunck_readint(reader.handle, count) == 4;
}

// A list of count indices; false when the bytes left cannot hold it.
bool octree_readlinks(const kq_toctreereader& reader, int count, int32_t* nblink, kq_toctreelink** links)
{
    if (!octree_validcount(reader, count, 4)) return false;
    kq_array_createdebug(nblink, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), count, __FILE__, __LINE__);
    for (int k = 0; k < count; ++k) kq_filechunck_readint(reader.handle, &(*links)[k].index);
    return true;
}

bool octree_readnode(const kq_toctreereader& reader, kq_toctreenode* node)
{
    const int handle = reader.handle;
    kq_filechunck_readint(handle, &node->level);
    kq_filechunck_readfloat(handle, &node->posx);
    kq_filechunck_readfloat(handle, &node->posy);
    kq_filechunck_readfloat(handle, &node->posz);
    kq_filechunck_readfloat(handle, &node->sizex);
    if (reader.version >= OCTREE_VERSION_AXISSIZES) {
        kq_filechunck_readfloat(handle, &node->sizey);
        kq_filechunck_readfloat(handle, &node->sizez);
    } else {
        node->sizey = node->sizez = node->sizex;
    }
    kq_filechunck_readfloat(handle, &node->radius);
    int nbchild = 0, nbinclude = 0;
    kq_filechunck_readint(handle, &nbchild);
    kq_filechunck_readint(handle, &nbinclude);
    return octree_readlinks(reader, nbchild, &node->nbchild, &node->child) &&
           octree_readlinks(reader, nbinclude, &node->nbinclude, &node->include);
}

bool octree_readnodes(const kq_toctreereader& reader, kq_toctree* octree)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "NODE", 0) < 0) return false;
    int count = 0;
    const int recordbytes = reader.version >= OCTREE_VERSION_AXISSIZES ? OCTREE_NODEBYTES : OCTREE_OLDNODEBYTES;
    bool complete = octree_readcount(reader, &count) && octree_validcount(reader, count, recordbytes);
    if (complete) {
        kq_array_createdebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), sizeof(kq_toctreenode), count,
                             __FILE__, __LINE__);
        for (int i = 0; complete && i < count; ++i) complete = octree_readnode(reader, &octree->node[i]);
    }
    kq_filechunck_close(reader.handle);
    return complete;
}

bool octree_readexcludes(const kq_toctreereader& reader, kq_toctree* octree)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "EXCL", 0) < 0) return false;
    int count = 0;
    const bool complete =
        octree_readcount(reader, &count) && octree_readlinks(reader, count, &octree->nbexclude, &octree->exclude);
    kq_filechunck_close(reader.handle);
    return complete;
}

// The walks trust the links: every child must be another node, reached by one link only, one level
// below its parent, and no node deeper than the level count, so that a walk is bounded.
bool octree_validlinks(const kq_toctree* octree)
{
    if (octree->nblevel < 0 || octree->nblevel > KQ_OCTREE_MAXLEVEL) return false;
    const int32_t count = octree->nbnode;
    if (count == 0) return true;
    auto* reached = static_cast<uint8_t*>(kq_mem_clearallocdebug(static_cast<uint32_t>(count), __FILE__, __LINE__));
    reached[0] = 1;
    bool valid = true;
    for (int32_t i = 0; valid && i < count; ++i) {
        const kq_toctreenode& node = octree->node[i];
        valid = node.level >= 0 && node.level <= octree->nblevel;
        for (int32_t k = 0; valid && k < node.nbchild; ++k) {
            const int32_t child = node.child[k].index;
            valid = child >= 0 && child < count && reached[child] == 0 && octree->node[child].level == node.level + 1;
            if (valid) reached[child] = 1;
        }
    }
    kq_mem_deallocdebug(reached, __FILE__, __LINE__);
    return valid;
}

kq_toctree* octree_readtree(kq_toctreereader reader)
{
    if (!kq_chunckform_readint(reader.handle, reader.end, "VERS", 0, &reader.version) ||
        reader.version < OCTREE_OLDESTVERSION)
        return nullptr;
    kq_toctree* octree = kq_octree_alloc();
    const bool complete = kq_chunckform_readint(reader.handle, reader.end, "LEVL", 0, &octree->nblevel) &&
                          octree_readnodes(reader, octree) && octree_readexcludes(reader, octree) &&
                          octree_validlinks(octree);
    if (complete) return octree;
    kq_octree_free(octree);
    return nullptr;
}

void octree_writelinks(int handle, int32_t count, const kq_toctreelink* links)
{
    for (int32_t k = 0; k < count; ++k) kq_filechunck_writeint(handle, links[k].index);
}

void octree_writenode(int handle, const kq_toctreenode& node)
{
    kq_filechunck_writeint(handle, node.level);
    for (float value : {node.posx, node.posy, node.posz, node.sizex, node.sizey, node.sizez, node.radius})
        kq_filechunck_writefloat(handle, value);
    kq_filechunck_writeint(handle, node.nbchild);
    kq_filechunck_writeint(handle, node.nbinclude);
    octree_writelinks(handle, node.nbchild, node.child);
    octree_writelinks(handle, node.nbinclude, node.include);
}

int octree_savechunckforfile(kq_toctree* octree, int handle)
{
    kq_octree_savechunck(octree, handle);
    return 0;
}

}  // namespace

kq_toctree* kq_octree_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "OTRE", start, "kq_octree_loadchunck() error: [OTRE] not found!"))
        return nullptr;
    const int treeend = kq_file_getpos(handle) + kq_filechunck_getremaining(handle);
    kq_toctree* octree = octree_readtree({handle, end, 0, treeend});
    kq_filechunck_close(handle);
    return octree;
}

void kq_octree_savechunck(kq_toctree* octree, int handle)
{
    kq_filechunck_openwrite(handle, "OTRE");
    if (octree != nullptr) {
        kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
        kq_chunckform_writeint(handle, "LEVL", octree->nblevel);
        kq_filechunck_openwrite(handle, "NODE");
        kq_filechunck_writeint(handle, octree->nbnode);
        for (int32_t i = 0; i < octree->nbnode; ++i) octree_writenode(handle, octree->node[i]);
        kq_filechunck_close(handle);
        kq_filechunck_openwrite(handle, "EXCL");
        kq_filechunck_writeint(handle, octree->nbexclude);
        octree_writelinks(handle, octree->nbexclude, octree->exclude);
        kq_filechunck_close(handle);
    }
    kq_filechunck_close(handle);
}

kq_toctree* kq_octree_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_toctree>(filename, kq_octree_loadchunck, nullptr);
}

void kq_octree_save(kq_toctree* octree, const char* filename)
{
    kq_chunckform_savereported(octree, filename, octree_savechunckforfile, "kq_octree_save");
}
