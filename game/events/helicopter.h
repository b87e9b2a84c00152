#pragma once
// The helicopter events: a helicopter flies ahead of the player from path node
// to path node, always a set distance along the track away from the player, and
// drops proximity mines at the nodes of its table. One race state (32) serves
// three levels told apart by a part of the level name; the "y29" level adds an
// animated chopper that can crush the player.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/random.h"
#include "engine/core/math/vec.h"
#include "game/events/proximitymines.h"
#include "game/events/specialevent.h"

class gaHelicopterFlight;

// Which helicopter level a level name is: the names are matched as parts of it.
enum class gaHelicopterLevel : int32_t { none, y21, y25, y29 };
gaHelicopterLevel gaHelicopterLevelOf(const char* levelName);

// A path node as the helicopter sees it.
struct gaHeliNode {
    int32_t id = 0;
    elVec3 position;
    float trackDistance = 0.0f;
};

// Choosing the next node: acceptable nodes lie more than the safe distance
// along the track from the player and have an id above the last one visited.
// The node nearest the player is preferred, else the first acceptable node
// after the current one. Answers the index or -1; an accepted node becomes the
// last visited.
int32_t gaChooseHelicopterTarget(const std::vector<gaHeliNode>& nodes, int32_t nearestPlayer, int32_t current,
                                 float playerTrackDistance, float minSafeDistance, int32_t& lastVisitedId);

// The hover's decision after a sway: a pose within pi/16 and 1.0 of its anchor
// pauses 20 frames; otherwise it returns to the anchor over frames counted from
// the angle. Answers the frames and whether it returns.
int32_t gaHoverDecision(float angle, float distance, bool& returns);

// The y29 chopper: touching the player crashes the car first; on a later frame,
// still touching, the race ends. Once the route is done and the chopper has
// stopped without touching, the race ends failed.
class gaChopperRule {
public:
    enum Action : int32_t { kNothing = 0, kCrashPlayer = 1, kPlayerCrushed = 2, kChopperFinished = 3 };
    Action update(bool touching, bool playerCrashed, bool goingToResults, bool routeDone, bool chopperStopped);
    uint8_t outcome = 0;
};

// The route of the helicopter over the level's nodes (the flight itself is the
// model's; here only where it goes and what it drops).
class gaHelicopterRoute {
public:
    enum State : int32_t { kStart = 0, kFirstTarget = 1, kFlying = 2, kNextTarget = 3, kMoveOn = 4, kFacing = 5,
                           kHovering = 6, kDone = 7 };
    static constexpr float kArrivalSq = 100.0f;

    std::vector<gaHeliNode> nodes;
    gaProximityMinesConfig config;
    gaProximityMinePool pool;
    elVec3 detachPoints[4];

    void restart();
    // One frame: the helicopter's and the player's positions and track
    // distances, and the nodes nearest each.
    void update(const elVec3& helicopter, float helicopterDistance, float playerDistance, int32_t nearestPlayer,
                int32_t nearestHelicopter);
    // Drops the mines of a node from the helicopter at `at` (mount offsets added);
    // answers how many fell.
    int32_t dropMines(int32_t nodeId, const elVec3& at);

    int32_t state = kStart;
    int32_t target = -1;
    elVec3 targetPosition;
    int32_t lastVisitedId = 0;
    uint8_t finished = 0;
    float desiredSpeed = 30.0f;

private:
    bool choose(int32_t nearestPlayer, int32_t nearestHelicopter, float playerDistance);
};

class gaRaceYellowVorgat : public gaRaceSpecialEvent {
public:
    gaRaceYellowVorgat();
    ~gaRaceYellowVorgat() override;

    void activate(int32_t value) override;
    void deactivate(int32_t value) override;
    void update() override;
    void restart() override;
    const char* className() const override { return "gaRaceYellowVorgat"; }
    // The y29 level's universal trigger that ends the helicopter's route.
    static constexpr const char* kAnimTrigger = "ANIM_trigger";
    // The helicopter's two looks: y21 and y29 fly the first, y25 the second.
    static constexpr const char* kModelNorth = "misc/qel_helicopter/qel_helicopter_n";
    static constexpr const char* kModelSouth = "misc/qel_helicopter/qel_helicopter_s";

    // Both rotor sounds are the sound table's "AmbientHelicopter": one while
    // the helicopter flies its route, one when it arrives at the last node.
    static constexpr const char* kRotorSound = "AmbientHelicopter";

    gaHelicopterLevel level() const { return levelKind; }
    elSSP<elAudio> flyingSound, arrivalSound;
    gaHelicopterRoute route;
    gaChopperRule chopper;
    // The helicopter's flight; it moves only once the level has a helicopter model.
    std::unique_ptr<gaHelicopterFlight> flight;

private:
    // Places a sound at the helicopter and starts it.
    void startAtHelicopter(elAudio* sound);
    // The sounds of the route's changes this frame; playing sounds follow it.
    void updateSounds(int32_t stateBefore, uint8_t finishedBefore);

    gaHelicopterLevel levelKind = gaHelicopterLevel::none;
    // The hover's generator when the game has none (tests).
    elRandomMT m_random;
};
