// The level editor's tools: light reduction and scaling, picture import and reduction, animation
// reduction, and the status report.
#include <cstdio>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_pathfind_internal.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Lights farther apart, or larger, than this never merge.
constexpr float BASE_LIGHTREACH = 327680.0f;
// Enters both volumes in base_mergelight as a common factor, so its precision has next to no
// effect on the blended colour.
constexpr float BASE_LIGHTPI = 3.14159f;

// A light never pairs with itself. The whole flags word has to match, so lights that differ in a
// single bit stay apart.
bool base_sameflags(const kq_tbase* base, int i, int j)
{
    return i != j && base->light[i].flags == base->light[j].flags;
}

// The smallest light below the reach that shares its flags word with another; -1 when none.
int base_mergecandidate(const kq_tbase* base)
{
    // The index doubles as "nothing found yet": while it is negative, the radius comparison in the
    // loop is left out.
    int candidate = -1;
    for (int i = 0; i < base->nblight; ++i) {
        const float radius = base->light[i].radius;
        // The cheap radius test comes before the inner scan, so only a light smaller than the best
        // so far is searched for a match. On equal radii the first one keeps its place.
        if (radius >= BASE_LIGHTREACH || (candidate >= 0 && radius >= base->light[candidate].radius)) continue;
        for (int j = 0; j < base->nblight; ++j)
            if (base_sameflags(base, i, j)) {
                candidate = i;
                break;
            }
    }
    return candidate;
}

// Measured between the first positions of the lights, the place they were put in the level.
float base_lightdistance(const kq_tlight& a, const kq_tlight& b)
{
    const float dx = a.firstposx - b.firstposx, dy = a.firstposy - b.firstposy, dz = a.firstposz - b.firstposz;
    return kq_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
}

// The light of the candidate's flags word nearest to it, within the reach; -1 when none.
int base_mergepartner(const kq_tbase* base, int candidate)
{
    int partner = -1;
    // Starting at the reach rather than at a huge number makes one comparison serve for both the
    // limit and the nearest search: a light at exactly 327680 is already refused.
    float nearest = BASE_LIGHTREACH;
    for (int j = 0; j < base->nblight; ++j) {
        // The candidate itself drops out here; otherwise its distance of 0 would always win.
        if (!base_sameflags(base, candidate, j)) continue;
        const float distance = base_lightdistance(base->light[candidate], base->light[j]);
        if (distance < nearest) partner = j, nearest = distance;
    }
    return partner;
}

// The partner takes the candidate's light, each colour weighted by the lights' volumes.
void base_mergelight(const kq_tlight& from, kq_tlight& into, float factor)
{
    // Sphere volumes, so the radius counts by its cube. From radius 10 into radius 20 the weights
    // are 1 to 8, and colours 90 and 180 blend to about (90 + 8 * 180) / 9 = 170. The sum of the
    // weights must not be 0, which holds because kq_base_optimizelight removes lights without a
    // positive radius before it merges.
    const float wa = 4.0f * BASE_LIGHTPI * from.radius * from.radius * from.radius / 3.0f;
    const float wb = 4.0f * BASE_LIGHTPI * into.radius * into.radius * into.radius / 3.0f;
    auto blend = [&](int32_t a, int32_t b) {
        const int value = kq_float_toint((wa * static_cast<float>(a) + wb * static_cast<float>(b)) / (wa + wb));
        return value < 255 ? value : 255;
    };
    into.colorr = blend(from.colorr, into.colorr);
    into.colorg = blend(from.colorg, into.colorg);
    into.colorb = blend(from.colorb, into.colorb);
    // Comes after the colours, since wb has to stand for the partner's radius before it grows. A
    // larger factor means less growth: radius 40 with factor 4 adds 10, with factor 1 the full 40.
    into.radius += from.radius / factor;
}

// The directory, "/" when it is not empty, and the picture's name.
std::string base_picturepath(const char* directory, kq_tbitmap* picture)
{
    std::string path = directory;
    if (!path.empty()) path += '/';
    return path + kq_bitmap_getname(picture);
}

void base_printline(const char* label, const std::string& text) { kq_winbox_printconsol((label + text).c_str()); }

// The picture of the path, or null after the warning line; names that leave the folder are not opened.
kq_tbitmap* base_loadpicture(const std::string& path, kq_tbitmap* picture)
{
    // Only the picture's own name is checked, not the directory in front of it. A refused name and
    // a failed load both end as null and print the same warning.
    kq_tbitmap* loaded = kq_filevirtual_issafename(kq_bitmap_getname(picture)) ? kq_bitmap_loadall(path.c_str()) : nullptr;
    if (loaded == nullptr) base_printline("Warning, file not found: ", path);
    return loaded;
}

