// The pack, the per-directory lists, the linked blobs, the validator and the hash lists of the
// data build: the build's own outputs, and fresh builds made by running datagen.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "linked_data.h"
#include "tests/support/kq_siblingprogram.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/pack/datagen_pack.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

using DatagenPackTest = DatagenTest;

// datagen, run from the build folder (the tests' working folder).
const std::string DATAGEN = kq_programcommand("./bin/datagen");

// Runs datagen; its exit status.
int datagen(const std::string& arguments)
{
    return std::system((DATAGEN + " " + arguments + " > /dev/null 2>&1").c_str());
}

std::string output(const std::string& arguments)
{
    std::string text;
    if (FILE* pipe = popen((DATAGEN + " " + arguments + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

// A whole data build into the folder's "out" and "generated", stage by stage, what it prints into
// "console.txt"; all but the validation, which the build's own data, equal to it, has passed (the
// validator runs on it below, once a difference is planted: a run of it takes half a minute in the
// sanitized build).
int freshbuild(const KqTempDir& folder)
{
    for (const datagen_tstage& stage : datagen_stage_all()) {
        if (std::string(stage.name) == "validate") continue;
        const int status = std::system((DATAGEN + " --stage " + stage.name + " --data " KQ_DATA_DIR " --out " +
                                        folder.path() + "/out --generated " + folder.path() + "/generated >> " +
                                        folder.path() + "/console.txt 2>&1")
                                           .c_str());
        if (status != 0) return status;
    }
    return 0;
}

std::string hashlist(const KqTempDir& folder)
{
    const std::string list = folder.path() + "/hashes.txt";
    EXPECT_EQ(datagen("--hashes " + list + " --out " + folder.path() + "/out --generated " + folder.path() + "/generated"), 0);
    return folder.read("hashes.txt");
}

datagen_tregistry buildregistry()
{
    datagen_tregistry registry;
    std::string error;
    EXPECT_TRUE(datagen_registry_read(KQ_DATA_OUT, "validate", registry, error)) << error;
    return registry;
}

TEST_F(DatagenPackTest, TheMountedPackOpensEveryStagedFileWithItsBytes)
{
    datagen_tregistry registry = buildregistry();
    ASSERT_GE(registry.files.size(), 7 + DATAGEN_MINIGAME_FILES.size() + DATAGEN_ENTITY_FILES.size() + 3 * 5);
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    for (const std::string& member : registry.files) {
        std::string staged, packed;
        ASSERT_TRUE(kq_hostfile_read(std::string(KQ_DATA_OUT "/stage/") + member, staged)) << member;
        EXPECT_TRUE(datagen_validate_readfile(member.c_str(), packed)) << member;
        EXPECT_EQ(packed, staged) << member;
    }
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
}

TEST_F(DatagenPackTest, TheLinkedBlobsAreTheirStagedFiles)
{
    int count = 0;
    for (const kq_tlinkeddata* blob = kq_linkeddata; blob->member != nullptr; ++blob, ++count) {
        std::string staged;
        ASSERT_TRUE(kq_hostfile_read(std::string(KQ_DATA_OUT "/stage/") + blob->member, staged)) << blob->member;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob->bytes), static_cast<size_t>(blob->size)), staged) << blob->member;
    }
    EXPECT_EQ(count, kq_linkeddata_count);
    EXPECT_EQ(static_cast<size_t>(count), buildregistry().blobs.size());
}

TEST_F(DatagenPackTest, BlobSourceHoldsEveryByteAndItsEntry)
{
    std::vector<datagen_tblob> blobs = {{"kq_blob_table", "texts/en.txt", std::string("\0\xff\x01", 3)}};
    std::string source = datagen_blobs_source(blobs), header = datagen_blobs_header(blobs);
    EXPECT_NE(source.find("const unsigned char kq_blob_table[] = {\n0,255,1,\n};"), std::string::npos) << source;
    EXPECT_NE(source.find("{\"texts/en.txt\", kq_blob_table, kq_blob_table_size},\n    {nullptr, nullptr, 0},"), std::string::npos);
    EXPECT_NE(header.find("constexpr int kq_blob_table_size = 3;"), std::string::npos) << header;
    EXPECT_NE(header.find("constexpr int kq_linkeddata_count = 1;"), std::string::npos);
}

// Each directory's lists are keyed "1".."n" (sounds from 0) from what the stages registered.
TEST_F(DatagenPackTest, PerDirectoryListsComeFromTheRegisteredEntries)
{
    datagen_tregistry registry;
    std::string error;
    ASSERT_TRUE(datagen_registry_parse("directory config/Menu\ndirectory config/Workout\n"
                                       "list config/Menu SpriteSets GUI_Common\nlist config/Workout SpriteSets GUI_Workout\n"
                                       "list config/Menu SpriteSets GUI_Menu\n"
                                       "sound config/Menu Ambiant 0.5 Ambiant.snd Ambiant2.snd\n",
                                       registry, error))
        << error;
    KqTempDir staged;
    datagen_tcontext context;
    context.out = staged.path();
    datagen_pack_writelists(registry, context);
    EXPECT_EQ(context.errors, std::vector<std::string>{});
    EXPECT_EQ(context.registry.size(), 10u);
    DVDHostSetRoot((staged.path() + "/stage").c_str());
    kq_tfield* sets = datagen_field_load("config/Menu/SpriteSets.cfg");
    kq_tfield* sounds = datagen_field_load("config/Menu/Sounds.cfg");
    kq_tfield* particles = datagen_field_load("config/Workout/Particles.cfg");
    ASSERT_TRUE(sets && sounds && particles);
    EXPECT_EQ(kq_field_getnamedkeyint(sets, "SPRITESET_COUNT", 0), 2);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sets, "1"), "GUI_Common");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sets, "2"), "GUI_Menu");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sets, "SPRITESET_PATH"), "config/Sprites/");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sounds, "Name0"), "Ambiant");
    EXPECT_FLOAT_EQ(kq_field_getnamedkeyfloat(sounds, "Volume0", 0), 0.5f);
    EXPECT_EQ(kq_field_getnamedkeyint(sounds, "FileCount0", 0), 2);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sounds, "Filename0_1"), "Ambiant2.snd");
    EXPECT_EQ(kq_field_getnamedkeyint(particles, "PARTICLES_COUNT", 0), 0);
    EXPECT_GE(kq_field_getkeyindex(particles, "PARTICLES_COUNT"), 0);
    for (kq_tfield* field : {sets, sounds, particles}) kq_field_free(field);
}

