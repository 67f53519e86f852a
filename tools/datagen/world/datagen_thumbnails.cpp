/*
 * Draws the menus' pictures of rooms, camera presets, trainees and kits with the game engine and
 * puts them into the stage's atlases. datagen_tviewer opens a staged level with its actors and
 * reads frames back; tthumbnails draws each sprite larger than needed, reduces it and keeps it by
 * name. datagen_thumbnails_run() writes nothing until every expected sprite has been drawn without
 * error. Then it places the pictures, saves the atlases and has the levels remade with them. The
 * viewer changes engine-wide state, which lasts until its destructor.
 */
#include "tools/datagen/world/datagen_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "platform/gx.h"
#include "tools/datagen/body/datagen_bodyart.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/gfx/datagen_paint.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/world/datagen_levels.h"
#include "tools/datagen/world/datagen_rooms.h"
#include "tools/kq_hostfile.h"

namespace {

// The game's face queue ("render_facebuffer") and frame time.
constexpr int FACEBUDGET = 4096, FRAMETIME = 20;
// The atlases whose stand-ins the stage replaces: the menus' pictures, and the portraits that do not
// fit beside them.
const char* const ATLASES[] = {"GUI_Menu", "GUI_Portrait"};

// Works in place on the skin's source normals, so a second call would undo the first. open() uses
// it for the actors whose matrix it flips.
void reversenormals(kq_tscn3d* scene)
{
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        for (int p = 0; p < object->nbnormal; ++p) {
            float x = 0, y = 0, z = 0;
            kq_obj3d_getnormalsrc(object, p, &x, &y, &z);
            kq_obj3d_setnormalsrc(object, p, -x, -y, -z);
        }
    }
}

std::string modelmember(const std::string& model)
{
    return "models/" + model + "_wii.mdl";
}

kq_tfield* renderfield()
{
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "render_texturelimit", "2048", "");
    return field;
}

// Alpha is left out of the comparison; draw() sets it to 255 for every pixel anyway.
bool samecolour(tkqcolor a, tkqcolor b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

datagen_tviewer::datagen_tviewer(const std::string& stage) : stage_(stage)
{
    kq_sys_setdebugmode(0);
    // The field in use before is remembered so that the destructor can put it back.
    previousfield_ = kq_sys_getfield();
    kq_sys_setfield(field_ = renderfield());
    kq_profile_install();
    kq_zad_install();
    kq_screen_setmode(1024, 768, 16, -1, "");
    kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, FACEBUDGET);
    // Every frame lasts the game's frame time, so that the actors' first pose is the same at
    // every build.
    ptr_tsys->forcedtimer = FRAMETIME, ptr_tsys->forcedftimer = float(FRAMETIME);
}

datagen_tviewer::~datagen_tviewer()
{
    // The level goes first, while the engine parts it was loaded with are still installed; the
    // rest is taken down in roughly the reverse order of the constructor.
    close();
    ptr_tsys->forcedtimer = 0, ptr_tsys->forcedftimer = 0.0f;
    if (ptr_teng3d->installed) kq_eng3d_uninstall();
    kq_screen_freemode();
    kq_zad_freeall();
    kq_zad_uninstall();
    kq_profile_uninstall();
    // The earlier field is put back before this one is freed, so that the system is never left
    // with a freed field.
    kq_sys_setfield(previousfield_);
    kq_field_free(field_);
}

// A staged file offered to the engine's file layer as a memory file of its member name, unless
// the layer already holds it (a mounted pack).
bool datagen_tviewer::offer(const std::string& member)
{
    for (const auto& [name, bytes] : offered_)
        if (name == member) return true;
    // A file the layer already holds is used as it is and does not enter `offered_`, so forget()
    // will not withdraw it.
    if (kq_file_getsize(member.c_str()) > 0) return true;
    std::string bytes;
    // A missing file and an empty one both count as a failure.
    if (!kq_hostfile_read(std::filesystem::path(stage_) / member, bytes) || bytes.empty()) return false;
    offered_.emplace_back(member, std::move(bytes));
    // The address is that of the stored string, not of the local one, which has been moved from.
    // forget() withdraws the name before it drops the bytes.
    kq_filememory_directinstall(member.c_str(), offered_.back().second.data(), static_cast<int>(offered_.back().second.size()));
    return true;
}

