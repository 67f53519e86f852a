// GX stand-in: the graphics unit. It keeps the set-up the driver gives it, the embedded frame
// buffer (EFB) that pixels are written to, and the copy of that buffer into an external frame
// buffer (XFB) in memory, which the video stand-in shows.
//
// Drawing is a software implementation of the subset of the unit the driver uses: vertices sent
// directly or as 16-bit indices into arrays, a position matrix and a perspective or orthographic
// projection, triangles, strips, fans, lines and line strips clipped to the view volume, culling,
// one colour channel (vertex colour), one TEV stage (pass the colour or modulate it by texture
// map 0), alpha compare, a 24-bit depth buffer and blending. Textures are read in the unit's own
// tiled, big-endian formats, and the frame can be copied into a texture.
//
// As on the console the unit works beside the processor: each call, made on the processor's one
// thread, is a command that the unit runs later, in order, on a thread of its own
// (GXHostSetThreads), while the processor goes on. The processor waits only where the console's
// does: GXDrawDone, GXPixModeSync, the copy of the frame into a texture (GXCopyTex), and the peeks
// and pokes of its pixels; the host's reads of the unit's state wait likewise. The display copy
// (GXCopyDisp) is the unit's: the video stand-in waits for it before it reads the frame buffer. So
// memory the unit reads (display lists, vertex arrays, texture buffers) must stay as it is until
// GXDrawDone (or a draw sync sent after its last use), as on the console, and the unit hears of
// the processor's writes to texture buffers through DCFlushRange. With one thread every command
// runs at once on the processor's; whatever the number, the same commands draw the same pixels.
//
// External frame buffers here hold RGB565 pixels stored low byte first (red in the high bits),
// rows of the copy destination's width rounded up to 16 pixels: 2 bytes a pixel, as on the
// console, and every colour of the 2D screen passes through unchanged.
#pragma once

#include <cstdint>

#include "platform/mtx.h"

enum VITVMode : uint32_t {
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_NTSC_PROG = 2,
    VI_TVMODE_PAL_INT = 4,
    VI_TVMODE_MPAL_INT = 8,
    VI_TVMODE_MPAL_PROG = 10,
};

// A TV mode: frame buffer sizes, display window and the copy filter.
struct GXRenderModeObj {
    VITVMode viTVmode;
    uint16_t fbWidth;
    uint16_t efbHeight;
    uint16_t xfbHeight;
    uint16_t viXOrigin;
    uint16_t viYOrigin;
    uint16_t viWidth;
    uint16_t viHeight;
    uint8_t field_rendering;
    uint8_t aa;
    uint8_t sample_pattern[12][2];
    uint8_t vfilter[7];
};

extern const GXRenderModeObj GXNtsc480IntDf;
extern const GXRenderModeObj GXNtsc480ProgSoft;
extern const GXRenderModeObj GXMpal480IntDf;
extern const GXRenderModeObj GXMpal480ProgSoft;
extern const GXRenderModeObj GXPal528IntDf;
// A progressive mode of square pixels for a host screen of that size (a desktop program's window),
// at most the host's EFB.
GXRenderModeObj GXHostScreenMode(uint16_t width, uint16_t height);

enum GXPixelFmt : uint32_t { GX_PF_RGB8_Z24 = 0 };
enum GXZFmt16 : uint32_t { GX_ZC_LINEAR = 0 };
enum GXCompare : uint32_t { GX_NEVER, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS };

// Texel formats (see Textures below).
enum GXTexFmt : uint32_t { GX_TF_RGB565 = 0x4, GX_TF_RGB5A3 = 0x5, GX_TF_RGBA8 = 0x6, GX_TF_CMPR = 0xE };

struct GXColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

