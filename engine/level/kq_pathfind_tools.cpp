// The waypoint graph's building tools: links between the nodes that see each other, long links split
// by new nodes, crossing links and links through nodes cleaned up. Each shows its progress.
#include <cmath>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_pathfind_internal.h"

namespace {

// Links found from the lower index are split above this many times the radius sum of their ends,
// one-way links from the higher index above the second.
constexpr float PATHFIND_SPLITLOWER = 4.0f;
constexpr float PATHFIND_SPLITHIGHER = 1.5f;

float pathfind_distance(const kq_tpathfindnode& a, const kq_tpathfindnode& b)
{
    return kq_eng3d_getdistpoint(a.x, a.y, a.z, b.x, b.y, b.z);
}

// The distance from node k's centre to the segment between the centres of a and b.
float pathfind_segmentdistance(const kq_tpathfindnode& k, const kq_tpathfindnode& a, const kq_tpathfindnode& b)
{
    return kq_eng3d_getdistpointsegment(k.x, k.y, k.z, a.x, a.y, a.z, b.x, b.y, b.z);
}

// ---- Autolink -------------------------------------------------------------------------------------

// Whether a and b see each other both ways, raised by a quarter of a's radius, and no other node
// stands on the segment between them.
bool pathfind_seeeachother(kq_tpathfind* pathfind, kq_tworld3d* world, int mask, float radius, int i, int j)
{
    const kq_tpathfindnode& a = pathfind->node[i];
    const kq_tpathfindnode& b = pathfind->node[j];
    const float h = a.radius * 0.25f;
    if (kq_pathfind_blocked(world, mask, a.x, a.y - h, a.z, b.x, b.y - h, b.z, radius) ||
        kq_pathfind_blocked(world, mask, b.x, b.y - h, b.z, a.x, a.y - h, a.z, radius))
        return false;
    for (int k = 0; k < pathfind->nbnode; ++k) {
        if (k == i || k == j) continue;
        const kq_tpathfindnode& other = pathfind->node[k];
        const float d = pathfind_segmentdistance(other, a, b);
        if (d <= other.radius + b.radius && d <= other.radius + a.radius) return false;
    }
    return true;
}

// ---- Tessellate -----------------------------------------------------------------------------------

// A new node halfway between p and q, with p's id and sector and their mean radius, dropped onto
// the floor; its number.
int pathfind_split(kq_tpathfind* pathfind, kq_tworld3d* world, int mask, int p, int q)
{
    const kq_tpathfindnode from = pathfind->node[p], to = pathfind->node[q];
    kq_pathfind_insertnode(pathfind);
    const int m = pathfind->nbnode - 1;
    kq_tpathfindnode& middle = pathfind->node[m];
    middle.id = from.id;
    middle.sector = from.sector;
    middle.x = (from.x + to.x) / 2;
    middle.y = (from.y + to.y) / 2;
    middle.z = (from.z + to.z) / 2;
    middle.radius = (from.radius + to.radius) / 2;
    kq_pathfind_dropy(world, mask, middle.x, middle.y, middle.z, &middle.y);
    return m;
}

bool pathfind_long(const kq_tpathfind* pathfind, int a, int b, float factor)
{
    const kq_tpathfindnode& na = pathfind->node[a];
    const kq_tpathfindnode& nb = pathfind->node[b];
    return pathfind_distance(na, nb) > factor * (na.radius + nb.radius);
}

// The radius of a's first link to b; false when there is none.
bool pathfind_linkradius(const kq_tpathfind* pathfind, int a, int b, float* radius)
{
    const kq_tpathfindnode& node = pathfind->node[a];
    const int l = kq_pathfind_findlink(&node, b);
    if (l < 0) return false;
    *radius = node.link[l].radius;
    return true;
}

// Links from i to a higher j (and back) longer than PATHFIND_SPLITLOWER times the radius sum.
void pathfind_splitlower(kq_tpathfind* pathfind, kq_tworld3d* world, int mask, int k, kq_pathfindprogress& progress)
{
    for (int i = 0; i + 1 < k; ++i) {
        progress.show("Tesselating...", i, k);
        for (int j = i + 1; j < k; ++j) {
            float forward = 0.0f, back = 0.0f;
            if (!pathfind_linkradius(pathfind, i, j, &forward) || !pathfind_long(pathfind, i, j, PATHFIND_SPLITLOWER))
                continue;
            const int m = pathfind_split(pathfind, world, mask, i, j);
            kq_pathfind_linknode(pathfind, i, m, forward);
            kq_pathfind_linknode(pathfind, m, j, forward);
            if (pathfind_linkradius(pathfind, j, i, &back)) {
                kq_pathfind_linknode(pathfind, j, m, back);
                kq_pathfind_linknode(pathfind, m, i, back);
            }
            kq_pathfind_unlinknode(pathfind, i, j);
            kq_pathfind_unlinknode(pathfind, j, i);
        }
    }
}

// One-way links from a to a lower b longer than PATHFIND_SPLITHIGHER times the radius sum.
void pathfind_splithigher(kq_tpathfind* pathfind, kq_tworld3d* world, int mask, int k)
{
    for (int a = 1; a < k; ++a) {
        for (int b = 0; b < a; ++b) {
            float radius = 0.0f, back = 0.0f;
            if (!pathfind_linkradius(pathfind, a, b, &radius) || pathfind_linkradius(pathfind, b, a, &back) ||
                !pathfind_long(pathfind, a, b, PATHFIND_SPLITHIGHER))
                continue;
            const int m = pathfind_split(pathfind, world, mask, a, b);
            kq_pathfind_linknode(pathfind, a, m, radius);
            kq_pathfind_linknode(pathfind, m, b, radius);
            kq_pathfind_unlinknode(pathfind, a, b);
        }
    }
}

// ---- Cleanup --------------------------------------------------------------------------------------

void pathfind_unlinkboth(kq_tpathfind* pathfind, int a, int b)
{
    kq_pathfind_unlinknode(pathfind, a, b);
    kq_pathfind_unlinknode(pathfind, b, a);
}

// Whether the links a-b and c-d cross with no node at the crossing; if so the longer goes, both
// ways.
bool pathfind_uncross(kq_tpathfind* pathfind, int a, int b, int c, int d)
{
    const kq_tpathfindnode &na = pathfind->node[a], &nb = pathfind->node[b];
    const kq_tpathfindnode &nc = pathfind->node[c], &nd = pathfind->node[d];
    const float margin = 0.25f * (na.radius + nb.radius + nc.radius + nd.radius);
    const float limit = std::fabs(na.y - nb.y) + std::fabs(nc.y - nd.y) + margin;
    if (kq_eng3d_getdistsegment(na.x, na.y, na.z, nb.x, nb.y, nb.z, nc.x, nc.y, nc.z, nd.x, nd.y, nd.z) >= limit)
        return false;
    float px = nb.x, py = nb.y, pz = nb.z, qx = nd.x, qy = nd.y, qz = nd.z;
    kq_eng3d_projectsegmenttosegment(na.x, na.y, na.z, &px, &py, &pz, nc.x, nc.y, nc.z, &qx, &qy, &qz);
    const float x = (px + qx) / 2, y = (py + qy) / 2, z = (pz + qz) / 2;
    for (int n = 0; n < pathfind->nbnode; ++n) {
        const kq_tpathfindnode& node = pathfind->node[n];
        if (kq_eng3d_getdistpoint(x, y, z, node.x, node.y, node.z) < node.radius + margin) return false;
    }
    if (pathfind_distance(na, nb) >= pathfind_distance(nc, nd))
        pathfind_unlinkboth(pathfind, a, b);
    else
        pathfind_unlinkboth(pathfind, c, d);
    return true;
}

// Whether a link of a later node c than a crosses a's link to b (and one of them went).
bool pathfind_crossesany(kq_tpathfind* pathfind, int a, int b)
{
    for (int c = a + 1; c < pathfind->nbnode; ++c) {
        if (c == b) continue;
        for (int m = 0; m < pathfind->node[c].nblink; ++m) {
            const int d = pathfind->node[c].link[m].node;
            if (d != a && d != b && pathfind_uncross(pathfind, a, b, c, d)) return true;
        }
    }
    return false;
}

void pathfind_removecrossings(kq_tpathfind* pathfind, kq_pathfindprogress& progress)
{
    const int n = pathfind->nbnode;
    for (int a = 0; a + 1 < n; ++a) {
        progress.show("Check crossed links-links...", a, n - 1);
        // Each crossing removes a link: A's links are looked at again from the first.
        for (int l = 0; l < pathfind->node[a].nblink;)
            l = pathfind_crossesany(pathfind, a, pathfind->node[a].link[l].node) ? 0 : l + 1;
    }
    progress.end("Check crossed links-links...");
}

// A's link at position l runs through node n: it becomes the links a-n and n-b, both ways.
void pathfind_routethrough(kq_tpathfind* pathfind, int a, int l, int n)
{
    const kq_tpathfindlink link = pathfind->node[a].link[l];
    pathfind_unlinkboth(pathfind, a, link.node);
    kq_pathfind_linknode(pathfind, a, n, link.radius);
    kq_pathfind_linknode(pathfind, n, a, link.radius);
    kq_pathfind_linknode(pathfind, n, link.node, link.radius);
    kq_pathfind_linknode(pathfind, link.node, n, link.radius);
}

// The first node from `from` on, other than a and b, whose sphere the segment a-b enters; -1 when
// none.
int pathfind_nodeon(kq_tpathfind* pathfind, int a, int b, int from)
{
    const kq_tpathfindnode &na = pathfind->node[a], &nb = pathfind->node[b];
    for (int n = from; n < pathfind->nbnode; ++n) {
        if (n == a || n == b) continue;
        if (pathfind_segmentdistance(pathfind->node[n], na, nb) < pathfind->node[n].radius) return n;
    }
    return -1;
}

// After a split, whatever link now stands at the position is tested against the nodes after the one
// found: a's list never grows (a split removes a link and adds one at most) and, at one position,
// the node searched from only rises, so the pass ends.
void pathfind_routethroughnodes(kq_tpathfind* pathfind, kq_pathfindprogress& progress)
{
    const int n = pathfind->nbnode;
    for (int a = 0; a < n; ++a) {
        progress.show("Check crossed nodes-links...", a, n);
        for (int l = 0, from = 0; l < pathfind->node[a].nblink;) {
            const int through = pathfind_nodeon(pathfind, a, pathfind->node[a].link[l].node, from);
            if (through < 0) {
                ++l;
                from = 0;
                continue;
            }
            pathfind_routethrough(pathfind, a, l, through);
            from = through + 1;
        }
    }
}

} // namespace

