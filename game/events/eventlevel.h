#pragma once
// What the special events reach of the running race: the level's name and
// distances, the first player, the race manager's flags and the statistics'
// event result. The default answers through the game's managers; tests install
// their own.
#include <cstdint>

#include <vector>

#include "engine/core/math/vec.h"

struct gaProximityMinesConfig;
struct gaHeliNode;

class elVisual3d;

class gaEventLevel {
public:
    virtual ~gaEventLevel() = default;

    static gaEventLevel& current();
    // Installs a level; null restores the game's. Returns the previous one.
    static gaEventLevel* install(gaEventLevel* level);

    virtual const char* levelName();
    virtual int32_t eventType();
    // The first player's current camera is the debug fly camera.
    virtual bool flyCameraCurrent();
    virtual void setControlMask(int32_t mask);
    // The level's car audio held: disabled, its fade level 1.0.
    virtual void holdCarAudio();
    virtual float frameTime();
    virtual bool paused();
    virtual void setTimeScale(float scale);
    // The countdown camera of the first player's camera controller is active.
    virtual bool countdownActive();
    virtual bool raceStarted();
    virtual bool goingToResults();
    // Race over and go to results.
    virtual void endRace();
    // The distance along the level's track at a point.
    virtual float trackDistance(const elVec3& at);
    virtual elVec3 finishLinePosition();
    virtual elVec3 playerPosition();
    // The first player's vehicle speed (m/s).
    virtual float playerSpeed();
    // The first player's statistics: the event-failed flag and the event result.
    virtual void setEventFailed(bool failed);
    virtual void setEventResult(float value, bool flag);
    // The first player's crashed flag; crashing the player; a crushed player
    // (wipe-out, race over and paused, controls off, failed, results after 1 s,
    // the achievement); a camera rumble of 0.5 s.
    virtual bool playerCrashed();
    virtual void crashPlayer();
    virtual void crushPlayer();
    virtual void shakeCamera(float amplitude);
    virtual void wipeOutPlayer();
    // The level's mine table ("config/proximity_mines", the table of the level).
    virtual void readProximityMines(gaProximityMinesConfig& out);
    // The level's path nodes with their ids and track distances.
    virtual void pathNodes(std::vector<gaHeliNode>& out);
    // The level's "chopper" touches the first player; `stopped` tells whether it
    // has stopped (true without a chopper).
    virtual bool chopperTouchesPlayer(bool& stopped);
    // The helicopter model of the helicopter events, shown in the views; none while
    // the level has no such model (the flight then stays still).
    virtual elVisual3d* helicopterModel() { return nullptr; }
};
