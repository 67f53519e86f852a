// The project's field and graph lists: their lists and names, the moves of project keys into the
// actors that refer to them, the alignment of actor fields, and fields and graphs leaving the lists.
#include <string>
#include <vector>

#include "engine/level/kq_actor.h"
#include "tests/engine/editor/kq_baseed_project_fixture.h"

namespace {

// Drives the project's field and graph lists through the editor's calls and reads the result back
// as "key=value" text. A test fills the field list with addfield, puts actors into the level,
// queues list answers in basic_dialogs.choices and then runs one editor call. Each answer is the
// position of the chosen entry, and a list that finds the queue empty is cancelled, which is how
// the repeating lists end. Titles and list flags pile up over the calls of a test, while entries
// holds the last list shown. Actors refer to a project field by the value of their own
// "baseed_field" key, compared without regard to case.
class KqBaseedProjectField : public KqBaseedProjectTest {
protected:
    void SetUp() override
    {
        KqBaseedProjectTest::SetUp();
        addmodels({"knight"});
    }

    // An actor of the level with a field of those keys (none: no field).
    kq_tactor* actor(const char* name, std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        addactor(name, 0);
        // The actor just added is the last one of the level, so it is fetched at count - 1.
        kq_tactor* a = kq_base_getindexedactor(level, kq_base_getnbactor(level) - 1);
        if (keys.size() > 0) kq_actor_setfield(a, newfield(keys));
        return a;
    }

    // The key has to be in the field already: the index found by name goes on to the setter
    // unchecked.
    static void setid(kq_tfield* field, const char* key, int id)
    {
        kq_field_setindexedkeyid(field, kq_field_getkeyindex(field, key), id);
    }
};

// The field list of the copy dialog starts with an extra entry, so 1 is the field without name and
// 2 is "door". The actor list starts with its own extra entry, and "(*)" marks the actors that
// refer to the chosen field.
TEST_F(KqBaseedProjectField, AFieldWithoutNameIsListedAsNoNameAndReferencedByNoActor)
{
    addfield({{"life", "1"}});
    addfield({{"baseed_field", "door"}});
    // This actor asks for the literal text "No name", the same text the lists show for a nameless
    // field. It must still not count as a reference, so "guard" gets no mark below.
    actor("guard", {{"baseed_field", "No name"}});
    actor("gate", {{"baseed_field", "DOOR"}});
    basic_dialogs.choices = {1};
    kq_baseed_copyfieldtoactor(level);
    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select field to copy", "Select actor to copy field to"}));
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"!Copy to all referenced actors!", "guard", "gate"}));
    basic_dialogs.choices = {2};
    kq_baseed_copyfieldtoactor(level);
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"!Copy to all referenced actors!", "guard", "gate (*)"}));
    EXPECT_EQ(basic_dialogs.listflags, (std::vector<int>{1, 1, 1, 1})) << "lists are shown sorted";

    // With no answers queued the delete list is shown and cancelled, so its entries can be read
    // without losing a field. It has no extra entry in front: positions are field indexes.
    basic_dialogs.choices = {};
    kq_baseed_deletefield();
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"No name", "door"}));
}

// Choice 0 of the field list copies to every referring actor at once, with no actor list in
// between. Whether a key may be added or may overwrite depends on its id.
TEST_F(KqBaseedProjectField, KeysMarkedPerActorAreOnlyAddedAndTheOthersOnlyOverwritten)
{
    kq_tfield* door = addfield({{"baseed_field", "door"}, {"hp", "10"}, {"armor", "5"}, {"owner", "none"}});
    // Ids 1 and 3 both have the lowest bit set and 6 does not. "armor" and "owner" therefore count
    // as marked and "hp" does not, which would fail for "owner" if the id were compared with 1
    // instead.
    setid(door, "armor", 1);
    setid(door, "owner", 3);
    setid(door, "hp", 6);
    kq_tactor* full = actor("full", {{"baseed_field", "door"}, {"hp", "3"}, {"owner", "mine"}});
    kq_tactor* bare = actor("bare", {{"baseed_field", "Door"}});
    kq_tactor* other = actor("other", {{"baseed_field", "window"}, {"hp", "1"}});
    basic_dialogs.choices = {0};
    kq_baseed_copyfieldtoactor(level);
    // "hp" goes from 3 to 10 in its place, "owner" keeps "mine" because it is marked and already
    // there, and the missing "armor" is appended at the end.
    EXPECT_EQ(keysof(kq_actor_getfield(full)), (std::vector<std::string>{"baseed_field=door", "hp=10", "owner=mine", "armor=5"}));
    EXPECT_EQ(kq_field_getindexedkeyid(kq_actor_getfield(full), 1), 6) << "an overwritten key takes the id";
    EXPECT_EQ(kq_field_getindexedkeyid(kq_actor_getfield(full), 3), 1) << "an added key takes the id";
    // The name key is unmarked too, so it is overwritten like "hp" in the other actor: "Door"
    // becomes the project's spelling "door".
    EXPECT_EQ(keysof(kq_actor_getfield(bare)), (std::vector<std::string>{"baseed_field=door", "armor=5", "owner=none"}))
        << "hp, not marked, is not added";
    EXPECT_EQ(keysof(kq_actor_getfield(other)), (std::vector<std::string>{"baseed_field=window", "hp=1"}));
}

