/*
 * Turns the text of a music file into tracks and renders a track as one stereo loop.
 * datagen_music_read checks degrees, step strings and tempo, because the rendering code uses them
 * unchecked. datagen_music_render takes the voices in turn: notesof lists a voice's notes with
 * their frames and pitches, and an instrument function adds each to a mixbus, where what runs past
 * the end lands at the start. The arpeggio has its own bus, which echo then mixes into the main
 * one.
 */
#include "tools/datagen/audio/datagen_music.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/datagen/text/datagen_content.h"
#include "tools/kq_hostfile.h"

namespace {

// The order must match datagen_tvoice, because readpattern takes the index of a name found here as
// the voice.
constexpr const char* VOICENAMES[DATAGEN_NBVOICE] = {"kick", "snare", "hats", "bass", "pad", "arp"};
constexpr int SCALES[2][7] = {{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}};
constexpr float RATE = static_cast<float>(DATAGEN_MUSICRATE);
constexpr int FILTERSTEP = 16;
constexpr float MUSICPEAK = 0.8f;
constexpr int STEPS = DATAGEN_MUSICBARS * DATAGEN_BARSTEPS;

// Left and right mix buffers of one loop; every write wraps round its end.
struct mixbus {
    std::vector<float> left, right;
    explicit mixbus(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    // Notes start inside the loop and last less than it, so one wrap is enough.
    void add(int64_t at, float x, float panleft, float panright)
    {
        // One subtraction is enough only while `at` stays below twice the loop's frames: in a loop
        // of 1000, frame 1003 becomes 3.
        const size_t i = static_cast<size_t>(at) < left.size() ? static_cast<size_t>(at) : static_cast<size_t>(at) - left.size();
        left[i] += x * panleft;
        right[i] += x * panright;
    }
};

// A note to play: its first frame, frames held, note number (pitched voices), gain and the step.
struct note {
    int64_t first;
    int64_t held;
    int pitch;
    float gain;
    int step;
};

// The factor that, applied once a sample, brings a level down to 1/e (about 0.37) in the given
// time. Dividing by ln 2 turns the power of two into one of e: 0.07 s is 2240 samples, giving
// e^(-1/2240).
float decayfactor(float seconds)
{
    return datagen_synth_exp2(-1.0f / (seconds * RATE * 0.69314718f));
}

void kick(const note& n, datagen_tnoise&, mixbus& bus)
{
    const int64_t length = static_cast<int64_t>(0.3f * RATE), taper = static_cast<int64_t>(0.01f * RATE);
    const float body = decayfactor(0.07f), sweep = decayfactor(0.035f);
    float level = n.gain, bend = 1.0f, phase = 0.0f;
    for (int64_t i = 0; i < length; ++i) {
        // At 0.3 s the level is still about 1.4% of its start, so the last 10 ms fade out to avoid
        // a click.
        const float fade = i < length - taper ? 1.0f : static_cast<float>(length - i) / static_cast<float>(taper);
        bus.add(n.first + i, datagen_synth_sine(phase) * level * fade, 1.0f, 1.0f);
        phase += (45.0f + 110.0f * bend) / RATE;
        phase -= std::floor(phase);
        level *= body;
        bend *= sweep;
    }
}

// A noise burst through a filter, with an optional tone under it.
void burst(const note& n, datagen_tnoise& noise, mixbus& bus, datagen_tfilter kind, float frequency, float seconds, float tone,
           float panleft, float panright)
{
    // Four time constants, by when the level is down to e^-4, about 2%: the snare's 0.06 s sounds
    // for 0.24 s.
    const int64_t length = static_cast<int64_t>(seconds * 4.0f * RATE);
    const float decay = decayfactor(seconds);
    datagen_tbiquad filter;
    filter.set(kind, frequency, 0.7071f, RATE);
    float level = n.gain, phase = 0.0f;
    for (int64_t i = 0; i < length; ++i) {
        float x = filter.run(noise.next());
        if (tone > 0.0f) {
            x += tone * datagen_synth_sine(phase);
            phase += 185.0f / RATE;
            phase -= std::floor(phase);
        }
        bus.add(n.first + i, x * level, panleft, panright);
        level *= decay;
    }
}

void snare(const note& n, datagen_tnoise& noise, mixbus& bus)
{
    burst(n, noise, bus, DATAGEN_BANDPASS, 1800.0f, 0.06f, 0.4f, 1.0f, 0.9f);
}

void hats(const note& n, datagen_tnoise& noise, mixbus& bus)
{
    burst(n, noise, bus, DATAGEN_HIGHPASS, 7000.0f, 0.025f, 0.0f, 0.7f, 1.0f);
}

// A saw through a low-pass whose cut-off falls from `open` to `closed` Hz.
void bass(const note& n, datagen_tnoise&, mixbus& bus)
{
    const datagen_tadsr envelope{0.005f, 0.08f, 0.7f, 0.03f};
    const float seconds = static_cast<float>(n.held) / RATE, frequency = datagen_synth_notefrequency(static_cast<float>(n.pitch));
    const float sweep = decayfactor(0.08f);
    datagen_tbiquad filter;
    float phase = 0.0f, open = 1.0f;
    for (int64_t i = 0; i < n.held; ++i) {
        // The cut-off starts at 1150 Hz and sinks towards 250 Hz. The test holds at i = 0, so the
        // filter is ready for its first sample; set leaves the filter's history alone, so it can
        // be called within a note.
        if (i % FILTERSTEP == 0) filter.set(DATAGEN_LOWPASS, 250.0f + 900.0f * open, 1.2f, RATE);
        const float x = filter.run(datagen_synth_wave(DATAGEN_SAW, phase));
        bus.add(n.first + i, x * n.gain * envelope.at(static_cast<float>(i) / RATE, seconds), 1.0f, 1.0f);
        phase += frequency / RATE;
        phase -= std::floor(phase);
        open *= sweep;
    }
}

// Each chord tone as two saws a little apart, one on each side, softened by a low-pass; the
// release rings past the held steps.
void pad(const note& n, datagen_tnoise&, mixbus& bus, const std::array<int, 3>& chord)
{
    const float release = 0.4f;
    const datagen_tadsr envelope{0.25f, 0.3f, 0.8f, release};
    // The envelope releases in the last 0.4 s of the length it is given, so these extra frames
    // keep the release from starting before the held steps are over.
    const int64_t length = n.held + static_cast<int64_t>(release * RATE);
    const float seconds = static_cast<float>(length) / RATE;
    for (int side = 0; side < 2; ++side) {
        datagen_tbiquad filter;
        filter.set(DATAGEN_LOWPASS, 1400.0f, 0.7071f, RATE);
        std::array<float, 3> phase{}, step{};
        for (int k = 0; k < 3; ++k)
            step[k] = datagen_synth_notefrequency(static_cast<float>(chord[k]) + (side ? 0.08f : -0.08f)) / RATE;
        for (int64_t i = 0; i < length; ++i) {
            float x = 0.0f;
            for (int k = 0; k < 3; ++k) {
                x += datagen_synth_wave(DATAGEN_SAW, phase[k]);
                phase[k] += step[k];
                phase[k] -= std::floor(phase[k]);
            }
            x = filter.run(x) * n.gain * envelope.at(static_cast<float>(i) / RATE, seconds);
            bus.add(n.first + i, x, side ? 0.2f : 1.0f, side ? 1.0f : 0.2f);
        }
    }
}

void arp(const note& n, datagen_tnoise&, mixbus& bus)
{
    const datagen_tadsr envelope{0.003f, 0.06f, 0.35f, 0.04f};
    const float seconds = static_cast<float>(n.held) / RATE, frequency = datagen_synth_notefrequency(static_cast<float>(n.pitch));
    datagen_tbiquad filter;
    filter.set(DATAGEN_LOWPASS, 2500.0f, 0.7071f, RATE);
    const bool left = n.step % 2 == 0;
    float phase = 0.0f;
    for (int64_t i = 0; i < n.held; ++i) {
        const float x = filter.run(datagen_synth_wave(DATAGEN_SQUARE, phase));
        bus.add(n.first + i, x * n.gain * envelope.at(static_cast<float>(i) / RATE, seconds), left ? 1.0f : 0.5f, left ? 0.5f : 1.0f);
        phase += frequency / RATE;
        phase -= std::floor(phase);
    }
}

// The note number of a chord tone (0 root, 1 third, 2 fifth, 3 the root an octave up...) of the
// bar's chord, above `base`.
int chordtone(const datagen_ttrack& track, int bar, int tone, int base)
{
    // Counts scale degrees from the key's root, two for each chord tone, as chords stack thirds.
    // Tone 3 would land on the seventh, so 1 more takes it to the octave: on degree 1, 0 + 6 + 1 =
    // 7.
    const int index = track.chords[static_cast<size_t>(bar)] - 1 + 2 * tone + (tone >= 3 ? 1 : 0);
    // Every seven degrees add an octave: the fifth of degree 5 in major has index 4 + 4 = 8,
    // giving base + 12 + 2. Degrees start at 1, so the index can't be negative.
    return base + 12 * (index / 7) + SCALES[track.minor ? 1 : 0][index % 7];
}

// Every note of a voice in loop order, with the steps it is held ('-' after it).
std::vector<note> notesof(const datagen_ttrack& track, int voice)
{
    static const float gains[DATAGEN_NBVOICE] = {0.9f, 0.45f, 0.22f, 0.35f, 0.05f, 0.12f};
    std::vector<note> notes;
    for (int step = 0; step < STEPS; ++step) {
        const int bar = step / DATAGEN_BARSTEPS;
        const char c = track.steps[static_cast<size_t>(voice)][static_cast<size_t>(bar)][static_cast<size_t>(step % DATAGEN_BARSTEPS)];
        if (c == '.' || c == '-') continue;
        int held = 1;
        while (held < STEPS) {
            // The scan wraps round the loop, so a note on the last step is held on by a '-' at the
            // start of bar 1; the STEPS limit ends it if all other steps are '-'.
            const int next = (step + held) % STEPS;
            const std::string& steps = track.steps[static_cast<size_t>(voice)][static_cast<size_t>(next / DATAGEN_BARSTEPS)];
            if (steps[static_cast<size_t>(next % DATAGEN_BARSTEPS)] != '-') break;
            ++held;
        }
        const int64_t first = datagen_music_steponset(track.tempo, step);
        // step + held may pass the loop's end; the onsets run on and mixbus::add wraps the frames.
        // The difference of two onsets follows their rounding: at tempo 130, step 2 lasts 3692
        // frames and step 3 lasts 3693.
        note n{first, datagen_music_steponset(track.tempo, step + held) - first, 0, gains[voice] * (c == 'o' ? 0.55f : 1.0f), step};
        if (voice == DATAGEN_BASS) n.pitch = chordtone(track, bar, c - '0', track.root);
        if (voice == DATAGEN_ARP) n.pitch = chordtone(track, bar, c - '0', track.root + 24);
        notes.push_back(n);
    }
    return notes;
}

// The arpeggio and its echoes three steps late, each side answering from the other; the delay
// runs round the loop twice so that the first echoes come from its end.
void echo(const datagen_ttrack& track, const mixbus& dry, mixbus& bus)
{
    const size_t length = static_cast<size_t>(datagen_music_steponset(track.tempo, 3));
    datagen_tdelay left(length, 0.35f), right(length, 0.35f);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < dry.left.size(); ++i) {
            // Each line is fed from the opposite side but keeps its own feedback: a hit on the
            // right returns on the left at 0.3, then at 0.3 * 0.35 = 0.105.
            const float l = left.run(dry.right[i]), r = right.run(dry.left[i]);
            // The first pass only fills the delay lines; adding its output too would put the dry
            // arpeggio in twice.
            if (pass == 0) continue;
            bus.left[i] += dry.left[i] + 0.3f * l;
            bus.right[i] += dry.right[i] + 0.3f * r;
        }
    }
}

