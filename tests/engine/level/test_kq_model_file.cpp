// Model files: the writer's bytes, the round trip, reloads into the same cell, the older layouts as
// hand-built bytes, and missing or damaged chunks refused without leaks.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_model.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

// A "MDEL" chunk in any stored layout.
struct KqLegacyModel {
    int version = 6400;  // 0 writes no "VERS" chunk
    std::string name = "coach";
    // Clearing this or hasgani leaves the chunk out, to show how the reader reports a missing one.
    bool hasname = true;
    float radius = 12.0f, height = 170.5f;
    int mass = 40;
    bool hasgani = true;
    std::vector<std::pair<std::string, std::vector<int>>> groups = {{"idle", {0, 2}}, {"walk", {1}}};
    std::string gani;  // raw "GANI" payload in place of the groups when not empty

    std::string text(const std::string& value) const
    {
        // Version 0 falls below the limit too, so a file without a version chunk gets the old
        // fixed-size names.
        return version >= 6227 ? kq_chunckpacked(value) : kq_chunckfield(value);
    }

    std::string bytes() const
    {
        // The children follow the writer's order but leave out SKIN and FIEL, so a model read from
        // these bytes has neither skin nor field tree.
        std::string content;
        if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
        if (hasname) content += kq_chunckbytes("NAME", text(name));
        content += kq_chunckbytes("FLAG", kq_chunckint(KQ_MODEL_DYNAMICCOLLISION));
        content += kq_chunckbytes("DYNL", kq_chunckint(3));
        // Radius comes before height here, the reverse of the argument order of
        // kq_model_setcolcylinder. The mass follows only from 6232 on.
        std::string cylinder = kq_chunckfloats({radius, height});
        if (version >= 6232) cylinder += kq_chunckint(mass);
        content += kq_chunckbytes("CYLD", cylinder);
        if (hasgani) content += kq_chunckbytes("GANI", gani.empty() ? groupbytes() : gani);
        return kq_chunckbytes("MDEL", content);
    }

    std::string groupbytes() const
    {
        // The group count comes first, then for each group its name, its number of indices and the
        // indices. The default groups give 2, "idle", 2, 0, 2, "walk", 1, 1.
        std::string payload = kq_chunckint(static_cast<int>(groups.size()));
        for (const auto& [group, indices] : groups) {
            payload += text(group) + kq_chunckint(static_cast<int>(indices.size()));
            for (int index : indices) payload += kq_chunckint(index);
        }
        return payload;
    }
};

// Adds what the file tests share: a model with every chunk filled, its saved bytes caught in a
// memory file, and a search through the rows a read reports.
class KqModelFile : public KqLevelTest {
protected:
    // Takes the model as a parameter because some tests look at models of a second level.
    static std::vector<std::vector<int>> groupsof(const kq_tmodel* model)
    {
        std::vector<std::vector<int>> all;
        for (int g = 0; g < model->nbgroupanim; ++g)
            all.emplace_back(model->groupanim[g].index, model->groupanim[g].index + model->groupanim[g].nbindex);
        return all;
    }

    // A model with everything a file holds.
    kq_tmodel* fullmodel(const char* name)
    {
        kq_base_insertmodel(level, name);
        // A new model is appended, so it is the last record. The pointer holds only until the
        // array changes again.
        kq_tmodel* model = &level->model[level->nbmodel - 1];
        kq_model_insertskin(level, model, throughfile(bodyscene({{"Arm"}, {"Hand", 1.0f}})));
        for (const char* anim : {"stand", "walk", "run"}) addanim(model->skin, anim, 0, -1, 0, 1, 0);
        model->flag = KQ_MODEL_CYLINDEROBSTACLE | KQ_MODEL_DYNAMICGEOM;
        kq_model_setdynamiclighttype(model, 3);
        // Has to come after the skin, since inserting a skin fits the cylinder to the body and
        // would overwrite these sizes.
        kq_model_setcolcylinder(model, 181.5f, 22.25f);
        kq_model_setmass(model, 77);
        // Groups follow the animations, because an index that names no animation is refused.
        kq_model_insertgroupanim(model, "idle", 0);
        kq_model_insertgroupanim(model, "idle", 2);
        kq_model_insertgroupanim(model, "move", 1);
        model->field = kq_field_new();
        kq_field_insertkey(model->field, "Speed", "12", "");
        return model;
    }

