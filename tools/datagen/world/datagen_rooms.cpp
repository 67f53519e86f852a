/*
 * Turns the room texts into scenes. datagen_room_read goes through a text line by line; the
 * keyword picks a reader, which adds shapes to the room's mesh or fills in the camera flight, and
 * materials are looked up by name, so a texture line must come before its first use. The mirror is
 * noted while reading and built after the last line, when the shapes it reflects are there.
 * datagen_rooms_run then saves the room scene for the levels stage and, where a camera is given, a
 * flight scene that it registers.
 */
#include "tools/datagen/world/datagen_rooms.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/files/kq_file.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_scn3d.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_paint.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/world/datagen_props.h"
#include "tools/datagen/world/datagen_textures.h"
#include "tools/kq_hostfile.h"

const char* const DATAGEN_FLOORMATERIAL = "Orvalis_Plancher";
const char* const DATAGEN_FLOORPREFIX = "Aire_";

const datagen_tview DATAGEN_WORKOUTPRESETS[DATAGEN_WORKOUTPRESETCOUNT] = {
    {{-107.73f, -77.44f, 810.31f}, 44, 1088},   {{-72.72f, -160.0f, 803.74f}, -144, 1054}, {{-54.93f, -212.5f, 813.41f}, -360, 1021},
    {{-228.39f, -212.5f, 354.32f}, -281, 2042}, {{-215.70f, -160.0f, 355.34f}, -144, 2042}, {{-257.40f, -54.0f, 355.10f}, 205, 2047},
    {{-190.47f, -63.62f, 77.08f}, 90, 2723},    {{-194.67f, -160.0f, 87.12f}, -144, 2698},  {{-231.91f, -212.5f, 71.19f}, -259, 2678},
};
const datagen_tview DATAGEN_WARMUPVIEW{{-7.06f, -119.70f, 224.89f}, -34, 2062};
const datagen_tview DATAGEN_COACHVIEW{{216.30f, -120.0f, 225.0f}, 40, 2048};