// Size of the embedded frame buffer: the largest frame the graphics unit draws.
constexpr uint16_t GX_EFB_WIDTH = 640;
constexpr uint16_t GX_EFB_HEIGHT = 528;
// The host's EFB holds up to this, so that a desktop program's screen may be larger than the
// console's frame; the part in use is the console's size unless the host sets another
// (GXHostSetEfbSize).
constexpr uint16_t GX_HOST_EFB_MAXWIDTH = 1024;
constexpr uint16_t GX_HOST_EFB_MAXHEIGHT = 768;

// Pixels a row of an external frame buffer holds for a frame of that width.
constexpr uint32_t GXHostXfbStride(uint32_t width) { return (width + 15u) & ~15u; }

// What the driver has set up, for the host and its tests.
struct GXHostState {
    void* fifo;
    uint32_t fifosize;
    float viewport[6]; // left, top, width, height, near, far
    uint32_t scissor[4];
    float copyyscale;
    uint16_t copysrc[4];
    uint16_t copydst[2];
    bool copyaa;
    uint8_t copysamplepattern[12][2];
    bool copyvfilteron;
    uint8_t copyvfilter[7];
    uint32_t copygamma;
    GXPixelFmt pixelformat;
    GXZFmt16 depthformat;
    bool zcompare;
    GXCompare zfunction;
    bool zupdate;
    bool zbeforetexture;
    bool colorupdate;
    GXColor copyclearcolor;
    uint32_t copyclearz;
    void* lastcopy;
    uint32_t copycount;
    uint16_t texcopysrc[4]; // left, top, width, height
    uint16_t texcopydst[2]; // width, height
    GXTexFmt texcopyformat;
};

void* GXInit(void* fifo, uint32_t size);
// Copies the mode, then narrows the display window by the overscan margins (pixels per side).
void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, uint16_t horizontal,
                         uint16_t vertical);
