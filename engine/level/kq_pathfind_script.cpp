// Script names of the waypoint graphs. Every binding but kq_pathfind_new, kq_pathfind_load,
// kq_pathfind_loadchunck, kq_pathfind_save and kq_pathfind_savechunck reports a null graph and gives
// 0; kq_pathfind_tessellate also reports a null world.
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_pathfind_internal.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Gives scripts access to the waypoint graphs through one table of names and functions, which
// kq_pathfind_ginstall registers on a gel. Most entries bind an engine function directly. The
// small adapters here cover the rest: they read or write graph fields, reorder arguments, or
// return 0 for engine functions that return nothing. They use the graph pointer untested, relying
// on the null check made by the binding.
constexpr const char* kq_bindingsource = kq_pathfindsource;

void* pathfind_getparentclass(kq_tpathfind* pathfind) { return pathfind->parentclass; }

// Pointer and hook are replaced together, so the stored hook belongs to the stored parent. The
// earlier hook is not called here.
int pathfind_setparentclass(kq_tpathfind* pathfind, void* parentclass, kq_tparenthook deleter)
{
    pathfind->parentclass = parentclass;
    pathfind->deleteclass = deleter;
    return 0;
}

int pathfind_getnodesector(kq_tpathfind* pathfind, int n)
{
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    // A number with no node gives 0, which a script cannot tell from a node whose sector is 0.
    return node != nullptr ? node->sector : 0;
}

int pathfind_setnodesector(kq_tpathfind* pathfind, int n, int sector)
{
    // A number with no node changes nothing and still returns 0.
    if (kq_tpathfindnode* node = kq_pathfind_node(pathfind, n)) node->sector = sector;
    return 0;
}

// Scripts give the radius before the mask.
int pathfind_autolink(kq_tpathfind* pathfind, kq_tworld3d* world, float radius, int mask)
{
    // The swap matters because int and float convert silently: passed in script order, a radius of
    // 0.5 would arrive as mask 0.
    kq_pathfind_autolink(pathfind, world, mask, radius);
    return 0;
}

int pathfind_tessellate(kq_tpathfind* pathfind, kq_tworld3d* world, int mask)
{
    // The engine function hands the world on untested for each node it inserts. Returning first
    // also leaves the links and the built routes as they were.
    if (world == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return 0;
    }
    kq_pathfind_tessellate(pathfind, world, mask);
    return 0;
}

// The comparison turns the flag's bit, whatever its position, into 1 or 0. kq_pathfind_buildway
// sets it once the routes are complete.
int pathfind_getwaypresent(kq_tpathfind* pathfind) { return (pathfind->flag & KQ_PATHFIND_WAYPRESENT) != 0; }

// An adapter needs the AS form, which spells out the script name, since its own name lacks the kq_
// prefix. The plain KQ_ZAD_BIND entries are the five exempt from the null graph check.
const kq_tzadbinding kq_pathfind_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_pathfind_ginstall),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_getparentclass", pathfind_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_setparentclass", pathfind_setparentclass),
    KQ_ZAD_BIND(kq_pathfind_new),
    KQ_ZAD_BIND(kq_pathfind_load),
    KQ_ZAD_BIND(kq_pathfind_loadchunck),
    KQ_ZAD_BIND(kq_pathfind_save),
    KQ_ZAD_BIND(kq_pathfind_savechunck),
    KQ_ZAD_BINDOBJECT(kq_pathfind_free),
    KQ_ZAD_BINDOBJECT(kq_pathfind_copy),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getname),
    KQ_ZAD_BINDOBJECT(kq_pathfind_setname),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnbnode),
    KQ_ZAD_BINDOBJECT(kq_pathfind_insertnode),
    KQ_ZAD_BINDOBJECT(kq_pathfind_deletenode),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnamednode),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodename),
    KQ_ZAD_BINDOBJECT(kq_pathfind_setnodename),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodeid),
    KQ_ZAD_BINDOBJECT(kq_pathfind_setnodeid),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnoderadius),
    KQ_ZAD_BINDOBJECT(kq_pathfind_setnoderadius),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodepos),
    KQ_ZAD_BINDOBJECT(kq_pathfind_setnodepos),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_getnodesector", pathfind_getnodesector),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_setnodesector", pathfind_setnodesector),
    KQ_ZAD_BINDOBJECT(kq_pathfind_linknode),
    KQ_ZAD_BINDOBJECT(kq_pathfind_unlinknode),
    KQ_ZAD_BINDOBJECT(kq_pathfind_unlinkall),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_autolink", pathfind_autolink),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodenblink),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodelink),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodelinkradius),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_tessellate", pathfind_tessellate),
    KQ_ZAD_BINDOBJECT(kq_pathfind_move),
    KQ_ZAD_BINDOBJECT(kq_pathfind_recaletofloor),
    KQ_ZAD_BINDOBJECT(kq_pathfind_cleanup),
    KQ_ZAD_BINDOBJECT(kq_pathfind_buildway),
    KQ_ZAD_BINDOBJECT(kq_pathfind_deleteway),
    KQ_ZAD_BINDOBJECTAS("kq_pathfind_getwaypresent", pathfind_getwaypresent),
    KQ_ZAD_BINDOBJECT(kq_pathfind_getnodeway),
    KQ_ZAD_BINDOBJECT(kq_pathfind_findnode3d),
    KQ_ZAD_BINDOBJECT(kq_pathfind_findnode2d),
};

} // namespace

int kq_pathfind_ginstall(kq_tgel* gel)
{
    // The table has static storage, so its entries stay valid after this call returns.
    kq_zad_registerbindings(gel, kq_pathfind_bindings);
    return 0;
}
