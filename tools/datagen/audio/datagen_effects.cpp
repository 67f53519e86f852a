/*
 * Reads effect recipes and renders each one to 16-bit samples. Reading runs each line of a block
 * through readline, which moves a wordreader along the words and fills the effect, and the first
 * bad line ends the read. Rendering adds all layers into one float buffer, then applies the echo,
 * for a loop picks a quiet starting point, and scales to the asked peak. One noise source, started
 * from the seed, serves all layers of an effect in turn, so a changed order of layers or draws
 * changes the result for the same seed.
 */
#include "tools/datagen/audio/datagen_effects.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/datagen/text/datagen_content.h"
#include "tools/kq_hostfile.h"

namespace {

// Filter coefficients of a gliding noise follow its frequency every this many samples.
constexpr int EFFECT_FILTERSTEP = 16;
// A loop's continuous layers are rendered this much longer and the excess folded onto the start.
constexpr float EFFECT_LOOPFADE = 1.0f;

// A place in one line's words. Each read moves on only when it succeeds; otherwise it sets the
// error and returns false, so reads chained with && stop at the first bad word and keep its
// message.
struct wordreader {
    const datagen_tcontentline& line;
    size_t at;
    std::string& error;

    // Returns false every time, so a caller can report and leave in one statement. The line number
    // goes first because datagen_effects_read puts the path before it.
    bool fail(const std::string& reason)
    {
        error = std::to_string(line.number) + ": " + reason;
        return false;
    }
    bool more() const { return at < line.words.size(); }
    bool number(float& value)
    {
        if (at >= line.words.size() || !datagen_content_tofloat(line.words[at], value)) return fail("expected a number");
        ++at;
        return true;
    }
    bool integer(int& value)
    {
        if (at >= line.words.size() || !datagen_content_toint(line.words[at], value)) return fail("expected an integer");
        ++at;
        return true;
    }
    bool word(std::string& value)
    {
        if (at >= line.words.size()) return fail("a word is missing");
        value = line.words[at++];
        return true;
    }
};

// readchoice casts a name's index here straight to the layer's enum, so the order of both tables
// must match their enums.
constexpr const char* WAVENAMES[] = {"sine", "triangle", "saw", "square"};
constexpr const char* FILTERNAMES[] = {"lp", "hp", "bp"};

// A word that names one of the choices, as its index.
template <typename Choice, size_t N>
bool readchoice(wordreader& in, const char* const (&names)[N], const char* what, Choice& choice)
{
    std::string name;
    if (!in.word(name)) return false;
    const auto found = std::find(std::begin(names), std::end(names), name);
    if (found == std::end(names)) return in.fail(std::string("no ") + what + " " + name);
    choice = static_cast<Choice>(found - std::begin(names));
    return true;
}

bool readoptions(wordreader& in, datagen_tlayer& layer)
{
    while (in.more()) {
        std::string option;
        // Needs no check, since more() has just shown that a word is left.
        in.word(option);
        bool ok;
        // Options may come in any order, and a repeated one overwrites the earlier value.
        if (option == "fm") ok = in.number(layer.fmrate) && in.number(layer.fmdepth);
        else if (option == "am") ok = in.number(layer.amrate) && in.number(layer.amdepth);
        else if (option == "lp") ok = in.number(layer.lowpass);
        else if (option == "scatter") ok = in.integer(layer.scatter) && in.number(layer.spread);
        else ok = in.fail("no option " + option);
        if (!ok) return false;
    }
    return true;
}

bool readlayer(wordreader& in, datagen_tlayer& layer)
{
    datagen_tadsr& e = layer.envelope;
    // The words come in a fixed order, and only noise has a quality after its frequencies. "tone
    // sine 440 220 0 0.5 0.8 0.01 0.1 0.6 0.2 lp 3000" glides from 440 to 220 over half a second
    // at gain 0.8, then gives the four envelope values and one option.
    bool ok = layer.noise ? readchoice(in, FILTERNAMES, "filter", layer.filter) && in.number(layer.f0) && in.number(layer.f1) &&
                                in.number(layer.q)
                          : readchoice(in, WAVENAMES, "wave", layer.wave) && in.number(layer.f0) && in.number(layer.f1);
    ok = ok && in.number(layer.start) && in.number(layer.length) && in.number(layer.gain) && in.number(e.attack) &&
         in.number(e.decay) && in.number(e.sustain) && in.number(e.release) && readoptions(in, layer);
    // renderlayer divides by the length, so 0 must not get through.
    if (ok && (layer.length <= 0.0f || layer.f0 <= 0.0f || layer.f1 <= 0.0f || layer.q <= 0.0f))
        return in.fail("a layer needs a length, frequencies and a quality above 0");
    return ok;
}

bool readline(const datagen_tcontentline& line, datagen_teffect& effect, std::string& error)
{
    // Reading starts at word 1, because word 0 is the kind of line.
    wordreader in{line, 1, error};
    const std::string& kind = line.words[0];
    if (kind == "form") {
        if (!in.number(effect.seconds)) return false;
        // Only an exact third word "loop" counts. "form 2 lop" leaves loop false, so two words are
        // expected, three are found and the line is refused.
        effect.loop = line.words.size() == 3 && line.words[2] == "loop";
        if (line.words.size() != (effect.loop ? 3u : 2u) || effect.seconds <= 0.0f) return in.fail("expected form <seconds> [loop]");
        return true;
    }
    if (kind == "bank") {
        datagen_tbank bank;
        float volume = 0.0f;
        if (!in.word(bank.folder) || !in.number(volume)) return false;
        // The text is kept for the bank entry exactly as the recipe spells it; the number serves
        // only the test below.
        bank.volume = line.words[2];
        effect.banks.push_back(bank);
        return volume > 0.0f || in.fail("a bank volume above 0 is needed: a missing or 0 volume plays nothing");
    }
    if (kind == "peak") return in.number(effect.peak);
    if (kind == "echo") return in.number(effect.echotime) && in.number(effect.echofeedback) && in.number(effect.echomix);
    if (kind == "tone" || kind == "noise") {
        datagen_tlayer layer;
        layer.noise = kind == "noise";
        if (!readlayer(in, layer)) return false;
        effect.layers.push_back(layer);
        return true;
    }
    return in.fail("unknown line " + kind);
}

// Renders one copy of a layer from sample `first` on, its noise from `noise`; indexes wrap round
// `wrap` when it is above 0, else stop at the buffer's end.
void renderlayer(const datagen_tlayer& layer, float pitch, float gain, int64_t first, size_t wrap, datagen_tnoise& noise,
                 std::vector<float>& out)
{
    const float rate = static_cast<float>(DATAGEN_EFFECTRATE);
    const int64_t count = static_cast<int64_t>(layer.length * rate);
    datagen_tbiquad filter;
    // A tone's low-pass stays the same for the whole layer, so it is set once. For noise the same
    // filter object follows the glide instead, and the lp option has no effect.
    if (!layer.noise && layer.lowpass > 0.0f) filter.set(DATAGEN_LOWPASS, layer.lowpass, 0.7071f, rate);
    float phase = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
        int64_t at = first + i;
        // With wrap 1000 and first 990, sample 15 lands on 1005 % 1000 = 5, so a copy running over
        // the loop's end goes on at its start.
        if (wrap > 0) at %= static_cast<int64_t>(wrap);
        else if (at >= static_cast<int64_t>(out.size())) break;
        const float t = static_cast<float>(i) / rate;
        // A straight glide in time: from 400 to 200 over 2 seconds, the frequency at 0.5 seconds
        // is 350.
        float frequency = pitch * (layer.f0 + (layer.f1 - layer.f0) * t / layer.length);
        // The depth is in semitones: 12 swings the pitch an octave up and down.
        if (layer.fmdepth != 0.0f) frequency *= datagen_synth_exp2(layer.fmdepth / 12.0f * datagen_synth_sine(layer.fmrate * t));
        float x;
        if (layer.noise) {
            // Sample 0 always comes here, so the filter is set before its first use.
            if (i % EFFECT_FILTERSTEP == 0) filter.set(layer.filter, frequency, layer.q, rate);
            x = filter.run(noise.next());
        } else {
            x = datagen_synth_wave(layer.wave, phase);
            // The phase is summed step by step, in cycles, so a changing frequency bends the wave
            // without a jump. Taking off the whole part keeps it in 0..1, where a float stays
            // precise in long sounds.
            phase += frequency / rate;
            phase -= std::floor(phase);
            if (layer.lowpass > 0.0f) x = filter.run(x);
        }
        float level = gain * layer.envelope.at(t, layer.length);
        // The modulation only lowers the level: a depth of 0.4 moves it between 1 and 0.6.
        if (layer.amdepth != 0.0f) level *= 1.0f - layer.amdepth * (0.5f + 0.5f * datagen_synth_sine(layer.amrate * t));
        // Added, not stored, so layers and copies mix; the buffer must start at zero.
        out[static_cast<size_t>(at)] += x * level;
    }
}

