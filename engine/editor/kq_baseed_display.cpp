// The level editor's 3D view: one or four views of the level or the world, and the scene, with
// the ground grid, axis rulers, markers and labels of the level's invisible parts, the outlines of
// the scene's selection and the 3D cursor.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Its cosine, about 0.707, pulls the diagonal corners of the collision prism back onto the
// cylinder's circle.
constexpr int BASEED_EIGHTHTURN = 1024;
constexpr float BASEED_FAR = 32768.0f;           // the grid's half extent
constexpr int BASEED_GRIDUNIT = 256;             // grid lines are counted in these
constexpr int BASEED_FINERULER = 32;
constexpr int BASEED_FINERULEREND = 131072;
constexpr float BASEED_FINERULERREACH = 1024.0f; // camera distance to an axis that shows the fine ruler
constexpr float BASEED_RULERREACH = 4096.0f;
constexpr float BASEED_AXISLENGTH = 256.0f;
constexpr float BASEED_KEYRADIUS = 10.0f;
constexpr int BASEED_SPHEREDETAIL = 6;
constexpr int BASEED_MARKERALPHA = 64;
constexpr int BASEED_MARKERRENDER = 3;
constexpr int BASEED_PERSPECTIVEFOV = 2048;
// Room for two names and the punctuation the labels add, such as the brackets in "name(model)".
// The labels are written with snprintf, so a longer text is cut off and does not overrun the
// buffer.
constexpr int BASEED_LABELSIZE = 2 * KQ_BASEED_NAMESIZE + 16;

// Channels run from 0 to 255. The screen boxes and the marker shader take them as they are, while
// the fast lines, points and texts take the 16-bit value from pixel().
struct baseed_rgb {
    int r, g, b;
    int pixel() const { return kq_bitmap_pixelconvert24to16(r, g, b); }
};

constexpr baseed_rgb BASEED_WHITE{255, 255, 255};
constexpr baseed_rgb BASEED_BLACK{0, 0, 0};
constexpr baseed_rgb BASEED_PANEL{92, 92, 92};
constexpr baseed_rgb BASEED_FRAME{192, 192, 0};
constexpr baseed_rgb BASEED_GRIDLINE{64, 64, 64};
constexpr baseed_rgb BASEED_GRIDXMAJOR{64, 128, 64};  // lines of constant z, every fifth
constexpr baseed_rgb BASEED_GRIDZMAJOR{128, 64, 64};  // lines of constant x and the vertical axis
constexpr baseed_rgb BASEED_RULER{128, 128, 128};
constexpr baseed_rgb BASEED_AXIS{0, 64, 255};
constexpr baseed_rgb BASEED_SELECTED{127, 0, 64};
constexpr baseed_rgb BASEED_CURRENT{255, 0, 128};
constexpr baseed_rgb BASEED_PATH{0, 255, 255};
constexpr baseed_rgb BASEED_PATHFIND{0, 255, 192};
constexpr baseed_rgb BASEED_PATHFINDLINK{0, 255, 128};
constexpr baseed_rgb BASEED_EVENTBOX{0, 255, 0};
constexpr baseed_rgb BASEED_EVENTBOXSOLID{255, 64, 0};
constexpr baseed_rgb BASEED_LIGHT{255, 255, 0};
constexpr baseed_rgb BASEED_SHADOW{0, 255, 255};
constexpr baseed_rgb BASEED_AUTOMAT{255, 128, 0};
constexpr baseed_rgb BASEED_CYLINDER{255, 0, 0};
constexpr baseed_rgb BASEED_CURSORRING{0, 255, 0};
constexpr baseed_rgb BASEED_CURSORTICK{255, 0, 0};

// The box's faces as corner signs, each wound outwards.
constexpr int8_t BASEED_BOXFACE[6][4][3] = {
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}},     {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},     {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
};

// The options of the system field, read once a frame.
struct baseed_options {
    int viewmode; // 1 one view in the editor area, 2 one on the whole screen, any other four views
    int farclipping, grid, edgedface, path, pathfind, eventbox, light, shadow, collision, animate;
};

int baseed_option(const char* key) { return kq_field_getnamedkeyint(kq_sys_getfield(), key, 0); }

// Takes one snapshot per frame, so that the four passes of a frame agree even if an option changes
// while they are drawn.
baseed_options baseed_readoptions()
{
    // The view mode is looked up by a key index held in the editor's state, while the other
    // options are looked up by name.
    const int mode = kq_field_getindexedkeyint(kq_sys_getfield(), ptr_tbaseed.viewmodekey, 0);
    // A mode other than 1 and 2 becomes 0, for example 7 gives 0, so later code need only test for
    // 0 to mean four views. The values fill the struct by position: a field added or moved in
    // baseed_options must be added or moved here too, or options silently swap meaning.
    return {mode == 1 || mode == 2 ? mode : 0,
            baseed_option("render_farclipping"),
            baseed_option("baseeditor_displaygrid"),
            baseed_option("baseeditor_edgedface"),
            baseed_option("baseeditor_displaypath"),
            baseed_option("baseeditor_displaypathfind"),
            baseed_option("baseeditor_displayeventbox"),
            baseed_option("baseeditor_displaylight"),
            baseed_option("baseeditor_displayshadow"),
            baseed_option("baseeditor_displaycollision"),
            baseed_option("baseeditor_animateactor")};
}

// One pass of the view: its camera and the fast debug drawing through it.
struct baseed_pass {
    kq_tbaseedcamera camera;
    // Points at the editor's one view matrix, which kq_baseed_display rewrites before each pass. A
    // pass is therefore good only until the next one is set up, although its camera is a copy.
    const kq_teng3dmatrix* matrix;

