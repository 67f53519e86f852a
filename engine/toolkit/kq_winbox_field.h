// The window toolkit's field editor: the modal dialog on a property tree. It answers the tree the
// caller must keep from then on: the tree given, a new one for none, or another one the user loaded
// (the one given is then freed).
//
// A plug-in replaces it through its hook "kq_winbox_fieldcb": the hook gets the tree (a new one for
// none), the title and the tree source in pointer cells 0, 1 and 2, x and y in int cells 3 and 4,
// and its pointer answer is the dialog's. Without a hook the dialog comes with the toolkit's
// windows; until then the tree is kept as it is, as if the dialog were closed at once.
#pragma once

struct kq_tfield;
struct kq_twbtexteditor;

// The title goes to the hook and to nested editors only; the source is a selection tree or null;
// x, y place the window (-1, -1 centres it).
kq_tfield* kq_winbox_field(kq_tfield* field, const char* title, kq_twbtexteditor* source, int x, int y);
