/*
 * Turns two recipe lists into sound files, bank entries, a report and a picture. datagen_audio_run
 * reads the lists, then gives runpipeline a make step (render, codec round trip, figures) for the
 * worker threads and a save step (store) for the calling thread. The steps share vectors indexed
 * by item, and the flags in runpipeline hand each item over. Bank entries, report and picture
 * follow once the workers have ended. The checks are a separate path: datagen_audio_validate joins
 * the fixed names with the music table's and has datagen_audio_checkbank try each bank.
 */
#include "tools/datagen/audio/datagen_audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <png.h>

#include "engine/files/kq_file.h"
#include "engine/sound/kq_sound.h"
#include "tools/datagen/audio/datagen_effects.h"
#include "tools/datagen/audio/datagen_music.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_tables.h"
#include "tools/kq_hostfile.h"

const char* const DATAGEN_SOUNDFOLDER = "sounds_wii/";

namespace {

namespace fs = std::filesystem;

constexpr int AUDIO_WORKERS = 2;
constexpr int PICTURE_WIDTH = 1024;
// The wave is centred in its row and reaches at most 40 / 2 - 2 = 18 pixels from the middle, which
// keeps it off the row's bottom rule.
constexpr int PICTURE_ROW = 40;

// Two workers make the items, each taking the next one not yet taken, while the calling thread
// saves each item, in order, as soon as it is made (the engine's heap and writers serve one
// thread). Every item is made into its own slot, so nothing depends on which worker made it.
void runpipeline(size_t count, const std::function<void(size_t)>& make, const std::function<void(size_t)>& save)
{
    std::mutex lock;
    std::condition_variable ready;
    // One flag an item, read and written only under the lock once the workers run.
    std::vector<char> made(count, 0);
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment gives each index to one worker. Each worker ends on its first index
        // past the end: with 3 items and 2 workers, next stops at 5.
        for (size_t i = next++; i < count; i = next++) {
            make(i);
            {
                // Setting the flag under the lock makes all that make() wrote visible to the
                // saving thread, and keeps the wake-up from falling between that thread's test of
                // the flag and its wait.
                std::lock_guard<std::mutex> hold(lock);
                made[i] = 1;
            }
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < AUDIO_WORKERS; ++i) workers.emplace_back(worker);
    for (size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait(hold, [&] { return made[i] != 0; });
        // The lock is let go before the save, so the workers can mark further items while a file
        // is being written.
        hold.unlock();
        save(i);
    }
    for (std::thread& thread : workers) thread.join();
}

std::string figuresline(const datagen_trendered& sound, const datagen_tfigures& f)
{
    char line[256];
    // snprintf cuts the text at 255 characters, so a very long name shortens the line but cannot
    // overrun it.
    std::snprintf(line, sizeof line, "%-22s %6d Hz %-6s %8.3f s  peak %5.3f  rms %5.3f", sound.name.c_str(), sound.rate,
                  sound.stereo ? "stereo" : "mono", static_cast<double>(f.seconds), static_cast<double>(f.peak),
                  static_cast<double>(f.rms));
    std::string text = line;
    if (sound.loop) {
        std::snprintf(line, sizeof line, "  loop seam step %5d (largest inside %5d)", f.seamstep, f.largeststep);
        text += line;
    }
    return text + "\n";
}

// One row a sound: the lowest and highest sample of each column over the sound's whole length,
// loops in blue, one-shots in green.
void drawrow(std::vector<uint8_t>& rgb, int row, const std::vector<int16_t>& samples, int stereo, bool loop)
{
    // Counts values of both channels, so a stereo sound's channels share one wave in the picture.
    const size_t values = samples.size();
    const int middle = row * PICTURE_ROW + PICTURE_ROW / 2;
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
        // Each column takes its share of the values, but at least one frame's worth, so a sound
        // shorter than the picture is wide still fills it. With 100 mono values, column 512 starts
        // at 50 and its share would also end at 50; the minimum makes it end at 51.
        const size_t from = values * static_cast<size_t>(x) / PICTURE_WIDTH, to = std::max(from + 1 + stereo, values * static_cast<size_t>(x + 1) / PICTURE_WIDTH);
        // Both start at 0, so a column always touches the middle line, and silence draws as a line
        // one pixel high.
        int low = 0, high = 0;
        for (size_t i = from; i < to && i < values; ++i) {
            low = std::min<int>(low, samples[i]);
            high = std::max<int>(high, samples[i]);
        }
        const int top = middle - high * (PICTURE_ROW / 2 - 2) / 32768, bottom = middle - low * (PICTURE_ROW / 2 - 2) / 32768;
        for (int y = top; y <= bottom; ++y) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * PICTURE_WIDTH + static_cast<size_t>(x)) * 3];
            p[0] = loop ? 90 : 80;
            p[1] = loop ? 160 : 220;
            p[2] = loop ? 255 : 120;
        }
        // A grey rule on the last pixel line of the row parts it from the next one.
        uint8_t* rule = &rgb[(static_cast<size_t>(row + 1) * PICTURE_ROW - 1) * PICTURE_WIDTH * 3 + static_cast<size_t>(x) * 3];
        rule[0] = rule[1] = rule[2] = 70;
    }
}