// Visits the pictures of the world's materials, then those of the level's bitmaps, each pass under
// its title with its own progress window.
template <typename Visit>
void base_forpictures(kq_tbase* base, const char* worldtitle, const char* basetitle, Visit visit)
{
    const int nbworld = kq_world3d_getnbmaterial3d(base->world3d);
    // One loop serves both passes. The world flag chooses the list that the index is looked up in,
    // and it is passed on so that the visitor can treat the two kinds differently.
    const struct {
        const char* title;
        int count;
        bool world;
    } passes[] = {{worldtitle, nbworld, true}, {basetitle, base->nbbitmap, false}};
    for (const auto& pass : passes) {
        kq_winbox_printconsol("");
        kq_winbox_printconsol(pass.title);
        // Made anew for each pass, so the second one starts with its own progress state.
        kq_pathfindprogress progress;
        for (int i = 0; i < pass.count; ++i) {
            progress.show(pass.title, i, pass.count);
            kq_tmaterial3d* material =
                pass.world ? kq_world3d_getindexedmaterial3d(base->world3d, i) : base->bitmap[i];
            // Empty slots and materials without a picture are passed over here, which is why the
            // visitors use material->bitmap without a test.
            if (material != nullptr && material->bitmap != nullptr) visit(material, pass.world);
        }
        progress.end(pass.title);
    }
}

void base_reducepicture(kq_tmaterial3d* material, int maxwidth, int colors, bool dithering)
{
    kq_tbitmap* picture = material->bitmap;
    kq_winbox_printconsol(kq_bitmap_getname(picture));
    kq_bitmap_crunch(picture, 0);
    // Only the width is compared, and the same value is asked for both sides: a 512 by 256 picture
    // with a maximum of 128 is resized to 128 by 128.
    if (kq_bitmap_getsizex(picture) > maxwidth) kq_bitmap_changesize(picture, maxwidth, maxwidth);
    if (colors < 256) {
        // The copy has to be taken before the colours are limited, because dithering compares the
        // reduced picture with the colours it had. It is made after the resize, so both have the
        // same size.
        kq_tbitmap* reference = dithering ? kq_bitmap_copy(picture) : nullptr;
        kq_bitmap_limitcolor(picture, colors);
        if (reference != nullptr) {
            kq_bitmap_dither(picture, reference);
            kq_bitmap_free(reference);
        }
    }
    // Left to the end, so that the material is checked against the picture in its final size and
    // colours.
    kq_material3d_check(material);
}

void base_optimizemodel(kq_tmodel* model, int minimum)
{
    base_printline("Optimizing model animation: ", model->name);
    kq_toolkithooks.console_showwindow(-1, -1);
    kq_tskin* skin = model->skin;
    if (skin == nullptr) return;
    bool reduced = false;
    for (int i = 0; i < skin->nbanim; ++i) {
        const int size = skin->anim[i].size;
        // Both limits are exclusive. With a minimum of 10, an animation of size 10 only gets the
        // warning and one of size 11 is reduced; a minimum below 2 still leaves sizes up to 2
        // alone.
        if (size > 2 && size > minimum) {
            kq_skin_optimizeanim(skin, i);
            reduced = true;
        } else {
            base_printline("Warning, invalid animation optimization found: ", std::to_string(i));
        }
    }
    // The speeds belong to the skin's scenes and not to one animation, so they change only when at
    // least one animation was reduced, and then once, however many there were.
    if (!reduced) return;
    for (kq_tscn3d* scene : skin->scn3d) {
        if (scene == nullptr) continue;
        // Halves and drops the remainder: 30 becomes 15, 5 becomes 2 and 1 becomes 0.
        scene->cameraspeed >>= 1;
        scene->quaternspeed >>= 1;
        scene->morphspeed >>= 1;
    }
}

// What the status report sums over scenes.
struct kq_tbasecount {
    int objects = 0, faces = 0, triangles = 0, points = 0, quaterns = 0, morphs = 0;

    // A null scene adds nothing, so callers may hand over a sector's or a skin's scene pointer
    // unchecked.
    void add(kq_tscn3d* scene)
    {
        if (scene == nullptr) return;
        objects += scene->nbobj3d;
        for (int i = 0; i < scene->nbobj3d; ++i) {
            kq_tobj3d* object = &scene->obj3d[i];
            faces += object->nbface;
            triangles += kq_obj3d_getnbtriangle(object);
            points += object->nbpoint;
            quaterns += object->nbquatern;
            morphs += object->nbmorph;
        }
    }
};

void base_printnumber(const char* label, int value)
{
    base_printline(label, std::to_string(value));
    kq_toolkithooks.console_showwindow(-1, -1);
}

} // namespace

// Works in three stages: a target of 0 frees all lights, then lights that give no light are
// deleted, then pairs merge until the target is met. A negative target does nothing.
void kq_base_optimizelight(kq_tbase* base, int target, float factor)
{
    if (base == nullptr || target < 0 || kq_base_reportinstalled(base)) return;
    if (target == 0) {
        kq_base_freelight(base);
        return;
    }
    factor = factor < 1.0f ? 1.0f : factor > 8.0f ? 8.0f : factor;
    // Runs from the end down, so a deletion does not disturb the indices still to be visited.
    for (int i = base->nblight - 1; i >= 0; --i) {
        const kq_tlight& light = base->light[i];
        if (light.radius <= 0.0f || (light.colorr == 0 && light.colorg == 0 && light.colorb == 0))
            kq_base_deletelight(base, i);
    }
    // Each round removes one light, so the loop must end. It also stops above the target when no
    // light shares its flags with another, or when the smallest such light has no partner within
    // the reach.
    while (base->nblight > target) {
        const int candidate = base_mergecandidate(base);
        if (candidate < 0) return;
        const int partner = base_mergepartner(base, candidate);
        if (partner < 0) return;
        // The merge must precede the deletion: it reads the candidate, and both indices hold only
        // while the list is unchanged.
        base_mergelight(base->light[candidate], base->light[partner], factor);
        kq_base_deletelight(base, candidate);
    }
}

