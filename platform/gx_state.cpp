// The draw state: projection, matrices, vertex descriptors and formats, colour channel, texture
// coordinate generation, TEV stage, culling, blending and alpha compare.
#include <cstring>

#include "platform/gx.h"
#include "platform/gx_internal.h"

// Records the drawing state that a game sets through the GX calls, for the rest of the unit to
// read. Each public setter packs its arguments and passes them through gx_send to a matching
// function in the unnamed namespace, which writes gx_draw when the unit reaches that command.
// Setters that affect the fragment stage also call gx_fragmentchanged, and the alpha compare is
// expanded into a table in gx_pixel. gx_drawreset writes the starting values directly, while
// GXHostGetDrawState synchronises first, so that a reader sees the commands already sent.
GXHostDrawState gx_draw;
// Derived from the alpha compare fields of gx_draw: alphapass holds the verdict for each 8-bit
// alpha, and alphatest is true when at least one alpha fails.
gxtpixelstate gx_pixel;

namespace {

constexpr float gx_identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// The matrix slot of a GX_PNMTXn id, or -1 for any other id.
int gx_mtxslot(uint32_t id)
{
    // Ids step by three per matrix, so id 6 is slot 2, while id 7 falls between slots and gives
    // -1.
    return id % 3 == 0 && id / 3 < GX_NBPNMTX ? static_cast<int>(id / 3) : -1;
}

bool gx_alphacompare(GXCompare comp, uint32_t alpha, uint32_t ref)
{
    // The compare functions are a mask of the outcomes less (1), equal (2) and greater (4).
    const uint32_t outcome = alpha < ref ? 1u : alpha == ref ? 2u : 4u;
    // With comp = 3 (less or equal), alpha 128 against ref 128 gives outcome 2, and 3 & 2 is
    // nonzero, so it passes; alpha 129 gives 4 and fails.
    return (comp & outcome) != 0;
}

// Evaluates both comparisons for all 256 alphas, so that a pixel's test can be one table lookup.
// Greater than 127 and-ed with GX_ALWAYS passes entries 128 to 255 and sets alphatest; GX_ALWAYS
// twice with GX_AOP_AND leaves it false.
void gx_resolvealphacompare()
{
    const GXHostDrawState& d = gx_draw;
    gx_fragmentchanged();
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

// Each command below runs on the unit, in the order the processor sent it.

// Matrices as a command carries them.
struct gxtmatrix {
    // Wrapped in a struct because a bare array parameter decays to a pointer, which would carry
    // the caller's address instead of the twelve values.
    float m[3][4];
};

gxtmatrix gx_matrix(const Mtx m)
{
    gxtmatrix matrix;
    // The size comes from the destination: m is a pointer here, so its own sizeof would not cover
    // the matrix.
    std::memcpy(matrix.m, m, sizeof matrix.m);
    return matrix;
}

void gx_loadposmtx(gxtmatrix m, uint32_t id)
{
    const int slot = gx_mtxslot(id);
    if (slot >= 0) std::memcpy(gx_draw.posmtx[slot], m.m, sizeof gx_draw.posmtx[slot]);
}

void gx_loadnrmmtx(gxtmatrix m, uint32_t id)
{
    const int slot = gx_mtxslot(id);
    if (slot < 0) return;
    // Only the left three columns are taken; the translation in the fourth has no meaning for
    // normals.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) gx_draw.nrmmtx[slot][i][j] = m.m[i][j];
}

// The six terms of a projection the stand-in reads.
struct gxtprojection {
    // In the order GXSetProjection packs them: scale and offset for x, then for y, then for z.
    float terms[6];
};

void gx_setprojection(gxtprojection projection, GXProjectionType type)
{
    gx_draw.projectiontype = type;
    std::memcpy(gx_draw.projection, projection.terms, sizeof projection.terms);
}

void gx_setzscaleoffset(float scale, float offset)
{
    gx_draw.zscale = scale;
    gx_draw.zoffset = offset;
}

void gx_setclipmode(GXClipMode mode) { gx_draw.clipmode = mode; }
void gx_setcullmode(GXCullMode mode) { gx_draw.cullmode = mode; }

void gx_setcurrentmtx(uint32_t id)
{
    // Keeps the id itself, not its slot, and an id that names no slot leaves the previous matrix
    // selected.
    if (gx_mtxslot(id) >= 0) gx_draw.currentmtx = id;
}

void gx_clearvtxdesc()
{
    for (GXAttrType& type : gx_draw.vtxdesc) type = GX_NONE;
}

void gx_setvtxdesc(GXAttr attr, GXAttrType type)
{
    if (attr < GX_VA_MAXATTR) gx_draw.vtxdesc[attr] = type;
}

void gx_setvtxattrfmt(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type, uint8_t frac)
{
    // Both indices are checked, as either one out of range would write outside the table.
    if (format < GX_MAX_VTXFMT && attr < GX_VA_MAXATTR) gx_draw.vtxattrfmt[format][attr] = {count, type, frac};
}

void gx_setarray(GXAttr attr, const void* base, uint8_t stride)
{
    // Stores the address and stride only; the vertex data is not captured by this call.
    if (attr < GX_VA_MAXATTR) gx_draw.arrays[attr] = {base, stride};
}

void gx_setnumchans(uint8_t count) { gx_draw.numchans = count; }

void gx_setchanctrl(GXChannelID channel, bool lighting, GXColorSrc ambient, GXColorSrc material)
{
    // Only the combined colour and alpha channel is kept, so a call for another channel id changes
    // nothing.
    if (channel != GX_COLOR0A0) return;
    gx_draw.chanlighting = lighting;
    gx_draw.chanambsrc = ambient;
    gx_draw.chanmatsrc = material;
}

void gx_setnumtexgens(uint8_t count) { gx_draw.numtexgens = count; }

void gx_settexcoordgen(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, uint32_t mtx, bool normalize,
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

void gx_setnumtevstages(uint8_t count) { gx_draw.numtevstages = count; }

void gx_settevop(GXTevStageID stage, GXTevMode mode)
{
    // A single stage is modelled. Its mode also decides texturing: gx_texturing returns a sampler
    // only for GX_MODULATE with map 0 selected and loaded.
    if (stage != GX_TEVSTAGE0) return;
    gx_draw.tevop = mode;
    gx_fragmentchanged();
}

void gx_settevorder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color)
{
    if (stage != GX_TEVSTAGE0) return;
    gx_draw.tevcoord = coord;
    gx_draw.tevmap = map;
    gx_draw.tevcolor = color;
    gx_fragmentchanged();
}

void gx_setblendmode(GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination, GXLogicOp op)
{
    GXHostDrawState& d = gx_draw;
    d.blendmode = mode;
    d.blendsrc = source;
    d.blenddst = destination;
    d.logicop = op;
    gx_fragmentchanged();
}

void gx_setalphacompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1)
{
    GXHostDrawState& d = gx_draw;
    d.alphacomp0 = comp0;
    d.alpharef0 = ref0;
    d.alphaop = op;
    d.alphacomp1 = comp1;
    d.alpharef1 = ref1;
    // Must follow the assignments, since the table is built from gx_draw; it also reports the
    // fragment change, so no separate call is needed here.
    gx_resolvealphacompare();
}

} // namespace

