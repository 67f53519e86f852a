/*
 * Checks how the four player profiles are kept in the save file on flash: first run, damage, lack
 * of room, byte layout, range checks, language switching and deletion. The fixture points the
 * host's NAND at a temporary directory and takes the manager from the started application. Tests
 * look at the result on two levels: savefile() gives the raw file with its checksum, while
 * payload() gives the record bytes the driver unpacks from it. store() writes a payload past the
 * manager, so a test can feed it bytes it would not write itself. Loads and saves report through
 * m_eLastSaveState, which stays set until the next one, so tests check it right after the call.
 */
#include "game/PVProfileManager.h"

#include <cstring>
#include <string>

#include "engine/core/kq_types.h"
#include "framework/wg_subtitle.h"
#include "game/PVException.h"
#include "platform/nand.h"
#include "platform/sc.h"
#include "tests/game/kq_game_fixture.h"

namespace {

// Key of the driver setting that makes a flash read fail on request. The mode stays on after the
// call, so it has to be set back to 0.
constexpr int EXT_DEBUGMODE = 86;

// The profile file on flash, through the application, with room for it unless a test says not.
class ProfileFileTest : public KqFrameworkTest {
protected:
    KqTempDir flash;
    // Relative to the flash root: no leading slash, but a closing one, so a file name can be
    // appended directly.
    std::string home;
    PVProfileManager* manager = nullptr;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        // Root and free room are set before startapp(), so the application starts on the empty
        // temporary flash.
        NANDHostSetRoot(flash.path().c_str());
        NANDHostSetFree(2048, 64);
        char path[NAND_MAX_PATH];
        NANDGetHomeDir(path);
        home = std::string(path + 1) + "/";
        startapp();
        use([this] { manager = PVProfileManager::getsingleton(); },
            [] {
                // Debug mode, language tables and console language are shared by the whole
                // process. Without this function the next test would start with what the last one
                // left.
                kq_driver_extsetint(EXT_DEBUGMODE, 0);
                kq_deletegamemanagers();
                for (int slot = 0; slot < WGSubTitle::LANGUAGE_SLOTS; ++slot)
                    WGSubTitle::SetLanguageDatas(slot, "", nullptr, 0);
                SCHostSetLanguage(SC_LANG_ENGLISH);
            });
    }

    // Raw bytes as they lie on flash, read without the driver, so a debug mode or a broken
    // checksum does not stand in the way.
    std::string savefile() const { return flash.read(home + "pelvorsv.sav"); }
    bool hasbanner() const { return flash.exists(home + "banner.bin"); }

    // The payload of the stored container, "" when there is none.
    static std::string payload()
    {
        void* data = nullptr;
        int size = 0;
        const int result = kq_driver_memorycardload("pelvorsv", &data, &size);
        // Built with an explicit length because records are full of zero bytes, which would end a
        // plain C string early.
        std::string bytes = result == 1 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
        // The loaded buffer belongs to the caller. It is tested on its own, apart from the result,
        // so a failed load that still gave a buffer leaks nothing.
        if (data != nullptr) kq_mem_deallocdebug(data, __FILE__, __LINE__);
        return bytes;
    }

    static void store(const std::string& bytes)
    {
        // ASSERT_EQ leaves only this helper when it fails; the calling test records the failure
        // and runs on.
        ASSERT_EQ(kq_driver_memorycardsave("pelvorsv", bytes.data(), static_cast<int>(bytes.size()), 0), 1);
    }

