/*
 * Connects the level sound manager to the race. raceSoundLink answers the manager's questions
 * about views, snapshots, players and frame time. raceSoundEffects is chained in front of
 * whichever player effects were installed before it, adding impact sounds and HUD handling and
 * forwarding every call. Two free functions become the scene-factory emitter hook and the
 * car-damage sound hook. Create sets the link, makes the manager and sets the hooks; Start makes
 * car audio and installs the effects; Destroy undoes all of this, clearing a hook only while it
 * still points at this file's function.
 */
#include "game/flow/loaders/levelsounds.h"

#include "engine/audio/audiomanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/drivingsounds.h"
#include "game/audio/levelsoundlink.h"
#include "game/audio/soundemitter.h"
#include "game/audio/soundmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hudids.h"
#include "game/hud/screenoverlay.h"
#include "game/level/factories/factoryservices.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/results/snapshot.h"
#include "game/vehicle/car.h"
#include "game/vehicle/damage/cardamageservices.h"

namespace {

class raceSoundLink final : public gaLevelSoundLink {
public:
    int32_t viewCount() override {
        // At least one view is reported, even with no game or no active views.
        gaGame* game = gaGame::instance();
        return game && game->activeViewCount > 0 ? game->activeViewCount : 1;
    }
    // Fails, leaving out untouched, when there is no game or no view at that index.
    bool viewCamera(int32_t index, elMatrix43& out) override {
        gaGame* game = gaGame::instance();
        elSSP<gaView> view = game ? game->getView(index) : elSSP<gaView>();
        if (!view) return false;
        out = view->camera.transform;
        return true;
    }
    bool snapshotShown() override {
        const ga3dSnapShot* snap = ga3dSnapShot::current;
        return snap && snap->showing();
    }
    int32_t eventType() override {
        gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->eventType() : 0;
    }
    int32_t playerCount() override {
        gaPlayerList* list = gaPlayerList::instance();
        return list ? static_cast<int32_t>(list->allPlayers.size()) : 0;
    }
    bool isPlayerLocal(int32_t index) override {
        gaPlayerList* list = gaPlayerList::instance();
        // Out-of-range indices and null entries count as not local.
        if (!list || index < 0 || index >= static_cast<int32_t>(list->allPlayers.size())) return false;
        gaPlayerBase* player = list->allPlayers[static_cast<size_t>(index)];
        return player && player->isLocal();
    }
    gaCar* firstPlayerCar() override {
        gaPlayerList* list = gaPlayerList::instance();
        if (!list || list->allPlayers.empty() || !list->allPlayers.front()) return nullptr;
        return list->allPlayers.front()->car;
    }
    // The car is matched by address among the local players only, so any other car never skids
    // out; a match skids out when its skidOut flag is set or its forced stop is done.
    bool isSkiddingOut(const gaCar& car) override {
        gaPlayerList* list = gaPlayerList::instance();
        if (!list) return false;
        for (gaPlayerLocal* local : list->localPlayers)
            if (local && local->car == &car) return local->skidOut != 0 || local->isForcedStopDone();
        return false;
    }
    // The scaled step time, not an unscaled frame time.
    float frameSeconds() override { return stepTimeScaled; }
};

// The players' contact sounds go to the level sound manager; everything goes on to
// the effects installed before.
class raceSoundEffects final : public gaPlayerLocal::Effects {
public:
    void playSound(const char* name) override { next().playSound(name); }
    void impactSound(int32_t kind, const elVec3& at, float strength) override {
        // The manager's impact sound plays first, and the call is still forwarded when there is no
        // manager.
        if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->playImpactSound(kind, &at, strength);
        next().impactSound(kind, at, strength);
    }
    void cameraImpact(int32_t player, const elVec3& direction, float strength, float cap) override {
        next().cameraImpact(player, direction, strength, cap);
    }
    void viewFade(int32_t player, float level, float seconds) override { next().viewFade(player, level, seconds); }
    void crashEffect(int32_t player, float speed) override { next().crashEffect(player, speed); }
    // A crash hides the player's HUD until it ends.
    void hudVisible(int32_t localPlayer, bool show, int32_t reason) override {
        gaHUDManager* huds = gaHUDManager::instance();
        // A missing HUD for that local player skips only the HUD step; the call is still
        // forwarded.
        if (gaHUD* hud = huds ? huds->hud(localPlayer) : nullptr) hud->setVisible(show, reason, false);
        next().hudVisible(localPlayer, show, reason);
    }
    // The crash overlay is the first HUD's item 35 (none is built: nothing moves).
    void placeCrashOverlay(float fx, float fy) override {
        gaHUDManager* huds = gaHUDManager::instance();
        if (gaHUD* hud = huds ? huds->hud(0) : nullptr) placeScreenOverlay(hud->findItem(kHUDCrashOverlay), fx, fy);
        next().placeCrashOverlay(fx, fy);
    }