TEST_F(KqBaseedProjectField, AChosenActorWithoutFieldReceivesACopyAndTheListComesBack)
{
    addfield({{"baseed_field", "door"}, {"hp", "10"}});
    kq_tactor* empty = actor("empty", {});
    kq_tactor* named = actor("named", {{"baseed_field", "door"}});
    // The first 1 picks "door" behind the extra entry, the next 1 picks "empty", and 2 picks
    // "named". The fourth list finds no answer and ends the loop.
    basic_dialogs.choices = {1, 1, 2};
    kq_baseed_copyfieldtoactor(level);
    EXPECT_EQ(keysof(kq_actor_getfield(empty)), (std::vector<std::string>{"baseed_field=door", "hp=10"}));
    // The actor must hold its own field. If it shared the project's, an edit of the actor would
    // change the project as well.
    EXPECT_NE(kq_actor_getfield(empty), kq_baseed_getindexedfield(0));
    EXPECT_EQ(keysof(kq_actor_getfield(named)), std::vector<std::string>{"baseed_field=door"}) << "hp is not marked";
    EXPECT_EQ(basic_dialogs.titles.size(), 4u) << "the actor list until it is cancelled";
}

// Updating differs from copying: values the actor already has are kept, surplus keys go, and
// missing keys come in with the project's value. The project field also sets the order.
TEST_F(KqBaseedProjectField, UpdatingAlignsReferringActorsOnTheProjectFieldsKeys)
{
    kq_tfield* door = addfield({{"baseed_field", "door"}, {"a", "pa"}, {"b", "pb"}, {"c", "pc"}});
    // Index 2 is "b", a key that "extra" already has in the right place, so only its control can
    // differ.
    kq_field_setindexedkeycontrol(door, 2, "int");
    // Four surplus keys stand in a row on purpose. A loop that stepped on after each removal would
    // delete "e1" and "e3" and leave "e2" and "e4".
    kq_tactor* extra = actor("extra", {{"baseed_field", "door"}, {"a", "1"}, {"b", "2"}, {"c", "3"},
                                       {"e1", ""}, {"e2", ""}, {"e3", ""}, {"e4", ""}});
    kq_tactor* mixed = actor("mixed", {{"baseed_field", "DOOR"}, {"junk", "0"}, {"b", "7"}});
    kq_tactor* other = actor("other", {{"baseed_field", "gate"}, {"z", "1"}});
    kq_baseed_updatefield(level);
    EXPECT_EQ(keysof(kq_actor_getfield(extra)), (std::vector<std::string>{"baseed_field=door", "a=1", "b=2", "c=3"}));
    EXPECT_STREQ(kq_field_getindexedkeycontrol(kq_actor_getfield(extra), 2), "int") << "a key in place takes the control";
    // "junk" is dropped, "a" and "c" arrive with "pa" and "pc", and "b" keeps its 7. The name
    // keeps the actor's spelling "DOOR", where a copy would have rewritten it.
    EXPECT_EQ(keysof(kq_actor_getfield(mixed)), (std::vector<std::string>{"baseed_field=DOOR", "a=pa", "b=7", "c=pc"}));
    EXPECT_EQ(keysof(kq_actor_getfield(other)), (std::vector<std::string>{"baseed_field=gate", "z=1"}));
}

