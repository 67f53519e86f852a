/*
 * Tests how the driver packs saves into records and checks them when loading. A save builds a
 * 20-byte header followed by the packed data and hands the record to a hook, which keeps it in
 * save_stored; a load fetches it back from there through a second hook. Between the two, tests
 * damage, shorten or forge the stored bytes and look at the result: 1 for loaded, 0 for no save,
 * -1 for failure and -2 for a damaged record. The last test uses no hooks and follows the same
 * record into flash storage.
 */
#include <cstring>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "platform/nand.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// The storage behind the hooks: one record, as a host keeping saves elsewhere would.
std::string save_stored;
// What the fetch hook answers, so a test can make the storage itself fail while a good record is
// present.
int save_loadresult = 1;

int save_storehook(kq_tgelcontainer*, kq_tplugin*)
{
    const auto* record = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1));
    save_stored.assign(record, static_cast<size_t>(kq_plugin_callbackgetintparameter(2)));
    return 1;
}

int save_fetchhook(kq_tgelcontainer*, kq_tplugin*)
{
    // The extra byte keeps the request above zero when the stored record is empty. The block is
    // handed over through cell 1 and not released here; the size reported in cell 2 leaves the
    // extra byte out.
    void* record = kq_mem_allocdebug(static_cast<uint32_t>(save_stored.size() + 1), __FILE__, __LINE__);
    std::memcpy(record, save_stored.data(), save_stored.size());
    kq_plugin_callbacksetvoidparameter(1, record);
    kq_plugin_callbacksetintparameter(2, static_cast<int>(save_stored.size()));
    return save_loadresult;
}

class SaveTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver();
        kq_plugin_callbackinsert("kq_driver_memorycardsavecb", save_storehook);
        kq_plugin_callbackinsert("kq_driver_memorycardloadcb", save_fetchhook);
        save_loadresult = 1;
    }

    static std::vector<unsigned char> profile(int size)
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        // The pattern repeats after 251 bytes, which does not line up with block sizes that are
        // powers of two, so data shifted by such a block would be noticed.
        for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 % 251);
        return bytes;
    }

    // Loads the stored record: the result, and the data when there is some.
    static int load(std::vector<unsigned char>* data = nullptr)
    {
        // Starts from a bogus pointer and size, so the checks on failure prove that the load
        // itself resets both.
        void* loaded = reinterpret_cast<void*>(1);
        int size = -1;
        int result = kq_driver_memorycardload("pelvorsv", &loaded, &size);
        if (result != 1) {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_EQ(size, 0);
            return result;
        }
        if (data) data->assign(static_cast<unsigned char*>(loaded), static_cast<unsigned char*>(loaded) + size);
        // Loaded data belongs to the caller and has to go back to the engine heap.
        kq_mem_deallocdebug(loaded, __FILE__, __LINE__);
        return result;
    }
};

TEST_F(SaveTest, ProfilesRoundTripInARecordOfTheirLengthPlusTwenty)
{
    std::vector<unsigned char> data = profile(13184);
    EXPECT_EQ(kq_driver_memorycardsave("pelvorsv", data.data(), 13184, 0), 1);
    // 13184 bytes of data plus the 20-byte header make 13204. With method 0 the packed size at
    // offset 16 equals the data size.
    ASSERT_EQ(save_stored.size(), 13204u);
    EXPECT_EQ(save_stored.substr(0, 4), "SAVE");
    EXPECT_EQ(kq_le_get32(save_stored.data() + 16), 13184u);
    std::vector<unsigned char> loaded;
    EXPECT_EQ(load(&loaded), 1);
    EXPECT_EQ(loaded, data);
}

