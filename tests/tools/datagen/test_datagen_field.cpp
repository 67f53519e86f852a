// The field emitter writes what the engine's field text import reads back, and refuses what it
// could not write whole.
#include <string>

#include <gtest/gtest.h>

#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/text/datagen_field.h"

namespace {

using DatagenFieldTest = DatagenTest;

// Every key of the tree, in order, as name=value lines.
std::string keysof(kq_tfield* field)
{
    std::string text;
    for (int i = 0; i < kq_field_getnbkey(field); ++i)
        text += std::string(kq_field_getindexedkeyname(field, i)) + "=" + kq_field_getindexedkeyvalue(field, i) + "\n";
    return text;
}

// Renders the file to text and parses that text again, so the keys returned are those that
// survived the round trip. A failed render or parse is recorded here, and the empty string it
// gives cannot match a caller that expects keys.
std::string readback(const datagen_fieldfile& file)
{
    std::string bytes, error;
    EXPECT_TRUE(file.render(bytes, error)) << error;
    kq_tfield* field = datagen_field_frombytes(bytes);
    EXPECT_NE(field, nullptr);
    std::string keys = field ? keysof(field) : "";
    kq_field_free(field);
    return keys;
}

TEST_F(DatagenFieldTest, EveryTableAndConfigurationFileReadsBackWithItsKeysAndValues)
{
    datagen_ttables tables = realtables();
    std::vector<datagen_tproduct> products = datagen_tables_products(tables);
    // Seven products come on top of one for each name in the two file lists, so a name that gets
    // no product, or a product that is dropped, changes the sum.
    EXPECT_EQ(products.size(), 7 + DATAGEN_MINIGAME_FILES.size() + DATAGEN_ENTITY_FILES.size());
    for (const datagen_tproduct& product : products) {
        datagen_fieldfile file;
        product.fill(file);
        // An empty file would equal its own empty reading on the next line, so the keys are
        // counted first.
        EXPECT_GT(kq_field_getnbkey(file.field()), 0) << product.path;
        EXPECT_EQ(readback(file), keysof(file.field())) << product.path;
    }
}

TEST_F(DatagenFieldTest, MultiComponentValuesAndLongestTextsSurvive)
{
    datagen_fieldfile file;
    file.add("Sprite0", "0,0,64,32");
    file.add("Nutrition", std::vector<int>{3, 7, -1});
    // 63 and 127 characters are the longest name and value accepted; the refusal test below starts
    // at 64 and 128.
    file.add(std::string(63, 'n'), std::string(127, 'v'));
    file.add("Limit", 0.125f);
    file.add("Spaced", "a b # c");
    EXPECT_EQ(readback(file), "Sprite0=0,0,64,32\nNutrition=3,7,-1\n" + std::string(63, 'n') + "=" + std::string(127, 'v') +
                                  "\nLimit=0.125\nSpaced=a b # c\n");
    // The comparison of whole values cannot tell whether the commas still separate components, so
    // the file is rendered again and components are asked for by index: index 2 of 0,0,64,32 is
    // 64.
    kq_tfield* field = datagen_field_frombytes([&] {
        std::string bytes, error;
        file.render(bytes, error);
        return bytes;
    }());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(kq_field_getnamedkeyint(field, "Sprite0", 2), 64) << "components stay apart";
    EXPECT_EQ(kq_field_getnamedkeyint(field, "Nutrition", 2), -1);
    kq_field_free(field);
}

// A name over 63 or a value over 127 characters is refused, not cut, and nothing is written.
TEST_F(DatagenFieldTest, RefusesWhatTheTextFormWouldCutOrBreak)
{
    struct refusal {
        std::string name, value, reason;
    };
    // Each reason is only a part of the message expected, looked up with find.
    const refusal cases[] = {
        {std::string(64, 'n'), "1", "over 63 characters"},
        {"Key", std::string(128, 'v'), "value over 127 characters"},
        {"Key", "say \"hi\"", "quote"},
        {"Key", "two\nlines", "line break"},
        {"", "1", "empty"},
        {"Bad,Name", "1", "does not read back"},
    };
    for (const refusal& c : cases) {
        datagen_fieldfile file;
        // Valid keys stand on both sides of the refused one, so a render that stopped at it or
        // skipped it would leave text behind.
        file.add("Before", 1);
        file.add(c.name, c.value);
        file.add("After", 2);
        std::string bytes, error;
        EXPECT_FALSE(file.render(bytes, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
        KqTempDir folder;
        EXPECT_FALSE(file.save(folder.path() + "/Refused.cfg", error));
        EXPECT_FALSE(folder.exists("Refused.cfg"));
    }
}

} // namespace