bool writepicture(const fs::path& path, const std::vector<datagen_trendered>& sounds)
{
    const int height = PICTURE_ROW * static_cast<int>(sounds.size());
    std::vector<uint8_t> rgb(static_cast<size_t>(PICTURE_WIDTH) * static_cast<size_t>(height) * 3, 24);
    for (size_t row = 0; row < sounds.size(); ++row)
        drawrow(rgb, static_cast<int>(row), sounds[row].samples, sounds[row].stereo, sounds[row].loop);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = PICTURE_WIDTH;
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no memory given, libpng only works out the size. The second call takes that size as the
    // room it has and leaves in it the bytes it used, which is the count written to the file.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    std::vector<uint8_t> bytes(size);
    const bool made = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return made && kq_hostfile_write(path, bytes.data(), size);
}

// The work of the stage: what to render, and under which banks each result goes.
struct audiowork {
    std::vector<datagen_teffect> effects;
    datagen_tmusicfile music;
    // Items share one index range, tracks below and effects above: with 3 tracks, index 4 is
    // effect 1.
    size_t count() const { return effects.size() + music.tracks.size(); }
};

// The tracks come first: the longest work is started first, so the workers end together.
datagen_trendered render(const audiowork& work, size_t index)
{
    datagen_trendered sound;
    if (index < work.music.tracks.size()) {
        const datagen_ttrack& track = work.music.tracks[index];
        // The seed is asked for by name and not by index or thread, so adding or moving other
        // recipes does not change what is passed for this one.
        sound = {track.music, DATAGEN_MUSICRATE, 1, true, datagen_music_render(track, datagen_stage_seed("audio", track.music))};
    } else {
        const datagen_teffect& effect = work.effects[index - work.music.tracks.size()];
        sound = {effect.name, DATAGEN_EFFECTRATE, 0, effect.loop, datagen_effect_render(effect, datagen_stage_seed("audio", effect.name))};
    }
    return sound;
}

// A key's text, "" when it is missing.
std::string valueof(kq_tfield* field, const std::string& key)
{
    const char* value = kq_field_getnamedkeyvalue(field, key.c_str());
    return value ? value : "";
}

void registerbanks(const std::string& name, const std::vector<datagen_tbank>& banks, datagen_tcontext& context)
{
    // The name appears twice, as the bank's entry and as its file: "sound config/Menu MenuBack 0.5
    // MenuBack.snd". The volume is the recipe's own text.
    for (const datagen_tbank& bank : banks) context.registry.push_back("sound " + bank.folder + " " + name + " " + bank.volume + " " + name + ".snd");
}

// Saves one sound into the staging tree and registers it.
void store(const datagen_trendered& sound, datagen_tcontext& context)
{
    // Must run on the thread that owns the engine and the context, as runpipeline's save step
    // does: it uses the engine's memory files and changes the context without a lock.
    const std::string member = DATAGEN_SOUNDFOLDER + sound.name + ".snd";
    std::string bytes;
    // Only a file that was written is registered. A failure is noted and the remaining sounds
    // still go on, so one run reports every sound that failed.
    if (!datagen_audio_soun(sound, bytes) || !kq_hostfile_write(context.stage() / member, bytes.data(), bytes.size()))
        context.errors.push_back(member + ": not written");
    else
        context.registerfile(member);
}

} // namespace