    // Takes level coordinates. The camera's position goes along with the matrix because the matrix
    // is built from the angles alone.
    void line(float x1, float y1, float z1, float x2, float y2, float z2, int colour) const
    {
        kq_render_fastline3d(camera.posx, camera.posy, camera.posz, matrix, x1, y1, z1, x2, y2, z2, colour);
    }
    void print(float x, float y, float z, const char* text, int colour) const
    {
        kq_render_fastprint3d(camera.posx, camera.posy, camera.posz, matrix, x, y, z, text, colour);
    }
    void point(float x, float y, float z, int colour) const
    {
        kq_render_fastpoint3d(camera.posx, camera.posy, camera.posz, matrix, x, y, z, colour);
    }
    void circle(float x, float y, float z, float radius, int colour) const
    {
        kq_render_fastsphere3d(camera.posx, camera.posy, camera.posz, matrix, x, y, z, radius, colour);
    }
};

// ---- View set-up ----------------------------------------------------------------------------------

void baseed_fillbox(int x, int y, int width, int height, baseed_rgb colour)
{
    kq_screen_drawbox(x, y, width, height, 255, colour.r, colour.g, colour.b, 0, 255, 255, 255, 255);
}

// The frame around the four views: three bars across and three down.
void baseed_drawframe(int left, int top, int width, int height)
{
    // Bars are 3 pixels thick. With left 0 and width 640, halfx is 320 and the upright bars cover
    // columns 0 to 2, 319 to 321 and 637 to 639, which leaves 3 to 318 and 322 to 636 for the
    // panes set in baseed_setupview.
    const int halfx = (width - left) >> 1, halfy = (height - top) >> 1;
    for (int y : {top, top + halfy - 1, height - 3}) baseed_fillbox(left, y, width - left, 3, BASEED_FRAME);
    for (int x : {left, left + halfx - 1, width - 3}) baseed_fillbox(x, top, 3, height - top, BASEED_FRAME);
}

// Clipping window, background, field of view, renderer and camera of one pass; the pass camera.
kq_tbaseedcamera baseed_setupview(int mode, int pass, const kq_tbaseedcamera& frame, int farclipping)
{
    const int width = kq_screen_getsizex(), height = kq_screen_getsizey();
    const int left = ptr_tbaseed.viewleft, top = ptr_tbaseed.viewtop;
    // A single view returns early with the frame's own camera. It sets neither field of view nor
    // renderer, so both stay as they were before the call.
    if (mode == 1 || mode == 2) {
        const int x0 = mode == 1 ? left : 0, y0 = mode == 1 ? top : 0;
        kq_eng3d_setclipping(x0, width, y0, height, farclipping);
        baseed_fillbox(x0, y0, width - x0, height - y0, BASEED_BLACK);
        return frame;
    }
    const int halfx = (width - left) >> 1, halfy = (height - top) >> 1;
    // Pass 0 is the top left pane, 1 the top right, 2 the bottom left and 3 the bottom right.
    const bool right = pass == 1 || pass == 3, bottom = pass >= 2;
    const int xmin = right ? left + halfx + 2 : left + 3, xmax = right ? width - 4 : left + halfx - 2;
    const int ymin = bottom ? top + halfy + 2 : top + 3, ymax = bottom ? height - 4 : top + halfy - 3;
    // The frame belongs to the four panes together, so it is drawn once, before the first pane
    // paints its background.
    if (pass == 0) baseed_drawframe(left, top, width, height);
    kq_eng3d_setclipping(xmin, xmax, ymin, ymax, farclipping);
    baseed_fillbox(xmin, ymin, right ? halfx - 5 : halfx - 4, halfy - 4, pass == 3 ? BASEED_BLACK : BASEED_PANEL);
    const bool side = pass == 1 || pass == 2;
    // The two side views share a field of view of their own. It is set in every pass because the
    // previous pass may have left the other one.
    kq_eng3d_setfov(side ? KQ_BASEED_SIDEFOV : BASEED_PERSPECTIVEFOV);
    // Only the last pane is filled. As it comes last, the z-buffer renderer and the perspective
    // field of view are what remains set after the four passes, and the level builder's display
    // that follows runs with them.
    if (pass == 3)
        kq_eng3d_switchtozbuffer();
    else
        kq_eng3d_switchtowireframe();
    // Works on a copy, so the side views move and turn their own camera while passes 0 and 3 look
    // through the frame's camera unchanged.
    kq_tbaseedcamera camera = frame;
    // Both side views replace the user's angles with fixed ones and follow only the position. They
    // are placed around the same point, the focus distance away along z: with the camera at the
    // origin, distance 1000 and focus 200, pass 1 stands at (0, -1000, -200) and pass 2 at (0, 0,
    // 800), each 1000 units from (0, 0, -200).
    if (pass == 1) {
        camera.posy -= ptr_tbaseed.sideviewdistance;
        camera.posz -= ptr_tbaseed.sideviewfocus;
        camera.angx = -KQ_BASEED_QUARTERTURN, camera.angy = 0, camera.angz = 0;
    } else if (pass == 2) {
        camera.posz += ptr_tbaseed.sideviewdistance - ptr_tbaseed.sideviewfocus;
        camera.angx = camera.angy = camera.angz = 0;
    }
    return camera;
}

// ---- Grid and rulers ------------------------------------------------------------------------------

// Every fifth line, counted in grid units from the grid's edge, is marked.
bool baseed_major(int coordinate) { return ((coordinate + static_cast<int>(BASEED_FAR)) / BASEED_GRIDUNIT) % 5 == 0; }

// Draws the ground plane y = 0 and the vertical axis in pieces one step long. The step must divide
// the grid's full extent of 65536, or the last line misses the far edge. The cost grows with the
// square of the line count: step 256 gives 257 lines of 256 pieces in two directions, 131584
// calls.
void baseed_drawgrid(const baseed_pass& pass, int step)
{
    const int far = static_cast<int>(BASEED_FAR);
    const int plain = BASEED_GRIDLINE.pixel(), xmajor = BASEED_GRIDXMAJOR.pixel(), zmajor = BASEED_GRIDZMAJOR.pixel();
    for (int line = -far; line <= far; line += step) {
        const float c = static_cast<float>(line);
        // Counting starts at the edge, so the lines at -32768 and -31488 are marked, five units of
        // 256 apart, but those through the origin are not: 32768 / 256 is 128, which leaves 3.
        // With step 512 only even counts are drawn, so the marked lines lie 2560 apart, still
        // every fifth one drawn.
        const int alongx = baseed_major(line) ? xmajor : plain, alongz = baseed_major(line) ? zmajor : plain;
        for (int s = -far; s < far; s += step) {
            const float a = static_cast<float>(s), b = static_cast<float>(s + step);
            pass.line(a, 0.0f, c, b, 0.0f, c, alongx);
            pass.line(c, 0.0f, a, c, 0.0f, b, alongz);
        }
    }
    // The vertical axis is coloured by where each piece starts, so a whole piece is marked or
    // plain, not a single point.
    for (int s = -far; s < far; s += step)
        pass.line(0.0f, static_cast<float>(s), 0.0f, 0.0f, static_cast<float>(s + step), 0.0f,
                  baseed_major(s) ? zmajor : plain);
}

