// The 3D frame and its face queue, on the recording back end: what is drawn when, in which
// order, with which colours, and that every cell is back in its pool when the frame ends.
#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/kq_memarray.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"

namespace {

struct Channel {
    int render;
    uint8_t alpha, red, green, blue;
};

class Eng3dFrame : public Eng3dTest {
protected:
    void SetUp() override
    {
        Eng3dTest::SetUp();
        install(0x20, 100);
        backend->calls.clear();
    }

    // A face from the engine's pools: corner i at (i, 2i, 3i + 1) in colour (200, 200, 200), with
    // texture coordinates u = 10 c + i and v = 100 + 10 c + i in channel c.
    static kq_teng3dface* newface(const std::vector<Channel>& channels, int nbvertex = 3)
    {
        kq_teng3d& e = *ptr_teng3d;
        auto* face = static_cast<kq_teng3dface*>(kq_memarray_clearalloc(e.facepool));
        face->nbvertex = static_cast<uint16_t>(nbvertex);
        face->nbchannel = static_cast<uint16_t>(channels.size());
        int c = 0;
        for (const Channel& channel : channels) {
            face->render[c] = static_cast<uint8_t>(channel.render);
            const uint8_t color[4] = {channel.alpha, channel.red, channel.green, channel.blue};
            std::copy(std::begin(color), std::end(color), face->color[c]);
            ++c;
        }
        kq_teng3dvertex** link = &face->vertex;
        for (int i = 0; i < nbvertex; ++i) {
            auto* v = static_cast<kq_teng3dvertex*>(kq_memarray_clearalloc(e.vertexpool));
            const float f = static_cast<float>(i);
            *v = kq_teng3dvertex{f, 2 * f, 3 * f + 1, 200, 200, 200, {}, {}, nullptr};
            for (int k = 0; k < KQ_ENG3D_NBCHANNEL; ++k) {
                v->u[k] = static_cast<float>(10 * k) + f;
                v->v[k] = static_cast<float>(100 + 10 * k) + f;
            }
            *link = v;
            link = &v->next;
        }
        return face;
    }

    // A one-channel face whose alpha names it.
    static kq_teng3dface* named(int id, int render) { return newface({{render, static_cast<uint8_t>(id), 1, 2, 3}}); }

    // The alphas of the shader calls so far: which face channels were drawn, in order.
    std::vector<int> drawn() const
    {
        std::vector<int> alphas;
        for (const KqEng3dCall& call : backend->of("render3dshader")) alphas.push_back(static_cast<int>(call.values[0]));
        return alphas;
    }

    static bool poolsempty()
    {
        return kq_memarray_getnbusedcell(ptr_teng3d->vertexpool) == 0 &&
               kq_memarray_getnbusedcell(ptr_teng3d->facepool) == 0;
    }
};

TEST_F(Eng3dFrame, NestedFramesDrawOnlyAtTheOuterEnd)
{
    kq_eng3d_begin3d();
    kq_eng3d_begin3d();
    kq_eng3d_addfacetowzlist(named(1, 3), 10);
    kq_eng3d_end3d();
    EXPECT_EQ(backend->verbs(), std::vector<std::string>{"render3dstart"});
    kq_eng3d_end3d();
    EXPECT_EQ(drawn(), std::vector<int>{1});
    EXPECT_EQ(backend->verbs().back(), "render3dstop");
    EXPECT_EQ(ptr_teng3d->displaynesting, 0);
    EXPECT_TRUE(poolsempty());
}

TEST_F(Eng3dFrame, ABlendedFaceGoesToTheBucketOfItsDepth)
{
    struct Case {
        int far, depth, bucket;
    };
    for (const Case& c : {Case{32767, 0, 1}, Case{32767, -50, 1}, Case{70000, 40000, 10000}}) {
        kq_eng3d_setclipping(0, kScreenWidth - 1, 0, kScreenHeight - 1, c.far);
        kq_eng3d_begin3d();
        kq_teng3dface* face = named(1, 3);
        kq_eng3d_addfacetowzlist(face, c.depth);
        EXPECT_EQ(ptr_teng3d->bucket[c.bucket], face) << c.depth;
        EXPECT_EQ(ptr_teng3d->bucketmin, c.bucket);
        EXPECT_EQ(ptr_teng3d->bucketmax, c.bucket);
        kq_eng3d_end3d();
        EXPECT_TRUE(poolsempty());
    }
}

TEST_F(Eng3dFrame, BucketsAreDrawnFarToNearAndEachNewestFirst)
{
    kq_eng3d_begin3d();
    const int depths[] = {100, 5000, 100, 5000};
    for (int id = 1; id <= 4; ++id) kq_eng3d_addfacetowzlist(named(id, 8), depths[id - 1]);
    EXPECT_TRUE(drawn().empty());
    kq_eng3d_end3d();
    EXPECT_EQ(drawn(), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_TRUE(poolsempty());
}

// The six opaque modes are drawn as they come, the others at the end; a face whose channel 0 has
// no render mode is dropped.
TEST_F(Eng3dFrame, OnlyTheOpaqueModesAreDrawnAtOnce)
{
    kq_eng3d_begin3d();
    for (int mode = 0; mode < 26; ++mode) kq_eng3d_addfacetowzlist(named(mode, mode), 10);
    kq_eng3d_addfacetowzlist(named(100, 26), 10);
    kq_eng3d_addfacetowzlist(named(101, 255), 10);
    EXPECT_EQ(drawn(), (std::vector<int>{2, 7, 12, 17, 19, 24}));
    kq_eng3d_end3d();
    EXPECT_EQ(drawn().size(), 26u);
    EXPECT_TRUE(poolsempty());
}

// With a depth buffer the opaque faces of several channels wait for passes that draw channel k of
// every such face before channel k + 1 of any.
TEST_F(Eng3dFrame, WithADepthBufferChannelsAreDrawnInPasses)
{
    kq_profile_enable();
    kq_eng3d_begin3d();
    const int nbchannels[] = {3, 3, 4, 2};
    for (int face = 0; face < 4; ++face) {
        std::vector<Channel> channels;
        for (int c = 0; c < nbchannels[face]; ++c)
            channels.push_back({c == 0 ? 2 : 13, static_cast<uint8_t>(10 * (face + 1) + c), 0, 0, 0});
        kq_eng3d_addfacetowzlist(newface(channels, 4), 10);
    }
    EXPECT_TRUE(drawn().empty());
    kq_eng3d_end3d();
    std::vector<int> channels;
    for (int alpha : drawn()) channels.push_back(alpha % 10);
    EXPECT_EQ(channels, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBFACEFAN), 4);
    EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBTRIANGLE), 12 * 2);
    EXPECT_TRUE(poolsempty());
}

