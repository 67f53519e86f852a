// Lights: the record's operations and the "LIGH" chunk, its bytes, old name forms and round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "engine/files/kq_field.h"
#include "engine/scene/kq_light.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_file_fixture.h"

namespace {

// Fixture for lights whose files live in memory. samplelight fills a light through its setters,
// savedbytes turns a light into the bytes of its file, and loadbytes turns bytes back into a
// light, so a test can chain them into a round trip or feed loadbytes bytes built by hand. Each
// helper installs and uninstalls its own memory file. The lights they return belong to the test,
// which frees them.
class KqLight : public KqFileTest {
protected:
    // The bytes are fetched before the uninstall, while the memory file still exists. The light
    // stays with the caller, but saving is not neutral: it moves the light back to its first
    // position.
    static std::string savedbytes(kq_tlight* light)
    {
        kq_filememory_directcreate("l.lgt");
        kq_light_save(light, "l.lgt");
        std::string bytes = kq_memoryfilebytes("l.lgt");
        kq_filememory_uninstall("l.lgt");
        return bytes;
    }

    // Gives null when the loader refuses the bytes. The string only has to outlive this call,
    // since the file is uninstalled before returning.
    static kq_tlight* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in.lgt", bytes.data(), static_cast<int>(bytes.size()));
        kq_tlight* light = kq_light_load("in.lgt");
        kq_filememory_uninstall("in.lgt");
        return light;
    }

    // The order of the two position calls matters: kq_light_setfirstpos also moves the current
    // position, so calling it last would make both positions equal and hide the reset done by
    // saving.
    static kq_tlight* samplelight()
    {
        kq_tlight* light = kq_light_new();
        kq_light_setname(light, "lamp");
        kq_light_setworld(light);
        kq_light_setshadow(light);
        kq_light_setfirstpos(light, 1.5f, -2.0f, 3.25f);
        kq_light_setpos(light, 9.0f, 9.0f, 9.0f);
        kq_light_setradius(light, 40.0f);
        kq_light_setcolor(light, 10, 20, 30);
        // Neither the alpha nor the sector is stored in the file. They are nonzero here so that a
        // load shows them as 0, while a merge shows them carried over.
        light->colora = 77;
        light->currentsector = 5;
        light->field = kq_field_new();
        kq_field_insertkey(light->field, "props", "1", "");
        return light;
    }

    static std::tuple<float, float, float> pos(const kq_tlight* light)
    {
        float x, y, z;
        kq_light_getpos(light, &x, &y, &z);
        return {x, y, z};
    }
};

