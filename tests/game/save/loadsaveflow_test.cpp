// The load/save state run in-process with scripted answers: the first start,
// playing without saves, a damaged file kept until replaced, failed writes, deleting, the timers
// and the music that follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/audio/music.h"
#include "engine/core/clock.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/menus/loading/loadinganimation.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakeinput.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"
#include "tools/savewriter.h"

namespace {

// A loading renderer with a thread of its own, as the device has.
class threadedGraphicsDevice : public FakeGraphicsDevice {
public:
    ~threadedGraphicsDevice() override { stopLoadingRenderer(); }
    void startLoadingRenderer(asyncRenderCallback* callback) override {
        if (running) return;
        running = true;
        stopping.store(false);
        thread = std::thread([this, callback] {
            while (!stopping.load()) {
                callback->render(1, 1.0f / 60.0f);
                renders.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    void stopLoadingRenderer() override {
        if (!running) return;
        stopping.store(true);
        thread.join();
        running = false;
    }
    bool isLoadingRendererRunning() override { return running; }

    std::atomic<int> renders{0};

private:
    bool running = false;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// A loader that takes a while, noting whether the flow marked itself blocked.
class slowLoader : public gaLoader {
public:
    explicit slowLoader(gaLoadSaveScreen* screen) : gaLoader(kInGame), m_screen(screen) {}
    void load() override {
        blockedWhileLoading = m_screen->drift->isBlocking();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stage = kLoaded;
    }
    bool blockedWhileLoading = false;

private:
    gaLoadSaveScreen* m_screen;
};

class LoadSaveFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savingInProgress.store(0);
        savingTextHold.store(0.0f);
        minimumShowTime.store(0.0f);
        loadingTextLevel.store(1.0f);
        savingTextLevel.store(0.0f);
        loadElapsed.store(0.0f);
        loadExpected.store(0.0f);
        save = gaSaveGame::create();
        setup = gaEventSetup::create();
        states = gaStateManager::create();
        screen = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
    }
    void request(int32_t action, int32_t loader = 3, int32_t next = kStateHub) {
        screen->request(action, loader, next, true, true);
    }
    // Updates until the next state is current or a prompt waits; the count.
    int run(int32_t next = kStateHub) {
        for (int i = 1; i <= 1000; ++i) {
            states->update();
            if (states->currentId() == next || !screen->currentPrompt().empty()) return i;
        }
        return -1;
    }
    void answer(int32_t button) { screen->chooseButton(button); }
    std::vector<uint8_t> writerFile() {
        savewriter::Profile p;
        p.itemCount = static_cast<uint32_t>(save->progression->itemStates.size());
        p.eventCount = static_cast<uint32_t>(save->progression->eventRecords.size());
        p.values["settings.musicVolume"] = 4;
        std::vector<uint8_t> bytes;
        savewriter::encodeFile(p, bytes);
        return bytes;
    }
    bool fileLoadsGood() {
        gaSaveGame reread(static_cast<uint32_t>(save->progression->itemStates.size()),
                          static_cast<uint32_t>(save->progression->eventRecords.size()));
        return reread.load();
    }

    flowWorld world;
    memorySaveDevice device;
    gaSaveGame* save = nullptr;
    gaEventSetup* setup = nullptr;
    gaStateManager* states = nullptr;
    gaLoadSaveScreen* screen = nullptr;
};

TEST_F(LoadSaveFlowTest, FirstStartAsksAndCreatesAGoodFullSizeFile) {
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    EXPECT_EQ("QueryCreateSave", screen->currentPrompt());
    EXPECT_TRUE(device.files.empty());
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(), 0);
    EXPECT_EQ(kStateHub, states->currentId());
    ASSERT_EQ(1u, device.files.count("save.bin"));
    EXPECT_EQ(save->getFileSize("save.bin"), device.files["save.bin"].size());
    EXPECT_TRUE(fileLoadsGood());
    EXPECT_FALSE(save->isDirty());
    EXPECT_FALSE(device.busy);
}

TEST_F(LoadSaveFlowTest, PlayerZerosConfirmAndBackAnswer) {
    FakeInputManager input;
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    input.devices[0].pressed = elButtonB;
    states->update();
    EXPECT_EQ("QueryContinueWithoutSaves", screen->currentPrompt());
    input.devices[0].pressed = elButtonB;
    states->update();
    EXPECT_EQ("QueryCreateSave", screen->currentPrompt());
    input.devices[0].pressed = elButtonA;
    ASSERT_GT(run(), 0);
    EXPECT_EQ(1u, device.files.count("save.bin"));
    EXPECT_EQ((std::vector<std::string>{"QueryCreateSave", "QueryContinueWithoutSaves", "QueryCreateSave"}),
              screen->prompts);
}

TEST_F(LoadSaveFlowTest, PlayingWithoutSavesWritesNothing) {
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    answer(gaLoadSaveScreen::kButtonSecond);
    run();
    EXPECT_EQ("QueryContinueWithoutSaves", screen->currentPrompt());
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(), 0);
    EXPECT_TRUE(save->savingSuspended);
    // A later event start with a changed profile writes nothing either.
    save->settings.dirty = 1;
    request(gaLoadSaveScreen::kSaveWhenDirty, 3, kStateRace);
    ASSERT_GT(run(kStateRace), 0);
    EXPECT_TRUE(device.files.empty());
    EXPECT_EQ(0, device.writes);
    EXPECT_TRUE(save->settings.dirty);
}

TEST_F(LoadSaveFlowTest, ADamagedFileIsShownKeptAndReplaced) {
    std::vector<uint8_t> bad = writerFile();
    savewriter::flipBit(bad, 448 * 8 + 100);
    device.files["save.bin"] = bad;
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    EXPECT_EQ("NAND_07", screen->currentPrompt());
    answer(gaLoadSaveScreen::kButtonFirst);
    run();
    EXPECT_EQ("QueryCreateSave", screen->currentPrompt());
    // Kept until the new file replaces it whole.
    EXPECT_EQ(bad, device.files["save.bin"]);
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(), 0);
    EXPECT_TRUE(fileLoadsGood());
    EXPECT_EQ(10, save->settings.musicVolume);
}

TEST_F(LoadSaveFlowTest, AGoodFileLoadsWithoutAPrompt) {
    device.files["save.bin"] = writerFile();
    request(gaLoadSaveScreen::kCheckAndLoad);
    ASSERT_GT(run(), 0);
    EXPECT_TRUE(screen->prompts.empty());
    EXPECT_EQ(4, save->settings.musicVolume);
    EXPECT_TRUE(save->profileActive);
}

TEST_F(LoadSaveFlowTest, NothingDirtyLeavesTheFileAlone) {
    device.files["save.bin"] = writerFile();
    request(gaLoadSaveScreen::kCheckAndLoad);
    ASSERT_GT(run(), 0);
    const int opens = device.opens;
    const std::vector<uint8_t> before = device.files["save.bin"];
    request(gaLoadSaveScreen::kSaveWhenDirty, 3, kStateRace);
    ASSERT_GT(run(kStateRace), 0);
    EXPECT_EQ(opens, device.opens);
    EXPECT_EQ(before, device.files["save.bin"]);

    // A change is saved on the next pass.
    save->settings.musicVolume = 2;
    save->settings.dirty = 1;
    request(gaLoadSaveScreen::kSaveWhenDirty, 3, kStateHub);
    ASSERT_GT(run(kStateHub), 0);
    EXPECT_FALSE(save->isDirty());
    EXPECT_NE(before, device.files["save.bin"]);
}

TEST_F(LoadSaveFlowTest, FailedWritesReturnToTheCreatePrompt) {
    // A create that fails.
    device.failCreate = true;
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    answer(gaLoadSaveScreen::kButtonFirst);
    run();
    EXPECT_EQ("QueryCreateSave", screen->currentPrompt());
    EXPECT_EQ(2u, screen->prompts.size());
    EXPECT_TRUE(device.files.empty());
    device.failCreate = false;
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(), 0);
    const std::vector<uint8_t> good = device.files["save.bin"];

