// The load/save state (27): every change to a state that needs loading or
// saving passes through it. It shows the loading screen, checks for the save
// file, loads or creates it, asks the player what to do when it is missing or
// damaged, saves a changed profile, runs the loader of the next state and hands
// over to it. Only this state loads, creates, saves or deletes the save file.
//
// A prompt is a panel on a screen of its own, its key recorded in `prompts`
// (and traced); player 0's confirm chooses its first button and back its
// second, so that pad scripts can answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/base/loadsaverequests.h"
#include "game/base/state.h"

class gaLoadSavePrompt;
struct gaLoadingPage;

class gaLoadSaveScreen : public gaState, public gaLoadSaveRequests {
public:
    class loadingAnimationDrift;

    // Actions.
    enum : int32_t {
        kCheckAndLoad = 0,
        kSaveWhenDirty = 1,
        kDeleteFiles = 2,
        kFreshProfile = 3,
        kPlatformProfile = 4,
        kNothing = 5
    };
    // Prompt buttons: the first ("YesButtonText" or "ContinueButtonText") and
    // the second ("NoButtonText").
    enum : int32_t { kButtonFirst = 1012, kButtonSecond = 1013 };
    static constexpr int kMessageKeys = 6;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr int32_t kMaxFadeViews = 4;
    static constexpr int32_t kMusicStopPasses = 64;
    static const char* const kMessageKeyTexts[kMessageKeys];

    gaLoadSaveScreen();
    ~gaLoadSaveScreen() override;

    // Prepares the state: when the current loader mode names a loader, it becomes the
    // previous one; then stores the arguments; with makeCurrent it becomes the
    // requested state.
    void request(int32_t action, int32_t loaderMode, int32_t nextState, bool unloadPrevious,
                 bool makeCurrent) override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaLoadSaveScreen"; }

    // Keeps at most 255 characters of the name and sets both story-video flags;
    // exit clears them.
    void setStoryVideo(const char* name) override;

    // Frees the credits' lines after they left; the start-up installs it.
    static inline void (*releaseCreditsLines)() = nullptr;

    // Chooses a button of the prompt shown (the UI, or a test); taken at the
    // next update.
    void chooseButton(int32_t button) { chosenButton = button; }
    // The key of the prompt shown, empty when none.
    const std::string& currentPrompt() const { return prompt; }

    int32_t step = 0;
    int32_t action = kCheckAndLoad;
    int32_t actionCopy = kCheckAndLoad;
    // Loader of the loader manager for the next state; 0 and 1 name a loader, any
    // other mode none.
    int32_t loaderMode = 4;
    int32_t previousLoaderMode = 4;
    int32_t nextState = 51;
    int32_t previousState = 51;
    uint8_t unloadPrevious = 1;
    uint8_t saveRequested = 0;
    // Set by the loading-screen builder once the screen is fully shown.
    uint8_t screenReady = 0;
    char storyVideo[256] = {};
    uint8_t storyVideoSet = 0;
    uint8_t storyVideoPending = 0;
    // Every prompt shown, in order (traced as "pelmar: prompt <key>").
    std::vector<std::string> prompts;
    // The music started by the last exit.
    std::string exitMusic;
    // Loader started by enter and not yet finished.
    uint8_t loaderPending = 0;
    std::unique_ptr<loadingAnimationDrift> drift;
    // The loading page while it is built (made and ended by the loading-screen builder).
    std::unique_ptr<gaLoadingPage> loadingPage;

private:
    // Runs one step; true when the next step may run in the same update.
    bool runStep();
    void runCheck();
    // A save file stands at its name but cannot be read: the player is told
    // once (the page and stderr), and plays on without saving; the file is
    // never replaced in this run.
    void showUnreadable(const std::string& why);
    // Create (step 7 without saveRequested): true on success.
    bool createSave();
    // The error path: back to the create prompt.
    void raiseError();
    // `detail`: a line of the system's own words under the message.
    void showPrompt(const char* key, int32_t nextStep, const char* detail = nullptr);
    // The button chosen since the prompt was shown, or 0.
    int32_t takeButton();
    bool isFading() const;
    // Fades the game's views to black: before a save or create, before a
    // prompt after a failure, and before the hand-over.
    void fadeOut();
    // Fades the views that fadeOut darkens back in.
    void fadeBackIn();
    // Set when a prompt follows a fade to black: once the fade is over the
    // views come back, so that the prompt is seen.
    uint8_t promptAfterFade = 0;
    // Stops the music and the voice-over line on enter.
    void stopMusicAndVoice();
    void startAnimation();
    void stopAnimation();
    // After an answer that goes on with the flow, the loading screen shows and
    // animates again.
    void resumeAnimation();
    bool animationRunning() const;
    void finishLoader();
    // Step 8's work: the device is free, the loader finishes its start, and the
    // way from the logos to the start menu shows for at least 2 s. A good check
    // skips step 8 but still does this.
    void prepareHandOver();
    void setBusy(bool busy);

    std::string prompt;
    // The last check found the save read whole and damaged: the create that
    // replaces it keeps the old file aside.
    uint8_t replacingDamaged = 0;
    // The panel of the prompt shown; updated every frame while it exists.
    std::unique_ptr<gaLoadSavePrompt> promptPanel;
    int32_t chosenButton = 0;
    // This state started the loading renderer and has not stopped it yet.
    uint8_t animationStarted = 0;
};

// Set by action 4 (the platform's chosen profile), cleared by action 3.
extern uint8_t profileFromPlatform;

// Set by the credits as they leave: the hand-over step lets them free their lines
// (through gaLoadSaveScreen::releaseCreditsLines) and keeps the loading screen up for
// at least 2 s.
extern uint8_t creditsExitPending;
