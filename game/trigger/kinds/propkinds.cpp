/*
 * Implements four trigger kinds. The prop trigger takes its volume from the prop's shape record;
 * kick disables the trigger on the first local contact and hands a computed knock to the props
 * hook. Reverb zones share a static count, so the first zone to hold a local car switches reverb
 * on and the last one released switches it off. The scene trigger asks for a scene only when none
 * is pending, and the snapshot plate asks for a snapshot when a local car enters.
 */
#include "game/trigger/kinds/propkinds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/random.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerrace.h"


gaTriggerProp::gaTriggerProp(const char* name_, gaPropBase* prop_, const elMatrix43& t, const Shape& shape)
    : gaTriggerBase(kTriggerUnset, name_, t), prop(prop_) {
    // Both the record and the model are needed. Axes are scaled to the record's sizes. A token is
    // centred on its model; other props are raised by half their height, so a size.y of 2 puts the
    // centre 1 unit up. Any code other than 0 or 3 leaves the kind unset, which falls through to a
    // dome.
    if (shape.hasRecord && shape.hasModel) {
        elMatrix43 m = t;
        m.setAxisScale(shape.size.x, shape.size.y, shape.size.z);
        if (shape.isToken)
            m.row[3] = shape.modelMatrix.row[3];
        else
            m.row[3] = t.row[3] + elVec3(0, shape.size.y * 0.5f, 0);
        if (shape.code == 0) {
            kind = kTriggerSphere;
            setupShape(m);
        } else if (shape.code == 3) {
            kind = kTriggerOrientedBox;
            setupShape(m);
        }
    }
    if (kind == kTriggerUnset) {
        kind = kTriggerDome;
        setupShape(t);
    }
}

// A non-finite speed becomes zero. Slower cars are raised to 10 with their direction kept; a zero
// vector stays zero. t goes from 0 at rest to 1 at 40, shrinking the least side push from 4 to 0.
// At speed 20 with side 0.1, s = 0.6 is raised to minSide 2.
void gaTriggerProp::knockVelocity(const elVec3& carVelocity, const elVec3& carSide, float side, float scale,
                                  float& speed, elVec3& velocity) {
    elVec3 v = carVelocity;
    speed = v.length();
    if (!std::isfinite(speed)) {
        v = elVec3();
        speed = 0.0f;
    }
    const float t = std::clamp(speed / 40.0f, 0.0f, 1.0f);
    if (speed < 10.0f) {
        v = v * (10.0f / std::max(speed, 0.01f));
        speed = 10.0f;
    }
    const float minSide = 4.0f - 4.0f * t;
    float s = speed * 0.3f * side;
    if (minSide > std::fabs(s)) s = s < 0.0f ? -minSide : minSide;
    velocity = v * scale + carSide * s;
}

void gaTriggerProp::kick(int32_t car) {
    gaTriggerRace* r = race();
    if (!r || !r->isLocal(car)) return;
    // Disabled before the prop checks, so a missing or already knocked prop still ends the
    // trigger.
    flags &= static_cast<uint8_t>(~gaTriggerFlags::kEnabled);
    if (!prop || (propKnocked && propKnocked(prop))) return;
    elMatrix43 carT;
    elVec3 offset, size, velocity;
    if (!r->carBody(car, carT, offset, size, velocity)) return;
    elVec3 dir = position() - carT.row[3];
    dir.y = 0.0f;
    const float len = dir.length();
    // A horizontal unit vector from the car to the prop; zero or non-finite length falls back to
    // (0, 0, 1).
    dir = len > 0.0f && std::isfinite(len) ? dir * (1.0f / len) : elVec3(0, 0, 1);
    uint32_t& word = r->randomWord();
    // Both draws advance the race's shared random word, scale first and then jitter.
    const float scale = elRandom::nextRange(word, 0.5f, 1.0f);
    const float jitter = elRandom::nextRange(word, -0.2f, 0.2f);
    // The side factor is the car's lateral axis against the direction plus jitter, so even a prop
    // dead ahead leans to one side.
    const float side = elVec3::dot(carT.row[0], dir) + jitter;
    float speed = 0.0f;
    elVec3 knock;
    knockVelocity(velocity, carT.row[0], side, scale, speed, knock);
    if (knockProp) knockProp(prop, car, dir, speed, knock);
}

gaTriggerReverb::gaTriggerReverb(const char* name_, const elMatrix43& t, float intensityProperty)
    : gaTriggerBase(kTriggerBox, name_, t), intensity((intensityProperty - 1.0f) / 9.0f) {}

gaTriggerReverb::~gaTriggerReverb() {
    if (holding) release();
    localMask = 0;
}

void gaTriggerReverb::release() {
    holding = false;
    // The count never drops below zero; reverb goes off only when the last holding zone releases.
    if (reverbZoneCount > 0) --reverbZoneCount;
    if (reverbZoneCount == 0)
        if (gaTriggerRace* r = race()) r->setReverb(false, 0.0f);
}

void gaTriggerReverb::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    // Cars outside 0..31 have no bit in localMask and are skipped.
    if (!r || !r->isLocal(car) || car < 0 || car >= 32) return;
    // A zone counts only once, however many local cars are inside; only the first holding zone
    // sets the intensity.
    if (!holding) {
        if (reverbZoneCount == 0) r->setReverb(true, intensity);
        ++reverbZoneCount;
        holding = true;
    }
    localMask |= 1u << car;
}

void gaTriggerReverb::onExit(int32_t car) {
    gaTriggerRace* r = race();
    if (!r || !r->isLocal(car) || car < 0 || car >= 32) return;
    localMask &= ~(1u << car);
    // A zone released by a race reset while the car stayed inside owes nothing
    // when the car finally leaves.
    if (localMask == 0 && holding) release();
}

void gaTriggerReverb::reset() {
    if (holding) release();
    localMask = 0;
}

void gaTriggerReverb::onCarRespawn(int32_t car, const elMatrix43&) {
    // Only the mask: the manager's next test still sees the car inside and
    // calls onExit when it is placed elsewhere, which releases the zone.
    if (car >= 0 && car < 32) localMask &= ~(1u << car);
}

gaTriggerScene::gaTriggerScene(const char* name_, const elMatrix43& t, const char* path, bool withButton)
    : gaTriggerBase(withButton ? kTriggerOrientedBox : kTriggerRectangle, name_, t),
      filePath(path ? path : ""),
      button(withButton ? 1 : -1) {}

void gaTriggerScene::request() {
    gaTriggerRace* r = race();
    // The first request wins until the pending path is empty again.
    if (r && r->pendingScenePath().empty()) r->setPendingScenePath(filePath);
}

void gaTriggerScene::onEnter(int32_t, const elVec3&) {
    if (button == -1) request();
}

void gaTriggerScene::whileInside(int32_t car, const elVec3&) {
    if (button == -1) return;
    gaTriggerRace* r = race();
    // The car index names the input device; no device means no press.
    if (r && r->actionPressed(car)) request();
}

gaTriggerSnapshot::gaTriggerSnapshot(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerRectangle, name_, t) {
    flags |= gaTriggerFlags::kCullable;
}

void gaTriggerSnapshot::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    if (r && r->isLocal(car)) r->requestSnapshot(kSnapshotKind);
}