void datagen_tviewer::forget()
{
    for (const auto& [name, bytes] : offered_) kq_filememory_uninstall(name.c_str());
    offered_.clear();
}

// Replaces the level that was open. On failure no level stays open and `error` names the file that
// did not load. Actors are found again by model name, so a model should appear once in the list.
bool datagen_tviewer::open(const std::string& member, const std::vector<datagen_tplacedactor>& actors, const int ambient[3], std::string& error)
{
    close();
    if (!offer(member) || (level_ = kq_base_load(member.c_str())) == nullptr) {
        error = member + ": does not load";
        return false;
    }
    for (const datagen_tplacedactor& a : actors) {
        const std::string file = modelmember(a.model);
        kq_tmodel* model = offer(file) ? kq_model_load(level_, file.c_str()) : nullptr;
        if (model == nullptr) {
            error = file + ": does not load";
            close();
            return false;
        }
        // Each level of detail is a scene of its own, so the light and the reversed normals have
        // to be given to all three; one that the skin lacks is skipped.
        for (int lod = 0; lod < 3; ++lod) {
            kq_tscn3d* skin = kq_skin_getscn3d(kq_model_getskin(model), lod);
            if (skin == nullptr) continue;
            kq_scn3d_setenvlightcolor(skin, ambient[0], ambient[1], ambient[2]);
            if (a.mirrored) reversenormals(skin);
        }
        // The model just loaded is the last in the level, so loading and inserting must stay
        // together in one pass of the loop.
        kq_base_insertactor(level_, a.model.c_str(), level_->nbmodel - 1, a.at.x, a.at.y, a.at.z, 0, a.yaw, 0);
    }
    // The level is installed once all its actors are in it; the flipped matrices follow in a pass
    // of their own.
    kq_base_install(level_);
    for (const datagen_tplacedactor& a : actors) {
        if (!a.mirrored) continue;
        kq_tactor* mirrored = actor(a.model);
        kq_actor_insertcustommatrix(mirrored);
        // Cell 0 is the x scale, and -1 there turns the model into its mirror image.
        kq_eng3d_matrixsetcell(kq_actor_getcustommatrix(mirrored), 0, -1.0f);
    }
    // The actors take their first pose in the first frame: it is drawn and dropped.
    draw({{0, -100, -500}, 0, 0, 45}, 64, 64);
    return true;
}

void datagen_tviewer::close()
{
    // Can be called with no level open, as open() does at its start and the destructor may. An
    // installed level is uninstalled before it is freed, and its files are withdrawn last.
    if (level_ != nullptr) {
        if (kq_base_isinstalled(level_)) kq_base_uninstall(level_);
        kq_base_free(level_);
        level_ = nullptr;
    }
    forget();
}

kq_tactor* datagen_tviewer::actor(const std::string& model) const
{
    // Null when no level is open or no actor has the name.
    return level_ != nullptr ? kq_base_getnamedactor(level_, model.c_str()) : nullptr;
}

// Needs an open level. Each call runs one full frame of the level, so the actors move on by the
// forced frame time between two calls.
tkqcanvas datagen_tviewer::draw(const datagen_tview& view, int width, int height)
{
    // A size beyond the frame buffer is cut down, so the canvas returned can be smaller than the
    // one asked for.
    width = std::clamp(width, 1, int{GX_EFB_WIDTH}), height = std::clamp(height, 1, int{GX_EFB_HEIGHT});
    kq_eng3d_setclipping(0, width - 1, 0, height - 1, 32767);
    kq_eng3d_setfov(kq_eng3d_degtoang(view.fov));
    kq_base_setcamerapos(level_, view.at.x, view.at.y, view.at.z);
    kq_base_setcameraang(level_, view.anglex, view.angley, 0);
    kq_base_startmanage(level_);
    kq_base_endmanage(level_);
    tkqcanvas frame(width, height);
    // The pixels are read between the end of the frame's drawing and the flush; keep that order.
    // Alpha is set to 255 because coverage is worked out later, by comparing frames.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            GXPeekARGB(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &argb);
            frame.set(x, y, {255, static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb)});
        }
    kq_base_flush(level_);
    return frame;
}