void kq_pathfind_autolink(kq_tpathfind* pathfind, kq_tworld3d* world, int mask, float radius)
{
    if (pathfind == nullptr) return;
    kq_winbox_printconsol("Pathfind autolink...");
    kq_pathfindprogress progress;
    const int n = pathfind->nbnode;
    for (int i = 0; i < n; ++i) {
        progress.show("Autolinking...", i, n - 1);
        for (int j = i + 1; j < n; ++j) {
            if (!pathfind_seeeachother(pathfind, world, mask, radius, i, j)) continue;
            kq_pathfind_linknode(pathfind, i, j, radius);
            kq_pathfind_linknode(pathfind, j, i, radius);
        }
    }
    progress.end("Autolinking...");
}

void kq_pathfind_tessellate(kq_tpathfind* pathfind, kq_tworld3d* world, int mask)
{
    if (pathfind == nullptr) return;
    kq_winbox_printconsol("Tesselating...");
    kq_pathfindprogress progress;
    kq_pathfind_deleteway(pathfind);
    // Nodes made by this call are not examined again.
    const int k = pathfind->nbnode;
    pathfind_splitlower(pathfind, world, mask, k, progress);
    pathfind_splithigher(pathfind, world, mask, k);
    kq_pathfind_update(pathfind);
    progress.end("Tesselating...");
}

void kq_pathfind_cleanup(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr) return;
    kq_winbox_printconsol("Cleanup...");
    kq_pathfindprogress progress;
    kq_pathfind_deleteway(pathfind);
    pathfind_removecrossings(pathfind, progress);
    pathfind_routethroughnodes(pathfind, progress);
    progress.end("Check crossed nodes-links...");
}