TEST_F(SaveTest, EveryMethodRoundTripsAndMethodsAreClamped)
{
    std::vector<unsigned char> data(3000, 'z');
    // Methods run from 0 to 5: -3 is stored as 0 and 9 as 5. The method used stands at offset 12
    // of the record, so the load needs no hint from the caller.
    for (int method : {-3, 1, 2, 3, 4, 5, 9}) {
        kq_driver_memorycardsave("pelvorsv", data.data(), 3000, method);
        EXPECT_EQ(kq_le_get32(save_stored.data() + 12), static_cast<uint32_t>(method < 0 ? 0 : method > 5 ? 5 : method));
        std::vector<unsigned char> loaded;
        EXPECT_EQ(load(&loaded), 1) << method;
        EXPECT_EQ(loaded, data) << method;
    }
}

TEST_F(SaveTest, DamagedRecordsAreToldApartFromMissingOnes)
{
    std::vector<unsigned char> data = profile(200);
    kq_driver_memorycardsave("pelvorsv", data.data(), 200, 0);
    // Each damage starts again from this copy, so exactly one byte is wrong at a time. The offsets
    // reach the magic, the sizes, the method, and the first and last data bytes.
    const std::string good = save_stored;

    // A wrong magic is damage too: taken for no save, the player's file would be overwritten.
    for (size_t offset : {size_t{0}, size_t{3}, size_t{8}, size_t{12}, size_t{16}, size_t{20}, good.size() - 1}) {
        save_stored = good;
        save_stored[offset] ^= 0x40;
        EXPECT_EQ(load(), -2) << offset;
    }
    // A header with no data behind it is damage, while the wholly empty record further down counts
    // as no save.
    save_stored = good.substr(0, 20);
    EXPECT_EQ(load(), -2);
    save_stored = good.substr(0, 110);
    kq_le_set32(save_stored.data() + 16, 100); // packed size 100 in a record of 110 bytes
    EXPECT_EQ(load(), -2);
    save_stored.clear();
    EXPECT_EQ(load(), 0);
    save_stored = good;
    save_loadresult = -1;
    EXPECT_EQ(load(), -1);
}

int save_emptyhook(kq_tgelcontainer*, kq_tplugin*) { return save_loadresult; }

TEST_F(SaveTest, AHookThatHandsNothingBackLoadsNothing)
{
    kq_plugin_callbackinsert("kq_driver_memorycardloadcb", save_emptyhook);
    // If the load trusted cells from an earlier call, it would take these 32 zero bytes for a
    // record and report damage. It must answer 0 instead, even when the hook claims success, and
    // pass on -1.
    char earlier[32] = {};
    for (int result : {1, 0, -1}) {
        // An earlier hooked call left its own pointer and count in the record's cells.
        kq_plugin_callbacksetvoidparameter(1, earlier);
        kq_plugin_callbacksetintparameter(2, 32);
        save_loadresult = result;
        EXPECT_EQ(load(), result == -1 ? -1 : 0) << result;
    }
}

// A record whose checksum is right but whose sizes lie.
std::string save_forged(uint32_t unpacked, uint32_t method, const std::string& packed)
{
    std::string record(20, '\0');
    std::memcpy(record.data(), "SAVE", 4);
    kq_le_set32(record.data() + 8, unpacked);
    kq_le_set32(record.data() + 12, method);
    kq_le_set32(record.data() + 16, static_cast<uint32_t>(packed.size()));
    record += packed;
    // Computed last, because the checksum covers everything from offset 8 to the end, sizes
    // included. It is stored at offset 4, outside the range it covers.
    kq_le_set32(record.data() + 4, static_cast<uint32_t>(kq_dsp_getcrc(record.data() + 8, static_cast<int>(record.size() - 8))));
    return record;
}

TEST_F(SaveTest, ForgedSizesNeverReadPastTheRecord)
{
    save_stored = save_forged(5000, 0, std::string(100, 'x'));
    EXPECT_EQ(load(), -2);
    save_stored = save_forged(KQ_DRIVER_SAVEMAXSIZE + 1, 0, std::string(100, 'x'));
    EXPECT_EQ(load(), -2);
    // The same forging with an honest size loads, which shows that the two refusals above come
    // from the sizes and not from the checksum.
    save_stored = save_forged(100, 0, std::string(100, 'x'));
    EXPECT_EQ(load(), 1);
}

