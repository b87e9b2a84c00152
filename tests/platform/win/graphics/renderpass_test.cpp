/*
 * Drives the render device's frame pass against the host GPU device, with time, focus and failures
 * under the fixture's control. Each fixture makes a wsRenderDevice, installs it as the singleton
 * and gives it a clock whose sleeps only advance a counter. Frames reach renderFrame through the
 * two-slot hand-over, filled the way a recording thread would fill them. The checks cover
 * presents, interval counts, lost-device waits and resets, display mode changes, commands, the
 * settings file and the dynamic geometry ring. TearDown takes apart shared state in a fixed order
 * before it deletes the device and clears the singleton.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/host/gpu/device.h"
#include "platform/host/window/window.h"
#include "platform/win/core/savedevice.h"
#include "platform/win/core/window.h"
#include "platform/win/graphics/displaysettingsfile.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/settingsowners.h"

using namespace hostgpu;
namespace fs = std::filesystem;

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Time moves only by sleeps (and a microsecond per reading), so the pacing
// never waits for real; the 50 ms sleeps of a lost device are counted.
class TestClock : public wsPacingClock {
public:
    // Adding 10 ticks per reading at 10 ticks per microsecond gives the one microsecond per
    // reading, so two readings are never equal and elapsed time is never zero.
    uint64_t readCounter() override { return now += 10; }
    double ticksPerMicrosecond() override { return 10.0; }
    void sleepMilliseconds(uint32_t ms) override {
        // One millisecond is 1000 µs × 10 ticks, so a 50 ms sleep adds 500000 ticks.
        now += uint64_t(ms) * 10000;
        // Only 50 ms sleeps are summed, so pacing sleeps of other lengths leave the lost-device
        // count alone: 50 after one lost frame, 100 after two.
        if (ms == 50) sleptMs += ms;
    }
    uint64_t now = 0;
    uint32_t sleptMs = 0;
};

// Counts how often the device reports loss and reset, and fails onReset while failuresLeft is
// above zero: with failuresLeft = 1 the first reset returns false and the second returns true.
struct FailingListener : wsLostDeviceCallback {
    FailingListener() : wsLostDeviceCallback(true) {}
    void onLost() override { ++lost; }
    bool onReset() override {
        ++resets;
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        return true;
    }
    int lost = 0, resets = 0, failuresLeft = 0;
};

class RenderPassTest : public ::testing::Test {
protected:
    // The singleton is set before init. The fake clock and a 60 Hz display interval of about
    // 16.667 ms are set only after init succeeds.
    void SetUp() override {
        rd = new wsRenderDevice();
        wsRenderDevice::instance = rd;
        ASSERT_TRUE(rd->init(nullptr, "-window", 1)) << rd->errorText;
        rd->pacingClock = &clock;
        rd->displayInterval = 1000.0f / 60.0f;
    }
    // Borrowed pointers are cleared first. The shared geometry buffer and the queued resources are
    // then released while the device still exists, and only after that come shutdown and delete.
    // The singleton is cleared last, so no later fixture sees a freed device.
    void TearDown() override {
        rd->postEffectTargets = nullptr;
        rd->passServices.shadows = nullptr;
        rd->geometryBuffer.release();
        rd->resourceQueue.flush();
        rd->resourceQueue.releaseDevice();
        rd->shutdown();
        delete rd;
        wsRenderDevice::instance = nullptr;
    }
    gfxtest::QualityOwner qualityOwner;
    gfxtest::ScaleOwner scaleOwner;
    // Tests that read qualityOwner or scaleOwner call this first, so the device's quality and
    // shadow-scale settings land in these owners.
    void seatOwners() { gfxtest::seatSettingsOwners(*rd, qualityOwner, scaleOwner); }
    // Hands one frame to the render side, as the recording side would.
    void submit(uint32_t clearColour, bool skip = false, uint32_t steps = 1) {
        // The slot is waited for before it is reset, because the render side may still hold the
        // record from two submissions ago. next then flips 0 → 1 → 0.
        uint32_t i = next;
        rd->handOver.waitForBuffer(i);
        records[i].reset();
        records[i].clearColour = clearColour;
        records[i].skip = skip ? 1 : 0;
        records[i].stepCount = steps;
        rd->handOver.submit(i, &records[i]);
        next ^= 1;
    }
    uint32_t readPixel(Surface* surface) {
        std::vector<uint8_t> pixels;
        EXPECT_EQ(rd->device->readSurface(surface, pixels), kOk);
        if (pixels.size() < 4) return 0;
        // The bytes are packed little-endian, so memory B, G, R, A = 00 FF 00 FF becomes
        // 0xFF00FF00. A short read has already failed the EXPECT above and yields 0.
        return uint32_t(pixels[0]) | uint32_t(pixels[1]) << 8 | uint32_t(pixels[2]) << 16 | uint32_t(pixels[3]) << 24;
    }
    void focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // The event carries the ID of the game window's SDL window, so the device sees that window
        // as put in the background or the foreground.
        e.window.windowID = SDL_GetWindowID(host::sdlWindow(wsWindow::instancePointer->window));
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        host::injectEvent(&e);
    }
    uint32_t resetCalls() const {
        uint32_t n = 0;
        // Only Reset entries count, and the log fills only while logCalls is true, so tests turn
        // logging on before the calls they want counted.
        for (const CallRecord& r : rd->device->callLog) n += r.call == Call::Reset;
        return n;
    }

    wsRenderDevice* rd = nullptr;
    TestClock clock;
    // Two records alternate through the hand-over, indexed by next, so one can be filled while the
    // other is drawn.
    wsFrameRecord records[2];
    uint32_t next = 0;
};

TEST_F(RenderPassTest, DrawsPresentsAndCountsIntervals) {
    const uint32_t presents = rd->device->presentCount();
    submit(0xFF00FF00u, false, 2);
    rd->renderFrame();
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
    EXPECT_EQ(rd->handOver.intervals(0), 1u);
    EXPECT_EQ(rd->handOver.currentIndex(), 1u);
    EXPECT_TRUE(rd->geometryBuffer.exists());
    EXPECT_EQ(rd->resourceQueue.getDevice(), rd->device);
    // renderClock advances by stepCount display intervals, converted from milliseconds to seconds:
    // 2 × 16.667 × 0.001 ≈ 0.0333.
    EXPECT_NEAR(rd->renderClock, 2 * rd->displayInterval * 0.001f, 1e-6f);
    // The scene target holds the frame's clear colour (A8R8G8B8 in memory: B, G, R, A).
    EXPECT_EQ(readPixel(rd->effectTargetSurfaces[rd->effectTargetIndex[0]]) & 0x00FFFFFFu, 0x0000FF00u);
    // The first lock of the next frame discards.
    wsGeometryLock lock;
    // The arguments are vertex count, format index 4 and index count. Both buffers must be
    // unlocked again before the next frame draws.
    rd->geometryBuffer.lock(lock, 4, 4, 6);
    ASSERT_TRUE(lock.locked);
    rd->geometryBuffer.getVertexBuffer()->unlock();
    rd->geometryBuffer.getIndexBuffer()->unlock();
    submit(0xFF0000FFu);
    rd->renderFrame();
    rd->geometryBuffer.lock(lock, 4, 4, 6);
    ASSERT_TRUE(lock.locked);
    // After the frame the ring starts over at vertex 0 instead of continuing after the earlier
    // lock.
    EXPECT_EQ(lock.firstVertex, 0u);
    EXPECT_EQ(rd->geometryBuffer.getVertexBuffer()->lastLockFlags() & LOCK_DISCARD, LOCK_DISCARD);
    rd->geometryBuffer.getVertexBuffer()->unlock();
    rd->geometryBuffer.getIndexBuffer()->unlock();
}

TEST_F(RenderPassTest, SkippedFrameIsReleasedWithoutPresent) {
    const uint32_t presents = rd->device->presentCount();
    submit(0, true);
    rd->renderFrame();
    // A skipped record presents nothing and counts no interval, yet currentIndex still moves to
    // slot 1, so the slot is handed back.
    EXPECT_EQ(rd->device->presentCount(), presents);
    EXPECT_EQ(rd->handOver.intervals(0), 0u);
    EXPECT_EQ(rd->handOver.currentIndex(), 1u);
}

TEST_F(RenderPassTest, LostDeviceInTheBackgroundWaitsThenResets) {
    rd->device->loseDevice();
    const uint32_t presents = rd->device->presentCount();
    submit(0);
    rd->renderFrame();
    // The first frame after loss marks the device lost, drops the shared geometry buffer and
    // sleeps exactly one 50 ms wait.
    EXPECT_TRUE(rd->deviceLost);
    EXPECT_EQ(rd->geometryBuffer.exists(), false);
    EXPECT_EQ(clock.sleptMs, 50u);

    focus(false);
    rd->device->allowReset();
    rd->device->logCalls = true;
    submit(0);
    rd->renderFrame();  // background: sleeps without trying a reset
    EXPECT_EQ(resetCalls(), 0u);
    EXPECT_EQ(clock.sleptMs, 100u);
    EXPECT_TRUE(rd->deviceLost);

    // Back in the foreground, a single renderFrame resets once, recreates the geometry buffer and
    // effect targets, and presents that same frame.
    focus(true);
    submit(0);
    rd->renderFrame();
    EXPECT_EQ(resetCalls(), 1u);
    EXPECT_FALSE(rd->deviceLost);
    EXPECT_TRUE(rd->geometryBuffer.exists());
    EXPECT_NE(rd->effectTargets[0], nullptr);
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
}

TEST_F(RenderPassTest, FailedRecreationDrawsNothingUntilARetrySucceeds) {
    FailingListener listener;
    rd->addLostDeviceCallback(&listener);
    // With one failure queued, the listener refuses the first recreation, so the reset succeeds
    // while the targets stay unmade.
    listener.failuresLeft = 1;
    rd->device->loseDevice();
    rd->device->allowReset();
    const uint32_t presents = rd->device->presentCount();
    submit(0);
    rd->renderFrame();
    // The device was reset but the targets could not be made: nothing drew.
    EXPECT_EQ(rd->device->presentCount(), presents);
    // deviceLost stays set together with resourcesMissing, so the next frame tries recreation
    // again even though the device itself is fine.
    EXPECT_TRUE(rd->deviceLost);
    EXPECT_TRUE(rd->resourcesMissing);
    EXPECT_EQ(rd->effectTargets[0], nullptr);
    EXPECT_FALSE(rd->device->isLost());  // while the device reports no loss

    submit(0);
    rd->renderFrame();  // the retry succeeds and the frame draws
    EXPECT_FALSE(rd->deviceLost);
    EXPECT_FALSE(rd->resourcesMissing);
    EXPECT_NE(rd->effectTargets[0], nullptr);
    EXPECT_TRUE(rd->geometryBuffer.exists());
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
    rd->removeLostDeviceCallback(&listener);
}

TEST_F(RenderPassTest, ResetMakesTheSharedGeometryBufferOnce) {
    rd->device->loseDevice();
    rd->device->allowReset();
    // Only the first vertex buffer made after the reset may succeed: a second
    // making of the shared buffer would fail and leave the frame undrawn.
    rd->device->failOnce(FailPoint::CreateVertexBuffer, kErrOutOfVideoMemory, 1);
    const uint32_t presents = rd->device->presentCount();
    submit(0);
    rd->renderFrame();
    // One present with the buffer in place shows that the single allowed vertex-buffer creation
    // was enough for the whole reset.
    EXPECT_FALSE(rd->deviceLost);
    EXPECT_FALSE(rd->resourcesMissing);
    EXPECT_TRUE(rd->geometryBuffer.exists());
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
}

TEST_F(RenderPassTest, EqualDisplayModeOnlyTakesTheDisplayFlag) {
    rd->device->logCalls = true;
    wsDisplaySettingsCommand c;
    c.width = rd->currentSettings.width;
    c.height = rd->currentSettings.height;
    c.multisampleCount = int32_t(rd->currentSettings.multisampleCount);
    c.fullScreen = rd->fullScreen;
    // Only displayFlag differs from the current mode: the command is accepted, the flag flips, and
    // no device Reset is logged.
    c.displayFlag = rd->displayFlag ? 0 : 1;
    const bool flagBefore = rd->displayFlag;
    EXPECT_TRUE(rd->executeCommand(c));
    EXPECT_NE(rd->displayFlag, flagBefore);
    EXPECT_EQ(resetCalls(), 0u);
}

TEST_F(RenderPassTest, DisplayChangeAndAltEnter) {
    wsDisplaySettingsCommand c;
    c.width = 1024;
    c.height = 768;
    c.multisampleCount = 1;  // not 2..16: no multisampling
    c.displayFlag = 1;
    // A new size updates the present parameters, the current settings, the window and game-area
    // sizes, and recreates the effect targets at width 1024.
    ASSERT_TRUE(rd->applyDisplaySettings(c));
    EXPECT_EQ(rd->presentParams.backBufferWidth, 1024u);
    EXPECT_EQ(rd->presentParams.multiSampleType, 0u);
    EXPECT_EQ(rd->currentSettings.width, 1024u);
    EXPECT_EQ(rd->windowWidth, 1024u);
    EXPECT_EQ(rd->areaHeight, 768u);
    EXPECT_FALSE(rd->deviceLost);
    EXPECT_NE(rd->effectTargets[0], nullptr);
    EXPECT_EQ(rd->effectTargets[0]->width(), 1024u);

    // Toggling keeps the 1024 back buffer and only flips the windowed flag, to 0 and then back to
    // 1.
    rd->toggleFullScreen();
    EXPECT_TRUE(rd->fullScreen);
    EXPECT_EQ(rd->presentParams.windowed, 0);
    EXPECT_EQ(rd->presentParams.backBufferWidth, 1024u);
    rd->toggleFullScreen();
    EXPECT_FALSE(rd->fullScreen);
    EXPECT_EQ(rd->presentParams.windowed, 1);

    // Frames still draw after the changes.
    const uint32_t presents = rd->device->presentCount();
    submit(0);
    rd->renderFrame();
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
}

TEST_F(RenderPassTest, DisplayChangeWhoseRecreationFailsRestoresTheMode) {
    FailingListener listener;
    rd->addLostDeviceCallback(&listener);
    // The failure hits the recreation that follows the mode change, so applyDisplaySettings
    // returns false and the mode falls back to the 1280 width that init set.
    listener.failuresLeft = 1;
    wsDisplaySettingsCommand c;
    c.width = 800;
    c.height = 600;
    EXPECT_FALSE(rd->applyDisplaySettings(c));
    EXPECT_EQ(rd->presentParams.backBufferWidth, 1280u);
    EXPECT_EQ(rd->currentSettings.width, 1280u);
    EXPECT_TRUE(rd->resourcesMissing);
    const uint32_t presents = rd->device->presentCount();
    submit(0);
    rd->renderFrame();  // recreated at the previous size, then drawn
    EXPECT_FALSE(rd->deviceLost);
    ASSERT_NE(rd->effectTargets[0], nullptr);
    EXPECT_EQ(rd->effectTargets[0]->width(), 1280u);
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
    rd->removeLostDeviceCallback(&listener);
}

TEST_F(RenderPassTest, RefusedDisplayChangeResetsAgainAtTheNextFrame) {
    struct Case {
        const char* name;
        bool holdTexture;  // the reset is refused because an object is still held
    };
    for (const Case& c : {Case{"failing reset", false}, Case{"object still held", true}}) {
        SCOPED_TRACE(c.name);
        Texture* held = nullptr;
        // A render-target texture in the default pool keeps the reset from going through; the
        // other case makes the reset call fail once instead.
        if (c.holdTexture)
            ASSERT_EQ(rd->device->createTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &held), kOk);
        else
            rd->device->failOnce(FailPoint::Reset, kErrNotAvailable);
        wsDisplaySettingsCommand change;
        change.width = 800;
        change.height = 600;
        EXPECT_FALSE(rd->applyDisplaySettings(change));
        EXPECT_EQ(rd->presentParams.backBufferWidth, 1280u);
        EXPECT_EQ(rd->currentSettings.width, 1280u);
        // A refused reset leaves the device waiting for one.
        EXPECT_EQ(rd->device->testCooperativeLevel(), kErrDeviceNotReset);
        // The texture is released before the next frame, so the renewed reset there can succeed.
        if (held) held->release();

        const uint32_t presents = rd->device->presentCount();
        submit(0);
        // This frame resets again at the restored 1280 size, recreates what it needs and presents.
        rd->renderFrame();
        EXPECT_FALSE(rd->deviceLost);
        EXPECT_EQ(rd->device->presentCount(), presents + 1);
        // The frame ended with the back buffer bound again, at the previous size.
        Surface* back = nullptr;
        Surface* bound = nullptr;
        ASSERT_EQ(rd->device->getBackBuffer(0, &back), kOk);
        ASSERT_EQ(rd->device->getRenderTarget(0, &bound), kOk);
        EXPECT_EQ(bound, back);
        EXPECT_EQ(back->width(), 1280u);
        bound->release();
        back->release();
    }
}

TEST_F(RenderPassTest, SmallCommands) {
    seatOwners();
    wsQualityCommand quality;
    quality.postEffectQuality = 3;
    quality.halfSpeedOption = 0;
    // 1000 is beyond what the device supports and is clamped to caps.maxAnisotropy.
    quality.maxAnisotropy = 1000;
    EXPECT_TRUE(rd->executeCommand(quality));
    EXPECT_EQ(rd->postEffectQuality(), 3);
    EXPECT_EQ(qualityOwner.value, 3) << "kept by its owner";
    EXPECT_FALSE(rd->halfSpeedOption);
    EXPECT_EQ(rd->maxAnisotropyLimit, rd->caps.maxAnisotropy);

    struct ScaleCase {
        int32_t index;
        float scale;
    } scales[] = {{0, 0.25f}, {1, 0.5f}, {2, 1.0f}, {3, 2.0f}, {4, 4.0f}, {7, 1.0f}, {-1, 1.0f}};
    for (const auto& s : scales) {
        wsShadowScaleCommand command;
        command.scaleIndex = s.index;
        EXPECT_TRUE(rd->executeCommand(command));
        EXPECT_FLOAT_EQ(rd->shadowMapScale(), s.scale) << s.index;
        EXPECT_FLOAT_EQ(scaleOwner.scale, s.scale) << s.index;
    }

    wsRenderCommand unknown{6};
    // executeCommand returns false for a kind it does not handle, and that must not be taken as a
    // stop request.
    EXPECT_FALSE(rd->executeCommand(unknown));
    EXPECT_FALSE(rd->handOver.isStopRequested());
}

TEST_F(RenderPassTest, LevelSetUpAndUnload) {
    wsLevelSetUpCommand setUp;
    setUp.halfSpeedAllowed = 1;
    // The set-up command also resets renderClock, from 5.0 here to 0.
    setUp.depthPassTarget2Wanted = 1;  // implies target 1
    rd->renderClock = 5.0f;
    EXPECT_TRUE(rd->executeCommand(setUp));
    EXPECT_TRUE(rd->halfSpeedAllowed);
    EXPECT_TRUE(rd->depthPassTarget1Wanted);
    EXPECT_TRUE(rd->depthPassTarget2Wanted);
    EXPECT_EQ(rd->renderClock, 0.0f);
    EXPECT_NE(rd->depthPassTargets[1], nullptr);
    EXPECT_NE(rd->depthPassTargets[2], nullptr);

    wsLevelUnloadCommand unload;
    // Unloading clears both flags and releases both depth-pass targets.
    EXPECT_TRUE(rd->executeCommand(unload));
    EXPECT_FALSE(rd->halfSpeedAllowed);
    EXPECT_FALSE(rd->depthPassTarget1Wanted);
    EXPECT_EQ(rd->depthPassTargets[1], nullptr);
    EXPECT_EQ(rd->depthPassTargets[2], nullptr);

    // Set up while the device is lost: the new targets are released again.
    submit(0);
    // The first frame draws normally. The second, after loseDevice, puts the device into the lost
    // state.
    rd->renderFrame();
    rd->device->loseDevice();
    submit(0);
    rd->renderFrame();
    ASSERT_TRUE(rd->deviceLost);
    setUp.depthPassTarget2Wanted = 0;
    setUp.depthPassTarget1Wanted = 1;
    // While the device is lost, targets the set-up makes are released at once, so slot 1 stays
    // empty until a reset.
    EXPECT_TRUE(rd->executeCommand(setUp));
    EXPECT_EQ(rd->depthPassTargets[1], nullptr);
    // The reset brings back what the level wants.
    rd->device->allowReset();
    submit(0);
    // The reset recreates only what the latest set-up asked for: target 1 but not target 2.
    rd->renderFrame();
    EXPECT_FALSE(rd->deviceLost);
    EXPECT_NE(rd->depthPassTargets[1], nullptr);
    EXPECT_EQ(rd->depthPassTargets[2], nullptr);
}

TEST_F(RenderPassTest, CommandsTravelThroughTheHandOverAndStopEndsIt) {
    seatOwners();
    std::atomic<bool> done{false};
    bool qualityResult = false, stopResult = false;
    // sendCommand on this thread is answered by renderFrame on the main thread. The quality
    // command and then the stop each go through the hand-over.
    std::thread game([&] {
        wsQualityCommand quality;
        quality.postEffectQuality = 9;
        qualityResult = rd->sendCommand(quality);
        wsStopCommand stop;
        stopResult = rd->sendCommand(stop);
        done = true;
    });
    // Up to 100 frames are drawn until the sender finishes, so a lost command ends the loop rather
    // than hanging.
    for (int i = 0; i < 100 && !done.load(); ++i) rd->renderFrame();
    game.join();
    EXPECT_TRUE(qualityResult);
    EXPECT_TRUE(stopResult);
    EXPECT_EQ(rd->postEffectQuality(), 9);
    EXPECT_TRUE(rd->handOver.isStopRequested());
    wsQualityCommand late;
    // After a stop, further commands are refused.
    EXPECT_FALSE(rd->sendCommand(late));
    rd->renderFrame();  // returns at once
    // A fresh stop request is cleared by shutdown along with the rest of the device state.
    rd->requestStop();
    rd->shutdown();  // the stop is cleared with the rest
    EXPECT_FALSE(rd->stopRequested);
    EXPECT_FALSE(rd->handOver.isStopRequested());
}

TEST_F(RenderPassTest, WritesTheSettingsInUse) {
    // The folder is named after the process ID, so parallel runs don't share it. It is removed
    // before and after, and XDG_DATA_HOME points the save device into it.
    fs::path root = fs::temp_directory_path() / ("pelmar-rp-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    wsSaveDevice save;
    // resolveFolder returns 0 on success, and the settings file is read back from that same
    // folder.
    ASSERT_EQ(save.resolveFolder(), 0);
    seatOwners();
    rd->halfSpeedOption = false;
    scaleOwner.scale = 2.0f;
    rd->perViewSettings[11] = 7;
    ASSERT_TRUE(rd->writeDisplaySettings());
    wsDisplaySettingsFile back;
    ASSERT_EQ(readDisplaySettingsFile(save, back), wsDisplaySettingsRead::loaded);
    // The file holds the settings in use: the 1280 × 720 mode from init and the values set just
    // above.
    EXPECT_EQ(back.width, 1280u);
    EXPECT_EQ(back.height, 720u);
    EXPECT_FALSE(back.fullScreen());
    EXPECT_FALSE(back.halfSpeed());
    EXPECT_FLOAT_EQ(back.shadowScale, 2.0f);
    EXPECT_EQ(back.perViewSettings[11], 7);
    fs::remove_all(root);
}

TEST_F(RenderPassTest, NothingSubmittedReturnsAfterABoundedWait) {
    const uint32_t presents = rd->device->presentCount();
    // Nothing else submits: the call coming back at all shows the wait ends
    // on its own (how long it took depends on the machine's load, so it is
    // not measured here).
    rd->renderFrame();
    EXPECT_EQ(rd->device->presentCount(), presents);
    // With no submitted frame, nothing presents and currentIndex stays 0, so no slot was consumed.
    EXPECT_EQ(rd->handOver.currentIndex(), 0u);
    // A frame that arrives afterwards is drawn as usual.
    submit(0);
    rd->renderFrame();
    EXPECT_EQ(rd->device->presentCount(), presents + 1);
}

TEST_F(RenderPassTest, HalfSpeedHoldsGameFramesButNotLoadingFrames) {
    struct Case {
        bool allowed, option, loading;
        uint32_t intervals;
    } cases[] = {{true, true, false, 2}, {true, true, true, 1}, {false, true, false, 1}, {true, false, false, 1}};
    for (const Case& c : cases) {
        rd->halfSpeedAllowed = c.allowed;
        rd->halfSpeedOption = c.option;
        uint32_t i = next;
        rd->handOver.waitForBuffer(i);
        records[i].reset();
        records[i].loadingFrame = c.loading ? 1 : 0;
        // The record is filled by hand, as in submit, so that loadingFrame can be set.
        rd->handOver.submit(i, &records[i]);
        next ^= 1;
        rd->renderFrame();
        EXPECT_EQ(rd->handOver.intervals(i), c.intervals) << c.allowed << c.option << c.loading;
        EXPECT_EQ(rd->lastIntervals(), c.intervals);
    }
}

TEST_F(RenderPassTest, GeometryBufferRingOnTheDevice) {
    wsDynamicGeometryBuffer buffer;
    // Room for ten 24-byte vertices and twelve indices.
    ASSERT_EQ(buffer.create(false, 240, 12, rd->device), kOk);
    EXPECT_EQ(buffer.getVertexBuffer()->usage() & (USAGE_DYNAMIC | USAGE_WRITEONLY | USAGE_DONOTCLIP),
              USAGE_DYNAMIC | USAGE_WRITEONLY | USAGE_DONOTCLIP);
    auto unlock = [&] {
        buffer.getVertexBuffer()->unlock();
        buffer.getIndexBuffer()->unlock();
    };
    struct Step {
        uint32_t vertices, indices;
        uint32_t firstVertex, firstIndex;
        uint32_t vertexFlags, indexFlags;
    } steps[] = {
        {4, 6, 0, 0, LOCK_DISCARD, LOCK_DISCARD},
        {4, 3, 4, 6, LOCK_NOOVERWRITE, LOCK_NOOVERWRITE},
        {4, 3, 0, 9, LOCK_DISCARD, LOCK_NOOVERWRITE},  // vertices wrap, indices still fit
        {2, 1, 4, 0, LOCK_NOOVERWRITE, LOCK_DISCARD},  // now the indices wrap
    };
    for (const Step& st : steps) {
        wsGeometryLock lock;
        buffer.lock(lock, st.vertices, 4, st.indices);
        ASSERT_TRUE(lock.locked);
        EXPECT_EQ(lock.firstVertex, st.firstVertex);
        EXPECT_EQ(lock.firstIndex, st.firstIndex);
        EXPECT_EQ(buffer.getVertexBuffer()->lastLockFlags() & (LOCK_DISCARD | LOCK_NOOVERWRITE), st.vertexFlags);
        EXPECT_EQ(buffer.getIndexBuffer()->lastLockFlags() & (LOCK_DISCARD | LOCK_NOOVERWRITE), st.indexFlags);
        unlock();
    }
    // More than the whole buffer is refused, not written past its end.
    wsGeometryLock tooBig;
    // 11 vertices exceed the capacity of 10; the next lock's 13 indices exceed 12.
    buffer.lock(tooBig, 11, 4, 1);
    EXPECT_FALSE(tooBig.locked);
    EXPECT_EQ(tooBig.vertices, nullptr);
    buffer.lock(tooBig, 1, 4, 13);
    EXPECT_FALSE(tooBig.locked);
    buffer.lock(tooBig, 1, 99, 1);  // unknown format
    EXPECT_FALSE(tooBig.locked);

    // A draw without a texture binds the blank texture on stage 0.
    wsGeometryLock lock;
    buffer.lock(lock, 3, 4, 3);
    ASSERT_TRUE(lock.locked);
    // Indices are absolute vertex numbers, so they are offset by firstVertex.
    for (uint32_t i = 0; i < 3; ++i) lock.indices[i] = lock.firstVertex + i;
    unlock();
    rd->setTexture(0, nullptr);
    rd->device->beginScene();
    // (No shaders are bound here, so the device refuses the draw itself.)
    buffer.draw(nullptr, PT_TRIANGLELIST, lock, lock.firstIndex, 1);
    rd->device->endScene();
    // The blank texture, the stream and format index 4 are bound even though the device then
    // refuses the draw.
    EXPECT_EQ(rd->textureCache[0], rd->blankTexture);
    EXPECT_EQ(rd->boundVertexBuffer, buffer.getVertexBuffer());
    EXPECT_EQ(rd->boundFormatIndex, 4);
    // The streams are cleared before release, so the device's cached vertex buffer no longer names
    // this buffer.
    rd->setGeometryStreams(nullptr, 0, nullptr, 0);

    buffer.release();
    EXPECT_FALSE(buffer.exists());
    // Release also zeroes the ring's capacity, so a later lock has no room until create is called
    // again.
    EXPECT_EQ(buffer.getRing().vertexCapacity, 0u);
}

TEST_F(RenderPassTest, ReadsTheSettingsFileAtStart) {
    seatOwners();
    fs::path root = fs::temp_directory_path() / ("pelmar-rs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    wsSaveDevice save;
    ASSERT_EQ(save.resolveFolder(), 0);
    wsDisplaySettingsFile file;
    file.width = 1920;
    file.height = 1200;
    // Only the full-screen flag is set, so displayFlag and half speed read back as false.
    file.flags = wsDisplaySettingsFile::flagFullScreen;
    file.maxAnisotropy = 1000;
    file.postEffectQuality = 4;
    file.shadowScale = 0.5f;
    file.perViewSettings[3] = 9;
    ASSERT_TRUE(writeDisplaySettingsFile(save, file));
    rd->letterbox = true;
    ASSERT_TRUE(rd->readDisplaySettings());
    EXPECT_EQ(rd->windowWidth, 1920u);
    // With letterboxing, 1080 is 1920 × 9 / 16, and 60 is half of the 1200 − 1080 rows left over.
    EXPECT_EQ(rd->areaHeight, 1080u);
    EXPECT_EQ(rd->areaY, 60u);
    EXPECT_TRUE(rd->fullScreen);
    EXPECT_FALSE(rd->displayFlag);
    EXPECT_FALSE(rd->halfSpeedOption);
    EXPECT_EQ(rd->maxAnisotropyLimit, rd->caps.maxAnisotropy);
    EXPECT_EQ(rd->postEffectQuality(), 4);
    EXPECT_FLOAT_EQ(rd->shadowMapScale(), 0.5f);
    EXPECT_EQ(rd->perViewSettings[3], 9u);
    // A scale that cannot be used keeps the one in use.
    file.shadowScale = -1.0f;
    ASSERT_TRUE(writeDisplaySettingsFile(save, file));
    ASSERT_TRUE(rd->readDisplaySettings());
    EXPECT_FLOAT_EQ(rd->shadowMapScale(), 0.5f);
    fs::remove_all(root);
}

}  // namespace
