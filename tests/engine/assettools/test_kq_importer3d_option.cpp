// 3D import options: a new record's options from the engine's option keys, the per-scene option
// field written from and read into the record, and the "Importer3d" dialog driven through the
// toolkit's hooks.
#include <string>
#include <utility>
#include <vector>

#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/assettools/kq_importer3d_fixture.h"

namespace {

// The scene options an option field or the engine keys may set, in the record's order.
constexpr int32_t kq_timporter3d::*importer3d_options[] = {
    &kq_timporter3d::optimizationlevel, &kq_timporter3d::welding, &kq_timporter3d::ngonify,
    &kq_timporter3d::octree, &kq_timporter3d::weldingsize, &kq_timporter3d::xyzcenter, &kq_timporter3d::ycenter,
    &kq_timporter3d::pivotcenter, &kq_timporter3d::texturecompression, &kq_timporter3d::lightraytracing,
    &kq_timporter3d::lightradiosity, &kq_timporter3d::fastradiosity, &kq_timporter3d::scale,
    &kq_timporter3d::radiosityiteration, &kq_timporter3d::radiosityradius, &kq_timporter3d::radiosityattenuation,
    &kq_timporter3d::cameraspeed, &kq_timporter3d::quaternspeed, &kq_timporter3d::morphspeed,
    &kq_timporter3d::ambientred, &kq_timporter3d::ambientgreen, &kq_timporter3d::ambientblue,
    &kq_timporter3d::releaselight, &kq_timporter3d::smoothlight, &kq_timporter3d::forcenormal,
    &kq_timporter3d::preserveemptyobject, &kq_timporter3d::releasefirstframe, &kq_timporter3d::hierarchisedanimation,
};

// The choices the list selector hook answers in turn (then Cancel), and what each hook saw.
std::vector<int> choices;
// Counts the lists answered from choices and is also the index of the next answer. The closing
// Cancel does not raise it, so three choices give 3 even if a fourth list is shown.
int listsshown = 0;
// Overwritten at each list, so after a dialog it holds the entry count of the last one shown.
int entriesshown = 0;
std::string fieldtitle;
kq_tfield* fieldgiven = nullptr;
kq_tfield* fieldreturned = nullptr;

// Plays the user at the list selector. Once choices is used up every further list gets -1, so a
// dialog that loops until Cancel ends.
int listselect_hook(kq_tgelcontainer*, kq_tplugin*)
{
    // Must be read before the selection is freed on the next line, or the entries would no longer
    // be there to count.
    entriesshown = kq_winbox_getnbselect();
    kq_winbox_freeselect(); // as the list selector does on return
    if (listsshown >= static_cast<int>(choices.size())) return -1;
    return choices[static_cast<size_t>(listsshown++)];
}

// The field editor's "Load": another tree, the one given freed. The loaded tree turns welding off.
void* field_hook(kq_tgelcontainer*, kq_tplugin*)
{
    // Pointer and integer parameters share one numbering: 0 to 2 are read as pointers, 3 and 4 as
    // integers.
    fieldgiven = static_cast<kq_tfield*>(kq_plugin_callbackgetvoidparameter(0));
    fieldtitle = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(2), nullptr);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(3), -1);
    EXPECT_EQ(kq_plugin_callbackgetintparameter(4), -1);
    // The copy has to be taken before the given tree is freed below. From then on fieldgiven
    // dangles and may only be compared, not read.
    fieldreturned = kq_field_copy(fieldgiven);
    // Needs a "scene" child in the tree received, so the dialog must have filled the field before
    // opening the editor.
    kq_field_setnamedkeyvalue(kq_field_getnamedkeyfield(fieldreturned, "scene"), "welding", "0");
    kq_field_free(fieldgiven);
    return fieldreturned;
}

// Adds to the base fixture a clean state for the hooks, direct access to engine keys and short
// ways to read the record and its scene field.
class KqImporter3dOption : public KqImporter3dTest {
protected:
    void SetUp() override
    {
        KqImporter3dTest::SetUp();
        choices.clear();
        listsshown = 0;
        // Starting from null lets a test tell that the field editor really ran, since only
        // field_hook sets it.
        fieldreturned = nullptr;
        use([] {}, kq_winbox_freeselect);
    }

