// A tour of the game's screens in one run of the program, and what the player sees on each: the
// tour's steps run from the run's frame hook; at each screen it looks at, every button is shown in
// turn as it is, pressed and pointed at (the selected looks are those of the options the tour picks
// on its way). Each look is held still (the game's and the GUI's clocks stopped, its characters'
// animations too, the pointer hidden) and drawn five times: without its texts, as the player sees
// it, with nothing of the screen, its texts alone in colours of the tour's own, and its buttons'
// pictures alone. The texts alone against nothing give each text's ink; the player's view against
// the view without texts tells which of that ink shows, and the view without texts what lies under
// it; the buttons alone against the view without texts tell which of a button's picture shows.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/wg_widget.h"
#include "tools/datagen/gfx/datagen_gui.h"

// The contrast ratio every text on a button, plate, tab or panel keeps against what lies under it.
constexpr double KQ_TOUR_CONTRAST = 4.5;

// One text of one look of one screen.
struct KqTourText {
    std::string stop, look, widget, text;
    int ink = 0;                  // its strong ink pixels
    int hidden = 0;               // of which something drawn in front hides
    bool plate = false;           // most of its ink lies on a button, plate, tab or panel
    double contrast = 0;          // of its colour against what lies under its ink, the least of its thirds down its height
    Color colour{};               // its own
    int under[3] = {};            // the mean colour under its ink
    std::string platename, front; // the picture under most of its ink; one in front of hidden ink
    // Of the rectangle its ink spans, where its ink lies on a plate at all: the pixels off the shape
    // of the plates about that plate's depth (over an edge or a rounded end), and the plate.
    int spilled = 0;
    std::string spilledfrom;
    std::string into; // another text of the look whose ink its ink's rectangle meets
};
// A button of one look of one screen whose picture something drawn in front hides in part.
struct KqTourCovered {
    std::string stop, look, button, front;
    int body = 0, hidden = 0; // its picture's opaque pixels, of which hidden
};

// A picture shown in one look of one screen: the shape its sprite is drawn in and the shape it is
// shown in (width / height), its whole, or for a picture drawn in pieces its corners'; how far in
// from each of its sides (left, top, right, bottom) its corner pieces reach, and how far its art's
// rounded corners do, in art pixels.
struct KqTourPicture {
    std::string stop, look, widget, sprite;
    float drawn = 0, shown = 0;
    bool pieces = false;
    float reach[4] = {};
    int curve[4] = {};
};

// A picture drawn added to what lies under it, and the darkest it shows over its shape: over the
// room where it stands, and over black (a shadow), from its art alone.
struct KqTourAdded {
    std::string stop, widget, sprite;
    double darkest = 1, overblack = 1;
};

// Two pictures whose edges meet: the places of their art sampled along the edge they share, and
// at how many of those what lies under them shows between them.
struct KqTourSeam {
    std::string stop, first, second;
    int places = 0, open = 0;
};

// A scrolling widget shown where a widget drawn in front of it stands.
struct KqTourCrossing {
    std::string stop, scrolling, widget;
};

struct KqTourRecord {
    std::vector<std::string> stops; // looked at
    std::vector<KqTourText> texts;
    std::vector<KqTourCovered> covered;
    std::vector<KqTourPicture> pictures;
    std::vector<KqTourAdded> added;
    std::vector<KqTourSeam> seams;
    std::vector<KqTourCrossing> crossings;
    int scrolled = 0;                // scrolling widgets looked at on their way
    std::vector<std::string> faults; // the tour's own: a stop not reached, a look that moved
};

// The GUI art's recipe of a sprite, null for a sprite the art does not draw.
const datagen_trecipe* kq_tour_recipe(const std::string& sprite);
// Whether the art draws the sprite as a plate: a button, band, panel, bar, frame or piece of one,
// a tile.
bool kq_tour_plate(const std::string& sprite);

class KqTour {
public:
    // Retry next frame; done, go on next frame; done, go on now; give the tour up.
    enum Result { WAIT, NEXT, GO_ON, ABANDON };
    using Step = std::function<Result()>;

    explicit KqTour(KqTourRecord& record) : m_record(record) {}

    // Runs the steps due at a presented frame.
    void frame();
    // Whether the tour has come to its end (and pressed the power button).
    bool ended() const { return m_ended; }

    void then(Step step) { m_steps.push_back(std::move(step)); }
    // From here on the looks are drawn only as their texts need (the pressed look left out), or
    // again in every look and drawing: the checks of the pictures alone (buttons, shapes) are those
    // of the looks drawn whole.
    void textsonly(bool only);
    void call(std::function<void()> action);
    void wait(int frames);
    // Waits for the condition at most `frames` frames.
    void waitfor(std::function<bool()> condition, int frames);
    // Waits for the condition at most `frames` frames; past them the stop is a fault and the tour
    // ends.
    void until(const std::string& stop, std::function<bool()> condition, int frames = 3000);
    // A button of remote 0 held for one frame (its name in the remotes' script), the pointer off.
    void press(const char* button);
    // A press of A on the current screen's button of that name, as the GUI hands it.
    void pressbutton(const char* name);
    // The current screen once it takes input: each look measured, its pictures' shapes noted.
    void look(const std::string& stop);
    // The widgets the current screen's animator `scroll` moves, followed over its whole course in
    // steps: each shown one stands clear of every widget drawn in front of it.
    void scrollcourse(const std::string& stop, int scroll);
    // The power button; the run ends on it.
    void end();

private:
    KqTourRecord& m_record;
    std::deque<Step> m_steps;
    bool m_ended = false;
    bool m_textsonly = false;

    void probe(const std::string& stop, int look);
};
