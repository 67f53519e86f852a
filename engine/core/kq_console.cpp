// Console output and the console ring.
#include "engine/core/kq_console.h"

#include <cstring>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"

namespace {

struct consolestate {
    kq_tconsolering ring;
    bool installed;
    uint32_t written; // rows opened since install
    bool appending; // a line is on its way to the log
};

consolestate console_state;

// Drops row 0, moves every other row up one place and gives the cleared newest row the colour.
void openrow(int color)
{
    kq_tconsolering& ring = console_state.ring;
    kq_dsp_move(ring.text[1], ring.text[0], (KQ_CONSOLE_ROWS - 1) * KQ_CONSOLE_COLUMNS);
    kq_dsp_move(&ring.color[1], &ring.color[0], (KQ_CONSOLE_ROWS - 1) * static_cast<int>(sizeof ring.color[0]));
    kq_dsp_fill(ring.text[KQ_CONSOLE_ROWS - 1], 0, KQ_CONSOLE_COLUMNS);
    ring.color[KQ_CONSOLE_ROWS - 1] = static_cast<uint16_t>(color);
    ++console_state.written;
}

// Every call starts a fresh row; long texts wrap at 70 characters, a line feed starts a new
// row for what follows it, a carriage return is dropped.
void writering(const char* text, int color)
{
    char* newest = console_state.ring.text[KQ_CONSOLE_ROWS - 1];
    int length = kq_str_getsize(text);
    if (length == 0) openrow(color);
    int column = 0;
    for (int i = 0; i < length; ++i) {
        if (column == 0 || column == KQ_CONSOLE_COLUMNS) {
            openrow(color);
            column = 0;
        }
        if (text[i] == '\n') column = 0;
        else if (text[i] != '\r') newest[column++] = text[i];
    }
}

// One line and a line feed at the end of "console.log", opened and closed for every line, and opened
// so that the lines before stay (a host folder empties a file opened for plain writing). The line
// goes in one write, which lands whole at the end of the log, whatever other programs logging there
// write meanwhile. A log that cannot be opened is skipped (the file layer ignores the invalid
// handle); a line the open itself prints (a host name refused) reaches the console but not the log,
// which would refuse it again. The file layer's outcome stays that of the caller's last operation,
// so that a line printed after a failed save does not take it for a success.
void appendlog(const char* text)
{
    if (console_state.appending) return;
    console_state.appending = true;
    const int32_t outcome = kq_file_error;
    char line[KQ_STR_BUFFERSIZE];
    kq_str_copy(line, text);
    const int length = kq_str_getsize(line);
    line[length] = '\n';
    int handle = -1;
    kq_file_openappend("console.log", &handle);
    kq_file_write(handle, line, length + 1);
    kq_file_close(handle);
    kq_file_error = outcome;
    console_state.appending = false;
}

void resetconsole(bool installed)
{
    console_state.ring = kq_tconsolering{};
    console_state.installed = installed;
    console_state.written = 0;
}

}  // namespace

void kq_console_install() { resetconsole(true); }

void kq_console_uninstall() { resetconsole(false); }

uint32_t kq_console_getrowswritten() { return console_state.written; }

int kq_console_isinstalled() { return console_state.installed ? 1 : 0; }

void kq_console_cleartext() { kq_dsp_fill(console_state.ring.text, 0, static_cast<int>(sizeof console_state.ring.text)); }

const kq_tconsolering* kq_console_getring() { return &console_state.ring; }

void kq_console_getline(int n, char* buffer, int* color)
{
    if (static_cast<unsigned>(n) >= KQ_CONSOLE_ROWS) {
        buffer[0] = 0;
        *color = 0;
        return;
    }
    std::memcpy(buffer, console_state.ring.text[n], KQ_CONSOLE_COLUMNS);
    buffer[KQ_CONSOLE_COLUMNS] = 0;
    *color = console_state.ring.color[n];
}

void kq_winbox_printdirectconsol(const char* text, int color)
{
    kq_driver_printconsol(text);
    if (console_state.installed) writering(text, color);
}

void kq_winbox_printconsol(const char* text) { kq_winbox_printcolorconsol(text, 0); }

void kq_winbox_printcolorconsol(const char* text, int color)
{
    kq_winbox_printdirectconsol(text, color);
    if (kq_sys_islogenabled() == 1) appendlog(text);
}

int kq_winbox_getconsolnbline() { return KQ_CONSOLE_ROWS; }
