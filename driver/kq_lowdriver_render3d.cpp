// The 3D back end: the set-up of each 3D frame, the shader that turns a render mode into graphics
// state, and faces sent as immediate polygons, each a triangle fan (a closed line strip in wire
// mode) of camera-space vertices that the graphics unit projects and clips.
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_render3d.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/scene/kq_material3d.h"
#include "platform/gx.h"
#include "platform/mtx.h"
#include "platform/vi.h"

namespace {

constexpr float LOWDRIVER_NEARZ = 16.0f;
constexpr int LOWDRIVER_RENDERWIRE = 1;
constexpr int LOWDRIVER_NBRENDER = 26;
constexpr uint8_t LOWDRIVER_BINARYALPHA = 128;

enum class lowdriverblend : uint8_t { none, alpha, add, subtract, multiply };

// What a render mode sets: depth update, blending, the alpha test of the binary modes (which also
// moves the depth test after it) and whether texture map 0 modulates the vertex colour.
struct lowdrivershader {
    bool depthupdate;
    lowdriverblend blend;
    bool binary;
    bool textured;
};

constexpr lowdrivershader lowdriver_shaders[LOWDRIVER_NBRENDER] = {
    {true, lowdriverblend::none, false, false},      // 0 null: never applied
    {true, lowdriverblend::none, false, false},      // 1 wire
    {true, lowdriverblend::none, false, false},      // 2 flat
    {false, lowdriverblend::alpha, false, false},    // 3 flattrans
    {false, lowdriverblend::add, false, false},      // 4 flatadd
    {false, lowdriverblend::subtract, false, false}, // 5 flatsub
    {false, lowdriverblend::multiply, false, false}, // 6 flatmul
    {true, lowdriverblend::none, false, false},      // 7 gour
    {false, lowdriverblend::alpha, false, false},    // 8 gourtrans
    {false, lowdriverblend::add, false, false},      // 9 gouradd
    {false, lowdriverblend::subtract, false, false}, // 10 goursub
    {false, lowdriverblend::multiply, false, false}, // 11 gourmul
    {true, lowdriverblend::none, false, true},       // 12 map
    {false, lowdriverblend::alpha, false, true},     // 13 maptrans
    {false, lowdriverblend::add, false, true},       // 14 mapadd
    {false, lowdriverblend::subtract, false, true},  // 15 mapsub
    {false, lowdriverblend::multiply, false, true},  // 16 mapmul
    {true, lowdriverblend::none, true, true},        // 17 mapbinary
    {false, lowdriverblend::alpha, false, true},     // 18 mapalpha
    {true, lowdriverblend::none, false, true},       // 19 gourmap
    {false, lowdriverblend::alpha, false, true},     // 20 gourmaptrans
    {false, lowdriverblend::add, false, true},       // 21 gourmapadd
    {false, lowdriverblend::subtract, false, true},  // 22 gourmapsub
    {false, lowdriverblend::multiply, false, true},  // 23 gourmapmul
    {true, lowdriverblend::none, true, true},        // 24 gourmapbinary
    {false, lowdriverblend::alpha, false, true},     // 25 gourmapalpha
};

void lowdriver_setblend(lowdriverblend blend)
{
    switch (blend) {
    case lowdriverblend::none: GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR); break;
    case lowdriverblend::alpha: GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); break;
    case lowdriverblend::add: GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); break;
    case lowdriverblend::subtract: GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); break;
    case lowdriverblend::multiply: GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, GX_LO_CLEAR); break;
    }
}

void lowdriver_setshader(const lowdrivershader& shader)
{
    GXSetZMode(true, GX_LEQUAL, shader.depthupdate);
    GXSetZCompLoc(!shader.binary);
    lowdriver_setblend(shader.blend);
    if (shader.binary) GXSetAlphaCompare(GX_GEQUAL, LOWDRIVER_BINARYALPHA, GX_AOP_AND, GX_ALWAYS, 0);
    else GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    if (shader.textured) {
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    } else {
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    }
}