// Averages blocks of `factor` by `factor` pixels into one. With a background, which must be as
// large as the frame, pixels equal to it count as empty and the share of the others becomes the
// alpha.
tkqcanvas datagen_thumbnail_reduce(const tkqcanvas& frame, const tkqcanvas* background, int factor)
{
    // The division drops a remainder at the right and bottom; the callers here draw exact
    // multiples.
    tkqcanvas out(frame.sizex / factor, frame.sizey / factor);
    for (int y = 0; y < out.sizey; ++y)
        for (int x = 0; x < out.sizex; ++x) {
            int r = 0, g = 0, b = 0, count = 0;
            for (int v = 0; v < factor; ++v)
                for (int u = 0; u < factor; ++u) {
                    const size_t at = static_cast<size_t>(y * factor + v) * frame.sizex + (x * factor + u);
                    // Empty pixels are left out of the colour sum too, so an edge keeps the
                    // actor's own colour instead of a tint of the stage. An actor's pixel that
                    // happens to match the background also counts as empty.
                    if (background != nullptr && samecolour(frame.pixel[at], background->pixel[at])) continue;
                    r += frame.pixel[at].r, g += frame.pixel[at].g, b += frame.pixel[at].b, ++count;
                }
            // A block with nothing in it keeps the value the new canvas gave it.
            if (count == 0) continue;
            const int half = count / 2;
            // With factor 4 and 4 of 16 pixels covered, alpha is (1020 + 8) / 16 = 64. A full
            // block gives 4088 / 16 = 255, so rounding cannot overflow the byte.
            out.set(x, y, {static_cast<uint8_t>((255 * count + factor * factor / 2) / (factor * factor)), static_cast<uint8_t>((r + half) / count),
                           static_cast<uint8_t>((g + half) / count), static_cast<uint8_t>((b + half) / count)});
        }
    return out;
}

// At a distance of 520, 22 degrees take in about 202 units of height, from roughly y = -191 to y =
// 11 round a trainee at the origin.
const datagen_tview DATAGEN_KITVIEW{{0, -90, -520}, 0, 4096, 22};

// The pairs lie evenly about x = 465: 380 and 550, 150 and 780 both add up to 930. In each pair
// the yaws are opposite and exactly one figure is flipped, which makes the two reflections of each
// other. Moving one means moving its partner.
const std::vector<datagen_tplacedactor> DATAGEN_WORKOUTACTORS = {
    {"Coach", {380, 0, 225}, -2048},
    {"Coach_Mirror", {550, 0, 225}, 2048, true},
    {"TraineeEuropeanWoman", {150, 0, 420}, 2048, true},
    {"TraineeEuropeanWoman_Mirror", {780, 0, 420}, -2048},
};

namespace {

// The rooms in the order of their pictures RoomA..D.
const char* const ROOMS[] = {"Contemporary", "Beach", "Golf", "Ship"};
// Where each room's picture is taken from: behind the trainee, the coach in the middle.
const datagen_tview ROOMVIEW{{-215.70f, -150.0f, 355.34f}, -120, 2042, 56};
// The camera presets are drawn in the contemporary room.
constexpr int PRESETROOM = 0;

struct tminigame {
    std::string member;
    // These defaults stay where the mini game's table has no such key.
    float fov = 45;
    int ambient[3] = {96, 96, 96};
};

bool minigameof(const datagen_ttables& tables, const std::string& stem, tminigame& game)
{
    for (const datagen_tconfig& config : tables.minigames) {
        const std::string* file = datagen_config_find(config, "LevelFile");
        // Only the part after the last slash is compared. Without a slash rfind() gives npos, and
        // npos + 1 is 0, so the whole value is compared.
        if (file == nullptr || file->substr(file->rfind('/') + 1) != stem) continue;
        game.member = *file + "_wii.wld";
        const char* keys[] = {"AmbiantRed", "AmbiantGreen", "AmbiantBlue"};
        for (int k = 0; k < 3; ++k)
            if (const std::string* value = datagen_config_find(config, keys[k])) game.ambient[k] = std::atoi(value->c_str());
        if (const std::string* fov = datagen_config_find(config, "Fov")) game.fov = static_cast<float>(std::atof(fov->c_str()));
        return true;
    }
    return false;
}

// A sprite's region of the atlas, by name without case; null when the set has none.
const datagen_tregion* regionof(const datagen_tspriteset& set, const std::string& sprite)
{
    for (const datagen_tregion& r : set.regions)
        if (kq_str_cmpcase(r.name.c_str(), sprite.c_str()) == 0) return &r;
    return nullptr;
}

// An atlas of the stage with its set.
struct tatlas {
    tkqcanvas canvas{0, 0};
    datagen_tspriteset set;
};

// The atlas that holds the sprite and its region there; null when none does.
tatlas* atlasof(std::vector<tatlas>& atlases, const std::string& sprite, const datagen_tregion** region)
{
    // The atlases are searched in the order of ATLASES and the first holding the sprite wins. On a
    // miss the last assignment leaves `*region` null.
    for (tatlas& a : atlases)
        if ((*region = regionof(a.set, sprite)) != nullptr) return &a;
    return nullptr;
}

// What the stage draws with: the viewer, the mini games' tables and the atlases; the views'
// pictures by sprite name.
struct tthumbnails {
    datagen_tviewer& viewer;
    const datagen_ttables& tables;
    std::vector<tatlas>& atlases;
    // Filled as the levels are drawn; the run moves it out before it places the pictures.
    std::vector<std::pair<std::string, tkqcanvas>> pictures;
    std::vector<std::string>& errors;

