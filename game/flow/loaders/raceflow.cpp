#include "game/flow/loaders/raceflow.h"

#include "game/base/gamehost.h"

#include <memory>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/gaanimphys.h"
#include "game/audio/audiomanager.h"
#include "game/audio/soundmanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/effects/fxmanager.h"
#include "game/events/bullettrain.h"
#include "game/events/helicopter.h"
#include "game/events/jetduel.h"
#include "game/events/snowballduel.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loadermanager.h"
#include "game/flow/loaders/carwiring.h"
#include "game/flow/loaders/levelracewiring.h"
#include "game/flow/loaders/loaderbe.h"
#include "game/flow/loaders/loaderfe.h"
#include "game/flow/loaders/racecarhost.h"
#include "game/flow/loaders/triggerhub.h"
#include "game/flow/loaders/triggerrace.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/hudmanager.h"
#include "game/hud/touch/huditemmobileqel2.h"
#include "game/input/inputmanager.h"
#include "game/input/inputservices.h"
#include "game/level/entitylauncher.h"
#include "game/level/levelenvironment.h"
#include "game/menus/pause/pausemenu.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/players/vehicleassist.h"
#include "game/race/race.h"
#include "game/race/racecameraflow.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/results/preresults.h"
#include "game/results/results.h"
#include "game/results/snapshot.h"
#include "game/stunts/stuntwiring.h"
#include "game/trigger/kinds/universalservices.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// The input services of the game: the player list, the race manager, the
// event set-up, the state machine, the HUDs, the audio manager, the screen
// effects and the graphics device answer. The window and the profile answer as
// before the flow was installed.
class RaceInputServices final : public gaInputServices {
public:
    explicit RaceInputServices(gaInputServices& before) : m_before(before) {}