const std::vector<std::pair<std::string, std::vector<std::string>>>& datagen_audio_bankneeds()
{
    // Built once, on the first call, and shared by reference afterwards; callers that want more
    // names add them to a copy.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> needs = {
        {"config/Menu", {"MenuButtonEnter", "MenuButtonClicked", "MenuBack", "KeyBoardMouseEnter", "KeyBoardCliked", "Ambiant"}},
        {"config/Encyclopedia", {"MenuButtonEnter", "MenuBack", "KeyBoardMouseEnter", "KeyBoardCliked"}},
        {"config/Workout",
         {"AmbiantUrban",      "AmbiantPro",        "AmbiantNature",     "AmbiantContemp",    "Accueil",           "BravoSession",
          "GoodSession",       "Bip_Exercice",      "ManInspire",        "ManExpire",         "ManInspireCardio",  "ManExpireCardio",
          "ManInspireStretch", "ManExpireStretch",  "WomanInspire",      "WomanExpire",       "WomanInspireCardio", "WomanExpireCardio",
          "WomanInspireStretch", "WomanExpireStretch", "MenuButtonEnter", "MenuButtonClicked"}},
    };
    return needs;
}

datagen_tfigures datagen_audio_figures(const int16_t* samples, size_t frames, int rate, int stereo)
{
    datagen_tfigures f;
    const size_t width = static_cast<size_t>(1 + stereo);
    f.seconds = static_cast<float>(frames) / static_cast<float>(rate);
    double energy = 0.0;
    int peak = 0;
    for (size_t i = 0; i < frames * width; ++i) {
        // The sample is widened to int before abs, so -32768 gives 32768 and a peak of exactly 1.
        peak = std::max(peak, std::abs(int{samples[i]}));
        energy += static_cast<double>(samples[i]) * samples[i];
        // Compares with the same channel one frame back: in stereo, value 2 with value 0 and value
        // 3 with value 1. The first frame has nothing before it and is skipped.
        if (i >= width) f.largeststep = std::max(f.largeststep, std::abs(samples[i] - samples[i - width]));
    }
    // The test on frames keeps an empty sound from reaching frames - 1, which would wrap round as
    // an unsigned number.
    for (size_t c = 0; frames > 0 && c < width; ++c) f.seamstep = std::max(f.seamstep, std::abs(samples[c] - samples[(frames - 1) * width + c]));
    f.peak = static_cast<float>(peak) / 32768.0f;
    f.rms = frames ? static_cast<float>(std::sqrt(energy / static_cast<double>(frames * width)) / 32768.0) : 0.0f;
    return f;
}