// Texts of the rulers and axis names that keep clear of each other: a text is printed only where
// its box on the screen meets none printed before it in the view, so a far or steep axis shows
// fewer numbers instead of a row of digits run together. The box is the fast text's: centred,
// every character counted 8 wide, 12 high, plus a gap of one character.
class baseed_labels {
public:
    // Keeps a reference to the pass, which must outlive this object. The list of placed texts
    // starts empty, so one object has to serve the whole view for the texts to avoid each other.
    explicit baseed_labels(const baseed_pass& pass) : pass(pass) {}

    // First come, first served: a text that meets an earlier one is dropped for good, so the order
    // of the calls decides which texts win.
    void print(float x, float y, float z, const char* text, int colour)
    {
        float sx = 0.0f, sy = 0.0f, depth = 0.0f, scale = 0.0f;
        // The projected position counts from the centre of the view, as baseed_drawcursor shows by
        // adding the half sizes. Here only distances between texts matter, so that shift is left
        // out.
        kq_eng3d_transform2d(pass.matrix, x - pass.camera.posx, y - pass.camera.posy, z - pass.camera.posz, &sx, &sy,
                             &depth, &scale);
        // A point behind the camera or too close to it has no usable screen position. It is
        // neither printed nor remembered, so it cannot block a visible text.
        if (depth < 1.0f) return;
        // For "256" the half sizes are 4 * 3 + 8 = 20 and 8, so two such texts are both printed
        // once their centres are 40 pixels apart across or 16 apart down.
        const box b{sx, sy, static_cast<float>(4 * std::strlen(text) + 8), 6.0f + 2.0f};
        for (const box& other : placed)
            if (b.meets(other)) return;
        placed.push_back(b);
        pass.print(x, y, z, text, colour);
    }

private:
    struct box {
        float x, y, halfwidth, halfheight; // centre and half sizes in pixels
        bool meets(const box& o) const
        {
            // Two boxes meet only if they overlap in both directions. The comparison is strict, so
            // boxes that just touch are both kept.
            return std::fabs(x - o.x) < halfwidth + o.halfwidth && std::fabs(y - o.y) < halfheight + o.halfheight;
        }
    };

    const baseed_pass& pass;
    std::vector<box> placed;
};

// The labels of one axis near the camera: every 32 units close to the axis, else every 256, those
// that would overprint others left out.
void baseed_drawruler(const baseed_pass& pass, baseed_labels& labels, int axis)
{
    float camera[3] = {pass.camera.posx, pass.camera.posy, pass.camera.posz};
    float from[3] = {0.0f, 0.0f, 0.0f}, to[3] = {0.0f, 0.0f, 0.0f};
    from[axis] = -BASEED_FAR;
    to[axis] = BASEED_FAR;
    // The distance is taken to the axis as a segment as long as the grid, not as an endless line.
    // A camera far past the grid's end therefore gets the coarse ruler even when it is in line
    // with the axis.
    const bool near = kq_eng3d_getdistpointsegment(camera[0], camera[1], camera[2], from[0], from[1], from[2], to[0],
                                                   to[1], to[2]) <= BASEED_FINERULERREACH;
    const int step = near ? BASEED_FINERULER : BASEED_GRIDUNIT;
    const float reach = near ? BASEED_FINERULERREACH : BASEED_RULERREACH;
    const float low = near ? -static_cast<float>(BASEED_FINERULEREND) : -BASEED_FAR;
    // The last number stops one step short of the end, for example at 32768 - 256 = 32512 for the
    // coarse ruler.
    const float high = (near ? static_cast<float>(BASEED_FINERULEREND) : BASEED_FAR) - static_cast<float>(step);
    // Rounds up to a multiple of the step so that the numbers stay put while the camera moves.
    // With the camera at 100 on the axis, the fine ruler starts at ceil(-924 / 32) * 32 = -896 and
    // ends at 1120, the last multiple not above 1124. If the camera is too far past the end, first
    // exceeds last and nothing is printed.
    const float first = std::max(low, std::ceil((camera[axis] - reach) / static_cast<float>(step)) * step);
    const float last = std::min(high, camera[axis] + reach);
    const int colour = BASEED_RULER.pixel();
    char text[16];
    for (float value = first; value <= last; value += static_cast<float>(step)) {
        float at[3] = {0.0f, 0.0f, 0.0f};
        at[axis] = value;
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        labels.print(at[0], at[1], at[2], text, colour);
    }
}

// The axis names first, so that the rulers' numbers give way to them.
void baseed_drawrulers(const baseed_pass& pass)
{
    // Made anew for each pass, since the positions on the screen of one pane mean nothing in
    // another.
    baseed_labels labels(pass);
    static const char* const names[3] = {"X axis", "Y axis", "Z axis"};
    for (int axis = 0; axis < 3; ++axis) {
        float end[3] = {0.0f, 0.0f, 0.0f};
        end[axis] = BASEED_AXISLENGTH;
        pass.line(0.0f, 0.0f, 0.0f, end[0], end[1], end[2], BASEED_AXIS.pixel());
        labels.print(end[0], end[1], end[2], names[axis], BASEED_WHITE.pixel());
    }
    // The three rulers share one list with the axis names. The 0 that each of them has at the
    // origin falls on the same spot, so it is printed at most once.
    for (int axis = 0; axis < 3; ++axis) baseed_drawruler(pass, labels, axis);
}

