/*
 * Runs the full-screen lesson state. Entering remembers the state it came from and drops the
 * game's held visuals. It also cuts any music fade, hides the main view and hands a new viewport
 * to the tutorial manager. Each active update advances the pages and subtitles, and leaves with a
 * black fade once the lesson is finished or a skip button is pressed. Exit undoes all of this and
 * restores the music volume.
 */
#include "game/menus/loading/videoplayer.h"

#include <cstdio>

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/loading/tutorialmanager.h"

namespace {

// Turns view 0 on or off screen; it does nothing without a game or without that view.
void setMainViewEnabled(bool on) {
    gaGame* game = gaGame::instance();
    if (elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>()) view->onScreen = on ? 1 : 0;
}

}  // namespace

gaVideoPlayer::gaVideoPlayer() : gaMenu(kStateVideo) {}

gaVideoPlayer::~gaVideoPlayer() {
    movieVisual.reset();
    videoView.reset();
}

void gaVideoPlayer::enter(int32_t previousId) {
    gaMenu::enter(previousId);
    returnState = previousId;
    if (gaGame* game = gaGame::instance()) game->releaseHeldVisuals();
    // A fade still running on faderA is ended at once, at zero volume and zero time.
    if (gaAudioManager* audio = gaAudioManager::instance())
        if (audio->faderA.isFading()) audio->faderA.fadeTo(0.0f, 0.0f);
    setMainViewEnabled(false);
    // The pages draw into a viewport and camera of their own, because the main view was just
    // switched off.
    videoView = new elViewport("video", 0, 256, 0, 0);
    videoView->camera = new elCamera();
    tutorialMode = 1;
    // Only a page viewport is passed; no background view is attached.
    gaTutorialManager::instance()->attachToViews(videoView.get(), nullptr);
    skippable = 1;
}

void gaVideoPlayer::update() {
    gaMenu::update();
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->update();
}

void gaVideoPlayer::updateActive() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    // A skip needs the skippable flag set in enter and a press of confirm, back or pause on device
    // 0.
    const bool skip = skippable && device && device->wasPressed(kSkipButtons);
    const float seconds = stepTimeScaled;
    bool done = false;
    gaSubtitle* subtitle = gaSubtitle::instance();
    if (tutorialMode) {
        gaTutorialManager* tutorials = gaTutorialManager::instance();
        tutorials->updatePages(seconds);
        if (subtitle) subtitle->update(seconds);
        done = tutorials->isFinished();
    } else {
        // No movie decoder on this platform: a movie visual has always played out.
        done = movieVisual != nullptr;
        if (subtitle) subtitle->update(seconds);
    }
    if (skip || done) {
        if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: lesson %s\n", skip ? "skipped" : "over");
        leave(returnState, kFadeBlack, 1, kTransitionDirect, 0);
        // Cleared while leaving; exit sets it again.
        systemButtonAllowed = 0;
    }
}

void gaVideoPlayer::exit(int32_t nextId) {
    gaMenu::exit(nextId);
    setMainViewEnabled(true);
    // The movie visual leaves the viewport before both pointers are dropped.
    if (movieVisual && videoView) videoView->removeVisual(movieVisual.get());
    movieVisual.reset();
    videoView.reset();
    movieName.clear();
    // existing() is used so that exit never creates a manager only to release it.
    if (tutorialMode)
        if (gaTutorialManager* tutorials = gaTutorialManager::existing()) tutorials->releasePages();
    if (gaSubtitle* subtitle = gaSubtitle::instance()) subtitle->clear();
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->restoreMusicVolume(0.25f);
    systemButtonAllowed = 1;
}
