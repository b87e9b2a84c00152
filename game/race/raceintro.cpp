/*
 * Steps the race intro. A stage is entered by setting camera and cameraTime, either from start or
 * from the pending-stage queue. Each update advances cameraTime by the step time, hands finished
 * paths on, turns a skip into a queued stage behind a fade, starts the countdown and finally
 * starts the race. A queued stage waits until the level has stopped fading; running it clears the
 * queue and then fades view 0 back in. Ticks driven by stepTimer write the HUD countdown and burn
 * the start launcher, and every level call goes through gaRaceLevel::current().
 */
#include "game/race/raceintro.h"

#include "game/race/racelevel.h"

namespace {
// Seconds before the end of the countdown camera's path at which the countdown starts.
constexpr float kCountdownLead = 5.0f;
// Rate for every fadeView here: out to -1 on a skip, back to 0 after a stage.
constexpr float kFadeRate = 0.3f;
// The start launcher's burns: 0.5 s at ticks 4, 3 and 2; 1.5 s at the last.
constexpr float kLauncherBurn = 0.5f;
constexpr float kLauncherLastBurn = 1.5f;
}  // namespace

// playerCount, countdownStartTime and postIntroPending are left untouched.
void gaRaceIntro::prepare() {
    stepTimer = 0.0f;
    countdownRunning = raceStarted = introStarted = introSkipped = 0;
    startAtOnce = skippedCompanion = noCountdownPath = countdownStarted = 0;
    countdownStep = 0;
    postIntroReady = 0;
    postIntroModel = -1;
    pendingStage = kNone;
    camera = kCameraPlayer;
    cameraTime = 0.0f;
}

void gaRaceIntro::start(int32_t localPlayers, int32_t startType) {
    gaRaceLevel& level = gaRaceLevel::current();
    level.showHuds(true, 1);
    level.hudCountdownStart();
    playerCount = localPlayers;
    countdownRunning = 1;
    raceStarted = 0;
    countdownStep = 0;
    introStarted = 1;
    beginCountdownCamera(startType);
}

void gaRaceIntro::beginCountdownCamera(int32_t startType) {
    gaRaceLevel& level = gaRaceLevel::current();
    // Start type 1 keeps whatever camera is shown; update moves it to the player camera once the
    // countdown starts.
    if (startType != 1) {
        camera = kCameraCountdown;
        cameraTime = 0.0f;
    }
    const float length = level.cameraPathLength(kCameraCountdown);
    if (length > 0.0f) {
        // Example: a 12 s countdown path starts the countdown at 7 s. A 3 s path gives -2, which
        // also sets postIntroReady.
        countdownStartTime = length - kCountdownLead;
        if (countdownStartTime < 0.0f) postIntroReady = 1;
    } else {
        // Without a countdown path, the countdown is due at once and the player camera is queued.
        // The race then starts when the tick reaches 1, not at a path's end.
        postIntroReady = 1;
        startAtOnce = 1;
        noCountdownPath = 1;
        pendingStage = kPlayerCamera;
    }
    if (level.hasStartLauncher()) level.armLauncher();
}

void gaRaceIntro::beginIntroPath() {
    camera = kCameraIntroPath;
    cameraTime = 0.0f;
    const float length = gaRaceLevel::current().cameraPathLength(kCameraIntroPath);
    if (length > 0.0f) {
        countdownStartTime = length - kCountdownLead;
    } else {
        // Without an intro path, the intro counts as skipped and the post-intro stage is queued;
        // that stage runs as the countdown camera.
        introSkipped = 1;
        skippedCompanion = 1;
        pendingStage = kPostIntro;
    }
}

bool gaRaceIntro::pathEnded(int32_t cameraId) const {
    const float length = gaRaceLevel::current().cameraPathLength(cameraId);
    // Only the camera being shown, with a positive path length, can end; a pathless camera never
    // ends here.
    return camera == cameraId && length > 0.0f && cameraTime >= length;
}

void gaRaceIntro::playerCamera() {
    gaRaceLevel::current().fadeView(0, 0.0f, kFadeRate);
    camera = kCameraPlayer;
    cameraTime = 0.0f;
}

void gaRaceIntro::raceStart() {
    raceStarted = 1;
    countdownRunning = 0;
    playerCamera();
}