TEST_F(DatagenPackTest, TheHashCompareNamesTheFileThatDiffers)
{
    const std::string a = "aa  Pelvora.dat\nbb  stage/config/Movies.cfg\n";
    EXPECT_EQ(datagen_hash_compare(a, a), "");
    EXPECT_EQ(datagen_hash_compare(a, "aa  Pelvora.dat\nbc  stage/config/Movies.cfg\n"), "stage/config/Movies.cfg");
    EXPECT_EQ(datagen_hash_compare(a, "aa  Pelvora.dat\n"), "stage/config/Movies.cfg");
    EXPECT_EQ(datagen_hash_compare("aa  Pelvora.dat\n", a), "stage/config/Movies.cfg");
}

// A fresh build in one process gives the same bytes everywhere as the build's own data, made stage by
// stage in processes of their own and side by side; a file changed after the pack was built is named
// by the compare and fails the validator.
TEST(DatagenBuild, AFreshBuildEqualsTheBuildsOwnAndTheValidatorFailsOnADifference)
{
    KqTempDir fresh, listed;
    ASSERT_EQ(freshbuild(fresh), 0) << fresh.read("console.txt");
    // What the stages print goes to their reports, so that the build's log keeps one line a stage.
    EXPECT_EQ(fresh.read("console.txt"), "");
    const std::string hashes = hashlist(fresh);
    EXPECT_NE(hashes.find("  Pelvora.dat\n"), std::string::npos);
    EXPECT_NE(hashes.find("  stage/config/Exercises/Exercises.cfg\n"), std::string::npos);
    const std::string built = listed.path() + "/hashes.txt";
    ASSERT_EQ(datagen("--hashes " + built + " --out " KQ_DATA_OUT " --generated " KQ_DATA_GENERATED), 0);
    EXPECT_EQ(hashes, listed.read("hashes.txt"));
    EXPECT_EQ(datagen("--compare " + fresh.path() + "/hashes.txt " + built), 0);

    fresh.write("out/stage/config/Music/Music.cfg", "MusicCount(\"0\",\"\")");
    hashlist(fresh);
    EXPECT_EQ(output("--compare " + built + " " + fresh.path() + "/hashes.txt"), "differs: stage/config/Music/Music.cfg\n");
    const std::string out = fresh.path() + "/out";
    EXPECT_NE(datagen("--stage validate --data " KQ_DATA_DIR " --out " + out + " --generated " + fresh.path() + "/generated"), 0);
    EXPECT_NE(fresh.read("out/validate.txt").find("error pack: config/Music/Music.cfg: the pack's bytes differ from the staged file"),
              std::string::npos);
    EXPECT_NE(fresh.read("out/timing.txt").find("validate "), std::string::npos);
    for (const datagen_tstage& stage : datagen_stage_all())
        EXPECT_TRUE(fresh.exists(std::string("out/reports/") + stage.name + ".txt")) << stage.name;
}

