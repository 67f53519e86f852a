// The sound module seen from scripts: its names, the bindings that do more than forward, and a
// scripted sequence of plays rendered through the driver's voices into a WAV file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "platform/ax_voice.h"
#include "tests/engine/sound/kq_sound_playfixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Adds the script machine to the sound playing fixture. A test assembles a listing with load,
// starts one of its labels with run, and exchanges values through the script's variables, which
// are named by class and variable, as in main::s. The variables keep their values from one run to
// the next, so a test can set one, run a label and read another.
class SoundScript : public KqSoundPlayTest {
protected:
    void SetUp() override
    {
        // The base class sets up first. The script module is then handed to use as a pair of
        // functions, and its cleanup frees the loaded scripts while the module that owns them is
        // still installed.
        KqSoundPlayTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }

    // Passing kq_sound_ginstall along with the listing is what lets callcfunction find the
    // kq_sound names the listing uses.
    static kq_tgel* load(const char* listing) { return kq_zadasm_loadwith(listing, kq_sound_ginstall); }

    // Runs a label and returns what it printed.
    static std::string run(kq_tgel* gel, const char* label = "start")
    {
        // The label is looked up in the given script for each run, so one loaded listing can hold
        // several small entry points that share variables. The remaining arguments are plain zeros
        // because the listings here take none.
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }

    // Hands out the variable's own cell, so the same helper serves for reading a result and for
    // priming a value before a run.
    static kq_tgelcell* cell(const char* name) { return kq_zadasm_variable(name); }
    // A void variable holds its pointer as an integer, hence the cast; a function's address goes
    // in the same way, which the extension test relies on.
    static void setpointer(const char* name, const void* value) { cell(name)->value.p = reinterpret_cast<kq_ptrint>(value); }
    // The caller names the type behind the pointer and nothing checks it, so T has to match what
    // the script stored.
    template <typename T> static T* pointer(const char* name) { return reinterpret_cast<T*>(cell(name)->value.p); }
};

