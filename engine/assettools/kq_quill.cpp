// The paint program's entry, answering "nothing done" until the program itself is built.
#include "engine/assettools/kq_quill.h"

kq_tbitmap* kq_quill_main(kq_tbitmap*) { return nullptr; }