int64_t samplesof(float seconds)
{
    return static_cast<int64_t>(seconds * static_cast<float>(DATAGEN_EFFECTRATE));
}

// A layer and its scattered copies; copies draw their times, pitches and gains from `noise`.
void renderall(const datagen_tlayer& layer, size_t wrap, datagen_tnoise& noise, std::vector<float>& out)
{
    if (layer.scatter == 0) {
        renderlayer(layer, 1.0f, layer.gain, samplesof(layer.start), wrap, noise, out);
        return;
    }
    // Copies start anywhere in the loop or buffer, and the layer's own start time is not used.
    // Without wrapping, a copy that begins near the end is cut off there.
    const float span = static_cast<float>(wrap ? wrap : out.size());
    for (int copy = 0; copy < layer.scatter; ++copy) {
        // Time, pitch and gain are drawn in this order, and then a noise layer draws its samples
        // from the same source. Another order would change this copy and all that follows.
        const int64_t first = static_cast<int64_t>(noise.uniform() * span);
        const float pitch = datagen_synth_exp2(layer.spread / 12.0f * noise.next());
        const float gain = layer.gain * (0.6f + 0.4f * noise.uniform());
        renderlayer(layer, pitch, gain, first, wrap, noise, out);
    }
}

// The excess beyond `length` cross-fades (equal power) into the start, so the last sample leads
// into the first as it led into the one after it.
std::vector<float> foldloop(const std::vector<float>& long_, size_t length)
{
    std::vector<float> loop(long_.begin(), long_.begin() + static_cast<std::ptrdiff_t>(length));
    const size_t fade = long_.size() - length;
    for (size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade) * 0.25f;  // quarter cycles
        // As w goes from 0 to a quarter cycle, the start fades in as a sine and the excess fades
        // out as a cosine, whose squares add up to 1. At i = 0 the result is long_[length], the
        // sample that followed the loop's last one. The excess must not be longer than the loop.
        loop[i] = long_[i] * datagen_synth_sine(w) + long_[length + i] * datagen_synth_sine(w + 0.25f);
    }
    return loop;
}

