/*
 * Feeds the race cameras from the running game and hands their result back. refresh copies the
 * step times, the pause state, the event setup, the split-screen setting and each player's camera
 * view into the flow each sub-step. publish copies each camera view's transform and field of view
 * into the game's player view with the same index. Camera views are made on first request by
 * getGameView and dropped, with the countdown prompt, by releaseViews, which the destructor also
 * calls. Animation paths go through pathSource's function pointers, and followIntro turns the
 * intro's stage camera into switch requests on the first camera controller.
 */
#include "game/race/racecameraflow.h"

#include <algorithm>
#include <cmath>

#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameracountdown.h"
#include "game/camera/cameraset.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/steptime.h"
#include "game/players/playerbase.h"
#include "game/race/countdownprompt.h"
#include "game/race/racemanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/save/savegame.h"

gaRaceCameraFlow::~gaRaceCameraFlow() { releaseViews(); }

void gaRaceCameraFlow::releaseViews() {
    // After this, getGameView builds a fresh view for a player, and showCountdownPrompt(true)
    // builds a fresh prompt.
    countdownPrompt.reset();
    for (elSSP<elViewport>& v : views) v.reset();
}

// The wanted state is stored even when no prompt exists. The prompt is built once, on the engine
// view of game view 0, or on none when the game or that view is absent. Only then is it shown or
// hidden.
void gaRaceCameraFlow::showCountdownPrompt(bool on) {
    countdownPromptShown = on;
    if (on && !countdownPrompt) {
        gaGame* game = gaGame::instance();
        elSSP<gaView> first = game ? game->getView(0) : elSSP<gaView>();
        countdownPrompt = std::make_unique<gaCountdownPrompt>(first ? first->engineView() : nullptr);
    }
    if (countdownPrompt) countdownPrompt->setVisible(on);
}

// An absent singleton clears nothing. Without an event setup, the race type, names and player
// count keep the previous sub-step's values, and without a save game splitVertical does too. Only
// the player list is rebuilt from scratch on every call.
void gaRaceCameraFlow::refresh() {
    scaledFrameTime = stepTimeScaled;
    unscaledFrameTime = stepTimeUnscaled;
    previousScaledFrameTime = stepTimeScaledPrevious;
    updateFrameTime = stepSeconds;
    timeScale = gaGameHost::current().timeScale();
    // The player's pause (not a race that is over) darkens the view and
    // holds it dark behind its page.
    const gaRaceManager* race = gaRaceManager::instance();
    // Example: paused 1 with raceOver 0 holds the fade. Paused 1 with raceOver 1 does not, and
    // neither does a missing race manager.
    screenFadeHeld = race && race->paused != 0 && race->raceOver == 0;
    if (gaEventSetup* setup = gaEventSetup::instance()) {
        raceType = setup->eventType();
        // An invalid name gives an empty string, not a null pointer.
        eventId = setup->event.eventName.isValid() ? setup->event.eventName.c_str() : "";
        trackId = setup->getTrackId();
        trackName = setup->trackName.isValid() ? setup->trackName.c_str() : "";
        localPlayerCount = setup->countLocalPlayers();
    }
    if (const gaSaveGame* save = gaSaveGame::instance()) splitVertical = save->settings.splitScreenVertical != 0;
    players.clear();
    gaPlayerList* list = gaPlayerList::instance();
    hasPlayerList = list != nullptr;
    if (list)
        for (gaPlayerBase* p : list->allPlayers) players.push_back(&p->cameraView);
}

void gaRaceCameraFlow::publish() {
    gaGame* game = gaGame::instance();
    if (!game) return;
    for (int32_t i = 0; i < kViews; ++i) {
        if (!views[i]) continue;
        elSSP<gaView> target = game->getView(i);
        // Only views that exist on both sides are copied, and only into game views of kind 0;
        // other kinds keep their own camera.
        if (!target || target->kind != 0) continue;
        target->camera.transform = views[i]->camera->transform;
        target->camera.fov = views[i]->camera->fov;
    }
}

bool gaRaceCameraFlow::isCameraButtonPressed(int32_t player) {
    // The player's record carries a press for one sub-step only: the input is
    // read again before each later sub-step of a frame, and the record the
    // cameras see was copied in the sub-step after the press was read, which
    // is a later sub-step of the same frame whenever a frame has two or three.
    gaPlayerList* list = gaPlayerList::instance();
    // A negative or out-of-range index, or a null slot, reads as not pressed.
    if (!list || player < 0 || size_t(player) >= list->localPlayers.size()) return false;
    const gaPlayerLocal* local = list->localPlayers[size_t(player)];
    return local && local->controls.changeCamera != 0;
}

bool gaRaceCameraFlow::isProfileInUse(int32_t player) { return player == 0 && gaSaveGame::instance() != nullptr; }

// The player index is ignored; without a save game the mode is 0.
int32_t gaRaceCameraFlow::getProfileCameraMode(int32_t) {
    const gaSaveGame* save = gaSaveGame::instance();
    return save ? save->settings.cameraMode : 0;
}

void gaRaceCameraFlow::setProfileCameraMode(int32_t, int32_t mode) {
    gaSaveGame* save = gaSaveGame::instance();
    // The settings hold modes 0..2 only.
    if (!save || mode < 0 || mode > 2 || save->settings.cameraMode == mode) return;
    // Only a real change marks the settings dirty; setting the same mode again leaves the flag as
    // it was.
    save->settings.cameraMode = static_cast<uint8_t>(mode);
    save->settings.dirty = 1;
}