// The expected binding table, in registration order. It is built from two lists: the long one
// gives the order, and the short one picks out the functions whose result is a pointer.
std::vector<KqScriptName> soundnames()
{
    std::vector<KqScriptName> names;
    // Functions with a pointer result, which a script collects from $a0 instead of $d0. The order
    // in this list does not matter, but a new binding that returns a pointer has to be added here
    // as well as below, or it is expected to be an integer.
    const std::vector<std::string> pointers = {"kq_sound_getparentclass", "kq_sound_load",   "kq_sound_loadchunck",
                                               "kq_sound_loadall",        "kq_sound_loadwav", "kq_sound_create",
                                               "kq_sound_copy",           "kq_sound_getname", "kq_sound_getbuffer",
                                               "kq_sound_editor",         "kq_sound_editorload"};
    // The order here is compared with the order of registration, so a new name belongs at the
    // place where kq_sound_ginstall registers it and not at the end.
    for (const char* name :
         {"kq_sound_ginstall", "kq_sound_getparentclass", "kq_sound_setparentclass", "kq_sound_load",
          "kq_sound_loadchunck", "kq_sound_loadall", "kq_sound_loadwav", "kq_sound_save", "kq_sound_savechunck",
          "kq_sound_saveall", "kq_sound_savewav", "kq_sound_insertloadextension", "kq_sound_insertsaveextension",
          "kq_sound_deleteloadextension", "kq_sound_deletesaveextension", "kq_sound_free", "kq_sound_create",
          "kq_sound_copy", "kq_sound_getname", "kq_sound_setname", "kq_sound_getsize", "kq_sound_getbuffer",
          "kq_sound_getfreq", "kq_sound_setfreq", "kq_sound_getstereo", "kq_sound_crunch", "kq_sound_getcrunch",
          "kq_sound_getcrunchsize", "kq_sound_convert", "kq_sound_getnbsample", "kq_sound_insertsample",
          "kq_sound_deletesample", "kq_sound_getsample", "kq_sound_setsample", "kq_sound_clear",
          "kq_sound_generatesinus", "kq_sound_generatesquare", "kq_sound_copysound", "kq_sound_appendsound",
          "kq_sound_changevolume", "kq_sound_mixsound", "kq_sound_normalize", "kq_sound_smooth",
          "kq_sound_smoothmore", "kq_sound_removesilence", "kq_sound_init", "kq_sound_reset",
          "kq_sound_getstreamblocksize", "kq_sound_setstreamblocksize", "kq_sound_getglobalvolume",
          "kq_sound_setglobalvolume", "kq_sound_play2d", "kq_sound_play3d", "kq_sound_playvoice2d",
          "kq_sound_playvoice3d", "kq_sound_pause", "kq_sound_resume", "kq_sound_pauseall", "kq_sound_resumeall",
          "kq_sound_getcachesize", "kq_sound_setcachesize", "kq_sound_cache", "kq_sound_uncache",
          "kq_sound_uncacheall", "kq_sound_stop", "kq_sound_stopall", "kq_sound_update2d", "kq_sound_update3d",
          "kq_sound_mixer", "kq_sound_getstate", "kq_sound_getpos", "kq_sound_getvolume", "kq_sound_getpitch",
          "kq_sound_getpanning", "kq_sound_initmusic", "kq_sound_updatemusic", "kq_sound_resetmusic", "kq_sound_editor",
          "kq_sound_editorload", "kq_sound_editorsave", "kq_sound_editorsaveas"}) {
        // The search compares whole strings, so kq_sound_load does not match kq_sound_loadall. A
        // name in the pointer list that is absent from the long list has no effect.
        const bool ispointer = std::find(pointers.begin(), pointers.end(), name) != pointers.end();
        names.push_back({name, ispointer ? KQ_GEL_VOID : KQ_GEL_INT});
    }
    return names;
}

TEST_F(SoundScript, EveryNameIsRegisteredInOrder)
{
    // The first check yields the names at fault, so a failure prints them. The second compares the
    // complete sequence and so also notices names that are all present but have changed places.
    EXPECT_EQ(kq_unboundnames(kq_sound_ginstall, soundnames()), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_sound_ginstall), kq_namesof(soundnames()));
}

TEST_F(SoundScript, RecordsAreReadAndEditedFromAScript)
{
    // Pointer results are moved out of $a0 and integers out of $d0, right after the call and
    // before another call can replace them. getsample instead gets the variables left and right as
    // arguments and fills them in.
    kq_tgel* gel = load(R"(class main
dim s,void
dim name,void
dim left,int
dim right,int
dim frames,int
dim crunch,int
dim crunchsize,int
dim frequency,int
label start
  callcfunction kq_sound_create,string::"voice",0,1,4
  mov s,$a0
  callcfunction kq_sound_setsample,s,2,100,-200
  callcfunction kq_sound_getsample,s,2,left,right
  callcfunction kq_sound_getnbsample,s
  mov frames,$d0
  callcfunction kq_sound_setname,s,string::"renamed"
  callcfunction kq_sound_getname,s
  mov name,$a0
  callcfunction kq_sound_setfreq,s,-4
  callcfunction kq_sound_getfreq,s
  mov frequency,$d0
  callcfunction kq_sound_crunch,s,2
  callcfunction kq_sound_getcrunch,s
  mov crunch,$d0
  callcfunction kq_sound_getcrunchsize,s
  mov crunchsize,$d0
  ret
)");
    run(gel);
    auto* sound = pointer<kq_tsound>("main::s");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(cell("main::left")->value.i, 100);
    // The right side comes back with its sign, and 100 and -200 differ so that swapped sides would
    // show.
    EXPECT_EQ(cell("main::right")->value.i, -200);
    EXPECT_EQ(cell("main::frames")->value.i, 4);
    EXPECT_EQ(pointer<kq_tsound>("main::name"), sound) << "the record stands for its name";
    EXPECT_STREQ(sound->name, "renamed");
    // The script asked for a frequency of -4; the record holds 1, the value it is raised to.
    EXPECT_EQ(cell("main::frequency")->value.i, 1);
    EXPECT_EQ(cell("main::crunch")->value.i, KQ_SOUND_STEP4);
    EXPECT_EQ(cell("main::crunchsize")->value.i, sound->packedsize);
    // Without this the check above could hold for a sound that was never packed, with both sizes
    // the same.
    EXPECT_NE(sound->packedsize, sound->size);
    // The script made the record and did not free it, so the test does.
    kq_sound_free(sound);
}

