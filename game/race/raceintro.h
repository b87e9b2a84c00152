#pragma once
// The race intro: the first player's camera plays the level's intro stages
// (intro path 7, second intro path 6, post-intro 8, countdown camera 9), then
// the countdown ticks 3-2-1 and the race starts. The record lives inside the
// race manager, which starts it after every reset and updates it each
// sub-step until the race has started. A level without intro cameras starts
// the countdown at once.
#include <cstdint>

class gaRaceIntro {
public:
    // Camera ids of the intro stages.
    static constexpr int32_t kCameraIntroPath = 7;
    static constexpr int32_t kCameraSecondPath = 6;
    static constexpr int32_t kCameraPostIntro = 8;
    static constexpr int32_t kCameraCountdown = 9;
    static constexpr int32_t kCameraPlayer = -1;
    // Pending stages.
    enum Stage : int32_t { kNone = -1, kPostIntro = 0, kIntroPath = 1, kCountdownCamera = 2, kPlayerCamera = 3, kRaceStart = 4 };

    // Clears the step and the flags; nothing pending.
    void prepare();
    // Shows the HUDs, counts the local players and begins the countdown camera.
    void start(int32_t localPlayers, int32_t startType);
    // One sub-step before the race has started (dt = the step time).
    void update(float dt, int32_t startType, bool skipPressed);
    // The race clock passed the control threshold: the countdown item shows 0
    // and the race counts as started.
    void finishDisplay(bool managerFinished);
    // Starts the intro-path stage (a level with intro cameras begins there).
    void beginIntroPath();
    void beginCountdownCamera(int32_t startType);
    void raceStart();

    int32_t playerCount = 0;
    float stepTimer = 0.0f;
    uint8_t countdownRunning = 0;
    uint8_t raceStarted = 0;
    uint8_t introStarted = 0;
    uint8_t introSkipped = 0;
    uint8_t startAtOnce = 0;
    uint8_t skippedCompanion = 0;
    uint8_t noCountdownPath = 0;
    uint8_t countdownStarted = 0;
    int32_t countdownStep = 0;
    int32_t pendingStage = kNone;
    float countdownStartTime = 0.0f;
    uint8_t postIntroReady = 0;
    uint8_t postIntroPending = 1;
    int32_t postIntroModel = -1;
    // The stage camera the first player's controller shows, and how long it has
    // run (the path time).
    int32_t camera = kCameraPlayer;
    float cameraTime = 0.0f;

private:
    void runPendingStage(int32_t startType);
    void playerCamera();
    void tick();
    bool pathEnded(int32_t cameraId) const;
};
