#pragma once
// gaCameraAvoid: keeps a following camera out of walls, ceilings, the ground
// and the car it follows.
//
// Each frame four short line probes (right, left, up, down of the camera) are
// cast from the look-at point past the camera through the collision device's
// queued line tests; what they hit gives a push out of the geometry. Up to
// three candidate positions are tried, blended by how much each still
// penetrates, and the result is smoothed by a stiff spring.

#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/spring.h"
#include "engine/physics/collision/collisionprimitive.h"

class gaCameraPlayer;

class gaCameraAvoid {
public:
    enum { ProbeRight = 0, ProbeLeft, ProbeUp, ProbeDown, ProbeCount };

    struct Probe {
        elVec3 start;
        elVec3 direction;
        float length = 0.0f;
        std::vector<elCollisionHit> hits;
        float radius = 1.0f;
    };

    gaCameraAvoid();
    virtual ~gaCameraAvoid() = default;

    // Puts the avoidance spring at rest.
    virtual void reset();

    // The offset to add to the eye this frame: car (or none), look-at point T,
    // the camera transform M it would like and the reach r.
    elVec3 computeOffset(gaCameraPlayer* car, const elVec3& target, const elMatrix43& m, float reach);
    void castProbes(const elVec3& target, const elMatrix43& m, float reach);
    void gatherPenetration(gaCameraPlayer* car, const elMatrix43& m, float blend, elVec3& push, float& largest);
    static elVec3 pushFromCar(const elVec3& point, gaCameraPlayer* car);

    void setProbeRadii(float right, float left, float up, float down);

    bool carPushEnabled = true;
    Probe probes[ProbeCount];
    gaSpring<elVec3> avoidSpring;
};
