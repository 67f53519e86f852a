/*
 * Exercises video streams by writing small movies, picture sequences and sound tracks into file
 * memory or the test's disc and reading them back frame by frame. Opening picks the kind of stream
 * from the file name and sets up the bitmap and the sound slice that each read then refills; a
 * read returns the frame's number and starts again after the last one. Other tests damage headers,
 * remove frame files or hand the stream to a plug-in. The frames come from the colours of colourof
 * and the slices from counted samples, so a misplaced pixel or sample shows.
 */
#include <array>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_videostream.h"
#include "engine/sound/kq_videostream_internal.h"
#include "tests/engine/sound/kq_videostream_fixture.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_consolering.h"

namespace {

// A name of its own for the plain tests, next to the parameterised class and the picture sequence
// class that share the same base.
class VideoStreamTest : public KqVideoStreamTest {};

// Every pack method: frames come back as the writer left them (what a reader sees), frame after
// frame and again from the first, with their sound slices.
class VideoStreamMethodTest : public KqVideoStreamTest, public ::testing::WithParamInterface<int> {};

// Writes one movie with the pack method under test and compares each frame read with the picture
// and slice that writemovie kept.
TEST_P(VideoStreamMethodTest, MovieReadsBackAsWrittenAndStartsAgainAfterTheLastFrame)
{
    KqMovie movie;
    movie.method = GetParam();
    movie.frequency = 8000;
    const KqWritten written = writemovie("movie.vid", movie);
    ASSERT_EQ(written.pictures.size(), 3u);

    kq_tvideostream* stream = openread("movie.vid");
    ASSERT_EQ(stream->filemode, KQ_VIDEOSTREAM_READ);
    EXPECT_STREQ(stream->name, "movie");
    EXPECT_EQ(kq_videostream_getnbframe(stream), 3);
    EXPECT_EQ(kq_videostream_getframepersecond(stream), 10);
    // 8000 samples a second at 10 frames a second.
    EXPECT_EQ(stream->sampleperframe, 800);
    ASSERT_NE(stream->bitmap, nullptr);
    ASSERT_NE(stream->sound, nullptr);
    // Five reads of a three-frame movie. The second round shows that starting again at frame 0
    // does not depend on what the last frame left in the bitmap.
    for (int expected : {0, 1, 2, 0, 1}) {
        ASSERT_EQ(kq_videostream_read(stream), expected);
        EXPECT_EQ(pixelsof(stream->bitmap), written.pictures[static_cast<size_t>(expected)]) << expected;
        EXPECT_EQ(samplesof(stream->sound), written.slices[static_cast<size_t>(expected)]) << expected;
    }
    closefree(stream);
}

// The pack methods that are tested, one run of the test above for each. A new method is covered by
// adding its number here.
INSTANTIATE_TEST_SUITE_P(PackMethods, VideoStreamMethodTest, ::testing::Values(0, 5, 6, 7, 8, 9, 10));

TEST_F(VideoStreamTest, LosslessFramesHoldTheirColours)
{
    KqMovie movie;
    movie.method = 5;
    writemovie("movie.vid", movie);
    kq_tvideostream* stream = openread("movie.vid");
    kq_videostream_read(stream);
    kq_videostream_read(stream);
    // The comparison above takes the writer's result as the truth; this one goes back to the
    // painted colour. After two reads the bitmap holds frame 1, and the pixel at x 5, y 3 of a
    // 24-pixel row lies at byte 2 x (3 x 24 + 5) = 154.
    EXPECT_EQ(kq_le_get16(stream->bitmap->picture + 2 * (3 * 24 + 5)), colourof(1, 5, 3));
    closefree(stream);
}

TEST_F(VideoStreamTest, OldVersionsAreRefused)
{
    writemovie("movie.vid", KqMovie{});
    // 6242 is the lowest version that opens. The same file is patched twice, so the version is the
    // one thing that differs between the two attempts.
    for (auto [version, opens] : std::vector<std::pair<int, int>>{{6241, 0}, {6242, 1}}) {
        patchint("movie.vid", "VERS", version);
        kq_tvideostream* stream = kq_videostream_new();
        EXPECT_EQ(kq_videostream_open(stream, "movie.vid", KQ_VIDEOSTREAM_READ), opens) << version;
        EXPECT_EQ(stream->filemode, opens ? KQ_VIDEOSTREAM_READ : KQ_VIDEOSTREAM_CLOSED);
        // A refused file must not leave a bitmap behind in the record.
        EXPECT_EQ(stream->bitmap != nullptr, opens == 1);
        closefree(stream);
    }
}

// Headers that would make a reader allocate without bound, or nothing at all, are refused.
TEST_F(VideoStreamTest, DamagedHeadersAreRefused)
{
    struct Case {
        const char* tag;
        int32_t value;
    };
    // Each case spoils one field of a good movie: a width of 0, a negative height, a width of
    // 100000, and slices of 2 to the power of 30 and of -1 samples.
    for (const Case& c : {Case{"SIZX", 0}, Case{"SIZY", -4}, Case{"SIZX", 100000}, Case{"SAMP", 1 << 30},
                          Case{"SAMP", -1}}) {
        KqMovie movie;
        movie.frequency = 8000;
        // Written anew for every case, so the damage of one does not add to that of the next.
        writemovie("movie.vid", movie);
        patchint("movie.vid", c.tag, c.value);
        kq_tvideostream* stream = kq_videostream_new();
        EXPECT_EQ(kq_videostream_open(stream, "movie.vid", KQ_VIDEOSTREAM_READ), 0) << c.tag << " " << c.value;
        EXPECT_EQ(stream->filemode, KQ_VIDEOSTREAM_CLOSED);
        closefree(stream);
        kq_filememory_uninstall("movie.vid");
    }
}

// A header that claims smaller frames and slices than the chunks hold: the chunks are passed over
// instead of written past the frame and the slice.
TEST_F(VideoStreamTest, ChunksLargerThanTheirBuffersArePassedOver)
{
    // Chosen to make the chunks large: frames of 256 x 160 pixels and, at one frame a second,
    // slices that hold a full second of sound. The patched header then claims 8 x 8 pixels and 4
    // samples.
    KqMovie movie;
    movie.frames = 2;
    movie.sizex = 256;
    movie.sizey = 160;
    movie.framepersecond = 1;
    movie.frequency = KQ_SOUND_MAXFREQUENCY;
    writemovie("movie.vid", movie);
    patchint("movie.vid", "SIZX", 8);
    patchint("movie.vid", "SIZY", 8);
    patchint("movie.vid", "SAMP", 4);
    kq_tvideostream* stream = openread("movie.vid");
    ASSERT_NE(stream->bitmap, nullptr);
    ASSERT_NE(stream->sound, nullptr);
    // The frame count still advances and wraps although nothing is unpacked.
    for (int expected : {0, 1, 0}) {
        EXPECT_EQ(kq_videostream_read(stream), expected);
        // 8 x 8 pixels of 2 bytes. The bitmap and the slice stay at zero, as they were when the
        // stream was opened.
        EXPECT_EQ(pixelsof(stream->bitmap), std::vector<uint8_t>(8 * 8 * 2, 0));
        EXPECT_EQ(samplesof(stream->sound), std::vector<int16_t>(4, 0));
    }
    closefree(stream);
}

TEST_F(VideoStreamTest, WithoutFramesPerSecondOnlySoundIsStored)
{
    KqMovie movie;
    // Without a frame rate a slice cannot be worked out from the frequency, so its size comes from
    // maxsizeperframe: 400 bytes are 200 samples of 16 bits.
    movie.framepersecond = 0;
    movie.frequency = 8000;
    movie.maxsizeperframe = 400;
    const KqWritten written = writemovie("sound.vid", movie);
    EXPECT_TRUE(written.pictures.empty());
    // No picture chunk may be in the file at all, which the missing tag shows.
    EXPECT_EQ(kq_memoryfilebytes("sound.vid").find("VIDE"), std::string::npos);

    kq_tvideostream* stream = openread("sound.vid");
    EXPECT_EQ(stream->bitmap, nullptr);
    EXPECT_EQ(stream->sampleperframe, 200);
    for (int expected : {0, 1, 2}) {
        EXPECT_EQ(kq_videostream_read(stream), expected);
        EXPECT_EQ(samplesof(stream->sound), written.slices[static_cast<size_t>(expected)]);
    }
    closefree(stream);
}

TEST_F(VideoStreamTest, QuantisationFollowsThePackedLengthAgainstTheTarget)
{
    struct Case {
        int quantization, lowest, length, expected;
    };
    // The target is 8000 throughout. A length above twice the target adds 5, exactly twice adds 4,
    // and 9001 adds 1. The lengths from 7001 to 9000 leave the value alone, and 7000 takes 1 away
    // unless that would go below the lowest value allowed. Increases stop at 256, so 254 + 5 gives
    // 256.
    for (const Case& c : {Case{10, 0, 16001, 15}, Case{10, 0, 16000, 14}, Case{10, 0, 9001, 11}, Case{10, 0, 9000, 10},
                          Case{10, 0, 8000, 10}, Case{10, 0, 7001, 10}, Case{10, 0, 7000, 9}, Case{10, 10, 7000, 10},
                          Case{254, 0, 16001, 256}, Case{256, 0, 9001, 256}})
        EXPECT_EQ(kq_videostream_adaptquantization(c.quantization, c.lowest, c.length, 8000), c.expected)
            << c.quantization << " " << c.length;
}

// The writer reports each frame; the first is packed without loss and a target far below the packed
// size raises the quantisation of the next by 5.
TEST_F(VideoStreamTest, WriterReportsEachFrameWithItsQuantisation)
{
    KqMovie movie;
    movie.frames = 2;
    movie.method = 10;
    // A target of one byte, which any packed frame exceeds more than twice over, so the largest
    // step is certain.
    movie.maxsizeperframe = 1;
    movie.frequency = 8000;
    // The console has to be installed before the movie is written, since the reports are read back
    // from its rows.
    use(kq_console_install, kq_console_uninstall);
    writemovie("movie.vid", movie);
    // Two frames give four rows, a picture and then a sound for each. A search with rfind from
    // position 0 succeeds just for text at the start of the row.
    const std::vector<std::string> rows = kq_consolelastrows(4);
    EXPECT_EQ(rows[0].rfind("Video frame 0: ", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find(", quantization: 0"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1].rfind("Sound frame 0:", 0), 0u) << rows[1];
    EXPECT_NE(rows[2].find(", quantization: 5"), std::string::npos) << rows[2];
    EXPECT_EQ(rows[3].rfind("Sound frame 1:", 0), 0u) << rows[3];
}

TEST_F(VideoStreamTest, OpeningWhatCannotBeReadLeavesAClosedRecord)
{
    writemovie("movie.vid", KqMovie{});
    kq_filememory_directcreate("empty.vid");
    kq_filememory_directcreate("movie.xyz");
    // One name for each reason to fail: no such file, a file without content, an extension nothing
    // handles here, and two extensions that do not open as a stream here.
    for (const char* name : {"missing.vid", "empty.vid", "movie.xyz", "clip.avi", "clip.snd"}) {
        kq_tvideostream* stream = kq_videostream_new();
        EXPECT_EQ(kq_videostream_open(stream, name, KQ_VIDEOSTREAM_READ), 0) << name;
        EXPECT_EQ(stream->filemode, KQ_VIDEOSTREAM_CLOSED) << name;
        // Reading from a closed record is harmless and returns 0.
        EXPECT_EQ(kq_videostream_read(stream), 0) << name;
        closefree(stream);
    }
}

// Plug-in streams: the extension callbacks are asked for their extension; the one that handles the
// path's opens the stream and then reads and closes it.
struct PluginLog {
    std::vector<int> operations;
};
// Global because the callbacks are plain functions that get nothing of the test's own; the test
// clears it before use.
PluginLog plugin_log;

// A plug-in for another extension. It should be asked for its extension and nothing else, so any
// other operation is logged as -1, a value that the expected list does not contain.
int plugin_other(kq_tgelcontainer*, kq_tplugin*)
{
    if (kq_plugin_callbackgetintparameter(4) == KQ_VIDEOSTREAM_PLUGINEXTENSION)
        kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(3)), "abc");
    else
        plugin_log.operations.push_back(-1);
    return 1;
}

