// The draw state: projection, matrices, vertex descriptors and formats, colour channel, texture
// coordinate generation, TEV stage, culling, blending and alpha compare.
#include <cstring>

#include "platform/gx.h"
#include "platform/gx_internal.h"

GXHostDrawState gx_draw;
gxtpixelstate gx_pixel;

namespace {

constexpr float gx_identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// The matrix slot of a GX_PNMTXn id, or -1 for any other id.
int gx_mtxslot(uint32_t id)
{
    return id % 3 == 0 && id / 3 < GX_NBPNMTX ? static_cast<int>(id / 3) : -1;
}

bool gx_alphacompare(GXCompare comp, uint32_t alpha, uint32_t ref)
{
    // The compare functions are a mask of the outcomes less (1), equal (2) and greater (4).
    const uint32_t outcome = alpha < ref ? 1u : alpha == ref ? 2u : 4u;
    return (comp & outcome) != 0;
}

void gx_resolvealphacompare()
{
    const GXHostDrawState& d = gx_draw;
    gx_pixel.alphatest = false;
    for (uint32_t a = 0; a < 256; ++a) {
        const bool first = gx_alphacompare(d.alphacomp0, a, d.alpharef0);
        const bool second = gx_alphacompare(d.alphacomp1, a, d.alpharef1);
        bool pass = false;
        switch (d.alphaop) {
        case GX_AOP_AND: pass = first && second; break;
        case GX_AOP_OR: pass = first || second; break;
        case GX_AOP_XOR: pass = first != second; break;
        case GX_AOP_XNOR: pass = first == second; break;
        }
        gx_pixel.alphapass[a] = pass;
        gx_pixel.alphatest |= !pass;
    }
}

} // namespace

void gx_drawreset()
{
    gx_draw = GXHostDrawState{};
    GXHostDrawState& d = gx_draw;
    d.projectiontype = GX_ORTHOGRAPHIC;
    const float projection[6] = {1, 0, 1, 0, -1, 0};
    std::memcpy(d.projection, projection, sizeof projection);
    for (uint32_t i = 0; i < GX_NBPNMTX; ++i) {
        GXLoadPosMtxImm(gx_identity, 3 * i);
        GXLoadNrmMtxImm(gx_identity, 3 * i);
    }
    d.zscale = 1.0f;
    d.cullmode = GX_CULL_BACK;
    for (uint32_t f = 0; f < GX_MAX_VTXFMT; ++f) {
        d.vtxattrfmt[f][GX_VA_POS] = {GX_POS_XYZ, GX_F32, 0};
        d.vtxattrfmt[f][GX_VA_CLR0] = {GX_CLR_RGBA, GX_RGBA8, 0};
        d.vtxattrfmt[f][GX_VA_TEX0] = {GX_TEX_ST, GX_F32, 0};
    }
    d.numchans = 1;
    d.chanmatsrc = GX_SRC_VTX;
    d.numtevstages = 1;
    d.tevop = GX_PASSCLR;
    d.tevcoord = GX_TEXCOORD_NULL;
    d.tevmap = GX_TEXMAP_NULL;
    d.tevcolor = GX_COLOR0A0;
    d.blendsrc = GX_BL_ONE;
    d.logicop = GX_LO_COPY;
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
}

void GXSetProjection(const Mtx44 m, GXProjectionType type)
{
    GXHostDrawState& d = gx_draw;
    d.projectiontype = type;
    const int column = type == GX_PERSPECTIVE ? 2 : 3;
    const float terms[6] = {m[0][0], m[0][column], m[1][1], m[1][column], m[2][2], m[2][3]};
    std::memcpy(d.projection, terms, sizeof terms);
}

void GXSetViewportJitter(float left, float top, float width, float height, float nearz, float farz,
                         uint32_t field)
{
    GXSetViewport(left, field == 0 ? top - 0.5f : top, width, height, nearz, farz);
}

void GXSetZScaleOffset(float scale, float offset)
{
    gx_draw.zscale = scale;
    gx_draw.zoffset = offset;
}

void GXSetClipMode(GXClipMode mode) { gx_draw.clipmode = mode; }
void GXSetCullMode(GXCullMode mode) { gx_draw.cullmode = mode; }

void GXLoadPosMtxImm(const Mtx m, uint32_t id)
{
    const int slot = gx_mtxslot(id);
    if (slot >= 0) std::memcpy(gx_draw.posmtx[slot], m, sizeof gx_draw.posmtx[slot]);
}

void GXLoadNrmMtxImm(const Mtx m, uint32_t id)
{
    const int slot = gx_mtxslot(id);
    if (slot < 0) return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) gx_draw.nrmmtx[slot][i][j] = m[i][j];
}

void GXSetCurrentMtx(uint32_t id)
{
    if (gx_mtxslot(id) >= 0) gx_draw.currentmtx = id;
}

void GXClearVtxDesc()
{
    for (GXAttrType& type : gx_draw.vtxdesc) type = GX_NONE;
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type)
{
    if (attr < GX_VA_MAXATTR) gx_draw.vtxdesc[attr] = type;
}

void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type, uint8_t frac)
{
    if (format < GX_MAX_VTXFMT && attr < GX_VA_MAXATTR) gx_draw.vtxattrfmt[format][attr] = {count, type, frac};
}

void GXSetArray(GXAttr attr, const void* base, uint8_t stride)
{
    if (attr < GX_VA_MAXATTR) gx_draw.arrays[attr] = {base, stride};
}

void GXSetNumChans(uint8_t count) { gx_draw.numchans = count; }

void GXSetChanCtrl(GXChannelID channel, bool lighting, GXColorSrc ambient, GXColorSrc material, uint32_t,
                   GXDiffuseFn, GXAttnFn)
{
    if (channel != GX_COLOR0A0) return;
    gx_draw.chanlighting = lighting;
    gx_draw.chanambsrc = ambient;
    gx_draw.chanmatsrc = material;
}

void GXSetNumTexGens(uint8_t count) { gx_draw.numtexgens = count; }

void GXSetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, uint32_t mtx, bool normalize,
                       uint32_t postmtx)
{
    if (coord != GX_TEXCOORD0) return;
    GXHostDrawState& d = gx_draw;
    d.texgentype = type;
    d.texgensrc = source;
    d.texgenmtx = mtx;
    d.texgennormalize = normalize;
    d.texgenpostmtx = postmtx;
}

void GXSetNumTevStages(uint8_t count) { gx_draw.numtevstages = count; }

void GXSetTevOp(GXTevStageID stage, GXTevMode mode)
{
    if (stage == GX_TEVSTAGE0) gx_draw.tevop = mode;
}

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color)
{
    if (stage != GX_TEVSTAGE0) return;
    gx_draw.tevcoord = coord;
    gx_draw.tevmap = map;
    gx_draw.tevcolor = color;
}

void GXSetBlendMode(GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination, GXLogicOp op)
{
    GXHostDrawState& d = gx_draw;
    d.blendmode = mode;
    d.blendsrc = source;
    d.blenddst = destination;
    d.logicop = op;
}

void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1)
{
    GXHostDrawState& d = gx_draw;
    d.alphacomp0 = comp0;
    d.alpharef0 = ref0;
    d.alphaop = op;
    d.alphacomp1 = comp1;
    d.alpharef1 = ref1;
    gx_resolvealphacompare();
}

const GXHostDrawState& GXHostGetDrawState() { return gx_draw; }
