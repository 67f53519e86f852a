// The graph editor's property windows: the graph, a reference, a node, a link and an event, each
// edited in place through its controls, with buttons to choose a picture, edit the property field,
// import a reference's look or copy another item's.
#include <functional>

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_grapheditor_internal.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Opens small windows whose controls work directly on the memory of a graph, reference, node, link
// or event, so there is no apply or cancel step. Each window function creates its window and
// controls, then gives grapheditor_runwindow a function for one pass, which draws the window and
// answers its buttons until the window is closed and destroyed. The controls hold addresses inside
// the record for all that time, so a pass must not append to or delete from the array that holds
// it. Buttons that need a choice open a list, take an index from it and then change the same
// record.
constexpr char GRAPHEDITOR_PROPERTY[] = "Property";
constexpr int GRAPHEDITOR_TEXTINPUT = 64;

kq_twbwindow* grapheditor_window(const char* title, int sizex, int sizey)
{
    // The picture comes first because the window is created on top of it; the size is given to the
    // picture alone.
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, sizex, sizey, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    return kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
}

// The name is also the key for grapheditor_pressed, so renaming a button means changing its test
// in the pass as well.
void grapheditor_button(kq_twbwindow* w, const char* name, int x, int y)
{
    kq_winbox_windowcreatebuttonressource(w, name, name, nullptr, x, y, 0, 0, 0);
}

void grapheditor_textinput(kq_twbwindow* w, const char* name, int x, int y, int length, char* text)
{
    kq_winbox_windowcreatecharinputressource(w, name, name, x, y, length, text, 0);
}

// Four consecutive values are bound one by one, so color must point to at least four that outlive
// the window.
void grapheditor_color(kq_twbwindow* w, int x, int y, int32_t* color)
{
    kq_winbox_windowcreatecolorressource(w, "Color", "Color", x, y, &color[0], &color[1], &color[2], &color[3], 0);
}

bool grapheditor_pressed(kq_twbwindow* w, const char* name) { return kq_winbox_windowtestressource(w, name) != 0; }

// Passes of the window until its close control, or until a pass answers false; then the window goes.
void grapheditor_runwindow(kq_twbwindow* w, const std::function<bool()>& pass)
{
    for (;;) {
        // The pass runs before the window's own test, so a pass that answers false ends things at
        // once without testing the close control.
        if (!pass()) break;
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtest(w, &x, &y) == -1) break;
    }
    // Both ways out come through here: the caller hands the window over and must not use it
    // afterwards.
    kq_winbox_windowkill(w);
}

// The field dialog on the record's field; a field left without keys, graph or text goes.
void grapheditor_editfield(kq_tfield*& field, const char* title)
{
    // The parameter is a reference to the record's own pointer, so whatever the dialog returns
    // replaces the field held there.
    field = kq_winbox_field(field, title, nullptr, -1, -1);
    // All three must be missing: a field without keys but with a text is kept.
    if (kq_field_getnbkey(field) == 0 && !kq_field_getgrapheditor(field) && !kq_field_gettexteditor(field)) {
        kq_field_free(field);
        // Cleared after the free, so that the record does not keep a pointer to released memory.
        field = nullptr;
    }
}

void grapheditor_copynode(kq_tgrapheditor* graph, kq_tgrapheditornode* node)
{
    const int chosen = kq_grapheditor_choosenode(graph);
    // A choice of -1 leaves the node as it was.
    if (chosen != -1) kq_grapheditor_takelook(node, kq_grapheditor_getindexednode(graph, chosen));
}

void grapheditor_copylink(kq_tgrapheditor* graph, kq_tgrapheditorlink* link)
{
    // Two lists in a row, first the node and then one of its links; giving up at either leaves the
    // link unchanged.
    const int node = kq_grapheditor_choosenode(graph);
    if (node == -1) return;
    const int chosen = kq_grapheditor_chooselink(graph, node);
    if (chosen != -1)
        kq_grapheditor_takelook(link, kq_grapheditor_nodegetindexedlink(kq_grapheditor_getindexednode(graph, node), chosen));
}

