/*
 * Bakes exercise clips into animation files with the engine's own exporter, and loads such files
 * back to try them on a body's skin. For baking, the content tables give the clips of one sex,
 * each clip is sampled on that sex's rig, the frames become keys of a scene, and the scene's
 * export goes through a memory file into the stage folder. The check builds its paths with the
 * same member function as the baking, so both agree on where a file lies. Problems are added as
 * text to an error list, and work goes on with the next file where it can.
 */
#include "tools/datagen/body/datagen_animations.h"

#include <algorithm>

#include "engine/files/kq_file.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tools/datagen/body/datagen_bodies.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"

namespace {

constexpr char EXPORTMEMORYNAME[] = "datagen_animation.anm";

// The scene's animation file as the engine's export writes it.
std::string exportbytes(kq_tscn3d* scene)
{
    kq_filememory_directcreate(EXPORTMEMORYNAME);
    kq_scn3d_exportanim(scene, EXPORTMEMORYNAME);
    void* data = nullptr;
    int size = 0;
    // The bytes are copied into the string before the memory file is uninstalled, so the result
    // does not depend on the engine's buffer. A negative size counts as 0, since cast to size_t it
    // would become a huge length; the empty string that follows is reported by runset as a failed
    // write.
    kq_filememory_getbuffer(EXPORTMEMORYNAME, &data, &size);
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
    kq_filememory_uninstall(EXPORTMEMORYNAME);
    return bytes;
}

bool runset(datagen_tcontext& context, datagen_tsex sex)
{
    datagen_ttables tables;
    std::string error;
    std::vector<datagen_tclip> clips;
    // The clips are asked for only once the tables have been read, so error holds the reason of
    // whichever step failed first.
    if (!datagen_tables_readcontent((context.data / "content").string(), tables, error) || !datagen_recipe_clips(tables.exercises, sex, clips, error)) {
        context.errors.push_back(error);
        return false;
    }
    const datagen_trig rig = datagen_rig_make(sex);
    for (const datagen_tclip& clip : clips) {
        kq_tscn3d* scene = datagen_animations_scene(datagen_recipe_sample(clip, rig), rig);
        const std::string bytes = exportbytes(scene), member = datagen_animations_member(sex, clip.name);
        kq_scn3d_free(scene);
        // A file is registered only after it was saved. A failure is noted and the loop goes on,
        // so one run names every clip that could not be written.
        if (bytes.empty() || !datagen_savemember(context.stage() / member, bytes)) context.errors.push_back("cannot write " + member);
        else context.registerfile(member);
    }
    // This looks at the context's whole list, so an error noted there before this call also makes
    // the result false.
    return context.errors.empty();
}

// The skin a set's files go onto: the coach's for the women, the European man's for the men.
kq_tmodel* loadbody(kq_tbase* level, datagen_tsex sex)
{
    return kq_model_load(level, datagen_bodies_modelmember(sex == DATAGEN_FEMALE ? "Coach" : "TraineeEuropeanMan").c_str());
}

} // namespace

void datagen_animations_key(const datagen_tframe& frame, int segment, float key[7])
{
    // The engine turns a point by the transpose of the quaternion's matrix as we write it, so the
    // key holds the inverse (conjugate) rotation.
    const datagen_tvec3 p = frame.position[segment];
    const datagen_tquat q = frame.rotation[segment];
    // Place first, then the quaternion as x, y, z, w. Negating x, y and z inverts a rotation only
    // if the quaternion has unit length. A quarter turn about z, (0, 0, 0.707, 0.707), is keyed as
    // (0, 0, -0.707, 0.707).
    const float values[7] = {p.x, p.y, p.z, -q.x, -q.y, -q.z, q.w};
    std::copy(values, values + 7, key);
}

kq_tscn3d* datagen_animations_scene(const std::vector<datagen_tframe>& keys, const datagen_trig& rig)
{
    kq_tscn3d* scene = kq_scn3d_new();
    // Objects go in by segment number, which is what lets the loop below reach segment s as
    // obj3d[s].
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s) kq_scn3d_insertobj3d(scene, DATAGEN_SEGMENTNAMES[s], rig.pivot[s].x, rig.pivot[s].y, rig.pivot[s].z);
    for (int s = 0; s < DATAGEN_NBSEGMENT; ++s)
        for (size_t k = 0; k < keys.size(); ++k) {
            float v[7];
            datagen_animations_key(keys[k], s, v);
            const kq_teng3dquatern key{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
            // The frame's index is the key's time, so the keys of a segment run from 0 to
            // keys.size() - 1 without gaps.
            kq_obj3d_insertquaternanim(&scene->obj3d[s], static_cast<int>(k), &key);
        }
    // The keys went straight into the objects, so the scene's own frame count is brought up to
    // date once they are all in.
    kq_scn3d_updatenbmaxanim(scene);
    return scene;
}

