// The frame passes over recorded views, checked on the call logs of the
// neighbours' doubles and of the device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/frames/renderpassdevice.h"
#include "platform/win/graphics/passes/screenquads.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/framepassdoubles.h"

using namespace hostgpu;
using namespace passtest;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Each reading adds 10 ticks, 1 us, and each sleep adds exactly its time, so pacing inside
// drawScene never waits on real time.
class TestClock : public wsPacingClock {
public:
    uint64_t readCounter() override { return now += 10; }
    double ticksPerMicrosecond() override { return 10.0; }
    void sleepMilliseconds(uint32_t ms) override { now += uint64_t(ms) * 10000; }
    uint64_t now = 0;
};

constexpr uint32_t kBlended = wsDrawItem::blended;
constexpr uint32_t kNoColour = wsDrawItem::noColourWrites;

// Builds a real wsRenderDevice for each test. The instance pointer is set before init so code
// reaching the device through wsRenderDevice::instance works during startup; then the pacing
// clock, the shared geometry buffer, the neighbour doubles and the current frame are attached, and
// device call logging is turned on last so setup calls are not counted.
class FramePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        rd->pacingClock = &clock;
        ASSERT_TRUE(createGeometryBuffer(*rd));
        neighbours.install(*rd);
        rd->currentFrame = &frame;
        rd->device->logCalls = true;
    }
    // Takes the setup apart in reverse: the frame pointer is dropped and the neighbours removed
    // first, views and the geometry buffer are released, and queued resources are flushed before
    // the device shuts down and the instance pointer is reset.
    void TearDown() override {
        rd->currentFrame = nullptr;
        Neighbours::uninstall(*rd);
        views.clear();
        rd->geometryBuffer.release();
        rd->resourceQueue.flush();
        rd->resourceQueue.releaseDevice();
        rd->shutdown();
        delete rd;
        wsRenderDevice::instance = nullptr;
    }

    // Makes a 64x64 view whose right and bottom are 63, the last pixel, with one
    // DrawLoggingContext under the view's name so each draw shows up as "draw <name>". views owns
    // the view, while frame.views keeps only a pointer to it.
    wsRenderView& addView(const char* name, int32_t kind, int32_t player, uint32_t flags = 0) {
        views.push_back(std::make_unique<wsRenderView>());
        wsRenderView& v = *views.back();
        std::snprintf(v.name, sizeof v.name, "%s", name);
        v.kind = kind;
        v.playerIndex = player;
        v.flags = flags;
        v.width = v.height = 64.0f;
        v.right = v.bottom = 63.0f;
        v.contextList.push_back(elSSP<wsVisualContext>(new DrawLoggingContext(neighbours.log, name)));
        frame.views.push_back(&v);
        return v;
    }
    // The item's kind goes into the top 16 bits of word 0 and its flags into word 1; the log
    // entries for depth items repeat this kind.
    static void addItem(wsRenderView& v, uint32_t kind, uint32_t flags) {
        wsDrawItem item;
        item.word[0] = kind << 16;
        item.word[1] = flags;
        item.word[3] = 0;
        v.drawItems3d.push_back(item);
    }
    const std::vector<std::string>& calls() const { return neighbours.log.calls; }
    // Counts logged device calls of one kind; when a is given, only those whose first argument
    // equals it, and ~0u means any argument.
    uint32_t deviceCalls(Call call, uint32_t a = ~0u) const {
        uint32_t n = 0;
        for (const CallRecord& r : rd->device->callLog) n += r.call == call && (a == ~0u || r.a == a);
        return n;
    }
    // Sets the window and the game area the way computeGameArea lays them out, with letterbox on.
    void letterboxed(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t aw, uint32_t ah) {
        rd->letterbox = true;
        rd->windowWidth = w;
        rd->windowHeight = h;
        rd->areaX = x;
        rd->areaY = y;
        rd->areaWidth = aw;
        rd->areaHeight = ah;
    }

    wsRenderDevice* rd = nullptr;
    TestClock clock;
    Neighbours neighbours;
    wsFrameRecord frame;
    std::vector<std::unique_ptr<wsRenderView>> views;
    PassLog& log = neighbours.log;
};

