// Video streams seen from scripts: their names, and a script that opens a movie, reads its frames
// and asks for the sizes and rates the getters take from the frame picture and the slice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "engine/sound/kq_videostream.h"
#include "tests/engine/sound/kq_videostream_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Adds the script engine to the video stream fixture. Its undo frees the loaded scripts first and
// uninstalls the engine after them.
class VideoStreamScript : public KqVideoStreamTest {
protected:
    void SetUp() override
    {
        KqVideoStreamTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

// Builds the expected script functions with their return types. The order of the names counts,
// because a test compares it with the order of registration: a new function goes where it is
// registered, and also into the pointer list if it returns a pointer.
std::vector<KqScriptName> videonames()
{
    const std::vector<std::string> pointers = {
        "kq_videostream_getparentclass", "kq_videostream_new",          "kq_videostream_getname",
        "kq_videostream_getbitmap",      "kq_videostream_getsound",     "kq_videostream_getvideopointer",
        "kq_videostream_getsoundpointer", "kq_videostream_newplayer",   "kq_videostream_getplayervideostream"};
    std::vector<KqScriptName> names;
    for (const char* name :
         {"kq_videostream_ginstall", "kq_videostream_getparentclass", "kq_videostream_setparentclass",
          "kq_videostream_new", "kq_videostream_free", "kq_videostream_open", "kq_videostream_close",
          "kq_videostream_read", "kq_videostream_write", "kq_videostream_getname", "kq_videostream_getnbframe",
          "kq_videostream_getframepersecond", "kq_videostream_getbitmap", "kq_videostream_getsound",
          "kq_videostream_getsizex", "kq_videostream_getsizey", "kq_videostream_getvideocrunch",
          "kq_videostream_getquantization", "kq_videostream_getsoundfrequency", "kq_videostream_getsoundstereo",
          "kq_videostream_getcurrentframe", "kq_videostream_getvideopointer", "kq_videostream_getsoundpointer",
          "kq_videostream_getsoundcrunch", "kq_videostream_getsampleperframe", "kq_videostream_getfilemode",
          "kq_videostream_getmaxsizeperframe", "kq_videostream_setname", "kq_videostream_setsizex",
          "kq_videostream_setsizey", "kq_videostream_setvideocrunch", "kq_videostream_setquantization",
          "kq_videostream_setmaxsizeperframe", "kq_videostream_setframepersecond",
          "kq_videostream_setsoundfrequency", "kq_videostream_setsoundstereo", "kq_videostream_setbitmap",
          "kq_videostream_setsound", "kq_videostream_setcurrentframe", "kq_videostream_setvideopointer",
          "kq_videostream_setsoundpointer", "kq_videostream_setsoundcrunch", "kq_videostream_setsampleperframe",
          "kq_videostream_setnbframe", "kq_videostream_newplayer", "kq_videostream_getplayervideostream",
          "kq_videostream_setplayeraudiostream", "kq_videostream_streamplayer", "kq_videostream_runplayer",
          "kq_videostream_freeplayer"}) {
        // The list holds std::string, so the search compares text and not the addresses of the
        // literals. A pointer name missing from that list would be expected to return an int.
        const bool ispointer = std::find(pointers.begin(), pointers.end(), name) != pointers.end();
        names.push_back({name, ispointer ? KQ_GEL_VOID : KQ_GEL_INT});
    }
    return names;
}

TEST_F(VideoStreamScript, EveryNameIsRegisteredInOrder)
{
    // The first check covers names and return types and must find nothing missing; the second
    // catches a change of order, which the first is not asked about.
    EXPECT_EQ(kq_unboundnames(kq_videostream_ginstall, videonames()), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_videostream_ginstall), kq_namesof(videonames()));
}

// The size set before opening is the stored one; once the movie is open the getters answer with
// its frame's size and its slice's rate.
TEST_F(VideoStreamScript, ScriptReadsAMovie)
{
    KqMovie movie;
    // Only the sound rate is set; the size of 24 x 16 and the three frames expected below are the
    // defaults of KqMovie.
    movie.frequency = 8000;
    writemovie("movie.vid", movie);
    // A call leaves a pointer result in $a0 and an integer in $d0, so each result is moved into a
    // variable before the next call can replace it. The width of 64 differs from the movie's 24 on
    // purpose: the same getter is asked before and after opening, and the two answers show where
    // it takes the size from.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim opened,int
dim before,int
dim sizex,int
dim sizey,int
dim frequency,int
dim frames,int
dim current,int
label start
  callcfunction kq_videostream_new
  mov s,$a0
  callcfunction kq_videostream_setsizex,s,64
  callcfunction kq_videostream_getsizex,s
  mov before,$d0
  callcfunction kq_videostream_open,s,string::"movie.vid",1
  mov opened,$d0
  callcfunction kq_videostream_read,s
  callcfunction kq_videostream_read,s
  callcfunction kq_videostream_getcurrentframe,s
  mov current,$d0
  callcfunction kq_videostream_getsizex,s
  mov sizex,$d0
  callcfunction kq_videostream_getsizey,s
  mov sizey,$d0
  callcfunction kq_videostream_getsoundfrequency,s
  mov frequency,$d0
  callcfunction kq_videostream_getnbframe,s
  mov frames,$d0
  ret
)",
                                      kq_videostream_ginstall);
    // Runs the script from its start label through to ret, so its variables hold their final
    // values when they are read below.
    kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0);
    EXPECT_EQ(kq_zadasm_variable("main::before")->value.i, 64);
    EXPECT_EQ(kq_zadasm_variable("main::opened")->value.i, 1);
    // Two reads end at frame 1, because the first one delivers frame 0.
    EXPECT_EQ(kq_zadasm_variable("main::current")->value.i, 1);
    EXPECT_EQ(kq_zadasm_variable("main::sizex")->value.i, 24);
    EXPECT_EQ(kq_zadasm_variable("main::sizey")->value.i, 16);
    EXPECT_EQ(kq_zadasm_variable("main::frequency")->value.i, 8000);
    EXPECT_EQ(kq_zadasm_variable("main::frames")->value.i, 3);
    // The script opens the stream but never closes it, so the test does. The pointer is read from
    // the script's own variable, which has to happen while the script is still loaded, before the
    // fixture's undo frees it.
    kq_movieclose(reinterpret_cast<kq_tvideostream*>(kq_zadasm_variable("main::s")->value.p));
}

} // namespace