// Saves of sizes the load refuses fail without touching the storage; the largest size a load
// takes is saved and loads back.
class SaveSizeTest : public SaveTest {
protected:
    void SetUp() override
    {
        // The base setup is repeated rather than called because the heap size has to be given when
        // the driver starts.
        usedriver(56u << 20); // the largest save packs into twice its size
        kq_plugin_callbackinsert("kq_driver_memorycardsavecb", save_storehook);
        kq_plugin_callbackinsert("kq_driver_memorycardloadcb", save_fetchhook);
        save_loadresult = 1;
    }
};

TEST_F(SaveSizeTest, OnlySizesTheLoadTakesAreSaved)
{
    std::vector<unsigned char> data(KQ_DRIVER_SAVEMAXSIZE + 1, 'q');
    save_stored = "earlier";
    // INT32_MAX is far more than the buffer holds, so it has to be refused before any data is
    // read.
    for (int size : {0, -5, static_cast<int>(KQ_DRIVER_SAVEMAXSIZE) + 1, INT32_MAX}) {
        EXPECT_EQ(kq_driver_memorycardsave("pelvorsv", data.data(), size, 0), -1) << size;
        EXPECT_EQ(save_stored, "earlier") << size;
    }
    EXPECT_EQ(kq_driver_memorycardsave("pelvorsv", nullptr, 10, 0), -1);
    EXPECT_EQ(kq_driver_memorycardsave("pelvorsv", data.data(), KQ_DRIVER_SAVEMAXSIZE, 0), 1);
    std::vector<unsigned char> loaded;
    EXPECT_EQ(load(&loaded), 1);
    EXPECT_EQ(loaded.size(), KQ_DRIVER_SAVEMAXSIZE);
}

TEST(SaveFlashTest, WithoutHooksSavesAndTheirBannerGoToTheFlash)
{
    KqTempDir flash;
    NANDHostSetRoot(flash.path().c_str());
    // This test has no fixture, so it starts the driver itself, after the flash root is set, and
    // must stop it at the end.
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    char home[NAND_MAX_PATH];
    NANDGetHomeDir(home);
    // Skips the leading slash of the home path, giving a name relative to the temporary directory.
    const std::string save = std::string(home + 1) + "/pelvorsv.sav";
    const std::string banner = std::string(home + 1) + "/banner.bin";

    std::vector<unsigned char> data(13184);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 13 % 256);
    EXPECT_EQ(kq_driver::memorycardsave("pelvorsv", data.data(), 13184, 0), 1);
    EXPECT_EQ(flash.read(save).size(), 13204u);
    kq_lowdriver_memorycardsavebanner(0);
    EXPECT_EQ(flash.read(banner).size(), kq_lowdriver_bannersize());

    void* loaded = nullptr;
    int size = 0;
    EXPECT_EQ(kq_driver::memorycardload("pelvorsv", &loaded, &size), 1);
    ASSERT_EQ(size, 13184);
    EXPECT_EQ(std::memcmp(loaded, data.data(), 13184), 0);
    kq_mem_deallocdebug(loaded, __FILE__, __LINE__);
    const std::string written = flash.read(banner);
    kq_lowdriver_memorycardchecksavebanner();
    // The banner check leaves a banner that is already present as it was.
    EXPECT_EQ(flash.read(banner), written);

    std::string damaged = flash.read(save);
    // Byte 9000 lies within the packed data, so one flipped bit there is caught by the checksum.
    damaged[9000] ^= 0x01;
    flash.write(save, damaged);
    EXPECT_EQ(kq_driver::memorycardload("pelvorsv", &loaded, &size), -2);
    EXPECT_EQ(loaded, nullptr);
    kq_driver_stop(table, nullptr);
}

} // namespace
