// Event boxes: the record and its coupled size and radius, copy and release, the "EVTB" chunk with
// its older layouts and damaged forms, the level's list of event boxes and the script names.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_eventbox.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_script_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

using Rows = std::vector<std::pair<std::string, int>>;

// Tests hand their boxes to keep, and the callback registered in SetUp frees them. A box that the
// level owns, or that a test frees by hand, must not be left in the list, or it is freed twice.
// The helpers written and read pass through files held in memory and uninstall them afterwards, so
// the same file names serve again and again within one test.
class KqEventbox : public KqLevelTest {
protected:
    std::vector<kq_teventbox*> boxes;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        // The second callback captures this rather than a copy of the list, so it sees the boxes
        // added while the test runs.
        use([] {}, [this] {
            for (kq_teventbox* box : boxes) kq_eventbox_free(box);
        });
    }

    // Returns the pointer it was given, so an allocation can be wrapped in place. A box bound for
    // kq_base_inserteventbox must not pass through here, since the level frees its own.
    kq_teventbox* keep(kq_teventbox* box)
    {
        boxes.push_back(box);
        return box;
    }

    // A box with every field set away from its defaults.
    kq_teventbox* fullbox()
    {
        kq_teventbox* box = keep(kq_eventbox_new());
        kq_eventbox_setname(box, "door_trigger");
        box->flag = 0x5;
        kq_eventbox_setfirstpos(box, 1.5f, -2.0f, 300.25f);
        kq_eventbox_settype(box, KQ_EVENTBOX_SPHERE);
        kq_eventbox_setcollisionid(box, 6);
        kq_eventbox_setsize(box, 10, 20, 30);
        // Written straight into the field after kq_eventbox_setsize, which would have set the
        // radius to about 37.4, the root of 100 + 400 + 900. The mismatch lets a round trip tell a
        // stored radius from a recomputed one.
        box->radius = 99.0f;
        kq_eventbox_setang(box, 100, 2048, -7);
        // The tree becomes the box's own and is not freed separately by the tests.
        box->field = kq_field_new();
        kq_field_insertkey(box->field, "Sound", "door.wav", "");
        return box;
    }

    // Saves one box as a bare chunk and returns the file's bytes. A null box is accepted too, and
    // gives the chunk with no payload.
    static std::string written(kq_teventbox* box)
    {
        kq_filememory_directcreate("e.evb");
        int handle = -1;
        // Mode 0 opens for writing here, while the level section below is read back with mode 1.
        kq_file_open("e.evb", &handle, 0);
        kq_eventbox_savechunck(box, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("e.evb");
        kq_filememory_uninstall("e.evb");
        return bytes;
    }

    // Loads a box from raw bytes and returns null when the loader refuses them. A box that loads
    // is kept for the fixture to free. The rows are replaced on each call, not appended, so a
    // caller sees the console output of its last load only.
    kq_teventbox* read(const std::string& bytes, Rows* rows = nullptr)
    {
        // The name matters beyond this helper, because the damage message starts with it and a
        // test compares that start.
        kq_filememory_directinstall("in.evb", bytes.data(), static_cast<int>(bytes.size()));
        kq_teventbox* box = nullptr;
        const Rows printed = consolerows([&] { box = kq_eventbox_load("in.evb"); });
        kq_filememory_uninstall("in.evb");
        if (rows != nullptr) *rows = printed;
        return box != nullptr ? keep(box) : nullptr;
    }
};

// An "EVTB" chunk as any version wrote it.
std::string legacybox(int version, bool withangles = true)
{
    std::string content;
    // Version 0 stands for a file with no "VERS" child at all, not for one that stores a zero.
    if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
    // The name's encoding changes at 6227: a 6226 box carries the plain field, a 6227 box the
    // packed form.
    content += kq_chunckbytes("NAME", version >= 6227 ? kq_chunckpacked("old") : kq_chunckfield("old"));
    content += kq_chunckbytes("FLAG", kq_chunckint(1));
    content += kq_chunckbytes("POS_", kq_chunckfloats({1, 2, 3}));
    // Negative on purpose: kq_eventbox_setradius would turn it into 0, so finding -4 after a load
    // shows that the value did not go through the setter.
    content += kq_chunckbytes("RADS", kq_chunckfloats({-4}));
    // Written for old versions as well, so that a loader which ignores the angles can be told from
    // a file that has none.
    if (withangles) content += kq_chunckbytes("ANGL", kq_chunckints({10, 20, 30}));
    return kq_chunckbytes("EVTB", content);
}

