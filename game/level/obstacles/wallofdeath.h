// The wall-of-death event: pieces rise from the ring in front of the first player's
// car and sink again; the longer the player lasts, the more may be up at once. Gates
// of the arena swing open when the floor opens.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"


// The physics trigger of one wall piece, as the wall drives it: its body is in the
// physics world only while the piece is up, and its animation raises and lowers it.
class gaWallPieceTrigger {
public:
    virtual ~gaWallPieceTrigger() = default;
    virtual elVec3 getPosition() const = 0;
    // The prop body is in the physics world.
    virtual bool isUp() const = 0;
    // Adds the body to the physics world (group 4, mask 25) or takes it out.
    virtual void joinWorld() = 0;
    virtual void leaveWorld() = 0;
    virtual float getAnimationLength() const = 0;
    virtual float getAnimationTime() const = 0;
    virtual float getAnimationTarget() const = 0;
    // The trigger moves its animation time toward the target.
    virtual void setAnimationTarget(float target) = 0;
    virtual void armEffect() = 0;
    virtual void stopEffect() = 0;
    virtual void resetTrigger() = 0;
};

// The first player as the wall sees it.
struct gaWallOfDeathRunner {
    elMatrix43 transform;  // translation = position, third row = forward
    elVec3 velocity;       // of the vehicle body
};

// What the wall uses of the rest of the game; each is installed by its owner and
// may be absent.
struct gaWallOfDeathServices {
    // The current event's type (the wall works only in its own event type).
    int32_t (*eventType)() = nullptr;
    // The race manager's finished field: a restart from the results replays the
    // same draws.
    bool (*raceFinished)() = nullptr;
    // The game's shared step-generator word.
    uint32_t* (*gameRandomWord)() = nullptr;
    // The first player; false when there is none.
    bool (*firstPlayer)(gaWallOfDeathRunner& runner) = nullptr;
    // The first player's car leaves surface marks or not.
    void (*setSurfaceMarks)(bool enabled) = nullptr;
    // The physics-trigger list entry at an index (null out of range or empty).
    gaWallPieceTrigger* (*triggerAt)(int32_t index) = nullptr;
    // The level environment opens the ring floor.
    void (*removeFloor)() = nullptr;
    // Shows or hides a gate in view 0.
    void (*addToView)(elVisual3d* visual) = nullptr;
    void (*removeFromView)(elVisual3d* visual) = nullptr;
    // The frame time of the game.
    float (*frameSeconds)() = nullptr;
};

class gaWallOfDeathManager {
public:
    static constexpr int32_t kEventType = 25;
    static constexpr int32_t kMaxLevel = 5;

    struct Piece {
        // The piece's entry in the physics-trigger list.
        int32_t index = 0;
        int32_t groupId = -1;
        float timer = 0.0f;
        float timeOut = 0.0f;
        float timeOutVariance = 0.0f;
        float timeIn = 0.0f;
        float timeInVariance = 0.0f;
    };
    struct Gate {
        float maxRotAngle = 0.0f;  // radians
        float timeToRotate = 0.0f;
        float angle = 0.0f;
        float targetAngle = 0.0f;
        elSSP<elVisual3d> visual;
        elMatrix43 transform;
    };
    using Runner = gaWallOfDeathRunner;
    using Services = gaWallOfDeathServices;
    static inline Services services;

    static gaWallOfDeathManager* create();
    static gaWallOfDeathManager* instance() { return s_instance; }

    gaWallOfDeathManager();
    virtual ~gaWallOfDeathManager();
    gaWallOfDeathManager(const gaWallOfDeathManager&) = delete;
    gaWallOfDeathManager& operator=(const gaWallOfDeathManager&) = delete;

    // Shows every gate; called once all entities exist.
    void start();
    void reset();
    void update();
    void update(float seconds);
    // Opens the floor and the gates, once per race.
    void activate();
    bool isWaiting() const { return startDelay > elapsed; }

    void addPiece(const Piece& piece) { pieces.push_back(piece); }
    void addGate(const Gate& gate) { gates.push_back(gate); }

    // The time at which a point starting at from and moving by (velocity - origin)
    // per second is closest to to.
    static float closestApproachTime(const elVec3& origin, const elVec3& velocity, const elVec3& from,
                                     const elVec3& to);

    float startDelay = 4.0f;
    float elapsed = 0.0f;
    int32_t level = 1;
    int32_t raisedCount = 0;
    uint8_t groupsEnabled = 1;
    uint8_t started = 0;
    std::vector<Piece> pieces;
    std::vector<Gate> gates;
    uint32_t random = 0;
    uint32_t seed = 0;
    // Height of the level's exit trigger; the pieces work once the car reaches it.
    float exitHeight = 0.0f;
    // The exit trigger counts only cars crossing it forward.
    uint8_t exitOneWay = 0;
    float aheadCosine;
    float raiseCosine;
    uint8_t activated = 0;

private:
    int32_t currentEventType() const;
    void updatePiece(Piece& piece, const Runner& runner, float seconds);
    void updateGate(Gate& gate, float seconds);

    static inline gaWallOfDeathManager* s_instance = nullptr;
};
