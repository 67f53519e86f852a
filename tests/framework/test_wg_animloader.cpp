/*
 * Queues animations on an entity's loader, then polls it by hand to see what is handed over, in
 * which order and at which frame. LoadAnim adds an entry, Update does the polling, and a finished
 * entry reaches the recording entity through OnAnimationLoaded. The tests then compare the
 * recorded names and bytes and watch the loader's count and capacity.
 */
#include "framework/wg_animloader.h"

#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "framework/wg_app.h"
#include "framework/wg_entity.h"
#include "tests/framework/kq_entity_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

// An entity that records what its loader hands over: the name and the bytes of the memory file.
class RecordingEntity : public WGEntity {
public:
    std::vector<std::pair<std::string, std::string>> loaded;
    using WGEntity::WGEntity;
    void OnAnimationLoaded(AnimLoadData* data) override
    {
        // The bytes are copied here because the buffer belongs to the memory file, while the
        // record is compared after the polling has ended.
        void* bytes = nullptr;
        int size = 0;
        kq_filememory_getbuffer(data->sAnimPath, &bytes, &size);
        loaded.emplace_back(data->sAnimName, std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
        WGEntity::OnAnimationLoaded(data);
    }
};

class AnimLoaderTest : public KqEntityTest {
protected:
    RecordingEntity* owner = nullptr;
    WGDynamicAnimationLoader* loader = nullptr;

    void SetUp() override
    {
        KqEntityTest::SetUp();
        owner = entity<RecordingEntity>("r.cfg", "Rec");
        start();
        loader = owner->m_pDynamicAnimLoader;
        ASSERT_NE(loader, nullptr);
    }

    // Polls until the queue is empty or the frames run out; the frames polled at.
    std::vector<int> run(int frames)
    {
        std::vector<int> handed;
        // The frame limit ends the loop when nothing arrives, as at factor 0. A frame is noted
        // once however many files it hands over, so two entries mean two separate polls.
        for (int f = 0; f < frames && loader->m_iAnimLoaderCnt > 0; ++f) {
            const size_t before = owner->loaded.size();
            loader->Update();
            if (owner->loaded.size() != before) handed.push_back(f);
        }
        return handed;
    }
};

TEST_F(AnimLoaderTest, FilesAreHandedOverInQueueOrderOnePerPoll)
{
    const std::string big(10000, 'x');
    disc.write("anims/big.bin", big);
    disc.write("anims/small.bin", "tiny");
    EXPECT_EQ(loader->LoadAnim("anims/big.bin", "Big"), 1);
    EXPECT_EQ(loader->LoadAnim("anims/small.bin", "Small"), 1);
    // The repeated name returns 1 but adds no entry: the count stays 2 and the first path wins, as
    // Small later arrives with the bytes of small.bin.
    EXPECT_EQ(loader->LoadAnim("anims/other.bin", "Small"), 1) << "a name queued again";
    EXPECT_EQ(loader->m_iAnimLoaderCnt, 2);
    const std::vector<int> handed = run(40);
    ASSERT_EQ(owner->loaded.size(), 2u);
    EXPECT_EQ(owner->loaded[0].first, "Big");
    EXPECT_EQ(owner->loaded[0].second, big);
    EXPECT_EQ(owner->loaded[1], (std::pair<std::string, std::string>{"Small", "tiny"}));
    EXPECT_LT(handed[0], handed[1]);
    // Polled every second 40 ms frame: never two hand-overs at one poll.
    EXPECT_GE(handed[1] - handed[0], 2);
    EXPECT_EQ(kq_file_getsize("anims/small.bin"), 4) << "the memory file is gone, the disc file stays";
}

TEST_F(AnimLoaderTest, TheQueueGrowsByTenKeepingOneSlotFree)
{
    // Nine entries leave one of ten slots free. A tenth would take it, so the capacity goes to 20
    // at a count of 10.
    for (int i = 0; i < 9; ++i) loader->LoadAnim("anims/a.scn", ("N" + std::to_string(i)).c_str());
    EXPECT_EQ(loader->m_iAnimLoaderMax, 10);
    loader->LoadAnim("anims/a.scn", "N9");
    EXPECT_EQ(loader->m_iAnimLoaderMax, 20);
    EXPECT_EQ(loader->m_iAnimLoaderCnt, 10);
    loader->StopAllLoading();
    EXPECT_EQ(loader->m_iAnimLoaderCnt, 0);
    EXPECT_EQ(loader->m_iAnimLoaderMax, 20);
    EXPECT_TRUE(owner->loaded.empty());
    EXPECT_EQ(loader->LoadAnim("anims/a.scn", "N0"), 1) << "queued again after the stop";
    EXPECT_EQ(loader->m_iAnimLoaderCnt, 1);
}

TEST_F(AnimLoaderTest, AFactorOfZeroSuspendsAndAMissingFileIsHandedOverEmpty)
{
    // A result of 0 does not mean that nothing was queued: the entry stays, is counted, and is
    // handed over later without bytes.
    std::string printed = kq_printed([&] { EXPECT_EQ(loader->LoadAnim("anims/missing.scn", "Gone"), 0); });
    EXPECT_NE(printed.find("Error loading animation"), std::string::npos);
    EXPECT_EQ(loader->m_iAnimLoaderCnt, 1);
    loader->LoadAnim("anims/c.scn", "C");

    g_pApp->ChangeSpeed(0.0f);
    // Thirty polls at factor 0 leave both entries queued, so the same two arrive once the factor
    // is 1 again.
    EXPECT_TRUE(run(30).empty());
    g_pApp->ChangeSpeed(1.0f);
    EXPECT_EQ(run(30).size(), 2u);
    ASSERT_EQ(owner->loaded.size(), 2u);
    EXPECT_EQ(owner->loaded[0], (std::pair<std::string, std::string>{"Gone", ""}));
    EXPECT_EQ(owner->AnimExists("Gone"), 0);
    EXPECT_EQ(owner->AnimExists("C"), 1);
}

TEST_F(AnimLoaderTest, DeletingTheEntityReleasesEveryQueuedFile)
{
    // The test does not poll after this, so three entries are still pending when the entity is
    // destroyed.
    for (const char* name : {"A", "B", "C"}) loader->LoadAnim("anims/b.scn", name);
    game->Uninstall();
    destroy(owner);
    EXPECT_EQ(game->m_pEntityArray->getnbcell(), 0);
    // The records and their buffers: the fixture counts the heap's blocks at its end.
}

} // namespace
