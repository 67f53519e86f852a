/*
 * Builds a short logo animation and its chime, writes both to the stage, and checks the movies a
 * list names. datagen_movie_run paints the logo once; each frame is then computed from its index
 * and that one canvas, so frames share no state and need no order until they are written. The
 * frames pass through an in-memory file and the chime through the audio encoder, and savemovie
 * stores the resulting bytes. Failures are gathered as text in an error list, and an empty byte
 * string also counts as one. Picture and chime take their timing from the same constants.
 */
#include "tools/datagen/gfx/datagen_movie.h"

#include <algorithm>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_videostream.h"
#include "tools/datagen/audio/datagen_audio.h"
#include "tools/datagen/audio/datagen_effects.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/stage.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/datagen/validate/datagen_validate.h"

// The header's extern declarations give these two constants external linkage; a const at namespace
// scope would otherwise be private to this source. The two names must differ only in their
// extension, because datagen_movie_validate derives the sound's name from the video's.
const char* const DATAGEN_MOVIE = "movies/Logo.vid";
const char* const DATAGEN_MOVIESOUND = "movies/Logo.snd";

namespace {

using namespace datagen_palette;

// Pack method 5 (LZ then Huffman): lossless, and a flat ground with one picture packs small.
constexpr int MOVIE_PACK = 5;
constexpr char MOVIE_NAME[] = "Logo";
constexpr char MOVIE_MEMORYNAME[] = "datagen_movie.vid";
// Seconds: the ground comes up from black, the logo grows in, and all goes down to black at the end.
constexpr float MOVIE_FADEIN = 0.4f, MOVIE_LOGOFROM = 0.3f, MOVIE_LOGOUNTIL = 1.2f, MOVIE_FADEOUT = 0.4f;
constexpr float MOVIE_LOGOSTARTSCALE = 0.7f;
// At full size the logo covers x from 64 to 256 and y from 31 to 201 of the 320 by 240 frame.
constexpr int MOVIE_LOGOX = 192, MOVIE_LOGOY = 170;
constexpr float MOVIE_LOGOCENTREY = 116.0f;
// Alpha comes first, then red, green and blue.
constexpr tkqcolor MOVIE_GROUNDTOP{255, 246, 252, 253}, MOVIE_GROUNDBOTTOM{255, 120, 196, 214};

// The cast comes before the division: 150 frames at 60 a second give 2.5, where whole numbers
// would give 2.
constexpr float movie_seconds() { return static_cast<float>(DATAGEN_MOVIEFRAMES) / DATAGEN_MOVIEFPS; }

// Eases from 0 to 1 with no slope at either end. The clamp lets callers pass times before or after
// their interval and get exactly 0 or 1.
float smooth(float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

float mixchannel(uint8_t a, uint8_t b, float t) { return a + (b - a) * t; }

// The logo's colour at a point of its own pixels, filtered between its four nearest pixels, with
// its colour weighted by its alpha so that the transparent surround leaves no dark fringe.
struct tpremultiplied {
    float a = 0, r = 0, g = 0, b = 0;
};
tpremultiplied sample(const tkqcanvas& logo, float u, float v)
{
    tpremultiplied out;
    // Pixel centres lie at half coordinates, so 0.5 comes off before the split into a whole pixel
    // and a fraction. For u = 10.5 this gives pixel 10 with fraction 0, and that pixel takes all
    // the weight.
    const float fu = std::floor(u - 0.5f), fv = std::floor(v - 0.5f);
    const float tu = u - 0.5f - fu, tv = v - 0.5f - fv;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int x = static_cast<int>(fu) + dx, y = static_cast<int>(fv) + dy;
            // A neighbour outside the logo adds nothing, which is the same as a transparent pixel.
            // The logo's border therefore blends out softly, and points far from it return all
            // zeros.
            if (x < 0 || y < 0 || x >= logo.sizex || y >= logo.sizey) continue;
            const tkqcolor p = logo.pixel[static_cast<size_t>(y) * logo.sizex + x];
            const float w = (dx ? tu : 1 - tu) * (dy ? tv : 1 - tv) * p.a / 255.0f;
            out.a += w;
            out.r += w * p.r;
            out.g += w * p.g;
            out.b += w * p.b;
        }
    return out;
}

// Adding a half before the cast rounds to the nearest value, and the clamp keeps the result within
// a byte.
uint8_t tobyte(float x) { return static_cast<uint8_t>(std::clamp(x + 0.5f, 0.0f, 255.0f)); }

// The video's bytes, written by the engine's writer into a memory file whose extension picks the
// "KQVD" container.
std::string moviebytes(const tkqcanvas& logo)
{
    kq_filememory_directcreate(MOVIE_MEMORYNAME);
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_setname(stream, MOVIE_NAME);
    kq_videostream_setsizex(stream, DATAGEN_MOVIEX);
    kq_videostream_setsizey(stream, DATAGEN_MOVIEY);
    kq_videostream_setvideocrunch(stream, MOVIE_PACK);
    kq_videostream_setframepersecond(stream, DATAGEN_MOVIEFPS);
    std::string bytes;
    // Size, packing and rate are set before the stream opens for writing. If it does not open, the
    // string stays empty and savemovie reports the failure.
    if (kq_videostream_open(stream, MOVIE_MEMORYNAME, KQ_VIDEOSTREAM_WRITE)) {
        for (int k = 0; k < DATAGEN_MOVIEFRAMES; ++k) {
            kq_tbitmap* picture = datagen_paint_picture(datagen_movie_frame(k, logo), MOVIE_NAME);
            kq_videostream_setbitmap(stream, picture);
            kq_bitmap_free(picture);
            kq_videostream_write(stream);
        }
        kq_videostream_close(stream);
        // The buffer is fetched only after the close has ended the stream, and copied into the
        // string before the memory file is uninstalled below.
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(MOVIE_MEMORYNAME, &data, &size);
        // A negative size would turn into a huge unsigned length, so it is raised to 0.
        bytes.assign(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
    }
    kq_videostream_free(stream);
    kq_filememory_uninstall(MOVIE_MEMORYNAME);
    return bytes;
}

// Registers a member only once it is written, so a failed one leaves an error and no registration.
bool savemovie(const std::string& bytes, const char* member, datagen_tcontext& context)
{
    if (bytes.empty() || !datagen_savemember(context.stage() / member, bytes)) {
        context.errors.push_back(std::string("cannot write ") + member);
        return false;
    }
    context.registerfile(member);
    return true;
}

// A listed movie: it opens, has pictures and a rate, and reads to its last frame.
void checkmovie(const char* member, std::vector<std::string>& errors)
{
    kq_tvideostream* stream = kq_videostream_new();
    if (!kq_videostream_open(stream, member, KQ_VIDEOSTREAM_READ)) {
        errors.push_back(std::string(member) + ": does not open as a video");
    } else {
        const int frames = kq_videostream_getnbframe(stream);
        if (frames <= 0 || kq_videostream_getframepersecond(stream) <= 0 || kq_videostream_getbitmap(stream) == nullptr)
            errors.push_back(std::string(member) + ": no frames, no rate or no pictures");
        // Each read must return the index of the frame it reached. The loop stops at the first
        // mismatch, so a broken stream adds one message and not one for each remaining frame.
        for (int k = 0; k < frames; ++k)
            if (kq_videostream_read(stream) != k) {
                errors.push_back(std::string(member) + ": frame " + std::to_string(k) + " does not read");
                break;
            }
        kq_videostream_close(stream);
    }
    kq_videostream_free(stream);
}

} // namespace

tkqcanvas datagen_movie_logo(const datagen_tguifonts& fonts)
{
    datagen_trecipe recipe;
    recipe.name = MOVIE_NAME;
    recipe.kind = "logo";
    recipe.sizex = MOVIE_LOGOX;
    recipe.sizey = MOVIE_LOGOY;
    recipe.settings = {{"over", "My"}, {"text", "Velmora"}};
    // The canvas starts at 0 by 0 and the error text is not handed on; datagen_movie_run tells
    // success by the size of the canvas it gets back.
    tkqcanvas logo(0, 0);
    std::string error;
    datagen_gui_paint(recipe, fonts, logo, error);
    return logo;
}

// Works backwards from each frame pixel to the point of the logo that lands on it, so that no
// pixel is left unfilled at any scale.
tkqcanvas datagen_movie_frame(int k, const tkqcanvas& logo)
{
    const float t = static_cast<float>(k) / DATAGEN_MOVIEFPS;
    // The extra frame's time makes the fade-out reach 0 on the last frame and not just after it:
    // for k = 149, 2.5 - 149/60 - 1/60 is 0. Frame 0 is black too, through the first factor.
    const float light = smooth(t / MOVIE_FADEIN) * smooth((movie_seconds() - t - 1.0f / DATAGEN_MOVIEFPS) / MOVIE_FADEOUT);
    // Serves as both opacity and growth. At 0.75 seconds it is 0.5, and the scale is 0.85.
    const float shown = smooth((t - MOVIE_LOGOFROM) / (MOVIE_LOGOUNTIL - MOVIE_LOGOFROM));
    const float scale = MOVIE_LOGOSTARTSCALE + (1 - MOVIE_LOGOSTARTSCALE) * shown;
    tkqcanvas frame(DATAGEN_MOVIEX, DATAGEN_MOVIEY);
    for (int y = 0; y < DATAGEN_MOVIEY; ++y) {
        const float down = (y + 0.5f) / DATAGEN_MOVIEY;
        // At scale 1 the points fall exactly on the logo's pixel centres, because its size is even
        // and its centre is a whole number, so the finished logo is not blurred.
        const float v = (y + 0.5f - MOVIE_LOGOCENTREY) / scale + logo.sizey / 2.0f;
        for (int x = 0; x < DATAGEN_MOVIEX; ++x) {
            const float u = (x + 0.5f - DATAGEN_MOVIEX / 2.0f) / scale + logo.sizex / 2.0f;
            const tpremultiplied l = sample(logo, u, v);
            const float a = l.a * shown;
            auto channel = [&](uint8_t top, uint8_t bottom, float ink) {
                // The ink is already weighted by the logo's alpha, so it is multiplied by shown
                // alone; using a here would apply that alpha twice. The light dims ground and logo
                // together.
                return tobyte((mixchannel(top, bottom, down) * (1 - a) + ink * shown) * light);
            };
            frame.pixel[static_cast<size_t>(y) * DATAGEN_MOVIEX + x] = {255, channel(MOVIE_GROUNDTOP.r, MOVIE_GROUNDBOTTOM.r, l.r),
                                                                        channel(MOVIE_GROUNDTOP.g, MOVIE_GROUNDBOTTOM.g, l.g),
                                                                        channel(MOVIE_GROUNDTOP.b, MOVIE_GROUNDBOTTOM.b, l.b)};
        }
    }
    return frame;
}

// A bright arpeggio rising as the logo grows, over a soft low note, with an echo.
std::vector<int16_t> datagen_movie_chime()
{
    datagen_teffect chime;
    chime.name = MOVIE_NAME;
    chime.seconds = movie_seconds();
    chime.peak = 0.6f;
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    for (size_t i = 0; i < std::size(notes); ++i) {
        datagen_tlayer layer;
        layer.wave = DATAGEN_TRIANGLE;
        layer.f0 = layer.f1 = notes[i];
        // The notes start at 0.3, 0.42, 0.54 and 0.66 seconds and overlap, each quieter than the
        // one before. The last layer ends at 1.96, within the movie's 2.5 seconds.
        layer.start = MOVIE_LOGOFROM + 0.12f * static_cast<float>(i);
        layer.length = 1.3f;
        layer.gain = 1.0f - 0.15f * static_cast<float>(i);
        layer.envelope = {0.005f, 0.4f, 0.3f, 0.6f};
        chime.layers.push_back(layer);
    }
    datagen_tlayer pad;
    // An octave below the first note. It lasts 2 seconds and ends at 2.3, halfway through the
    // final fade.
    pad.f0 = pad.f1 = 523.25f;
    pad.start = MOVIE_LOGOFROM;
    pad.length = movie_seconds() - MOVIE_LOGOFROM - MOVIE_FADEOUT / 2;
    pad.gain = 0.5f;
    pad.envelope = {0.3f, 0.4f, 0.6f, 0.6f};
    chime.layers.push_back(pad);
    chime.echotime = 0.18f;
    chime.echofeedback = 0.3f;
    chime.echomix = 0.25f;
    return datagen_effect_render(chime, datagen_stage_seed("movies", MOVIE_NAME));
}

// The results of savemovie are not looked at, because it records its failures in the context. A
// failed video thus does not stop the sound from being made, and an error already in the context
// also makes the result false.
bool datagen_movie_run(datagen_tcontext& context)
{
    datagen_tguifonts fonts;
    std::string error;
    if (!datagen_gui_loadfonts(context.data, fonts, error)) {
        context.errors.push_back(error);
        return false;
    }
    const tkqcanvas logo = datagen_movie_logo(fonts);
    if (logo.sizex != MOVIE_LOGOX || logo.sizey != MOVIE_LOGOY) {
        context.errors.push_back("the movie's logo does not paint");
        return false;
    }
    savemovie(moviebytes(logo), DATAGEN_MOVIE, context);
    const datagen_trendered sound{MOVIE_NAME, DATAGEN_EFFECTRATE, 0, false, datagen_movie_chime()};
    std::string bytes;
    if (!datagen_audio_soun(sound, bytes)) context.errors.push_back(std::string(DATAGEN_MOVIESOUND) + ": not made");
    else savemovie(bytes, DATAGEN_MOVIESOUND, context);
    return context.errors.empty();
}

void datagen_movie_validate(const datagen_tvalidation&, std::vector<std::string>& errors)
{
    kq_tfield* list = datagen_field_load(DATAGEN_MOVIES_CFG);
    // A list that does not load and a list without the key both end as -1 and share one message.
    const int index = list != nullptr ? kq_field_getkeyindex(list, "MOVIE_COUNT") : -1;
    if (index < 0) {
        errors.push_back(std::string(DATAGEN_MOVIES_CFG) + ": missing, or without MOVIE_COUNT");
        kq_field_free(list);
        return;
    }
    const int count = kq_field_getindexedkeyint(list, index, 0);
    for (int i = 0; i < count; ++i) {
        // Movie names stand at every second entry after the count: movie 0 at index + 1, movie 1
        // at index + 3.
        const char* member = kq_field_getindexedkeyvalue(list, index + 1 + 2 * i);
        if (member == nullptr) {
            errors.push_back(std::string(DATAGEN_MOVIES_CFG) + ": fewer movies than MOVIE_COUNT");
            break;
        }
        checkmovie(member, errors);
        // The player plays the sound beside the video: its name with ".snd".
        const std::string sound = std::string(member).substr(0, std::string(member).rfind('.')) + ".snd";
        // For "movies/Logo.vid" the name is "movies/Logo.snd"; a name without a dot keeps its
        // whole length and gains the extension.
        kq_tsound* chime = kq_sound_load(sound.c_str());
        if (chime == nullptr) errors.push_back(std::string(member) + ": its sound " + sound + " does not load");
        kq_sound_free(chime);
    }
    kq_field_free(list);
}