    static std::string savedfile(kq_tmodel* model)
    {
        kq_filememory_directcreate("coach_wii.mdl");
        kq_model_save(model, "coach_wii.mdl");
        // The bytes are copied out before the uninstall takes the memory file away.
        std::string bytes = kq_memoryfilebytes("coach_wii.mdl");
        kq_filememory_uninstall("coach_wii.mdl");
        return bytes;
    }

    static bool printed(const std::vector<std::pair<std::string, int>>& rows, const std::string& line)
    {
        for (const auto& [text, color] : rows)
            if (text == line) return color == KQ_CHUNCKFORM_ERRORCOLOR;
        return false;
    }
};

TEST_F(KqModelFile, TheChunkHoldsItsChildrenInOrder)
{
    kq_tmodel* model = fullmodel("coach");
    const std::vector<KqChunck> top = kq_chunckchildren(written(model));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].tag, "MDEL");
    const std::vector<KqChunck> children = kq_chunckchildren(top[0].payload);
    std::vector<std::string> tags;
    for (const KqChunck& child : children) tags.push_back(child.tag);
    ASSERT_EQ(tags, (std::vector<std::string>{"VERS", "NAME", "FLAG", "DYNL", "CYLD", "SKIN", "GANI", "FIEL"}));
    EXPECT_EQ(children[0].payload, kq_chunckint(6400));
    EXPECT_EQ(children[1].payload, kq_chunckpacked("coach"));
    EXPECT_EQ(children[2].payload, kq_chunckint(KQ_MODEL_CYLINDEROBSTACLE | KQ_MODEL_DYNAMICGEOM));
    EXPECT_EQ(children[4].payload, kq_chunckfloats({22.25f, 181.5f}) + kq_chunckint(77));
    // The builder's default version is the 6400 that the writer stores, so its group bytes can
    // stand as the expected payload.
    KqLegacyModel expected;
    expected.groups = {{"idle", {0, 2}}, {"move", {1}}};
    EXPECT_EQ(children[6].payload, expected.groupbytes());
    // Without skin or tree the chunks are there, empty.
    kq_base_insertmodel(level, "bare");
    const std::vector<KqChunck> bare = kq_chunckchildren(kq_chunckchildren(written(&level->model[1]))[0].payload);
    EXPECT_EQ(bare[5].tag + bare[7].tag, "SKINFIEL");
    EXPECT_EQ(bare[5].payload.size() + bare[7].payload.size(), 0u);
}

TEST_F(KqModelFile, ASavedModelReadsBackWhole)
{
    const std::string bytes = savedfile(fullmodel("coach"));
    // Reading into an empty second level makes sure nothing can be left over from the model that
    // was saved.
    kq_tbase* other = kq_base_new();
    kq_tmodel* model = read(other, bytes);
    ASSERT_EQ(model, &other->model[0]);
    EXPECT_STREQ(model->name, "coach");
    EXPECT_EQ(model->flag, KQ_MODEL_CYLINDEROBSTACLE | KQ_MODEL_DYNAMICGEOM);
    EXPECT_EQ(model->dynamiclighttype, 3);
    EXPECT_EQ(model->cylinderheight, 181.5f);
    EXPECT_EQ(model->cylinderradius, 22.25f);
    EXPECT_EQ(model->mass, 77);
    EXPECT_EQ(groupsof(model), (std::vector<std::vector<int>>{{0, 2}, {1}}));
    EXPECT_STREQ(kq_model_getgroupanimname(model, 1), "move");
    // The key was inserted as the text "12" and is read as a number; -1 would mean it was not
    // found.
    EXPECT_EQ(kq_field_getnamedkeyint(model->field, "Speed", -1), 12);
    ASSERT_NE(kq_skin_getscn3d(model->skin, 0), nullptr);
    EXPECT_EQ(names(kq_skin_getscn3d(model->skin, 0)), (std::vector<std::string>{"Arm", "Hand"}));
    EXPECT_EQ(kq_skin_getnbanim(model->skin), 3);
    // Comparing whole files also covers what the checks above do not look at, such as the rest of
    // the skin's payload.
    EXPECT_EQ(savedfile(model), bytes) << "the same bytes again";
    freelevel(other);
    EXPECT_EQ(kq_model_load(level, "missing.mdl"), nullptr);
    EXPECT_EQ(kq_model_load(nullptr, "missing.mdl"), nullptr);
}