// The plug-in that handles the file. Parameter 4 is the operation, parameter 0 the stream,
// parameter 2 the open mode and parameter 3 the buffer for the extension.
int plugin_movie(kq_tgelcontainer*, kq_tplugin*)
{
    const int operation = kq_plugin_callbackgetintparameter(4);
    auto* stream = static_cast<kq_tvideostream*>(kq_plugin_callbackgetvoidparameter(0));
    plugin_log.operations.push_back(operation);
    switch (operation) {
    case KQ_VIDEOSTREAM_PLUGINEXTENSION:
        // In capitals, while the file is called clip.xyz, so the match cannot depend on case.
        kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(3)), "XYZ");
        return 0;
    case KQ_VIDEOSTREAM_PLUGINOPEN:
        // Returning 0 refuses the opening. On success the plug-in fills in the rate and the size,
        // and the stream makes its 6 pixel wide bitmap from them.
        if (kq_plugin_callbackgetintparameter(2) != KQ_VIDEOSTREAM_READ) return 0;
        stream->framepersecond = 5;
        stream->sizex = 6;
        stream->sizey = 2;
        return 1;
    // The stream's current frame is -1 after opening, so the first read returns 100 and the second
    // 101. The 100 is added so that the result can be recognised as the plug-in's own.
    case KQ_VIDEOSTREAM_PLUGINREAD: return ++stream->currentframe + 100;
    default: return 0;
    }
}