TEST_F(SoundScript, NullRecordsAndMissingFilesAreReported)
{
    // The variable s is left at null by the script and nothing but the wav label assigns it, so
    // size and voice pass a null record.
    kq_tgel* gel = load(R"(class main
dim s,void
dim result,int
label size
  callcfunction kq_sound_getsize,s
  mov result,$d0
  ret
label voice
  callcfunction kq_sound_playvoice2d,s,255,256,0,2
  mov result,$d0
  ret
label wav
  callcfunction kq_sound_loadwav,string::"missing.wav"
  mov s,$a0
  ret
label music
  callcfunction kq_sound_initmusic,string::"missing.wav",255,0
  mov result,$d0
  ret
)");
    for (const char* label : {"size", "voice", "wav"}) {
        // Primed with 5, a value none of the calls gives, so that a written 0 can be told from a
        // variable left alone. The size and voice labels store 0; the wav label does not touch
        // result and leaves the 5.
        cell("main::result")->value.i = 5;
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_sound\""), std::string::npos) << label;
        EXPECT_EQ(cell("main::result")->value.i, std::string(label) == "wav" ? 5 : 0) << label;
        // For wav this is the result of the failed load, a null pointer; for the other two it
        // shows that the record passed in was indeed null.
        EXPECT_EQ(cell("main::s")->value.p, 0) << label;
    }
    EXPECT_NE(run(gel, "music").find("Error C file:\"kq_sound\""), std::string::npos);
    // A music start that fails gives -1, unlike the 0 that the calls on a null record give.
    EXPECT_EQ(cell("main::result")->value.i, -1);
}

// A load extension is called for two purposes, told apart by its first parameter. When that is
// null it is being asked which extension it handles and writes the name into the buffer in the
// second parameter; otherwise it has to return a sound.
void* toneloader(kq_tgelcontainer*, kq_tplugin*)
{
    if (!kq_plugin_callbackgetvoidparameter(0)) {
        kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), "tone");
        return nullptr;
    }
    // The sound is made up without opening a file, so a.TONE need not exist. The frequency of 4000
    // is the mark by which the test knows that this loader was used.
    return kq_sound_create("tone", 4000, 0, 3);
}