TEST_F(KqModelFile, AModelOfAKnownNameIsReloadedInItsCell)
{
    fullmodel("coach");
    kq_base_insertmodel(level, "mirror");
    addactor("a", 0);
    addactor("b", 1);
    KqLegacyModel file;
    // Names are matched without regard to case, so this finds "coach", and the record then takes
    // the file's spelling.
    file.name = "COACH";
    kq_tmodel* model = read(level, file.bytes());
    EXPECT_EQ(model, &level->model[0]);
    EXPECT_EQ(level->nbmodel, 2);
    EXPECT_STREQ(model->name, "COACH");
    EXPECT_EQ(model->skin, nullptr) << "the file has no skin: the old one is gone";
    EXPECT_EQ(model->field, nullptr);
    EXPECT_EQ(model->mass, 40);
    EXPECT_EQ(groupsof(model), (std::vector<std::vector<int>>{{0, 2}, {1}}));
    // The reload neither moves nor renumbers the cells, so both actors keep their models.
    EXPECT_EQ(actormodels(), (std::vector<int>{0, 1}));
    EXPECT_EQ(level->actor[1].model, &level->model[1]);
}

TEST_F(KqModelFile, OlderLayoutsAreRead)
{
    // Below 6227 names are 512-byte fields; below 6232 the cylinder has no mass.
    for (int version : {0, 6226, 6231, 6232}) {
        // 0 and 6226 lie below both limits, 6231 has packed names but no mass, and 6232 has both.
        KqLegacyModel file;
        file.version = version;
        // A name of its own for each version makes each read add a model; a repeated name would
        // reload the same cell, and the count at the end would not be 4.
        file.name = "v" + std::to_string(version);
        kq_tmodel* model = read(level, file.bytes());
        ASSERT_NE(model, nullptr) << version;
        EXPECT_EQ(model->name, file.name);
        EXPECT_EQ(model->flag, KQ_MODEL_DYNAMICCOLLISION);
        EXPECT_EQ(model->cylinderradius, 12.0f) << version;
        EXPECT_EQ(model->cylinderheight, 170.5f) << version;
        EXPECT_EQ(model->mass, version >= 6232 ? 40 : 0) << version;
        // The indices survive although the file brings no skin: reading does not drop entries that
        // name no animation, as kq_model_checkgroupanim does.
        EXPECT_EQ(groupsof(model), (std::vector<std::vector<int>>{{0, 2}, {1}})) << version;
        EXPECT_STREQ(kq_model_getgroupanimname(model, 0), "idle");
    }
    EXPECT_EQ(level->nbmodel, 4);
}

TEST_F(KqModelFile, MissingChunksAreReportedAndAddNothing)
{
    // With one model already there, a count of 1 after each refused read shows that nothing was
    // added and nothing else removed.
    kq_base_insertmodel(level, "kept");
    KqLegacyModel noname, nogani;
    noname.hasname = false;
    nogani.hasgani = false;
    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {kq_chunckbytes("MODL", ""), "kq_model_loadchunk() error: [MDEL] not found!"},
        {noname.bytes(), "kq_base_loadchunk() error: [NAME] not found in [MDEL]!"},
        {nogani.bytes(), "kq_base_loadchunk() error: [GANI] not found in [MDEL]!"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, int>> rows;
        EXPECT_EQ(read(level, c.bytes, &rows), nullptr) << c.line;
        EXPECT_TRUE(printed(rows, c.line)) << c.line;
        EXPECT_EQ(level->nbmodel, 1);
    }
}