void GXSetViewport(float left, float top, float width, float height, float nearz, float farz);
void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
float GXGetYScaleFactor(uint16_t efbheight, uint16_t xfbheight);
// The number of frame-buffer lines the copy produces.
uint32_t GXSetDispCopyYScale(float scale);
// Source rectangle of the display copy in the EFB.
void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
// Width (the row length, rounded up to 16 pixels) and height of the external frame buffer.
void GXSetDispCopyDst(uint16_t width, uint16_t height);
void GXSetCopyFilter(bool aa, const uint8_t samplepattern[12][2], bool vfilteron, const uint8_t vfilter[7]);
void GXSetDispCopyGamma(uint32_t gamma);
void GXSetPixelFmt(GXPixelFmt pixelformat, GXZFmt16 depthformat);
void GXSetZMode(bool compare, GXCompare function, bool update);
void GXSetZCompLoc(bool beforetexture);
void GXSetColorUpdate(bool update);
// Colour and depth that a clearing copy leaves in the EFB.
void GXSetCopyClear(GXColor color, uint32_t z);
// Copies the source rectangle of the EFB, scaled vertically to the copy's line count, into the
// external frame buffer; with `clear` the rectangle then takes the copy-clear colour. The unit makes
// the copy once it has drawn what was sent before: the copy is in the buffer after GXDrawDone, or
// GXHostWaitDisplayCopies.
void GXCopyDisp(void* destination, bool clear);
// Waits until the unit has made every display copy sent so far (the video stand-in, before it reads
// a frame buffer).
void GXHostWaitDisplayCopies();
// The display copies sent so far, as a number GXHostDisplayCopiesMade takes: whether the unit has
// made them, asked without waiting.
uint64_t GXHostDisplayCopiesSent();
bool GXHostDisplayCopiesMade(uint64_t sent);
// Waits until every command sent is done, every pixel drawn.
void GXDrawDone();
// A draw sync: the unit writes the token into its register once every command sent before is done
// and every pixel drawn; GXReadDrawSync reads the register (0 after GXInit).
void GXSetDrawSync(uint16_t token);
uint16_t GXReadDrawSync();
// Waits until the unit has reached the last draw sync sent with this token (at once if none was), as
// the console's processor sleeps until its draw-sync interrupt; here it helps the unit draw meanwhile.
void GXHostWaitDrawSync(uint16_t token);
void GXInvalidateVtxCache();
void GXInvalidateTexAll();
// One EFB pixel as A, R, G, B from the high byte down; pixels outside the EFB are ignored (a
// peek there gives 0).
void GXPokeARGB(uint16_t x, uint16_t y, uint32_t color);
void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color);
// Host form of the poke for a run of 2D screen pixels: `count` RGB565 pixels stored low byte first
// from (x, y) along the row, each written as GXPokeARGB writes alpha 255 and the top bits of each
// channel with the low bits 0. Pixels beyond the EFB are ignored.
void GXHostPokeRGB565(uint16_t x, uint16_t y, uint32_t count, const uint8_t* pixels);
// Host control: while set, triangles, lines and the row poke above draw nothing, and a display copy
// writes nothing into its external frame buffer (which keeps what it held); every other command
// (state, textures, texture copies, clears) still runs. For frames nobody will look at, each drawn
// from a cleared EFB: the next frame drawn is the same as if the skipped ones had been. Kept across
// GXInit.
void GXHostSkipDrawing(bool skip);
// Whether the frame being made is one whose drawing is skipped, so that whoever only feeds primitives
// to the graphics unit may leave them out.
bool GXHostIsDrawingSkipped();
// The part of the host's EFB in use, 1 to GX_HOST_EFB_MAXWIDTH by 1 to GX_HOST_EFB_MAXHEIGHT (the
// console's GX_EFB_WIDTH by GX_EFB_HEIGHT unless set): pixels, peeks, pokes and copies outside it
// are clipped as outside the console's EFB. Setting it resets the EFB as GXInit does, which keeps
// the size.
void GXHostSetEfbSize(uint16_t width, uint16_t height);
uint16_t GXHostGetEfbWidth();
uint16_t GXHostGetEfbHeight();
// Host control: the threads that make frames, the processor's among them. 1 runs every command at
// once on the processor's thread; n above 1 runs the unit beside it on a thread of its own, which
// rasterises too, and n - 2 threads more that rasterise (bands of rows of the frame, each pixel
// written by one thread at a time, in the order of the commands). Unless the host has set it, the
// first GXInit sets it from KQ_THREADS (1 to 64; any other value stops the program there), or to
// the cores the process may run on. Setting it waits for the unit first.
void GXHostSetThreads(uint32_t threads);
uint32_t GXHostGetThreads();
// The processor's seconds so far waiting for the unit (drawing its bands meanwhile), whatever it
// waited for: a frame's time less its share of this is the processor's own work.
double GXHostGetUnitWaitSeconds();

// ---- Drawing -------------------------------------------------------------------------------

enum GXProjectionType : uint32_t { GX_PERSPECTIVE, GX_ORTHOGRAPHIC };
enum GXClipMode : uint32_t { GX_CLIP_ENABLE, GX_CLIP_DISABLE };
// Front faces run clockwise on screen.
enum GXCullMode : uint32_t { GX_CULL_NONE, GX_CULL_FRONT, GX_CULL_BACK, GX_CULL_ALL };

// Position and normal matrix slots: GX_PNMTX0 + 3 n for slot n.
enum : uint32_t { GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX2 = 6, GX_PNMTX3 = 9, GX_PNMTX4 = 12,
                  GX_PNMTX5 = 15, GX_PNMTX6 = 18, GX_PNMTX7 = 21, GX_PNMTX8 = 24, GX_PNMTX9 = 27 };
constexpr uint32_t GX_NBPNMTX = 10;

enum GXPrimitive : uint32_t { GX_TRIANGLES, GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_LINES, GX_LINESTRIP };
enum GXVtxFmt : uint32_t { GX_VTXFMT0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_VTXFMT4, GX_VTXFMT5,
                           GX_VTXFMT6, GX_VTXFMT7, GX_MAX_VTXFMT };