    // A save that fails keeps the old file; creating again writes the
    // profile in memory, not a fresh one.
    save->settings.musicVolume = 3;
    save->settings.dirty = 1;
    device.failCommit = true;
    request(gaLoadSaveScreen::kSaveWhenDirty, 3, kStateRace);
    run(kStateRace);
    EXPECT_EQ("QueryCreateSave", screen->currentPrompt());
    EXPECT_EQ(good, device.files["save.bin"]);
    device.failCommit = false;
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(kStateRace), 0);
    gaSaveGame reread(static_cast<uint32_t>(save->progression->itemStates.size()),
                      static_cast<uint32_t>(save->progression->eventRecords.size()));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(3, reread.settings.musicVolume);
}

TEST_F(LoadSaveFlowTest, DeletingRunsTheCheckAfterwards) {
    device.files["save.bin"] = writerFile();
    request(gaLoadSaveScreen::kDeleteFiles);
    run();
    EXPECT_EQ(0u, device.files.count("save.bin"));
    EXPECT_EQ("QueryCreateSave", screen->currentPrompt());
}

TEST_F(LoadSaveFlowTest, ExitMusicFollowsTheLoader) {
    const struct {
        int32_t loader;
        int32_t colour;
        const char* music;
    } cases[] = {{1, 0, "be_green"}, {1, 1, "be_blue"}, {1, 2, "be_yellow"}, {1, 3, "be_red"},
                 {0, 3, "fe"},       {3, 1, "fe"},      {4, 2, "fe"}};
    gaSaveGame::destroy();
    for (const auto& c : cases) {
        setup->driverColour = c.colour;
        request(gaLoadSaveScreen::kNothing, c.loader, kStateHub);
        ASSERT_GT(run(), 0) << c.loader;
        EXPECT_EQ(c.music, screen->exitMusic) << c.loader << " " << c.colour;
        states->requestState(kStateRace);
        states->update();
    }
}