// ---- Scene ----------------------------------------------------------------------------------------

bool baseed_filled() { return (kq_eng3d_getflag() & KQ_ENG3D_FLAG_WIREFRAME) == 0; }

// Draws once, and with edged faces on over filled faces once more as wireframe.
template <class Draw>
void baseed_drawedged(const baseed_options& options, Draw draw)
{
    // The drawing can run twice in one pass, so a caller's draw must be repeatable and hold its
    // own begin and end calls. Views already in wireframe get a single run.
    draw();
    if (baseed_filled() && options.edgedface != 0) {
        kq_eng3d_switchtowireframe();
        draw();
        // Puts the filled renderer back. Without this the next baseed_drawedged call in the pass
        // would take the view for a wireframe one, and so would whatever is drawn after the
        // passes.
        kq_eng3d_switchtozbuffer();
    }
}

// The outline of every face of the object that faces the camera, in window coordinates.
void baseed_outline(kq_tobj3d* object, int colour)
{
    // The 2D lines count from the corner of the clipping window, while the projected points
    // include its offset. Without taking left and top off, outlines would be shifted in every pane
    // that does not start at the screen's corner.
    const float left = static_cast<float>(kq_eng3d_getclippingxmin());
    const float top = static_cast<float>(kq_eng3d_getclippingymin());
    const int nbface = kq_obj3d_getnbface(object);
    for (int face = 0; face < nbface; ++face) {
        const int nbcorner = kq_obj3d_getnbpointface(object, face);
        if (nbcorner < 3) continue; // no facing to test
        auto corner = [&](int k, float* x, float* y) {
            float z = 0.0f;
            kq_obj3d_getpointdst2d(object, kq_obj3d_getpointfaceindex(object, face, k), x, y, &z);
        };
        float x0, y0, x1, y1, x2, y2;
        corner(0, &x0, &y0);
        corner(1, &x1, &y1);
        corner(2, &x2, &y2);
        // Twice the signed area of the first three corners decides the facing. Corners (0,0),
        // (10,0), (0,10) give 100 and the face is skipped; in the other order, (0,0), (0,10),
        // (10,0), they give -100 and it is drawn. A face seen edge-on gives 0 and is drawn as
        // well.
        if ((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0) > 0.0f) continue;
        float fromx = x0, fromy = y0;
        // Runs one past the last corner, and the remainder brings it back to corner 0 to close the
        // outline: a face of 4 corners goes to 1, 2, 3 and 0.
        for (int k = 1; k <= nbcorner; ++k) {
            float tox, toy;
            corner(k % nbcorner, &tox, &toy);
            kq_render_fastline2d(fromx - left, fromy - top, tox - left, toy - top, colour);
            fromx = tox, fromy = toy;
        }
    }
}

// Outlines the selected objects from their projected points, so the scene must have been displayed
// with this pass's camera beforehand.
void baseed_drawselection(kq_tscn3d* scene)
{
    const int nbobject = kq_scn3d_getnbobj3d(scene);
    // Writes the corrected index back to the editor's state: 5 in a scene of 3 objects becomes 2.
    // The inner max keeps the upper bound from falling below the lower one in an empty scene,
    // where the index becomes 0 and the test on nbobject below prevents its use.
    ptr_tbaseed.currentobj3d = std::clamp(ptr_tbaseed.currentobj3d, 0, std::max(nbobject - 1, 0));
    kq_txarray* selection = ptr_tbaseed.selection;
    const int nbselected = selection != nullptr ? kq_xarray_getnbcell(selection) : 0;
    for (int i = 0; i < nbselected; ++i) {
        const int index = *static_cast<const int32_t*>(kq_xarray_getcell(selection, i, 0));
        // The scene tools may leave the index of an object since deleted.
        if (index < 0 || index >= nbobject) continue;
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, index);
        if (kq_obj3d_isdisplay(object)) baseed_outline(object, BASEED_SELECTED.pixel());
    }
    // Comes after the selection so that the current object's colour lies on top when it is
    // selected too.
    if (nbobject > 0) baseed_outline(kq_scn3d_getindexedobj3d(scene, ptr_tbaseed.currentobj3d), BASEED_CURRENT.pixel());
}

// Gives the scene this pass's camera, draws it, then outlines the selection over it. The outlines
// are outside the repeated draw, so they are drawn once even with edged faces.
void baseed_drawscene(kq_tscn3d* scene, const baseed_pass& pass, const baseed_options& options)
{
    const kq_tbaseedcamera& c = pass.camera;
    kq_scn3d_setcamera(scene, c.posx, c.posy, c.posz, c.angx, c.angy, c.angz);
    auto draw = [scene] {
        kq_eng3d_begin3d();
        kq_scn3d_display(scene);
        kq_eng3d_end3d();
    };
    baseed_drawedged(options, draw);
    baseed_drawselection(scene);
}

void baseed_drawworld(kq_tworld3d* world, const baseed_pass& pass, const baseed_options& options)
{
    const kq_tbaseedcamera& c = pass.camera;
    kq_world3d_setcamera(world, c.posx, c.posy, c.posz, c.angx, c.angy, c.angz);
    auto draw = [world] {
        kq_world3d_startdisplay(world, 0);
        kq_world3d_enddisplay(world, 1);
    };
    baseed_drawedged(options, draw);
}

// ---- Level markers (in the depth order) -----------------------------------------------------------

void baseed_markercolour(baseed_rgb colour)
{
    // The colour holds for the shapes drawn after it, so a group of one colour sets it once before
    // its loop. The event boxes set it for each box because their colour depends on the box.
    kq_render_shader(0, 0, BASEED_MARKERALPHA, colour.r, colour.g, colour.b, BASEED_MARKERRENDER);
}

// Shared by the markers and the label points, so that both show a box in the same colour: one for
// collision id 0, another for any other id.
baseed_rgb baseed_eventboxcolour(kq_teventbox* box)
{
    return kq_eventbox_getcollisionid(box) == 0 ? BASEED_EVENTBOX : BASEED_EVENTBOXSOLID;
}