    // The engine key holds that value, read as it is (without its control).
    static void setenginekey(const char* key, const char* value)
    {
        // The old key is deleted and inserted again with an empty control, so the text given is
        // stored with no control to normalise it.
        kq_tfield* system = kq_sys_getfield();
        kq_field_deletekey(system, kq_field_getkeyindex(system, key));
        kq_field_insertkey(system, key, value, "");
    }

    // A snapshot by value in the order of importer3d_options. Position n in the result is member n
    // of that table, which lets tests name a changed option by its index, such as 2 for ngonify.
    std::vector<int> options() const
    {
        std::vector<int> values;
        for (auto member : importer3d_options) values.push_back(importer->*member);
        return values;
    }

    // Looked up afresh at each call, because the dialog can replace the whole tree and leave an
    // earlier pointer stale.
    kq_tfield* scenefield() { return kq_field_getnamedkeyfield(importer->field, "scene"); }

    std::string scenevalue(const char* key) { return kq_field_getnamedkeyvalue(scenefield(), key); }

    // Runs one dialog with these answers. It does not reset listsshown, so a second call in the
    // same test must set it to 0 first.
    void drive(std::vector<int> chosen)
    {
        choices = std::move(chosen);
        kq_plugin_callbackinsert("kq_winbox_listselectcb", listselect_hook);
        kq_plugin_callbackinsert("kq_winbox_fieldcb", field_hook);
        kq_importer3d_editfield(importer);
    }
};

TEST_F(KqImporter3dOption, ANewRecordStartsFromTheEngineKeysDefaults)
{
    // The values follow importer3d_options one for one: the third, 2, is ngonify and the
    // thirteenth, 256, is scale. A member added to the table needs its value at the same place
    // here.
    EXPECT_EQ(options(), (std::vector<int>{2, 1, 2, 1, 32, 1, 0, 0, KQ_IMPORTER3D_COMPRESSIONKQTC, 1, 0, 1, 256, 1, 4,
                                           32, 256, 256, 256, 0, 0, 0, 1, 1, 0, 0, 0, 0}));
}