TEST_F(KqEventbox, ANewBoxIsADisabledCubeOfHalfSize100)
{
    kq_teventbox* box = keep(kq_eventbox_new());
    EXPECT_STREQ(kq_eventbox_getname(box), "No_name");
    // The distance from the centre to a corner of the cube: the root of 3 * 100 * 100.
    EXPECT_FLOAT_EQ(kq_eventbox_getradius(box), 173.20508f);
    EXPECT_EQ(kq_eventbox_isenabled(box), 0);
    EXPECT_EQ(box->currentsector, -1);
    float x, y, z;
    kq_eventbox_getsize(box, &x, &y, &z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({100, 100, 100}));
    kq_eventbox_enable(box);
    EXPECT_EQ(kq_eventbox_isenabled(box), 1);
    // Null boxes answer zeros and ignore changes.
    kq_eventbox_getfirstpos(nullptr, &x, &y, &z);
    // The three floats still held 100 from the call above, so the zero sum shows that a null box
    // has its outputs written, not skipped.
    EXPECT_EQ(x + y + z, 0.0f);
    kq_eventbox_setsize(nullptr, 1, 2, 3);
    EXPECT_EQ(kq_eventbox_getradius(nullptr), 0.0f);
    EXPECT_EQ(kq_eventbox_getcurrentsector(box), 0) << "scripts read 0 whatever the sector";
}

TEST_F(KqEventbox, SizeAndRadiusStayCoupled)
{
    // Negative sizes and radii become 0. The size (-5, 10, 0) is kept as (0, 10, 0) with radius
    // 10, and (3, 4, 12) gives the root of 9 + 16 + 144, which is 13. Setting a radius of 3
    // spreads it evenly as 3 / sqrt(3) = 1.7320508 on each axis, so that size leads back to the
    // same radius.
    const struct {
        bool radius;            // set the radius, else the size
        float values[3];
        float size[3], expectedradius;
    } cases[] = {
        {false, {-5, 10, 0}, {0, 10, 0}, 10.0f},
        {false, {3, 4, 12}, {3, 4, 12}, 13.0f},
        {true, {-1}, {0, 0, 0}, 0.0f},
        {true, {3}, {1.7320508f, 1.7320508f, 1.7320508f}, 3.0f},
    };
    for (const auto& c : cases) {
        // A new box for each row, so a row that sets one side of the pair starts from the defaults
        // and not from the row before.
        kq_teventbox* box = keep(kq_eventbox_new());
        if (c.radius)
            kq_eventbox_setradius(box, c.values[0]);
        else
            kq_eventbox_setsize(box, c.values[0], c.values[1], c.values[2]);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(box->size[i], c.size[i]) << c.values[0] << " axis " << i;
        EXPECT_FLOAT_EQ(box->radius, c.expectedradius) << c.values[0];
    }
}

TEST_F(KqEventbox, ACopyOwnsItsTreeAndNoWrapperAndTheFreeDeletesTheWrapperOnce)
{
    kq_teventbox* box = fullbox();
    kq_eventbox_setparentclass(box, kq_wrapper("box"), kq_logdeleter);
    box->currentsector = 4;
    // Moves the box away from its first position, so the copy's z of 9 can only come from the
    // current one, not from 300.25.
    kq_eventbox_setpos(box, 7, 8, 9);
    kq_teventbox* copy = kq_eventbox_copy(box);
    EXPECT_EQ(copy->flag, 0x5u);
    EXPECT_EQ(copy->pos[2], 9.0f);
    EXPECT_EQ(copy->currentsector, 4);
    // The wrapper belongs to one box only. If the copy shared it, freeing both boxes would delete
    // it twice.
    EXPECT_EQ(kq_eventbox_getparentclass(copy), nullptr);
    ASSERT_NE(copy->field, nullptr);
    // Each box frees its own tree, so the copy needs another one with the same content.
    EXPECT_NE(copy->field, box->field);
    EXPECT_EQ(kq_field_getnamedkeyint(copy->field, "Sound", -1), kq_field_getnamedkeyint(box->field, "Sound", -1));
    kq_eventbox_free(copy);
    EXPECT_TRUE(kq_deletedwrappers().empty());
    // The box is freed by hand on the next line, so it has to leave the list first. It is the only
    // entry, as the copy was never kept.
    boxes.clear();
    kq_eventbox_free(box);
    EXPECT_EQ(kq_deletedwrappers(), std::vector<std::string>{"box"});
    EXPECT_EQ(kq_eventbox_copy(nullptr), nullptr);
}