TEST_F(Eng3dFrame, WithoutADepthBufferAnOpaqueFaceIsDrawnWhole)
{
    kq_eng3d_uninstall();
    backend->capability[2] = 0; // camera space without a depth buffer
    kq_eng3d_install(0x20, 100);
    kq_eng3d_begin3d();
    kq_eng3d_addfacetowzlist(newface({{2, 1, 0, 0, 0}, {13, 2, 0, 0, 0}, {13, 3, 0, 0, 0}}), 10);
    EXPECT_EQ(drawn(), (std::vector<int>{1, 2, 3}));
    kq_eng3d_end3d();
    EXPECT_TRUE(poolsempty());
}

// Gouraud channels scale each vertex colour by the channel's colour / 256; the others send the
// channel's colour. Each channel sends its own texture coordinates.
TEST_F(Eng3dFrame, EachChannelSendsItsColoursAndCoordinates)
{
    kq_eng3d_begin3d();
    kq_eng3d_addfacetowzlist(newface({{7, 255, 128, 0, 255}, {2, 255, 128, 0, 255}}), 10);
    kq_eng3d_end3d();
    const std::vector<KqEng3dCall> vertices = backend->of("render3dvertex");
    ASSERT_EQ(vertices.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i);
        EXPECT_EQ(vertices[i].values, (std::vector<float>{f, 2 * f, 3 * f + 1, 100, 0, 199.21875f, f, 100 + f}));
        EXPECT_EQ(vertices[3 + i].values, (std::vector<float>{f, 2 * f, 3 * f + 1, 128, 0, 255, 10 + f, 110 + f}));
    }
    EXPECT_EQ(backend->of("render3dbegin")[0].values, std::vector<float>{3});
    EXPECT_EQ(backend->of("render3dshader")[0].values, (std::vector<float>{255, 7, 1}));
    EXPECT_EQ(backend->of("render3dend").size(), 2u);
}

// Every face queued counts toward the budget; reaching it draws what waits in the direct lists.
// Four frames that ran out leave room for 200 faces.
TEST_F(Eng3dFrame, TheBudgetRunsTheUpdateEachTimeItIsReached)
{
    kq_eng3d_uninstall();
    kq_eng3d_install(0x20, 90);
    for (int frame = 0; frame < 4; ++frame) {
        ptr_teng3d->vertexpoolranout = ptr_teng3d->facepoolranout = 1;
        kq_eng3d_begin3d();
        kq_eng3d_end3d();
    }
    ASSERT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->facepool), 218);
    backend->calls.clear();
    kq_profile_enable();
    kq_eng3d_begin3d();
    auto queue = [](int id) {
        const bool direct = id == 90 || id == 91 || id == 180;
        const uint8_t alpha = static_cast<uint8_t>(id);
        kq_eng3d_addfacetowzlist(direct ? newface({{2, alpha, 0, 0, 0}, {13, alpha, 0, 0, 0}}) : named(id, 3), id);
    };
    for (int id = 1; id <= 179; ++id) queue(id);
    EXPECT_EQ(drawn(), (std::vector<int>{90, 90}));
    queue(180);
    EXPECT_EQ(drawn(), (std::vector<int>{90, 90, 180, 91, 91, 180}));
    for (int id = 181; id <= 200; ++id) queue(id);
    kq_eng3d_end3d();
    EXPECT_EQ(drawn().size(), 6u + 197u);
    EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBFACEFAN), 200);
    EXPECT_TRUE(poolsempty());
}