// The fades the flow starts, as the host recorded them.
std::vector<std::string> fadesIn(const std::vector<std::string>& calls) {
    std::vector<std::string> fades;
    for (const std::string& c : calls)
        if (c.rfind("fade ", 0) == 0 || c.rfind("snap ", 0) == 0) fades.push_back(c);
    return fades;
}

TEST_F(LoadSaveFlowTest, FadesBeforeSavingAfterAFailedCheckAndBeforeTheHandOver) {
    const std::string out = "fade 0 -1.0 0.30";
    // The loading page fades views 0 and 1 in when it is built and snaps view 0 to
    // black when it ends.
    const std::string in0 = "fade 0 0.0 0.30", in1 = "fade 1 0.0 0.30", snap = "snap 0 2";
    // First start: the create prompt comes without a fade out; yes fades before
    // the create, and the hand-over fades again.
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    EXPECT_EQ((std::vector<std::string>{in0, in1}), fadesIn(world.host.calls));
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(), 0);
    // The hub, until it has its own fade-in, shows its view clear on enter.
    const std::string clear = "fade 0 0.0 0.00";
    EXPECT_EQ((std::vector<std::string>{in0, in1, out, out, snap, clear}), fadesIn(world.host.calls));

    // Nothing to save on the way to a race: only the hand-over fades, and the race
    // starts from black.
    world.host.calls.clear();
    request(gaLoadSaveScreen::kSaveWhenDirty, 3, kStateRace);
    ASSERT_GT(run(kStateRace), 0);
    EXPECT_EQ((std::vector<std::string>{in0, in1, out, snap, snap}), fadesIn(world.host.calls));

    // Two players: each view fades, before the save and before the hand-over.
    world.host.calls.clear();
    setup->addLocalPlayer(gaVehicleChoice());
    setup->addLocalPlayer(gaVehicleChoice());
    save->settings.dirty = 1;
    request(gaLoadSaveScreen::kSaveWhenDirty, 3, kStateHub);
    ASSERT_GT(run(kStateHub), 0);
    const std::string second = "fade 1 -1.0 0.30";
    EXPECT_EQ((std::vector<std::string>{in0, in1, out, second, out, second, snap, clear}), fadesIn(world.host.calls));

    // A damaged file fades before its message.
    world.host.calls.clear();
    setup->players.clear();
    std::vector<uint8_t> bad = writerFile();
    savewriter::flipBit(bad, 100);
    device.files["save.bin"] = bad;
    request(gaLoadSaveScreen::kCheckAndLoad);
    run();
    EXPECT_EQ("NAND_07", screen->currentPrompt());
    EXPECT_EQ((std::vector<std::string>{in0, in1, out}), fadesIn(world.host.calls));
}