TEST_F(KqEventbox, TheChunkHoldsItsChildrenInOrderAndReadsBackWithoutItsPosition)
{
    kq_teventbox* box = fullbox();
    // The current position differs from the first one, so the checks on "POS_" and on the loaded
    // box show that only the first position is saved.
    kq_eventbox_setpos(box, 50, 60, 70);
    const std::string bytes = written(box);
    const std::vector<KqChunck> top = kq_chunckchildren(bytes);
    ASSERT_EQ(top.size(), 1u);
    std::vector<std::string> tags;
    for (const KqChunck& child : kq_chunckchildren(top[0].payload)) tags.push_back(child.tag);
    // The order is part of the format: a tree placed before the settings is not found when the box
    // is read, as the test of damaged chunks shows.
    EXPECT_EQ(tags, (std::vector<std::string>{"VERS", "NAME", "FLAG", "POS_", "TYPE", "CLID", "SIZE", "RADS", "ANGL",
                                              "FIEL"}));
    const std::vector<KqChunck> children = kq_chunckchildren(top[0].payload);
    // Index 3 is "POS_" and index 8 below is "ANGL", counted in the tag list above. A child added
    // in between moves both.
    EXPECT_EQ(children[3].payload, kq_chunckfloats({1.5f, -2.0f, 300.25f}));
    EXPECT_EQ(children[8].payload, kq_chunckints({100, 2048, -7}));

    kq_teventbox* loaded = read(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "door_trigger");
    EXPECT_EQ(loaded->flag, 0x5u);
    EXPECT_EQ(std::vector<float>(loaded->firstpos, loaded->firstpos + 3), std::vector<float>({1.5f, -2.0f, 300.25f}));
    EXPECT_EQ(std::vector<float>(loaded->pos, loaded->pos + 3), std::vector<float>({0, 0, 0}));
    EXPECT_EQ(loaded->currentsector, -1);
    EXPECT_EQ(loaded->type, KQ_EVENTBOX_SPHERE);
    EXPECT_EQ(loaded->collisionid, 6);
    EXPECT_EQ(std::vector<float>(loaded->size, loaded->size + 3), std::vector<float>({10, 20, 30}));
    EXPECT_EQ(loaded->radius, 99.0f) << "stored as read, not recomputed";
    EXPECT_EQ(std::vector<int>(loaded->ang, loaded->ang + 3), std::vector<int>({100, 2048, -7}));
    EXPECT_EQ(kq_field_getnamedkeyint(loaded->field, "Sound", -1), kq_field_getnamedkeyint(box->field, "Sound", -1));
    // Saving the loaded box again compares the whole chunk at once, including the parts that no
    // check above names.
    EXPECT_EQ(written(loaded), bytes) << "the same bytes again";
}

TEST_F(KqEventbox, ANullBoxWritesAnEmptyChunkThatReadsAsAnEmptyBox)
{
    const std::string bytes = written(nullptr);
    EXPECT_EQ(bytes, kq_chunckbytes("EVTB", ""));
    kq_teventbox* box = read(bytes);
    ASSERT_NE(box, nullptr);
    // The result is a zeroed box, not one with the defaults of kq_eventbox_new: the name is empty
    // instead of "No_name" and the size 0 instead of 100. Only the sector starts at -1.
    EXPECT_STREQ(box->name, "");
    EXPECT_EQ(box->currentsector, -1);
    // The bitwise or is zero only when all three fields are.
    EXPECT_EQ(box->flag | box->type | box->collisionid, 0u);
    EXPECT_EQ(box->radius + box->size[0] + box->size[1] + box->size[2], 0.0f);
    EXPECT_EQ(box->field, nullptr);
    // A whole-file save of no box writes no file.
    kq_eventbox_save(nullptr, "none.evb");
    EXPECT_EQ(kq_file_getsize("none.evb"), 0);
}

TEST_F(KqEventbox, OlderLayoutsChooseTheNameFormAndTheAngles)
{
    const struct {
        int version;
        bool angles;
    } cases[] = {{0, false}, {5713, false}, {5714, true}, {6226, true}, {6227, true}};
    // The versions stand in pairs on both sides of a change: angles count from 5714, the packed
    // name from 6227. Each file holds the same "ANGL" child, so the 0 expected for version 5713
    // means the loader passed over it.
    for (const auto& c : cases) {
        kq_teventbox* box = read(legacybox(c.version));
        ASSERT_NE(box, nullptr) << c.version;
        EXPECT_STREQ(box->name, "old") << c.version;
        EXPECT_EQ(box->ang[2], c.angles ? 30 : 0) << c.version;
        EXPECT_EQ(box->firstpos[1], 2.0f);
        EXPECT_EQ(box->radius, -4.0f) << "a stored negative radius is taken as it is";
        EXPECT_EQ(box->flag, 1u);
    }
}