namespace {

namespace fs = std::filesystem;

constexpr float TURN = 6.2831853f;
constexpr int MINPOINTS = 6, MAXPOINTS = 8;
constexpr int PANEALPHA = 56;  // the pane's tint over the reflections: faint

// Up is -y, so bottom is the larger number of bottom and top, and addmirror takes z0 as the
// smaller z. The material indices stay -1 until a mirror line is read.
struct tmirror {
    bool wanted = false;
    float x = 0, bottom = 0, top = 0, z0 = 0, z1 = 0;
    int pane = -1, frame = -1;
};

// One line's reader: words in order, each failure naming what was expected.
struct tline {
    // A stream that has failed stays failed, so later reads on the line give 0 or an empty word
    // and error stays set. Callers can therefore read their fields in a row and test error once,
    // before using them.
    std::istringstream in;
    std::string& error;
    float number(const char* what)
    {
        float value = 0;
        if (!(in >> value)) error = std::string("expected ") + what;
        return value;
    }
    // Braces evaluate left to right, so x, y and z are read in the order they are written; a call
    // with parentheses would not promise that.
    datagen_tvec3 vec(const char* what) { return {number(what), number(what), number(what)}; }
    std::string word(const char* what)
    {
        std::string value;
        if (!(in >> value)) error = std::string("expected ") + what;
        return value;
    }
    int material(const datagen_tworldmesh& mesh)
    {
        const std::string name = word("a material");
        const int index = mesh.material(name);
        if (error.empty() && index < 0) error = "no texture " + name;
        return index;
    }
};

bool readtexture(tline& l, datagen_troom& room)
{
    const std::string name = l.word("a name"), kind = l.word("a kind");
    const int size = static_cast<int>(l.number("a size"));
    tkqcolor a{}, b{};
    if (!datagen_paint_colour(l.word("a colour"), a) || !datagen_paint_colour(l.word("a colour"), b)) l.error = "bad colour";
    const float repeat = l.number("a repeat");
    if (!l.error.empty()) return false;
    if (!datagen_texture_known(kind)) l.error = "unknown texture kind " + kind;
    else if (size != 256 && size != 512) l.error = "texture size must be 256 or 512";
    else if (repeat <= 0) l.error = "the repeat must be above 0";
    else if (room.mesh.material(name) >= 0) l.error = "texture " + name + " twice";
    else room.mesh.addmaterial(datagen_texture_make(name, kind, size, a, b), repeat);
    return l.error.empty();
}

void readlathe(tline& l, datagen_tworldmesh& mesh)
{
    const int material = l.material(mesh);
    const datagen_tvec3 base = l.vec("a position");
    const int sides = static_cast<int>(l.number("a side count")), inward = static_cast<int>(l.number("0 or 1"));
    std::vector<float> heights, radii;
    // Read straight from the stream, so the end of the line closes the list without an error. The
    // numbers 0 10 50 8 give heights 0 and 50 with radii 10 and 8.
    float h = 0, r = 0;
    while (l.in >> h >> r) heights.push_back(h), radii.push_back(r);
    if (l.error.empty() && (heights.size() < 2 || sides < 3)) l.error = "a lathe needs two rings and three sides";
    if (l.error.empty()) mesh.lathe(material, base, heights, radii, sides, inward != 0);
}

void readprop(tline& l, datagen_tworldmesh& mesh)
{
    const std::string kind = l.word("a prop kind");
    const float x = l.number("x"), z = l.number("z");
    const int yaw = static_cast<int>(l.number("a yaw"));
    const float scale = l.number("a scale");
    const int count = datagen_prop_materials(kind);
    if (l.error.empty() && count == 0) l.error = "unknown prop " + kind;
    std::vector<int> materials;
    for (int i = 0; l.error.empty() && i < count; ++i) materials.push_back(l.material(mesh));
    if (!l.error.empty()) return;
    // The transform stays set on the mesh until changed, so it is put back to the default after
    // the prop; otherwise the shapes of later lines would be moved with it.
    mesh.place({{x, 0, z}, yaw, scale});
    datagen_prop_build(mesh, kind, materials);
    mesh.place({});
}

// What the pane shows of the space behind it from each view of the workout: the pyramid from the
// view's place through the pane (a glide between two views passes through places that see at least
// what both see). A reflection within all of them shows in the pane alone.
std::vector<datagen_tplane> seenthroughpane(const tmirror& m)
{
    const datagen_tvec3 corners[4] = {{m.x, m.bottom, m.z0}, {m.x, m.top, m.z0}, {m.x, m.top, m.z1}, {m.x, m.bottom, m.z1}};
    // One unit behind the pane's centre: a point inside the view, which shows the side of a plane
    // to keep.
    const datagen_tvec3 middle{m.x + 1, (m.bottom + m.top) / 2, (m.z0 + m.z1) / 2};
    std::vector<datagen_tplane> planes = {{{1, 0, 0}, m.x}};
    std::vector<datagen_tview> views(std::begin(DATAGEN_WORKOUTPRESETS), std::end(DATAGEN_WORKOUTPRESETS));
    views.insert(views.end(), {DATAGEN_WARMUPVIEW, DATAGEN_COACHVIEW});
    for (const datagen_tview& v : views)
        for (int edge = 0; edge < 4; ++edge) planes.push_back(datagen_plane_through(v.at, corners[edge], corners[(edge + 1) % 4], middle));
    return planes;
}

// The pane faces the playing area (-x) and tints what lies behind it; the frame closes its edges.
void addmirror(const tmirror& m, datagen_tworldmesh& mesh)
{
    // Called before the pane and frame are added, so that they are not among the shapes reflected.
    mesh.mirror(m.x, "_mirror", seenthroughpane(m));
    mesh.object("mirror_pane");
    mesh.render(KQ_RENDER_GOURMAPTRANS, PANEALPHA);
    mesh.face(m.pane, {{m.x, m.bottom, m.z1}, {m.x, m.bottom, m.z0}, {m.x, m.top, m.z0}, {m.x, m.top, m.z1}});
    mesh.object("mirror_frame");
    mesh.render(KQ_RENDER_GOURMAP);
    // The bars are 12 thick and lie outside the pane's edges. With bottom 0 and top -200, cy is
    // -100 and hy 106, so the upright bars run from -206 to 6 and end in the middle of the top
    // bar, which spans -212 to -200.
    const float t = 6, cy = (m.bottom + m.top) / 2, cz = (m.z0 + m.z1) / 2, hy = (m.bottom - m.top) / 2 + t, hz = (m.z1 - m.z0) / 2 + t;
    mesh.box(m.frame, {m.x - t, m.top - t, cz}, {t, t, hz});
    mesh.box(m.frame, {m.x - t, m.bottom + t, cz}, {t, t, hz});
    mesh.box(m.frame, {m.x - t, cy, m.z0 - t}, {t, hy, t});
    mesh.box(m.frame, {m.x - t, cy, m.z1 + t}, {t, hy, t});
}

bool readline(const std::string& keyword, tline& l, datagen_troom& room, tmirror& mirror)
{
    datagen_tworldmesh& mesh = room.mesh;
    mesh.piece();  // a line's shape or prop is reflected whole or not at all
    if (keyword == "level") room.stem = l.word("a stem");
    else if (keyword == "texture") readtexture(l, room);
    else if (keyword == "object") {
        const std::string name = l.word("a name");
        std::string kind;
        // Read without word(), as the end of the line is allowed here; the open word of a box
        // works the same way.
        l.in >> kind;
        if (!kind.empty() && kind != "symmetric") l.error = "expected symmetric or nothing after the object's name";
        mesh.object(name, kind == "symmetric");
    }
    else if (keyword == "box" || keyword == "shell") {
        const int material = l.material(mesh);
        const datagen_tvec3 c = l.vec("a centre"), h = l.vec("half sizes");
        std::string open;
        l.in >> open;
        if (l.error.empty()) mesh.box(material, c, h, keyword == "shell", open);
    } else if (keyword == "lathe") readlathe(l, mesh);
    else if (keyword == "dome") {
        const int material = l.material(mesh);
        const datagen_tvec3 c = l.vec("a centre");
        const float radius = l.number("a radius"), from = l.number("from"), to = l.number("to");
        if (l.error.empty()) mesh.dome(material, c, radius, 24, 8, from, to);
    } else if (keyword == "prop") readprop(l, mesh);
    else if (keyword == "mirror") {
        mirror.wanted = true;
        mirror.x = l.number("x");
        mirror.pane = l.material(mesh);
        mirror.frame = l.material(mesh);
        mirror.bottom = l.number("a bottom"), mirror.top = l.number("a top"), mirror.z0 = l.number("z0"), mirror.z1 = l.number("z1");
    } else if (keyword == "camera") {
        room.flight.scene = l.word("a scene stem");
        room.flight.seconds = l.number("seconds");
    } else if (keyword == "point") room.flight.points.push_back(l.vec("a point"));
    else if (keyword == "look") room.flight.look = l.vec("a point");
    else if (keyword == "lookend") room.flight.lookend = l.vec("a point");
    else l.error = "unknown item " + keyword;
    return l.error.empty();
}

std::string checkroom(const datagen_troom& room)
{
    // Runs after the last line, so the level, camera and point lines may stand anywhere in the
    // text. Without a camera line the points and seconds are not looked at.
    if (room.stem.empty()) return "no level line";
    if (room.mesh.material(DATAGEN_FLOORMATERIAL) < 0) return std::string("no ") + DATAGEN_FLOORMATERIAL;
    if (room.mirrored && room.mesh.material("Shadow") < 0) return "a room without Shadow";
    const size_t n = room.flight.points.size();
    if (!room.flight.scene.empty() && (n < MINPOINTS || n > MAXPOINTS)) return "a flight needs 6 to 8 points";
    if (!room.flight.scene.empty() && (room.flight.seconds < 8 || room.flight.seconds > 10)) return "a flight lasts 8 to 10 s";
    return "";
}

int angleunits(float radians)
{
    // 8192 units make a turn: a quarter, 1.5708 radians, gives 2048, and negative angles stay
    // negative.
    return static_cast<int>(std::lround(radians * 8192.0f / TURN));
}

datagen_tvec3 catmullrom(datagen_tvec3 p0, datagen_tvec3 p1, datagen_tvec3 p2, datagen_tvec3 p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    // At t 0 this is p1 and at t 1 it is p2; p0 and p3 only bend the way between, so segments that
    // share a point also share their direction there.
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 + (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) * 0.5f;
}

// Saves and frees the scene.
bool savescene(kq_tscn3d* scene, const fs::path& path, datagen_tcontext& context)
{
    const std::string bytes = datagen_savedbytes([scene](const char* name) { kq_scn3d_save(scene, name); });
    kq_scn3d_free(scene);
    if (!bytes.empty() && datagen_savemember(path, bytes)) return true;
    context.errors.push_back("cannot write " + path.string());
    return false;
}

} // namespace

