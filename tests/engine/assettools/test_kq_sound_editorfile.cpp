// The sound editor's file commands: the selectors' filters, the editor path, the crunch-level list
// of native files, the backup of Save, Save as for a path naming no file, and the script bindings'
// null sounds.
#include "engine/core/kq_sys.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/assettools/kq_sound_editor_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Text and order both count: the tests append these six strings to the expected questions as they
// stand. The position of a string is also the list answer that picks it, and the codec type then
// found in the file: answer 2 takes the third string and stores codec 2.
const std::vector<std::string> editorfile_levels = {
    "Crunch level 0 (no compression)", "Crunch level 1 (8 bits log)", "Crunch level 2 (4 bits adpcm)",
    "Crunch level 3 (2 bits adpcm)",   "Crunch level 4 (4 bits log)", "Crunch level 5 (2 bits log)"};

class KqSoundEditorFile : public KqSoundEditorTest {
protected:
    // The codec type of the sound stored in a file, as loaded.
    static int storedcodec(const char* path)
    {
        kq_tsound* loaded = kq_sound_load(path);
        // -1 marks a file that did not load, so that it cannot pass for codec 0, which is a real
        // one (no compression). The codec is read before the sound is freed.
        const int codec = loaded ? loaded->codectype : -1;
        kq_sound_free(loaded);
        return codec;
    }
};

TEST_F(KqSoundEditorFile, LoadFiltersOnSoundFilesAndSetsThePath)
{
    kq_tsound* s = sound({1, -2, 3});
    kq_sound_saveall(s, "a.wav");
    kq_sound_free(s);
    // One answer for each of the three loads, taken in order: an empty path is a cancel, "a.wav"
    // was just written, and "gone.snd" does not exist.
    quill_dialogs.paths = {"", "a.wav", "gone.snd"};
    EXPECT_EQ(kq_sound_editorload(), nullptr) << "cancelled";
    kq_tsound* loaded = kq_sound_editorload();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(samples(loaded), (std::vector<int16_t>{1, -2, 3}));
    EXPECT_STREQ(ptr_tglobalsound.editorpath, "a.wav");
    kq_sound_free(loaded);
    EXPECT_EQ(kq_sound_editorload(), nullptr) << "a file that does not load";
    EXPECT_STREQ(ptr_tglobalsound.editorpath, "a.wav") << "the path of the sound held is kept";
    // The selector opens once for each load, the cancelled one and the failing one included, hence
    // three equal entries.
    EXPECT_EQ(quill_dialogs.asked, (std::vector<std::string>(3, "snd,wav")));
}

// Each case saves through Save as: the path chosen, the list answer, whether the list was offered
// and the codec stored.
TEST_F(KqSoundEditorFile, NativeFilesOfferTheCrunchLevelsWhateverTheCase)
{
    // Level 3 is not among the list answers below, so a sound stored with codec 3 can have got it
    // from this field alone.
    usesystemfield({{"kestrune_pack", "3"}});
    struct Case {
        const char* path;
        std::deque<int> lists;
        bool offered;
        int codec;
    };
    // A codec of -1 means that the stored codec is not checked, as for the wav file, which offers
    // no levels. The extension in capitals must be taken as native too.
    const Case cases[] = {
        {"w.wav", {}, false, -1},
        {"s.SND", {2}, true, 2},
        {"t.snd", {0}, true, 0},
        {"u.snd", {}, true, 3}, // cancelled: the engine's save compression
    };
    for (const Case& c : cases) {
        kq_tsound* s = sound({100, 200, -300, 400, 500, 600, 700, 800});
        // Answers and questions are both cleared, so that nothing left from one case can answer or
        // be counted in the next.
        quill_dialogs = {};
        quill_dialogs.paths = {c.path};
        quill_dialogs.lists = c.lists;
        kq_sound_editorsaveas(s);
        // The selector's filter comes first. A native file then adds the six levels, seven entries
        // in all; a wav file stops at the filter.
        std::vector<std::string> asked = {"snd,wav"};
        if (c.offered) asked.insert(asked.end(), editorfile_levels.begin(), editorfile_levels.end());
        EXPECT_EQ(quill_dialogs.asked, asked) << c.path;
        EXPECT_STREQ(ptr_tglobalsound.editorpath, c.path);
        EXPECT_TRUE(home.exists(c.path)) << c.path;
        if (c.codec >= 0) {
            EXPECT_EQ(storedcodec(c.path), c.codec) << c.path;
        }
        kq_sound_free(s);
    }
}