void grapheditor_copyfield(kq_tgrapheditor* graph, kq_tgrapheditorref* ref)
{
    const int chosen = kq_grapheditor_chooseref(graph);
    kq_tgrapheditorref* source = kq_grapheditor_getindexedref(graph, chosen);
    // Covers both a choice that yields no reference and the choice of the reference being edited.
    // In the second case the free below would destroy the very field that is then to be copied.
    if (!source || source == ref) return;
    kq_field_free(ref->field);
    ref->field = kq_field_copy(source->field);
}

// Callers store the answer as it is, so the -1 that comes back from a graph without pictures
// replaces the index held before.
int grapheditor_choosepicture(kq_tgrapheditor* graph) { return kq_grapheditor_choosebitmap(graph, "Select bitmap"); }

// The node and link windows: name, type, colour and field, a reference's look to import and another
// item's to copy; references applied at every pass. A node also chooses its picture.
template <typename Item>
void grapheditor_itemwindow(kq_tgrapheditor* graph, Item* item, int colorx, void (*copy)(kq_tgrapheditor*, Item*))
{
    // Decided at compile time: true for a node, which has a bitmap member, and false for a link,
    // which has none. The "Bitmap" button and its test must stay under if constexpr, or the link
    // version would not compile.
    constexpr bool picture = requires { item->bitmap; };
    kq_twbwindow* w = grapheditor_window(GRAPHEDITOR_PROPERTY, 300, 38);
    grapheditor_textinput(w, "Name", 2, 2, GRAPHEDITOR_TEXTINPUT, item->name);
    grapheditor_button(w, "Field", 274, 26);
    grapheditor_color(w, colorx, 26, item->color);
    grapheditor_textinput(w, "Type", 2, 14, GRAPHEDITOR_TEXTINPUT, item->type);
    grapheditor_button(w, "Import", 220, 26);
    grapheditor_button(w, "Copy", 251, 26);
    if constexpr (picture) grapheditor_button(w, "Bitmap", 2, 26);
    grapheditor_runwindow(w, [&] {
        // Done ahead of the drawing, so what the references change in the item is in place before
        // the window shows it.
        kq_grapheditor_updatereference(graph);
        kq_winbox_windowdisplay(w);
        if constexpr (picture) {
            if (grapheditor_pressed(w, "Bitmap")) item->bitmap = grapheditor_choosepicture(graph);
        }
        if (grapheditor_pressed(w, "Import")) kq_grapheditor_importref(graph, item);
        // The function passed in makes the difference between the kinds: a node picks another
        // node, a link picks a node and then one of its links.
        if (grapheditor_pressed(w, "Copy")) copy(graph, item);
        if (grapheditor_pressed(w, "Field")) grapheditor_editfield(item->field, "Field");
        // The pass never ends the window itself; it stays until its own close control is used.
        return true;
    });
}

} // namespace

void kq_grapheditor_graphwindow(kq_tgrapheditor* graph)
{
    kq_twbwindow* w = grapheditor_window(GRAPHEDITOR_PROPERTY, 152, 42);
    grapheditor_color(w, 2, 13, graph->backcolor);
    grapheditor_button(w, "Bitmap", 56, 12);
    grapheditor_button(w, "Close", 125, 29);
    kq_winbox_windowcreatelineressource(w, "Line0", "", 2, 25, 149, 0);
    grapheditor_textinput(w, "Grapheditorname", 2, 2, 32, graph->name);
    // Bound to a single flag of graph->flags, not to a variable of its own.
    kq_winbox_windowcreatecheckboxressource(w, "Tinynode", "Tinynode", 112, 13, KQ_GRAPHEDITOR_TINYNODE, 0,
                                            &graph->flags, 0);
    grapheditor_runwindow(w, [&] {
        kq_keyboard_inkey();
        if (grapheditor_pressed(w, "Bitmap")) graph->backbitmap = grapheditor_choosepicture(graph);
        // Tested before the drawing, so the window is not drawn again once "Close" was pressed.
        if (grapheditor_pressed(w, "Close")) return false;
        kq_winbox_windowdisplay(w);
        return true;
    });
}

