// The tools' script functions: the bindings the tools lend fill the slots of the runtime's tables
// with the slots' own declarations, and a program without the tools (the game) binds to those names
// functions that do nothing and answer zero.
#include "engine/editor/kq_tools.h"

#include <map>
#include <string>
#include <vector>

#include "engine/core/kq_toolhook.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_geltools.h"
#include "tests/support/kq_toolhookcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

std::map<std::string, const kq_tzadbinding*> observedslots;

void observeslot(const kq_tzadbinding& row)
{
    if (row.slot) observedslots[row.name] = &row;
}

class KqTools : public KqZadTest {
protected:
    // Without the tools, as in the game; lent again at the end.
    void withouttools()
    {
        use([] { kq_zad_withdrawbindings(kq_tools_getbindings().data()); }, kq_tools_register);
    }

    // The binding address and result kind the program's call of `name` got.
    static std::pair<kq_ptrint, int> boundto(kq_tgel* gel, const char* label)
    {
        const kq_tgelparam& called = gel->instruction[kq_zadasm_label(gel, label)].param[0];
        return {called.longvalue, called.intvalue};
    }
};

const char* const gameprogram = R"(class game
dim sound,void
label load
  callcfunction kq_sound_editorload
  ret
label save
  callcfunction kq_sound_editorsave,sound
  ret
label bench
  callcfunction kq_kestrune_benchmark
  ret
)";

} // namespace

TEST_F(KqTools, RegisteringThemFillsEveryHookOfTheirBoundary)
{
    use([] { kq_toolshooks = {}; }, [hooks = kq_toolshooks] { kq_toolshooks = hooks; });
    kq_tools_register();
    EXPECT_EQ(kq_emptyhooks(kq_toolshooks), std::vector<size_t>{}) << "places in kq_ttoolshooks";
}

TEST_F(KqTools, EveryLentBindingFillsASlotOfItsKindAndDeclaration)
{
    observedslots.clear();
    kq_zad_setbindingobserver(observeslot);
    kq_geltools_registerplugincallback();
    kq_zad_setbindingobserver(nullptr);
    kq_plugin_callbackfree();
    for (const kq_tzadbinding& lent : kq_tools_getbindings()) {
        const auto slot = observedslots.find(lent.name);
        ASSERT_NE(slot, observedslots.end()) << lent.name;
        EXPECT_EQ(slot->second->kind, lent.kind) << lent.name;
        EXPECT_STREQ(slot->second->declaration, lent.declaration) << lent.name;
        observedslots.erase(slot);
    }
    // The one slot left is the toolkit's material dialog, lent while the toolkit is installed.
    ASSERT_EQ(observedslots.size(), 1u);
    EXPECT_EQ(observedslots.begin()->first, "kq_material3d_edit");
}

TEST_F(KqTools, WithTheToolsTheirNamesBindTheLentBindings)
{
    kq_tgel* gel = kq_zadasm_loadwith(gameprogram, kq_sound_ginstall, kq_kestrune_ginstall);
    std::map<std::string, const kq_tzadbinding*> lent;
    for (const kq_tzadbinding& binding : kq_tools_getbindings()) lent[binding.name] = &binding;
    const auto address = [](auto function) { return reinterpret_cast<kq_ptrint>(function); };
    EXPECT_EQ(boundto(gel, "load"), std::make_pair(address(lent["kq_sound_editorload"]->voidfunction), int{KQ_GEL_VOID}));
    EXPECT_EQ(boundto(gel, "save"), std::make_pair(address(lent["kq_sound_editorsave"]->intfunction), int{KQ_GEL_INT}));
    EXPECT_EQ(boundto(gel, "bench"), std::make_pair(address(lent["kq_kestrune_benchmark"]->intfunction), int{KQ_GEL_INT}));
}

// The game binds each name with its result kind to a function that answers zero (an unbound call
// would leave the result registers as they were) and reports a null object as the tool's would.
TEST_F(KqTools, WithoutThemTheNamesAnswerZeroAndReportANullObject)
{
    withouttools();
    kq_tgel* gel = kq_zadasm_loadwith(gameprogram, kq_sound_ginstall, kq_kestrune_ginstall);
    EXPECT_EQ(boundto(gel, "load").second, int{KQ_GEL_VOID});
    for (const char* label : {"load", "save", "bench"}) {
        clearconsole();
        kq_zadasm_variable("$d0")->value.i = 7;
        kq_zadasm_variable("$a0")->value.p = 7;
        EXPECT_NE(boundto(gel, label).first, 0) << label;
        run(gel, label);
        EXPECT_EQ(intof("$d0"), 0) << label;
        EXPECT_EQ(voidof("$a0"), 0) << label;
        EXPECT_EQ(console().find("Error C file:\"kq_sound\"") != std::string::npos, std::string(label) == "save")
            << label << console();
    }
}