// Attributes in the order a vertex sends them.
enum GXAttr : uint32_t { GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0, GX_VA_MAXATTR };
enum GXAttrType : uint32_t { GX_NONE, GX_DIRECT, GX_INDEX16 };
enum GXCompCnt : uint32_t { GX_POS_XY, GX_POS_XYZ, GX_CLR_RGB, GX_CLR_RGBA, GX_TEX_ST };
enum GXCompType : uint32_t { GX_F32, GX_RGB8, GX_RGBA8 };

enum GXChannelID : uint32_t { GX_COLOR0A0, GX_COLOR_NULL = 0xFF };
enum GXColorSrc : uint32_t { GX_SRC_REG, GX_SRC_VTX };
enum GXDiffuseFn : uint32_t { GX_DF_NONE };
enum GXAttnFn : uint32_t { GX_AF_NONE };
constexpr uint32_t GX_LIGHTNULL = 0;

enum GXTexCoordID : uint32_t { GX_TEXCOORD0, GX_TEXCOORD_NULL = 0xFF };
enum GXTexMapID : uint32_t { GX_TEXMAP0, GX_TEXMAP_NULL = 0xFF };
enum GXTexGenType : uint32_t { GX_TG_MTX2x4 };
enum GXTexGenSrc : uint32_t { GX_TG_TEX0 };
constexpr uint32_t GX_IDENTITY = 60;
constexpr uint32_t GX_PTIDENTITY = 125;

enum GXTevStageID : uint32_t { GX_TEVSTAGE0 };
// Pass the rasterised colour, or multiply it (alpha too) by the texel of the stage's map (white
// while no texture is loaded there).
enum GXTevMode : uint32_t { GX_MODULATE, GX_PASSCLR };

// Blending: source x source factor + destination x destination factor, or destination - source.
// As a source factor GX_BL_DSTCLR (same value as GX_BL_SRCCLR) reads the destination colour; as a
// destination factor GX_BL_SRCCLR reads the source colour.
enum GXBlendMode : uint32_t { GX_BM_NONE, GX_BM_BLEND, GX_BM_SUBTRACT };
enum GXBlendFactor : uint32_t {
    GX_BL_ZERO,
    GX_BL_ONE,
    GX_BL_SRCCLR,
    GX_BL_INVSRCCLR,
    GX_BL_SRCALPHA,
    GX_BL_INVSRCALPHA,
    GX_BL_DSTALPHA,
    GX_BL_INVDSTALPHA,
    GX_BL_DSTCLR = GX_BL_SRCCLR,
    GX_BL_INVDSTCLR = GX_BL_INVSRCCLR,
};
// Logic operations are not part of the stand-in; the operation is only kept.
enum GXLogicOp : uint32_t { GX_LO_CLEAR, GX_LO_COPY, GX_LO_NOOP };
enum GXAlphaOp : uint32_t { GX_AOP_AND, GX_AOP_OR, GX_AOP_XOR, GX_AOP_XNOR };

struct GXHostVtxAttrFmt {
    GXCompCnt count;
    GXCompType type;
    uint8_t frac;
};

struct GXHostArray {
    const void* base;
    uint8_t stride;
};

// The draw state, for the host and its tests.
struct GXHostDrawState {
    GXProjectionType projectiontype;
    // Perspective: m00, m02, m11, m12, m22, m23; orthographic: m00, m03, m11, m13, m22, m23.
    float projection[6];
    float posmtx[GX_NBPNMTX][3][4];
    float nrmmtx[GX_NBPNMTX][3][3];
    uint32_t currentmtx;
    float zscale;
    float zoffset;
    GXClipMode clipmode;
    GXCullMode cullmode;
    GXAttrType vtxdesc[GX_VA_MAXATTR];
    GXHostVtxAttrFmt vtxattrfmt[GX_MAX_VTXFMT][GX_VA_MAXATTR];
    GXHostArray arrays[GX_VA_MAXATTR];
    uint8_t numchans;
    bool chanlighting;
    GXColorSrc chanambsrc;
    GXColorSrc chanmatsrc;
    uint8_t numtexgens;
    GXTexGenType texgentype;
    GXTexGenSrc texgensrc;
    uint32_t texgenmtx;
    bool texgennormalize;
    uint32_t texgenpostmtx;
    uint8_t numtevstages;
    GXTevMode tevop;
    GXTexCoordID tevcoord;
    GXTexMapID tevmap;
    GXChannelID tevcolor;
    GXBlendMode blendmode;
    GXBlendFactor blendsrc;
    GXBlendFactor blenddst;
    GXLogicOp logicop;
    GXCompare alphacomp0;
    uint8_t alpharef0;
    GXAlphaOp alphaop;
    GXCompare alphacomp1;
    uint8_t alpharef1;
};