void gx_drawreset()
{
    // Clears what earlier drawing left behind; fields not set below keep their defaults.
    gx_draw = GXHostDrawState{};
    GXHostDrawState& d = gx_draw;
    d.projectiontype = GX_ORTHOGRAPHIC;
    // Leaves x and y as they are and negates z, with no offsets.
    const float projection[6] = {1, 0, 1, 0, -1, 0};
    std::memcpy(d.projection, projection, sizeof projection);
    for (uint32_t i = 0; i < GX_NBPNMTX; ++i) {
        // 3 * i is the id of slot i, the inverse of gx_mtxslot.
        gx_loadposmtx(gx_matrix(gx_identity), 3 * i);
        gx_loadnrmmtx(gx_matrix(gx_identity), 3 * i);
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
    // Goes through the setter rather than plain assignments because gx_pixel is not covered by the
    // reset above: this refills its table so that every alpha passes.
    gx_setalphacompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
}

void GXSetProjection(const Mtx44 m, GXProjectionType type)
{
    // A perspective matrix keeps its x and y offsets in column 2, where they multiply z; an
    // orthographic one keeps them in column 3 as translations.
    const int column = type == GX_PERSPECTIVE ? 2 : 3;
    const gxtprojection projection = {{m[0][0], m[0][column], m[1][1], m[1][column], m[2][2], m[2][3]}};
    gx_send<gx_setprojection>(projection, type);
}

void GXSetViewportJitter(float left, float top, float width, float height, float nearz, float farz,
                         uint32_t field)
{
    // Field 0 is shifted up half a line, so top 0 becomes -0.5; any other field value leaves top
    // unchanged.
    GXSetViewport(left, field == 0 ? top - 0.5f : top, width, height, nearz, farz);
}

void GXSetZScaleOffset(float scale, float offset) { gx_send<gx_setzscaleoffset>(scale, offset); }
void GXSetClipMode(GXClipMode mode) { gx_send<gx_setclipmode>(mode); }
void GXSetCullMode(GXCullMode mode) { gx_send<gx_setcullmode>(mode); }
// gx_matrix copies the values during the call, so the caller may reuse its matrix before the unit
// runs the command.
void GXLoadPosMtxImm(const Mtx m, uint32_t id) { gx_send<gx_loadposmtx>(gx_matrix(m), id); }
void GXLoadNrmMtxImm(const Mtx m, uint32_t id) { gx_send<gx_loadnrmmtx>(gx_matrix(m), id); }
void GXSetCurrentMtx(uint32_t id) { gx_send<gx_setcurrentmtx>(id); }
void GXClearVtxDesc() { gx_send<gx_clearvtxdesc>(); }
void GXSetVtxDesc(GXAttr attr, GXAttrType type) { gx_send<gx_setvtxdesc>(attr, type); }

void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type, uint8_t frac)
{
    gx_send<gx_setvtxattrfmt>(format, attr, count, type, frac);
}

