// The graph drawn on the 2D screen, layer over layer: background, events, links, then nodes.
#include <cstring>
#include <string>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_grapheditor_internal.h"
#include "engine/core/kq_math.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/toolkit/kq_winbox.h"

namespace {

constexpr int GRAPHEDITOR_FONT = 0;
constexpr int GRAPHEDITOR_NODETEXT = 30; // characters of a node's name and type shown
// Reach of a barb both back along the link and out to its side, in pixels, so a barb is about 7
// pixels long.
constexpr float GRAPHEDITOR_BARB = 5.0f;

void grapheditor_text(const char* text, int x, int y, int color)
{
    kq_winbox_printfont(text, x, y, GRAPHEDITOR_FONT, color);
}

// The first characters of a text, cut in a copy.
void grapheditor_cuttext(const char* text, int x, int y, int color)
{
    // The bound counts bytes: a longer text is cut after 30 of them, a shorter one is kept whole.
    // The copy supplies the terminating zero at the cut and leaves the graph's own text untouched.
    const std::string cut(text, ::strnlen(text, GRAPHEDITOR_NODETEXT));
    grapheditor_text(cut.c_str(), x, y, color);
}

// The whole picture scaled into the rectangle, weighed by the factors.
void grapheditor_picture(kq_tbitmap* picture, int x, int y, int sizex, int sizey, int fa, int fr, int fg, int fb)
{
    kq_screen_drawbitmapzoom(x, y, sizex, sizey, 0, 0, kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture),
                             picture, KQ_DRAW_GOURALPHA, fa, fr, fg, fb);
}

void grapheditor_background(kq_tgrapheditor* graph)
{
    // Entry 0 of the colour is not read: the box is drawn at 255 over the whole screen, so nothing
    // of the previous frame shows through.
    const int32_t* c = graph->backcolor;
    kq_screen_drawbox(0, 0, kq_screen_getsizex(), kq_screen_getsizey(), 255, c[1], c[2], c[3], KQ_DRAW_FLAT, 255, 255,
                      255, 255);
    // An index of -1 means no picture. The picture goes over the colour and starts below the menu
    // bar.
    if (graph->backbitmap != -1)
        kq_screen_drawbitmap(0, KQ_GRAPHEDITOR_TOP, kq_grapheditor_getindexedbitmap(graph, graph->backbitmap),
                             KQ_DRAW_FLAT, 255, 255, 255, 255);
}

