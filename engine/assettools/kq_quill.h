// The built-in paint program.
#pragma once

struct kq_tbitmap;

// Runs the paint program on the picture (or a new one for null) until the user quits, and answers
// the picture it holds then (the caller's to free), null when nothing is handed back. The paint
// program is not part of the engine yet: it answers null, nothing done.
kq_tbitmap* kq_quill_main(kq_tbitmap* picture);