// A function that is registered but not inserted as a load extension; the test uses it to ask for
// the removal of the wrong function.
int noextension(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// Counts the registered callbacks that carry this name. The test also uses this function's own
// address as a pointer that was not registered.
int countextensions(const char* name)
{
    int count = 0;
    char found[KQ_PLUGIN_NAMESIZE];
    kq_tpluginfunction function;
    // The lookup fills found and function and returns zero past the last entry, which ends the
    // loop. Several callbacks may share a name, so the walk goes on after a match.
    for (int i = 0; kq_plugin_callbackgetindexedfunction(i, found, &function); ++i) count += std::string(found) == name;
    return count;
}

TEST_F(SoundScript, LoadExtensionsComeFromRegisteredFunctionsOnly)
{
    // Both functions are first registered under names of their own, because a script passes a bare
    // address and the insertion accepts addresses that are known as registered functions.
    kq_plugin_callbackinsert("test_toneloader", toneloader);
    kq_plugin_callbackinsert("test_noextension", noextension);
    kq_tgel* gel = load(R"(class main
dim f,void
dim s,void
label insert
  callcfunction kq_sound_insertloadextension,f
  ret
label remove
  callcfunction kq_sound_deleteloadextension,f
  ret
label removesave
  callcfunction kq_sound_deletesaveextension,f
  ret
label load
  callcfunction kq_sound_loadall,string::"a.TONE"
  mov s,$a0
  ret
)");
    // A genuine function address, but one that no callbackinsert call has been given, so the
    // insertion has to leave the list as it was.
    setpointer("main::f", reinterpret_cast<const void*>(&countextensions));
    run(gel, "insert");
    EXPECT_EQ(countextensions("kq_sound_extensionload"), 0) << "not a registered function";
    setpointer("main::f", reinterpret_cast<const void*>(&toneloader));
    run(gel, "insert");
    // The loader answers with tone in lower case and the file is named a.TONE, so this also shows
    // that extensions match whatever their case.
    run(gel, "load");
    auto* sound = pointer<kq_tsound>("main::s");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(kq_sound_getfreq(sound), 4000);
    kq_sound_free(sound);
    run(gel, "removesave");
    EXPECT_EQ(countextensions("kq_sound_extensionload"), 1) << "removing needs the name too";
    setpointer("main::f", reinterpret_cast<const void*>(&noextension));
    run(gel, "remove");
    EXPECT_EQ(countextensions("kq_sound_extensionload"), 1) << "and the function";
    setpointer("main::f", reinterpret_cast<const void*>(&toneloader));
    run(gel, "remove");
    EXPECT_EQ(countextensions("kq_sound_extensionload"), 0);
}

// A save writes a sound chunk file; one the disc refuses says so on the console, the script having
// no result to look at.
TEST_F(SoundScript, SaveWritesASoundChunkFile)
{
    // The good file is created in file memory before the script saves to it. The second path names
    // a directory that does not exist, and its save is the one reported.
    kq_filememory_directcreate("saved.snd");
    kq_tgel* gel = load(R"(class main
dim s,void
label start
  callcfunction kq_sound_create,string::"chime",11025,0,8
  mov s,$a0
  callcfunction kq_sound_save,s,string::"saved.snd"
  callcfunction kq_sound_save,s,string::"/no/such/dir/s.snd"
  callcfunction kq_sound_free,s
  ret
)");
    const std::string printed = run(gel);
    EXPECT_NE(printed.find("kq_sound_save() error: /no/such/dir/s.snd not saved!"), std::string::npos) << printed;
    // The script has already freed its record, so the name and the eight samples found here can
    // only have come from the file.
    kq_tsound* loaded = kq_sound_load("saved.snd");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "chime");
    EXPECT_EQ(kq_sound_getnbsample(loaded), 8);
    kq_sound_free(loaded);
}

// One channel of the rendered output: the left sample of every frame.
std::vector<int> leftchannel(kq_tsound* rendered)
{
    std::vector<int> left;
    for (int frame = 0; frame < kq_sound_getnbsample(rendered); ++frame) {
        int32_t l = 0;
        int32_t r = 0;
        kq_sound_getsample(rendered, frame, &l, &r);
        EXPECT_EQ(l, r) << frame;
        left.push_back(l);
    }
    return left;
}

