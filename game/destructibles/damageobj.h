// gaDamageObj: one piece of destructible scenery (a parked car, an aircraft, a
// cable car): its visual, its convex-hull body (none for suspended objects, whose
// damage bones carry collision parts), impacts recorded by the vehicles, the
// wobble of suspended objects and the return to its stored pose at every reset.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/physics/gaphys.h"
#include "engine/visual/visual3d.h"

class gaDamageNode;

struct gaDamageSpring {
    float stiffness = 20.0f;
    float damping = 2.0f;
    float velocity = 0.0f;
    float position = 0.0f;
    void step(float target, float dt) {
        velocity += ((target - position) * stiffness - damping * velocity) * dt;
        position += dt * velocity;
    }
};

class gaDamageObj : public gaPhys {
public:
    static constexpr int32_t kKind = 8;
    static constexpr float kMass = 1400.0f;
    // The eight paint pairs (first and second colour, components n/256).
    static const uint8_t kPaint[8][6];

    gaDamageObj(const char* modelName, const elMatrix43& transform, bool placeOnGround);
    ~gaDamageObj() override;

    // One impact of strength s at a world point: the local x and y of the point, or
    // (0, 0) when ignored (the first second of a race, or s not above 2).
    elVec3 applyImpact(float strength, const elVec3& worldPoint);
    // A vehicle's hit: the stronger of the frame's hits is kept (the later on a tie).
    void recordImpact(const elVec3& worldPoint, float magnitude);
    void update();
    void resetContactState() override;
    // Suspended objects' visual pose for the wobble's two angles (degrees).
    void applyWobble(float b, float localX, float localY, float dt);

    elSSP<elVisual3d> visual;
    std::unique_ptr<gaDamageNode> damageNode;
    elMatrix43 storedTransform;
    float mass = kMass;
    uint8_t wobbles = 0;
    float pendingImpact = 0.0f;
    elVec3 pendingImpactPoint;
    uint8_t suspended = 0;
    uint8_t placeOnGround = 0;
    uint8_t isSmashCar = 0;
    gaDamageSpring wobbleRoll;
    gaDamageSpring wobblePitch;
    int32_t paintEntry = 0;
    uint32_t hullPoints = 0;

private:
    void createBody(const char* modelName);
    void placeOnTheGround();
};
