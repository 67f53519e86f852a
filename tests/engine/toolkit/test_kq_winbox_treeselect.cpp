// The tree selection: the outline it hands the editor, opening and closing branches by picking
// their marker, picks on a text, and a three-level tree picked with the pointer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A pick the stand-in editor answers: the cursor it leaves and its result.
struct Pick {
    int column, line, result;
};

std::vector<Lines> outlines; // every outline the editor was shown
std::vector<Pick> picks;      // what it answers, in turn

int editor_standin(kq_tgelcontainer*, kq_tplugin*)
{
    auto* doc = static_cast<kq_twbtexteditor*>(kq_plugin_callbackgetvoidparameter(1));
    Lines shown;
    for (int n = 0; n < kq_winbox_texteditorgetnbline(doc); ++n) {
        char* text = nullptr;
        kq_winbox_texteditorgetline(doc, &text, nullptr, nullptr, n);
        shown.emplace_back(text);
    }
    outlines.push_back(shown);
    const Pick pick = outlines.size() <= picks.size() ? picks[outlines.size() - 1] : Pick{0, 0, 0};
    kq_winbox_texteditorsetstartupcursor(pick.column, pick.line);
    return pick.result;
}

class WinboxTreeSelect : public KqWinboxTest {
protected:
    kq_twinboxtree* tree = nullptr;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        outlines.clear();
        picks.clear();
        use([this] { tree = kq_winbox_createtreeselect(); }, [this] { kq_winbox_closetreeselect(tree); });
    }

    void standin()
    {
        kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_winbox_texteditorcb", editor_standin);
        use([] {}, [hook] { kq_plugin_callbackdelete(hook); });
    }
};

// R1 open and R2 closed; C is added under R1 after R2, so it is R2's child in the outline.
TEST_F(WinboxTreeSelect, MarkersOpenBranchesAndTextsChoose)
{
    standin();
    kq_winbox_addtreeselect(tree, 10, "R1", -1);
    kq_winbox_addtreeselect(tree, 20, "R2", -1);
    kq_winbox_addtreeselect(tree, 30, "C", 10);
    tree->entry[0].open = 1;
    // R2's marker, then C's text.
    picks = {{0, 1, 1}, {4, 2, 1}};
    int32_t id = -1;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = "before";
    EXPECT_EQ(kq_winbox_treeselect(tree, "Tree", &id, text, 0, 0), 2);
    EXPECT_EQ(outlines, (std::vector<Lines>{{"  R1", "+ R2"}, {"  R1", "- R2", "    C"}}));
    EXPECT_EQ(id, 30);
    EXPECT_STREQ(text, "C");
    EXPECT_EQ(tree->entry[1].open, 1);
}

// Closing a branch closes the branches below it; a pick past the last line, or on the
// indentation, shows the outline again; a close answers -1 and leaves the id.
TEST_F(WinboxTreeSelect, ClosingAndStrayPicksShowTheOutlineAgain)
{
    standin();
    kq_winbox_addtreeselect(tree, 1, "A", -1);
    kq_winbox_addtreeselect(tree, 2, "B", 1);
    kq_winbox_addtreeselect(tree, 3, "c", 2);
    tree->entry[0].open = tree->entry[1].open = 1;
    picks = {{5, 9, 1}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}};
    int32_t id = 77;
    EXPECT_EQ(kq_winbox_treeselect(tree, "Tree", &id, nullptr, 0, 0), -1);
    const Lines all{"- A", "  - B", "      c"};
    EXPECT_EQ(outlines, (std::vector<Lines>{all, all, {"+ A"}, {"- A", "  + B"}}));
    EXPECT_EQ(id, 77);
}

TEST_F(WinboxTreeSelect, AnEmptyTreeAnswersAtOnce)
{
    standin();
    int32_t id = 5;
    EXPECT_EQ(kq_winbox_treeselect(tree, "Tree", &id, nullptr, 0, 0), -1);
    EXPECT_EQ(kq_winbox_treeselect(nullptr, "Tree", &id, nullptr, 0, 0), -1);
    EXPECT_TRUE(outlines.empty());
    EXPECT_EQ(id, 5);
}

// The real editor in pick mode: open the root and its child by their markers, then pick the
// grandchild's text with the pointer.
TEST_F(WinboxTreeSelect, AThreeLevelTreeIsPickedWithThePointer)
{
    kq_winbox_addtreeselect(tree, 1, "Root", -1);
    kq_winbox_addtreeselect(tree, 2, "Branch", 1);
    kq_winbox_addtreeselect(tree, 3, "Leaf", 2);
    kq_winbox_addtreeselect(tree, 4, "Other", -1);
    const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
    const int header = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]);
    const auto cell = [&](int frame, int column, int row) {
        return press(frame, border + 7 + 8 * column + 4, header + 23 + 12 * row + 6);
    };
    script(cell(5, 0, 0) + cell(15, 2, 1) + cell(25, 6, 2));
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
    EXPECT_EQ(kq_winbox_treeselect(tree, "Tree", &id, text, 0, 0), 2);
    EXPECT_EQ(id, 3);
    EXPECT_STREQ(text, "Leaf");
    EXPECT_EQ(tree->entry[0].open, 1);
    EXPECT_EQ(tree->entry[1].open, 1);
}

} // namespace
