#pragma once
// What the race manager and the race state reach of the loaded level: the
// per-level managers in the order a race resets and updates them, the HUD and
// the screen fades. Each step is one call with its step id, so the order is in
// one place (the race manager) and tests record it with a fake. The default
// level answers through the managers that exist in the game; a step whose
// manager is not part of the game yet does nothing.
#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class gaInputManager;

enum class gaRaceStep : int32_t {
    // Per sub-step, in the race manager's order.
    prepareVehicles,
    stepVehicles,
    updatePlayers,
    updateWallOfDeath,
    updateVfxInstances,
    updateCameras,
    updateTriggers,
    updateGates,
    updatePrecisionBonus,
    updateFireTrails,
    updateEnvironment,
    updateCars,
    updateHuds,
    updateLevelEffects,
    updateSlalom,
    updatePads,
    updateProps,
    updateDestructibles,
    updateStats,
    updatePropTriggers,
    updateGauntlets,
    updateAnimObjects,
    updateSnapshots,
    updatePlayerControls,
    // Before the start, while nothing is simulated: the players' figures the
    // HUD shows (the drag race's distance to go) as they stand on the grid.
    updateGoalDistances,
    // Race reset, in the race manager's order.
    clearDevicePerRaceList,
    resetFireTrails,
    resetCameraModes,
    resetEnvironment,
    resetPlayers,
    resetCars,
    resetPickupCounters,
    resetTriggers,
    resetSoundManager,
    resetHandlingTable,
    resetLevelEffects,
    resetPrecisionBonus,
    resetPads,
    resetStats,
    resetHuds,
    resetSlalom,
    resetSnapshots,
    resetProps,
    resetDriftGrace,
    resetDestructibles,
    resetPhysicsObjects,
    resetPlayerControls,
    resetPropTriggers,
    resetWallOfDeath,
    clearAchievementFlags,
    killVfxParticles,
};

const char* gaRaceStepName(gaRaceStep step);

class gaRaceLevel {
public:
    virtual ~gaRaceLevel() = default;

    // The installed level (the default one until a test installs its own).
    static gaRaceLevel& current();
    // Installs a level; null restores the default. Returns the previous one.
    static gaRaceLevel* install(gaRaceLevel* level);

    virtual void run(gaRaceStep step);

    // HUD: the countdown events of the intro (4, 3, 2 and 0 for the last
    // tick) and showing or hiding the HUDs in a mode.
    virtual void hudCountdown(int32_t hud, int32_t value) {}
    // The intro begins: the HUDs' countdown numbers take the start sheet.
    virtual void hudCountdownStart() {}
    virtual void showHuds(bool show, int32_t mode) {}
    // The same with the HUDs' at-once flag (no transition).
    virtual void showHudsAtOnce(bool show, int32_t reason) { showHuds(show, reason); }
    // The first HUD's time popup shows a value (seconds).
    virtual void hudTimePopup(float value) {}
    // Screen fades of a view: -1 black, 0 clear, 1 white, over `rate` seconds.
    virtual void fadeView(int32_t view, float level, float rate) {}
    virtual bool isFading();
    // A snapshot is being shown (the race then updates only what the snapshot
    // needs).
    virtual bool isSnapshotShown() { return false; }
    // Pending state requests (by id).
    virtual void requestState(int32_t id);

    // Intro: camera paths of the first player's camera controller by camera
    // id (length in seconds, 0 for none) and the start launcher.
    virtual float cameraPathLength(int32_t cameraId) { return 0.0f; }
    virtual bool hasStartLauncher() { return false; }
    // Burns the launcher's exhaust for a time; at the last tick it also plays
    // its effect, sets its fired byte and flashes the level effects.
    virtual void burnLauncher(float seconds, bool last) {}
    virtual void armLauncher() {}
    virtual void clearLauncher() {}

    // The level as the players see it.
    // Start transform of a grid slot: the level start turned to its direction
    // (up (0,1,0)) and moved by the slot's offset.
    virtual elMatrix43 gridTransform(int32_t slot, int32_t playerIndex);
    virtual bool hasPathNodes();
    // Below this height a local player has fallen off the level.
    virtual float killHeight();
    // The nearest respawn point's transform; false when the level has none.
    virtual bool respawnTransform(const elVec3& at, elMatrix43& out);
    // The finish line's direction (the skid-outs steer along it).
    virtual elVec3 finishDirection();
    // A car was placed anew (the triggers learn it).
    virtual void carMoved(int32_t playerIndex, const elMatrix43& at);
    // The input manager's restart request, its controls reset and its
    // restart flags cleared.
    virtual void requestRaceRestart();
    virtual void resetPlayerControls();
    virtual void clearRestartFlags();
    // The player's statistics record marks the race failed (a fall out of the level).
    virtual void markFellOut(int32_t playerIndex);
};

// The level's game input manager (made by the level loader).
inline gaInputManager* gaLevelInputManager = nullptr;
