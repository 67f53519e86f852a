// Console output: every engine message goes to the platform console, into the console ring (the
// scroll-back the window toolkit's console views draw) and, while the log switch is on, into
// the file "console.log".
#pragma once

#include <cstdint>


struct kq_tgel;

constexpr int KQ_CONSOLE_ROWS = 500;
constexpr int KQ_CONSOLE_COLUMNS = 70;

// The ring: row 499 is the newest; a full row has no terminator, a shorter one is zero-padded.
struct kq_tconsolering {
    char text[KQ_CONSOLE_ROWS][KQ_CONSOLE_COLUMNS];
    uint16_t color[KQ_CONSOLE_ROWS];  // RGB565 per row, 0 for the plain prints
};

// The window toolkit's install clears the ring and opens it for writing, its uninstall closes it;
// while closed, lines reach only the platform console and the log.
void kq_console_install();
void kq_console_uninstall();
int kq_console_isinstalled();
const kq_tconsolering* kq_console_getring();
// Row n (70 bytes and a NUL into a buffer of 71) and its colour; any n outside 0..499 gives the
// empty text and colour 0.
void kq_console_getline(int n, char* buffer, int* color);

// Rows opened since install, wrapped rows and empty lines included: the rows written since a count
// was taken are the newest ones (at most KQ_CONSOLE_ROWS of them are kept).
uint32_t kq_console_getrowswritten();

// Empties the text of every row; the row colours stay.
void kq_console_cleartext();

void kq_winbox_printdirectconsol(const char* text, int color);
void kq_winbox_printconsol(const char* text);
void kq_winbox_printcolorconsol(const char* text, int color);
int kq_winbox_getconsolnbline();

// Registers the console's script bindings; the window toolkit's binding installer calls it.
void kq_console_ginstall(kq_tgel* gel);