    // The payload of four default records.
    static std::string defaults()
    {
        std::string bytes(PVSAVEDATA_SIZE, '\0');
        PVProfile record{};
        for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) {
            // One record serves for the four slots, so Init() has to run again for each slot to
            // give it its own ID.
            record.Init(static_cast<uint8_t>(slot));
            PVProfileFile_Write(record, reinterpret_cast<uint8_t*>(bytes.data()) + slot * PVPROFILE_RECORDSIZE);
        }
        return bytes;
    }

    // Defaults, and slot 2 with a value in every field.
    void fill()
    {
        manager->InitAllProfiles();
        PVProfile* p = manager->GetProfile(2);
        p->SetName(u"Ab");
        p->SetAge(0x01020304);
        p->SetHeight(1.5f);
        p->SetWeight(-2);
        p->SetSex(SEX_MALE);
        p->SetAnswer(0, 4);
        p->SetAvatarSex(SEX_MALE);
        p->SetAvatarSkin(SKIN_ASIAN);
        p->SetAvatarKit(5);
        p->m_iCoach = 7;
        p->SetLanguage(WGApp::DUTCH);
        p->SetIsUsed(1);
        p->SetGoalType(GOAL_DEVELOP_MUSCLES);
        // Meal days start at 6, so two steps give the 8 that the layout test expects at offset 68.
        p->IncMealDay();
        p->IncMealDay();
        // Four different bytes with the top bit set show both a wrong byte order and a lost sign
        // bit. The -1 in the next element does the same for a negative value.
        p->AddHistoryElement({MUSCLE_GROUP_PECTORAL, EXERCISE_TYPE_CARDIO, 45, 0xA0B0C0D0u});
        p->AddHistoryElement({MUSCLE_GROUP_THIGH, EXERCISE_TYPE_RENFO, -1, 9});
        p->SetSportsRoom(SPORTS_ROOM_GOLF);
        p->SetCameraPosition(CAM_POS_CENTER_DOWN);
        p->DisableWorkoutAutoCamera();
        p->SetPreviousProfileID(1);
    }
};

TEST_F(ProfileFileTest, FirstRunWritesDefaultsAndTheBanner)
{
    manager->Init();
    EXPECT_EQ(manager->GetIdCurrentProfile(), 3);
    EXPECT_EQ(manager->GetCurrentProfile()->GetIsUsed(), 1);
    // There is no file yet. That counts as a first run and not as damage: the load writes the
    // defaults itself and reports success.
    manager->LoadProfiles();
    EXPECT_EQ(manager->m_eLastSaveState, SAVE_STATE_GROOVY);
    EXPECT_EQ(payload(), defaults());
    ASSERT_TRUE(hasbanner());
    const std::string banner = flash.read(home + "banner.bin");
    std::u16string title;
    // The title starts at byte 32 as big-endian 16-bit units and ends at a zero unit. Testing at +
    // 1 keeps the loop from reading half a unit at the end of the file.
    for (size_t at = 32; at + 1 < banner.size() && (banner[at] != 0 || banner[at + 1] != 0); at += 2)
        title += static_cast<char16_t>(kq_be_get16(banner.data() + at));
    EXPECT_EQ(title, u"My Velmora");
}

// The save of another version, or one cut by another tool: its players' history is not replaced
// unasked, the file is reported as damaged and kept until the player chooses.
TEST_F(ProfileFileTest, PayloadsOfAnotherLengthAreReportedAsDamagedAndKept)
{
    // One byte too short and one too long: the length has to match exactly.
    for (const int size : {PVSAVEDATA_SIZE - 1, PVSAVEDATA_SIZE + 1}) {
        store(std::string(static_cast<size_t>(size), '\x01'));
        const std::string stored = savefile();
        // Marks a slot in memory, so that the 0 found after the load proves the defaults were put
        // back and not just left alone.
        manager->GetProfile(1)->SetIsUsed(1);
        // Reset for each size, or the state from the first round would satisfy the check in the
        // second.
        manager->m_eLastSaveState = SAVE_STATE_GROOVY;
        manager->LoadProfiles();
        EXPECT_EQ(manager->m_eLastSaveState, SAVE_CURRUPTED) << size;
        EXPECT_EQ(manager->GetProfile(1)->GetIsUsed(), 0) << "defaults in memory, " << size;
        EXPECT_EQ(savefile(), stored) << size;
    }
}

