// Text documents: lines of fixed width (512 bytes) with a colour and an optional picture index
// each, plus a name. A document may be held packed with compression methods 1 to 5; the
// operations that read or change lines unpack it first.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"

struct kq_tgel;
struct kq_tbitmap;

constexpr int KQ_TEXTEDITOR_LINESIZE = 512;

struct kq_ttexteditorline {
    char text[KQ_TEXTEDITOR_LINESIZE];
};

// Colour -1 when none is set; picture -1 for none, else an index into the document's pictures.
struct kq_ttexteditorattribute {
    int32_t color;
    int32_t picture;
};

struct kq_twbtexteditor {
    char name[KQ_TEXTEDITOR_LINESIZE];
    int32_t nbline;
    void* line;  // kq_ttexteditorline cells (a counted array), or the packed stream
    int32_t nbattribute;
    void* attribute;  // kq_ttexteditorattribute cells (a counted array), or the packed stream
    int32_t nbbitmap;
    void* bitmap;  // kq_tbitmap* cells (a counted array), owned by the document
    int32_t pack;           // 0 plain, else the method the two streams are packed with
    int32_t linesize;       // bytes of the line stream
    int32_t attributesize;  // bytes of the attribute stream
};

kq_twbtexteditor* kq_winbox_texteditornew();
// Always returns null, so that a caller can clear its pointer in the same statement.
kq_twbtexteditor* kq_winbox_texteditorfree(kq_twbtexteditor* doc);
// Chunk form "ETXT" and files. A missing "ETXT" is reported on the console; other damage gives null.
kq_twbtexteditor* kq_winbox_texteditorloadchunck(int handle, int end, int start);
// Returns what closing the chunk returns; a null document writes an empty "ETXT".
int kq_winbox_texteditorsavechunck(kq_twbtexteditor* doc, int handle);
// A missing or empty file gives an empty document.
kq_twbtexteditor* kq_winbox_texteditorload(const char* filename);
void kq_winbox_texteditorsave(kq_twbtexteditor* doc, const char* filename);
// Plain text: a TAB is read as two blanks followed by the TAB; lines are written with a line feed
// between them and none after the last.
kq_twbtexteditor* kq_winbox_texteditorloadtxt(const char* filename);
void kq_winbox_texteditorsavetxt(kq_twbtexteditor* doc, const char* filename);
// Lines of the buffer's bytes up to size or the first NUL; a line feed starts a line, carriage
// returns are dropped.
kq_twbtexteditor* kq_winbox_texteditorcreatefrombuffer(const void* buffer, int size);
// A new heap buffer holding every line followed by a line feed; null and 0 when that is empty.
void kq_winbox_texteditorconverttobuffer(kq_twbtexteditor* doc, void** buffer, int* size);
void kq_winbox_texteditorcrunch(kq_twbtexteditor* doc, int method);
// Scramble the printable characters (32 to 126) with a password the user types. This is
// obfuscation, not protection: it hides a text from a casual look and nothing more.
void kq_winbox_texteditorencrypt(kq_twbtexteditor* doc, const char* password);
void kq_winbox_texteditordecrypt(kq_twbtexteditor* doc, const char* password);
kq_twbtexteditor* kq_winbox_texteditorcopy(kq_twbtexteditor* doc);
// 0 when equal, -1 otherwise or when either is null.
int kq_winbox_texteditorcmp(kq_twbtexteditor* a, kq_twbtexteditor* b);
int kq_winbox_texteditorcmpcase(kq_twbtexteditor* a, kq_twbtexteditor* b);
char* kq_winbox_texteditorgetname(kq_twbtexteditor* doc);
void kq_winbox_texteditorsetname(kq_twbtexteditor* doc, const char* name);

int kq_winbox_texteditorgetnbline(kq_twbtexteditor* doc);
// Outputs the line's text, colour and picture index; all 0 for a bad index. Null outputs are skipped.
void kq_winbox_texteditorgetline(kq_twbtexteditor* doc, char** text, int32_t* color, int32_t* picture, int index);
void kq_winbox_texteditorsetline(kq_twbtexteditor* doc, const char* text, int color, int picture, int index);
// Position -1 appends.
void kq_winbox_texteditorinsertline(kq_twbtexteditor* doc, const char* text, int color, int picture, int position);
void kq_winbox_texteditordeleteline(kq_twbtexteditor* doc, int index);
void kq_winbox_texteditorinsertblock(kq_twbtexteditor* doc, int position, int n);
void kq_winbox_texteditordeleteblock(kq_twbtexteditor* doc, int position, int n);
void kq_winbox_texteditordeleteallline(kq_twbtexteditor* doc);
// Adds a picture, which the document then owns, and returns its index (-1 for a null document or
// picture): a picture named like one already there (ignoring case) frees that one and takes its
// index.
int kq_winbox_texteditorinsertbitmap(kq_twbtexteditor* doc, kq_tbitmap* picture);
// Takes the picture out of the document and gives it back to the caller (it is not freed): lines
// that showed it show none, and those that showed a later picture keep showing it.
void kq_winbox_texteditordeletebitmap(kq_twbtexteditor* doc, int index);
int kq_winbox_texteditorgetnbbitmap(kq_twbtexteditor* doc);
kq_tbitmap* kq_winbox_texteditorgetptrbitmap(kq_twbtexteditor* doc, int index);

// The start cursor of the text editor window, one pair for the whole program.
void kq_winbox_texteditorgetstartupcursor(int32_t* x, int32_t* y);
void kq_winbox_texteditorsetstartupcursor(int x, int y);

// Registers the document bindings (the window toolkit's installer calls it).
int kq_winbox_texteditorginstall(kq_tgel* gel);
