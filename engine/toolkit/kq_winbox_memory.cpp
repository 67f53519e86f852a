// The memory editor: a read-only view of engine heap bytes from a start address.
#include "engine/toolkit/kq_winbox_memory.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_textunits.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char MEMORY_TITLE[] = "Memory editor";
constexpr int MEMORY_SIZEX = 298, MEMORY_SIZEY = 187;
constexpr int MEMORY_FONT = 1;
constexpr int MEMORY_ROWPAIRS = 14;
constexpr int MEMORY_ROWBYTES = 32;
// Bytes asked of the heap for the view (more than the 448 shown, as the view always asked).
constexpr uint32_t MEMORY_ASKED = 490;
constexpr int MEMORY_TEXTINSET = 3;
constexpr int MEMORY_SHADE = 240;

// The window and what its controls are bound to: they must live as long as it does.
struct twinboxmemory {
    kq_twbwindow* window;
    char address[KQ_WINBOX_TEXTSIZE];
    int32_t zero; // the scroller's empty range and its target
    int32_t target;
};

// Heap headers, padding and free space are poisoned in the sanitizer builds, yet they are exactly
// what this view is for: this one read is not instrumented. The address lies inside a heap.
__attribute__((noinline, no_sanitize("address"))) int memory_peek(const void* address, uint32_t n)
{
    return static_cast<const uint8_t*>(address)[n];
}

bool memory_open(twinboxmemory& m)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(MEMORY_TITLE, MEMORY_SIZEX, MEMORY_SIZEY, nullptr,
                                                       kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                       kq_winbox_getcolor3());
    m.window = kq_winbox_windowcreate(MEMORY_TITLE, picture, nullptr, 0, -1, -1);
    if (!m.window) return false;
    kq_twbwindow* w = m.window;
    kq_winbox_windowcreatewhiteboxressource(w, "Memory", "", 1, 15, 280, 168, 0);
    kq_winbox_windowcreatevscrollerressource(w, "Scroller", "", 287, 14, &m.zero, &m.zero, 8,
                                             &ptr_twinbox.consoleview, &m.target, 0);
    kq_winbox_windowcreatecharinputressource(w, "Address", "", 1, 2, 32, m.address, 0);
    return true;
}

// A light band under the two digits of every odd byte column, drawn once into the content.
void memory_shade(kq_twbwindow* w)
{
    const int mx = kq_winbox_windowgetposxressource(w, "Memory");
    const int my = kq_winbox_windowgetposyressource(w, "Memory");
    const int mh = kq_winbox_windowgetsizeyressource(w, "Memory");
    const int cw = kq_winbox_getfontsizex(MEMORY_FONT);
    for (int k = 1; k < MEMORY_ROWBYTES; k += 2)
        kq_bitmap_drawbox(w->picture, mx + k * 2 * cw + 2, my + 3, 2 * cw, mh - 6, 255, MEMORY_SHADE, MEMORY_SHADE,
                          MEMORY_SHADE, 0, 255, 255, 255, 255);
}

void memory_printrows(kq_twbwindow* w, const void* address)
{
    const int ch = kq_winbox_getfontsizey(MEMORY_FONT);
    const int x = w->x + w->borderwidth + kq_winbox_windowgetposxressource(w, "Memory") + MEMORY_TEXTINSET;
    const int y = w->y + w->headerheight + kq_winbox_windowgetposyressource(w, "Memory") + MEMORY_TEXTINSET;
    for (int pair = 0; pair < MEMORY_ROWPAIRS; ++pair) {
        char digits[KQ_STR_BUFFERSIZE], characters[KQ_STR_BUFFERSIZE];
        kq_winbox_memoryrows(address, pair, digits, characters);
        kq_winbox_printfont(digits, x, y + 2 * pair * ch, MEMORY_FONT, 0);
        kq_winbox_printfont(characters, x, y + (2 * pair + 1) * ch, MEMORY_FONT, 0);
    }
}

} // namespace

uint32_t kq_winbox_memoryvalidlength(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        const auto start = reinterpret_cast<uintptr_t>(ptr_tlowmem.heaptable[i]);
        if (start >= at || at - start >= ptr_tlowmem.heaptable[i]->size) continue;
        // Asked from the address's place in its heap, so that the view stops at the heap's end.
        uint32_t offset = static_cast<uint32_t>(at - start), length = MEMORY_ASKED;
        kq_lowmem_getvalidaddress(address, &offset, &length);
        return length;
    }
    return 0;
}

void kq_winbox_memoryrows(const void* address, int pair, char* digits, char* characters)
{
    const uint32_t valid = kq_winbox_memoryvalidlength(address);
    kq_str_clear(digits);
    kq_str_clear(characters);
    for (int b = 0; b < MEMORY_ROWBYTES; ++b) {
        const auto n = static_cast<uint32_t>(MEMORY_ROWBYTES * pair + b);
        if (n >= valid) {
            kq_str_append(digits, "??");
            kq_str_append(characters, "? ");
            continue;
        }
        const int value = memory_peek(address, n);
        char hex[KQ_STR_BUFFERSIZE];
        kq_str_inttohex(hex, value);
        kq_str_append(digits, hex + kq_str_getsize(hex) - 2);
        // A zero byte would add nothing and shift the rest of the row left of its digits.
        kq_str_appendchar(characters, value != 0 ? value : '.');
        kq_str_append(characters, " ");
    }
}

uintptr_t kq_winbox_memoryparseaddress(const char* text)
{
    namespace tu = kq_textunits;
    const int length = kq_str_getsize(text);
    const tu::numberform form = tu::detectform(text, length);
    uint64_t value = 0;
    for (int i = form.start; i < length; ++i) {
        const int digit = tu::digitvalue(tu::code(text[i]), form.base);
        if (digit < 0) break;
        value = value * static_cast<uint64_t>(form.base) + static_cast<uint64_t>(digit);
    }
    if (length > 0 && text[0] == '-') value = 0 - value;
    if (length > 0 && text[0] == '~') value = ~value;
    return static_cast<uintptr_t>(value);
}

void kq_winbox_memoryaddresstext(char* text, uintptr_t address)
{
    std::snprintf(text, KQ_STR_BUFFERSIZE, "0x%016" PRIxPTR, address);
}

void kq_winbox_memoryedit(void* address)
{
    twinboxmemory m{};
    auto start = reinterpret_cast<uintptr_t>(address);
    kq_winbox_memoryaddresstext(m.address, start);
    if (memory_open(m)) memory_shade(m.window);
    int32_t x = -1, y = -1;
    for (;;) {
        kq_keyboard_inkey();
        kq_winbox_windowtestressource(m.window, "Memory");
        if (kq_winbox_windowtestressource(m.window, "Address")) start = kq_winbox_memoryparseaddress(m.address);
        kq_winbox_memoryaddresstext(m.address, start);
        kq_winbox_windowdisplay(m.window);
        if (kq_winbox_ison() && m.window) memory_printrows(m.window, reinterpret_cast<const void*>(start));
        if (kq_winbox_windowtest(m.window, &x, &y) == -1) break;
    }
    kq_winbox_windowkill(m.window);
}
