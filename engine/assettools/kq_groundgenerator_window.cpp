// The ground generator's editor window: four picture slots picked from files or painted, the two
// flags, the GRND files and the generation that replaces the level editor's scene.
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_groundgenerator_internal.h"

#include <algorithm>
#include <iterator>

#include "engine/assettools/kq_quill.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_work.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Runs the editor window as a loop that polls the buttons, acts on the module-global document,
// redraws the window and lays the previews over it. One table describes the four picture controls,
// so picking, painting and previewing share the same code for each slot. Pictures enter a slot
// through its setter, which resizes them, and whatever a setter declines is freed here. A session
// object remembers which file holds the document, and it is asked before a load or a close
// discards unsaved pictures.
constexpr char GROUNDGENERATOR_PICTURES[] = "qlx,qly,tga,iff,bmp,gif,pcx,*";
constexpr char GROUNDGENERATOR_EXTENSION[] = "gnd";
constexpr int GROUNDGENERATOR_PREVIEW = 64;

// The button and box strings are the names the window's resources are created under and later
// tested by, so both uses must read them from here. Reading a slot goes through the member
// pointer; filling one goes through the setter so that the sizes stay matched.
struct groundgenerator_picturecontrol {
    const char* button;
    const char* buttontext;
    const char* box;
    const char* title;
    kq_tbitmap* kq_tgroundgenerator::*picture;
    void (*set)(kq_tbitmap*);
    int buttonx, buttony, boxx;
};

// The window builder picks rows by index, so the order height, ground, height ceiling, ground
// ceiling must stay. The trailing space in the first two captions brings all four to 14
// characters.
const groundgenerator_picturecontrol groundgenerator_controls[] = {
    {"Height bitmap", "Height bitmap ", "Heightbox", "Select height bitmap", &kq_tgroundgenerator::height,
     kq_groundgenerator_setbitmapheight, 4, 42, 4},
    {"Ground bitmap", "Ground bitmap ", "Groundbox", "Select ground bitmap", &kq_tgroundgenerator::ground,
     kq_groundgenerator_setbitmapground, 4, 55, 41},
    {"Height ceiling", "Height ceiling", "Heightceilingbox", "Select height ceiling bitmap",
     &kq_tgroundgenerator::heightceiling, kq_groundgenerator_setbitmapheightceiling, 91, 42, 79},
    {"Ground ceiling", "Ground ceiling", "Groundceilingbox", "Select ground ceiling bitmap",
     &kq_tgroundgenerator::groundceiling, kq_groundgenerator_setbitmapgroundceiling, 91, 55, 117},
};

kq_twbwindow* groundgenerator_window()
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap("World builder", 156, 104, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate("World builder", picture, nullptr, 0, -1, -1);
    const groundgenerator_picturecontrol& height = groundgenerator_controls[0];
    const groundgenerator_picturecontrol& ground = groundgenerator_controls[1];
    const groundgenerator_picturecontrol& heightceiling = groundgenerator_controls[2];
    const groundgenerator_picturecontrol& groundceiling = groundgenerator_controls[3];
    for (const groundgenerator_picturecontrol* c : {&height, &ground})
        kq_winbox_windowcreatebuttonressource(w, c->button, c->buttontext, nullptr, c->buttonx, c->buttony, 0, 0, 0);
    for (const groundgenerator_picturecontrol* c : {&height, &ground})
        kq_winbox_windowcreateblackboxressource(w, c->box, "", c->boxx, 5, 32, 32, 0);
    kq_winbox_windowcreategroupboxressource(w, "Name", "", 1, 2, 151, 64, 0);
    // These three names are matched again by string in groundgenerator_handle; a renamed button
    // would no longer be noticed there.
    kq_winbox_windowcreatebuttonressource(w, "Generate", "Generate", nullptr, 1, 91, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Load", "Load", nullptr, 110, 91, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Save", "Save", nullptr, 134, 91, 0, 0, 0);
    kq_winbox_windowcreatelineressource(w, "Line2", "", 1, 86, 155, 0);
    kq_winbox_windowcreatelineressource(w, "Line1", "", 1, 71, 155, 0);
    for (const groundgenerator_picturecontrol* c : {&heightceiling, &groundceiling})
        kq_winbox_windowcreateblackboxressource(w, c->box, "", c->boxx, 5, 32, 32, 0);
    for (const groundgenerator_picturecontrol* c : {&heightceiling, &groundceiling})
        kq_winbox_windowcreatebuttonressource(w, c->button, c->buttontext, nullptr, c->buttonx, c->buttony, 0, 0, 0);
    // Both checkboxes are given the same flags word with a different bit each, so the polling code
    // has no case for them.
    kq_winbox_windowcreatecheckboxressource(w, "Lightning", "Lightning", 112, 74, KQ_GROUNDGENERATOR_LIGHTNING, 0,
                                            &ptr_tgroundgenerator.flags, 0);
    kq_winbox_windowcreatecheckboxressource(w, "World", "World", 2, 75, KQ_GROUNDGENERATOR_WORLD, 0,
                                            &ptr_tgroundgenerator.flags, 0);
    return w;
}