TEST_F(KqSoundEditorFile, SaveKeepsThePreviousFileAsBak)
{
    kq_tsound* s = sound({1, 2, 3, 4});
    kq_sound_saveall(s, "keep.wav");
    const std::string old = home.read("keep.wav");
    // Save takes its target from this path. The file exists, so no selector opens and no answer
    // needs to be queued.
    kq_str_copy(ptr_tglobalsound.editorpath, "keep.wav");
    // Changes the sound after its first save, so that the new file and the backup must differ:
    // 999, 2, 3, 4 against 1, 2, 3, 4.
    kq_sound_setsample(s, 0, 999, 999);
    kq_sound_editorsave(s);
    EXPECT_EQ(home.read("keep.wav.bak"), old);
    kq_tsound* saved = kq_sound_loadall("keep.wav");
    EXPECT_EQ(samples(saved), (std::vector<int16_t>{999, 2, 3, 4}));
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{}) << "neither selector nor list for a wav file";
    kq_sound_free(saved);
    kq_sound_free(s);
}

// A file chosen in Save as over an existing one keeps that one as a backup, as Save does.
TEST_F(KqSoundEditorFile, SaveAsOverAFileKeepsItAsBak)
{
    kq_tsound* s = sound({1, 2, 3, 4});
    kq_sound_saveall(s, "other.wav");
    const std::string old = home.read("other.wav");
    kq_sound_setsample(s, 0, 999, 999);
    quill_dialogs.paths = {"other.wav"};
    kq_sound_editorsaveas(s);
    EXPECT_EQ(home.read("other.wav.bak"), old);
    // The backup alone would not show that the save took place; the file itself must have changed
    // as well.
    EXPECT_NE(home.read("other.wav"), old);
    kq_sound_free(s);
}

TEST_F(KqSoundEditorFile, SaveWithoutAnExistingFileAsksForAPath)
{
    // Two ways to have no file to save over: no path at all, and a path that names nothing on the
    // disc.
    for (const char* path : {"", "missing.wav"}) {
        kq_tsound* s = sound({5, 6});
        quill_dialogs = {};
        quill_dialogs.paths = {"chosen.wav"};
        kq_str_copy(ptr_tglobalsound.editorpath, path);
        kq_sound_editorsave(s);
        EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{"snd,wav"}) << "\"" << path << "\"";
        EXPECT_STREQ(ptr_tglobalsound.editorpath, "chosen.wav");
        // With nothing to back up, neither ".bak" nor "missing.wav.bak" may appear.
        EXPECT_FALSE(home.exists(std::string(path) + ".bak")) << path;
        kq_sound_free(s);
    }
    EXPECT_TRUE(home.exists("chosen.wav"));
}

TEST_F(KqSoundEditorFile, TheBindingsReportANullSoundAndSaveNothing)
{
    use([] { kq_zad_install(); },
        [] {
            // Loaded programs are freed while the script engine is still installed, hence this
            // order.
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    // The script never assigns r, so both bindings receive a null sound.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim r,void
label save
  callcfunction kq_sound_editorsave,r
  ret
label saveas
  callcfunction kq_sound_editorsaveas,r
  ret
)",
                                      kq_sound_ginstall);
    for (const char* label : {"save", "saveas"}) {
        const std::string printed =
            kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
        EXPECT_NE(printed.find("Error C file:\"kq_sound\""), std::string::npos) << label;
    }
    EXPECT_EQ(quill_dialogs.asked, std::vector<std::string>{}) << "no selector for a null sound";
}

} // namespace