void GXSetProjection(const Mtx44 m, GXProjectionType type);
// The viewport moved up half a line for field 0 of a mode that renders fields.
void GXSetViewportJitter(float left, float top, float width, float height, float nearz, float farz,
                         uint32_t field);
// Depth after the viewport, in units of the whole range: depth x scale + offset.
void GXSetZScaleOffset(float scale, float offset);
// The stand-in always clips to the view volume: a polygon that crosses the near plane is cut
// there, never drawn wrapped. The mode is kept.
void GXSetClipMode(GXClipMode mode);
void GXSetCullMode(GXCullMode mode);
void GXLoadPosMtxImm(const Mtx m, uint32_t id);
// The upper 3 x 3 of the matrix; normals are kept for lighting, which the stand-in leaves off.
void GXLoadNrmMtxImm(const Mtx m, uint32_t id);
void GXSetCurrentMtx(uint32_t id);

void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
// Formats of indexed data: positions XY or XYZ as F32, colours RGB8 or RGBA8, coordinates ST as F32.
void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type, uint8_t frac);
// The array an indexed attribute reads: element i at base + i x stride, in host byte order.
void GXSetArray(GXAttr attr, const void* base, uint8_t stride);

// Colour channel: the stand-in draws with lighting off and the material colour from the vertex.
void GXSetNumChans(uint8_t count);
void GXSetChanCtrl(GXChannelID channel, bool lighting, GXColorSrc ambient, GXColorSrc material, uint32_t lights,
                   GXDiffuseFn diffuse, GXAttnFn attenuation);
// Texture coordinate generation: coordinate 0 passes through unchanged.
void GXSetNumTexGens(uint8_t count);
void GXSetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, uint32_t mtx, bool normalize,
                       uint32_t postmtx);
void GXSetNumTevStages(uint8_t count);
void GXSetTevOp(GXTevStageID stage, GXTevMode mode);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color);
void GXSetBlendMode(GXBlendMode mode, GXBlendFactor source, GXBlendFactor destination, GXLogicOp op);
// A fragment passes when op(alpha comp0 ref0, alpha comp1 ref1) holds.
void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1);

// A primitive of `count` vertices in `format`; it is drawn as its vertices arrive. Each vertex sends
// its attributes in attribute order and ends with the last attribute its descriptor holds; a
// vertex without colour is white. Vertices beyond the count, or outside Begin and End, are ignored.
void GXBegin(GXPrimitive type, GXVtxFmt format, uint16_t count);
void GXEnd();
void GXPosition3f32(float x, float y, float z);
void GXPosition2f32(float x, float y);
void GXPosition1x16(uint16_t index);
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void GXColor3u8(uint8_t r, uint8_t g, uint8_t b);
void GXColor1x16(uint16_t index);
void GXTexCoord2f32(float s, float t);
void GXTexCoord1x16(uint16_t index);

const GXHostDrawState& GXHostGetDrawState();
const GXHostState& GXHostGetState();

// ---- Display lists ---------------------------------------------------------------------------

