// "project.cfg": its layout, the round trip of the project field and the named fields, and how the
// reader applies, appends and ignores blocks.
#include <string>
#include <vector>

#include "tests/engine/editor/kq_baseed_project_fixture.h"

namespace {

// Writes project fields to a "project.cfg" held in memory and reads such files back. The
// "assetfield" block carries the keys of the project field itself, and each "projectfield" block
// carries one named field of the list. Exports are compared as whole text, imports by the keys the
// fields hold afterwards. SetUp puts a level in place because the reader does nothing without one,
// and tests assign the project field themselves before they export or import.
class KqBaseedProjectText : public KqBaseedProjectTest {
protected:
    void SetUp() override
    {
        KqBaseedProjectTest::SetUp();
        use([] { ptr_tbaseed.base = kq_base_new(); }, [] {});
    }

    // Each call puts its own text under the name the reader looks for, so a test can import
    // several texts one after the other.
    static void import(const std::string& text)
    {
        writefile("project.cfg", text);
        kq_baseed_importprojectfield();
    }
};

// An empty line parts the groups of keys. "level0" and "level1" stay together although their
// numbers differ, and so do "world" and "World" although their case differs. Each "model" opens a
// new group that takes the "skin" after it, while neighbouring "bitmap" keys share one.
TEST_F(KqBaseedProjectText, TheAssetBlockGroupsItsKeysWithEmptyLines)
{
    ptr_tbaseed.projectfield = newfield({{"kestrunedir", "../.."},
                                         {"cachedtexturedir", "textures"},
                                         {"level0", "a.bse"},
                                         {"level1", "b.bse"},
                                         {"world", "a,a.wld"},
                                         {"World", "b,b.wld"},
                                         {"model", "knight,all"},
                                         {"skin", "k.scn"},
                                         {"model", "horse,all"},
                                         {"bitmap", "sky,sky.tga,all"},
                                         {"bitmap", "sea,sea.tga,all"}});
    // The control is the second quoted argument of a line; for keys without one it is written as
    // an empty pair of quotes.
    kq_field_setindexedkeycontrol(ptr_tbaseed.projectfield, 0, "string");
    addfield({{"baseed_field", "No name"}, {"hp", "3"}});
    // This field has no name key, so no block could name it and none is written. The field before
    // it is literally named "No name" and does get its block.
    addfield({{"speed", "1"}});
    // The empty file is put in place first, so that the export has one to write into.
    writefile("project.cfg", "");
    kq_baseed_exportprojectfield();
    EXPECT_EQ(readfile("project.cfg"), "assetfield\n"
                                       "kestrunedir(\"../..\",\"string\")\n"
                                       "\n"
                                       "cachedtexturedir(\"textures\",\"\")\n"
                                       "\n"
                                       "level0(\"a.bse\",\"\")\n"
                                       "level1(\"b.bse\",\"\")\n"
                                       "\n"
                                       "world(\"a,a.wld\",\"\")\n"
                                       "World(\"b,b.wld\",\"\")\n"
                                       "\n"
                                       "model(\"knight,all\",\"\")\n"
                                       "skin(\"k.scn\",\"\")\n"
                                       "\n"
                                       "model(\"horse,all\",\"\")\n"
                                       "\n"
                                       "bitmap(\"sky,sky.tga,all\",\"\")\n"
                                       "bitmap(\"sea,sea.tga,all\",\"\")\n"
                                       "endassetfield\n"
                                       "\n"
                                       "projectfield(\"No name\")\n"
                                       "baseed_field(\"No name\",\"\")\n"
                                       "hp(\"3\",\"\")\n"
                                       "endprojectfield\n");
}

// Fields are matched by name when read, so a file written from the current project must change
// nothing and append nothing.
TEST_F(KqBaseedProjectText, AnUnchangedProjectReadsBackOntoItself)
{
    ptr_tbaseed.projectfield = newfield({{"level0", "a.bse"}, {"model", "knight,all"}});
    kq_field_setindexedkeycontrol(ptr_tbaseed.projectfield, 1, "string");
    kq_tfield* noname = addfield({{"baseed_field", "No name"}, {"hp", "3"}});
    kq_tfield* door = addfield({{"baseed_field", "door"}, {"open", "1"}});
    kq_tfield* nameless = addfield({{"speed", "1"}});
    writefile("project.cfg", "");
    kq_baseed_exportprojectfield();
    // The value is changed after the export. If the reader touched the nameless field it would be
    // seen here, because the value 2 would not survive.
    kq_field_setnamedkeyvalue(nameless, "speed", "2");
    kq_baseed_importprojectfield();
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), (std::vector<std::string>{"level0=a.bse", "model=knight,all"}));
    EXPECT_STREQ(kq_field_getindexedkeycontrol(ptr_tbaseed.projectfield, 1), "string");
    // A count of 4 would mean that the "No name" block had been appended as a new field and had
    // not found the field of that name.
    ASSERT_EQ(kq_baseed_getnbfield(), 3) << "\"No name\" found itself";
    // These pointers were taken before the import, so the checks also rely on the reader refilling
    // the existing fields and not swapping them for new ones.
    EXPECT_EQ(keysof(noname), (std::vector<std::string>{"baseed_field=No name", "hp=3"}));
    EXPECT_EQ(keysof(door), (std::vector<std::string>{"baseed_field=door", "open=1"}));
    EXPECT_EQ(keysof(nameless), std::vector<std::string>{"speed=2"}) << "not written, not changed";
}