TEST_F(VideoStreamTest, PluginOpensReadsAndClosesTheExtensionItHandles)
{
    plugin_log = {};
    // The plug-in for the other extension is inserted first, so the search has to go past an entry
    // that does not match.
    kq_plugin_callbackinsert("kq_videostream_extension", plugin_other);
    kq_plugin_callbackinsert("kq_videostream_extension", plugin_movie);
    // The content does not matter, since this plug-in does not look at the file.
    const std::string bytes = "frames";
    kq_filememory_directinstall("clip.xyz", bytes.data(), static_cast<int>(bytes.size()));
    kq_tvideostream* stream = kq_videostream_new();
    ASSERT_EQ(kq_videostream_open(stream, "clip.xyz", KQ_VIDEOSTREAM_READ), 1);
    EXPECT_EQ(stream->picturetype, KQ_VIDEOSTREAM_PLUGIN);
    ASSERT_NE(stream->bitmap, nullptr);
    EXPECT_EQ(stream->bitmap->sizex, 6);
    EXPECT_EQ(kq_videostream_read(stream), 100);
    EXPECT_EQ(kq_videostream_read(stream), 101);
    kq_videostream_close(stream);
    EXPECT_EQ(stream->filemode, KQ_VIDEOSTREAM_CLOSED);
    // The same record is opened again, this time for writing, which the plug-in refuses; the
    // record must then no longer be marked as a plug-in stream.
    EXPECT_EQ(kq_videostream_open(stream, "clip.xyz", KQ_VIDEOSTREAM_WRITE), 0);
    EXPECT_EQ(stream->picturetype, KQ_VIDEOSTREAM_SOUNDONLY);
    // The first opening asks for the extension and opens (0, 1), then come two reads (3, 3) and
    // the close (2). The refused opening adds another 0 and 1, and no close follows it.
    EXPECT_EQ(plugin_log.operations, (std::vector<int>{0, 1, 3, 3, 2, 0, 1}));
    kq_videostream_free(stream);
    kq_filememory_uninstall("clip.xyz");
}

