#pragma once
// The jet duel: the player races a landing jet down a runway and must cross the
// finish before the jet touches down. The duel is plain logic fed with the race's
// distances each frame (the jet's distance comes from its path animation); the
// race state (29) connects it to the level. A crash ends the duel when the jet
// touches down with the player close behind.
#include <cstdint>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "game/camera/cameraanimpath.h"
#include "game/events/eventpaths.h"
#include "game/events/eventsound.h"
#include "game/events/jetfeed.h"
#include "game/events/specialevent.h"

class elParticleEmitter;
class gaVFXInstance;

class gaJetDuelRun {
public:
    enum Phase : int32_t {
        kIntro = 0,
        kWaiting = 1,
        kDuel = 2,
        kJetWon = 3,
        kPlayerWon = 4,
        kCrash = 5,
        kSignalLost = 6,
        kStaticPause = 7,
        kReplay = 8,
        kFinished = 9,
    };
    static constexpr float kTouchdownFrame = 925.0f;
    static constexpr float kFarBehind = -15.0f;
    static constexpr float kFramesPerSecond = 30.0f;

    struct Inputs {
        float dt = 0.0f;
        // Unscaled frame time (the crash's slow motion runs on it).
        float realDt = 0.0f;
        // The debug fly camera is current: the jet holds still.
        bool flyCamera = false;
        bool countdownActive = false;
        bool raceStarted = false;
        bool goToResults = false;
        // Track distances of the finish line, the jet and the first player.
        float finishDistance = 0.0f;
        float jetDistance = 0.0f;
        float playerDistance = 0.0f;
        float playerSpeed = 0.0f;  // m/s
        // The crash shot: squared distances jet-camera, jet-player, camera-player.
        float jetCameraSq = 0.0f, jetPlayerSq = 0.0f, cameraPlayerSq = 0.0f;
        // The screen fade is idle (the signal-lost step waits for it).
        bool fadeIdle = true;
    };

    // Path lengths in frames: landing paths A and B, touch-and-go, crash camera.
    float pathA = 0.0f, pathB = 0.0f, touchAndGo = 0.0f, crashCameraPath = 0.0f;

    // `raceStarted`: the race manager reports the race already running.
    void restart(bool raceStarted);
    void update(const Inputs& in);

    int32_t phase = kIntro;
    float jetFrame = 0.0f;
    float jetClock = 0.0f;
    float lead = 0.0f;
    float endTimer = 0.0f;
    float speedFactor = 1.0f;
    int32_t catchUp = 0;
    uint8_t playerFinished = 0;
    uint8_t touchdownReached = 0;
    uint8_t jetFarAhead = 0;
    uint8_t replayPending = 1;
    uint8_t winMarked = 0;
    float gauge = 0.0f;
    float timeScale = 1.0f;
    float crashTimer = 0.0f;
    float pauseTimer = 0.0f;
    int32_t fireworkStep = 0;
    float fireworkTimer = 0.0f;
    int32_t soundPhase = 0;

    // What the frame asked of the race (cleared at each update).
    struct Requests {
        bool endRace = false;
        bool writeResult = false;
        bool resultFlag = false;
        bool clearEventFailed = false;
        bool finale = false;
        bool crashStarted = false;
        bool crashEnded = false;
        bool explode = false;
        bool showCameraFeed = false;
        bool hideFeed = false;
        // The level's car audio is held: disabled, fading from full level.
        bool holdCarAudio = false;
        int32_t fireworks[2] = {-1, -1};
    } requests;

private:
    void duel(const Inputs& in, float step);
    void result(bool flag);
    void fireworksRun(float dt);
};

class gaRaceDuel : public gaRaceSpecialEvent {
public:
    class jetNodeHandler;
    // The jet's engine sounds, in the duel's order; the fourth is never made.
    enum JetSound : int32_t { kIdle = 0, kTakeOff = 1, kAfterburner = 2, kFourth = 3, kBackCone = 4, kJetSounds = 5 };
    static constexpr int32_t kFireworks = 17;
    static constexpr const char* kStaticSound = "Misc/Jet/Static";
    // The jet's model in the track's folder; its shadow model adds "_shadow".
    static constexpr const char* kJetModelName = "f18";
    static constexpr const char* kCrashSmokeScript = "scripts/particles/ace_g8_crashSmoke";

    gaRaceDuel();
    ~gaRaceDuel() override;

    void activate(int32_t value) override;
    void deactivate(int32_t value) override;
    void enter(int32_t previousId) override;
    void exit(int32_t nextId) override;
    void update() override;
    void restart() override;
    void goToPreResults() override;
    const char* className() const override { return "gaRaceDuel"; }

    bool isSetUp() const { return setUp; }
    gaJetDuelRun run;

    // The level's paths ("tracks/<track id>/jet_land", "jet_tng",
    // "acg_g8_crash_camera", "acg_g8_crashSlowMo_camera"): landing path A (also
    // B), touch-and-go, crash camera, slow-motion camera.
    gaEventPath landing, touchAndGo, crashCamera, slowMoCamera;
    // The jet's position on the path of a phase at a frame: landing in phases
    // 0-3 and 5, touch-and-go in 4; false without that path or its "jet" node.
    bool jetPosition(int32_t phase, float frame, elVec3& out) const;
    // The jet's matrix on the path of a phase at a frame.
    bool jetMatrix(int32_t phase, float frame, elMatrix43& out) const;
    // The jet model "tracks/<track id>/f18", posed on its path every frame,
    // with its node handler's exhaust emitters.
    elSSP<elVisual3d> jetModel;
    std::unique_ptr<jetNodeHandler> jetNodes;
    // The engine sounds, registered with the level's sound manager.
    gaEventSound jetSounds[kJetSounds];
    // The crash's smoke emitter and the static heard when the signal is lost.
    elSSP<elParticleEmitter> crashSmoke;
    elSSP<elAudio> staticSound;
    // The level's effects "pyro1".."pyro17", "crashSmoke1", "explosion1" and
    // "explosion2" (null when the level lacks one).
    gaVFXInstance* fireworks[kFireworks] = {};
    gaVFXInstance* crashSmokeEffect = nullptr;
    gaVFXInstance* explosions[2] = {};
    // The crash shots' camera: the slow-motion path during the crash, the
    // crash camera path during the replay.
    gaCameraAnimPath cameraPath;
    // The camera-feed overlay of the crash shots.
    gaJetFeedOverlay feedOverlay;
    // The static overlay's strength during the crash and the replay.
    float staticStrength = 0.0f;

    // The jet model and its node handler; the engine sounds at the jet; the
    // sounds moved to a jet matrix (the afterburner 8.3 behind, the back cone
    // 8.0 behind along its third row).
    void createJetModel(const char* trackId);
    void createJetSounds();
    void placeJetSounds(const elMatrix43& jet);

private:
    bool loadPaths(const char* levelName);
    void findLevelEffects();
    void releasePresentation();
    void poseJet(float dt);
    // The sounds and exhaust of a new sound phase.
    void soundPhaseChanged(int32_t phase);
    void startFirework(int32_t number);
    void resetPresentation();
    // The crash shot's camera for this frame: the path sampled at `frame`;
    // false (identity, FOV 60) without a path.
    bool sampleCameraPath(float frame, elMatrix43& out, float& fov);
    void applyRequests(int32_t phaseBefore, int32_t soundPhaseBefore);

    bool setUp = false;
};
