// The level's own pictures in the editor: added from picture files through the paint program's
// loader, deleted, and their materials opened in the material editor.
#include "engine/assettools/kq_quill.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_material3d.h"
#include "engine/toolkit/kq_material3d_edit.h"

namespace {

// Passes n on together with the picture count and a function that names each entry. A missing
// picture gets an empty name, which keeps list positions equal to picture indices.
int baseed_choosebitmap(kq_tbase* base, int n, const char* title)
{
    return kq_baseed_choose(n, kq_base_getnbbitmap(base),
                            [base](int i) {
                                const kq_tbitmap* picture = kq_base_getindexedbitmap(base, i);
                                return picture != nullptr ? picture->name : "";
                            },
                            title);
}

} // namespace

void kq_baseed_insertbitmap(kq_tbase* base)
{
    if (base == nullptr) return;
    // The loader is called again after each picture until it returns null, so one command can add
    // several. A null level returns before the loader is started.
    for (kq_tbitmap* picture = kq_quill_load(); picture != nullptr; picture = kq_quill_load())
        kq_base_insertbitmap(base, picture);
}

void kq_baseed_deletebitmap(kq_tbase* base)
{
    for (;;) {
        // Always passes -1 so that the user chooses afresh each round, with the count read again
        // after the last deletion. A negative result ends the loop.
        const int n = baseed_choosebitmap(base, -1, "Select bitmap to delete");
        if (n < 0) return;
        kq_base_deletebitmap(base, n);
    }
}

void kq_baseed_editbitmap(kq_tbase* base, int n)
{
    n = baseed_choosebitmap(base, n, "Select bitmap");
    if (n >= 0) kq_material3d_edit(kq_base_getindexedbitmapmaterial3d(base, n));
}