// Six quads around the first position, the half sizes turned by the box's angles.
void baseed_markbox(kq_teventbox* box)
{
    float x, y, z, hx, hy, hz;
    int ax, ay, az;
    kq_eventbox_getfirstpos(box, &x, &y, &z);
    kq_eventbox_getsize(box, &hx, &hy, &hz);
    kq_eventbox_getang(box, &ax, &ay, &az);
    for (const auto& face : BASEED_BOXFACE) {
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        for (const auto& sign : face) {
            float rx, ry, rz;
            // The corner is turned before the box's position is added, so the box turns about its
            // own centre. With half sizes 10, 20 and 30, the signs (-1, 1, 1) give the corner
            // (-10, 20, 30) before the turn.
            kq_eng3d_rotatepoint3d(sign[0] * hx, sign[1] * hy, sign[2] * hz, ax, ay, az, &rx, &ry, &rz);
            kq_render_vertex(x + rx, y + ry, z + rz, 255.0f, 255.0f, 255.0f);
        }
        kq_render_end();
    }
}

void baseed_markeventboxes(kq_tbase* base)
{
    for (int i = 0; i < kq_base_getnbeventbox(base); ++i) {
        kq_teventbox* box = kq_base_getindexedeventbox(base, i);
        baseed_markercolour(baseed_eventboxcolour(box));
        float x, y, z;
        kq_eventbox_getfirstpos(box, &x, &y, &z);
        // Type 0 is drawn as a box and type 1 as a sphere. Any other type has no volume here, but
        // baseed_drawlabels still shows its point and name.
        const int type = kq_eventbox_gettype(box);
        if (type == 0) baseed_markbox(box);
        if (type == 1) kq_render_sphere(x, y, z, kq_eventbox_getradius(box), BASEED_SPHEREDETAIL);
    }
}

// Draws the volumes of the parts switched on in the options. It is called between the start and
// the end of the level's display, and again in the wireframe run when faces are edged.
void baseed_drawmarkers(kq_tbase* base, const baseed_pass& pass, const baseed_options& options)
{
    // The kq_render shapes take their camera from this call, unlike the pass's own fast drawing,
    // which hands the camera over each time. It must come before the first marker.
    kq_render_camera(pass.camera.posx, pass.camera.posy, pass.camera.posz, pass.matrix);
    if (options.path != 0) {
        baseed_markercolour(BASEED_PATH);
        for (int p = kq_base_getnbpath(base) - 1; p >= 0; --p) {
            kq_tpath* path = kq_base_getindexedpath(base, p);
            for (int k = 0; k < kq_path_getnbkey(path); ++k) {
                float x, y, z;
                int a1, a2, a3;
                kq_path_getkey(path, k, &x, &y, &z, &a1, &a2, &a3);
                // Path keys and shadows have no size to show, so they get a fixed radius. Path
                // nodes, lights and round event boxes are drawn with their own radius.
                kq_render_sphere(x, y, z, BASEED_KEYRADIUS, BASEED_SPHEREDETAIL);
            }
        }
    }
    if (options.pathfind != 0) {
        baseed_markercolour(BASEED_PATHFIND);
        for (int g = kq_base_getnbpathfind(base) - 1; g >= 0; --g) {
            kq_tpathfind* graph = kq_base_getindexedpathfind(base, g);
            for (int n = 0; n < kq_pathfind_getnbnode(graph); ++n) {
                float x, y, z;
                kq_pathfind_getnodepos(graph, n, &x, &y, &z);
                kq_render_sphere(x, y, z, kq_pathfind_getnoderadius(graph, n), BASEED_SPHEREDETAIL);
            }
        }
    }
    if (options.eventbox != 0) baseed_markeventboxes(base);
    if (options.light != 0) {
        baseed_markercolour(BASEED_LIGHT);
        for (int i = 0; i < kq_base_getnblight(base); ++i) {
            const kq_tlight* light = kq_base_getindexedlight(base, i);
            float x, y, z;
            kq_light_getpos(light, &x, &y, &z);
            kq_render_sphere(x, y, z, kq_light_getradius(light), BASEED_SPHEREDETAIL);
        }
    }
    if (options.shadow != 0) {
        baseed_markercolour(BASEED_SHADOW);
        for (int i = 0; i < kq_base_getnbshadow(base); ++i) {
            float x, y, z;
            kq_base_getshadowpos(base, i, &x, &y, &z);
            kq_render_sphere(x, y, z, BASEED_KEYRADIUS, BASEED_SPHEREDETAIL);
        }
    }
}

// The level and its markers; drawn again in wireframe over a filled view.
void baseed_drawlevel(kq_tbase* base, const baseed_pass& pass, const baseed_options& options)
{
    const kq_tbaseedcamera& c = pass.camera;
    // The level keeps the camera it is given, including those of the side views, which is why
    // kq_baseed_display hands it the frame's camera again at the end.
    kq_base_setcamerapos(base, c.posx, c.posy, c.posz);
    kq_base_setcameraang(base, c.angx, c.angy, c.angz);
    kq_tworld3d* world = kq_base_getworld3d(base);
    if (world == nullptr) return;
    // The level's display is nested in the world's, and the markers are drawn before either ends.
    // Drawn after the end calls they would no longer be part of the depth order.
    auto draw = [&] {
        kq_world3d_startdisplay(world, 0);
        kq_base_startdisplay(base);
        baseed_drawmarkers(base, pass, options);
        kq_base_enddisplay(base);
        kq_world3d_enddisplay(world, 1);
    };
    baseed_drawedged(options, draw);
}

// ---- Level overlays (straight into the screen) ----------------------------------------------------