void kq_base_scalelight(kq_tbase* base, float factor)
{
    if (base == nullptr) return;
    // The answer is not used here, so the radii are scaled whether or not the base is installed.
    kq_base_reportinstalled(base);
    for (int i = 0; i < base->nblight; ++i) base->light[i].radius *= factor;
}

void kq_base_importtexture(kq_tbase* base, const char* directory)
{
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    base_forpictures(base, "Importing world3d textures...", "Importing base textures...",
                     [&](kq_tmaterial3d* material, bool world) {
                         // The path is a copy of the name, so it can still be printed after the
                         // old picture has been freed.
                         const std::string path = base_picturepath(directory, material->bitmap);
                         if (world) base_printline("Importing texture: ", path);
                         kq_tbitmap* loaded = base_loadpicture(path, material->bitmap);
                         if (loaded == nullptr) return;
                         if (world) {
                             // A world material keeps its bitmap pointer and takes the loaded
                             // picture into it, whereas a base material gets the new pointer and
                             // its old picture is freed.
                             kq_bitmap_merge(material->bitmap, loaded);
                             kq_mem_deallocdebug(loaded, kq_basesource, __LINE__);
                             kq_material3d_check(material);
                         } else {
                             kq_bitmap_free(material->bitmap);
                             material->bitmap = loaded;
                             base_printline("Imported texture: ", path);
                         }
                     });
}

void kq_base_optimizetexture(kq_tbase* base, int maxwidth, int colors)
{
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    // Read once before the passes, so every picture is treated alike; it matters only when colors
    // is below 256.
    const bool dithering = kq_field_getnamedkeyint(kq_sys_getfield(), "kestrune_dithering", 0) != 0;
    base_forpictures(base, "Optimizing world3d textures...", "Optimizing base textures...",
                     [&](kq_tmaterial3d* material, bool) {
                         base_reducepicture(material, maxwidth, colors, dithering);
                     });
}

void kq_base_optimizeanim(kq_tbase* base, int minimum)
{
    if (base == nullptr) return;
    kq_winbox_printconsol("Optimizing model animation...");
    for (int i = 0; i < base->nbmodel; ++i) base_optimizemodel(&base->model[i], minimum);
    kq_winbox_printconsol("Operation done");
    kq_toolkithooks.console_window(-1, -1);
}

void kq_base_printstatus(kq_tbase* base)
{
    if (base == nullptr) {
        kq_winbox_printconsol("No base in memory");
        return;
    }
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Base status");
    kq_winbox_printconsol("-----------");
    base_printline("Base name:", base->name);
    kq_toolkithooks.console_showwindow(-1, -1);
    kq_tworld3d* world = base->world3d;
    // Without a world the count is 0, so the sector loop never touches the null pointer.
    const int nbsector = world != nullptr ? world->nbsector : 0;
    kq_tbasecount total;
    for (int i = 0; i < nbsector; ++i) total.add(world->sector[i].scene);
    // Each actor adds the first scene of its skin, so a skin used by three actors counts three
    // times, and a model without actors adds nothing to the totals.
    for (int i = 0; i < base->nbactor; ++i) {
        kq_tskin* skin = kq_actor_getskin(&base->actor[i]);
        if (skin != nullptr) total.add(skin->scn3d[0]);
    }
    int nodes = 0, keys = 0;
    for (int i = 0; i < base->nbpathfind; ++i) nodes += kq_pathfind_getnbnode(base->pathfind[i]);
    for (int i = 0; i < base->nbpath; ++i) keys += kq_path_getnbkey(base->path[i]);
    // The sum of the two list sizes; unlike base_forpictures, it does not leave out entries
    // without a picture.
    base_printnumber("Nb textures:", base->nbbitmap + kq_world3d_getnbmaterial3d(world));
    base_printnumber("Total objects:", total.objects);
    base_printnumber("Total faces:", total.faces);
    base_printnumber("Total triangles:", total.triangles);
    base_printnumber("Total vertexs:", total.points);
    base_printnumber("Total quatern animation keys:", total.quaterns);
    base_printnumber("Total morph animation keys:", total.morphs);
    base_printnumber("Nb sector:", nbsector);
    base_printnumber("Nb model:", base->nbmodel);
    base_printnumber("Nb actor:", base->nbactor);
    base_printnumber("Nb light:", base->nblight);
    base_printnumber("Nb shadow:", base->nbshadow);
    base_printnumber("Nb pathfind:", base->nbpathfind);
    base_printnumber("Nb pathfind node:", nodes);
    base_printnumber("Nb path:", base->nbpath);
    base_printnumber("Nb path key:", keys);
}