// Picture sequences.

class VideoSequenceTest : public KqVideoStreamTest {
protected:
    // A 4 x 2 qlx picture of frame's colours.
    static void savepicture(const std::string& name, int frame)
    {
        kq_tbitmap* picture = kq_bitmap_create("frame", 4, 2, 16);
        paint(picture, frame);
        kq_filememory_directcreate(name.c_str());
        kq_bitmap_save(picture, name.c_str());
        kq_bitmap_free(picture);
    }

    static std::string clipname(int index)
    {
        std::string digits = std::to_string(index);
        // Pads the number to four digits, so 7 becomes clip0007.qlx. The index must not have more
        // than four digits, as the padding length is worked out without a sign.
        return "clip" + std::string(4 - digits.size(), '0') + digits + ".qlx";
    }

    // Writes three frames as numbered files of that extension and opens the written sequence.
    static kq_tvideostream* writeshots(const std::string& extension)
    {
        kq_tvideostream* stream = kq_videostream_new();
        kq_videostream_setsizex(stream, 4);
        kq_videostream_setsizey(stream, 2);
        kq_videostream_setframepersecond(stream, 25);
        // The numbered files are created in file memory beforehand, shot0 to shot2, one for each
        // frame that will be written.
        for (int i = 0; i < 3; ++i) kq_filememory_directcreate(("shot" + std::to_string(i) + extension).c_str());
        EXPECT_EQ(kq_videostream_open(stream, ("shot" + extension).c_str(), KQ_VIDEOSTREAM_WRITE), 1) << extension;
        for (int frame = 0; frame < 3; ++frame) {
            paint(stream->bitmap, frame);
            EXPECT_EQ(kq_videostream_write(stream), frame);
        }
        // Writing does not count up the number of frames; the count is found when the sequence is
        // opened for reading.
        EXPECT_EQ(kq_videostream_getnbframe(stream), 0);
        kq_videostream_close(stream);
        EXPECT_EQ(kq_videostream_open(stream, ("shot0" + extension).c_str(), KQ_VIDEOSTREAM_READ), 1) << extension;
        EXPECT_EQ(kq_videostream_getnbframe(stream), 3) << extension;
        // Picture files carry no frame rate. The 25 set before writing survives the close and the
        // reopening because the record is the same.
        EXPECT_EQ(kq_videostream_getframepersecond(stream), 25);
        return stream;
    }

