// Models in files: the "MDEL" chunk (version, name, flags, light type, cylinder, skin, animation
// groups, property tree) as written now and as older versions stored it, and whole-file load and
// save.
#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_progress.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"

namespace {

// Versions where the layout changes.
enum : int {
    // Matters only for inlined models: a model chunk of any version below MODEL_V_PACKEDNAME has
    // 512-byte group names.
    MODEL_V_GROUPNAME512 = 2052,  // below: group names are 256 raw bytes
    MODEL_V_PACKEDNAME = 6227,  // below: names are 512-byte fields
    MODEL_V_MASS = 6232,        // from here: the cylinder is followed by the mass
};

constexpr int MODEL_INTBYTES = 4;
constexpr int MODEL_OLDGROUPNAME = 256;
// The smallest packed string: its two lengths and one packed byte.
constexpr int MODEL_MINPACKEDNAME = KQ_CHUNCKFORM_MINTEXT - KQ_FILECHUNCK_HEADERSIZE;

// Passed through all the read functions, which choose the layout by version; end bounds the chunk
// searches.
struct modelreader {
    int handle;
    int end;
    int version;
    bool inlined = false;  // a model inline in an old level file, whose oldest group names were shorter
};

int model_readint(const modelreader& reader)
{
    int value = 0;
    kq_filechunck_readint(reader.handle, &value);
    return value;
}

template <size_t N>
void model_readname(const modelreader& reader, char (&name)[N])
{
    // N comes from the destination array, so the limit follows the buffer's real size.
    if (reader.version >= MODEL_V_PACKEDNAME)
        kq_filechunck_readpackedstring(reader.handle, name, N);
    else
        kq_filechunck_readstring(reader.handle, name, N);
}

// The chunk's name; false when there is none.
template <size_t N>
bool model_readnamechunk(const modelreader& reader, char (&name)[N])
{
    if (kq_filechunck_openread(reader.handle, reader.end, "NAME", 0) < 0) return false;
    model_readname(reader, name);
    kq_filechunck_close(reader.handle);
    return true;
}

void model_readsettings(const modelreader& reader, kq_tmodel* model)
{
    // Settings are optional: without a "FLAG" or "CYLD" chunk the cell keeps the values it had
    // after model_takecell.
    int value = 0;
    if (kq_chunckform_readint(reader.handle, reader.end, "FLAG", 0, &value)) model->flag = static_cast<uint32_t>(value);
    kq_chunckform_readint(reader.handle, reader.end, "DYNL", 0, &model->dynamiclighttype);
    if (kq_filechunck_openread(reader.handle, reader.end, "CYLD", 0) < 0) return;
    // Radius comes before height, the reverse of kq_model_setcolcylinder's parameters;
    // model_writecylinder uses the same order.
    kq_filechunck_readfloat(reader.handle, &model->cylinderradius);
    kq_filechunck_readfloat(reader.handle, &model->cylinderheight);
    // The setter clamps what the file holds, so a stored 300 becomes 255. Older versions leave the
    // mass as it was.
    if (reader.version >= MODEL_V_MASS) kq_model_setmass(model, model_readint(reader));
    kq_filechunck_close(reader.handle);
}

template <size_t N>
void model_readgroupname(const modelreader& reader, char (&name)[N])
{
    if (!reader.inlined || reader.version >= MODEL_V_GROUPNAME512) {
        model_readname(reader, name);
        return;
    }
    // The raw field need not hold a terminator, so the last of its 256 bytes is overwritten with
    // one.
    kq_filechunck_read(reader.handle, name, MODEL_OLDGROUPNAME);
    name[MODEL_OLDGROUPNAME - 1] = '\0';
}

int model_groupnamebytes(const modelreader& reader)
{
    // The least space a group name takes in the file, used to bound the group count. The version
    // tests must stay in step with model_readgroupname and model_readname.
    if (reader.version >= MODEL_V_PACKEDNAME) return MODEL_MINPACKEDNAME;
    return !reader.inlined || reader.version >= MODEL_V_GROUPNAME512 ? KQ_FILECHUNCK_STRINGSIZE : MODEL_OLDGROUPNAME;
}

// One group: its name and indices, appended unless it has none (an empty group would make a random
// pick divide by 0). False when its index count does not fit the chunk.
bool model_readgroup(const modelreader& reader, kq_tmodel* model)
{
    // The name is read into a local buffer because a cell is added only once the index count
    // proves valid and not zero.
    char name[KQ_MODEL_NAMESIZE];
    model_readgroupname(reader, name);
    const int count = model_readint(reader);
    // Checked before the array is created, so a damaged count cannot ask for a huge allocation.
    if (!kq_chunckform_validcount(reader.handle, count, MODEL_INTBYTES)) return false;
    if (count == 0) return true;
    auto* group = static_cast<kq_tmodelgroupanim*>(
        kq_array_insertcelldebug(&model->nbgroupanim, reinterpret_cast<void**>(&model->groupanim),
                                 sizeof(kq_tmodelgroupanim), model->nbgroupanim, kq_modelsource, __LINE__));
    kq_str_copy(group->name, name);
    kq_array_createdebug(&group->nbindex, reinterpret_cast<void**>(&group->index), sizeof(int32_t), count,
                         kq_modelsource, __LINE__);
    for (int k = 0; k < count; ++k) group->index[k] = model_readint(reader);
    return true;
}

bool model_readgroups(const modelreader& reader, kq_tmodel* model)
{
    const int count = model_readint(reader);
    // An inlined model of version 2000 needs at least 256 + 4 = 260 bytes per group, so a count of
    // 4 (1040 bytes) does not fit in 1000 remaining bytes.
    if (!kq_chunckform_validcount(reader.handle, count, model_groupnamebytes(reader) + MODEL_INTBYTES))
        return false;
    // On failure the groups already read stay in the model; model_readcontent then empties or
    // deletes it.
    for (int g = 0; g < count; ++g)
        if (!model_readgroup(reader, model)) return false;
    return true;
}

// The groups, or the report of a missing or damaged "GANI"; false then.
bool model_readgani(const modelreader& reader, kq_tmodel* model)
{
    if (kq_filechunck_openread(reader.handle, reader.end, "GANI", 0) < 0) {
        kq_model_reportmissing("kq_base_loadchunk() error: [GANI] not found in [MDEL]!");
        return false;
    }
    const bool read = model_readgroups(reader, model);
    kq_filechunck_close(reader.handle);
    if (!read) kq_model_reportmissing("kq_base_loadchunk() error: [GANI] damaged in [MDEL]!");
    return read;
}

// The cell of that name emptied for a reload, else a new one; its index.
int model_takecell(kq_tbase* base, const char* name)
{
    // Returns an index, not a pointer, because inserting a model may move the array.
    kq_tmodel* existing = kq_base_getnamedmodel(base, name);
    if (existing == nullptr) {
        kq_base_insertmodel(base, name);
        return base->nbmodel - 1;
    }
    kq_model_release(base->world3d, existing);
    kq_base_releasewrappers(base->model, base->nbmodel);
    // Names compare without case, so "HERO" can reuse the cell of "hero"; the cell then takes the
    // file's spelling.
    kq_str_copy(existing->name, name);
    return kq_base_getmodelindex(base, existing);
}

kq_tmodel* model_readcontent(const modelreader& reader, kq_tbase* base)
{
    char name[KQ_MODEL_NAMESIZE];
    if (!model_readnamechunk(reader, name)) {
        kq_model_reportmissing("kq_base_loadchunk() error: [NAME] not found in [MDEL]!");
        return nullptr;
    }
    // Asked before model_takecell, since afterwards a model of that name exists in both cases.
    const bool reload = kq_base_getnamedmodel(base, name) != nullptr;
    const int index = model_takecell(base, name);
    kq_tmodel* model = &base->model[index];
    model_readsettings(reader, model);
    model->skin = kq_skin_loadchunck(base->world3d, reader.handle, reader.end, 0);
    const bool read = model_readgani(reader, model);
    // The open only tests that the chunk exists. It is closed again because kq_field_loadchunck
    // searches for it itself.
    if (read && kq_filechunck_openread(reader.handle, reader.end, "FIEL", 0) >= 0) {
        kq_filechunck_close(reader.handle);
        model->field = kq_field_loadchunck(reader.handle, reader.end, 0);
    }
    // The single reads do not report failure, so the file's damage state is tested once, after the
    // last of them. A new cell was appended last, so deleting it renumbers no other model.
    if (read && !kq_file_isdamaged(reader.handle)) return model;
    // A reloaded model stays, emptied: removing it would renumber the actors' models.
    if (reload)
        kq_model_release(base->world3d, model);
    else
        kq_base_deletemodel(base, index);
    return nullptr;
}

void model_writecylinder(const kq_tmodel* model, int handle)
{
    kq_filechunck_openwrite(handle, "CYLD");
    kq_filechunck_writefloat(handle, model->cylinderradius);
    kq_filechunck_writefloat(handle, model->cylinderheight);
    kq_filechunck_writeint(handle, model->mass);
    kq_filechunck_close(handle);
}

void model_writegroups(const kq_tmodel* model, int handle)
{
    kq_filechunck_openwrite(handle, "GANI");
    // The order here is the one model_readgroups expects: group count, then for each group its
    // name, index count and indices.
    kq_filechunck_writeint(handle, model->nbgroupanim);
    for (int g = 0; g < model->nbgroupanim; ++g) {
        const kq_tmodelgroupanim& group = model->groupanim[g];
        kq_filechunck_writepackedstring(handle, group.name);
        kq_filechunck_writeint(handle, group.nbindex);
        for (int k = 0; k < group.nbindex; ++k) kq_filechunck_writeint(handle, group.index[k]);
    }
    kq_filechunck_close(handle);
}

} // namespace

