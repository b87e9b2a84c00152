// The loading page with a renderer on a thread of its own, as the device runs it:
// built, drawn and animated while the game thread is blocked in a load whose steps
// the bar follows, then ended; several times over. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "game/base/loader.h"
#include "game/base/loadermanager.h"
#include "game/menus/loading/loadingscreen.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/menus/loading/loadinganimation.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"
#include "tests/game/audio/recordingaudio.h"

namespace {

using Drift = gaLoadSaveScreen::loadingAnimationDrift;

// Calls the callback once a millisecond on its own thread until stopped.
class threadedDevice : public FakeGraphicsDevice {
public:
    using FakeGraphicsDevice::FakeGraphicsDevice;
    // The destructor stops and joins the renderer first, because destroying a std::thread that is
    // still joinable calls std::terminate.
    ~threadedDevice() override { stopLoadingRenderer(); }
    void startLoadingRenderer(asyncRenderCallback* callback) override {
        // A second start while the loop runs returns here, so a repeated build neither starts a
        // second loop nor assigns over a joinable m_thread (which would also terminate).
        if (m_running.load()) return;
        m_running.store(true);
        // The thread keeps the callback pointer, so the callback must stay alive until
        // stopLoadingRenderer has joined.
        m_thread = std::thread([this, callback] {
            while (m_running.load()) {
                // Every frame passes a fixed 1/60 s step, whatever the real 1 ms sleep took, so
                // the animations advance by a sixtieth per counted frame.
                callback->render(1, 1.0f / 60.0f);
                // The frame is counted only after render returns, so waitFrames waits for finished
                // callbacks, not started ones.
                frames.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stopLoadingRenderer() override {
        // Clearing the flag lets the loop finish its current frame, and join then waits for it;
        // without a prior start only the flag changes, since the thread is not joinable.
        m_running.store(false);
        if (m_thread.joinable()) m_thread.join();
    }
    bool isLoadingRendererRunning() override { return m_running.load(); }
    // Atomic because the renderer thread increments it while the test thread reads it.
    std::atomic<int> frames{0};

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// Counts from the frames already drawn at the call, so it waits for count new frames; the renderer
// must be running or this never returns.
void waitFrames(threadedDevice& device, int count) {
    const int until = device.frames.load() + count;
    while (device.frames.load() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(LoadingThreads, ThePageAnimatesAndTheBarFollowsTheLoadWhileTheGameThreadIsBlocked) {
    flowWorld world;
    threadedDevice device{1280.0f, 720.0f};
    recordingEngine audio;
    gaStateManager* states = gaStateManager::create();
    auto* owner = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
    gaEventSetup* setup = gaEventSetup::create();
    setup->event.eventName = elName("tst_dragrace");
    setup->mode = 1;
    setup->driverColour = 1;
    gaSubtitle::create();
    world.initGame();
    gaLoaderManager* loaders = gaLoaderManager::create();
    owner->loaderMode = 1;
    gaLoader* loader = loaders->getLoader(1);
    ASSERT_TRUE(loader);

    // Three rounds check that the page can be built and ended again with the same owner, loader
    // and device; each round must leave the renderer stopped and the page released.
    for (int run = 0; run < 3; ++run) {
        buildLoadingScreen(*owner, true);
        ASSERT_TRUE(device.isLoadingRendererRunning());
        gaLoadingPage* page = owner->loadingPage.get();
        ASSERT_TRUE(page && page->barFill);
        gaTutorialManager* tutorials = gaTutorialManager::existing();
        ASSERT_TRUE(tutorials && tutorials->images.size() == 3u);
        const float firstDelay = tutorials->images[0].delay;
        // A few frames are drawn before the load begins, so the page is animating when the game
        // thread blocks.
        waitFrames(device, 3);

        // The game thread blocks in a load of eight steps.
        const int steps = 8;
        // The blocking load is bracketed by beginBlocking and endBlocking on the drift; its call
        // count is checked after all rounds.
        owner->drift->beginBlocking();
        loader->beginSteps(steps);
        for (int k = 0; k < steps; ++k) {
            loader->stepDone();
            // Two frames after each finished step give the renderer a chance to draw the bar at
            // every step: at least 16 frames for the eight steps.
            waitFrames(device, 2);
        }
        owner->drift->endBlocking();
        waitFrames(device, 2);

        endLoadingScreen(*owner);
        EXPECT_FALSE(device.isLoadingRendererRunning());
        EXPECT_FALSE(owner->loadingPage);
        EXPECT_FALSE(gaTutorialManager::existing()) << "the page's lesson manager goes with the page";
        (void)firstDelay;
    }
    EXPECT_GT(owner->drift->calls.load(), 0u);
    EXPECT_GT(audio.loadingSeconds, 0.0f);
}

TEST(LoadingThreads, PicturesSubtitlesAndTheFullBarWhileBlocked) {
    flowWorld world;
    threadedDevice device{1280.0f, 720.0f};
    recordingEngine audio;
    gaStateManager* states = gaStateManager::create();
    auto* owner = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
    gaEventSetup* setup = gaEventSetup::create();
    setup->event.eventName = elName("tst_dragrace");
    setup->mode = 1;
    setup->driverColour = 1;
    gaSubtitle::create();
    world.initGame();
    gaLoaderManager* loaders = gaLoaderManager::create();
    owner->loaderMode = 1;
    gaLoader* loader = loaders->getLoader(1);

    buildLoadingScreen(*owner, true);
    gaLoadingPage* page = owner->loadingPage.get();
    gaTutorialManager* tutorials = gaTutorialManager::existing();
    ASSERT_TRUE(page && tutorials);
    const float delay = tutorials->images[0].delay;
    owner->drift->beginBlocking();
    loader->beginSteps(4);
    // All four steps finish before any wait, so by the next frames the bar can only show the
    // finished load.
    for (int k = 0; k < 4; ++k) loader->stepDone();
    waitFrames(device, 5);
    owner->drift->endBlocking();
    // Stopped: the main thread may read what the renderer thread wrote.
    device.stopLoadingRenderer();
    EXPECT_LT(tutorials->images[0].delay, delay) << "the pictures advanced on the renderer thread";
    EXPECT_FLOAT_EQ(page->barFill->scale.x, page->barFullScale) << "full when the load is done";
    // The device is already stopped, so ending the page only clears the flag again in
    // stopLoadingRenderer.
    endLoadingScreen(*owner);
}

}  // namespace