    // The sprite's size and the supersampling factor that fits its frame in the frame buffer.
    bool size(const std::string& sprite, int& w, int& h, int& factor)
    {
        const datagen_tregion* r = nullptr;
        if (atlasof(atlases, sprite, &r) == nullptr) {
            errors.push_back("no atlas holds the sprite " + sprite);
            return false;
        }
        w = r->w, h = r->h;
        // At most 4, and less where the frame would not fit: with a frame buffer of 640 by 528, a
        // region of 200 by 100 gives min(4, 3, 5) = 3. A region larger than the buffer gives 0 and
        // false without a message here; the run then reports the sprite as not rendered. The
        // region's sides are divisors and must not be zero.
        factor = std::min({4, GX_EFB_WIDTH / w, GX_EFB_HEIGHT / h});
        return factor > 0;
    }

    bool open(const std::string& stem, const std::vector<datagen_tplacedactor>& actors, tminigame& game)
    {
        std::string error;
        // `game` is filled even if the viewer then fails, but callers go on only when this returns
        // true.
        if (!minigameof(tables, stem, game)) error = "no mini game has the level " + stem;
        else if (viewer.open(game.member, actors, game.ambient, error)) return true;
        errors.push_back(error);
        return false;
    }

    // The sprite drawn whole from the view.
    void opaque(const std::string& sprite, const datagen_tview& view)
    {
        int w = 0, h = 0, factor = 0;
        if (size(sprite, w, h, factor)) pictures.emplace_back(sprite, datagen_thumbnail_reduce(viewer.draw(view, w * factor, h * factor), nullptr, factor));
    }

    // The actor alone over a clear background: the frames with and without it compared.
    void cutout(const std::string& sprite, const std::string& actor, const datagen_tview& view, const tkqcanvas& background)
    {
        int w = 0, h = 0, factor = 0;
        if (!size(sprite, w, h, factor)) return;
        // The reduction compares the two frames pixel by pixel at the same index, so their sizes
        // must agree. This also catches the empty canvas that without() returns on failure.
        if (background.sizex != w * factor || background.sizey != h * factor) {
            errors.push_back(sprite + ": not the size of the background it is cut from");
            return;
        }
        // without() left the actor hidden, so it is shown again before the second frame.
        kq_actor_setdisplayon(viewer.actor(actor));
        pictures.emplace_back(sprite, datagen_thumbnail_reduce(viewer.draw(view, w * factor, h * factor), &background, factor));
    }