// A prompt that follows a fade to black (a damaged file's message, the create
// prompt after a failed write) brings the views back once the fade is over,
// so that the player sees it; the first start's prompt needs none.
TEST_F(LoadSaveFlowTest, APromptAfterAFadeToBlackIsFadedBackIn) {
    const std::string out = "fade 0 -1.0 0.30", back = "fade 0 0.0 0.30";
    std::vector<uint8_t> bad = writerFile();
    savewriter::flipBit(bad, 100);
    device.files["save.bin"] = bad;
    request(gaLoadSaveScreen::kCheckAndLoad);
    world.host.fading = true;
    run();
    ASSERT_EQ("NAND_07", screen->currentPrompt());
    world.host.calls.clear();
    // Not while the fade out runs; once it is over, once.
    states->update();
    EXPECT_TRUE(fadesIn(world.host.calls).empty());
    world.host.fading = false;
    for (int i = 0; i < 3; ++i) states->update();
    EXPECT_EQ((std::vector<std::string>{back}), fadesIn(world.host.calls));

    // The damaged file's message leads to the create prompt on the clear view;
    // a create that fails fades out and brings its prompt back in.
    answer(gaLoadSaveScreen::kButtonFirst);
    run();
    ASSERT_EQ("QueryCreateSave", screen->currentPrompt());
    device.failCreate = true;
    world.host.calls.clear();
    answer(gaLoadSaveScreen::kButtonFirst);
    run();
    ASSERT_EQ("QueryCreateSave", screen->currentPrompt());
    for (int i = 0; i < 3; ++i) states->update();
    const std::vector<std::string> fades = fadesIn(world.host.calls);
    ASSERT_FALSE(fades.empty());
    EXPECT_EQ(back, fades.back());
    EXPECT_EQ(1, std::count(fades.begin(), fades.end(), back));
}

// Music the test can watch stop.
class watchedMusic : public elMusic {
public:
    void play() override {}
    void pause() override {}
    void stop() override { ++stops; }
    bool isPlaying() override { return false; }
    int stops = 0;
};

TEST_F(LoadSaveFlowTest, EnteringStopsTheMusic) {
    gaAudioManager* audio = gaAudioManager::create();
    auto* level = new watchedMusic();
    const elSSP<elMusic> held(level);
    audio->levelMusic = held;
    audio->music = elSSP<elMusic>(new watchedMusic());
    audio->musicStarted = true;
    request(gaLoadSaveScreen::kNothing, 3, kStateHub);
    states->update();
    EXPECT_FALSE(audio->music);
    EXPECT_FALSE(audio->levelMusic);
    EXPECT_EQ(1, level->stops);
    EXPECT_FALSE(audio->musicStarted);
    gaAudioManager::destroy();
}

