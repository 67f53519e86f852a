/*
 * Checks how sounds are written to and read from files, as "SOUN" chunks and as RIFF WAVE files.
 * The fixture's saved and loaded run the engine's file functions on memory files, and soun, wav
 * and their helpers build the bytes of such files by hand. The extension of the file name decides
 * between WAV, a plug-in and the "SOUN" chunk. Files whose sizes or values cannot be right must
 * give a null sound, and refused also expects a console line naming the file, so its tests install
 * the console first.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_sound.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_file_fixture.h"

namespace {

class SoundFileTest : public KqFileTest {
protected:
    // Lets kq_sound_saveall write into a memory file and copies the bytes out before the file is
    // uninstalled. The extension of the name selects the format, and the sound still belongs to
    // the caller.
    static std::string saved(kq_tsound* sound, const char* name = "out.snd")
    {
        kq_filememory_directcreate(name);
        kq_sound_saveall(sound, name);
        std::string bytes = kq_memoryfilebytes(name);
        kq_filememory_uninstall(name);
        return bytes;
    }

    // The memory file is gone before the sound is returned, so the sound must not depend on the
    // file's bytes. The caller frees the sound. The name matters twice: its extension selects the
    // reader, and its base name is the default name of the sound.
    static kq_tsound* loaded(const std::string& bytes, const char* name = "in.snd")
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
        kq_tsound* sound = kq_sound_loadall(name);
        kq_filememory_uninstall(name);
        return sound;
    }

    // A damaged file gives no sound, and a console line says which file is damaged.
    void refused(const std::string& bytes, const char* name)
    {
        // Only rows written after this point count, so the message of an earlier damaged file in
        // the same test cannot satisfy the check.
        const uint32_t before = kq_console_getrowswritten();
        EXPECT_EQ(loaded(bytes, name), nullptr);
        EXPECT_TRUE(kq_consolesayssince(before, std::string(name) + " damaged: "));
    }
};

std::string ints(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values) bytes += kq_chunckint(value);
    return bytes;
}

// Stores each sample low byte first whatever the host's byte order, so the expected bytes are the
// same on each machine.
std::string le16(const std::vector<int16_t>& samples)
{
    std::string bytes(samples.size() * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i) kq_le_set16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    return bytes;
}

std::string field(const char* tag, int value) { return kq_chunckbytes(tag, kq_chunckint(value)); }

// A "SOUN" chunk of the given version and codec with these fields and sample bytes.
std::string soun(int version, int codec, int stereo, int size, const std::string& samp, const std::string& more = "")
{
    // The fields stand in the order the writer uses, which puts `more` between SIZE and SAMP, the
    // place of CSZE. When it is empty, the loader has to do without a packed size.
    return kq_chunckbytes("SOUN", field("VERS", version) + field("PACK", codec) +
                                      kq_chunckbytes("NAME", kq_chunckpacked("voice")) + field("FREQ", 11025) +
                                      field("STER", stereo) + field("SIZE", size) + more +
                                      kq_chunckbytes("SAMP", samp));
}

// A RIFF chunk: its size does not count its header.
std::string riffchunk(const char* tag, const std::string& payload)
{
    std::string bytes = kq_chunckbytes(tag, payload);
    // The size at offset 4 was written with the 8 header bytes counted in, so it is replaced by
    // the length of the payload alone.
    kq_le_set32(&bytes[4], static_cast<uint32_t>(payload.size()));
    return bytes;
}

// A RIFF WAVE file: the format chunk, then the data chunk claiming `claimed` bytes (its size by
// default).
std::string wav(int channels, int bits, const std::string& data, int claimed = -1, const char* form = "WAVE",
                int rate = 8000)
{
    std::string format(16, '\0');
    // Format tag 1 is PCM.
    kq_le_set16(&format[0], 1);
    kq_le_set16(&format[2], static_cast<uint16_t>(channels));
    kq_le_set32(&format[4], static_cast<uint32_t>(rate));
    // The product is taken in 64 bits because a rate of 1380275712 times 16 bits overflows an int
    // before the division by 8.
    kq_le_set32(&format[8], static_cast<uint32_t>(int64_t{rate} * channels * bits / 8));
    kq_le_set16(&format[12], static_cast<uint16_t>(channels * bits / 8));
    kq_le_set16(&format[14], static_cast<uint16_t>(bits));
    std::string chunk = riffchunk("data", data);
    // Only -1 means the true size, so another negative number can be claimed too: -16 is stored as
    // 0xFFFFFFF0.
    if (claimed != -1) kq_le_set32(&chunk[4], static_cast<uint32_t>(claimed));
    // The outer RIFF size is computed from the real bytes, so a false data size is the only thing
    // wrong with such a file.
    return riffchunk("RIFF", std::string(form, 4) + riffchunk("fmt ", format) + chunk);
}

TEST_F(SoundFileTest, PlainSoundIsWrittenFieldByFieldWithLittleEndianSamples)
{
    // The two bytes of 0x1234 differ, so swapped bytes would show. Four samples are 8 bytes, and a
    // plain sound stores that number both as SIZE and as CSZE.
    kq_tsound* sound = kq_soundof({0x1234, -2, 300, -400}, 1, 11025);
    kq_str_copy(sound->name, "voice");
    const std::string expected = kq_chunckbytes(
        "SOUN", field("VERS", 6400) + field("PACK", 0) + kq_chunckbytes("NAME", kq_chunckpacked("voice")) +
                    field("FREQ", 11025) + field("STER", 1) + field("SIZE", 8) + field("CSZE", 8) +
                    kq_chunckbytes("SAMP", le16({0x1234, -2, 300, -400})));
    EXPECT_EQ(saved(sound), expected);
    kq_sound_free(sound);
}

TEST_F(SoundFileTest, SavedSoundsLoadIdentical)
{
    for (int codec = 0; codec <= 5; ++codec) {
        // The odd count of 301 frames makes the codecs that share a byte between frames deal with
        // an incomplete one.
        kq_tsound* sound = kq_soundof(kq_soundtone(301, 1, 0.01, 9000), 1, 32000);
        kq_str_copy(sound->name, "tone");
        kq_sound_crunch(sound, codec);
        kq_tsound* back = loaded(saved(sound));
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->name, "tone");
        EXPECT_EQ(back->frequency, 32000);
        EXPECT_EQ(back->stereo, 1);
        EXPECT_EQ(back->codectype, codec);
        EXPECT_EQ(back->size, sound->size);
        EXPECT_EQ(back->packedsize, sound->packedsize);
        // The packed bytes are compared without decoding, so a load that decoded and encoded
        // again, losing quality, would be noticed.
        EXPECT_EQ(std::memcmp(back->buffer, sound->buffer, static_cast<size_t>(sound->packedsize)), 0) << codec;
        EXPECT_EQ(back->parentclass, nullptr);
        kq_sound_free(back);
        kq_sound_free(sound);
    }
}

TEST_F(SoundFileTest, NullSoundWritesAnEmptyChunk)
{
    kq_filememory_directcreate("out.snd");
    int handle = openhandle("out.snd", 0);
    // The chunk is written through an open handle, without kq_sound_saveall. A null sound must
    // still leave a "SOUN" chunk, with nothing inside.
    kq_sound_savechunck(nullptr, handle);
    kq_file_close(handle);
    EXPECT_EQ(kq_memoryfilebytes("out.snd"), kq_chunckbytes("SOUN", ""));
    EXPECT_EQ(loaded(kq_chunckbytes("XXXX", "")), nullptr);
}

TEST_F(SoundFileTest, MissingChunksTakeTheirDefaults)
{
    // PACK, NAME, FREQ and CSZE are left out. The sound is then plain, named after the file
    // without directory and extension, and its packed size is taken from SIZE.
    const std::string noname = kq_chunckbytes("SOUN", field("VERS", 6400) + field("STER", 0) + field("SIZE", 4) +
                                                          kq_chunckbytes("SAMP", le16({7, -7})));
    kq_tsound* sound = loaded(noname, "dir/bell.snd");
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->name, "bell");
    EXPECT_EQ(sound->packedsize, 4);
    EXPECT_EQ(kq_soundsamples(sound), (std::vector<int16_t>{7, -7}));
    kq_sound_free(sound);

    // Without a SAMP chunk the stated 40 bytes are dropped, since a size with no buffer behind it
    // would mislead whoever reads the samples.
    sound = loaded(kq_chunckbytes("SOUN", field("VERS", 6400) + field("SIZE", 40) + field("CSZE", 40)));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->buffer, nullptr);
    EXPECT_EQ(sound->size, 0);
    kq_sound_free(sound);
}

// Stored sizes must describe the bytes there and values be ones a sound has: a packed stream of
// its stated size loads whole; a size claiming bytes that are not there, or a value no sound has
// (as the writer stores a frequency set past the highest), is damage: no sound, a line naming the
// file.
TEST_F(SoundFileTest, SizesPastTheSamplesAndValuesNoSoundHasAreDamage)
{
    use(kq_console_install, kq_console_uninstall);
    kq_tsound* tone = kq_soundof(kq_soundtone(100, 0, 0.01, 9000), 0);
    // The tone has 100 mono frames, 200 plain bytes, which is the size the good file states. The
    // damaged files below reuse its stream.
    kq_sound_crunch(tone, 4);
    const std::string stream(static_cast<char*>(tone->buffer), static_cast<size_t>(tone->packedsize));
    const std::string csze = field("CSZE", tone->packedsize);
    kq_tsound* sound = loaded(soun(6400, 4, 0, 200, stream, csze));
    ASSERT_NE(sound, nullptr);
    kq_sound_crunch(sound, 0);
    // Both sounds are decoded before they are compared, because codec 4 is lossy and the original
    // tone would not match.
    kq_sound_crunch(tone, 0);
    EXPECT_EQ(kq_soundsamples(sound), kq_soundsamples(tone));
    kq_sound_free(sound);
    kq_sound_free(tone);

    kq_tsound* fast = kq_soundof({1, 2}, 0);
    // Set directly in the record, so no function limits the value. The writer stores it as it is,
    // and the loader is the one that must refuse it.
    fast->frequency = 1380275712;
    const std::string written = saved(fast);
    kq_sound_free(fast);
    // The stored sizes are checked against the bytes present. The first file claims 4000 bytes
    // over five samples, which are 10 bytes. Where CSZE is missing, SIZE takes its place, and the
    // stream is shorter than those 200 bytes. The last file counts 900 characters where 4 follow.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"plain size past its samples", soun(6400, 0, 1, 4000, le16({1, 2, 3, 4, 5}))},
        {"packed size past its stream", soun(6400, 4, 0, 200, stream, field("CSZE", 1 << 30))},
        {"packed size missing, the size past its stream", soun(6400, 4, 0, 200, stream)},
        {"size its stream cannot give", soun(6400, 4, 0, 1 << 30, stream, csze)},
        {"negative size", soun(6400, 4, 0, -8, stream, csze)},
        {"unknown codec", soun(6400, 9, 0, 4, le16({1, 2}))},
        {"stereo flag of 7", soun(6400, 0, 7, 8, le16({1, 2, 3, 4}))},
        {"frequency past the highest", written},
        {"counted name past its chunk", kq_chunckbytes("SOUN", field("VERS", 6226) +
                                                                   kq_chunckbytes("NAME", kq_chunckint(900) + "long"))},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.what);
        refused(file.bytes, "in.snd");
    }
}

// A packed stream that does not unpack leaves the sound silent.
TEST_F(SoundFileTest, DamagedStreamDecodesToSilence)
{
    // The sizes agree with the bytes there, so the load succeeds; the fault only shows when the
    // stream is unpacked. The stated 20 bytes then become 10 zero samples.
    kq_tsound* sound = loaded(soun(6400, 1, 0, 20, std::string(6, '\xFF'), field("CSZE", 6)));
    ASSERT_NE(sound, nullptr);
    kq_sound_crunch(sound, 0);
    EXPECT_EQ(kq_soundsamples(sound), std::vector<int16_t>(10, 0));
    kq_sound_free(sound);
}

TEST_F(SoundFileTest, OldNameForms)
{
    struct Case {
        int version;
        std::string stored;
        const char* name;
    };
    // Without a version the name is read as the present version writes it.
    for (const Case& c : {Case{6000, kq_chunckfield("field"), "field"},
                          Case{6225, kq_chunckint(7) + "counted", "counted"},
                          Case{6226, kq_chunckint(4) + "long", "long"},
                          Case{6227, kq_chunckpacked("packed"), "packed"}, Case{0, kq_chunckpacked("new"), "new"}}) {
        // Version 0 stands for a file with no VERS chunk at all. The chunk holds no samples
        // either: a name alone is enough to load a sound.
        const std::string version = c.version ? field("VERS", c.version) : "";
        kq_tsound* sound = loaded(kq_chunckbytes("SOUN", version + kq_chunckbytes("NAME", c.stored)));
        ASSERT_NE(sound, nullptr) << c.version;
        EXPECT_STREQ(sound->name, c.name);
        kq_sound_free(sound);
    }
}

// Before version 4436 a codec's stream is stored as it is and decoded on load.
TEST_F(SoundFileTest, OldStreamsAreDecodedOnLoad)
{
    const std::vector<int16_t> tone = kq_soundtone(60, 0, 0.02, 9000);
    kq_tsound* reference = kq_soundof(tone, 0);
    // Codec 1 gives one byte for each sample, so 60 mono frames, 120 plain bytes, become 60 bytes.
    std::vector<uint8_t> stream(60);
    int length = 120;
    // This must come before the crunch below, which replaces the reference's plain samples by a
    // packed stream. Crunching to 1 and back to 0 then leaves the samples that the old stream
    // decodes to.
    kq_sound_crunch1(reference->buffer, stream.data(), 0, &length);
    kq_sound_crunch(reference, 1);
    kq_sound_crunch(reference, 0);

    kq_tsound* sound = loaded(soun(4000, 1, 0, 120, std::string(stream.begin(), stream.end())));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->codectype, 0);
    EXPECT_EQ(sound->packedsize, 120);
    EXPECT_EQ(kq_soundsamples(sound), kq_soundsamples(reference));
    kq_sound_free(sound);
    // A size of 122 means 61 samples, but the stream has codes for only 60, so the file is
    // refused.
    EXPECT_EQ(loaded(soun(4000, 1, 0, 122, std::string(stream.begin(), stream.end()))), nullptr);
    kq_sound_free(reference);
}

// Before version 5201 streams were packed with method 2; codecs 1 and 3 become codec 3, codec 2
// becomes plain.
TEST_F(SoundFileTest, OldPackedFormsAreConverted)
{
    const std::vector<int16_t> tone = kq_soundtone(64, 0, 0.02, 9000);
    struct Case {
        int codec, unpacked, becomes;
        void (*encode)(const void*, void*, int, int*);
    };
    // The 64 mono frames take 64 bytes with codec 1 and 32 with codecs 2 and 3. That is the
    // stream's length before it is packed, and the string must have room for it because the
    // encoder writes straight into it.
    for (const Case& c : {Case{1, 64, 3, kq_sound_crunch1}, Case{2, 32, 0, kq_sound_crunch2},
                          Case{3, 32, 3, kq_sound_crunch3}}) {
        std::string stream(static_cast<size_t>(c.unpacked), '\0');
        int length = 128;
        c.encode(tone.data(), stream.data(), 0, &length);
        const std::string packed = kq_chunckpack(stream, 2);
        kq_tsound* sound = loaded(soun(5000, c.codec, 0, 128, packed, field("CSZE", static_cast<int>(packed.size()))));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->codectype, c.becomes) << c.codec;

        // The samples the old stream held, once more through codec 3 when it is kept packed.
        kq_tsound* expected = kq_soundof(tone, 0);
        kq_sound_crunch(expected, c.codec);
        kq_sound_crunch(expected, 0);
        // A sound kept as codec 3 was encoded a second time on load and lost quality twice. One
        // that becomes plain was only decoded, so it skips this pass.
        if (c.becomes) kq_sound_crunch(expected, 3);
        kq_sound_crunch(expected, 0);
        // Decoding sets the codec to 0, so this has to wait until the codec has been checked.
        kq_sound_crunch(sound, 0);
        EXPECT_EQ(kq_soundsamples(sound), kq_soundsamples(expected)) << c.codec;
        kq_sound_free(expected);
        kq_sound_free(sound);
    }
}

TEST_F(SoundFileTest, EightBitWavIsUnsignedAndDoubled)
{
    // The length 3 is given because the data begins with a zero byte, which would otherwise end
    // the string at once.
    kq_tsound* sound = loaded(wav(1, 8, std::string("\x00\x80\xFF", 3)), "dir/click.wav");
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->name, "click");
    EXPECT_EQ(sound->frequency, 8000);
    EXPECT_EQ(sound->stereo, 0);
    EXPECT_EQ(sound->size, 6);
    // Each byte becomes (byte - 128) * 256: 0 gives -32768, 128 gives 0 and 255 gives 127 * 256 =
    // 32512. Three bytes therefore grow to the 6 bytes checked above.
    EXPECT_EQ(kq_soundsamples(sound), (std::vector<int16_t>{-32768, 0, 32512}));
    kq_sound_free(sound);
}

TEST_F(SoundFileTest, SixteenBitStereoWav)
{
    kq_tsound* sound = loaded(wav(2, 16, le16({1, -1, 0x1234, -300})), "in.wav");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->stereo, 1);
    EXPECT_EQ(kq_sound_getnbsample(sound), 2);
    EXPECT_EQ(sound->packedsize, 8);
    EXPECT_EQ(kq_soundsamples(sound), (std::vector<int16_t>{1, -1, 0x1234, -300}));
    kq_sound_free(sound);
}

// A WAV file whose chunks claim bytes that are not there, without a channel, or whose rate no sound
// has, is damage: no sound and no description, a line naming the file.
TEST_F(SoundFileTest, WavChunksPastTheFileAndRatesNoSoundHasAreDamage)
{
    use(kq_console_install, kq_console_uninstall);
    std::string riffpast = wav(1, 16, le16({5, 6, 7}));
    // The size field normally leaves out the 8 header bytes. Setting it to the whole file length
    // claims 8 bytes past the end.
    kq_le_set32(&riffpast[4], static_cast<uint32_t>(riffpast.size()));
    // The samples 5, 6, 7 are 6 bytes, so a claim of 7 is already damage: the data is not cut to
    // what is there. A claim with the top bit set must not be taken for a negative and therefore
    // small size.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"data past the file", wav(1, 16, le16({5, 6, 7}), 0x7FFFFFF0)},
        {"data past what 31 bits hold", wav(1, 8, "ab", -16)},
        {"data a byte past the file", wav(1, 16, le16({5, 6, 7}), 7)},
        {"form past the file", riffpast},
        {"no channel", wav(0, 16, le16({5, 6}))},
        {"rate of 0", wav(1, 16, le16({5, 6}), -1, "WAVE", 0)},
        {"rate past the highest", wav(1, 16, le16({5, 6}), -1, "WAVE", 1380275712)},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.what);
        refused(file.bytes, "in.wav");
        // The helper refused has already uninstalled its file, so the bytes are installed again
        // for the description.
        kq_filememory_directinstall("in.wav", file.bytes.data(), static_cast<int>(file.bytes.size()));
        EXPECT_EQ(kq_sound_loadwavinfo("in.wav"), nullptr);
        kq_filememory_uninstall("in.wav");
    }
}

// Every size and rate of the header fits its field: the highest rate's byte rate is written whole,
// and a sound of a rate no reader takes is not written, the old file kept.
TEST_F(SoundFileTest, WavHeadersHoldTheirRatesWhole)
{
    kq_tsound* sound = kq_soundof({1, -1}, 1, KQ_SOUND_MAXFREQUENCY);
    // Offset 24 holds the sample rate and offset 28 the byte rate, which is 4 bytes per stereo
    // frame times the rate.
    EXPECT_EQ(saved(sound, "out.wav").substr(24, 8), ints({KQ_SOUND_MAXFREQUENCY, 4 * KQ_SOUND_MAXFREQUENCY}));
    sound->frequency = 1380275712;
    kq_filememory_directinstall("out.wav", "keep", 4);
    // The refusal must come before the file is opened for writing, or its old content would be
    // lost.
    EXPECT_EQ(kq_sound_savewav(sound, "out.wav"), -1);
    EXPECT_EQ(kq_memoryfilebytes("out.wav"), "keep");
    kq_filememory_uninstall("out.wav");
    kq_sound_free(sound);
}

// Refused WAV files are read by no other reader either: the last try, a "SOUN" chunk, finds none.
TEST_F(SoundFileTest, UnreadableWavFilesGiveNull)
{
    EXPECT_EQ(loaded(wav(3, 16, le16({1, 2, 3})), "in.wav"), nullptr);
    EXPECT_EQ(loaded(wav(0, 16, le16({1, 2, 3})), "in.wav"), nullptr);
    EXPECT_EQ(loaded(wav(1, 24, "abc"), "in.wav"), nullptr);
    EXPECT_EQ(loaded(wav(1, 16, "ab", -1, "AVI "), "in.wav"), nullptr);
    std::string nodata = wav(1, 16, "ab");
    // The data chunk is the last 10 bytes, 8 of header and 2 of samples, so its tag starts there.
    // Renaming it leaves a file with a format but no data.
    std::memcpy(&nodata[nodata.size() - 10], "date", 4);
    EXPECT_EQ(loaded(nodata, "in.wav"), nullptr);
    EXPECT_EQ(loaded("", "in.wav"), nullptr);
}

TEST_F(SoundFileTest, WavInfoDescribesTheFile)
{
    // Sounds of 24 bits are not loaded, but they are described. A frame is 2 * 3 = 6 bytes, so the
    // byte rate is 8000 * 6 = 48000. The data starts after 12 bytes of RIFF header, 24 of format
    // chunk and 8 of its own header, at 44.
    const std::string bytes = wav(2, 24, std::string(12, 'x'));
    kq_filememory_directinstall("in.wav", bytes.data(), static_cast<int>(bytes.size()));
    kq_twavinfo* info = kq_sound_loadwavinfo("in.wav");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->formtype, static_cast<int>(kq_le_get32("WAVE")));
    EXPECT_EQ(info->formattag, 1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->samplerate, 8000);
    EXPECT_EQ(info->byterate, 48000);
    EXPECT_EQ(info->blockalign, 6);
    EXPECT_EQ(info->bitspersample, 24);
    EXPECT_EQ(info->datasize, 12);
    EXPECT_EQ(info->dataoffset, 44);
    // The description is allocated for the caller, who has to release it.
    kq_mem_deallocdebug(info, __FILE__, __LINE__);
    kq_filememory_uninstall("in.wav");
}

// Chunks are walked by their stated sizes, odd ones unpadded, tags in any case; a size of 0 or one
// that leaves the range ends the search.
TEST_F(SoundFileTest, RiffChunkSearch)
{
    // With headers of 8 bytes the chunks cover 0 to 11, 11 to 23, 23 to 31 and 31 to 39. The
    // second starts at an odd offset because no padding follows the 3 bytes of the first.
    const std::string bytes =
        riffchunk("junk", "odd") + riffchunk("DaTa", "abcd") + riffchunk("zero", "") + riffchunk("last", "");
    kq_filememory_directinstall("in.wav", bytes.data(), static_cast<int>(bytes.size()));
    const int size = static_cast<int>(bytes.size());
    struct Case {
        const char* tag;
        int start, end, result, foundstart, foundend;
    };
    // On success start and end are set to the chunk with its header; on failure they keep the
    // range passed in. The empty chunk "zero" can be found itself, but "last" behind it cannot. A
    // range reaching past the file fails even for the first chunk.
    for (const Case& c : {Case{"data", 0, size, 0, 11, 23}, Case{"ZERO", 0, size, 0, 23, 31},
                          Case{"last", 0, size, -1, 0, size}, Case{"data", 0, 11, -1, 0, 11},
                          Case{"junk", size, size, -1, size, size}, Case{"junk", 0, size + 1, -1, 0, size + 1}}) {
        int start = c.start;
        int end = c.end;
        EXPECT_EQ(kq_sound_findchunkriffwav("in.wav", c.tag, &start, &end), c.result) << c.tag << " " << c.end;
        EXPECT_EQ(start, c.foundstart) << c.tag;
        EXPECT_EQ(end, c.foundend) << c.tag;
    }
    kq_filememory_uninstall("in.wav");

    std::string endless = riffchunk("loop", "") + riffchunk("data", "");
    // Added to the 8 header bytes, this size wraps round to 0 in 32 bits. A search that trusted
    // the sum would stay on the same chunk for ever.
    kq_le_set32(&endless[4], 0xFFFFFFF8u);
    kq_filememory_directinstall("in.wav", endless.data(), static_cast<int>(endless.size()));
    int start = 0;
    int end = static_cast<int>(endless.size());
    EXPECT_EQ(kq_sound_findchunkriffwav("in.wav", "data", &start, &end), -1);
    kq_filememory_uninstall("in.wav");
}

TEST_F(SoundFileTest, StereoWavOfTenFramesIs84Bytes)
{
    kq_tsound* sound = kq_soundof(kq_soundtone(10, 1, 0.05, 1000), 1, 22050);
    // The sound is packed first to show that saving a WAV decodes it in place, which leaves its
    // codec at 0.
    kq_sound_crunch(sound, 2);
    const std::string bytes = saved(sound, "out.wav");
    EXPECT_EQ(sound->codectype, 0);
    ASSERT_EQ(bytes.size(), 84u);
    // The sizes follow from 10 frames of 4 bytes: 40 for the data, 44 + 40 - 8 = 76 for the RIFF
    // chunk, and 22050 * 4 = 88200 for the byte rate.
    EXPECT_EQ(bytes.substr(0, 44), std::string("RIFF") + ints({76}) + "WAVEfmt " + ints({16}) +
                                       std::string("\x01\x00\x02\x00", 4) + ints({22050, 88200}) +
                                       std::string("\x04\x00\x10\x00", 4) + "data" + ints({40}));
    EXPECT_EQ(bytes.substr(44), le16(kq_soundsamples(sound)));
    kq_tsound* back = loaded(bytes, "in.wav");
    EXPECT_EQ(kq_soundsamples(back), kq_soundsamples(sound));
    kq_sound_free(back);
    kq_sound_free(sound);

    kq_filememory_directinstall("out.wav", "keep", 4);
    // A null sound must leave the file as it was, not empty it.
    kq_sound_savewav(nullptr, "out.wav");
    EXPECT_EQ(kq_memoryfilebytes("out.wav"), "keep");
    kq_filememory_uninstall("out.wav");
}

TEST_F(SoundFileTest, ExtensionsIgnoreCase)
{
    kq_tsound* sound = kq_soundof({100, 200}, 0, 8000);
    kq_str_copy(sound->name, "voice");
    EXPECT_EQ(saved(sound, "out.WAV").substr(0, 4), "RIFF");
    const std::string chunk = saved(sound, "out.Snd");
    EXPECT_EQ(chunk.substr(0, 4), "SOUN");
    // An extension that nobody handles falls back to the "SOUN" chunk, when saving here and when
    // loading below.
    EXPECT_EQ(saved(sound, "out.xyz"), chunk);

    for (const char* name : {"in.SND", "in.xyz"}) {
        kq_tsound* back = loaded(chunk, name);
        ASSERT_NE(back, nullptr) << name;
        // The name stored in the chunk wins over the one taken from the file name.
        EXPECT_STREQ(back->name, "voice");
        kq_sound_free(back);
    }
    kq_tsound* back = loaded(wav(1, 16, le16({100, 200})), "in.Wav");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kq_soundsamples(back), kq_soundsamples(sound));
    kq_sound_free(back);
    kq_sound_free(sound);
}

// Plug-ins handling the extension "tone": asked with null first, they name their extension in the
// text buffer; then they load or save.
std::vector<std::string> plugin_calls;

void* plugin_load(kq_tgelcontainer*, kq_tplugin*)
{
    // Parameter 0 is the path and parameter 1 the buffer for the extension. The extension is given
    // in capitals here, so the match with "a.tone" must ignore case.
    if (!kq_plugin_callbackgetvoidparameter(0)) {
        kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), "TONE");
        return nullptr;
    }
    const auto* path = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    plugin_calls.push_back(std::string("load ") + path);
    // The path becomes the sound's name, which lets the test tell that the sound came from this
    // function.
    return kq_sound_create(path, 4000, 0, 3);
}

int plugin_save(kq_tgelcontainer*, kq_tplugin*)
{
    // When saving, parameter 0 is the sound and 1 the path, so the buffer for the extension moves
    // to 2.
    if (!kq_plugin_callbackgetvoidparameter(0)) {
        kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(2)), "tone");
        return 0;
    }
    const auto* sound = static_cast<const kq_tsound*>(kq_plugin_callbackgetvoidparameter(0));
    plugin_calls.push_back(std::string("save ") + sound->name + " " +
                           static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)));
    return 0;
}

TEST_F(SoundFileTest, PluginsLoadAndSaveTheirExtensions)
{
    plugin_calls.clear();
    kq_plugin_callbackinsert("kq_sound_extensionload", plugin_load);
    kq_plugin_callbackinsert("kq_sound_extensionsave", plugin_save);
    // The file is empty, so only the plug-in can have supplied the sound. With the extension
    // "other" the same empty file gives none.
    kq_tsound* sound = loaded("", "a.tone");
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->name, "a.tone");
    EXPECT_EQ(loaded("", "a.other"), nullptr);
    // The plug-in writes nothing, so unchanged content shows that the engine left the saving to it
    // altogether.
    kq_filememory_directinstall("b.tone", "keep", 4);
    kq_sound_saveall(sound, "b.tone");
    EXPECT_EQ(kq_memoryfilebytes("b.tone"), "keep");
    kq_filememory_uninstall("b.tone");
    // The calls that only ask for the extension return before anything is recorded, so one load
    // and one save are expected.
    EXPECT_EQ(plugin_calls, (std::vector<std::string>{"load a.tone", "save a.tone b.tone"}));
    kq_sound_free(sound);
}

} // namespace