    // The frame that cutout() compares with, taken with the actor hidden. It must come from the
    // same view and a sprite of the same size, and the actor stays hidden until a cutout() shows
    // it.
    tkqcanvas without(const std::string& sprite, const std::string& actor, const datagen_tview& view)
    {
        int w = 0, h = 0, factor = 0;
        if (!size(sprite, w, h, factor)) return tkqcanvas(0, 0);
        kq_actor_setdisplayoff(viewer.actor(actor));
        return viewer.draw(view, w * factor, h * factor);
    }
};

void drawrooms(tthumbnails& t)
{
    for (int room = 0; room < 4; ++room) {
        tminigame game;
        // A room that does not open has left its error in the list, and the others are still
        // drawn, so one run reports all failures.
        if (!t.open(ROOMS[room], DATAGEN_WORKOUTACTORS, game)) continue;
        t.opaque(std::string("Room") + static_cast<char>('A' + room), ROOMVIEW);
        if (room != PRESETROOM) continue;
        for (int p = 0; p < 9; ++p) {
            // The preset is copied because its field of view gives way to the one the mini game's
            // table sets.
            datagen_tview view = DATAGEN_WORKOUTPRESETS[p];
            view.fov = game.fov;
            t.opaque("Camera" + std::to_string(p + 1), view);
        }
    }
}

// The menu trainee of the sex and skin alone on the menu's stage, facing the camera.
struct tavatar {
    datagen_tsex sex;
    const char* skin;  // as in the model names and the portraits' sprite names
};
const tavatar AVATARS[] = {{DATAGEN_MALE, "European"},   {DATAGEN_MALE, "African"},   {DATAGEN_MALE, "Asian"},
                           {DATAGEN_FEMALE, "European"}, {DATAGEN_FEMALE, "African"}, {DATAGEN_FEMALE, "Asian"}};
// The kit buttons' sprites: sprite n of a sex shows kit KITOFSPRITE[sex][n].
const int KITOFSPRITE[2][7] = {{0, 1, 6, 5, 4, 3, 2}, {0, 4, 3, 2, 6, 5, 1}};  // female, male
// A portrait shows the trainee whole, head to feet with a margin, the taller men included (the
// field of view is vertical); the trainee stands at the origin.
const datagen_tview PORTRAITVIEW{{0, -94, -500}, 0, 4096, 24};
// The profile list shows a portrait per sex, skin and kit; that of the kit a new profile starts
// with keeps the plain name "<Sex><Skin>", the others add their kit's number.
constexpr int PORTRAITPLAINKIT = 1;

const char* sexname(datagen_tsex sex)
{
    return sex == DATAGEN_FEMALE ? "Female" : "Male";
}

std::string portraitname(const tavatar& a, int kit)
{
    // The sprite of kit 1 is "FemaleAsian", that of kit 3 "FemaleAsian3" and that of kit 0
    // "FemaleAsian0".
    return std::string(sexname(a.sex)) + a.skin + (kit == PORTRAITPLAINKIT ? "" : std::to_string(kit));
}

} // namespace

// Changes the clothes of the trainee in a loaded level by giving its material another picture, so
// the level need not be opened again for each kit. On failure the clothes stay as they were and
// `error` says why.
bool datagen_thumbnails_dress(kq_tbase* level, datagen_tsex sex, int kit, const std::filesystem::path& stage, std::string& error)
{
    const std::string member = datagen_bodyart_kitmember(sex, kit), clothes = std::string(sexname(sex)) + "_Clothes01";
    kq_tmaterial3d* material = kq_world3d_getnamedmaterial3d(kq_base_getworld3d(level), clothes.c_str());
    std::string bytes;
    if (material == nullptr || !kq_hostfile_read(stage / member, bytes)) {
        error = "no " + clothes + " or " + member;
        return false;
    }
    // The bytes belong to this call, so the memory file exists only round the load. It is
    // withdrawn before the result is tested, which covers the failing path as well.
    kq_filememory_directinstall(member.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    kq_tbitmap* picture = kq_bitmap_load(member.c_str());
    kq_filememory_uninstall(member.c_str());
    if (picture == nullptr) {
        error = member + ": does not load";
        return false;
    }
    // The conversion comes before the material is updated, and the picture is released only after
    // it.
    kq_bitmap_converttoargb16(picture);
    kq_eng3d_updatematerial(material, picture, kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture));
    kq_bitmap_free(picture);
    return true;
}

