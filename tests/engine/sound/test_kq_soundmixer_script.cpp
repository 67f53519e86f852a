// The software mixer seen from scripts: its names, and a script that plays a voice and reads its
// state back through out-arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/kq_soundmixer.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Adds the mixer's cleanup to the script fixture. The script itself initialises the mixer, so the
// setup half is empty and the reset runs even if a test fails midway.
class SoundMixerScript : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use([] {}, [] { kq_soundmixer_reset(); });
    }
};

// The order is compared with the order of registration. Two functions have a pointer result, which
// a script takes from $a0: init returns the output buffer, and allocvoice the voice's sample
// memory.
const std::vector<KqScriptName> mixernames = {
    {"kq_soundmixer_ginstall", KQ_GEL_INT},        {"kq_soundmixer_init", KQ_GEL_VOID},
    {"kq_soundmixer_reset", KQ_GEL_INT},           {"kq_soundmixer_update", KQ_GEL_INT},
    {"kq_soundmixer_updateestimation", KQ_GEL_INT}, {"kq_soundmixer_allocvoice", KQ_GEL_VOID},
    {"kq_soundmixer_freevoice", KQ_GEL_INT},       {"kq_soundmixer_findfreevoice", KQ_GEL_INT},
    {"kq_soundmixer_playvoice", KQ_GEL_INT},       {"kq_soundmixer_stopvoice", KQ_GEL_INT},
    {"kq_soundmixer_pausevoice", KQ_GEL_INT},      {"kq_soundmixer_resumevoice", KQ_GEL_INT},
    {"kq_soundmixer_getvoicestate", KQ_GEL_INT},   {"kq_soundmixer_changevoicestate", KQ_GEL_INT},
};

TEST_F(SoundMixerScript, EveryNameIsRegisteredInOrder)
{
    EXPECT_EQ(kq_unboundnames(kq_soundmixer_ginstall, mixernames), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_soundmixer_ginstall), kq_namesof(mixernames));
}

TEST_F(SoundMixerScript, ScriptPlaysAVoiceAndReadsItsState)
{
    // The first play names voice -4, which does not exist, and has to be ignored without
    // disturbing the script. The second starts voice 4 at byte 20 of its 200, and getvoicestate
    // then writes straight into the six variables it is given.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim buffer,void
dim samples,void
dim position,int
dim estimate,int
dim rate,int
dim volume,int
dim panning,int
dim flags,int
label start
  callcfunction kq_soundmixer_init,2,1024,22050,4096
  mov buffer,$a0
  callcfunction kq_soundmixer_allocvoice,4,0,200
  mov samples,$a0
  callcfunction kq_soundmixer_playvoice,-4,0,22050,200,-50,8
  callcfunction kq_soundmixer_playvoice,4,20,22050,200,-50,8
  callcfunction kq_soundmixer_getvoicestate,4,position,estimate,rate,volume,panning,flags
  ret
)",
                                      kq_soundmixer_ginstall);
    run(gel);
    EXPECT_EQ(voidof("main::buffer"), reinterpret_cast<kq_ptrint>(ptr_tsoundmixer.buffer));
    EXPECT_EQ(voidof("main::samples"), reinterpret_cast<kq_ptrint>(ptr_tsoundmixer.voice[4].samples));
    // Rules out that the two pointers agreed above merely because the allocation had failed and
    // both were null.
    EXPECT_NE(voidof("main::samples"), 0);
    std::vector<int32_t> state;
    // Collected in the order of getvoicestate's arguments. The estimate equals the position of 20
    // because no update has run, and the 8 passed to playvoice comes back as the loop flag.
    for (const char* name :
         {"main::position", "main::estimate", "main::rate", "main::volume", "main::panning", "main::flags"})
        state.push_back(intof(name));
    EXPECT_EQ(state, (std::vector<int32_t>{20, 20, 22050, 200, -50,
                                           KQ_SOUNDMIXER_ALLOCATED | KQ_SOUNDMIXER_PLAYING | KQ_SOUNDMIXER_LOOP}));
}

} // namespace