// error must be empty on entry: the readers set it and test it but do not clear it, so an old
// message would fail the first line.
bool datagen_room_read(const std::string& text, datagen_troom& room, std::string& error)
{
    std::istringstream lines(text);
    std::string raw;
    tmirror mirror;
    for (int number = 1; std::getline(lines, raw); ++number) {
        // Cuts the line at the first #; without one find gives npos and substr keeps it whole. A
        // line with nothing left is skipped but still counted.
        const std::string line = raw.substr(0, raw.find('#'));
        tline l{std::istringstream(line), error};
        std::string keyword;
        if (!(l.in >> keyword)) continue;
        if (!readline(keyword, l, room, mirror)) {
            // The caller puts the file name in front, giving for example art/rooms/a.txt:12:
            // unknown item foo. checkroom's messages concern the whole room and carry no number.
            error = std::to_string(number) + ": " + error;
            return false;
        }
    }
    room.mirrored = mirror.wanted;
    error = checkroom(room);
    if (!error.empty()) return false;
    if (mirror.wanted) addmirror(mirror, room.mesh);
    return true;
}

datagen_tvec3 datagen_camera_direction(int anglex, int angley)
{
    const float pitch = static_cast<float>(anglex) * TURN / 8192.0f, yaw = static_cast<float>(angley) * TURN / 8192.0f;
    // Both angles 0 look along -z. A positive anglex looks up, towards -y, and an angley of 2048
    // looks along +x.
    return {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

datagen_tcamerakey datagen_camera_lookat(datagen_tvec3 from, datagen_tvec3 target)
{
    const datagen_tvec3 d = target - from;
    // The reverse of datagen_camera_direction. A target 100 to the right and 100 above, d = (100,
    // -100, 0), gives anglex 1024 and angley 2048.
    return {from, angleunits(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z))), angleunits(std::atan2(d.x, -d.z))};
}