namespace {

// Opens the menu level once for each trainee and changes only the clothes between pictures. The
// empty stage is drawn first, then the portraits, then the kit buttons.
void drawavatars(tthumbnails& t, const std::filesystem::path& stage)
{
    for (const tavatar& a : AVATARS) {
        const std::string model = std::string("Trainee") + a.skin + (a.sex == DATAGEN_FEMALE ? "Woman" : "Man");
        tminigame game;
        if (!t.open("Menu", {{model, {0, 0, 0}, 0}}, game)) continue;
        std::string error;
        // Every portrait of the trainee is cut from the same empty stage.
        const tkqcanvas stagealone = t.without(portraitname(a, PORTRAITPLAINKIT), model, PORTRAITVIEW);
        for (int kit = 0; kit < DATAGEN_NBKIT; ++kit) {
            if (datagen_thumbnails_dress(t.viewer.level(), a.sex, kit, stage, error)) t.cutout(portraitname(a, kit), model, PORTRAITVIEW, stagealone);
            else t.errors.push_back(error);
        }
        // The kit buttons show one trainee for each sex, so the other skins stop here.
        if (std::string(a.skin) != "European") continue;
        const std::string kits = std::string("AvatarModel") + sexname(a.sex);
        // The kit buttons have a view and a size of their own, so the portraits' empty stage
        // cannot serve them. This call hides the actor again.
        const tkqcanvas background = t.without(kits + "1", model, DATAGEN_KITVIEW);
        // Starts at 1 because the sprites are numbered from 1; entry 0 of each row in KITOFSPRITE
        // is not read.
        for (int sprite = 1; sprite < DATAGEN_NBKIT; ++sprite) {
            // Row 0 is female and row 1 male: AvatarModelMale1 shows kit 4 and AvatarModelFemale2
            // shows kit 6.
            if (!datagen_thumbnails_dress(t.viewer.level(), a.sex, KITOFSPRITE[a.sex == DATAGEN_FEMALE ? 0 : 1][sprite], stage, error)) {
                t.errors.push_back(error);
                continue;
            }
            t.cutout(kits + std::to_string(sprite), model, DATAGEN_KITVIEW, background);
        }
    }
}

} // namespace

// Serves twice: the contact sheet takes its sizes from here, and the run takes the list as the
// sprites that must have been drawn. A sprite added to the drawing functions belongs here too.
std::vector<datagen_tshown> datagen_thumbnails_shown()
{
    // Room 45 x 30 units, camera 28.8 x 27.8, avatar 59.8 x 108, kit 14.2 x 49.
    std::vector<datagen_tshown> shown;
    // The sizes are the units above times 4 across and 3 down, rounded: 45 by 30 gives 180 by 90,
    // and 14.2 by 49 gives 57 by 147.
    for (char room = 'A'; room <= 'D'; ++room) shown.push_back({std::string("Room") + room, 180, 90});
    for (int k = 1; k <= 9; ++k) shown.push_back({"Camera" + std::to_string(k), 115, 83});
    for (const tavatar& a : AVATARS)
        for (int kit = 0; kit < DATAGEN_NBKIT; ++kit) shown.push_back({portraitname(a, kit), 239, 324});
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE})
        for (int k = 1; k < DATAGEN_NBKIT; ++k) shown.push_back({std::string("AvatarModel") + sexname(sex) + std::to_string(k), 57, 147});
    return shown;
}

