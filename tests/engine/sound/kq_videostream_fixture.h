// Movies for the video stream and player tests, written by the engine's own writer into memory
// files, and the fixture of the stream tests: files, sounds and pictures installed, and the stored
// bytes of a movie patched to damage it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_videostream.h"
#include "tests/engine/sound/kq_sound_playfixture.h"

// A movie's settings for the writer.
struct KqMovie {
    int frames = 3;
    int sizex = 24;
    int sizey = 16;
    int method = 0;
    int framepersecond = 10;
    int frequency = 0; // 0: no sound
    int maxsizeperframe = 0;
};

// What the writer wrote: per frame the picture a reader must see and the samples of the slice.
struct KqWritten {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<int16_t>> slices;
};

// A colour of every pixel that differs between frames, rows and columns.
inline uint16_t kq_moviecolour(int frame, int x, int y) { return static_cast<uint16_t>(frame * 7919 + x * 37 + y * 1031); }

inline void kq_moviepaint(kq_tbitmap* picture, int frame)
{
    for (int y = 0; y < picture->sizey; ++y)
        for (int x = 0; x < picture->sizex; ++x)
            kq_le_set16(picture->picture + 2 * (y * picture->sizex + x), kq_moviecolour(frame, x, y));
}

// The slice as a reader gets it back from the stored intermediate bytes.
inline std::vector<int16_t> kq_moviedecoded(const kq_tsound* slice)
{
    std::vector<uint8_t> packed(static_cast<size_t>(slice->size) * 2 + 64);
    int length = slice->size;
    kq_sound_crunch4(slice->buffer, packed.data(), slice->stereo, &length);
    std::vector<int16_t> samples(static_cast<size_t>(slice->size / 2));
    const void* source = packed.data();
    void* destination = samples.data();
    kq_sound_decrunch4(&source, length, &destination, slice->stereo, slice->size);
    return samples;
}

// Writes the movie into a new memory file (replacing one of that name) through the engine's writer;
// paint(picture, frame) draws each frame.
inline KqWritten kq_writemovie(const char* name, const KqMovie& movie, void (*paint)(kq_tbitmap*, int) = kq_moviepaint)
{
    KqWritten written;
    kq_filememory_uninstall(name);
    kq_filememory_directcreate(name);
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_setsizex(stream, movie.sizex);
    kq_videostream_setsizey(stream, movie.sizey);
    kq_videostream_setvideocrunch(stream, movie.method);
    kq_videostream_setframepersecond(stream, movie.framepersecond);
    kq_videostream_setsoundfrequency(stream, movie.frequency);
    kq_videostream_setmaxsizeperframe(stream, movie.maxsizeperframe);
    EXPECT_EQ(kq_videostream_open(stream, name, KQ_VIDEOSTREAM_WRITE), 1);
    for (int frame = 0; frame < movie.frames; ++frame) {
        kq_tbitmap* picture = stream->bitmap;
        if (picture) paint(picture, frame);
        if (kq_tsound* slice = stream->sound) {
            auto* samples = static_cast<int16_t*>(slice->buffer);
            for (int i = 0; i < slice->size / 2; ++i) samples[i] = static_cast<int16_t>(3000 * frame + 40 * i);
        }
        EXPECT_EQ(kq_videostream_write(stream), frame);
        if (picture) written.pictures.emplace_back(picture->picture, picture->picture + picture->size);
        if (stream->sound) written.slices.push_back(kq_moviedecoded(stream->sound));
    }
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    return written;
}

inline kq_tvideostream* kq_movieopen(const char* name)
{
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_open(stream, name, KQ_VIDEOSTREAM_READ);
    return stream;
}

inline void kq_movieclose(kq_tvideostream* stream)
{
    kq_videostream_close(stream);
    kq_videostream_free(stream);
}

class KqVideoStreamTest : public KqSoundPlayTest {
protected:
    void SetUp() override
    {
        KqSoundPlayTest::SetUp();
        kq_bitmap_install();
    }

    static uint16_t colourof(int frame, int x, int y) { return kq_moviecolour(frame, x, y); }
    static void paint(kq_tbitmap* picture, int frame) { kq_moviepaint(picture, frame); }
    static KqWritten writemovie(const char* name, const KqMovie& movie) { return kq_writemovie(name, movie); }
    static kq_tvideostream* openread(const char* name) { return kq_movieopen(name); }
    static void closefree(kq_tvideostream* stream) { kq_movieclose(stream); }

    static std::vector<uint8_t> pixelsof(const kq_tbitmap* picture)
    {
        return std::vector<uint8_t>(picture->picture, picture->picture + picture->size);
    }

    static std::vector<int16_t> samplesof(const kq_tsound* sound) { return kq_soundsamples(sound); }

    // Replaces the int32 content of the first chunk of that tag in a memory file.
    void patchint(const char* name, const char* tag, int32_t value)
    {
        std::string bytes = kq_memoryfilebytes(name);
        const size_t at = bytes.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        kq_le_set32(reinterpret_cast<uint8_t*>(bytes.data() + at + 8), static_cast<uint32_t>(value));
        kq_filememory_uninstall(name);
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
        keep_.push_back(std::move(bytes));
    }

private:
    // Installed memory files point at their bytes: those stay until the test ends.
    std::vector<std::string> keep_;
};