    // Compares all eight pixels. A row is 4 pixels wide and a pixel takes 2 bytes, so x 1, y 1 is
    // found at byte 10.
    static void expectframe(const kq_tvideostream* stream, int frame)
    {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(kq_le_get16(stream->bitmap->picture + 2 * (y * 4 + x)), colourof(frame, x, y)) << frame;
    }
};

TEST_F(VideoSequenceTest, FramesAreCountedUpToTheFirstMissingNumber)
{
    // The first round has all ten files. The second leaves out number 5, so files 6 to 9 exist but
    // are out of reach and the sequence has five frames.
    for (auto [missing, count] : std::vector<std::pair<int, int>>{{-1, 10}, {5, 5}}) {
        for (int i = 0; i < 10; ++i)
            if (i != missing) savepicture(clipname(i), i);
        kq_tvideostream* stream = openread("clip0000.qlx");
        EXPECT_EQ(kq_videostream_getnbframe(stream), count) << missing;
        // The rate a sequence gets when none was set on the record.
        EXPECT_EQ(kq_videostream_getframepersecond(stream), 15);
        ASSERT_NE(stream->bitmap, nullptr);
        EXPECT_EQ(stream->bitmap->sizex, 4);
        // One read more than there are frames, to see the sequence return to frame 0.
        for (int frame = 0; frame < count + 1; ++frame) {
            EXPECT_EQ(kq_videostream_read(stream), frame % count);
            expectframe(stream, frame % count);
        }
        closefree(stream);
        for (int i = 0; i < 10; ++i) kq_filememory_uninstall(clipname(i).c_str());
    }
}

