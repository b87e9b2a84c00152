// The wheel phase of the handling model: every wheel casts its suspension
// ray (and, for some vehicle kinds, edge and forward rays) in one queued
// batch; the nearest suitable hit gives its compression and contact, and the
// wheels on the ground fit the vehicle's ground plane.

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision/surfacekind.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

constexpr uint16_t kWheelRayMask = 166;

// The fourteen hit lists as one sequence: 0-3 wheel rays, 4-5 probe rays,
// 6-13 edge rays.
std::vector<elPhysRayHit>& hitList(gaVehiclePhys& v, int i) {
    // Index 0-3 gives wheelHits, 4-5 probeHits and 6-13 sweepHits.
    if (i < 4) return v.wheelHits[i];
    if (i < 6) return v.probeHits[i - 4];
    return v.sweepHits[i - 6];
}

// The six ray points as one sequence: probeFrom, probeTo, probeResult.
elVec3& rayPoint(gaVehiclePhys& v, int i) {
    // Index 0-1 gives probeFrom, 2-3 probeTo and 4-5 probeResult.
    if (i < 2) return v.probeFrom[i];
    if (i < 4) return v.probeTo[i - 2];
    return v.probeResult[i - 4];
}

// Only kinematic bodies are kept as a wheel's contactBody.
bool isKinematic(const elPhysBody* body) {
    return body && body->rigidBody() && body->rigidBody()->isKinematicObject();
}

// The hit's surface, normal (and point) onto the wheel.
void takeSurface(gaVehicleWheel& w, const elPhysRayHit& hit) {
    w.contactNormal = hit.normal;
    // surfaceValue is split by masks into the surface kind and its flag bits.
    w.surfaceKind = hit.surfaceValue & SURFACE_KIND_MASK;
    w.surfaceFlags = hit.surfaceValue & SURFACE_FLAG_MASK;
    w.surfaceMaterial = 0;  // bodies carry no material description
}

}  // namespace

