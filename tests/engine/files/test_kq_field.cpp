#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "tests/engine/files/kq_file_fixture.h"

namespace {

class KqField : public KqFileTest {
protected:
    kq_tfield* tree = nullptr;

    void SetUp() override
    {
        KqFileTest::SetUp();
        use([this] { tree = kq_field_new(); }, [this] { kq_field_free(tree); });
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < kq_field_getnbkey(tree); i++) out.push_back(kq_field_getindexedkeyname(tree, i));
        return out;
    }

    static std::string saved(const kq_tfield* field)
    {
        kq_filememory_directcreate("tree");
        int handle = openhandle("tree", 0);
        kq_field_savechunck(field, handle);
        kq_file_close(handle);
        std::string bytes = readall("tree");
        kq_filememory_uninstall("tree");
        return bytes;
    }

    static kq_tfield* loaded(const std::string& bytes)
    {
        kq_filememory_directinstall("tree", bytes.data(), static_cast<int>(bytes.size()));
        int handle = openhandle("tree", 1);
        kq_tfield* field = kq_field_loadchunck(handle, static_cast<int>(bytes.size()), 0);
        kq_file_close(handle);
        kq_filememory_uninstall("tree");
        return field;
    }

    static std::string chunk(const char* tag, const std::string& payload)
    {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), tag, 4);
        kq_le_set32(bytes.data() + 4, static_cast<uint32_t>(payload.size() + 8));
        return bytes + payload;
    }

    static std::string int32(int value)
    {
        std::string bytes(4, '\0');
        kq_le_set32(bytes.data(), static_cast<uint32_t>(value));
        return bytes;
    }
};

TEST_F(KqField, TextsAreCutToTheirFields)
{
    std::string longname(70, 'n');
    kq_field_insertkey(tree, longname.c_str(), std::string(200, 'v').c_str(), "");
    EXPECT_EQ(kq_field_getkeyindex(tree, longname.c_str()), -1);
    EXPECT_EQ(kq_field_getkeyindex(tree, longname.substr(0, 63).c_str()), 0);
    EXPECT_EQ(std::strlen(kq_field_getindexedkeyvalue(tree, 0)), 127u);
}

TEST_F(KqField, LookupsIgnoreCaseAndTakeTheFirst)
{
    kq_field_insertkey(tree, "render_mode", "1", "");
    kq_field_insertkey(tree, "RENDER_MODE", "2", "");
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "Render_Mode", -1), 1);
    kq_field_setnamedkeyint(tree, "render_mode", 5);
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, 1), "2");
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "missing", -1), 0);
    EXPECT_EQ(kq_field_getnamedkeyfloat(tree, "missing", -1), 0.0f);
}

TEST_F(KqField, ComponentsOfAValue)
{
    kq_field_insertkey(tree, "v", "10,20,30", "");
    kq_field_insertkey(tree, "h", "0x1F", "");
    std::vector<int> got;
    for (int component : {0, 1, 2, 3, -1}) got.push_back(kq_field_getnamedkeyint(tree, "v", component));
    EXPECT_EQ(got, (std::vector<int>{10, 20, 30, 10, 10}));
    EXPECT_EQ(kq_field_getnamedkeyint(tree, "h", -1), 31);
}

TEST_F(KqField, ColoursAreClampedAndPacked)
{
    kq_field_insertkey(tree, "c", "", "");
    kq_field_setindexedkeycolor(tree, 0, 300, -5, 128, 255);
    int c[4];
    kq_field_getindexedkeycolor(tree, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{255, 0, 128, 255}));
}