TEST_F(KqModelFile, AReloadWithoutGroupsLeavesTheModelEmptied)
{
    kq_tmodel* model = fullmodel("coach");
    addactor("a", 0);
    KqLegacyModel file;
    file.hasgani = false;
    // The old contents are already gone when the missing chunk is noticed, so a null result does
    // not mean the model is unchanged.
    EXPECT_EQ(read(level, file.bytes()), nullptr);
    ASSERT_EQ(level->nbmodel, 1) << "removing it would renumber the actors' models";
    EXPECT_EQ(model->skin, nullptr);
    EXPECT_EQ(model->field, nullptr);
    EXPECT_EQ(model->nbgroupanim, 0);
    // The actor still points at a valid record, only an empty one.
    EXPECT_EQ(level->actor[0].model, model);
}

TEST_F(KqModelFile, DamagedGroupsAreRefusedAndEmptyOnesDropped)
{
    const std::string line = "kq_base_loadchunk() error: [GANI] damaged in [MDEL]!";
    // Each payload claims what it does not hold: a million groups with one begun, a million
    // indices with one present, then negative counts of indices and of groups.
    const std::string bigcount = kq_chunckint(1000000) + kq_chunckpacked("idle") + kq_chunckint(1);
    const std::string bigindices = kq_chunckint(1) + kq_chunckpacked("idle") + kq_chunckint(1000000) + kq_chunckint(1);
    const std::string negative = kq_chunckint(1) + kq_chunckpacked("idle") + kq_chunckint(-1);
    for (const std::string& gani : {bigcount, bigindices, negative, kq_chunckint(-5)}) {
        KqLegacyModel file;
        file.gani = gani;
        std::vector<std::pair<std::string, int>> rows;
        EXPECT_EQ(read(level, file.bytes(), &rows), nullptr);
        EXPECT_TRUE(printed(rows, line));
        // Unlike a reload, a refused new model is taken out of the level again.
        EXPECT_EQ(level->nbmodel, 0);
    }
    // An empty group would make a random pick divide by 0.
    KqLegacyModel file;
    file.groups = {{"empty", {}}, {"idle", {4}}};
    kq_tmodel* model = read(level, file.bytes());
    ASSERT_NE(model, nullptr);
    // The empty group is skipped and not kept as a gap, so idle becomes group 0.
    EXPECT_EQ(groupsof(model), (std::vector<std::vector<int>>{{4}}));
    EXPECT_EQ(kq_model_getrandomgroupanim(model, 0), 4);
}

TEST_F(KqModelFile, ACutFileIsReadNoFurtherThanItsBytes)
{
    const std::string bytes = written(fullmodel("coach"));
    kq_tbase* other = kq_base_new();
    // Steps of 97 bytes place the cuts at varied points, inside chunk headers as well as payloads,
    // without trying every length.
    for (size_t keep = 0; keep < bytes.size(); keep += 97) {
        std::string cut = bytes.substr(0, keep);
        // The size after the four-letter tag is set to the full length, so the chunk claims more
        // than the cut leaves. The guard skips the empty first cut, which has no header to change.
        if (cut.size() >= 8) kq_le_set32(cut.data() + 4, static_cast<uint32_t>(bytes.size()));
        // The result is ignored, since a cut may fall before or after what the reader requires;
        // what counts is that it stops at the end of the bytes.
        read(other, cut);
    }
    // Cuts that reach past the name all carry "coach" and land in the same cell, so repeated reads
    // cannot pile up models.
    EXPECT_LE(other->nbmodel, 1);
    freelevel(other);
}

} // namespace