// The actor's collision shapes: the automat's sphere (and, when it leaves the cylinder's bottom
// uncovered, one more at the bottom), then the cylinder as an octagonal prism.
void baseed_drawcollision(const baseed_pass& pass, kq_tactor* actor, float radius, float height, float top)
{
    float x, y, z;
    kq_actor_getfirstpos(actor, &x, &y, &z);
    // An actor without an automat has no sphere, so only the cylinder is drawn for it.
    if (kq_tautomat* automat = kq_actor_getptrautomat(actor)) {
        const float sphere = kq_automat_getcolsphere(automat);
        const float centre = kq_automat_getcolposition(automat);
        const int colour = BASEED_AUTOMAT.pixel();
        // An automat without a sphere radius of its own is shown with the cylinder's radius.
        if (sphere <= 0.0f) {
            pass.circle(x, y + centre, z, radius, colour);
        } else {
            // The extra sphere rests on the bottom of the cylinder. With height 100, sphere 20 and
            // centre 0, 20 < 80 holds and it is drawn at y - 80, reaching down to y - 100. With
            // height 30 the test is 20 < 10, and the one sphere is enough.
            if (sphere - centre < height - sphere) pass.circle(x, y - height + sphere, z, sphere, colour);
            pass.circle(x, y + centre, z, sphere, colour);
        }
    }
    const float d = kq_eng3d_getfcos(BASEED_EIGHTHTURN);
    static const float unit[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    float cx[8], cz[8];
    for (int k = 0; k < 8; ++k) {
        // Odd corners are the diagonals, whose unit offsets are 1 in both directions. With radius
        // 10, corner 0 lies at (10, 0) and corner 1 at about (7.07, 7.07), so all eight are 10
        // from the centre.
        const float scale = k % 2 != 0 ? d : 1.0f;
        cx[k] = x + radius * scale * unit[k][0];
        cz[k] = z + radius * scale * unit[k][1];
    }
    const int colour = BASEED_CYLINDER.pixel();
    // The top is 0 unless the model mirrors its cylinder. With height 50 the prism then runs from
    // y + 50 to y - 50, otherwise from y to y - 50.
    const float y0 = y + top, y1 = y - height;
    for (int k = 0; k < 8; ++k) {
        const int next = (k + 1) % 8;
        pass.line(cx[k], y0, cz[k], cx[k], y1, cz[k], colour);
        pass.line(cx[k], y0, cz[k], cx[next], y0, cz[next], colour);
        pass.line(cx[k], y1, cz[k], cx[next], y1, cz[next], colour);
    }
}

void baseed_drawactors(kq_tbase* base, const baseed_pass& pass, const baseed_options& options)
{
    const uint32_t timer = static_cast<uint32_t>(kq_driver_gettimer());
    for (int i = 0; i < kq_base_getnbactor(base); ++i) {
        kq_tactor* actor = kq_base_getindexedactor(base, i);
        // Stands before the collision test because the animation count is kept for every actor,
        // whether shapes are shown or not. With animation off the count is set to 0, which holds
        // the actor at the start of its animation.
        kq_actor_setanimcount(actor, options.animate != 0 ? kq_actor_getanimcount(actor) + timer : 0);
        if (options.collision == 0) continue;
        // A script may leave an actor on a model index that names no model: nothing to measure.
        kq_tmodel* model = kq_base_getindexedmodel(base, kq_actor_getmodelindex(actor));
        // Without a model these stay 0, so the prism shrinks to a point at the actor's position,
        // and the label ends in empty brackets.
        float height = 0.0f, radius = 0.0f;
        if (model != nullptr) kq_model_getcolcylinder(model, &height, &radius);
        const float top = model != nullptr && kq_model_getflagmirrorcolcylinder(model) != 0 ? height : 0.0f;
        baseed_drawcollision(pass, actor, radius, height, top);
        char label[BASEED_LABELSIZE];
        std::snprintf(label, sizeof label, "%s(%s)", kq_actor_getname(actor), model ? kq_model_getname(model) : "");
        float x, y, z;
        kq_actor_getfirstpos(actor, &x, &y, &z);
        pass.print(x, y, z, label, BASEED_WHITE.pixel());
    }
}

// Joins the keys in order and leaves the path open: the last key is not joined to the first.
void baseed_drawpaths(kq_tbase* base, const baseed_pass& pass)
{
    const int white = BASEED_WHITE.pixel(), colour = BASEED_PATH.pixel();
    char label[BASEED_LABELSIZE];
    for (int p = kq_base_getnbpath(base) - 1; p >= 0; --p) {
        kq_tpath* path = kq_base_getindexedpath(base, p);
        const int nbkey = kq_path_getnbkey(path);
        float lastx = 0.0f, lasty = 0.0f, lastz = 0.0f;
        for (int k = 0; k < nbkey; ++k) {
            float x, y, z;
            int a1, a2, a3;
            kq_path_getkey(path, k, &x, &y, &z, &a1, &a2, &a3);
            if (k > 0) pass.line(lastx, lasty, lastz, x, y, z, colour);
            // The path's name is printed once, at the middle key, to keep the other labels short.
            // A path of 5 keys shows it at key 2, a path of one key at key 0.
            if (k == nbkey / 2)
                std::snprintf(label, sizeof label, "%d - %s", k, kq_path_getname(path));
            else
                std::snprintf(label, sizeof label, "%d", k);
            pass.print(x, y, z, label, white);
            lastx = x, lasty = y, lastz = z;
        }
    }
}

// Each link as four lines converging on the linked node, from the link's radius around the node
// across the link's direction.
void baseed_drawlinks(kq_tpathfind* graph, int node, const baseed_pass& pass)
{
    static const int turns[4][2] = {{0, KQ_BASEED_QUARTERTURN}, {0, -KQ_BASEED_QUARTERTURN},
                                    {KQ_BASEED_QUARTERTURN, 0}, {-KQ_BASEED_QUARTERTURN, 0}};
    // A shared scratch matrix, rebuilt for each of the four turns. Nothing may rely on its content
    // between calls.
    kq_teng3dmatrix* work = ptr_tbaseed.workmatrix;
    float x, y, z;
    kq_pathfind_getnodepos(graph, node, &x, &y, &z);
    for (int m = 0; m < kq_pathfind_getnodenblink(graph, node); ++m) {
        float tx, ty, tz;
        kq_pathfind_getnodepos(graph, kq_pathfind_getnodelink(graph, node, m), &tx, &ty, &tz);
        const float radius = kq_pathfind_getnodelinkradius(graph, node, m);
        float dx = tx - x, dy = ty - y, dz = tz - z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Two nodes at the same place have no direction. The test avoids a division by zero, and
        // the offsets stay 0, so the four lines shrink to a point.
        if (length > 0.0f) dx /= length, dy /= length, dz /= length;
        for (const auto& turn : turns) {
            kq_eng3d_angletomatrixyzx(work, turn[0], turn[1], 0);
            float ox = 0.0f, oy = 0.0f, oz = 0.0f;
            kq_eng3d_transform3d(work, dx, dy, dz, &ox, &oy, &oz);
            // The wide end is at this node and the tip at the linked one, so the figure shows
            // which way the link goes. A link back is a separate one, drawn when the other node's
            // turn comes.
            pass.line(x + radius * ox, y + radius * oy, z + radius * oz, tx, ty, tz, BASEED_PATHFINDLINK.pixel());
        }
    }
}

void baseed_drawpathfinds(kq_tbase* base, const baseed_pass& pass)
{
    for (int g = kq_base_getnbpathfind(base) - 1; g >= 0; --g) {
        kq_tpathfind* graph = kq_base_getindexedpathfind(base, g);
        const int nbnode = kq_pathfind_getnbnode(graph);
        // The links of the whole graph are drawn before the first name, so that no line of the
        // same graph crosses out a name.
        for (int n = 0; n < nbnode; ++n) baseed_drawlinks(graph, n, pass);
        for (int n = 0; n < nbnode; ++n) {
            float x, y, z;
            kq_pathfind_getnodepos(graph, n, &x, &y, &z);
            pass.print(x, y, z, kq_pathfind_getnodename(graph, n), BASEED_WHITE.pixel());
        }
    }
}

// Marks the position of each event box, light and shadow with a point and its name, following the
// same options as baseed_drawmarkers. It draws straight into the screen, so the names show even
// where the level hides the part.
void baseed_drawlabels(kq_tbase* base, const baseed_pass& pass, const baseed_options& options)
{
    const int white = BASEED_WHITE.pixel();
    float x, y, z;
    if (options.eventbox != 0)
        for (int i = 0; i < kq_base_getnbeventbox(base); ++i) {
            kq_teventbox* box = kq_base_getindexedeventbox(base, i);
            kq_eventbox_getfirstpos(box, &x, &y, &z);
            pass.point(x, y, z, baseed_eventboxcolour(box).pixel());
            pass.print(x, y, z, kq_eventbox_getname(box), white);
        }
    if (options.light != 0)
        for (int i = 0; i < kq_base_getnblight(base); ++i) {
            kq_tlight* light = kq_base_getindexedlight(base, i);
            kq_light_getpos(light, &x, &y, &z);
            pass.point(x, y, z, BASEED_LIGHT.pixel());
            pass.print(x, y, z, kq_light_getname(light), white);
        }
    if (options.shadow != 0)
        for (int i = 0; i < kq_base_getnbshadow(base); ++i) {
            char sector[KQ_SHADOW_NAMESIZE] = {}, object[KQ_SHADOW_NAMESIZE] = {};
            // Two names of at most KQ_SHADOW_NAMESIZE - 1 characters, the colon and the closing
            // zero fit with room to spare.
            char label[2 * KQ_SHADOW_NAMESIZE + 2];
            kq_base_getshadowname(base, i, sector, object);
            std::snprintf(label, sizeof label, "%s:%s", sector, object);
            kq_base_getshadowpos(base, i, &x, &y, &z);
            pass.point(x, y, z, BASEED_SHADOW.pixel());
            pass.print(x, y, z, label, white);
        }
}

// The cursor's figure centred on a point of the clipping window.
void baseed_drawcursorfigure(float x, float y)
{
    // The white ring of radius 10 lies between two coloured ones of radius 9 and 11. The ticks run
    // from 7 to 13 and cross all three, leaving the middle open around the centre point.
    const int ring = BASEED_CURSORRING.pixel(), white = BASEED_WHITE.pixel(), tick = BASEED_CURSORTICK.pixel();
    kq_render_fastsphere2d(x, y, 9.0f, ring);
    kq_render_fastsphere2d(x, y, 11.0f, ring);
    kq_render_fastsphere2d(x, y, 10.0f, white);
    kq_render_fastpoint2d(x, y, white);
    kq_render_fastline2d(x - 7.0f, y, x - 13.0f, y, tick);
    kq_render_fastline2d(x + 7.0f, y, x + 13.0f, y, tick);
    kq_render_fastline2d(x, y - 7.0f, x, y - 13.0f, tick);
    kq_render_fastline2d(x, y + 7.0f, x, y + 13.0f, tick);
}

void baseed_drawcursor(const baseed_pass& pass)
{
    const float halfx = static_cast<float>(kq_eng3d_getclippingxmax() - kq_eng3d_getclippingxmin()) * 0.5f;
    const float halfy = static_cast<float>(kq_eng3d_getclippingymax() - kq_eng3d_getclippingymin()) * 0.5f;
    const kq_tbaseed& s = ptr_tbaseed;
    // In mode 0 the cursor belongs to the view and sits at its centre in every pane. In the other
    // modes it has a place in the level, so it is projected anew for each pass.
    if (s.cursormode == 0) {
        baseed_drawcursorfigure(halfx, halfy);
        return;
    }
    float x = 0.0f, y = 0.0f, depth = 0.0f, scale = 0.0f;
    kq_eng3d_transform2d(pass.matrix, s.cursorposx - pass.camera.posx, s.cursorposy - pass.camera.posy,
                         s.cursorposz - pass.camera.posz, &x, &y, &depth, &scale);
    // Behind the camera the cursor is not drawn. The projection counts from the centre of the view
    // and the figure from the window's corner, so half the window is added: in a window 640 wide,
    // -100 becomes 220.
    if (depth >= 1.0f) baseed_drawcursorfigure(x + halfx, y + halfy);
}

// Later calls draw over earlier ones, and the cursor comes last so that no label covers it.
void baseed_drawoverlays(kq_tbase* base, const baseed_pass& pass, const baseed_options& options)
{
    baseed_drawactors(base, pass, options);
    if (options.path != 0) baseed_drawpaths(base, pass);
    if (options.pathfind != 0) baseed_drawpathfinds(base, pass);
    baseed_drawlabels(base, pass, options);
    baseed_drawcursor(pass);
}

void baseed_drawpass(kq_tbase* base, const baseed_pass& pass, const baseed_options& options)
{
    // Twice the step in the four views means a quarter of the lines per pane: 33024 calls for the
    // ground in each, 132096 for the four, about as many as in a single view.
    const int step = options.viewmode == 0 ? 2 * BASEED_GRIDUNIT : BASEED_GRIDUNIT;
    // The grid goes first so that the level and the scene are drawn over it. The rulers wait until
    // after them, so that their numbers stay readable.
    if (options.grid != 0) baseed_drawgrid(pass, step);
    if (base != nullptr)
        baseed_drawlevel(base, pass, options);
    else if (ptr_tbaseed.world3d != nullptr)
        baseed_drawworld(ptr_tbaseed.world3d, pass, options);
    // The scene shows over the level or the world too: a model loaded or imported while a level is
    // open is seen at once, not only once the level is closed.
    if (ptr_tbaseed.scn3d != nullptr) baseed_drawscene(ptr_tbaseed.scn3d, pass, options);
    if (options.grid != 0) baseed_drawrulers(pass);
    // baseed_drawlevel draws nothing for a level without a world, and the overlays are left out in
    // the same case.
    if (base != nullptr && kq_base_getworld3d(base) != nullptr) baseed_drawoverlays(base, pass, options);
}

} // namespace

