/*
 * Checks how a sound record is created, copied, queried and freed. Tests on the fixture build a
 * sound, read its fields through the getters or straight from the record, and free it themselves.
 * The null test runs without the fixture, so the getters and the free function must cope with null
 * before any setup.
 */
#include "engine/sound/kq_sound.h"

#include <cstring>

#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class SoundTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

TEST_F(SoundTest, CreateKeepsFieldsWithinTheirRanges)
{
    // Frequency 0 is raised to 1 and stereo 5 becomes 1, so 10 frames of two 16-bit channels take
    // 10 * 2 * 2 = 40 bytes.
    kq_tsound* sound = kq_sound_create("dir/voice", 0, 5, 10);
    EXPECT_STREQ(sound->name, "dir/voice");
    EXPECT_EQ(kq_sound_getfreq(sound), 1);
    EXPECT_EQ(kq_sound_getstereo(sound), 1);
    EXPECT_EQ(kq_sound_getsize(sound), 40);
    EXPECT_EQ(kq_sound_getnbsample(sound), 10);
    EXPECT_EQ(sound->codectype, KQ_SOUND_PLAIN);
    EXPECT_EQ(sound->packedsize, 40);
    const auto* samples = static_cast<const unsigned char*>(kq_sound_getbuffer(sound));
    ASSERT_NE(samples, nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(samples[i], 0);
    kq_sound_free(sound);
}

TEST_F(SoundTest, CreateWithoutFramesHasNoBuffer)
{
    // In mono, 0x40000000 frames would need 2^31 bytes, one more than a 32-bit int holds, so that
    // count gives no buffer, just like 0 and -3.
    for (int count : {0, -3, 0x40000000}) {
        kq_tsound* sound = kq_sound_create(nullptr, 22050, -1, count);
        EXPECT_EQ(kq_sound_getstereo(sound), 0);
        EXPECT_EQ(kq_sound_getsize(sound), 0) << count;
        EXPECT_EQ(kq_sound_getbuffer(sound), nullptr) << count;
        EXPECT_STREQ(sound->name, "");
        kq_sound_free(sound);
    }
}

TEST_F(SoundTest, CopyHasItsOwnBufferAndNoOwner)
{
    int owner = 0;
    for (int codec : {0, 2}) {
        kq_tsound* sound = kq_soundof(kq_soundtone(50, 1, 0.03, 5000), 1, 16000);
        kq_sound_crunch(sound, codec);
        sound->parentclass = &owner;
        kq_tsound* copy = kq_sound_copy(sound);
        sound->parentclass = nullptr;
        EXPECT_EQ(copy->parentclass, nullptr);
        EXPECT_EQ(copy->deleter, nullptr);
        EXPECT_STREQ(copy->name, "test");
        EXPECT_EQ(copy->frequency, 16000);
        EXPECT_EQ(copy->codectype, codec);
        EXPECT_EQ(copy->size, sound->size);
        ASSERT_EQ(copy->packedsize, sound->packedsize);
        EXPECT_NE(copy->buffer, sound->buffer);
        EXPECT_EQ(std::memcmp(copy->buffer, sound->buffer, static_cast<size_t>(sound->packedsize)), 0);
        kq_sound_free(sound);
        // The source is already freed here, so decoding the copy also shows that its buffer stands
        // alone.
        kq_sound_crunch(copy, 0);
        EXPECT_EQ(kq_sound_getnbsample(copy), 50);
        kq_sound_free(copy);
    }
    EXPECT_EQ(kq_sound_copy(nullptr), nullptr);
}

TEST(SoundNullTest, NullSoundAnswersNothing)
{
    EXPECT_EQ(kq_sound_getsize(nullptr), 0);
    EXPECT_EQ(kq_sound_getbuffer(nullptr), nullptr);
    EXPECT_EQ(kq_sound_getfreq(nullptr), 0);
    EXPECT_EQ(kq_sound_getstereo(nullptr), 0);
    EXPECT_EQ(kq_sound_getnbsample(nullptr), 0);
    kq_sound_free(nullptr);
}

// Records the argument of the deleter, which kq_sound_free must call with parentclass.
void* sound_owner;
void sound_deleter(void* owner) { sound_owner = owner; }

TEST_F(SoundTest, FreeTellsTheOwner)
{
    int owner = 0;
    kq_tsound* sound = kq_sound_create("a", 8000, 0, 4);
    sound->parentclass = &owner;
    sound->deleter = sound_deleter;
    kq_sound_free(sound);
    EXPECT_EQ(sound_owner, &owner);
}

} // namespace
