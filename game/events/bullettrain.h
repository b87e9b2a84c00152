#pragma once
// The bullet-train race: the player races a train running a straight line down
// the track; when the train covers its run before the player finishes, the
// event is lost. The run is plain logic fed with the race's distances each frame;
// the race state (33) connects it to the level.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "game/events/specialevent.h"

class gaBulletTrainRun {
public:
    enum Phase : int32_t { kIntro = 0, kWaiting = 1, kRunning = 2, kFinished = 3, kArrived = 4 };
    static constexpr float kProgressPerSecond = 0.012820513f;  // a 78 s run
    static constexpr float kRunLength = 2454.85f;
    static inline const elVec3 kStartPoint{0.0f, 1.077f, 151.329f};

    // What the run reads of the race each frame.
    struct Inputs {
        float dt = 0.0f;
        bool countdownActive = false;
        bool raceStarted = false;
        // Track distances of the finish line and of the first player.
        float finishDistance = 0.0f;
        float playerDistance = 0.0f;
        // The first player's vehicle speed (m/s).
        float playerSpeed = 0.0f;
        // The train model's third rotation row.
        elVec3 trainAxis{0.0f, 0.0f, 1.0f};
    };

    void restart();
    // One frame; true in the frame the train arrives.
    bool update(const Inputs& in);
    // The train's position for its progress.
    elVec3 trainPosition(const elVec3& axis) const;

    int32_t phase = kIntro;
    float progress = 0.0f;
    float lead = 0.0f;
    float speedFactor = 1.0f;
    float gauge = 0.0f;
    elVec3 position = kStartPoint;
};

class gaRaceRedVorgat : public gaRaceSpecialEvent {
public:
    gaRaceRedVorgat();
    ~gaRaceRedVorgat() override;

    void activate(int32_t value) override;
    void deactivate(int32_t value) override;
    void update() override;
    void restart() override;
    const char* className() const override { return "gaRaceRedVorgat"; }

    bool isSetUp() const { return setUp; }
    gaBulletTrainRun run;
    // The train model "misc/bullet_train/bullet_train", placed on its run every frame.
    elSSP<elVisual3d> trainModel;
    // The level's "snowball" effect (owned by the level's effect map).
    gaVFXInstance* snowEffect = nullptr;

private:
    void placeTrain();

    bool setUp = false;
};
