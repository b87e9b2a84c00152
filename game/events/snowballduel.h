#pragma once
// The snowball duel: three giant snowballs roll one after another down the track
// behind the player, each along its own path; near its path's end a ball smashes
// into its snow slide and the next one starts. A ball that reaches the player
// crushes the car and the duel is lost. The duel is plain logic fed each frame
// with the race's distances and the level's slide objects; the race state (31)
// connects it to the level.
#include <cstdint>
#include <memory>

#include "game/events/eventsound.h"
#include "game/events/specialevent.h"

class gaSnowballLevelPaths;
class gaVFXInstance;

class gaSnowballDuelRun {
public:
    enum Phase : int32_t { kIntro = 0, kWaiting = 1, kRolling = 2, kDone = 3, kCrushed = 4 };
    static constexpr int32_t kBalls = 3;

    struct BallRule {
        float bodyFrame;       // the ball can crush only past this frame
        float smashBeforeEnd;  // the smash starts this many frames before the path ends
        float farBehind, slowFactor, farAhead, fastFactor, changePerSecond;
    };
    static constexpr BallRule kRules[kBalls] = {
        {605.0f, 10.0f, 50.0f, 0.85f, 20.0f, 1.15f, 3.0f},
        {675.0f, 55.0f, 50.0f, 0.85f, 10.0f, 1.15f, 3.0f},
        {550.0f, 10.0f, 20.0f, 0.8f, 20.0f, 1.15f, 3.0f},
    };

    // One ball's level data: its path length (frames) and its slide object.
    struct Ball {
        float pathLength = 0.0f;
        bool hasSlide = false;
        float slideLastFrame = 0.0f;
        // Runtime.
        bool smashed = false;
        bool body = false;
        float slideFrame = 0.0f;
    };

    struct Inputs {
        float dt = 0.0f;
        bool countdownActive = false;
        bool raceStarted = false;
        bool goToResults = false;
        // Track distances of the player and of the current ball's tracker node.
        float playerDistance = 0.0f;
        float trackerDistance = 0.0f;
        float playerSpeed = 0.0f;  // m/s
        // The current ball overlaps the player's car (its radius and the car's).
        bool ballOverlapsPlayer = false;
        // The first player's crashed flag.
        bool playerCrashed = false;
        // Squared distance from the player to the current ball.
        float ballDistanceSq = 1e12f;
        // The current ball's slide object's animation frame.
        float slideFrame = 0.0f;
    };

    struct Requests {
        bool startRolling = false;
        bool stopRolling = false;
        int32_t smash = -1;      // the ball whose slide starts
        int32_t hitSound = -1;   // the ball whose hit sound plays
        bool crashPlayer = false;
        bool crushed = false;
        bool storeResult = false;
        bool shake = false;
        float shakeAmplitude = 0.0f;
    } requests;

    Ball balls[kBalls];

    void restart();
    void update(const Inputs& in);

    int32_t phase = kIntro;
    int32_t current = 0;
    float frame = 0.0f;
    float lead = 0.0f;
    float speedFactor = 1.0f;
    float shakeTimer = 0.0f;
    float gauge = 0.0f;

private:
    void roll(const Inputs& in);
};

class gaRaceDuelG13 : public gaRaceSpecialEvent {
public:
    static constexpr int32_t kBallCount = gaSnowballDuelRun::kBalls;
    gaRaceDuelG13();
    ~gaRaceDuelG13() override;

    void activate(int32_t value) override;
    void deactivate(int32_t value) override;
    void update() override;
    void restart() override;
    const char* className() const override { return "gaRaceDuelG13"; }

    bool isSetUp() const { return setUp; }
    // The level's balls while the duel reads them from the level.
    gaSnowballLevelPaths* levelPaths() const { return m_levelPaths.get(); }
    gaSnowballDuelRun run;

    // The level's snowball paths: ball k's path length in frames (0 when the
    // level lacks it), its slide object's length and current frame (false when
    // the slide object is missing), and the ball's track distance and distance
    // to the player at a frame. Without them the duel stays a plain race.
    struct Paths {
        virtual ~Paths() = default;
        virtual float pathLength(int32_t ball) = 0;
        virtual bool slide(int32_t ball, float& lastFrame, float& currentFrame) = 0;
        virtual void playSlide(int32_t ball) = 0;
        virtual float trackerDistance(int32_t ball, float frame) = 0;
        virtual float ballDistanceSq(int32_t ball, float frame) = 0;
        virtual bool overlapsPlayer(int32_t ball, float frame) = 0;
    };
    // Installed by tests; when none is, the level's own paths are read at
    // set-up (`gaSnowballLevelPaths`).
    static inline Paths* paths = nullptr;

    static constexpr const char* kRollingSound = "Misc/Snowball/Rolling_Ball_o_Ice_Loop";
    static constexpr const char* kHitSounds[kBallCount] = {"Misc/Snowball/Iceball_Hit_01",
                                                           "Misc/Snowball/Iceball_Hit_02",
                                                           "Misc/Snowball/Iceball_Hit_03"};
    static constexpr const char* kEffectScript = "scripts/vfx/snowball";
    // The rolling loop at the current ball and each ball's hit, registered with
    // the level's sound manager; the snow thrown up by the rolling ball.
    gaEventSound rolling;
    gaEventSound hits[kBallCount];
    gaVFXInstance* snowEffect = nullptr;

private:
    // Where ball k's model is, when the level shows it.
    bool ballPosition(int32_t ball, elVec3& out) const;
    void applySounds(const gaSnowballDuelRun::Requests& r);

    // The level's ball models follow their paths.
    void poseBalls();

    bool setUp = false;
    // The paths in use: the installed ones or the level's.
    Paths* m_paths = nullptr;
    std::unique_ptr<gaSnowballLevelPaths> m_levelPaths;
};