TEST_F(LoadSaveFlowTest, LogosToTheStartMenuShowsTwoSeconds) {
    device.files["save.bin"] = writerFile();
    world.host.frame = 1.0f / 60.0f;
    states->requestState(kStateLogos);
    states->update();
    // What the last logo page asks for: just load the front end, then the title.
    screen->request(gaLoadSaveScreen::kNothing, gaLoader::kFrontEnd, kStateTitle, true, true);
    const int updates = run(kStateTitle);
    EXPECT_EQ(kStateTitle, states->currentId());
    // 2.0 s at 60 updates a second, give or take the rounding of the sum.
    EXPECT_GE(updates, 120);
    EXPECT_LE(updates, 123);
    EXPECT_LE(minimumShowTime.load(), 0.0f);
}

// A loading renderer slower than the clock: each call is half a millisecond of
// game time and takes at least a millisecond.
class slowLoadingRenderer : public FakeGraphicsDevice {
public:
    static constexpr float kFrame = 1.0f / 2000.0f;
    ~slowLoadingRenderer() override { stopLoadingRenderer(); }
    void startLoadingRenderer(asyncRenderCallback* callback) override {
        if (running) return;
        running = true;
        stopping.store(false);
        thread = std::thread([this, callback] {
            while (!stopping.load()) {
                callback->render(1, kFrame);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stopLoadingRenderer() override {
        if (!running) return;
        stopping.store(true);
        thread.join();
        running = false;
    }
    bool isLoadingRendererRunning() override { return running; }

private:
    bool running = false;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// On a fixed step the title's two seconds are the loading screen's frames,
// however slowly they come: the wait ends when they have counted the hold down,
// never at the clock's two seconds.
TEST_F(LoadSaveFlowTest, OnAFixedStepTheTitlesHoldIsCountedInLoadingFrames) {
    device.files["save.bin"] = writerFile();
    slowLoadingRenderer graphics;
    elSetFixedStepRun(true);
    states->requestState(kStateLogos);
    states->update();
    screen->request(gaLoadSaveScreen::kNothing, gaLoader::kFrontEnd, kStateTitle, true, true);
    const uint32_t callsBefore = screen->drift->calls.load();
    const int updates = run(kStateTitle);
    elSetFixedStepRun(false);
    EXPECT_EQ(kStateTitle, states->currentId());
    EXPECT_GT(updates, 0);
    EXPECT_LE(minimumShowTime.load(), 0.0f);
    // 2 s of loading frames at 1/2000 s each.
    EXPECT_GE(screen->drift->calls.load() - callsBefore, 4000u);
}

TEST_F(LoadSaveFlowTest, AGoodCheckStillFinishesTheLoadersStart) {
    device.files["save.bin"] = writerFile();
    gaLoaderManager* loaders = gaLoaderManager::create();
    request(gaLoadSaveScreen::kCheckAndLoad, 1, kStateRace);
    ASSERT_GT(run(kStateRace), 0);
    EXPECT_EQ(gaLoader::kLoaded, loaders->getLoader(1)->stage);
    EXPECT_FALSE(screen->loaderPending);
}

TEST_F(LoadSaveFlowTest, TheAnimationRunsBesideTheFlowAndNeverAfterTheHandOver) {
    threadedGraphicsDevice graphics;
    auto* loader = new slowLoader(screen);
    gaLoaderManager::create()->replaceLoader(1, loader);
    request(gaLoadSaveScreen::kCheckAndLoad, 1, kStateRace);
    run(kStateRace);
    answer(gaLoadSaveScreen::kButtonFirst);
    ASSERT_GT(run(kStateRace), 0);
    save->settings.dirty = 1;
    request(gaLoadSaveScreen::kSaveWhenDirty, 1, kStateHub);
    ASSERT_GT(run(kStateHub), 0);
    EXPECT_FALSE(graphics.isLoadingRendererRunning());
    const int renders = graphics.renders.load();
    const uint32_t calls = screen->drift->calls.load();
    EXPECT_GT(renders, 0);
    EXPECT_TRUE(loader->blockedWhileLoading);
    EXPECT_FALSE(screen->drift->isBlocking());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(renders, graphics.renders.load());
    EXPECT_EQ(calls, screen->drift->calls.load());
    EXPECT_TRUE(fileLoadsGood());
}

// The animation called directly with a fixed frame time.
class LoadingAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        savingInProgress.store(0);
        savingTextHold.store(0.0f);
        minimumShowTime.store(0.0f);
        loadingTextLevel.store(1.0f);
        savingTextLevel.store(0.0f);
        loadElapsed.store(0.0f);
        loadExpected.store(0.0f);
        using Drift = gaLoadSaveScreen::loadingAnimationDrift;
        drift.items.assign(Drift::kRoles, nullptr);
        for (size_t r = 0; r < Drift::kRoles; ++r) drift.items[r] = &items[r];
    }
    static constexpr float kFrame = 1.0f / 60.0f;
    gaLoadingItem items[gaLoadSaveScreen::loadingAnimationDrift::kRoles];
    gaLoadSaveScreen::loadingAnimationDrift drift;
};

TEST_F(LoadingAnimationTest, AShortSaveShowsTheSavingTextForThreeSeconds) {
    using Drift = gaLoadSaveScreen::loadingAnimationDrift;
    savingInProgress.store(1);
    int shownAt = -1, leftAt = -1;
    for (int call = 0; call < 60 * 10 && leftAt < 0; ++call) {
        // The save takes 0.2 s.
        if (call == 12) savingInProgress.store(0);
        drift.render(1, kFrame);
        const float level = savingTextLevel.load();
        if (shownAt < 0 && level >= 1.0f) shownAt = call;
        if (shownAt >= 0 && level < 1.0f) leftAt = call;
    }
    ASSERT_GE(shownAt, 0);
    ASSERT_GE(leftAt, 0);
    // Fully shown, then 3 s (180 calls) before it starts to fade.
    EXPECT_NEAR(180, leftAt - shownAt, 2);
    EXPECT_FALSE(items[Drift::kLoadingText].visible == 0 && items[Drift::kSavingText].visible == 0);
    // Afterwards the loading text comes back.
    for (int call = 0; call < 120; ++call) drift.render(1, kFrame);
    EXPECT_FLOAT_EQ(1.0f, loadingTextLevel.load());
    EXPECT_EQ(0, items[Drift::kSavingText].visible);
    EXPECT_EQ(1, items[Drift::kLoadingText].visible);
}

// A slow machine draws the page less often, each frame spanning several
// display intervals: the saving text still comes fully in within the same
// second of display time, as on a machine that draws every interval.
TEST_F(LoadingAnimationTest, TheSavingTextComesInWithinASecondAtAnyFrameRate) {
    for (const uint32_t intervals : {1u, 3u, 8u}) {
        SetUp();
        savingInProgress.store(1);
        float seconds = 0.0f;
        while (savingTextLevel.load() < 1.0f && seconds < 20.0f) {
            drift.render(intervals, kFrame);
            seconds += float(intervals) * kFrame;
        }
        EXPECT_NEAR(1.0f, seconds, 0.15f) << intervals << " intervals a frame";
        EXPECT_FLOAT_EQ(0.0f, loadingTextLevel.load()) << intervals;
    }
}

TEST_F(LoadingAnimationTest, TheBackgroundDriftsByAFifthOverTheExpectedTime) {
    using Drift = gaLoadSaveScreen::loadingAnimationDrift;
    loadExpected.store(10.0f);
    loadElapsed.store(5.0f);
    drift.render(1, kFrame);
    const gaLoadingItem& background = items[Drift::kBackground];
    EXPECT_NEAR(0.1f, background.windowStart[0], 1e-6f);
    EXPECT_NEAR(0.1f, background.windowStart[1], 1e-6f);
    EXPECT_NEAR(0.9f, background.windowSize[0], 1e-6f);
    EXPECT_NEAR(0.9f, background.windowSize[1], 1e-6f);
    EXPECT_NEAR(5.0f + kFrame, loadElapsed.load(), 1e-5f);
    // Past the expected time the window stays at its end, changed no more.
    loadElapsed.store(30.0f);
    drift.render(1, kFrame);
    const uint32_t changes = background.windowChanges;
    drift.render(1, kFrame);
    EXPECT_EQ(changes, background.windowChanges);
    EXPECT_NEAR(0.2f, background.windowStart[0], 1e-6f);
}

float g_tutorialSeconds = 0.0f;
void tickTutorial(float seconds) { g_tutorialSeconds += seconds; }

TEST_F(LoadingAnimationTest, TutorialAndSubtitlesTickOnlyWhileTheFlowBlocks) {
    using Drift = gaLoadSaveScreen::loadingAnimationDrift;
    gaSubtitle* subtitle = gaSubtitle::create();
    const char script[] = "<0>Now<99>Later";
    subtitle->loadScript(script, sizeof script - 1);
    Drift::setTutorialUpdate(tickTutorial);
    g_tutorialSeconds = 0.0f;
    drift.render(2, kFrame);
    EXPECT_EQ(0.0f, g_tutorialSeconds);
    EXPECT_EQ(0.0f, subtitle->clock);
    drift.beginBlocking();
    for (int call = 0; call < 3; ++call) drift.render(2, kFrame);
    drift.endBlocking();
    // Each call passes the frame time, not frames x frame time.
    EXPECT_FLOAT_EQ(3 * kFrame, g_tutorialSeconds);
    EXPECT_FLOAT_EQ(3 * kFrame, subtitle->clock);
    Drift::setTutorialUpdate(nullptr);
    drift.beginBlocking();
    drift.render(1, kFrame);
    drift.endBlocking();
    EXPECT_FLOAT_EQ(3 * kFrame, g_tutorialSeconds);
    gaSubtitle::destroy();
}

TEST_F(LoadingAnimationTest, TheCircleTurnsFiveDegreesPerCall) {
    using Drift = gaLoadSaveScreen::loadingAnimationDrift;
    for (int call = 1; call <= 4; ++call) {
        drift.render(2, kFrame);
        EXPECT_NEAR(-0.08726647f * static_cast<float>(call), items[Drift::kCircle].rotation, 1e-6f);
    }
    EXPECT_FLOAT_EQ(0.5f, items[Drift::kCircle].pivot[0]);
    EXPECT_FLOAT_EQ(0.5f, items[Drift::kCircle].pivot[1]);
}

TEST_F(LoadingAnimationTest, WithoutACircleTheRestRunsUnchanged) {
    using Drift = gaLoadSaveScreen::loadingAnimationDrift;
    gaLoadingItem others[Drift::kRoles];
    Drift without;
    without.items.assign(Drift::kRoles, nullptr);
    for (size_t r = 0; r < Drift::kRoles; ++r)
        if (r != Drift::kCircle) without.items[r] = &others[r];
    // The same 1.5 s with a save in progress, once with each drift.
    auto play = [](Drift& d, const gaLoadingItem* its) {
        savingInProgress.store(1);
        savingTextHold.store(0.0f);
        minimumShowTime.store(1.0f);
        loadingTextLevel.store(1.0f);
        savingTextLevel.store(0.0f);
        loadElapsed.store(0.0f);
        loadExpected.store(4.0f);
        for (int call = 0; call < 90; ++call) d.render(1, kFrame);
        std::vector<float> seen = {minimumShowTime.load(), savingTextHold.load(), loadElapsed.load()};
        for (size_t r = 0; r < Drift::kRoles; ++r) {
            if (r == Drift::kCircle) continue;
            seen.insert(seen.end(), {static_cast<float>(its[r].visible), its[r].alpha, its[r].windowStart[0],
                                     its[r].windowSize[1]});
        }
        return seen;
    };
    EXPECT_EQ(play(drift, items), play(without, others));
    EXPECT_LE(minimumShowTime.load(), 0.0f);
}

}  // namespace
