// Display lists: primitives recorded as the unit's command bytes into a buffer and run later.
// A list holds draw commands only, each an opcode (the primitive in the top bits, the vertex
// format in the low three) and a big-endian vertex count, followed by the vertices' attribute
// bytes; no-operation bytes pad it to 32 bytes.
#include <algorithm>
#include <iterator>

#include "platform/gx.h"
#include "platform/gx_internal.h"

namespace {

constexpr uint8_t GX_NOP = 0x00;
constexpr uint8_t GX_FORMATMASK = 0x07;
// The console's opcodes of the primitives, by GXPrimitive.
constexpr uint8_t gx_opcodes[] = {0x90, 0x98, 0xA0, 0xA8, 0xB0};

struct gxtlist {
    uint8_t* base;
    uint32_t size;
    uint32_t used;
    bool open;
    bool failed; // a command did not fit, or was not one a list can hold
};

gxtlist gx_list;

// The primitive of an opcode, false for any other byte.
bool gx_primitive(uint8_t opcode, GXPrimitive* type)
{
    const uint8_t* end = std::end(gx_opcodes);
    const uint8_t* found = std::find(std::begin(gx_opcodes), end, opcode & ~GX_FORMATMASK);
    if (found == end) return false;
    *type = static_cast<GXPrimitive>(found - std::begin(gx_opcodes));
    return true;
}

// Bytes one attribute of a vertex takes in a list, by the vertex descriptor and format in force.
uint32_t gx_attributebytes(GXAttr attr, GXVtxFmt format)
{
    const GXAttrType type = gx_draw.vtxdesc[attr];
    if (type == GX_NONE) return 0;
    if (type == GX_INDEX16) return 2;
    const GXHostVtxAttrFmt& f = gx_draw.vtxattrfmt[format][attr];
    switch (attr) {
    case GX_VA_POS: return f.count == GX_POS_XY ? 8 : 12;
    case GX_VA_CLR0: return f.type == GX_RGB8 ? 3 : 4;
    default: return 8;
    }
}

// Runs one attribute read from the list, as the vertex command of its kind does.
void gx_runattribute(GXAttr attr, GXVtxFmt format, const uint8_t* at)
{
    if (gx_draw.vtxdesc[attr] == GX_INDEX16) {
        const uint16_t index = gx_get16(at);
        if (attr == GX_VA_POS) gx_positionindex(index);
        else if (attr == GX_VA_CLR0) gx_colorindex(index);
        else gx_texcoordindex(index);
        return;
    }
    switch (attr) {
    case GX_VA_POS:
        if (gx_draw.vtxattrfmt[format][attr].count == GX_POS_XY) gx_position(gx_getfloat(at), gx_getfloat(at + 4), 0.0f);
        else gx_position(gx_getfloat(at), gx_getfloat(at + 4), gx_getfloat(at + 8));
        break;
    case GX_VA_CLR0:
        if (gx_draw.vtxattrfmt[format][attr].type == GX_RGB8) gx_color(at[0], at[1], at[2], 255);
        else gx_color(at[0], at[1], at[2], at[3]);
        break;
    default: gx_texcoord(gx_getfloat(at), gx_getfloat(at + 4)); break;
    }
}

// Runs one draw command whose opcode is at `at`; returns the bytes it took, or 0 when the list
// ends before the command does.
uint32_t gx_rundraw(const uint8_t* at, uint32_t left)
{
    GXPrimitive type;
    if (left < 3 || !gx_primitive(at[0], &type)) return 0;
    const auto format = static_cast<GXVtxFmt>(at[0] & GX_FORMATMASK);
    const uint16_t count = gx_get16(at + 1);
    uint32_t vertexbytes = 0;
    for (uint32_t attr = 0; attr < GX_VA_MAXATTR; ++attr)
        vertexbytes += gx_attributebytes(static_cast<GXAttr>(attr), format);
    const uint64_t length = 3 + uint64_t{count} * vertexbytes;
    if (length > left) return 0;
    gx_begin(type, format, count);
    const uint8_t* vertex = at + 3;
    for (uint16_t i = 0; i < count; ++i) {
        for (uint32_t attr = 0; attr < GX_VA_MAXATTR; ++attr) {
            const uint32_t bytes = gx_attributebytes(static_cast<GXAttr>(attr), format);
            if (bytes) gx_runattribute(static_cast<GXAttr>(attr), format, vertex);
            vertex += bytes;
        }
    }
    gx_end();
    return static_cast<uint32_t>(length);
}

// Runs the list's commands up to the first one it cannot run.
void gx_calllist(const void* list, uint32_t nbytes)
{
    const auto* at = static_cast<const uint8_t*>(list);
    uint32_t offset = 0;
    while (offset < nbytes) {
        if (at[offset] == GX_NOP) {
            ++offset;
            continue;
        }
        const uint32_t length = gx_rundraw(at + offset, nbytes - offset);
        if (length == 0) return;
        offset += length;
    }
}

} // namespace

bool gx_listrecording() { return gx_list.open; }

void gx_listwrite(const void* bytes, uint32_t count)
{
    gxtlist& l = gx_list;
    if (l.failed || count > l.size - l.used) {
        l.failed = true;
        return;
    }
    std::memcpy(l.base + l.used, bytes, count);
    l.used += count;
}

void gx_listwrite16(uint32_t value)
{
    uint8_t bytes[2];
    gx_set16(bytes, value);
    gx_listwrite(bytes, sizeof bytes);
}

void gx_listwritefloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                              static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    gx_listwrite(bytes, sizeof bytes);
}

void gx_listbegin(GXPrimitive type, GXVtxFmt format, uint16_t count)
{
    if (type >= std::size(gx_opcodes)) {
        gx_list.failed = true;
        return;
    }
    const uint8_t opcode = static_cast<uint8_t>(gx_opcodes[type] | (format & GX_FORMATMASK));
    gx_listwrite(&opcode, 1);
    gx_listwrite16(count);
}

void GXBeginDisplayList(void* list, uint32_t size)
{
    gx_list = gxtlist{static_cast<uint8_t*>(list), list ? size : 0, 0, true, false};
}

uint32_t GXEndDisplayList()
{
    gxtlist& l = gx_list;
    l.open = false;
    while (!l.failed && l.used % GX_DISPLAYLIST_ALIGN) gx_listwrite(&GX_NOP, 1);
    return l.failed ? 0 : l.used;
}

// The unit reads the list when it runs the call: the list's bytes, like the arrays its indices
// read, stay as they are until the unit is done with them (GXDrawDone).
void GXCallDisplayList(const void* list, uint32_t nbytes)
{
    // On a frame nobody looks at every primitive would drop its vertices unread: the list is not
    // even sent (a whole workout run headless calls lists in every frame).
    if (!list || gx_list.open || gx_drawingskipped) return;
    gx_send<gx_calllist>(list, nbytes);
    gx_fifoflush();
}