// A never-drawn view's items are not drawn, no player picture is captured and no fade is applied,
// yet overlay, scene capture and post effects still run in that order over the 1920x1080 area at y
// = 60, followed by the letterbox. The last device call draws 4 triangles, two bars of two, and
// the view index is back at 0 afterwards.
TEST_F(FramePassTest, FrameOfNeverDrawnViewsStillRunsPhaseOneAndTheLetterbox) {
    wsRenderView& a = addView("a", wsRenderView::kindNeverDrawn, 0, wsRenderView::flagScreenFades);
    addItem(a, 30, 0);
    a.fadeLevels[1] = 0.5f;
    letterboxed(1920, 1200, 0, 60, 1920, 1080);
    rd->drawScene(true);

    EXPECT_EQ(log.count("draw "), 0);
    EXPECT_EQ(log.count("fx capture player"), 0);
    EXPECT_EQ(log.count("fx fade"), 0);  // fade channel 1 only after a turn that took a view
    const int overlay = log.find("fx overlay");
    const int capture = log.find("fx capture scene", overlay);
    const int post = log.find("fx post 0 60 1920 1080", capture);
    const int letterbox = log.find("begin2D window", post);
    EXPECT_GE(overlay, 0);
    EXPECT_GT(capture, overlay);
    EXPECT_GT(post, capture);
    EXPECT_GT(letterbox, post);
    // The bars: one call of four triangles.
    ASSERT_FALSE(rd->device->callLog.empty());
    EXPECT_EQ(rd->device->callLog.back().call, Call::Draw);
    EXPECT_EQ(rd->device->callLog.back().b, 4u);
    EXPECT_EQ(neighbours.views.current, 0);
}

// Only player slot 2 has a player view, so only that slot is captured, and the single clear
// follows its turn. The game-area view draws after that capture.
TEST_F(FramePassTest, OnlyPlayerSlotsWithAPlayerViewAreCapturedAndCleared) {
    wsRenderView& p2 = addView("p2", wsRenderView::kindPlayer, 2);
    addItem(p2, 30, 0);
    wsRenderView& game = addView("game", wsRenderView::kindGameArea, 5);
    addItem(game, 30, 0);
    rd->drawScene(true);

    EXPECT_EQ(log.starting("fx capture player"), std::vector<std::string>{"fx capture player 2"});
    EXPECT_EQ(deviceCalls(Call::Clear), 1u);  // only after player 2's turn
    EXPECT_EQ(log.count("fx finish chain phase0"), 1);
    // The player view is drawn in phase 0, the game-area view in phase 1.
    const int p2Draw = log.find("draw p2");
    const int gameDraw = log.find("draw game");
    EXPECT_GE(p2Draw, 0);
    EXPECT_GT(gameDraw, log.find("fx capture player 2"));
}