TEST_F(KqField, MovingKeys)
{
    struct Case {
        int from;
        int to;
        std::vector<std::string> order;
    };
    for (const Case& c : std::vector<Case>{{0, 99, {"B", "C", "A"}}, {2, 0, {"C", "A", "B"}}, {0, 0, {"A", "B", "C"}}, {5, 0, {"A", "B", "C"}}}) {
        kq_field_deleteall(tree);
        for (const char* name : {"A", "B", "C"}) kq_field_insertkey(tree, name, "", "");
        kq_field_moveindexedkeytopos(tree, c.from, c.to);
        EXPECT_EQ(names(), c.order) << c.from << " " << c.to;
    }
    kq_field_moveindexedkeyup(tree, 0);
    kq_field_moveindexedkeydown(tree, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
    kq_field_insertindexedkey(tree, 3, "D", "", "");
    kq_field_insertindexedkey(tree, 5, "E", "", "");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(KqField, DeleteAllAndCopy)
{
    kq_field_setname(tree, "options");
    int k = kq_field_insertkey(tree, "sub", "", "");
    kq_tfield* sub = kq_field_new();
    kq_field_insertkey(sub, "inner", "1", "");
    kq_field_setindexedkeyfield(tree, k, sub);
    kq_tfield* copy = kq_field_copy(tree);
    EXPECT_STREQ(kq_field_getname(copy), "");
    kq_field_setnamedkeyvalue(kq_field_getnamedkeyfield(copy, "sub"), "inner", "2");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(sub, "inner"), "1");
    kq_field_free(copy);
    kq_field_deleteall(tree);
    EXPECT_STREQ(kq_field_getname(tree), "options");
    EXPECT_EQ(kq_field_getnbkey(tree), 0);
}

// Control types rewrite the value they are set with.
TEST_F(KqField, ValuesFollowTheirControl)
{
    struct Case {
        const char* control;
        const char* value;
        const char* stored;
    };
    std::vector<Case> cases = {
        {"bool", "1", "1"}, {"bool", "true", "0"}, {"int1", "0x10", "16"}, {"int1", "abc", "0"}, {"int2", "5", "5,0"},
        {"int2", "7,8,9", "7,8"}, {"int1limit,0,100", "150", "100"}, {"int1limit,0,100", "-3", "0"},
        {"int1limit", "42", "0"}, {"int1limit,10,5", "7", "5"}, {"int2limit,0,10,100,200", "20,20", "10,100"},
        {"list,low,medium,high", "MEDIUM", "MEDIUM"}, {"list,low,medium,high", "huge", "low"}, {"list", "anything", ""},
        {"color", "300,-1,128", "255,0,128,0"}, {"id", "42", "0x0000002a"}, {"id", "0x2a", "0x0000002a"},
        {"vector", "anything", "anything"}, {"", "anything", "anything"},
    };
    for (const Case& c : cases) {
        int index = kq_field_insertkey(tree, "k", c.value, c.control);
        EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, index), c.stored) << c.control << " " << c.value;
    }
    char one[512];
    kq_str_floattodec(one, 1.0f);
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, kq_field_insertkey(tree, "f", "2", "float1limit,0,1")), one);
    int index = kq_field_insertkey(tree, "n", "7", "");
    kq_field_setindexedkeyname(tree, index, "renamed");
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, index), "7");
    kq_field_setindexedkeycontrol(tree, index, "int1limit,0,5");
    EXPECT_STREQ(kq_field_getindexedkeyvalue(tree, index), "5");
}

TEST_F(KqField, TwoKeysSaveToTheExactLayoutAndLoadBack)
{
    kq_field_insertkey(tree, "first", "1", "int1");
    kq_field_insertkey(tree, "second", "two", "string");
    kq_field_setindexedkeyid(tree, 1, 9);
    std::string bytes = saved(tree);
    size_t node = bytes.find("NODE");
    ASSERT_NE(node, std::string::npos);
    EXPECT_EQ(kq_le_get32(bytes.data() + node + 4), 8u + 4 + 2 * 312);
    EXPECT_EQ(bytes.substr(node + 8 + 4 + 2 * 312), std::string("ETXT\x08\0\0\0GRPH\x08\0\0\0", 16));
    testing::internal::CaptureStdout();
    kq_tfield* back = loaded(bytes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kq_field_getnbkey(back), 2);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back, "second"), "two");
    EXPECT_EQ(kq_field_getindexedkeyid(back, 1), 9);
    EXPECT_EQ(kq_field_getindexedkeyfield(back, 0), nullptr);
    EXPECT_EQ(kq_field_gettexteditor(back), nullptr);
    kq_field_free(back);
    EXPECT_EQ(saved(nullptr), std::string("FIEL\x08\0\0\0", 8));
}

