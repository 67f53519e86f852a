// Fixture of the text editor's tests: an editor window at the screen's corner driven by desk keys
// and presses, the quit question answered by a hook, and readers of the document, the clipboard and
// the cursor.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int F1 = 128, F2 = 129, F3 = 130, F4 = 131, F12 = 139;
constexpr int INSERT = 1, HOME = 2, END = 3, BACKSPACE = 8, TAB = 9, ENTER = 13, UP = 17, DOWN = 18, RIGHT = 20;
// The editor's window in these tests: at the screen's corner, 48 columns by 12 rows.
constexpr int COLUMNS = 48, ROWS = 12;
// A frame by which every start-cursor glide has ended.
constexpr int SETTLED = 30;

// The quit question's quitanswers in turn, Ok once they run out, and the questions asked.
inline std::vector<int> quitanswers;
inline size_t quitquestions = 0;
int request_answer(kq_tgelcontainer*, kq_tplugin*)
{
    const int answer = quitquestions < quitanswers.size() ? quitanswers[quitquestions] : 0;
    ++quitquestions;
    return answer;
}

// The last frame presented, read at every present.
KqPicture lastframe;
void keep_frame() { VIHostReadFrame(lastframe.rgb, &lastframe.width, &lastframe.height); }

class WinboxEditor : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        quitquestions = 0;
        quitanswers.clear();
        kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_winbox_requestcb", request_answer);
        use([] {}, [hook] { kq_plugin_callbackdelete(hook); });
    }

    static kq_twbtexteditor* document(const Lines& lines, int color = -1)
    {
        kq_twbtexteditor* doc = kq_winbox_texteditornew();
        for (const std::string& line : lines) kq_winbox_texteditorinsertline(doc, line.c_str(), color, -1, -1);
        return doc;
    }

    static Lines lines(kq_twbtexteditor* doc)
    {
        Lines out;
        for (int n = 0; n < kq_winbox_texteditorgetnbline(doc); ++n) {
            char* text = nullptr;
            kq_winbox_texteditorgetline(doc, &text, nullptr, nullptr, n);
            out.emplace_back(text);
        }
        return out;
    }

    static Lines clipboard()
    {
        Lines out;
        for (int n = 0; n < ptr_twinbox.nbclipboard; ++n)
            out.emplace_back(static_cast<kq_ttexteditorline*>(ptr_twinbox.clipboard)[n].text);
        return out;
    }

    static std::pair<int, int> cursor()
    {
        int32_t column = 0, line = 0;
        kq_winbox_texteditorgetstartupcursor(&column, &line);
        return {column, line};
    }

    // Desk lines: the keys from the frame on, then the text typed, one key a frame.
    static std::string keys(int frame, const std::vector<int>& codes, const std::string& typed = "")
    {
        std::string line = std::to_string(frame) + " desk";
        if (!codes.empty()) line += " keys";
        for (int code : codes) line += " " + std::to_string(code);
        if (!typed.empty()) line += " type \"" + typed + "\"";
        return line + "\n";
    }

    static int border() { return kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]); }
    static int header() { return kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBUTTON]); }

    // The close button of an editor window at the screen's corner.
    static std::string close(int frame, int columns = COLUMNS)
    {
        return press(frame, 2 * border() + 2 * (4 * columns + 23) - 3, 5);
    }

    // A press in the text cell (column, row) of an editor window at the screen's corner.
    static std::string presscell(int frame, int column, int row)
    {
        return press(frame, border() + 7 + 8 * column + 4, header() + 23 + 12 * row + 6);
    }

    static int edit(kq_twbtexteditor** doc, std::pair<int, int> start, const std::string& desk, int flags = 0)
    {
        script(desk);
        kq_winbox_texteditorsetstartupcursor(start.first, start.second);
        return kq_winbox_texteditor("Basic", doc, 0, 0, COLUMNS, ROWS, flags);
    }
};

} // namespace