    int localPlayerCount() override {
        gaPlayerList* list = gaPlayerList::instance();
        return list ? int(list->localPlayers.size()) : 0;
    }
    int playerInputIndex(int player) override {
        gaPlayerList* list = gaPlayerList::instance();
        if (!list || player < 0 || size_t(player) >= list->localPlayers.size()) return -1;
        return list->localPlayers[size_t(player)]->index;
    }
    bool isControlEnabled(int inputIndex) override {
        gaRaceManager* race = gaRaceManager::instance();
        return race && race->isControlEnabled(inputIndex);
    }
    bool isRacePaused() override {
        gaRaceManager* race = gaRaceManager::instance();
        return race && race->paused;
    }
    void setRacePaused() override {
        if (gaRaceManager* race = gaRaceManager::instance()) race->paused = 1;
    }
    void setRestartFlags(bool first, bool second) override {
        if (gaRaceManager* race = gaRaceManager::instance()) {
            race->restartRequested = first ? 1 : 0;
            race->restartedFromPause = second ? 1 : 0;
        }
    }
    bool restartFlag(int which) override {
        gaRaceManager* race = gaRaceManager::instance();
        if (!race) return false;
        return which == 0 ? race->restartRequested != 0 : race->restartedFromPause != 0;
    }
    void restartRace() override {
        if (gaRaceManager* race = gaRaceManager::instance()) {
            race->paused = 0;
            race->restart();
        }
    }
    int pendingIndex() override { return -1; }
    bool isHotSeatRunning() override {
        gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
        return hotSeat && hotSeat->active;
    }
    int eventType() override {
        gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->eventType() : 0;
    }
    int playKind() override {
        gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->mode : 0;
    }
    bool isWindowMinimised() override { return m_before.isWindowMinimised(); }
    void screenEffectsOff() override {
        if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(false);
    }
    // The touch panel of the first HUD.
    gaTouchControls* touchControls() override {
        gaHUDManager* huds = gaHUDManager::instance();
        gaHUD* first = huds ? huds->hud(0) : nullptr;
        gaHUDItem* item = first ? first->findItem(kHUDMobileQEL2) : nullptr;
        return item ? static_cast<gaHUDItemMobileQEL2*>(item) : nullptr;
    }
    // The reason and the at-once flag reach the HUDs as given.
    void setHudVisible(bool show, int reason, int instant) override {
        if (gaHUDManager* huds = gaHUDManager::instance()) huds->setVisible(show, reason, instant != 0);
    }
    // The first HUD's crash overlay (item 35) is told that the game pauses.
    void notifyHudPaused() override {
        gaHUDManager* huds = gaHUDManager::instance();
        gaHUD* first = huds ? huds->hud(0) : nullptr;
        if (gaHUDItem* item = first ? first->findItem(kHUDCrashOverlay) : nullptr) item->setActive(true);
    }
    void pauseMusic() override {
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->pauseHubLine();
    }
    void fadeAudioGroups(float level, float seconds, int mask) override {
        if (gaAudioManager* audio = gaAudioManager::instance())
            audio->fadeVolume(level, seconds, static_cast<uint32_t>(mask));
    }
    // Undoing a pause also brings the screen effects back.
    void resumeAudio() override {
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->resumeAfterPause();
        if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(true);
    }
    void openPauseState() override {
        gaStateManager* states = gaStateManager::instance();
        if (!states) return;
        if (gaPauseMenu* pause = gaPauseMenu::find()) pause->pausedInHub = states->currentId() == kStateHub;
        states->requestState(kStatePause);
    }
    void reenterCurrentState() override {
        if (gaStateManager* states = gaStateManager::instance())
            if (gaState* state = states->current()) states->requestState(state->id);
    }
    void fadeGameViews(float level, float seconds, int) override {
        gaRaceLevel::current().fadeView(-1, level, seconds);
    }
    // The device's pause tint does nothing on this platform.
    void setPauseTint(int, int, int, int) override {}
    // Cameras, car nodes, the level environment and the rendering contexts' clocks
    // stand still while the device's flag is set.
    void setTimeFrozen(bool on) override {
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->timeFrozen = on ? 1 : 0;
    }
    void resetCameras() override {
        if (gaCameraSet* cameras = gaCameraSet::instance())
            for (gaCameraController* c : cameras->controllers)
                if (c) c->resetCameraMode();
    }
    int profileControlScheme() override { return m_before.profileControlScheme(); }
    int profileControlKey(int index) override { return m_before.profileControlKey(index); }
    void setProfileControlKey(int index, int key) override { m_before.setProfileControlKey(index, key); }

private:
    gaInputServices& m_before;
};

std::unique_ptr<gaRaceCameraFlow> g_cameras;

