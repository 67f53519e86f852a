// The ground generator's GRND files: round trips, the missing chunk, pictures missing, empty or cut
// short, and a save that cannot write.
#include <string>

#include "engine/files/kq_chunckform.h"
#include "tests/engine/assettools/kq_groundgenerator_fixture.h"

namespace {

using KqGroundgeneratorFile = KqGroundgeneratorTest;

// A file written by the steps given between opening and closing it.
template <typename Write> std::string writtenbytes(Write write)
{
    // The bytes of a memory file: it is created, filled through an open handle, closed, copied
    // into a string and removed. The copy is taken before the uninstall, so the result outlives
    // the file and the next call can use the same name.
    kq_filememory_directcreate("m.gnd");
    int handle = -1;
    kq_file_open("m.gnd", &handle, 0);
    // The callback writes its chunks on the open handle and must leave it open, as the close
    // follows here.
    write(handle);
    kq_file_close(handle);
    std::string bytes = kq_memoryfilebytes("m.gnd");
    kq_filememory_uninstall("m.gnd");
    return bytes;
}

void setpictures()
{
    // Each slot gets its own grey, so a picture that came back in the wrong slot would show in its
    // pixels. The setters may resize what they are given: the 16 pixel ground reads back 512 wide
    // in the round trip below.
    kq_groundgenerator_setbitmapheight(KqGroundgeneratorTest::grey("h", 16, 16, 10));
    kq_groundgenerator_setbitmapground(KqGroundgeneratorTest::grey("g", 16, 16, 20));
    kq_groundgenerator_setbitmapheightceiling(KqGroundgeneratorTest::grey("hc", 16, 16, 30));
    kq_groundgenerator_setbitmapgroundceiling(KqGroundgeneratorTest::grey("gc", 16, 16, 40));
}

bool noslots()
{
    const kq_tgroundgenerator& s = ptr_tgroundgenerator;
    return !s.height && !s.ground && !s.heightceiling && !s.groundceiling;
}

TEST_F(KqGroundgeneratorFile, AnEmptyFileClearsEverySlotAndKeepsItsFlags)
{
    // The flags are saved with all slots empty, then zeroed, and the slots are filled. The load
    // therefore has to change both: it brings back the two flags, which together make 3, and
    // empties four slots that held pictures.
    ptr_tgroundgenerator.flags = KQ_GROUNDGENERATOR_WORLD | KQ_GROUNDGENERATOR_LIGHTNING;
    const std::string empty = savedgrnd();
    ptr_tgroundgenerator.flags = 0;
    setpictures();
    loadgrnd(empty);
    EXPECT_TRUE(noslots());
    EXPECT_EQ(ptr_tgroundgenerator.flags, 3);
}

TEST_F(KqGroundgeneratorFile, PicturesComeBackAsSaved)
{
    setpictures();
    ptr_tgroundgenerator.flags = KQ_GROUNDGENERATOR_LIGHTNING;
    const std::string saved = savedgrnd();
    // Slots and flags are wiped between saving and loading, so what is checked afterwards can come
    // from the file alone.
    kq_groundgenerator_free();
    ptr_tgroundgenerator.flags = 0;
    loadgrnd(saved);
    ASSERT_NE(ptr_tgroundgenerator.groundceiling, nullptr);
    EXPECT_EQ(kq_bitmap_getsizex(ptr_tgroundgenerator.ground), 512);
    int32_t a = 0, r = 0, g = 0, b = 0;
    kq_bitmap_getpixel(ptr_tgroundgenerator.heightceiling, 3, 3, &a, &r, &g, &b);
    EXPECT_EQ(r, 30);
    EXPECT_EQ(ptr_tgroundgenerator.flags, KQ_GROUNDGENERATOR_LIGHTNING);
    // Saving what was just loaded must give the same bytes again, which also covers the slots and
    // pixels not looked at one by one.
    EXPECT_EQ(savedgrnd(), saved);
}

TEST_F(KqGroundgeneratorFile, AFileWithoutGrndSaysSoAndChangesNothing)
{
    setpictures();
    // A well-formed file whose single chunk has another tag, so the load fails on the missing GRND
    // and not on damaged data.
    const std::string other = writtenbytes([](int handle) { kq_chunckform_writeint(handle, "WBUI", 1); });
    kq_filememory_directinstall("in.gnd", other.data(), static_cast<int>(other.size()));
    const auto rows = consolerows([] { kq_groundgenerator_load("in.gnd"); });
    kq_filememory_uninstall("in.gnd");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "kq_wbuilder_loadchunck() error: [GRND] not found!");
    EXPECT_EQ(rows[0].second, KQ_CHUNCKFORM_ERRORCOLOR);
    // The pictures set before the load are still there. A GRND chunk without pictures empties the
    // slots, a file without GRND leaves them alone.
    EXPECT_NE(ptr_tgroundgenerator.height, nullptr);
}