TEST_F(KqEventbox, DamagedChunksAreRefused)
{
    Rows rows;
    EXPECT_EQ(read(kq_chunckbytes("EVTX", ""), &rows), nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::pair<std::string, int>{"kq_eventbox_loadchunck() error: [EVTB] not found!", 0x8000}));
    // A file with no bytes is refused like one with the wrong tag.
    EXPECT_EQ(read(""), nullptr);

    // Cut anywhere, or claiming a size past the file, the box is refused, the file named.
    const std::string whole = written(fullbox());
    std::string oversized = legacybox(6400);
    // Offset 4 is the size of the outer chunk, right behind its four-byte tag. The value is close
    // to the largest signed 32-bit number and far beyond the file's end.
    kq_le_set32(oversized.data() + 4, 0x7ffffff0);
    std::vector<std::string> damaged{oversized};
    // Cuts start at 8, where the outer tag and size are whole and only the payload is missing.
    // Steps of 7 share no factor with 4, so the cuts fall at every alignment inside the four-byte
    // values.
    for (size_t cut = 8; cut < whole.size(); cut += 7) damaged.push_back(whole.substr(0, cut));
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(read(bytes, &rows), nullptr);
        ASSERT_FALSE(rows.empty());
        // rfind with position 0 matches at the start only, so this compares the beginning of the
        // message and leaves the rest open.
        EXPECT_EQ(rows[0].first.rfind("in.evb damaged: [EVTB] claims ", 0), 0u) << rows[0].first;
    }
    // A short payload, and a tree before the settings, where it is not looked for.
    const std::string shortangles = kq_chunckbytes(
        "EVTB", kq_chunckbytes("VERS", kq_chunckint(6400)) + kq_chunckbytes("ANGL", std::string(6, '\x01')));
    // Six bytes cannot fill three angles. The box still loads and the angle stays 0, whereas bytes
    // of 1 taken as a value would show.
    EXPECT_EQ(read(shortangles)->ang[2], 0);
    // The tree is written by the real save function, so its chunk is well formed and only its
    // place before "FLAG" keeps it from being read.
    kq_tfield* tree = kq_field_new();
    kq_filememory_directcreate("t.fie");
    int handle = -1;
    kq_file_open("t.fie", &handle, 0);
    kq_field_savechunck(tree, handle);
    kq_file_close(handle);
    const std::string treebytes = kq_memoryfilebytes("t.fie");
    kq_filememory_uninstall("t.fie");
    kq_field_free(tree);
    const std::string before =
        kq_chunckbytes("EVTB", kq_chunckbytes("VERS", kq_chunckint(6400)) + treebytes +
                                   kq_chunckbytes("FLAG", kq_chunckint(1)));
    EXPECT_EQ(read(before)->field, nullptr);
}