// The level the race steps: the default one, with the cameras' frame values
// filled in around the camera update.
class GameRaceLevel final : public gaRaceLevel {
public:
    // View -1 fades every active view.
    void fadeView(int32_t view, float level, float rate) override {
        gaGameHost& host = gaGameHost::current();
        if (view >= 0) {
            host.startFade(view, level, rate);
            return;
        }
        gaGame* game = gaGame::instance();
        const int32_t views = game && game->activeViewCount > 0 ? game->activeViewCount : 1;
        for (int32_t v = 0; v < views; ++v) host.startFade(v, level, rate);
    }
    void run(gaRaceStep step) override {
        if (step == gaRaceStep::updateCameras) {
            gaRaceFlow::refreshCameras();
            // The intro's stage cameras play on the first player's controller.
            gaRaceManager* race = gaRaceManager::instance();
            if (g_cameras && race) g_cameras->followIntro(race->intro.camera, race->intro.cameraTime);
        }
        if (ga3dSnapShot* snap = ga3dSnapShot::current) {
            if (step == gaRaceStep::resetSnapshots) snap->reset();
            if (step == gaRaceStep::updateSnapshots) {
                const gaRaceManager* race = gaRaceManager::instance();
                ga3dSnapShot::RaceFrame frame;
                frame.dt = stepTimeScaled;
                frame.raceStarted = race && race->raceStarted();
                frame.paused = race && race->paused;
                frame.lastSubStep = subStepIndex + 1 >= frameStepCount;
                snap->update(frame);
                // The viewer's buttons while a moment is shown.
                if (snap->showing()) snap->updateInput();
            }
        }
        if (gaHUDManager* huds = gaHUDManager::instance()) {
            if (step == gaRaceStep::updateHuds) huds->update();
            if (step == gaRaceStep::resetHuds) huds->resetItems();
        }
        gaRaceLevel::run(step);
        if (step == gaRaceStep::updateCameras) gaRaceFlow::publishCameras();
    }
    // The intro's countdown events go to every item of the player's HUD.
    void hudCountdown(int32_t hud, int32_t value) override {
        gaHUDManager* huds = gaHUDManager::instance();
        if (gaHUD* h = huds ? huds->hud(hud) : nullptr) h->sendEventToItems(value);
    }
    // The intro's countdown numbers come from the start sheet.
    void hudCountdownStart() override {
        gaHUDManager* huds = gaHUDManager::instance();
        for (int32_t i = 0; huds && i < huds->count; ++i)
            if (auto* item = static_cast<gaHUDItemEliminationCountdown*>(
                    huds->hud(i)->findItem(kHUDEliminationCountdown)))
                item->start(gaHUDItemEliminationCountdown::kStartSheet);
    }
    // A time penalty or bonus shows on the first HUD's countdown clock, else
    // its race clock; a HUD with neither shows nothing.
    void hudTimePopup(float value) override {
        gaHUDManager* huds = gaHUDManager::instance();
        gaHUD* first = huds ? huds->hud(0) : nullptr;
        if (!first) return;
        gaHUDItem* clock = first->findItem(kHUDCountdownClock);
        if (!clock) clock = first->findItem(kHUDRaceClock);
        if (auto* readout = dynamic_cast<gaHUDItemGeneric*>(clock)) readout->showValue(value);
    }
    void showHuds(bool show, int32_t reason) override {
        if (gaHUDManager* huds = gaHUDManager::instance()) huds->setVisible(show, reason, false);
    }
    // The intro waits for the first controller's stage paths.
    float cameraPathLength(int32_t cameraId) override { return g_cameras ? g_cameras->pathLength(cameraId) : 0.0f; }
    // Launcher tracks: the intro arms the start rig, and the first player's car
    // plays the launcher pool at its position.
    bool hasStartLauncher() override {
        gaLevelEnvironment* environment = gaLevelEnvironment::instance();
        return environment && environment->launcher;
    }
    void armLauncher() override {
        gaLevelEnvironment* environment = gaLevelEnvironment::instance();
        if (!environment || !environment->launcher) return;
        gaPlayerList* list = gaPlayerList::instance();
        gaPlayerBase* first = list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
        gaSoundManager* sounds = gaSoundManager::instance();
        if (sounds && first && first->car) sounds->playPooledSound(0, first->car->position, 2, 256, 1.0f);
        gaLauncherArm();
    }
    void burnLauncher(float seconds, bool last) override { gaLauncherBurn(seconds, last); }
    void clearLauncher() override { gaLauncherClear(); }
};

std::unique_ptr<RaceInputServices> g_input;
std::unique_ptr<GameRaceLevel> g_level;
std::unique_ptr<gaRaceTriggerRace> g_triggerRace;
std::unique_ptr<gaGameTriggerHub> g_triggerHub;

}  // namespace

namespace {

// The level's gauntlet objects with a spinning cap push the cars on them.
void levelSpinners(std::vector<gaVehiclePhys::Spinner>& out) {
    gaGauntletManager* gauntlets = gaGauntletManager::instance();
    if (!gauntlets) return;
    for (const gaGauntletObject* o : gauntlets->objects)
        if (o && o->collider && o->capMass > 0.0f)
            out.push_back({o->collider, o->capMass, o->capRotationalVelocity, o->transform});
}

}  // namespace