uint32_t gaRaceCameraFlow::drawRandom() {
    gaGame* game = gaGame::instance();
    // Without a game the same fixed value comes back on every call, so the draws repeat.
    return game ? game->randomMT.next() : 5489u;
}

elSSP<elViewport> gaRaceCameraFlow::getGameView(int32_t player) {
    if (player < 0 || player >= kViews) return {};
    // A view is made on first request and kept; indices outside 0..3 get an empty pointer.
    if (!views[player]) {
        views[player] = elSSP<elViewport>(new elViewport("RaceCamera", 10 + player, 4, player, 0));
        // The game's player views draw; this one only receives the camera.
        views[player]->viewFlags[0] = 0;
        views[player]->camera->farDistance = kPlayerViewFar;
    }
    return views[player];
}

bool gaRaceCameraFlow::animationExists(const char* name) {
    float seconds = 0.0f;
    std::vector<std::string> nodes;
    // Null or empty names are refused before the path source is asked; the seconds and nodes it
    // reports are thrown away.
    return name && name[0] && pathSource.info && pathSource.info(name, seconds, nodes);
}

bool gaRaceCameraFlow::getAnimationInfo(const char* name, int32_t& frames, float& seconds,
                                        std::vector<std::string>& nodes) {
    nodes.clear();
    if (!name || !name[0] || !pathSource.info || !pathSource.info(name, seconds, nodes)) return false;
    // A length that is not finite, is negative or is over 86400 s counts as no path. Example: 2.49
    // s gives floor(74.7 + 0.5) = 75 frames.
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > 86400.0f) return false;
    // The device's rounding: whole frames at 30 per second.
    frames = int32_t(std::floor(seconds * 30.0f + 0.5f));
    return true;
}

elMatrix43 gaRaceCameraFlow::sampleAnimationNode(const char* name, int32_t node, float frame, bool loop) {
    elMatrix43 out;
    if (!name || !pathSource.sample || !std::isfinite(frame) || !pathSource.sample(name, node, frame, loop, out))
        return elMatrix43();
    return out;
}

void gaRaceCameraFlow::setPathFade(float level) {
    elScreenFade* fade = elScreenFade::instance();
    // A non-finite level leaves both fades as they are.
    if (!fade || !std::isfinite(level)) return;
    for (int32_t view = 0; view < 2; ++view) fade->startFade(view, level, 0.0f, 0);
}

void gaRaceCameraFlow::setPathDepthOfField(bool on, float focal, float nearRange, float farRange, float farLimit,
                                           float confusionScale, float bias) {
    gaFxManager* fx = gaFxManager::instance();
    if (!fx) return;
    fx->dofOn = on;
    // The six values are stored as the defaults in this order, even when on is false.
    const float values[6] = {focal, nearRange, farRange, farLimit, confusionScale, bias};
    for (int32_t i = 0; i < 6; ++i) fx->dofDefaults[i] = values[i];
}

void gaRaceCameraFlow::switchLevelDepthOfField(bool on) {
    // Only the switch changes; the defaults from setPathDepthOfField stay.
    if (gaFxManager* fx = gaFxManager::instance()) fx->dofOn = on;
}

float gaRaceCameraFlow::pathLength(int32_t cameraId) const {
    // Ids outside the pre-intro..countdown range, a missing first controller, a camera that is not
    // a gaCameraCountdown, and one whose endFrame is not positive all give 0.
    if (cameraId < gaCameraIdPreIntro || cameraId > gaCameraIdCountdown) return 0.0f;
    gaCameraSet* set = gaCameraSet::instance();
    gaCameraController* first = set ? set->controllers[0] : nullptr;
    auto* stage = first ? dynamic_cast<gaCameraCountdown*>(first->getCamera(cameraId)) : nullptr;
    return stage && stage->endFrame > 0.0f ? stage->length : 0.0f;
}

void gaRaceCameraFlow::followIntro(int32_t camera, float cameraTime) {
    // Example: while following camera 7 at 4.2 s, a call with 7 at 0.1 s counts as a restart and
    // switches again, but 7 at 4.3 s changes nothing. The followed camera and time are stored
    // before any check, so they advance even without a controller.
    const bool again = camera >= 0 && camera == followedCamera && cameraTime < followedTime;
    const bool changed = camera != followedCamera || again;
    followedCamera = camera;
    followedTime = cameraTime;
    if (!changed) return;
    gaCameraSet* set = gaCameraSet::instance();
    gaCameraController* first = set ? set->controllers[0] : nullptr;
    if (!first) return;
    if (camera >= 0) {
        // A stage camera without a path is not switched to; the shown camera stays.
        if (pathLength(camera) > 0.0f) first->requestSwitch(camera, true);
        return;
    }
    // A queued switch counts before the current camera. Only a stage camera being shown is
    // replaced, by gaCameraModeTable's entry for modeIndex clamped to 0..2.
    const int32_t shown = first->pendingId != 0 ? first->pendingId : first->currentId;
    if (shown >= gaCameraIdPreIntro && shown <= gaCameraIdCountdown)
        first->requestSwitch(gaCameraModeTable[std::clamp(first->modeIndex, 0, 2)], true);
}