// A frame file gone after the opening shows the first frame; with the first gone too, black.
TEST_F(VideoSequenceTest, MissingFramesShowTheFirstOrBlack)
{
    for (int i = 0; i < 3; ++i) savepicture(clipname(i), i);
    kq_tvideostream* stream = openread("clip0000.qlx");
    kq_filememory_uninstall(clipname(1).c_str());
    EXPECT_EQ(kq_videostream_read(stream), 0);
    // Frame 1 is gone, yet the read still reports number 1; only the picture is replaced by that
    // of frame 0.
    EXPECT_EQ(kq_videostream_read(stream), 1);
    expectframe(stream, 0);
    kq_filememory_uninstall(clipname(0).c_str());
    // Frame 2 has its own file and does not need the first one, which is missing by now.
    EXPECT_EQ(kq_videostream_read(stream), 2);
    // The sequence wraps to frame 0, whose file is gone as well. With nothing to fall back on, the
    // read returns -1 and clears the 16 bytes of the bitmap.
    EXPECT_EQ(kq_videostream_read(stream), -1);
    EXPECT_EQ(pixelsof(stream->bitmap), std::vector<uint8_t>(16, 0));
    closefree(stream);
}

TEST_F(VideoSequenceTest, WrittenFramesAreNumberedFilesThatReadBack)
{
    for (std::string extension : {".qlx", ".tga"}) {
        kq_tvideostream* stream = writeshots(extension);
        for (int frame = 0; frame < 3; ++frame) {
            kq_videostream_read(stream);
            expectframe(stream, frame);
        }
        closefree(stream);
        // The files of one format are removed before the next is tried.
        for (int i = 0; i < 3; ++i) kq_filememory_uninstall(("shot" + std::to_string(i) + extension).c_str());
    }
}

// A GIF frame goes through the 256-colour copy the writer stores: each channel stays within a
// couple of steps of what was painted.
TEST_F(VideoSequenceTest, GifFramesReadBackTheirReducedColours)
{
    kq_tvideostream* stream = writeshots(".gif");
    // Splits a 16-bit colour into 5 bits of red, 6 of green and 5 of blue. The tolerance below is
    // counted in these steps, so 2 is a finer margin for green than for the other two.
    auto channels = [](uint16_t c) { return std::array<int, 3>{c >> 11, (c >> 5) & 63, c & 31}; };
    for (int frame = 0; frame < 3; ++frame) {
        kq_videostream_read(stream);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                auto read = channels(kq_le_get16(stream->bitmap->picture + 2 * (y * 4 + x)));
                auto painted = channels(colourof(frame, x, y));
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(read[c], painted[c], 2) << frame << " " << x << "," << y;
            }
    }
    closefree(stream);
}

TEST_F(VideoSequenceTest, FormatsWithoutAWriterRefuseToWrite)
{
    // Covers picture formats and also sound and movie extensions; each is refused at opening,
    // before a frame could be lost.
    for (const char* name : {"out.pcx", "out.bmp", "out.iff", "out.dds", "out.wav", "out.snd", "out.avi"}) {
        kq_tvideostream* stream = kq_videostream_new();
        EXPECT_EQ(kq_videostream_open(stream, name, KQ_VIDEOSTREAM_WRITE), 0) << name;
        closefree(stream);
    }
}

// Sound tracks.

std::vector<int16_t> counting(int from, int count, int wrap)
{
    std::vector<int16_t> values;
    for (int i = 0; i < count; ++i) values.push_back(static_cast<int16_t>((from + i) % wrap));
    return values;
}

TEST_F(VideoStreamTest, WavTrackDeliversSlicesAndGoesOnFromItsStart)
{
    disc.write("track.wav", wavbytes(counting(0, 10, 10), 0, 8000));
    kq_tvideostream* stream = kq_videostream_new();
    // 8 bytes are 4 mono samples of 16 bits, which sets the slice length because a track alone has
    // no frame rate.
    kq_videostream_setmaxsizeperframe(stream, 8);
    ASSERT_EQ(kq_videostream_open(stream, "track.wav", KQ_VIDEOSTREAM_READ), 1);
    EXPECT_EQ(stream->soundfrequency, 8000);
    EXPECT_EQ(stream->sampleperframe, 4);
    ASSERT_NE(stream->sound, nullptr);
    EXPECT_EQ(stream->bitmap, nullptr);
    // Ten samples are read in fours. The third slice begins at 8 and takes its last two samples
    // from the start of the track, so the next begins at 2 and not at 0.
    for (int from : {0, 4, 8, 2, 6, 0}) {
        // A track alone has no frames to number, so each read returns 0.
        EXPECT_EQ(kq_videostream_read(stream), 0);
        EXPECT_EQ(samplesof(stream->sound), counting(from, 4, 10)) << from;
    }
    closefree(stream);
}