void grapheditor_events(kq_tgrapheditor* graph)
{
    for (int i = 0; i < kq_grapheditor_getnbevent(graph); ++i) {
        const kq_tgrapheditorevent* e = kq_grapheditor_getindexedevent(graph, i);
        const int y = e->y + KQ_GRAPHEDITOR_TOP;
        // Picture and box both take all four colour entries, so entry 0 weighs an event's opacity,
        // unlike links and nodes, which are drawn at 255.
        if (e->bitmap != -1)
            grapheditor_picture(kq_grapheditor_getindexedbitmap(graph, e->bitmap), e->x, y, e->width, e->height,
                                e->color[0], e->color[1], e->color[2], e->color[3]);
        else
            kq_screen_drawbox(e->x, y, e->width, e->height, e->color[0], e->color[1], e->color[2], e->color[3],
                              KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
        // The name starts at the rectangle's middle rather than being centred on it: an event at x
        // 40 of width 100 has its text begin at x 90.
        grapheditor_text(e->name, e->x + (e->width >> 1), y + (e->height >> 1), kq_winbox_getcolor3());
    }
}

// The line between the nodes' middles, and in normal mode an arrow at its middle pointing at the
// target with the link's name beside it.
void grapheditor_link(const kq_tgrapheditornode& s, const kq_tgrapheditornode& t, const kq_tgrapheditorlink& link,
                      bool tiny, int w, int h)
{
    const int r = link.color[1], g = link.color[2], b = link.color[3];
    kq_screen_drawline(static_cast<float>(s.x + (w >> 1)), static_cast<float>(s.y + (h >> 1) + KQ_GRAPHEDITOR_TOP),
                       static_cast<float>(t.x + (w >> 1)), static_cast<float>(t.y + (h >> 1) + KQ_GRAPHEDITOR_TOP), 255,
                       r, g, b, KQ_DRAW_FLAT, 255, 255, 255, 255);
    if (tiny) return;
    // The direction runs from the target back to the source, so that the barbs trail behind the
    // tip.
    float dx = static_cast<float>(s.x - t.x);
    float dy = static_cast<float>(s.y - t.y);
    const float length = kq_eng3d_fastsqrt(dx * dx + dy * dy);
    // Two nodes at the same place give a zero length; the direction then stays (0, 0) and both
    // barbs shrink to the tip instead of dividing by zero.
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    // The mean of the two corners plus half a normal node gives the middle of the line. Fixed node
    // sizes serve here because tiny mode has already returned.
    const int mx = (s.x + t.x) >> 1;
    const int my = (s.y + t.y) >> 1;
    const float tipx = static_cast<float>(mx + (KQ_GRAPHEDITOR_NODEX >> 1));
    const float tipy = static_cast<float>(my + KQ_GRAPHEDITOR_TOP + (KQ_GRAPHEDITOR_NODEY >> 1));
    // Each barb adds the backward direction and one of its two perpendiculars. With s at (0, 0)
    // and t at (100, 0), the direction is (-1, 0) and the tip (114, 28), so the barbs end at (109,
    // 33) and (109, 23).
    for (const float side : {1.0f, -1.0f})
        kq_screen_drawline(tipx, tipy, tipx + GRAPHEDITOR_BARB * (dx + side * dy),
                           tipy + GRAPHEDITOR_BARB * (dy - side * dx), 255, r, g, b, KQ_DRAW_FLAT, 255, 255, 255, 255);
    grapheditor_text(link.name, mx + (KQ_GRAPHEDITOR_NODEX >> 1) + 10, static_cast<int>(tipy), kq_winbox_getcolor0());
}

void grapheditor_links(kq_tgrapheditor* graph, bool tiny, int w, int h)
{
    for (int n = 0; n < kq_grapheditor_getnbnode(graph); ++n) {
        kq_tgrapheditornode* s = kq_grapheditor_getindexednode(graph, n);
        for (int l = 0; l < s->nblink; ++l) {
            // A link is stored with its source node and names its target by index, so the target
            // is looked up in the graph at each draw.
            const kq_tgrapheditorlink* link = kq_grapheditor_nodegetindexedlink(s, l);
            grapheditor_link(*s, *kq_grapheditor_getindexednode(graph, link->target), *link, tiny, w, h);
        }
    }
}

void grapheditor_node(kq_tgrapheditor* graph, const kq_tgrapheditornode& n, bool tiny)
{
    const int y = n.y + KQ_GRAPHEDITOR_TOP;
    // A node with a picture keeps the normal size even in tiny mode, and gets no white strip.
    if (n.bitmap != -1) {
        grapheditor_picture(kq_grapheditor_getindexedbitmap(graph, n.bitmap), n.x, y, KQ_GRAPHEDITOR_NODEX,
                            KQ_GRAPHEDITOR_NODEY, 255, n.color[1], n.color[2], n.color[3]);
    } else {
        const int w = tiny ? kq_grapheditor_getglobalnodesizex(graph) : KQ_GRAPHEDITOR_NODEX;
        const int h = tiny ? kq_grapheditor_getglobalnodesizey(graph) : KQ_GRAPHEDITOR_NODEY;
        kq_screen_drawbox(n.x, y, w, h, 255, n.color[1], n.color[2], n.color[3], KQ_DRAW_FLAT, 255, 255, 255, 255);
        // The type is printed on a white strip across the node's lower half.
        if (!tiny)
            kq_screen_drawbox(n.x + 1, n.y + 29, KQ_GRAPHEDITOR_NODEX - 2, 14, 255, 255, 255, 255, KQ_DRAW_FLAT, 255,
                              255, 255, 255);
    }
    if (tiny) return;
    // These offsets already include the 12 pixels of the menu bar: the name starts 6 pixels below
    // the node's top and the type 20, inside the strip that begins 17 below it.
    grapheditor_cuttext(n.name, n.x + 2, n.y + 18, kq_winbox_getcolor4());
    grapheditor_cuttext(n.type, n.x + 2, n.y + 32, kq_winbox_getcolor0());
}

} // namespace

int kq_grapheditor_display(kq_tgrapheditor* graph)
{
    const bool tiny = kq_grapheditor_istinynode(graph) != 0;
    grapheditor_background(graph);
    grapheditor_events(graph);
    // Links run to the nodes' middles, so they must come before the nodes, whose boxes then cover
    // the line ends.
    grapheditor_links(graph, tiny, kq_grapheditor_getglobalnodesizex(graph), kq_grapheditor_getglobalnodesizey(graph));
    for (int n = 0; n < kq_grapheditor_getnbnode(graph); ++n)
        grapheditor_node(graph, *kq_grapheditor_getindexednode(graph, n), tiny);
    return 0;
}