TEST(DatagenBuild, RefusesUnknownStagesAndBadContent)
{
    KqTempDir folder;
    EXPECT_NE(datagen("--stage frobnicate --data " KQ_DATA_DIR " --out " + folder.path() + " --generated " + folder.path()), 0);
    folder.write("data/content/motion.txt", "amplitude 0.5\nlimit strength 0.08\n");
    folder.write("data/content/exercises.txt", "RENFO_A 0 0 1 1 0 0 2 strength Stand\n");
    EXPECT_NE(datagen("--stage tables --data " + folder.path() + "/data --out " + folder.path() + "/out --generated " + folder.path()), 0);
    EXPECT_FALSE(folder.exists("out/registry/tables.txt"));
}

// What Ninja knows of a node of the build folder's graph: its producing step's inputs and the
// outputs of the steps that read it.
std::string query(const std::string& node)
{
    std::string text;
    if (FILE* pipe = popen((std::string(KQ_MAKE_PROGRAM) + " -t query " + node + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

// The stages the build tool would run again after a change to the source file: the stages whose
// registries follow from it in Ninja's graph, directly or through other registries.
std::set<std::string> stagesafter(const std::string& source)
{
    std::set<std::string> stages;
    std::deque<std::string> pending{source};
    while (!pending.empty()) {
        const std::string text = query(pending.front());
        pending.pop_front();
        std::istringstream lines(text.substr(std::min(text.find("  outputs:"), text.size())));
        for (std::string line; std::getline(lines, line);) {
            const std::string prefix = "    data/registry/", suffix = ".txt";
            if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + suffix.size()) continue;
            std::string stage = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
            if (stages.insert(stage).second) pending.push_back(line.substr(4));
        }
    }
    return stages;
}

// A change to the music table re-runs the tables and what reads them (and the audio that renders
// the tracks), never the fonts, pictures, bodies, animations or rooms.
TEST(DatagenBuild, TheMusicTableReRunsOnlyTheStagesThatDependOnIt)
{
    if (std::string(KQ_MAKE_PROGRAM).find("ninja") == std::string::npos) GTEST_SKIP() << "the graph is queried from Ninja";
    EXPECT_EQ(stagesafter(KQ_DATA_DIR "/content/music.txt"),
              (std::set<std::string>{"audio", "blobs", "pack", "tables", "texts", "validate"}));
    // The thumbnails pose the bodies with the idle animation their model files carry, so new
    // exercises leave them alone.
    EXPECT_EQ(stagesafter(KQ_DATA_DIR "/content/exercises.txt"),
              (std::set<std::string>{"animations", "blobs", "maleanimations", "pack", "tables", "texts", "validate"}));
}

// Every stage of the program is a step of the build, so none is skipped by the build tool. A step
// runs again when the generator's own code changes, not when the program is linked again after an
// edit of the engine or the game it links: the program is built before the step, never its input.
TEST(DatagenBuild, EveryStageHasItsBuildStepRunAgainOnlyForTheGeneratorsOwnCode)
{
    if (std::string(KQ_MAKE_PROGRAM).find("ninja") == std::string::npos) GTEST_SKIP() << "the graph is queried from Ninja";
    for (const datagen_tstage& stage : datagen_stage_all()) {
        const std::string text = query(std::string("data/registry/") + stage.name + ".txt");
        const size_t start = text.find("  input: CUSTOM_COMMAND");
        ASSERT_NE(start, std::string::npos) << stage.name << " has no build step";
        const std::string inputs = text.substr(start, text.find("  outputs:") - start);
        const std::string explicitinputs = inputs.substr(0, inputs.find("    || "));
        EXPECT_NE(explicitinputs.find("libkq_datagen.a"), std::string::npos) << stage.name;
        EXPECT_EQ(explicitinputs.find("bin/datagen"), std::string::npos) << stage.name;
    }
}

// The products the game and the tests read are the build's outputs, so a deleted one is made again.
TEST(DatagenBuild, ThePackAndTheLinkedBlobsAreProductsOfTheirStages)
{
    if (std::string(KQ_MAKE_PROGRAM).find("ninja") == std::string::npos) GTEST_SKIP() << "the graph is queried from Ninja";
    for (const char* product : {"data/Pelvora.dat", "generated/linked_data.cpp", "generated/linked_data.h"})
        EXPECT_NE(query(product).find("  input: CUSTOM_COMMAND"), std::string::npos) << product;
}

TEST(DatagenBuild, SeedsFollowTheNamesAlone)
{
    EXPECT_EQ(datagen_stage_seed("audio", "Music_Sunrise"), datagen_stage_seed("audio", "Music_Sunrise"));
    EXPECT_NE(datagen_stage_seed("audio", "Music_Sunrise"), datagen_stage_seed("audio", "Music_Skyline"));
    EXPECT_NE(datagen_stage_seed("audio", "x"), datagen_stage_seed("gui", "x"));
}

} // namespace