// Lays the atlas's sprites out in rows at the size the screen shows them, over a plain ground.
// Places are worked out first, because the sheet's height is known only after the last row.
tkqcanvas datagen_thumbnails_contact(const tkqcanvas& atlas, const datagen_tspriteset& set)
{
    constexpr int SHEETWIDTH = 1280, GAP = 6;
    const tkqcolor ground{255, 214, 238, 244};
    std::vector<std::pair<const datagen_tregion*, datagen_tshown>> placed;
    int x = GAP, y = GAP, row = 0;
    std::vector<std::pair<int, int>> at;
    for (const datagen_tshown& s : datagen_thumbnails_shown()) {
        const datagen_tregion* r = regionof(set, s.sprite);
        // A sprite held by another atlas is skipped and leaves no gap.
        if (r == nullptr) continue;
        // Starts a new row when the sprite and its gap would pass the right edge. If the atlas
        // holds them all, the four rooms and four cameras end at x = 1234, and the fifth camera
        // opens the next row at y = 6 + 90 + 6 = 102.
        if (x + s.width + GAP > SHEETWIDTH) x = GAP, y += row + GAP, row = 0;
        placed.emplace_back(r, s);
        at.emplace_back(x, y);
        x += s.width + GAP, row = std::max(row, s.height);
    }
    tkqcanvas sheet(SHEETWIDTH, y + row + GAP, ground);
    for (size_t i = 0; i < placed.size(); ++i) {
        // Named, not bound: a lambda below reads the region, and clang captures no structured binding.
        const auto r = placed[i].first;
        const auto& s = placed[i].second;
        for (int v = 0; v < s.height; ++v)
            for (int u = 0; u < s.width; ++u) {
                // Bilinear, as the screen's texture filter samples it.
                const float fx = (u + 0.5f) * r->w / s.width - 0.5f, fy = (v + 0.5f) * r->h / s.height - 0.5f;
                // The texels are held inside the region, so a neighbouring sprite in the atlas
                // cannot bleed in at the edges.
                const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, r->w - 1), y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, r->h - 1);
                const int x1 = std::min(x0 + 1, r->w - 1), y1 = std::min(y0 + 1, r->h - 1);
                // Half a texel outside the edge the fraction would be negative; clamped to 0, it
                // gives the edge texel alone.
                const float tx = std::clamp(fx - x0, 0.0f, 1.0f), ty = std::clamp(fy - y0, 0.0f, 1.0f);
                auto texel = [&](int px, int py) { return atlas.pixel[static_cast<size_t>(r->y + py) * atlas.sizex + r->x + px]; };
                float c[4] = {};
                const std::pair<tkqcolor, float> taps[] = {{texel(x0, y0), (1 - tx) * (1 - ty)}, {texel(x1, y0), tx * (1 - ty)},
                                                            {texel(x0, y1), (1 - tx) * ty}, {texel(x1, y1), tx * ty}};
                for (const auto& [t, w] : taps) c[0] += t.a * w, c[1] += t.r * w, c[2] += t.g * w, c[3] += t.b * w;
                const float a = c[0] / 255;
                // Blends the sampled colour over the ground by its alpha, so the sheet itself is
                // opaque.
                auto over = [a](float value, uint8_t under) { return static_cast<uint8_t>(std::lround(value * a + under * (1 - a))); };
                sheet.set(at[i].first + u, at[i].second + v, {255, over(c[1], ground.r), over(c[2], ground.g), over(c[3], ground.b)});
            }
    }
    return sheet;
}

// Returns false with the reasons in `context.errors`. Both atlases must be readable before any
// drawing starts.
bool datagen_thumbnails_run(datagen_tcontext& context)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readcontent((context.data / "content").string(), tables, error)) {
        context.errors.push_back(error);
        return false;
    }
    std::vector<tatlas> atlases(std::size(ATLASES));
    for (size_t i = 0; i < atlases.size(); ++i)
        if (!datagen_gui_loadatlas(context.stage(), ATLASES[i], atlases[i].canvas, atlases[i].set)) {
            context.errors.push_back(std::string("cannot read the atlas ") + ATLASES[i]);
            return false;
        }
    // Declared outside the block below, which ends the viewer and its hold on the engine before
    // the atlases are written and the levels remade.
    std::vector<std::pair<std::string, tkqcanvas>> pictures;
    {
        datagen_tviewer viewer(context.stage().string());
        tthumbnails t{viewer, tables, atlases, {}, context.errors};
        drawrooms(t);
        drawavatars(t, context.stage());
        pictures = std::move(t.pictures);
    }
    // Catches sprites that were passed over without a message of their own.
    for (const datagen_tshown& s : datagen_thumbnails_shown())
        if (std::none_of(pictures.begin(), pictures.end(), [&s](const auto& p) { return p.first == s.sprite; }))
            context.errors.push_back(s.sprite + ": not rendered");
    // Any error stops the run here, before a canvas or a staged file is changed.
    if (!context.errors.empty()) return false;
    for (const auto& [sprite, picture] : pictures) {
        const datagen_tregion* region = nullptr;
        // The lookup cannot miss, since size() found the same sprite in these atlases before it
        // was drawn. The reduced picture has exactly the region's size.
        tatlas* holder = atlasof(atlases, sprite, &region);
        datagen_gui_place(holder->canvas, picture, *region);
    }
    std::vector<std::string> members;
    for (const tatlas& a : atlases) {
        // The names are collected while saving, so the remake is told of every atlas that has
        // changed.
        members.push_back(datagen_gui_atlasmember(a.set.texture));
        if (!datagen_savemember(context.stage() / members.back(), datagen_paint_picturebytes(a.canvas, a.set.texture.c_str()))) {
            context.errors.push_back("cannot write " + members.back());
            return false;
        }
    }
    datagen_levels_remake(context, members);
    return context.errors.empty();
}