TEST_F(KqImporter3dOption, CentreTextureCompressionAndAmbientKeysAreReadAsWords)
{
    struct Case {
        const char* key;
        const char* value;
        // For "255,10,20,30" the first number is skipped and the other three become red, green and
        // blue. An unknown word reads as 0: "diagonal" clears all three centre flags and "jpeg"
        // gives compression 0.
        std::vector<int> read; // centre on box, centre on y, keep pivots, compression, ambient r, g, b
    };
    const Case cases[] = {
        {"importer_center", "pivot", {0, 0, 1, 2, 0, 0, 0}},
        {"importer_center", "PIVOT", {0, 0, 1, 2, 0, 0, 0}},
        {"importer_center", "Y", {0, 1, 0, 2, 0, 0, 0}},
        {"importer_center", "no", {0, 0, 0, 2, 0, 0, 0}},
        {"importer_center", "diagonal", {0, 0, 0, 2, 0, 0, 0}},
        {"importer_texturecompression", "VQ", {1, 0, 0, 4, 0, 0, 0}},
        {"importer_texturecompression", "jpeg", {1, 0, 0, 0, 0, 0, 0}},
        {"importer_ambientlight", "255,10,20,30", {1, 0, 0, 2, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        completeoptions();
        // Each case starts from the same centre and compression, and its own key is set after them
        // so that it wins. The "VQ" row therefore still expects 1, 0, 0 from "xyz".
        setenginekey("importer_center", "xyz");
        setenginekey("importer_texturecompression", "kqtc");
        setenginekey(c.key, c.value);
        // The keys are read when a record is made, so the record is renewed after they are set,
        // and r is bound only afterwards.
        renew();
        kq_timporter3d& r = *importer;
        EXPECT_EQ((std::vector<int>{r.xyzcenter, r.ycenter, r.pivotcenter, r.texturecompression, r.ambientred,
                                    r.ambientgreen, r.ambientblue}),
                  c.read)
            << c.key << " " << c.value;
    }
    kq_field_deletekey(kq_sys_getfield(), kq_field_getkeyindex(kq_sys_getfield(), "importer_scale"));
    renew();
    EXPECT_EQ(importer->scale, 0) << "a missing key reads as 0";
}

TEST_F(KqImporter3dOption, AnEmptyFieldReceivesTheRecordAndAFilledOneGivesItsValues)
{
    kq_importer3d_scenesetname(importer, "house", "");
    kq_importer3d_scenesetambientlight(importer, 10, 20, 30);
    // The three centre flags share one key, "center". With xyzcenter at 0 and ycenter at 1 it is
    // written as "y".
    kq_importer3d_scenesetxyzcenter(importer, 0);
    kq_importer3d_scenesetycenter(importer, 1);
    kq_importer3d_scenesettargetfile(importer, "house.scn");
    kq_importer3d_materialinsert(importer, "wood");
    kq_importer3d_materialinsertchannel(importer, nullptr, "oak.qlx", "gmt", 200, 1, 2, 3);
    kq_importer3d_objinsert(importer, "door", 0, 0, 0);
    kq_importer3d_objsetempty(importer, 1);
    kq_importer3d_updatefield(importer);

    // The scene's name is the value of the "scene" key itself, while its options sit in the child
    // field under that same key.
    EXPECT_STREQ(kq_field_getnamedkeyvalue(importer->field, "scene"), "house");
    EXPECT_EQ(scenevalue("ambientlight"), "255,10,20,30");
    EXPECT_EQ(scenevalue("center"), "y");
    EXPECT_EQ(scenevalue("targetfile"), "house.scn");
    EXPECT_EQ(kq_field_getnbkey(scenefield()), 20);
    kq_tfield* wood = kq_field_getnamedkeyfield(kq_field_getnamedkeyfield(importer->field, "materials"), "wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(kq_field_getnbkey(wood), 12 + 13);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(wood, "texture0"), "oak.qlx");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(wood, "render0"), "gmt");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(wood, "color0"), "200,1,2,3");
    kq_tfield* door = kq_field_getnamedkeyfield(kq_field_getnamedkeyfield(importer->field, "objects"), "door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(kq_field_getnbkey(door), 14);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(door, "empty"), "1");

    // Edits are read back into the record.
    kq_field_setnamedkeyvalue(scenefield(), "ambientlight", "255,40,50,60");
    // One word sets all three flags on reading: "pivot" turns pivotcenter on and also clears the
    // ycenter set earlier.
    kq_field_setnamedkeyvalue(scenefield(), "center", "pivot");
    kq_field_setnamedkeyvalue(scenefield(), "scale", "512");
    kq_field_setnamedkeyvalue(importer->field, "scene", "cottage");
    kq_field_setnamedkeyvalue(wood, "color1", "9,8,7,6");
    kq_field_setnamedkeyvalue(door, "hidden", "1");
    // The same call as before, but the field is now filled, so values travel from the field to the
    // record.
    kq_importer3d_updatefield(importer);
    kq_timporter3d& r = *importer;
    EXPECT_EQ((std::vector<int>{r.ambientred, r.ambientgreen, r.ambientblue, r.xyzcenter, r.ycenter, r.pivotcenter,
                                r.scale}),
              (std::vector<int>{40, 50, 60, 0, 0, 1, 512}));
    EXPECT_STREQ(r.scenename, "cottage");
    const kq_timporter3dcolor& c = cell<kq_timporter3dmaterial>(r.material, 0).color;
    // The digit in "color1" is the channel index and the order is alpha, red, green, blue, so
    // "9,8,7,6" puts 9 in alpha[1].
    EXPECT_EQ((std::vector<int>{c.alpha[1], c.red[1], c.green[1], c.blue[1]}), (std::vector<int>{9, 8, 7, 6}));
    EXPECT_EQ(cell<kq_timporter3dobject>(r.object, 0).hidden, 1);
}

// The only changes a second agreement makes are those of values the controls normalised: ngonify
// 2 under "bool", empty render slots under the render list.
TEST_F(KqImporter3dOption, ASecondAgreementChangesOnlyNormalisedValues)
{
    kq_importer3d_materialinsert(importer, "wood");
    kq_importer3d_materialinsertchannel(importer, nullptr, "", "g", 1, 2, 3, 4);
    kq_importer3d_updatefield(importer);
    // Taken after the first agreement, which only wrote the record out. The second one reads the
    // field back, and that is where the controls' normalised values reach the record.
    std::vector<int> first = options();
    kq_importer3d_updatefield(importer);
    std::vector<int> second = options();
    std::vector<size_t> changed;
    for (size_t n = 0; n < first.size(); n++)
        if (first[n] != second[n]) changed.push_back(n);
    EXPECT_EQ(changed, (std::vector<size_t>{2})) << "ngonify";
    EXPECT_EQ(importer->ngonify, 0);
    const kq_timporter3dmaterial& wood = cell<kq_timporter3dmaterial>(importer->material, 0);
    EXPECT_STREQ(wood.render[0], "g");
    // No channel was inserted in slot 1, so its empty render name comes back as "f", while the "g"
    // given for slot 0 is kept.
    EXPECT_STREQ(wood.render[1], "f");
}

TEST_F(KqImporter3dOption, TheDialogKeepsTheTreeTheFieldEditorReturns)
{
    kq_importer3d_editfield(importer);
    EXPECT_EQ(importer->field, nullptr) << "nothing shown outside option-field mode";

    kq_importer3d_usefield(importer, 1);
    drive({0, 1, 3});
    EXPECT_EQ(listsshown, 3);
    EXPECT_EQ(entriesshown, 4);
    EXPECT_EQ(fieldtitle, "Importer3d");
    ASSERT_NE(fieldreturned, nullptr);
    // The tree first given was freed by the hook, so the record must hold the returned pointer.
    EXPECT_EQ(importer->field, fieldreturned);
    EXPECT_EQ(importer->welding, 0) << "the returned tree's edit was read back";
    EXPECT_EQ(scenevalue("welding"), "0");

    // Without hooks the list is cancelled at once, and the field still agrees with the record.
    kq_plugin_callbackfree();
    // The record now says 1 and the field still says "0". The filled field wins, so welding
    // returns to 0.
    kq_importer3d_scenesetwelding(importer, 1);
    kq_importer3d_editfield(importer);
    EXPECT_EQ(importer->welding, 0);
}

TEST_F(KqImporter3dOption, RebuildingDropsKeysOfElementsNoLongerStaged)
{
    kq_importer3d_usefield(importer, 1);
    kq_tfield* old = kq_field_new();
    kq_tfield* materials = kq_field_new();
    kq_field_insertkey(old, "materials", "field>", "");
    // The key is inserted first so that there is a named entry to attach the child field to.
    kq_field_setnamedkeyfield(old, "materials", materials);
    kq_field_insertkey(materials, "marble", "field>", "");
    kq_importer3d_insertfield(importer, old);
    // The tree now knows only "marble" and the record only "wood", so the two sources can be told
    // apart below.
    kq_importer3d_materialinsert(importer, "wood");

    drive({1});
    materials = kq_field_getnamedkeyfield(importer->field, "materials");
    // A key index of 0 or more means the key is present, a negative one that it is absent.
    EXPECT_GE(kq_field_getkeyindex(materials, "marble"), 0) << "an update keeps unknown keys";
    EXPECT_GE(kq_field_getkeyindex(materials, "wood"), 0);

    // Without this reset the hook would start at index 1 of the new answers and cancel at once,
    // never choosing 2.
    listsshown = 0;
    drive({2, -1});
    // Fetched again because the rebuild may have replaced the child field that the earlier pointer
    // named.
    materials = kq_field_getnamedkeyfield(importer->field, "materials");
    EXPECT_LT(kq_field_getkeyindex(materials, "marble"), 0);
    EXPECT_GE(kq_field_getkeyindex(materials, "wood"), 0);
}

} // namespace
