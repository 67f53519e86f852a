// The memory editor: a modal read-only view of 448 bytes of an engine heap from a start address,
// as hexadecimal digits with the bytes as characters below them.
#pragma once

#include <cstdint>

// Runs the "Memory editor" window on the address until it is closed.
void kq_winbox_memoryedit(void* address);

// The view's two rows of row pair `pair` (0 to 13) from the address: the 32 bytes as two digits
// each, and as a character and a blank each ('.' for a zero byte); "??" and "? " for bytes outside
// the heap that holds the address. Both buffers take 512 bytes.
void kq_winbox_memoryrows(const void* address, int pair, char* digits, char* characters);
// The bytes of the view that lie inside the heap holding the address: 0 outside every heap.
uint32_t kq_winbox_memoryvalidlength(const void* address);
// An address typed into the field: decimal, "0x" hexadecimal or "0b" binary after an optional
// sign, wrapping in 64 bits; and the address as the field shows it, "0x" and 16 digits.
uintptr_t kq_winbox_memoryparseaddress(const char* text);
void kq_winbox_memoryaddresstext(char* text, uintptr_t address);