void gaRaceFlow::install() {
    // The cars read the level, the cameras, the player list and the race from here on.
    gaCarHost::install(&gaRaceCarHost::instance());
    gaVehicleAssist::install();
    gaVehiclePhys::collectSpinners = &levelSpinners;
    gaInstallLevelRaceHooks();
    gaInstallPropTriggers();
    gaInstallStuntWiring();
    gaInstallCarWiring();
    if (gaLoaderManager* loaders = gaLoaderManager::instance()) {
        loaders->replaceLoader(gaLoader::kFrontEnd, new gaLoaderFE());
        loaders->replaceLoader(gaLoader::kInGame, new gaLoaderBE());
    }
    if (gaStateManager* states = gaStateManager::instance()) {
        states->replaceState(new gaRace());
        states->replaceState(new gaRaceHoloDeckTest());
        // The special events take the place of their stand-ins.
        states->replaceState(new gaRaceDuel());
        states->replaceState(new gaRaceRedVorgat());
        states->replaceState(new gaRaceDuelG13());
        states->replaceState(new gaRaceYellowVorgat());
        states->replaceState(new gaPreResults());
        states->replaceState(new gaResults());
    }
    if (!g_input) {
        g_input = std::make_unique<RaceInputServices>(gaGetInputServices());
        gaSetInputServices(g_input.get());
    }
    if (!g_cameras) {
        g_cameras = std::make_unique<gaRaceCameraFlow>();
        gaCameraFlow::install(g_cameras.get());
    }
    if (!g_level) {
        g_level = std::make_unique<GameRaceLevel>();
        gaRaceLevel::install(g_level.get());
    }
    if (!g_triggerRace) {
        g_triggerRace = std::make_unique<gaRaceTriggerRace>();
        gaTriggerRace::setInstance(g_triggerRace.get());
    }
    // The hub's interaction zones and the universal triggers' targets.
    if (!g_triggerHub) {
        g_triggerHub = std::make_unique<gaGameTriggerHub>();
        gaTriggerHub::setInstance(g_triggerHub.get());
    }
    gaInstallUniversalServices();
}

void gaRaceFlow::uninstall() {
    if (&gaCarHost::get() == &gaRaceCarHost::instance())
        gaCarHost::install(gaGame::instance() ? &gaGameCarHost::instance() : nullptr);
    gaVehicleAssist::uninstall();
    gaVehiclePhys::collectSpinners = nullptr;
    gaRemoveLevelRaceHooks();
    gaUninstallCarWiring();
    if (g_triggerRace) gaTriggerRace::setInstance(nullptr);
    g_triggerRace.reset();
    if (g_triggerHub) gaTriggerHub::setInstance(nullptr);
    g_triggerHub.reset();
    gaUniversalServices::clear();
    if (g_level) gaRaceLevel::install(nullptr);
    g_level.reset();
    if (g_cameras) gaCameraFlow::uninstall(g_cameras.get());
    g_cameras.reset();
    if (g_input) gaSetInputServices(nullptr);
    g_input.reset();
}

void gaRaceFlow::bindCameras() {
    gaCameraSet* cameras = gaCameraSet::instance();
    gaPlayerList* list = gaPlayerList::instance();
    if (!cameras || !list) return;
    for (size_t i = 0; i < list->localPlayers.size() && i < size_t(gaCameraSet::kMaxControllers); ++i)
        cameras->playerSlots[i] = list->localPlayers[i]->index;
    refreshCameras();
    cameras->bindPlayers();
}

void gaRaceFlow::unbindCameras() {
    // The flow lets go of the player list first, so the cameras the unbinding
    // switches to are not settled on a player for a race that is ending.
    if (g_cameras) {
        g_cameras->players.clear();
        g_cameras->hasPlayerList = false;
    }
    // The controllers let go of the players before the players go.
    if (gaCameraSet* cameras = gaCameraSet::instance())
        for (int32_t i = 0; i < gaCameraSet::kMaxControllers; ++i)
            if (gaCameraController* c = cameras->controllers[i]) c->bindPlayer(i, nullptr);
    if (g_cameras) g_cameras->releaseViews();
}

void gaRaceFlow::refreshCameras() {
    if (g_cameras) g_cameras->refresh();
}

void gaRaceFlow::publishCameras() {
    if (g_cameras) g_cameras->publish();
}