// Perspective over the engine's field of view and far limit. The aspect is the clip window's, not
// the screen's: the engine projects both axes with one scale, so a window of another shape than the
// screen would otherwise come out squeezed across. An empty window draws nothing: any finite
// aspect does then.
void lowdriver_setprojection()
{
    Mtx44 projection;
    const float width = float(kq_eng3d::getclippingxmax() - kq_eng3d::getclippingxmin() + 1);
    const float height = float(kq_eng3d::getclippingymax() - kq_eng3d::getclippingymin() + 1);
    const float aspect = width >= 1.0f && height >= 1.0f ? width / height : 1.0f;
    C_MTXPerspective(projection, kq_eng3d_angtodeg(kq_eng3d_getfov()), aspect, LOWDRIVER_NEARZ,
                     float(kq_eng3d_getclippingzmax()));
    GXSetProjection(projection, GX_PERSPECTIVE);
}

// Viewport over the clipping window; the scissor too, its y bounds rescaled from screen lines to
// frame-buffer lines, or the whole frame when the window is the whole screen.
void lowdriver_setwindow()
{
    const GXRenderModeObj& mode = ptr_tlowdriverglobal->gxrendermodeobj;
    const int xmin = kq_eng3d::getclippingxmin(), xmax = kq_eng3d::getclippingxmax();
    const int ymin = kq_eng3d::getclippingymin(), ymax = kq_eng3d::getclippingymax();
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (mode.field_rendering)
        GXSetViewportJitter(float(xmin), float(ymin), float(width), float(height), 0.0f, 1.0f, VIGetNextField());
    else
        GXSetViewport(float(xmin), float(ymin), float(width), float(height), 0.0f, 1.0f);
    const int screenwidth = kq_screen::getsizex(), screenheight = kq_screen::getsizey();
    if (xmin == 0 && ymin == 0 && xmax + 1 == screenwidth && ymax + 1 == screenheight) {
        GXSetScissor(0, 0, mode.fbWidth, mode.efbHeight);
        return;
    }
    // Without a screen mode there are no screen lines to rescale from: the lines are kept.
    auto framelines = [&](int y) { return screenheight > 0 ? y * mode.efbHeight / screenheight : y; };
    GXSetScissor(uint32_t(xmin), uint32_t(framelines(ymin)), uint32_t(width), uint32_t(framelines(height)));
}

// Vertex format 0: position x, y, z and texture coordinate s, t as floats, colour as r, g, b, a
// bytes, all sent directly; coordinate 0 passes through one texture coordinate generator; one
// TEV stage; one colour channel, unlit, with the vertex colour.
void lowdriver_setvertexformat()
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, false, GX_PTIDENTITY);
    GXSetNumTevStages(1);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, GX_LIGHTNULL, GX_DF_NONE, GX_AF_NONE);
}

void lowdriver_sendvertex(float x, float y, float z, float r, float g, float b, float u, float v)
{
    kq_lowdriver_render3dsendvertex(x, y, z, r, g, b, static_cast<uint8_t>(ptr_tlowdriverglobal->render3dalpha), u, v);
}

} // namespace

void kq_lowdriver_render3dbindtexture(const kq_tmaterial3d* material)
{
    // An object without a buffer leaves the map empty.
    static const GXTexObj notexture{};
    const auto* uploaded = static_cast<const kq_tlowdrivermaterial*>(kq_material3d_gethandle3d(material));
    GXLoadTexObj(uploaded ? &uploaded->gxtexobj : &notexture, GX_TEXMAP0);
}

void kq_lowdriver_render3dsendvertex(float x, float y, float z, float r, float g, float b, uint8_t alpha, float u,
                                     float v)
{
    auto byte = [](float value) { return static_cast<uint8_t>(kq_float_toint(value)); };
    GXPosition3f32(x, y, z);
    GXColor4u8(byte(r), byte(g), byte(b), alpha);
    GXTexCoord2f32(u * KQ_LOWDRIVER_TEXELSCALE, v * KQ_LOWDRIVER_TEXELSCALE);
}

int kq_lowdriver_render3dinstall() { return 0; }
int kq_lowdriver_render3duninstall() { return 0; }
int kq_lowdriver_render3dstart() { return kq_lowdriver::render3dstart(); }