void kq_grapheditor_refwindow(kq_tgrapheditor* graph, int index)
{
    kq_tgrapheditorref* ref = kq_grapheditor_getindexedref(graph, index);
    // An index that yields no reference opens nothing, and the update at the end is skipped too.
    if (!ref) return;
    kq_twbwindow* w = grapheditor_window(GRAPHEDITOR_PROPERTY, 300, 26);
    grapheditor_button(w, "Edit field", 254, 14);
    grapheditor_color(w, 33, 14, ref->color);
    grapheditor_textinput(w, "Type", 2, 2, GRAPHEDITOR_TEXTINPUT, ref->type);
    grapheditor_button(w, "Copy field", 207, 14);
    grapheditor_button(w, "Bitmap", 2, 14);
    grapheditor_runwindow(w, [&] {
        kq_winbox_windowdisplay(w);
        if (grapheditor_pressed(w, "Bitmap")) ref->bitmap = grapheditor_choosepicture(graph);
        if (grapheditor_pressed(w, "Copy field")) grapheditor_copyfield(graph, ref);
        if (grapheditor_pressed(w, "Edit field")) grapheditor_editfield(ref->field, "Edit field");
        return true;
    });
    // Applied once after the window has gone, whereas the node and link windows do it at each
    // pass.
    kq_grapheditor_updatereference(graph);
}

void kq_grapheditor_nodewindow(kq_tgrapheditor* graph, int index)
{
    // The colour control sits at x 33 to leave room for the "Bitmap" button at x 2.
    if (kq_tgrapheditornode* node = kq_grapheditor_getindexednode(graph, index))
        grapheditor_itemwindow(graph, node, 33, grapheditor_copynode);
}

void kq_grapheditor_linkwindow(kq_tgrapheditor* graph, int node, int index)
{
    kq_tgrapheditornode* owner = kq_grapheditor_getindexednode(graph, node);
    // Either a missing node or a missing link gives null here, and no window opens. Without a
    // "Bitmap" button, the colour control can start at x 2.
    if (kq_tgrapheditorlink* link = owner ? kq_grapheditor_nodegetindexedlink(owner, index) : nullptr)
        grapheditor_itemwindow(graph, link, 2, grapheditor_copylink);
}

void kq_grapheditor_eventwindow(kq_tgrapheditor* graph, int index)
{
    kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(graph, index);
    if (!event) return;
    kq_twbwindow* w = grapheditor_window("Event property", 300, 38);
    grapheditor_textinput(w, "Name", 2, 2, GRAPHEDITOR_TEXTINPUT, event->name);
    grapheditor_button(w, "Field", 34, 25);
    grapheditor_color(w, 2, 11, event->color);
    grapheditor_button(w, "Bitmap", 2, 25);
    // Positions may be typed negative, as an event can lie left of or above the visible area; the
    // sizes below start at 0, which agrees with the sizing by pointer that turns negative sizes
    // round.
    kq_winbox_windowcreateintinputressource(w, "Posx", "Posx", 53, 11, 5, -65536, 65535, &event->x, 0);
    kq_winbox_windowcreateintinputressource(w, "Posy", "Posy", 114, 11, 5, -65536, 65535, &event->y, 0);
    kq_winbox_windowcreateintinputressource(w, "Sizex", "Sizex", 178, 11, 5, 0, 65535, &event->width, 0);
    kq_winbox_windowcreateintinputressource(w, "Sizey", "Sizey", 238, 11, 5, 0, 65535, &event->height, 0);
    grapheditor_button(w, "Close", 274, 25);
    kq_winbox_windowcreatelineressource(w, "Line0", "", 2, 20, 297, 0);
    grapheditor_runwindow(w, [&] {
        kq_keyboard_inkey();
        if (grapheditor_pressed(w, "Bitmap")) {
            event->bitmap = grapheditor_choosepicture(graph);
            // A newly chosen picture gives the event its own size, so a picture of 640 by 480
            // makes the event 640 by 480, and the size can still be typed over afterwards. When
            // the index yields no picture, the size stays.
            if (kq_tbitmap* picture = kq_grapheditor_getindexedbitmap(graph, event->bitmap)) {
                event->width = kq_bitmap_getsizex(picture);
                event->height = kq_bitmap_getsizey(picture);
            }
        }
        if (grapheditor_pressed(w, "Field")) grapheditor_editfield(event->field, "Field");
        if (grapheditor_pressed(w, "Close")) return false;
        kq_winbox_windowdisplay(w);
        return true;
    });
}
