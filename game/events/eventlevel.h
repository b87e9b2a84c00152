#pragma once
// What the special events reach of the running race: the level's name and
// distances, the first player, the race manager's flags and the statistics'
// event result. The default answers through the game's managers; tests install
// their own.
#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"

struct gaProximityMinesConfig;
class gaProximityMineLink;
struct gaHeliNode;

class gaTriggerBase;
class gaVFXInstance;

class gaEventLevel {
public:
    virtual ~gaEventLevel() = default;

    static gaEventLevel& current();
    // Installs a level; null restores the game's. Returns the previous one.
    static gaEventLevel* install(gaEventLevel* level);

    virtual const char* levelName();
    virtual int32_t eventType();
    // The event's driver colour (0 green, 1 blue, 2 yellow, 3 red).
    virtual int32_t driverColour();
    // The first player's current camera is the debug fly camera.
    virtual bool flyCameraCurrent();
    virtual void setControlMask(int32_t mask);
    // The level's car audio held: disabled, its fade level 1.0.
    virtual void holdCarAudio();
    virtual float frameTime();
    // The frame time before the game's time scale (the crash's slow motion
    // runs on it); the scaled one unless the game says otherwise.
    virtual float realFrameTime();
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
    // Half the first player's car size: what a ball or the chopper must come
    // within, beyond its own radius, to touch the car.
    virtual float playerExtraRadius();
    // The first player's statistics: the event-failed flag and the event result.
    virtual void setEventFailed(bool failed);
    virtual void setEventResult(float value, bool flag);
    // The first player's crashed flag; crashing the player; a crushed player
    // (wipe-out, race over and paused, controls off, failed, results after 1 s,
    // the achievement); a camera rumble of 0.5 s.
    virtual bool playerCrashed();
    virtual void crashPlayer();
    virtual void crushPlayer();
    // A 0.5 s shake of the first player's camera, each axis the amplitude with
    // a random sign.
    virtual void shakeCamera(float amplitude);
    virtual void wipeOutPlayer();
    // Asks the race snapshots for a capture (7: a special event's deciding moment).
    virtual void requestSnapshot(int32_t reason);
    // The level's mine table ("config/proximity_mines", the table of the level).
    virtual void readProximityMines(gaProximityMinesConfig& out);
    // The level's path nodes with their ids and track distances.
    virtual void pathNodes(std::vector<gaHeliNode>& out);
    // The level's "chopper" touches the first player; `stopped` tells whether it
    // has stopped (true without a chopper).
    virtual bool chopperTouchesPlayer(bool& stopped);
    // A visual of the named model shown in every player view (the event's
    // own models: the jet); none without a graphics device or the model file.
    virtual elSSP<elVisual3d> showModel(const char* modelName);
    virtual void hideModel(elVisual3d* model);
    // Queues the named model for loading (not asynchronous); false, and
    // nothing queued, without a graphics device or the model file.
    virtual bool loadModel(const char* modelName);
    // The graphics device gives the visual the contexts its shadow record
    // asks for; nothing without a device.
    virtual void createShadowContexts(elVisual3d* model);
    // The helicopter model of the helicopter events: a visual of the named model
    // shown in every player view, none without a graphics device or the model
    // (the flight then stays still). The four mine mounts "Mount0".."Mount3" of
    // "misc/qel_Helicopter/nodes" are written into `mounts` where found.
    virtual elSSP<elVisual3d> loadHelicopter(const char* modelName, elVec3 (&mounts)[4]);
    // The level side of pooled mine `index` whose prop uses the props record
    // `record`; null leaves the mine its motion only.
    virtual std::shared_ptr<gaProximityMineLink> makeMineLink(int32_t index, const std::string& record);
    // A positional sound of the game's sound table (the helicopter's rotor);
    // null without the entry or a sound engine.
    virtual elSSP<elAudio> makeTableSound(const char* key);
    // The "chopper" back at frame 0, stopped, its stop marker 0 and its sound
    // stopped; nothing without a chopper.
    virtual void resetChopper();
    // Takes the helicopter's visual out of the views.
    virtual void releaseHelicopter(elVisual3d* model);
    // Gives the level's universal trigger of that name a callback run when it
    // fires (null clears it); false when the level has no such trigger.
    // The level's effect of that link name (scene-placed or registered), or null.
    virtual gaVFXInstance* levelEffect(const char* name);
    // The event's own effect: loaded from its script, stopped, shown in the
    // views and registered in the level's effect map under the link name (the
    // map owns it). One already registered under that name is answered as it
    // is; null without a level effect map.
    virtual gaVFXInstance* addLevelEffect(const char* name, const char* script, float cullDistance);
    // The first player's current camera takes the transform and field of view
    // (the crash shots).
    virtual void setPlayerCamera(const elMatrix43& transform, float fov);
    // The first player's race state (3 while the jet's crash carries the car,
    // 0 again at a restart) and, with a transform, its car's body placed there.
    virtual void setPlayerRaceState(int32_t state, const elMatrix43* placeAt);
    // The first player's chase camera follows the car (false freezes it).
    virtual void setChaseCameraEnabled(bool on);
    // The static overlay of the level's screen effects, with its strength.
    virtual void setStaticOverlay(bool on, float strength);
    // The vignette overlay of the level's screen effects: the four corners
    // darkened over the whole screen.
    virtual void setVignetteOverlay(bool on);
    // A screen fade is running (or ended less than two frames ago).
    virtual bool isFading();
    virtual bool hookUniversalTrigger(const char* name, void (*callback)(void* context, gaTriggerBase* trigger),
                                      void* context);
};