void GXSetArray(GXAttr attr, const void* base, uint8_t stride) { gx_send<gx_setarray>(attr, base, stride); }
void GXSetNumChans(uint8_t count) { gx_send<gx_setnumchans>(count); }

// The unnamed parameters (light mask, diffuse and attenuation functions) are accepted but dropped.
void GXSetChanCtrl(GXChannelID channel, bool lighting, GXColorSrc ambient, GXColorSrc material, uint32_t,
                   GXDiffuseFn, GXAttnFn)
{
    gx_send<gx_setchanctrl>(channel, lighting, ambient, material);
}

void GXSetNumTexGens(uint8_t count) { gx_send<gx_setnumtexgens>(count); }

void GXSetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, uint32_t mtx, bool normalize,
                       uint32_t postmtx)
{
    gx_send<gx_settexcoordgen>(coord, type, source, mtx, normalize, postmtx);
}

void GXSetNumTevStages(uint8_t count) { gx_send<gx_setnumtevstages>(count); }
void GXSetTevOp(GXTevStageID stage, GXTevMode mode) { gx_send<gx_settevop>(stage, mode); }

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color)
{
    gx_send<gx_settevorder>(stage, coord, map, color);
}

void GXSetBlendMode(GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination, GXLogicOp op)
{
    gx_send<gx_setblendmode>(mode, source, destination, op);
}

void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1)
{
    gx_send<gx_setalphacompare>(comp0, ref0, op, comp1, ref1);
}

const GXHostDrawState& GXHostGetDrawState()
{
    // Without this wait, commands still queued would be missing from the result. The reference is
    // to the live state, not a snapshot, so later commands show through it.
    gx_sync();
    return gx_draw;
}
