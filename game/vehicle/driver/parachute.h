#pragma once
// What the drag-race parachute needs of the rest of the game: the first local
// player's vehicle and flags, the race statistics, the camera, the HUD's
// button prompt, the pad rumble, the sound table, snapshots and achievements.
// The game installs its own; without one the parachute opens, idles, falls
// and drifts with nothing else around it, which is what tests want.

#include <cstdint>
#include <memory>

#include "engine/core/math/vec.h"

class gaVehiclePhys;

// A sound of the sound table placed in the world.
class gaCarSound {
public:
    virtual ~gaCarSound() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void setPosition(const elVec3& position) = 0;
};

class gaParachuteServices {
public:
    virtual ~gaParachuteServices() = default;

    // The first local player's vehicle (its parachute-open flag brakes it), or null.
    virtual gaVehiclePhys* firstLocalVehicle() { return nullptr; }
    // That vehicle's parachute-open flag and its speed (|linear velocity|, m/s).
    virtual bool parachuteOpen();
    virtual void setParachuteOpen(bool open);
    virtual float firstLocalSpeed();
    // The first local player's parachute-ready flag.
    virtual bool parachuteReady() const { return false; }
    virtual void clearParachuteReady() {}
    // The first player's drag-race distance value; false without race statistics.
    virtual bool dragDistance(float& out) const { return false; }
    // The game clock in seconds.
    virtual float gameClock() const { return 0.0f; }
    // The race manager's presentation flag (results and unlock screens) and input lock.
    virtual bool presentation() const { return false; }
    virtual bool inputLocked() const { return false; }
    // The player's camera controller: current camera id, cameras active, blends.
    virtual int32_t currentCamera() const { return -1; }
    virtual int32_t activeCameras() const { return 1; }
    virtual void blendCameraTo(int32_t camera, float rate) {}
    virtual void applyPendingCameraSwitch() {}
    // The HUD's button-prompt item: its state, -1 when the HUD has none.
    virtual int32_t pressAState() const { return -1; }
    virtual void setPressAState(int32_t state) {}
    // Rumbles the first pad.
    virtual void rumble(float strength, float seconds) {}
    // A sound of the sound table, null when the table lacks the name.
    virtual std::unique_ptr<gaCarSound> createSound(const char* name) { return nullptr; }
    virtual void armSnapshotMoment(int32_t moment) {}
    virtual void setParachuteAchievement() {}

    static gaParachuteServices& get();
    // Installs the game's services; null puts the quiet default back.
    static void install(gaParachuteServices* services);
};