    // Set from installEffects in gaLevelSoundsStart; while null, calls go to m_quiet.
    gaPlayerLocal::Effects* previous = nullptr;

private:
    // m_quiet is a default Effects object, so forwarding always has a target.
    gaPlayerLocal::Effects& next() { return previous ? *previous : m_quiet; }
    gaPlayerLocal::Effects m_quiet;
};

// A scene's "audiosource": a looped emitter fading itself, owned by the manager.
void addSceneSoundEmitter(const elAudioName& sample, float minDistance, float maxDistance, const elVec3& position) {
    gaSoundManager* sounds = gaSoundManager::instance();
    if (!sounds) return;
    // The manager takes the new emitter; with no manager nothing is made.
    sounds->addEmitter(new gaSoundEmitter(sample, minDistance, maxDistance, position, true, true));
}

// A car's breaking glass: an entry of the driving-sound table at the profile's
// sound-effect volume, in the impacts group, the handle let go at once.
void playCarDrivingSound(int32_t entry, const elVec3& position, float pitch) {
    elAudioManager* engine = elAudioManager::instance();
    // Entries outside the driving-sound table, or no engine audio manager, play nothing.
    if (!engine || entry < 0 || entry >= gaDrivingSounds::kCount) return;
    gaAudioManager* game = gaAudioManager::instance();
    elSSP<elAudio> sound;
    // The volume falls back to 1.0 with no game audio manager; sound is local, so the handle goes
    // out of scope when the function returns.
    engine->playSound(sound, gaDrivingSounds::instance()->name(entry), 1, game ? game->generalVolume : 1.0f, pitch,
                      &position, 32, nullptr);
}

raceSoundLink g_link;
raceSoundEffects g_effects;
// Guards the effects chain so that it is installed once and removed once.
bool g_effectsInstalled = false;

}  // namespace

void gaLevelSoundsCreate() {
    // The link is set before the manager is made, and the two hooks after it.
    gaSetLevelSoundLink(&g_link);
    gaSoundManager::create();
    gaLevelFactoryServices::addSoundEmitter = &addSceneSoundEmitter;
    gaCarDamageServices::playDrivingSound = &playCarDrivingSound;
}

void gaLevelSoundsStart() {
    if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->createCarAudio();
    // Installing twice would put g_effects behind itself in the chain.
    if (!g_effectsInstalled) {
        g_effects.previous = gaPlayerLocal::installEffects(&g_effects);
        g_effectsInstalled = true;
    }
}

void gaLevelSoundsDestroy() {
    if (g_effectsInstalled) {
        // The effects that came before are reinstated before previous is cleared.
        gaPlayerLocal::installEffects(g_effects.previous);
        g_effects.previous = nullptr;
        g_effectsInstalled = false;
    }
    // Each hook is compared before it is cleared, so a hook that something else installed
    // meanwhile stays.
    if (gaLevelFactoryServices::addSoundEmitter == &addSceneSoundEmitter) gaLevelFactoryServices::addSoundEmitter = nullptr;
    if (gaCarDamageServices::playDrivingSound == &playCarDrivingSound) gaCarDamageServices::playDrivingSound = nullptr;
    // The manager is released before it is destroyed, and the link is removed last.
    if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->release();
    gaSoundManager::destroy();
    gaSetLevelSoundLink(nullptr);
}
