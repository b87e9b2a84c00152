#include "game/camera/cameraavoid.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collision/collisiondevice.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"

namespace {
// The level geometry the probes test against.
constexpr int32_t kProbeGroup = 1;
}

gaCameraAvoid::gaCameraAvoid() {
    for (Probe& p : probes) p.hits.reserve(4);
    avoidSpring.setUp(290.0f);
}

void gaCameraAvoid::reset() { avoidSpring.setUp(290.0f); }

void gaCameraAvoid::setProbeRadii(float right, float left, float up, float down) {
    probes[ProbeRight].radius = right;
    probes[ProbeLeft].radius = left;
    probes[ProbeUp].radius = up;
    probes[ProbeDown].radius = down;
}

void gaCameraAvoid::castProbes(const elVec3& target, const elMatrix43& m, float reach) {
    elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance();
    for (Probe& p : probes) p.hits.clear();
    if (!device) return;
    device->setQueueFilter(kProbeGroup, 0);
    const elVec3 eye = m.row[3];
    const elVec3 axes[ProbeCount] = {m.row[0], -m.row[0], m.row[1], -m.row[1]};
    for (int i = 0; i < ProbeCount; ++i) {
        Probe& p = probes[i];
        const float q = p.radius;
        const elVec3 toEnd = eye + axes[i] * q - target;
        // One square root gives both the direction (zero rule) and the distance.
        const float dist = std::sqrt(toEnd.lengthSquared());
        const elVec3 d = toEnd.isZero() ? elVec3(0, 0, 1) : toEnd * (1.0f / dist);
        const float c = elVec3::dot(d, axes[i]);
        // Lengthened past the end by the radius times the sine of the angle
        // between the line and the probe axis.
        const float len = dist + q * std::sqrt(std::max(0.0f, 1.0f - c * c));
        if (len > q + reach) {
            p.start = target + d * (len - (q + reach));
            p.length = q + reach;
        } else {
            p.start = target;
            p.length = len;
        }
        p.direction = d;
        elCollisionLine line;
        line.origin = p.start;
        line.direction = p.direction;
        line.length = p.length;
        device->queueLineTest(line, p.hits, 0);
    }
    device->runQueuedLineTests();
}

void gaCameraAvoid::gatherPenetration(gaCameraPlayer* car, const elMatrix43& m, float blend, elVec3& push,
                                      float& largest) {
    elVec3 sum;
    float k = 0.0f, total = 0.0f;
    for (const Probe& p : probes) {
        if (p.hits.empty()) continue;
        const elCollisionHit& hit = p.hits.front();
        const float e = p.length - hit.distance;
        const float t = e < 0.0f ? 0.0f : std::min(blend, e / 3.0f);
        const elVec3 dir = hit.normal + (-p.direction - hit.normal) * t;
        sum += dir * e;
        largest = std::max(largest, e);
        k = std::max(k, std::fabs(elVec3::dot(dir, p.direction)));
        total += e;
    }
    push = elVec3();
    if (total > 0.0f) push = sum.normalised() * largest * k;
    if (carPushEnabled) push += pushFromCar(m.row[3] + push, car);
}

elVec3 gaCameraAvoid::pushFromCar(const elVec3& point, gaCameraPlayer* car) {
    if (!car) return elVec3();
    const elMatrix43 carTransform = car->getTransform();
    const float dist2 = elVec3::distanceSquared(point, carTransform.row[3]);
    if (dist2 > 36.0f || dist2 <= 0.001f) return elVec3();
    const elVec3 centre = car->getCentreOfMass();
    const elVec3 d = point - centre;
    const float l = d.length();
    const elVec3 n = d.normalised();
    // The direction in the car's own axes, each component made absolute.
    const elVec3 a(std::fabs(elVec3::dot(n, carTransform.row[0].normalised())),
                   std::fabs(elVec3::dot(n, carTransform.row[1].normalised())),
                   std::fabs(elVec3::dot(n, carTransform.row[2].normalised())));
    const elVec3 h = car->getBoxSize() * 0.5f;
    elVec3 g = a * h.length();
    // Shrink g until it lies inside the half box on every axis.
    if (h.x < g.x) g *= h.x / g.x;
    if (h.y < g.y) g *= h.y / g.y;
    if (h.z < g.z) g *= h.z / g.z;
    const float s = g.length();
    const float overlap = 1.5f * s - l;
    if (overlap <= 0.0f) return elVec3();
    return (d + elVec3(0, 0.75f, 0)).normalised() * overlap;
}

elVec3 gaCameraAvoid::computeOffset(gaCameraPlayer* car, const elVec3& target, const elMatrix43& m, float reach) {
    elVec3 o[3];
    float e[3] = {0, 0, 0};
    const int tries = car ? 3 : 2;
    for (int i = 0; i < tries; ++i) {
        if (i < 2) {
            float largest = 0.0f;
            castProbes(target, m, reach);
            gatherPenetration(car, m, float(i), o[i], largest);
            // A zero candidate leaves the camera where it was: probing it again
            // would cast the same lines against the same geometry, and the
            // largest penetration does not depend on the blend. Take this
            // pass's answer (the usual case in open space, one batch less).
            if (o[i].x == 0.0f && o[i].y == 0.0f && o[i].z == 0.0f) {
                e[i] = largest;
                if (!(e[i] > 0.0f)) break;
                continue;
            }
        } else {
            o[2] = car->getCentreOfMass() + elVec3(0, 0.9f * car->getBoxSize().y, 0) - m.row[3];
        }
        elMatrix43 moved = m;
        moved.row[3] += o[i];
        castProbes(target, moved, reach);
        elVec3 scratch;
        gatherPenetration(car, moved, 0.0f, scratch, e[i]);
        if (!(e[i] > 0.0f)) break;
    }
    const float t1 = std::clamp(e[0] - e[1], 0.0f, 1.0f);
    elVec3 out = o[0] + (o[1] - o[0]) * t1;
    const float t2 = std::clamp(std::min(e[0], e[1]) - e[2], 0.0f, 1.0f);
    out = out + (o[2] - out) * t2;
    return avoidSpring.step(out, gaCameraFlow::get().scaledFrameTime);
}
