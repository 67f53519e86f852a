// The heap map, drawn over the bottom of the 2D screen: every heap byte in table order spread over
// the screen's columns, each column's bar as high as the share of its bytes written since they
// were last filled with the heap's fill pattern. Neighbouring heaps alternate green and red.
#include <algorithm>

#include "engine/core/kq_lowmem.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"

namespace {

constexpr int HEAPMAP_FULL = 255;
// Rows from the bottom of the screen: the white rule on top, the title band under it, then a black
// rule and the dark panel the bars stand in, as high as a full bar and one row.
constexpr int HEAPMAP_RULE = 274;
constexpr int HEAPMAP_TITLEROWS = 16;
constexpr int HEAPMAP_TITLEGREY = 128;
constexpr int HEAPMAP_PANEL = 257;
constexpr int HEAPMAP_PANELGREY = 64;
constexpr int HEAPMAP_BARLEVEL = 128;

void heapmap_box(int y, int width, int rows, int grey)
{
    kq_screen_drawbox(0, y, width, rows, HEAPMAP_FULL, grey, grey, grey, KQ_DRAW_FLAT, HEAPMAP_FULL, HEAPMAP_FULL,
                      HEAPMAP_FULL, HEAPMAP_FULL);
}

// The white rule, the title band shading from grey 128 down by 2 a row, the black rule and the
// panel.
void heapmap_frame(int width, int height)
{
    int y = height - HEAPMAP_RULE;
    heapmap_box(y++, width, 1, HEAPMAP_FULL);
    for (int row = 0; row < HEAPMAP_TITLEROWS; ++row) heapmap_box(y++, width, 1, HEAPMAP_TITLEGREY - 2 * row);
    heapmap_box(y++, width, 1, 0);
    heapmap_box(y, width, HEAPMAP_PANEL, HEAPMAP_PANELGREY);
}

// Bytes that differ from the fill pattern. The map reads every byte of a heap, headers and free
// space included, which the sanitizer builds keep poisoned: this reading is not instrumented.
__attribute__((noinline, no_sanitize("address"))) uint32_t heapmap_written(const uint8_t* bytes, uint32_t count)
{
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i) written += bytes[i] != KQ_LOWMEM_FILL;
    return written;
}

// A column's bar, rising from the bottom row; heap gives its colour.
void heapmap_bar(uint64_t column, int height, uint64_t written, uint32_t bytespercolumn, int heap)
{
    const auto bar = static_cast<float>(written * HEAPMAP_FULL / bytespercolumn);
    const auto x = static_cast<float>(column);
    const auto bottom = static_cast<float>(height - 1);
    const int red = heap & 1 ? HEAPMAP_BARLEVEL : 0;
    const int green = heap & 1 ? 0 : HEAPMAP_BARLEVEL;
    kq_screen_drawline(x, bottom, x, bottom - bar, HEAPMAP_FULL, red, green, 0, KQ_DRAW_FLAT, HEAPMAP_FULL, HEAPMAP_FULL,
                       HEAPMAP_FULL, HEAPMAP_FULL);
}

} // namespace

// The frame and the bars: the title over the band needs the window toolkit's font printer.
void kq_lowmem_drawheap()
{
    const int width = kq_screen_getsizex();
    const int height = kq_screen_getsizey();
    if (ptr_tlowmem.total == 0 || width <= 0 || kq_screen_getbuffer() == nullptr) return;
    heapmap_frame(width, height);
    // Heaps smaller in all than the screen is wide take a byte a column.
    const uint32_t bytespercolumn = std::max<uint32_t>(ptr_tlowmem.total / static_cast<uint32_t>(width), 1);
    uint64_t column = 0;
    uint64_t written = 0;
    uint64_t base = 0;
    int heap = 0;
    for (; heap < ptr_tlowmem.heapcount; ++heap) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(ptr_tlowmem.heaptable[heap]);
        const uint32_t size = ptr_tlowmem.heaptable[heap]->size;
        // Bytes the heap has not reached yet stand for the fill pattern.
        const uint32_t filled = ptr_tlowmem.heaptable[heap]->filled;
        for (uint32_t offset = 0; offset < size;) {
            const uint64_t at = base + offset;
            if (at / bytespercolumn != column) {
                heapmap_bar(column, height, written, bytespercolumn, heap);
                column = at / bytespercolumn;
                written = 0;
            }
            const auto run = static_cast<uint32_t>(std::min<uint64_t>(size - offset, (column + 1) * bytespercolumn - at));
            if (offset < filled) written += heapmap_written(bytes + offset, std::min(run, filled - offset));
            offset += run;
        }
        base += size;
    }
    heapmap_bar(column, height, written, bytespercolumn, heap - 1);
}
