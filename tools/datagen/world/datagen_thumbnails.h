// The thumbnails stage: the menus' pictures of the rooms (RoomA..D), of the workout's nine camera
// presets (Camera1..9), of the avatars (portraits, one per kit 0 to 6) and of the kits
// (AvatarModel<Sex>1..6) drawn from the generated levels and bodies by the engine's own renderer,
// headless, each a few times larger than its sprite and averaged down. They replace the painted
// stand-ins in their regions of the GUI_Menu atlas and of GUI_Portrait (the portraits of the kits
// other than 1, which a new profile wears), and the levels that store those atlases are made again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/datagen/world/datagen_rooms.h"
#include "tools/datagen/world/datagen_shapes.h"
#include "tools/kqresource/kqresource.h"

struct datagen_tcontext;
struct kq_tbase;
struct kq_tactor;
struct kq_tfield;

// An actor placed in a level: the model file "models/<model>_wii.mdl" under the model's name. A
// mirrored one is turned inside out along x with its normals reversed, as the workout does.
struct datagen_tplacedactor {
    std::string model;
    datagen_tvec3 at;
    int yaw = 0;
    bool mirrored = false;
};

// The coach, the trainee and their reflections in their places in a room.
extern const std::vector<datagen_tplacedactor> DATAGEN_WORKOUTACTORS;
// The kit pictures' view of a trainee standing at the origin, head to feet.
extern const datagen_tview DATAGEN_KITVIEW;

// The headless renderer: the screen, the 3D engine and the timer set up as the game sets them,
// levels and models read through the file layer (a mounted pack) or else from the staging tree.
// One at a time.
class datagen_tviewer {
public:
    explicit datagen_tviewer(const std::string& stage);
    ~datagen_tviewer();
    datagen_tviewer(const datagen_tviewer&) = delete;
    datagen_tviewer& operator=(const datagen_tviewer&) = delete;

    // Loads and installs the level with its actors, their skins lit by the ambient; false with
    // the reason when a file is missing or does not load.
    bool open(const std::string& member, const std::vector<datagen_tplacedactor>& actors, const int ambient[3], std::string& error);
    void close();
    kq_tbase* level() const { return level_; }
    kq_tactor* actor(const std::string& model) const;

    // One frame of the open level from the view, width x height pixels (at most the frame
    // buffer's 640 x 528), opaque.
    tkqcanvas draw(const datagen_tview& view, int width, int height);

private:
    bool offer(const std::string& member);
    void forget();

    std::string stage_;
    kq_tfield* previousfield_ = nullptr;  // the system field before the viewer's own
    kq_tfield* field_ = nullptr;
    std::vector<std::pair<std::string, std::string>> offered_;  // memory file name, its bytes
    kq_tbase* level_ = nullptr;
};

// Dresses the open level's clothes material of the sex in kit `kit` (its picture read from the
// staging tree) as the game's kit change does; false with the reason.
bool datagen_thumbnails_dress(kq_tbase* level, datagen_tsex sex, int kit, const std::filesystem::path& stage, std::string& error);

// A frame made `factor` times smaller by averaging each factor x factor block. With the frame
// drawn without the subject (`background`), the result keeps only the subject: a block's alpha is
// the share of its pixels the two frames disagree on, its colour their mean in `frame`.
tkqcanvas datagen_thumbnail_reduce(const tkqcanvas& frame, const tkqcanvas* background, int factor);

// Each sprite the stage renders and the size the menus show it at, in screen pixels (a GUI unit
// is 4 x 3). The kits' backings (AvatarModel<Sex>0) stay painted.
struct datagen_tshown {
    std::string sprite;
    int width = 0, height = 0;
};
std::vector<datagen_tshown> datagen_thumbnails_shown();
// The rendered sprites of the atlas at the sizes the menus show them, filtered as the screen
// filters them, over the menus' light ground: the sheet to judge them by.
struct datagen_tspriteset;
tkqcanvas datagen_thumbnails_contact(const tkqcanvas& atlas, const datagen_tspriteset& set);

bool datagen_thumbnails_run(datagen_tcontext& context);
