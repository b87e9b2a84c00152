/*
 * Exercises the graphics device against a real frame hand-over, served by a render thread that
 * draws nothing. ThreadedRenderSide waits for work and answers commands, counting stop commands
 * and marking the hand-over stopped. It also counts game and loading frames, copies out picture
 * names and profile entries, and reports a fixed number of refresh intervals per frame. That
 * interval count is what endFrame later returns as the step count. The tests cover the single
 * instance, step counts, the loading renderer that records frames on its own thread, picture
 * requests during loading, shutdown, forwarding of profile timings and the copy of the environment
 * name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/frames/rendercommands.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/shaders/shaderworld.h"

namespace {

// A render thread that draws nothing: each frame lasts `intervals` refreshes
// and takes `drawMs` to draw (a software raster is slow).
class ThreadedRenderSide {
public:
    // The thread is started in the body, after every member, including the counters and vectors,
    // is already built, so loop() never sees them half made.
    explicit ThreadedRenderSide(wsFrameHandOver& handOver, uint32_t intervals, uint32_t drawMs = 0)
        : h(handOver), k(intervals), ms(drawMs) {
        thread = std::thread([this] { loop(); });
    }
    ~ThreadedRenderSide() { stop(); }
    // requestStop wakes waitForWork with stopped. A second call finds the thread no longer
    // joinable and only repeats the stop request, which lets a test stop early and the destructor
    // stop again.
    void stop() {
        h.requestStop();
        if (thread.joinable()) thread.join();
    }
    void loop() {
        for (;;) {
            switch (h.waitForWork()) {
                case wsFrameHandOver::Work::stopped: return;
                case wsFrameHandOver::Work::command:
                    // Only a stop command marks the hand-over stopped, but every command is
                    // finished with success.
                    if (h.command()->kind == wsRenderCommand::stop) {
                        stopCommands.fetch_add(1);
                        h.markStopped();
                    }
                    h.finishCommand(true);
                    break;
                case wsFrameHandOver::Work::frame:
                    if (h.frame()->loadingFrame) loadingFrames.fetch_add(1); else gameFrames.fetch_add(1);
                    if (h.frame()->screenshotRequested) pictures.push_back(h.frame()->screenshotName);
                    if (ms) host::sleepMilliseconds(ms);
                    for (const wsProfileRecord& r : h.frame()->profileEntries[0])
                        profileNames.push_back(std::string(r.name) + ":" + std::to_string(r.value) + ":" +
                                               std::to_string(r.value2));
                    // Reports k refreshes for this record. The game side gets this count back from
                    // endFrame when the record comes round to it again.
                    h.recordIntervals(k);
                    h.finishFrame();
                    break;
            }
        }
    }
    wsFrameHandOver& h;
    uint32_t k;
    uint32_t ms;
    std::atomic<int> gameFrames{0}, loadingFrames{0}, stopCommands{0};
    std::vector<std::string> profileNames;  // render thread only until joined
    std::vector<std::string> pictures;      // likewise: the names of the pictures drawn
    std::thread thread;
};

// Counts the loading renderer's calls to the screen callback. The count is atomic because the
// loading thread writes it while the test thread reads it.
class CountingScreen : public elGraphicsDevice::asyncRenderCallback {
public:
    void render(uint32_t, float) override { calls.fetch_add(1); }
    std::atomic<int> calls{0};
};

}  // namespace

// attachRenderer takes milliseconds, so 20 gives 0.02 seconds. With no hand-over, endFrame returns
// 1 at once. Deleting the device also clears the base-class instance.
TEST(GraphicsDevice, CreatedOnceAndFramesEndAtOnceWithoutARenderSide) {
    createGraphicsDevice();
    wsGraphicsDevice* device = wsGraphicsDevice::instance();
    ASSERT_NE(device, nullptr);
    createGraphicsDevice();
    EXPECT_EQ(wsGraphicsDevice::instance(), device);
    EXPECT_EQ(elGraphicsDevice::instance(), device);
    device->attachRenderer(nullptr, 20.0f);
    EXPECT_FLOAT_EQ(device->getFrameSeconds(), 0.02f);
    EXPECT_EQ(device->endFrame(), 1u);
    delete device;
    EXPECT_EQ(elGraphicsDevice::instance(), nullptr);
}

// With two records, the first two frame ends get records that nothing has drawn yet. The third
// reuses the first record, now drawn with 2 intervals, and returns 2. shutdown sends exactly one
// stop command.
TEST(GraphicsDevice, StepCountIsTheIntervalCountOfTheRecordsPreviousFrame) {
    wsFrameHandOver handOver;
    ThreadedRenderSide render(handOver, 2);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1000.0f / 60.0f);
    EXPECT_EQ(device.endFrame(), 1u) << "a record never drawn counts as 1";
    EXPECT_EQ(device.endFrame(), 1u);
    EXPECT_EQ(device.endFrame(), 2u);
    EXPECT_EQ(device.endFrame(), 2u);
    device.shutdown();
    EXPECT_EQ(render.stopCommands.load(), 1);
    EXPECT_GE(render.gameFrames.load(), 3);
}

// While the loading renderer runs, the game's endFrame records nothing and returns 1 without
// waiting. After it stops, no further loading frames arrive.
TEST(GraphicsDevice, LoadingRendererRecordsFramesAndEndFrameReturnsAtOnce) {
    wsFrameHandOver handOver;
    ThreadedRenderSide render(handOver, 1);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    CountingScreen screen;
    device.startLoadingRenderer(&screen);
    EXPECT_TRUE(device.isLoadingRendererRunning());
    // Polls up to 200 times at 2 ms for three loading frames and three callback calls, and then
    // checks only lower bounds.
    for (int i = 0; i < 200 && (render.loadingFrames.load() < 3 || screen.calls.load() < 3); ++i)
        host::sleepMilliseconds(2);
    EXPECT_GE(render.loadingFrames.load(), 3);
    EXPECT_GE(screen.calls.load(), 3);
    int gameFramesBefore = render.gameFrames.load();
    EXPECT_EQ(device.endFrame(), 1u);
    EXPECT_EQ(render.gameFrames.load(), gameFramesBefore) << "nothing is recorded by the game while loading";
    device.stopLoadingRenderer();
    EXPECT_FALSE(device.isLoadingRendererRunning());
    // The last loading frame may still be in the render side's hands; then nothing more.
    host::sleepMilliseconds(10);
    // Two readings 10 ms apart must match: a frame already handed over can finish before the first
    // reading, but none may come after it.
    int loading = render.loadingFrames.load();
    host::sleepMilliseconds(10);
    EXPECT_EQ(render.loadingFrames.load(), loading) << "stopped means no more loading frames";
    // The third end of frame waits for the record of the first, so that one was drawn.
    device.endFrame();
    device.endFrame();
    device.endFrame();
    EXPECT_GE(render.gameFrames.load(), gameFramesBefore + 1);
    device.shutdown();
}

// While the loading renderer records the frames, a picture the game asks for
// is taken by the renderer's next frame before the game's frame ends: the
// picture shows the page as that frame left it, not as the game's next update
// (a level load that runs ahead of a slow renderer) changes it, and no request
// is lost to a frame recorded while it was being made.
TEST(GraphicsDevice, APictureAskedForWhileLoadingIsTakenBeforeTheFrameEnds) {
    wsFrameHandOver handOver;
    // A 20 ms draw keeps the renderer slower than the request loop below, which is the case the
    // test is about.
    ThreadedRenderSide render(handOver, 1, 20);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    CountingScreen screen;
    device.startLoadingRenderer(&screen);
    const std::vector<std::string> names = {"page0", "page1", "page2", "page3"};
    for (const std::string& name : names) {
        device.requestWindowPicture(name.c_str());
        EXPECT_EQ(device.endFrame(), 1u);
        // If endFrame returned with the request still pending, a later loading frame, showing a
        // different page, could take the picture.
        EXPECT_EQ(0, device.screenshotRequested) << name << " is still waiting for a frame";
    }
    device.shutdown();
    // Joining the render thread makes pictures readable from this thread.
    render.stop();
    // Each name appears once and in order: no request was lost and none was taken twice.
    EXPECT_EQ(render.pictures, names);
}

TEST(GraphicsDevice, ShutdownStopsARunningLoadingRendererAndIsSafeTwice) {
    wsFrameHandOver handOver;
    ThreadedRenderSide render(handOver, 1);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    // Runs with no screen callback, and the loop waits for one loading frame, so shutdown meets a
    // renderer that is already running.
    device.startLoadingRenderer(nullptr);
    for (int i = 0; i < 200 && render.loadingFrames.load() < 1; ++i) host::sleepMilliseconds(2);
    device.shutdown();
    EXPECT_FALSE(device.isLoadingRendererRunning());
    EXPECT_EQ(render.stopCommands.load(), 1);
    EXPECT_TRUE(handOver.isStopRequested());
    device.shutdown();
    EXPECT_EQ(render.stopCommands.load(), 1);
    EXPECT_EQ(device.endFrame(), 1u) << "after shutdown a frame end never blocks";
    device.startLoadingRenderer(nullptr);
    EXPECT_FALSE(device.isLoadingRendererRunning()) << "no restart after shutdown";
}

// The first publish, made while flag 0x8 is still clear, is dropped, so only "update" arrives. The
// expected "update:6:5" shows that the sample's second number lands in value2 and its third in
// value.
TEST(GraphicsDevice, PublishedGameThreadTimingsTravelWithTheNextFrameWhileDebugFlag8IsSet) {
    wsFrameHandOver handOver;
    std::vector<std::string> seen;
    {
        ThreadedRenderSide render(handOver, 1);
        wsGraphicsDevice device;
        device.attachRenderer(&handOver, 1.0f);
        wsThreadProfile& game = getThreadProfiles()[0];
        game.samples = {{"early", 1, 2}};
        device.endFrame();
        publishThreadProfile(0);  // switch still off: dropped
        device.debugFlags = 0x8;
        device.endFrame();
        game.samples = {{"update", 5, 6}};
        publishThreadProfile(0);
        device.endFrame();  // carries the entry
        device.endFrame();
        device.endFrame();  // waits for the record that carried it
        device.shutdown();
        render.stop();
        // Copied only after render.stop() has joined, since the vector is written on the render
        // thread.
        seen = render.profileNames;
    }
    EXPECT_EQ(seen, std::vector<std::string>{"update:6:5"});
}

// At most 31 characters are kept: the 36-character name is cut after "01234", which is 26 letters
// plus 5 digits. A null name and an empty name both leave the name empty.
TEST(GraphicsDevice, TheEnvironmentNameReachesTheCubeMapSearchAsA32CharacterText) {
    wsGraphicsDevice device;
    const struct {
        const char* name;
        std::string kept;
    } cases[] = {
        {"tst_d1", "tst_d1"},
        {"fe", "fe"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
        {nullptr, ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        device.setEnvironmentName(c.name);
        EXPECT_EQ(wsCubeMapSource::environmentName, c.kept) << (c.name ? c.name : "(null)");
    }
}