bool fail(std::string& error, const std::string& path, int line, const std::string& reason)
{
    error = path + ":" + std::to_string(line) + ": " + reason;
    return false;
}

bool validsteps(const std::string& steps, int voice)
{
    if (steps.size() != DATAGEN_BARSTEPS) return false;
    const std::string allowed = voice == DATAGEN_BASS || voice == DATAGEN_ARP ? ".-01234567" : voice == DATAGEN_PAD ? ".-x" : ".xo";
    return steps.find_first_not_of(allowed) == std::string::npos;
}

bool readpattern(const std::vector<std::string>& w, datagen_ttrack& track)
{
    const int voice = static_cast<int>(std::find(VOICENAMES, VOICENAMES + DATAGEN_NBVOICE, w[2]) - VOICENAMES);
    int first = 0, last = 0;
    const size_t dash = w[3].find('-');
    // An unknown name gives DATAGEN_NBVOICE, which is no index into the steps. The dash is needed
    // even for a single bar, as in "5-5".
    if (voice == DATAGEN_NBVOICE || dash == std::string::npos || !datagen_content_toint(w[3].substr(0, dash), first) ||
        !datagen_content_toint(w[3].substr(dash + 1), last) || first < 1 || last > DATAGEN_MUSICBARS || first > last ||
        !validsteps(w[4], voice))
        return false;
    // Bars count from 1 in the file and from 0 here, so "1-4" fills 0 to 3. A later line replaces
    // earlier steps.
    for (int bar = first; bar <= last; ++bar) track.steps[static_cast<size_t>(voice)][static_cast<size_t>(bar - 1)] = w[4];
    return true;
}