TEST_F(KqLight, SavedLightLoadsBackWithItsStoredFieldsAndRunTimeStateCleared)
{
    kq_tlight* light = samplelight();
    const std::string bytes = savedbytes(light);
    // Saving puts the light back where it starts.
    EXPECT_EQ(pos(light), std::make_tuple(1.5f, -2.0f, 3.25f));
    kq_tlight* loaded = loadbytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "lamp");
    EXPECT_EQ(loaded->flags, KQ_LIGHT_FLAG_WORLD | KQ_LIGHT_FLAG_SHADOW);
    float x, y, z;
    kq_light_getfirstpos(loaded, &x, &y, &z);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(1.5f, -2.0f, 3.25f));
    // Only the first position is stored. The loaded light keeps (1.5, -2, 3.25) as its first
    // position while its current one stays at zero until something sets it.
    EXPECT_EQ(pos(loaded), std::make_tuple(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(loaded->radius, 40.0f);
    int r, g, b;
    kq_light_getcolor(loaded, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(10, 20, 30));
    EXPECT_EQ(loaded->colora, 0) << "the file holds no alpha";
    EXPECT_EQ(loaded->currentsector, 0);
    ASSERT_NE(loaded->field, nullptr);
    EXPECT_EQ(loaded->field->nbkey, 1);
    kq_light_free(loaded);
    kq_light_free(light);
}

TEST_F(KqLight, WriterEmitsSubChunksInOrderWithoutVersion)
{
    kq_tlight* light = kq_light_new();
    kq_light_setname(light, "a");
    kq_light_setfirstpos(light, 1, 2, 3);
    kq_light_setradius(light, 4);
    kq_light_setcolor(light, 5, 6, 7);
    // The flag word is set directly, and the FLAG chunk below must hold the same 0x12.
    light->flags = 0x12;
    // The comparison covers the whole file, so the order NAME, FLAG, POS_, RADS, COLO, FIEL is
    // fixed. FIEL is written, empty, even for a light that was given no field, and no VERS chunk
    // appears.
    const std::string expected = kq_chunckbytes(
        "LIGH", kq_chunckbytes("NAME", kq_chunckpacked("a")) + kq_chunckbytes("FLAG", kq_chunckints({0x12})) +
                    kq_chunckbytes("POS_", kq_chunckfloats({1, 2, 3})) + kq_chunckbytes("RADS", kq_chunckfloats({4})) +
                    kq_chunckbytes("COLO", kq_chunckints({5, 6, 7})) + kq_chunckbytes("FIEL", ""));
    EXPECT_EQ(savedbytes(light), expected);
    kq_light_free(light);
}

TEST_F(KqLight, NameFormFollowsTheVersion)
{
    // Version 6226 still has the name in field form, 6227 has it packed, and a chunk without a
    // version counts as packed, which is what the writer produces.
    const struct {
        std::string version;
        std::string name;
    } cases[] = {
        {kq_chunckbytes("VERS", kq_chunckints({6226})), kq_chunckfield("old")},
        {kq_chunckbytes("VERS", kq_chunckints({6227})), kq_chunckpacked("old")},
        {"", kq_chunckpacked("old")},
    };
    for (const auto& c : cases) {
        // VERS is placed after NAME, so the loader has to find the version before it can decide
        // how to read a name that stands earlier in the chunk.
        kq_tlight* light = loadbytes(kq_chunckbytes("LIGH", kq_chunckbytes("NAME", c.name) + c.version));
        ASSERT_NE(light, nullptr);
        EXPECT_STREQ(light->name, "old");
        kq_light_free(light);
    }
}

TEST_F(KqLight, NullLightWritesAnEmptyChunkThatLoadsAllZero)
{
    kq_filememory_directcreate("n.lgt");
    int handle = openhandle("n.lgt", 0);
    kq_light_savechunck(nullptr, handle);
    kq_file_close(handle);
    const std::string bytes = kq_memoryfilebytes("n.lgt");
    kq_filememory_uninstall("n.lgt");
    EXPECT_EQ(bytes, kq_chunckbytes("LIGH", ""));
    kq_tlight* light = loadbytes(bytes);
    ASSERT_NE(light, nullptr);
    kq_tlight* zero = kq_light_new();
    // The records are compared byte for byte, not field by field, so unused name bytes and the
    // field pointer must match those of a new light as well.
    EXPECT_EQ(std::memcmp(light, zero, sizeof(kq_tlight)), 0);
    kq_light_free(zero);
    kq_light_free(light);
}

TEST_F(KqLight, DamagedOrMissingChunksAreRefusedCleanly)
{
    const std::string printed = kq_printed([] { EXPECT_EQ(loadbytes(kq_chunckbytes("LITE", "")), nullptr); });
    EXPECT_EQ(printed, "kq_light_loadchunck() error: [LIGH] not found!\n");
    EXPECT_EQ(kq_light_load("missing.lgt"), nullptr);
    // Every cut of a saved light loads or is refused, without reading past its bytes.
    kq_tlight* light = samplelight();
    const std::string bytes = savedbytes(light);
    kq_light_free(light);
    // Each result goes straight to kq_light_free, null or not, so whatever a partly read light
    // holds is released too.
    for (size_t size = 1; size < bytes.size(); ++size) kq_light_free(loadbytes(bytes.substr(0, size)));
}

TEST_F(KqLight, FlagsAndPositions)
{
    kq_tlight* light = kq_light_new();
    EXPECT_EQ(kq_light_isenabled(light), 1);
    kq_light_disable(light);
    EXPECT_EQ(kq_light_isenabled(light), 0);
    kq_light_enable(light);
    EXPECT_EQ(kq_light_isenabled(light), 1);
    const struct {
        void (*set)(kq_tlight*);
        void (*unset)(kq_tlight*);
        int (*is)(const kq_tlight*);
        uint32_t flag;
    } flags[] = {
        {kq_light_setworld, kq_light_unsetworld, kq_light_isworld, KQ_LIGHT_FLAG_WORLD},
        {kq_light_setactor, kq_light_unsetactor, kq_light_isactor, KQ_LIGHT_FLAG_ACTOR},
        {kq_light_setshadow, kq_light_unsetshadow, kq_light_isshadow, KQ_LIGHT_FLAG_SHADOW},
        {kq_light_setambient, kq_light_unsetambient, kq_light_isambient, KQ_LIGHT_FLAG_AMBIENT},
    };
    // The whole flag word is compared with a single flag, so each row relies on the previous
    // unset, and on the enable above, having left no other bit behind.
    for (const auto& f : flags) {
        f.set(light);
        EXPECT_EQ(light->flags, f.flag);
        EXPECT_EQ(f.is(light), 1);
        f.unset(light);
        EXPECT_EQ(f.is(light), 0);
        EXPECT_EQ(f.is(nullptr), 0);
    }
    kq_light_setfirstpos(light, 1, 2, 3);
    EXPECT_EQ(pos(light), std::make_tuple(1.0f, 2.0f, 3.0f));
    kq_light_setpos(light, 4, 5, 6);
    float x, y, z;
    kq_light_getfirstpos(light, &x, &y, &z);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pos(nullptr), std::make_tuple(0.0f, 0.0f, 0.0f));
    // 600 characters exceed the name buffer. The name is cut to KQ_LIGHT_NAMESIZE - 1 characters,
    // which leaves room for the terminating zero.
    const std::string longname(600, 'n');
    kq_light_setname(light, longname.c_str());
    EXPECT_EQ(std::string(light->name), longname.substr(0, KQ_LIGHT_NAMESIZE - 1));
    kq_light_free(light);
}