TEST_F(ProfileFileTest, SaveLoadSaveGivesTheSameBytes)
{
    fill();
    manager->SaveProfiles();
    ASSERT_EQ(manager->m_eLastSaveState, SAVE_STATE_GROOVY);
    const std::string first = savefile();
    // Wipes the memory, so the skin checked below can only have come from the file. fill() plans
    // no exercise types, because a load clears those counters and the second file would then
    // differ.
    manager->InitAllProfiles();
    manager->LoadProfiles();
    EXPECT_EQ(manager->GetProfile(2)->GetAvatarSkin(), SKIN_ASIAN);
    manager->SaveProfiles();
    EXPECT_EQ(savefile(), first);
}

TEST_F(ProfileFileTest, FieldsLandAtTheirOffsetsBigEndian)
{
    fill();
    PVProfile* p = manager->GetProfile(2);
    // One of each type, added after fill(), gives the two 1 bytes at offsets 3291 and 3292.
    p->AddPlannedType(EXERCISE_TYPE_RENFO);
    p->AddPlannedType(EXERCISE_TYPE_CARDIO);
    manager->SaveProfiles();
    const std::string bytes = payload();
    ASSERT_EQ(bytes.size(), size_t(PVSAVEDATA_SIZE));
    const std::string record = bytes.substr(2 * PVPROFILE_RECORDSIZE, PVPROFILE_RECORDSIZE);
    const struct {
        int at;
        // Values with zero bytes need an explicit length. Literals are split before letters such
        // as A and b, since these are hex digits and would be taken into the escape.
        std::string value;
    } fields[] = {
        {0, std::string("\x02\x00", 2)},
        {2, std::string("\x00" "A\x00" "b\x00\x00", 6)},
        {24, "\x01\x02\x03\x04"},
        {28, std::string("\x3F\xC0\x00\x00", 4)},
        {32, "\xFF\xFF\xFF\xFE"},
        {36, std::string("\x00\x00\x00\x00", 4)},
        {40, std::string("\x04\x00\x00\x00", 4)},
        {48, std::string("\x00\x00\x00\x02", 4)},
        {52, std::string("\x05\x07\x00\x00", 4)},
        {56, std::string("\x00\x00\x00\x09", 4)},
        {60, std::string("\x01\x00\x00\x00", 4)},
        {64, std::string("\x00\x00\x00\x03", 4)},
        {68, std::string("\x08\x00\x00\x00", 4)},
        {72, std::string("\x00\x00\x00\x02", 4)},
        {76, std::string("\x00\x00\x00\x03\x00\x00\x00\x01\x00\x00\x00\x2D\xA0\xB0\xC0\xD0", 16)},
        {92, std::string("\x00\x00\x00\x04\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x09", 16)},
        {3280, std::string("\x00\x00\x00\x02\x00\x00\x00\x07", 8)},
        {3288, std::string("\x00\x01\x01\x01\x01\x00\x00\x00", 8)},
    };
    // Compares as many bytes as the expected value has. The offsets follow from the sizes: history
    // starts at 76 with 16 bytes an element, so the second is at 92, and 200 elements end at 76 +
    // 3200 = 3276.
    for (const auto& field : fields)
        EXPECT_EQ(record.substr(static_cast<size_t>(field.at), field.value.size()), field.value)
            << "offset " << field.at;
}

TEST_F(ProfileFileTest, PlannedCountersAreClearedByTheLoad)
{
    PVProfile* p = manager->GetProfile(0);
    p->AddPlannedType(EXERCISE_TYPE_RENFO);
    p->AddPlannedType(EXERCISE_TYPE_RENFO);
    p->AddPlannedType(EXERCISE_TYPE_CARDIO);
    manager->SaveProfiles();
    // Slot 0 starts at byte 0, so the record offset is also the payload index. The counter does
    // reach the file; it is the load that drops it.
    ASSERT_EQ(static_cast<uint8_t>(payload()[3291]), 2);
    manager->LoadProfiles();
    EXPECT_EQ(p->m_iPlannedTypeCount[0], 0);
    EXPECT_EQ(p->m_iPlannedTypeCount[1], 0);
}

