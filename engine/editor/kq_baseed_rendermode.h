// The level editor's render-mode choosers and the script names of the render modes. The names and
// their lookups live with the render modes (engine/render/kq_rendermode.h), which the runtime reads;
// choosing one in the toolkit's Selector is the editor's.
#pragma once

struct kq_tgel;

// The chooser of the short names in the toolkit's Selector: a line per mode in mode order, the mode
// picked, 0 when none was. The chooser of the long names exists for scripts only.
int kq_baseed_selectshortnamedrender();
int kq_baseed_selectnamedrender();

// Registers the mode names' script bindings into the program (the registry without one): the
// level editor's installer calls it at their place among its own names.
void kq_rendermode_registerbindings(kq_tgel* program);