// The order matters: the lists and the world's ray queue are emptied first, every ray is queued,
// one batch runs, and only then are the results read. Forward rays exist only for kinds 2, 3 and
// 6, and edge rays only for grumbo models, on at most four wheels.
void gaVehiclePhys::updateWheelRays() {
    elPhysWorld* world = elPhysWorld::instance();
    const float dt = stepTime();
    const elMatrix43& t = m_transform;
    const elVec3& right = t.row[0];
    const elVec3& up = t.row[1];
    const elVec3& forward = t.row[2];
    const elVec3& origin = t.row[3];
    const int32_t kind = vehicleKind();
    const bool forwardRays = (kind == 2 || kind == 3 || kind == 6) && wheels.size() >= 2;
    const size_t edgeWheels = isGrumbo ? (wheels.size() < 4 ? wheels.size() : 4) : 0;

    // 1. Fresh lists and points.
    wheelsOnGround = 0;
    for (int i = 0; i < 14; ++i) hitList(*this, i).clear();
    for (int i = 0; i < 6; ++i) rayPoint(*this, i) = elVec3();
    for (elVec3& p : sweepResult) p = elVec3();
    if (world) world->clearQueuedRayTests();

    // 2. Reach above the attachment points: longer while spinning or falling.
    elVec3 linear, angular;
    if (m_rigidBody) {
        const btVector3& lv = m_rigidBody->getLinearVelocity();
        const btVector3& av = m_rigidBody->getAngularVelocity();
        linear = elVec3(float(lv.x()), float(lv.y()), float(lv.z()));
        angular = elVec3(float(av.x()), float(av.y()), float(av.z()));
    }
    const float vUp = elVec3::dot(linear, up);
    // s grows with spin and fall speed. An angular speed of 3.5 while falling at 10 (vUp -10)
    // gives 0.5 + 0.3 = 0.8 and a target of 0.75 × 0.8 + 0.75 = 1.35. The reach grows at once but
    // shrinks by at most dt per step.
    const float s = clampFloat(angular.length() / 7.0f + maxFloat(0.0f, -0.03f * vUp), 0.0f, 1.0f);
    const float target = 0.75f * s + (isGrumbo ? 1.5f : 0.75f);
    if (target > rayReach)
        rayReach = target;
    else
        rayReach = maxFloat(rayReach - dt, target);

    // Where each wheel's rays start: its attachment point, shifted against
    // the previous ground plane's tilt, where the body will be after the step.
    const float shift = -0.2f * elVec3::dot(right, m_contactNormal);
    // The start points are shifted sideways by the tilt: right·normal = 0.5 gives a shift of -0.1.
    // Adding linear × dt predicts where the attach point will be after this step.
    std::vector<elVec3> starts(wheels.size());
    for (size_t w = 0; w < wheels.size(); ++w) starts[w] = wheels[w]->worldAttachPoint(t, shift) + linear * dt;

    // 3. Suspension rays, then the edge rays of the grumbo's wheels.
    for (size_t w = 0; w < wheels.size(); ++w) {
        const gaVehicleWheel& wheel = *wheels[w];
        elVec3 dir = up;
        float m = 1.0f;
        // In event 23, m grows to at most 1.5 as forward aligns with the ground normal, starting
        // the ray further below the attach point. The ray also turns to world up while the normal
        // agrees with the body's up. A wrecked vehicle gets this only when forward·normal exceeds
        // 0.5.
        if (gaVehicleGame.eventType == 23 && (!wrecked || elVec3::dot(forward, m_contactNormal) > 0.5f)) {
            m = 1.0f + 0.5f * clampFloat(elVec3::dot(forward, m_contactNormal), 0.0f, 1.0f);
            if (elVec3::dot(m_contactNormal, up) > 0.0f) dir = elVec3(0, 1, 0);
        }
        // A broken wheel starts its ray only half a radius down.
        const bool broken = car && car->findBrokenWheel(static_cast<int32_t>(w)) >= 0;
        const elVec3 base = starts[w] - dir * (wheel.radius * (broken ? 0.5f : m));
        const elVec3 from = base + dir * rayReach;
        // The ray runs from rayReach above the base to 0.5 below it, a length of rayReach + 0.5.
        const elVec3 to = from - dir * (rayReach + 0.5f);
        if (world) world->queueRayTest(from, to, wheelHits[w < 4 ? w : 3], this);
        static const int kPointOfWheel[4] = {4, 5, 0, 1};
        // Wheels 0 and 1 store into probeResult, and wheels 2 and 3 into probeFrom, each one unit
        // back along the ray from its start.
        if (w < 4) rayPoint(*this, kPointOfWheel[w]) = from - dir;

        // Each grumbo wheel casts two rays, 0.9 radius behind and ahead along its frame, shifted
        // 0.7 radius sideways. Even wheels shift one way and odd wheels the other. The front
        // wheels' frame is turned by the steer angle, and hit lists are indexed by slot 2w + i.
        if (w < edgeWheels) {
            elMatrix43 frame = t;
            if (w < 2) frame.rotateAboutOwnYAxis(frontSteerAngle);
            for (int i = 0; i < 2; ++i) {
                elVec3 edgeFrom = starts[w] - up * wheel.radius + up * rayReach;
                edgeFrom += frame.row[2] * (i == 0 ? -0.9f * wheel.radius : 0.9f * wheel.radius);
                edgeFrom += frame.row[0] * ((w % 2 == 0) ? 0.7f * wheel.radius : -0.7f * wheel.radius);
                const elVec3 edgeTo = edgeFrom - up * (rayReach + 0.5f);
                const int slot = static_cast<int>(2 * w) + i;
                if (world) world->queueRayTest(edgeFrom, edgeTo, hitList(*this, 6 + slot), this);
                sweepResult[slot] = edgeFrom - up;
            }
        }
    }

    // 4. Forward rays of the trick bikes. Kept as is: those of wheels 2 and 3
    // share lists 6 and 7 with wheel 0's edge rays.
    if (forwardRays) {
        for (size_t w = 0; w < wheels.size() && w < 4; ++w) {
            const gaVehicleWheel& wheel = *wheels[w];
            // The ray follows the wheel's last contact normal when that normal is steep (|n·up| ≤
            // 0.5); otherwise it follows the body's up.
            const elVec3 dir = std::fabs(elVec3::dot(wheel.contactNormal, up)) > 0.5f ? up : wheel.contactNormal;
            const elVec3 base = starts[w] - dir * wheel.radius;
            const elVec3 from = base + dir * rayReach;
            const elVec3 to = from - dir * (rayReach + 0.5f);
            if (world) world->queueRayTest(from, to, hitList(*this, 4 + static_cast<int>(w)), this);
            rayPoint(*this, 2 + static_cast<int>(w)) = from - dir;
        }
    }

    // 5. One batch.
    if (world) world->runQueuedRayTests(kWheelRayMask);

    // 6. Each wheel's suspension hit and edge checks.
    meanHitDistance = 0.0f;
    for (size_t w = 0; w < wheels.size(); ++w) {
        gaVehicleWheel& wheel = *wheels[w];
        // The best hit has the lowest fraction, and a magic-flagged surface scores 0.1 better. A
        // plain hit at 0.40 and a magic hit at 0.45 (score 0.35) pick the magic one. On ties the
        // first hit stays.
        const std::vector<elPhysRayHit>& hits = wheelHits[w < 4 ? w : 3];
        wheel.hitIndex = -1;
        for (size_t h = 0; h < hits.size(); ++h) {
            const float score = hits[h].fraction - ((hits[h].surfaceValue & COLLISION_FLAG_MAGIC) ? 0.1f : 0.0f);
            if (wheel.hitIndex < 0) {
                wheel.hitIndex = static_cast<int32_t>(h);
                continue;
            }
            const elPhysRayHit& best = hits[static_cast<size_t>(wheel.hitIndex)];
            const float bestScore = best.fraction - ((best.surfaceValue & COLLISION_FLAG_MAGIC) ? 0.1f : 0.0f);
            if (score < bestScore) wheel.hitIndex = static_cast<int32_t>(h);
        }
        bool accepted = wheel.hitIndex >= 0;
        // Rejects a ceiling (normal along gravity and above the origin) and a hit whose normal
        // faces away from the body. Kind 4 skips both tests.
        if (accepted && kind != 4) {
            const elPhysRayHit& hit = hits[static_cast<size_t>(wheel.hitIndex)];
            const bool ceiling =
                elVec3::dot(hit.normal, gravityDir) > 0.0f && elVec3::dot(hit.point - origin, up) > 0.0f;
            const bool behind = elVec3::dot(hit.normal, origin - hit.point) < 0.0f;
            accepted = !ceiling && !behind;
        }
        if (accepted) {
            const elPhysRayHit& hit = hits[static_cast<size_t>(wheel.hitIndex)];
            // Compression is the reach minus the distance to the hit: a reach of 0.75, fraction
            // 0.5 and length 1.25 give 0.125.
            const float c = rayReach - hit.fraction * hit.rayLength;
            wheel.setCompression(c);
            wheel.onGround = c > wheel.travelBottom;
            takeSurface(wheel, hit);
            wheel.contactPoint = hit.point;
            wheel.contactBody = (c > wheel.travelBottom && isKinematic(hit.body)) ? hit.body : nullptr;
            meanHitDistance += (hit.point - origin).length();
            // wheelsOnGround counts positive compressions, while onGround uses travelBottom, so
            // the two counts can differ.
            if (c > 0.0f) ++wheelsOnGround;
        } else {
            wheel.extend();
        }

        // A missing edge hit, or one on a ceiling, extends the wheel and stops its edge checks. An
        // edge hit deeper than the raw compression by over 0.003 replaces the result. The counter
        // goes up only for a wheel not already counted, and never past 4.
        if (w < edgeWheels) {
            for (int i = 0; i < 2; ++i) {
                const std::vector<elPhysRayHit>& edge = hitList(*this, 6 + static_cast<int>(2 * w) + i);
                if (edge.empty()) {
                    wheel.extend();
                    break;
                }
                const elPhysRayHit& hit = edge.front();
                if (elVec3::dot(hit.normal, gravityDir) > 0.0f && elVec3::dot(hit.point - origin, up) > 0.0f) {
                    wheel.extend();
                    break;
                }
                const float c = rayReach - hit.fraction * hit.rayLength;
                if (c > wheel.rawCompression + 0.003f) {
                    if (c > 0.0f && wheelsOnGround < 4 && wheel.compression <= 0.0f) ++wheelsOnGround;
                    wheel.setCompression(c);
                    wheel.onGround = c > wheel.travelBottom;
                    takeSurface(wheel, hit);
                }
            }
        }
    }

    // Ground plane from the wheels on the ground.
    elVec3 normalSum, pointSum;
    elVec3 counted[4];
    int32_t n = 0;
    for (size_t w = 0; w < wheels.size(); ++w) {
        gaVehicleWheel& wheel = *wheels[w];
        const bool wasOn = wheel.onGround;
        const elVec3 normalBefore = wheel.contactNormal;
        const elVec3 pointBefore = wheel.contactPoint;
        // A forward-ray hit overrides the suspension result. A hit whose normal points along
        // gravity extends the wheel.
        if (forwardRays && w < 4) {
            const std::vector<elPhysRayHit>& hits = hitList(*this, 4 + static_cast<int>(w));
            if (!hits.empty()) {
                const elPhysRayHit& hit = hits.front();
                if (elVec3::dot(hit.normal, gravityDir) > 0.0f) {
                    wheel.extend();
                } else {
                    // Kept as is: the factor uses the normalised ray points.
                    const float k = elVec3::dot(rayPoint(*this, static_cast<int>(w)).normalised(),
                                                rayPoint(*this, static_cast<int>(w) + 2).normalised());
                    const float c = rayReach - k * hit.fraction * hit.rayLength;
                    wheel.setCompression(c);
                    wheel.onGround = c > wheel.travelBottom;
                    takeSurface(wheel, hit);
                    wheel.contactPoint = hit.point;
                    if (c > 0.0f && wheelsOnGround < 4) ++wheelsOnGround;
                }
            }
        }
        // A wheel that has just lifted off still adds its previous normal and point this step, so
        // the plane does not jump when a wheel leaves the ground.
        if (wasOn || wheel.onGround) {
            const elVec3 normal = wheel.onGround ? wheel.contactNormal : normalBefore;
            const elVec3 point = wheel.onGround ? wheel.contactPoint : pointBefore;
            normalSum += normal;
            pointSum += point;
            if (n < 4) counted[n] = normal;
            ++n;
        }
    }
    if (n > 0) {
        elVec3 meanNormal = normalSum / static_cast<float>(n);
        const elVec3 meanPoint = pointSum / static_cast<float>(n);
        // With 3 or 4 contributing wheels, the normal least aligned with the mean is dropped.
        // Motorbike kinds need 5, so they never drop one. Three flat normals plus one from a kerb
        // face lose the kerb's.
        const int32_t limit = gaVehicleOwner::isMotorbikeKind(kind) ? 5 : 3;
        if (n >= limit && n <= 4) {
            int32_t drop = 0;
            float lowest = elVec3::dot(counted[0], meanNormal);
            for (int32_t i = 1; i < n; ++i) {
                const float d = elVec3::dot(counted[i], meanNormal);
                if (d < lowest) {
                    lowest = d;
                    drop = i;
                }
            }
            // Kept as is: the mean of the others is not renormalised.
            meanNormal = (normalSum - counted[drop]) / static_cast<float>(n - 1);
        }
        m_contactNormal = meanNormal;
        // The plane is n·x + w = 0, passing through the mean contact point.
        m_contactNormalW = -elVec3::dot(meanNormal, meanPoint);
    }

    int32_t onGroundCount = 0;
    for (const gaVehicleWheel* w : wheels)
        if (w->onGround) ++onGroundCount;
    // The summed distances are divided by the number of wheels on the ground after the edge and
    // forward rays.
    if (onGroundCount > 0) meanHitDistance /= static_cast<float>(onGroundCount);
}