void gaRaceIntro::runPendingStage(int32_t startType) {
    // Nothing runs while a fade is in progress, so a skip's fade-out finishes before the new
    // camera appears.
    if (pendingStage == kNone || gaRaceLevel::current().isFading()) return;
    const int32_t stage = pendingStage;
    pendingStage = kNone;
    switch (stage) {
    case kPostIntro:
        // No level brings a post-intro model yet: straight on to the countdown camera.
        beginCountdownCamera(startType);
        break;
    case kIntroPath:
        beginIntroPath();
        break;
    case kCountdownCamera:
        beginCountdownCamera(startType);
        break;
    case kPlayerCamera:
        playerCamera();
        break;
    case kRaceStart:
        raceStart();
        break;
    default:
        break;
    }
    // A stage queued by the stage itself (a camera without a path) stays queued.
    gaRaceLevel::current().fadeView(0, 0.0f, kFadeRate);
}

void gaRaceIntro::tick() {
    gaRaceLevel& level = gaRaceLevel::current();
    stepTimer += 1.0f;
    // Example: steps go 0, 4, 3, 2, 1. The HUD shows 4, 3, 2 and then 0 at the last tick, and the
    // clamp holds the step at 1 if tick runs again.
    countdownStep = countdownStep == 0 ? 4 : countdownStep - 1;
    if (countdownStep < 1) countdownStep = 1;
    const int32_t value = countdownStep == 1 ? 0 : countdownStep;
    for (int32_t i = 0; i < playerCount; ++i) level.hudCountdown(i, value);
    if (level.hasStartLauncher()) level.burnLauncher(countdownStep == 1 ? kLauncherLastBurn : kLauncherBurn, countdownStep == 1);
}

void gaRaceIntro::update(float dt, int32_t startType, bool skipPressed) {
    // Once raceStarted is set, by raceStart or finishDisplay, update does nothing.
    if (raceStarted) return;
    // Pending stages run before time advances, so a stage started here already gets this call's
    // dt.
    runPendingStage(startType);
    cameraTime += dt;
    gaRaceLevel& level = gaRaceLevel::current();

    // The second intro path and the post-intro hand on when their paths end.
    if (pathEnded(kCameraSecondPath)) beginIntroPath();
    if (pathEnded(kCameraPostIntro)) beginCountdownCamera(startType);

    // Skip: each stage camera queues the stage that follows it behind a fade.
    if (skipPressed && pendingStage == kNone) {
        int32_t next = kNone;
        if (camera == kCameraIntroPath && !introSkipped) {
            introSkipped = 1;
            next = kPostIntro;
        } else if (camera == kCameraSecondPath) {
            next = kIntroPath;
        } else if (camera == kCameraPostIntro) {
            next = kCountdownCamera;
        }
        if (next != kNone) {
            pendingStage = next;
            level.fadeView(0, -1.0f, kFadeRate);
        }
    }

    // Countdown start.
    if ((camera == kCameraCountdown || postIntroReady) && !countdownStarted) {
        // Due when the level has no countdown path, when the countdown camera has run to
        // countdownStartTime, or when startAtOnce is set.
        const bool due = level.cameraPathLength(kCameraCountdown) <= 0.0f ||
                         (camera == kCameraCountdown && cameraTime >= countdownStartTime) || startAtOnce;
        if (due) {
            countdownStarted = 1;
            if (startType == 1) playerCamera();
        }
    }

    // Race start.
    if (camera == kCameraCountdown || camera == kCameraPlayer) {
        // With a countdown path, or with start type 1, the race start is queued once the tick
        // reaches 1, and only if nothing else is pending. Without a path it starts at once and the
        // ticks below are skipped.
        if ((startType == 1 || pathEnded(kCameraCountdown)) && !noCountdownPath && countdownStep == 1) {
            if (pendingStage == kNone) {
                countdownRunning = 0;
                pendingStage = kRaceStart;
            }
        } else if (startAtOnce && countdownStep == 1) {
            raceStart();
            return;
        }
    }

    // Countdown ticks, one a second, the first at once.
    if (countdownStarted && countdownRunning) {
        stepTimer -= dt;
        if (stepTimer <= 0.0f && countdownStep != 1) tick();
    }
}

void gaRaceIntro::finishDisplay(bool managerFinished) {
    gaRaceLevel& level = gaRaceLevel::current();
    // Only when the manager has not finished are the HUDs forced on and each local player's
    // countdown set to 0; the intro stops updating either way.
    if (!managerFinished) {
        level.showHuds(true, 1);
        for (int32_t i = 0; i < playerCount; ++i) level.hudCountdown(i, 0);
    }
    raceStarted = 1;
}