void kq_model_reportmissing(const char* line)
{
    kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR);
    kq_toolkithooks.console_window(-1, -1);
}

bool kq_model_readgroups(int handle, int end, int version, kq_tmodel* model)
{
    // Entry for models stored inline: no "GANI" chunk is opened, so the handle must already stand
    // at the group count.
    return model_readgroups(modelreader{handle, end, version, true}, model);
}

kq_tmodel* kq_model_loadchunck(kq_tbase* base, int handle, int end, int start)
{
    if (base == nullptr || kq_base_reportinstalled(base)) return nullptr;
    // Done before the chunk is searched, because an insertion may move the models. The level's
    // model wrappers are therefore gone even when the load fails.
    kq_base_releasewrappers(base->model, base->nbmodel);
    if (!kq_chunckform_openread(handle, end, "MDEL", start, "kq_model_loadchunk() error: [MDEL] not found!"))
        return nullptr;
    // Version 0 selects the oldest layouts until "VERS" is read.
    modelreader reader{handle, end, 0};
    kq_chunckform_readint(handle, end, "VERS", 0, &reader.version);
    kq_tmodel* model = model_readcontent(reader, base);
    kq_filechunck_close(handle);
    return model;
}

int kq_model_savechunck(kq_tmodel* model, int handle)
{
    if (model == nullptr) return 0;
    kq_filechunck_openwrite(handle, "MDEL");
    // The reader picks its layout from this number, so the engine version must be at least
    // MODEL_V_MASS for the mass and the packed group names to be read back.
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(handle, "NAME", model->name);
    kq_chunckform_writeint(handle, "FLAG", static_cast<int>(model->flag));
    kq_chunckform_writeint(handle, "DYNL", model->dynamiclighttype);
    model_writecylinder(model, handle);
    kq_skin_savechunck(model->skin, handle);
    // Written even with no groups, because the reader rejects a model without "GANI".
    model_writegroups(model, handle);
    kq_field_savechunck(model->field, handle);
    kq_filechunck_close(handle);
    return 0;
}

kq_tmodel* kq_model_load(kq_tbase* base, const char* filename)
{
    // The size also serves as the end bound of the chunk search. The handle starts at -1, so a
    // skipped open ends like a failed one.
    const int size = kq_file_getsize(filename);
    int handle = -1;
    if (base != nullptr && size > 0) kq_file_open(filename, &handle, 1);
    if (handle < 0) return nullptr;
    kq_tmodel* model = kq_model_loadchunck(base, handle, size, 0);
    kq_file_close(handle);
    return model;
}

void kq_model_save(kq_tmodel* model, const char* filename)
{
    if (model == nullptr) return;
    // kq_model_savechunck is passed as the callback that writes the content; a result other than 0
    // means the file was not saved.
    if (kq_chunckform_savefile(model, filename, kq_model_savechunck) != 0)
        kq_chunckform_reportunsaved("kq_model_save", filename);
}