TEST_F(KqGroundgeneratorFile, MissingAndEmptyPictureChunksLeaveTheirSlotsEmpty)
{
    // Only "BGRD" holds a picture; "BHGH" is an empty chunk, the ceiling chunks are missing and
    // so is "FLAG". An empty height chunk must not take the ground chunk's picture.
    const std::string bytes = writtenbytes([](int handle) {
        // Chunks nest, and a close ends the innermost open one. BHGH is closed at once and so has
        // no content; the last two closes end BGRD and then GRND.
        kq_filechunck_openwrite(handle, "GRND");
        kq_filechunck_openwrite(handle, "BHGH");
        kq_filechunck_close(handle);
        kq_filechunck_openwrite(handle, "BGRD");
        kq_tbitmap* picture = KqGroundgeneratorTest::grey("g", 4, 4, 7);
        kq_bitmap_savechunck(picture, handle);
        kq_bitmap_free(picture);
        kq_filechunck_close(handle);
        kq_filechunck_close(handle);
    });
    // With no FLAG chunk in the file these flags must survive the load. The slots are filled as
    // well, so the empty ones found afterwards were emptied by the load.
    ptr_tgroundgenerator.flags = KQ_GROUNDGENERATOR_WORLD;
    setpictures();
    loadgrnd(bytes);
    const kq_tgroundgenerator& s = ptr_tgroundgenerator;
    EXPECT_EQ(s.height, nullptr);
    ASSERT_NE(s.ground, nullptr);
    EXPECT_EQ(kq_bitmap_getsizex(s.ground), 4); // loaded pictures are not resized
    EXPECT_EQ(s.heightceiling, nullptr);
    EXPECT_EQ(s.groundceiling, nullptr);
    EXPECT_EQ(s.flags, KQ_GROUNDGENERATOR_WORLD);
}

TEST_F(KqGroundgeneratorFile, FilesCutShortLoadCleanly)
{
    // Small pictures straight into the slots, so that every length can be tried.
    kq_tgroundgenerator& s = ptr_tgroundgenerator;
    // Assigned without the setters, the pictures keep these few pixels, and the saved file stays
    // short enough to load once for each of its lengths.
    s.height = grey("h", 4, 4, 1), s.ground = grey("g", 4, 2, 2);
    s.heightceiling = grey("hc", 2, 4, 3), s.groundceiling = grey("gc", 3, 3, 4);
    const std::string saved = savedgrnd();
    // Tries every proper prefix, from 0 bytes to one byte less than the whole. A slot may end up
    // null or with a picture, but a picture must have a width above 0.
    for (size_t length = 0; length < saved.size(); ++length) {
        loadgrnd(saved.substr(0, length));
        for (kq_tbitmap* p : {ptr_tgroundgenerator.height, ptr_tgroundgenerator.ground,
                              ptr_tgroundgenerator.heightceiling, ptr_tgroundgenerator.groundceiling}) {
            if (p != nullptr) {
                EXPECT_GT(kq_bitmap_getsizex(p), 0) << length;
            }
        }
    }
}

TEST_F(KqGroundgeneratorFile, ASaveThatCannotWriteSaysSo)
{
    const auto rows = consolerows([] { kq_groundgenerator_save("nowhere/g.gnd"); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "kq_groundgenerator_save() error: nowhere/g.gnd not saved!");
    EXPECT_EQ(rows[0].second, KQ_CHUNCKFORM_ERRORCOLOR);
}

TEST_F(KqGroundgeneratorFile, AnEightPixelHeightPictureFromAFileGeneratesNothingWithoutAFault)
{
    // The picture comes from a file because loading keeps its size, as the check for 8 confirms
    // before the scene is built.
    const std::string bytes = writtenbytes([](int handle) {
        kq_filechunck_openwrite(handle, "GRND");
        kq_chunckform_writeint(handle, "FLAG", KQ_GROUNDGENERATOR_LIGHTNING);
        kq_filechunck_openwrite(handle, "BHGH");
        kq_tbitmap* picture = KqGroundgeneratorTest::grey("h", 8, 8, 7);
        kq_bitmap_savechunck(picture, handle);
        kq_bitmap_free(picture);
        kq_filechunck_close(handle);
        kq_filechunck_close(handle);
    });
    loadgrnd(bytes);
    ASSERT_EQ(kq_bitmap_getsizex(ptr_tgroundgenerator.height), 8);
    kq_tscn3d* scene = build();
    // No tile, one light marker at the origin.
    EXPECT_EQ(objectnames(scene), std::vector<std::string>{"light_groundgenerator_0"});
}

} // namespace
