// Fixture of the data generator's tests: the engine's file layer started as the tools start it,
// with the pack layer, and the generator's sources and build outputs at hand.
#pragma once

#include <string>

#include "engine/files/kq_filevirtual.h"
#include "tests/support/kq_file_fixture.h"
#include "tools/datagen/text/datagen_tables.h"

class DatagenTest : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        use([] { kq_filevirtual_install(); }, [] { kq_filevirtual_uninstall(); });
    }

    // The real tables of data/content, as the tables stage reads them.
    static datagen_ttables realtables()
    {
        datagen_ttables tables;
        std::string error;
        EXPECT_TRUE(datagen_tables_readcontent(KQ_DATA_DIR "/content", tables, error)) << error;
        return tables;
    }
};