std::vector<int16_t> datagen_audio_codec(const std::vector<int16_t>& samples, int stereo)
{
    const int size = static_cast<int>(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> stream(static_cast<size_t>(kq_sound_getcrunchcount(KQ_SOUND_STEP4, stereo, size)));
    std::vector<int16_t> decoded(samples.size());
    // Goes into the encoder as the raw size in bytes and is handed to the decoder as the length of
    // the packed stream.
    int length = size;
    kq_sound_crunch2(samples.data(), stream.data(), stereo, &length);
    // The decoder takes the addresses of its pointers, so it gets copies that it may move along.
    const void* from = stream.data();
    void* to = decoded.data();
    kq_sound_decrunch2(&from, length, &to, stereo, size);
    return decoded;
}

bool datagen_audio_soun(const datagen_trendered& rendered, std::string& bytes)
{
    const std::string member = DATAGEN_SOUNDFOLDER + rendered.name + ".snd";
    // The engine's sound is sized in frames: 2000 stereo values are 1000 frames.
    const int frames = static_cast<int>(rendered.samples.size()) / (1 + rendered.stereo);
    kq_tsound* sound = kq_sound_create(rendered.name.c_str(), rendered.rate, rendered.stereo, frames);
    std::memcpy(kq_sound_getbuffer(sound), rendered.samples.data(), rendered.samples.size() * sizeof(int16_t));
    kq_sound_crunch(sound, KQ_SOUND_STEP4);
    // The engine saves to a file name, so a memory file is set up under that name to catch the
    // output. It must exist before the save and be uninstalled only after its bytes have been
    // copied out.
    kq_filememory_directcreate(member.c_str());
    kq_sound_saveall(sound, member.c_str());
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(member.c_str(), &data, &size);
    // If the memory file gives nothing, size stays 0 and the empty string becomes the false
    // result.
    bytes.assign(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
    kq_filememory_uninstall(member.c_str());
    kq_sound_free(sound);
    return !bytes.empty();
}

void datagen_audio_checkbank(const std::string& folder, const std::vector<std::string>& names, std::vector<std::string>& errors)
{
    const std::string bank = folder + "/Sounds.cfg";
    kq_tfield* field = datagen_field_load(bank.c_str());
    const int count = kq_field_getnamedkeyint(field, "NumSounds", 0);
    for (const std::string& name : names) {
        int entry = 0;
        while (entry < count && name != valueof(field, "Name" + std::to_string(entry))) ++entry;
        const std::string n = std::to_string(entry);
        if (entry == count) {
            errors.push_back(bank + ": " + name + " is not in the bank");
            continue;
        }
        // A missing volume reads as 0 and is caught here; written as not above 0, the test also
        // catches a value that is not a number.
        if (!(kq_field_getnamedkeyfloat(field, ("Volume" + n).c_str(), 0.0f) > 0.0f)) errors.push_back(bank + ": " + name + " has no volume");
        const int files = kq_field_getnamedkeyint(field, ("FileCount" + n).c_str(), 0);
        if (files < 1) errors.push_back(bank + ": " + name + " has no file");
        for (int j = 0; j < files; ++j) {
            // Keys carry the entry and then the file, both from 0: "Filename3_0" is the first file
            // of entry 3.
            const std::string file = DATAGEN_SOUNDFOLDER + valueof(field, "Filename" + n + "_" + std::to_string(j));
            kq_tsound* sound = kq_sound_loadall(file.c_str());
            if (kq_sound_getnbsample(sound) <= 0) errors.push_back(bank + ": " + name + ": " + file + " does not load");
            // Freed on both paths, since a sound that did not load is only reported.
            kq_sound_free(sound);
        }
    }
    kq_field_free(field);
}

void datagen_audio_validate(const datagen_tvalidation&, std::vector<std::string>& errors)
{
    kq_tfield* table = datagen_field_load(DATAGEN_MUSIC_CFG);
    std::vector<std::string> musics;
    for (int i = 0; i < kq_field_getnamedkeyint(table, "MusicCount", 0); ++i)
        musics.push_back(valueof(table, "Music" + std::to_string(i)));
    kq_field_free(table);
    // The pair is copied on purpose: the music names are added to the copy, and the shared table
    // stays as it was.
    for (auto [folder, names] : datagen_audio_bankneeds()) {
        if (folder != "config/Encyclopedia") names.insert(names.end(), musics.begin(), musics.end());
        datagen_audio_checkbank(folder, names, errors);
    }
}

bool datagen_audio_run(datagen_tcontext& context)
{
    audiowork work;
    std::string error;
    // The second list is read only if the first succeeded, so error holds the message of the one
    // that failed.
    if (!datagen_effects_read((context.data / "content" / "sounds.txt").string(), work.effects, error) ||
        !datagen_music_read((context.data / "content" / "music.txt").string(), work.music, error)) {
        context.errors.push_back(error);
        return false;
    }
    std::error_code made;
    // Passing made picks the overload that does not throw when the folder cannot be created.
    fs::create_directories(context.stage() / DATAGEN_SOUNDFOLDER, made);
    // The report and the picture show the samples as they come back from the files.
    std::vector<datagen_trendered> sounds(work.count()), decoded(work.count());
    std::vector<std::string> lines(work.count());
    runpipeline(
        sounds.size(),
        [&](size_t i) {
            sounds[i] = render(work, i);
            // Copies the name, rate, channels and loop flag as well; the next line then replaces
            // the samples.
            decoded[i] = sounds[i];
            decoded[i].samples = datagen_audio_codec(sounds[i].samples, sounds[i].stereo);
            const size_t frames = decoded[i].samples.size() / static_cast<size_t>(1 + decoded[i].stereo);
            lines[i] = figuresline(decoded[i], datagen_audio_figures(decoded[i].samples.data(), frames, decoded[i].rate, decoded[i].stereo));
        },
        [&](size_t i) {
            store(sounds[i], context);
            // The raw samples are not read again after saving: the picture is drawn from decoded.
            sounds[i].samples = {};
        });
    std::string report;
    // The lines follow the item index, tracks first and then effects, whatever order the workers
    // finished in.
    for (const std::string& line : lines) report += line;
    for (const datagen_teffect& effect : work.effects) registerbanks(effect.name, effect.banks, context);
    for (const datagen_ttrack& track : work.music.tracks) registerbanks(track.music, work.music.banks, context);
    // The picture is tried only when the report was written, so one message covers both.
    if (!kq_hostfile_write(context.out / "audio_report.txt", report.data(), report.size()) ||
        !writepicture(context.out / "audio_waveforms.png", decoded))
        context.errors.push_back("cannot write the sound report");
    // Fails on any message in the context, including those that were there before this stage.
    return context.errors.empty();
}
