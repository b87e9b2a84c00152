#pragma once
// gaCameraPlayer: a player as the cameras see it.
//
// The cameras follow a player's car and read a few facts about its vehicle
// body, its car and its race state each frame. The player object answers
// them through this interface; the answers here are those of a player
// standing still at the origin on flat ground.

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class gaCameraController;

class gaCameraPlayer {
public:
    virtual ~gaCameraPlayer() = default;

    virtual bool isLocal() { return true; }
    // The player's transform: rows right, up, forward, position.
    virtual elMatrix43 getTransform() { return elMatrix43(); }
    // Text id of the player's vehicle ("grumbo", ...).
    virtual const char* getVehicleId() { return ""; }

    // Vehicle body.
    virtual float getSpeed() { return 0.0f; }
    virtual elVec3 getVelocity() { return elVec3(); }
    virtual elVec3 getCentreOfMass() { return getTransform().row[3]; }
    virtual elVec3 getBoxSize() { return elVec3(2.0f, 1.5f, 4.5f); }
    // Changes when the player gets a new vehicle.
    virtual int32_t getVehicleIdentity() { return 0; }
    virtual bool hasGroundContact() { return true; }
    virtual bool isReversing() { return false; }
    virtual bool isOnMagicSurface() { return false; }
    virtual elVec3 getGroundNormal() { return elVec3(0, 1, 0); }
    virtual int32_t getWheelsOnGround() { return 4; }
    // 2 and 3 are the vehicle's special states.
    virtual int32_t getVehicleState() { return 0; }
    virtual elVec3 getReferenceUp() { return elVec3(0, 1, 0); }
    // Above 0 while the bumper view hands over to the chase view.
    virtual float getHandOverValue() { return 0.0f; }

    // Car.
    virtual bool isAcceleratorHeld() { return false; }
    virtual bool isBrakeHeld() { return false; }
    // World transform of the car's visual model.
    virtual elMatrix43 getModelTransform() { return getTransform(); }
    virtual elMatrix43 getNodeMatrix(int32_t node) { return getTransform(); }

    // Race state. Crash time is negative while not crashing.
    virtual float getCrashTime() { return -1.0f; }
    // The car node the crash view watches from; -1 for none.
    virtual int32_t getCrashNode() { return -1; }
    virtual bool isWrecked() { return false; }
    virtual bool isInActiveState() { return true; }

    // The player's back pointer to the controller bound to it.
    virtual void setCameraController(gaCameraController* controller) { cameraController = controller; }
    gaCameraController* cameraController = nullptr;
};