const char* datagen_animations_prefix(datagen_tsex sex)
{
    return sex == DATAGEN_FEMALE ? "Female_" : "Male_";
}

std::string datagen_animations_member(datagen_tsex sex, const std::string& name)
{
    return std::string("animations/") + datagen_animations_prefix(sex) + name + ".anm";
}

bool datagen_animations_runfemale(datagen_tcontext& context)
{
    return runset(context, DATAGEN_FEMALE);
}

bool datagen_animations_runmale(datagen_tcontext& context)
{
    return runset(context, DATAGEN_MALE);
}

void datagen_animations_checkfile(kq_tscn3d* animation, kq_tskin* skin, const std::string& member, std::vector<std::string>& errors)
{
    // The longest object sets the frame count, and every segment is then held to it: in a file of
    // 60 frames, a segment with 59 keys is reported.
    const int frames = kq_scn3d_getnbmaxanim(animation);
    if (frames < 2) errors.push_back(member + ": " + std::to_string(frames) + " frame(s), an animation needs 2");
    int named = 0;
    for (int i = 0; i < animation->nbobj3d; ++i) {
        const kq_tobj3d* object = &animation->obj3d[i];
        const bool known = std::find_if(DATAGEN_SEGMENTNAMES.begin(), DATAGEN_SEGMENTNAMES.end(),
                                        [object](const char* name) { return std::string(name) == object->name; }) != DATAGEN_SEGMENTNAMES.end();
        if (!known) errors.push_back(member + ": object " + object->name + " is no segment of the body");
        else if (object->nbquatern != frames) errors.push_back(member + ": " + object->name + " lacks keys");
        // The bool adds 1 for a segment and 0 for a stranger, so strangers do not help to reach
        // the expected count.
        named += known;
    }
    if (named != DATAGEN_NBSEGMENT) errors.push_back(member + ": " + std::to_string(named) + " of the " + std::to_string(DATAGEN_NBSEGMENT) + " segments");
    kq_tscn3d* body = kq_skin_getscn3d(skin, 0);
    if (body == nullptr) return;
    // Taken before the insertion, because the skin may already carry keys: with 30 there and a
    // file of 60 frames, each segment must end up with 90.
    const int before = kq_scn3d_getnbmaxanim(body);
    kq_skin_insertanim(skin, animation, member.c_str());
    for (const char* name : DATAGEN_SEGMENTNAMES) {
        kq_tobj3d* object = kq_scn3d_getnamedobj3d(body, name);
        if (object == nullptr || object->nbquatern != before + frames) errors.push_back(member + ": the skin's " + name + " took no keys");
    }
    // Off again, so that one skin takes every file in turn.
    kq_skin_deleteanim(skin, kq_skin_getnbanim(skin) - 1);
}

void datagen_animations_validate(const datagen_tvalidation&, std::vector<std::string>& errors)
{
    datagen_ttables tables;
    std::string error;
    if (!datagen_tables_readfields(datagen_field_load, tables, error)) {
        errors.push_back(error);
        return;
    }
    // Each sex gets a scratch level whose body is loaded once and then serves all the files of
    // that sex, which works because checkfile removes the animation it inserted.
    for (datagen_tsex sex : {DATAGEN_FEMALE, DATAGEN_MALE}) {
        kq_tbase* level = kq_base_new();
        kq_tmodel* body = loadbody(level, sex);
        // A missing body is reported once per sex. The files are still loaded one by one, so those
        // that do not load are named as well.
        if (body == nullptr) errors.push_back(std::string("no body to put the ") + datagen_animations_prefix(sex) + " animations on");
        for (const std::string& name : datagen_recipe_names(tables.exercises, sex)) {
            const std::string member = datagen_animations_member(sex, name);
            kq_tscn3d* animation = kq_scn3d_load(member.c_str());
            if (animation == nullptr) errors.push_back(member + ": does not load");
            else if (body != nullptr) datagen_animations_checkfile(animation, kq_model_getskin(body), member, errors);
            kq_scn3d_free(animation);
        }
        kq_base_free(level);
    }
}