std::vector<datagen_tcamerakey> datagen_flight_keys(const datagen_tflight& flight)
{
    const std::vector<datagen_tvec3>& p = flight.points;
    const int count = static_cast<int>(std::lround(flight.seconds * DATAGEN_CAMERAKEYSPERSECOND));
    const int segments = static_cast<int>(p.size()) - 1;
    std::vector<datagen_tcamerakey> keys;
    for (int k = 0; k < count; ++k) {
        // Dividing by count - 1 puts the last key exactly on the last point. With 6 points there
        // are 5 segments: s 0.5 gives along 2.5, so segment 2 at t 0.5.
        const float s = static_cast<float>(k) / static_cast<float>(count - 1), along = s * static_cast<float>(segments);
        // At the end of those 5 segments along is 5, which would name a sixth; the limit keeps
        // segment 4 and t becomes 1.
        const int i = std::min(static_cast<int>(along), segments - 1);
        // The first and last segments lack an outer neighbour, so the end point stands in for it.
        auto at = [&](int j) { return p[static_cast<size_t>(std::clamp(j, 0, segments))]; };
        const datagen_tvec3 position = catmullrom(at(i - 1), at(i), at(i + 1), at(i + 2), along - static_cast<float>(i));
        keys.push_back(datagen_camera_lookat(position, flight.look + (flight.lookend - flight.look) * s));
    }
    return keys;
}

kq_tscn3d* datagen_flight_scene(const datagen_tflight& flight)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_setname(scene, flight.scene.c_str());
    const std::vector<datagen_tcamerakey> keys = datagen_flight_keys(flight);
    for (size_t k = 0; k < keys.size(); ++k)
        kq_scn3d_insertcameraanimangle(scene, static_cast<int>(k), keys[k].at.x, keys[k].at.y, keys[k].at.z, keys[k].anglex, keys[k].angley, 0);
    return scene;
}

std::string datagen_savedbytes(const std::function<void(const char* name)>& save)
{
    // One fixed name serves every call, so save must not call this function itself. The bytes are
    // copied before the memory file is removed, and an empty string is what callers take as
    // failure.
    static constexpr char NAME[] = "datagen_saved.bin";
    kq_filememory_directcreate(NAME);
    save(NAME);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(NAME, &data, &size);
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
    kq_filememory_uninstall(NAME);
    return bytes;
}

fs::path datagen_room_scenepath(const fs::path& out, const std::string& stem)
{
    return out / "rooms" / (stem + ".scn");
}

bool datagen_rooms_run(datagen_tcontext& context)
{
    std::error_code made;
    fs::create_directories(context.out / "rooms", made);
    fs::create_directories(context.stage() / "cameras", made);
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(context.data / "art" / "rooms", made))
        if (entry.path().extension() == ".txt") sources.push_back(entry.path());
    // A directory is listed in no fixed order, so the sort makes the run repeatable.
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
        std::string text, error;
        datagen_troom room;
        if (!kq_hostfile_read(source, text) || !datagen_room_read(text, room, error)) {
            context.errors.push_back("art/rooms/" + source.filename().string() + ":" + error);
            continue;
        }
        // The room scene is not registered, being input for the levels and not a pack member. A
        // room without a camera, or one that was not saved, ends here.
        if (!savescene(room.mesh.scene(), datagen_room_scenepath(context.out, room.stem), context) || room.flight.scene.empty()) continue;
        const std::string member = "cameras/" + room.flight.scene + ".scn";
        if (savescene(datagen_flight_scene(room.flight), context.stage() / member, context)) context.registerfile(member);
    }
    // A missing folder also ends here, since the error code keeps the iterator from throwing and
    // the list stays empty.
    if (sources.empty()) context.errors.push_back("no room in art/rooms");
    return context.errors.empty();
}