// Prepares the level, or the loose world when no level is open, and then the scene for display.
// kq_baseed_uninstalldisplay undoes it, and the two must be called in pairs with the same level.
void kq_baseed_installdisplay(kq_tbase* base)
{
    kq_baseed_seteditmode(KQ_BASEED_EDITVIEW);
    kq_tbaseed& s = ptr_tbaseed;
    if (base != nullptr) {
        if (s.helpermodel != nullptr) {
            kq_base_insertmodel(base, "helpermodel");
            // A new model goes to the end of the level's list, so its index is the count less one:
            // in a level of 5 models the helper gets index 5. It is kept to find the model again
            // when the display is uninstalled.
            s.helpermodelindex = kq_base_getnbmodel(base) - 1;
            // The level gets a copy of the helper scene, and the editor's own stays available for
            // the next level. This is done before kq_base_install, so that the helper is installed
            // along with the rest of the level.
            kq_model_insertskin(base, kq_base_getindexedmodel(base, s.helpermodelindex), kq_scn3d_copy(s.helpermodel));
            kq_base_insertactor(base, "helpermodel", s.helpermodelindex, 0.0f, 0.0f, 0.0f, 0, 0, 0);
        }
        kq_wbuilder_installdisplay(base);
        kq_base_install(base);
        // The camera used without a level is handed to the level, and uninstalling hands it back,
        // so the view does not jump when the display changes over.
        kq_baseed_setcamera(base, kq_baseed_getcamera(nullptr));
        // Actors that the level keeps hidden are switched on, so that they can be seen while
        // editing.
        for (int i = 0; i < kq_base_getnbactor(base); ++i) kq_actor_setdisplayon(kq_base_getindexedactor(base, i));
    } else if (s.world3d != nullptr) {
        kq_world3d_install(s.world3d);
        kq_world3d_installmaterial3d(s.world3d);
    }
    if (s.scn3d != nullptr) kq_scn3d_install(s.scn3d);
}