// A loop starts where it is quietest, so that codec 2, whose decoder starts from silence, gives
// back its first samples as they are and its seam stays smooth.
void rotatequiet(std::vector<float>& loop)
{
    const size_t n = loop.size();
    size_t best = 0;
    float quietest = 2.0f;
    for (size_t i = 0; i < n; ++i) {
        // Takes the loudest of a sample and its two neighbours, going round the ends, so a loud
        // wave merely crossing zero does not count as quiet.
        const float level = std::max({std::fabs(loop[(i + n - 1) % n]), std::fabs(loop[i]), std::fabs(loop[(i + 1) % n])});
        if (level < quietest) {
            quietest = level;
            best = i;
        }
    }
    // Rotating moves only the starting point; played round and round, the loop is the same.
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(best), loop.end());
}

// The echo; a loop runs its delay line round twice so its first echoes come from its end.
void addecho(const datagen_teffect& effect, std::vector<float>& out)
{
    if (effect.echomix <= 0.0f || effect.echotime <= 0.0f) return;
    datagen_tdelay delay(static_cast<size_t>(samplesof(effect.echotime)), effect.echofeedback);
    // The first pass only fills the delay line with the loop's end, and its output is dropped.
    if (effect.loop)
        for (float x : out) delay.run(x);
    // The delay gets the dry sample, as x changes only after the call. The buffer does not grow,
    // so echoes past the end of a one-shot are cut off.
    for (float& x : out) x += effect.echomix * delay.run(x);
}

} // namespace

