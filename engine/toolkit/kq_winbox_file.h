// The toolkit's file chooser: it walks the volumes and directories of the engine's file system with
// the "Selector", shows the files of one type of the caller's filter at a time ("zad,geh,txt,*":
// extensions without their dot, "*" for every file, "axa|obj" for files of either extension) and
// hands back a name relative to the current directory, where it leaves the user, with the chosen
// type's (first) extension forced onto a name of another.
#pragma once

// Empties the path buffer (512 bytes) and fills it with the picked or typed name; empty when the
// list was closed with nothing typed. At once, the path untouched, without the toolkit. Hook cells:
// 0 title, 1 filter, 2 path, 3 x, 4 y. Answers 0.
int kq_winbox_fileselect(const char* title, const char* filter, char* path, int x, int y);
// Name lists: one heap block of zero-terminated names one after another, the caller's to free
// (kq_lowmem_deallocdebug). Each answers the count, -1 (and no block) without the toolkit.
// The files of the current directory whose extension is the type, ignoring case ("*": every file).
int kq_winbox_getfile(const char* type, char** list);
int kq_winbox_getdir(char** list);
int kq_winbox_getvol(char** list);