TEST_F(ProfileFileTest, FlashFailuresKeepTheOldFileAndReportCorruption)
{
    fill();
    manager->SaveProfiles();
    const std::string old = savefile();
    // A broken checksum; then the platform's authentication and correction errors, and a read it failed.
    std::string broken = old;
    // XOR with a nonzero value changes the byte whatever it was, so the checksum cannot match by
    // chance.
    broken[broken.size() - 1] = static_cast<char>(broken.back() ^ 0x55);
    flash.write(home + "pelvorsv.sav", broken);
    manager->LoadProfiles();
    EXPECT_EQ(manager->m_eLastSaveState, SAVE_CURRUPTED);
    EXPECT_EQ(manager->GetProfile(2)->GetIsUsed(), 0) << "defaults in memory";
    EXPECT_EQ(savefile(), broken);
    // The good file goes back first, so the failures below come from the debug mode alone.
    flash.write(home + "pelvorsv.sav", old);
    for (const int mode : {12, 13, 18}) {
        manager->m_eLastSaveState = SAVE_STATE_GROOVY;
        kq_driver_extsetint(EXT_DEBUGMODE, mode);
        manager->LoadProfiles();
        kq_driver_extsetint(EXT_DEBUGMODE, 0);
        EXPECT_EQ(manager->m_eLastSaveState, SAVE_CURRUPTED) << mode;
        EXPECT_EQ(savefile(), old) << mode;
    }
}

TEST_F(ProfileFileTest, NoRoomWritesNeitherSaveNorBanner)
{
    const struct {
        // Each case takes away one resource and leaves the other ample, so the reported state
        // tells which one ran out.
        uint32_t blocks, files;
        eSaveState state;
    } cases[] = {{0, 64, SAVE_STATE_NO_BLOCS}, {2048, 0, SAVE_STATE_NO_INODES}};
    for (const auto& c : cases) {
        NANDHostSetFree(c.blocks, c.files);
        manager->SaveProfiles();
        EXPECT_EQ(manager->m_eLastSaveState, c.state) << c.blocks << " " << c.files;
        EXPECT_FALSE(hasbanner());
        EXPECT_EQ(payload(), "");
    }
}

TEST_F(ProfileFileTest, OutOfRangeFieldsLoadAsDefaults)
{
    std::string bytes = defaults();
    // Points into bytes, which must not change its length while these pointers are in use. The
    // length also stays right for the load, so the range checks are what is tested.
    auto at = [&bytes](int slot, int offset) {
        return reinterpret_cast<uint8_t*>(bytes.data()) + slot * PVPROFILE_RECORDSIZE + offset;
    };
    // The history holds 200 elements, so a count of 500 is cut to 200.
    kq_be_set32(at(0, 72), 500);
    at(0, 52)[0] = 9;
    kq_be_set32(at(0, 56), 12);
    // Fills the ten name units without a terminator. The load keeps nine and ends the name in the
    // tenth.
    for (int n = 0; n < 10; ++n) kq_be_set16(at(0, 2 + 2 * n), 'x');
    kq_be_set32(at(0, 36), 2);
    kq_be_set32(at(0, 48), 3);
    kq_be_set32(at(0, 64), 5);
    at(0, 68)[0] = 10;
    kq_be_set32(at(0, 3276), 4);
    kq_be_set32(at(0, 3280), 4);
    kq_be_set32(at(0, 3284), 9);
    at(0, 3290)[0] = 4;
    // The slot's position decides the ID: record 0 claims to be 3 and still loads as 0.
    at(0, 0)[0] = 3;
    // A negative count becomes 0, where one that is too large becomes 200.
    kq_be_set32(at(1, 72), static_cast<uint32_t>(-1));
    kq_be_set32(at(1, 3284), static_cast<uint32_t>(-1));
    store(bytes);
    manager->LoadProfiles();
    const PVProfile* p = manager->GetProfile(0);
    EXPECT_EQ(p->GetID(), 0);
    EXPECT_EQ(p->GetNbHistoryCount(), 200);
    EXPECT_EQ(p->GetAvatarKit(), 1);
    EXPECT_EQ(p->GetLanguage(), WGApp::ENGLISH);
    EXPECT_EQ(std::u16string(p->GetName()), u"xxxxxxxxx");
    EXPECT_EQ(p->GetSex(), SEX_FEMALE);
    EXPECT_EQ(p->GetAvatarSkin(), SKIN_EUROPEAN);
    EXPECT_EQ(p->GetGoalType(), GOAL_LOOSE_WEIGHT);
    EXPECT_EQ(p->GetNumMealDay(), 6);
    EXPECT_EQ(p->GetMusicID(), 0u) << "no music list";
    EXPECT_EQ(p->GetSportsRoom(), SPORTS_ROOM_CONTEMPORARY);
    EXPECT_EQ(p->GetCameraPosition(), CAM_POS_CENTER);
    EXPECT_EQ(p->GetPreviousProfileID(), 3);
    EXPECT_EQ(manager->GetProfile(1)->GetNbHistoryCount(), 0);
    EXPECT_EQ(manager->GetProfile(1)->GetCameraPosition(), CAM_POS_CENTER);
}