TEST_F(KqBaseedProjectField, ImportReplacesTheFieldByACopyOfAnActorsAndAFieldlessActorChangesNothing)
{
    kq_tfield* door = addfield({{"baseed_field", "door"}, {"hp", "1"}});
    actor("empty", {});
    kq_tactor* source = actor("source", {{"baseed_field", "door"}, {"hp", "9"}});
    // The actor list has no extra entry here, so the second 0 is "empty" and, further down, 1 is
    // "source".
    basic_dialogs.choices = {0, 0};
    kq_baseed_importfield(level);
    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select field to import to", "Select actor to copy field from"}));
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"empty", "source (*)"}));
    EXPECT_EQ(kq_baseed_getindexedfield(0), door);
    EXPECT_EQ(keysof(door), (std::vector<std::string>{"baseed_field=door", "hp=1"}));
    basic_dialogs.choices = {0, 1};
    kq_baseed_importfield(level);
    // The field is read from the list again and not through door, whose object the import may have
    // replaced.
    EXPECT_EQ(keysof(kq_baseed_getindexedfield(0)), (std::vector<std::string>{"baseed_field=door", "hp=9"}));
    EXPECT_NE(kq_baseed_getindexedfield(0), kq_actor_getfield(source));
}

TEST_F(KqBaseedProjectField, AFieldEmptiedInTheEditorLeavesTheList)
{
    addfield({{"baseed_field", "door"}});
    addfield({{"baseed_field", "gate"}});
    // The callback stands in for the field dialog: it gets the field being edited and returns the
    // edited one.
    project_dialogs.edit = [](kq_tfield* field) {
        kq_field_deleteall(field);
        return field;
    };
    // An index of 0 or more edits that field directly, while -1, as used below, asks for it with a
    // list first.
    kq_baseed_editfield(level, 1);
    EXPECT_EQ(fieldnames(), std::vector<std::string>{"door"});
    project_dialogs.edit = [](kq_tfield* field) {
        kq_field_insertkey(field, "hp", "2", "");
        return field;
    };
    basic_dialogs.choices = {0};
    kq_baseed_editfield(level, -1);
    EXPECT_EQ(keysof(kq_baseed_getindexedfield(0)), (std::vector<std::string>{"baseed_field=door", "hp=2"}));
}

// Indexes outside the list are ignored by the copy and delete calls and read back as null. A null
// stored over an entry leaves the entry as it was.
TEST_F(KqBaseedProjectField, TheListsGrowAndShrinkAndNeverTakeNull)
{
    addfield({{"baseed_field", "door"}});
    // The count goes from 1 to 2 with the direct copy and to 3 with the one chosen from the list;
    // index 7 adds nothing.
    kq_baseed_copyfield(0);
    basic_dialogs.choices = {1};
    kq_baseed_copyfield(-1);
    kq_baseed_copyfield(7);
    EXPECT_EQ(fieldnames(), (std::vector<std::string>{"door", "door", "door"}));
    kq_baseed_setindexedfield(1, nullptr);
    EXPECT_NE(kq_baseed_getindexedfield(1), nullptr);
    EXPECT_EQ(kq_baseed_getindexedfield(3), nullptr);
    // The delete list comes back after each deletion. Position 2 is the last of three fields, 0 is
    // then the first of two, and one field is left.
    basic_dialogs.choices = {2, 0};
    kq_baseed_deletefield();
    EXPECT_EQ(kq_baseed_getnbfield(), 1);

    kq_baseed_insertgrapheditor();
    EXPECT_STREQ(kq_grapheditor_getname(kq_baseed_getindexedgrapheditor(0)), "No name");
    basic_dialogs.choices = {0};
    kq_baseed_copygrapheditor(-1);
    kq_baseed_setindexedgrapheditor(0, nullptr);
    ASSERT_EQ(kq_baseed_getnbgrapheditor(), 2);
    // A copied graph must be a separate object, or deleting one entry would leave the other
    // pointing at a freed graph.
    EXPECT_NE(kq_baseed_getindexedgrapheditor(0), kq_baseed_getindexedgrapheditor(1));
    kq_baseed_deleteindexedgrapheditor(5);
    kq_baseed_deleteindexedgrapheditor(0);
    EXPECT_EQ(kq_baseed_getnbgrapheditor(), 1);
    EXPECT_EQ(kq_baseed_getindexedgrapheditor(1), nullptr);
}

} // namespace
