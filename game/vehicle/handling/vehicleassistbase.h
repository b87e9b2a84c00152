// What the handling model asks of its driving assist. The assist follows the
// level's path nodes, so it is made above the vehicles, through
// gaVehiclePhys::makeAssist; a vehicle made without a maker has no assist and
// its player's controls pass unchanged.
#pragma once

class gaVehicleAssistBase {
public:
    virtual ~gaVehicleAssistBase() = default;
    // Back to its first state (with the vehicle's contact state).
    virtual void reset() = 0;
    // Once per control hand-over, before the steering is filtered.
    virtual void update() = 0;
    // The steering and throttle to use for the player's.
    virtual float assistSteering(float steering) = 0;
    virtual float assistThrottle(float throttle) = 0;
    // The drift angle the drift limiter may allow (0: no limit), given its own
    // default and the current sliding angle, radians.
    virtual float allowedDriftAngle(float defaultAngle, float driftAngle) = 0;
    virtual bool mustBrake() const = 0;

    // 1 after a hard wall hit (set by the collision phase), falling by 2 a second.
    float holdLevel = 0.0f;
};