TEST_F(KqEventbox, TheLevelOwnsItsListOfBoxes)
{
    EXPECT_EQ(kq_base_getnbeventbox(level), 0);
    EXPECT_EQ(level->eventbox, nullptr);
    // These three are not passed to keep, because the level takes them over when they are
    // inserted.
    kq_teventbox* a = kq_eventbox_new();
    kq_teventbox* b = kq_eventbox_new();
    kq_teventbox* c = kq_eventbox_new();
    kq_eventbox_setname(a, "Door");
    kq_eventbox_setname(b, "door");
    kq_eventbox_setparentclass(a, kq_wrapper("a"), kq_logdeleter);
    for (kq_teventbox* box : {a, b, c}) kq_base_inserteventbox(level, box);
    // Inserting null adds no entry, as the count of 3 shows.
    kq_base_inserteventbox(level, nullptr);
    EXPECT_EQ(kq_base_getnbeventbox(level), 3);
    EXPECT_EQ(kq_base_getindexedeventbox(level, 2), c);
    EXPECT_EQ(kq_base_getindexedeventbox(level, 3), nullptr);
    // Names are compared without regard to case and the first match wins. Both "Door" and "door"
    // fit here, so the answer is a, and b is found only once a has been deleted.
    EXPECT_EQ(kq_base_getnamedeventbox(level, "DOOR"), a);
    EXPECT_EQ(kq_base_geteventboxindex(level, b), 1);
    kq_teventbox* stranger = keep(kq_eventbox_new());
    // A box that is not in the list gives 0, which is also the index of the first box, so the
    // index alone does not prove membership.
    EXPECT_EQ(kq_base_geteventboxindex(level, stranger), 0);
    // Deleting frees the box, which the deleted wrapper of a shows. Index 5 is past the end and
    // changes nothing.
    kq_base_deleteeventbox(level, 0);
    kq_base_deleteeventbox(level, 5);
    EXPECT_EQ(kq_deletedwrappers(), std::vector<std::string>{"a"});
    EXPECT_EQ(kq_base_getnamedeventbox(level, "door"), b);
    kq_base_freeeventbox(level);
    EXPECT_EQ(kq_base_getnbeventbox(level), 0);
    // Freeing puts the list back to the null pointer of a new level, and the next insert has to
    // build it again.
    EXPECT_EQ(level->eventbox, nullptr);
    kq_base_inserteventbox(level, kq_eventbox_new());
    EXPECT_EQ(kq_base_getnbeventbox(level), 1) << "and the level's free takes this one";
    EXPECT_EQ(kq_base_getnbeventbox(nullptr), 0);
    EXPECT_EQ(kq_base_getnamedeventbox(nullptr, "door"), nullptr);
}

// The level's section holding its boxes, written alone into a file and read back into a level.
TEST_F(KqEventbox, TheLevelFileSectionAndTheMergeCarryTheBoxes)
{
    // The repeated "door" is deliberate: loading must keep both boxes, while the merge below must
    // bring over only one.
    for (const char* name : {"door", "lift", "door"}) {
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, name);
        kq_base_inserteventbox(level, box);
    }
    kq_eventbox_setcollisionid(kq_base_getindexedeventbox(level, 1), 4);
    kq_filememory_directcreate("s.bse");
    int handle = -1;
    kq_file_open("s.bse", &handle, 0);
    kq_base_saveeventboxes(level, handle);
    kq_file_close(handle);
    const std::string bytes = kq_memoryfilebytes("s.bse");
    kq_filememory_uninstall("s.bse");
    EXPECT_EQ(kq_chunckchildren(bytes)[0].tag, "EVTB");

    // Returns what the section loader reports. The file is opened for reading, the whole file's
    // size is passed along, and the handle is closed before the file is uninstalled.
    auto load = [](kq_tbase* base, const std::string& file) {
        kq_filememory_directinstall("in.bse", file.data(), static_cast<int>(file.size()));
        int in = -1;
        kq_file_open("in.bse", &in, 1);
        const bool read = kq_base_loadeventboxes(base, in, static_cast<int>(file.size()), 0);
        kq_file_close(in);
        kq_filememory_uninstall("in.bse");
        return read;
    };
    kq_tbase* other = kq_base_new();
    EXPECT_TRUE(load(other, bytes));
    ASSERT_EQ(kq_base_getnbeventbox(other), 3);
    EXPECT_STREQ(kq_base_getindexedeventbox(other, 2)->name, "door");
    EXPECT_EQ(kq_base_getindexedeventbox(other, 1)->collisionid, 4);

    kq_tbase* empty = kq_base_new();
    // A file without the section is no error: the load succeeds and the list stays null.
    EXPECT_TRUE(load(empty, kq_chunckbytes("PATH", kq_chunckint(0))));
    EXPECT_EQ(empty->eventbox, nullptr) << "no section, no list";
    std::string damaged = bytes;
    // Offset 8 is the first number of the section's payload, behind the tag and the size. A value
    // this large does not fit the file, so the load fails and leaves the level without boxes,
    // ready for the merge.
    kq_le_set32(damaged.data() + 8, 1000000);
    EXPECT_FALSE(load(empty, damaged));
    EXPECT_EQ(kq_base_getnbeventbox(empty), 0);

    // A merge appends copies of the boxes whose names the target lacks.
    kq_teventbox* kept = kq_eventbox_new();
    kq_eventbox_setname(kept, "LIFT");
    kq_base_inserteventbox(empty, kept);
    kq_base_mergeeventboxes(empty, other);
    // The source holds door, lift, door. The first door is copied, lift is skipped because "LIFT"
    // matches it without regard to case, and the second door is skipped because the target has one
    // by then. That makes 2 with the box already there.
    ASSERT_EQ(kq_base_getnbeventbox(empty), 2);
    EXPECT_EQ(kq_base_getindexedeventbox(empty, 0), kept);
    EXPECT_STREQ(kq_base_getindexedeventbox(empty, 1)->name, "door");
    // The target gets a copy of its own, so both levels can be freed one after the other.
    EXPECT_NE(kq_base_getindexedeventbox(empty, 1), kq_base_getindexedeventbox(other, 0));
    freelevel(other);
    freelevel(empty);
}

