// Fixture of the sound editor's tests: the paint program's dialog hooks (requests, integer editors,
// file and list selectors) with float and text editors added, the sound module installed and a
// writable home folder; small sounds made from sample lists and read back.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/assettools/kq_sound_editor.h"
#include "engine/sound/kq_sound.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

inline std::deque<float> soundeditor_floats; // answers of the float editors (then the value offered)

inline int soundeditor_floathook(kq_tgelcontainer*, kq_tplugin*)
{
    quill_dialogs.modifies.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    if (!soundeditor_floats.empty()) {
        kq_plugin_callbacksetfloatparameter(1, soundeditor_floats.front());
        soundeditor_floats.pop_front();
    }
    return 0;
}

class KqSoundEditorTest : public KqQuillTest {
protected:
    KqTempDir home;
    std::unique_ptr<KqHostDriver> host;

    void SetUp() override
    {
        KqQuillTest::SetUp();
        soundeditor_floats.clear();
        kq_plugin_callbackinsert("kq_winbox_floatmodifycb", soundeditor_floathook);
        use(kq_sound_install, kq_sound_uninstall);
        use([this] { host = std::make_unique<KqHostDriver>(home.path()); }, [this] { host.reset(); });
    }

    // A plain sound of these samples (left and right interleaved for stereo) at 8000 Hz.
    static kq_tsound* sound(const std::vector<int16_t>& samples, int stereo = 0)
    {
        kq_tsound* s = kq_sound_create("test", 8000, stereo, static_cast<int>(samples.size()) >> stereo);
        for (size_t i = 0; i < samples.size(); ++i) static_cast<int16_t*>(s->buffer)[i] = samples[i];
        return s;
    }

    static std::vector<int16_t> samples(kq_tsound* s)
    {
        kq_sound_crunch(s, KQ_SOUND_PLAIN);
        const auto* first = static_cast<const int16_t*>(s->buffer);
        return first ? std::vector<int16_t>(first, first + s->size / 2) : std::vector<int16_t>{};
    }
};
