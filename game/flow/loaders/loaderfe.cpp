#include "game/flow/loaders/loaderfe.h"

#include "game/menus/scene/menuscene.h"
#include "game/ui/uispritetable.h"

#include "engine/audio/audiomanager.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/script.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/files/physfile.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/statemanager.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/online/loaderhooks.h"

namespace {

void setFrontEndStatesActive(bool on) {
    gaStateManager* states = gaStateManager::instance();
    if (!states) return;
    for (int32_t id = 0; id < gaStateManager::kSlots - 1; ++id) {
        gaState* state = states->getState(id);
        if (!state || !(state->loaderMask & gaState::kFrontEnd)) continue;
        if (on)
            state->activate(gaState::kFrontEnd);
        else
            state->deactivate(gaState::kFrontEnd);
    }
}


}  // namespace

void gaLoaderFE::begin() {
    if (gaGame* game = gaGame::instance()) {
        game->releaseViews();
        game->createViews(1, false, false, false);
    }
    gaGameHost::current().setClearColour(0, elColour(0.0f, 0.0f, 0.0f, 1.0f));
    // Graphics wiring: the menus' render set-up (no shadow maps, no tyre tracks).
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->setUpLevelRendering(renderSettings());
    stage = kBegun;
}

elLevelRenderSettings gaLoaderFE::renderSettings() {
    return elLevelRenderSettings::fromFields({1, 0, 0, 0, 0}, 75.0f, 75.0f, {1, 0, 1, 0, 0, 0, 0, 0}, {});
}

void gaLoaderFE::load() {
    beginSteps(kLoadSteps);
    // 3. The common and front-end texts, in the current language.
    gaGameHost::current().loadStringGroups(kStringGroupsFrontEnd, kLanguageKeep);
    setMenuNavigationSounds(false);
    stepDone();
    if (gaStateManager* states = gaStateManager::instance()) ++states->frontEndLoads;
    setFrontEndStatesActive(true);
    if (gaEventSetup* setup = gaEventSetup::instance()) setup->reset();
    if (!g_menuScene) {
        createMenuScene();
        ++menuScenesMade;
    }
    gaTutorialManager::instance();
    stepDone();
    // 5. The front-end music and voice-over: the playlist first, so that applying the
    // profile's volumes starts it.
    if (gaAudioManager* audio = gaAudioManager::instance()) {
        audio->inLevel = 0;
        audio->playMusic("fe");
        audio->applyVolumeSettings();
    }
    if (gaVoEventManager* vo = gaVoEventManager::instance()) {
        vo->inLevel = false;
        vo->load();
    }
    stepDone();
    gaOnline::frontEndLoaded();
    // The front end's reflective surfaces use the "fe" cube maps.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->setEnvironmentName("fe");
    if (gaStateManager* states = gaStateManager::instance())
        if (gaControllerPopup* popup = states->popup()) popup->createUI();
    finishSteps();
    stage = kLoaded;
}

void gaLoaderFE::unload() {
    if (gaStateManager* states = gaStateManager::instance())
        if (gaControllerPopup* popup = states->popup()) popup->destroyUI();
    setMenuNavigationSounds(true);
    if (elUIManager* ui = elUIManager::instance()) ui->releaseCursors();
    // Screens' visuals left in view 0 go before the views do.
    if (gaGame* game = gaGame::instance()) game->releaseHeldVisuals();
    // 4.
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->releaseLevelAudio();
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->reset();
    gaOnline::frontEndUnloaded();
    destroyMenuScene();
    gaTutorialManager::destroy();
    if (gaStateManager* states = gaStateManager::instance()) ++states->frontEndUnloads;
    setFrontEndStatesActive(false);
    gaGame* game = gaGame::instance();
    if (game) game->releaseViews();
    elScriptRegistry::instance().releaseUnused();
    // The menus' sounds are gone: their idle voices and the wave batches nobody
    // holds go too.
    if (elAudioManager* engine = elAudioManager::instance()) engine->flush();
    elTokenResetLevelKinds();
    // Files no longer used are dropped; their names stay.
    if (elResourceRegistry<elPhysFile>::exists()) elResourceRegistry<elPhysFile>::instance().releaseUnusedResources();
    // Graphics wiring: the renderer lets go of what begin's set-up made.
    if (stage != kIdle)
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->unloadLevelRendering(true, true, true, true);
    // 10.
    gaGameHost::current().unloadStringGroups(kStringGroupsAll);
    if (game) {
        game->releaseViews();
        game->unloadValue = -1.0f;
    }
    stage = kIdle;
}