// The far limit may shrink inside a frame: a face deeper than the buckets reach goes to the last.
TEST_F(Eng3dFrame, AFarChangeInsideAFrameStaysInTheBuckets)
{
    kq_eng3d_setclipping(0, kScreenWidth - 1, 0, kScreenHeight - 1, 8388352);
    kq_eng3d_begin3d();
    kq_eng3d_addfacetowzlist(named(1, 3), 8000000);
    EXPECT_EQ(ptr_teng3d->bucketmax, 31250);
    kq_eng3d_setclipping(0, kScreenWidth - 1, 0, kScreenHeight - 1, 1000);
    kq_eng3d_addfacetowzlist(named(2, 3), 8000000);
    EXPECT_EQ(ptr_teng3d->bucketmax, 32766);
    kq_eng3d_end3d();
    EXPECT_EQ(drawn(), (std::vector<int>{2, 1}));
}

TEST_F(Eng3dFrame, AnEndWithoutBeginIsReported)
{
    kq_eng3d_end3d();
    EXPECT_TRUE(reported("Error, kq_eng3d::start3d() was not called!"));
    EXPECT_EQ(ptr_teng3d->displaynesting, 0);
    EXPECT_TRUE(backend->calls.empty());
    kq_eng3d_begin3d();
    kq_eng3d_addfacetowzlist(named(1, 3), 10);
    kq_eng3d_end3d();
    EXPECT_EQ(drawn(), std::vector<int>{1});
}

TEST_F(Eng3dFrame, CellsLeftInUseAreReclaimedAtBegin)
{
    kq_memarray_alloc(ptr_teng3d->vertexpool);
    kq_eng3d_begin3d();
    EXPECT_TRUE(reported("Error detected, eng3d pointglobal not empty!"));
    EXPECT_FALSE(reported("Error detected, eng3d faceglobal not empty!"));
    EXPECT_TRUE(poolsempty());
    kq_eng3d_end3d();
    kq_memarray_alloc(ptr_teng3d->facepool);
    kq_eng3d_begin3d();
    EXPECT_TRUE(reported("Error detected, eng3d faceglobal not empty!"));
    EXPECT_TRUE(poolsempty());
    kq_eng3d_end3d();
}

TEST_F(Eng3dFrame, PoolsThatRanOutGrowByAQuarterAtTheNextFrame)
{
    kq_eng3d_uninstall();
    kq_eng3d_install(0x20, 10);
    ptr_teng3d->vertexpoolranout = 1;
    kq_eng3d_begin3d();
    EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->vertexpool), 337);
    EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->facepool), 90);
    kq_eng3d_end3d();
    ptr_teng3d->facepoolranout = 1;
    kq_eng3d_begin3d();
    EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->vertexpool), 337);
    EXPECT_EQ(kq_memarray_getnbtotalcell(ptr_teng3d->facepool), 112);
    EXPECT_EQ(ptr_teng3d->vertexpoolranout + ptr_teng3d->facepoolranout, 0);
    kq_eng3d_end3d();
}

// With the profiler on, its overlay has a frame of its own before the present.
TEST_F(Eng3dFrame, FlushPresentsTheFrame)
{
    ptr_teng3d->fastprintline = 24;
    kq_eng3d_flush();
    EXPECT_EQ(backend->verbs(), std::vector<std::string>{"screenflush3d"});
    EXPECT_EQ(ptr_teng3d->fastprintline, 0);

    backend->calls.clear();
    kq_profile_enable();
    kq_eng3d_flush();
    EXPECT_EQ(backend->verbs(), (std::vector<std::string>{"render3dstart", "render3dstop", "screenflush3d"}));
    EXPECT_FALSE(reported("Error, kq_eng3d::end3d() was not called!"));

    kq_eng3d_begin3d();
    kq_eng3d_flush();
    EXPECT_TRUE(reported("Error, kq_eng3d::end3d() was not called!"));
    EXPECT_EQ(backend->verbs().back(), "screenflush3d");
    kq_eng3d_end3d();
}

TEST_F(Eng3dFrame, ClearScreenGoesToTheBackEnd)
{
    kq_eng3d_clearscreen();
    EXPECT_EQ(backend->verbs(), std::vector<std::string>{"render3dclearscreen"});
}

TEST_F(Eng3dFrame, AnEngineNotInstalledDrawsNothing)
{
    kq_eng3d_uninstall();
    backend->calls.clear();
    kq_eng3d_begin3d();
    kq_eng3d_update3d();
    kq_eng3d_end3d();
    kq_eng3d_flush();
    kq_eng3d_clearscreen();
    EXPECT_TRUE(backend->calls.empty());
    EXPECT_EQ(ptr_teng3d->displaynesting, 0);
}

} // namespace