bool readkey(const std::vector<std::string>& w, datagen_ttrack& track)
{
    track.minor = w[3] == "minor";
    return datagen_content_toint(w[2], track.root) && (track.minor || w[3] == "major") && track.root > 0 && track.root < 100;
}

bool readchords(const std::vector<std::string>& w, datagen_ttrack& track)
{
    for (int bar = 0; bar < DATAGEN_MUSICBARS; ++bar) {
        int& degree = track.chords[static_cast<size_t>(bar)];
        if (!datagen_content_toint(w[static_cast<size_t>(bar) + 2], degree) || degree < 1 || degree > 7) return false;
    }
    return true;
}

} // namespace

bool datagen_music_read(const std::string& path, datagen_tmusicfile& music, std::string& error)
{
    std::string text;
    std::vector<datagen_tcontentline> lines;
    if (!kq_hostfile_read(path, text)) {
        error = path + ": cannot read";
        return false;
    }
    if (!datagen_content_parse(text, lines, error)) {
        error = path + ": " + error;
        return false;
    }
    // Cleared only once the text has parsed: a failure above leaves the caller's tracks alone, one
    // below may leave them partly filled.
    music = {};
    // Holds indices, since references would break when the vector grows. A repeated name leads to
    // the newer track from then on.
    std::map<std::string, size_t> byname;
    std::vector<int> keyed, chorded;
    for (const datagen_tcontentline& line : lines) {
        const std::vector<std::string>& w = line.words;
        if (w[0] == "music" && w.size() == 4) {
            datagen_ttrack track;
            track.music = w[1];
            // Starts as all rests, so a voice without a pattern is silent and notesof finds 16
            // characters in every bar.
            for (auto& bars : track.steps) bars.fill(std::string(DATAGEN_BARSTEPS, '.'));
            if (!datagen_content_toint(w[3], track.tempo) || track.tempo <= 0) return fail(error, path, line.number, "bad tempo");
            byname[track.music] = music.tracks.size();
            music.tracks.push_back(track);
            keyed.push_back(0);
            chorded.push_back(0);
            continue;
        }
        if (w[0] == "bank" && w.size() == 3) {
            float volume = 0.0f;
            if (!datagen_content_tofloat(w[2], volume) || volume <= 0.0f) return fail(error, path, line.number, "a bank volume above 0 is needed");
            music.banks.push_back({w[1], w[2]});
            continue;
        }
        auto found = w.size() >= 2 ? byname.find(w[1]) : byname.end();
        if (found == byname.end()) return fail(error, path, line.number, "expected music, bank, or a line of a track named before");
        datagen_ttrack& track = music.tracks[found->second];
        bool ok = false;
        if (w[0] == "key" && w.size() == 4) {
            ok = readkey(w, track);
            keyed[found->second] = 1;
        } else if (w[0] == "chords" && w.size() == 2 + DATAGEN_MUSICBARS) {
            ok = readchords(w, track);
            chorded[found->second] = 1;
        } else if (w[0] == "pattern" && w.size() == 5) {
            ok = readpattern(w, track);
        }
        if (!ok) return fail(error, path, line.number, "malformed " + w[0] + " line");
    }
    // Key and chords may come in either order, so a missing one shows only after the last line.
    for (size_t i = 0; i < music.tracks.size(); ++i)
        if (!keyed[i] || !chorded[i]) {
            error = path + ": " + music.tracks[i].music + " needs a key and chords";
            return false;
        }
    return true;
}