bool datagen_effects_read(const std::string& path, std::vector<datagen_teffect>& effects, std::string& error)
{
    std::string text;
    std::vector<datagen_tcontentblock> blocks;
    if (!kq_hostfile_read(path, text)) {
        error = path + ": cannot read";
        return false;
    }
    // After a failure the list holds the blocks read before the bad one, so only a true result
    // makes it complete.
    effects.clear();
    if (!datagen_content_parseblocks(text, blocks, error)) {
        error = path + ": " + error;
        return false;
    }
    for (const datagen_tcontentblock& block : blocks) {
        datagen_teffect effect;
        effect.name = block.name;
        for (const datagen_tcontentline& line : block.lines) {
            if (!readline(line, effect, error)) {
                // The error already starts with the line number, giving for example
                // "sounds.txt:12: expected a number" after the path.
                error = path + ":" + error;
                return false;
            }
        }
        if (effect.seconds <= 0.0f || effect.layers.empty() || effect.banks.empty()) {
            error = path + ":" + std::to_string(block.number) + ": " + block.name + " needs a form, a layer and a bank";
            return false;
        }
        effects.push_back(std::move(effect));
    }
    return true;
}

std::vector<int16_t> datagen_effect_render(const datagen_teffect& effect, uint32_t seed)
{
    const size_t length = static_cast<size_t>(samplesof(effect.seconds));
    datagen_tnoise noise(seed);
    std::vector<float> out;
    if (effect.loop) {
        // The excess is at most a quarter of the loop: a 2 second loop gets 0.5 seconds, a 10
        // second one the full 1.
        std::vector<float> long_(length + static_cast<size_t>(samplesof(std::min(EFFECT_LOOPFADE, effect.seconds / 4))), 0.0f);
        for (const datagen_tlayer& layer : effect.layers)
            if (layer.scatter == 0) renderall(layer, 0, noise, long_);
        out = foldloop(long_, length);
        // Scattered layers are added after the fold and wrap round the loop's length, so their
        // copies cross the seam whole and need no fade.
        for (const datagen_tlayer& layer : effect.layers)
            if (layer.scatter > 0) renderall(layer, length, noise, out);
    } else {
        out.assign(length, 0.0f);
        for (const datagen_tlayer& layer : effect.layers) renderall(layer, 0, noise, out);
    }
    addecho(effect, out);
    // Comes after the echo, which changes where the loop is quietest.
    if (effect.loop) rotatequiet(out);
    return datagen_audio_toshort(out, effect.peak);
}

std::vector<int16_t> datagen_audio_toshort(const std::vector<float>& samples, float peak)
{
    float loudest = 0.0f;
    for (float x : samples) loudest = std::max(loudest, std::fabs(x));
    // The loudest sample is brought to the asked peak, up or down: a peak of 0.5 and a loudest of
    // 0.25 give a scale of 65534, and that sample becomes 16384. A silent sound gets scale 0
    // instead of a division by zero.
    const float scale = loudest > 0.0f ? peak * 32767.0f / loudest : 0.0f;
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::floor(samples[i] * scale + 0.5f), -32768.0f, 32767.0f));
    return out;
}