class KqEventboxScript : public KqScriptFixture<KqEventbox> {};

// The order counts, since the table is checked against it. The suffix tells the kind of result: v
// for those that return a pointer, f for the float of getradius.
const char* const eventboxnames = R"(
ginstall getparentclass:v setparentclass new:v load:v loadchunck:v save savechunck free copy:v getname:v setname
getfield:v setfield getcurrentsector enable disable isenabled getfirstpos setfirstpos getpos setpos gettype settype
getradius:f setradius getsize setsize getang setang getcollisionid setcollisionid test testcol3dcylinder
testcol3dsphere
)";

TEST_F(KqEventboxScript, EveryNameIsRegisteredInItsOrderAndByTheScriptTools)
{
    // The list holds 35 names and ends with the one given last, so a new script function means
    // changing the list, the count and possibly the last name.
    kq_expectnametable(kq_eventbox_ginstall, "kq_eventbox_", eventboxnames, 35, "kq_eventbox_testcol3dsphere");
}

TEST_F(KqEventboxScript, NullBoxesAreReportedAndOutArgumentsComeBack)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim b,void
dim r,int
dim x,float
dim y,float
dim z,float
dim nx,float
dim ny,float
dim nz,float
label get
  callcfunction kq_eventbox_getpos,b,x,y,z
  mov r,$d0
  ret
label trigger
  callcfunction kq_eventbox_test,b,0.0,0.0,0.0,0.0,0.0,200.0,7.0,-1
  mov r,$d0
  ret
label push
  callcfunction kq_eventbox_testcol3dsphere,b,1,104.0,0.0,0.0,10.0,x,y,z,nx,ny,nz
  mov r,$d0
  ret
)",
                                      kq_eventbox_ginstall);
    // Values the call would not produce by itself: r must change to 0, while x must keep its 3.
    cell("main::r")->value.i = 5;
    cell("main::x")->value.f = 3.0f;
    // The script's b has not been set yet, so the function gets a null box.
    EXPECT_NE(run(gel, "get").find("Error C file:\"kq_eventbox\""), std::string::npos);
    EXPECT_EQ(cell("main::r")->value.i, 0);
    EXPECT_EQ(cell("main::x")->value.f, 3.0f) << "untouched for a null box";

    kq_teventbox* box = keep(kq_eventbox_new());
    kq_eventbox_setpos(box, 4, 5, 6);
    // Script cells hold pointers as integers, hence the cast.
    cell("main::b")->value.p = reinterpret_cast<kq_ptrint>(box);
    EXPECT_EQ(run(gel, "get"), "");
    EXPECT_EQ(cell("main::z")->value.f, 6.0f);

    // The segment, a float not read, then the steps: -1 takes the end alone, inside a trigger.
    kq_eventbox_setpos(box, 0, 0, 0);
    // A new box is disabled and would not answer the trigger test. Its collision id is left alone,
    // as only a box with id 0 acts as a trigger.
    kq_eventbox_enable(box);
    run(gel, "trigger");
    EXPECT_EQ(cell("main::r")->value.i, 0) << "the end (0, 0, 200) lies outside";
    // With a half size of 250 along z, the end at 200 now lies inside.
    kq_eventbox_setsize(box, 100, 100, 250);
    run(gel, "trigger");
    EXPECT_EQ(cell("main::r")->value.i, 1);

    kq_eventbox_setsize(box, 100, 100, 100);
    // The id has to share a bit with the mask 1 that the script passes, or the push would not take
    // this box.
    kq_eventbox_setcollisionid(box, 1);
    EXPECT_EQ(run(gel, "push"), "");
    EXPECT_EQ(cell("main::r")->value.i, 1);
    // The sphere's centre at 104 is 4 from the face at x = 100, less than its radius of 10, so it
    // is moved out to 100 + 10 along the face's normal.
    EXPECT_EQ(cell("main::x")->value.f, 110.0f);
    EXPECT_EQ(cell("main::nx")->value.f, 1.0f);
}

} // namespace