// Runs five steps 100 ms apart, captures what the voices put out, and compares the capture with a
// table of start, length and level. Samples outside the table have to be silent.
TEST_F(SoundScript, ScriptedPlaysAreHeardOnTimeAtTheirLevels)
{
    // Each file lasts 1600 frames, 50 ms at 32 frames a millisecond, so a play has ended before
    // the next step starts.
    wavfile("beep.wav", 1600);
    wavfile("late.wav", 1600);
    // The numbers after the name are volume, pitch, where 256 is the natural one, and panning. The
    // step at 200 puts the global volume back to 256 before its own play, or the later levels
    // would be halved as well.
    kq_tgel* gel = load(R"(class main
label at0
  callcfunction kq_sound_play2d,string::"beep.wav",255,256,0,0
  ret
label at100
  callcfunction kq_sound_setglobalvolume,128
  callcfunction kq_sound_play2d,string::"BEEP.wav",255,256,0,0
  ret
label at200
  callcfunction kq_sound_setglobalvolume,256
  callcfunction kq_sound_play2d,string::"beep.wav",128,512,0,2
  ret
label at300
  callcfunction kq_sound_setstreamblocksize,4096
  callcfunction kq_sound_play2d,string::"late.wav",255,256,0,0
  ret
label at400
  callcfunction kq_sound_play3d,string::"beep.wav",0.0,0.0,0.0,0,0,0,50.0,0.0,0.0,255,256,100.0,0
  ret
)");
    // Frames of 20 ms; the sequence's steps run at the start of their frame.
    AXHostStartCapture();
    // Twenty-five frames make 500 ms. On every fifth one the label for that time is run before the
    // wait, so its sound falls into the 20 ms that follow.
    for (int time = 0; time < 500; time += 20) {
        if (time % 100 == 0) run(gel, ("at" + std::to_string(time)).c_str());
        wait(20);
        kq_sound_mixer();
    }
    AXHostStopCapture();
    // The capture is written to the test's disc folder and read back with the engine's own loader,
    // so the checks below work on an ordinary sound record.
    ASSERT_TRUE(AXHostWriteWav((disc.path() + "/rendered.wav").c_str()));
    kq_tsound* rendered = kq_sound_loadwav("rendered.wav");
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(kq_sound_getfreq(rendered), 32000);
    const std::vector<int> left = leftchannel(rendered);
    // 500 ms at 32 frames each give 16000 frames. The assertion also guards the indexing below,
    // which reaches up to frame 14400.
    ASSERT_EQ(left.size(), 500u * 32);
    kq_sound_free(rendered);

    // Samples of 1000 at 32 frames a millisecond, 1600 frames each; heard at volume v as
    // 1000 x v / 256.
    struct Segment {
        int start; // output frame
        int frames;
        int level;
    };
    // A start is the step's time multiplied by 32, so 100 ms is frame 3200. The late play is asked
    // for at 300 ms, frame 9600, and is heard one 20 ms frame later, 640 frames on. Levels drop
    // the fraction: 1000 x 255 / 256 is 996.09 and becomes 996, and 1000 x 63 / 256 becomes 246.
    const Segment segments[] = {
        {0, 1600, 996},         // volume 255
        {3200, 1600, 246},      // global volume 128, applied twice by name: 63
        {6400, 800, 500},       // volume 128 at twice the pitch: half as long
        {10240, 1600, 996},     // fetched in the background, heard from the frame that completed it
        {12800, 1600, 492},     // half the radius away: 126
    };
    int covered = 0;
    for (const Segment& s : segments) {
        // The first play starts at frame 0 and has no frame before it to look at.
        if (s.start > 0) {
            EXPECT_EQ(left[static_cast<size_t>(s.start - 1)], 0) << s.start;
        }
        // An assertion here, since one wrong level would otherwise be reported up to 1600 times.
        for (int i = s.start; i < s.start + s.frames; ++i) ASSERT_EQ(left[static_cast<size_t>(i)], s.level) << i;
        EXPECT_EQ(left[static_cast<size_t>(s.start + s.frames)], 0) << s.start;
        covered += s.frames;
    }
    // The segments add up to 7200 frames, each at a level other than 0. An equal count of non-zero
    // samples therefore means that nothing sounded outside them.
    int sounding = 0;
    for (int sample : left) sounding += sample != 0;
    EXPECT_EQ(sounding, covered) << "silence between the plays";
}

} // namespace