int kq_lowdriver::render3dstart()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.lastrender = -1;
    g.lastmap = KQ_LOWDRIVER_NOMATERIAL;
    g.lastbump = KQ_LOWDRIVER_NOMATERIAL;
    lowdriver_setprojection();
    lowdriver_setwindow();
    GXSetZScaleOffset(1.0f, 0.0f);
    GXLoadPosMtxImm(KQ_LOWDRIVER_CAMERAMTX, GX_PNMTX0);
    GXLoadNrmMtxImm(KQ_LOWDRIVER_CAMERAMTX, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
    GXSetZMode(true, GX_LEQUAL, true);
    GXSetZCompLoc(true);
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetCullMode(GX_CULL_NONE);
    lowdriver_setvertexformat();
    return 0;
}

int kq_lowdriver_render3dstop()
{
    GXSetZMode(true, GX_LEQUAL, true);
    GXSetZCompLoc(true);
    GXSetColorUpdate(true);
    return 0;
}

int kq_lowdriver_render3dshader(kq_tmaterial3d* material, int alpha, int render, int unused)
{
    return kq_lowdriver::render3dshader(material, alpha, render, unused);
}

// The state of a render mode is set only when the mode changes, and a material's texture only
// when the material changes.
int kq_lowdriver::render3dshader(kq_tmaterial3d* material, int alpha, int render, int)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.render3dalpha = alpha;
    const bool wireframe = kq_lowdriver_render3dwireframe();
    const int mode = wireframe ? LOWDRIVER_RENDERWIRE : render;
    if (mode != g.lastrender && mode >= 1 && mode < LOWDRIVER_NBRENDER) {
        lowdriver_setshader(lowdriver_shaders[mode]);
        g.lastrender = mode;
    }
    if (material != g.lastmap && !wireframe) {
        kq_lowdriver_render3dbindtexture(material);
        g.lastmap = material;
    }
    return 0;
}

int kq_lowdriver_render3dbegin(int count)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (g.lastrender == LOWDRIVER_RENDERWIRE) {
        g.render3dvertex = 0;
        GXBegin(GX_LINESTRIP, GX_VTXFMT0, static_cast<uint16_t>(count + 1));
    } else {
        GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, static_cast<uint16_t>(count));
    }
    return 0;
}

// A frame whose drawing is skipped takes no vertex: converting and sending them would make only
// pixels nobody sees (the primitive is closed there anyway).
int kq_lowdriver_render3dvertex(float x, float y, float z, float r, float g, float b, float u, float v)
{
    if (GXHostIsDrawingSkipped()) return 0;
    kq_tlowdriverglobal& d = *ptr_tlowdriverglobal;
    if (d.lastrender == LOWDRIVER_RENDERWIRE && d.render3dvertex++ == 0) {
        d.render3dx0 = x;
        d.render3dy0 = y;
        d.render3dz0 = z;
        d.render3dr0 = r;
        d.render3dg0 = g;
        d.render3db0 = b;
    }
    lowdriver_sendvertex(x, y, z, r, g, b, u, v);
    return 0;
}

// In wire mode the outline closes on its first vertex.
int kq_lowdriver_render3dend()
{
    const kq_tlowdriverglobal& d = *ptr_tlowdriverglobal;
    if (d.lastrender == LOWDRIVER_RENDERWIRE && d.render3dvertex > 0)
        lowdriver_sendvertex(d.render3dx0, d.render3dy0, d.render3dz0, d.render3dr0, d.render3dg0, d.render3db0,
                             0.0f, 0.0f);
    GXEnd();
    return 0;
}

// The frame copy of the flip clears the frame.
int kq_lowdriver_render3dclearscreen() { return 0; }

int kq_lowdriver_render3dsetstaticcamera(float x, float y, float z, int anglex, int angley, int anglez)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.staticgeomcameraposx = x;
    g.staticgeomcameraposy = y;
    g.staticgeomcameraposz = z;
    g.staticgeomcameraangx = anglex;
    g.staticgeomcameraangy = angley;
    g.staticgeomcameraangz = anglez;
    return 0;
}

int kq_lowdriver_render3daddstaticlight(float, float, float, float, int, int, int) { return 0; }

// Static geometry has no collision shapes on the console: nothing is ever hit.
int kq_lowdriver_render3dteststaticcol3dcylinder(void*, int, float, float, float, float, float*, float*, float*,
                                                 float*, float*, float*)
{
    return 0;
}

int kq_lowdriver_render3dteststaticcol3dsphere(void*, int, float, float, float, float, float*, float*, float*,
                                               float*, float*, float*)
{
    return 0;
}