TEST_F(KqField, NestedTreesRoundTripAndHaveADepthLimit)
{
    kq_tfield* inner = kq_field_new();
    kq_field_insertkey(inner, "deep", "x", "");
    kq_field_setindexedkeyfield(tree, kq_field_insertkey(tree, "sub", "", ""), inner);
    kq_field_insertkey(tree, "after", "y", "");
    kq_tfield* back = loaded(saved(tree));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(kq_field_getnamedkeyfield(back, "sub"), "deep"), "x");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back, "after"), "y");
    kq_field_free(back);

    kq_tfield* chain = kq_field_new();
    kq_tfield* at = chain;
    for (int depth = 0; depth < 100; depth++) {
        kq_tfield* next = kq_field_new();
        kq_field_setindexedkeyfield(at, kq_field_insertkey(at, "down", "", ""), next);
        at = next;
    }
    kq_tfield* deep = loaded(saved(chain));
    int levels = 0;
    for (kq_tfield* level = deep; level != nullptr; level = kq_field_getnamedkeyfield(level, "down")) levels++;
    EXPECT_EQ(levels, 64);
    kq_field_free(deep);
    kq_field_free(chain);
}

TEST_F(KqField, VersionsAndTags)
{
    auto tree = [](int version, const char* tag, const std::string& body) {
        return chunk(tag, chunk("VERS", int32(version)) + chunk("PACK", int32(0)) + body);
    };
    std::string node = chunk("NODE", int32(1) + chunk("KEY_", std::string("k\0", 2) + std::string(62, '\0')) +
                                         chunk("VALU", std::string("v") + std::string(127, '\0')));
    kq_tfield* kinf = loaded(tree(6400, "KINF", node));
    ASSERT_NE(kinf, nullptr);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(kinf, "k"), "v");
    kq_field_free(kinf);
    EXPECT_EQ(loaded(tree(255, "FIEL", node)), nullptr);

    // Below 2067: KEY_ and VALU hold a count and packed arrays of 64- and 128-byte texts.
    std::string names(128, '\0');
    std::memcpy(names.data(), "alpha", 5);
    std::memcpy(names.data() + 64, "beta", 4);
    std::string values(128, '\0');
    std::memcpy(values.data(), "1", 1);
    std::string old = chunk("KEY_", int32(2) + names) + chunk("VALU", int32(1) + values);
    kq_tfield* back = loaded(tree(2066, "FIEL", old));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kq_field_getnbkey(back), 2);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back, "alpha"), "1");
    EXPECT_STREQ(kq_field_getnamedkeyvalue(back, "beta"), "");
    kq_field_free(back);

    testing::internal::CaptureStdout();
    EXPECT_EQ(loaded(chunk("OTHR", "")), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("kq_field_loadchunck() error: [FIEL] not found!"), std::string::npos);
}

TEST_F(KqField, WrapperIsFreedWithItsTree)
{
    kq_tfield* owned = kq_field_new();
    void* block = kq_mem_clearallocdebug(sizeof(kq_field), "test", __LINE__);
    auto* wrapper = new (block) kq_field(owned);
    EXPECT_EQ(kq_field_getparentclass(owned), wrapper);
    wrapper->setnamedkeyint("missing", 3);
    EXPECT_EQ(wrapper->getnamedkeyint("missing", -1), 0);
    kq_field_free(owned);
}

} // namespace
