// The level editor tests' fixture: a level, the script machine and the editor's state installed, and
// script plug-ins removed at the end.
#pragma once

#include "engine/editor/kq_baseed.h"
#include "engine/kernel/kq_kestrune.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_script_fixture.h"

class KqBaseedTest : public KqScriptFixture<KqLevelTest> {
protected:
    void SetUp() override
    {
        KqScriptFixture<KqLevelTest>::SetUp();
        use([] {},
            [] {
                while (kq_kestrune_getnbplugin() > 0) kq_kestrune_deleteplugin(0);
            });
        use(kq_baseed_install, kq_baseed_uninstall);
    }
};
