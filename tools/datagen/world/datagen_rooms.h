// The rooms stage: each level's world scene from its description in data/art/rooms/<stem>.txt,
// and each room's camera flight. One line per item, '#' comments:
//
//   level <stem>                                  the level's stem ("Contemporary")
//   texture <name> <kind> <size> <colour> <colour> <repeat>   a material (kinds in datagen_textures.h)
//   object <name> [symmetric]                     the object the next shapes join (below)
//   box|shell <material> x y z hx hy hz [open sides]  a box, or a room's shell seen from inside
//   lathe <material> x y z <sides> <inward 0|1> <height> <radius> ...   a solid of revolution
//   dome <material> x y z <radius> <from> <to>   a sky dome over a share of the turn
//   prop <kind> x z <yaw> <scale> <material>...   a parametric prop (datagen_props.h)
//   mirror <x> <pane> <frame> <bottom> <top> <z0> <z1>   the room copied across x, a pane in a frame
//   camera <scene stem> <seconds>                 the flight's scene "cameras/<stem>.scn"
//   point x y z                                   the flight's points, 6 to 8
//   look x y z / lookend x y z                    what the flight looks at first and last
//
// The mirror: the playing area lies on the near side (x below the mirror's), and the room is copied
// across the mirror's plane. A symmetric object's copy makes it whole, as the world goes on behind
// the glass (a room's shell, the ground, the sea, the sky, a ship's hull and railings); any other
// object's copy is its reflection, kept for each line's shape or prop that every view of the
// workout sees whole through the pane, so that reflections show in the pane alone (a tall prop far
// behind the views, as the ship's mast, has none: cut short, it would show its cut).
//
// Floors: every level has "Orvalis_Plancher" and floor textures named "Aire_..." that sort
// before every other picture name but the two fonts', so that material 2 of the installed level
// (the shadow plane's) is a floor texture. Rooms also have "Shadow", and keep "Orvalis_Plancher"
// on the underside of the coach's mat, where no view sees it (a rectangle of it lying out of
// view showed in the mirror alone).
// A texture name stands for one picture in every level, since the disc's texture cache keeps one
// file per name: "Orvalis_Plancher" and "Shadow" are the same everywhere, and a room's own
// textures carry its name ("Aire_Sol_Plage", the beach's ground).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/world/datagen_shapes.h"

struct kq_tscn3d;
struct datagen_tcontext;

extern const char* const DATAGEN_FLOORMATERIAL;  // "Orvalis_Plancher"
extern const char* const DATAGEN_FLOORPREFIX;    // "Aire_"
constexpr int DATAGEN_CAMERAKEYSPERSECOND = 40;

struct datagen_tflight {
    std::string scene;  // stem under cameras/
    float seconds = 0;
    std::vector<datagen_tvec3> points;
    datagen_tvec3 look, lookend;
};

struct datagen_troom {
    std::string stem;
    datagen_tworldmesh mesh;
    bool mirrored = false;
    datagen_tflight flight;  // no points for the menu levels
};

// A camera: its place, engine angles (8192 a turn) and vertical field of view in degrees.
struct datagen_tview {
    datagen_tvec3 at;
    int anglex = 0, angley = 0;
    float fov = 50;
};

// The workout's views: its nine camera presets, its warm-up view and its coach view. Its camera
// stands at one of them or glides between two of them (and the intro's flight ends at the last).
constexpr int DATAGEN_WORKOUTPRESETCOUNT = 9;
extern const datagen_tview DATAGEN_WORKOUTPRESETS[DATAGEN_WORKOUTPRESETCOUNT];
extern const datagen_tview DATAGEN_WARMUPVIEW;
extern const datagen_tview DATAGEN_COACHVIEW;

// Reads and builds one description; false with "<line>: <reason>".
bool datagen_room_read(const std::string& text, datagen_troom& room, std::string& error);

// One key of a flight: the position and the engine angles (8192 a turn) looking at `target`.
struct datagen_tcamerakey {
    datagen_tvec3 at;
    int anglex = 0, angley = 0;
};
datagen_tcamerakey datagen_camera_lookat(datagen_tvec3 from, datagen_tvec3 target);
// The direction a camera of those angles looks along (unit).
datagen_tvec3 datagen_camera_direction(int anglex, int angley);
// The flight's keys: a Catmull-Rom spline through the points, 40 keys a second.
std::vector<datagen_tcamerakey> datagen_flight_keys(const datagen_tflight& flight);
// The flight's camera scene (keys by kq_scn3d_insertcameraanimangle); the caller frees it.
kq_tscn3d* datagen_flight_scene(const datagen_tflight& flight);

// The bytes an engine writer puts in a file: `save` writes to the memory file it is given.
std::string datagen_savedbytes(const std::function<void(const char* name)>& save);

// Where the levels stage finds the world scenes the rooms stage made (not packed).
std::filesystem::path datagen_room_scenepath(const std::filesystem::path& out, const std::string& stem);

bool datagen_rooms_run(datagen_tcontext& context);