// Tyre tracks, as a view extra, must run exactly once: before the first item flagged blended or
// no-colour, after every earlier item, or after the last item when all are opaque. A blended item
// carrying an extra bit such as 0x100000 still counts as blended.
TEST_F(FramePassTest, ViewExtrasRunOnceBeforeTheFirstBlendedOrNoColourItem) {
    struct Case {
        const char* name;
        std::vector<uint32_t> flags;  // per item, in drawn order
        int extrasBefore;             // index of the item the extras precede; -1 after the last
    };
    const Case cases[] = {
        {"all opaque", {0, 0, 0}, -1},
        {"blended tail", {0, kBlended, kBlended}, 1},
        {"no colour then blended", {0, kNoColour, kBlended | 0x100000}, 1},
        {"blended first", {kBlended, kBlended}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.views.clear();
        views.clear();
        log.calls.clear();
        wsRenderView& v = addView("v", wsRenderView::kindGameArea, 0, wsRenderView::flagTyreTracks);
        for (uint32_t f : c.flags) addItem(v, 30, f);
        // sorted = 1 keeps the items in the order given, so the item indices in each case match
        // the drawing order.
        v.sorted = 1;  // drawn in the order given
        rd->drawScene(true);
        ASSERT_EQ(log.count("tyres v"), 1);
        const int extras = log.find("tyres v");
        std::vector<int> draws;
        for (int i = log.find("draw v"); i >= 0; i = log.find("draw v", i + 1)) draws.push_back(i);
        ASSERT_EQ(draws.size(), c.flags.size());
        if (c.extrasBefore < 0) {
            EXPECT_GT(extras, draws.back());
        } else {
            EXPECT_LT(extras, draws[size_t(c.extrasBefore)]);
            if (c.extrasBefore > 0) EXPECT_GT(extras, draws[size_t(c.extrasBefore) - 1]);
        }
    }
}

// The extras run in a fixed order: tyre tracks, the view's shadow maps, the view effect, lights,
// chain capture and distortion. Without depth target 1 the lights step is left out, and with a
// capture tile set both chain capture and distortion are left out.
TEST_F(FramePassTest, ViewExtrasComeInOrderAndSkipWhatIsMissing) {
    wsRenderView& v = addView("v", wsRenderView::kindGameArea, 0,
                              wsRenderView::flagTyreTracks | wsRenderView::flagOwnShadowCasters);
    addItem(v, 30, 0);
    v.postEffectSettings.enabled[wsViewEffects::I] = 1;
    DrawLoggingContext light(log, "light");
    // The extra use keeps the lists from freeing this stack object; both lists are emptied at the
    // end for the same reason.
    light.addUse();  // owned here, never freed by the list
    v.lightList.push_back(&light);
    v.glowList.push_back(&light);
    FreeServices::distortion = true;

    struct Case {
        const char* name;
        bool target1;
        int32_t tile;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"everything", true, -1,
         {"tyres v", "view shadow maps v 0", "fx view effect", "fx lights v", "fx capture chain", "fx distortion v"}},
        {"no depth target 1", false, -1,
         {"tyres v", "view shadow maps v 0", "fx view effect", "fx capture chain", "fx distortion v"}},
        {"capture tile", true, 0, {"tyres v", "view shadow maps v 0", "fx view effect", "fx lights v"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target1) {
            ASSERT_TRUE(rd->createDepthPassTarget(1));
        } else {
            rd->releaseDepthPassTarget(1);
        }
        rd->captureTileIndex = c.tile;
        log.calls.clear();
        rd->drawViewExtras(v);
        EXPECT_EQ(log.calls, c.expected);
    }
    rd->captureTileIndex = -1;
    rd->releaseDepthPassTarget(1);
    v.lightList.clear();
    v.glowList.clear();
}

// Fade channel 0 runs once per player, over that player's last view: player 0 fades once, over
// "second", at 0.25, and player 1, at level 0, gets no fade.
TEST_F(FramePassTest, FadeChannelZeroOncePerPlayerOverItsLastView) {
    for (const char* name : {"first", "second"}) {
        wsRenderView& v = addView(name, wsRenderView::kindPlayer, 0, wsRenderView::flagScreenFades);
        v.fadeLevels[0] = 0.25f;
    }
    wsRenderView& other = addView("other", wsRenderView::kindPlayer, 1, wsRenderView::flagScreenFades);
    other.fadeLevels[0] = 0.0f;  // no fade for player 1
    rd->drawScene(true);
    EXPECT_EQ(log.starting("fx fade"), std::vector<std::string>{"fx fade second 0.25"});
}

// With a capture tile set, the player view's middle 2D layer still draws and the scene is captured
// as a tile, while the game-area view's middle layer is left out.
TEST_F(FramePassTest, CaptureTileDrawsOnlyThePlayerViewsMiddleLayer) {
    addView("player", wsRenderView::kindPlayer, 0);
    addView("hud", wsRenderView::kindGameArea, 0);
    for (int32_t tile : {-1, 0}) {
        SCOPED_TRACE(tile);
        rd->captureTileIndex = tile;
        log.calls.clear();
        rd->drawScene(true);
        EXPECT_EQ(log.count("layer2d player middle"), 1);
        EXPECT_EQ(log.count("layer2d hud middle"), tile < 0 ? 1 : 0);
        EXPECT_EQ(log.count("fx capture scene tile"), tile < 0 ? 0 : 1);
    }
    rd->captureTileIndex = -1;
}

// Two views each have counters 10 to 16. Counters 0 to 2 sum into visual3d, 3 into skeletal[1], 5
// and 6 into shadow, and counter 4 is not summed: for example 13 + 13 = 26 and 15 + 15 = 30.
TEST_F(FramePassTest, ScenePassSumsViewCountersButNotCounterFour) {
    for (const char* name : {"a", "b"}) {
        wsRenderView& v = addView(name, wsRenderView::kindGameArea, 0);
        for (int32_t i = 0; i < 7; ++i) v.statistics[i] = 10 + i;
    }
    rd->drawScene(true);
    const auto& c = rd->visualCounts;
    EXPECT_EQ(c.visual3d[0], 20u);
    EXPECT_EQ(c.visual3d[1], 22u);
    EXPECT_EQ(c.visual3d[2], 24u);
    EXPECT_EQ(c.skeletal[0], 0u);  // never set on the render side
    EXPECT_EQ(c.skeletal[1], 26u);
    EXPECT_EQ(c.shadow[0], 30u);
    EXPECT_EQ(c.shadow[1], 32u);
}

TEST_F(FramePassTest, ScenePassFeedsTheNeighboursInOrder) {
    frame.shadowCasters.resize(3, nullptr);
    frame.decals.resize(2, nullptr);
    // Casters are real contexts: the frame's list is sorted before drawing.
    std::vector<std::unique_ptr<DrawLoggingContext>> casters;
    for (int i = 0; i < 3; ++i) {
        casters.push_back(std::make_unique<DrawLoggingContext>(log, "caster"));
        // Sort keys are kept per hand-over buffer, so the key for the current buffer index is the
        // one the sort reads.
        casters.back()->sortKeys[rd->handOver.currentIndex()][0] = 3 - i;
        frame.shadowCasters[size_t(i)] = casters.back().get();
    }
    // Block 2 is named in both draw-primitive log entries, showing that the frame's block number
    // picks which block is drawn.
    frame.drawPrimBlock = 2;
    addView("dbg", wsRenderView::kindGameArea, 0, wsRenderView::flagDebugPrimitives);
    for (bool lastUse : {false, true}) {
        log.calls.clear();
        rd->drawScene(lastUse);
        // The scene pass begins with the frame effects, tyre preparation, shadow maps for the 3
        // casters, then decals for the frame's 2 entries, using the current buffer.
        const std::vector<std::string> head(log.calls.begin(), log.calls.begin() + 4);
        EXPECT_EQ(head, (std::vector<std::string>{"fx begin frame", "tyres prepare", "shadow maps 3",
                                                  "decals 2 buffer " + std::to_string(rd->handOver.currentIndex())}));
        // A last use of the frame empties its caster list, while a frame drawn again keeps it.
        EXPECT_EQ(frame.shadowCasters.size(), lastUse ? 0u : 3u);
        EXPECT_EQ(log.count("drawprim 3d 2"), 1);
        EXPECT_EQ(log.count("drawprim 2d 2"), 1);
        EXPECT_LT(log.find("drawprim 3d"), log.find("drawprim 2d"));
        // The world primitives draw through the draw-primitive shader (kind 7),
        // the screen ones through the 2D shader (kind 1).
        const int at3d = log.find("drawprim 3d"), at2d = log.find("drawprim 2d");
        ASSERT_GT(at3d, 0);
        ASSERT_GT(at2d, 0);
        EXPECT_EQ(log.calls[size_t(at3d - 1)].rfind("state 7 ", 0), 0u) << log.calls[size_t(at3d - 1)];
        EXPECT_EQ(log.calls[size_t(at2d - 1)].rfind("state 1 ", 0), 0u) << log.calls[size_t(at2d - 1)];
    }
    frame.shadowCasters.clear();
}

TEST_F(FramePassTest, CasterOrderingSortsTheFramesList) {
    std::vector<std::unique_ptr<DrawLoggingContext>> casters;
    const uint32_t b = rd->handOver.currentIndex();
    // Each row is the second-group flag and two keys. Following the caster rule, casters outside
    // the second group sort by the first key (2 before 5) and come first, then those in the second
    // group sort by the second key (-4 before 1), giving the order 2, 0, 3, 1.
    const int32_t keys[4][3] = {{0, 5, 0}, {1, 0, 1}, {0, 2, 0}, {1, 0, -4}};  // second group, first key, second key
    for (const auto& k : keys) {
        casters.push_back(std::make_unique<DrawLoggingContext>(log, "c"));
        casters.back()->secondGroup = uint8_t(k[0]);
        casters.back()->sortKeys[b][0] = k[1];
        casters.back()->sortKeys[b][1] = k[2];
        frame.shadowCasters.push_back(casters.back().get());
    }
    rd->drawScene(false);
    const std::vector<wsVisualContext*> expected = {casters[2].get(), casters[0].get(), casters[3].get(),
                                                    casters[1].get()};
    EXPECT_EQ(frame.shadowCasters, expected);
    frame.shadowCasters.clear();
}

// Only the game-area view's items reach the depth pre-pass; the never-drawn and player views'
// items are left out. Of v's items, 30, 32 and 33 are drawn, while 31, with no depth flag, and the
// blended 34 are not.
TEST_F(FramePassTest, DepthPrepassTablesTargetsAndItems) {
    wsRenderView& v = addView("v", wsRenderView::kindGameArea, 0);
    addView("never", wsRenderView::kindNeverDrawn, 0);
    addItem(*views.back(), 40, wsDrawItem::depthPrePass);
    addView("player", wsRenderView::kindPlayer, 0);
    addItem(*views.back(), 40, wsDrawItem::depthPrePass);
    addItem(v, 30, wsDrawItem::depthPrePass);
    addItem(v, 31, 0);  // not a depth item
    addItem(v, 32, wsDrawItem::alphaTest223NoColour);
    addItem(v, 33, wsDrawItem::alphaTest127);
    addItem(v, 34, kBlended);
    v.sorted = 1;

    struct Case {
        bool target1, target2, target1Wanted;
        int table;
        int alphaTestEntry;
    };
    // Per case: which depth targets exist, whether target 1 is wanted, the table the pass should
    // select and the entry used for the alpha-tested item. Neither target gives table 4, a wanted
    // target 1 alone gives table 2 with entry 17, and both targets with target 1 unwanted give
    // table 3.
    const Case cases[] = {{false, false, false, 4, 16}, {true, false, true, 2, 17}, {true, true, false, 3, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        for (uint32_t t : {1u, 2u}) rd->releaseDepthPassTarget(t);
        if (c.target1) ASSERT_TRUE(rd->createDepthPassTarget(1));
        if (c.target2) ASSERT_TRUE(rd->createDepthPassTarget(2));
        rd->depthPassTarget1Wanted = c.target1Wanted;
        log.calls.clear();
        rd->device->callLog.clear();
        Surface* before = nullptr;
        // getRenderTarget adds a reference; both surfaces are released at the end of the case.
        rd->device->getRenderTarget(0, &before);

        rd->drawDepthPrepass();

        // The pass selects its table first and resets it to 0 last, so later passes start from
        // table 0.
        EXPECT_EQ(log.calls.front(), "table " + std::to_string(c.table));
        EXPECT_EQ(log.calls.back(), "table 0");
        EXPECT_EQ(log.starting("depth"), (std::vector<std::string>{
                                             "depth v 30 00800000 shader set v",
                                             "depth v 32 00400000 shader set v",
                                             "depth v 33 01000000 shader set v",
                                         }));
        EXPECT_EQ(log.count("begin " + std::to_string(c.alphaTestEntry) + " v"), 1);
        EXPECT_EQ(log.count("begin 33"), 0);
        // Cleared to 0x00FF0000 first, the depth last; render target 0 as found.
        std::vector<CallRecord> clears;
        for (const CallRecord& r : rd->device->callLog)
            if (r.call == Call::Clear) clears.push_back(r);
        ASSERT_EQ(clears.size(), 2u);
        EXPECT_EQ(clears[0].a, CLEAR_TARGET);
        EXPECT_EQ(clears[0].b, 0x00FF0000u);
        EXPECT_EQ(clears[1].a & (CLEAR_TARGET | CLEAR_ZBUFFER), CLEAR_ZBUFFER);
        Surface* after = nullptr;
        rd->device->getRenderTarget(0, &after);
        EXPECT_EQ(before, after);
        Surface* one = nullptr;
        rd->device->getRenderTarget(1, &one);
        EXPECT_EQ(one, nullptr);
        if (before) before->release();
        if (after) after->release();
    }
    for (uint32_t t : {1u, 2u}) rd->releaseDepthPassTarget(t);
}

// Copying the colour target to the back buffer counts one draw call of two triangles both in
// statistics slot 8 and in the total slot 0. It releases savedBackBuffer, leaves the back buffer
// bound as target 0 and selects shader state 1 before the quad.
TEST_F(FramePassTest, PresentCopyCountsOnePostEffectCall) {
    Surface* back = nullptr;
    rd->device->getRenderTarget(0, &back);
    rd->savedBackBuffer = back;  // the pass takes over this reference
    rd->device->setRenderTarget(0, rd->effectTargetSurfaces[rd->effectTargetIndex[0]]);
    const auto postFx = rd->drawStatistics[8], total = rd->drawStatistics[0];
    rd->presentColourTarget();
    EXPECT_EQ(rd->drawStatistics[8].calls, postFx.calls + 1);
    EXPECT_EQ(rd->drawStatistics[8].triangles, postFx.triangles + 2);
    EXPECT_EQ(rd->drawStatistics[0].calls, total.calls + 1);
    EXPECT_EQ(rd->drawStatistics[0].triangles, total.triangles + 2);
    EXPECT_EQ(rd->savedBackBuffer, nullptr);
    EXPECT_LT(log.find("begin 1"), log.find("screen object 1"));
    EXPECT_GE(log.find("begin 1"), 0);
    Surface* now = nullptr;
    rd->device->getRenderTarget(0, &now);
    Surface* expected = nullptr;
    rd->device->getBackBuffer(0, &expected);
    EXPECT_EQ(now, expected);
    now->release();
    expected->release();
}

// With no neighbours installed, every flag on and null glow and light entries, the passes still
// draw both items. Only the pre-pass's two clears happen, because nothing was captured.
TEST_F(FramePassTest, PassesSkipMissingNeighbours) {
    Neighbours::uninstall(*rd);
    wsRenderView& v = addView("v", wsRenderView::kindPlayer, 0, 0x7FFFFFFFu);
    addItem(v, 30, wsDrawItem::depthPrePass);
    addItem(v, 30, kBlended);
    v.glowList.push_back(nullptr);
    v.lightList.push_back(nullptr);
    addView("w", wsRenderView::kindGameArea, 0, 0x7FFFFFFFu);
    letterboxed(2560, 1080, 320, 0, 1920, 1080);
    rd->drawDepthPrepass();
    rd->drawScene(true);
    // The items still draw; nothing was captured, so the player's picture was not cleared.
    EXPECT_EQ(log.count("draw v"), 2);
    EXPECT_EQ(deviceCalls(Call::Clear), 2u);  // the pre-pass's two clears only
    v.glowList.clear();
    v.lightList.clear();
}

TEST_F(FramePassTest, RefusedGeometryLockDrawsNothing) {
    // More quads than the shared index buffer holds: the lock is refused and
    // the text draws nothing, counts nothing and leaves the ring as it was.
    const std::string huge(70000, 'x');
    wsDebugTextRecord record;
    record.text = huge.c_str();
    frame.texts.push_back(record);
    rd->debugTextRows = 70;
    const auto debug = rd->drawStatistics[7];
    const wsGeometryRing before = rd->geometryBuffer.getRing();
    rd->drawDebugText();
    EXPECT_EQ(deviceCalls(Call::Draw), 0u);
    EXPECT_EQ(rd->drawStatistics[7].calls, debug.calls);
    EXPECT_EQ(rd->geometryBuffer.getRing().vertexOffset, before.vertexOffset);
    EXPECT_EQ(rd->geometryBuffer.getRing().indexOffset, before.indexOffset);
    // A text that fits still draws in one call afterwards.
    frame.texts[0].text = "fits";
    rd->drawDebugText();
    EXPECT_EQ(deviceCalls(Call::Draw), 1u);
    EXPECT_EQ(rd->drawStatistics[7].triangles, debug.triangles + 8);
}

TEST(ScreenQuads, ColourCopyQuadRunsHalfATexelPastEachCorner) {
    wsScreenVertex q[4];
    colourCopyQuad(1280, 720, q);
    // Texture coordinates run half a texel past each corner: 0.5 / 1280 in u and 0.5 / 720 in v,
    // on a full-window quad of white vertices at depth 0.
    const float du = 0.5f / 1280.0f, dv = 0.5f / 720.0f;
    EXPECT_FLOAT_EQ(q[0].x, 0.0f);
    EXPECT_FLOAT_EQ(q[2].x, 1280.0f);
    EXPECT_FLOAT_EQ(q[2].y, 720.0f);
    EXPECT_FLOAT_EQ(q[0].u, du);
    EXPECT_FLOAT_EQ(q[0].v, dv);
    EXPECT_FLOAT_EQ(q[2].u, 1.0f + du);
    EXPECT_FLOAT_EQ(q[2].v, 1.0f + dv);
    EXPECT_FLOAT_EQ(q[3].u, du);
    EXPECT_FLOAT_EQ(q[3].v, 1.0f + dv);
    for (const auto& v : q) {
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST(ScreenQuads, LetterboxBars) {
    struct Case {
        wsLetterboxArea area;
        bool on;
        uint32_t count;
        wsScreenRect bars[2];
    };
    // Bars are given as x0, y0 to x1, y1, with x1 and y1 exclusive: the bottom bar starts at 60 +
    // 1080 = 1140. An area that fills the window, or letterbox off, gives no bars.
    const Case cases[] = {
        {{1920, 1200, 0, 60, 1920, 1080}, true, 2, {{0, 0, 1920, 60}, {0, 1140, 1920, 1200}}},
        {{2560, 1080, 320, 0, 1920, 1080}, true, 2, {{0, 0, 320, 1080}, {2240, 0, 2560, 1080}}},
        {{1280, 720, 0, 0, 1280, 720}, true, 0, {}},
        {{1920, 1200, 0, 60, 1920, 1080}, false, 0, {}},
    };
    for (const Case& c : cases) {
        wsScreenRect bars[2] = {};
        ASSERT_EQ(letterboxBars(c.on, c.area, bars), c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(bars[i].x0, c.bars[i].x0);
            EXPECT_EQ(bars[i].y0, c.bars[i].y0);
            EXPECT_EQ(bars[i].x1, c.bars[i].x1);
            EXPECT_EQ(bars[i].y1, c.bars[i].y1);
        }
    }
}

TEST(ShadowScale, IndexOfTheScale) {
    // The scales 0.25, 0.5, 1, 2 and 4 give indices 0 to 4, and a value within a small tolerance,
    // 0.2500005, still matches 0. 3.0 and 0.2501 match none of them and give 2, the index of scale
    // 1.
    const std::pair<float, int32_t> cases[] = {{0.25f, 0}, {0.5f, 1}, {1.0f, 2}, {2.0f, 3},
                                               {4.0f, 4},  {3.0f, 2}, {0.2500005f, 0}, {0.2501f, 2}};
    for (const auto& [scale, index] : cases) EXPECT_EQ(shadowMapScaleIndexOf(scale), index) << scale;
}

}  // namespace