// A block is collected first and takes effect at its own closing line, where it replaces all keys
// of its target. In the "DOOR" case the first block leaves a=1 and the second, found without
// regard to case, leaves only b=2. Quotes around names and values are optional.
TEST_F(KqBaseedProjectText, BlocksApplyAtTheirClosingLineToTheFieldTheyName)
{
    ptr_tbaseed.projectfield = newfield({{"level0", "a.bse"}});
    kq_tfield* door = addfield({{"baseed_field", "door"}, {"open", "1"}});
    // Each case gives the file's text and the state expected after it: the keys of the project
    // field, the names in the list, and the keys of "door".
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> project;
        std::vector<std::string> names;
        std::vector<std::string> door;
    } cases[] = {
        {"only comments and empty lines empty the project field", "assetfield\n; none\n\n# none\nendassetfield\n", {},
         {"door"}, {"baseed_field=door", "open=1"}},
        {"a missing field is appended with the block's keys",
         "projectfield(gate)\nbaseed_field(\"gate\",\"\")\nwide(\"2\",\"\")\nendprojectfield\n", {"level0=a.bse"},
         {"door", "gate"}, {"baseed_field=door", "open=1"}},
        {"the second block of a name replaces the first",
         "projectfield(\"DOOR\")\nbaseed_field(door)\na(1)\nendprojectfield\nprojectfield(door)\nbaseed_field(door)\nb(2)\n"
         "endprojectfield\n",
         {"level0=a.bse"}, {"door"}, {"baseed_field=door", "b=2"}},
        {"an asset block closed as a project field applies nothing",
         "projectfield(door)\nassetfield\nx(1)\nendprojectfield\n", {"level0=a.bse"}, {"door"}, {"baseed_field=door", "open=1"}},
        {"a block without its closing line is not applied", "assetfield\nx(1)\n", {"level0=a.bse"}, {"door"},
         {"baseed_field=door", "open=1"}},
        {"a projectfield line without name opens nothing", "projectfield\nx(1)\nendprojectfield\n", {"level0=a.bse"},
         {"door"}, {"baseed_field=door", "open=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same state. The fields are emptied and refilled in place, so
        // that door stays a valid pointer, and fields appended by an earlier case are removed from
        // the list.
        kq_field_deleteall(ptr_tbaseed.projectfield);
        kq_field_insertkey(ptr_tbaseed.projectfield, "level0", "a.bse", "");
        kq_field_deleteall(door);
        kq_field_insertkey(door, "baseed_field", "door", "");
        kq_field_insertkey(door, "open", "1", "");
        while (kq_baseed_getnbfield() > 1) kq_baseed_deleteindexedfield(1);
        import(c.text);
        EXPECT_EQ(keysof(ptr_tbaseed.projectfield), c.project);
        EXPECT_EQ(fieldnames(), c.names);
        EXPECT_EQ(keysof(door), c.door);
    }
    // The list is asked once more, to show that its first entry still holds what was checked
    // through door.
    EXPECT_EQ(keysof(kq_baseed_getindexedfield(0)), (std::vector<std::string>{"baseed_field=door", "open=1"}));
}

// Every step leaves the project field as it was. The asset block used without a level would
// otherwise have emptied it, as the first case of the test above shows.
TEST_F(KqBaseedProjectText, NothingHappensWithoutALevelOrAFile)
{
    ptr_tbaseed.projectfield = newfield({{"level0", "a.bse"}});
    import("");
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), std::vector<std::string>{"level0=a.bse"});
    kq_base_free(ptr_tbaseed.base);
    // The pointer is cleared along with the free, since a null level is what the reader has to
    // notice.
    ptr_tbaseed.base = nullptr;
    import("assetfield\nendassetfield\n");
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), std::vector<std::string>{"level0=a.bse"});
    // With the file gone as well, the export must not create one.
    kq_filememory_uninstall("project.cfg");
    kq_baseed_exportprojectfield();
    EXPECT_EQ(project_file("project.cfg"), "<none>");
}

} // namespace