// While a list is open, primitives and their vertices are written into the buffer as the unit's
// command bytes (big-endian: a primitive's opcode with its vertex format and a 16-bit vertex count,
// then each vertex's attribute data as sent, directly or as indices) instead of being sent; every
// other command is sent as usual. The buffer must be 32-byte aligned and its size a multiple of
// 32.
constexpr uint32_t GX_DISPLAYLIST_ALIGN = 32;
void GXBeginDisplayList(void* list, uint32_t size);
// Closes the list and pads it with no-operations to a multiple of 32 bytes: its length, or 0 when
// the commands did not fit in the buffer (what did not fit is lost).
uint32_t GXEndDisplayList();
// Runs the commands of a list of that many bytes, reading each vertex by the vertex descriptor and
// formats in force when the unit runs it. A damaged list runs up to its first unknown or cut
// command.
void GXCallDisplayList(const void* list, uint32_t nbytes);

// ---- Textures --------------------------------------------------------------------------------

// Texel formats, all in tiles stored left to right, then top to bottom, and big-endian words:
//  RGB565  4 x 4 tiles of 16-bit texels
//  RGB5A3  4 x 4 tiles of 16-bit texels: high bit set 1-5-5-5 opaque RGB, else 0-3-4-4-4 ARGB
//  RGBA8   4 x 4 tiles of 64 bytes: the 16 (A, R) byte pairs, then the 16 (G, B) pairs
//  CMPR    8 x 8 tiles of four 4 x 4 blocks (top left, top right, bottom left, bottom right), each
//          two RGB565 colours then four rows of 2-bit indices, the leftmost texel in the top bits
// A texture's buffer holds whole tiles; texels past its width or height are padding.
enum GXTexWrapMode : uint32_t { GX_CLAMP, GX_REPEAT };
enum GXTexFilter : uint32_t { GX_NEAR, GX_LINEAR };
enum GXAnisotropy : uint32_t { GX_ANISO_1 };

// A texture as the driver describes it; the unit reads the buffer when the texture is used.
struct GXTexObj {
    void* image;
    uint16_t width;
    uint16_t height;
    GXTexFmt format;
    GXTexWrapMode wraps;
    GXTexWrapMode wrapt;
    GXTexFilter minfilter;
    GXTexFilter magfilter;
    bool mipmap;
};

// Bytes of a texture's buffer: whole tiles. The stand-in keeps no mip levels, so only the first
// level is counted.
uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, bool mipmap, uint8_t maxlod);
// Both filters bilinear, as for any texture without mip levels.
void GXInitTexObj(GXTexObj* obj, void* image, uint16_t width, uint16_t height, GXTexFmt format, GXTexWrapMode wraps,
                  GXTexWrapMode wrapt, bool mipmap);
// Only the filters are kept: the stand-in computes no level of detail and filters every texel with
// the magnification filter.
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minfilter, GXTexFilter magfilter, float minlod, float maxlod,
                     float lodbias, bool biasclamp, bool edgelod, GXAnisotropy maxaniso);
// The unit takes a copy of the object and reads its buffer's texels at their first use, a block of
// 8 x 8 tiles at a time, as its texture cache fetches them. As on the console, the processor's
// writes to a buffer reach the unit once flushed (DCFlushRange), and a texture copy's or a texture
// object's initialisation over it count likewise; the unit then reads the texels again at their
// first use after the next load or GXInvalidateTexAll, and until then keeps those it read. An
// object without a buffer (a cleared object) empties the map, so that a buffer about to be freed
// is never read again. Maps other than 0 are not part of the stand-in.
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);

// Copies of the EFB into a texture: RGB565 only, at full size (no mip-map halving). Texel (x, y)
// of the destination is EFB pixel (left + x, top + y); texels beyond the source rectangle are left
// as they are, and nothing beyond the destination's size is written.
void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetTexCopyDst(uint16_t width, uint16_t height, GXTexFmt format, bool mipmap);
// With `clear` the source rectangle then takes the copy-clear colour and depth.
void GXCopyTex(void* destination, bool clear);
// Waits until pixel copies are done: until every command sent is.
void GXPixModeSync();