// A picture the setter did not take (no height picture yet) is freed rather than lost.
void groundgenerator_store(const groundgenerator_picturecontrol& c, kq_tbitmap* picture)
{
    // A height picture of 300 x 100 is fitted to 512 x 128, and a ground picture already set then
    // follows to 16384 x 4096.
    c.set(picture);
    // Comparing pointers is how a refusal shows, since the setters return nothing. It relies on
    // the slot not holding this same picture beforehand.
    if (picture != nullptr && ptr_tgroundgenerator.*c.picture != picture) kq_bitmap_free(picture);
}

void groundgenerator_release(const groundgenerator_picturecontrol& c)
{
    // The setters overwrite a slot without freeing it, so the old picture has to go through here
    // before a new one is stored.
    kq_bitmap_free(ptr_tgroundgenerator.*c.picture);
    ptr_tgroundgenerator.*c.picture = nullptr;
}

// Nothing chosen empties the slot; a file that does not load leaves it as it is.
void groundgenerator_pickpicture(const groundgenerator_picturecontrol& c)
{
    char path[KQ_WINBOX_NAMESIZE] = {};
    kq_winbox_fileselect(c.title, GROUNDGENERATOR_PICTURES, path, -1, -1);
    // The path starts out empty, so a cancelled selection ends up here, as does a file whose size
    // is reported as zero or less.
    if (kq_file_getsize(path) <= 0) {
        groundgenerator_release(c);
        return;
    }
    kq_tbitmap* loaded = kq_bitmap_loadall(path);
    if (loaded == nullptr) {
        kq_winbox_showunloaded("Picture", path);
        return;
    }
    // Released only after the new picture has loaded, which is what keeps the old one when loading
    // fails.
    groundgenerator_release(c);
    groundgenerator_store(c, loaded);
}

void groundgenerator_paint(const groundgenerator_picturecontrol& c)
{
    kq_tbitmap* painted = kq_quill_main(ptr_tgroundgenerator.*c.picture);
    // The slot is emptied without freeing, because the painter was handed that picture and may
    // return the same pointer. Were it left set, a refused picture would look stored in the
    // comparison that follows.
    ptr_tgroundgenerator.*c.picture = nullptr;
    groundgenerator_store(c, painted);
}

bool groundgenerator_haspicture()
{
    // The flags do not count: a document with changed flags but no picture has nothing to ask
    // about.
    return std::any_of(std::begin(groundgenerator_controls), std::end(groundgenerator_controls),
                       [](const groundgenerator_picturecontrol& c) { return ptr_tgroundgenerator.*c.picture != nullptr; });
}

// The generated scene takes the place of the level editor's, without its file: a save asks for one
// rather than writing the ground over the old scene's file.
void groundgenerator_generate()
{
    // The height test comes first, so no question is asked when nothing can be generated. It also
    // keeps generation from being called without a height picture, where it would free the other
    // pictures and return null.
    if (ptr_tgroundgenerator.height == nullptr || !kq_kestrune_discard(KQ_KESTRUNE_WORKSCENE)) return;
    // The old scene is closed only after the user has agreed to lose it, and the editor's pointer
    // is replaced right after.
    kq_baseed_closescn3d(kq_baseed_getptrscn3d());
    kq_baseed_setptrscn3d(kq_groundgenerator_generatescn3d());
}