// Counts calls of the wrapper callback across tests, so a test resets it before the call it wants
// to measure.
int wrapperdeletions = 0;
void countdeletion(void*) { ++wrapperdeletions; }

TEST_F(KqLight, MergeKeepsTheWrapperAndOwnsACopyOfTheField)
{
    kq_tlight* source = samplelight();
    kq_tlight* destination = kq_light_new();
    destination->field = kq_field_new();  // freed by the merge: the fixture counts leaks
    int wrapper = 0;
    kq_light_setparentclass(destination, &wrapper, countdeletion);
    kq_light_merge(destination, source);
    EXPECT_STREQ(destination->name, "lamp");
    EXPECT_EQ(destination->colora, 77);
    EXPECT_EQ(destination->currentsector, 5);
    EXPECT_EQ(kq_light_getparentclass(destination), &wrapper);
    ASSERT_NE(destination->field, nullptr);
    EXPECT_NE(destination->field, source->field);
    EXPECT_EQ(destination->field->nbkey, 1);
    kq_tfield* kept = destination->field;
    // Setting a null field is ignored: the light keeps the one it has.
    kq_light_setfield(destination, nullptr);
    EXPECT_EQ(destination->field, kept);
    // The source goes first, so the destination is freed when the source's field no longer exists.
    // That only works because the merge made a copy.
    kq_light_free(source);
    wrapperdeletions = 0;
    kq_light_free(destination);
    EXPECT_EQ(wrapperdeletions, 1);
}

TEST_F(KqLight, CopyHasItsOwnFieldAndNoWrapper)
{
    kq_tlight* light = samplelight();
    int wrapper = 0;
    kq_light_setparentclass(light, &wrapper, countdeletion);
    kq_tlight* copy = kq_light_copy(light);
    // The copy starts without a wrapper, so freeing it cannot delete the wrapper that still
    // belongs to the source.
    EXPECT_EQ(copy->parentclass, nullptr);
    EXPECT_NE(copy->field, light->field);
    EXPECT_EQ(copy->field->nbkey, 1);
    kq_light_free(copy);
    kq_light_setparentclass(light, nullptr, nullptr);
    kq_light_free(light);
}

}  // namespace