TEST_F(VideoSequenceTest, SequenceTakesTheWavTrackOfItsNameOrAShorterOne)
{
    for (int i = 0; i < 2; ++i) savepicture(clipname(i), i);
    // The sequence is called clip and the track cl, so it is found through a shortened name. At
    // 1500 samples a second and the default 15 frames, each frame gets 100 samples.
    disc.write("cl.wav", wavbytes(counting(0, 400, 400), 0, 1500));
    kq_tvideostream* stream = openread("clip0000.qlx");
    EXPECT_EQ(stream->soundtype, KQ_VIDEOSTREAM_WAV);
    EXPECT_EQ(stream->sampleperframe, 100);
    ASSERT_NE(stream->sound, nullptr);
    kq_videostream_read(stream);
    EXPECT_EQ(samplesof(stream->sound), counting(0, 100, 400));
    kq_videostream_read(stream);
    EXPECT_EQ(samplesof(stream->sound), counting(100, 100, 400));
    closefree(stream);
}

TEST_F(VideoStreamTest, ASoundIsConvertedIntoTheSliceAndAPictureIntoTheFrame)
{
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_setsizex(stream, 4);
    kq_videostream_setsizey(stream, 4);
    kq_videostream_setframepersecond(stream, 10);
    kq_videostream_setsoundfrequency(stream, 8000);
    // Any value other than 0 would do for stereo; 3 is stored as 1.
    kq_videostream_setsoundstereo(stream, 3);
    EXPECT_EQ(stream->soundstereo, 1);
    kq_filememory_directcreate("set.vid");
    ASSERT_EQ(kq_videostream_open(stream, "set.vid", KQ_VIDEOSTREAM_WRITE), 1);

    kq_tsound* mono = kq_soundof(counting(1, 4, 100), 0, 8000);
    kq_videostream_setsound(stream, mono);
    // At 8000 samples a second and 10 frames, a slice has 800 stereo frames, hence 1600 samples.
    // The four mono samples are doubled onto both sides, and the rest of the slice is silence.
    std::vector<int16_t> expected(1600, 0);
    for (int i = 0; i < 4; ++i) expected[2 * i] = expected[2 * i + 1] = static_cast<int16_t>(1 + i);
    EXPECT_EQ(samplesof(stream->sound), expected);
    kq_sound_free(mono);

    // A 2 x 2 24-bit picture resized to 4 x 4: each of its pixels covers a 2 x 2 block.
    kq_tbitmap* picture = kq_bitmap_create("in", 2, 2, 24);
    // Three bytes a pixel. Pixels 0 to 2 are red, and the last, at the bottom right, gets green as
    // well and becomes yellow.
    for (int i = 0; i < 4; ++i) {
        picture->picture[3 * i] = 255;
        picture->picture[3 * i + 1] = static_cast<uint8_t>(i == 3 ? 255 : 0);
        picture->picture[3 * i + 2] = 0;
    }
    kq_videostream_setbitmap(stream, picture);
    // Freed before the checks, as the frame has its own converted pixels.
    kq_bitmap_free(picture);
    const uint16_t red = static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(255, 0, 0));
    const uint16_t yellow = static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(255, 255, 0));
    EXPECT_EQ(kq_le_get16(stream->bitmap->picture), red);
    // The last pixel of the enlarged picture, at x 3, y 3, belongs to the block of the yellow one;
    // the first, checked above, belongs to a red one.
    EXPECT_EQ(kq_le_get16(stream->bitmap->picture + 2 * (3 * 4 + 3)), yellow);
    closefree(stream);
}

} // namespace
