// Text-line readers and the field tokenizer shared by every text format of the engine.
//
// A line reader takes one line (at most 511 characters per call) from a buffer, dropping carriage
// returns and NULs and turning tabs into blanks; its commented forms also remove comments. The
// position (a byte offset, 2 bytes per UTF-16 unit) is read and written back. Each reader returns 0
// with a line, or -1 with an empty line at the end.
// The tokenizer then cuts a line into fields: kq_zad_getfield(out, line, n) copies field n and
// returns its separator value (0 first in the line, 32 after blanks or the "(" of a call, 44 after a
// comma, plus 128 when the field holds a quoted part), or -1 when there is no field n.
#pragma once

#include <cstdint>

// From an open file, up to an end position (usually its size).
int kq_zad_readrawline(int handle, int end, char* text, int* position);
int kq_zad_unicodereadrawline(int handle, int end, uint16_t* text, int* position);
// Comments: ";", "#", "//" and "/*" to "*/" ("#" is no comment in UTF-16 files); a carriage
// return starts a comment too.
int kq_zad_readline(int handle, int end, char* text, int* position);
int kq_zad_unicodereadline(int handle, int end, uint16_t* text, int* position);
// One line of a text document (the index advances), with the comments of readline.
struct kq_twbtexteditor;
int kq_zad_readwbtexteditorline(kq_twbtexteditor* document, char* text, int* index);
// The same returning the line's length instead of 0, for a caller that goes on with the text.
int kq_zad_measurewbtexteditorline(kq_twbtexteditor* document, char* text, int* index);
// From a memory buffer of size bytes.
int kq_zad_readvirtualrawline(const void* buffer, int size, char* text, int* position);
int kq_zad_unicodereadvirtualrawline(const void* buffer, int size, uint16_t* text, int* position);
// Comments: ";" and a carriage return, each running to the end of the line.
int kq_zad_readvirtualline(const void* buffer, int size, char* text, int* position);
int kq_zad_unicodereadvirtualline(const void* buffer, int size, uint16_t* text, int* position);

int kq_zad_getfield(char* field, const char* line, int n);
// The same over 16-bit units, where "#" is an ordinary character.
int kq_zad_unicodegetfield(uint16_t* field, const uint16_t* line, int n);

// The fields of a line in order, each read as kq_zad_getfield reads it, in one walk over the line
// (reading fields 1 to n one by one walks the line again from its start for each).
struct kq_tzadfieldcursor {
    const char* line;
    int64_t at;    // where the next field's separators start
    int field;     // the number of the next field
    bool callform; // field 0 is followed by the "(" of a call
    bool ended;    // the line has no next field
};
kq_tzadfieldcursor kq_zad_fieldcursor(const char* line);
// Copies the next field and returns its separator value, or -1 (and an empty field) past the last.
int kq_zad_nextfield(kq_tzadfieldcursor* cursor, char* field);