void kq_baseed_uninstalldisplay(kq_tbase* base)
{
    kq_tbaseed& s = ptr_tbaseed;
    if (s.scn3d != nullptr) kq_scn3d_uninstall(s.scn3d);
    if (base != nullptr) {
        // The camera is fetched from the level before the level is uninstalled.
        kq_baseed_setcamera(nullptr, kq_baseed_getcamera(base));
        kq_base_uninstall(base);
        kq_wbuilder_uninstalldisplay(base);
        // Relies on the index saved at installation still naming the helper. Removing a model with
        // a smaller index in between would move the helper down, and another model would be
        // deleted in its place.
        if (s.helpermodel != nullptr) kq_base_deletemodel(base, s.helpermodelindex);
    } else if (s.world3d != nullptr) {
        kq_world3d_uninstallmaterial3d(s.world3d);
        kq_world3d_uninstall(s.world3d);
    }
    kq_baseed_seteditmode(KQ_BASEED_EDITOFF);
}

// Draws one frame: options and camera are read once, each pass sets up its window and draws
// through its own camera, and the level builder's display closes the frame.
void kq_baseed_display(kq_tbase* base)
{
    const baseed_options options = baseed_readoptions();
    const kq_tbaseedcamera frame = kq_baseed_getcamera(base);
    const int nbpass = options.viewmode == 0 ? 4 : 1;
    for (int p = 0; p < nbpass; ++p) {
        const kq_tbaseedcamera camera = baseed_setupview(options.viewmode, p, frame, options.farclipping);
        // Built after baseed_setupview, because the side views change the angles there. The matrix
        // is shared, so the pass must be drawn before the next one overwrites it.
        kq_eng3d_angletomatrixxzy(ptr_tbaseed.viewmatrix, camera.angx, camera.angy, camera.angz);
        baseed_drawpass(base, {camera, ptr_tbaseed.viewmatrix}, options);
    }
    if (base != nullptr) {
        // Runs once per frame, not once per pass. With four views, the window of the last pane is
        // still the one set.
        kq_wbuilder_display(base);
        kq_wbuilder_display2d(base);
        // Leaves the level with the camera the frame began with, whatever the passes and the
        // builder's display set in between.
        kq_baseed_setcamera(base, frame);
    }
}
