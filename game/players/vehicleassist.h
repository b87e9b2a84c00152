// The driving assist of one vehicle: predicts where the vehicle will be 0.7 s
// ahead, follows the level's path nodes from there, and blends a steering
// correction toward the middle of the path into the player's steering; it
// brakes when the vehicle leaves the path or faces a wall, and tells the drift
// limiter how far the vehicle may drift. Tuned per vehicle by the car
// parameters "AutoSteerActive", "AutoSteerPassive", "AutoSteerPost",
// "AutoBrakeMph", "BrakeForNodes", "NodeGrow" and "MobileDriftAng". It acts
// only for a player that asks for assistance.
#pragma once
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "game/level/path/nodetrackable.h"
#include "game/vehicle/handling/vehicleassistbase.h"

class gaPlayerBase;
class gaNodeTrackerState;
class gaVehiclePhys;

class gaVehicleAssist : public gaNodeTrackable, public gaVehicleAssistBase {
public:
    explicit gaVehicleAssist(gaVehiclePhys& owner);
    ~gaVehicleAssist() override;

    // Has every vehicle made from now on carry an assist (nullptr-safe to call twice).
    static void install();
    static void uninstall();

    const elMatrix43& getTransform() const override { return predictedPose; }

    void reset() override;
    void update() override;
    float assistSteering(float steering) override;
    float assistThrottle(float throttle) override;
    float allowedDriftAngle(float defaultAngle, float driftAngle) override;
    bool mustBrake() const override;

    // (x, y, z) turned by a radians about the vertical axis:
    // (x cos a + z sin a, y, z cos a - x sin a).
    static elVec3 rotateAboutY(const elVec3& v, float a);
    // The signed angle from a to b about n, radians: 0 for a zero vector, else
    // the asin of the triple product of the directions, carried past 90 degrees.
    static float signedAngle(const elVec3& a, const elVec3& b, const elVec3& n);

    std::vector<elCollisionHit> probeHits[2];
    gaPlayerBase* targetPlayer = nullptr;
    gaVehiclePhys& vehicle;
    gaNodeTrackerState* playerTracker = nullptr;
    elMatrix43 predictedPose;
    elVec3 prevVelocity;
    elVec3 prevForward;
    elVec3 desiredDir;
    float turnRate = 0.0f;
    float yawRate = 0.0f;
    float accel = 0.0f;
    float prevDt = 0.0f;
    float sideOffset = 0.0f;
    float driftAngle = 0.0f;
    float driftLevel = 0.0f;
    float steerInputLevel = 0.0f;
    bool obstacleAhead = false;

private:
    // The drift level the current drift angle asks for: 0 below 7 degrees, 1 from 17.
    float driftDemand() const;
    void predictPath(float dt);
    // The player's assist-off flag (no target player counts as off).
    bool assistOffForTarget() const;
};
