// The toolkit's standard dialogs: system information, a yes/no request, the screen-mode chooser,
// the value editors and the colour chooser. Each is modal and leaves no window behind; each but the
// screen-mode chooser can be replaced by a plug-in hook ("kq_winbox_<name>cb"), which then gets the
// arguments in the registry's parameter cells and answers for the dialog.
#pragma once

#include <cstdint>
#include <functional>

struct kq_twbwindow;

// Memory figures, the screen and the machine; reopens after the screen chooser and the console
// window until "Ok" or a close.
void kq_winbox_system();
// 0 for "Ok", -1 for "Cancel" (also when nobody answers); a close from the frame does not end it.
// In console mode "Ok." is printed and 0 answered at once. Hook cells: 0 text, 1 x, 2 y.
int kq_winbox_request(const char* text, int x, int y);
// The backup a Save makes of the file it is about to replace (kq_file_backup: the name followed by
// ".bak"): true when the file may be replaced, its backup made or nothing there to keep. A backup
// that failed is said in a red line, and the user asked whether to save anyway: true for "Ok",
// false (the file kept) for "Cancel" or nobody answering.
bool kq_winbox_backup(const char* name);
// The chosen screen mode's index, or -1.
int kq_winbox_screenselect(int x, int y);
// Value editors: they edit a copy and write it back when they end. Hook cells: 0 title, 1 value,
// 2 minimum, 3 maximum, 4 x, 5 y, the value read back from cell 1.
void kq_winbox_modify(const char* title, int32_t* value, int minimum, int maximum, int x, int y);
void kq_winbox_floatmodify(const char* title, float* value, float minimum, float maximum, int x, int y);
// Buffers of 512 bytes. Hook cells: 0 title, 1 buffer, 2 x, 3 y.
void kq_winbox_stringmodify(const char* title, char* buffer, int x, int y);
void kq_winbox_passwordmodify(const char* title, char* buffer, int x, int y);
// A 32-bit mask of collision or group ids. Hook cells: 0 title, 1 id, 2 x, 3 y, the id read back.
void kq_winbox_idmodify(const char* title, int32_t* id, int x, int y);
// Moves the four channels (0 .. 255) towards the colour chosen. Hook cells 0 to 3: the pointers.
void kq_winbox_selectcolor(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue);

// A value editor's loop over its window, until its buttons say it ends or the window is closed:
// the field named (null for none) takes what is typed as the window opens; then each pass tests
// the buttons (true ends), displays the window and waits for the blocking window test.
void kq_winbox_dialogrun(kq_twbwindow* window, const char* field, const std::function<bool(kq_twbwindow*)>& buttons);

// In the window's "Consol" box, from its top, the console rows written since the count `since`
// (kq_console_getrowswritten), the newest eight at most; the console view set to the last eight.
void kq_winbox_dialogconsolrows(kq_twbwindow* window, uint32_t since);
// The width in units of a memory gauge's white, free part: 250 - f, f = 250 x used / total
// (truncated); an empty total shows nothing used.
int kq_winbox_gaugefree(uint32_t used, uint32_t total);
