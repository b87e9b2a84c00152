#include "game/menus/loading/loadsavescreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/files/savedevice.h"
#include "engine/core/memory/heap.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/gamehost.h"
#include "game/base/loadermanager.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/loading/loadingscreen.h"
#include "game/menus/loading/loadinganimation.h"
#include "game/menus/loading/loadsaveprompt.h"
#include "game/save/savebanner.h"
#include "game/save/savegame.h"

uint8_t profileFromPlatform = 0;
uint8_t creditsExitPending = 0;

const char* const gaLoadSaveScreen::kMessageKeyTexts[kMessageKeys] = {"NAND_01", "NAND_02", "NAND_03",
                                                                     "NAND_07", "NAND_11", "NAND_08"};

namespace {

// With the state trace on, what each part of a load's wait took, in
// milliseconds ("pelmar: wait <part> <ms>"): how long the player waits and why.
class waitTrace {
public:
    explicit waitTrace(const char* part) : m_part(part), m_start(std::chrono::steady_clock::now()) {}
    ~waitTrace() {
        if (!gaStateManager::traceChanges) return;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        std::fprintf(stderr, "pelmar: wait %s %.1f\n", m_part, ms);
        if (std::strcmp(m_part, "load") == 0 && heapArenaExists()) {
            // What the engine heap holds once a load is done.
            const heapStatsRecord heap = heapStats();
            std::fprintf(stderr, "pelmar: heap in use %u KB, free %u KB in %u chunks\n", heap.bytesInUse >> 10,
                         heap.freeBytes >> 10, heap.freeChunks);
        }
    }

private:
    const char* m_part;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

namespace {

// Only modes 0 and 1 name a loader. Any other mode (3, 4, the menus' 5) keeps the
// loaded part as it is: it neither unloads it nor becomes the previous loader.
bool isLoader(int32_t mode) { return mode == 0 || mode == 1; }

elSaveDevice* saveDevice() { return elSingleton<elSaveDevice>::instance(); }

// Seconds the game thread waits past the loading screen's timers for the render
// thread to count them out.
constexpr float kTimerSlack = 0.25f;

// Marks the game thread as blocked in file work or a loader for the scope.
class blockingScope {
public:
    explicit blockingScope(gaLoadSaveScreen::loadingAnimationDrift& drift) : m_drift(drift) { m_drift.beginBlocking(); }
    ~blockingScope() { m_drift.endBlocking(); }
    blockingScope(const blockingScope&) = delete;
    blockingScope& operator=(const blockingScope&) = delete;

private:
    gaLoadSaveScreen::loadingAnimationDrift& m_drift;
};

}  // namespace

gaLoadSaveScreen::gaLoadSaveScreen() : gaState(27, 0), drift(std::make_unique<loadingAnimationDrift>()) {}

gaLoadSaveScreen::~gaLoadSaveScreen() {
    // The render thread must not call an animation that is gone.
    if (animationStarted || loadingPage) stopAnimation();
    if (loadingPage) endLoadingScreen(*this);
}

void gaLoadSaveScreen::request(int32_t newAction, int32_t newLoaderMode, int32_t newNextState, bool unload,
                               bool makeCurrent) {
    if (isLoader(loaderMode)) previousLoaderMode = loaderMode;
    action = newAction;
    actionCopy = newAction;
    loaderMode = newLoaderMode;
    nextState = newNextState;
    unloadPrevious = unload ? 1 : 0;
    if (makeCurrent)
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(id);
}

void gaLoadSaveScreen::setStoryVideo(const char* name) {
    std::snprintf(storyVideo, sizeof storyVideo, "%s", name ? name : "");
    storyVideoSet = 1;
    storyVideoPending = 1;
}

void gaLoadSaveScreen::setBusy(bool busy) {
    if (elSaveDevice* device = saveDevice()) device->busy = busy;
}

bool gaLoadSaveScreen::isFading() const { return gaGameHost::current().isFading(); }

void gaLoadSaveScreen::fadeOut() {
    // Every local player's view fades when several take part; view 0 otherwise.
    const gaEventSetup* setup = gaEventSetup::instance();
    const int32_t views = setup ? std::clamp(setup->countLocalPlayers(), 1, kMaxFadeViews) : 1;
    for (int32_t view = 0; view < views; ++view) gaGameHost::current().startFade(view, -1.0f, kFadeSeconds);
    promptAfterFade = 0;
}

void gaLoadSaveScreen::fadeBackIn() {
    const gaEventSetup* setup = gaEventSetup::instance();
    const int32_t views = setup ? std::clamp(setup->countLocalPlayers(), 1, kMaxFadeViews) : 1;
    for (int32_t view = 0; view < views; ++view) gaGameHost::current().startFade(view, 0.0f, kFadeSeconds);
}

bool gaLoadSaveScreen::animationRunning() const {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    return graphics && graphics->isLoadingRendererRunning();
}

void gaLoadSaveScreen::startAnimation() {
    // The page is built once (a level load for loader mode 1); later calls only
    // start the renderer again.
    buildLoadingScreen(*this, loaderMode == 1);
    animationStarted = animationRunning() ? 1 : 0;
}

void gaLoadSaveScreen::resumeAnimation() {
    // The answered prompt leaves the loading screen showing again.
    startAnimation();
}

void gaLoadSaveScreen::stopAnimation() {
    // The device joins the render thread: no call of the animation outlives this.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->stopLoadingRenderer();
    animationStarted = 0;
}

void gaLoadSaveScreen::finishLoader() {
    if (!loaderPending) return;
    loaderPending = 0;
    blockingScope blocked(*drift);
    waitTrace traced("load");
    if (gaLoaderManager* loaders = gaLoaderManager::instance()) loaders->load(loaderMode);
}

void gaLoadSaveScreen::prepareHandOver() {
    setBusy(false);
    finishLoader();
    if (creditsExitPending) {
        creditsExitPending = 0;
        if (releaseCreditsLines) releaseCreditsLines();
        minimumShowTime.store(2.0f);
    }
    if (nextState == kStateTitle && previousState == kStateLogos) minimumShowTime.store(2.0f);
}

void gaLoadSaveScreen::stopMusicAndVoice() {
    if (gaVoEventManager* voice = gaVoEventManager::instance()) voice->stopAll();
    gaAudioManager* audio = gaAudioManager::instance();
    if (!audio) return;
    // The level's own music first: stopping the music lets go of both slots.
    audio->stopLevelMusic();
    audio->stopMusic();
    // The manager is serviced until no music is left; the manager lets it go
    // at once, so the passes are bounded for safety only.
    for (int32_t pass = 0; pass < kMusicStopPasses && (audio->music || audio->levelMusic); ++pass) audio->update();
}

void gaLoadSaveScreen::enter(int32_t previousId) {
    previousState = previousId;
    setBusy(true);
    stopMusicAndVoice();
    loaderPending = 0;
    if (isLoader(loaderMode)) {
        waitTrace traced("unload-begin");
        gaLoaderManager* loaders = gaLoaderManager::instance();
        if (isLoader(previousLoaderMode) && unloadPrevious) loaders->unload(previousLoaderMode);
        gaGameHost::current().loadStringGroups(kStringGroupsCommon, kLanguageKeep);
        if (gaLoader* next = loaders->getLoader(loaderMode)) {
            next->begin();
            loaderPending = 1;
        }
    }
    // The loading-screen builder sets screenReady.
    screenReady = 0;
    if (step != 0) step = 1;
    prompt.clear();
    promptPanel.reset();
    chosenButton = 0;
    loadElapsed.store(0.0f);
    startAnimation();
}

void gaLoadSaveScreen::showPrompt(const char* key, int32_t nextStep, const char* detail) {
    stopAnimation();
    prompt = key;
    prompts.push_back(key);
    chosenButton = 0;
    const std::string k = key;
    const bool question = k == "QueryCreateSave" || k == "QueryContinueWithoutSaves";
    const bool noRoom = k == "NAND_02" || k == "NAND_03";
    promptPanel.reset();
    promptPanel = std::make_unique<gaLoadSavePrompt>(key, question ? "YesButtonText" : noRoom ? "NAND_02_A" : "ContinueButtonText",
                                                     question ? "NoButtonText" : noRoom ? "NAND_02_B" : nullptr, detail);
    // The prompt is also told on stderr: confirm answers with the first
    // button, back with the second.
    std::fprintf(stderr, "pelmar: prompt %s\n", key);
    step = nextStep;
}

int32_t gaLoadSaveScreen::takeButton() {
    int32_t button = chosenButton;
    chosenButton = 0;
    if (button == 0)
        if (elInputManager* input = elInputManager::instance())
            if (elInputDevice* device = input->getDevice(0)) {
                if (device->wasPressed(elButtonA))
                    button = promptPanel ? promptPanel->focusedAnswer() : kButtonFirst;
                else if (device->wasPressed(elButtonB))
                    button = kButtonSecond;
            }
    if (button != 0) {
        prompt.clear();
        promptPanel.reset();
    }
    return button;
}

void gaLoadSaveScreen::runCheck() {
    gaSaveGame* save = gaSaveGame::instance();
    elSaveDevice* device = saveDevice();
    replacingDamaged = 0;
    if (!save) {
        prepareHandOver();
        step = 9;
        return;
    }
    // Only a file that is not there is missing: one that stands there but
    // cannot be read is the player's, and is never made again.
    bool present = device != nullptr;
    for (int32_t f = 0; device && f < save->fileCount; ++f) {
        std::string why;
        const elSaveFileState state = device->lookUp(save->getFileName(f), &why);
        if (state == elSaveFileState::unreadable) {
            showUnreadable(why.empty() ? std::string(save->getFileName(f)) + ": the file could not be read" : why);
            return;
        }
        if (state == elSaveFileState::absent) present = false;
    }
    if (!present) {
        showPrompt("QueryCreateSave", 2);
        return;
    }
    bool loaded;
    {
        blockingScope blocked(*drift);
        loaded = save->load();
    }
    save->profileActive = loaded ? 1 : 0;
    if (!loaded && save->unreadable) {
        // A load cut part-way leaves some chunks read and some not.
        save->resetProfile(save->currentProfile);
        showUnreadable(save->readFailure);
        return;
    }
    if (loaded || save->savingSuspended) {
        // Straight on to step 9, with what step 8 would have done.
        prepareHandOver();
        step = 9;
        return;
    }
    // Read whole and found damaged: going on replaces it, and the old file is
    // kept beside it.
    replacingDamaged = save->damaged;
    stopAnimation();
    fadeOut();
    showPrompt("NAND_07", 5);
    promptAfterFade = 1;
}

void gaLoadSaveScreen::showUnreadable(const std::string& why) {
    gaSaveGame* save = gaSaveGame::instance();
    if (save && save->savingSuspended) {
        // Told once: saving is already off, the file stays as it is.
        prepareHandOver();
        step = 9;
        return;
    }
    std::fprintf(stderr,
                 "pelmar: the save could not be read: %s; it is left as it is, and nothing is saved until the next "
                 "start\n",
                 why.c_str());
    stopAnimation();
    fadeOut();
    showPrompt("SaveUnreadable", 12, why.c_str());
    promptAfterFade = 1;
}

bool gaLoadSaveScreen::createSave() {
    gaSaveGame* save = gaSaveGame::instance();
    elSaveDevice* device = saveDevice();
    if (!save || !device) return false;
    blockingScope blocked(*drift);
    const gaSaveBanner banner;
    (void)banner;  // No banner service on this platform.
    // Every file is made new at its full size, a damaged one too. The device
    // makes it beside the name and the save's commit renames it over what
    // stands there, so the file there (even a damaged one, which may still
    // hold what the player cares for) stays until the new one is whole: a
    // failure or a kill before the rename leaves it as it was.
    std::vector<const char*> made;
    for (int32_t f = 0; f < save->fileCount; ++f) {
        const char* name = save->getFileName(f);
        const bool existed = device->exists(name);
        // A damaged file the new one replaces is kept under a name of its own.
        if (existed && replacingDamaged) device->keepAsideOnReplace(name);
        if (!device->create(name, save->fileSizes[f])) {
            // Only files that were not there before go again.
            for (const char* m : made) device->remove(m);
            return false;
        }
        if (!existed) made.push_back(name);
    }
    if (save->profileActive) {
        // After a failed save the profile in memory is the player's: write it all.
        for (gaSaveGame::Slot& slot : save->slots) slot.chunk->dirty = 1;
    } else {
        save->resetProfile(save->currentProfile);
    }
    save->settings.creationStamp = 0;
    if (!save->save()) return false;
    save->profileActive = 1;
    replacingDamaged = 0;
    return true;
}

void gaLoadSaveScreen::raiseError() {
    stopAnimation();
    fadeOut();
    // The create prompt follows in step 6.
    promptAfterFade = 1;
    savingInProgress.store(0);
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(true);
    step = 6;
}

bool gaLoadSaveScreen::runStep() {
    gaSaveGame* save = gaSaveGame::instance();
    switch (step) {
        case 0:
            step = 1;
            return true;
        case 1:
            switch (action) {
                case kCheckAndLoad:
                    savingInProgress.store(0);
                    runCheck();
                    break;
                case kSaveWhenDirty:
                    if (save && save->isDirty()) {
                        savingInProgress.store(1);
                        saveRequested = 1;
                        fadeOut();
                    } else {
                        action = kNothing;
                    }
                    step = 7;
                    break;
                case kDeleteFiles: {
                    savingInProgress.store(0);
                    bool deleted;
                    {
                        blockingScope blocked(*drift);
                        deleted = !save || save->deleteFiles();
                    }
                    if (deleted)
                        step = 11;
                    else
                        raiseError();
                    break;
                }
                case kFreshProfile:
                case kPlatformProfile:
                    // No platform here offers a chosen profile.
                    profileFromPlatform = action == kPlatformProfile ? 1 : 0;
                    action = kCheckAndLoad;
                    runCheck();
                    break;
                default:
                    step = 7;
                    break;
            }
            return true;
        case 2: {
            const int32_t button = takeButton();
            if (button == kButtonFirst) {
                fadeOut();
                savingInProgress.store(1);
                resumeAnimation();
                step = 7;
                return true;
            }
            if (button == kButtonSecond) showPrompt("QueryContinueWithoutSaves", 3);
            return false;
        }
        case 3: {
            const int32_t button = takeButton();
            if (button == kButtonFirst) {
                if (save) save->savingSuspended = 1;
                std::fprintf(stderr, "pelmar: playing without saves\n");
                resumeAnimation();
                step = 8;
                return true;
            }
            if (button == kButtonSecond) showPrompt("QueryCreateSave", 2);
            return false;
        }
        case 4: {
            // Shown only by a platform that reports the free space.
            const int32_t button = takeButton();
            if (button == kButtonFirst) {
                if (save) save->savingSuspended = 1;
                resumeAnimation();
                step = 8;
                return true;
            }
            if (button == kButtonSecond) step = 10;
            return false;
        }
        case 5:
            // The damaged file is not deleted here: creating the save replaces
            // it whole, and until then (or when the player plays without
            // saves) it stays on disk.
            if (takeButton() == kButtonFirst) showPrompt("QueryCreateSave", 2);
            return false;
        case 12:
            // The unreadable save's message: the game goes on without saving,
            // the file untouched; the next start reads it again.
            if (takeButton() != 0) {
                if (save) save->savingSuspended = 1;
                std::fprintf(stderr, "pelmar: playing without saves\n");
                resumeAnimation();
                step = 8;
                return true;
            }
            return false;
        case 6:
            // No platform overlay here: the player chooses again.
            setBusy(false);
            showPrompt("QueryCreateSave", 2);
            return false;
        case 7: {
            if (isFading() || !screenReady) return false;
            bool ok = true;
            if (saveRequested) {
                saveRequested = 0;
                blockingScope blocked(*drift);
                waitTrace traced("save");
                ok = !save || save->save();
            } else if (action != kNothing) {
                waitTrace traced("save");
                ok = createSave();
            }
            savingInProgress.store(0);
            if (!ok) {
                // Where and why, as the system said it: the prompts that follow
                // do not tell.
                elSaveDevice* device = elSingleton<elSaveDevice>::instance();
                elSaveDevicePC* pc = device ? device->getPCInterface() : nullptr;
                const char* why = pc ? pc->getLastFailure() : "";
                if (why && *why) {
                    std::fprintf(stderr, "pelmar: the save could not be written: %s\n", why);
                } else {
                    std::fprintf(stderr, "pelmar: the save could not be written\n");
                }
                raiseError();
                return true;
            }
            step = 8;
            return true;
        }
        case 8:
            if (isFading()) return false;
            prepareHandOver();
            step = 9;
            return true;
        case 9: {
            if (animationRunning()) {
                waitTrace traced("hold");
                // The loading screen counts the timers on its own thread while the
                // game thread waits here, within one update. A render thread slower
                // than the clock does not stretch the wait past the timers' time;
                // on a fixed step only its frames count, however long they take.
                const float longest = std::max(minimumShowTime.load(), savingTextHold.load());
                const auto until = std::chrono::steady_clock::now() +
                                   std::chrono::duration<float>(std::max(longest, 0.0f) + kTimerSlack);
                const bool framesOnly = elFixedStepRun();
                while ((minimumShowTime.load() > 0.0f || savingTextHold.load() > 0.0f) &&
                       (framesOnly ? animationRunning() : std::chrono::steady_clock::now() < until))
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                minimumShowTime.store(0.0f);
                savingTextHold.store(0.0f);
            }
            if (minimumShowTime.load() > 0.0f || savingTextHold.load() > 0.0f) {
                // Without the loading renderer the game's frames count them.
                drift->render(1, gaGameHost::current().frameSeconds());
                return false;
            }
            fadeOut();
            step = 10;
            return true;
        }
        case 10:
            if (isFading()) return false;
            endLoadingScreen(*this);
            animationStarted = 0;
            drift->active.store(0);
            if (gaStateManager* states = gaStateManager::instance()) states->requestState(nextState);
            if (isLoader(loaderMode)) previousLoaderMode = loaderMode;
            step = 0;
            return false;
        case 11:
            if (isFading()) return false;
            runCheck();
            return true;
        default:
            step = 0;
            return true;
    }
}

void gaLoadSaveScreen::update() {
    // The prompt panel's screen turns input into its button's id.
    if (promptPanel) {
        const int32_t id = promptPanel->update(stepTimeUnscaled > 0.0f ? stepTimeUnscaled : 1.0f / 60.0f);
        if (id != -1 && chosenButton == 0) chosenButton = id;
    }
    // The fade before a prompt leaves the screen black: once it is over (in a
    // later update than the one that began it) the views come back and the
    // prompt is seen.
    if (promptAfterFade && !prompt.empty() && !isFading()) {
        promptAfterFade = 0;
        fadeBackIn();
    }
    // Steps with nothing to wait for follow each other within one update.
    for (int32_t i = 0; i < 16 && runStep(); ++i) {
    }
}

void gaLoadSaveScreen::exit(int32_t nextId) {
    stopAnimation();
    if (loadingPage) endLoadingScreen(*this);
    // A race or a duel starts from black and fades itself in.
    if (nextId == kStateRace || nextId == kStateJetDuel) gaGameHost::current().snapFadeToBlack(0, 2);
    drift->active.store(0);
    setBusy(false);
    prompt.clear();
    promptPanel.reset();
    saveRequested = 0;
    storyVideo[0] = '\0';
    storyVideoSet = 0;
    storyVideoPending = 0;
    if (gaSaveGame* save = gaSaveGame::instance()) save->settings.updateVolumeScales();
    exitMusic = "fe";
    if (loaderMode == 1) {
        const gaEventSetup* setup = gaEventSetup::instance();
        const int32_t colour = setup ? setup->driverColour : -1;
        static const char* const kTracks[4] = {"be_green", "be_blue", "be_yellow", "be_red"};
        if (colour >= 0 && colour < 4) exitMusic = kTracks[colour];
    }
    if (gaAudioManager* audio = gaAudioManager::instance()) {
        audio->playMusic(exitMusic.c_str());
        audio->startMusic();
    }
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(true);
}