size_t datagen_music_frames(int tempo)
{
    return static_cast<size_t>(datagen_music_steponset(tempo, STEPS));
}

// Multiplies before dividing, so the rounding down costs less than a frame however late the step.
// At tempo 120 a step is 4000 frames and the loop 1024000, or 32 s. A tempo of 0 would divide by
// zero.
int64_t datagen_music_steponset(int tempo, int step)
{
    // A step is a quarter beat: 60 / tempo / 4 seconds.
    return int64_t{step} * DATAGEN_MUSICRATE * 60 / (int64_t{tempo} * 4);
}

std::vector<int16_t> datagen_music_render(const datagen_ttrack& track, uint32_t seed, unsigned voices)
{
    const size_t frames = datagen_music_frames(track.tempo);
    mixbus bus(frames), arpbus(frames);
    for (int voice = 0; voice < DATAGEN_NBVOICE; ++voice) {
        if (!(voices & (1u << voice))) continue;
        // Seeded by voice, so the mask does not change a voice's noise; shared by its notes, so
        // successive hits draw different samples.
        datagen_tnoise noise(seed + static_cast<uint32_t>(voice) * 0x9E3779B9u);
        for (const note& n : notesof(track, voice)) {
            const int bar = n.step / DATAGEN_BARSTEPS;
            switch (voice) {
            case DATAGEN_KICK: kick(n, noise, bus); break;
            case DATAGEN_SNARE: snare(n, noise, bus); break;
            case DATAGEN_HATS: hats(n, noise, bus); break;
            case DATAGEN_BASS: bass(n, noise, bus); break;
            // The chord comes from the bar where the note starts; holding it into later bars does
            // not change it.
            case DATAGEN_PAD:
                pad(n, noise, bus, {chordtone(track, bar, 0, track.root + 12), chordtone(track, bar, 1, track.root + 12), chordtone(track, bar, 2, track.root + 12)});
                break;
            case DATAGEN_ARP: arp(n, noise, arpbus); break;
            }
        }
    }
    // echo adds the dry arpeggio as well as its repeats, so without this call the voice would be
    // missing.
    if (voices & (1u << DATAGEN_ARP)) echo(track, arpbus, bus);
    std::vector<float> interleaved(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = bus.left[i];
        interleaved[2 * i + 1] = bus.right[i];
    }
    // Both channels are scaled together, which keeps their balance. A voice rendered alone is
    // brought to the same peak, not its level in the mix.
    return datagen_audio_toshort(interleaved, MUSICPEAK);
}