// The generator's document, the four pictures and the flags, as one window holds it: its file is
// the one it was last loaded from or saved to whole. Its work is the pictures, which the window's
// close frees: without any there is none to lose.
struct groundgenerator_session {
    kq_twrittenwork work{kq_groundgenerator_save};

    // The callbacks capture this session's address, so the returned document may be used only
    // while the session lives and stays in place.
    kq_tworkdocument document() const
    {
        return {"Ground generator", [this]() -> const char* { return work.saved.file; },
                [this] { return groundgenerator_haspicture() && work.unsaved(work.saved.file); }};
    }
};

void groundgenerator_loadfile(groundgenerator_session& g)
{
    // Asked before the file dialog opens; a refusal leaves the document and its file name
    // untouched.
    if (!g.document().discard()) return;
    char path[KQ_WINBOX_NAMESIZE] = {};
    kq_winbox_fileselect("Load ground generator", GROUNDGENERATOR_EXTENSION, path, -1, -1);
    if (path[0] == '\0') return;
    // The bool version is called rather than kq_groundgenerator_load, which drops the result, so
    // that a failure can be shown and the session keeps its previous file name.
    if (!groundgenerator_readfile(path)) {
        kq_winbox_showunloaded("Ground generator", path);
        return;
    }
    g.work.heldby(path);
}

void groundgenerator_savefile(groundgenerator_session& g)
{
    char path[KQ_WINBOX_NAMESIZE] = {};
    kq_winbox_fileselect("Save ground generator", GROUNDGENERATOR_EXTENSION, path, -1, -1);
    // An empty path means the selection was cancelled, and nothing is written.
    if (path[0] == '\0') return;
    kq_groundgenerator_save(path);
    g.work.heldby(path);
}

void groundgenerator_handle(kq_twbwindow* w, groundgenerator_session& g)
{
    for (const groundgenerator_picturecontrol& c : groundgenerator_controls) {
        if (kq_winbox_windowtestressource(w, c.button)) groundgenerator_pickpicture(c);
        if (kq_winbox_windowtestressource(w, c.box)) groundgenerator_paint(c);
    }
    if (kq_winbox_windowtestressource(w, "Generate")) groundgenerator_generate();
    if (kq_winbox_windowtestressource(w, "Load")) groundgenerator_loadfile(g);
    if (kq_winbox_windowtestressource(w, "Save")) groundgenerator_savefile(g);
}

// Each set picture shown 64 x 64 inside its box.
void groundgenerator_previews(kq_twbwindow* w)
{
    for (const groundgenerator_picturecontrol& c : groundgenerator_controls) {
        kq_tbitmap* picture = ptr_tgroundgenerator.*c.picture;
        if (picture == nullptr) continue;
        // Conversion and shrinking work on a copy, since the document's own picture must keep its
        // full size for generation and saving.
        kq_tbitmap* copy = kq_bitmap_copy(picture);
        kq_bitmap_convert(copy, 16);
        kq_bitmap_changesize(copy, GROUNDGENERATOR_PREVIEW, GROUNDGENERATOR_PREVIEW);
        kq_winbox_windowdrawbitmap(w, kq_winbox_windowgetposxressource(w, c.box) + 2,
                                   kq_winbox_windowgetposyressource(w, c.box) + 2, copy, 0);
        kq_bitmap_free(copy);
    }
}

} // namespace

// Closing the window frees the pictures: it asks first when their work would be lost.
void kq_groundgenerator_launch()
{
    kq_twbwindow* w = groundgenerator_window();
    // The session is declared before the document and the running-work guard that depend on it, so
    // it is destroyed after both.
    groundgenerator_session g;
    const kq_tworkdocument document = g.document();
    const kq_trunningwork running(document);
    int32_t x = 0, y = 0;
    // The close question is evaluated only when the window test gives -1; a refusal makes the
    // condition true and the loop goes on.
    do {
        kq_keyboard_inkey();
        groundgenerator_handle(w, g);
        kq_winbox_windowdisplay(w);
        // Drawn after the window itself, which would otherwise cover the previews.
        groundgenerator_previews(w);
    } while (kq_winbox_windowtest(w, &x, &y) != -1 || !document.discard());
    kq_winbox_windowkill(w);
    // Only the pictures go; the flags keep their values for the next launch.
    kq_groundgenerator_free();
}