TEST_F(ProfileFileTest, TextsFollowTheProfileLanguageOnlyWhenItDiffers)
{
    // The same key with a different text in each table, so the text shows which table was read.
    const std::string english = kq_localetable({{"HELLO", u"Hello"}});
    const std::string other = kq_localetable({{"HELLO", u"Howdy"}});
    const std::string french = kq_localetable({{"HELLO", u"Bonjour"}});
    WGSubTitle::SetLanguageDatas(0, "en", english.data(), static_cast<int>(english.size()));
    WGSubTitle::SetLanguageDatas(1, "fr", french.data(), static_cast<int>(french.size()));
    auto hello = [] {
        std::u16string text;
        for (const uint16_t* t = WGSubTitle::getsingleton()->GetUnicodeFromID("HELLO"); *t != 0; ++t) text += *t;
        return text;
    };
    manager->InitAllProfiles(); // the console's English
    manager->GetProfile(0)->SetLanguage(WGApp::FRENCH);
    manager->SetCurrentProfile(0);
    EXPECT_STREQ(WGApp::GetLanguage(), "fr");
    EXPECT_EQ(hello(), u"Bonjour");
    manager->SetCurrentProfile(1);
    EXPECT_STREQ(WGApp::GetLanguage(), "en");
    EXPECT_EQ(hello(), u"Hello");
    // Swaps the table behind "en" without a change of language. Reading it again would give
    // "Howdy".
    WGSubTitle::SetLanguageDatas(0, "en", other.data(), static_cast<int>(other.size()));
    manager->SetCurrentProfile(2);
    EXPECT_EQ(hello(), u"Hello") << "the same language is not read again";
    EXPECT_EQ(manager->GetIdCurrentProfile(), 2);
    manager->Init();
    EXPECT_EQ(hello(), u"Hello") << "slot 3 speaks the application's language";
}

TEST_F(ProfileFileTest, SlotsFromFourOnThrowAndDeletingRewritesTheFile)
{
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {{[this] { manager->GetProfile(4); }, "Not a valid profile ID used in 'GetProfile' !"},
                 {[this] { manager->SetCurrentProfile(4); }, "Not a valid profile ID used in 'SetCurrentProfilee' !"},
                 {[this] { manager->DeleteProfile(255); }, "Not a valid profile ID used in 'InitProfile()' !"}};
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << c.message;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, c.message);
        }
    }
    fill();
    // No save call follows: the deletion writes the file itself, and the payload below already
    // shows it.
    manager->DeleteProfile(2);
    EXPECT_EQ(manager->m_eLastSaveState, SAVE_STATE_GROOVY);
    const std::string bytes = payload();
    ASSERT_EQ(bytes.size(), size_t(PVSAVEDATA_SIZE));
    const char* record = bytes.data() + 2 * PVPROFILE_RECORDSIZE;
    EXPECT_EQ(kq_be_get16(record + 2), 0) << "no name";
    EXPECT_EQ(record[60], 0) << "not used";
    EXPECT_EQ(kq_be_get32(record + 72), 0u) << "no history";
    EXPECT_EQ(kq_be_get32(record + 64), uint32_t(GOAL_DEVELOP_MUSCLES)) << "the goal stays";
}

} // namespace
