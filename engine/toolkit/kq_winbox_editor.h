// The text and script editor: a modal window over one text document (per-line colours and
// pictures, a block selection, a clipboard shared by every call, a menu), and the declaration tree
// of a document, which the editor's pick mode shows as a clickable outline.
#pragma once

#include <cstdint>


struct kq_tbase;
struct kq_tfield;
struct kq_tgrapheditor;
struct kq_twbtexteditor;
struct kq_twinboxtree;

// Flags of kq_winbox_texteditor.
constexpr int KQ_WINBOX_EDITORREADONLY = 1;
// A click on a line ends the call with 1; implies read only.
constexpr int KQ_WINBOX_EDITORPICK = 2;

// Edits *doc in a window titled title at x, y (-1, -1 centres it) with a text area of columns x
// rows cells (-1: sized from the screen). The cursor starts at the start cursor and is left there
// on return, the view in ptr_twinbox. Answers 0, or 1 when a pick-mode call ended with a click;
// 0 at once for a null pointer or document. Hook "kq_winbox_texteditorcb": cells 0 title, 1 the
// document (read back into *doc), 2 x, 3 y, 4 columns, 5 rows, 6 flags.
int kq_winbox_texteditor(const char* title, kq_twbtexteditor** doc, int x, int y, int columns, int rows, int flags);

// A tree of the names a script writer may insert: the document's constants, variables and
// functions (none for a null document), the project's modules, fields and graphs and, while a level
// is edited, the level's objects. Entries are numbered from 0 in the order added; null while the
// toolkit is off. The caller frees it with kq_winbox_closetreeselect.
kq_twinboxtree* kq_winbox_texteditorcreatetreeselect(kq_twbtexteditor* doc);
