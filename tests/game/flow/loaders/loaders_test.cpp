// The level loaders: the simulation rate, the views and input devices of
// begin, an unload after begin only, a full load and unload of a level with
// every per-level manager gone afterwards, and the front-end loader.
#include <gtest/gtest.h>

#include "game/menus/loading/tutorialmanager.h"

#include "engine/core/names/token.h"
#include "engine/ui/uimanager.h"
#include "engine/physics/physworld.h"
#include "game/camera/cameraset.h"
#include "game/flow/loaders/loaderbe.h"
#include "engine/scene/scenemanager.h"
#include "game/flow/loaders/loaderfe.h"
#include "game/menus/scene/menuscene.h"
#include "game/flow/loaders/raceflow.h"
#include "game/base/startinggrid.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/huditempressa.h"
#include "game/hud/hudmanager.h"
#include "game/players/playerlocal.h"
#include "game/trigger/triggerrace.h"
#include "game/hud/huditemcompassmanager.h"
#include "game/stats/msggroupmanager.h"
#include "game/input/inputmanager.h"
#include "game/players/playerlist.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/race/sceneswapper.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/vehiclefixture.h"
#include "support/flowworld.h"
#include "tests/game/audio/recordingaudio.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"

namespace {

class LoaderTest : public ::testing::Test {
protected:
    // Setup adds the sample vehicles script to the file table before initGame runs, then builds an
    // event setup for level and track tst_d1 in mode 1 with goal type 14; by the rate table below
    // that pair runs at 120 Hz, which the full-load test checks as a fixed step of 1/120.
    void SetUp() override {
        world.files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
        game = world.initGame();
        gaEventSetup* setup = gaEventSetup::create();
        setup->levelName = elName("tst_d1");
        setup->trackName = elName("tst_d1");
        setup->mode = 1;
        setup->event.goals[0].type = 14;
        // Clearing first leaves exactly one local player in the setup, whatever players it held
        // before, so tests that want two add the second themselves.
        setup->players.clear();
        setup->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
    }
    // Removes the race flow, the player list and the physics world that loads or tests can leave
    // behind; deleting a null instance is a no-op, so this also holds when an unload has already
    // deleted the world.
    void TearDown() override {
        gaRaceFlow::uninstall();
        gaPlayerList::destroy();
        delete elPhysWorld::instance();
    }
    flowWorld world;
    // The collision device holds the vehicles' hull models until the unload drops them.
    wsCollisionDevice3d device;
    // The game made by initGame, used to read its views after begin and unload.
    gaGame* game = nullptr;
};

// Only two pairs change the rate: mode 1 with type 7 gives 90 and mode 1 with type 28 gives 60;
// the same types in modes 0 and 2, and type 14 in mode 1, all give 120; the stream output names
// the failing pair.
TEST(LoaderRate, SimulationRateByEventTypeAndMode) {
    struct Case {
        int32_t mode, type;
        float rate;
    } cases[] = {{1, 7, 90.0f}, {1, 28, 60.0f}, {0, 7, 120.0f}, {0, 28, 120.0f}, {1, 14, 120.0f}, {2, 7, 120.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.rate, gaLoaderBE::simulationRateFor(c.mode, c.type)) << c.mode << " " << c.type;
}

// Two local players come from a player count of 2 plus a second player in the event setup; begin
// is expected to make view 0 and the picture-in-picture view 1, leave view 2 empty, and set one
// input-mask bit per player.
TEST_F(LoaderTest, TwoLocalPlayersGiveTheFirstViewAndThePipViewAndInputMaskThree) {
    gaPlayerSetup::create()->playerCount = 2;
    gaEventSetup::instance()->addLocalPlayer(gaVehicleChoice{elName("quontel"), 0, 0});
    gaLoaderBE loader;
    loader.begin();
    EXPECT_EQ(gaLoader::kBegun, loader.stage);
    ASSERT_TRUE(game->getView(0));
    EXPECT_EQ("MainView1", game->getView(0)->name);
    ASSERT_TRUE(game->getView(1));
    EXPECT_EQ("_pip", game->getView(1)->name);
    EXPECT_FALSE(game->getView(2));
    EXPECT_EQ(0b11u, loader.inputMask);
    // One player: mask 1.
    gaPlayerSetup::instance()->playerCount = 1;
    // A second begin with no unload in between is expected to work the mask out again, from 0b11
    // down to 1.
    loader.begin();
    EXPECT_EQ(1u, loader.inputMask);
    loader.unload();
}

// Records the level rendering calls the loaders make.
class LevelRenderingDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    // The object hands itself to its elSingleton base, so the loaders reach this recorder while
    // the test's local lives.
    LevelRenderingDevice() : elSingleton<elGraphicsDevice>(this) {}
    // A fixed 60 Hz frame, and a loading renderer that never starts or runs.
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    // Keeps the first 36 bytes raw for checks by offset, and a full copy for checks by field name.
    void setUpLevelRendering(const elLevelRenderSettings& settings) override {
        std::memcpy(last, &settings, sizeof last);
        lastSettings = settings;
        log += "setUp ";
    }
    // Only a release with all four flags set logs "unload ", so the tests can tell a full release
    // from a partial one.
    void unloadLevelRendering(bool a, bool b, bool c, bool d) override {
        log += (a && b && c && d) ? "unload " : "unload-partly ";
    }
    // A null name is stored as "(null)" so it cannot be mistaken for an empty name.
    void setEnvironmentName(const char* name) override { environment = name ? name : "(null)"; }
    // The record's 36 bytes of fields, and the whole record.
    uint8_t last[36] = {};
    elLevelRenderSettings lastSettings;
    std::string log;
    std::string environment;
};

// Copies four bytes from the offset into an int32 in host byte order; memcpy keeps the read free
// of alignment and aliasing trouble, and floatAt does the same for a float.
int32_t wordAt(const uint8_t* bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

float floatAt(const uint8_t* bytes, size_t offset) {
    float v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

TEST_F(LoaderTest, BeginHandsTheLevelRenderRecordToTheDeviceAndUnloadReleasesIt) {
    LevelRenderingDevice graphics;
    gaLoaderBE loader;
    loader.begin();
    EXPECT_EQ("setUp ", graphics.log);
    // Words 0 to 4 sit at offsets 0, 4, 8, 12 and 16; word 1 at offset 4 is the same 20 that
    // read.words[1] shows below.
    const int32_t ints[] = {1, 20, 4, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ints[i], wordAt(graphics.last, size_t(i) * 4)) << "word " << i;
    EXPECT_EQ(75.0f, floatAt(graphics.last, 20));
    EXPECT_EQ(75.0f, floatAt(graphics.last, 24));
    // Bytes 28 to 35 of the record, compared one by one so a failure names its byte.
    const uint8_t flags[] = {1, 1, 1, 1, 0, 1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(flags[i], graphics.last[28 + i]) << "byte " << 28 + i;
    // One view-target wish: the picture-in-picture view 1, 512 x 512.
    ASSERT_EQ(1, graphics.lastSettings.viewTargetCount);
    const elViewTargetRequest& wish = graphics.lastSettings.viewTargets[0];
    EXPECT_EQ(1, wish.view);
    EXPECT_EQ(512u, wish.width);
    EXPECT_EQ(512u, wish.height);
    EXPECT_EQ(1, wish.flag);
    // The renderer's reading of the record: shadow value 20, tyre tracks 4, half speed
    // allowed, depth-pass target 1 wanted and target 2 not.
    const elLevelRenderSettings& read = graphics.lastSettings;
    EXPECT_EQ(20u, read.words[1]);
    EXPECT_EQ(4u, read.words[2]);
    EXPECT_EQ(1, read.halfSpeedAllowed);
    EXPECT_EQ(1, read.bytes[4]);
    EXPECT_EQ(0, read.bytes[5]);
    // A begun loader releases everything with all four flags set.
    loader.unload();
    EXPECT_EQ("setUp unload ", graphics.log);
    // An idle loader has nothing to release.
    loader.unload();
    EXPECT_EQ("setUp unload ", graphics.log);

    // The front end runs on the same recorder; clearing the log first leaves only its own calls,
    // and the final log shows one set-up and one full release.
    gaLoaderFE frontEnd;
    graphics.log.clear();
    frontEnd.begin();
    frontEnd.load();
    EXPECT_EQ("fe", graphics.environment) << "the front end's cube maps";
    EXPECT_EQ(1, wordAt(graphics.last, 0));
    EXPECT_EQ(0, wordAt(graphics.last, 4)) << "no shadow maps in the menus";
    EXPECT_EQ(0, wordAt(graphics.last, 8));
    const uint8_t feFlags[] = {1, 0, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(feFlags[i], graphics.last[28 + i]) << "byte " << 28 + i;
    EXPECT_EQ(0, graphics.lastSettings.viewTargetCount) << "no view targets in the menus";
    frontEnd.unload();
    EXPECT_EQ("setUp unload ", graphics.log);
}

// The physics world and player list here are made by the test after begin; unload is expected to
// delete the world but keep the same player list, which TearDown destroys.
TEST_F(LoaderTest, UnloadAfterBeginOnlyDeletesTheWorldAndReleasesTheViews) {
    gaLoaderBE loader;
    loader.begin();
    // The pointer is not kept: the world is reached through its instance, and unload deletes it.
    new elPhysWorld(1.0f / 120.0f);
    gaPlayerList* list = gaPlayerList::create();
    loader.unload();
    EXPECT_EQ(nullptr, elPhysWorld::instance());
    EXPECT_EQ(list, gaPlayerList::instance());
    for (int32_t i = 0; i < gaGame::kViewCount; ++i) EXPECT_FALSE(game->getView(i)) << i;
    EXPECT_EQ(gaLoader::kIdle, loader.stage);
}

TEST_F(LoaderTest, LoadBuildsTheRaceAndUnloadLeavesNoLevelBehind) {
    gaRaceFlow::install();
    gaLoaderBE loader;
    loader.begin();
    // Clearing after begin leaves only the host calls made by load to be counted.
    world.host.calls.clear();
    loader.load();
    EXPECT_EQ(gaLoader::kLoaded, loader.stage);
    // Exactly one strings call is expected for the load; a second would load the texts twice.
    EXPECT_EQ(1, std::count(world.host.calls.begin(), world.host.calls.end(), "strings 5 18")) << "common and level texts";
    ASSERT_NE(nullptr, elPhysWorld::instance());
    EXPECT_FLOAT_EQ(1.0f / 120.0f, elPhysWorld::instance()->fixedStep());
    EXPECT_FLOAT_EQ(-25.0f, elPhysWorld::instance()->getGravity().y);
    ASSERT_NE(nullptr, gaPlayerList::instance());
    EXPECT_EQ(1u, gaPlayerList::instance()->allPlayers.size());
    EXPECT_NE(nullptr, gaRaceManager::instance());
    EXPECT_NE(nullptr, gaCameraSet::instance());
    EXPECT_NE(nullptr, gaLevelInputManager);
    // The level has no landscape model: the flat ground under it is the ground of
    // the physics world and of the collision device alike.
    const auto groundAt = [this](float x, float z) {
        std::vector<elCollisionHit> hits;
        device.lineTest(elCollisionLine::fromPoints(elVec3(x, 2.0f, z), elVec3(x, -2.0f, z)), &hits, 1, 0);
        return hits;
    };
    // The origin and a point far from it both show the flat ground reaching well beyond the grid.
    for (const elVec3& at : {elVec3(0.0f, 0.0f, 0.0f), elVec3(310.0f, 0.0f, -1250.0f)}) {
        const std::vector<elCollisionHit> hits = groundAt(at.x, at.z);
        ASSERT_EQ(1u, hits.size()) << at.x << " " << at.z;
        EXPECT_NEAR(0.0f, hits[0].point.y, 1e-4f);
        EXPECT_EQ(0, hits[0].surfaceValue);
        std::vector<elPhysRayHit> rays;
        ASSERT_TRUE(elPhysWorld::instance()->rayTestAll(elVec3(at.x, 2.0f, at.z), elVec3(at.x, -2.0f, at.z), rays,
                                                         0x7FFF, nullptr));
        EXPECT_NEAR(0.0f, rays[0].point.y, 1e-3f);
    }
    // A level name used and released during the level.
    { elModelResource during("tracks/tst/level_only_model"); }
    world.host.calls.clear();
    loader.unload();
    // Exactly one unload of the strings is expected.
    EXPECT_EQ(1, std::count(world.host.calls.begin(), world.host.calls.end(), "unload strings 4294967295"));
    EXPECT_EQ(nullptr, elPhysWorld::instance());
    EXPECT_EQ(nullptr, gaPlayerList::instance());
    EXPECT_EQ(nullptr, gaRaceManager::instance());
    EXPECT_EQ(nullptr, gaSceneSwapper::instance());
    EXPECT_EQ(nullptr, gaCameraSet::instance());
    EXPECT_EQ(nullptr, gaVehicleManager::instance());
    EXPECT_EQ(nullptr, gaCollManager::instance());
    EXPECT_EQ(nullptr, gaStartingGrid::instance());
    EXPECT_EQ(nullptr, gaLevelInputManager);
    EXPECT_TRUE(groundAt(0.0f, 0.0f).empty()) << "the flat ground leaves with its level";
    for (int32_t i = 0; i < gaGame::kViewCount; ++i) EXPECT_FALSE(game->getView(i)) << i;
    // Every name of the kind was released, so the kind starts again from 0.
    elModelResource after("tracks/tst/next_level_model");
    EXPECT_EQ(0, after.index()) << elModelResource::table().text(0);
}

// The script has two groups, type 7 for EV_A with priority 2 and type 8 for ev_b, and the event is
// named ev_a; the test expects exactly group 7 enabled, so the match ignores case, and an unknown
// type such as 9 has priority -1.
TEST_F(LoaderTest, MessageGroupsAndCompassMarkersLiveWithTheLevel) {
    const std::string script =
        "MsgGroups = { { { msgType = 7, priority = 2, events = { \"EV_A\" } }, { msgType = 8, events = { \"ev_b\" } } } }";
    world.files.add("scripts/config/hud_messages.luac", std::vector<uint8_t>(script.begin(), script.end()));
    gaEventSetup::instance()->event.eventName = elName("ev_a");
    gaRaceFlow::install();
    // Two passes with a fresh loader each show that the managers are made again on each load and
    // freed on each unload; SCOPED_TRACE tags any failure with its pass.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        gaLoaderBE loader;
        loader.begin();
        loader.load();
        gaMsgGroupManager* groups = gaMsgGroupManager::instance();
        ASSERT_NE(nullptr, groups);
        EXPECT_EQ(1, groups->enabledCount);
        EXPECT_TRUE(groups->isEnabled(7));
        EXPECT_EQ(-1, groups->getPriority(9));
        gaHUDItemCompassManager* compass = gaHUDItemCompassManager::instance();
        ASSERT_NE(nullptr, compass);
        // A level loaded twice keeps no markers of the first load.
        EXPECT_TRUE(compass->markers.empty());
        // A marker added in pass 0 must be gone when pass 1 loads.
        compass->add(elVec3(1, 2, 3), 4.0f, 0);
        loader.unload();
        EXPECT_EQ(nullptr, gaMsgGroupManager::instance());
        EXPECT_EQ(nullptr, gaHUDItemCompassManager::instance());
    }
}

TEST_F(LoaderTest, TheLevelHudFollowsTheRaceStepsAndHideReasons) {
    gaRaceFlow::install();
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    gaHUDManager* huds = gaHUDManager::instance();
    ASSERT_NE(nullptr, huds);
    ASSERT_EQ(1, huds->count);
    gaHUD* hud = huds->hud(0);
    ASSERT_NE(nullptr, hud->player) << "bound to the local player";
    // The drag race's items.
    EXPECT_EQ(hud->items.size(), 7u);
    auto* countdown = static_cast<gaHUDItemEliminationCountdown*>(hud->findItem(kHUDEliminationCountdown));
    ASSERT_NE(nullptr, countdown);
    EXPECT_TRUE(countdown->created);
    // The triggers' button prompt is the HUD's item 26.
    gaTriggerRace* prompts = gaTriggerRace::instance();
    ASSERT_NE(nullptr, prompts);
    // A prompt state set on the triggers is expected to reach the HUD's press-A item.
    prompts->setButtonPromptState(1);
    EXPECT_EQ(1, prompts->buttonPromptState());
    EXPECT_EQ(1, static_cast<gaHUDItemPressA*>(hud->findItem(kHUDPressA))->promptState);

    gaRaceLevel& level = gaRaceLevel::current();
    // The reset step clears the prompt back to 0.
    level.run(gaRaceStep::resetHuds);
    EXPECT_EQ(0, prompts->buttonPromptState()) << "a new attempt clears the prompt";
    // Clearing the race reason is expected to leave the HUD visible.
    level.showHuds(true, kHUDHideRace);
    EXPECT_TRUE(hud->visible);
    // The intro's countdown: the start sheet, then its events.
    level.hudCountdownStart();
    EXPECT_EQ(countdown->sheetKind, gaHUDItemEliminationCountdown::kStartSheet);
    // The expectation here is a count of 3 after hudCountdown(0, 4).
    level.hudCountdown(0, 4);
    EXPECT_EQ(countdown->count, 3);
    level.run(gaRaceStep::updateHuds);

    // A pause.
    level.showHuds(false, kHUDHidePause);
    EXPECT_EQ(hud->hideReasons, 1u << kHUDHidePause);
    level.showHuds(true, kHUDHidePause);
    EXPECT_TRUE(hud->visible);
    // A camera cut.
    gaTriggerRace* triggers = gaTriggerRace::instance();
    ASSERT_NE(nullptr, triggers);
    // The camera reason goes through the triggers for the first local car and reaches the same
    // HUD.
    triggers->setHudHidden(triggers->firstLocalCar(), kHUDHideCamera, true);
    EXPECT_FALSE(hud->visible);
    triggers->setHudHidden(triggers->firstLocalCar(), kHUDHideCamera, false);
    EXPECT_TRUE(hud->visible);
    // A crash.
    gaPlayerLocal* player = gaPlayerList::instance()->localPlayers.front();
    // Starting crash effects sets only the crash bit, and ending the crash clears every bit.
    player->startCrashEffects();
    EXPECT_EQ(hud->hideReasons, 1u << gaPlayerLocal::kCrashHudReason);
    player->endCrash();
    EXPECT_EQ(hud->hideReasons, 0u);
    EXPECT_TRUE(hud->visible);

    loader.unload();
    EXPECT_EQ(nullptr, gaHUDManager::instance());
}

// An audio engine that notes when it is flushed and whether the level's
// sound owners were gone by then.
class flushWatch : public recordingEngine {
public:
    // Counts each flush and notes whether the player list, vehicle manager and race manager were
    // all gone at that moment.
    void flush() override {
        ++flushes;
        levelGoneAtFlush = gaPlayerList::instance() == nullptr && gaVehicleManager::instance() == nullptr &&
                           gaRaceManager::instance() == nullptr;
    }
    int flushes = 0;
    bool levelGoneAtFlush = false;
};

// One flush is expected per unload of a loaded loader, and none on load or on unloading an idle
// loader; the front end's unload adds the second.
TEST_F(LoaderTest, UnloadingALevelOrTheMenusFlushesTheAudioOnceTheirSoundsAreGone) {
    flushWatch audio;
    gaRaceFlow::install();
    gaLoaderBE loader;
    loader.begin();
    loader.load();
    ASSERT_EQ(gaLoader::kLoaded, loader.stage);
    EXPECT_EQ(0, audio.flushes) << "nothing is flushed while the level lives";
    loader.unload();
    EXPECT_EQ(1, audio.flushes);
    EXPECT_TRUE(audio.levelGoneAtFlush) << "the level's sounds give their voices back first";
    loader.unload();
    EXPECT_EQ(1, audio.flushes) << "an idle loader has nothing to let go";

    // Makes a UI manager only when none exists and remembers that, so the test destroys only the
    // one it made.
    elUIManager* ui = elUIManager::instance() ? nullptr : elUIManager::createInstance();
    gaLoaderFE frontEnd;
    frontEnd.begin();
    frontEnd.load();
    EXPECT_EQ(1, audio.flushes);
    frontEnd.unload();
    EXPECT_EQ(2, audio.flushes);
    if (ui) elUIManager::destroyInstance();
}

TEST_F(LoaderTest, FrontEndLoadsMakeOneMenuSceneAndUnloadLeavesNoView) {
    // The counter is static, so it is reset to count only this test's menu scenes.
    gaLoaderFE::menuScenesMade = 0;
    gaLoaderFE loader;
    loader.begin();
    EXPECT_TRUE(game->getView(0));
    world.host.calls.clear();
    elUIManager* ui = elUIManager::instance() ? nullptr : elUIManager::createInstance();
    loader.load();
    // The load's only host call is expected to be the strings call for the common and front-end
    // texts.
    EXPECT_EQ(std::vector<std::string>{"strings 3 18"}, world.host.calls) << "common and front-end texts";
    EXPECT_EQ(elUIManager::instance()->backSound, elAudioName("UI/MenuNav/Back")) << "menu sounds loaded";
    gaTutorialManager* tutorials = gaTutorialManager::existing();
    EXPECT_TRUE(tutorials);
    // After load every progress step is done, and there is at least one step.
    EXPECT_EQ(loader.stepsDone.load(), loader.stepsTotal.load());
    EXPECT_GT(loader.stepsTotal.load(), 0);
    // A second load is expected to make no second menu scene and no second tutorial manager.
    loader.load();
    EXPECT_EQ(1, gaLoaderFE::menuScenesMade);
    EXPECT_NE(nullptr, g_menuScene);
    // The two factories stand under their entity types.
    ASSERT_NE(nullptr, elSceneManager::peekInstance());
    EXPECT_EQ(tutorials, gaTutorialManager::existing()) << "one tutorial manager";
    world.host.calls.clear();
    loader.unload();
    // Exactly one unload of the strings is expected, as with the level loader.
    EXPECT_EQ(1, std::count(world.host.calls.begin(), world.host.calls.end(), "unload strings 4294967295"));
    EXPECT_EQ(nullptr, g_menuScene);
    EXPECT_EQ(nullptr, elSceneManager::peekInstance());
    EXPECT_EQ(nullptr, gaTutorialManager::existing());
    for (int32_t i = 0; i < gaGame::kViewCount; ++i) EXPECT_FALSE(game->getView(i)) << i;
    EXPECT_EQ(gaLoader::kIdle, loader.stage);
    // The menu sounds loaded above are expected to be released by unload.
    EXPECT_FALSE(elUIManager::instance()->confirmSound.isValid()) << "menu sounds released";
    if (ui) elUIManager::destroyInstance();
}

}  // namespace
